#include "tools/headless/monkey.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (GCC ships no header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "app/game.h"
#include "app/menu_items.h"
#include "platform/headless/headless_platform.h"
#include "platform/system.h"

namespace {

// The keys a player may press anywhere, Escape (the menu) among them.
constexpr uint32_t k_keys[] = {VK_ESCAPE, VK_SPACE, VK_F5, VK_F6, VK_F7, VK_F9, VK_F11, VK_F12,
                               VK_RETURN, VK_BACK,  'A',   'Q',   'S',   'Z',   '1'};

} // namespace

bool MonkeyReport::grew() const {
    return warm_heap != 0 && end_heap > warm_heap && end_heap - warm_heap > max_growth;
}

// The sanitizer's allocator keeps freed blocks in quarantine, so neither the resident size nor the
// C library's count tells what the program still holds there; the allocator's own count does.
uint64_t heap_bytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

uint64_t resident_bytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    unsigned long long size = 0, resident = 0;
    const int got = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    return got == 2 ? resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

Monkey::Monkey(Game& game, MonkeyOptions options)
    : game_(game), options_(options), random_(options.seed) {
    report_.max_growth = options.max_growth_bytes;
    watchdog_ = std::thread([this] { watch(); });
}

Monkey::~Monkey() {
    stop_ = true;
    watchdog_.join();
}

// The game thread may be anywhere when a pass never ends, so the watchdog can only report and
// end the process.
void Monkey::watch() {
    using namespace std::chrono;
    uint64_t seen = passes_seen_;
    auto since = steady_clock::now();
    while (!stop_) {
        std::this_thread::sleep_for(milliseconds(100));
        const uint64_t now = passes_seen_;
        if (now != seen) {
            seen = now;
            since = steady_clock::now();
        } else if (steady_clock::now() - since > seconds(options_.hang_seconds)) {
            std::fprintf(stderr, "monkey: no pass completed for %u s after pass %llu: a hang\n",
                         options_.hang_seconds, static_cast<unsigned long long>(now));
            std::fflush(nullptr);
            std::_Exit(3);
        }
    }
}

void Monkey::pump() {
    const uint64_t pass = game_.app.passes;
    if (pass == last_pass_) return; // one choice a pass, however often the loop looks
    last_pass_ = pass;
    passes_seen_ = pass;
    report_.passes = pass;
    if (game_.story.current_scene >= 0) report_.scenes.insert(game_.story.current_scene);
    if (report_.warm_heap == 0 && pass >= options_.passes / 4) {
        report_.warm_heap = report_.peak_heap = heap_bytes();
        report_.warm_rss = resident_bytes();
    } else if (report_.warm_heap != 0 && pass % 64 == 0) {
        report_.peak_heap = std::max(report_.peak_heap, heap_bytes());
    }
    if (pass >= options_.passes) {
        if (report_.end_heap == 0) {
            report_.end_heap = heap_bytes();
            report_.end_rss = resident_bytes();
        }
        game_.app.quit_requested = 1; // the orderly shutdown, so leaks show at exit
        return;
    }
    act();
}

// The menu's exit item would end the run early, and the menu presses an item as soon as the
// cursor is over it with the button down (a button held since the game, or held while moving),
// so the cursor never goes there; everything else in the menu is fair game.
bool Monkey::over_exit_item(int x, int y) const {
    const SceneObject& exit = game_.records.objects[k_exit_item];
    return exit.x - 2 <= x && x <= exit.x2 + 2 && exit.y - 2 <= y && y <= exit.y2 + 2;
}

void Monkey::act() {
    if (held_button_ >= 0 && --release_in_ == 0) {
        headless::mouse_button(held_button_, false);
        held_button_ = -1;
    }
    const uint32_t roll = random_() % 1000;
    if (roll < 300) {
        // A move to a random point, as far as the whole screen.
        const int x = static_cast<int>(random_() % 640), y = static_cast<int>(random_() % 480);
        if (!over_exit_item(x, y))
            headless::mouse_move(x - game_.input.mouse_x, y - game_.input.mouse_y);
    } else if (roll < 420) {
        press(0);
    } else if (roll < 460) {
        press(1);
    } else if (roll < 475) {
        key();
    }
}

void Monkey::press(int button) {
    if (held_button_ >= 0) return;
    headless::mouse_button(button, true);
    held_button_ = button;
    release_in_ = 1 + random_() % 4;
}

void Monkey::key() {
    uint32_t code = k_keys[random_() % std::size(k_keys)];
    // Escape is rarer than the rest: the menu is one place of many.
    if (code == VK_ESCAPE && random_() % 4 != 0) code = VK_SPACE;
    sys_post_message({MessageKind::key_down, code});
    if (code == VK_RETURN || code == VK_BACK || code == VK_SPACE)
        sys_post_message({MessageKind::character, code == VK_RETURN ? 13u
                                                  : code == VK_BACK ? 8u
                                                                    : 32u});
    else if (code >= 'A' && code <= 'Z')
        sys_post_message({MessageKind::character, code + 32u});
}

const MonkeyReport& Monkey::report() const {
    return report_;
}
