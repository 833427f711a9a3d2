// picture IN.png ... --to PATH: a PNG made into the game picture of the target's role, checked
// by the game's own reader before it is written.
#include <algorithm>
#include <cstring>

#include "platform/image_file.h"
#include "resources/asset_file.h"
#include "resources/bmp.h"
#include "resources/picture.h"
#include "resources/targa_writer.h"
#include "resources/tiff_picture.h"
#include "tools/common/png_image.h"
#include "tools/demo/painter.h"
#include "tools/tool/commands.h"
#include "tools/tool/picture_kinds.h"
#include "tools/tool/resource_output.h"

// Shared by inspect in picture_command.cpp and by run_picture_convert here, both for wrong command
// lines and for --help.
const char* const k_picture_usage =
    "picture PATH [--bpp 32|16|15] --raw OUT | --png OUT\n"
    "       vantor-tool picture IN.png [IN.png ...] --to PATH [--role ROLE] [--frames N]\n"
    "                   [--quality Q]\n"
    "Inspect: bitmaps and TIFF pictures as loaded into a display surface (--raw: its words),\n"
    "8-bit palette textures (a palette PNG), Targa files (RGBA), fire frames, the glow picture.\n"
    "Convert (--to): ROLE is scene (.tif, 640x480, JPEG, --quality 1..100, 0 uncompressed),\n"
    "bitmap (24-bit .bmp), palette (8-bit .bmp, 256x256), device (128x128 24-bit .bmp in\n"
    "textures/128x128/), targa (.tga, alpha from the PNG), tool (gfx/tools/toolNNN.bmp, 92x152,\n"
    "or two PNGs: 92x88 and the 64x64 icon), strip (amovie/scr_NNN/*.bmp, frames stacked:\n"
    "several PNGs, or one with --frames N), glow (textures/galo.bmp, 64x64),\n"
    "fire (textures/fireNN.raw, (32-2N)^2 pixels).\n"
    "Without --role it follows the path, and for other .bmp files the kind of the file there.";

