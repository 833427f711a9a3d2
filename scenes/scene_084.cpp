// Scene 84: the end of the road, where both stories end. The hero walks in from the old road (24)
// to the road's end, says his last line and his ending film plays. After the first story the
// hand-over film starts the other hero's story; after the second the last film closes the game
// on the main menu.
#include "app/frame_state.h"
#include "app/game.h"
#include "app/game_render.h"
#include "app/video_playback.h"
#include "resources/spoken_lines.h"
#include "scenes/scene_assets.h"
#include "scenes/scene_change.h"
#include "scenes/scene_list.h"
#include "scenes/scene_logic.h"
#include "scenes/simple_scene.h"

namespace {

constexpr int k_hero = 0;
constexpr int k_last_line = 840;

// Where the hero comes up the road, and where it ends: he stops there facing the camera.
constexpr Vec3 k_from_the_road{11.22330f, 9.78138f, -22.11702f};
constexpr float k_from_the_road_heading = 0.8f;
constexpr int32_t k_end_x = 330, k_end_y = 320;
constexpr float k_facing_the_camera = 6.038f; // the generator's place at the road's end

constexpr SimpleScene k_road_end = {
    3,  "sound/scn024/step1.wav", "sound/scn024/step2.wav", "sound/scn084/wind.wav", -700,
    {}, k_from_the_road,          k_from_the_road_heading,  {-250, -160, 280}};

// The scene's fase: the sequence is started afresh at every entry, a load included, so a game
// saved half-way through never waits for a step that already happened.
enum Fase : int32_t {
    fase_entered = 0,
    fase_ending = 1,
};

// The steps of the ending (`DIALOG`).
enum Step : int32_t {
    step_walking = 0,
    step_speaking = 1,
    step_hero_film = 2,
    step_last_film = 3,
    step_done = 4,
};

const char* hero_film(const Game& game) {
    return game.story.hero == 0 ? "avis/tovi_end.bik" : "avis/brask_end.bik";
}

void start_ending(Game& game) {
    StoryState& s = game.story;
    Actor& hero = game.actors.actors[k_hero];
    place_actor(hero, k_from_the_road, k_from_the_road_heading);
    actor_walk_to(hero, k_end_x, k_end_y, k_facing_the_camera);
    s.DIALOG = step_walking;
    set_fase(s, fase_ending);
}

// The story goes on with the other hero, or the game ends. The last film ends on black, and the
// next story starts from black too: the fade-out skips this scene's picture.
void end_story(Game& game) {
    if (game.story.story_cycle == 0) {
        game.frame.fade_level = 0;
        write_fade_ramps(game, 0);
        restart_with_other_hero(game);
    } else {
        final_ending(game);
    }
}

void run_ending(Game& game) {
    StoryState& s = game.story;
    ActorContext ctx = actor_context(game);
    switch (s.DIALOG) {
    case step_walking:
        if (!actor_arrived(ctx, game.actors.actors[k_hero])) break;
        say_line(game, k_last_line);
        s.DIALOG = step_speaking;
        break;
    case step_speaking:
        if (game.text.speech_countdown != 0) break;
        s.DIALOG = step_hero_film;
        play_video(game, hero_film(game));
        break;
    case step_hero_film:
        if (game.app.Minigame != 0) break;
        s.DIALOG = step_last_film;
        play_video(game, s.story_cycle == 0 ? "avis/tostart.bik" : "avis/end.bik");
        break;
    case step_last_film:
        if (game.app.Minigame != 0) break;
        s.DIALOG = step_done;
        end_story(game);
        break;
    default:
        break;
    }
}

void load_assets(Game& game) {
    load_simple_scene_assets(game, k_road_end);
    set_fase(game.story, fase_entered);
}

void run_logic(Game& game) {
    game.cursor.cursor_kind = 0;
    // Nothing here answers a click, but the hover results must be this scene's, not the last
    // exit's of the road.
    hit_test(game);
    StoryState& s = game.story;
    // While the scene fades out after the story ended, the story state is already the next
    // one's: nothing here may start again.
    if (!fading_out(game.frame.fade_state)) {
        if (get_fase(s) == fase_entered) start_ending(game);
        if (get_fase(s) == fase_ending) run_ending(game);
    }
    // After the restart the slot is empty until the next story's scene sets it up.
    Actor& hero = game.actors.actors[k_hero];
    if (!actor_empty(hero)) update_and_draw(game, hero);
}

} // namespace

const SceneBranches k_scene_084 = {load_assets, setup_hero_alone, run_logic};
