// What the picture commands tell from a path or a file's first bytes: extensions, fire frame
// numbers, the glow picture, 8-bit bitmaps.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/bmp.h"
#include "resources/picture.h"
#include "tools/tool/resource_output.h"

// Lower case, with '/' for '\\'.
inline std::string lower_path(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

inline std::string path_extension(const std::string& path) {
    const std::string name = std::filesystem::path(lower_path(path)).filename().string();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

inline bool path_ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Frame n of a fire frame file name "fireNN.raw", or -1.
inline int fire_frame_number(const std::string& path) {
    const std::string name = std::filesystem::path(lower_path(path)).filename().string();
    if (name.size() != 10 || name.rfind("fire", 0) != 0 || !path_ends_with(name, ".raw")) return -1;
    int n = 0;
    if (!parse_int(name.substr(4, 2), n) || n < 0 || n >= k_fire_frame_count) return -1;
    return n;
}

inline int fire_frame_side(int n) {
    return 32 - 2 * n;
}

inline bool is_glow(const std::string& path) {
    return path_ends_with(lower_path(path), "textures/galo.bmp") || lower_path(path) == "galo.bmp";
}

// An 8-bit bitmap by its bit count field (byte 28).
inline bool is_8bit_bitmap(const std::vector<uint8_t>& file) {
    return file.size() >= k_bmp_header_bytes && file[28] == 8 && file[29] == 0;
}

// The usage text of both directions of `picture`.
extern const char* const k_picture_usage;

int run_picture_convert(const std::vector<std::string>& args);
