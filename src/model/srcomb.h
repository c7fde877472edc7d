#pragma once
#include <string>

#include "common/rangearray.h"

namespace UryuseiNew {

inline constexpr int kMaxSRcomb = 100;

/// One observed echo of one source-observer pair.
struct TSRcomb {
    int num = 0;          ///< number in the combination file (1, 2, ... as written)
    int src = 0;          ///< source index, 1-based
    int obs = 0;          ///< observer index, 1-based
    double srcX = 0.0;    ///< km east
    double srcY = 0.0;    ///< km north
    double obsX = 0.0;
    double obsY = 0.0;
    double techo = 0.0;   ///< echo time, s; in srComb relative to srComb[1]
    double rngCal = 0.0;  ///< computed echo range source -> specular point -> observer, km
    double range = 0.0;   ///< echo range, km; -800 none given, -888 not a number
    bool loaded = false;
    std::string ID;       ///< rest of the file line after the range, untrimmed
};

/// The combinations in file order (srCombOrg) and sorted by echo time (srComb).
struct SRcombTables {
    melvo::RangeArray<TSRcomb, 1, kMaxSRcomb> srCombOrg;
    melvo::RangeArray<TSRcomb, 1, kMaxSRcomb> srComb;
    int nSRcomb = 0;
};

}  // namespace UryuseiNew
