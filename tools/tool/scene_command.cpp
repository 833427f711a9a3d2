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
#include "tools/tool/resource_output.h"

namespace {

bool asset_exists(const std::string& path) {
    AssetStream a = open_asset_stream(path, "rb", 0);
    const bool found = a.file != nullptr;
    close_asset(a);
    return found;
}

RgbImage grey_image(int w, int h, const std::vector<uint8_t>& values) {
    RgbImage image{w, h, {}};
    for (uint8_t v : values) image.rgb.insert(image.rgb.end(), {v, v, v});
    return image;
}

// Depth pictures as grey, near dark and far light, stretched over the range they use.
template <typename T> RgbImage depth_image(const std::vector<T>& depth) {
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
    std::vector<uint8_t> grey(map.size());
    for (size_t k = 0; k < map.size(); ++k)
        grey[k] = map[k] == 0 ? 255 : map[k] == k_walk_blocked_line ? 0 : 128;
    return grey_image(k_walk_map_width, k_walk_map_height, grey);
}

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

const char* k_sections[] = {"CAMERA", "SCALE",      "AMBIENT",  "START",
                            "FIRES",  "POINTLIGHT", "SPOTLIGHT"};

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

struct DescError {
    std::string message;
};

const Json& desc_member(const Json& o, const std::string& name, const std::string& where) {
    const Json* v = o.type() == Json::Type::object ? o.find(name) : nullptr;
    if (!v) throw DescError{where + ": no \"" + name + "\""};
    return *v;
}

float desc_float(const Json& o, const std::string& name, const std::string& where) {
    const Json& v = desc_member(o, name, where);
    if (v.type() != Json::Type::number || !std::isfinite(v.number()) || std::fabs(v.number()) > 1e9)
        throw DescError{where + "." + name +
                        " must be a number (the reader knows no exponents: "
                        "at most 1e9)"};
    return static_cast<float>(v.number());
}

int desc_int(const Json& o, const std::string& name, const std::string& where, int lo, int hi) {
    const float f = desc_float(o, name, where);
    if (f != std::floor(f) || f < lo || f > hi)
        throw DescError{where + "." + name + " must be a whole number " + std::to_string(lo) +
                        ".." + std::to_string(hi)};
    return static_cast<int>(f);
}

std::array<float, 3> desc_triple(const Json& o, const std::string& name, const std::string& where) {
    const Json& v = desc_member(o, name, where);
    if (v.type() != Json::Type::array || v.items().size() != 3)
        throw DescError{where + "." + name + " must be 3 numbers"};
    std::array<float, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const Json& x = v.items()[i];
        if (x.type() != Json::Type::number || !std::isfinite(x.number()) ||
            std::fabs(x.number()) > 1e9)
            throw DescError{where + "." + name + " must be 3 numbers"};
        out[i] = static_cast<float>(x.number());
    }
    return out;
}

const std::vector<Json>& desc_list(const Json& o, const std::string& name, const std::string& where,
                                   size_t max) {
    const Json* v = o.find(name);
    static const std::vector<Json> none;
    if (!v) return none;
    if (v->type() != Json::Type::array) throw DescError{where + "." + name + " must be an array"};
    if (v->items().size() > max)
        throw DescError{where + "." + name + " has " + std::to_string(v->items().size()) +
                        " entries; the game reads at most " + std::to_string(max)};
    return v->items();
}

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
    SceneDescriptionSource s;
    try {
        const std::string w = "the description";
        s.eye = desc_triple(j, "eye", w);
        s.target = desc_triple(j, "target", w);
        s.angle = desc_float(j, "angle", w);
        s.factor = desc_float(j, "factor", w);
        s.scale = desc_float(j, "scale", w);
        const auto ambient = desc_triple(j, "ambient", w);
        for (int i = 0; i < 3; ++i) {
            if (ambient[i] != std::floor(ambient[i]) || ambient[i] < 0 || ambient[i] > 255)
                throw DescError{"ambient must be 3 whole numbers 0..255 (blue, green, red)"};
            s.ambient[i] = static_cast<int>(ambient[i]);
        }
        if (j.find("start")) s.start = desc_triple(j, "start", w);
        const auto& fires = desc_list(j, "fires", w, k_fire_count);
        for (size_t i = 0; i < fires.size(); ++i) {
            const std::string at = "fires[" + std::to_string(i) + "]";
            s.fires.push_back({desc_triple(fires[i], "position", at),
                               desc_float(fires[i], "size", at), desc_float(fires[i], "height", at),
                               desc_float(fires[i], "spread", at),
                               desc_int(fires[i], "light", at, INT32_MIN + 1, INT32_MAX - 1),
                               desc_int(fires[i], "glow", at, INT32_MIN + 1, INT32_MAX - 1)});
        }
        const auto& points = desc_list(j, "point_lights", w, k_light_count);
        for (size_t i = 0; i < points.size(); ++i) {
            const std::string at = "point_lights[" + std::to_string(i) + "]";
            s.point_lights.push_back(
                {desc_triple(points[i], "position", at), desc_float(points[i], "range", at),
                 desc_int(points[i], "red", at, 0, 255), desc_int(points[i], "green", at, 0, 255),
                 desc_int(points[i], "blue", at, 0, 255)});
        }
        const auto& spots = desc_list(j, "spot_lights", w, k_light_count - s.point_lights.size());
        for (size_t i = 0; i < spots.size(); ++i) {
            const std::string at = "spot_lights[" + std::to_string(i) + "]";
            s.spot_lights.push_back(
                {desc_int(spots[i], "mode", at, INT32_MIN + 1, INT32_MAX - 1),
                 desc_triple(spots[i], "position", at), desc_triple(spots[i], "aim", at),
                 desc_float(spots[i], "angle", at), desc_int(spots[i], "red", at, 0, 255),
                 desc_int(spots[i], "green", at, 0, 255), desc_int(spots[i], "blue", at, 0, 255)});
        }
    } catch (const DescError& e) {
        return fail(in + ": " + e.message);
    }
    const std::string text = encode_scene_description(s);
    if (text.size() > k_scene_description_max)
        return fail(*to + " would have " + std::to_string(text.size()) +
                    " bytes; the game reads 65,536 of a loose description");
    SceneDescriptionSource back;
    if (read_scene_description_source(text, back) != 7)
        return fail(*to + ": the game's reader would not read the whole result");
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(*to).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!write_bytes(*to, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                   text.size())))
        return fail("cannot write " + *to);
    Json out = Json::object();
    out["written"] = *to;
    out["size"] = static_cast<uint64_t>(text.size());
    print_json(out);
    return 0;
}

int scene_desc(std::vector<std::string> args) {
    if (wants_help(args)) return usage(k_desc_usage);
    if (std::find(args.begin(), args.end(), "--to") != args.end()) return desc_make(args);
    bool ok = true;
    const auto seed = take_option(args, "--seed", ok);
    const bool source = take_flag(args, "--source");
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
    j["description"] = asset_exists(stem + ".txt");
    put_scene_description(j, game);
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
    return whole ? 0 : fail(args[0] + " is damaged: parts of the picture are missing");
}

} // namespace

int run_scene_desc_command(const std::vector<std::string>& args) {
    return scene_desc(args);
}

int run_scene_command(const std::vector<std::string>& args) {
    return scene(args);
}

int run_zbf_command(const std::vector<std::string>& args) {
    return depth_file(args, false);
}

int run_msk_command(const std::vector<std::string>& args) {
    return depth_file(args, true);
}
