// Scene 19: the hermit's hearth, seen close. A click on the hermit starts the conversation; the
// first time he tells his story, later he has one short word. The way out at the lower left goes
// back to the hut (scene 3) at once: the hero is not shown here.
#include "app/game.h"
#include "app/game_render.h"
#include "app/random.h"
#include "resources/spoken_lines.h"
#include "scenes/character_setup.h"
#include "scenes/scene_assets.h"
#include "scenes/scene_list.h"
#include "scenes/scene_logic.h"

namespace {

constexpr int k_hero = 0, k_partner = 1, k_boar = 2;
constexpr int k_fire_slot = 3;
constexpr int32_t k_fire_volume = -1000;
constexpr int32_t k_talked = 1;  // Flags bit: the hermit has told his story
constexpr int32_t k_talking = 1; // fase of the conversation
constexpr int k_partner_texture = 14, k_boar_texture = 15;
constexpr Vec3 k_partner_place{-1, 20.41f, -18.8f};
constexpr float k_partner_heading = 3.24f;
constexpr Vec3 k_boar_place{-7.5f, 20.41f, -22.5f};
constexpr float k_boar_heading = 1.3f;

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
    place_actor(partner, k_partner_place, k_partner_heading);
    partner.material_base = k_partner_texture;
    partner.hoverable = 1;
    partner.walking = 0;
    place_actor(actors[k_boar], k_boar_place, k_boar_heading);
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
        set_fase(s, game.logic.return_fase);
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
    default:
        break;
    }
}

void run_interactive(Game& game) {
    StoryState& s = game.story;
    hit_test(game);
    s.DIALOG = 0;
    if (!click_pending(game)) return;
    if (game.logic.hover_actor == k_partner) {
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
    if (get_fase(game.story) == k_talking)
        run_conversation(game);
    else
        run_interactive(game);
}

} // namespace

const SceneBranches k_scene_019 = {load_assets, setup_characters, run_logic};
