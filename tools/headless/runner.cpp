/*
 * Drives the game from a parsed script through the headless machine's pump hook. Each time the
 * game looks for input, pump runs queued commands until one blocks (a wait, an until, a quit, an
 * OK to a dialog), and the next pump checks that block again. Commands post messages, move the
 * mouse or queue dialog answers, and expectations read a JSON snapshot of the game. Once the
 * script is done, pump either hands control to a monkey or closes the window. finish writes the
 * optional outputs after the program ends, and any failure prints the script line and ends the
 * process with code 1.
 */
#include "tools/headless/runner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/game.h"
#include "platform/codepage.h"
#include "platform/headless/headless_platform.h"
#include "tools/common/png_image.h"
#include "tools/headless/dump.h"

namespace {

// The number of passes an until waits when its command gives no fifth word as the limit.
constexpr uint64_t k_default_until_max = 100000;

// Succeeds only when the whole string is a base-10 integer; "12x" and "" fail because the parse
// must reach the end.
bool to_int(const std::string& s, int64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Needs the whole non-empty string consumed by strtod, so "1.5" parses but "1.5m" and "" do not.
bool to_double(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// Named keys come from the table, a single letter maps to its upper-case code ("q" gives 'Q'), and
// a single digit maps to itself. Anything else gives 0, which the caller treats as an unknown key.
uint32_t key_code(const std::string& name) {
    static const std::pair<const char*, uint32_t> keys[] = {
        {"ESCAPE", VK_ESCAPE}, {"SPACE", VK_SPACE}, {"ENTER", VK_RETURN}, {"BACKSPACE", VK_BACK},
        {"F5", VK_F5},         {"F6", VK_F6},       {"F7", VK_F7},        {"F9", VK_F9},
        {"F11", VK_F11},       {"F12", VK_F12},
    };
    for (const auto& [n, code] : keys)
        if (name == n) return code;
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(name[0])));
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return static_cast<uint32_t>(name[0]);
    return 0;
}

// An operator string matching none of the five earlier ones is compared as >=.
bool compare(double a, const std::string& op, double b) {
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    return a >= b;
}

} // namespace

Runner::Runner(Game& game, std::vector<ScriptCommand> script, RunnerOptions options)
    : game_(game), script_(std::move(script)), options_(std::move(options)) {}

// Creates the monkey only when its pass count is positive, and the missing-asset log and pass
// timer only when they have an output path; write_outputs checks each pointer before using it.
void Runner::attach() {
    headless::machine().pump = [this](headless::PumpPoint point) { pump(static_cast<int>(point)); };
    if (options_.monkey_passes > 0)
        monkey_ = std::make_unique<Monkey>(
            game_, MonkeyOptions{.passes = options_.monkey_passes, .seed = options_.monkey_seed});
    if (!options_.missing_assets_path.empty()) {
        missing_assets_ = std::make_unique<MissingAssetLog>(game_);
        missing_assets_->attach();
    }
    if (!options_.pass_times_path.empty()) pass_timer_ = std::make_unique<PassTimer>();
}

void Runner::pump(int point) {
    // The game's passes are timed without the runner's own work between them.
    struct TimerHold {
        PassTimer* timer;
        const Game& game;
        // Restarts the timer on both returns from pump, the early one after the monkey included,
        // so the game's next stretch is timed.
        ~TimerHold() {
            if (timer) timer->resume(game);
        }
    } hold{pass_timer_.get(), game_};
    // Stops the clock before any of the runner's work, including the pass-limit check.
    if (pass_timer_) pass_timer_->pause(game_);
    // Checked on every pump, so a script that never finishes cannot run past max_passes; the
    // message names the last command executed.
    if (game_.app.passes > options_.max_passes)
        fail(blocking_copy_, "more than " + std::to_string(options_.max_passes) + " passes");
    // Recorded on each pump so blocked() can tell whether a dialog is still open; any other point
    // means the main loop has started.
    in_dialog_ = point == static_cast<int>(headless::PumpPoint::dialog);
    if (!in_dialog_) loop_running_ = true;
    run_commands();
    // At the block point no pass will come to release a waiting command, so the run fails here
    // instead of hanging.
    if (point == static_cast<int>(headless::PumpPoint::block) && block_ != Block::none)
        fail(blocking_copy_,
             "the program waits for a window message (its window is inactive) and the script "
             "sends none");
    // The script counts as over only when nothing is blocked, no expanded commands are pending and
    // every line has been read.
    const bool script_over = block_ == Block::none && pending_.empty() && next_ >= script_.size();
    if (monkey_ && script_over) {
        // A dialog the monkey meets is answered as a player in a hurry would.
        if (in_dialog_) headless::machine().answers.push_back({headless::DialogAnswer::ok, 1, 0});
        monkey_->pump();
        return;
    }
    // closed_ keeps the close message to a single post, even though pump goes on being called.
    if (script_over && !closed_) {
        // The script is over: close the window as a player would, which ends the program
        // without the orderly shutdown.
        closed_ = true;
        sys_post_message({MessageKind::close, 0});
    }
}

