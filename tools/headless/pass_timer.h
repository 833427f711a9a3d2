// How long each game pass takes the machine, for finding the slowest passes of a scripted run.
// The headless clock jumps over the pacing, so a pass costs only its own work; the runner's own
// work between passes (expectations, dumps, screenshots) is left out by stopping the timer while
// the runner has the machine.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct Game;

struct PassTime {
    uint64_t pass;    // the pass's number (the game's pass counter after it)
    int32_t scene;    // `current_scene` after it; -1 in the menu before a game
    int32_t minigame; // `Minigame` after it: 1 the puzzle, 2 a film
    double ms;        // the machine's time for it
};

class PassTimer {
public:
    // The game takes the machine back (the runner is done for now) / gives it to the runner.
    void resume(const Game& game);
    void pause(const Game& game);
    // Every pass, in order: "pass<TAB>scene<TAB>minigame<TAB>milliseconds" a line. False when
    // the file cannot be written.
    bool write(const std::string& path) const;

private:
    using Clock = std::chrono::steady_clock;
    std::vector<PassTime> passes_;
    uint64_t pass_ = 0;  // the pass being timed
    double work_ms_ = 0; // its time so far
    bool running_ = false;
    Clock::time_point since_;
};
