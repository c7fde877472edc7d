/*
 * Reads and writes a control's text by name, trying each supported type in turn; check boxes and
 * push buttons both pass as QAbstractButton. An unknown name already throws in the lookup, a
 * control of an unsupported type after the last cast.
 */
#include "window/widgets/namedcontrols.h"

#include <QAbstractButton>
#include <QGroupBox>

namespace melvo {

std::string NamedControls::Text(const QString& name) const {
    QWidget* c = w(name);
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(c)) return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(c)) return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(c)) return g->title().toStdString();
    throw std::logic_error("control " + name.toStdString() + " has no text");
}

void NamedControls::SetText(const QString& name, const std::string& text) {
    QWidget* c = w(name);
    const QString t = QString::fromStdString(text);
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->setText(t);
        e->setCursorPosition(0);
    } else if (auto* l = qobject_cast<QLabel*>(c)) {
        l->setText(t);
        // Runs after the label has its new text, so the watcher can read it from the label.
        if (labelWritten_) labelWritten_(l);
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        b->setText(t);
    } else {
        throw std::logic_error("control " + name.toStdString() + " has no text");
    }
}

}  // namespace melvo
