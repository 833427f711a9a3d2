// Brask's camp in the generated data, in this process: where its gate leads by the story's stage
// (walked through, the gate opening first), and the hermit's cloak that Brask wears from stage 3.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_frame.h"
#include "resources/model.h"
#include "scenes/scene_031.h"
#include "scenes/scene_change.h"
#include "scenes/scene_routines.h"
#include "scenes/simple_scene.h"
#include "tests/e2e/demo_folder.h"
#include "tests/support/demo_game.h"

namespace {

constexpr int k_camp = 31;

class Camp : public ::testing::Test {
protected:
    std::unique_ptr<Game> game;

    void SetUp() override {
        const std::filesystem::path dir = make_demo_folder();
        ASSERT_FALSE(dir.empty());
        std::filesystem::current_path(dir);
        game = start_demo_game(DemoGameOptions{}, k_camp, 1);
        ASSERT_NE(game, nullptr);
    }
    void TearDown() override {
        if (game) stop_demo_game(*game);
    }

    // The camp entered afresh (its actors released and set up again) at a stage of the story.
    void enter_at_stage(int32_t hero, int32_t main_sost) {
        StoryState& s = game->story;
        s.hero = hero;
        s.MainSost = main_sost;
        s.previous_scene = 5;
        s.current_scene = k_camp;
        s.next_scene = k_camp;
        enter_scene_now(*game);
        game->frame.fade_state = 0;
        game->text.speech_countdown = 0;
    }
};

// The vertex count of every part of a model, to tell two models with one skeleton apart.
std::vector<size_t> part_sizes(const Model& m) {
    std::vector<size_t> sizes;
    for (const ModelPart& p : m.parts) sizes.push_back(p.positions.size());
    return sizes;
}

TEST_F(Camp, TheGateOpensAndLeadsToTheFordBeforeStageThreeThenToTheOldRoad) {
    struct Case {
        int32_t main_sost, scene;
    } cases[] = {{0, 5}, {2, 5}, {3, 24}, {4, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main_sost);
        EXPECT_EQ(scene_031::exit_target(c.main_sost), c.scene);
        enter_at_stage(1, c.main_sost);
        const ExitZone& exit = game->records.exits[0];
        EXPECT_EQ(exit.destination, c.scene) << "the caption names where the path leads";
        click_in_game(*game, (exit.x1 + exit.x2) / 2, (exit.y1 + exit.y2) / 2);
        const AnimStrip& gate = game->records.strips[0];
        bool opened = false;
        for (int pass = 0; pass < 1200 && game->story.next_scene != c.scene; ++pass) {
            run_game_frame(*game);
            opened = opened || gate.mode == 1;
        }
        EXPECT_TRUE(opened) << "he goes out by the gate, which opens first";
        EXPECT_EQ(game->story.next_scene, c.scene);
        EXPECT_EQ(gate.frame, gate.frame_count - 1) << "through the open gate";
    }
}

// A gate whose picture could not be read never signals its end: he must not wait for it for ever.
TEST_F(Camp, AGateWithoutItsPictureStillLetsHimOut) {
    enter_at_stage(1, 0);
    game->records.strips[0].picture.reset();
    const ExitZone& exit = game->records.exits[0];
    click_in_game(*game, (exit.x1 + exit.x2) / 2, (exit.y1 + exit.y2) / 2);
    for (int pass = 0; pass < 1200 && game->story.next_scene != 5; ++pass) run_game_frame(*game);
    EXPECT_EQ(game->story.next_scene, 5);
}

TEST_F(Camp, BraskWearsTheCloakFromStageThreeAndTheOthersNever) {
    Model plain, cloak;
    load_model_parts(plain, "models/brask.ani", 2, true);
    load_model_parts(cloak, "models/brask_cloak.ani", 2, true);
    ASSERT_FALSE(cloak.parts.empty());
    ASSERT_EQ(cloak.parts.size(), plain.parts.size()) << "one skeleton";
    ASSERT_NE(part_sizes(cloak), part_sizes(plain));
    struct Case {
        int32_t hero, main_sost;
        bool cloaked;
    } cases[] = {{1, 0, false}, {1, 2, false}, {1, 3, true}, {1, 4, true}, {0, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hero " << c.hero << ", stage " << c.main_sost);
        EXPECT_EQ(wears_cloak(c.hero, c.main_sost), c.cloaked);
        enter_at_stage(c.hero, c.main_sost);
        const Actor& hero = game->actors.actors[0];
        ASSERT_FALSE(actor_empty(hero));
        if (c.hero == 1) {
            EXPECT_EQ(part_sizes(hero.model), part_sizes(c.cloaked ? cloak : plain));
        }
        EXPECT_EQ(hero.material_base == k_cloak_texture, c.cloaked);
    }
    release_model(plain);
    release_model(cloak);
}

} // namespace
