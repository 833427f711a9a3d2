/*
 * Adds up the game's own work per pass across resume and pause calls. Each pass's record is closed
 * when pause sees that the pass counter has moved, and write puts the records out as tab-separated
 * lines.
 */
#include "tools/headless/pass_timer.h"

#include <cstdio>

#include "app/game.h"

void PassTimer::pause(const Game& game) {
    if (!running_) return;
    running_ = false;
    work_ms_ += std::chrono::duration<double, std::milli>(Clock::now() - since_).count();
    // A new pass number: the one timed so far is over.
    if (game.app.passes != pass_) {
        // While pass_ is still zero (the counter was zero at resume), the time gathered so far is
        // dropped rather than recorded.
        if (pass_ != 0)
            passes_.push_back(
                {game.app.passes, game.story.current_scene, game.app.Minigame, work_ms_});
        pass_ = game.app.passes;
        work_ms_ = 0;
    }
}

void PassTimer::resume(const Game& game) {
    if (pass_ == 0) pass_ = game.app.passes;
    running_ = true;
    since_ = Clock::now();
}

bool PassTimer::write(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (const PassTime& p : passes_)
        std::fprintf(f, "%llu\t%d\t%d\t%.3f\n", static_cast<unsigned long long>(p.pass), p.scene,
                     p.minigame, p.ms);
    return std::fclose(f) == 0;
}