// Called once the program has ended. With program_ended_ set, blocked() releases waits on passes,
// program end and dialogs, and fails a pending until. run_commands can then run the remaining
// lines, such as expectations on the exit code, before the outputs are written. The pump hook is
// cleared first so the machine no longer calls into the runner.
void Runner::finish(int exit_code) {
    program_ended_ = true;
    in_dialog_ = false;
    exit_code_ = exit_code;
    headless::machine().pump = nullptr;
    run_commands();
    write_outputs();
    if (monkey_) report_monkey();
}

// Marks the run failed when the heap grew past its allowance. For example, 100 MiB after warm-up
// and 140 MiB at the end fails with the default 32 MiB allowance, since this runner does not set
// max_growth_bytes.
void Runner::report_monkey() {
    const MonkeyReport& r = monkey_->report();
    std::string scenes;
    // Scene numbers come from a set, so they print in ascending order, joined by commas.
    for (int32_t s : r.scenes) scenes += (scenes.empty() ? "" : ",") + std::to_string(s);
    const double mib = 1024.0 * 1024.0;
    std::printf("monkey: %llu passes, scenes %s; heap after warm-up %.1f MiB, peak %.1f, end %.1f; "
                "resident after warm-up %.1f MiB, end %.1f\n",
                static_cast<unsigned long long>(r.passes), scenes.c_str(), r.warm_heap / mib,
                r.peak_heap / mib, r.end_heap / mib, r.warm_rss / mib, r.end_rss / mib);
    if (r.grew()) {
        std::printf("monkey: the heap grew by %.1f MiB after the warm-up (at most %.1f)\n",
                    (r.end_heap - r.warm_heap) / mib, r.max_growth / mib);
        failed_ = true;
    }
}

// A failed write is reported on stderr and does not stop the other writes.
void Runner::write_outputs() {
    if (missing_assets_ && !missing_assets_->write(options_.missing_assets_path))
        std::fprintf(stderr, "vantor-headless: cannot write %s\n",
                     options_.missing_assets_path.c_str());
    if (pass_timer_ && !pass_timer_->write(options_.pass_times_path))
        std::fprintf(stderr, "vantor-headless: cannot write %s\n",
                     options_.pass_times_path.c_str());
    if (options_.capture_path.empty()) return;
    headless::mix_to_clock();
    if (!headless::write_capture(options_.capture_path))
        std::fprintf(stderr, "vantor-headless: cannot write %s\n", options_.capture_path.c_str());
}

bool Runner::window_inactive() const {
    // Messages still queued (a restore, say) may make it active again.
    return !game_.app.app_active && headless::machine().queue.empty();
}

// When a block is released, this clears block_ so that run_commands goes on to the next command.
bool Runner::blocked() {
    switch (block_) {
    case Block::none:
        return false;
    case Block::passes:
        // An inactive window runs no passes, so the wait is over; but before the main loop
        // starts (a dialog at start-up) the window is not active yet and the wait stands.
        if (program_ended_ || (loop_running_ && window_inactive()) ||
            game_.app.passes >= target_passes_)
            break;
        return true;
    case Block::until: {
        std::string got;
        // The expression is evaluated afresh on each call. The until ends as soon as it holds, and
        // fails once the program has ended or the pass count reaches the limit set when the
        // command ran.
        if (evaluate(blocking_copy_, 0, got)) break;
        if (program_ended_) fail(blocking_copy_, "the program ended first; " + got);
        if (game_.app.passes >= until_limit_) fail(blocking_copy_, "did not hold in time; " + got);
        return true;
    }
    case Block::program_end:
        if (program_ended_) break;
        return true;
    case Block::dialog_closed:
        // Released when a pump arrives from outside the dialog or the program has ended.
        if (program_ended_ || !in_dialog_) break;
        return true;
    }
    block_ = Block::none;
    return false;
}

