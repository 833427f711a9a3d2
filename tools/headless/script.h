// The runner's script: one command a line, '#' starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptCommand {
    int line = 0;
    std::string name;              // "wait", "click", "until", ...
    std::vector<std::string> args; // the words after the name
    std::string rest;              // the text after the name, as written (for "type")
};

// Parse a script. On a malformed line returns false with a message naming it.
bool parse_script(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

// An expression "FIELD OP VALUE".
struct Expression {
    std::string field;
    std::string op; // == != < <= > >=
    std::string value;
};

bool parse_expression(const std::vector<std::string>& words, Expression& out);

// A number read from the game state: "{FIELD}", "{FIELD*SCALE}", "{FIELD+OFFSET}" or
// "{FIELD*SCALE+OFFSET}" (OFFSET may be negative), e.g. "{puzzle_tiles.4.column*128+160}" for the
// screen column of a puzzle tile. SCALE and OFFSET are whole numbers.
struct FieldNumber {
    std::string field;
    int64_t scale = 1, offset = 0;
};

bool parse_field_number(const std::string& word, FieldNumber& out);
