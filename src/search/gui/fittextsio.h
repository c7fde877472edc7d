#pragma once
#include "app/gui/tform1.h"
#include "search/fittexts.h"

namespace melvo {

/// The fitting page's fields as the window shows them.
inline FitTexts ReadFitTexts(const TForm1& f) {
    FitTexts t;
    for (const auto& field : kFitTextFields) t.*field.text = f.Text(field.name);
    return t;
}

/// Writes the texts that differ from what the window shows.
inline void WriteFitTexts(TForm1& f, const FitTexts& t) {
    for (const auto& field : kFitTextFields)
        if (f.Text(field.name) != t.*field.text) f.SetText(field.name, t.*field.text);
}

}  // namespace melvo
