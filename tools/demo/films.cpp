/*
 * Builds each of the demo's films as a length, a frame rate, a per-frame paint callback and a
 * sound callback, then encodes the chosen ones into the output. make_films first fills a Context
 * with the two heroes and one FilmStage per staged scene (3, 4, 6 and 84). films() then calls one
 * builder per film; each builder prepares its still pictures, text masks and hero walks once and
 * captures them in its lambdas. encode() runs the sound callback over a FilmSound of the film's
 * length and hands the paint callback to write_film, which asks for each frame by number. Staged
 * films place heroes with Walk, which turns a frame number into a position, heading and animation
 * frame.
 */
#include "tools/demo/films.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "render/actor.h"
#include "tools/common/film_writer.h"
#include "tools/demo/film_sound.h"
#include "tools/demo/painter.h"

namespace {

// Title and painted films run at 25 frames a second, films traced in a scene at 15; every time in
// a film is derived from its frame number through these rates.
constexpr int k_title_rate = 25, k_staged_rate = 15;
// Updates of a walking hero per frame of a staged film: about the game's own pace.
constexpr int k_updates_per_frame = 2;

// Shared colours: gold for titles and headings, deep gold as the second colour passed with gold
// titles, ivory for plain lines.
const V3d k_gold{0.98, 0.80, 0.38}, k_deep_gold{0.70, 0.42, 0.12}, k_ivory{0.96, 0.94, 0.88};

// One film as encode() needs it: paint fills the picture for frame n, and sound adds the whole
// soundtrack to a FilmSound built for `seconds`.
struct Film {
    std::string path;
    double seconds = 0;
    // Films staged in the scenes run at 15 frames a second, as cut-scenes of the time often
    // did: tracing the heroes is most of the cost of the demo's data. The others run at 25.
    int rate = 25;
    std::function<void(int n, RgbPicture& p)> paint;
    std::function<void(FilmSound& s)> sound;
};

// Time of frame n, e.g. frame 30 at 15 a second is 2.0 s.
double seconds_of(int n, int rate) {
    return double(n) / rate;
}

// Black at the start and the end of a film, over `in` and `out` seconds.
double fade_level(double t, double seconds, double in, double out) {
    // The lower of a rise over the first `in` seconds and a fall over the last `out` seconds; a
    // zero length turns that side off (level 1).
    return std::min(in > 0 ? smooth_step(0, in, t) : 1.0,
                    out > 0 ? smooth_step(seconds, seconds - out, t) : 1.0);
}

// A hero who walks from one floor point to another, starting at a frame of a staged film,
// and then stands turned towards `final_heading`.
struct Walk {
    // Shared with the Context, which outlives the film's callbacks.
    const FilmHero* hero = nullptr;
    V3d from, to;
    int start = 0;
    double final_heading = 0;

    // Updates needed to cover the floor distance (x and z only) at walking speed, rounded and at
    // least 1 so the divisions in at() and steps() never divide by zero.
    int walk_updates() const {
        const double d = std::hypot(to.x - from.x, to.z - from.z);
        return std::max(1, int(std::lround(d / k_walk_speed)));
    }
    // Heading of the straight line from `from` to `to`; at() turns from this towards final_heading
    // once the walk ends.
    double heading() const { return heading_facing(float(to.x - from.x), float(to.z - from.z)); }

    // Two updates per film frame; frames before `start` clamp to update 0, so the hero waits at
    // `from` in the first walking frame.
    FilmActor at(int n) const {
        FilmActor a;
        a.hero = hero;
        // Example: start 6, frame 10 gives u = 8; with 40 walking updates the hero is a fifth of
        // the way along.
        const int u = std::max(0, n - start) * k_updates_per_frame, walking = walk_updates();
        if (u < walking) {
            a.position = lerp(from, to, double(u) / walking);
            a.heading = heading();
            a.frame = hero->walking(u);
            return a;
        }
        // After the walk the resting animation counts from 0 at arrival.
        a.position = to;
        a.frame = hero->resting(u - walking);
        // Turn the short way round to the final heading over half a second.
        double d = std::fmod(final_heading - heading(), 2 * k_pi);
        if (d > k_pi) d -= 2 * k_pi;
        if (d < -k_pi) d += 2 * k_pi;
        // 15 updates are 7.5 frames, half a second at 15 a second.
        a.heading = heading() + d * smooth_step(0, 15, u - walking);
        return a;
    }

