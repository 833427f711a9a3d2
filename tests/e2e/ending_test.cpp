// The end of both stories: the old road (scene 24) leads back into the hero's own wood and on to
// the road's end (scene 84), where the first story hands over to the other hero and the second
// closes the game on the menu; a game saved during the ending plays it again when loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/config.h"
#include "scenes/scene_routines.h"
#include "tests/e2e/demo_folder.h"
#include "tests/e2e/headless_run.h"
#include "tests/support/demo_game.h"
#include "tests/support/golden.h"
#include "tools/common/png_image.h"

namespace fs = std::filesystem;

namespace {

constexpr int k_old_road = 24;

class Ending : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        dir = make_demo_folder();
        ASSERT_FALSE(dir.empty());
        GameConfig c;
        c.true_colour = 1;
        const auto bytes = encode_config(c, 1);
        std::ofstream(dir / "saves/config.cfg", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    void expect_ok(const std::string& script, const std::string& options) {
        const RunResult r = run_headless(dir, script, options);
        EXPECT_EQ(r.exit_code, 0) << script << " " << options << ":\n" << r.output;
    }
};

// The way back into the wood leads to where the hero's story began.
TEST_F(Ending, TheOldRoadLeadsBackToTheHerosOwnStart) {
    struct Case {
        int hero, destination;
    } cases[] = {{0, 1}, {1, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hero " << c.hero);
        const fs::path previous = fs::current_path();
        fs::current_path(dir);
        auto game = start_demo_game(DemoGameOptions{}, k_old_road, c.hero);
        ASSERT_NE(game, nullptr);
        click_in_game(*game, 60, 440);
        for (int pass = 0; pass < 600 && game->story.next_scene == k_old_road; ++pass)
            run_game_frame(*game);
        EXPECT_EQ(game->story.next_scene, c.destination);
        stop_demo_game(*game);
        fs::current_path(previous);
    }
}

TEST_F(Ending, TovisEndingStartsBrasksStoryOnBothPaths) {
    for (const char* o : {"--start-scene 24 --hero 0", "--start-scene 24 --hero 0 --device none"})
        expect_ok("play_tovi_ending.script", o);
}

// The second story's end, from a save made while Brask speaks his last line, turned into a
// save of the second story the way a tester makes one; loaded again from the menu, the game
// reaches its ending once more and the menu opens again.
TEST_F(Ending, TheSecondStorysEndingClosesOnTheMenuAfterALoadMidWay) {
    for (const char* device : {"", " --device none"}) {
        const std::string options = std::string("--start-scene 24 --hero 1") + device;
        expect_ok("play_ending_save.script", options);
        const std::string set = std::string(VANTOR_BINARY_DIR) + "/vantor-tool save '" +
                                (dir / "saves/quick.sav").string() + "' --set story_cycle=1";
        ASSERT_EQ(std::system(set.c_str()), 0);
        expect_ok("play_second_ending.script", options);
    }
}

TEST_F(Ending, OldRoadAndRoadEndScreenshotsOnBothPaths) {
    struct Case {
        const char* road;
        const char* end;
        const char* options;
    } cases[] = {
        {"play_old_road_device_32", "play_road_end_device_32", "--start-scene 24 --hero 0"},
        {"play_old_road_software_32", "play_road_end_software_32",
         "--start-scene 24 --hero 1 --device none"},
    };
    for (const Case& c : cases) {
        expect_ok("play_old_road_screenshot.script", c.options);
        RgbImage shot;
        ASSERT_TRUE(read_png((dir / "road.png").string(), shot)) << c.road;
        EXPECT_TRUE(matches_golden(c.road, shot)) << c.options;
        ASSERT_TRUE(read_png((dir / "road_end.png").string(), shot)) << c.end;
        EXPECT_TRUE(matches_golden(c.end, shot)) << c.options;
    }
}

} // namespace
