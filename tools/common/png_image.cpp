/*
 * Reads and writes PNG files through libpng in two ways: the simplified png_image API converts any
 * PNG to and from packed 8-bit RGB, while the lower-level read and write structs keep a file's
 * samples as stored and write grey, palette and RGBA files. The lower-level paths run their libpng
 * calls in helpers that call setjmp, and the error callback longjmps back into them, so the
 * callers destroy the libpng structs and close the FILE on either outcome. On reads the callback
 * also stores libpng's message in the caller's error string. Each write goes to the target path
 * plus ".tmp" and is renamed over the target only after it succeeded, so an existing file stays
 * intact until then.
 */
#include "tools/common/png_image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

bool write_png(const std::string& path, const RgbImage& image) {
    // A 4x2 image needs at least 24 bytes; bytes past width*height*3 are ignored.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() < static_cast<size_t>(image.width) * image.height * 3)
        return false;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    const std::string temp = path + ".tmp";
    // A row stride of 0 lets libpng use the packed row length, so image.rgb must hold rows back to
    // back with no padding.
    if (!png_image_write_to_file(&png, temp.c_str(), 0, image.rgb.data(), 0, nullptr)) return false;
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

bool read_png(const std::string& path, RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // begin_read fills in width, height and the file's own format; setting format afterwards asks
    // finish_read to convert whatever is stored into 8-bit RGB.
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    // Checked before allocating; png_image_free releases what begin_read left open.
    if (png.width > 16384 || png.height > 16384) {
        png_image_free(&png);
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // PNG_IMAGE_SIZE uses the RGB format just set, so a 100x50 picture takes 15000 bytes.
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    // By this point image already has the new width and height, so a false return can leave it
    // resized with zeroed or partly decoded pixels.
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

namespace {

// As many pixels as the game's picture reader takes at most.
constexpr int64_t k_png_max_pixels = int64_t{1} << 24;

} // namespace

// Index counted in samples: row y, column x, channel c, e.g. width 10 with 3 channels gives
// (1*10+2)*3+1 = 37 for (2, 1, 1). At 16 bits that sample is bytes 74 and 75, high byte first.
// There is no range check, so x, y and c must lie inside the image.
unsigned PngSamples::sample(int x, int y, int c) const {
    const size_t at = (static_cast<size_t>(y) * width + x) * channels + c;
    if (bit_depth == 16) return static_cast<unsigned>(samples[at * 2] << 8 | samples[at * 2 + 1]);
    return samples[at];
}

namespace {

// The error pointer is the caller's string on reads and null on writes, so only reads keep the
// message. png_longjmp does not return; it lands in the helper's setjmp.
void png_error_message(png_structp p, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(p));
    if (error) *error = message;
    png_longjmp(p, 1);
}

// Warnings are dropped, so they neither print nor stop a read or write.
void png_warning_ignored(png_structp, png_const_charp) {}

} // namespace

namespace {

// The libpng calls, which leave through the error callback's longjmp: this frame holds no object
// with a destructor, so the jump skips none. Everything it fills belongs to the caller.
bool read_png_rows(png_structp p, png_infop info, FILE* f, PngSamples& png,
                   std::vector<png_bytep>& rows, std::string& error) {
    // A nonzero return means the error callback jumped back here; the partly filled PngSamples is
    // then dropped by the caller.
    if (setjmp(png_jmpbuf(p))) return false;
    png_init_io(p, f);
    // read_png_samples has already read and checked the 8-byte signature.
    png_set_sig_bytes(p, 8);
    // Larger sides make png_read_info fail through the error callback.
    png_set_user_limits(p, 16384, 16384);
    png_read_info(p, info);
    png.width = static_cast<int>(png_get_image_width(p, info));
    png.height = static_cast<int>(png_get_image_height(p, info));
    // A second limit on area: 4096x4096 is exactly 16,777,216 and passes, 4097x4096 fails. The
    // 64-bit product cannot overflow.
    if (static_cast<int64_t>(png.width) * png.height > k_png_max_pixels) {
        error = "larger than 16,777,216 pixels";
        return false;
    }
    const int type = png_get_color_type(p, info);
    // Packing gives 1, 2 and 4-bit samples a byte each; grey values are also scaled up to 8 bits,
    // while palette indices stay indices.
    if (png_get_bit_depth(p, info) < 8) {
        png_set_packing(p);
        if (type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(p);
    }
    png.palette = type == PNG_COLOR_TYPE_PALETTE;
    png_colorp entries = nullptr;
    int count = 0;
    // Entries are stored flat, three bytes each; a palette image without a PLTE chunk leaves
    // colours empty.
    if (png.palette && png_get_PLTE(p, info, &entries, &count) != 0)
        for (int i = 0; i < count; ++i)
            png.colours.insert(png.colours.end(),
                               {entries[i].red, entries[i].green, entries[i].blue});
    png_set_interlace_handling(p);
    // Applies the transforms set above, so the bit depth, channels and rowbytes read next describe
    // the expanded rows.
    png_read_update_info(p, info);
    png.bit_depth = png_get_bit_depth(p, info);
    png.channels = png_get_channels(p, info);
    const size_t row_bytes = png_get_rowbytes(p, info);
    png.samples.resize(row_bytes * static_cast<size_t>(png.height));
    rows.resize(static_cast<size_t>(png.height));
    // The row pointers point into png.samples; both vectors belong to the caller, so a longjmp
    // skips no destructor here.
    for (int y = 0; y < png.height; ++y) rows[y] = png.samples.data() + y * row_bytes;
    png_read_image(p, rows.data());
    png_read_end(p, nullptr);
    return true;
}

} // namespace

bool read_png_samples(const std::string& path, PngSamples& out, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open it";
        return false;
    }
    uint8_t signature[8] = {};
    // The signature is checked before any libpng struct exists, so a non-PNG file gets its own
    // message.
    if (std::fread(signature, 1, 8, f) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(f);
        error = "not a PNG file";
        return false;
    }
    // Passing &error lets png_error_message write libpng's text into the caller's string.
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, png_error_message,
                                           png_warning_ignored);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    PngSamples png;
    std::vector<png_bytep> rows;
    const bool read = info && read_png_rows(p, info, f, png, rows, error);
    png_destroy_read_struct(&p, info ? &info : nullptr, nullptr);
    std::fclose(f);
    if (!read) {
        // Covers failures that wrote no message, such as a struct that could not be created.
        if (error.empty()) error = "damaged PNG";
        return false;
    }
    // out is replaced only on success and keeps its old contents otherwise.
    out = std::move(png);
    return true;
}

namespace {

// The libpng calls of a write, leaving by longjmp on an error (no destructor in this frame).
bool write_png_stream(png_structp p, png_infop info, FILE* f, int width, int height, int depth,
                      int type, const uint8_t* data, size_t row_bytes,
                      const std::vector<png_color>& entries) {
    if (setjmp(png_jmpbuf(p))) return false;
    png_init_io(p, f);
    png_set_IHDR(p, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
                 type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A palette is set only when write_png_rows was given colours.
    if (!entries.empty()) png_set_PLTE(p, info, entries.data(), static_cast<int>(entries.size()));
    png_write_info(p, info);
    for (int y = 0; y < height; ++y) png_write_row(p, data + static_cast<size_t>(y) * row_bytes);
    png_write_end(p, nullptr);
    return true;
}

// Rows of `row_bytes` each from `data`, with the given header and palette, written under a
// temporary name and renamed into place.
bool write_png_rows(const std::string& path, int width, int height, int depth, int type,
                    const uint8_t* data, size_t row_bytes, const std::vector<uint8_t>* colours) {
    if (width <= 0 || height <= 0) return false;
    std::vector<png_color> entries;
    // Three bytes make an entry and a trailing incomplete group is dropped; 768 bytes give 256
    // entries.
    if (colours)
        for (size_t i = 0; i + 2 < colours->size(); i += 3)
            entries.push_back({(*colours)[i], (*colours)[i + 1], (*colours)[i + 2]});
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    // No error pointer: write errors leave no message and only make the call return false.
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_message,
                                            png_warning_ignored);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    const bool written =
        info && write_png_stream(p, info, f, width, height, depth, type, data, row_bytes, entries);
    png_destroy_write_struct(&p, info ? &info : nullptr);
    const bool closed = std::fclose(f) == 0;
    // fclose is checked as well, because buffered data can still fail to reach the file there; any
    // failure removes the temporary file.
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

bool write_png_grey8(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& values) {
    if (values.size() != static_cast<size_t>(width) * height) return false;
    return write_png_rows(path, width, height, 8, PNG_COLOR_TYPE_GRAY, values.data(),
                          static_cast<size_t>(width), nullptr);
}

bool write_png_grey16(const std::string& path, int width, int height,
                      const std::vector<uint16_t>& values) {
    if (values.size() != static_cast<size_t>(width) * height) return false;
    // PNG stores 16-bit samples high byte first: 0x1234 becomes 0x12 then 0x34.
    std::vector<uint8_t> bytes(values.size() * 2);
    for (size_t k = 0; k < values.size(); ++k) {
        bytes[k * 2] = static_cast<uint8_t>(values[k] >> 8);
        bytes[k * 2 + 1] = static_cast<uint8_t>(values[k]);
    }
    return write_png_rows(path, width, height, 16, PNG_COLOR_TYPE_GRAY, bytes.data(),
                          static_cast<size_t>(width) * 2, nullptr);
}

bool write_png_palette(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& colours, const std::vector<uint8_t>& indices) {
    // Exactly 768 bytes, a full palette of 256 entries of three bytes.
    if (indices.size() != static_cast<size_t>(width) * height || colours.size() != 768)
        return false;
    return write_png_rows(path, width, height, 8, PNG_COLOR_TYPE_PALETTE, indices.data(),
                          static_cast<size_t>(width), &colours);
}

bool write_png_rgba(const std::string& path, int width, int height,
                    const std::vector<uint8_t>& rgba) {
    if (rgba.size() != static_cast<size_t>(width) * height * 4) return false;
    return write_png_rows(path, width, height, 8, PNG_COLOR_TYPE_RGBA, rgba.data(),
                          static_cast<size_t>(width) * 4, nullptr);
}
