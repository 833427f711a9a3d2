/*
 * Applies a scene description text to the game's camera, lighting and fire table, reads the same
 * text into a plain struct for tools, and writes that struct back as text. A Cursor pulls
 * bracketed numbers from just after each keyword it finds. find always searches from the start of
 * the text, so each section is located on its own and the cursor's earlier position is dropped.
 * apply_scene_description must read the camera first, because the lights are transformed with the
 * view_projection that read_camera sets. read_scene_description_source repeats the game's reading
 * steps, and encode_scene_description writes the sections in that same order so its output reads
 * back.
 */
#include "resources/scene_description.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/game.h"
#include "resources/asset_file.h"

namespace {

// Keyword search looks at the first 64 KiB of positions; the number and bracket scans examine at
// most 65535 characters before giving up.
constexpr size_t k_find_positions = 65536;
constexpr size_t k_scan_limit = 65535;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool starts_number(char c) {
    return c == '-' || c == '.' || is_digit(c);
}

bool is_opening_bracket(char c) {
    return c == '{' || c == '[' || c == '(';
}

// A cursor that never leaves the text: a scan that reaches the end fails instead.
class Cursor {
public:
    explicit Cursor(std::span<const char> text) : text_(text) {}

    // Positions from index 0 are tried each time, and the first match wins; the cursor then sits
    // just past it, e.g. "FIRES" found at 100 leaves pos_ at 105. A keyword starting at position
    // 65536 or later is never found.
    bool find(std::string_view keyword) {
        const size_t n = keyword.size();
        if (n == 0 || n > text_.size()) return false;
        // For a 10-character text and a 6-character keyword, only starts 0 through 4 fit.
        const size_t last = std::min(k_find_positions, text_.size() - n + 1);
        for (size_t i = 0; i < last; ++i) {
            if (std::equal(keyword.begin(), keyword.end(), text_.begin() + i)) {
                pos_ = i + n;
                return true;
            }
        }
        return false;
    }

    // Skip to a '-', '.' or digit, take it and the digits and points after it, and convert that
    // text as a decimal number ("1.2.5" gives 1.2, a lone "-" gives 0).
    bool number(float& value) {
        // Counts skipped characters, so a long run of text before the next number ends the reading
        // even if a number follows.
        size_t examined = 0;
        while (pos_ < text_.size() && !starts_number(text_[pos_])) {
            if (++examined >= k_scan_limit) return false;
            ++pos_;
        }
        if (pos_ >= text_.size()) return false;
        // The first character may be a sign, but later ones must be digits or points, so "1-2"
        // reads as 1 and then, on the next call, -2.
        const size_t start = pos_++;
        while (pos_ < text_.size() && (is_digit(text_[pos_]) || text_[pos_] == '.')) ++pos_;
        // The decimal point is always a point, whatever numeric locale the process runs in.
        double taken = 0;
        // from_chars converts only the longest valid prefix and leaves taken at 0 when none is
        // valid, but the cursor has already moved past the whole run, so "1.2.5" also drops the
        // ".5".
        std::from_chars(text_.data() + start, text_.data() + pos_, taken);
        value = static_cast<float>(taken);
        return true;
    }

    // Consumes up to and including the first '{', '[' or '('. Closing brackets are never looked
    // for.
    bool open_bracket() {
        size_t examined = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (is_opening_bracket(c)) return true;
            if (++examined >= k_scan_limit) return false;
        }
        return false;
    }

    // A group needs only one opening bracket before its numbers, and number skips closing and
    // opening brackets alike, so group3 on "(1) (2) (3)" reads 1, 2 and 3.
    bool group1(float& v) { return open_bracket() && number(v); }
    bool group3(float v[3]) {
        return open_bracket() && number(v[0]) && number(v[1]) && number(v[2]);
    }

private:
    std::span<const char> text_;
    size_t pos_ = 0;
};

