// Scene 31: Brask's camp across the ford, where his story begins. He wakes by the fire, reads the
// letter the hermit left on the stump, takes his hatchet from the chopping block and leaves by
// the gate of branches at the back, which swings open before him.
#include "scenes/scene_031.h"

#include <iterator>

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
constexpr int k_hatchet = story::k_hatchet;
constexpr int k_letter = 7, k_fire_spot = 8, k_lean_to = 9, k_block = 10;
constexpr int k_gate = 0;          // the strip
constexpr int32_t k_gate_open = 0; // its end signal
constexpr int k_campfire = 0;      // the description's fire
constexpr int k_gate_slot = 2, k_fire_slot = 3, k_hatchet_slot = 4;
constexpr int32_t k_fire_volume = -700;
constexpr float k_keep_heading = 10.0f;
constexpr int32_t k_letter_read = 1; // Flags bit: the letter has been read once
constexpr const char* k_letter_picture = "gfx/scr_031/letter.bmp";

// The hatchet's take: Brask's reach-and-stow frames, the hatchet in his hand at the reach.
constexpr int32_t k_take_first = 646, k_take_last = 766, k_take_frame = 700;
// His opening: kneeling by the fire, then getting up.
constexpr int32_t k_state_kneeling = 40, k_state_getting_up = 36;

enum : int32_t {
    exe_to_gate = 1,      // walking to the gate; on arrival it opens
    exe_gate_opening = 2, // waiting for the gate's end signal
    exe_leave = 3,        // walking through the open gate
    exe_take_hatchet = 4,
    exe_look_first = 10, // 10 + k: a look at the camp's thing k (thing 0, the letter, is read)
};

enum : int32_t {
    fase_first_entry = 3,
    fase_waking = 4,
    fase_awake = 5,
};

// The camp's things: hotspot, rectangle, where Brask walks to and faces, his line.
struct Thing {
    int object;
    int32_t x1, y1, x2, y2;
    int32_t walk_x, walk_y;
    float heading;
    int line;
};
constexpr Thing k_things[] = {
    {k_letter, 104, 252, 153, 300, 141, 312, 3.52f, 316},
    {k_fire_spot, 228, 286, 329, 347, 277, 361, 3.14f, 313},
    {k_lean_to, 0, 96, 206, 240, 93, 237, 3.14f, 314},
    {k_block, 457, 232, 556, 297, 431, 286, 1.57f, 315},
};
constexpr int32_t k_hatchet_x = 460, k_hatchet_y = 228;
// Beside the block, facing it, so that the take is seen.
constexpr int32_t k_hatchet_walk_x = 431, k_hatchet_walk_y = 286;
constexpr float k_hatchet_heading = 1.57f;

// The gate: the exit's rectangle, the point before the gate, and the one in the open gateway.
constexpr int32_t k_exit_x1 = 448, k_exit_y1 = 70, k_exit_x2 = 560, k_exit_y2 = 185;
constexpr int32_t k_gate_walk_x = 533, k_gate_walk_y = 217;
constexpr int32_t k_gateway_x = 506, k_gateway_y = 180;
constexpr int32_t k_gate_x = 444, k_gate_y = 86, k_gate_frames = 8;

constexpr Vec3 k_shadow_light{-180, -320, 100}; // towards the low evening sun

// Tovi has no business here: he may only go back the way he came.
constexpr WalkExit k_way_back[] = {
    {k_exit_x1, k_exit_y1, k_exit_x2, k_exit_y2, 5, k_gate_walk_x, k_gate_walk_y}};
constexpr SimpleScene k_camp_for_tovi = {2, nullptr, nullptr, nullptr, 0, k_way_back, {}, 0, {}};

Actor& hero(Game& game) {
    return game.actors.actors[k_hero];
}

bool brask(const Game& game) {
    return game.story.hero == 1;
}

void load_gate(Game& game) {
    load_door_strip(game, k_gate, "amovie/scr_031/gate.bmp",
                    {k_gate_x, k_gate_y, k_gate_frames, k_gate_slot, 1, k_gate_open});
}

