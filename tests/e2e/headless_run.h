// Running vantor-headless from a test: one script in one game folder, as a separate process (as a
// player starts the programs one after another), with what it printed and its exit code.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

struct RunResult {
    int exit_code = -1;
    std::string output;
};

// A script of tests/e2e, or one given by absolute path; none for a monkey run.
inline RunResult run_headless(const std::filesystem::path& dir, const std::string& script,
                              const std::string& options = "") {
    const std::string path = script.empty() || script.starts_with("/")
                                 ? script
                                 : std::string(VANTOR_SOURCE_DIR) + "/tests/e2e/" + script;
    const std::string command = std::string(VANTOR_BINARY_DIR) + "/vantor-headless --data '" +
                                dir.string() + "' " + options +
                                (path.empty() ? "" : " '" + path + "'") + " 2>&1";
    RunResult r;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    FILE* p = popen(command.c_str(), "r");
    if (p) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
        const int status = pclose(p);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::current_path(previous);
    return r;
}

// One script joined from pieces of tests/e2e, one after another, written into `dir` as
// NAME.script; its path. A step that several runs share is so written once.
inline std::string joined_script(const std::filesystem::path& dir, const std::string& name,
                                 std::initializer_list<const char*> pieces) {
    const std::filesystem::path script = dir / (name + ".script");
    std::ofstream out(script);
    for (const char* piece : pieces) {
        std::ifstream in(std::filesystem::path(VANTOR_SOURCE_DIR) / "tests/e2e" / piece);
        out << "# --- " << piece << "\n";
        if (in)
            out << in.rdbuf() << "\n";
        else
            out << "no such piece: " << piece << "\n"; // the runner rejects the script
    }
    return script.string();
}