// Truncation toward zero, kept inside the 32-bit range.
int32_t to_int(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// For example, the file point (10, 20, 30) becomes (1, -3, 2).
Vec3 world_point(const float f[3]) {
    return {f[0] / 10.0f, -f[2] / 10.0f, f[1] / 10.0f};
}

// Green and blue keep only their low 8 bits, so (255, 128, 0) gives 0xFF8000, and a green of 300
// contributes only 300 & 0xFF = 44.
uint32_t light_colour(float red, float green, float blue) {
    return static_cast<uint32_t>(to_int(red)) * 65536u +
           (static_cast<uint32_t>(to_int(green)) & 0xFF) * 256u +
           (static_cast<uint32_t>(to_int(blue)) & 0xFF);
}

// A table of 16 slots is full after 16 additions, so no more records need reading.
int clamp_count(float count, int capacity) {
    return std::clamp(to_int(count), 0, capacity);
}

// The camera is left unchanged unless both triples and both singles after CAMERA are read.
bool read_camera(Cursor& c, SceneCamera& camera) {
    float eye[3], target[3], angle, factor;
    if (!c.find("CAMERA") || !c.group3(eye) || !c.group3(target) || !c.group1(angle) ||
        !c.group1(factor))
        return false;
    camera.camera_eye = world_point(eye);
    camera.camera_target = world_point(target);
    camera.camera_up = {0, 1, 0};
    camera.view_matrix = look_at(camera.camera_eye, camera.camera_target, camera.camera_up);
    camera.projection_matrix = projection(angle, factor);
    // The lights below are placed with this matrix, so it must be the new camera's now, not the
    // one the frame computed before the scene changed.
    camera.view_projection = multiply(camera.view_matrix, camera.projection_matrix);
    return true;
}

// Only slots 0 to n-1 are overwritten, and each gets lifetime -1. Later slots keep their previous
// contents and lifetimes. A record that runs out of numbers returns before the particles are
// regenerated, leaving the records already read in place.
bool read_fires(Cursor& c, FireTable& fires, Random& random) {
    float count;
    if (!c.find("FIRES") || !c.group1(count)) return false;
    const int n = clamp_count(count, k_fire_count);
    for (int i = 0; i < n; ++i) {
        float position[3], size, height, spread, light, glow;
        if (!c.group3(position) || !c.group1(size) || !c.group1(height) || !c.group1(spread) ||
            !c.group1(light) || !c.group1(glow))
            return false;
        SceneFire& f = fires[i];
        f.position = world_point(position);
        f.size = size;
        f.height = height;
        f.spread = spread;
        f.light = to_int(light);
        f.glow = to_int(glow);
        f.lifetime = -1;
    }
    // Every slot gets fresh particles, not only the ones just read.
    for (SceneFire& f : fires) {
        for (FireParticle& p : f.particles) {
            // Five draws per particle in a fixed order, 16 × 32 × 5 = 2560 per read, so the same
            // random state always gives the same offsets.
            const int r1 = random_next(random), r2 = random_next(random);
            const int r3 = random_next(random);
            const int r4 = random_next(random), r5 = random_next(random);
            // x and z take the difference of two draws, so they can fall on either side of the
            // base. y is scaled by -8 times height.
            p.offset.x = static_cast<float>(r1 - r2) / 65534.0f * f.spread;
            p.offset.y = static_cast<float>(r3) / 32767.0f * -8.0f * f.height;
            p.offset.z = static_cast<float>(r4 - r5) / 65534.0f * f.spread;
            p.age = 0;
        }
    }
    return true;
}

// Lights are added as permanent (lifetime -1) point lights with aim equal to position. Earlier
// lights are not cleared here, so they take up slots first, and add_light drops lights once the
// table is full.
bool read_point_lights(Cursor& c, const SceneCamera& camera, Lighting& lighting) {
    float count;
    if (!c.find("POINTLIGHT") || !c.group1(count)) return false;
    const int n = clamp_count(count, k_light_count);
    for (int i = 0; i < n; ++i) {
        float position[3], range, red, green, blue;
        if (!c.group3(position) || !c.group1(range) || !c.group1(red) || !c.group1(green) ||
            !c.group1(blue))
            return false;
        const Vec3 p = world_point(position);
        add_light(lighting, camera.view_projection, -1, p, range, light_colour(red, green, blue), 0,
                  p, 0);
    }
    return true;
}

// The range passed is 0. The mode becomes spot_mode, so a mode of 0 adds a point light with range
// 0.
bool read_spot_lights(Cursor& c, const SceneCamera& camera, Lighting& lighting) {
    float count;
    if (!c.find("SPOTLIGHT") || !c.group1(count)) return false;
    const int n = clamp_count(count, k_light_count);
    for (int i = 0; i < n; ++i) {
        float mode, position[3], aim[3], angle, red, green, blue;
        if (!c.group1(mode) || !c.group3(position) || !c.group3(aim) || !c.group1(angle) ||
            !c.group1(red) || !c.group1(green) || !c.group1(blue))
            return false;
        add_light(lighting, camera.view_projection, -1, world_point(position), 0,
                  light_colour(red, green, blue), to_int(mode), world_point(aim),
                  std::cos(angle / 57.29578f));
    }
    return true;
}

// A spot light aimed at its own position has no axis. Its direction is then the zero vector: every
// vertex lies at a right angle to it, so a cone narrower than a half sphere reaches nothing, where
// a division by the zero length would give a direction that no cone test rejects.
Vec3 spot_direction(const Vec3& position, const Vec3& aim) {
    const Vec3 axis = position - aim;
    // The negated comparison also sends a NaN length to the zero vector.
    if (!(dot(axis, axis) > 0)) return {0, 0, 0};
    return normalise(axis);
}

} // namespace

