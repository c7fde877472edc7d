/*
 * Implements melvo::FitSink in memory: lines are kept in one vector per role, and the other calls
 * are counted, so a test can read afterwards what was sent.
 */
#pragma once
#include <string>
#include <vector>

#include "search/fittexts.h"

/// A sink that keeps what the scans send to each role.
struct RecordingSink : melvo::FitSink {
    std::vector<std::string> modelReport, scanPoints, scanBest, summary;
    // The -1 values mean that nothing was reported yet, as distinct from a report of 0.
    int repaints = 0, progressCalls = 0, lastPosition = -1, lastMaximum = -1, textsChanged = 0;
    std::vector<std::string>* Lines(melvo::ReportRole role) {
        switch (role) {
            case melvo::ReportRole::ModelReport:
                return &modelReport;
            case melvo::ReportRole::ScanPoints:
                return &scanPoints;
            case melvo::ReportRole::ScanBest:
                return &scanBest;
            case melvo::ReportRole::Summary:
                return &summary;
            default:
                // Clear and Add skip a role that has no vector.
                return nullptr;
        }
    }
    void Clear(melvo::ReportRole role) override {
        if (auto* l = Lines(role)) l->clear();
    }
    void Add(melvo::ReportRole role, const std::string& line) override {
        if (auto* l = Lines(role)) l->push_back(line);
    }
    void Repaint() override { ++repaints; }
    void Progress(int position, int maximum) override {
        ++progressCalls;
        lastPosition = position;
        // A negative maximum keeps the former one: (5, 200) then (6, -1) leaves 6 and 200.
        if (maximum >= 0) lastMaximum = maximum;
    }
    void TextsChanged(const melvo::FitTexts&) override { ++textsChanged; }
};