namespace {

// What the target file is to the game; each role has its own size rules, encoder and read-back
// check in make.
enum class Role {
    scene,
    bitmap,
    palette,
    device,
    targa,
    tool,
    strip,
    glow,
    fire,
};

// These names are what --role accepts and what the report prints. The empty string is returned
// only for a value outside the enumerators.
const char* role_name(Role r) {
    switch (r) {
    case Role::scene:
        return "scene";
    case Role::bitmap:
        return "bitmap";
    case Role::palette:
        return "palette";
    case Role::device:
        return "device";
    case Role::targa:
        return "targa";
    case Role::tool:
        return "tool";
    case Role::strip:
        return "strip";
    case Role::glow:
        return "glow";
    case Role::fire:
        return "fire";
    }
    return "";
}

// Exact, case-sensitive match against role_name. Any other text gives nullopt, and
// run_picture_convert prints the usage.
std::optional<Role> role_by_name(const std::string& name) {
    for (Role r : {Role::scene, Role::bitmap, Role::palette, Role::device, Role::targa, Role::tool,
                   Role::strip, Role::glow, Role::fire})
        if (name == role_name(r)) return r;
    return std::nullopt;
}

// The role the target's path gives, or an error message.
std::optional<Role> role_for_path(const std::string& target, bool palette_input,
                                  std::string& error) {
    // Paths are compared in lower case, while messages quote the target as given. The extension is
    // checked first, then the folders and the file already there, then the input's kind, then the
    // textures folder rule.
    const std::string path = lower_path(target);
    const std::string ext = path_extension(path);
    if (ext == "tif" || ext == "tiff") return Role::scene;
    if (ext == "tga") return Role::targa;
    if (ext == "raw") {
        if (fire_frame_number(path) >= 0) return Role::fire;
        error = target + ": a .raw target is a fire frame textures/fireNN.raw (walk maps are made "
                         "by `walkmap`)";
        return std::nullopt;
    }
    if (ext != "bmp") {
        error = target + ": the game reads pictures as .tif, .bmp, .tga or fire frame .raw files";
        return std::nullopt;
    }
    // These folder rules come before the file on disk, so tool, device and glow targets never
    // depend on what is already there.
    if (path.find("gfx/tools/tool") != std::string::npos) return Role::tool;
    if (path.find("textures/128x128/") != std::string::npos) return Role::device;
    if (is_glow(path)) return Role::glow;
    // The file there now says which kind the game expects.
    std::vector<uint8_t> existing;
    // The first 64 bytes of an existing file decide its kind, even against a palette PNG input.
    if (read_asset(target, 64, existing))
        return is_8bit_bitmap(existing) ? Role::palette : Role::bitmap;
    // A new .bmp target becomes a palette texture when the input is a 256x256 palette PNG.
    if (palette_input) return Role::palette;
    // Below textures/: the software textures (8-bit), but for the interface and effect pictures.
    const std::filesystem::path p(path);
    // For example, textures/wall.bmp gives palette, textures/hand.bmp gives bitmap, and
    // textures/sub/x.bmp gives bitmap unless it lies below textures/puzzl/256/.
    if (p.parent_path().filename() == "textures" ||
        path.find("textures/puzzl/256/") != std::string::npos) {
        static const char* const k_bitmaps[] = {"2str2", "hand", "tube",  "mlot", "comp_c",
                                                "tlk",   "glow", "smoke", "fire"};
        const std::string stem = p.stem().string();
        if (std::find(std::begin(k_bitmaps), std::end(k_bitmaps), stem) == std::end(k_bitmaps))
            return Role::palette;
    }
    return Role::bitmap;
}

RgbPicture to_rgb(const RgbImage& image) {
    return RgbPicture{image.width, image.height, image.rgb};
}

std::string size_text(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Exactly the colours of a picture with at most 256 of them (in order of appearance), or the
// demo's median-cut quantizer's nearest colours.
Bmp8Picture palette_picture(const PngSamples& png, const RgbImage& image, bool& quantized) {
    Bmp8Picture out;
    quantized = false;
    // At most 256 palette colours (768 bytes). make_palette has already required 256x256, so every
    // x and y is inside the picture.
    if (png.palette && png.colours.size() <= 768) {
        // A palette PNG keeps its palette and indices: the texture's own, as inspected.
        for (size_t i = 0; i < png.colours.size() / 3; ++i)
            for (int c = 0; c < 3; ++c) out.palette[i][c] = png.colours[i * 3 + c];
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                out.indices[static_cast<size_t>(y) * 256 + x] =
                    static_cast<uint8_t>(png.sample(x, y, 0));
        return out;
    }
    std::vector<uint32_t> colours;
    // 65,536 is 256 * 256 pixels. Each colour is looked up by a linear search among the at most
    // 256 found so far.
    for (size_t k = 0; k < 65536; ++k) {
        const uint32_t c =
            image.rgb[k * 3] << 16 | image.rgb[k * 3 + 1] << 8 | image.rgb[k * 3 + 2];
        auto it = std::find(colours.begin(), colours.end(), c);
        if (it == colours.end()) {
            // A 257th distinct colour discards the indices built so far, and the whole picture is
            // quantized instead.
            if (colours.size() == 256) {
                quantized = true;
                return quantize(to_rgb(image));
            }
            colours.push_back(c);
            it = colours.end() - 1;
        }
        out.indices[k] = static_cast<uint8_t>(it - colours.begin());
    }
    // Palette entries past the colours found are left as out starts them.
    for (size_t i = 0; i < colours.size(); ++i) {
        out.palette[i][0] = static_cast<uint8_t>(colours[i] >> 16);
        out.palette[i][1] = static_cast<uint8_t>(colours[i] >> 8);
        out.palette[i][2] = static_cast<uint8_t>(colours[i]);
    }
    return out;
}

// The PNG's colours as stored, without compositing its alpha: grey repeated, palette entries
// looked up, 16-bit samples cut to their high byte.
bool rgb_of(const PngSamples& s, RgbImage& out) {
    out = RgbImage{s.width, s.height, {}};
    out.rgb.reserve(static_cast<size_t>(s.width) * s.height * 3);
    const auto byte = [&](int x, int y, int c) {
        const unsigned v = s.sample(x, y, c);
        // A 16-bit sample keeps its high byte: 0xABCD becomes 0xAB.
        return static_cast<uint8_t>(s.bit_depth == 16 ? v >> 8 : v);
    };
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (s.palette) {
                const size_t i = s.sample(x, y, 0);
                // Index i needs bytes 3i to 3i+2. With a 4-colour palette (12 bytes), index 4
                // needs byte 14, so the picture is refused.
                if (i * 3 + 2 >= s.colours.size()) return false;
                out.rgb.insert(out.rgb.end(), s.colours.begin() + static_cast<long>(i * 3),
                               s.colours.begin() + static_cast<long>(i * 3 + 3));
            } else if (s.channels >= 3) {
                out.rgb.insert(out.rgb.end(), {byte(x, y, 0), byte(x, y, 1), byte(x, y, 2)});
            } else {
                const uint8_t g = byte(x, y, 0);
                out.rgb.insert(out.rgb.end(), {g, g, g});
            }
        }
    return true;
}

// samples keeps the PNG as stored, for its palette and alpha; rgb is what the sizes are checked on
// and what is encoded.
struct Input {
    std::string path;
    PngSamples samples;
    RgbImage rgb;
};

// One conversion: the PNGs read, the target, and what comes out.
struct Conversion {
    std::vector<Input> inputs;
    std::string target;
    int frames = 0;   // --frames, 0 when not given
    int quality = 92; // JPEG quality of scene pictures, 0 for none
    std::vector<uint8_t> bytes;
    Json report = Json::object();
    std::string error;

