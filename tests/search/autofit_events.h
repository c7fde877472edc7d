#pragma once
// The synthetic events of the automatic-fit tests: real places of central Japan, 1-3 sources,
// 4-10 observers, mirror points up to 300 km from the first source, every quarter of the
// compass, dips 10-70 degrees, speeds 15-70 km/s, heights 80-105 km.
#include <vector>

#include "forwardsim.h"

namespace melvo::test {

inline std::vector<SimEvent> NoiseFreeEvents() {
    return {
        {"fukui_4obs_ne", {kFukui}, {kKanazawa, kToyama, kGifu, kMatsumoto},
         50, 30, 90, 45, 30, 35},
        {"fukui_6obs_nw", {kFukui}, {kKanazawa, kToyama, kGifu, kMatsumoto, kHamamatsu, kTsu},
         80, -20, 95, 120, 45, 55},
        {"two_src_far_east", {kFukui, kNagano}, {kKanazawa, kToyama, kGifu, kMatsumoto, kShizuoka},
         150, 50, 100, -60, 20, 25},
        {"two_src_steep_fast", {kFukui, kTokyo},
         {kKanazawa, kToyama, kGifu, kMatsumoto, kMaebashi, kUtsunomiya, kShizuoka, kHamamatsu},
         200, -40, 85, 170, 60, 65},
        {"three_src_ten_obs_280km", {kFukui, kTokyo, kNagoya},
         {kKanazawa, kToyama, kGifu, kMatsumoto, kMaebashi, kUtsunomiya, kMito, kChiba, kYokohama,
          kShizuoka},
         280, 20, 100, -135, 15, 20},
        {"tokyo_vertical_north", {kTokyo},
         {kMaebashi, kUtsunomiya, kMito, kChiba, kYokohama, kKofu, kNumazu},
         -30, 60, 105, 90, 70, 70},
        {"two_src_shallow_slow", {kTokyo, kKofu},
         {kMaebashi, kUtsunomiya, kMito, kChiba, kYokohama, kNumazu},
         20, -80, 80, -90, 10, 15},
        {"three_src_nine_obs_west", {kNagano, kFukui, kTokyo},
         {kNiigata, kKanazawa, kToyama, kMatsumoto, kMaebashi, kUtsunomiya, kKofu, kGifu, kShizuoka},
         -150, 120, 92, 0, 35, 45},
        {"nagoya_5obs_sw", {kNagoya}, {kGifu, kTsu, kKyoto, kHamamatsu, kKanazawa},
         -100, -150, 88, -30, 50, 30},
        {"two_src_ten_obs_far_sw", {kFukui, kNagoya},
         {kKanazawa, kToyama, kGifu, kMatsumoto, kHamamatsu, kTsu, kKyoto, kShizuoka, kNagano, kKofu},
         -250, -100, 98, 150, 25, 60},
        {"kofu_4obs_overhead", {kKofu}, {kTokyo, kShizuoka, kMatsumoto, kMaebashi},
         0, 0, 90, -170, 55, 50},
        {"two_src_4obs_far_north", {kTokyo, kNagano}, {kMito, kChiba, kNiigata, kNumazu},
         100, 250, 102, 75, 65, 18},
    };
}

}  // namespace melvo::test
