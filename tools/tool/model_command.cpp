// model: an animated model as the game loads it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

#include "resources/asset_file.h"
#include "resources/model.h"
#include "tools/tool/commands.h"
#include "tools/tool/resource_output.h"

namespace {

template <typename T, size_t N> Json rows(const std::vector<std::array<T, N>>& values) {
    Json list = Json::array();
    for (const auto& v : values) {
        Json row = Json::array();
        for (T x : v) row.push(x);
        list.push(row);
    }
    return list;
}

Json numbers(const std::vector<uint16_t>& values) {
    Json list = Json::array();
    for (uint16_t v : values) list.push(static_cast<unsigned>(v));
    return list;
}

Json part_json(const ModelPart& p) {
    Json o = Json::object();
    o["index_count"] = p.header.index_count;
    o["vertex_count"] = p.header.vertex_count;
    o["uv_index_count"] = p.header.uv_index_count;
    o["uv_count"] = p.header.uv_count;
    o["frame_count"] = p.header.frame_count;
    o["material"] = p.header.material;
    o["vertex_indices"] = numbers(p.vertex_indices);
    o["uv_indices"] = numbers(p.uv_indices);
    o["positions"] = rows(p.positions);
    o["normals"] = rows(p.normals);
    if (p.uvs_fixed.empty())
        o["uvs"] = rows(p.uvs);
    else
        o["uvs_fixed"] = rows(p.uvs_fixed);
    Json frames = Json::array();
    for (const Matrix& m : p.frames) frames.push(json_matrix(m));
    o["frames"] = frames;
    if (std::any_of(p.header.reserved.begin(), p.header.reserved.end(),
                    [](uint8_t b) { return b != 0; })) {
        Json reserved = Json::array();
        for (uint8_t b : p.header.reserved) reserved.push(static_cast<unsigned>(b));
        o["reserved"] = reserved;
    }
    return o;
}

constexpr const char* k_usage =
    "model FILE [--normal-scale S] [--software]   an animated model as loaded, as JSON\n"
    "       vantor-tool model IN.json --to OUT.ani        that JSON (printed without --software)\n"
    "                                                     made into a model file";

// ---- JSON to .ani ----

struct JsonError {
    std::string message;
};

const Json& member(const Json& o, const char* name, const std::string& where) {
    const Json* v = o.type() == Json::Type::object ? o.find(name) : nullptr;
    if (!v) throw JsonError{where + ": no \"" + name + "\""};
    return *v;
}

const std::vector<Json>& array_of(const Json& v, const std::string& where) {
    if (v.type() != Json::Type::array) throw JsonError{where + " is not an array"};
    return v.items();
}

double number_of(const Json& v, const std::string& where) {
    if (v.type() != Json::Type::number) throw JsonError{where + " is not a number"};
    return v.number();
}

uint32_t count_of(const Json& v, const std::string& where, double max) {
    const double d = number_of(v, where);
    if (d < 0 || d > max || d != std::floor(d))
        throw JsonError{where + " must be a whole number 0.." + std::to_string(uint64_t(max))};
    return static_cast<uint32_t>(d);
}

std::vector<uint16_t> indices_of(const Json& v, const std::string& where) {
    std::vector<uint16_t> out;
    const auto& items = array_of(v, where);
    for (size_t i = 0; i < items.size(); ++i)
        out.push_back(static_cast<uint16_t>(
            count_of(items[i], where + "[" + std::to_string(i) + "]", 65535)));
    return out;
}

// Rows of at least n numbers (extra values, such as the loader's x * y, are ignored).
std::vector<std::vector<float>> rows_of(const Json& v, const std::string& where, size_t n) {
    std::vector<std::vector<float>> out;
    const auto& items = array_of(v, where);
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const auto& row = array_of(items[i], at);
        if (row.size() < n)
            throw JsonError{at + " has fewer than " + std::to_string(n) + " numbers"};
        std::vector<float> r;
        for (size_t k = 0; k < n; ++k)
            r.push_back(static_cast<float>(number_of(row[k], at + "[" + std::to_string(k) + "]")));
        out.push_back(r);
    }
    return out;
}

void check_count(const Json& part, const char* name, size_t actual, const std::string& where) {
    const Json* v = part.find(name);
    if (!v) return;
    const uint32_t stated = count_of(*v, where + "." + name, 4294967295.0);
    if (stated != actual)
        throw JsonError{where + "." + name + " is " + std::to_string(stated) +
                        " but the arrays hold " + std::to_string(actual)};
}

