#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "common/interruptcleanup.h"
#include "common/numberlocale.h"
#include "common/usersettings.h"
#include "sky/ucelestialnew.h"
#include "window/app/tform1.h"
#include "window/sky/tformryuseisetter.h"
#include "window/widgets/seams.h"

int main(int argc, char* argv[]) {
    // Before Qt starts its threads: Ctrl-C or SIGTERM then removes a save's temporary file.
    melvo::InstallInterruptCleanup();
    QApplication app(argc, argv);
    melvo::KeepPointDecimals();
    QCoreApplication::setApplicationName("melvo");
    melvo::QtUiSeams seams;
    melvo::AppContext ctx;
    ctx.programFolder =
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
    ctx.workingDir = QDir::toNativeSeparators(QDir::currentPath()).toStdString();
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
    form1.show();
    return app.exec();
}
