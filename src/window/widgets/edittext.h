#pragma once
#include <QLineEdit>
#include <string>

namespace melvo {

/// The edit's text as UTF-8.
inline std::string TextOf(const QLineEdit* e) {
    return e->text().toStdString();
}

/// Shows text in the edit from its start (as NamedControls::SetText does).
inline void Show(QLineEdit* e, const std::string& text) {
    e->setText(QString::fromStdString(text));
    e->setCursorPosition(0);
}

}  // namespace melvo