ModelPartSource part_source(const Json& part, const std::string& where, float normal_scale) {
    ModelPartSource p;
    p.material = count_of(member(part, "material", where), where + ".material", 4294967295.0);
    p.vertex_indices = indices_of(member(part, "vertex_indices", where), where + ".vertex_indices");
    p.uv_indices = indices_of(member(part, "uv_indices", where), where + ".uv_indices");
    for (const auto& r : rows_of(member(part, "positions", where), where + ".positions", 3))
        p.positions.push_back({r[0], r[1], r[2]});
    for (const auto& r : rows_of(member(part, "normals", where), where + ".normals", 3))
        p.normals.push_back({r[0] / normal_scale, r[1] / normal_scale, r[2] / normal_scale});
    if (part.find("uvs_fixed") && !part.find("uvs"))
        throw JsonError{where + " has fixed-point texture coordinates (printed with --software); "
                                "print the model without --software for its editable form"};
    for (const auto& r : rows_of(member(part, "uvs", where), where + ".uvs", 2))
        p.uvs.push_back({r[0], r[1]});
    const auto& frames = array_of(member(part, "frames", where), where + ".frames");
    for (size_t f = 0; f < frames.size(); ++f) {
        const std::string at = where + ".frames[" + std::to_string(f) + "]";
        const auto rows = rows_of(frames[f], at, 4);
        if (rows.size() != 4) throw JsonError{at + " must be 4 rows of 4 numbers"};
        Matrix m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m.m[r][c] = rows[r][c];
        p.frames.push_back(m);
    }
    if (const Json* reserved = part.find("reserved")) {
        const auto& bytes = array_of(*reserved, where + ".reserved");
        if (bytes.size() != 64) throw JsonError{where + ".reserved must hold 64 bytes"};
        for (size_t i = 0; i < 64; ++i)
            p.reserved[i] = static_cast<uint8_t>(
                count_of(bytes[i], where + ".reserved[" + std::to_string(i) + "]", 255));
    }
    check_count(part, "index_count", p.vertex_indices.size(), where);
    check_count(part, "vertex_count", p.positions.size(), where);
    check_count(part, "uv_index_count", p.uv_indices.size(), where);
    check_count(part, "uv_count", p.uvs.size(), where);
    check_count(part, "frame_count", p.frames.size(), where);
    // What the game's loader refuses, said before it would.
    if (p.normals.size() != p.positions.size())
        throw JsonError{where + " has " + std::to_string(p.positions.size()) + " positions but " +
                        std::to_string(p.normals.size()) + " normals; each vertex needs one"};
    if (p.positions.size() > 65536)
        throw JsonError{where + " has " + std::to_string(p.positions.size()) +
                        " vertices; 16-bit indices reach 65,536"};
    for (size_t i = 0; i < p.vertex_indices.size(); ++i)
        if (p.vertex_indices[i] >= p.positions.size())
            throw JsonError{where + ".vertex_indices[" + std::to_string(i) + "] is " +
                            std::to_string(p.vertex_indices[i]) + " but the part has " +
                            std::to_string(p.positions.size()) +
                            " vertices; the game refuses the model"};
    for (size_t i = 0; i < p.uv_indices.size(); ++i)
        if (p.uv_indices[i] >= p.uvs.size())
            throw JsonError{where + ".uv_indices[" + std::to_string(i) + "] is " +
                            std::to_string(p.uv_indices[i]) + " but the part has " +
                            std::to_string(p.uvs.size()) +
                            " texture coordinates; the game refuses the model"};
    if (p.vertex_indices.size() % 3 != 0)
        throw JsonError{where + " has " + std::to_string(p.vertex_indices.size()) +
                        " vertex indices, not whole triangles (3 a triangle)"};
    if (p.frames.empty())
        throw JsonError{where + " has no frame matrix; a part needs one at least"};
    return p;
}

int make(std::vector<std::string> args) {
    bool ok = true;
    const auto to = take_option(args, "--to", ok);
    if (!ok || !to || args.size() != 1) return usage(k_usage);
    const std::string& in = args[0];
    std::vector<uint8_t> bytes;
    if (!file_read_all(in, 256u << 20, bytes)) return fail("cannot read " + in);
    Json j;
    if (!Json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     j))
        return fail(in + " is not valid JSON");
    std::vector<ModelPartSource> parts;
    try {
        float scale = 1;
        if (const Json* s = j.find("normal_scale"))
            scale = static_cast<float>(number_of(*s, "normal_scale"));
        if (!(scale != 0) || !std::isfinite(scale))
            throw JsonError{"normal_scale must be a non-zero number"};
        const auto& list = array_of(member(j, "parts", "the model"), "parts");
        for (size_t i = 0; i < list.size(); ++i)
            parts.push_back(part_source(list[i], "parts[" + std::to_string(i) + "]", scale));
        check_count(j, "part_count", parts.size(), "the model");
    } catch (const JsonError& e) {
        return fail(in + ": " + e.message);
    }
    const std::vector<uint8_t> file = encode_model(parts);
    Model check;
    if (file.empty() || !decode_model(file, 1.0f, true, check))
        return fail(*to + ": the game's loader refuses the result");
    if (file.size() > k_model_file_max)
        return fail(*to + " would exceed the 64 MiB the game reads");
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(*to).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!write_bytes(*to, file)) return fail("cannot write " + *to);
    Json out = Json::object();
    out["written"] = *to;
    out["part_count"] = static_cast<uint64_t>(parts.size());
    out["size"] = static_cast<uint64_t>(file.size());
    print_json(out);
    return 0;
}

} // namespace

int run_model_command(const std::vector<std::string>& input) {
    if (wants_help(input)) return usage(k_usage);
    if (std::find(input.begin(), input.end(), "--to") != input.end()) return make(input);
    std::vector<std::string> args = input;
    bool ok = true;
    const auto scale_text = take_option(args, "--normal-scale", ok);
    const bool software = take_flag(args, "--software");
    char* end = nullptr;
    const float scale = scale_text ? std::strtof(scale_text->c_str(), &end) : 1.0f;
    if (!ok || args.size() != 1 || (scale_text && (end == scale_text->c_str() || *end != '\0')))
        return usage(k_usage);
    std::vector<uint8_t> file;
    if (!read_asset(args[0], k_model_file_max, file)) return fail(args[0] + " not found");
    Model model;
    if (!decode_model(file, scale, !software, model)) return fail(args[0] + " is damaged");
    Json j = Json::object();
    j["part_count"] = model.part_count;
    j["normal_scale"] = scale;
    Json parts = Json::array();
    for (const ModelPart& p : model.parts) parts.push(part_json(p));
    j["parts"] = parts;
    print_json(j);
    return 0;
}