// A lifetime of 0 leaves the slot looking free, so the next call takes the same slot.
void add_light(Lighting& lighting, const Matrix& view_projection, int32_t lifetime,
               const Vec3& position, float range, uint32_t colour, int32_t spot_mode,
               const Vec3& aim, float cone) {
    for (LightSlot& slot : lighting.light_table) {
        if (slot.lifetime != 0) continue;
        slot.lifetime = lifetime;
        slot.colour = colour;
        slot.range = range;
        slot.spot_mode = spot_mode;
        slot.cone = cone;
        slot.position = transform_point(position, view_projection);
        if (spot_mode != 0)
            slot.direction = spot_direction(slot.position, transform_point(aim, view_projection));
        return;
    }
}

void apply_scene_description(std::span<const char> text, const SceneDescriptionTarget& target) {
    Cursor c(text);
    // Each section returns on failure, keeping the changes made by earlier sections. The camera
    // must come first, because the lights use target.camera.view_projection.
    if (!read_camera(c, target.camera)) return;

    float scale;
    if (!c.find("SCALE") || !c.group1(scale)) return;
    target.camera.scene_scale = scale;

    float ambient[3];
    if (!c.find("AMBIENT") || !c.group3(ambient)) return;
    // The first number goes in the low byte and the third in bits 16 to 23, with the top byte left
    // 0: (10, 20, 30) gives 0x1E140A.
    target.lighting.ambient_colour = (static_cast<uint32_t>(to_int(ambient[0])) & 0xFF) |
                                     (static_cast<uint32_t>(to_int(ambient[1])) & 0xFF) << 8 |
                                     (static_cast<uint32_t>(to_int(ambient[2])) & 0xFF) << 16;

    float start[3]; // read and not used
    // START must still be present, or the fires and lights are not read.
    if (!c.find("START") || !c.group3(start)) return;

    if (!read_fires(c, target.fires, target.random)) return;
    if (!read_point_lights(c, target.camera, target.lighting)) return;
    read_spot_lights(c, target.camera, target.lighting);
}

void load_scene_description(Game& game, std::string_view path) {
    AssetStream asset = open_asset_stream(path, "rb", k_scene_description_max);
    if (!asset) return;
    // The stream's reported size is capped by the limit for its source. For example, a 200000-byte
    // archive entry is read as 131071 bytes.
    const size_t want = static_cast<size_t>(
        std::min<uint64_t>(asset.read_size, asset.from_archive ? k_scene_description_archived_max
                                                               : k_scene_description_max));
    std::vector<char> text(want);
    // The buffer shrinks to what fread actually returned, and a zero size skips the read.
    text.resize(want ? std::fread(text.data(), 1, want, asset.file) : 0);
    close_asset(asset);
    apply_scene_description(text, {game.camera, game.lighting, game.fires, game.random});
}

