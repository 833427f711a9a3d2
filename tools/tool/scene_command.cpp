// scene-desc, scene, zbf, msk: a scene's files as the game reads them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/files.h"

#include "app/game.h"
#include "resources/asset_file.h"
#include "resources/msk.h"
#include "resources/scene_background.h"
#include "resources/scene_description.h"
#include "resources/zbf.h"
#include "tools/common/png_image.h"
#include "tools/tool/commands.h"
#include "tools/tool/json_fields.h"
#include "tools/tool/resource_output.h"

namespace {

// Opens and at once closes the asset; it counts as found when open_asset_stream gave a file. This
// lets a missing description be reported before the game's loader runs.
bool asset_exists(const std::string& path) {
    AssetStream a = open_asset_stream(path, "rb", 0);
    const bool found = a.file != nullptr;
    close_asset(a);
    return found;
}

// Each value becomes three equal bytes. values must hold w * h entries in row order.
RgbImage grey_image(int w, int h, const std::vector<uint8_t>& values) {
    RgbImage image{w, h, {}};
    for (uint8_t v : values) image.rgb.insert(image.rgb.end(), {v, v, v});
    return image;
}

// Depth pictures as grey, near dark and far light, stretched over the range they use.
template <typename T> RgbImage depth_image(const std::vector<T>& depth) {
    // The range covers finite values only. Non-finite pixels stay 0, and so does every pixel when
    // all finite values are equal. With lo 100 and hi 300, a depth of 200 gives (100 / 200) * 255
    // + 0.5, stored as 128.
    double lo = INFINITY, hi = -INFINITY;
    for (T v : depth)
        if (std::isfinite(static_cast<double>(v)))
            lo = std::min(lo, double(v)), hi = std::max(hi, double(v));
    std::vector<uint8_t> grey(depth.size(), 0);
    if (hi > lo)
        for (size_t k = 0; k < depth.size(); ++k)
            if (std::isfinite(static_cast<double>(depth[k])))
                grey[k] = static_cast<uint8_t>((depth[k] - lo) / (hi - lo) * 255.0 + 0.5);
    return grey_image(640, 480, grey);
}

// Walkable cells white, blocked cells grey, cells that also stop straight lines black.
RgbImage walk_map_image(const std::vector<uint8_t>& map) {
    // A zero cell gives 255, a k_walk_blocked_line cell gives 0, and any other value gives 128.
    std::vector<uint8_t> grey(map.size());
    for (size_t k = 0; k < map.size(); ++k)
        grey[k] = map[k] == 0 ? 255 : map[k] == k_walk_blocked_line ? 0 : 128;
    return grey_image(k_walk_map_width, k_walk_map_height, grey);
}

// Copies the values' bytes in host order; the output holds values.size() * sizeof(T) bytes.
template <typename T> std::vector<uint8_t> raw_bytes(const std::vector<T>& values) {
    std::vector<uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.data(), out.size()); // the machine is little-endian
    return out;
}

constexpr const char* k_desc_usage =
    "scene-desc FILE [--seed N]     what a scene description sets (camera matrices, lights)\n"
    "       vantor-tool scene-desc FILE --source          its numbers as written, as JSON\n"
    "       vantor-tool scene-desc IN.json --to data/scr_NNN.txt   that JSON into the text";

Json floats(const std::array<float, 3>& v) {
    Json a = Json::array();
    for (float f : v) a.push(f);
    return a;
}

Json ints(const std::array<int, 3>& v) {
    Json a = Json::array();
    for (int i : v) a.push(i);
    return a;
}

// Section keywords in the order the reader counts them. The count the reader returns indexes this
// array to name the section where reading stopped, which is valid only while the count is below 7.
const char* k_sections[] = {"CAMERA", "SCALE",      "AMBIENT",  "START",
                            "FIRES",  "POINTLIGHT", "SPOTLIGHT"};

