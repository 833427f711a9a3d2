// Every file a scene of the demo asks for exists: each scene is played for a while on both drawing
// paths and with both heroes, and the run's list of assets it could not find must stay empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/demo_folder.h"
#include "tests/e2e/headless_run.h"
#include "tools/demo/scenes.h"

namespace {

namespace fs = std::filesystem;

// What a run with --missing-assets listed; the run's output when it did not end normally.
std::string missing_assets(const fs::path& dir, const std::string& options) {
    const fs::path list = dir / "missing.txt";
    fs::remove(list);
    const RunResult r = run_headless(dir, "missing_assets.script",
                                     "--missing-assets '" + list.string() + "' " + options);
    if (r.exit_code != 0) return "run failed: " + r.output;
    std::ifstream in(list);
    if (!in) return "no list written";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MissingAssets, NoSceneOfTheDemoAsksForAFileThatIsNotThere) {
    const fs::path dir = make_demo_folder();
    ASSERT_FALSE(dir.empty());
    for (const SceneRecipe* recipe : demo_scenes())
        for (const char* device : {"full", "none"})
            for (int hero : {0, 1}) {
                const std::string options = "--device " + std::string(device) + " --start-scene " +
                                            std::to_string(recipe->number) + " --hero " +
                                            std::to_string(hero);
                EXPECT_EQ(missing_assets(dir, options), "") << options;
            }
}

TEST(MissingAssets, AFileTakenAwayIsListedOnceWithTheSceneThatAskedForIt) {
    const fs::path dir = make_demo_folder();
    ASSERT_FALSE(dir.empty());
    fs::remove(dir / "music"); // the link to the demo's music folder
    // The menu's track is asked for before any scene runs; scene 4's own once, though the music
    // is looked at every pass.
    EXPECT_EQ(missing_assets(dir, "--start-scene 4 --hero 0"),
              "-1\tmusic/011.wav\n4\tmusic/000.wav\n");
}

} // namespace
