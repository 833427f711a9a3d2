// Scene 24: the old road at the wood's edge. The road on leads to where both stories end (84);
// the way back into the wood leads to where the hero's story came from: Tovi's room (1) or
// Brask's camp (31).
#include "app/game.h"
#include "scenes/scene_assets.h"
#include "scenes/scene_list.h"
#include "scenes/simple_scene.h"

namespace {

constexpr int k_tovi = 0;
constexpr WalkExit k_tovi_exits[] = {{420, 215, 540, 285, 84, 470, 250},
                                     {0, 360, 170, 480, 1, 80, 430}};
constexpr WalkExit k_brask_exits[] = {{420, 215, 540, 285, 84, 470, 250},
                                      {0, 360, 170, 480, 31, 80, 430}};

constexpr SimpleScene old_road(std::span<const WalkExit> exits) {
    return {3,
            "sound/scn024/step1.wav",
            "sound/scn024/step2.wav",
            "sound/scn024/wind.wav",
            -700,
            exits,
            {0, 0, 0}, // placed by the scene it comes from
            1.0f,
            {250, -160, 270}};
}
constexpr SimpleScene k_tovi_road = old_road(k_tovi_exits);
constexpr SimpleScene k_brask_road = old_road(k_brask_exits);

// Coming out of the wood at the lower left, or back down the road from its end.
constexpr Vec3 k_from_the_wood{12.98623f, 11.82305f, -17.92547f};
constexpr float k_from_the_wood_heading = 1.0f;
constexpr Vec3 k_from_the_end{67.26710f, 11.80251f, 18.53290f};
constexpr float k_from_the_end_heading = 3.9f;

const SimpleScene& road_of(const Game& game) {
    return game.story.hero == k_tovi ? k_tovi_road : k_brask_road;
}

void load_assets(Game& game) {
    load_simple_scene_assets(game, road_of(game));
    Actor& hero = game.actors.actors[0];
    if (game.story.previous_scene == 84)
        place_actor(hero, k_from_the_end, k_from_the_end_heading);
    else
        place_actor(hero, k_from_the_wood, k_from_the_wood_heading);
}

void run_logic(Game& game) {
    run_simple_scene(game, road_of(game));
}

} // namespace

const SceneBranches k_scene_024 = {load_assets, setup_hero_alone, run_logic};
