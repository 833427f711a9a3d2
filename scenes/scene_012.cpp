// Scene 12: the glade of the picture stone, behind the old chapel. The stone's picture is cut into
// nine tiles, all jumbled; at the stone the hero sets about the picture puzzle, which takes over
// the game until the picture is whole; for Tovi the whole picture then comes alive in a film and
// shows him the old road. The path at the lower left leads back to the chapel.
#include "app/game.h"
#include "app/game_render.h"
#include "app/video_playback.h"
#include "resources/spoken_lines.h"
#include "scenes/puzzle.h"
#include "scenes/scene_assets.h"
#include "scenes/scene_list.h"
#include "scenes/scene_logic.h"
#include "scenes/simple_scene.h"
#include "scenes/story_tools.h"

namespace {

constexpr int k_hero = 0;
constexpr int k_stone = 60;
constexpr int32_t k_at_the_stone = 2; // EXE: the hero has walked up to the stone
constexpr int32_t k_puzzle_fase = 1;  // fase of the sequence around the puzzle
constexpr int32_t k_solved = 1;       // Flags bit: the picture is whole
constexpr int32_t k_stone_x = 288, k_stone_y = 148;
constexpr int32_t k_stone_walk_x = 320, k_stone_walk_y = 330;
constexpr float k_keep_heading = 10.0f;
constexpr const char* k_stone_film = "avis/stone.bik";

constexpr WalkExit k_exits[] = {{0, 330, 140, 480, 6, 60, 430}};
constexpr SimpleScene k_glade = {0,
                                 "sound/scn004/step1.wav",
                                 "sound/scn004/step2.wav",
                                 "sound/scn012/wind.wav",
                                 -800,
                                 k_exits,
                                 {21.32788f, 11.81699f, -15.88616f},
                                 0.6f,
                                 {160, -340, -180}};

void load_assets(Game& game) {
    load_simple_scene_assets(game, k_glade);
    SceneObject& stone = game.records.objects[k_stone];
    load_object_picture(game, k_stone, "gfx/scr_012/stone.bmp", k_stone_x, k_stone_y);
    stone.visible = test_flag(game.story, k_solved) ? 0 : 1;
    stone.hoverable = 1;
    stone.cursor = 1;
}

// The sequence at the stone: a line, the puzzle, and once it is solved the hero's word on it and,
// in Tovi's story, the stone's film. Entered again after a load with the picture whole, it goes
// straight to what follows the puzzle.
void run_puzzle_sequence(Game& game) {
    StoryState& s = game.story;
    const bool quiet = game.text.speech_countdown == 0;
    switch (s.DIALOG) {
    case 0:
        if (test_flag(s, k_solved)) {
            s.DIALOG = 3;
            break;
        }
        say_line(game, 20);
        s.DIALOG = 1;
        break;
    case 1:
        if (!quiet) break;
        puzzle_setup(game);
        game.app.Minigame = 1;
        s.DIALOG = 2;
        break;
    case 2:
        if (game.app.Minigame != 0) break;
        set_flag(s, k_solved);
        game.records.objects[k_stone].visible = 0;
        say_line(game, 21);
        s.DIALOG = 3;
        break;
    case 3:
        if (!quiet) break;
        if (s.hero == 0) {
            story::reach_stage(s, story::k_tovi_stone_whole);
            play_video(game, k_stone_film);
        }
        s.DIALOG = 4;
        break;
    case 4:
        if (game.app.Minigame == 0) set_fase(s, game.logic.return_fase);
        break;
    default:
        break;
    }
}

void act_on_arrival(Game& game) {
    StoryState& s = game.story;
    if (s.EXE != k_at_the_stone || !hero_stands_at_order(game.actors.actors[k_hero])) return;
    s.EXE = 0;
    if (test_flag(s, k_solved)) {
        say_line(game, 22);
        return;
    }
    game.logic.return_fase = get_fase(s);
    s.DIALOG = 0;
    set_fase(s, k_puzzle_fase);
}

void run_logic(Game& game) {
    game.cursor.cursor_kind = 0;
    Actor& hero = game.actors.actors[k_hero];
    if (get_fase(game.story) == k_puzzle_fase) {
        run_puzzle_sequence(game);
    } else {
        hit_test(game);
        leave_by_exit_on_arrival(game, k_glade);
        act_on_arrival(game);
        if (click_pending(game) && !handle_simple_click(game, k_glade) &&
            game.logic.hover_object == k_stone)
            walk_then_act(game, k_at_the_stone, k_stone_walk_x, k_stone_walk_y, k_keep_heading);
    }
    update_and_draw(game, hero);
    record_mouse_world(game);
}

} // namespace

const SceneBranches k_scene_012 = {load_assets, setup_hero_alone, run_logic};