// The file is read whole and parsed into the numbers as written. The JSON is printed even when
// reading stopped early; the exit code is then 1, and the stopping section is named, so a count of
// 3 names START.
int desc_source(const std::string& path) {
    std::vector<uint8_t> file;
    if (!read_asset(path, k_scene_description_archived_max, file)) return fail(path + " not found");
    SceneDescriptionSource s;
    const int sections = read_scene_description_source(
        std::span<const char>(reinterpret_cast<const char*>(file.data()), file.size()), s);
    Json j = Json::object();
    j["eye"] = floats(s.eye);
    j["target"] = floats(s.target);
    j["angle"] = s.angle;
    j["factor"] = s.factor;
    j["scale"] = s.scale;
    j["ambient"] = ints(s.ambient);
    j["start"] = floats(s.start);
    Json fires = Json::array();
    for (const auto& f : s.fires) {
        Json o = Json::object();
        o["position"] = floats(f.position);
        o["size"] = f.size;
        o["height"] = f.height;
        o["spread"] = f.spread;
        o["light"] = f.light;
        o["glow"] = f.glow;
        fires.push(o);
    }
    j["fires"] = fires;
    Json points = Json::array();
    for (const auto& l : s.point_lights) {
        Json o = Json::object();
        o["position"] = floats(l.position);
        o["range"] = l.range;
        o["red"] = l.red;
        o["green"] = l.green;
        o["blue"] = l.blue;
        points.push(o);
    }
    j["point_lights"] = points;
    Json spots = Json::array();
    for (const auto& l : s.spot_lights) {
        Json o = Json::object();
        o["mode"] = l.mode;
        o["position"] = floats(l.position);
        o["aim"] = floats(l.aim);
        o["angle"] = l.angle;
        o["red"] = l.red;
        o["green"] = l.green;
        o["blue"] = l.blue;
        spots.push(o);
    }
    j["spot_lights"] = spots;
    j["sections_read"] = sections;
    print_json(j);
    if (sections < 7)
        return fail(path + ": the game stops reading at " + k_sections[sections] +
                    " (keyword missing or its numbers incomplete); the sections after it keep "
                    "what the scene had");
    return 0;
}

// ---- JSON to description text ----

// The reader knows no exponents: the writer prints plain decimals, which stay short up to 1e9.
constexpr double k_desc_limit = 1e9;

// where and name together make the location shown in error messages, such as "fires[2].size". A
// number beyond k_desc_limit fails f.
float desc_float(JsonFields& f, const Json& o, const std::string& name, const std::string& where) {
    return static_cast<float>(f.number(f.member(o, name, where), where + "." + name, k_desc_limit));
}

// Whole numbers only, within lo..hi inclusive.
int desc_int(JsonFields& f, const Json& o, const std::string& name, const std::string& where,
             int lo, int hi) {
    return static_cast<int>(f.whole(f.member(o, name, where), where + "." + name, lo, hi));
}

// Exactly three numbers are required. The size check runs only while f is still ok, and element
// reads stop at the first failure, leaving the remaining elements 0.
std::array<float, 3> desc_triple(JsonFields& f, const Json& o, const std::string& name,
                                 const std::string& where) {
    const auto& v = f.items(f.member(o, name, where), where + "." + name);
    std::array<float, 3> out{};
    if (f.ok() && v.size() != 3) f.fail(where + "." + name + " must be 3 numbers");
    for (size_t i = 0; i < 3 && f.ok(); ++i)
        out[i] = static_cast<float>(
            f.number(v[i], where + "." + name + "[" + std::to_string(i) + "]", k_desc_limit));
    return out;
}

// An optional list of at most `max` records.
const std::vector<Json>& desc_list(JsonFields& f, const Json& o, const std::string& name,
                                   size_t max) {
    // A missing key gives the empty list, so every list is optional. Too many entries fail f and
    // also give the empty list. none is static, so the returned reference stays valid after the
    // call.
    static const std::vector<Json> none;
    const Json* v = o.find(name);
    if (!v) return none;
    const auto& items = f.items(*v, name);
    if (items.size() > max)
        f.fail(name + " has " + std::to_string(items.size()) + " entries; the game reads at most " +
               std::to_string(max));
    return f.ok() ? items : none;
}

// One inside the int32 range at each end.
constexpr int k_int_min = INT32_MIN + 1, k_int_max = INT32_MAX - 1;

