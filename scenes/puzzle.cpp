/*
 * Runs a picture puzzle whose tiles sit in a three-by-three grid, turn to quarter turns and trade
 * cells on clicks. puzzle_setup gives each tile a random angle and loads its piece's texture;
 * puzzle_step is then called once per pass to turn, draw and read input through the shared
 * PuzzleState. Drawing uses the 3D device when hardware acceleration is on and a device exists,
 * otherwise the software rasterizer into the locked frame. Once the picture is whole, the grid
 * closes from spacing 128 to 96 and a countdown ends the puzzle.
 */
#include "scenes/puzzle.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "app/game.h"
#include "platform/device3d.h"
#include "render/software_raster.h"
#include "resources/hardware_texture.h"
#include "resources/material.h"

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_two_pi = 2 * k_pi;
// Spin in radians per pass, and also the width of the window in which turn snaps a tile onto a
// quarter.
constexpr float k_turning = 0.1f;
constexpr int32_t k_spacing = 128, k_solved_spacing = 96;
constexpr uint32_t k_white = 0xFFFFFFFFu;
constexpr uint32_t k_green = 0xFF00FF00u; // the selected tile
constexpr uint32_t k_red = 0xFFFF0000u;   // the tile under the cursor
// Tiles are 192 pixels square, the width of a cell's hit area in puzzle_cell_at.
constexpr float k_half_side = 96;

bool hardware(const Game& game) {
    return game.config.hardware_acceleration && game.display.device;
}

float random_unit(Game& game) {
    return static_cast<float>(random_next(game.random)) / 32767.0f;
}

// Piece k's picture: its row and column (1..3) as two digits.
void load_tile_picture(Game& game, int k) {
    // Example: k = 5 is row 2, column 3, so rc = 23 and the device path ends in 23.tga.
    const int rc = (k / 3 + 1) * 10 + k % 3 + 1;
    char path[40];
    const int entry = k_puzzle_first_texture + k;
    if (hardware(game)) {
        std::snprintf(path, sizeof path, "textures/puzzl/%d.tga", rc);
        load_texture_file(game.textures, game.display.device.get(), path, entry);
    } else {
        std::snprintf(path, sizeof path, "textures/puzzl/256/%d.bmp", rc);
        load_software_texture(game.materials, entry, path, 1);
    }
}

// A turning tile stops on the quarter turn it reaches.
void turn(PuzzleTile& t) {
    // Example: from 1.40 a spin of 0.1 gives 1.50, within 0.1 below π/2 (1.5708), so the tile
    // snaps to π/2 and stops.
    t.angle += t.spin;
    if (t.angle > k_two_pi) t.angle -= k_two_pi;
    for (const float quarter : {k_two_pi, k_pi / 2, k_pi, 3 * k_pi / 2}) {
        if (quarter - k_turning < t.angle && t.angle <= quarter) {
            // 2π is stored as 0, so puzzle_solved's exact comparisons meet only the four values
            // stored here.
            t.angle = quarter == k_two_pi ? 0 : quarter;
            t.spin = 0;
        }
    }
}

// The tile's square, turned about its cell's centre, as a four-corner strip.
std::array<TLVertex, 4> tile_quad(const PuzzleState& p, const PuzzleTile& t, uint32_t colour,
                                  bool fixed_point) {
    // With spacing 128, cell (0, 0) centres at (192, 112) and cell (1, 1) at the screen centre
    // (320, 240).
    const float cx = 320.0f + float(p.puzzle_spacing * (t.column - 1));
    const float cy = 240.0f + float(p.puzzle_spacing * (t.row - 1));
    const float c = std::cos(t.angle), s = std::sin(t.angle);
    // The software rasterizer takes texture coordinates in 0..65535; the device gets 0.01..0.99,
    // inset from the edges.
    const float low = fixed_point ? 0.0f : 0.01f, high = fixed_point ? 65535.0f : 0.99f;
    const float corners[4][4] = {{-k_half_side, -k_half_side, low, low},
                                 {-k_half_side, k_half_side, low, high},
                                 {k_half_side, -k_half_side, high, low},
                                 {k_half_side, k_half_side, high, high}};
    std::array<TLVertex, 4> q;
    for (size_t i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        q[i] = {cx + x * c - y * s, cy + x * s + y * c, 0, 0.5f, colour, 0xFF000000u,
                corners[i][2],      corners[i][3]};
    }
    return q;
}

