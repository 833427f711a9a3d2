/*
 * Builds the demo data in memory, then writes it into an output folder, replacing only what an
 * earlier run left there. generate_demo fills a DemoOutput one section at a time, each gated by a
 * DemoOptions flag and announced through the optional progress callback, then keeps the film
 * stages for make_films. A marker file ties the writing together: demo_folder_is_ours and
 * read_demo_marker read it, write_demo rewrites it before and after it deletes and writes, and
 * safe_marker_name limits the names read back to plain entries directly below the folder.
 */
#include "tools/demo/make_demo.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <span>

#include "platform/files.h"
#include "tools/demo/closeup_pictures.h"
#include "tools/demo/films.h"
#include "tools/demo/interface_pictures.h"
#include "tools/demo/menu_pictures.h"
#include "tools/demo/models.h"
#include "tools/demo/music.h"
#include "tools/demo/puzzle_pictures.h"
#include "tools/demo/scenes.h"
#include "tools/demo/sounds.h"
#include "tools/demo/texts.h"
#include "tools/demo/tool_pictures.h"

namespace fs = std::filesystem;

namespace {

// Far above any font a game ships, and above any list of the demo's own files; a larger file is
// not read.
constexpr size_t k_font_file_max = 64u << 20;
// 1 MiB caps the marker file; a larger or unreadable marker reads as no marker.
constexpr size_t k_marker_file_max = 1u << 20;
// The scenes the films are staged in: the hut, the clearing, the chapel and the road's end.
const std::set<int> k_film_stages = {3, 4, 6, 84};

} // namespace

namespace {

// The callback is optional; an empty std::function is skipped rather than called.
void report(const DemoOptions& options, std::string_view what) {
    if (options.progress) options.progress(what);
}

// The scenes this run makes, in order.
std::vector<const SceneRecipe*> chosen_scenes(const DemoOptions& options) {
    std::vector<const SceneRecipe*> chosen;
    // Order follows demo_scenes, not options.scenes, and a number listed twice is still made once;
    // numbers with no recipe are ignored.
    for (const SceneRecipe* recipe : demo_scenes())
        if (options.scenes.empty() || std::find(options.scenes.begin(), options.scenes.end(),
                                                recipe->number) != options.scenes.end())
            chosen.push_back(recipe);
    return chosen;
}

} // namespace

bool generate_demo(const DemoOptions& options, DemoOutput& out, std::string& error) {
    if (!options.font.empty()) {
        std::vector<uint8_t> font;
        // A font over k_font_file_max fails here just like a missing one.
        if (!file_read_all(options.font, k_font_file_max, font)) {
            error = "cannot read the font " + options.font;
            return false;
        }
        // Stored under a fixed name whatever the source file is called.
        out.add("tovi.ttf", std::move(font));
    }
    if (options.pictures) {
        report(options, "the interface and the menu");
        make_interface_pictures(out);
        make_menu_pictures(out, options.font);
        make_puzzle_tiles(out);
        make_crafted_tool_pictures(out);
        make_closeup_pictures(out, options.font);
    }
    if (options.models) {
        report(options, "the characters");
        make_models(out);
    }
    if (options.sounds) {
        report(options, "the sounds");
        make_sounds(out);
    }
    if (options.music) {
        report(options, "the music");
        make_music(out);
    }
    // Texts are made without a progress report.
    if (options.texts) make_text_tables(out);
    if (options.voices) {
        report(options, "the voices");
        // make_voices sets `error` itself, and nothing after it is made.
        if (!make_voices(out, error)) return false;
    }
    // The scenes the films take their stages from are kept until the films are made.
    std::map<int, GeneratedScene> stages;
    const std::vector<const SceneRecipe*> scenes = chosen_scenes(options);
    for (size_t i = 0; i < scenes.size(); ++i) {
        const SceneRecipe* recipe = scenes[i];
        report(options, "scene " + std::to_string(recipe->number) + " (" + std::to_string(i + 1) +
                            " of " + std::to_string(scenes.size()) + ")");
        // generate_scene adds the scene's files to `out` itself; the returned scene is kept only
        // when the films need it. With scenes {4, 5} and films on, only 4 is stored.
        GeneratedScene g = generate_scene(*recipe, options.quality, out);
        if (options.films && k_film_stages.count(recipe->number))
            stages.emplace(recipe->number, std::move(g));
    }
    if (!options.films) return true;
    report(options, "the films");
    FilmSources sources;
    sources.font = options.font;
    // The pointers point into `stages`, which lives until make_films returns. A film stage that
    // was not among the chosen scenes is simply absent from sources.scenes.
    for (const auto& [number, g] : stages) sources.scenes[number] = &g;
    // Films use the scenes' shadow rays and threads but half their ambient-occlusion rays.
    sources.quality = {options.quality.shadow_rays, options.quality.ao_rays / 2,
                       options.quality.threads};
    return make_films(out, sources, error);
}