// Expanded commands in pending_ run before the next script line, so a click's move, press, release
// and waits all finish before anything after it.
void Runner::run_commands() {
    for (;;) {
        if (blocked()) return;
        ScriptCommand c;
        if (!pending_.empty()) {
            c = pending_.front();
            pending_.erase(pending_.begin());
        } else if (next_ < script_.size()) {
            c = script_[next_++];
        } else {
            return;
        }
        execute(c);
    }
}

// Inserts at the front, so an expansion made while others are pending runs first and keeps its own
// order.
void Runner::queue_expansion(std::vector<ScriptCommand> commands) {
    pending_.insert(pending_.begin(), commands.begin(), commands.end());
}

void Runner::execute(const ScriptCommand& c) {
    const std::string& n = c.name;
    // Reads argument i as a whole number, or else as a field reference looked up in a fresh state
    // snapshot, rounded, then scaled: a field at 12.6 with scale 2 and offset 3 gives 13*2+3 = 29.
    auto number = [&](size_t i) {
        int64_t v = 0;
        FieldNumber f;
        if (i < c.args.size() && to_int(c.args[i], v)) return v;
        if (i >= c.args.size() || !parse_field_number(c.args[i], f))
            fail(c, "expected a whole number");
        const Json snapshot = state();
        const Json* field = snapshot.find(f.field);
        if (!field || !field->is_number()) fail(c, "no number field " + f.field);
        return static_cast<int64_t>(std::llround(field->number())) * f.scale + f.offset;
    };
    blocking_copy_ = c;
    if (n == "wait") {
        // A count of 0 or less becomes 0, which releases the block at once.
        target_passes_ = game_.app.passes + static_cast<uint64_t>(std::max<int64_t>(0, number(0)));
        block_ = Block::passes;
    } else if (n == "move") {
        const headless::Machine& m = headless::machine();
        // Subtracts both the game's cursor and the motion already queued on the machine, so two
        // moves in one pass each land on their absolute target: with the cursor at 100 and 20
        // queued, a target of 150 gives a move of 30.
        const int64_t dx = number(0) - (game_.input.mouse_x + m.motion.dx);
        const int64_t dy = number(1) - (game_.input.mouse_y + m.motion.dy);
        headless::mouse_move(static_cast<int>(dx), static_cast<int>(dy));
    } else if (n == "click" || n == "rclick") {
        const std::string button = n == "click" ? "left" : "right";
        auto make = [&](std::string name, std::vector<std::string> args) {
            return ScriptCommand{c.line, std::move(name), std::move(args), {}};
        };
        // The two waits give the game one pass to see the button down and another to see it up.
        queue_expansion({make("move", c.args), make("press", {button}), make("wait", {"1"}),
                         make("release", {button}), make("wait", {"1"})});
    } else if (n == "press" || n == "release") {
        const std::string& b = c.args[0];
        if (b != "left" && b != "right") fail(c, "the button is left or right");
        headless::mouse_button(b == "left" ? 0 : 1, n == "press");
    } else if (n == "key") {
        const uint32_t code = key_code(c.args[0]);
        if (code == 0) fail(c, "unknown key " + c.args[0]);
        // Only Enter, Backspace and Space also post a character here; letters and digits post just
        // the key-down.
        sys_post_message({MessageKind::key_down, code});
        // As on a real keyboard, these keys also type their character.
        if (code == VK_RETURN || code == VK_BACK || code == VK_SPACE)
            sys_post_message({MessageKind::character, code == VK_RETURN ? 13u
                                                      : code == VK_BACK ? 8u
                                                                        : 32u});
    } else if (n == "type") {
        // Text is converted from UTF-8 to code page 1251, and each resulting byte is posted as one
        // character message.
        for (uint8_t code : utf8_to_cp1251(c.rest))
            sys_post_message({MessageKind::character, code});
    } else if (n == "window") {
        const std::string& what = c.args[0];
        if (what == "minimize")
            headless::window_minimize();
        else if (what == "restore")
            headless::window_restore();
        else if (what == "deactivate")
            headless::window_deactivate();
        else if (what == "activate")
            headless::window_activate();
        else
            fail(c, "window takes minimize, restore, deactivate or activate");
    } else if (n == "lose-surfaces") {
        display_lose_all_surfaces(game_.display.display);
    } else if (n == "dialog") {
        headless::DialogAnswer a;
        const std::string& what = c.args[0];
        // Each form must have its exact word count; any other shape fails with the usage text.
        if (what == "check" && c.args.size() == 3 && (c.args[2] == "on" || c.args[2] == "off")) {
            a = {headless::DialogAnswer::check, static_cast<int>(number(1)), c.args[2] == "on"};
        } else if (what == "click" && c.args.size() == 2) {
            a = {headless::DialogAnswer::click, static_cast<int>(number(1)), 0};
        } else if (what == "ok" && c.args.size() == 1) {
            a = {headless::DialogAnswer::ok, 1, 0};
        } else {
            fail(c, "dialog takes: check ID on|off, click ID, ok");
        }
        headless::machine().answers.push_back(a);
        // The commands after OK see the dialog's outcome, so they wait for it to close.
        if (a.kind == headless::DialogAnswer::ok && in_dialog_) block_ = Block::dialog_closed;
    } else if (n == "until") {
        // With five words the last is the limit in passes, counted from now; otherwise the limit
        // is k_default_until_max passes.
        const uint64_t max =
            c.args.size() == 5 ? static_cast<uint64_t>(number(4)) : k_default_until_max;
        until_limit_ = game_.app.passes + max;
        block_ = Block::until;
    } else if (n == "expect") {
        std::string got;
        if (!evaluate(c, 0, got)) fail(c, "expectation failed; " + got);
    } else if (n == "screenshot") {
        RgbImage image;
        image.rgb = headless::presented_rgb(image.width, image.height);
        // A relative name is placed under the output directory by output_path.
        if (!write_png(output_path(c.args[0]), image)) fail(c, "cannot write " + c.args[0]);
    } else if (n == "dump") {
        std::ofstream out(output_path(c.args[0]), std::ios::binary);
        out << state().dump() << '\n';
        // The stream state is checked after the write, so both an unopenable file and a failed
        // write fail the command.
        if (!out) fail(c, "cannot write " + c.args[0]);
    } else if (n == "quit") {
        game_.app.quit_requested = 1;
        // Sets the game's quit flag and blocks the script until finish reports that the program
        // has ended.
        block_ = Block::program_end;
    } else if (n == "kill") {
        // Writes the outputs, then ends with code 0 and skips the game's shutdown entirely.
        write_outputs();
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

// Adds the headless machine's counters and the runner's own end state to the game dump, so
// expectations and dumps can test passes, clock, dialogs, message boxes and the exit code
// alongside game fields.
Json Runner::state() const {
    Json j = dump_game(game_);
    const headless::Machine& m = headless::machine();
    j["passes"] = static_cast<uint64_t>(game_.app.passes);
    j["clock_ms"] = m.clock_ms;
    j["dialogs_shown"] = m.dialogs_shown;
    j["clean_exit_written"] = game_.app.clean_exit_written;
    Json boxes = Json::array();
    for (const std::string& text : m.message_boxes) boxes.push(Json(text));
    j["message_boxes"] = boxes;
    j["program_ended"] = program_ended_;
    j["exit_code"] = exit_code_;
    return j;
}

// Parses the words from first_word on into field, operator and value, looks the field up in a
// fresh snapshot, and stores "field is value" in got for failure messages. Two numbers compare
// numerically; otherwise the texts compare, and only == and != are allowed.
bool Runner::evaluate(const ScriptCommand& c, size_t first_word, std::string& got) {
    Expression e;
    std::vector<std::string> words(c.args.begin() + static_cast<long>(first_word), c.args.end());
    if (!parse_expression(words, e)) fail(c, "cannot read the expression");
    const Json snapshot = state();
    const Json* field = snapshot.find(e.field);
    if (!field) fail(c, "no field " + e.field);
    got = e.field + " is " + field->scalar_text();
    double want = 0;
    if (field->is_number() && to_double(e.value, want)) return compare(field->number(), e.op, want);
    const std::string have = field->scalar_text();
    if (e.op == "==") return have == e.value;
    if (e.op == "!=") return have != e.value;
    fail(c, "only == and != compare text");
}

// Writes the outputs gathered so far and flushes before _Exit, which skips destructors and atexit
// handlers.
void Runner::fail(const ScriptCommand& c, const std::string& message) {
    std::fprintf(stderr, "script line %d (%s): %s\n", c.line, c.name.c_str(), message.c_str());
    write_outputs();
    std::fflush(nullptr);
    std::_Exit(1);
}

// Absolute paths are kept as given; any other name goes under output_dir, so "a.png" with the
// directory "out" becomes "out/a.png".
std::string Runner::output_path(const std::string& name) const {
    if (!name.empty() && name[0] == '/') return name;
    return options_.output_dir + "/" + name;
}
