// vantor-headless: the game or the setup program on the headless machine, driven by a script.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game.h"
#include "platform/headless/headless_platform.h"
#include "setup/setup_main.h"
#include "tools/headless/runner.h"

namespace {

// Printed after every problem message so the caller always sees the accepted options.
const char* k_usage =
    "usage: vantor-headless [--data DIR] [--program game|setup] [--seed N]\n"
    "                       [--video-memory BYTES] [--pixel-format 565|555] [--no-sound]\n"
    "                       [--capture-audio FILE.wav] [--missing-assets FILE]\n"
    "                       [--monkey PASSES] [--pass-times FILE]\n"
    "                       [--device full|no32|none] [--stencil yes|no]\n"
    "                       [--start-scene N --hero 0|1] [--max-passes N] [SCRIPT]\n";

// All ones marks "no start scene given". It cannot clash with a real value, because --start-scene
// accepts only 0..86.
constexpr uint64_t k_no_start_scene = ~uint64_t{0};

// from_chars must consume the whole text, so "12x", "" and "-1" all fail. A value too large for
// uint64_t comes back as out of range and fails too.
bool parse_number(const char* text, uint64_t& out) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end;
}

// Exit status 2 marks bad usage, kept apart from the 1 that main returns when the runner reports a
// failure.
int usage(const char* problem) {
    std::fprintf(stderr, "vantor-headless: %s\n%s", problem, k_usage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string data_dir, program = "game", script_path;
    uint64_t seed = 1;
    uint64_t start_scene = k_no_start_scene, hero = 0;
    RunnerOptions options;
    // The knobs are set on the headless machine while the options are parsed, before the game is
    // created or run.
    headless::Knobs& knobs = headless::machine().knobs;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument by advancing i, so the loop does not read it again as an
        // option. At the end of argv it returns null and leaves i alone.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto number = [&](uint64_t& out) {
            const char* v = value();
            return v && parse_number(v, out);
        };
        if (arg == "--data") {
            const char* v = value();
            if (!v) return usage("--data needs a folder");
            data_dir = v;
        } else if (arg == "--program") {
            const char* v = value();
            if (!v || (std::strcmp(v, "game") != 0 && std::strcmp(v, "setup") != 0))
                return usage("--program is game or setup");
            program = v;
        } else if (arg == "--seed") {
            if (!number(seed)) return usage("--seed needs a number");
        } else if (arg == "--video-memory") {
            if (!number(knobs.video_memory)) return usage("--video-memory needs a number of bytes");
        } else if (arg == "--pixel-format") {
            const char* v = value();
            if (!v || (std::strcmp(v, "565") != 0 && std::strcmp(v, "555") != 0))
                return usage("--pixel-format is 565 or 555");
            knobs.rgb555 = std::strcmp(v, "555") == 0;
        } else if (arg == "--device") {
            const char* v = value();
            const std::string d = v ? v : "";
            if (d != "full" && d != "no32" && d != "none")
                return usage("--device is full, no32 or none");
            // full enables both 32- and 16-bit devices, no32 only 16-bit, and none neither.
            knobs.device_32_bits = d == "full";
            knobs.device_16_bits = d != "none";
        } else if (arg == "--stencil") {
            const char* v = value();
            const std::string st = v ? v : "";
            if (st != "yes" && st != "no") return usage("--stencil is yes or no");
            knobs.device_stencil = st == "yes";
        } else if (arg == "--no-sound") {
            knobs.sound = false;
        } else if (arg == "--capture-audio") {
            const char* v = value();
            if (!v || !*v) return usage("--capture-audio needs a file name");
            // Made absolute now because the later chdir into the data folder would change what a
            // relative path points at. The same holds for the other file options below.
            options.capture_path = std::filesystem::absolute(v).string();
            headless::machine().capture = true;
        } else if (arg == "--monkey") {
            // Zero is refused because a monkey_passes of 0 means no monkey, which the script check
            // below relies on.
            if (!number(options.monkey_passes) || options.monkey_passes == 0)
                return usage("--monkey needs a number of passes");
        } else if (arg == "--missing-assets") {
            const char* v = value();
            if (!v || !*v) return usage("--missing-assets needs a file name");
            options.missing_assets_path = std::filesystem::absolute(v).string();
        } else if (arg == "--pass-times") {
            const char* v = value();
            if (!v || !*v) return usage("--pass-times needs a file name");
            options.pass_times_path = std::filesystem::absolute(v).string();
        } else if (arg == "--start-scene") {
            // The hero is parsed on its own but takes effect only when a start scene was given as
            // well.
            if (!number(start_scene) || start_scene > 86) return usage("--start-scene is 0..86");
        } else if (arg == "--hero") {
            if (!number(hero) || hero > 1) return usage("--hero is 0 or 1");
        } else if (arg == "--max-passes") {
            if (!number(options.max_passes)) return usage("--max-passes needs a number");
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else if (script_path.empty()) {
            script_path = arg;
        } else {
            return usage("one script only");
        }
    }
    // A run needs either a script or a monkey; with neither there is nothing to drive the program.
    if (script_path.empty() && options.monkey_passes == 0) return usage("no script");
    // The seed is cut to 32 bits, and the same value seeds both the monkey and the game's random
    // generator.
    options.monkey_seed = static_cast<uint32_t>(seed);

    // A monkey needs no script: it starts playing at once.
    std::vector<ScriptCommand> script;
    if (!script_path.empty()) {
        std::ifstream in(script_path, std::ios::binary);
        if (!in) return usage(("cannot read " + script_path).c_str());
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!parse_script(text.str(), script, error)) {
            std::fprintf(stderr, "%s: %s\n", script_path.c_str(), error.c_str());
            return 2;
        }
    }

    // Captured before the chdir so that output files land in the folder the tool was started from,
    // not in the data folder.
    options.output_dir = std::filesystem::current_path().string();
    if (!data_dir.empty() && chdir(data_dir.c_str()) != 0)
        return usage(("cannot enter " + data_dir).c_str());

    // The game is kept in static storage rather than on main's stack, and it is seeded before the
    // runner attaches to it.
    static Game game;
    random_seed(game.random, static_cast<uint32_t>(seed));
    if (start_scene != k_no_start_scene) {
        game.app.start_scene = static_cast<int32_t>(start_scene);
        game.app.start_hero = static_cast<int32_t>(hero);
    }
    // attach must run before the program starts and finish after it returns, with the program's
    // return code passed along.
    Runner runner(game, std::move(script), options);
    runner.attach();
    const int code =
        program == "setup" ? setup_main(game.config, game.app.clean_exit_written) : app_main(game);
    runner.finish(code);
    std::printf("vantor-headless: %s returned %d after %llu passes, clock %u ms\n", program.c_str(),
                code, static_cast<unsigned long long>(game.app.passes),
                headless::machine().clock_ms);
    // The exit status reflects only whether the runner failed, not the program's own return code,
    // which is only printed.
    return runner.failed() ? 1 : 0;
}
