#include <QApplication>
#include <QDir>

#include "app/gui/tform1.h"
#include "common/gui/seams.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    melvo::QtUiSeams seams;
    melvo::AppContext ctx;
    ctx.programFolder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
    ctx.workingDir = QDir::toNativeSeparators(QDir::currentPath()).toStdString();
    ctx.seams = &seams;

    TForm1 form1(ctx);
    form1.RunHandler(&TForm1::FormCreate, &form1);
    form1.show();
    return app.exec();
}
