// Scene 84: the end of the road. The old road climbs out of the picture's lower left onto a grassy
// crest and ends there, by a lone tree and a leaning signpost; beyond the crest the land falls
// away into a wide valley under the evening sky. Both heroes' stories end here.
#include <cmath>

#include "render/actor.h"
#include "tools/demo/noise.h"
#include "tools/demo/random.h"
#include "tools/demo/scenery.h"
#include "tools/demo/scenes.h"

namespace {

enum Tag : uint16_t {
    tag_road = 1,
};

constexpr double k_floor_y = 10.0;
// The crest's edge (world z) where the valley starts to fall away.
constexpr double k_crest_z = 22;
// Where the hero comes in, and where the road ends and he stops (screen points).
constexpr int k_entry_x = 90, k_entry_y = 440;
constexpr int k_end_x = 330, k_end_y = 330;

double ground(double x, double z) {
    const double fall = 40 * smoothstep(k_crest_z, k_crest_z + 70, z);
    // The hills across the valley rise again far off, higher than the crest.
    const double far = 80 * smoothstep(220, 520, z) * (0.7 + 0.3 * fbm2(x / 80, 3, 2, 8402));
    return k_floor_y + 0.3 * fbm2(x / 12, z / 12, 3, 8401) + fall - far;
}

void describe(DemoScene& s) {
    // High enough to see over the crest to the hills across the valley.
    s.description.eye = file_point({20, k_floor_y - 30, -80});
    s.description.target = file_point({40, k_floor_y, 40});
    s.description.angle = 60;
    s.description.factor = 1;
    s.description.scale = 1;
    s.description.ambient = {88, 76, 84};
    const V3d sun = normalized(V3d{-0.6, -0.4, -0.35});
    s.description.point_lights.push_back(
        {file_point(V3d{34, k_floor_y, 0} + sun * 1000), 0.0009f, 244, 184, 140});
    s.walk.clearance = 2.0;
    s.walk.region = [](const V3d& q) { return q.z < k_crest_z - 6 && q.x > -40 && q.x < 110; };
    s.places.push_back({"hero from scene 24", {0, 0, 0}, 0.8});
    s.places.push_back({"hero at the road's end", {0, 0, 0}, 0});
}

V3d on_ground(double x, double z) {
    return {x, ground(x, z), z};
}

void build(const SceneView& view, SceneBuilder& b, DemoScene& scene) {
    const ForestPalette p = forest_palette(b);
    const V3d entry = view.on_level(k_entry_x, k_entry_y, k_floor_y);
    const V3d end = view.on_level(k_end_x, k_end_y, k_floor_y);
    const V3d along = normalized(V3d{end.x - entry.x, 0, end.z - entry.z});

    SceneMaterial grass;
    grass.kind = MaterialKind::grass;
    grass.colour = srgb(104, 120, 56);
    grass.colour2 = srgb(140, 132, 76);
    grass.bump = 0.3;
    grass.seed = 8411;
    SceneMaterial dirt;
    dirt.kind = MaterialKind::dirt;
    dirt.colour = srgb(124, 100, 74);
    dirt.colour2 = srgb(160, 140, 110);
    dirt.scale = 0.6;
    dirt.seed = 8412;
    grass.blend_with = b.material(dirt);
    const V3d from = entry - along * 40;
    // The road thins out into the grass as it reaches its end.
    auto road = [from, end](double x, double z) {
        const double dx = end.x - from.x, dz = end.z - from.z;
        const double t = ((x - from.x) * dx + (z - from.z) * dz) / (dx * dx + dz * dz);
        const double d = std::hypot(x - (from.x + clamp01(t) * dx), z - (from.z + clamp01(t) * dz));
        return d + 6 * smoothstep(0.85, 1.05, t);
    };
    grass.blend = [road](const V3d& q) {
        const double wobble = 0.6 * fbm2(q.x / 3, q.z / 3, 3, 8413);
        return smoothstep(3.4, 1.8, road(q.x, q.z) + wobble);
    };
    const uint16_t ground_m = b.material(grass);
    b.terrain(-120, -100, 200, 140, 1.0, ground, ground_m, k_floor, nullptr,
              [&](double x, double z) -> uint16_t { return road(x, z) < 3 ? tag_road : 0; });
    // The far side of the valley, a hazy grey-green in the evening air.
    SceneMaterial haze;
    haze.kind = MaterialKind::grass;
    haze.colour = srgb(92, 112, 88);
    haze.colour2 = srgb(112, 118, 92);
    haze.bump = 0.1;
    haze.seed = 8414;
    b.terrain(-600, 140, 800, 900, 6.0, ground, b.material(haze), k_floor);

    // The lone tree on the crest at the right and the signpost where the road ends.
    tree(b, p, on_ground(end.x + 22, end.z + 6), 30, 1.5, 11, 8421);
    const V3d post = on_ground(end.x - 9, end.z + 2);
    b.cylinder(post + V3d{0, 0.3, 0}, post + V3d{0.4, -7, 0}, 0.28, p.wood);
    b.box(post + V3d{1.6, -6.2, 0}, {1.8, 0.35, 0.08}, 0.3, p.wood, k_decor);
    rock(b, p, on_ground(end.x - 14, end.z - 4), {2.2, 1.2, 1.8}, 8422);
    // Bushes along the crest and down the slope at the left.
    SeqRandom rnd(8484);
    for (int k = 0; k < 16; ++k) {
        const double x = rnd.range(-100, -10), z = rnd.range(-60, 40);
        if (road(x, z) < 8) continue;
        bush(b, p, on_ground(x, z), rnd.range(3, 6), 8430 + uint32_t(k));
    }
    for (int k = 0; k < 12; ++k) {
        const double x = rnd.range(-300, 500), z = rnd.range(200, 600);
        tree(b, p, on_ground(x, z), rnd.range(20, 30), 1.2, rnd.range(7, 11), 8450 + uint32_t(k));
    }

    scene.places[0].position = on_ground(entry.x, entry.z) - V3d{0, 0.2, 0};
    scene.places[1].position = on_ground(end.x, end.z) - V3d{0, 0.2, 0};
    scene.places[1].heading =
        heading_facing(float(-view.trace.axis_z.x), float(-view.trace.axis_z.z));

    SunLight sun;
    sun.to_light = normalized(V3d{-0.6, -0.4, -0.35});
    sun.colour = srgb(255, 196, 146) * 2.0;
    sun.spread = 0.04;
    b.env.suns.push_back(sun);
    b.env.sky_zenith = srgb(64, 76, 146);
    b.env.sky_horizon = srgb(226, 146, 108);
    b.env.ground = srgb(70, 60, 40);
    b.env.sky_strength = 1.4;
}

} // namespace

const SceneRecipe k_recipe_084 = {84, describe, build};
