// Scene 1, Tovi's room: the places its pictures were made with, and where its door leads.
#pragma once

#include <cstdint>

#include "resources/scene_math.h"

namespace scene_001 {

// Where Tovi wakes, and where he stands when he comes back in from the yard.
inline constexpr Vec3 k_hero_entry{161, -0.538f, 109};
inline constexpr Vec3 k_hero_from_yard{129, -0.538f, 42};
inline constexpr float k_hero_from_yard_heading = 0.5f;
// The old man on his rug at the right.
inline constexpr Vec3 k_old_man_place{189, -0.538f, 88};
inline constexpr float k_old_man_heading = 2.9f;
// Texture entries of the visitor's and the old man's models.
inline constexpr int k_visitor_texture = 13;
inline constexpr int k_old_man_texture = 17;

// The door leads out to the hut's yard until stage 4 of the story, then to scene 24.
int32_t exit_target(int32_t main_sost);

} // namespace scene_001
