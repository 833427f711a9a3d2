// Both stories played through with the mouse, from the main menu's new game to the final film and
// the menu again, in both orders and on both drawing paths (the sanitizer build, ten times slower,
// plays both stories once, Tovi's first, on the 3D device's path). Each playthrough is a few runs
// of the game, as a player has them: in the middle of each story the game is saved and quit,
// started afresh and the save loaded from the menu. The runs are joined from the story's script
// pieces (tests/e2e/story_*.script and the scenes' own play scripts), so a step that changes is
// changed in one place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/config.h"
#include "tests/e2e/demo_folder.h"
#include "tests/e2e/headless_run.h"

namespace fs = std::filesystem;

namespace {

class Story : public ::testing::TestWithParam<const char*> {
protected:
    fs::path dir;

    void SetUp() override {
        dir = make_demo_folder();
        ASSERT_FALSE(dir.empty());
    }

    // A fresh start of the same game folder: settings as a player left them after an orderly
    // exit (no options dialog), and no saves yet.
    void new_player() const {
        for (const char* name : {"auto.sav", "quick.sav"}) fs::remove(dir / "saves" / name);
        GameConfig c;
        c.true_colour = 1;
        const auto bytes = encode_config(c, 1);
        std::ofstream(dir / "saves/config.cfg", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // One run of the game playing the pieces one after another, on the test's drawing path.
    void play(const std::string& name, std::initializer_list<const char*> pieces) const {
        const RunResult r = run_headless(dir, joined_script(dir, name, pieces), GetParam());
        ASSERT_EQ(r.exit_code, 0) << name << " " << GetParam() << ":\n" << r.output;
    }
};

TEST_P(Story, ToviFirstThenBraskToTheFinalEnding) {
    new_player();
    play("tovi_to_the_stone",
         {"play_new_game.script", "story_choose_tovi.script", "story_tovi_room.script",
          "story_tovi_woods.script", "play_puzzle.script", "story_save_and_quit.script"});
    play("tovi_home_and_brask_to_the_cloak",
         {"story_load_quick.script", "story_tovi_home.script", "story_road_first.script",
          "story_brask_camp.script", "story_brask_woods.script", "story_save_and_quit.script"});
    play("brask_home_to_the_end",
         {"story_load_quick.script", "story_brask_home.script", "story_road_second.script"});
}

TEST_P(Story, BraskFirstThenToviToTheFinalEnding) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the other order plays the same scenes and steps";
#endif
    new_player();
    play("brask_to_the_cloak",
         {"play_new_game.script", "story_choose_brask.script", "story_brask_camp.script",
          "story_brask_woods.script", "story_save_and_quit.script"});
    play("brask_home_and_tovi_to_the_stone",
         {"story_load_quick.script", "story_brask_home.script", "story_road_first.script",
          "story_tovi_room.script", "story_tovi_woods.script", "play_puzzle.script",
          "story_save_and_quit.script"});
    play("tovi_home_to_the_end",
         {"story_load_quick.script", "story_tovi_home.script", "story_road_second.script"});
}

INSTANTIATE_TEST_SUITE_P(Device, Story, ::testing::Values(""));
#if !defined(__SANITIZE_ADDRESS__)
INSTANTIATE_TEST_SUITE_P(Software, Story, ::testing::Values("--device none"));
#endif

} // namespace
