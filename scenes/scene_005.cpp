// Scene 5: the brook ford, at the end of the path that leaves the clearing to the left. Over its
// stepping stones lies Brask's camp; Tovi finds the ford too deep, but fills his jug in the brook.
#include "app/game.h"
#include "app/game_render.h"
#include "resources/spoken_lines.h"
#include "scenes/scene_assets.h"
#include "scenes/scene_effects.h"
#include "scenes/scene_list.h"
#include "scenes/scene_logic.h"
#include "scenes/simple_scene.h"
#include "scenes/story_tools.h"

namespace {

constexpr int k_hero = 0;
constexpr int32_t k_across = 1; // the exit over the stones
constexpr WalkExit k_exits[] = {{560, 220, 640, 400, 4, 610, 330},
                                {140, 222, 320, 300, 31, 180, 320}};
// Coming back over the stones from the camp.
constexpr Vec3 k_from_the_camp{21.37213f, 13.85438f, -25.82308f};
constexpr float k_from_the_camp_heading = 4.2f;

// The jug filled at the water's edge.
constexpr int k_brook_text = 7; // the brook's look zone holds this comment
constexpr int32_t k_at_the_water = 10;
constexpr int32_t k_water_walk_x = 380, k_water_walk_y = 330;
constexpr int k_filled_line = 50, k_too_deep_line = 51;
constexpr float k_keep_heading = 10.0f;
constexpr SimpleScene k_ford = {0,
                                "sound/scn005/step1.wav",
                                "sound/scn005/step2.wav",
                                "sound/scn005/brook.wav",
                                -500,
                                k_exits,
                                {50.315f, 13.775f, -27.059f},
                                4.7f,
                                {-90, -330, 140}};

// Mist over the brook: the hero walking down to the water's edge goes into it.
constexpr Vec3 k_mist_centre{32, 14, -22};
constexpr float k_mist_radius = 13;
constexpr float k_mist_density = 1.0f / 20;
constexpr uint32_t k_mist_colour = 0x00B4BEC8;
constexpr float k_mist_factor = 1.0f;
// Fireflies dancing over the water in the evening light.
constexpr Vec3 k_swarm_centre{30, 11, -20};
constexpr Vec3 k_swarm_orbit{2.5f, 0.6f, 0};
constexpr int k_fireflies = 6;
constexpr float k_firefly_speed = 0.04f, k_firefly_scale = 1.2f;
constexpr uint32_t k_firefly_tint = 0xFF303018, k_firefly_glow = 0x406818;
// Short shadow volumes: the low evening sun would stretch them over the whole ford.
constexpr float k_shadow_reach = 0.12f;

void load_assets(Game& game) {
    load_simple_scene_assets(game, k_ford);
    if (game.story.previous_scene == 31)
        place_actor(game.actors.actors[k_hero], k_from_the_camp, k_from_the_camp_heading);
    add_fog_volume(game, k_mist_centre, k_mist_radius, k_mist_density, k_mist_colour,
                   k_mist_factor);
    prepare_scene_fog(game);
    set_shadow_extrusion(game, k_shadow_reach);
    release_insects(game, k_fireflies, k_swarm_centre, k_swarm_orbit, k_firefly_speed,
                    k_firefly_scale, k_firefly_tint, 1, k_firefly_glow);
}

bool brook_hovered(const Game& game) {
    const int32_t look = game.logic.hover_look;
    return look != k_no_hover && game.records.look_zones[size_t(look)].text == k_brook_text;
}

// At the water's edge the empty jug is dipped and comes up full: the jug is gone, the jug of
// water is in the bag.
void fill_the_jug_on_arrival(Game& game) {
    StoryState& s = game.story;
    if (s.EXE != k_at_the_water || !hero_stands_at_order(game.actors.actors[k_hero])) return;
    s.EXE = 0;
    take_object(game, story::k_jug, 0);
    game.records.objects[story::k_jug_of_water].state = 1;
    say_line(game, k_filled_line);
}

void click_at_the_ford(Game& game) {
    StoryState& s = game.story;
    const bool tovi = s.hero == 0;
    if (tovi && game.cursor.hover_exit == k_across) {
        s.EXE = 0;
        close_closeup(game);
        say_line(game, k_too_deep_line);
        consume_click(game);
        return;
    }
    if (s.active_tool == story::k_jug && brook_hovered(game))
        walk_then_act(game, k_at_the_water, k_water_walk_x, k_water_walk_y, k_keep_heading);
    else
        handle_simple_click(game, k_ford);
}

void run_logic(Game& game) {
    run_simple_scene(game, k_ford, {fill_the_jug_on_arrival, click_at_the_ford});
}

} // namespace

const SceneBranches k_scene_005 = {load_assets, setup_hero_alone, run_logic};
