#include "common/numberlocale.h"

#include <clocale>

namespace melvo {

void KeepPointDecimals() {
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace melvo
