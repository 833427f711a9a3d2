// save FILE [--thumbnail OUT.png] | save FILE --set FIELD=VALUE ...: a saved game through the
// game's own save layout, as JSON, and edits of its story words so testers can make a save in
// any state.
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/save_file.h"
#include "platform/files.h"
#include "resources/text_table.h"
#include "tools/common/json.h"
#include "tools/common/json_math.h"
#include "tools/common/png_image.h"
#include "tools/tool/commands.h"

namespace {

// Far above a save's 369,744 bytes; a larger file is no save and is not read.
constexpr size_t k_save_file_max = 16u << 20;

// Printed to stdout for "--help" and to stderr for a bare command or a bad command line. set_words
// also appends it after an unknown field name.
constexpr const char* k_usage =
    "usage: vantor-tool save FILE [--thumbnail OUT.png]\n"
    "       vantor-tool save FILE --set FIELD=VALUE ...\n"
    "FIELD: scene, hero, MainSost, MainFlags, previous_scene, DIALOG, EXE, active_tool,\n"
    "       music_track, story_cycle, fase.N, Flags.N (N 0..255)\n";

// A story word of the image by name: the scalar words, then fase.N and Flags.N. S is SaveImage,
// const or not.
template <class S> auto story_word(S& s, const std::string& name) -> decltype(&s.MainSost) {
    // Each entry pairs a field name with a pointer to an int32_t member of SaveImage. The same
    // table therefore serves the const image in describe and the mutable one in set_words, and the
    // return type follows the constness of S.
    struct Named {
        const char* name;
        int32_t SaveImage::*word;
    };
    // Names match exactly and case-sensitively. "scene" is not in the table because it lives in
    // the low bits of scene_word, and set_words handles it on its own.
    static const Named words[] = {
        {"MainSost", &SaveImage::MainSost},
        {"MainFlags", &SaveImage::MainFlags},
        {"previous_scene", &SaveImage::previous_scene},
        {"DIALOG", &SaveImage::DIALOG},
        {"EXE", &SaveImage::EXE},
        {"active_tool", &SaveImage::active_tool},
        {"music_track", &SaveImage::music_track},
        {"story_cycle", &SaveImage::story_cycle},
        {"hero", &SaveImage::hero},
    };
    for (const Named& w : words)
        if (name == w.name) return &(s.*w.word);
    // Only names starting with "fase." or "Flags." get past this point. The rest of the name must
    // be decimal digits up to 255: "Flags.12" gives element 12, while "fase.", "fase.1x",
    // "fase.-1" and "fase.256" all give nullptr.
    for (const auto& [prefix, table] :
         {std::pair{std::string("fase."), &s.fase}, std::pair{std::string("Flags."), &s.Flags}}) {
        if (name.rfind(prefix, 0) != 0) continue;
        unsigned index = 0;
        const char* begin = name.c_str() + prefix.size();
        const char* end = name.c_str() + name.size();
        // from_chars on an empty range leaves ptr at end, so begin == end is tested separately;
        // without that test, "fase." would pass as element 0.
        if (std::from_chars(begin, end, index).ptr != end || begin == end || index > 255)
            return nullptr;
        return &(*table)[index];
    }
    // nullptr means the name is unknown. describe dereferences the result without a check, which
    // is sound only because all eight of its names are in the table above.
    return nullptr;
}

Json numbers(std::initializer_list<int32_t> values) {
    Json a = Json::array();
    for (int32_t v : values) a.push(v);
    return a;
}

// Copies units up to the first NUL or CR, so the padding of the fixed name field stays out of the
// JSON.
std::string name_of(const SceneObject& o) {
    std::u16string text;
    for (char16_t c : o.name) {
        if (c == 0 || c == u'\r') break;
        text.push_back(c);
    }
    return utf16_to_utf8(text);
}

// The scene is the low 24 bits of scene_word, so 0x01000007 gives 7. hero_bit reads the
// second-hero bit on its own, so a save whose hero word and bit disagree shows both values. size
// and older come from the caller.
Json describe(const SaveImage& s, size_t size, bool older) {
    Json j = Json::object();
    j["format"] = older ? "older" : "current";
    j["size"] = static_cast<uint64_t>(size);
    j["scene"] = static_cast<int64_t>(s.scene_word & 0x00FFFFFFu);
    j["hero"] = s.hero;
    j["hero_bit"] = (s.scene_word & k_save_second_hero) ? 1 : 0;
    Json words = Json::object();
    for (const char* name : {"MainSost", "MainFlags", "previous_scene", "DIALOG", "EXE",
                             "active_tool", "music_track", "story_cycle"})
        words[name] = *story_word(s, name);
    words["strip_signal"] = s.strip_signal;
    words["return_fase"] = s.return_fase;
    words["toolbar_open"] = s.toolbar_open;
    words["closeup_active"] = s.closeup_active;
    words["timed"] = numbers({s.timed_running, s.timed_counter, s.timed_end});
    words["fade"] = numbers({s.fade_state, s.fade_level});
    words["Minigame"] = s.Minigame;
    j["words"] = words;
    // Only the scenes with progress, as "scene": value.
    for (const auto& [key, table] : {std::pair{"fase", &s.fase}, std::pair{"Flags", &s.Flags}}) {
        Json t = Json::object();
        for (size_t i = 0; i < table->size(); ++i)
            if ((*table)[i] != 0) t[std::to_string(i)] = (*table)[i];
        j[key] = t;
    }
    Json tools = Json::array();
    // Each object record is decoded from its own slice of the objects bytes. Records with state 0
    // are skipped, and number keeps the record's position, so gaps stay visible.
    for (size_t n = 0; n < k_object_count; ++n) {
        SceneObject o;
        object_from_bytes(std::span<const uint8_t, k_object_record_bytes>(
                              s.objects.data() + n * k_object_record_bytes, k_object_record_bytes),
                          o);
        if (o.state == 0) continue;
        Json t = Json::object();
        t["number"] = static_cast<int64_t>(n);
        t["state"] = o.state;
        t["scene"] = o.scene;
        t["name"] = name_of(o);
        tools.push(t);
    }
    j["tools"] = tools;
    Json actors = Json::array();
    // All 16 actor slots are listed, used or not, each decoded from the bytes at slot *
    // k_actor_record_bytes.
    for (size_t slot = 0; slot < 16; ++slot) {
        Actor a;
        decode_actor(std::span<const uint8_t, k_actor_record_bytes>(
                         s.actors.data() + slot * k_actor_record_bytes, k_actor_record_bytes),
                     a);
        Json o = Json::object();
        o["slot"] = static_cast<int64_t>(slot);
        o["position"] = json_vec3(a.position);
        o["heading"] = a.heading;
        o["state"] = a.state;
        o["frame"] = a.frame;
        o["walking"] = a.walking;
        actors.push(o);
    }
    j["actors"] = actors;
    j["subtitle_length"] = s.subtitle_length;
    j["thumbnail_mark"] = s.thumbnail_mark;
    return j;
}

// The stored thumbnail has 4 bytes a pixel. Index 2 - c takes byte 2 as red, byte 1 as green and
// byte 0 as blue, and the fourth byte is dropped.
bool write_thumbnail(const SaveImage& s, const std::string& path) {
    RgbImage image;
    image.width = int(k_thumbnail_width);
    image.height = int(k_thumbnail_height);
    image.rgb.resize(k_thumbnail_width * k_thumbnail_height * 3);
    for (size_t p = 0; p < k_thumbnail_width * k_thumbnail_height; ++p)
        for (size_t c = 0; c < 3; ++c) image.rgb[p * 3 + c] = s.thumbnail[p * 4 + 2 - c];
    return write_png(path, image);
}

// Assignments apply in order, so a later one to the same field wins. The first bad one returns 2,
// and since the caller then writes nothing, the file stays as it was. For example, "scene=12
// fase.3=-1" sets scene 12 and sets element 3 of fase to -1.
int set_words(SaveImage& s, const std::vector<std::string>& assignments) {
    for (const std::string& a : assignments) {
        const size_t eq = a.find('=');
        int32_t value = 0;
        const char* begin = eq == std::string::npos ? nullptr : a.c_str() + eq + 1;
        const char* end = a.c_str() + a.size();
        // The value must be a decimal integer that fills the rest of the argument. "hero=" and
        // "hero=1x" are refused, as is an argument with no '='.
        if (begin == nullptr || begin == end || std::from_chars(begin, end, value).ptr != end) {
            std::fprintf(stderr, "vantor-tool: expected FIELD=NUMBER, got %s\n", a.c_str());
            return 2;
        }
        const std::string name = a.substr(0, eq);
        if (name == "scene") {
            if (value < 0 || value > 86) {
                std::fprintf(stderr, "vantor-tool: scene %d is not a scene (0..86)\n", value);
                return 2;
            }
            // Only the second-hero bit survives. Value 12 with that bit set gives
            // k_save_second_hero | 12, and the format mark is added back after the loop.
            s.scene_word = (s.scene_word & k_save_second_hero) | uint32_t(value);
        } else if (int32_t* word = story_word(s, name)) {
            *word = value;
            // Keeps scene_word's second-hero bit in step with the hero word: 1 sets the bit, and
            // any other value clears it.
            if (name == "hero")
                s.scene_word =
                    (s.scene_word & ~k_save_second_hero) | (value == 1 ? k_save_second_hero : 0);
        } else {
            std::fprintf(stderr, "vantor-tool: no story word %s\n%s", name.c_str(), k_usage);
            return 2;
        }
    }
    // Set even for an older file, so the image always goes back out carrying the current format
    // mark.
    s.scene_word |= k_save_format_mark; // written back in the current format
    return 0;
}

} // namespace