namespace {

// Rejects anything that remove_all could turn against the folder itself, its parent, another level
// down, the saves or the marker.
bool safe_marker_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name != "saves" &&
           name != k_demo_marker && name.find_first_of("/\\") == std::string::npos;
}

bool write_marker(const fs::path& root, const std::vector<std::string>& names) {
    // The first line starts with '#', so read_demo_marker skips it.
    std::string text = "# Written by vantor-tool make-demo; its next run replaces these:\n";
    for (const std::string& name : names) text += name + "\n";
    return file_write_atomic((root / k_demo_marker).string(),
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace

bool demo_folder_is_ours(const std::string& dir) {
    std::error_code ec;
    const fs::path root(dir);
    // A missing folder counts as ours; write_demo creates it.
    if (!fs::exists(root, ec)) return true;
    if (!fs::is_directory(root, ec)) return false;
    // With a marker present, the folder is ours even if it holds other files, which write_demo
    // leaves alone.
    if (fs::is_regular_file(root / k_demo_marker, ec)) return true;
    // A filesystem error while checking makes the folder not ours.
    return fs::is_empty(root, ec) && !ec;
}

std::vector<std::string> read_demo_marker(const std::string& dir) {
    std::vector<uint8_t> bytes;
    std::vector<std::string> names;
    if (!file_read_all((fs::path(dir) / k_demo_marker).string(), k_marker_file_max, bytes))
        return names;
    std::string line;
    // Running to bytes.size() inclusive flushes a last line that has no trailing newline.
    for (size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\n') {
            line += static_cast<char>(bytes[i]);
            continue;
        }
        // Accepts markers saved with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.starts_with('#') && safe_marker_name(line)) names.push_back(line);
        line.clear();
    }
    return names;
}

bool write_demo(const DemoOutput& out, const std::string& dir, std::string& error) {
    const fs::path root(dir);
    std::error_code ec;
    fs::create_directories(root / "saves", ec);
    if (ec) {
        error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    // Only names directly below `dir` are recorded, with the archived folders counted by
    // k_archived_folders.
    const std::vector<std::string> names = out.top_level_names(k_archived_folders);
    std::vector<std::string> replaced = read_demo_marker(dir);
    replaced.insert(replaced.end(), names.begin(), names.end());
    std::sort(replaced.begin(), replaced.end());
    // The old list and this run's names often overlap; each is kept once.
    replaced.erase(std::unique(replaced.begin(), replaced.end()), replaced.end());
    // The marker names both runs' files before anything goes, so that a run stopped half-way
    // still leaves the next one knowing what to remove.
    if (!write_marker(root, replaced)) {
        error = "cannot write " + (root / k_demo_marker).string();
        return false;
    }
    // Clears both the old and the new entries, so nothing stale mixes with this run's files.
    for (const std::string& name : replaced) fs::remove_all(root / name, ec);
    if (!out.write(dir, k_archived_folders, error)) return false;
    // Once the write has succeeded, the marker shrinks to this run's names alone; on failure the
    // wider list stays for the next run.
    if (!write_marker(root, names)) {
        error = "cannot write " + (root / k_demo_marker).string();
        return false;
    }
    return true;
}
