#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sky/ucelestialnew.h"
#include "window/app/tform1.h"
#include "window/data/echotablecontroller.h"
#include "window/fitting/autofitcontroller.h"
#include "window/map/mapcontroller.h"
#include "window/sky/orbitcontroller.h"
#include "window/sky/tformryuseisetter.h"
#include "window/widgets/seams.h"

namespace melvo::test {

/// Seams for tests: dialogs answered from a queue (by dialog object name), messages
/// collected, no waiting.
class ScriptedSeams : public IUiSeams {
  public:
    struct Answer {
        std::string dialog;    ///< object name expected ("" = any)
        std::string fileName;  ///< chosen file; empty = cancel
    };
    void ShowErrorMessage(const std::string& text) override { messages.push_back(text); }
    bool ExecuteDialog(TFileDialog& dialog) override;
    void Wait(int ms) override { waitedMs += ms; }
    /// Answers from confirmAnswers (yes when it is empty); every question is kept.
    ConfirmAnswer Confirm(const std::string& question) override {
        questions.push_back(question);
        if (whileAsking) whileAsking();
        if (confirmAnswers.empty()) return {true, false};
        const ConfirmAnswer a = confirmAnswers.front();
        confirmAnswers.pop_front();
        return a;
    }

    /// Queues the next dialog's answer: choose fileName, or cancel when it is empty.
    void Answer(const std::string& dialog, const std::string& fileName) {
        answers.push_back({dialog, fileName});
    }

    std::deque<struct Answer> answers;
    std::vector<std::string> messages;
    std::vector<TFileDialog> shown;  ///< the dialogs as they were when shown
    int waitedMs = 0;
    std::deque<ConfirmAnswer> confirmAnswers;
    std::vector<std::string> questions;
    /// Runs while a question is open, before it is answered (a modal box runs the event
    /// loop while the user reads it).
    std::function<void()> whileAsking;
};

/// A temporary program folder and working directory, removed afterwards.
class TempFolders {
  public:
    TempFolders();
    ~TempFolders();
    const std::string& programFolder() const { return program_; }
    const std::string& workingDir() const { return work_; }
    /// The user's settings file (inside the temporary root; created on first change).
    std::string userSettingsPath() const { return root_ + "/config/melvo-user.ini"; }
    /// Copies a file shipped beside the built program (samples, maps) into the program folder.
    void CopyFromBin(const std::string& name) const;
    /// Copies every sample and map file into the program folder.
    void CopyAllData() const;
    void Write(const std::string& path, const std::string& text) const;
    static std::string Read(const std::string& path);

  private:
    std::string root_, program_, work_;
};

/// A main window in temporary folders, created as at start-up (FormCreate run through the
/// handler boundary) unless asked otherwise.
struct GuiFixture : public ::testing::Test {
    TempFolders folders;
    ScriptedSeams seams;
    std::unique_ptr<TForm1> form;
    /// The known-meteor window and its celestial unit, made by StartSetter (after Start).
    std::unique_ptr<UcelestialNew::CelestialUnit> celestial;
    std::unique_ptr<TFormRyuseiSetter> setter;

    /// Creates the window; with data, every sample and map file is placed first.
    void Start(bool withData = true, bool runFormCreate = true);
    /// Creates the known-meteor window hidden beside the main window (call Start first) and,
    /// unless asked otherwise, runs its FormCreate through its handler boundary.
    void StartSetter(bool runFormCreate = true);
    /// Clicks a button (or check box) by name through the handler boundary, as a user does,
    /// and waits for the long work it started (a batch, a scan, the animation) to end.
    void Click(const QString& name);
    /// Clicks without waiting: long work it started is still running afterwards.
    void Press(const QString& name);
    /// The same on the known-meteor window.
    void ClickSetter(const QString& name);
    std::vector<std::string> MemoLines(const QString& name) const;
};

}  // namespace melvo::test
