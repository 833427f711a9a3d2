// model: an animated model as the game loads it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

#include "resources/asset_file.h"
#include "resources/model.h"
#include "tools/tool/commands.h"
#include "tools/tool/json_fields.h"
#include "tools/tool/resource_output.h"

namespace {

// Turns a list of fixed-size arrays into a list of lists; for example, positions {{1, 2, 3}, {4,
// 5, 6}} become [[1,2,3],[4,5,6]].
template <typename T, size_t N> Json rows(const std::vector<std::array<T, N>>& values) {
    Json list = Json::array();
    for (const auto& v : values) {
        Json row = Json::array();
        for (T x : v) row.push(x);
        list.push(row);
    }
    return list;
}

// Each 16-bit index is widened to unsigned before it is pushed.
Json numbers(const std::vector<uint16_t>& values) {
    Json list = Json::array();
    for (uint16_t v : values) list.push(static_cast<unsigned>(v));
    return list;
}

// The header's counts are printed beside the arrays they describe. make reads them back through
// check_count, which refuses any count that differs from its array.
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
    // Only one of the two keys is printed. part_source refuses a part that has uvs_fixed and no
    // uvs, because only uvs can be turned back into a model.
    if (p.uvs_fixed.empty())
        o["uvs"] = rows(p.uvs);
    else
        o["uvs_fixed"] = rows(p.uvs_fixed);
    Json frames = Json::array();
    for (const Matrix& m : p.frames) frames.push(json_matrix(m));
    o["frames"] = frames;
    // reserved appears only when some byte is non-zero. part_source reads it only when it is
    // present and then needs exactly 64 bytes.
    if (std::any_of(p.header.reserved.begin(), p.header.reserved.end(),
                    [](uint8_t b) { return b != 0; })) {
        Json reserved = Json::array();
        for (uint8_t b : p.header.reserved) reserved.push(static_cast<unsigned>(b));
        o["reserved"] = reserved;
    }
    return o;
}

// The model command's own usage, returned through usage() on a wrong command line and for --help.
constexpr const char* k_usage =
    "model FILE [--normal-scale S] [--software]   an animated model as loaded, as JSON\n"
    "       vantor-tool model IN.json --to OUT.ani        that JSON (printed without --software)\n"
    "                                                     made into a model file";

// ---- JSON to .ani ----

std::vector<uint16_t> indices_of(JsonFields& f, const Json& v, const std::string& where) {
    // Reads the JSON array given at where. The loop stops at the first failed item because of
    // f.ok(). Each item is bounded to 0..65535, so the cast to uint16_t loses nothing.
    std::vector<uint16_t> out;
    const auto& items = f.items(v, where);
    for (size_t i = 0; i < items.size() && f.ok(); ++i)
        out.push_back(static_cast<uint16_t>(
            f.whole(items[i], where + "[" + std::to_string(i) + "]", 0, 65535)));
    return out;
}

// A count the JSON states (as printed) must agree with its array.
void check_count(JsonFields& f, const Json& o, const char* name, size_t actual,
                 const std::string& where) {
    // A count the JSON leaves out is not checked at all, so hand-written JSON may omit every
    // count.
    const Json* v = o.find(name);
    if (!v) return;
    // The bound of UINT32_MAX keeps the cast to size_t below exact.
    const int64_t stated = f.whole(*v, where + "." + name, 0, UINT32_MAX);
    // For example, "vertex_count": 4 with three positions fails with "parts[0].vertex_count is 4
    // but the arrays hold 3".
    if (f.ok() && static_cast<size_t>(stated) != actual)
        f.fail(where + "." + name + " is " + std::to_string(stated) + " but the arrays hold " +
               std::to_string(actual));
}

// Each frame must be a 4x4 matrix, copied row by row into Matrix::m.
std::vector<Matrix> frames_of(JsonFields& f, const Json& v, const std::string& where) {
    std::vector<Matrix> out;
    const auto& frames = f.items(v, where);
    for (size_t k = 0; k < frames.size() && f.ok(); ++k) {
        const std::string at = where + "[" + std::to_string(k) + "]";
        // f.rows takes rows of 4 numbers each. The next line requires exactly 4 of them.
        const auto rows = f.rows(frames[k], at, 4);
        if (f.ok() && rows.size() != 4) f.fail(at + " must be 4 rows of 4 numbers");
        // Without this break, a frame with fewer rows would be read past its end by rows[r] below.
        if (!f.ok()) break;
        Matrix m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m.m[r][c] = rows[r][c];
        out.push_back(m);
    }
    return out;
}