void load_things(Game& game) {
    SceneRecords& r = game.records;
    const int32_t hoverable = brask(game) ? 1 : 0;
    for (const Thing& t : k_things) {
        place_hotspot(game, t.object, t.x1, t.y1, t.x2, t.y2, 2);
        r.objects[size_t(t.object)].hoverable = hoverable;
    }
    load_object_picture(game, k_hatchet, "gfx/scr_031/hatchet.bmp", k_hatchet_x, k_hatchet_y);
    SceneObject& hatchet = r.objects[k_hatchet];
    const bool on_the_block = hatchet.state == 0;
    hatchet.visible = on_the_block ? 1 : 0;
    hatchet.hoverable = on_the_block ? hoverable : 0;
    hatchet.cursor = 1;
    // The path's destination follows the story; Tovi only ever goes back to the ford.
    const int32_t destination =
        brask(game) ? scene_031::exit_target(game.story.MainSost) : k_way_back[0].destination;
    place_exit(game, 0, k_exit_x1, k_exit_y1, k_exit_x2, k_exit_y2, destination);
}

void load_sounds(Game& game) {
    stop_scene_sounds(game);
    load_scene_sound(game, 0, "sound/scn031/step1.wav");
    load_scene_sound(game, 1, "sound/scn031/step2.wav");
    load_scene_sound(game, k_gate_slot, "sound/scn031/gate.wav");
    load_scene_sound(game, k_fire_slot, "sound/scn031/fire.wav");
    start_ambient_loop(game, k_fire_slot, k_fire_volume);
    load_scene_sound(game, k_hatchet_slot, "sound/scn031/hatchet.wav");
    set_hero_footsteps(game);
}

void place_hero(Game& game) {
    const int32_t from = game.story.previous_scene;
    if (from == 5 || from == 24)
        place_actor(hero(game), scene_031::k_hero_from_path, scene_031::k_hero_from_path_heading);
    else
        place_actor(hero(game), scene_031::k_hero_waking, scene_031::k_hero_waking_heading);
}

void load_assets(Game& game) {
    game.app.music_track = 2;
    load_gate(game);
    load_things(game);
    load_sounds(game);
    place_hero(game);
    start_shimmer_over_fire(game, k_campfire);
    finish_scene_assets(game, k_shadow_light);
}

// The opening: Brask kneels by the fire while the scene fades in, then gets up and speaks.
void wake_up(Game& game) {
    Actor& h = hero(game);
    if (get_fase(game.story) == fase_first_entry) {
        h.state = k_state_kneeling;
        if (game.frame.fade_state == 0) {
            h.state = k_state_getting_up;
            set_fase(game.story, fase_waking);
        }
    } else if (h.state == 0) {
        set_fase(game.story, fase_awake);
        say_line(game, 310);
    }
    animate_and_draw(game, h);
}

// The timed take: the hatchet leaves the block when his hand is at it.
void step_take(Game& game) {
    SceneLogicState& l = game.logic;
    StoryState& s = game.story;
    if (!l.timed_running) return;
    const bool ended = step_timed_animation(game);
    if (s.EXE == exe_take_hatchet && l.timed_counter == k_take_frame) {
        take_object(game, k_hatchet, 1);
        play_sound(game.sound, k_hatchet_slot, 0, 0, 0);
        story::reach_stage(s, story::k_brask_has_the_hatchet);
        say_line(game, 312);
    }
    if (ended && s.EXE == exe_take_hatchet) s.EXE = 0;
}

// Thing k's line; the letter is shown close up, and read out the first time.
void look_at(Game& game, size_t k) {
    if (k >= std::size(k_things)) return;
    StoryState& s = game.story;
    if (k_things[k].object != k_letter) {
        say_line(game, k_things[k].line);
        return;
    }
    show_closeup(game, k_letter_picture);
    say_line(game, test_flag(s, k_letter_read) ? k_things[k].line : 311);
    set_flag(s, k_letter_read);
}

