// Scene 19: the hermit's hearth, seen close. A click on the hermit starts the conversation; the
// first time he tells his story, later he has one short word, and then asks each hero for what
// his story needs of him. The gift he asked for (Tovi's water, Brask's firewood), handed to him,
// starts a sequence: the screen darkens while he sits down by the fire, and his thanks give Tovi
// the map of the old road and Brask the cloak. The way out at the lower left goes back to the hut
// (scene 3) at once: the hero is not shown here.
#include "app/game.h"
#include "app/game_render.h"
#include "app/random.h"
#include "app/video_playback.h"
#include "resources/spoken_lines.h"
#include "scenes/character_setup.h"
#include "scenes/scene_assets.h"
#include "scenes/scene_change.h"
#include "scenes/scene_list.h"
#include "scenes/scene_logic.h"
#include "scenes/story_tools.h"

namespace {

constexpr int k_hero = 0, k_partner = 1, k_boar = 2;
constexpr int k_fire_slot = 3;
constexpr int32_t k_fire_volume = -1000;
constexpr int32_t k_talked = 1;                        // Flags bit: the hermit has told his story
constexpr int32_t k_thanked = story::k_hermit_thanked; // Flags bit: he sits by the fire
constexpr int32_t k_talking = 1;                       // fase of the conversation
constexpr int32_t k_gift = 2;                          // fase of the gift's sequence
constexpr int k_partner_texture = 14, k_boar_texture = 15;
constexpr Vec3 k_partner_place{-1, 20.41f, -18.8f};
constexpr float k_partner_heading = 3.24f;
constexpr Vec3 k_boar_place{-7.5f, 20.41f, -22.5f};
constexpr float k_boar_heading = 1.3f;
// After the gift: the hermit by the fire, the boar curled up where he stood.
constexpr Vec3 k_partner_by_the_fire{-6, 20.41f, -24};
constexpr float k_partner_by_the_fire_heading = 3.6f;
constexpr Vec3 k_boar_by_the_door{5, 20.41f, -14};
constexpr float k_boar_by_the_door_heading = 4.2f;

// Lines of the hermit's requests and of the gift (both heroes' tables hold their own).
constexpr int k_stone_first_line = 264; // Tovi's water, before the stone is whole
constexpr int k_ask_for_water_line = 265;
constexpr int k_tovi_gives_line = 266, k_map_line = 267;
constexpr int k_ask_for_wood_line = 268;
constexpr int k_brask_gives_line = 269, k_cloak_line = 270;
constexpr const char* k_map_picture = "gfx/scr_019/map.bmp";
constexpr const char* k_cloak_film = "avis/cloak.bik";

void load_sounds(Game& game) {
    stop_scene_sounds(game);
    load_scene_sound(game, 0, "sound/step/paspave1.wav");
    load_scene_sound(game, 1, "sound/step/paspave2.wav");
    load_scene_sound(game, 2, "sound/door5_05.wav");
    load_scene_sound(game, k_fire_slot, "sound/feu1.wav");
    start_ambient_loop(game, k_fire_slot, k_fire_volume);
    load_scene_sound(game, 4, "sound/scn019/boar.wav");
    set_hero_footsteps(game);
}

void load_assets(Game& game) {
    game.app.music_track = 0;
    place_exit(game, 0, 0, 354, 133, 477, 3);
    load_sounds(game);
    auto& actors = game.actors.actors;
    // The hero has no model here; its slot is kept out of the way.
    place_actor(actors[k_hero], {-430, 55, 130}, 0.052f);
    load_scene_texture(game, k_partner_texture, "hermit");
    load_scene_texture(game, k_boar_texture, "boar");
    Actor& partner = actors[k_partner];
    const bool thanked = test_flag(game.story, k_thanked) != 0;
    place_actor(partner, thanked ? k_partner_by_the_fire : k_partner_place,
                thanked ? k_partner_by_the_fire_heading : k_partner_heading);
    partner.material_base = k_partner_texture;
    partner.hoverable = 1;
    partner.walking = 0;
    place_actor(actors[k_boar], thanked ? k_boar_by_the_door : k_boar_place,
                thanked ? k_boar_by_the_door_heading : k_boar_heading);
    actors[k_boar].material_base = k_boar_texture;
    finish_scene_assets(game, {-60, -300, -200});
}

void setup_characters(Game& game) {
    const bool hardware = game.config.hardware_acceleration != 0;
    Actor& boar = game.actors.actors[k_boar];
    load_character(boar, "models/boar_tame.ani", 16, hardware);
    setup_tame_boar(boar).material_base = k_boar_texture;
    Actor& partner = game.actors.actors[k_partner];
    load_character(partner, "models/hermit.ani", 2, hardware);
    setup_conversation_partner(partner).material_base = k_partner_texture;
}

bool partner_at_rest(const Game& game) {
    const Actor& partner = game.actors.actors[k_partner];
    return partner.state == partner.idle_state;
}

float random_unit(Game& game) {
    return static_cast<float>(random_next(game.random)) / 32767.0f;
}

// After his story, the hermit tells each hero what he needs, as long as the hero has not brought
// it: Tovi is first sent to the picture stone, then for water; Brask for dry wood. True when he
// said something.
bool ask_for_the_gift(Game& game) {
    StoryState& s = game.story;
    if (test_flag(s, k_thanked)) return false;
    if (s.hero == 0) {
        if (s.MainSost >= story::k_tovi_stone_whole) {
            say_line(game, k_ask_for_water_line);
            return true;
        }
        story::reach_stage(s, story::k_tovi_sent_to_the_stone);
        return false;
    }
    story::reach_stage(s, story::k_brask_asked_for_wood);
    say_line(game, k_ask_for_wood_line);
    return true;
}

// One step of the conversation: each waits for the line before it (and for the hermit's gesture
// to end where he makes a new one).
void run_conversation(Game& game) {
    StoryState& s = game.story;
    Actor& partner = game.actors.actors[k_partner];
    const bool quiet = game.text.speech_countdown == 0;
    switch (s.DIALOG) {
    case 0:
        if (test_flag(s, k_talked)) {
            s.DIALOG = 5;
        } else {
            say_line(game, 257);
            s.DIALOG = 1;
        }
        break;
    case 1:
        if (!quiet || !partner_at_rest(game)) break;
        partner.state = 20;
        say_line(game, 258);
        s.DIALOG = 2;
        break;
    case 2:
        if (!quiet) break;
        say_line(game, 259);
        s.DIALOG = 3;
        break;
    case 3:
        if (!quiet || !partner_at_rest(game)) break;
        partner.state = 21;
        say_line(game, 260);
        set_flag(s, k_talked);
        s.DIALOG = 4;
        break;
    case 4:
        s.DIALOG = ask_for_the_gift(game) ? 7 : 8;
        break;
    case 5: {
        if (!quiet || !partner_at_rest(game)) break;
        // A draw of exactly 1 gives 3, which says nothing.
        const int r = static_cast<int>(random_unit(game) * 3);
        if (r < 3) say_line(game, 261 + r);
        partner.state = 22;
        s.DIALOG = 6;
        break;
    }
    case 6:
        if (quiet) s.DIALOG = 4;
        break;
    case 7:
        if (quiet) s.DIALOG = 8;
        break;
    case 8:
        set_fase(s, game.logic.return_fase);
        break;
    default:
        break;
    }
}

// The gift each hero brings, and whether the hermit takes it now.
int gift_of(const StoryState& s) {
    return s.hero == 0 ? story::k_jug_of_water : story::k_firewood;
}

// The sequence of the gift: the hero hands it over, the screen goes dark while the hermit sits
// down by his fire and the boar moves to the door, and in the light again he gives his thanks:
// Tovi the map (a close-up), Brask the cloak (a film, and his costume from here on). Entered again
// after a load at any step, it runs from its start with the gift already gone.
void run_gift(Game& game) {
    StoryState& s = game.story;
    auto& actors = game.actors.actors;
    const bool quiet = game.text.speech_countdown == 0;
    const bool tovi = s.hero == 0;
    switch (s.DIALOG) {
    case 0:
        say_line(game, tovi ? k_tovi_gives_line : k_brask_gives_line);
        take_object(game, gift_of(s), 0);
        s.DIALOG = 1;
        break;
    case 1:
        if (!quiet) break;
        start_script_fade_out(game);
        s.DIALOG = 2;
        break;
    case 2:
        if (!step_script_fade(game)) break;
        set_flag(s, k_thanked);
        place_actor(actors[k_partner], k_partner_by_the_fire, k_partner_by_the_fire_heading);
        place_actor(actors[k_boar], k_boar_by_the_door, k_boar_by_the_door_heading);
        start_script_fade_in(game);
        s.DIALOG = 3;
        break;
    case 3:
        if (!step_script_fade(game)) break;
        actors[k_partner].state = 21;
        say_line(game, tovi ? k_map_line : k_cloak_line);
        s.DIALOG = 4;
        break;
    case 4:
        if (!quiet) break;
        if (tovi) {
            story::reach_stage(s, story::k_tovi_has_the_map);
            show_closeup(game, k_map_picture);
        } else {
            story::reach_stage(s, story::k_brask_wears_the_cloak);
            play_video(game, k_cloak_film);
        }
        s.DIALOG = 5;
        break;
    case 5:
        if (game.app.Minigame == 0) set_fase(s, game.logic.return_fase);
        break;
    default:
        break;
    }
}

// A tool held out to the hermit: his gift when he can take it, a word on the stone when Tovi
// brings water too early, and the hero's refusal for anything else.
void offer_tool(Game& game) {
    StoryState& s = game.story;
    const int tool = s.active_tool;
    if (tool != gift_of(s) || test_flag(s, k_thanked)) {
        say_refusal(game, story::k_wrong_tool_line);
    } else if (s.hero == 0 && s.MainSost < story::k_tovi_stone_whole) {
        say_line(game, k_stone_first_line);
    } else {
        game.logic.return_fase = get_fase(s);
        set_fase(s, k_gift);
    }
    consume_click(game);
}

void run_interactive(Game& game) {
    StoryState& s = game.story;
    hit_test(game);
    s.DIALOG = 0;
    if (!click_pending(game)) return;
    if (game.frame.closeup_active) {
        close_closeup(game);
        consume_click(game);
        return;
    }
    if (game.logic.hover_actor == k_partner && s.active_tool >= 0) {
        offer_tool(game);
    } else if (game.logic.hover_actor == k_partner) {
        game.logic.return_fase = get_fase(s);
        set_fase(s, k_talking);
    } else if (game.cursor.hover_exit == 0) {
        consume_click(game);
        s.current_scene = 3;
    }
}

void run_logic(Game& game) {
    game.cursor.cursor_kind = 0;
    auto& actors = game.actors.actors;
    animate_and_draw(game, actors[k_boar]);
    animate_and_draw(game, actors[k_partner]);
    const int32_t fase = get_fase(game.story);
    if (fase == k_talking)
        run_conversation(game);
    else if (fase == k_gift)
        run_gift(game);
    else
        run_interactive(game);
}

} // namespace

const SceneBranches k_scene_019 = {load_assets, setup_characters, run_logic};
