// Tovi's room in the generated data, in this process: where its door leads by the story's stage,
// and what the hero's clicks do while his timed action plays.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_frame.h"
#include "scenes/scene_001.h"
#include "scenes/scene_logic.h"
#include "scenes/scene_routines.h"
#include "tests/e2e/demo_folder.h"
#include "tests/support/demo_game.h"

namespace {

constexpr int k_room = 1;

class TovisRoom : public ::testing::Test {
protected:
    std::unique_ptr<Game> game;

    void SetUp() override {
        const std::filesystem::path dir = make_demo_folder();
        ASSERT_FALSE(dir.empty());
        std::filesystem::current_path(dir);
        game = start_demo_game(DemoGameOptions{}, k_room, 0);
        ASSERT_NE(game, nullptr);
    }
    void TearDown() override {
        if (game) stop_demo_game(*game);
    }

    // The room as it is once the old man has his bottle, the way out's door standing open.
    void enter_after_the_hand_over(int32_t main_sost) {
        StoryState& s = game->story;
        s.fase[k_room] = 10;
        s.MainSost = main_sost;
        s.previous_scene = 3;
        load_scene_assets(*game);
        AnimStrip& door = game->records.strips[1];
        door.frame = door.frame_count - 1;
        game->text.speech_countdown = 0;
        s.next_scene = -1;
    }
};

TEST_F(TovisRoom, TheDoorLeadsToTheYardBeforeStageFourThenToScene24) {
    struct Case {
        int32_t main_sost, scene;
    } cases[] = {{0, 3}, {3, 3}, {4, 24}, {10, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main_sost);
        EXPECT_EQ(scene_001::exit_target(c.main_sost), c.scene);
        enter_after_the_hand_over(c.main_sost);
        click_in_game(*game, 220, 290);
        ASSERT_EQ(game->story.EXE, 5) << "the open door is walked through";
        for (int pass = 0; pass < 600 && game->story.next_scene != c.scene; ++pass)
            run_game_frame(*game);
        EXPECT_EQ(game->story.next_scene, c.scene);
        EXPECT_EQ(game->story.current_scene, k_room) << "until the fade-out ends";
        game->frame.fade_state = 0;
    }
}

// While the take plays, a click on another thing neither sends the hero there nor drops the
// action: the bottle still changes hands at frame 380.
TEST_F(TovisRoom, ClicksDuringTheTimedTakeAreIgnored) {
    StoryState& s = game->story;
    s.fase[k_room] = 6;
    load_scene_assets(*game);
    s.EXE = 2;
    start_timed_animation(*game, 312, 458);
    const Actor& hero = game->actors.actors[0];
    const int32_t order_x = hero.order_x, order_y = hero.order_y;
    click_in_game(*game, 482, 339); // the chest
    EXPECT_EQ(s.EXE, 2);
    EXPECT_EQ(hero.order_x, order_x);
    EXPECT_EQ(hero.order_y, order_y);
    for (int pass = 0; pass < 200 && game->logic.timed_running; ++pass) run_game_frame(*game);
    EXPECT_EQ(s.fase[k_room], 7);
    EXPECT_NE(game->records.objects[0].state, 0);
    EXPECT_EQ(s.EXE, 0);
    EXPECT_EQ(hero.state, 0);
}

} // namespace