void act_on_arrival(Game& game) {
    StoryState& s = game.story;
    ActorContext ctx = actor_context(game);
    if (s.EXE == 0 || s.EXE == exe_gate_opening || game.logic.timed_running) return;
    Actor& h = hero(game);
    const bool final_heading = s.EXE == exe_take_hatchet || s.EXE >= exe_look_first;
    if (final_heading ? !actor_arrived(ctx, h) : !hero_stands_at_order(h)) return;
    if (s.EXE >= exe_look_first) {
        look_at(game, size_t(s.EXE - exe_look_first));
        s.EXE = 0;
        return;
    }
    switch (s.EXE) {
    case exe_to_gate: {
        AnimStrip& g = game.records.strips[k_gate];
        if (!g.picture) {
            // Without its picture the gate never signals its end: he walks through at once.
            s.EXE = exe_leave;
            actor_walk_to(h, k_gateway_x, k_gateway_y, k_keep_heading);
            break;
        }
        g.frame = 0;
        g.mode = 1;
        s.EXE = exe_gate_opening;
        break;
    }
    case exe_leave:
        s.current_scene = scene_031::exit_target(s.MainSost);
        break;
    case exe_take_hatchet:
        start_timed_animation(game, k_take_first, k_take_last);
        break;
    default:
        s.EXE = 0;
        break;
    }
}

void walk_through_the_open_gate(Game& game) {
    StoryState& s = game.story;
    if (s.EXE != exe_gate_opening || game.frame.strip_signal != k_gate_open) return;
    s.EXE = exe_leave;
    actor_walk_to(hero(game), k_gateway_x, k_gateway_y, k_keep_heading);
}

bool click_thing(Game& game, int32_t object) {
    StoryState& s = game.story;
    if (object == k_hatchet) {
        s.EXE = exe_take_hatchet;
        actor_walk_to(hero(game), k_hatchet_walk_x, k_hatchet_walk_y, k_hatchet_heading);
        return true;
    }
    for (size_t k = 0; k < std::size(k_things); ++k) {
        const Thing& t = k_things[k];
        if (t.object != object) continue;
        if (tool_held(s.active_tool)) {
            // Nothing in the camp wants a tool used on it.
            say_refusal(game, 2);
            return true;
        }
        s.EXE = exe_look_first + int32_t(k);
        actor_walk_to(hero(game), t.walk_x, t.walk_y, t.heading);
        return true;
    }
    return false;
}

void handle_click(Game& game) {
    StoryState& s = game.story;
    const SceneLogicState& l = game.logic;
    if (game.frame.closeup_active) {
        // The click that puts the letter down does nothing else.
        close_closeup(game);
        consume_click(game);
        return;
    }
    // Once the gate opens he is on his way: clicks no longer call him back.
    if (s.EXE == exe_gate_opening || s.EXE == exe_leave) return;
    if (l.hover_object != k_no_hover) {
        s.EXE = 0;
        if (click_thing(game, l.hover_object)) consume_click(game);
        return;
    }
    if (game.cursor.hover_exit == 0) {
        s.EXE = exe_to_gate;
        actor_walk_to(hero(game), k_gate_walk_x, k_gate_walk_y, k_keep_heading);
        return;
    }
    s.EXE = 0;
    actor_walk_to(hero(game), game.input.mouse_x, game.input.mouse_y, k_keep_heading);
}

void play_in_the_camp(Game& game) {
    hit_test(game);
    step_take(game);
    act_on_arrival(game);
    walk_through_the_open_gate(game);
    // While the take plays, clicks are not taken.
    if (click_pending(game) && !game.logic.timed_running) handle_click(game);
    update_and_draw_hero(game);
}

void run_logic(Game& game) {
    if (!brask(game)) {
        run_simple_scene(game, k_camp_for_tovi);
        return;
    }
    game.cursor.cursor_kind = 0;
    const int32_t fase = get_fase(game.story);
    if (fase == fase_first_entry || fase == fase_waking)
        wake_up(game);
    else
        play_in_the_camp(game);
    record_mouse_world(game);
}

} // namespace

int32_t scene_031::exit_target(int32_t main_sost) {
    return main_sost < story::k_brask_wears_the_cloak ? 5 : 24;
}

const SceneBranches k_scene_031 = {load_assets, setup_hero_alone, run_logic};
