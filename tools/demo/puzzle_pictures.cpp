#include "tools/demo/puzzle_pictures.h"

#include <algorithm>
#include <string>

#include "resources/targa_writer.h"

namespace {

constexpr int k_side = 3 * k_puzzle_piece;
constexpr int k_border = (k_puzzle_texture - k_puzzle_piece) / 2;

int distance_sq(const uint8_t* a, const uint8_t* b) {
    const int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return dr * dr + dg * dg + db * db;
}

// The software path leaves black texels out: the border gets a palette entry of pure black, and
// piece pixels that the quantizer gave that entry move to the nearest other colour.
Bmp8Picture with_black_border(const RgbPicture& tile, const std::vector<uint8_t>& alpha) {
    Bmp8Picture p = quantize(tile);
    const uint8_t black[3] = {0, 0, 0};
    int b = 0;
    for (int i = 1; i < 256; ++i)
        if (distance_sq(p.palette[i], black) < distance_sq(p.palette[b], black)) b = i;
    std::fill(p.palette[b], p.palette[b] + 3, uint8_t(0));
    for (size_t i = 0; i < p.indices.size(); ++i) {
        if (alpha[i] == 0) {
            p.indices[i] = uint8_t(b);
            continue;
        }
        if (p.indices[i] != b) continue;
        const uint8_t* c = tile.rgb.data() + i * 3;
        int best = b == 0 ? 1 : 0;
        for (int k = 0; k < 256; ++k)
            if (k != b && distance_sq(p.palette[k], c) < distance_sq(p.palette[best], c)) best = k;
        p.indices[i] = uint8_t(best);
    }
    return p;
}

} // namespace

Canvas puzzle_picture() {
    // A hut under a low sun beside a tall pine, a path and a pond: nothing in it reads the same
    // turned or mirrored, so every wrong tile shows.
    Canvas c(k_side, k_side, rgb8(120, 170, 220));
    c.shade(0, 0, k_side, 240, 0.8, 1.15);
    c.ellipse(300, 70, 34, 34, rgb8(250, 214, 120), 3);
    c.ellipse(300, 70, 52, 52, rgb8(250, 230, 170), 12, 0.35);
    c.ellipse(90, 300, 260, 120, rgb8(86, 130, 60), 6);
    c.ellipse(330, 320, 200, 110, rgb8(70, 116, 52), 6);
    c.fill(0, 300, k_side, k_side, rgb8(96, 140, 64), 0.05, 0.2, 1701);
    c.line(150, k_side, 200, 250, 26, rgb8(170, 140, 96));
    c.ellipse(300, 330, 60, 22, rgb8(60, 100, 150), 2);
    // The hut.
    c.fill(150, 170, 260, 250, rgb8(150, 104, 64), 0.06, 0.2, 1702);
    for (int k = 0; k < 9; ++k)
        c.line(120 + k * 2, 175 - k * 6, 290 - k * 2, 175 - k * 6, 8, rgb8(190, 160, 80));
    c.fill(190, 200, 220, 250, rgb8(70, 44, 28));
    c.fill(235, 190, 252, 210, rgb8(240, 210, 120));
    // The pine at the left.
    c.fill(58, 200, 70, 300, rgb8(90, 60, 40));
    for (int k = 0; k < 5; ++k) {
        const double y = 60 + k * 32, w = 20 + k * 12;
        c.ellipse(64, y + 20, w, 26, rgb8(36, 86 + 6 * k, 44), 3);
    }
    c.ellipse(330, 250, 18, 12, rgb8(200, 70, 60), 2); // a red bush by the pond
    return c;
}

void make_puzzle_tiles(DemoOutput& out) {
    const Canvas whole = puzzle_picture();
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            Canvas tile(k_puzzle_texture, k_puzzle_texture);
            std::vector<uint8_t> alpha(size_t(k_puzzle_texture) * k_puzzle_texture, 0);
            for (int y = 0; y < k_puzzle_piece; ++y)
                for (int x = 0; x < k_puzzle_piece; ++x) {
                    V3d v = whole.at(col * k_puzzle_piece + x, r * k_puzzle_piece + y);
                    // Never black: that is the software path's transparent colour.
                    for (double* ch : {&v.x, &v.y, &v.z}) *ch = std::max(*ch, 0.06);
                    tile.at(k_border + x, k_border + y) = v;
                    alpha[size_t(k_border + y) * k_puzzle_texture + size_t(k_border + x)] = 255;
                }
            const RgbPicture picture = tile.picture();
            const std::string name = std::to_string(r + 1) + std::to_string(col + 1);
            out.add("textures/puzzl/" + name + ".tga", encode_targa(picture, &alpha, {}));
            out.add("textures/puzzl/256/" + name + ".bmp",
                    encode_bmp8(with_black_border(picture, alpha)));
        }
}
