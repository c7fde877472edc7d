#pragma once
#include <string>
#include <vector>

#include "search/fittexts.h"

/// A sink that keeps what the scans send to each pane.
struct RecordingSink : melvo::FitSink {
    std::vector<std::string> memo6, memo7, memo8, memo9;
    int repaints = 0, progressCalls = 0, lastPosition = -1, lastMaximum = -1, textsChanged = 0;
    void Memo6Clear() override { memo6.clear(); }
    void Memo6Add(const std::string& l) override { memo6.push_back(l); }
    void Memo7Clear() override { memo7.clear(); }
    void Memo7Add(const std::string& l) override { memo7.push_back(l); }
    void Memo8Clear() override { memo8.clear(); }
    void Memo8Add(const std::string& l) override { memo8.push_back(l); }
    void Memo9Add(const std::string& l) override { memo9.push_back(l); }
    void Repaint() override { ++repaints; }
    void Progress(int position, int maximum) override {
        ++progressCalls;
        lastPosition = position;
        if (maximum >= 0) lastMaximum = maximum;
    }
    void TextsChanged(const melvo::FitTexts&) override { ++textsChanged; }
};
