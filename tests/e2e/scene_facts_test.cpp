// What the generated pictures show where (the generator's facts of each scene) against the scene
// code that relies on it, read through the game's own loaders and clicks: exits and the points
// the hero walks to before leaving, look zones, objects, strips, stairs and entry places. Moving a
// thing in the generator fails here until the scene code follows, and the other way round.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/game_frame.h"
#include "scenes/scene_routines.h"
#include "tests/e2e/demo_folder.h"
#include "tests/support/demo_game.h"
#include "tools/demo/scenes.h"

namespace {

const SceneRecipe& recipe(int number) {
    for (const SceneRecipe* r : demo_scenes())
        if (r->number == number) return *r;
    ADD_FAILURE() << "no scene " << number;
    return *demo_scenes().front();
}

// The generator's facts of a scene, with the geometry alone (the shading is not needed).
DemoScene generated_facts(int number) {
    SceneQuality quality;
    quality.shading = false;
    DemoOutput out;
    return generate_scene(recipe(number), quality, out).scene;
}

// Which entry of the scene code a generated place is: the actor slot, and for the hero the scene
// it comes from and the scene's flags.
struct PlaceCase {
    int scene;
    size_t place; // index in the generator's places
    int actor;
    int previous_scene;
    int32_t flags;
};

constexpr PlaceCase k_places[] = {
    {1, 0, 0, 86, 0},
    {1, 1, 0, 3, 0},
    {1, 1, 0, 24, 0},
    {1, 2, 2, 3, 0},
    {3, 0, 0, 4, 0},
    {3, 1, 0, 1, 0},
    {3, 2, 0, 19, 0},
    {4, 0, 0, 3, 0},
    {4, 0, 0, 5, 0},
    {4, 1, 0, 3, 1},
    {4, 2, 0, 6, 0},
    {4, 3, 2, 3, 0},
    {5, 0, 0, 4, 0},
    {5, 1, 0, 31, 0},
    {6, 0, 0, 4, 0},
    {6, 1, 0, 12, 0},
    {12, 0, 0, 6, 0},
    {19, 0, 1, 3, 0},
    {19, 1, 2, 3, 0},
    {19, 2, 1, 3, 2},
    {19, 3, 2, 3, 2},
    {86, 0, 0, 1, 0},
    {86, 1, 1, 1, 0},
    {31, 0, 0, 86, 0},
    {31, 1, 0, 5, 0},
    {31, 1, 0, 24, 0},
    // The old road: out of either hero's wood, or back from the road's end; the road's end.
    {24, 0, 0, 1, 0},
    {24, 0, 0, 31, 0},
    {24, 1, 0, 84, 0},
    {84, 0, 0, 24, 0},
};

// Brask's camp is his: its things answer clicks only for him; the ford's stones, which lead there,
// are his way too (Tovi is only told they are too deep).
int hero_of(int scene) {
    return scene == 31 || scene == 5 ? 1 : 0;
}

// Scene 19 shows no hero: its exit is taken at once on the click, without a walk.
constexpr int k_closeup_scene = 19;

// The story state under which a click on a scene's thing walks the hero to it: Tovi's room
// lets him out only once the old man has his bottle and the door stands open, and the old man
// is walked to with the bottle in hand.
void prepare_click(Game& game, int scene, int object) {
    if (scene != 1) return;
    StoryState& s = game.story;
    s.fase[1] = object == 6 ? 7 : object >= 0 ? 6 : 10;
    s.active_tool = object == 6 ? 0 : -1;
    game.records.objects[0].state = 0; // the bottle back on the floor
    AnimStrip& door = game.records.strips[1];
    if (object < 0) door.frame = door.frame_count - 1;
}

void expect_near(const Vec3& engine, const V3d& generated, const char* what) {
    EXPECT_NEAR(engine.x, generated.x, 1e-3) << what;
    EXPECT_NEAR(engine.y, generated.y, 1e-3) << what;
    EXPECT_NEAR(engine.z, generated.z, 1e-3) << what;
}

class SceneFacts : public ::testing::TestWithParam<int> {
protected:
    std::unique_ptr<Game> game;
    DemoScene facts;

