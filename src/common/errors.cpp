/*
 * Looks up errno texts in a C locale created once and kept.
 */
#include "common/errors.h"

#include <locale.h>

#include <cstring>

namespace melvo {

std::string SystemErrorText(int err) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // Without that locale, the process's own one decides the language.
    if (c == static_cast<locale_t>(nullptr)) return std::strerror(err);
    return strerror_l(err, c);
}

}  // namespace melvo
