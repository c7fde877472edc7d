#pragma once
#include <string>

#include "common/rangearray.h"
#include "model/srcomb.h"

namespace UryuseiNew {

/// The texts of the trail model's fields (defaults as the window starts). "cal theta" and
/// "cal Techo" (and the scans that run them) read their inputs from these texts and write
/// their results into them with fixed formats, so that every front end reproduces the same
/// numbers through the same text round trips.
struct ModelTexts {
    std::string trailX = "100";          ///< mirror point, km east of the first source
    std::string trailY = "-50";          ///< km north
    std::string trailZ = "90";           ///< km height
    std::string trailPhi = "edPhi";      ///< azimuth of motion, degrees counter-clockwise from east
    std::string trailTheta = "edTheta";  ///< elevation, degrees (written by "cal theta")
    std::string referencePair = "1";     ///< combination whose echo time fixes the timing
    std::string techoResult = "lblTechoKekka";  ///< the result line of "cal Techo"
};

/// Which combinations take part: the check marks of the combination list, whose item k
/// (k = 1..n) stands for srComb[k]; item 0 is the list's header and is not held here.
struct CombSelection {
    int n = 0;  ///< number of items after the header, at most kMaxCombinations
    melvo::GrowArray<bool, 1, kCombinationRoom> checked;

    /// n = count (within 0..kMaxCombinations) with room for as many marks; marks already
    /// held keep their state, new ones are unchecked.
    void Resize(int count) {
        n = count < 0 ? 0 : (count > kMaxCombinations ? kMaxCombinations : count);
        checked.EnsureHigh(n);
    }
    /// The number of items the model parts may look at: n, within the marks held.
    int Items() const {
        const int m = n < checked.high() ? n : checked.high();
        return m < 0 ? 0 : m;
    }
};

}  // namespace UryuseiNew
