// PNG files of 8-bit RGB pixels: screenshots, tool output and golden images; and, for the data
// tool's editable forms, grey PNGs of 8 or 16 bits (depth and walk maps), palette PNGs (8-bit
// textures) and RGBA PNGs (Targa pictures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // rows top first, 3 bytes a pixel
};

bool write_png(const std::string& path, const RgbImage& image);
bool read_png(const std::string& path, RgbImage& image);

// A PNG as stored: its samples expanded to whole bytes (16-bit samples as two bytes, most
// significant first) without any colour conversion, and its palette when it has one.
struct PngSamples {
    int width = 0, height = 0;
    int bit_depth = 8;            // 8 or 16 after expansion
    int channels = 3;             // 1 grey or palette index, 2 grey + alpha, 3 RGB, 4 RGBA
    bool palette = false;         // channels is 1 and the samples are indices into `colours`
    std::vector<uint8_t> colours; // palette entries, 3 bytes each (red, green, blue)
    std::vector<uint8_t> samples; // rows top first

    // Sample c of pixel (x, y), 8 or 16 bits.
    unsigned sample(int x, int y, int c) const;
};

// Any PNG up to 16384 pixels a side; false (with `error` saying why) when it cannot be read.
bool read_png_samples(const std::string& path, PngSamples& png, std::string& error);

// Grey PNGs: `bit_depth` 8 (one byte a pixel) or 16 (values as they are).
bool write_png_grey8(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& values);
bool write_png_grey16(const std::string& path, int width, int height,
                      const std::vector<uint16_t>& values);
// 8-bit palette PNG: 256 palette entries (red, green, blue) and one index a pixel.
bool write_png_palette(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& colours, const std::vector<uint8_t>& indices);
// RGBA PNG, 4 bytes a pixel.
bool write_png_rgba(const std::string& path, int width, int height,
                    const std::vector<uint8_t>& rgba);