    // Footsteps while walking, panned by where on the screen the hero is.
    void steps(FilmSound& s, const FilmStage& stage, double gain) const {
        // A step sound every 15 updates, the first 6 updates in; walks shorter than 7 updates make
        // no sound.
        for (int u = 6; u < walk_updates(); u += 15) {
            const V3d p = lerp(from, to, double(u) / walk_updates());
            // The screen is 640 wide, so pan runs from -1 at the left edge through 0 at the centre
            // to 1 at the right.
            const double pan = (stage.view().screen(p).x - 320) / 320;
            // Updates back to film frames, then to seconds: start 6, u = 6 gives frame 9, 0.6 s.
            s.step((start + double(u) / k_updates_per_frame) / k_staged_rate, gain, pan);
        }
    }
};

// The heading that turns a hero to face the scene's camera.
double facing_camera(const FilmStage& stage) {
    // The camera looks along axis_z; turning the hero towards the opposite direction faces him
    // into the lens.
    const V3d forward = stage.view().trace.axis_z;
    return heading_facing(float(-forward.x), float(-forward.z));
}

// State shared by every film builder; films(c) must run after make_films has filled `stages`,
// because the builders read their stage at once.
struct Context {
    const DemoOutput& out;
    const FilmSources& sources;
    FilmHero tovi, brask;
    std::map<int, FilmStage> stages;