// Keeps file coordinates, degrees and raw colour numbers without converting them to world space.
// The return value counts whole sections, e.g. a text with CAMERA, SCALE and AMBIENT but no START
// returns 3.
int read_scene_description_source(std::span<const char> text, SceneDescriptionSource& s) {
    Cursor c(text);
    float v[3], w[3], a, b;
    if (!c.find("CAMERA") || !c.group3(v) || !c.group3(w) || !c.group1(a) || !c.group1(b)) return 0;
    s.eye = {v[0], v[1], v[2]};
    s.target = {w[0], w[1], w[2]};
    s.angle = a;
    s.factor = b;
    if (!c.find("SCALE") || !c.group1(a)) return 1;
    s.scale = a;
    if (!c.find("AMBIENT") || !c.group3(v)) return 2;
    s.ambient = {to_int(v[0]), to_int(v[1]), to_int(v[2])};
    if (!c.find("START") || !c.group3(v)) return 3;
    s.start = {v[0], v[1], v[2]};
    float count;
    if (!c.find("FIRES") || !c.group1(count)) return 4;
    // The vector is cleared only once the keyword and count are found. A record that runs out of
    // numbers returns 4 with the earlier records still appended.
    s.fires.clear();
    // Counting down only sets how many records are read; records are appended in file order.
    for (int i = clamp_count(count, k_fire_count); i > 0; --i) {
        float size, height, spread, light, glow;
        if (!c.group3(v) || !c.group1(size) || !c.group1(height) || !c.group1(spread) ||
            !c.group1(light) || !c.group1(glow))
            return 4;
        s.fires.push_back({{v[0], v[1], v[2]}, size, height, spread, to_int(light), to_int(glow)});
    }
    if (!c.find("POINTLIGHT") || !c.group1(count)) return 5;
    s.point_lights.clear();
    for (int i = clamp_count(count, k_light_count); i > 0; --i) {
        float range, red, green, blue;
        if (!c.group3(v) || !c.group1(range) || !c.group1(red) || !c.group1(green) ||
            !c.group1(blue))
            return 5;
        s.point_lights.push_back(
            {{v[0], v[1], v[2]}, range, to_int(red), to_int(green), to_int(blue)});
    }
    if (!c.find("SPOTLIGHT") || !c.group1(count)) return 6;
    s.spot_lights.clear();
    for (int i = clamp_count(count, k_light_count); i > 0; --i) {
        float mode, angle, red, green, blue;
        if (!c.group1(mode) || !c.group3(v) || !c.group3(w) || !c.group1(angle) || !c.group1(red) ||
            !c.group1(green) || !c.group1(blue))
            return 6;
        s.spot_lights.push_back({to_int(mode),
                                 {v[0], v[1], v[2]},
                                 {w[0], w[1], w[2]},
                                 angle,
                                 to_int(red),
                                 to_int(green),
                                 to_int(blue)});
    }
    return 7;
}

namespace {

// Plain decimal notation: the reader knows no exponents.
std::string number_text(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string triple(const std::array<float, 3>& v) {
    return "(" + number_text(v[0]) + ", " + number_text(v[1]) + ", " + number_text(v[2]) + ")";
}

std::string single(float v) {
    return "(" + number_text(v) + ")";
}

std::string single(int v) {
    return "(" + std::to_string(v) + ")";
}

} // namespace

// Counts come from the vector sizes. A list of 20 fires is written whole, but reads back as its
// first 16, because the count is clamped and the next keyword search skips the rest. Single values
// print as "(3)", so a scale of 1 writes "SCALE (1)".
std::string encode_scene_description(const SceneDescriptionSource& s) {
    const std::string eol = "\r\n";
    std::string t;
    t += "CAMERA " + triple(s.eye) + " " + triple(s.target) + " " + single(s.angle) + " " +
         single(s.factor) + eol;
    t += "SCALE " + single(s.scale) + eol;
    t += "AMBIENT (" + std::to_string(s.ambient[0]) + ", " + std::to_string(s.ambient[1]) + ", " +
         std::to_string(s.ambient[2]) + ")" + eol;
    t += "START " + triple(s.start) + eol;
    t += "FIRES " + single(static_cast<int>(s.fires.size())) + eol;
    for (const auto& f : s.fires)
        t += triple(f.position) + " " + single(f.size) + " " + single(f.height) + " " +
             single(f.spread) + " " + single(f.light) + " " + single(f.glow) + eol;
    t += "POINTLIGHT " + single(static_cast<int>(s.point_lights.size())) + eol;
    for (const auto& l : s.point_lights)
        t += triple(l.position) + " " + single(l.range) + " " + single(l.red) + " " +
             single(l.green) + " " + single(l.blue) + eol;
    t += "SPOTLIGHT " + single(static_cast<int>(s.spot_lights.size())) + eol;
    for (const auto& l : s.spot_lights)
        t += single(l.mode) + " " + triple(l.position) + " " + triple(l.aim) + " " +
             single(l.angle) + " " + single(l.red) + " " + single(l.green) + " " + single(l.blue) +
             eol;
    return t;
}
