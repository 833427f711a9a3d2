// A monkey plays every scene of the demo for a while on both drawing paths: random moves, clicks,
// right clicks and keys, the menu, saves and loads included. The run passes when the game neither
// crashes nor hangs, no sanitizer reports, and its memory does not grow after the warm-up.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/demo_folder.h"
#include "tests/e2e/headless_run.h"
#include "tools/demo/scenes.h"

namespace {

constexpr int k_passes = 600;

TEST(Monkey, EverySceneOfTheDemoSurvivesRandomPlayOnBothPaths) {
    const std::filesystem::path dir = make_demo_folder();
    ASSERT_FALSE(dir.empty());
    for (const SceneRecipe* recipe : demo_scenes())
        for (const char* device : {"full", "none"}) {
            const int scene = recipe->number;
            const std::string options = "--monkey " + std::to_string(k_passes) + " --seed " +
                                        std::to_string(scene) + " --device " + device +
                                        " --start-scene " + std::to_string(scene) + " --hero " +
                                        std::to_string(scene % 2);
            const RunResult r = run_headless(dir, "", options);
            EXPECT_EQ(r.exit_code, 0) << options << "\n" << r.output;
            // The whole run was played: the game did not end by itself on the way.
            EXPECT_NE(r.output.find("monkey: " + std::to_string(k_passes) + " passes"),
                      std::string::npos)
                << options << "\n"
                << r.output;
        }
}

} // namespace
