// Scene 1: Tovi's room, where his story begins. After the opening film the room fades in, Tovi
// wakes, takes the bottle from the floor and gives it to the old man dozing on his rug, who
// drinks and tells him to go; then the door opens and leads out to the hut's yard (scene 3), or
// to scene 24 later in the story.
#include "scenes/scene_001.h"

#include "app/game.h"
#include "app/game_render.h"
#include "app/video_playback.h"
#include "scenes/character_setup.h"
#include "scenes/scene_assets.h"
#include "scenes/scene_change.h"
#include "scenes/scene_list.h"
#include "scenes/scene_logic.h"
#include "scenes/simple_scene.h"
#include "scenes/story_tools.h"

namespace {

constexpr int k_hero = 0, k_visitor = 1, k_old_man = 2;
constexpr int k_bottle = 0, k_bottle_handed = 3, k_old_man_hotspot = 6;
constexpr int k_later_tool = 105; // once owned, the old man is no longer spoken to
constexpr int k_room_door = 0, k_exit_door = 1;
constexpr int32_t k_door_opened = 0; // the exit door's end signal
constexpr int k_fire_slot = 3, k_hand_over_slot = 5;
constexpr int32_t k_fire_volume = -1000;
constexpr float k_keep_heading = 10.0f;

// Walk-then-act codes.
enum : int32_t {
    exe_look_chest = 1,
    exe_take_bottle = 2,
    exe_look_shelf = 3,
    exe_open_door = 4,
    exe_leave = 5,
    exe_hand_over = 6,
    exe_look_pot = 7,
    exe_look_lamp = 8,
    exe_look_stool = 9,
};

// Fase values.
enum : int32_t {
    fase_first_entry = 0,
    fase_fading_in = 4,
    fase_awake = 6,
    fase_has_bottle = 7,
    fase_old_man_drinks = 8,
    fase_old_man_speaks = 9,
    fase_may_leave = 10,
    fase_leaving = 11,
};

// Where the old man kneels, and the visitor's place on the dais before the way out.
constexpr Vec3 k_old_man_place = scene_001::k_old_man_place;
constexpr float k_old_man_heading = scene_001::k_old_man_heading;
constexpr Vec3 k_visitor_place{142, -10.4f, 33};
constexpr Vec3 k_shadow_light{-150, -600, 300};

struct Look {
    int object;
    int32_t x1, y1, x2, y2;
    int32_t exe, walk_x, walk_y;
    float heading;
};
constexpr Look k_looks[] = {
    {1, 451, 323, 514, 355, exe_look_chest, 464, 352, 1.0f},
    {2, 345, 423, 407, 480, exe_look_stool, 384, 433, 4.2f},
    {20, 568, 124, 637, 242, exe_look_shelf, 571, 300, 0.4f},
    {21, 468, 168, 518, 193, exe_look_lamp, 505, 270, 2.0f},
    {22, 381, 161, 410, 205, exe_look_pot, 405, 260, 1.45f},
};

Actor& actor(Game& game, int slot) {
    return game.actors.actors[size_t(slot)];
}

void load_doors(Game& game) {
    if (load_strip_picture(game, k_room_door, "amovie/scr_001/door000_1.bmp")) {
        AnimStrip& d = game.records.strips[k_room_door];
        d.x = 58;
        d.y = 238;
        d.frame_height = 143;
        d.frame_count = 16;
        d.frame = 0;
        d.speed = 0.4f;
        d.loop = 0;
        d.sound_on = 1;
        d.sound_slot = 2;
        d.random_sound = 0;
        d.sound_frame = 1;
        d.end_signal = -1;
    }
    load_door_strip(game, k_exit_door, "amovie/scr_001/dooor_2.bmp",
                    {169, 238, 8, 4, 0, k_door_opened});
}

void load_objects(Game& game) {
    SceneRecords& r = game.records;
    load_object_picture(game, k_bottle, "gfx/scr_001/bottle.bmp", 493, 441);
    r.objects[k_bottle].visible = 1;
    r.objects[k_bottle].hoverable = 1;
    r.objects[k_bottle].cursor = 1;
    load_object_picture(game, k_bottle_handed, "gfx/scr_001/bottle1.bmp", 493, 205);
    r.objects[k_bottle_handed].visible = 0;
    r.objects[k_bottle_handed].hoverable = 0;
    r.objects[k_bottle_handed].cursor = 1;
    for (const Look& l : k_looks) place_hotspot(game, l.object, l.x1, l.y1, l.x2, l.y2, 2);
    place_hotspot(game, k_old_man_hotspot, 452, 207, 496, 243, 5);
    r.objects[k_old_man_hotspot].hoverable = r.objects[k_later_tool].state == 0 ? 1 : 0;
    place_exit(game, 0, 190, 243, 249, 325, 3);
}

void load_sounds(Game& game) {
    stop_scene_sounds(game);
    load_scene_sound(game, 0, "sound/scn001/step1.wav");
    load_scene_sound(game, 1, "sound/scn001/step2.wav");
    load_scene_sound(game, 2, "sound/door5_05.wav");
    load_scene_sound(game, k_fire_slot, "sound/feu1.wav");
    start_ambient_loop(game, k_fire_slot, k_fire_volume);
    load_scene_sound(game, 4, "sound/scn001/door.wav");
    load_scene_sound(game, k_hand_over_slot, "sound/scn001/bot.wav");
    set_hero_footsteps(game);
}

// What the story has done in the room so far: the door Tovi came in by stands open once he is
// awake, and the bottle lies on the floor, is in his hands, or stands by the old man.
void apply_progress(Game& game) {
    const int32_t fase = get_fase(game.story);
    AnimStrip& door = game.records.strips[k_room_door];
    door.mode = 1;
    if (fase < fase_awake) {
        door.frame = 0;
        door.speed = 0;
    } else {
        door.frame = door.frame_count - 1;
    }
    SceneObject& bottle = game.records.objects[k_bottle];
    if (fase > fase_awake) {
        bottle.visible = 0;
        bottle.state = 1;
    }
    if (fase > fase_has_bottle) {
        bottle.visible = 0;
        bottle.state = 0;
        game.records.objects[k_bottle_handed].visible = 1;
    }
}

void load_assets(Game& game) {
    game.app.music_track = 0;
    load_doors(game);
    load_objects(game);
    load_sounds(game);
    load_scene_texture(game, scene_001::k_visitor_texture, "visitor");
    load_scene_texture(game, scene_001::k_old_man_texture, "oldman");
    add_fog_volume(game, {135, -17, 15}, 15, 1.0f / 30, 0x009F9F66, 0.3f);
    prepare_scene_fog(game);
    Actor& hero = actor(game, k_hero);
    // Back from the old road (24) he comes in by the door, as from the yard.
    if (game.story.previous_scene == 3 || game.story.previous_scene == 24)
        place_actor(hero, scene_001::k_hero_from_yard, scene_001::k_hero_from_yard_heading);
    else
        place_actor(hero, scene_001::k_hero_entry, 0);
    place_actor(actor(game, k_old_man), k_old_man_place, k_old_man_heading);
    // The old man dozes until he has his bottle.
    actor(game, k_old_man).state = get_fase(game.story) < fase_old_man_drinks ? 7 : 5;
    apply_progress(game);
    finish_scene_assets(game, k_shadow_light);
}

void setup_characters(Game& game) {
    setup_hero_alone(game);
    const bool hw = game.config.hardware_acceleration != 0;
    Actor& visitor = actor(game, k_visitor);
    load_character(visitor, "models/visitor.ani", 1, hw);
    setup_visitor(visitor).material_base = scene_001::k_visitor_texture;
    Actor& old_man = actor(game, k_old_man);
    load_character(old_man, "models/oldman.ani", 6, hw);
    setup_seated(old_man).material_base = scene_001::k_old_man_texture;
}

// The visitor's footfalls, at the frames where a foot lands in its walk, step and turns.
void visitor_footsteps(Game& game) {
    const Actor& v = actor(game, k_visitor);
    if (actor_empty(v)) return;
    const int f = static_cast<int>(v.frame);
    if (f == 84 || f == 9 || f == 653) play_sound(game.sound, 0, 0, 0, 0);
    if (f == 99 || f == 22 || f == 666) play_sound(game.sound, 1, 0, 0, 0);
}

void first_entry(Game& game) {
    stop_sound(game.sound, k_fire_slot);
    play_video(game, "avis/tovi_intro.bik");
    set_fase(game.story, fase_fading_in);
    place_actor(actor(game, k_visitor), k_visitor_place, 0);
}

// The room's own fade runs on top of the frame's: twice as fast together while it fades in, with
// Tovi standing where he woke; at full brightness he is awake and speaks.
void fade_in_on_waking(Game& game) {
    FrameState& f = game.frame;
    const int32_t gamma = game.config.gamma_level;
    animate_and_draw(game, actor(game, k_old_man));
    if (!fading_out(f.fade_state)) {
        place_actor(actor(game, k_hero), scene_001::k_hero_entry, 0);
        animate_and_draw(game, actor(game, k_hero));
        f.fade_level += 8;
    } else {
        update_and_draw(game, actor(game, k_visitor));
        f.fade_level -= 8;
    }
    if (static_cast<uint32_t>(f.fade_level) > 65500u)
        f.fade_level = 0;
    else if (f.fade_level > gamma)
        f.fade_level = gamma;
    write_fade_ramps(game, f.fade_level);
    if (f.fade_level == gamma) {
        AnimStrip& door = game.records.strips[k_room_door];
        door.mode = 1;
        door.speed = 0.4f;
        set_fase(game.story, fase_awake);
        actor(game, k_hero).state = 32;
        say_line(game, 13);
    }
    if (f.fade_level == 0) f.fade_state = 1;
}

void old_man_speaks(Game& game) {
    animate_and_draw(game, actor(game, k_old_man));
    animate_and_draw(game, actor(game, k_hero));
    const int32_t fase = get_fase(game.story);
    if (game.text.speech_countdown != 0) return;
    if (fase == fase_old_man_drinks && actor(game, k_old_man).state == 5) {
        set_fase(game.story, fase_old_man_speaks);
        say_line(game, 14);
    } else if (fase == fase_old_man_speaks) {
        set_fase(game.story, fase_may_leave);
        say_line(game, 15);
        actor(game, k_hero).state = 34;
    }
}

// The hero's timed take and hand-over: the bottle changes hands at the frame where his hand is
// at it, and the action's end does what the action was for.
void step_hero_action(Game& game) {
    SceneLogicState& l = game.logic;
    StoryState& s = game.story;
    if (!l.timed_running) return;
    const bool ended = step_timed_animation(game);
    if (s.EXE == exe_take_bottle && l.timed_counter == 380) {
        take_object(game, k_bottle, 1);
        set_fase(s, fase_has_bottle);
        say_line(game, 0);
    }
    if (s.EXE == exe_hand_over && l.timed_counter == 280) {
        play_sound(game.sound, k_hand_over_slot, 0, 0, 0);
        game.records.objects[k_bottle].state = 0;
        game.records.objects[k_bottle_handed].visible = 1;
        s.active_tool = -1;
        say_line(game, 2);
    }
    if (!ended) return;
    if (s.EXE == exe_open_door) game.records.strips[k_exit_door].mode = 1;
    if (s.EXE == exe_hand_over) {
        actor(game, k_old_man).state = 8;
        set_fase(s, fase_old_man_drinks);
        story::reach_stage(s, story::k_tovi_old_man_drank);
    }
    if (s.EXE == exe_take_bottle || s.EXE == exe_open_door || s.EXE == exe_hand_over) s.EXE = 0;
}

void say_and_done(Game& game, int line) {
    say_line(game, line);
    game.story.EXE = 0;
}

void act_on_arrival(Game& game) {
    StoryState& s = game.story;
    ActorContext ctx = actor_context(game);
    if (s.EXE == 0 || game.logic.timed_running || !actor_arrived(ctx, actor(game, k_hero))) return;
    switch (s.EXE) {
    case exe_look_chest:
        say_and_done(game, get_fase(s) < fase_has_bottle ? 3 : 4);
        break;
    case exe_take_bottle:
        start_timed_animation(game, 312, 458);
        break;
    case exe_look_shelf:
        say_and_done(game, 5);
        break;
    case exe_open_door:
    case exe_hand_over:
        start_timed_animation(game, 237, 312);
        break;
    case exe_leave:
        if (game.text.speech_countdown == 0) s.current_scene = scene_001::exit_target(s.MainSost);
        break;
    case exe_look_pot:
        say_and_done(game, 6);
        break;
    case exe_look_lamp:
        say_and_done(game, 7);
        break;
    case exe_look_stool:
        say_and_done(game, 8);
        break;
    default:
        break;
    }
}

void walk_out_when_the_door_opened(Game& game) {
    if (game.frame.strip_signal != k_door_opened) return;
    game.story.EXE = exe_leave;
    actor_walk_to(actor(game, k_hero), 215, 328, k_keep_heading);
    if (get_fase(game.story) == fase_may_leave) set_fase(game.story, fase_leaving);
}

void click_old_man(Game& game) {
    StoryState& s = game.story;
    if (get_fase(s) == fase_has_bottle && s.active_tool == k_bottle) {
        say_line(game, 10);
        s.EXE = exe_hand_over;
        actor_walk_to(actor(game, k_hero), 544, 282, 3.1f);
    } else {
        say_line(game, actor(game, k_old_man).state == 7 ? 11 : 12);
    }
}

bool click_object(Game& game, int32_t object) {
    StoryState& s = game.story;
    Actor& hero = actor(game, k_hero);
    if (object == k_bottle) {
        s.EXE = exe_take_bottle;
        actor_walk_to(hero, 416, 450, 0.147f);
        return true;
    }
    if (object == k_old_man_hotspot) {
        click_old_man(game);
        return true;
    }
    for (const Look& l : k_looks) {
        if (l.object != object) continue;
        s.EXE = l.exe;
        actor_walk_to(hero, l.walk_x, l.walk_y, l.heading);
        return true;
    }
    return false;
}

void click_exit(Game& game) {
    StoryState& s = game.story;
    const AnimStrip& door = game.records.strips[k_exit_door];
    Actor& hero = actor(game, k_hero);
    if (get_fase(s) < fase_old_man_drinks) {
        say_line(game, 1);
    } else if (door.frame >= door.frame_count - 1) {
        // The strip holds its last frame once it ran out: the door stands open.
        s.EXE = exe_leave;
        actor_walk_to(hero, 215, 328, k_keep_heading);
    } else {
        say_line(game, 9);
        if (door.mode == 0) {
            s.EXE = exe_open_door;
            actor_walk_to(hero, 215, 342, 1.7f);
        }
    }
}

void handle_click(Game& game) {
    StoryState& s = game.story;
    const SceneLogicState& l = game.logic;
    close_closeup(game);
    if (l.hover_object != k_no_hover) {
        s.EXE = 0;
        if (click_object(game, l.hover_object)) consume_click(game);
        return;
    }
    if (game.cursor.hover_exit == 0) {
        consume_click(game);
        s.EXE = 0;
        click_exit(game);
        return;
    }
    // The floor: only when nothing is pending, so a walk to a thing or out of the door goes on.
    if (s.EXE == 0)
        actor_walk_to(actor(game, k_hero), game.input.mouse_x, game.input.mouse_y, k_keep_heading);
}

void play_in_the_room(Game& game) {
    hit_test(game);
    step_hero_action(game);
    act_on_arrival(game);
    walk_out_when_the_door_opened(game);
    // While the hero's timed action plays, clicks are not taken.
    if (click_pending(game) && !game.logic.timed_running) handle_click(game);
    update_and_draw_hero(game);
    animate_and_draw(game, actor(game, k_old_man));
}

// Brask's story has no business in the room yet: he may look round and go out again.
constexpr WalkExit k_way_out[] = {{190, 243, 249, 325, 3, 215, 328}};
constexpr SimpleScene k_room_for_brask = {0, nullptr, nullptr, nullptr, 0, k_way_out, {}, 0, {}};

void run_logic(Game& game) {
    if (game.story.hero != 0) {
        animate_and_draw(game, actor(game, k_old_man));
        run_simple_scene(game, k_room_for_brask);
        return;
    }
    game.cursor.cursor_kind = 0;
    visitor_footsteps(game);
    const int32_t fase = get_fase(game.story);
    if (fase == fase_first_entry)
        first_entry(game);
    else if (fase == fase_fading_in)
        fade_in_on_waking(game);
    else if (fase == fase_old_man_drinks || fase == fase_old_man_speaks)
        old_man_speaks(game);
    else if (fase >= 5)
        play_in_the_room(game);
    record_mouse_world(game);
}

} // namespace

int32_t scene_001::exit_target(int32_t main_sost) {
    return main_sost < 4 ? 3 : 24;
}

const SceneBranches k_scene_001 = {load_assets, setup_characters, run_logic};
