#include "tools/demo/tool_pictures.h"

#include <cmath>

#include "resources/bmp.h"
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

} // namespace

void make_crafted_tool_pictures(DemoOutput& out) {
    out.add("gfx/tools/tool039.bmp", tool_picture(jug_of_water));
    out.add("gfx/tools/tool043.bmp", tool_picture(firewood));
}