    // at() throws for a scene that make_films did not add; the builders only ask for 3, 4, 6 and
    // 84.
    const FilmStage& stage(int scene) const { return stages.at(scene); }
    TextMask text(int line_height, const std::string& t) const {
        return text_mask(sources.font, line_height, t);
    }
};

// Title card: a glow, the engine's name, a glint along it, then a tagline, on a night gradient
// painted once.
Film intro(const Context& c) {
    const double seconds = 6.0;
    Film f{"avis/intro.bik", seconds, k_title_rate, {}, {}};
    const TextMask title = c.text(120, "VANTOR");
    const TextMask tagline = c.text(30, "une aventure");
    RgbPicture night{640, 480, std::vector<uint8_t>(640 * 480 * 3)};
    fill_gradient(night, {0.02, 0.03, 0.08}, {0.06, 0.04, 0.10}, 11);
    // The lambda copies the prepared pictures and masks; each frame starts again from the copied
    // background.
    f.paint = [=](int n, RgbPicture& p) {
        const double t = seconds_of(n, k_title_rate);
        p = night;
        add_glow(p, 320, 215, 330, {0.30, 0.20, 0.08}, smooth_step(0.3, 3.0, t) * 0.9);
        draw_mask_centred(p, title, 320, 150, k_gold, smooth_step(1.0, 3.0, t), &k_deep_gold);
        // A glint running along the letters once they stand.
        if (t > 2.6 && t < 4.0)
            add_glow(p, 150 + (t - 2.6) * 250, 215, 40, {1, 0.95, 0.8},
                     0.7 * std::sin(k_pi * (t - 2.6) / 1.4));
        draw_mask_centred(p, tagline, 320, 300, k_ivory, smooth_step(3.0, 4.0, t) * 0.85);
        fade(p, fade_level(t, seconds, 0.4, 0.8));
    };
    f.sound = [](FilmSound& s) {
        s.drone(0, 3.0, 45, 0.35);
        s.whoosh(0.8, 2.2, 0.25);
        s.bell(3.0, 57, 0.35);
        s.chime(3.0, 81, 0.2);
    };
    return f;
}

Film studio_logo(const Context& c) {
    const double seconds = 5.0;
    Film f{"avis/velmor.bik", seconds, k_title_rate, {}, {}};
    const TextMask name = c.text(56, "VELMOR");
    const TextMask studio = c.text(22, "studio");
    f.paint = [=](int n, RgbPicture& p) {
        const double t = seconds_of(n, k_title_rate);
        // Each frame is drawn from scratch, since the ring and the strokes grow with t.
        Canvas canvas(640, 480, {0.03, 0.04, 0.06});
        const double ring = 95 * smooth_step(0, 1.0, t);
        // A gold ring with a ring of background colour 7 px inside it; skipped while the radius is
        // under a pixel.
        if (ring > 1) {
            canvas.ellipse(320, 190, ring, ring, k_gold, 1.5);
            canvas.ellipse(320, 190, ring - 7, ring - 7, {0.03, 0.04, 0.06}, 1.5);
        }
        // Two peaks drawn stroke by stroke into a V.
        const double draw = smooth_step(0.6, 1.6, t);
        const double pts[][2] = {{262, 160}, {290, 135}, {320, 230}, {350, 135}, {378, 160}};
        for (int k = 0; k < 4; ++k) {
            // Each of the four strokes takes a quarter of `draw`; e.g. draw 0.6 gives parts 1, 1,
            // 0.4, and the fourth is below 0, so the loop stops there, as every later stroke would
            // be empty too.
            const double part = std::clamp(draw * 4 - k, 0.0, 1.0);
            if (part <= 0) break;
            const double x1 = pts[k][0] + (pts[k + 1][0] - pts[k][0]) * part;
            const double y1 = pts[k][1] + (pts[k + 1][1] - pts[k][1]) * part;
            canvas.line(pts[k][0], pts[k][1], x1, y1, 8, k_gold);
        }
        p = canvas.picture();
        draw_mask_centred(p, name, 320, 305, k_ivory, smooth_step(1.4, 2.2, t));
        draw_mask_centred(p, studio, 320, 370, k_gold, smooth_step(1.8, 2.6, t) * 0.8);
        if (t > 2.2 && t < 3.4)
            add_glow(p, 200 + (t - 2.2) * 200, 190, 70, {1, 0.9, 0.7},
                     0.5 * std::sin(k_pi * (t - 2.2) / 1.2));
        fade(p, fade_level(t, seconds, 0.2, 0.8));
    };
    f.sound = [](FilmSound& s) {
        s.drone(0.2, 1.2, 40, 0.2);
        s.bell(1.0, 64, 0.5, -0.2);
        s.bell(1.06, 71, 0.3, 0.3);
        s.chime(2.3, 88, 0.12);
    };
    return f;
}

// The heroes meet in the clearing; the title comes up over them.
Film title_film(const Context& c) {
    const double seconds = 8.0;
    Film f{"avis/start.bik", seconds, k_staged_rate, {}, {}};
    // Without a ready stage the walks stay empty and the stage is drawn with no actors; stage.draw
    // is given an empty list.
    const FilmStage& stage = c.stage(4);
    const TextMask title = c.text(96, "VANTOR");
    std::vector<Walk> walks;
    if (stage.ready()) {
        const double face = facing_camera(stage);
        // Tovi sets off at frame 6 and Brask at frame 11; both end facing the camera.
        walks.push_back({&c.tovi, stage.floor_at(40, 250), stage.floor_at(255, 320), 6, face});
        walks.push_back({&c.brask, stage.floor_at(590, 455), stage.floor_at(375, 330), 11, face});
    }
    // The stage is captured by reference: it lives in the Context's map, which outlives encoding.
    f.paint = [=, &stage](int n, RgbPicture& p) {
        const double t = seconds_of(n, k_staged_rate);
        std::vector<FilmActor> actors;
        for (const Walk& w : walks) actors.push_back(w.at(n));
        stage.draw(actors, p);
        draw_mask_centred(p, title, 320, 30, k_gold, smooth_step(5.5, 6.7, t), &k_deep_gold);
        fade(p, fade_level(t, seconds, 1.0, 0.9));
    };
    f.sound = [=, &c, &stage](FilmSound& s) {
        s.music(c.out, 0, 0.55, 1.0, 1.0);
        for (const Walk& w : walks) w.steps(s, stage, 0.25);
        s.chime(5.6, 76, 0.18);
    };
    return f;
}

Film credits(const Context& c) {
    const double seconds = 16.0;
    Film f{"avis/credits.bik", seconds, k_title_rate, {}, {}};
    struct Line {
        TextMask mask;
        bool heading;
        int gap; // pixels below the line
    };
    // Each credit line: its mask, whether it is a heading (gold) and the space below it.
    std::vector<Line> lines;
    const auto add = [&](int size, const std::string& text, bool heading, int gap) {
        lines.push_back({c.text(size, text), heading, gap});
    };
    add(72, "VANTOR", true, 50);
    add(24, "Moteur", true, 6);
    add(30, "l'équipe de Vantor", false, 40);
    add(24, "Décors et personnages", true, 6);
    add(30, "rendus par le traceur de la démo", false, 40);
    add(24, "Musique et bruitages", true, 6);
    add(30, "synthétisés pour la démo", false, 40);
    add(24, "Voix", true, 6);
    add(30, "espeak-ng", false, 40);
    add(24, "Police", true, 6);
    add(30, "DejaVu Sans", false, 40);
    add(24, "Films", true, 6);
    add(30, "FFmpeg", false, 80);
    add(36, "Merci d'avoir joué !", true, 0);
    int total = 0;
    // Height of the whole column, used so the scroll ends at a fixed place whatever the lines.
    for (const Line& l : lines) total += l.mask.height + l.gap;
    RgbPicture night{640, 480, std::vector<uint8_t>(640 * 480 * 3)};
    fill_gradient(night, {0.01, 0.01, 0.03}, {0.04, 0.03, 0.07}, 23);
    f.paint = [=](int n, RgbPicture& p) {
        const double t = seconds_of(n, k_title_rate);
        p = night;
        // From below the screen until the last line rests in the middle.
        const double travel = smooth_step(0.5, 14.5, t);
        // y starts at 480 (just below the screen) and, at travel 1, at 240 - total, so the
        // column's end lands at y = 240.
        int y = int(std::lround(480 + (240 - 480 - total) * travel));
        for (const Line& l : lines) {
            // Lines fade out within 60 px of the top and in the bottom 80 px of the screen.
            const double edge = std::min(smooth_step(0, 60, y), smooth_step(480, 400, y));
            // Only lines whose y is between -height and 480 are drawn.
            if (y > -l.mask.height && y < 480)
                draw_mask_centred(p, l.mask, 320, y, l.heading ? k_gold : k_ivory, edge);
            y += l.mask.height + l.gap;
        }
        fade(p, fade_level(t, seconds, 0.5, 1.0));
    };
    f.sound = [&c](FilmSound& s) { s.music(c.out, 11, 0.6, 1.0, 1.5); };
    return f;
}

// A hero's story begins: he walks into his scene and a caption names the story.
Film story_opening(const Context& c, const std::string& path, int scene, const FilmHero& hero,
                   int from_x, int from_y, int to_x, int to_y, const std::string& caption,
                   double seconds, const V3d& tint) {
    // The walk starts three frames in; the caption fades in over the second second and out over
    // the second before the last 1.5 s.
    Film f{path, seconds, k_staged_rate, {}, {}};
    const FilmStage& stage = c.stage(scene);
    const TextMask words = c.text(34, caption);
    std::vector<Walk> walks;
    if (stage.ready())
        walks.push_back({&hero, stage.floor_at(from_x, from_y), stage.floor_at(to_x, to_y), 3,
                         facing_camera(stage)});
    f.paint = [=, &stage](int n, RgbPicture& p) {
        const double t = seconds_of(n, k_staged_rate);
        std::vector<FilmActor> actors;
        for (const Walk& w : walks) actors.push_back(w.at(n));
        stage.draw(actors, p);
        // Tints the traced picture towards the story's colour (white for daylight).
        grade(p, tint, 0.15);
        const double shown =
            std::min(smooth_step(1.0, 2.0, t), smooth_step(seconds - 1.5, seconds - 2.5, t));
        // Black copy 2 px right and down as the lettering's shadow, then the ivory words on top.
        draw_mask_centred(p, words, 322, 412, {0, 0, 0}, shown * 0.7);
        draw_mask_centred(p, words, 320, 410, k_ivory, shown);
        fade(p, fade_level(t, seconds, 1.0, 1.0));
    };
    f.sound = [=, &c, &stage](FilmSound& s) {
        s.music(c.out, 0, 0.4, 1.5, 1.0);
        for (const Walk& w : walks) w.steps(s, stage, 0.3);
        s.bell(1.0, 62, 0.2);
    };
    return f;
}

// Both heroes together at the end of the road.
Film ending(const Context& c) {
    const double seconds = 8.0;
    Film f{"avis/end.bik", seconds, k_staged_rate, {}, {}};
    const FilmStage& stage = c.stage(6);
    const TextMask fin = c.text(110, "Fin");
    const TextMask thanks = c.text(28, "Merci d'avoir joué");
    std::vector<Walk> walks;
    if (stage.ready()) {
        const double face = facing_camera(stage);
        // Tovi starts at once, Brask seven frames later, so they arrive at different times.
        walks.push_back({&c.tovi, stage.floor_at(60, 440), stage.floor_at(270, 330), 0, face});
        walks.push_back({&c.brask, stage.floor_at(600, 450), stage.floor_at(370, 335), 7, face});
    }
    f.paint = [=, &stage](int n, RgbPicture& p) {
        const double t = seconds_of(n, k_staged_rate);
        std::vector<FilmActor> actors;
        for (const Walk& w : walks) actors.push_back(w.at(n));
        stage.draw(actors, p);
        grade(p, {1.05, 0.85, 0.7}, 0.1);
        // Same shadow-under-lettering pattern as caption(), with larger offsets for the large
        // word.
        draw_mask_centred(p, fin, 324, 334, {0, 0, 0}, smooth_step(3.5, 4.8, t) * 0.6);
        draw_mask_centred(p, fin, 320, 330, k_gold, smooth_step(3.5, 4.8, t), &k_deep_gold);
        draw_mask_centred(p, thanks, 322, 442, {0, 0, 0}, smooth_step(4.8, 5.6, t) * 0.7);
        draw_mask_centred(p, thanks, 320, 440, k_ivory, smooth_step(4.8, 5.6, t));
        fade(p, fade_level(t, seconds, 1.0, 1.5));
    };
    f.sound = [=, &c, &stage](FilmSound& s) {
        s.music(c.out, 11, 0.5, 1.0, 2.0);
        for (const Walk& w : walks) w.steps(s, stage, 0.25);
        s.bell(3.5, 57, 0.35);
        s.bell(3.55, 64, 0.25, 0.3);
    };
    return f;
}

// A four-sided shape, filled row by row between its left and right edges.
void fill_trapezoid(Canvas& canvas, double top, double bottom, double top_left, double top_right,
                    double bottom_left, double bottom_right, const V3d& colour) {
    // Rows from int(top) up to but not including int(bottom); the left and right edges are
    // interpolated per row.
    for (int y = int(top); y < int(bottom); ++y) {
        // max(1, ...) keeps a shape with top = bottom from dividing by zero.
        const double t = (y - top) / std::max(1.0, bottom - top);
        canvas.fill(int(std::lround(top_left + (bottom_left - top_left) * t)), y,
                    int(std::lround(top_right + (bottom_right - top_right) * t)), y + 1, colour);
    }
}

// A line of lettering with a dark shadow under it.
void caption(RgbPicture& p, const TextMask& words, int y, double alpha) {
    // A black copy 2 px lower and right at 70% strength gives the shadow.
    draw_mask_centred(p, words, 322, y + 2, {0, 0, 0}, alpha * 0.7);
    draw_mask_centred(p, words, 320, y, k_ivory, alpha);
}

// The picture stone made whole: it glows, and its picture shows the old road leading away
// between the fields at dusk.
Film stone(const Context& c) {
    const double seconds = 5.0;
    Film f{"avis/stone.bik", seconds, k_title_rate, {}, {}};
    const TextMask words = c.text(34, "La vieille route");
    // The road as the stone shows it, drawn once.
    Canvas view(640, 480, {0, 0, 0});
    // Sky rows 120..249 shade from blue to orange dusk over 130 rows, between x = 200 and 440.
    for (int y = 120; y < 250; ++y) {
        const double t = (y - 120) / 130.0;
        view.fill(200, y, 440, y + 1, lerp(V3d{0.25, 0.28, 0.52}, V3d{0.98, 0.66, 0.42}, t));
    }
    fill_trapezoid(view, 250, 360, 200, 440, 200, 440, {0.55, 0.48, 0.22});
    // The road is 4 px wide at the horizon (318..322) and 80 px at the bottom (250..330), so it
    // narrows into the distance.
    fill_trapezoid(view, 250, 360, 318, 322, 250, 330, {0.45, 0.36, 0.26});
    view.ellipse(392, 238, 8, 14, {0.25, 0.3, 0.14});
    view.ellipse(240, 244, 12, 8, {0.2, 0.26, 0.12});
    const RgbPicture road = view.picture();
    f.paint = [=](int n, RgbPicture& p) {
        const double t = seconds_of(n, k_title_rate);
        Canvas canvas(640, 480, {0.03, 0.05, 0.04});
        canvas.ellipse(320, 250, 190, 200, {0.36, 0.35, 0.32}, 4);
        canvas.ellipse(320, 250, 170, 180, {0.30, 0.29, 0.27}, 6);
        p = canvas.picture();
        // The picture comes up out of the stone's face.
        const double shown = smooth_step(1.0, 2.6, t);
        // Cross-fades the stone's face into the road picture inside the rectangle x 200..439, y
        // 120..359.
        for (int y = 120; y < 360; ++y)
            for (int x = 200; x < 440; ++x) {
                // Index into a 640-wide, 3-byte-per-pixel picture; both p and road are 640 by 480.
                const size_t i = (size_t(y) * 640 + size_t(x)) * 3;
                for (int k = 0; k < 3; ++k)
                    p.rgb[i + size_t(k)] = uint8_t(std::lround(p.rgb[i + size_t(k)] * (1 - shown) +
                                                               road.rgb[i + size_t(k)] * shown));
            }
        // The glow's strength rises and falls back to 0 as t goes from 0.3 to 4.2 s.
        add_glow(p, 320, 240, 260, {0.9, 0.7, 0.35},
                 0.5 * std::sin(k_pi * smooth_step(0.3, 4.2, t)));
        caption(p, words, 410, smooth_step(2.4, 3.2, t));
        fade(p, fade_level(t, seconds, 0.5, 0.8));
    };
    f.sound = [](FilmSound& s) {
        s.drone(0, 2.5, 50, 0.25);
        s.chime(1.0, 79, 0.2);
        s.bell(2.4, 62, 0.3);
    };
    return f;
}

// The hermit's cloak, held up in the firelight: its hood, its folds and a clasp that catches
// the light.
Film cloak(const Context& c) {
    const double seconds = 5.0;
    Film f{"avis/cloak.bik", seconds, k_title_rate, {}, {}};
    const TextMask words = c.text(34, "Le manteau de l'ermite");
    Canvas canvas(640, 480, {0.04, 0.03, 0.02});
    const V3d wool{0.22, 0.26, 0.16}, fold{0.14, 0.17, 0.10};
    // Cloak body, five fold lines, hood, dark hood opening and clasp, painted once into `still`.
    fill_trapezoid(canvas, 150, 390, 270, 370, 190, 450, wool);
    for (int k = 0; k < 5; ++k) canvas.line(290 + 15 * k, 170, 220 + 50 * k, 385, 5, fold);
    canvas.ellipse(320, 140, 58, 50, wool, 3);
    canvas.ellipse(320, 150, 36, 34, {0.05, 0.04, 0.03}, 3);
    canvas.ellipse(320, 196, 9, 9, {0.8, 0.62, 0.25}, 2);
    const RgbPicture still = canvas.picture();
    f.paint = [=](int n, RgbPicture& p) {
        const double t = seconds_of(n, k_title_rate);
        p = still;
        // The fire's light flickers over it from below, and the clasp glints once.
        add_glow(p, 320, 470, 300, {0.6, 0.32, 0.1},
                 0.35 + 0.08 * std::sin(t * 9.1) * std::sin(t * 3.7));
        if (t > 1.6 && t < 2.8)
            add_glow(p, 320, 196, 30, {1, 0.9, 0.6}, 0.8 * std::sin(k_pi * (t - 1.6) / 1.2));
        caption(p, words, 412, smooth_step(2.0, 2.8, t));
        fade(p, fade_level(t, seconds, 0.6, 0.8));
    };
    f.sound = [&c](FilmSound& s) {
        s.music(c.out, 2, 0.45, 0.6, 1.0);
        s.chime(1.7, 84, 0.15);
    };
    return f;
}

// A hero's story ends: he walks up the road to its end, and a line tells where he goes. Once he
// has turned to the camera he holds still, so the frames after that are traced once.
Film hero_ending(const Context& c, const std::string& path, const FilmHero& hero,
                 const std::string& words_text) {
    const double seconds = 6.0;
    Film f{path, seconds, k_staged_rate, {}, {}};
    // All hero endings are staged in scene 84.
    const FilmStage& stage = c.stage(84);
    const TextMask words = c.text(30, words_text);
    std::vector<Walk> walks;
    if (stage.ready())
        walks.push_back(
            {&hero, stage.floor_at(150, 420), stage.floor_at(330, 330), 0, facing_camera(stage)});
    // Turned round after the walk (half a second at two updates a frame): held from there.
    const int still = walks.empty() ? 0 : walks[0].walk_updates() / k_updates_per_frame + 8;
    // The held pose's picture, kept from the first frame that shows it.
    struct Held {
        bool made = false;
        RgbPicture picture;
    };
    // A shared_ptr because the lambda's call is const and std::function may copy it; the cache
    // must be writable and shared by every copy.
    auto held = std::make_shared<Held>();
    f.paint = [=, &stage](int n, RgbPicture& p) {
        const double t = seconds_of(n, k_staged_rate);
        std::vector<FilmActor> actors;
        for (const Walk& w : walks) {
            // From `still` on, the pose is frozen at update `still` with resting frame 0, so every
            // later frame traces the same picture.
            actors.push_back(w.at(std::min(n, still)));
            if (n >= still) actors.back().frame = w.hero->resting(0);
        }
        // The first frame at or after `still` is traced and stored; the later ones copy it.
        if (n >= still && held->made) {
            p = held->picture;
        } else {
            stage.draw(actors, p);
            if (n >= still) *held = {true, p};
        }
        // The caption fades in from 2.5 to 3.3 s and out from 5.2 to 6.0 s.
        caption(p, words, 420, std::min(smooth_step(2.5, 3.3, t), smooth_step(6.0, 5.2, t)));
        fade(p, fade_level(t, seconds, 0.8, 1.0));
    };
    f.sound = [=, &c, &stage](FilmSound& s) {
        s.music(c.out, 3, 0.5, 1.0, 1.0);
        for (const Walk& w : walks) w.steps(s, stage, 0.25);
        s.bell(2.5, 62, 0.25);
    };
    return f;
}

// Every film builder runs, even for films that make_films will skip; the paths and lengths here
// must match demo_films().
std::vector<Film> films(const Context& c) {
    // Tint factors for grade(): white leaves the picture's colours; dusk warms it.
    const V3d daylight{1, 1, 1}, dusk{1.0, 0.78, 0.62};
    return {
        intro(c),
        studio_logo(c),
        title_film(c),
        credits(c),
        story_opening(c, "avis/tovi_intro.bik", 3, c.tovi, 440, 215, 330, 330, "L'histoire de Tovi",
                      7.0, daylight),
        story_opening(c, "avis/tostart.bik", 4, c.brask, 30, 245, 270, 330, "L'histoire continue",
                      6.0, dusk),
        ending(c),
        stone(c),
        cloak(c),
        hero_ending(c, "avis/tovi_end.bik", c.tovi, "Tovi suivit la carte de l'ermite."),
        hero_ending(c, "avis/brask_end.bik", c.brask, "Brask partit sous le manteau de l'ermite."),
    };
}

bool encode(const Film& film, std::vector<uint8_t>& bytes, std::string& error) {
    FilmOptions o;
    o.rate = film.rate;
    // Frame count from length and rate, e.g. 8 s at 15 a second is 120 frames.
    o.frames = int(std::lround(film.seconds * film.rate));
    // The sound is synthesised for the whole film before any frame is painted.
    FilmSound sound(film.seconds);
    film.sound(sound);
    return write_film(o, film.paint, sound.samples(), bytes, error);
}

} // namespace

