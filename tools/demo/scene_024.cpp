// Scene 24: the old road at the wood's edge. A dirt road leaves the forest at the lower left and
// runs off between open fields towards the evening sky; a waymark stone stands beside it, and
// haystacks wait in the stubble at the right. Either hero comes here at the end of his story.
#include <cmath>

#include "tools/demo/noise.h"
#include "tools/demo/random.h"
#include "tools/demo/scenery.h"
#include "tools/demo/scenes.h"

namespace {

enum Tag : uint16_t {
    tag_stone = 1,   // look zone, refusal text 240
    tag_hay = 2,     // look zone, refusal text 241
    tag_road_on = 3, // exit 0, to scene 84
    tag_wood = 4,    // exit 1, back into the wood (scene 1 or 31)
};

constexpr double k_floor_y = 12.0;
// Where the road is seen: out of the wood at the lower left, past the stone, away to the right.
constexpr int k_wood_walk_x = 80, k_wood_walk_y = 430;
constexpr int k_middle_x = 300, k_middle_y = 340;
constexpr int k_road_on_walk_x = 470, k_road_on_walk_y = 250;
// The waymark stone at the road's right, and the haystacks in the field at the right.
constexpr int k_stone_x = 372, k_stone_y = 332;
constexpr int k_haystacks[][2] = {{560, 300}, {600, 268}, {530, 250}};

double ground(double x, double z) {
    return k_floor_y + 0.35 * fbm2(x / 14, z / 14, 3, 2401) -
           6 * smoothstep(160, 420, z) * (0.6 + 0.4 * fbm2(x / 60, 7, 2, 2402));
}

double segment_distance(const V3d& p, const V3d& a, const V3d& b) {
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double t = clamp01(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz));
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

// The road as a polyline on the floor, from outside the picture at the lower left to the horizon.
struct Road {
    std::vector<V3d> points;
    double distance(double x, double z) const {
        double d = 1e9;
        for (size_t i = 0; i + 1 < points.size(); ++i)
            d = std::min(d, segment_distance({x, 0, z}, points[i], points[i + 1]));
        return d;
    }
};

void describe(DemoScene& s) {
    // High enough to look down the road and still see the sky over the fields.
    s.description.eye = file_point({10, k_floor_y - 30, -80});
    s.description.target = file_point({50, k_floor_y, 34});
    s.description.angle = 60;
    s.description.factor = 1;
    s.description.scale = 1;
    s.description.ambient = {86, 76, 82};
    const V3d sun = normalized(V3d{-0.6, -0.7, 0.1});
    s.description.point_lights.push_back(
        {file_point(V3d{40, k_floor_y, 0} + sun * 1000), 0.0009f, 240, 190, 150});
    s.walk.clearance = 2.0;
    s.exits.push_back({420, 215, 540, 285, 84, k_road_on_walk_x, k_road_on_walk_y, tag_road_on});
    s.exits.push_back({0, 360, 170, 480, 1, k_wood_walk_x, k_wood_walk_y, tag_wood});
    s.looks.push_back({0, 0, 0, 0, 240, tag_stone});
    s.looks.push_back({0, 0, 0, 0, 241, tag_hay});
    s.places.push_back({"hero from the wood (scene 1 or 31)", {0, 0, 0}, 1.0});
    s.places.push_back({"hero from scene 84", {0, 0, 0}, 3.9});
}

// The screen box of some world boxes, with a margin: a look zone over what they show.
DemoLook look_over(const SceneView& view, const std::vector<std::pair<V3d, V3d>>& boxes, int text,
                   uint16_t tag) {
    double x0 = 640, y0 = 480, x1 = 0, y1 = 0;
    for (const auto& [centre, half] : boxes)
        for (int k = 0; k < 8; ++k) {
            const ScreenPoint c =
                view.screen(centre + V3d{k & 1 ? half.x : -half.x, k & 2 ? half.y : -half.y,
                                         k & 4 ? half.z : -half.z});
            x0 = std::min(x0, double(c.x)), y0 = std::min(y0, double(c.y));
            x1 = std::max(x1, double(c.x)), y1 = std::max(y1, double(c.y));
        }
    return {std::max(0, int(x0) - 3),
            std::max(0, int(y0) - 3),
            std::min(640, int(x1) + 4),
            std::min(480, int(y1) + 4),
            text,
            tag};
}

V3d on_ground(double x, double z) {
    return {x, ground(x, z), z};
}

void build(const SceneView& view, SceneBuilder& b, DemoScene& scene) {
    const ForestPalette p = forest_palette(b);
    const V3d wood = view.on_level(k_wood_walk_x, k_wood_walk_y, k_floor_y);
    const V3d middle = view.on_level(k_middle_x, k_middle_y, k_floor_y);
    const V3d road_on = view.on_level(k_road_on_walk_x, k_road_on_walk_y, k_floor_y);
    const V3d along = normalized(V3d{road_on.x - middle.x, 0, road_on.z - middle.z});
    const V3d right{along.z, 0, -along.x};
    Road road;
    road.points = {wood - normalized(middle - wood) * 30,
                   wood,
                   middle,
                   road_on,
                   road_on + along * 60 + right * 8,
                   road_on + along * 400 + right * 30};

    SceneMaterial stubble;
    stubble.kind = MaterialKind::grass;
    stubble.colour = srgb(150, 140, 84);
    stubble.colour2 = srgb(104, 116, 60);
    stubble.bump = 0.25;
    stubble.seed = 2411;
    SceneMaterial dirt;
    dirt.kind = MaterialKind::dirt;
    dirt.colour = srgb(124, 100, 74);
    dirt.colour2 = srgb(160, 140, 110);
    dirt.scale = 0.6;
    dirt.seed = 2412;
    stubble.blend_with = b.material(dirt);
    stubble.blend = [road](const V3d& q) {
        const double wobble = 0.6 * fbm2(q.x / 3, q.z / 3, 3, 2413);
        const double half_width = 2.6 + 0.01 * std::max(0.0, q.z);
        return smoothstep(half_width + 0.8, half_width - 0.8, road.distance(q.x, q.z) + wobble);
    };
    const uint16_t ground_m = b.material(stubble);

    b.terrain(-140, -100, 220, 130, 1.0, ground, ground_m, k_floor, nullptr,
              [&](double x, double z) -> uint16_t {
                  const double d = road.distance(x, z);
                  if (d < 4 && std::hypot(x - wood.x, z - wood.z) < 12) return tag_wood;
                  if (d < 5 && (x - road_on.x) * along.x + (z - road_on.z) * along.z > -6)
                      return tag_road_on;
                  return 0;
              });
    // The fields and low hills out to the horizon, coarser with the distance.
    b.terrain(
        -600, 130, 800, 900, 6.0, ground, ground_m, k_floor, nullptr,
        [&](double x, double z) -> uint16_t { return road.distance(x, z) < 5 ? tag_road_on : 0; });

    // The wood the road leaves: trees along the picture's left edge and beyond the road's first
    // stretch, thinning out into the fields.
    SeqRandom rnd(2424);
    for (int k = 0; k < 150; ++k) {
        const double x = rnd.range(-140, 120), z = rnd.range(-90, 130);
        const double side = (x - middle.x) * right.x + (z - middle.z) * right.z;
        const double ahead = (x - middle.x) * along.x + (z - middle.z) * along.z;
        if (road.distance(x, z) < 6) continue;
        // Left of the road before the middle, and the near corner at the left of the entry.
        const bool wood_side = side < -6 && ahead < 20 - 0.5 * side;
        const bool corner = ahead < -30 && x < wood.x - 6;
        if (!wood_side && !corner) continue;
        if (rnd.uniform() < 0.55)
            sapling(b, p, on_ground(x, z), rnd.range(18, 28), rnd.range(6, 10),
                    24100 + uint32_t(k));
        else
            bush(b, p, on_ground(x, z), rnd.range(3, 6), 24200 + uint32_t(k));
    }
    // Lone trees out in the fields, far off.
    for (int k = 0; k < 10; ++k) {
        const double x = rnd.range(-100, 400), z = rnd.range(200, 520);
        if (road.distance(x, z) < 10) continue;
        tree(b, p, on_ground(x, z), rnd.range(20, 30), 1.2, rnd.range(7, 11), 24300 + uint32_t(k));
    }

    // The waymark stone beside the road, past the middle of the picture.
    SceneMaterial granite;
    granite.kind = MaterialKind::stone;
    granite.colour = srgb(150, 144, 134);
    granite.colour2 = srgb(96, 100, 84);
    granite.scale = 0.8;
    granite.seed = 2414;
    const uint16_t granite_m = b.material(granite);
    const V3d stone_at = view.on_level(k_stone_x, k_stone_y, k_floor_y);
    const V3d stone_base = on_ground(stone_at.x, stone_at.z);
    const V3d stone_half{1.1, 2.8, 0.7};
    b.tag = tag_stone;
    b.box(stone_base + V3d{0, -stone_half.y + 0.2, 0}, stone_half, std::atan2(along.x, along.z),
          granite_m);
    b.sphere(stone_base + V3d{0, -2 * stone_half.y + 0.4, 0}, 1.1, granite_m);
    b.tag = 0;

    // Haystacks in the stubble at the right.
    SceneMaterial straw;
    straw.kind = MaterialKind::grass;
    straw.colour = srgb(196, 160, 84);
    straw.colour2 = srgb(150, 118, 60);
    straw.bump = 0.6;
    straw.seed = 2415;
    const uint16_t straw_m = b.material(straw);
    std::vector<std::pair<V3d, V3d>> stacks;
    b.tag = tag_hay;
    for (size_t k = 0; k < std::size(k_haystacks); ++k) {
        const V3d at = view.on_level(k_haystacks[k][0], k_haystacks[k][1], k_floor_y);
        const V3d base = on_ground(at.x, at.z);
        const double r = 2.8 - 0.3 * double(k), h = 4.6 - 0.4 * double(k);
        b.cone(base + V3d{0, 0.3, 0}, base - V3d{0, h, 0}, r, 0.3, straw_m);
        stacks.push_back({base - V3d{0, h / 2, 0}, {r, h / 2, r}});
    }
    b.tag = 0;

    scene.looks[0] =
        look_over(view, {{stone_base + V3d{0, -2.9, 0}, {1.2, 3.0, 1.1}}}, 240, tag_stone);
    scene.looks[1] = look_over(view, stacks, 241, tag_hay);
    scene.places[0].position =
        on_ground(wood.x + along.x * 3, wood.z + along.z * 3) - V3d{0, 0.2, 0};
    scene.places[1].position =
        on_ground(road_on.x - along.x * 3, road_on.z - along.z * 3) - V3d{0, 0.2, 0};
    scene.walk.region = [road, road_on, along](const V3d& q) {
        const double ahead = (q.x - road_on.x) * along.x + (q.z - road_on.z) * along.z;
        return road.distance(q.x, q.z) < 16 && ahead < 8;
    };

    SunLight sun;
    sun.to_light = normalized(V3d{-0.6, -0.7, 0.1});
    sun.colour = srgb(255, 200, 150) * 2.0;
    sun.spread = 0.04;
    b.env.suns.push_back(sun);
    b.env.sky_zenith = srgb(70, 84, 150);
    b.env.sky_horizon = srgb(226, 146, 108);
    b.env.ground = srgb(70, 60, 40);
    b.env.sky_strength = 1.4;
}

} // namespace

const SceneRecipe k_recipe_024 = {24, describe, build};