// A bare command prints usage to stderr and exits with 2; "--help" prints it to stdout and exits
// with 0. Otherwise the file is read and decoded, then edited, turned into a thumbnail, or
// described as JSON.
int run_save_command(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "--help") {
        std::fputs(k_usage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string& path = args[0];
    std::vector<uint8_t> bytes;
    if (!file_read_all(path, k_save_file_max, bytes)) {
        std::fprintf(stderr, "vantor-tool: cannot read %s\n", path.c_str());
        return 1;
    }
    SaveImage image;
    if (!decode_save(bytes, image)) {
        std::fprintf(stderr, "vantor-tool: %s: %zu bytes, too short for a save\n", path.c_str(),
                     bytes.size());
        return 1;
    }
    const bool older = (image.scene_word & k_save_format_mark) == 0;
    const size_t expected = older ? k_old_save_bytes : k_save_bytes;
    // A wrong size is only reported; the decoded image is still used.
    if (bytes.size() != expected)
        std::fprintf(stderr, "vantor-tool: %s: %zu bytes, a save of this format has %zu\n",
                     path.c_str(), bytes.size(), expected);
    // "--set" edits the file and writes it back without printing JSON. "FILE --set" with no
    // assignment falls through to the usage error below.
    if (args.size() >= 3 && args[1] == "--set") {
        if (int status = set_words(image, {args.begin() + 2, args.end()}); status != 0)
            return status;
        if (!file_write_atomic(path, encode_save(image))) {
            std::fprintf(stderr, "vantor-tool: cannot write %s\n", path.c_str());
            return 1;
        }
        return 0;
    }
    // A thumbnail is written only when thumbnail_mark is 1. The JSON description is printed
    // afterwards, as for a plain FILE.
    if (args.size() == 3 && args[1] == "--thumbnail") {
        if (image.thumbnail_mark != 1) {
            std::fprintf(stderr, "vantor-tool: %s holds no thumbnail\n", path.c_str());
            return 1;
        }
        if (!write_thumbnail(image, args[2])) {
            std::fprintf(stderr, "vantor-tool: cannot write %s\n", args[2].c_str());
            return 1;
        }
    } else if (args.size() != 1) {
        std::fputs(k_usage, stderr);
        return 2;
    }
    std::printf("%s\n", describe(image, bytes.size(), older).dump().c_str());
    // Checked after printing, so a save naming scene 87 or above is still described, but the exit
    // code is 1.
    const uint32_t scene = image.scene_word & 0x00FFFFFFu;
    if (scene > 86) {
        std::fprintf(stderr,
                     "vantor-tool: %s names scene %u; the game loads only saves of scenes 0..86 "
                     "and ignores this file\n",
                     path.c_str(), scene);
        return 1;
    }
    return 0;
}
