// Scene 19: inside the hermit's hut, close up. The hermit stands before his hearth with his tame
// boar lying beside him; the open door at the lower left leads back out to the hut's clearing
// (scene 3). The hero is not shown here.
#include <cmath>

#include "tools/demo/noise.h"
#include "tools/demo/random.h"
#include "tools/demo/scenery.h"
#include "tools/demo/scenes.h"

namespace {

enum Tag : uint16_t {
    tag_door = 1, // exit 0, to scene 3
};

// The floor under the hermit: his place is 0.2 above it.
constexpr double k_floor_y = 20.61;
const V3d k_hermit{-1, 20.41, -18.8};
constexpr double k_hermit_heading = 3.24;
const V3d k_boar{-7.5, 20.41, -22.5};
constexpr double k_boar_heading = 1.3;
const V3d k_hearth{-1, k_floor_y, -31};
// After the hero's gift: the hermit sits by the fire, the boar lies down by the door.
const V3d k_hermit_by_the_fire{-6, 20.41, -24};
constexpr double k_hermit_by_the_fire_heading = 3.6;
const V3d k_boar_by_the_door{5, 20.41, -14};
constexpr double k_boar_by_the_door_heading = 4.2;

void describe(DemoScene& s) {
    s.description.eye = file_point({-5, 7, 16});
    s.description.target = file_point({-1, 15.5, -24});
    s.description.angle = 50;
    s.description.factor = 1;
    s.description.scale = 1;
    s.description.ambient = {70, 58, 46};
    // The hearth's glow, and daylight through the door.
    s.description.point_lights.push_back(
        {file_point(k_hearth + V3d{0, -3, 1.5}), 0.08f, 255, 170, 90});
    s.description.point_lights.push_back(
        {file_point(V3d{40, 0, 0} + V3d{600, -600, 200}), 0.0009f, 150, 150, 140});
    s.description.fires.push_back(
        {file_point(k_hearth + V3d{0, -0.6, 0.5}), 0.9f, 0.3f, 0.3f, 1, 1});
    s.walk.clearance = 1.5;
    s.walk.region = [](const V3d& p) { return p.x > -20 && p.x < 20 && p.z > -26 && p.z < 8; };
    // The hero leaves at once on a click: there is no walk, the walk point names the door.
    s.exits.push_back({0, 354, 133, 477, 3, 66, 415, tag_door});
    s.places.push_back({"hermit", k_hermit, k_hermit_heading});
    s.places.push_back({"tame boar", k_boar, k_boar_heading});
    s.places.push_back({"hermit by the fire", k_hermit_by_the_fire, k_hermit_by_the_fire_heading});
    s.places.push_back({"tame boar by the door", k_boar_by_the_door, k_boar_by_the_door_heading});
}

void build(const SceneView& view, SceneBuilder& b, DemoScene& scene) {
    SceneMaterial paving;
    paving.kind = MaterialKind::stone;
    paving.colour = srgb(120, 108, 92);
    paving.colour2 = srgb(70, 62, 54);
    paving.scale = 2.2;
    paving.seed = 1901;
    const uint16_t paving_m = b.material(paving);
    SceneMaterial planks;
    planks.kind = MaterialKind::planks;
    planks.colour = srgb(118, 84, 54);
    planks.colour2 = srgb(78, 54, 34);
    planks.scale = 1.2;
    planks.seed = 1902;
    const uint16_t planks_m = b.material(planks);
    SceneMaterial stone;
    stone.kind = MaterialKind::stone;
    stone.colour = srgb(130, 124, 116);
    stone.colour2 = srgb(60, 56, 52);
    stone.scale = 1.0;
    stone.seed = 1903;
    const uint16_t stone_m = b.material(stone);
    SceneMaterial soot;
    soot.colour = srgb(24, 20, 18);
    const uint16_t soot_m = b.material(soot);
    SceneMaterial daylight;
    daylight.colour = srgb(200, 214, 190);
    daylight.emission = srgb(200, 214, 190) * 1.4;
    const uint16_t daylight_m = b.material(daylight);
    const ForestPalette p = forest_palette(b);

    // The floor, and the daylight patch that the open door throws on it at the lower left.
    const V3d door_floor = view.on_level(scene.exits[0].walk_x, scene.exits[0].walk_y, k_floor_y);
    b.terrain(
        -40, -40, 40, 30, 1.0, [](double, double) { return k_floor_y; }, paving_m, k_floor, nullptr,
        [&](double x, double z) -> uint16_t {
            return std::hypot(x - door_floor.x, z - door_floor.z) < 5 ? tag_door : 0;
        });
    // Walls of planks: the back wall with the hearth, the side walls, the door in the left one.
    b.box({0, k_floor_y - 14, -35}, {40, 14, 0.5}, 0, planks_m);
    b.box({-24, k_floor_y - 14, -8}, {0.5, 14, 28}, 0, planks_m);
    b.box({22, k_floor_y - 14, -26}, {0.5, 14, 9}, 0, planks_m);
    b.box({22, k_floor_y - 24, -4}, {0.5, 4, 13}, 0, planks_m);
    b.box({22, k_floor_y - 14, 18}, {0.5, 14, 9}, 0, planks_m);
    b.tag = tag_door;
    b.quad({24, k_floor_y, -17}, {24, k_floor_y, 9}, {24, k_floor_y - 20, 9},
           {24, k_floor_y - 20, -17}, daylight_m, 0);
    b.tag = 0;
    // The hearth: a stone surround, its dark opening, logs burning in it (the fire is the
    // engine's), a beam above.
    b.box(k_hearth + V3d{-4.5, -4, 0}, {1.5, 4, 2}, 0, stone_m);
    b.box(k_hearth + V3d{4.5, -4, 0}, {1.5, 4, 2}, 0, stone_m);
    b.box(k_hearth + V3d{0, -9, 0}, {6, 1, 2.3}, 0, stone_m);
    b.box(k_hearth + V3d{0, -4, -1.6}, {3, 4, 0.4}, 0, soot_m, k_decor);
    b.box(k_hearth + V3d{0, -0.3, 0}, {6, 0.3, 3}, 0, stone_m, k_decor);
    log_on_ground(b, p, k_hearth + V3d{-2.5, -0.6, 0}, k_hearth + V3d{2.5, -0.6, -0.5}, 0.5);
    log_on_ground(b, p, k_hearth + V3d{-2, -0.6, -1}, k_hearth + V3d{2.2, -0.6, 0.6}, 0.45);
    b.cylinder({-24, k_floor_y - 26, -20}, {24, k_floor_y - 26, -20}, 0.9, p.log, k_decor);
    // A stool and a shelf with jugs.
    b.cylinder({-10, k_floor_y, -20}, {-10, k_floor_y - 4, -20}, 1.6, planks_m);
    b.box({16, k_floor_y - 12, -34}, {5, 0.3, 1}, 0, planks_m, k_decor);
    for (int k = 0; k < 3; ++k)
        b.lathe({13.5 + 2.5 * k, k_floor_y - 12.3, -34},
                {{0.6, 0}, {0.9, 1.0}, {0.5, 2.2}, {0.6, 2.6}}, 16, stone_m, k_decor);

    SunLight sun;
    sun.to_light = normalized(V3d{0.7, -0.6, 0.3});
    sun.colour = srgb(200, 200, 180) * 0.6;
    sun.spread = 0.05;
    b.env.suns.push_back(sun);
    LampLight fire;
    fire.position = k_hearth + V3d{0, -2.5, 1.5};
    fire.radius = 1.0;
    fire.colour = srgb(255, 170, 90) * 6;
    fire.falloff = 18;
    b.env.lamps.push_back(fire);
    b.env.sky_zenith = srgb(60, 52, 44);
    b.env.sky_horizon = srgb(60, 52, 44);
    b.env.ground = srgb(40, 34, 28);
    b.env.sky_strength = 0.6;
}

} // namespace

const SceneRecipe k_recipe_019 = {19, describe, build};
