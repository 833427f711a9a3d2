// Scene 31: Brask's camp in the woods across the ford. A campfire burns in the middle of a small
// clearing, his lean-to stands at the back left, a chopping block with the hatchet stuck in it at
// the right, and on a stump by the fire lies the letter the hermit left. The way out is a path at
// the back right, closed by a gate of woven branches that swings open away from the camera.
#include <cmath>

#include "tools/demo/noise.h"
#include "tools/demo/random.h"
#include "tools/demo/scenery.h"
#include "tools/demo/scenes.h"

namespace {

enum Tag : uint16_t {
    tag_gate = 1,    // strip 0 and exit 0: the gate and the path behind it
    tag_hatchet = 2, // object 42
    tag_letter = 3,  // hotspot 7
    tag_fire = 4,    // hotspot 8
    tag_lean_to = 5, // hotspot 9
    tag_block = 6,   // hotspot 10
};

constexpr double k_floor_y = 14.0;
const V3d k_fire{28, k_floor_y, -30};
const V3d k_block{47, k_floor_y, -24};
const V3d k_stump{14, k_floor_y, -24};
// The gate hangs on its left post across the path; it opens by turning away from the camera.
const V3d k_gate_hinge{50.5, k_floor_y, 4};
constexpr double k_gate_width = 11, k_gate_height = 9;
constexpr int k_gate_frames = 8;

// The ground: level where the camp is, rising gently into the wood behind it.
double ground(double x, double z) {
    return k_floor_y + 0.15 * fbm2(x / 8, z / 8, 3, 3101) - 5 * smoothstep(14, 46, z);
}

// The path out, from the gate into the wood, as a distance to its centre line.
double path_distance(double x, double z) {
    const double t = std::clamp((z - 2) / 40, 0.0, 1.0);
    return std::fabs(x - (56 + 14 * t * t));
}

bool in_camp(const V3d& p) {
    if (p.x < -4 || p.x > 70 || p.z < -66) return false;
    // Through the gateway a little way, where the hero stands in the open gate.
    if (p.x > k_gate_hinge.x + 1.5 && p.x < k_gate_hinge.x + k_gate_width - 1.5) return p.z < 6;
    return p.z < 2;
}

void describe(DemoScene& s) {
    s.description.eye = file_point({30, -20, -88});
    s.description.target = file_point({32, k_floor_y, -14});
    s.description.angle = 60;
    s.description.factor = 1;
    s.description.scale = 1;
    s.description.ambient = {92, 82, 78}; // blue, green, red: a cool evening under the trees
    const V3d sun = normalized(V3d{-0.45, -0.8, 0.25});
    s.description.point_lights.push_back(
        {file_point(V3d{30, k_floor_y, -20} + sun * 1000), 0.0009f, 210, 200, 176});
    // The campfire: a flame particle is drawn centred on its point, so the base stands half a
    // flame above the logs.
    s.description.fires.push_back({file_point(k_fire + V3d{0, -1.6, 0}), 1.8f, 0.7f, 1.4f, 1, 1});
    s.walk.clearance = 2.0;
    s.walk.region = in_camp;
    s.exits.push_back({448, 70, 560, 185, 5, 533, 217, tag_gate});
    s.places.push_back({"Brask waking by the fire", {22, 0, -36}, 1.2});
    s.places.push_back({"hero from the path (scenes 5 and 24)", {56, 0, -4}, 5.9});
    s.hotspots.push_back({7, 104, 252, 153, 300, 141, 312, tag_letter});
    s.hotspots.push_back({8, 228, 286, 329, 347, 277, 361, tag_fire});
    s.hotspots.push_back({9, 0, 96, 206, 240, 93, 237, tag_lean_to});
    s.hotspots.push_back({10, 457, 232, 556, 297, 431, 286, tag_block});
    DemoObject hatchet{42, "gfx/scr_031/hatchet.bmp", 460, 228, tag_hatchet, true};
    // Beside the block, so that the take is seen.
    hatchet.walk_x = 431;
    hatchet.walk_y = 286;
    s.objects.push_back(hatchet);
}

struct CampMaterials {
    uint16_t ground, canvas, wood, iron, ash, embers, paper, branch;
};

CampMaterials camp_materials(SceneBuilder& b) {
    CampMaterials m{};
    SceneMaterial grass;
    grass.kind = MaterialKind::grass;
    grass.colour = srgb(70, 92, 40);
    grass.colour2 = srgb(118, 112, 62);
    grass.bump = 0.5;
    grass.seed = 3111;
    SceneMaterial earth;
    earth.kind = MaterialKind::dirt;
    earth.colour = srgb(112, 92, 68);
    earth.colour2 = srgb(150, 134, 108);
    earth.scale = 0.7;
    earth.seed = 3112;
    grass.blend_with = b.material(earth);
    // Trodden earth round the fire and along the path to the gate.
    grass.blend = [](const V3d& q) {
        const double wobble = 1.2 * fbm2(q.x / 4, q.z / 4, 3, 3113);
        const double camp = std::hypot(q.x - k_fire.x, (q.z - k_fire.z) * 1.2) + wobble;
        const double to_gate = std::hypot(q.x - 54, q.z + 8) + wobble;
        const double path = q.z > -4 ? path_distance(q.x, q.z) + wobble : 99;
        return std::max(
            {smoothstep(16, 11, camp), smoothstep(9, 6, to_gate), smoothstep(4, 2.5, path)});
    };
    m.ground = b.material(grass);
    SceneMaterial canvas;
    canvas.kind = MaterialKind::cloth;
    canvas.colour = srgb(150, 132, 96);
    canvas.colour2 = srgb(116, 100, 70);
    canvas.scale = 0.8;
    canvas.seed = 3114;
    m.canvas = b.material(canvas);
    SceneMaterial wood;
    wood.kind = MaterialKind::log;
    wood.colour = srgb(112, 84, 58);
    wood.colour2 = srgb(78, 58, 40);
    wood.seed = 3115;
    m.wood = b.material(wood);
    SceneMaterial iron;
    iron.kind = MaterialKind::metal;
    iron.colour = srgb(120, 122, 128);
    iron.colour2 = srgb(70, 60, 50);
    iron.specular = 0.6;
    iron.shininess = 40;
    m.iron = b.material(iron);
    SceneMaterial ash;
    ash.kind = MaterialKind::dirt;
    ash.colour = srgb(70, 66, 62);
    ash.colour2 = srgb(40, 36, 34);
    ash.scale = 0.4;
    m.ash = b.material(ash);
    SceneMaterial embers;
    embers.colour = srgb(70, 24, 8);
    embers.emission = srgb(255, 110, 30) * 1.6;
    m.embers = b.material(embers);
    SceneMaterial paper;
    paper.colour = srgb(226, 208, 164);
    m.paper = b.material(paper);
    SceneMaterial branch;
    branch.kind = MaterialKind::bark;
    branch.colour = srgb(96, 76, 56);
    branch.colour2 = srgb(70, 56, 42);
    branch.scale = 0.5;
    branch.seed = 3116;
    m.branch = b.material(branch);
    return m;
}

void campfire(SceneBuilder& b, const ForestPalette& p, const CampMaterials& m) {
    b.tag = tag_fire;
    for (int i = 0; i < 10; ++i) {
        const double a = i * 2 * k_pi / 10 + 0.3;
        rock(b, p, k_fire + V3d{std::cos(a) * 3.2, 0.2, std::sin(a) * 3.2}, {0.9, 0.7, 0.8},
             3200 + static_cast<uint32_t>(i));
    }
    b.cylinder(k_fire + V3d{0, 0.3, 0}, k_fire + V3d{0, -0.1, 0}, 2.6, m.ash, k_decor);
    b.blob(k_fire + V3d{0, -0.3, 0}, {1.6, 0.4, 1.6}, 0.4, 3210, 2, m.embers, k_decor);
    // Logs leaning together over the embers.
    for (int i = 0; i < 4; ++i) {
        const double a = i * k_pi / 2 + 0.4;
        b.cylinder(k_fire + V3d{std::cos(a) * 2.2, -0.2, std::sin(a) * 2.2},
                   k_fire + V3d{std::cos(a) * 0.3, -1.6, std::sin(a) * 0.3}, 0.3, m.wood, k_decor);
    }
    b.tag = 0;
}

// The hermit's letter on a stump by the fire, a pebble on it against the wind.
void letter(SceneBuilder& b, const ForestPalette& p, const CampMaterials& m) {
    b.tag = tag_letter;
    const double top = k_floor_y - 2.4;
    b.cylinder(k_stump + V3d{0, 0.4, 0}, {k_stump.x, top, k_stump.z}, 1.7, p.log);
    b.box({k_stump.x, top - 0.04, k_stump.z}, {1.2, 0.04, 0.85}, 0.25, m.paper, k_decor);
    b.blob({k_stump.x + 0.4, top - 0.3, k_stump.z + 0.2}, {0.35, 0.25, 0.3}, 0.2, 3220, 1, p.rock,
           k_decor);
    b.tag = 0;
}

void chopping_block(SceneBuilder& b, const ForestPalette& p, const CampMaterials& m) {
    b.tag = tag_block;
    b.cylinder(k_block + V3d{0, 0.5, 0}, k_block + V3d{0, -3.2, 0}, 2.0, p.log);
    // Chips and a split log or two beside it.
    log_on_ground(b, p, k_block + V3d{3, 0, 2}, k_block + V3d{7, 0, 3.5}, 0.9);
    log_on_ground(b, p, k_block + V3d{3.5, -1.6, 2.6}, k_block + V3d{6.5, -1.7, 3.8}, 0.7);
    b.tag = tag_hatchet;
    const V3d bite = k_block + V3d{0.2, -3.2, 0};
    const V3d grip = bite + V3d{-2.6, -2.4, -0.8};
    b.cylinder(bite + V3d{0.2, -0.2, 0}, grip, 0.2, m.wood, k_decor);
    b.box(bite + V3d{0.15, -0.2, 0}, {0.6, 0.45, 0.13}, 0.3, m.iron, k_decor);
    b.tag = 0;
}

// Brask's lean-to: a sloping roof of canvas on a ridge pole, open towards the fire.
void lean_to(SceneBuilder& b, const CampMaterials& m) {
    b.tag = tag_lean_to;
    const double x0 = -1, x1 = 17, front_z = -8, back_z = 5, ridge = k_floor_y - 13;
    for (double x : {x0, x1})
        b.cylinder({x, k_floor_y + 0.5, front_z}, {x, ridge - 0.6, front_z}, 0.35, m.wood);
    b.cylinder({x0 - 1, ridge, front_z}, {x1 + 1, ridge, front_z}, 0.35, m.wood, k_decor);
    b.quad({x0 - 0.5, ridge - 0.3, front_z}, {x1 + 0.5, ridge - 0.3, front_z},
           {x1 + 0.5, k_floor_y + 0.2, back_z}, {x0 - 0.5, k_floor_y + 0.2, back_z}, m.canvas,
           k_solid);
    for (double x : {x0, x1})
        b.triangle({x, ridge, front_z}, {x, k_floor_y + 0.2, back_z},
                   {x, k_floor_y + 0.2, front_z + 2}, m.canvas, k_solid);
    // His bedroll before it.
    b.cylinder({x0 + 4, k_floor_y - 0.6, front_z - 3}, {x1 - 4, k_floor_y - 0.6, front_z - 4}, 0.9,
               m.canvas, k_decor);
    b.tag = 0;
}

// The gate as it is in frame k: a frame of branches turning about its left post.
void gate_leaf(SceneBuilder& b, const CampMaterials& m, int k) {
    const double angle = 1.35 * k / (k_gate_frames - 1);
    const V3d along{std::cos(angle), 0, std::sin(angle)};
    auto at = [&](double u, double h) { return k_gate_hinge + along * u + V3d{0, -h, 0}; };
    const double w = k_gate_width - 0.6;
    for (double h : {1.2, 4.8, 8.2}) b.cylinder(at(0.3, h), at(w, h), 0.22, m.branch, k_decor);
    for (double u : {0.3, 2.8, 5.2, 7.8, w})
        b.cylinder(at(u, 0.5), at(u, k_gate_height), 0.2, m.branch, k_decor);
    b.cylinder(at(0.3, 1.2), at(w, 8.2), 0.18, m.branch, k_decor);
}

void gate(SceneBuilder& b, const CampMaterials& m, DemoScene& scene) {
    // The posts and a lintel branch stay; only the leaf moves.
    for (double dx : {-0.4, k_gate_width + 0.4})
        b.cylinder(k_gate_hinge + V3d{dx, 0.5, 0}, k_gate_hinge + V3d{dx, -11.5, 0}, 0.5, m.wood);
    b.cylinder(k_gate_hinge + V3d{-1.2, -11.2, 0}, k_gate_hinge + V3d{k_gate_width + 1.2, -11.2, 0},
               0.35, m.branch, k_decor);
    DemoStrip strip;
    strip.picture = "amovie/scr_031/gate.bmp";
    strip.frames = k_gate_frames;
    strip.tag = tag_gate;
    const CampMaterials mats = m;
    strip.build_frame = [mats](SceneBuilder& sb, int k) { gate_leaf(sb, mats, k); };
    scene.strips.push_back(strip);
}

// A fence of brushwood from the lean-to to the gate and on from it, closing the camp's back.
void brushwood(SceneBuilder& b, const ForestPalette& p) {
    SeqRandom r(3130);
    for (int k = 0; k < 12; ++k) {
        const double x = r.range(18, 45), z = r.range(4, 9);
        bush(b, p, {x, ground(x, z), z}, r.range(2.5, 3.8), 3140 + static_cast<uint32_t>(k));
    }
    for (int k = 0; k < 6; ++k) {
        const double x = r.range(66, 76), z = r.range(3, 9);
        bush(b, p, {x, ground(x, z), z}, r.range(2.5, 3.5), 3160 + static_cast<uint32_t>(k));
    }
}

void woods(SceneBuilder& b, const ForestPalette& p) {
    struct TreeAt {
        double x, z, height, trunk, crown;
    };
    const TreeAt trees[] = {
        {-18, 10, 60, 2.6, 16},  {-22, -30, 62, 2.8, 17}, {6, 30, 64, 3.0, 18},
        {36, 26, 60, 2.6, 16},   {84, 18, 62, 2.8, 17},   {86, -24, 60, 2.6, 16},
        {-28, -62, 58, 2.5, 15}, {96, -60, 60, 2.7, 16},
    };
    uint32_t seed = 3300;
    for (const TreeAt& t : trees)
        tree(b, p, {t.x, ground(t.x, t.z), t.z}, t.height, t.trunk, t.crown, seed++);
    SeqRandom r(3310);
    int placed = 0;
    for (int attempt = 0; attempt < 2000 && placed < 40; ++attempt) {
        const double x = r.range(-60, 120), z = r.range(-100, 90);
        const bool open = (x > -10 && x < 76 && z > -72 && z < 10) || path_distance(x, z) < 7;
        if (open || (z < -80 && x > -10 && x < 70)) continue;
        ++placed;
        if (r.uniform() < 0.45)
            sapling(b, p, {x, ground(x, z), z}, r.range(14, 22), r.range(5, 8), seed++);
        else
            bush(b, p, {x, ground(x, z), z}, r.range(3.5, 6), seed++);
    }
}

void lights(SceneBuilder& b) {
    LampLight fire;
    fire.position = k_fire + V3d{0, -3, 0};
    fire.radius = 1.5;
    fire.colour = srgb(255, 150, 70) * 2.6;
    fire.falloff = 30;
    b.env.lamps.push_back(fire);
    SunLight sun;
    sun.to_light = normalized(V3d{-0.45, -0.8, 0.25});
    sun.colour = srgb(255, 220, 180) * 1.7;
    sun.spread = 0.04;
    b.env.suns.push_back(sun);
    b.env.sky_zenith = srgb(110, 130, 170);
    b.env.sky_horizon = srgb(190, 170, 150);
    b.env.ground = srgb(50, 56, 36);
    b.env.sky_strength = 1.1;
}

void build(const SceneView& view, SceneBuilder& b, DemoScene& scene) {
    const ForestPalette p = forest_palette(b);
    const CampMaterials m = camp_materials(b);
    b.terrain(-70, -110, 140, 100, 1.0, ground, m.ground, k_floor, nullptr,
              [](double x, double z) -> uint16_t {
                  return z > 4.5 && path_distance(x, z) < 3.5 ? tag_gate : 0;
              });
    campfire(b, p, m);
    letter(b, p, m);
    chopping_block(b, p, m);
    lean_to(b, m);
    gate(b, m, scene);
    brushwood(b, p);
    // A log to sit on by the fire, and a few things in the near corners.
    log_on_ground(b, p, {35, ground(35, -45), -45}, {43, ground(43, -41), -41}, 1.1);
    bush(b, p, {-10, ground(-10, -52), -52}, 5, 3170);
    rock(b, p, {72, ground(72, -58), -58}, {3, 1.8, 2.4}, 3171);
    b.tag = 0;
    woods(b, p);
    lights(b);
    (void)view;
    for (DemoPlace& place : scene.places)
        place.position.y = ground(place.position.x, place.position.z) - 0.2;
}

} // namespace

const SceneRecipe k_recipe_031 = {31, describe, build};
