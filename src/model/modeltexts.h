#pragma once
#include <string>

#include "common/rangearray.h"
#include "model/srcomb.h"

namespace UryuseiNew {

/// The texts of the trail model's fields on the "CalKido" tab, as the window shows them.
/// The model's handlers (and the scans that run them) read their inputs from these texts
/// and write their results into them with fixed formats, so that a front end without a
/// window reproduces the window's numbers through the same text round trips.
struct ModelTexts {
    std::string edMx = "100";
    std::string edMy = "-50";
    std::string edMz = "90";
    std::string edPhi = "edPhi";
    std::string edTheta = "edTheta";
    std::string edNsr = "1";
    std::string lblTechoKekka = "lblTechoKekka";
};

/// Which combinations take part: the check marks of the combination list, whose item k
/// (k = 1..n) stands for srComb[k]; item 0 is the list's header and is not held here.
struct CombSelection {
    int n = 0;  ///< number of items after the header, at most kMaxSRcomb
    melvo::RangeArray<bool, 1, kMaxSRcomb> checked{};
};

}  // namespace UryuseiNew