// Lists the same paths and lengths that films() builds; the two lists are kept in step by hand.
std::vector<FilmInfo> demo_films() {
    return {{"avis/intro.bik", 6.0},    {"avis/velmor.bik", 5.0},     {"avis/start.bik", 8.0},
            {"avis/credits.bik", 16.0}, {"avis/tovi_intro.bik", 7.0}, {"avis/tostart.bik", 6.0},
            {"avis/end.bik", 8.0},      {"avis/stone.bik", 5.0},      {"avis/cloak.bik", 5.0},
            {"avis/tovi_end.bik", 6.0}, {"avis/brask_end.bik", 6.0}};
}

bool make_films(DemoOutput& out, const FilmSources& sources, std::string& error) {
    Context c{out,
              sources,
              make_film_hero(tovi_look(), tovi_animation()),
              make_film_hero(brask_look(), brask_animation()),
              {}};
    // One stage per staged scene; a scene not made in this run gets a null source, so its films
    // are drawn without the heroes.
    for (int scene : {3, 4, 6, 84}) {
        const auto found = sources.scenes.find(scene);
        c.stages.emplace(scene, FilmStage(found == sources.scenes.end() ? nullptr : found->second,
                                          sources.quality));
    }
    // Films go into the output in list order; the first encoder failure stops the loop, and films
    // already added stay in the output.
    for (const Film& film : films(c)) {
        // An empty `only` list makes every film.
        if (!sources.only.empty() &&
            std::find(sources.only.begin(), sources.only.end(), film.path) == sources.only.end())
            continue;
        std::vector<uint8_t> bytes;
        if (!encode(film, bytes, error)) {
            // The encoder's message is prefixed with the film's path.
            error = film.path + ": " + error;
            return false;
        }
        out.add(film.path, std::move(bytes));
    }
    return true;
}
