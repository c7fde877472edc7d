#pragma once
// Networks outside the two map pictures, with real places (town halls or observatories, to
// about 0.01 degree): a Belgian forward-scatter network round the Dourbes transmitter, one
// on both shores of the Rio de la Plata, and one on the open Atlantic; with a meteor for the
// forward simulator, and known land and sea near them.
#include <vector>

#include "search/forwardsim.h"

namespace melvo::test {

inline SimEvent BelgianNetworkEvent() {
    return {"belgium",
            {{"DOURBES", 4.5897, 50.0975}},
            {{"UCCLE", 4.3580, 50.7980},
             {"LIEGE", 5.5797, 50.6326},
             {"GENT", 3.7174, 51.0543},
             {"ANTWERPEN", 4.4025, 51.2194},
             {"NAMUR", 4.8676, 50.4674},
             {"MONS", 3.9520, 50.4542},
             {"ARLON", 5.8167, 49.6833},
             {"LILLE", 3.0573, 50.6292},
             {"REIMS", 4.0317, 49.2583},
             {"OOSTENDE", 2.9186, 51.2154}},
            10,
            60,
            95,
            30,
            40,
            40};
}

inline SimEvent RioDeLaPlataNetworkEvent() {
    return {"rio_de_la_plata",
            {{"LAPLATA", -57.9545, -34.9214}},
            {{"MONTEVIDEO", -56.1645, -34.9011},
             {"BUENOSAIRES", -58.3816, -34.6037},
             {"COLONIA", -57.8440, -34.4626},
             {"ROSARIO", -60.6393, -32.9468},
             {"MARDELPLATA", -57.5575, -38.0055},
             {"PUNTADELESTE", -54.9333, -34.9667},
             {"MERCEDES", -58.0306, -33.2524},
             {"CHASCOMUS", -58.0128, -35.5774},
             {"JUNIN", -60.9468, -34.5856}},
            40,
            -60,
            95,
            -60,
            35,
            35};
}

/// Four stations about 30 degrees west, 30 degrees north: no land within 500 km.
inline SimEvent MidAtlanticNetworkEvent() {
    return {"mid_atlantic",
            {{"BUOYA", -35.0, 30.0}},
            {{"BUOYB", -34.5, 30.3}, {"BUOYC", -35.6, 29.8}, {"BUOYD", -34.9, 30.7}},
            20,
            30,
            95,
            0,
            40,
            40};
}

struct KnownGround {
    const char* name;
    double lon, lat;
    bool land;
};

/// Land and sea in the Belgian network's area (at least 20 km from any coast).
inline const std::vector<KnownGround>& BelgianGround() {
    static const std::vector<KnownGround> g = {{"Ardennes", 5.2, 50.1, true},
                                               {"Hainaut", 4.2, 50.3, true},
                                               {"Champagne", 4.6, 49.6, true},
                                               {"North Sea off Dunkirk", 2.6, 51.45, false},
                                               {"North Sea off Knokke", 3.05, 51.45, false}};
    return g;
}

/// Land and sea in the Rio de la Plata network's area.
inline const std::vector<KnownGround>& RioDeLaPlataGround() {
    static const std::vector<KnownGround> g = {{"Pampas", -60.0, -36.5, true},
                                               {"Uruguay", -56.0, -33.5, true},
                                               {"Entre Rios", -59.5, -32.5, true},
                                               {"South Atlantic", -55.0, -37.0, false},
                                               {"off Mar del Plata", -56.5, -38.5, false}};
    return g;
}

}  // namespace melvo::test
