// A monkey at the controls: random mouse moves, clicks, right clicks and keys, one choice a pass,
// from a seed, for a number of passes. It plays everywhere a player can (the menu included) but
// never presses the menu's exit, so a run lasts as long as asked. A run fails when the game
// crashes or a sanitizer reports (the process dies), when no pass completes for a long time
// (a hang: the watchdog ends the process), or when the heap the game holds grows after the first
// part of the run (the game keeps nothing from scene to scene).
#pragma once

#include <atomic>
#include <cstdint>
#include <random>
#include <set>
#include <thread>

struct Game;

struct MonkeyOptions {
    uint64_t passes = 0;
    uint32_t seed = 1;
    uint64_t max_growth_bytes = 32ull << 20; // heap allowed to grow after the warm-up
    uint32_t hang_seconds = 60;              // wall time a single pass may take
};

struct MonkeyReport {
    uint64_t passes = 0;
    std::set<int32_t> scenes; // every scene the run was in
    // Bytes the program holds on its heap when the warm-up ended, at most after it, at the end;
    // and the process's resident bytes at the two ends.
    uint64_t warm_heap = 0, peak_heap = 0, end_heap = 0;
    uint64_t warm_rss = 0, end_rss = 0;
    uint64_t max_growth = 0;
    bool grew() const; // the heap at the end exceeds that after the warm-up by over max_growth
};

class Monkey {
public:
    Monkey(Game& game, MonkeyOptions options);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Called whenever the game looks for input; acts once per pass, and asks the game to quit
    // once the run has had its passes.
    void pump();
    // Measured in the last pass, before the game shuts down.
    const MonkeyReport& report() const;

private:
    void act();
    void press(int button);
    void key();
    bool over_exit_item(int x, int y) const;
    void watch();

    Game& game_;
    MonkeyOptions options_;
    std::mt19937 random_;
    MonkeyReport report_;
    uint64_t last_pass_ = 0;
    int held_button_ = -1;    // a button pressed and not yet released
    uint32_t release_in_ = 0; // passes until it is
    std::atomic<uint64_t> passes_seen_{0};
    std::atomic<bool> stop_{false};
    std::thread watchdog_;
};

// Resident memory of this process, in bytes (0 where it cannot be read).
uint64_t resident_bytes();
// What the program holds allocated on its heap now, in bytes.
uint64_t heap_bytes();