void draw_tile_device(Game& game, int k, const std::array<TLVertex, 4>& q) {
    Device3D& d = *game.display.device;
    device_set_texture(d, 0, game.textures.texture_table[size_t(k_puzzle_first_texture + k)]);
    device_draw_primitive(d, Primitive::triangle_strip, k_fvf_textured, q.data(), 4);
}

void draw_tile_software(Game& game, int k, const std::array<TLVertex, 4>& q) {
    if (game.frame.locked_bits == nullptr) return;
    SoftwareRaster& r = *game.draw.raster;
    r.texture = &game.materials.materials[size_t(k_puzzle_first_texture + k)].soft_texture;
    std::array<ScreenVertex, 4> v;
    for (size_t i = 0; i < 4; ++i)
        v[i] = {q[i].x, q[i].y, q[i].z, q[i].rhw, q[i].diffuse, q[i].specular, q[i].u, q[i].v};
    const SoftwareTargets t{game.frame.locked_bits, game.frame.locked_pitch,
                            game.display.display_bpp, game.scene_buffers.scene_depth16,
                            game.scene_buffers.scene_picture_rgb32};
    draw_textured_strip_software(r, t, v);
}

void set_tile_states(Device3D& d, bool on) {
    // On: texels with alpha 0 are dropped, depth is ignored and both windings drawn. Off restores
    // alpha test off, depth on and clockwise culling.
    device_set_render_state(d, RenderState::alpha_test_enable, on ? 1 : 0);
    device_set_render_state(d, RenderState::z_enable, on ? 0 : 1);
    device_set_render_state(d, RenderState::cull_mode, on ? CULL_NONE : CULL_CW);
    if (!on) return;
    device_set_texture_stage_state(d, 0, StageState::alpha_op, TOP_SELECTARG1);
    device_set_texture_stage_state(d, 0, StageState::alpha_arg1, TA_TEXTURE);
    device_set_render_state(d, RenderState::alpha_ref, 1);
    device_set_render_state(d, RenderState::alpha_func, CMP_GREATEREQUAL);
}

// Tiles are found by current cell, not by index, because swaps move them; null when no tile holds
// the cell.
PuzzleTile* tile_at(PuzzleState& p, int32_t column, int32_t row) {
    for (PuzzleTile& t : p.puzzle_tiles)
        if (t.column == column && t.row == row) return &t;
    return nullptr;
}

void handle_input(Game& game, const std::array<int32_t, 2>& hovered) {
    PuzzleState& p = game.puzzle;
    const bool over_cell = hovered[0] != -1 && hovered[1] != -1;
    if ((game.input.mouse_buttons[1] & 0x80) && over_cell)
        if (PuzzleTile* t = tile_at(p, hovered[0], hovered[1])) t->spin = k_turning;
    // LeftKey latches a press: nothing happens while it is set, so a held button acts once.
    if (!(game.input.mouse_buttons[0] & 0x80) || game.frame.LeftKey) return;
    game.frame.LeftKey = 1;
    if (p.selected_column == -1) {
        if (!over_cell) return;
        if (PuzzleTile* t = tile_at(p, hovered[0], hovered[1])) t->colour = k_green;
        p.selected_column = hovered[0];
        p.selected_row = hovered[1];
        return;
    }
    // Second click: the two tiles trade cells and go white; clicking the selected cell again just
    // deselects it.
    if (!over_cell) return;
    PuzzleTile* selected = tile_at(p, p.selected_column, p.selected_row);
    PuzzleTile* there = tile_at(p, hovered[0], hovered[1]);
    if (there) {
        there->column = p.selected_column;
        there->row = p.selected_row;
        there->colour = k_white;
    }
    if (selected) {
        selected->column = hovered[0];
        selected->row = hovered[1];
        selected->colour = k_white;
    }
    p.selected_column = p.selected_row = -1;
}

} // namespace

