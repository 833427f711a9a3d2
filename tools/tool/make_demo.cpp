// make-demo: the demo game data, generated from code into a folder the game runs in.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tools/demo/make_demo.h"
#include "tools/tool/commands.h"

int run_make_demo(const std::vector<std::string>& args) {
    bool draft = false, force = false, progress = isatty(STDERR_FILENO) != 0;
    std::vector<std::string> folders;
    for (const std::string& a : args) {
        if (a == "--draft")
            draft = true;
        else if (a == "--force")
            force = true;
        else if (a == "--progress")
            progress = true;
        else if (a == "--quiet")
            progress = false;
        else
            folders.push_back(a);
    }
    if (folders.size() != 1 || folders[0].starts_with("--")) {
        std::fputs("usage: vantor-tool make-demo [--draft] [--force] [--progress|--quiet] OUTDIR\n",
                   usage_stream());
        return 2;
    }
    const std::string& dir = folders[0];
    // Checked before the long generation: a wrong folder is refused at once.
    if (!force && !demo_folder_is_ours(dir)) {
        std::fprintf(stderr,
                     "vantor-tool: make-demo: %s is not empty and was not made by make-demo; "
                     "nothing was changed. Choose a new or empty folder, or pass --force to "
                     "replace the demo's files in it.\n",
                     dir.c_str());
        return 2;
    }
    DemoOptions options;
    if (draft) {
        // The same data with cheaper pictures (one sample a pixel, hard shadows, no ambient
        // occlusion), for tests that play the demo.
        options.quality.aa = 1;
        options.quality.shadow_rays = 1;
        options.quality.ao_rays = 0;
    }
    // What it makes, with the time so far: on a terminal, or when asked.
    const auto start = std::chrono::steady_clock::now();
    if (progress)
        options.progress = [start](std::string_view what) {
            const std::chrono::duration<double> so_far = std::chrono::steady_clock::now() - start;
            std::fprintf(stderr, "make-demo: %6.1f s  %.*s\n", so_far.count(),
                         static_cast<int>(what.size()), what.data());
        };
    DemoOutput out;
    std::string error;
    if (!generate_demo(options, out, error) || !write_demo(out, dir, error)) {
        std::fprintf(stderr, "vantor-tool: make-demo: %s\n", error.c_str());
        return 1;
    }
    if (progress) {
        const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "make-demo: %6.1f s  done: %s\n", total.count(), dir.c_str());
    }
    return 0;
}