// What the game's loader refuses, and what it would draw wrongly, said before it happens.
void check_part(JsonFields& f, const ModelPartSource& p, const std::string& where) {
    // Every rule is checked in turn, so the part is checked against all of them, not only the
    // first one it breaks.
    if (p.normals.size() != p.positions.size())
        f.fail(where + " has " + std::to_string(p.positions.size()) + " positions but " +
               std::to_string(p.normals.size()) + " normals; each vertex needs one");
    // 65,536 vertices are allowed, because the highest 16-bit index, 65,535, still reaches the
    // last of them.
    if (p.positions.size() > 65536)
        f.fail(where + " has " + std::to_string(p.positions.size()) +
               " vertices; 16-bit indices reach 65,536");
    for (size_t i = 0; i < p.vertex_indices.size(); ++i)
        if (p.vertex_indices[i] >= p.positions.size())
            f.fail(where + ".vertex_indices[" + std::to_string(i) + "] is " +
                   std::to_string(p.vertex_indices[i]) + " but the part has " +
                   std::to_string(p.positions.size()) + " vertices; the game refuses the model");
    for (size_t i = 0; i < p.uv_indices.size(); ++i)
        if (p.uv_indices[i] >= p.uvs.size())
            f.fail(where + ".uv_indices[" + std::to_string(i) + "] is " +
                   std::to_string(p.uv_indices[i]) + " but the part has " +
                   std::to_string(p.uvs.size()) +
                   " texture coordinates; the game refuses the model");
    // For example, 7 indices fail; 6 make two triangles.
    if (p.vertex_indices.size() % 3 != 0)
        f.fail(where + " has " + std::to_string(p.vertex_indices.size()) +
               " vertex indices, not whole triangles (3 a triangle)");
    if (p.frames.empty()) f.fail(where + " has no frame matrix; a part needs one at least");
}

// Reads the fields in a fixed order, then compares the stated counts, then applies check_part.
// Normals are divided by normal_scale: with normal_scale 2, a normal [0, 2, 0] is stored as [0, 1,
// 0].
ModelPartSource part_source(JsonFields& f, const Json& part, const std::string& where,
                            float normal_scale) {
    ModelPartSource p;
    p.material = static_cast<uint32_t>(
        f.whole(f.member(part, "material", where), where + ".material", 0, UINT32_MAX));
    p.vertex_indices =
        indices_of(f, f.member(part, "vertex_indices", where), where + ".vertex_indices");
    p.uv_indices = indices_of(f, f.member(part, "uv_indices", where), where + ".uv_indices");
    for (const auto& r : f.rows(f.member(part, "positions", where), where + ".positions", 3))
        p.positions.push_back({r[0], r[1], r[2]});
    for (const auto& r : f.rows(f.member(part, "normals", where), where + ".normals", 3))
        p.normals.push_back({r[0] / normal_scale, r[1] / normal_scale, r[2] / normal_scale});
    // Fixed-point coordinates alone cannot be written back, so this gives a hint on top of the
    // failure for the missing uvs.
    if (part.find("uvs_fixed") && !part.find("uvs"))
        f.fail(where + " has fixed-point texture coordinates (printed with --software); print "
                       "the model without --software for its editable form");
    for (const auto& r : f.rows(f.member(part, "uvs", where), where + ".uvs", 2))
        p.uvs.push_back({r[0], r[1]});
    p.frames = frames_of(f, f.member(part, "frames", where), where + ".frames");
    if (const Json* reserved = part.find("reserved")) {
        const auto& bytes = f.items(*reserved, where + ".reserved");
        // After a wrong length, f.ok() is false and the loop below reads no byte at all, so a
        // short list is never indexed past its end.
        if (bytes.size() != 64) f.fail(where + ".reserved must hold 64 bytes");
        for (size_t i = 0; i < 64 && f.ok(); ++i)
            p.reserved[i] = static_cast<uint8_t>(
                f.whole(bytes[i], where + ".reserved[" + std::to_string(i) + "]", 0, 255));
    }
    // The counts are compared only after the arrays are read, so each count is set against the
    // number of items actually read.
    check_count(f, part, "index_count", p.vertex_indices.size(), where);
    check_count(f, part, "vertex_count", p.positions.size(), where);
    check_count(f, part, "uv_index_count", p.uv_indices.size(), where);
    check_count(f, part, "uv_count", p.uvs.size(), where);
    check_count(f, part, "frame_count", p.frames.size(), where);
    // check_part runs only on a fully read part, so its messages never come from a half-read one.
    if (f.ok()) check_part(f, p, where);
    return p;
}

