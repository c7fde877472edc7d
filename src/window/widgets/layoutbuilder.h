/*
 * Builds the controls of a form from fixed coordinates. Each helper creates one kind of control
 * under the parent it is given and applies its design text and state. Nearly all of them hand the
 * control to place, which names it, registers it with the NamedControls and sets its geometry; tab
 * pages are registered directly, as the tab widget lays them out. Texts are read as UTF-8.
 */
#pragma once
#include <QFontDatabase>
#include <QFrame>
#include <QStringList>

#include "window/widgets/namedcontrols.h"

namespace melvo {

/// Places controls at fixed positions as on a designed form: every named control carries its
/// name as object name and is registered with the window; texts are the design texts.
struct LayoutBuilder {
    NamedControls& f;

    // A control with a null or empty name is placed but cannot be looked up later. The object name
    // must be set before Register, which uses it as the key; a second control of the same name
    // would take the first one's place in the lookup.
    template <class T>
    T* place(T* c, const char* name, int x, int y, int wd, int ht) {
        if (name && *name) {
            c->setObjectName(name);
            f.Register(c);
        }
        c->setGeometry(x, y, wd, ht);
        return c;
    }
    QLineEdit* edit(QWidget* p, const char* name, const char* text, int x, int y, int wd = 70,
                    bool readOnly = false) {
        auto* e = place(new QLineEdit(QString::fromUtf8(text), p), name, x, y, wd, 22);
        e->setReadOnly(readOnly);
        e->setCursorPosition(0);
        return e;
    }
    QLabel* label(QWidget* p, const char* name, const char* text, int x, int y, int wd = 0) {
        auto* l = new QLabel(QString::fromUtf8(text), p);
        // A width of 0 means fit the text: a size hint of 56 gives a label 60 wide.
        const int width = wd > 0 ? wd : l->sizeHint().width() + 4;
        return place(l, name, x, y, width, 18);
    }
    QPushButton* button(QWidget* p, const char* name, const char* text, int x, int y, int wd = 90,
                        int ht = 25) {
        return place(new QPushButton(QString::fromUtf8(text), p), name, x, y, wd, ht);
    }
    QCheckBox* check(QWidget* p, const char* name, const char* text, bool on, int x, int y,
                     int wd = 0) {
        auto* c = new QCheckBox(QString::fromUtf8(text), p);
        c->setChecked(on);
        const int width = wd > 0 ? wd : c->sizeHint().width() + 4;
        return place(c, name, x, y, width, 20);
    }
    /// A memo in a fixed-pitch font holding its design text (its name unless given).
    TMemo* memo(QWidget* p, const char* name, int x, int y, int wd, int ht,
                const char* text = nullptr) {
        auto* m = place(new TMemo(p), name, x, y, wd, ht);
        m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // The name stands in for a missing text, so one of the two must be non-null.
        m->Add(text ? text : name);
        return m;
    }
    TRadioGroup* radio(QWidget* p, const char* name, const char* caption, const QStringList& items,
                       int columns, int index, int x, int y, int wd, int ht) {
        auto* g = place(new TRadioGroup(QString::fromUtf8(caption), items, columns, p), name, x, y,
                        wd, ht);
        // An index of -1 leaves no item chosen, and setting it here emits no clicked().
        g->SetItemIndex(index);
        return g;
    }
    TCheckListBox* checklist(QWidget* p, const char* name, int x, int y, int wd, int ht) {
        auto* c = place(new TCheckListBox(p), name, x, y, wd, ht);
        c->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        return c;
    }
    QFrame* panel(QWidget* p, const char* name, int x, int y, int wd, int ht, bool visible = true) {
        auto* fr = place(new QFrame(p), name, x, y, wd, ht);
        fr->setFrameShape(QFrame::StyledPanel);
        // A panel hidden here stays hidden when its parent is shown, until it is made visible
        // itself.
        fr->setVisible(visible);
        return fr;
    }
    QTabWidget* tabs(QWidget* p, const char* name, int x, int y, int wd, int ht) {
        return place(new QTabWidget(p), name, x, y, wd, ht);
    }
    QWidget* tab(QTabWidget* t, const char* name, const char* caption) {
        auto* page = new QWidget;
        page->setObjectName(name);
        f.Register(page);
        // addTab makes the page a child of the tab widget, which then owns it.
        t->addTab(page, QString::fromUtf8(caption));
        return page;
    }
    void tip(QWidget* c, const char* text) { c->setToolTip(QString::fromUtf8(text)); }
};

}  // namespace melvo
