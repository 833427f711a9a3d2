// Scene 3: the woodcutter's hut, up the stair and the path from the clearing. The hero may look
// at a nest and the woodpile, go into the hut (Tovi's room, scene 1) by its door, which opens
// before him, or follow the path along the hut's side (scene 19). Brask splits firewood for the
// hermit here, with the hatchet from his camp.
#include "app/game.h"
#include "app/game_render.h"
#include "scenes/scene_assets.h"
#include "scenes/scene_effects.h"
#include "scenes/scene_list.h"
#include "scenes/scene_logic.h"
#include "scenes/simple_scene.h"
#include "scenes/story_tools.h"

namespace {

// The path down to the clearing, the hut's door, the side path. Exit k has walk-then-act code
// k + 1; the door's is taken over below.
constexpr WalkExit k_exits[] = {{200, 400, 400, 480, 4, 300, 460},
                                {407, 102, 464, 195, 1, 441, 209},
                                {585, 250, 640, 330, 19, 612, 295}};
constexpr SimpleScene k_hut = {0,
                               "sound/scn003/step1.wav",
                               "sound/scn003/step2.wav",
                               "sound/scn003/wind.wav",
                               -500,
                               k_exits,
                               {25.034f, 11.785f, -30.123f},
                               0.1f,
                               {228, -310, 90}};

constexpr int k_door_strip = 0;
constexpr int32_t k_at_the_door = 2; // the door exit's walk-then-act code
constexpr int32_t k_going_in = 10;   // the door opens before the hero
constexpr int32_t k_door_opened = 0; // the strip's end signal
constexpr int k_door_sound = 2;      // the creak, as the strip leaves its first frame

// The woodpile: the hatchet used on it gives the firewood the hermit asks for.
constexpr int k_woodpile_text = 1; // the woodpile's look zone holds this comment
constexpr int32_t k_at_the_woodpile = 11;
constexpr int32_t k_woodpile_walk_x = 40, k_woodpile_walk_y = 240;
constexpr int k_split_line = 30, k_enough_wood_line = 31;
constexpr float k_keep_heading = 10.0f;

// Where the hero stands when he comes out of the hut, and back from the side path.
constexpr Vec3 k_from_the_hut{42, 11.769f, 8};
constexpr float k_from_the_hut_heading = 3.14f;
constexpr Vec3 k_from_the_side_path{54, 11.773f, -12};
constexpr float k_from_the_side_path_heading = 4.7f;

void load_door(Game& game) {
    load_scene_sound(game, k_door_sound, "sound/door5_05.wav");
    load_door_strip(game, k_door_strip, "amovie/scr_003/door.bmp",
                    {389, 89, 8, k_door_sound, 1, k_door_opened});
}

void place_hero_by_entry(Game& game) {
    Actor& hero = game.actors.actors[0];
    if (game.story.previous_scene == 1)
        place_actor(hero, k_from_the_hut, k_from_the_hut_heading);
    else if (game.story.previous_scene == 19)
        place_actor(hero, k_from_the_side_path, k_from_the_side_path_heading);
}

// Smoke from the hut's chimney: a grey puff now and then that rises, grows and thins out.
constexpr Vec3 k_chimney_top{56, -7.2f, 13};
constexpr int k_chimney_emitter = 0;

void light_the_stove(Game& game) {
    Emitter smoke;
    smoke.kind = EmitterKind::smoke;
    smoke.point = k_chimney_top;
    smoke.chance = 0.3f;
    smoke.size = 1.6f;
    smoke.look = {0, 0x50505458, 0, 200};
    start_emitter(game, k_chimney_emitter, smoke);
    set_wind(game, 0.0004f);
}

void load_assets(Game& game) {
    load_simple_scene_assets(game, k_hut);
    load_door(game);
    place_hero_by_entry(game);
    light_the_stove(game);
}

// At the door the hero waits for it to open, and goes in once it stands open.
void go_in_by_the_door(Game& game) {
    StoryState& s = game.story;
    AnimStrip& door = game.records.strips[k_door_strip];
    if (s.EXE == k_at_the_door && !game.logic.timed_running &&
        hero_stands_at_order(game.actors.actors[0])) {
        s.EXE = k_going_in;
        door.frame = 0;
        door.mode = 1;
    }
    if (s.EXE == k_going_in && game.frame.strip_signal == k_door_opened) s.current_scene = 1;
}

bool woodpile_hovered(const Game& game) {
    const int32_t look = game.logic.hover_look;
    return look != k_no_hover && game.records.look_zones[size_t(look)].text == k_woodpile_text;
}

// Split wood while the hermit still waits for it and none is in the bag; otherwise a word.
void split_wood_on_arrival(Game& game) {
    StoryState& s = game.story;
    if (s.EXE != k_at_the_woodpile || !hero_stands_at_order(game.actors.actors[0])) return;
    s.EXE = 0;
    SceneObject& firewood = game.records.objects[story::k_firewood];
    if (firewood.state != 0 || test_flag_of(s, story::k_hermit_scene, story::k_hermit_thanked)) {
        say_line(game, k_enough_wood_line);
        return;
    }
    firewood.state = 1;
    s.active_tool = -1;
    say_line(game, k_split_line);
}

void click_in_the_yard(Game& game) {
    StoryState& s = game.story;
    if (s.active_tool == story::k_hatchet && woodpile_hovered(game))
        walk_then_act(game, k_at_the_woodpile, k_woodpile_walk_x, k_woodpile_walk_y,
                      k_keep_heading);
    else
        handle_simple_click(game, k_hut);
}

void run_logic(Game& game) {
    game.cursor.cursor_kind = 0;
    hit_test(game);
    go_in_by_the_door(game);
    leave_by_exit_on_arrival(game, k_hut);
    split_wood_on_arrival(game);
    if (click_pending(game)) click_in_the_yard(game);
    update_and_draw(game, game.actors.actors[0]);
    run_emitters(game);
    record_mouse_world(game);
}

} // namespace

const SceneBranches k_scene_003 = {load_assets, setup_hero_alone, run_logic};
