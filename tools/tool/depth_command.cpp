// depth and walkmap: the scene's depth pictures and walk map into editable files (16-bit grey
// PNG, raw or PFM floats, 8-bit grey PNG) and back into the game's formats, through the game's
// own decoders and encoders.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "resources/asset_file.h"
#include "resources/msk.h"
#include "resources/scene_background.h"
#include "resources/zbf.h"
#include "tools/common/png_image.h"
#include "tools/tool/commands.h"
#include "tools/tool/resource_output.h"

namespace {

constexpr const char* k_depth_usage =
    "depth FILE.zbf [--png OUT.png] | depth FILE.msk [--raw OUT | --pfm OUT.pfm]\n"
    "       vantor-tool depth IN.png --to data/scr_NNN.zbf\n"
    "       vantor-tool depth IN.raw|IN.pfm --to data/scr_NNNm.msk\n"
    ".zbf: 640x480 16-bit depths as a 16-bit grey PNG (values as they are).\n"
    ".msk: 640x480 float depths as raw little-endian floats (rows top first) or a PFM picture.";

constexpr const char* k_walk_usage =
    "walkmap FILE.raw [--png OUT.png] | walkmap IN.png --to data/scr_NNNm.raw\n"
    "320x240 cells, one per 2x2 screen pixels, as an 8-bit grey PNG of the cell values:\n"
    "0 walkable, other values blocked, 255 also stops straight-line tests.";

// Extension with its dot, lowercased, so "SCR_001.ZBF" gives ".zbf".
std::string lower_ext(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Checks the lowercased end of the whole path, so "data/SCR_001M.MSK" ends with ".msk".
bool ends_with_lower(const std::string& path, const std::string& tail) {
    std::string p = path;
    for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0;
}

// Copies 4 bytes per float in the machine's own byte order.
std::vector<uint8_t> float_bytes(const std::vector<float>& values) {
    std::vector<uint8_t> out(values.size() * 4);
    std::memcpy(out.data(), values.data(), out.size()); // the machine is little-endian
    return out;
}

// PFM: "Pf", width and height, a negative scale for little-endian, rows bottom first.
std::vector<uint8_t> encode_pfm(const std::vector<float>& depth) {
    // Precondition: depth holds 640x480 values. The header's -1.0 scale marks the data as
    // little-endian, and rows are written from 479 down to 0 because PFM stores the bottom row
    // first.
    const std::string header = "Pf\n640 480\n-1.0\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    for (int y = 479; y >= 0; --y) {
        const size_t at = out.size();
        out.resize(at + 640 * 4);
        std::memcpy(out.data() + at, depth.data() + static_cast<size_t>(y) * 640, 640 * 4);
    }
    return out;
}

// Reads four tokens: the magic, the width, the height and the scale. It then requires exactly
// 640x480 floats after them, and turns row r of the file into row 479-r of depth.
bool decode_pfm(const std::vector<uint8_t>& file, std::vector<float>& depth, std::string& error) {
    // Three header tokens after "Pf", each ended by one white-space character.
    size_t pos = 0;
    std::string tokens[4];
    for (int t = 0; t < 4; ++t) {
        while (pos < file.size() && std::isspace(file[pos])) ++pos;
        while (pos < file.size() && !std::isspace(file[pos]))
            tokens[t].push_back(char(file[pos++]));
        // A token that runs to the end of the file fails here, so a header with no data after it
        // is refused.
        if (pos >= file.size()) {
            error = "not a PFM picture";
            return false;
        }
    }
    // Skips the one white-space character after the scale. Any further white space is counted with
    // the floats and fails the size check below.
    ++pos;
    if (tokens[0] != "Pf") {
        error = tokens[0] == "PF" ? "a colour PFM; the float depth needs one channel (Pf)"
                                  : "not a grey PFM picture (Pf)";
        return false;
    }
    if (tokens[1] != "640" || tokens[2] != "480") {
        error = tokens[1] + "x" + tokens[2] + "; the float depth must be 640x480";
        return false;
    }
    const bool little = !tokens[3].empty() && tokens[3][0] == '-';
    // The data must be 640*480*4 = 1,228,800 bytes.
    if (file.size() - pos != k_depth_pixels * 4) {
        error = std::to_string(file.size() - pos) + " bytes of floats; 640x480 needs 1,228,800";
        return false;
    }
    depth.assign(k_depth_pixels, 0);
    for (size_t row = 0; row < 480; ++row)
        for (size_t x = 0; x < 640; ++x) {
            uint8_t b[4];
            std::memcpy(b, file.data() + pos + (row * 640 + x) * 4, 4);
            // A non-negative scale marks big-endian data, so each float's bytes are reversed into
            // the machine's little-endian order.
            if (!little) std::reverse(b, b + 4);
            std::memcpy(&depth[(479 - row) * 640 + x], b, 4);
        }
    return true;
}

// Takes the options first and expects one path left. The kind comes from the extension: .msk may
// take --raw or --pfm (not both), and .zbf may take --png. The file is decoded with the game's
// decoder, and its min, max and wholeness are printed.
int depth_inspect(std::vector<std::string> args) {
    bool ok = true;
    const auto png = take_option(args, "--png", ok);
    const auto raw = take_option(args, "--raw", ok);
    const auto pfm = take_option(args, "--pfm", ok);
    if (!ok || args.size() != 1) return usage(k_depth_usage);
    const std::string& path = args[0];
    const bool floats = lower_ext(path) == ".msk";
    if (!floats && lower_ext(path) != ".zbf") return usage(k_depth_usage);
    if ((floats && png) || (!floats && (raw || pfm)) || (raw && pfm)) return usage(k_depth_usage);
    std::vector<uint8_t> file;
    if (!read_asset(path, floats ? k_msk_file_max : k_zbf_file_max, file))
        return fail(path + " not found");
    Json j = Json::object();
    j["size"] = static_cast<uint64_t>(file.size());
    bool whole;
    // These stay at +infinity and -infinity when no value is counted, for example an .msk with no
    // finite float.
    double lo = INFINITY, hi = -INFINITY;
    if (floats) {
        std::vector<float> depth(k_depth_pixels);
        // depth starts zeroed, so the parts the decoder does not fill stay 0. whole reports
        // whether the decoder read the full picture.
        whole = decode_msk(file, std::span<float, k_depth_pixels>(depth));
        for (float v : depth)
            if (std::isfinite(v)) lo = std::min(lo, double(v)), hi = std::max(hi, double(v));
        if (raw && !write_new_file(*raw, float_bytes(depth))) return fail("cannot write " + *raw);
        if (pfm && !write_new_file(*pfm, encode_pfm(depth))) return fail("cannot write " + *pfm);
        j["kind"] = "float_depth";
    } else {
        std::vector<uint16_t> depth(k_depth_pixels);
        whole = decode_zbf(file, std::span<uint16_t, k_depth_pixels>(depth));
        for (uint16_t v : depth) lo = std::min(lo, double(v)), hi = std::max(hi, double(v));
        if (png && !write_png_grey16(*png, 640, 480, depth)) return fail("cannot write " + *png);
        j["kind"] = "depth16";
    }
    j["whole"] = whole;
    j["min"] = lo;
    j["max"] = hi;
    print_json(j);
    // On a damaged file the JSON and any requested output are still produced, but the exit code
    // reports a failure.
    return whole ? 0 : fail(path + " is damaged: parts of the picture are missing (left 0)");
}

// A 16-bit grey PNG into a .zbf; false with the reason.
bool zbf_from_png(const std::string& in, std::vector<uint8_t>& bytes, std::string& error) {
    PngSamples png;
    if (!read_png_samples(in, png, error)) return false;
    if (png.width != 640 || png.height != 480) {
        error = std::to_string(png.width) + "x" + std::to_string(png.height) +
                "; a depth picture must be 640x480";
        return false;
    }
    // Grey and grey-with-alpha are accepted (channels up to 2) at 16 bits. Only channel 0 is
    // taken, so any alpha is dropped.
    if (png.palette || png.channels > 2 || png.bit_depth != 16) {
        error = std::string("a depth picture is a 16-bit grey PNG (this one has ") +
                std::to_string(png.bit_depth) + "-bit " +
                (png.palette        ? "palette"
                 : png.channels > 2 ? "colour"
                                    : "grey") +
                " samples)";
        return false;
    }
    std::vector<uint16_t> depth(k_depth_pixels);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            depth[static_cast<size_t>(y) * 640 + x] = static_cast<uint16_t>(png.sample(x, y, 0));
    // Packing can fail when the depths are too irregular to fit the size the game reads.
    if (!encode_zbf(std::span<const uint16_t, k_depth_pixels>(depth), bytes)) {
        error = "its packed depth would exceed the 614,400 bytes the game reads (too much noise "
                "to pack)";
        return false;
    }
    std::vector<uint16_t> back(k_depth_pixels);
    // Decoding the packed bytes must give back every value exactly, so the file is checked with
    // the same reader the game uses.
    if (!decode_zbf(bytes, std::span<uint16_t, k_depth_pixels>(back)) || back != depth) {
        error = "the game's reader does not read the result back";
        return false;
    }
    return true;
}

// Raw little-endian floats or a PFM picture into an m.msk; false with the reason.
bool msk_from_floats(const std::string& in, std::vector<uint8_t>& bytes, std::string& error) {
    std::vector<uint8_t> file;
    // Reads at most 16u << 20 = 16,777,216 bytes. Any extension other than .pfm is read as raw
    // floats.
    if (!file_read_all(in, 16u << 20, file)) {
        error = "cannot read it";
        return false;
    }
    std::vector<float> depth;
    if (lower_ext(in) == ".pfm") {
        if (!decode_pfm(file, depth, error)) return false;
    } else if (file.size() != k_depth_pixels * 4) {
        error = std::to_string(file.size()) +
                " bytes; raw float depth is 640x480 little-endian floats, 1,228,800 bytes";
        return false;
    } else {
        depth.resize(k_depth_pixels);
        // Raw input is taken in the machine's byte order, which the usage text gives as
        // little-endian.
        std::memcpy(depth.data(), file.data(), file.size());
    }
    if (!encode_msk(std::span<const float, k_depth_pixels>(depth), bytes)) {
        error = "its packed form would exceed the 921,600 bytes the game reads";
        return false;
    }
    std::vector<float> back(k_depth_pixels);
    // memcmp compares bit patterns, so NaNs and -0.0 must come back bit for bit; a float == test
    // would always fail on NaN.
    if (!decode_msk(bytes, std::span<float, k_depth_pixels>(back)) ||
        std::memcmp(back.data(), depth.data(), back.size() * 4) != 0) {
        error = "the game's reader does not read the result back";
        return false;
    }
    return true;
}

// The target's extension picks the format: .zbf reads the input as a 16-bit PNG, and a name ending
// in .msk reads it as raw or PFM floats. The input's own extension does not choose between these.
int depth_convert(std::vector<std::string> args) {
    bool ok = true;
    const auto to = take_option(args, "--to", ok);
    if (!ok || !to || args.size() != 1) return usage(k_depth_usage);
    const std::string& in = args[0];
    const bool zbf = lower_ext(*to) == ".zbf";
    if (!zbf && !ends_with_lower(*to, ".msk"))
        return fail(*to + ": a depth target is data/scr_NNN.zbf or data/scr_NNNm.msk");
    std::vector<uint8_t> bytes;
    std::string error;
    if (!(zbf ? zbf_from_png(in, bytes, error) : msk_from_floats(in, bytes, error)))
        return fail(in + " is refused: " + error);
    if (!write_new_file(*to, bytes)) return fail("cannot write " + *to);
    Json j = Json::object();
    j["kind"] = zbf ? "depth16" : "float_depth";
    j["written"] = *to;
    j["size"] = static_cast<uint64_t>(bytes.size());
    print_json(j);
    return 0;
}

// Reads at most k_walk_map_bytes (320*240 = 76,800). fill_walk_map lays the bytes into a full map,
// and per the message below, cells past a short file are blocked (255). It then counts walkable
// (0) cells and k_walk_blocked_line cells.
int walk_inspect(std::vector<std::string> args) {
    bool ok = true;
    const auto png = take_option(args, "--png", ok);
    if (!ok || args.size() != 1) return usage(k_walk_usage);
    std::vector<uint8_t> file;
    if (!read_asset(args[0], k_walk_map_bytes, file)) return fail(args[0] + " not found");
    std::vector<uint8_t> map(k_walk_map_bytes);
    fill_walk_map(file, map);
    size_t walkable = 0, line = 0;
    for (uint8_t v : map) walkable += v == 0, line += v == k_walk_blocked_line;
    if (png && !write_png_grey8(*png, k_walk_map_width, k_walk_map_height, map))
        return fail("cannot write " + *png);
    Json j = Json::object();
    j["width"] = k_walk_map_width;
    j["height"] = k_walk_map_height;
    j["size"] = static_cast<uint64_t>(file.size());
    j["whole"] = file.size() == k_walk_map_bytes;
    j["walkable"] = static_cast<uint64_t>(walkable);
    j["blocked"] = static_cast<uint64_t>(map.size() - walkable);
    j["blocked_line"] = static_cast<uint64_t>(line);
    print_json(j);
    // A short file is still reported and converted to PNG, but the exit code reports a failure.
    return file.size() == k_walk_map_bytes
               ? 0
               : fail(args[0] + " has " + std::to_string(file.size()) +
                      " bytes of 76,800; the cells it does not hold are blocked (255)");
}

// Needs an 8-bit 320x240 PNG. Palette, colour and grey pictures are all accepted as long as every
// pixel is grey. Cell values 0..255 are written as they are.
int walk_convert(std::vector<std::string> args) {
    bool ok = true;
    const auto to = take_option(args, "--to", ok);
    if (!ok || !to || args.size() != 1) return usage(k_walk_usage);
    const std::string& in = args[0];
    PngSamples png;
    std::string error;
    if (!read_png_samples(in, png, error)) return fail(in + " is refused: " + error);
    if (png.width != k_walk_map_width || png.height != k_walk_map_height)
        return fail(in + " is " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                    "; a walk map is 320x240 (one cell per 2x2 screen pixels)");
    if (png.bit_depth != 8) return fail(in + " is refused: a walk map is an 8-bit grey PNG");
    std::vector<uint8_t> map(k_walk_map_bytes);
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            unsigned v = 0;
            if (png.palette) {
                const unsigned i = png.sample(x, y, 0);
                // Each palette entry is 3 bytes, so index i needs the bytes i*3 through i*3+2
                // inside colours.
                if (i * 3 + 2 >= png.colours.size())
                    return fail(in + " is refused: a palette index past its palette");
                const uint8_t* c = png.colours.data() + i * 3;
                if (c[0] != c[1] || c[1] != c[2])
                    return fail(in + " is refused: pixel (" + std::to_string(x) + ", " +
                                std::to_string(y) + ") is not grey; cells are grey values");
                v = c[0];
            } else if (png.channels >= 3) {
                const unsigned r = png.sample(x, y, 0);
                if (r != png.sample(x, y, 1) || r != png.sample(x, y, 2))
                    return fail(in + " is refused: pixel (" + std::to_string(x) + ", " +
                                std::to_string(y) + ") is not grey; cells are grey values");
                v = r;
            } else {
                // Grey or grey-with-alpha: the cell is channel 0.
                v = png.sample(x, y, 0);
            }
            map[static_cast<size_t>(y) * k_walk_map_width + x] = static_cast<uint8_t>(v);
        }
    if (!write_new_file(*to, map)) return fail("cannot write " + *to);
    Json j = Json::object();
    j["written"] = *to;
    j["size"] = static_cast<uint64_t>(map.size());
    j["walkable"] = static_cast<uint64_t>(std::count(map.begin(), map.end(), 0));
    print_json(j);
    return 0;
}

// Any "--to" word chooses conversion; otherwise the file is inspected.
bool has_to(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--to") != args.end();
}

} // namespace

int run_depth_command(const std::vector<std::string>& args) {
    if (wants_help(args)) return usage(k_depth_usage);
    return has_to(args) ? depth_convert(args) : depth_inspect(args);
}

int run_walkmap_command(const std::vector<std::string>& args) {
    if (wants_help(args)) return usage(k_walk_usage);
    return has_to(args) ? walk_convert(args) : walk_inspect(args);
}
