#include "tools/demo/story_pictures.h"

#include <cmath>

#include "resources/bmp.h"
#include "tools/demo/film_art.h"
#include "tools/demo/painter.h"

namespace {

// A tool picture: the tool large (92x88) above its 64x64 icon, on black, which the game keys out.
constexpr int k_tool_width = 92, k_tool_large = 88, k_tool_icon = 64;

// Draws a tool into a square of `size` pixels at (x0, y0), in units of that square (0..1).
using ToolPainter = void (*)(Canvas&, double x0, double y0, double size);

void jug_of_water(Canvas& c, double x0, double y0, double size) {
    auto at = [&](double u, double v) { return std::pair{x0 + u * size, y0 + v * size}; };
    const V3d clay = rgb8(168, 104, 62), dark = rgb8(104, 60, 36), water = rgb8(80, 140, 200);
    auto [bx, by] = at(0.5, 0.62);
    c.ellipse(bx, by, 0.3 * size, 0.3 * size, clay, 1.2);
    c.ellipse(bx - 0.08 * size, by - 0.08 * size, 0.12 * size, 0.14 * size, rgb8(200, 140, 92),
              size * 0.08, 0.6);
    auto [nx, ny] = at(0.5, 0.26);
    c.fill(static_cast<int>(nx - 0.12 * size), static_cast<int>(ny),
           static_cast<int>(nx + 0.12 * size), static_cast<int>(by - 0.2 * size), clay);
    c.ellipse(nx, ny, 0.16 * size, 0.06 * size, dark, 1);
    c.ellipse(nx, ny + 0.01 * size, 0.12 * size, 0.04 * size, water, 1);
    auto [hx, hy] = at(0.78, 0.45);
    c.line(hx, hy - 0.14 * size, hx + 0.06 * size, hy + 0.02 * size, 0.05 * size, dark);
    c.line(hx + 0.06 * size, hy + 0.02 * size, hx - 0.02 * size, hy + 0.14 * size, 0.05 * size,
           dark);
    // Drops running down the side: the jug is full to the brim.
    c.ellipse(nx + 0.1 * size, ny + 0.12 * size, 0.02 * size, 0.035 * size, water, 1, 0.9);
    c.ellipse(nx + 0.16 * size, by - 0.05 * size, 0.02 * size, 0.035 * size, water, 1, 0.8);
}

void firewood(Canvas& c, double x0, double y0, double size) {
    const V3d bark = rgb8(92, 66, 44), wood = rgb8(206, 170, 118), ring = rgb8(150, 110, 70);
    const double ys[] = {0.68, 0.52, 0.60, 0.36};
    const double xs[] = {0.34, 0.44, 0.62, 0.5};
    for (int k = 0; k < 4; ++k) {
        const double cy = y0 + ys[k] * size, cx = x0 + xs[k] * size;
        const double half = 0.3 * size, r = 0.09 * size;
        c.line(cx - half, cy + 0.06 * size, cx + half * 0.6, cy - 0.06 * size, 2 * r, bark);
        c.ellipse(cx + half * 0.6, cy - 0.06 * size, r * 0.8, r, wood, 1);
        c.ellipse(cx + half * 0.6, cy - 0.06 * size, r * 0.4, r * 0.5, ring, 1, 0.7);
    }
}

std::vector<uint8_t> tool_picture(ToolPainter paint) {
    Canvas c(k_tool_width, k_tool_large + k_tool_icon);
    paint(c, 2, 0, k_tool_large - 2);
    paint(c, 1, k_tool_large + 1, k_tool_icon - 2);
    RgbPicture p = c.picture();
    // Black is transparent: whatever the painter left near black is lifted off it.
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        if (p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2] > 0 && p.rgb[i] < 2 && p.rgb[i + 1] < 2 &&
            p.rgb[i + 2] < 2)
            p.rgb[i] = 2;
    return encode_bmp24(p);
}

// The hermit's map of the old road: parchment, the wood, the hut, the brook and the road out.
std::vector<uint8_t> map_picture(const std::string& font) {
    constexpr int w = 400, h = 300;
    Canvas c(w, h, rgb8(214, 190, 140));
    c.fill(0, 0, w, h, rgb8(214, 190, 140), 0.03, 0.08, 1901);
    c.shade(0, 0, w, h, 0.92, 1.05);
    const V3d ink = rgb8(70, 44, 26), tree = rgb8(70, 96, 48), water = rgb8(60, 104, 150);
    for (int k = 0; k < 40; ++k) {
        const double x = 30 + std::fmod(k * 97.0, 250.0), y = 40 + std::fmod(k * 53.0, 190.0);
        c.ellipse(x, y, 9, 9, tree, 1.5, 0.8);
        c.line(x, y + 6, x, y + 13, 2, ink, 0.8);
    }
    // The brook, the hut, and the road from the hut's door out of the wood to the right.
    for (int k = 0; k < 12; ++k)
        c.line(40 + k * 14, 250 - k * 10 + 6 * std::sin(k), 54 + k * 14,
               240 - k * 10 + 6 * std::sin(k + 1), 4, water);
    c.fill(150, 120, 186, 146, rgb8(150, 100, 60));
    c.line(146, 122, 168, 104, 4, ink);
    c.line(168, 104, 190, 122, 4, ink);
    for (int k = 0; k < 10; ++k) {
        const double x = 186 + k * 19;
        c.line(x, 140 - k * 4, x + 12, 140 - (k + 0.6) * 4, 3, ink);
    }
    c.line(372, 96, 384, 104, 3, rgb8(160, 30, 24));
    c.line(372, 104, 384, 96, 3, rgb8(160, 30, 24));
    RgbPicture p = c.picture();
    const TextMask title = text_mask(font, 26, "La vieille route");
    if (title.width > 0) draw_mask_centred(p, title, w / 2, 12, ink, 0.9);
    // A border of ink.
    for (int x = 0; x < w; ++x)
        for (int y : {2, 3, h - 4, h - 3})
            for (int ch = 0; ch < 3; ++ch) p.rgb[(size_t(y) * w + x) * 3 + ch] = 70;
    return encode_bmp24(p);
}

} // namespace

void make_story_pictures(DemoOutput& out, const std::string& font) {
    out.add("gfx/tools/tool039.bmp", tool_picture(jug_of_water));
    out.add("gfx/tools/tool043.bmp", tool_picture(firewood));
    out.add("gfx/scr_019/map.bmp", map_picture(font));
}
