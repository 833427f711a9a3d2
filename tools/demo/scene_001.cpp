// Scene 1: Tovi's room in the hut, seen from high above its open front. The hearth is in the
// back wall, the old man kneels on his rug at the right under a hanging lamp, a cupboard stands
// against the right wall. At the left the room narrows in two steps: the room door in the near
// step, and the way out (to the yard, scene 3) in the far one; a low wooden dais stands before it.
// A bottle lies on the floor at the front; once handed over it stands on the little table by the
// old man.
#include <cmath>

#include "tools/demo/noise.h"
#include "tools/demo/scenes.h"

namespace {

enum Tag : uint16_t {
    tag_room_door = 1, // strip 0
    tag_exit_door = 2, // strip 1 and exit 0, to scene 3
    tag_bottle = 3,    // object 0
    tag_bottle_handed = 4,
    tag_chest = 5,    // hotspot 1
    tag_basket = 6,   // hotspot 2
    tag_cupboard = 7, // hotspot 20
    tag_lamp = 8,     // hotspot 21
    tag_pot = 9,      // hotspot 22
};

constexpr double k_floor_y = -0.338;
constexpr double k_wall_height = 40;
// The two steps of the left side: the room door's wall, the side wall, the exit door's wall.
constexpr double k_near_step_z = 29.4, k_step_x = 120, k_far_step_z = 52, k_far_side_x = 140.5;
constexpr double k_back_z = 126, k_right_x = 224;
// The doorways (x from, x to), read from where the strips' frames lie on the screen.
constexpr double k_room_door_x0 = 107, k_room_door_x1 = 118.5;
constexpr double k_exit_door_x0 = 122.2, k_exit_door_x1 = 134.8;
// The dais the visitor stands on, 10 high.
constexpr double k_dais_top = -10.2;

bool in_room(const V3d& p) {
    if (p.x < 97 || p.x > k_right_x - 1.5 || p.z < -14 || p.z > k_back_z - 1.5) return false;
    if (p.x < k_step_x + 0.8 && p.z > k_near_step_z - 0.8) return false;
    return !(p.x < k_far_side_x + 0.8 && p.z > k_far_step_z - 0.8);
}

void describe(DemoScene& s) {
    s.description.eye = file_point({150, -105, -120});
    s.description.target = file_point({150, 0, 90});
    s.description.angle = 55;
    s.description.factor = 1;
    s.description.scale = 1;
    s.description.ambient = {64, 74, 90}; // blue, green, red: warm firelight
    const V3d sun = normalized(V3d{-0.3, -0.85, -0.4});
    s.description.point_lights.push_back(
        {file_point(V3d{150, k_floor_y, 60} + sun * 1000), 0.0009f, 226, 200, 160});
    s.walk.clearance = 2.0;
    s.walk.region = in_room;
    s.exits.push_back({190, 243, 249, 325, 3, 215, 328, tag_exit_door});
    s.places.push_back({"hero on waking", {161, -0.538, 109}, 0});
    s.places.push_back({"hero from scene 3", {129, -0.538, 42}, 0.5});
    s.places.push_back({"old man", {189, -0.538, 88}, 2.9});
    s.hotspots.push_back({1, 451, 323, 514, 355, 464, 352, tag_chest});
    s.hotspots.push_back({2, 345, 423, 407, 480, 384, 433, tag_basket});
    s.hotspots.push_back({20, 568, 124, 637, 242, 571, 300, tag_cupboard});
    s.hotspots.push_back({21, 468, 168, 518, 193, 505, 270, tag_lamp});
    s.hotspots.push_back({22, 381, 161, 410, 205, 405, 260, tag_pot});
    // The old man is a character, not in the picture: only the hand-over point is checked.
    s.hotspots.push_back({6, 452, 207, 496, 243, 544, 282, 0});
    DemoObject bottle{0, "gfx/scr_001/bottle.bmp", 493, 441, tag_bottle, true};
    bottle.walk_x = 416;
    bottle.walk_y = 450;
    s.objects.push_back(bottle);
    s.objects.push_back({3, "gfx/scr_001/bottle1.bmp", 493, 205, tag_bottle_handed, false});
}

// The height above `base` whose point is seen at screen row `sy`.
double height_for_row(const SceneView& view, const V3d& base, double sy) {
    double lo = 0, hi = 80;
    for (int k = 0; k < 40; ++k) {
        const double mid = (lo + hi) / 2;
        (view.screen(base - V3d{0, mid, 0}).y > sy ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// A box standing on the floor whose front shows over the screen rectangle: its front bottom
// edge on row y2, its front top on row y1, from column x1 to x2, `depth` deep.
void box_over_rect(SceneBuilder& b, const SceneView& view, int x1, int y1, int x2, int y2,
                   double depth, uint16_t mat) {
    const V3d l = view.on_level(x1, y2, k_floor_y), r = view.on_level(x2, y2, k_floor_y);
    const V3d front{(l.x + r.x) / 2, k_floor_y, l.z};
    const double h = height_for_row(view, front, y1);
    b.box({front.x, k_floor_y - h / 2, front.z + depth / 2}, {(r.x - l.x) / 2, h / 2, depth / 2}, 0,
          mat);
}

const std::vector<std::pair<double, double>> k_bottle_profile = {
    {0.0, 0.0},  {1.1, 0.05}, {1.2, 0.4},  {1.2, 2.4}, {1.0, 3.0},
    {0.45, 3.5}, {0.4, 4.6},  {0.5, 4.75}, {0.0, 4.8}};

// Where a bottle standing at height `level` must stand for its picture's top left to be at
// (x, y): its screen box is found for a guess and the guess moved until they agree.
V3d bottle_base(const SceneView& view, int x, int y, double level) {
    double sx = x + 6, sy = y + 24;
    V3d base;
    for (int it = 0; it < 30; ++it) {
        base = view.on_level(sx, sy, level);
        double min_x = 1e9, min_y = 1e9;
        for (int k = 0; k < 24; ++k) {
            const double a = 2 * k_pi * k / 24;
            for (const auto& [r, h] : k_bottle_profile) {
                const ScreenPoint p = view.screen(base + V3d{r * std::cos(a), -h, r * std::sin(a)});
                min_x = std::min(min_x, double(p.x));
                min_y = std::min(min_y, double(p.y));
            }
        }
        sx += (x + 1.5) - min_x;
        sy += (y + 1.5) - min_y;
    }
    return base;
}

// A door leaf turning about its left edge away from the camera, `angle` open.
void door_leaf(SceneBuilder& b, const V3d& hinge, double width, double height, double angle,
               uint16_t mat) {
    b.box(hinge + V3d{width / 2 * std::cos(angle), -height / 2, width / 2 * std::sin(angle) - 0.4},
          {width / 2, height / 2, 0.3}, -angle, mat, k_solid);
}

// A wall along x at `z` from x0 to x1, with a doorway (dx0..dx1, `door_h` high) when dx1 > dx0.
void wall_along_x(SceneBuilder& b, double z, double x0, double x1, double dx0, double dx1,
                  double door_h, uint16_t mat) {
    const double h = k_wall_height;
    if (dx1 <= dx0) {
        b.box({(x0 + x1) / 2, k_floor_y - h / 2, z}, {(x1 - x0) / 2, h / 2, 0.8}, 0, mat);
        return;
    }
    b.box({(x0 + dx0) / 2, k_floor_y - h / 2, z}, {(dx0 - x0) / 2, h / 2, 0.8}, 0, mat);
    b.box({(dx1 + x1) / 2, k_floor_y - h / 2, z}, {(x1 - dx1) / 2, h / 2, 0.8}, 0, mat);
    b.box({(dx0 + dx1) / 2, k_floor_y - (h + door_h) / 2, z},
          {(dx1 - dx0) / 2, (h - door_h) / 2, 0.8}, 0, mat);
}

void wall_along_z(SceneBuilder& b, double x, double z0, double z1, uint16_t mat) {
    const double h = k_wall_height;
    b.box({x, k_floor_y - h / 2, (z0 + z1) / 2}, {0.8, h / 2, (z1 - z0) / 2}, 0, mat);
}

struct RoomMaterials {
    uint16_t floor, wall, stone, wood, dark, cloth, iron, embers, glass, straw;
};

RoomMaterials room_materials(SceneBuilder& b) {
    RoomMaterials m{};
    SceneMaterial planks;
    planks.kind = MaterialKind::planks;
    planks.colour = srgb(150, 110, 72);
    planks.colour2 = srgb(96, 66, 42);
    planks.scale = 1.2;
    planks.seed = 101;
    m.floor = b.material(planks);
    SceneMaterial logs;
    logs.kind = MaterialKind::plaster;
    logs.colour = srgb(196, 178, 146);
    logs.colour2 = srgb(150, 130, 100);
    logs.seed = 102;
    m.wall = b.material(logs);
    SceneMaterial stone;
    stone.kind = MaterialKind::stone;
    stone.colour = srgb(130, 124, 116);
    stone.colour2 = srgb(80, 76, 70);
    stone.scale = 2;
    stone.seed = 103;
    m.stone = b.material(stone);
    SceneMaterial wood;
    wood.kind = MaterialKind::planks;
    wood.colour = srgb(120, 80, 48);
    wood.colour2 = srgb(80, 52, 30);
    wood.scale = 0.6;
    wood.seed = 104;
    m.wood = b.material(wood);
    SceneMaterial dark;
    dark.colour = srgb(20, 16, 12);
    m.dark = b.material(dark);
    SceneMaterial rug;
    rug.kind = MaterialKind::cloth;
    rug.colour = srgb(140, 40, 36);
    rug.colour2 = srgb(190, 150, 60);
    rug.seed = 105;
    m.cloth = b.material(rug);
    SceneMaterial iron;
    iron.kind = MaterialKind::metal;
    iron.colour = srgb(60, 58, 56);
    iron.specular = 0.4;
    m.iron = b.material(iron);
    SceneMaterial embers;
    embers.colour = srgb(60, 20, 8);
    embers.emission = srgb(255, 120, 40) * 1.5;
    m.embers = b.material(embers);
    SceneMaterial glass;
    glass.colour = srgb(40, 90, 50);
    glass.specular = 0.7;
    glass.shininess = 40;
    m.glass = b.material(glass);
    SceneMaterial straw;
    straw.kind = MaterialKind::cloth;
    straw.colour = srgb(190, 160, 90);
    straw.colour2 = srgb(140, 110, 60);
    straw.seed = 106;
    m.straw = b.material(straw);
    return m;
}

void walls(SceneBuilder& b, const RoomMaterials& m, double room_door_h, double exit_door_h) {
    b.quad({85, k_floor_y, -30}, {225, k_floor_y, -30}, {225, k_floor_y, 140}, {85, k_floor_y, 140},
           m.floor, k_floor);
    wall_along_x(b, k_near_step_z, 85, k_step_x, k_room_door_x0, k_room_door_x1, room_door_h,
                 m.wall);
    wall_along_z(b, k_step_x, k_near_step_z, k_far_step_z, m.wall);
    wall_along_x(b, k_far_step_z, k_step_x, k_far_side_x, k_exit_door_x0, k_exit_door_x1,
                 exit_door_h, m.wall);
    wall_along_z(b, k_far_side_x, k_far_step_z, k_back_z, m.wall);
    wall_along_x(b, k_back_z, k_far_side_x, k_right_x, 0, 0, 0, m.wall);
    wall_along_z(b, k_right_x, -30, k_back_z, m.wall);
    // Beyond the doorways: a dim store room behind the room door, the yard's dusk behind the
    // way out (seen as one dark plane, the picture shows nothing of it).
    b.quad({k_room_door_x0, k_floor_y, k_near_step_z + 6},
           {k_room_door_x1, k_floor_y, k_near_step_z + 6},
           {k_room_door_x1, k_floor_y - 30, k_near_step_z + 6},
           {k_room_door_x0, k_floor_y - 30, k_near_step_z + 6}, m.dark, k_decor);
    b.tag = tag_exit_door;
    b.quad({k_exit_door_x0, k_floor_y, k_far_step_z + 6},
           {k_exit_door_x1, k_floor_y, k_far_step_z + 6},
           {k_exit_door_x1, k_floor_y - 30, k_far_step_z + 6},
           {k_exit_door_x0, k_floor_y - 30, k_far_step_z + 6}, m.dark, k_decor);
    b.tag = 0;
}

void hearth(SceneBuilder& b, const SceneView& view, const RoomMaterials& m) {
    const double x = 168, z = k_back_z - 4;
    b.box({x, k_floor_y - 1.5, z}, {12, 1.5, 4}, 0, m.stone);
    b.box({x - 10, k_floor_y - 10, z + 1}, {2, 7, 3}, 0, m.stone);
    b.box({x + 10, k_floor_y - 10, z + 1}, {2, 7, 3}, 0, m.stone);
    b.box({x, k_floor_y - 26, z + 1}, {12, 9, 3}, 0, m.stone, k_decor);
    b.blob({x, k_floor_y - 3.6, z}, {5, 1.2, 2.2}, 0.4, 107, 2, m.embers, k_decor);
    // The pot hanging over the fire, where the picture's rectangle (381..410, 161..205) is.
    const double depth = view.trace.camera_depth({x, k_floor_y - 12, z});
    const V3d pot = view.at_depth(395, 196, depth);
    b.cylinder(pot + V3d{0, -4, 0}, {pot.x, k_floor_y - 20, pot.z}, 0.15, m.iron, k_decor);
    b.tag = tag_pot;
    b.lathe(pot, {{0.0, 0.0}, {2.4, 0.4}, {3.0, 2.2}, {2.8, 4.2}, {2.9, 4.4}, {0.0, 4.3}}, 16,
            m.iron, k_decor);
    b.tag = 0;
}

void furniture(SceneBuilder& b, const SceneView& view, const RoomMaterials& m) {
    // The chest before the right part of the room, its lid over the rectangle's top.
    b.tag = tag_chest;
    box_over_rect(b, view, 455, 330, 510, 342, 5, m.wood);
    // A basket of firewood at the front.
    b.tag = tag_basket;
    box_over_rect(b, view, 350, 464, 402, 479, 3, m.straw);
    // The cupboard against the right wall.
    b.tag = tag_cupboard;
    {
        const V3d front = view.on_level(600, 238, k_floor_y);
        const double h = height_for_row(view, front, 128);
        b.box({k_right_x - 4.5, k_floor_y - h / 2, front.z + 9}, {3.6, h / 2, 9}, 0, m.wood);
    }
    b.tag = 0;
    // The lamp hanging over the old man.
    const double lamp_depth = view.trace.camera_depth({189, k_floor_y - 20, 88});
    const V3d lamp = view.at_depth(493, 186, lamp_depth);
    b.cylinder(lamp + V3d{0, -3, 0}, {lamp.x, k_floor_y - 42, lamp.z}, 0.12, m.iron, k_decor);
    b.tag = tag_lamp;
    b.lathe(lamp, {{0.0, 0.0}, {2.0, 0.2}, {2.3, 2.6}, {1.3, 4.0}, {0.0, 4.2}}, 12, m.iron,
            k_decor);
    b.sphere(lamp + V3d{0, -1.3, 0}, 0.9, m.embers, k_decor);
    b.tag = 0;
    // The old man's rug.
    b.quad({181, k_floor_y - 0.05, 82}, {197, k_floor_y - 0.05, 82}, {197, k_floor_y - 0.05, 96},
           {181, k_floor_y - 0.05, 96}, m.cloth, k_floor);
    // The visitor's dais before the way out.
    b.box({143, (k_floor_y + k_dais_top) / 2, 33}, {7, (k_floor_y - k_dais_top) / 2, 7}, 0, m.wood,
          k_solid);
    b.quad({136, k_dais_top, 26}, {150, k_dais_top, 26}, {150, k_dais_top, 40},
           {136, k_dais_top, 40}, m.wood, k_floor);
}

// The bottle on the floor and the one by the old man, on its little table.
void bottles(SceneBuilder& b, const SceneView& view, const RoomMaterials& m) {
    b.tag = tag_bottle;
    const V3d floor_bottle = bottle_base(view, 493, 441, k_floor_y);
    b.lathe(floor_bottle, k_bottle_profile, 16, m.glass, k_solid);
    const double table_top = k_floor_y - 9;
    const V3d handed = bottle_base(view, 493, 205, table_top);
    b.tag = tag_bottle_handed;
    b.lathe(handed, k_bottle_profile, 16, m.glass, k_decor);
    b.tag = 0;
    b.box({handed.x, table_top + 0.3, handed.z}, {2.6, 0.3, 2.6}, 0, m.wood, k_decor);
    b.box({handed.x, (k_floor_y + table_top) / 2, handed.z},
          {0.5, (k_floor_y - table_top) / 2, 0.5}, 0, m.wood, k_solid);
}

void doors(const SceneView& view, const RoomMaterials& m, DemoScene& scene, double& room_door_h,
           double& exit_door_h) {
    room_door_h = height_for_row(
        view, {(k_room_door_x0 + k_room_door_x1) / 2, k_floor_y, k_near_step_z}, 244);
    exit_door_h =
        height_for_row(view, {(k_exit_door_x0 + k_exit_door_x1) / 2, k_floor_y, k_far_step_z}, 246);
    const uint16_t wood = m.wood;
    DemoStrip room;
    room.picture = "amovie/scr_001/door000_1.bmp";
    room.frames = 16;
    room.tag = tag_room_door;
    room.x = 58, room.y = 238, room.fixed_width = 100, room.frame_height = 143;
    const double rh = room_door_h;
    room.build_frame = [wood, rh](SceneBuilder& sb, int k) {
        door_leaf(sb, {k_room_door_x0, k_floor_y, k_near_step_z}, k_room_door_x1 - k_room_door_x0,
                  rh, 1.45 * k / 15.0, wood);
    };
    scene.strips.push_back(room);
    DemoStrip exit;
    exit.picture = "amovie/scr_001/dooor_2.bmp";
    exit.frames = 8;
    exit.tag = tag_exit_door;
    exit.x = 169, exit.y = 238, exit.fixed_width = 96, exit.frame_height = 96;
    const double eh = exit_door_h;
    exit.build_frame = [wood, eh](SceneBuilder& sb, int k) {
        door_leaf(sb, {k_exit_door_x0, k_floor_y, k_far_step_z}, k_exit_door_x1 - k_exit_door_x0,
                  eh, 1.5 * k / 7.0, wood);
    };
    scene.strips.push_back(exit);
}

void build(const SceneView& view, SceneBuilder& b, DemoScene& scene) {
    const RoomMaterials m = room_materials(b);
    double room_door_h = 0, exit_door_h = 0;
    doors(view, m, scene, room_door_h, exit_door_h);
    walls(b, m, room_door_h, exit_door_h);
    hearth(b, view, m);
    furniture(b, view, m);
    bottles(b, view, m);

    LampLight fire;
    fire.position = {168, k_floor_y - 5, k_back_z - 6};
    fire.radius = 2;
    fire.colour = srgb(255, 160, 80) * 2.2;
    fire.falloff = 45;
    b.env.lamps.push_back(fire);
    SunLight window;
    window.to_light = normalized(V3d{-0.3, -0.85, -0.4});
    window.colour = srgb(255, 232, 196) * 1.6;
    window.spread = 0.04;
    b.env.suns.push_back(window);
    b.env.sky_zenith = srgb(120, 130, 150);
    b.env.sky_horizon = srgb(110, 100, 90);
    b.env.ground = srgb(60, 44, 30);
    b.env.sky_strength = 0.8;
    b.env.background = srgb(12, 10, 8);
    b.env.ao_distance = 10;
}

} // namespace

const SceneRecipe k_recipe_001 = {1, describe, build};