// Fields are read in a fixed order, and each loop stops at the first failure, so f carries the
// first error met. eye, target, angle, factor, scale and ambient are required; start keeps its
// default when absent. ambient takes three whole values 0..255 in blue, green, red order.
SceneDescriptionSource desc_source_of(JsonFields& f, const Json& j) {
    SceneDescriptionSource s;
    const std::string w = "the description";
    s.eye = desc_triple(f, j, "eye", w);
    s.target = desc_triple(f, j, "target", w);
    s.angle = desc_float(f, j, "angle", w);
    s.factor = desc_float(f, j, "factor", w);
    s.scale = desc_float(f, j, "scale", w);
    const auto& ambient = f.items(f.member(j, "ambient", w), "ambient");
    if (f.ok() && ambient.size() != 3) f.fail("ambient must be 3 numbers (blue, green, red)");
    for (size_t i = 0; i < 3 && f.ok(); ++i)
        s.ambient[i] =
            static_cast<int>(f.whole(ambient[i], "ambient[" + std::to_string(i) + "]", 0, 255));
    if (j.find("start")) s.start = desc_triple(f, j, "start", w);
    const auto& fires = desc_list(f, j, "fires", k_fire_count);
    for (size_t i = 0; i < fires.size() && f.ok(); ++i) {
        const std::string at = "fires[" + std::to_string(i) + "]";
        const Json& o = fires[i];
        s.fires.push_back({desc_triple(f, o, "position", at), desc_float(f, o, "size", at),
                           desc_float(f, o, "height", at), desc_float(f, o, "spread", at),
                           desc_int(f, o, "light", at, k_int_min, k_int_max),
                           desc_int(f, o, "glow", at, k_int_min, k_int_max)});
    }
    const auto& points = desc_list(f, j, "point_lights", k_light_count);
    for (size_t i = 0; i < points.size() && f.ok(); ++i) {
        const std::string at = "point_lights[" + std::to_string(i) + "]";
        const Json& o = points[i];
        s.point_lights.push_back({desc_triple(f, o, "position", at), desc_float(f, o, "range", at),
                                  desc_int(f, o, "red", at, 0, 255),
                                  desc_int(f, o, "green", at, 0, 255),
                                  desc_int(f, o, "blue", at, 0, 255)});
    }
    // Point and spot lights share the 16 slots of the light table.
    const auto& spots = desc_list(f, j, "spot_lights", k_light_count - s.point_lights.size());
    for (size_t i = 0; i < spots.size() && f.ok(); ++i) {
        const std::string at = "spot_lights[" + std::to_string(i) + "]";
        const Json& o = spots[i];
        s.spot_lights.push_back({desc_int(f, o, "mode", at, k_int_min, k_int_max),
                                 desc_triple(f, o, "position", at), desc_triple(f, o, "aim", at),
                                 desc_float(f, o, "angle", at), desc_int(f, o, "red", at, 0, 255),
                                 desc_int(f, o, "green", at, 0, 255),
                                 desc_int(f, o, "blue", at, 0, 255)});
    }
    return s;
}

// Nothing is written unless the JSON converts, the text fits k_scene_description_max, and the
// game's reader reads all seven sections back. Only then is the file written, folders included,
// and its path and size printed.
int desc_make(std::vector<std::string> args) {
    bool ok = true;
    const auto to = take_option(args, "--to", ok);
    if (!ok || !to || args.size() != 1) return usage(k_desc_usage);
    const std::string& in = args[0];
    std::vector<uint8_t> bytes;
    if (!file_read_all(in, 16u << 20, bytes)) return fail("cannot read " + in);
    Json j;
    if (!Json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     j))
        return fail(in + " is not valid JSON");
    JsonFields f;
    const SceneDescriptionSource s = desc_source_of(f, j);
    if (!f.ok()) return fail(in + ": " + f.error());
    const std::string text = encode_scene_description(s);
    if (text.size() > k_scene_description_max)
        return fail(*to + " would have " + std::to_string(text.size()) +
                    " bytes; the game reads 65,536 of a loose description");
    SceneDescriptionSource back;
    // Reads the encoded text back with the game's own reader, so any text that reader would stop
    // short on is refused before the file is made.
    if (read_scene_description_source(text, back) != 7)
        return fail(*to + ": the game's reader would not read the whole result");
    if (!write_new_file(*to, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                      text.size())))
        return fail("cannot write " + *to);
    Json out = Json::object();
    out["written"] = *to;
    out["size"] = static_cast<uint64_t>(text.size());
    print_json(out);
    return 0;
}

// "--to" anywhere sends the whole command line to desc_make before any other option is taken.
// Mixing it with --seed or --source therefore ends in the usage text there.
int scene_desc(std::vector<std::string> args) {
    if (wants_help(args)) return usage(k_desc_usage);
    if (std::find(args.begin(), args.end(), "--to") != args.end()) return desc_make(args);
    bool ok = true;
    const auto seed = take_option(args, "--seed", ok);
    const bool source = take_flag(args, "--source");
    // The seed defaults to 1 and seeds game.random before loading, so any random values the
    // description sets repeat for the same seed.
    int seed_value = 1;
    if (!ok || args.size() != 1 || (seed && !parse_int(*seed, seed_value)))
        return usage(k_desc_usage);
    if (source) return desc_source(args[0]);
    if (!asset_exists(args[0])) return fail(args[0] + " not found");
    static Game game;
    random_seed(game.random, static_cast<uint32_t>(seed_value));
    load_scene_description(game, args[0]);
    Json j = Json::object();
    put_scene_description(j, game);
    print_json(j);
    return 0;
}

