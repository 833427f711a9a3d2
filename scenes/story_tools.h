// The tools of the demo's two stories and the stages their steps reach, shared by the scenes
// that hand a tool out and those that take it back, so one number names one thing everywhere.
#pragma once

#include <algorithm>
#include <cstdint>

#include "scenes/story_state.h"

namespace story {

// Tool objects (their names come from the tool table at every scene unload).
inline constexpr int k_bottle = 0;
inline constexpr int k_jug_of_water = 39;
inline constexpr int k_jug = 40;
inline constexpr int k_hatchet = 42;
inline constexpr int k_firewood = 43;

// Story stages (`MainSost`). Tovi's and Brask's stories count their own milestones.
inline constexpr int32_t k_tovi_old_man_drank = 1;
inline constexpr int32_t k_tovi_sent_to_the_stone = 2;
inline constexpr int32_t k_tovi_stone_whole = 3;
inline constexpr int32_t k_tovi_has_the_map = 4;
inline constexpr int32_t k_brask_has_the_hatchet = 1;
inline constexpr int32_t k_brask_asked_for_wood = 2;
inline constexpr int32_t k_brask_wears_the_cloak = 3;

// The hermit's hearth keeps in its flags whether he had the gift he asked for.
inline constexpr int32_t k_hermit_scene = 19;
inline constexpr int32_t k_hermit_thanked = 2;

// A milestone is never undone: reaching an earlier one again keeps the stage.
inline void reach_stage(StoryState& s, int32_t stage) {
    s.MainSost = std::max(s.MainSost, stage);
}

// The refusal line of a tool used where it does not fit.
inline constexpr int k_wrong_tool_line = 2;

} // namespace story
