/*
 * Paints two close-up pictures on canvases and writes each as a 24-bit BMP: a letter on torn
 * parchment and a map with trees, a brook, a hut and a road. For each, the canvas is painted first
 * and then turned into a picture, and any text masks from the font are drawn onto that picture,
 * not onto the canvas. The letter is only lettered when a font path is given; the map's title is
 * drawn only when its mask has a width.
 */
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
            // Distance in pixels from the nearest side of the sheet, which starts 6 pixels in: at
            // x = 6 it is 0.
            const double edge = std::min({x - 6, y - 6, w - 7 - x, h - 7 - y});
            // Noise moves that distance so the torn border wanders instead of running straight.
            const double ragged = 3 * fbm2(x / 9.0, y / 9.0, 2, 3171);
            V3d& p = c.at(x, y);
            // Pixels the noisy edge pushes below 1 take the background colour; the rest are
            // darkened to 0.72 at the edge and brighten to full over the first 22 pixels inward.
            if (edge + ragged < 1)
                p = rgb8(24, 18, 12);
            else
                p = p * (0.72 + 0.28 * smooth_step(0, 22, edge + ragged));
        }
    // A band four pixels high across the middle of the sheet is shaded as the fold.
    c.shade(6, h / 2 - 2, w - 6, h / 2 + 2, 0.9, 1.0);
    return c;
}

// A stroke under the signature, and an ink blot.
void flourishes(Canvas& c) {
    const V3d ink = rgb8(70, 40, 22);
    c.line(200, 236, 300, 232, 1.6, ink, 0.8);
    c.ellipse(318, 64, 3, 2.5, ink, 1, 0.6);
}

// The hermit's map of the old road: parchment, the wood, the hut, the brook and the road out.
std::vector<uint8_t> map_picture(const std::string& font) {
    constexpr int w = 400, h = 300;
    Canvas c(w, h, rgb8(214, 190, 140));
    c.fill(0, 0, w, h, rgb8(214, 190, 140), 0.03, 0.08, 1901);
    c.shade(0, 0, w, h, 0.92, 1.05);
    const V3d ink = rgb8(70, 44, 26), tree = rgb8(70, 96, 48), water = rgb8(60, 104, 150);
    for (int k = 0; k < 40; ++k) {
        // The fmod steps scatter the 40 trees over x 30..280 and y 40..230; for example k = 3
        // gives x = 30 + 291 mod 250 = 71 and y = 40 + 159 = 199.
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
    // The road's last segment ends near x 369, y 102, so these two red strokes cross just past the
    // road's end.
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
            // Lines sit 42 pixels apart from y = 34; 34, 76, 118 and 160 each leave 1 when divided
            // by 3, so every line starts at x = 46.
            draw_mask(picture, m, 40 + (y % 3) * 6, y, ink, 0.92);
            y += 42;
        }
        const TextMask sign = text_mask(font_path, 24, "L'ermite");
        draw_mask(picture, sign, 210, 200, ink, 0.92);
    }
    out.add("gfx/scr_031/letter.bmp", encode_bmp24(picture));
    out.add("gfx/scr_019/map.bmp", map_picture(font_path));
}
