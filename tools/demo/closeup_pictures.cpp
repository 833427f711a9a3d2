#include "tools/demo/closeup_pictures.h"

#include <cmath>

#include "resources/bmp.h"
#include "tools/demo/film_art.h"
#include "tools/demo/noise.h"
#include "tools/demo/painter.h"

namespace {

constexpr int k_letter_width = 360, k_letter_height = 270;

// Parchment: a warm sheet, mottled and darker towards its torn edges, with a fold across it.
Canvas parchment() {
    const int w = k_letter_width, h = k_letter_height;
    Canvas c(w, h, rgb8(24, 18, 12));
    c.fill(6, 6, w - 6, h - 6, rgb8(222, 200, 150), 0.02, 0.08, 3170);
    for (int y = 6; y < h - 6; ++y)
        for (int x = 6; x < w - 6; ++x) {
            const double edge = std::min({x - 6, y - 6, w - 7 - x, h - 7 - y});
            const double ragged = 3 * fbm2(x / 9.0, y / 9.0, 2, 3171);
            V3d& p = c.at(x, y);
            if (edge + ragged < 1)
                p = rgb8(24, 18, 12);
            else
                p = p * (0.72 + 0.28 * smooth_step(0, 22, edge + ragged));
        }
    c.shade(6, h / 2 - 2, w - 6, h / 2 + 2, 0.9, 1.0);
    return c;
}

// A stroke under the signature, and an ink blot.
void flourishes(Canvas& c) {
    const V3d ink = rgb8(70, 40, 22);
    c.line(200, 236, 300, 232, 1.6, ink, 0.8);
    c.ellipse(318, 64, 3, 2.5, ink, 1, 0.6);
}

} // namespace

void make_closeup_pictures(DemoOutput& out, const std::string& font_path) {
    Canvas c = parchment();
    flourishes(c);
    RgbPicture picture = c.picture();
    if (!font_path.empty()) {
        const V3d ink = rgb8(66, 38, 20);
        const char* lines[] = {"Brask,", "passe me voir", "à mon foyer,", "au-delà du gué."};
        int y = 34;
        for (const char* line : lines) {
            const TextMask m = text_mask(font_path, 30, line);
            draw_mask(picture, m, 40 + (y % 3) * 6, y, ink, 0.92);
            y += 42;
        }
        const TextMask sign = text_mask(font_path, 24, "L'ermite");
        draw_mask(picture, sign, 210, 200, ink, 0.92);
    }
    out.add("gfx/scr_031/letter.bmp", encode_bmp24(picture));
}