    void SetUp() override {
        facts = generated_facts(GetParam());
        const std::filesystem::path dir = make_demo_folder();
        ASSERT_FALSE(dir.empty());
        std::filesystem::current_path(dir);
        game = start_demo_game(DemoGameOptions{}, GetParam(), hero_of(GetParam()));
        ASSERT_NE(game, nullptr);
    }
    void TearDown() override {
        if (game) stop_demo_game(*game);
    }

    void exits_and_their_walk_points_agree();
    void look_zones_objects_strips_and_stairs_agree();
    void clicked_things_walk_to_their_points();
    std::pair<int, int> point_of_look_zone(const DemoLook& l) const;
    void entry_places_agree();

    // Where a click at a screen point sends the hero, from a fresh load of the scene; `object`
    // is the thing clicked (-1 an exit).
    std::pair<int32_t, int32_t> walk_target_of_click(int x, int y, int object = -1) {
        prepare_click(*game, GetParam(), object);
        load_scene_assets(*game);
        prepare_click(*game, GetParam(), object);
        Actor& hero = game->actors.actors[0];
        hero.order_x = hero.order_y = -1;
        click_in_game(*game, x, y);
        return {hero.order_x, hero.order_y};
    }
};

void SceneFacts::exits_and_their_walk_points_agree() {
    const SceneRecords& r = game->records;
    size_t exit = 0;
    for (const DemoExit& e : facts.exits) {
        const int cx = (e.x1 + e.x2) / 2, cy = (e.y1 + e.y2) / 2;
        SCOPED_TRACE(::testing::Message() << "exit " << exit);
        const ExitZone& z = r.exits[exit++];
        EXPECT_EQ(z.scene, GetParam());
        EXPECT_EQ(z.enabled, 1);
        EXPECT_EQ(std::make_tuple(z.x1, z.y1, z.x2, z.y2, z.destination),
                  std::make_tuple(e.x1, e.y1, e.x2, e.y2, e.destination));
        if (GetParam() == k_closeup_scene) {
            load_scene_assets(*game);
            game->story.next_scene = GetParam();
            click_in_game(*game, cx, cy);
            EXPECT_EQ(game->story.next_scene, e.destination) << "the change is under way";
            EXPECT_EQ(game->actors.actors[0].walking, 0);
            game->frame.fade_state = 0;
            continue;
        }
        EXPECT_EQ(walk_target_of_click(cx, cy), std::make_pair(e.walk_x, e.walk_y));
    }
    EXPECT_EQ(r.exits[exit].enabled, 0) << "no exit of the scene code is missing a picture";
}

void SceneFacts::look_zones_objects_strips_and_stairs_agree() {
    const SceneRecords& r = game->records;
    size_t look = 0;
    for (int32_t i = 0; i < r.look_zone_count; ++i) {
        const LookZone& z = r.look_zones[size_t(i)];
        if (z.scene != GetParam()) continue;
        ASSERT_LT(look, facts.looks.size()) << "a look zone the pictures do not show";
        const DemoLook& l = facts.looks[look++];
        EXPECT_EQ(std::make_tuple(z.x1, z.y1, z.x2, z.y2, z.text),
                  std::make_tuple(l.x1, l.y1, l.x2, l.y2, l.text))
            << "look zone " << look - 1;
    }
    EXPECT_EQ(look, facts.looks.size());
    for (const DemoObject& o : facts.objects) {
        const SceneObject& engine = r.objects[size_t(o.number)];
        EXPECT_EQ(r.object_paths[size_t(o.number)], o.picture);
        EXPECT_EQ(engine.scene, GetParam()) << o.picture;
        EXPECT_EQ(engine.x, o.x) << o.picture;
        EXPECT_EQ(engine.y, o.y) << o.picture;
    }
    for (const DemoHotspot& h : facts.hotspots) {
        const SceneObject& engine = r.objects[size_t(h.number)];
        SCOPED_TRACE(::testing::Message() << "hotspot " << h.number);
        EXPECT_EQ(engine.scene, GetParam());
        EXPECT_EQ(std::make_tuple(engine.x, engine.y, engine.x2, engine.y2),
                  std::make_tuple(h.x1, h.y1, h.x2, h.y2));
    }
    for (size_t k = 0; k < facts.strips.size(); ++k) {
        const DemoStrip& s = facts.strips[k];
        const AnimStrip& engine = r.strips[k];
        EXPECT_EQ(engine.path, s.picture);
        EXPECT_EQ(std::make_tuple(engine.x, engine.y, engine.width, engine.frame_height),
                  std::make_tuple(s.x, s.y, s.width, s.frame_height))
            << s.picture;
        EXPECT_FLOAT_EQ(engine.frame_count, float(s.frames)) << s.picture;
    }
    for (size_t k = 0; k < size_t(k_stair_count); ++k) {
        const Stair& engine = game->actors.stair_table[k];
        EXPECT_EQ(engine.in_use != 0, k < facts.stairs.size()) << "stair " << k;
        if (k >= facts.stairs.size()) continue;
        const DemoStair& s = facts.stairs[k];
        expect_near(engine.bottom, s.bottom, "bottom of the stair");
        expect_near(engine.top, s.top, "top of the stair");
        EXPECT_NEAR(engine.up_heading, s.up_heading, 1e-4);
        EXPECT_NEAR(engine.down_heading, s.down_heading, 1e-4);
        EXPECT_FLOAT_EQ(engine.steps, float(s.steps));
    }
}

// A click on each of the scene's things walks the hero to the point the generator checked.
// A point of a look zone where no exit lies over it (an exit wins the click).
std::pair<int, int> SceneFacts::point_of_look_zone(const DemoLook& l) const {
    for (int y = l.y1 + 1; y < l.y2; y += 4)
        for (int x = l.x1 + 1; x < l.x2; x += 4) {
            bool in_exit = false;
            for (const DemoExit& e : facts.exits)
                in_exit = in_exit || (x >= e.x1 && x <= e.x2 && y >= e.y1 && y <= e.y2);
            if (!in_exit) return {x, y};
        }
    ADD_FAILURE() << "the look zone lies under exits";
    return {l.x1, l.y1};
}

void SceneFacts::clicked_things_walk_to_their_points() {
    for (const DemoHotspot& h : facts.hotspots) {
        SCOPED_TRACE(::testing::Message() << "hotspot " << h.number);
        EXPECT_EQ(walk_target_of_click((h.x1 + h.x2) / 2, (h.y1 + h.y2) / 2, h.number),
                  std::make_pair(h.walk_x, h.walk_y));
    }
    for (const DemoLook& l : facts.looks) {
        if (l.tool < 0) continue;
        SCOPED_TRACE(::testing::Message() << "look zone " << l.text << " with tool " << l.tool);
        const std::pair<int, int> at = point_of_look_zone(l);
        load_scene_assets(*game);
        game->story.active_tool = l.tool;
        Actor& hero = game->actors.actors[0];
        hero.order_x = hero.order_y = -1;
        click_in_game(*game, at.first, at.second);
        EXPECT_EQ(std::make_pair(hero.order_x, hero.order_y), std::make_pair(l.walk_x, l.walk_y));
    }
    for (const DemoObject& o : facts.objects) {
        if (o.walk_x < 0) continue;
        const SceneObject& engine = game->records.objects[size_t(o.number)];
        EXPECT_EQ(
            walk_target_of_click((engine.x + engine.x2) / 2, (engine.y + engine.y2) / 2, o.number),
            std::make_pair(o.walk_x, o.walk_y))
            << o.picture;
    }
}

void SceneFacts::entry_places_agree() {
    int checked = 0;
    for (const PlaceCase& c : k_places) {
        if (c.scene != GetParam()) continue;
        ASSERT_LT(c.place, facts.places.size());
        const DemoPlace& p = facts.places[c.place];
        SCOPED_TRACE(p.who);
        game->story.previous_scene = c.previous_scene;
        game->story.Flags[size_t(c.scene)] = c.flags;
        load_scene_assets(*game);
        setup_scene_characters(*game);
        const Actor& a = game->actors.actors[size_t(c.actor)];
        expect_near(a.position, p.position, p.who.c_str());
        EXPECT_NEAR(a.heading, p.heading, 1e-4);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// One test a scene: generating the scene's geometry is the expensive part.
TEST_P(SceneFacts, AgreeWithTheSceneCode) {
    exits_and_their_walk_points_agree();
    look_zones_objects_strips_and_stairs_agree();
    clicked_things_walk_to_their_points();
    entry_places_agree();
}

INSTANTIATE_TEST_SUITE_P(DemoScenes, SceneFacts,
                         ::testing::Values(1, 3, 4, 5, 6, 12, 19, 24, 31, 84, 86));

} // namespace
