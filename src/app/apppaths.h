#pragma once
#include <string>

#include "common/rangearray.h"

namespace melvo {

/// Settings read from melvo.ini and the file paths derived from the program's folder.
struct AppPaths {
    std::string sourceFileName = "source200608.txt";
    std::string observerFileName = "observer200608.txt";
    RangeArray<std::string, 1, 5> gbufferPath;  ///< folder/gbuffer1.png .. gbuffer5.png
};

}  // namespace melvo
