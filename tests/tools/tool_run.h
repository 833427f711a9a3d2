// vantor-tool run as a program from a test: its exit code, stdout and stdout as JSON.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/common/json.h"

struct ToolRun {
    int status = -1;
    std::string out;
    Json json;
};

// Run the tool in the working directory; stderr is dropped, or kept in `err` when given.
inline ToolRun tool(const std::string& arguments, std::string* err = nullptr) {
    ToolRun r;
    const std::string err_file = "tool_stderr.txt";
    const std::string command = std::string("'") + VANTOR_TOOL + "' " + arguments +
                                (err ? " 2>" + err_file : std::string(" 2>/dev/null"));
    FILE* p = popen(command.c_str(), "r");
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    Json::parse(r.out, r.json);
    if (err) {
        err->clear();
        if (FILE* f = std::fopen(err_file.c_str(), "rb")) {
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) err->append(buf, n);
            std::fclose(f);
        }
        std::remove(err_file.c_str());
    }
    return r;
}

inline double number(const Json& j, const char* path) {
    const Json* v = j.find(path);
    EXPECT_NE(v, nullptr) << path;
    return v ? v->number() : -1;
}

inline std::vector<uint8_t> read_back(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}
