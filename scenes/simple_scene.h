// The shape of the small scenes around the clearing: the hero alone, look zones to comment on,
// exits walked to and left on arrival, and an ambient loop.
#pragma once

#include <cstdint>
#include <span>

#include "resources/scene_math.h"

struct Game;

struct WalkExit {
    int32_t x1, y1, x2, y2;
    int32_t destination;
    int32_t walk_x, walk_y; // where the hero walks before leaving
};

struct SimpleScene {
    int32_t music_track;
    const char* footstep1;
    const char* footstep2;
    const char* ambient; // an ambient loop in slot 3
    int32_t ambient_volume;
    std::span<const WalkExit> exits; // exit k has walk-then-act code k + 1
    Vec3 entry;                      // the hero's place when it comes in
    float entry_heading;
    Vec3 shadow_light;
};

void load_simple_scene_assets(Game& game, const SimpleScene& scene);
// The exit zones of a list, enabled, in table order.
void place_walk_exits(Game& game, std::span<const WalkExit> exits);
// Slot 0: the hero of the hero selector, in the model the story's stage gives him.
void setup_hero_alone(Game& game);
// Brask wears the hermit's cloak from stage 3 of his story on; the hero's model follows.
bool wears_cloak(int32_t hero, int32_t main_sost);
const char* hero_model_path(int32_t hero, int32_t main_sost);
// The texture entry of the cloak's model (the plain heroes' entries are loaded at start-up).
inline constexpr int k_cloak_texture = 4;

// What a scene adds to the small scenes' pass: its own walk-then-act carried out on arrival, and
// its own click handling in place of the shared one (which it calls for what it leaves alone).
struct SimpleSceneHooks {
    void (*on_arrival)(Game&) = nullptr;
    void (*on_click)(Game&) = nullptr;
};

// A whole pass of a small scene: the hit test, leaving, the scene's own arrival, clicks, the hero.
void run_simple_scene(Game& game, const SimpleScene& scene, const SimpleSceneHooks& hooks = {});

// The parts of a pass the scenes share, in their order.
void leave_by_exit_on_arrival(Game& game, const SimpleScene& scene);
// A click on a look zone, an exit or the floor. False when the click was something else (an
// object of the scene's own), left for the scene to handle.
bool handle_simple_click(Game& game, const SimpleScene& scene);
// A click that sends the hero to a thing to act there: the click is consumed, the close-up
// closed, `exe` is what to do on arrival.
void walk_then_act(Game& game, int32_t exe, int32_t x, int32_t y, float heading);
