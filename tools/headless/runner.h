// Runs a script against the game while the game runs: the headless machine calls the runner
// whenever the game looks for input, and the runner carries out commands until one of them needs
// the game to run on (a wait, an until, the end of a click).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/common/json.h"
#include "tools/headless/missing_asset_log.h"
#include "tools/headless/monkey.h"
#include "tools/headless/pass_timer.h"
#include "tools/headless/script.h"

struct Game;

struct RunnerOptions {
    std::string output_dir; // screenshots and dumps are written relative to this
    uint64_t max_passes = 1000000;
    std::string capture_path;        // where everything mixed goes; empty for none
    std::string missing_assets_path; // where the assets not found are listed; empty for none
    std::string pass_times_path;     // where each pass's time is written; empty for none
    uint64_t monkey_passes = 0;      // after the script, a monkey plays this many passes
    uint32_t monkey_seed = 1;
};

class Runner {
public:
    Runner(Game& game, std::vector<ScriptCommand> script, RunnerOptions options);

    // Install the runner as the machine's input driver.
    void attach();
    // The program returned: carry out what is left of the script against its final state.
    void finish(int exit_code);
    // The monkey's run found a fault the process survived (the memory grew).
    bool failed() const { return failed_; }

private:
    enum class Block {
        none,
        passes,
        until,
        program_end,
        dialog_closed,
    };

    void pump(int point);
    void run_commands();
    bool blocked();
    bool window_inactive() const;
    void execute(const ScriptCommand& c);
    bool evaluate(const ScriptCommand& c, size_t first_word, std::string& got);
    [[noreturn]] void fail(const ScriptCommand& c, const std::string& message);
    std::string output_path(const std::string& name) const;
    Json state() const;
    void queue_expansion(std::vector<ScriptCommand> commands);
    // What the run leaves behind however it ends: the captured sound, the missing assets.
    void write_outputs();
    void report_monkey();

    Game& game_;
    std::vector<ScriptCommand> script_;
    RunnerOptions options_;
    std::unique_ptr<MissingAssetLog> missing_assets_;
    std::unique_ptr<Monkey> monkey_;
    std::unique_ptr<PassTimer> pass_timer_;
    bool failed_ = false;
    size_t next_ = 0;
    std::vector<ScriptCommand> pending_; // commands a click expands to, run before script_[next_]

    Block block_ = Block::none;
    ScriptCommand blocking_copy_; // the command that set the block, for messages
    uint64_t target_passes_ = 0;
    uint64_t until_limit_ = 0;
    bool program_ended_ = false;
    bool closed_ = false;
    bool in_dialog_ = false;    // the game is showing a modal dialog now
    bool loop_running_ = false; // the game asked for input from its main loop at least once
    int exit_code_ = 0;
};
