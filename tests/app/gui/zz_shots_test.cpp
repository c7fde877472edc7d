// Throwaway: grabs the windows at each tab for a pixel comparison (not committed).
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <fstream>
#include <QLineEdit>
#include <QTabWidget>

#include "common/paths.h"
#include "support/guitest.h"

using melvo::test::GuiFixture;

namespace {

QString gRoot;

// The temporary folders' names differ from run to run: shown as one fixed name.
void Grab(QWidget* w, const QString& dir, const QString& name) {
    std::vector<std::pair<QLineEdit*, QString>> edits;
    std::vector<std::pair<melvo::TMemo*, std::vector<std::string>>> memos;
    for (auto* e : w->findChildren<QLineEdit*>())
        if (e->text().contains(gRoot)) {
            edits.push_back({e, e->text()});
            e->setText(QString(e->text()).replace(gRoot, "/ROOT"));
        }
    for (auto* m : w->findChildren<melvo::TMemo*>()) {
        std::vector<std::string> l = m->Lines();
        bool has = false;
        for (auto& x : l)
            if (QString::fromStdString(x).contains(gRoot)) has = true;
        if (!has) continue;
        memos.push_back({m, l});
        for (auto& x : l) x = QString::fromStdString(x).replace(gRoot, "/ROOT").toStdString();
        m->SetLines(l);
    }
    w->grab().toImage().save(dir + "/" + name + ".png");
    for (auto& [e, t] : edits) e->setText(t);
    for (auto& [m, l] : memos) m->SetLines(l);
}

void GrabAll(TForm1& f, TFormRyuseiSetter& s, const QString& dir, const QString& stage) {
    QTabWidget* pc1 = f.pages("PageControl1");
    QTabWidget* pc2 = f.pages("PageControl2");
    QTabWidget* pc3 = f.pages("PageControl3");
    const int i1 = pc1->currentIndex(), i2 = pc2->currentIndex(), i3 = pc3->currentIndex();
    for (int a = 0; a < pc1->count(); ++a) {
        pc1->setCurrentIndex(a);
        if (pc1->widget(a)->objectName() == "TabSheet4") {
            for (int b = 0; b < pc2->count(); ++b) {
                pc2->setCurrentIndex(b);
                Grab(&f, dir, stage + QString("_p1_%1_p2_%2").arg(a).arg(b));
            }
        } else if (pc1->widget(a)->objectName() == "TabSheet3") {
            for (int b = 0; b < pc3->count(); ++b) {
                pc3->setCurrentIndex(b);
                Grab(&f, dir, stage + QString("_p1_%1_p3_%2").arg(a).arg(b));
            }
        } else {
            Grab(&f, dir, stage + QString("_p1_%1").arg(a));
        }
    }
    pc1->setCurrentIndex(i1);
    pc2->setCurrentIndex(i2);
    pc3->setCurrentIndex(i3);
    QTabWidget* sp = s.pages("PageControl1");
    for (int a = 0; a < sp->count(); ++a) {
        sp->setCurrentIndex(a);
        Grab(&s, dir, stage + QString("_setter_%1").arg(a));
    }
    sp->setCurrentIndex(0);
    Grab(s.w("FormShowers"), dir, stage + "_showers");
}

// Every widget in creation (child) order with what a user could see of it.
void Dump(QWidget* w, std::ofstream& out, int depth) {
    QString text;
    if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    out << std::string(depth * 2, ' ') << w->metaObject()->className() << " '"
        << w->objectName().toStdString() << "' " << w->x() << "," << w->y() << " " << w->width()
        << "x" << w->height() << " vis=" << w->isVisibleTo(w->window()) << " en=" << w->isEnabled()
        << " text='" << text.replace(gRoot, "/ROOT").toStdString() << "' tip='"
        << w->toolTip().toStdString() << "' font='" << w->font().toString().toStdString()
        << "' css='" << w->styleSheet().toStdString() << "'\n";
    for (QObject* c : w->children())
        if (auto* cw = qobject_cast<QWidget*>(c)) Dump(cw, out, depth + 1);
}

class Shots : public GuiFixture {};

TEST_F(Shots, Grab) {
    const QString dir = qEnvironmentVariable("SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP();
    QDir().mkpath(dir);
    Start(true);
    gRoot = QString::fromStdString(folders.programFolder()).section('/', 0, -2);
    StartSetter();
    form->show();
    {
        std::ofstream out((dir + "/tree.txt").toStdString());
        Dump(form.get(), out, 0);
        Dump(setter.get(), out, 0);
    }
    GrabAll(*form, *setter, dir, "a_start");
    seams.Answer("OpenDialog2",
                 melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.tbl"));
    Click("btnLoad");
    Click("btnCalculate");
    form->SetText("edNscans", "2");
    Click("btn3scans");
    Click("btnDrawHiseki");
    Click("btnDrawFP");
    Click("btnOrbit");
    Click("BtnCalTecho");
    Click("btnShowG1");
    ClickSetter("btnNearestShowers");
    GrabAll(*form, *setter, dir, "b_fit");
}

}  // namespace