    // run_picture_convert refuses an empty input list, so inputs[0] always exists here.
    const RgbImage& first() const { return inputs[0].rgb; }

    // False, with the message, when input k is not w x h.
    bool need_size(size_t k, int w, int h, const std::string& what) {
        const RgbImage& in = inputs[k].rgb;
        if (in.width == w && in.height == h) return true;
        error = inputs[k].path + " is " + size_text(in.width, in.height) + "; " + what +
                " must be " + size_text(w, h);
        return false;
    }
    // Always returns false, so callers can write `return c.refuse(...)` or `ok || c.refuse(...)`.
    bool refuse(const std::string& message) {
        error = message;
        return false;
    }
};

bool make_scene(Conversion& c) {
    // The TIFF size constants; the usage gives 640x480.
    if (!c.need_size(0, k_tiff_width, k_tiff_height, "a scene picture")) return false;
    const TiffCompression compression =
        c.quality == 0 ? TiffCompression::none : TiffCompression::jpeg;
    // A quality of 0 writes an uncompressed TIFF. Any other value is the JPEG quality.
    if (!encode_tiff(to_rgb(c.first()), compression, c.quality, c.bytes))
        return c.refuse("libtiff could not write " + c.target);
    RgbPicture back;
    // The encoded bytes are read back with the game's reader before anything is written.
    if (!decode_tiff(c.bytes, back)) return c.refuse(c.target + ": the game's reader refuses it");
    c.report["compression"] = c.quality == 0 ? "none" : "jpeg";
    if (c.quality != 0) c.report["quality"] = c.quality;
    return true;
}

// The large image above the icon, or the whole picture as given.
bool tool_picture(Conversion& c, RgbPicture& picture) {
    // A single input is already the whole picture, which make_bitmap has copied in; it must be
    // 92x152.
    if (c.inputs.size() == 1)
        return c.need_size(0, 92, 152, "a tool picture (large image 92x88 above a 64x64 icon)");
    if (!c.need_size(0, 92, 88, "a tool's large image") || !c.need_size(1, 64, 64, "a tool's icon"))
        return false;
    // Starts black, so the 28 columns to the right of the 64-pixel-wide icon stay black.
    picture = RgbPicture{92, 152, std::vector<uint8_t>(92 * 152 * 3, 0)};
    for (int y = 0; y < 152; ++y) {
        const RgbImage& part = c.inputs[y < 88 ? 0 : 1].rgb;
        // Rows 0 to 87 come from the large image and rows 88 to 151 from the icon: row 100 is icon
        // row 12, and it copies only 64 pixels.
        const int row = y < 88 ? y : y - 88;
        std::memcpy(picture.rgb.data() + static_cast<size_t>(y) * 92 * 3,
                    part.rgb.data() + static_cast<size_t>(row) * part.width * 3,
                    static_cast<size_t>(part.width) * 3);
    }
    return true;
}

// Frames stacked top to bottom: several pictures of one size, or one of `frames` equal frames.
bool strip_picture(Conversion& c, RgbPicture& picture) {
    const RgbImage& first = c.first();
    if (c.inputs.size() > 1) {
        for (size_t k = 1; k < c.inputs.size(); ++k)
            if (!c.need_size(k, first.width, first.height, "every frame of a strip")) return false;
        // With several inputs the frame count is the number of inputs, and it replaces any
        // --frames given.
        c.frames = static_cast<int>(c.inputs.size());
        picture.height = first.height * c.frames;
        picture.rgb.clear();
        for (const Input& in : c.inputs)
            picture.rgb.insert(picture.rgb.end(), in.rgb.rgb.begin(), in.rgb.rgb.end());
    } else if (c.frames == 0) {
        return c.refuse(c.inputs[0].path + ": a strip from one picture needs --frames N (or give "
                                           "one PNG a frame)");
    } else if (first.height % c.frames != 0) {
        return c.refuse(c.inputs[0].path + " is " + size_text(first.width, first.height) +
                        ": its height is not " + std::to_string(c.frames) +
                        " frames of equal height");
    }
    c.report["frames"] = c.frames;
    c.report["frame_height"] = picture.height / c.frames;
    return true;
}

// The 24-bit bitmap roles: display-surface pictures, device textures, the glow, tools, strips.
bool make_bitmap(Conversion& c, Role role) {
    RgbPicture picture = to_rgb(c.first());
    // Only the device, glow, tool and strip roles have fixed shapes. The plain bitmap role is
    // limited only by the 4096 check below.
    const bool shaped = role == Role::device  ? c.need_size(0, 128, 128, "a device texture")
                        : role == Role::glow  ? c.need_size(0, 64, 64, "the glow picture")
                        : role == Role::tool  ? tool_picture(c, picture)
                        : role == Role::strip ? strip_picture(c, picture)
                                              : true;
    if (!shaped) return false;
    if (picture.width > 4096 || picture.height > 4096)
        return c.refuse(c.inputs[0].path + " makes a " + size_text(picture.width, picture.height) +
                        " picture; a display surface is at most 4096 pixels a side");
    c.bytes = encode_bmp24(picture);
    // The limit is checked on the encoded bytes, after the pixels are known to fit a display
    // surface.
    if (c.bytes.size() > k_surface_picture_max)
        return c.refuse(c.target + " would be " + std::to_string(c.bytes.size()) +
                        " bytes; the game reads at most 5,000,000");
    // The same 32 KiB buffer the glow loader fills when inspecting.
    std::vector<uint16_t> glow(4096 * 4);
    if (role == Role::glow && !decode_picture_rgb64(c.bytes, glow))
        return c.refuse(c.target + ": the game's glow loader refuses it");
    Bmp24Layout layout;
    // Every bitmap role ends with the game's 24-bit layout reader accepting the bytes.
    return bmp24_layout(c.bytes, layout) || c.refuse(c.target + ": the game's reader refuses it");
}

bool make_palette(Conversion& c) {
    if (!c.need_size(0, 256, 256, "an 8-bit texture")) return false;
    bool quantized = false;
    // report.quantized tells whether the picture kept its own colours or got the quantizer's
    // nearest ones.
    c.bytes = encode_bmp8(palette_picture(c.inputs[0].samples, c.first(), quantized));
    c.report["quantized"] = quantized;
    PaletteTexture check;
    return decode_palette_texture(c.bytes, check) ||
           c.refuse(c.target + ": the game's reader refuses it");
}

bool make_targa(Conversion& c) {
    const RgbImage& first = c.first();
    if (first.width > k_image_max_side || first.height > k_image_max_side)
        return c.refuse(c.inputs[0].path + " is " + size_text(first.width, first.height) +
                        "; a device texture is at most 16384 pixels a side");
    const PngSamples& s = c.inputs[0].samples;
    // Alpha is taken only from grey-alpha or RGBA PNGs; palette PNGs give a Targa without alpha.
    const bool alpha = !s.palette && (s.channels == 2 || s.channels == 4);
    std::vector<uint8_t> alphas;
    for (int y = 0; alpha && y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Alpha is the last channel in both layouts; 16-bit samples keep their high byte.
            const unsigned a = s.sample(x, y, s.channels - 1);
            alphas.push_back(static_cast<uint8_t>(s.bit_depth == 16 ? a >> 8 : a));
        }
    c.bytes = encode_targa(to_rgb(first), alpha ? &alphas : nullptr, {});
    c.report["has_alpha"] = alpha;
    Image check;
    return (!c.bytes.empty() && decode_targa(c.bytes, check)) ||
           c.refuse(c.target + ": the game's Targa reader refuses it");
}

bool make_fire(Conversion& c) {
    const int n = fire_frame_number(c.target);
    // The frame number comes from the target's name; the usage allows NN from 00 to 15.
    if (n < 0) return c.refuse(c.target + ": a fire frame is named textures/fireNN.raw, NN 00..15");
    const int side = fire_frame_side(n);
    // The side depends on the frame number; the usage gives (32 - 2N) pixels.
    if (!c.need_size(0, side, side, "fire frame " + std::to_string(n))) return false;
    c.bytes = encode_fire_frame(to_rgb(c.first()));
    c.report["frame"] = n;
    return true;
}

// Roles that come out as 24-bit bitmaps share make_bitmap, which applies each role's shape.
bool make(Conversion& c, Role role) {
    switch (role) {
    case Role::scene:
        return make_scene(c);
    case Role::palette:
        return make_palette(c);
    case Role::targa:
        return make_targa(c);
    case Role::fire:
        return make_fire(c);
    case Role::bitmap:
    case Role::device:
    case Role::glow:
    case Role::tool:
    case Role::strip:
        return make_bitmap(c, role);
    }
    return false;
}

} // namespace

