#pragma once
#include <QLabel>
#include <QLineEdit>

#include "search/fittexts.h"
#include "search/scanpool.h"
#include "window/fitting/fittextfields.h"
#include "window/fitting/fittingpage.h"

namespace melvo {

namespace fittextsio_detail {
/// The text a field control shows (an edit's text or a label's caption), as UTF-8.
inline std::string FieldText(const QWidget* c) {
    if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->text().toStdString();
    return static_cast<const QLabel*>(c)->text().toStdString();
}
inline void ShowField(QWidget* c, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->setText(t);
        e->setCursorPosition(0);
    } else {
        static_cast<QLabel*>(c)->setText(t);
    }
}
}  // namespace fittextsio_detail

/// The fields as the window shows them (FittingPage::fieldControls, in kFitTextFields order).
inline FitTexts ReadFitTexts(const FittingPage& page) {
    FitTexts t;
    const auto& controls = page.fieldControls;
    for (std::size_t k = 0; k < std::size(kFitTextFields); ++k)
        t.*kFitTextFields[k].text = fittextsio_detail::FieldText(controls[k]);
    return t;
}

/// The scans' switches as the fitting page's check boxes show them; MELVO_THREADS=N runs
/// the scans on N threads (1: in turn), unset on every core.
inline FitSwitches ReadFitSwitches(const FittingPage& p) {
    FitSwitches sw;
    sw.silentScan = p.silentScan->isChecked();
    sw.successiveScan = p.successiveScan->isChecked();
    sw.fixPhi = p.fixPhi->isChecked();
    sw.silentMode = p.silentMode->isChecked();
    sw.sxrMode = p.sxrMode->isChecked();
    sw.threads = ScanThreadsFromEnvironment();
    return sw;
}

/// Writes the texts that differ from what the window shows.
inline void WriteFitTexts(const FittingPage& page, const FitTexts& t) {
    const auto& controls = page.fieldControls;
    for (std::size_t k = 0; k < std::size(kFitTextFields); ++k) {
        const std::string& text = t.*kFitTextFields[k].text;
        if (fittextsio_detail::FieldText(controls[k]) != text)
            fittextsio_detail::ShowField(controls[k], text);
    }
}

}  // namespace melvo
