#pragma once
#include <string>
#include <vector>

namespace melvo {

/// An open or save file dialog as the window holds it: its properties survive between runs
/// (the chosen file name stays in fileName).
struct TFileDialog {
    std::string objectName;  ///< "OpenDialog2", "SaveDialog3", ...
    bool save = false;
    std::string fileName;
    std::string initialDir;
    std::string filter;  ///< "tbl files|*.tbl|all files|*.*"
    std::string title;
    bool overwritePrompt = false;
    /// Files the dialog does not list (the program's own work files among the tables).
    std::vector<std::string> hiddenNames = {};
};

/// The user's answer to a yes/no question that can be turned off.
struct ConfirmAnswer {
    bool yes = false;
    bool neverAskAgain = false;  ///< "do not ask again" was ticked (only with yes)
};

/// What the windows ask of the user and the operating system, behind one seam so that tests
/// answer dialogs and collect messages.
class IUiSeams {
  public:
    virtual ~IUiSeams() = default;
    /// The one message box of an error that escaped a handler.
    virtual void ShowErrorMessage(const std::string& text) = 0;
    /// Runs the dialog; false when cancelled. On success dialog.fileName holds the choice.
    virtual bool ExecuteDialog(TFileDialog& dialog) = 0;
    /// Waits ms milliseconds while the window keeps painting (animations).
    virtual void Wait(int ms) = 0;
    /// Asks a yes/no question before something is thrown away (default answer: no), with a
    /// "do not ask again" box.
    virtual ConfirmAnswer Confirm(const std::string& question) = 0;
};

/// The production seams: Qt's message box and file dialogs.
class QtUiSeams : public IUiSeams {
  public:
    void ShowErrorMessage(const std::string& text) override;
    bool ExecuteDialog(TFileDialog& dialog) override;
    void Wait(int ms) override;
    ConfirmAnswer Confirm(const std::string& question) override;
};

/// Everything a window needs from outside: the program's folder (data files beside the
/// executable), the working directory (melvo.ini, melvo.log), the seams and the user's
/// settings file.
struct AppContext {
    std::string programFolder;
    std::string workingDir;
    IUiSeams* seams = nullptr;
    /// The settings file of the user's own (last folders, window options); empty: nothing
    /// is remembered between runs.
    std::string userSettingsPath;
};

}  // namespace melvo