// The display is set up at the requested depth, 32 when --bpp is absent, and given two 640x480
// surfaces: a background in video memory and a pristine one in system memory. Both exist before
// load_scene_background runs for current_scene. An incomplete scene ends with exit 1 before any
// JSON is printed.
int scene(std::vector<std::string> args) {
    bool ok = true;
    const std::optional<int> bpp = take_bpp(args, ok);
    const auto prefix = take_option(args, "--png-prefix", ok);
    int number = 0;
    if (!ok || !bpp || args.size() != 1 || !parse_int(args[0], number))
        return usage("scene NNN [--bpp 32|16|15] [--png-prefix P]");
    static Game game;
    make_tool_display(game.display, *bpp);
    display_create_surface(game.display.display, {640, 480, {}, Memory::video},
                           game.display.background_surface);
    display_create_surface(game.display.display, {640, 480, {}, Memory::system},
                           game.display.background_pristine);
    game.story.current_scene = number;
    const std::string stem = scene_file_stem(number);
    const SceneLoad result = load_scene_background(game);
    if (result != SceneLoad::complete)
        return fail("scene " + args[0] + " is incomplete in this folder");

    Json j = Json::object();
    j["current_scene"] = number;
    j["display_bpp"] = *bpp;
    // Reports only whether the scene's .txt description exists.
    j["description"] = asset_exists(stem + ".txt");
    put_scene_description(j, game);
    // The prefix is prepended as written, so "out/s12_" gives "out/s12_picture.png" and three more
    // files like it. The first failed write ends the command, with the rest unwritten and no JSON
    // printed.
    if (prefix) {
        const SceneBuffers& b = game.scene_buffers;
        const std::pair<std::string, RgbImage> pictures[] = {
            {*prefix + "picture.png", surface_to_rgb(*game.display.background_surface)},
            {*prefix + "depth.png", depth_image(b.scene_depth16)},
            {*prefix + "depth_float.png", depth_image(b.scene_depth_float)},
            {*prefix + "walk_map.png", walk_map_image(b.scene_walk_map)},
        };
        Json written = Json::array();
        for (const auto& [path, image] : pictures) {
            if (!write_png(path, image)) return fail("cannot write " + path);
            written.push(path);
        }
        j["pictures"] = written;
    }
    print_json(j);
    return 0;
}

// Shared by zbf (16-bit depth) and msk (float depth). The file is decoded into k_depth_pixels
// values, which are written raw, so the output holds k_depth_pixels times the element size in
// bytes.
int depth_file(const std::vector<std::string>& input, bool floats) {
    std::vector<std::string> args = input;
    bool ok = true;
    const auto raw = take_option(args, "--raw", ok);
    if (!ok || !raw || args.size() != 1)
        return usage(floats ? "msk FILE --raw OUT" : "zbf FILE --raw OUT");
    std::vector<uint8_t> file;
    if (!read_asset(args[0], floats ? k_msk_file_max : k_zbf_file_max, file))
        return fail(args[0] + " not found");
    std::vector<uint8_t> out;
    // Set in both branches below.
    bool whole;
    if (floats) {
        std::vector<float> depth(k_depth_pixels);
        whole = decode_msk(file, std::span<float, k_depth_pixels>(depth));
        out = raw_bytes(depth);
    } else {
        std::vector<uint16_t> depth(k_depth_pixels);
        whole = decode_zbf(file, std::span<uint16_t, k_depth_pixels>(depth));
        out = raw_bytes(depth);
    }
    // A damaged file is still decoded as the game decodes it; the exit code tells.
    if (!write_bytes(*raw, out)) return fail("cannot write " + *raw);
    Json j = Json::object();
    j[floats ? "scene_depth_float" : "scene_depth16"] = *raw;
    j["size"] = static_cast<uint64_t>(out.size());
    j["whole"] = whole;
    print_json(j);
    // The JSON is printed before a damaged file's exit code 1.
    return whole ? 0 : fail(args[0] + " is damaged: parts of the picture are missing");
}

} // namespace

int run_scene_desc_command(const std::vector<std::string>& args) {
    return scene_desc(args);
}

int run_scene_command(const std::vector<std::string>& args) {
    return scene(args);
}

// false selects the 16-bit zbf decoding.
int run_zbf_command(const std::vector<std::string>& args) {
    return depth_file(args, false);
}

// true selects the float msk decoding.
int run_msk_command(const std::vector<std::string>& args) {
    return depth_file(args, true);
}
