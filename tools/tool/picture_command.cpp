// picture: every picture kind as the game loads it, into PNG (or surface words); and a PNG made
// into any of them with --to, by the target's extension and role.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/display_device.h"
#include "platform/files.h"
#include "platform/image_file.h"
#include "resources/asset_file.h"
#include "resources/bmp.h"
#include "resources/picture.h"
#include "resources/targa_writer.h"
#include "resources/tiff_picture.h"
#include "tools/common/png_image.h"
#include "tools/demo/painter.h"
#include "tools/tool/commands.h"
#include "tools/tool/resource_output.h"

namespace {

constexpr const char* k_usage =
    "picture PATH [--bpp 32|16|15] --raw OUT | --png OUT\n"
    "       vantor-tool picture IN.png [IN.png ...] --to PATH [--role ROLE] [--frames N]\n"
    "                   [--quality Q]\n"
    "Inspect: bitmaps and TIFF pictures as loaded into a display surface (--raw: its words),\n"
    "8-bit palette textures (a palette PNG), Targa files (RGBA), fire frames, the glow picture.\n"
    "Convert (--to): ROLE is scene (.tif, 640x480, JPEG, --quality 1..100, 0 uncompressed),\n"
    "bitmap (24-bit .bmp), palette (8-bit .bmp, 256x256), device (128x128 24-bit .bmp in\n"
    "textures/128x128/), targa (.tga, alpha from the PNG), tool (gfx/tools/toolNNN.bmp, 92x152,\n"
    "or two PNGs: 92x88 and the 64x64 icon), strip (amovie/scr_NNN/*.bmp, frames stacked:\n"
    "several PNGs, or one with --frames N), glow (textures/galo.bmp, 64x64), fire "
    "(textures/fireNN.raw, (32-2N)^2).\n"
    "Without --role it follows the path, and for other .bmp files the kind of the file there.";

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string extension(const std::string& path) {
    const std::string name = std::filesystem::path(lower(path)).filename().string();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Frame n of a fire frame file name "fireNN.raw", or -1.
int fire_frame_number(const std::string& path) {
    const std::string name = std::filesystem::path(lower(path)).filename().string();
    if (name.size() != 10 || name.rfind("fire", 0) != 0 || !ends_with(name, ".raw")) return -1;
    int n = 0;
    if (!parse_int(name.substr(4, 2), n) || n < 0 || n >= k_fire_frame_count) return -1;
    return n;
}

int fire_frame_side(int n) {
    return 32 - 2 * n;
}

bool is_glow(const std::string& path) {
    return ends_with(lower(path), "textures/galo.bmp") || lower(path) == "galo.bmp";
}

// The surface's pixel words, rows top first, little-endian, without row padding.
std::vector<uint8_t> raw_words(const Surface& s) {
    const size_t row_bytes = static_cast<size_t>(s.width) * bytes_per_pixel(s.format);
    std::vector<uint8_t> out(row_bytes * s.height);
    for (int y = 0; y < s.height; ++y) std::memcpy(out.data() + y * row_bytes, s.row(y), row_bytes);
    return out;
}

// An 8-bit bitmap by its bit count field (byte 28).
bool is_8bit_bitmap(const std::vector<uint8_t>& file) {
    return file.size() >= k_bmp_header_bytes && file[28] == 8 && file[29] == 0;
}

uint8_t palette_byte(uint16_t word) {
    // The loader stores b * 257 / 2; this is its inverse for every byte.
    return static_cast<uint8_t>((word * 2 + 128) / 257);
}

int inspect_special(const std::string& path, const std::string& png, bool& handled) {
    handled = true;
    Json j = Json::object();
    if (const int n = fire_frame_number(path); n >= 0) {
        // Loose only, at most 65,536 bytes, as load_fire_frames reads them.
        std::vector<uint8_t> file;
        FILE* f = file_open(path, "rb");
        if (!f) return fail(path + " not found (fire frames are read as loose files only)");
        file.resize(65536);
        file.resize(std::fread(file.data(), 1, file.size(), f));
        std::fclose(f);
        FireFrames frames;
        decode_fire_frame(file, frames, n);
        const int side = fire_frame_side(n);
        RgbImage image{side, side, {}};
        const uint8_t* p = frames.bgra.data() + static_cast<size_t>(n) * k_fire_frame_pixels * 4;
        for (int k = 0; k < side * side; ++k)
            image.rgb.insert(image.rgb.end(), {p[k * 4 + 2], p[k * 4 + 1], p[k * 4]});
        if (!write_png(png, image)) return fail("cannot write " + png);
        j["kind"] = "fire_frame";
        j["frame"] = n;
        j["width"] = side;
        j["height"] = side;
        j["size"] = static_cast<uint64_t>(file.size());
        j["whole"] = file.size() >= static_cast<size_t>(side * side * 3);
        print_json(j);
        return file.size() >= static_cast<size_t>(side * side * 3)
                   ? 0
                   : fail(path + ": " + std::to_string(file.size()) + " bytes, frame " +
                          std::to_string(n) + " needs " + std::to_string(side * side * 3) +
                          "; the missing pixels are black");
    }
    if (extension(path) == "tga") {
        std::vector<uint8_t> file;
        if (!read_image_file(path, file))
            return fail(path + " not found (Targa textures are read as loose files only)");
        Image image;
        if (!decode_targa(file, image))
            return fail(path + " is refused: not an uncompressed or run-length true-colour Targa "
                               "file of 24 or 32 bits, or cut short");
        std::vector<uint8_t> rgba;
        rgba.reserve(image.argb.size() * 4);
        for (uint32_t v : image.argb)
            rgba.insert(rgba.end(),
                        {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)});
        if (!write_png_rgba(png, image.width, image.height, rgba))
            return fail("cannot write " + png);
        j["kind"] = "targa";
        j["width"] = image.width;
        j["height"] = image.height;
        j["bits_per_pixel"] = image.bits_per_pixel;
        j["has_alpha"] = image.has_alpha;
        print_json(j);
        return 0;
    }
    if (extension(path) == "bmp") {
        std::vector<uint8_t> file;
        if (!read_asset(path, k_palette_texture_max, file)) return fail(path + " not found");
        if (is_8bit_bitmap(file)) {
            PaletteTexture texture;
            if (!decode_palette_texture(file, texture))
                return fail(path +
                            " is refused: an 8-bit texture must be 256x256 with a full "
                            "colour table (at least 66,614 bytes; it has " +
                            std::to_string(file.size()) + ")");
            std::vector<uint8_t> colours;
            for (const auto& entry : texture.palette)
                colours.insert(colours.end(), {palette_byte(entry[2]), palette_byte(entry[1]),
                                               palette_byte(entry[0])});
            std::vector<uint8_t> indices(texture.indices, texture.indices + 65536);
            if (!write_png_palette(png, 256, 256, colours, indices))
                return fail("cannot write " + png);
            j["kind"] = "palette_texture";
            j["width"] = 256;
            j["height"] = 256;
            print_json(j);
            return 0;
        }
    }
    handled = false;
    return 0;
}

int inspect(std::vector<std::string> args) {
    bool ok = true;
    const std::optional<int> bpp = take_bpp(args, ok);
    const auto raw = take_option(args, "--raw", ok);
    const auto png = take_option(args, "--png", ok);
    if (!ok || !bpp || args.size() != 1 || raw.has_value() == png.has_value())
        return usage(k_usage);
    const std::string path = args[0];
    if (png) {
        bool handled = false;
        const int status = inspect_special(path, *png, handled);
        if (handled) return status;
    }

    DisplayDevice dev;
    make_tool_display(dev, *bpp);
    SurfacePtr surface;
    const bool tiff = extension(path) == "tif" || extension(path) == "tiff";
    if (tiff) {
        display_create_surface(dev.display, {640, 480, {}, Memory::anywhere}, surface);
        if (!load_tiff_surface(*surface, *bpp, path))
            return fail(path + " is missing or not a 640x480 RGB TIFF");
    } else if (!load_picture_surface(dev, surface, path) || !surface) {
        return fail(path + " is missing or not a 24-bit bitmap");
    }
    const bool written =
        raw ? write_bytes(*raw, raw_words(*surface)) : write_png(*png, surface_to_rgb(*surface));
    if (!written) return fail("cannot write " + (raw ? *raw : *png));
    Json j = Json::object();
    j["width"] = surface->width;
    j["height"] = surface->height;
    j["display_bpp"] = *bpp;
    j["kind"] = tiff ? "scene_picture" : is_glow(path) ? "glow" : "bitmap";
    if (is_glow(path)) {
        // The glow picture goes into a 32 KiB buffer of wide pixels: at most 4096 of them.
        std::vector<uint16_t> buffer(4096 * 4);
        j["glow_loads"] = load_picture_rgb64(buffer, path);
    }
    print_json(j);
    return 0;
}

// ---- Conversion into the game's formats ----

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

std::optional<Role> role_by_name(const std::string& name) {
    for (Role r : {Role::scene, Role::bitmap, Role::palette, Role::device, Role::targa, Role::tool,
                   Role::strip, Role::glow, Role::fire})
        if (name == role_name(r)) return r;
    return std::nullopt;
}

// The role the target's path gives, or an error message.
std::optional<Role> role_for_path(const std::string& target, bool palette_input,
                                  std::string& error) {
    const std::string path = lower(target);
    const std::string ext = extension(path);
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
    if (path.find("gfx/tools/tool") != std::string::npos) return Role::tool;
    if (path.find("textures/128x128/") != std::string::npos) return Role::device;
    if (is_glow(path)) return Role::glow;
    // The file there now says which kind the game expects.
    std::vector<uint8_t> existing;
    if (read_asset(target, 64, existing))
        return is_8bit_bitmap(existing) ? Role::palette : Role::bitmap;
    if (palette_input) return Role::palette;
    // Below textures/: the software textures (8-bit), but for the interface and effect pictures.
    const std::filesystem::path p(path);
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
    for (size_t k = 0; k < 65536; ++k) {
        const uint32_t c =
            image.rgb[k * 3] << 16 | image.rgb[k * 3 + 1] << 8 | image.rgb[k * 3 + 2];
        auto it = std::find(colours.begin(), colours.end(), c);
        if (it == colours.end()) {
            if (colours.size() == 256) {
                quantized = true;
                return quantize(to_rgb(image));
            }
            colours.push_back(c);
            it = colours.end() - 1;
        }
        out.indices[k] = static_cast<uint8_t>(it - colours.begin());
    }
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
        return static_cast<uint8_t>(s.bit_depth == 16 ? v >> 8 : v);
    };
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (s.palette) {
                const size_t i = s.sample(x, y, 0);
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

struct Input {
    std::string path;
    PngSamples samples;
    RgbImage rgb;
};

bool write_output(const std::string& path, std::span<const uint8_t> bytes) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return write_bytes(path, bytes);
}

int convert(std::vector<std::string> args) {
    bool ok = true;
    const auto to = take_option(args, "--to", ok);
    const auto role_text = take_option(args, "--role", ok);
    const auto frames_text = take_option(args, "--frames", ok);
    const auto quality_text = take_option(args, "--quality", ok);
    int frames = 0, quality = 92;
    if (!ok || !to || args.empty() || (frames_text && !parse_int(*frames_text, frames)) ||
        (quality_text && !parse_int(*quality_text, quality)) || quality < 0 || quality > 100 ||
        (frames_text && frames < 1))
        return usage(k_usage);
    std::string error;
    std::vector<Input> inputs(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        inputs[i].path = args[i];
        if (!read_png_samples(args[i], inputs[i].samples, error))
            return fail(args[i] + " is refused: " + error);
        if (!rgb_of(inputs[i].samples, inputs[i].rgb))
            return fail(args[i] + " is refused: a palette index lies past its palette");
    }
    const bool palette_input =
        inputs[0].samples.palette && inputs[0].rgb.width == 256 && inputs[0].rgb.height == 256;
    std::optional<Role> role =
        role_text ? role_by_name(*role_text) : role_for_path(*to, palette_input, error);
    // Several frames, or a frame count, make a bitmap a strip.
    if (!role_text && role == Role::bitmap && (inputs.size() > 1 || frames_text))
        role = Role::strip;
    if (!role) {
        if (role_text) return usage(k_usage);
        std::fprintf(stderr, "vantor-tool: %s\n", error.c_str());
        return 2;
    }
    const size_t wanted_inputs = *role == Role::strip                      ? args.size()
                                 : *role == Role::tool && args.size() == 2 ? 2
                                                                           : 1;
    if (args.size() != wanted_inputs)
        return fail(std::string("the ") + role_name(*role) + " role takes one PNG" +
                    (*role == Role::tool ? " (or two: the large image and the icon)" : ""));
    const RgbImage& first = inputs[0].rgb;
    auto need_size = [&](const Input& in, int w, int h, const char* what) -> bool {
        if (in.rgb.width == w && in.rgb.height == h) return true;
        error = in.path + " is " + size_text(in.rgb.width, in.rgb.height) + "; " + what +
                " must be " + size_text(w, h);
        return false;
    };

    std::vector<uint8_t> bytes;
    Json j = Json::object();
    switch (*role) {
    case Role::scene: {
        if (!need_size(inputs[0], k_tiff_width, k_tiff_height, "a scene picture"))
            return fail(error);
        if (!encode_tiff(to_rgb(first),
                         quality == 0 ? TiffCompression::none : TiffCompression::jpeg, quality,
                         bytes))
            return fail("libtiff could not write " + *to);
        RgbPicture back;
        if (!decode_tiff(bytes, back)) return fail(*to + ": the game's reader refuses the result");
        j["compression"] = quality == 0 ? "none" : "jpeg";
        if (quality != 0) j["quality"] = quality;
        break;
    }
    case Role::bitmap:
    case Role::device:
    case Role::glow:
    case Role::strip:
    case Role::tool: {
        RgbPicture picture = to_rgb(first);
        if (*role == Role::device && !need_size(inputs[0], 128, 128, "a device texture"))
            return fail(error);
        if (*role == Role::glow && !need_size(inputs[0], 64, 64, "the glow picture"))
            return fail(error);
        if (*role == Role::tool) {
            if (inputs.size() == 2) {
                if (!need_size(inputs[0], 92, 88, "a tool's large image") ||
                    !need_size(inputs[1], 64, 64, "a tool's icon"))
                    return fail(error);
                picture = RgbPicture{92, 152, std::vector<uint8_t>(92 * 152 * 3, 0)};
                for (int y = 0; y < 152; ++y) {
                    const RgbImage& part = y < 88 ? inputs[0].rgb : inputs[1].rgb;
                    const int row = y < 88 ? y : y - 88;
                    std::memcpy(picture.rgb.data() + static_cast<size_t>(y) * 92 * 3,
                                part.rgb.data() + static_cast<size_t>(row) * part.width * 3,
                                static_cast<size_t>(part.width) * 3);
                }
            } else if (!need_size(inputs[0], 92, 152,
                                  "a tool picture (large image 92x88 above a 64x64 icon)")) {
                return fail(error);
            }
        }
        if (*role == Role::strip) {
            if (inputs.size() > 1) {
                for (const Input& in : inputs)
                    if (!need_size(in, first.width, first.height, "every frame of a strip"))
                        return fail(error);
                frames = static_cast<int>(inputs.size());
                picture.height = first.height * frames;
                picture.rgb.clear();
                for (const Input& in : inputs)
                    picture.rgb.insert(picture.rgb.end(), in.rgb.rgb.begin(), in.rgb.rgb.end());
            } else if (frames == 0) {
                return usage(k_usage);
            } else if (first.height % frames != 0) {
                return fail(inputs[0].path + " is " + size_text(first.width, first.height) +
                            ": its height is not " + std::to_string(frames) +
                            " frames of equal height");
            }
            j["frames"] = frames;
            j["frame_height"] = picture.height / frames;
        }
        if (picture.width > 4096 || picture.height > 4096)
            return fail(inputs[0].path + " is " + size_text(picture.width, picture.height) +
                        "; a display surface is at most 4096 pixels a side");
        bytes = encode_bmp24(picture);
        if (bytes.size() > k_surface_picture_max)
            return fail(*to + " would be " + std::to_string(bytes.size()) +
                        " bytes; the game reads at most 5,000,000");
        if (*role == Role::glow) {
            std::vector<uint16_t> buffer(4096 * 4);
            if (!decode_picture_rgb64(bytes, buffer))
                return fail(*to + ": the game's glow loader refuses the result");
        }
        Bmp24Layout layout;
        if (!bmp24_layout(bytes, layout)) return fail(*to + ": the game's reader refuses it");
        break;
    }
    case Role::palette: {
        if (!need_size(inputs[0], 256, 256, "an 8-bit texture")) return fail(error);
        bool quantized = false;
        bytes = encode_bmp8(palette_picture(inputs[0].samples, first, quantized));
        j["quantized"] = quantized;
        PaletteTexture check;
        if (!decode_palette_texture(bytes, check))
            return fail(*to + ": the game's reader refuses the result");
        break;
    }
    case Role::targa: {
        if (first.width > k_image_max_side || first.height > k_image_max_side)
            return fail(inputs[0].path + " is " + size_text(first.width, first.height) +
                        "; a device texture is at most 16384 pixels a side");
        const PngSamples& s = inputs[0].samples;
        const bool alpha = !s.palette && (s.channels == 2 || s.channels == 4);
        std::vector<uint8_t> alphas;
        if (alpha) {
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x) {
                    const unsigned a = s.sample(x, y, s.channels - 1);
                    alphas.push_back(static_cast<uint8_t>(s.bit_depth == 16 ? a >> 8 : a));
                }
        }
        bytes = encode_targa(to_rgb(first), alpha ? &alphas : nullptr, {});
        Image check;
        if (bytes.empty() || !decode_targa(bytes, check))
            return fail(*to + ": the game's Targa reader refuses the result");
        j["has_alpha"] = alpha;
        break;
    }
    case Role::fire: {
        const int n = fire_frame_number(*to);
        if (n < 0) return fail(*to + ": a fire frame is named textures/fireNN.raw, NN 00..15");
        const int side = fire_frame_side(n);
        if (!need_size(inputs[0], side, side, ("fire frame " + std::to_string(n)).c_str()))
            return fail(error);
        bytes = encode_fire_frame(to_rgb(first));
        j["frame"] = n;
        break;
    }
    }
    if (!write_output(*to, bytes)) return fail("cannot write " + *to);
    j["written"] = *to;
    j["role"] = role_name(*role);
    j["size"] = static_cast<uint64_t>(bytes.size());
    print_json(j);
    return 0;
}

} // namespace

int run_picture_command(const std::vector<std::string>& args) {
    if (std::find(args.begin(), args.end(), "--to") != args.end()) return convert(args);
    return inspect(args);
}
