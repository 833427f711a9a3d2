/*
 * Runs scenes that need little script of their own. A SimpleScene describes music, sounds, the
 * entry point and the walk exits. load_simple_scene_assets sets these up at entry, and
 * run_simple_scene does each pass in a fixed order: hit test, leaving on arrival, hooks, click,
 * draw. EXE carries the chosen exit from click to arrival as index+1, with 0 meaning none. Scenes
 * can hand over the click or arrival step through hooks and still use handle_simple_click and
 * walk_then_act.
 */
#include "scenes/simple_scene.h"

#include "app/game.h"
#include "app/game_render.h"
#include "scenes/character_setup.h"
#include "scenes/scene_assets.h"
#include "scenes/scene_logic.h"
#include "scenes/story_tools.h"

namespace {

constexpr int k_hero = 0;
// Passed as the final heading of walk orders whose arrival is checked by hero_stands_at_order,
// which ignores heading.
constexpr float k_keep_heading = 10.0f;

} // namespace

// The exit's position in the span becomes its exit slot, so hover_exit can index the same span
// later. place_exit ignores positions at or past k_exit_count.
void place_walk_exits(Game& game, std::span<const WalkExit> exits) {
    for (size_t k = 0; k < exits.size(); ++k) {
        const WalkExit& e = exits[k];
        place_exit(game, int(k), e.x1, e.y1, e.x2, e.y2, e.destination);
    }
}

// Old scene sounds stop before the new ones load into slots 0, 1 and 3, and the ambient loop
// starts from slot 3.
void load_simple_scene_assets(Game& game, const SimpleScene& scene) {
    game.app.music_track = scene.music_track;
    place_walk_exits(game, scene.exits);
    stop_scene_sounds(game);
    load_scene_sound(game, 0, scene.footstep1);
    load_scene_sound(game, 1, scene.footstep2);
    load_scene_sound(game, 3, scene.ambient);
    start_ambient_loop(game, 3, scene.ambient_volume);
    set_hero_footsteps(game);
    place_actor(game.actors.actors[k_hero], scene.entry, scene.entry_heading);
    finish_scene_assets(game, scene.shadow_light);
}

// Only hero 1 (Brask) wears it, from stage k_brask_wears_the_cloak on.
bool wears_cloak(int32_t hero, int32_t main_sost) {
    return hero == 1 && main_sost >= story::k_brask_wears_the_cloak;
}

const char* hero_model_path(int32_t hero, int32_t main_sost) {
    if (wears_cloak(hero, main_sost)) return "models/brask_cloak.ani";
    return hero == 1 ? "models/brask.ani" : "models/tovi.ani";
}

void setup_hero_alone(Game& game) {
    Actor& hero = game.actors.actors[k_hero];
    const int h = game.story.hero;
    const int32_t stage = game.story.MainSost;
    load_character(hero, hero_model_path(h, stage), 2, game.config.hardware_acceleration != 0);
    setup_hero_by_selector(hero, h);
    // The cloak's model has a texture of its own, in its own entry.
    if (wears_cloak(h, stage)) {
        // Runs after load_character, so the cloak texture replaces the material base the model
        // load set.
        load_scene_texture(game, k_cloak_texture, "brask_cloak");
        hero.material_base = k_cloak_texture;
    }
}

void leave_by_exit_on_arrival(Game& game, const SimpleScene& scene) {
    StoryState& s = game.story;
    const Actor& hero = game.actors.actors[k_hero];
    // Leaves only when a valid exit is pending, no timed animation runs and the hero stands at his
    // order. With EXE 2 the scene becomes exits[1].destination.
    if (s.EXE < 1 || size_t(s.EXE) > scene.exits.size() || game.logic.timed_running ||
        !hero_stands_at_order(hero))
        return;
    s.current_scene = scene.exits[size_t(s.EXE - 1)].destination;
}

// Returns false, with EXE cleared and the click still pending, when an object or actor is hovered.
// The scene's own handler then deals with it. Only the look branch consumes the click.
bool handle_simple_click(Game& game, const SimpleScene& scene) {
    StoryState& s = game.story;
    s.EXE = 0;
    close_closeup(game);
    Actor& hero = game.actors.actors[k_hero];
    const SceneLogicState& l = game.logic;
    const int32_t exit = game.cursor.hover_exit;
    if (l.hover_look != k_no_hover) {
        // A tool held to a thing that has no use for it; a scene whose things take a tool
        // handles that click before it comes here.
        say_refusal(game, s.active_tool >= 0 ? story::k_wrong_tool_line
                                             : game.records.look_zones[size_t(l.hover_look)].text);
        consume_click(game);
    } else if (exit >= 0 && size_t(exit) < scene.exits.size()) {
        const WalkExit& e = scene.exits[size_t(exit)];
        s.EXE = exit + 1;
        actor_walk_to(hero, e.walk_x, e.walk_y, k_keep_heading);
    } else if (l.hover_object == k_no_hover && l.hover_actor == k_no_hover) {
        actor_walk_to(hero, game.input.mouse_x, game.input.mouse_y, k_keep_heading);
    } else {
        return false;
    }
    return true;
}

// The scene's own arrival code reads exe to act once the hero is there.
void walk_then_act(Game& game, int32_t exe, int32_t x, int32_t y, float heading) {
    close_closeup(game);
    consume_click(game);
    game.story.EXE = exe;
    actor_walk_to(game.actors.actors[k_hero], x, y, heading);
}

void run_simple_scene(Game& game, const SimpleScene& scene, const SimpleSceneHooks& hooks) {
    game.cursor.cursor_kind = 0;
    hit_test(game);
    // Runs after the fresh hit test and before the hooks, so an arrival hook sees a scene change
    // already made this pass.
    leave_by_exit_on_arrival(game, scene);
    if (hooks.on_arrival) hooks.on_arrival(game);
    if (click_pending(game)) {
        if (hooks.on_click)
            hooks.on_click(game);
        else
            handle_simple_click(game, scene);
    }
    update_and_draw(game, game.actors.actors[k_hero]);
    record_mouse_world(game);
}
