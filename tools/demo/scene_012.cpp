// Scene 12: a glade behind the old chapel where a standing stone bears a picture of nine carved
// tiles, all jumbled. The path from the chapel (scene 6) comes in at the lower left.
#include <cmath>

#include "tools/demo/noise.h"
#include "tools/demo/puzzle_pictures.h"
#include "tools/demo/random.h"
#include "tools/demo/scenery.h"
#include "tools/demo/scenes.h"

namespace {

// Tags tie built geometry to entries in describe: faces tagged tag_path answer exit 0, and the
// panel quad is tagged tag_panel like object 60.
enum Tag : uint16_t {
    tag_path = 1,  // exit 0, to scene 6
    tag_panel = 2, // object 60, the stone's picture
};

constexpr double k_floor_y = 12.0;
// The stone's picture on the screen: the object's corner and the panel within it.
constexpr int k_panel_x0 = 290, k_panel_y0 = 150, k_panel_x1 = 350, k_panel_y1 = 210;

// The floor height plus gentle noise: 0.3 times fbm2 sampled at a 12-unit scale with seed 1201.
// Terrain, scenery and the hero's place all use it, so they stay on one surface.
double ground(double x, double z) {
    return k_floor_y + 0.3 * fbm2(x / 12, z / 12, 3, 1201);
}

void describe(DemoScene& s) {
    s.description.eye = file_point({30, -8, -56});
    s.description.target = file_point({32, k_floor_y - 2, 10});
    s.description.angle = 58;
    s.description.factor = 1;
    s.description.scale = 1;
    s.description.ambient = {84, 82, 72};
    const V3d sun = normalized(V3d{0.5, -0.8, -0.3});
    s.description.point_lights.push_back(
        {file_point(V3d{32, k_floor_y, 0} + sun * 1000), 0.0009f, 230, 214, 180});
    s.walk.clearance = 2.0;
    s.walk.region = [](const V3d& p) { return p.x > -10 && p.x < 70 && p.z > -44 && p.z < 14; };
    // build reads this exit's walk point through scenes.exits[0] to find where the path meets the
    // floor, so this entry must stay first.
    s.exits.push_back({0, 330, 140, 480, 6, 60, 430, tag_path});
    DemoObject stone;
    stone.number = 60;
    stone.picture = "gfx/scr_012/stone.bmp";
    // The stone's picture sits 2 pixels up and left of the panel corner, so it frames the panel.
    stone.x = k_panel_x0 - 2;
    stone.y = k_panel_y0 - 2;
    stone.tag = tag_panel;
    stone.walk_x = 320;
    stone.walk_y = 330;
    s.objects.push_back(stone);
    // The position is only a placeholder; build sets it from the exit's entry point.
    s.places.push_back({"hero from scene 6", {0, 0, 0}, 0.6});
}

// The picture on the stone: the puzzle's picture with its nine pieces jumbled and turned, as
// the player first finds it.
uint16_t jumbled_picture(SceneBuilder& b) {
    const Canvas whole = puzzle_picture();
    // The picture is 96 pixels square, so each of the 3 by 3 pieces is 32 pixels. k_step samples
    // the source piece at this size, using integer division.
    constexpr int k_size = 96, k_piece = k_size / 3, k_step = 3 * k_puzzle_piece / k_size;
    // A permutation of 0..8: for each screen cell, the puzzle piece shown there.
    constexpr int k_order[9] = {4, 8, 1, 6, 0, 3, 7, 2, 5};
    std::vector<V3d> pixels(size_t(k_size) * k_size);
    for (int y = 0; y < k_size; ++y)
        for (int x = 0; x < k_size; ++x) {
            // For example, x=40, y=70 gives cell 2*3+1=7, which shows piece k_order[7]=2.
            const int cell = (y / k_piece) * 3 + x / k_piece, piece = k_order[cell];
            int u = x % k_piece, v = y % k_piece;
            // Each turn maps (u,v) to (31-v, u). Cell 7 gets 7%4=3 turns, so (8,6) becomes (25,8),
            // then (23,25), then (6,23).
            for (int turn = 0; turn < cell % 4; ++turn) std::swap(u, v), u = k_piece - 1 - u;
            const int px = (piece % 3) * k_puzzle_piece + u * k_step,
                      py = (piece / 3) * k_puzzle_piece + v * k_step;
            pixels[size_t(y) * k_size + size_t(x)] = whole.at(px, py);
        }
    return b.picture_material(k_size, k_size, pixels);
}

void build(const SceneView& view, SceneBuilder& b, DemoScene& scene) {
    const ForestPalette p = forest_palette(b);
    SceneMaterial grass;
    grass.kind = MaterialKind::grass;
    grass.colour = srgb(74, 98, 40);
    grass.colour2 = srgb(122, 116, 62);
    grass.bump = 0.5;
    grass.seed = 1211;
    const uint16_t ground_m = b.material(grass);
    const DemoExit& exit = scene.exits[0];
    // The exit's walk point projected onto the floor level, in world space.
    const V3d entry = view.on_level(exit.walk_x, exit.walk_y, k_floor_y);
    b.terrain(-60, -90, 130, 110, 1.0, ground, ground_m, k_floor, nullptr,
              [&](double x, double z) -> uint16_t {
                  // Ground within 8 units of the entry, and not more than 5 beyond it in z, gets
                  // tag_path.
                  return std::hypot(x - entry.x, z - entry.z) < 8 && z < entry.z + 5 ? tag_path : 0;
              });

    // The standing stone, its foot on the floor below the panel; the panel a little in front.
    const V3d foot = view.on_level(320, 262, k_floor_y);
    // Three units nearer the camera than the stone's foot, so the panel is drawn in front of the
    // rock.
    const double depth = view.trace.camera_depth(foot) - 3.0;
    rock(b, p, foot + V3d{0, 0, 1.0}, {5.5, 11.5, 1.4}, 1212);
    b.tag = tag_panel;
    const std::array<float, 4> uv{0, 0, 1, 1};
    b.quad(view.at_depth(k_panel_x0, k_panel_y0, depth),
           view.at_depth(k_panel_x1, k_panel_y0, depth),
           view.at_depth(k_panel_x1, k_panel_y1, depth),
           view.at_depth(k_panel_x0, k_panel_y1, depth), jumbled_picture(b), k_decor, &uv);
    // Reset so that the scenery built afterwards carries no tag.
    b.tag = 0;

    // A fixed seed keeps the scatter the same on every build.
    SeqRandom rnd(1212);
    for (int k = 0; k < 34; ++k) {
        const double x = rnd.range(-60, 130), z = rnd.range(-10, 110);
        // Keeps the clearing in front of the stone free of plants.
        if (x > 10 && x < 56 && z < 30) continue;
        if (rnd.uniform() < 0.6)
            sapling(b, p, {x, ground(x, z), z}, rnd.range(16, 26), rnd.range(6, 10),
                    12100 + static_cast<uint32_t>(k));
        else
            bush(b, p, {x, ground(x, z), z}, rnd.range(4, 7), 12200 + static_cast<uint32_t>(k));
    }
    bush(b, p, {62, ground(62, -20), -20}, 4, 12301);
    rock(b, p, {8, ground(8, -10), -10}, {2.0, 1.2, 1.8}, 12302);

    scene.places[0].position = entry + V3d{3, 0, 2};
    // y grows downward here (the eye at -8 is above a floor at 12), so subtracting 0.2 lifts the
    // place just above the ground.
    scene.places[0].position.y =
        ground(scene.places[0].position.x, scene.places[0].position.z) - 0.2;

    SunLight sun;
    // The same direction as the distant point light in describe, so both lightings agree.
    sun.to_light = normalized(V3d{0.5, -0.8, -0.3});
    sun.colour = srgb(255, 236, 200) * 2.5;
    sun.spread = 0.035;
    b.env.suns.push_back(sun);
    b.env.sky_zenith = srgb(120, 160, 220);
    b.env.sky_horizon = srgb(190, 205, 215);
    b.env.ground = srgb(60, 70, 40);
    b.env.sky_strength = 1.25;
}

} // namespace

const SceneRecipe k_recipe_012 = {12, describe, build};
