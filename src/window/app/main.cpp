#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <string>

#include "app/apppaths.h"
#include "app/version.h"
#include "common/interruptcleanup.h"
#include "common/numberlocale.h"
#include "common/usersettings.h"
#include "sky/ucelestialnew.h"
#include "window/app/tform1.h"
#include "window/sky/tformryuseisetter.h"
#include "window/widgets/seams.h"

namespace {

constexpr const char* kHelp =
    "Usage: melvo [--help | --version]\n"
    "The window of melvo: the meteor trail fit from radio forward-scatter echo times.\n"
    "It reads melvo.ini and writes melvo.log in the current folder; installed, and started\n"
    "from the home folder or a desktop menu, in ~/.local/state/melvo instead. Station\n"
    "lists, maps and tables lie beside the program, or for an installed program in\n"
    "~/.local/share/melvo, which links the shipped files of <prefix>/share/melvo.\n"
    "melvo-fit does the fit without the window (melvo-fit --help).\n";

/// --help and --version answer on standard output without a display; anything else is left
/// to Qt. -1: go on and open the window.
int AnswerWithoutWindow(int argc, char* argv[]) {
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--version") {
            std::fputs(melvo::VersionText("melvo", qVersion()).c_str(), stdout);
            return 0;
        }
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const int answered = AnswerWithoutWindow(argc, argv); answered >= 0) return answered;
    // Before Qt starts its threads: Ctrl-C or SIGTERM then removes a save's temporary file.
    melvo::InstallInterruptCleanup();
    QApplication app(argc, argv);
    melvo::KeepPointDecimals();
    QCoreApplication::setApplicationName("melvo");
    melvo::QtUiSeams seams;
    melvo::AppContext ctx;
    // Beside the program as built, or the user's folders of an installed program.
    const melvo::WindowFolders folders = melvo::ChooseWindowFolders(
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString(),
        QDir::toNativeSeparators(QDir::currentPath()).toStdString());
    if (!folders.note.empty()) std::fprintf(stderr, "melvo: %s\n", folders.note.c_str());
    ctx.programFolder = folders.programFolder;
    ctx.workingDir = folders.workingDir;
    ctx.seams = &seams;
    // The user's own settings live in the platform's configuration folder, never beside
    // melvo.ini, whose four lines stay as the user wrote them.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!config.isEmpty())
        ctx.userSettingsPath =
            QDir::toNativeSeparators(config + "/" + melvo::kUserSettingsFileName).toStdString();

    // The celestial unit outlives both windows; the known-meteor window is created hidden
    // after the main window, whose MemoLOG its creation writes to.
    UcelestialNew::CelestialUnit celestial;
    TForm1 form1(ctx);
    TFormRyuseiSetter setter(celestial, form1);
    form1.SetRyuseiSetter(&setter);
    form1.RunHandler(&TForm1::FormCreate, &form1);
    setter.RunHandler(&TFormRyuseiSetter::FormCreate, &setter);
    form1.FitToScreen();
    form1.show();
    form1.FitToScreen();  // again with the window system's frame known
    return app.exec();
}
