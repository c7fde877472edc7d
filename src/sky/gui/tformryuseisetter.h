#pragma once
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "common/gui/controls.h"
#include "common/gui/seams.h"
#include "sky/ucelestialnew.h"

class TForm1;
class QShowEvent;

/// The known-meteor window: applies a shower's radiant, a place and a local time to the
/// celestial unit, gives the direction in which the shower's meteors move, steps the time
/// with one log line per step in the main window's MemoLOG, and converts single directions
/// both ways on its second page. Created hidden after the main window; closing only hides it.
class TFormRyuseiSetter : public QWidget {
    Q_OBJECT
  public:
    /// celestial: the application's celestial unit; form1: the main window, whose MemoLOG,
    /// edGunName, program folder and seams this window uses. Both outlive the window.
    TFormRyuseiSetter(UcelestialNew::CelestialUnit& celestial, TForm1& form1,
                      QWidget* parent = nullptr);

    // ------------------------------------------------------------ controls by name
    template <class T>
    T* ctl(const QString& name) const {
        auto it = controls_.find(name);
        if (it == controls_.end()) throw std::logic_error("no control " + name.toStdString());
        T* w = qobject_cast<T*>(it.value());
        if (!w) throw std::logic_error("control " + name.toStdString() + " has another type");
        return w;
    }
    QWidget* w(const QString& name) const { return ctl<QWidget>(name); }
    QLineEdit* ed(const QString& name) const { return ctl<QLineEdit>(name); }
    QLabel* lbl(const QString& name) const { return ctl<QLabel>(name); }
    QPushButton* btn(const QString& name) const { return ctl<QPushButton>(name); }
    QCheckBox* cbx(const QString& name) const { return ctl<QCheckBox>(name); }
    QScrollBar* sbr(const QString& name) const { return ctl<QScrollBar>(name); }
    QTabWidget* pages(const QString& name) const { return ctl<QTabWidget>(name); }
    melvo::TMemo* memo(const QString& name) const { return ctl<melvo::TMemo>(name); }
    /// Text of an edit or caption of a label/button/check box as UTF-8.
    std::string Text(const QString& name) const;
    void SetText(const QString& name, const std::string& text);

    /// Runs a handler as the event loop does: an error that escapes it becomes one message
    /// through the main window's seams, and the program goes on.
    void RunHandler(void (TFormRyuseiSetter::*handler)(QObject*), QObject* sender);

    // ------------------------------------------------------------ handlers
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void sbrChangeMeteorChange(QObject* Sender);
    void cbxChangeMeteorClick(QObject* Sender);
    void btnSetStarClick(QObject* Sender);
    void btnShowMeteorClick(QObject* Sender);
    void cbxChangeObsClick(QObject* Sender);
    void btnChangeObsClick(QObject* Sender);
    void btnGetHoshatenClick(QObject* Sender);
    void btnFWDClick(QObject* Sender);
    void btnRADEC2HoiFukkakuClick(QObject* Sender);
    void btnHoiFukkaku2RADECClick(QObject* Sender);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildLayout();
    void ConnectHandlers();
    void Register(QWidget* widget);
    /// The record of TabSheet2's place, date and time with the offset jstHours; false when a
    /// text is not a number.
    bool ReadCheckRecord(UcelestialNew::TCelestial& cel) const;
    friend struct SetterLayoutBuilder;

    UcelestialNew::CelestialUnit& celestial_;
    TForm1& form1_;
    QHash<QString, QWidget*> controls_;
};
