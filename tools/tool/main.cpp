// vantor-tool: inspect, convert and pack the game's files, and build the demo content.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tool/commands.h"

namespace {

// Printed in full on stderr when the command line is empty or names an unknown command, and on
// stdout for `help` or `--help`. The exit codes listed at its end are the ones main and the
// commands return.
const char* k_usage =
    "usage: vantor-tool COMMAND ...   (vantor-tool COMMAND --help: that command in full)\n"
    "  config show FILE                 the settings file as JSON\n"
    "  config set FILE FIELD=VALUE ...  change settings (the file is created when missing)\n"
    "  make-demo [--draft] [--force] [--progress|--quiet] OUTDIR\n"
    "                                   build the demo game data into OUTDIR (--draft: cheaper\n"
    "                                   pictures; --force: into a folder it did not make;\n"
    "                                   --progress / --quiet: report each step, with the time\n"
    "                                   so far, or not; by default when stderr is a terminal)\n"
    "  res list ARCHIVE                 the entries of an archive\n"
    "  res extract ARCHIVE [ENTRY...] --to DIR\n"
    "                                   the archive's entries as files below DIR\n"
    "  res pack ARCHIVE DIR             pack every file below DIR into ARCHIVE\n"
    "  cat PATH                         an asset's bytes as the game opens it\n"
    "  picture PATH [--bpp 32|16|15] --raw OUT | --png OUT\n"
    "                                   any picture as the game loads it\n"
    "  picture IN.png ... --to PATH [--role ROLE]\n"
    "                                   a PNG into a game picture (scene, bitmap, palette,\n"
    "                                   device, targa, tool, strip, glow, fire)\n"
    "  scene-desc FILE [--seed N] | FILE --source | IN.json --to FILE\n"
    "                                   what a scene description sets; its numbers; and back\n"
    "  scene NNN [--bpp B] [--png-prefix P]\n"
    "                                   load a whole scene background from this folder\n"
    "  zbf FILE --raw OUT               the decoded 16-bit depth picture\n"
    "  msk FILE --raw OUT               the decoded float depth picture\n"
    "  depth FILE [--png|--raw|--pfm OUT] | depth IN --to FILE.zbf|FILEm.msk\n"
    "                                   depth pictures to 16-bit PNG or floats, and back\n"
    "  walkmap FILE [--png OUT] | walkmap IN.png --to FILEm.raw\n"
    "                                   a walk map to an 8-bit grey PNG, and back\n"
    "  model FILE [--normal-scale S] [--software] | model IN.json --to OUT.ani\n"
    "                                   an animated model as loaded, and JSON back to a model\n"
    "  table FILE N | table FILE [--text OUT] | table IN.txt --to FILE\n"
    "                                   a text table's line, all its lines, and text back\n"
    "  save FILE [--thumbnail OUT.png]  a saved game as JSON (and its thumbnail as PNG)\n"
    "  save FILE --set FIELD=VALUE ...  change a save's story words (save --help lists them)\n"
    "  wave FILE                        a sound file's header and whether the game takes it\n"
    "  film PATH [--frame N --png OUT [--bpp 32|16|15]]\n"
    "                                   a film as the game decodes it, and one of its frames\n"
    "Exit codes: 0 done; 1 a file is missing or refused (the message says why); 2 wrong command\n"
    "line.\n";

// One entry of the dispatch table. The whole first argument must equal name. run receives the
// arguments after it, and its return value becomes the process's exit code.
struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
};

// Searched in order by exact string comparison, so "scene" does not match "scene-desc" and the
// order of entries does not affect which one is chosen.
const Command k_commands[] = {
    {"config", run_config_command},   {"make-demo", run_make_demo},
    {"res", run_res_command},         {"cat", run_cat_command},
    {"picture", run_picture_command}, {"scene-desc", run_scene_desc_command},
    {"scene", run_scene_command},     {"zbf", run_zbf_command},
    {"msk", run_msk_command},         {"depth", run_depth_command},
    {"walkmap", run_walkmap_command}, {"model", run_model_command},
    {"table", run_table_command},     {"save", run_save_command},
    {"wave", run_wave_command},       {"film", run_film_command},
};

} // namespace

int main(int argc, char** argv) {
    // Skips argv[0], the program's own path, so args[0] is the command word.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(k_usage, stderr);
        return 2;
    }
    // A copy, not a reference: the erase on the next line shifts the vector, and a reference to
    // args[0] would then see the first argument of the command instead.
    const std::string command = args[0];
    args.erase(args.begin());
    // Only as the first word. A later --help is handled per command below.
    if (command == "--help" || command == "help") {
        std::fputs(k_usage, stdout);
        return 0;
    }
    for (const Command& c : k_commands) {
        if (command != c.name) continue;
        // --help: the command's own usage (what it prints on a wrong command line) on stdout.
        if (command != "save" && std::find(args.begin(), args.end(), "--help") != args.end()) {
            // Called before c.run, so the usage text the command prints while it runs goes to
            // stdout.
            usage_to_stdout();
            // The other arguments are dropped, and the command's return value is ignored. For
            // make-demo, {"--help"} becomes its only folder, which starts with "--", so it prints
            // its usage and returns 2, yet the tool still exits 0.
            c.run({"--help"});
            return 0;
        }
        return c.run(args);
    }
    // The message and the whole usage both go to stderr, and the exit code is 2, as for a wrong
    // command line.
    std::fprintf(stderr, "vantor-tool: unknown command %s\n%s", command.c_str(), k_usage);
    return 2;
}
