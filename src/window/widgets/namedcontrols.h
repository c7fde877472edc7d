#pragma once
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <string>

#include "window/widgets/controls.h"
#include "window/widgets/timage.h"

namespace melvo {

/// The controls of a window by their object names, so that handlers, tests and users'
/// reports address them as the window names them (ed("edMx"), memo("Memo6")).
class NamedControls {
  public:
    /// The control called name, of type T; std::logic_error when there is none.
    template <class T>
    T* ctl(const QString& name) const {
        auto it = controls_.find(name);
        if (it == controls_.end()) throw std::logic_error("no control " + name.toStdString());
        T* c = qobject_cast<T*>(it.value());
        if (!c) throw std::logic_error("control " + name.toStdString() + " has another type");
        return c;
    }
    QWidget* w(const QString& name) const { return ctl<QWidget>(name); }
    QLineEdit* ed(const QString& name) const { return ctl<QLineEdit>(name); }
    QLabel* lbl(const QString& name) const { return ctl<QLabel>(name); }
    QPushButton* btn(const QString& name) const { return ctl<QPushButton>(name); }
    QCheckBox* cbx(const QString& name) const { return ctl<QCheckBox>(name); }
    TMemo* memo(const QString& name) const { return ctl<TMemo>(name); }
    TRadioGroup* rg(const QString& name) const { return ctl<TRadioGroup>(name); }
    TCheckListBox* clb(const QString& name) const { return ctl<TCheckListBox>(name); }
    TStringGrid* grid(const QString& name) const { return ctl<TStringGrid>(name); }
    QTabWidget* pages(const QString& name) const { return ctl<QTabWidget>(name); }
    QScrollBar* sbr(const QString& name) const { return ctl<QScrollBar>(name); }
    QProgressBar* progress(const QString& name) const { return ctl<QProgressBar>(name); }
    /// Text of an edit, or caption of a label, button, check box or group, as UTF-8.
    std::string Text(const QString& name) const;
    /// Sets it; an edit shows its start afterwards.
    void SetText(const QString& name, const std::string& text);
    /// Told of each label SetText writes: a label has no signal of its own, and whoever keeps
    /// a copy of a label's text (the session its result labels) learns the write here.
    void WatchLabelWrites(std::function<void(QLabel*)> watch) { labelWritten_ = std::move(watch); }
    bool Checked(const QString& name) const { return cbx(name)->isChecked(); }

    /// Makes a control known by its object name.
    void Register(QWidget* control) { controls_.insert(control->objectName(), control); }

  private:
    QHash<QString, QWidget*> controls_;
    std::function<void(QLabel*)> labelWritten_;
};

}  // namespace melvo