// Hit areas are 192 wide on a 128 step, so neighbours overlap and the later n wins: x = 250 is in
// both 96..288 and 224..416 and gives column 1.
std::array<int32_t, 2> puzzle_cell_at(int x, int y) {
    std::array<int32_t, 2> cell{-1, -1};
    for (int n = 0; n < 3; ++n) {
        if (96 + 128 * n < x && x < 288 + 128 * n) cell[0] = n;
        if (16 + 128 * n < y && y < 208 + 128 * n) cell[1] = n;
    }
    if (cell[0] == -1 || cell[1] == -1) return {-1, -1};
    return cell;
}

bool puzzle_solved(const PuzzleState& p) {
    // Tile 0's angle picks the quarter the whole picture is turned by; every tile must match it.
    const float angle = p.puzzle_tiles[0].angle;
    int quarter = -1;
    for (int q = 0; q < 4; ++q)
        if (angle == q * k_pi / 2) quarter = q;
    if (quarter == -1) return false;
    for (int k = 0; k < k_puzzle_tiles; ++k) {
        const PuzzleTile& t = p.puzzle_tiles[size_t(k)];
        const int m = k / 3, j = k % 3;
        // Tile k's cell for each quarter, with m its picture row and j its column: upright it is
        // column j, row m; a quarter turn sends k = 1 to column 0, row 1.
        const int place[4][2] = {{j, m}, {m, 2 - j}, {2 - j, 2 - m}, {2 - m, j}};
        if (t.angle != angle || t.column != place[quarter][0] || t.row != place[quarter][1])
            return false;
    }
    return true;
}

void puzzle_setup(Game& game) {
    PuzzleState& p = game.puzzle;
    p.selected_column = p.selected_row = -1;
    p.puzzle_spacing = k_spacing;
    // Passes the closed picture stays up before puzzle_step returns true.
    p.puzzle_countdown = 128;
    for (int k = 0; k < k_puzzle_tiles; ++k) {
        PuzzleTile& t = p.puzzle_tiles[size_t(k)];
        t.angle = random_unit(game) * k_pi;
        t.spin = k_turning;
        // Upright, puzzle_solved wants column k % 3 and row k / 3; here those are swapped.
        t.column = k / 3; // the transposed layout
        t.row = k % 3;
        t.colour = k_white;
        load_tile_picture(game, k);
    }
}

bool puzzle_step(Game& game) {
    PuzzleState& p = game.puzzle;
    const auto hovered = puzzle_cell_at(game.input.mouse_x, game.input.mouse_y);
    const bool device = hardware(game);
    if (device) set_tile_states(*game.display.device, true);
    for (int k = 0; k < k_puzzle_tiles; ++k) {
        PuzzleTile& t = p.puzzle_tiles[size_t(k)];
        turn(t);
        const bool selected = t.column == p.selected_column && t.row == p.selected_row;
        const bool under_cursor = t.column == hovered[0] && t.row == hovered[1];
        // The hovered tile shows red unless it is the selected one, which keeps its green.
        const auto quad = tile_quad(p, t, under_cursor && !selected ? k_red : t.colour, !device);
        if (device)
            draw_tile_device(game, k, quad);
        else
            draw_tile_software(game, k, quad);
    }
    if (device) set_tile_states(*game.display.device, false);
    // Input is read only at full spacing, so once the grid starts closing no swap or turn can undo
    // the solution.
    if (p.puzzle_spacing == k_spacing) handle_input(game, hovered);
    if (puzzle_solved(p)) {
        // The right button held over the tile that made the picture whole has started it
        // turning again in this same pass; once input stops it would turn out of place and the
        // puzzle could never end. Nothing turns once the picture is whole.
        for (PuzzleTile& t : p.puzzle_tiles) t.spin = 0;
        // One pixel per pass: 32 passes from 128 to 96.
        if (p.puzzle_spacing >= k_solved_spacing + 1) --p.puzzle_spacing;
    }
    if (p.puzzle_spacing != k_solved_spacing) return false;
    // At spacing 96 each pass counts down from 128; the 128th returns true.
    return --p.puzzle_countdown == 0;
}