int run_picture_convert(const std::vector<std::string>& input) {
    std::vector<std::string> args = input;
    bool ok = true;
    const auto to = take_option(args, "--to", ok);
    const auto role_text = take_option(args, "--role", ok);
    const auto frames_text = take_option(args, "--frames", ok);
    const auto quality_text = take_option(args, "--quality", ok);
    Conversion c;
    // --frames must be at least 1 and --quality between 0 and 100; quality defaults to 92 when not
    // given.
    if (!ok || !to || args.empty() || (frames_text && !parse_int(*frames_text, c.frames)) ||
        (quality_text && !parse_int(*quality_text, c.quality)) || c.quality < 0 ||
        c.quality > 100 || (frames_text && c.frames < 1))
        return usage(k_picture_usage);
    c.target = *to;
    // Inputs are read in order, and the first one refused stops the command before anything is
    // written.
    for (const std::string& path : args) {
        Input in{path, {}, {}};
        std::string error;
        if (!read_png_samples(path, in.samples, error)) return fail(path + " is refused: " + error);
        if (!rgb_of(in.samples, in.rgb))
            return fail(path + " is refused: a palette index lies past its palette");
        c.inputs.push_back(std::move(in));
    }
    const bool palette_input =
        c.inputs[0].samples.palette && c.first().width == 256 && c.first().height == 256;
    // An explicit --role overrides the path. An unknown role gives the usage, and a path with no
    // role gives role_for_path's message; both exit with 2.
    std::optional<Role> role =
        role_text ? role_by_name(*role_text) : role_for_path(*to, palette_input, c.error);
    if (!role && role_text) return usage(k_picture_usage);
    if (!role) {
        std::fprintf(stderr, "vantor-tool: %s\n", c.error.c_str());
        return 2;
    }
    // Several frames, or a frame count, make a bitmap a strip.
    if (!role_text && role == Role::bitmap && (c.inputs.size() > 1 || frames_text))
        role = Role::strip;
    // Only a strip, or a tool from exactly two PNGs, takes more than one input.
    const bool several = *role == Role::strip || (*role == Role::tool && c.inputs.size() == 2);
    if (c.inputs.size() > 1 && !several)
        return fail(std::string("the ") + role_name(*role) + " role takes one PNG" +
                    (*role == Role::tool ? " (or two: the large image and the icon)" : ""));
    if (!make(c, *role)) return fail(c.error);
    // Written only after make has checked the bytes; the report is printed only once the file is
    // written.
    if (!write_new_file(c.target, c.bytes)) return fail("cannot write " + c.target);
    c.report["written"] = c.target;
    c.report["role"] = role_name(*role);
    c.report["size"] = static_cast<uint64_t>(c.bytes.size());
    print_json(c.report);
    return 0;
}
