// picture: every picture kind as the game loads it, into PNG (or surface words). The other
// direction, --to, is in picture_convert.cpp.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/display_device.h"
#include "platform/files.h"
#include "platform/image_file.h"
#include "resources/asset_file.h"
#include "resources/bmp.h"
#include "resources/byte_io.h"
#include "resources/picture.h"
#include "resources/tiff_picture.h"
#include "tools/common/png_image.h"
#include "tools/tool/commands.h"
#include "tools/tool/picture_kinds.h"
#include "tools/tool/resource_output.h"

namespace {

// The surface's pixel words, rows top first, little-endian, without row padding.
std::vector<uint8_t> raw_words(const Surface& s) {
    // Rows are copied one at a time because s.row(y) gives each row's start, and rows may lie
    // apart in the surface. For example, 640x480 at 2 bytes a pixel gives 614,400 bytes.
    const size_t row_bytes = static_cast<size_t>(s.width) * bytes_per_pixel(s.format);
    std::vector<uint8_t> out(row_bytes * s.height);
    for (int y = 0; y < s.height; ++y) std::memcpy(out.data() + y * row_bytes, s.row(y), row_bytes);
    return out;
}

// For example, byte 255 is stored as 255 * 257 / 2 = 32767, and (32767 * 2 + 128) / 257 = 255.
// Byte 1 is stored as 128, and (256 + 128) / 257 = 1.
uint8_t palette_byte(uint16_t word) {
    // The loader stores b * 257 / 2; this is its inverse for every byte.
    return static_cast<uint8_t>((word * 2 + 128) / 257);
}

// An 8-bit bitmap the software texture loader refuses: the 3D device's picture reader (which
// reads any bitmap) may still take it, as an effect texture for instance.
int device_bitmap(const std::string& path, const std::vector<uint8_t>& file,
                  const std::string& png) {
    // The same text is used for the refusal and for the warning, and it carries the file's actual
    // size.
    const std::string palette_rule = "an 8-bit software texture must be 256x256 with a full "
                                     "colour table (at least 66,614 bytes; it has " +
                                     std::to_string(file.size()) + ")";
    Image image;
    // A bitmap that even decode_bmp refuses is reported with the software loader's rule.
    if (!decode_bmp(file, image)) return fail(path + " is refused: " + palette_rule);
    RgbImage rgb{image.width, image.height, {}};
    // Alpha is dropped: each ARGB word gives its red, green and blue bytes.
    for (uint32_t v : image.argb)
        rgb.rgb.insert(rgb.rgb.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    if (!write_png(png, rgb)) return fail("cannot write " + png);
    // A warning only: the PNG was written, so the command still returns 0.
    std::fprintf(stderr, "vantor-tool: %s: %s; only the 3D device reads it\n", path.c_str(),
                 palette_rule.c_str());
    Json j = Json::object();
    j["kind"] = "device_bitmap";
    j["width"] = image.width;
    j["height"] = image.height;
    j["bits_per_pixel"] = image.bits_per_pixel;
    print_json(j);
    return 0;
}

// Handles the kinds that are not loaded into a display surface: fire frames, Targa files and 8-bit
// bitmaps. Every other path sets handled back to false, and inspect loads it as a surface.
int inspect_special(const std::string& path, const std::string& png, bool& handled) {
    handled = true;
    Json j = Json::object();
    // A non-negative n means the path names fire frame n.
    if (const int n = fire_frame_number(path); n >= 0) {
        // Loose only, at most 65,536 bytes, as load_fire_frames reads them.
        std::vector<uint8_t> file;
        FILE* f = file_open(path, "rb");
        if (!f) return fail(path + " not found (fire frames are read as loose files only)");
        // Reads at most 65,536 bytes, then shrinks the buffer to what fread returned, so a short
        // file leaves a short buffer.
        file.resize(65536);
        file.resize(std::fread(file.data(), 1, file.size(), f));
        std::fclose(f);
        FireFrames frames;
        // Its result is not checked. Pixels the file lacks stay black, as the message below says.
        decode_fire_frame(file, frames, n);
        const int side = fire_frame_side(n);
        RgbImage image{side, side, {}};
        // Frames lie in frames.bgra one after another, each k_fire_frame_pixels * 4 bytes long, so
        // frame n starts at n times that. Each pixel is reordered from BGRA to RGB.
        const uint8_t* p = frames.bgra.data() + static_cast<size_t>(n) * k_fire_frame_pixels * 4;
        for (int k = 0; k < side * side; ++k)
            image.rgb.insert(image.rgb.end(), {p[k * 4 + 2], p[k * 4 + 1], p[k * 4]});
        if (!write_png(png, image)) return fail("cannot write " + png);
        j["kind"] = "fire_frame";
        j["frame"] = n;
        j["width"] = side;
        j["height"] = side;
        j["size"] = static_cast<uint64_t>(file.size());
        // Three bytes a pixel: a side of 20 needs 1,200 bytes.
        j["whole"] = file.size() >= static_cast<size_t>(side * side * 3);
        print_json(j);
        // The report is printed even for a short file, and then the exit code is 1 with the
        // reason.
        return file.size() >= static_cast<size_t>(side * side * 3)
                   ? 0
                   : fail(path + ": " + std::to_string(file.size()) + " bytes, frame " +
                          std::to_string(n) + " needs " + std::to_string(side * side * 3) +
                          "; the missing pixels are black");
    }
    if (path_extension(path) == "tga") {
        std::vector<uint8_t> file;
        if (!read_image_file(path, file))
            return fail(path + " not found (Targa textures are read as loose files only)");
        Image image;
        if (!decode_targa(file, image))
            return fail(path + " is refused: not an uncompressed or run-length true-colour Targa "
                               "file of 24 or 32 bits, or cut short");
        std::vector<uint8_t> rgba;
        rgba.reserve(image.argb.size() * 4);
        // ARGB words become R, G, B, A bytes, keeping the Targa's alpha in the PNG.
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
    // Only 8-bit bitmaps are handled here. Other bitmaps fall through to the surface loader in
    // inspect.
    if (path_extension(path) == "bmp") {
        std::vector<uint8_t> file;
        if (!read_asset(path, k_palette_texture_max, file)) return fail(path + " not found");
        if (is_8bit_bitmap(file)) {
            PaletteTexture texture;
            // An 8-bit bitmap the software texture loader refuses goes to the device reader.
            if (!decode_palette_texture(file, texture)) return device_bitmap(path, file, png);
            std::vector<uint8_t> colours;
            // Each entry's words are taken in the order 2, 1, 0 to give red, green, blue.
            for (const auto& entry : texture.palette)
                colours.insert(colours.end(), {palette_byte(entry[2]), palette_byte(entry[1]),
                                               palette_byte(entry[0])});
            // A palette texture is always 256x256, so there are exactly 65,536 indices.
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

// Why the TIFF loader took nothing.
std::string tiff_refusal(const std::string& path) {
    std::vector<uint8_t> head;
    if (!read_asset(path, 8, head)) return path + " not found";
    return path + " is refused: the game reads only 640x480 TIFF pictures of three 8-bit samples "
                  "(uncompressed or JPEG), and this one is not, or is damaged";
}

// Why the bitmap loader took nothing, from the three header fields it reads.
std::string bitmap_refusal(const std::string& path) {
    std::vector<uint8_t> file;
    if (!read_asset(path, k_surface_picture_max, file)) return path + " not found";
    if (file.size() < k_bmp_header_bytes)
        return path + " is refused: " + std::to_string(file.size()) +
               " bytes, shorter than a bitmap's 54-byte header";
    const int32_t width = static_cast<int32_t>(get_u32le(file.data() + 18));
    const int32_t height = static_cast<int32_t>(get_u32le(file.data() + 22));
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // A negative height (a top-down bitmap) or a zero size is refused here first.
    if (width < 1 || height < 1)
        return path + " is refused: its header says " + size +
               " (a top-down or empty picture); the game reads bottom-up 24-bit bitmaps";
    if (width > 4096 || height > 4096)
        return path + " is refused: " + size + "; a display surface is at most 4096 a side";
    // A bit count other than 24 is only mentioned, because the loader reads the pixels as 24-bit
    // anyway.
    const std::string bits = file[28] == 24 ? ""
                                            : " (its header says " + std::to_string(file[28]) +
                                                  " bits a pixel; the game reads it as 24-bit)";
    return path + " is refused: its " + size + " rows of 3-byte pixels run past the end of its " +
           std::to_string(file.size()) + " bytes" + bits;
}

// Exactly one of --raw and --png must be given. Without a usable --bpp option, the usage is
// printed.
int inspect(std::vector<std::string> args) {
    bool ok = true;
    const std::optional<int> bpp = take_bpp(args, ok);
    const auto raw = take_option(args, "--raw", ok);
    const auto png = take_option(args, "--png", ok);
    if (!ok || !bpp || args.size() != 1 || raw.has_value() == png.has_value())
        return usage(k_picture_usage);
    const std::string path = args[0];
    // The special kinds are tried only with --png. --raw always takes the surface path, because it
    // writes surface words.
    if (png) {
        bool handled = false;
        const int status = inspect_special(path, *png, handled);
        if (handled) return status;
    }

    DisplayDevice dev;
    // The tool display uses the chosen bit depth, so the surface's words, and --raw, are in that
    // format.
    make_tool_display(dev, *bpp);
    SurfacePtr surface;
    const bool tiff = path_extension(path) == "tif" || path_extension(path) == "tiff";
    if (tiff) {
        // A TIFF is loaded into a 640x480 surface made beforehand; any other picture gets its
        // surface from load_picture_surface.
        display_create_surface(dev.display, {640, 480, {}, Memory::anywhere}, surface);
        if (!load_tiff_surface(*surface, *bpp, path)) return fail(tiff_refusal(path));
    } else if (!load_picture_surface(dev, surface, path) || !surface) {
        return fail(bitmap_refusal(path));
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
        // Reports whether the glow loader takes the picture; a false value does not fail the
        // command.
        j["glow_loads"] = load_picture_rgb64(buffer, path);
    }
    print_json(j);
    return 0;
}

} // namespace

// Any --to anywhere makes this a conversion; without one it is an inspection.
int run_picture_command(const std::vector<std::string>& args) {
    if (std::find(args.begin(), args.end(), "--to") != args.end()) return run_picture_convert(args);
    return inspect(args);
}
