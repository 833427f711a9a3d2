// Scene 31, Brask's camp across the ford: the places its pictures were made with, and where its
// way out leads.
#pragma once

#include <cstdint>

#include "resources/scene_math.h"

namespace scene_031 {

// Where Brask wakes by the fire at the start of his story, and where a hero stands who came in
// along the path (from the ford, scene 5, or from the old road, scene 24).
inline constexpr Vec3 k_hero_waking{22, 13.8121f, -36};
inline constexpr float k_hero_waking_heading = 1.2f;
inline constexpr Vec3 k_hero_from_path{56, 13.7945f, -4};
inline constexpr float k_hero_from_path_heading = 5.9f;

// The path out leads back to the ford until the hermit's cloak is Brask's (stage 3), then on to
// the old road (scene 24).
int32_t exit_target(int32_t main_sost);

} // namespace scene_031