// JSON to .ani: read and parse, build each part, encode, read the result back with the game's
// decoder, check its size, then write a new file and print a short JSON report.
int make(std::vector<std::string> args) {
    bool ok = true;
    const auto to = take_option(args, "--to", ok);
    if (!ok || !to || args.size() != 1) return usage(k_usage);
    const std::string& in = args[0];
    std::vector<uint8_t> bytes;
    // 256u << 20 is 268,435,456 bytes, the most this reads.
    if (!file_read_all(in, 256u << 20, bytes)) return fail("cannot read " + in);
    Json j;
    if (!Json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     j))
        return fail(in + " is not valid JSON");
    std::vector<ModelPartSource> parts;
    JsonFields f;
    float scale = 1;
    if (const Json* given = j.find("normal_scale"))
        scale = static_cast<float>(f.number(*given, "normal_scale", 1e30));
    // A scale of 0 would divide every normal by zero in part_source.
    if (f.ok() && scale == 0) f.fail("normal_scale must not be 0");
    const auto& list = f.items(f.member(j, "parts", "the model"), "parts");
    // Stops at the first part that fails. Its messages name the part, as in "parts[2].normals".
    for (size_t i = 0; i < list.size() && f.ok(); ++i)
        parts.push_back(part_source(f, list[i], "parts[" + std::to_string(i) + "]", scale));
    check_count(f, j, "part_count", parts.size(), "the model");
    if (!f.ok()) return fail(in + ": " + f.error());
    const std::vector<uint8_t> file = encode_model(parts);
    Model check;
    // Reads the result back with scale 1 and the same flag the inspect path passes without
    // --software. An empty encoding also counts as refused.
    if (file.empty() || !decode_model(file, 1.0f, true, check))
        return fail(*to + ": the game's loader refuses the result");
    // The size is checked after encoding, because only the encoded bytes show how large the file
    // is.
    if (file.size() > k_model_file_max)
        return fail(*to + " would exceed the 64 MiB the game reads");
    if (!write_new_file(*to, file)) return fail("cannot write " + *to);
    Json out = Json::object();
    out["written"] = *to;
    out["part_count"] = static_cast<uint64_t>(parts.size());
    out["size"] = static_cast<uint64_t>(file.size());
    print_json(out);
    return 0;
}

} // namespace

// Any --to makes this a conversion. make receives the unchanged arguments and takes --to out of
// them itself.
int run_model_command(const std::vector<std::string>& input) {
    if (wants_help(input)) return usage(k_usage);
    if (std::find(input.begin(), input.end(), "--to") != input.end()) return make(input);
    std::vector<std::string> args = input;
    bool ok = true;
    const auto scale_text = take_option(args, "--normal-scale", ok);
    const bool software = take_flag(args, "--software");
    char* end = nullptr;
    // A bad number must not become a scale: "2x" leaves end at 'x' and "" leaves end at the start,
    // so both lead to the usage.
    const float scale = scale_text ? std::strtof(scale_text->c_str(), &end) : 1.0f;
    if (!ok || args.size() != 1 || (scale_text && (end == scale_text->c_str() || *end != '\0')))
        return usage(k_usage);
    std::vector<uint8_t> file;
    if (!read_asset(args[0], k_model_file_max, file)) return fail(args[0] + " not found");
    Model model;
    // The third argument is true unless --software was given, so the software form prints
    // uvs_fixed in place of uvs.
    if (!decode_model(file, scale, !software, model))
        return fail(args[0] +
                    " is refused by the game's model loader: its counts run past the end "
                    "of its " +
                    std::to_string(file.size()) + " bytes, or an index points outside its array");
    Json j = Json::object();
    j["part_count"] = model.part_count;
    // The scale is printed so that make can read it back and divide the normals by it.
    j["normal_scale"] = scale;
    Json parts = Json::array();
    for (const ModelPart& p : model.parts) parts.push(part_json(p));
    j["parts"] = parts;
    print_json(j);
    return 0;
}
