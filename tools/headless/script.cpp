/*
 * Turns script text into ScriptCommand records one line at a time. For each line it drops a
 * trailing carriage return and everything from '#', splits the rest into words (a double-quoted
 * word may hold blanks), and checks the command name and word count against k_commands. For
 * "until" and "expect" it also checks the expression with parse_expression. Parsing stops at the
 * first bad line, with an error naming its line number. parse_field_number is separate: it reads a
 * single "{FIELD*SCALE+OFFSET}" word.
 */
#include "tools/headless/script.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

namespace {

// Command name -> the number of words it takes (-1: any).
struct Arity {
    // Inclusive bounds on the number of words after the name; "type" allows 1 to 1000.
    int min, max;
};

const std::pair<const char*, Arity> k_commands[] = {
    {"wait", {1, 1}},   {"move", {2, 2}},          {"click", {2, 2}},  {"rclick", {2, 2}},
    {"press", {1, 1}},  {"release", {1, 1}},       {"key", {1, 1}},    {"type", {1, 1000}},
    {"window", {1, 1}}, {"lose-surfaces", {0, 0}}, {"dialog", {1, 3}}, {"until", {3, 5}},
    {"expect", {3, 3}}, {"screenshot", {1, 1}},    {"dump", {1, 1}},   {"quit", {0, 0}},
    {"kill", {0, 0}},
};

// Words separated by blanks; a word in double quotes may hold blanks (a text to compare with).
std::vector<std::string> split_words(const std::string& body) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < body.size()) {
        if (body[i] == ' ' || body[i] == '\t') {
            ++i;
            continue;
        }
        size_t end;
        // An opening quote with no closing quote is not treated as a quote: it stays in a plain
        // word, so `"abc` becomes the word `"abc`. A pair of empty quotes gives an empty word.
        if (body[i] == '"' && (end = body.find('"', i + 1)) != std::string::npos) {
            words.push_back(body.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        end = body.find_first_of(" \t", i);
        if (end == std::string::npos) end = body.size();
        words.push_back(body.substr(i, end - i));
        i = end;
    }
    return words;
}

} // namespace

bool parse_expression(const std::vector<std::string>& words, Expression& out) {
    static const std::set<std::string> ops = {"==", "!=", "<", "<=", ">", ">="};
    // Only the first three words are read; for "until", the extra "max N" words are left to the
    // caller.
    if (words.size() < 3 || !ops.count(words[1])) return false;
    out = {words[0], words[1], words[2]};
    return true;
}

bool parse_script(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string body = raw;
        // The comment is cut before the words are split, so a '#' inside double quotes also ends
        // the line.
        if (const size_t hash = body.find('#'); hash != std::string::npos) body.resize(hash);
        std::vector<std::string> words = split_words(body);
        if (words.empty()) continue;
        ScriptCommand c;
        c.line = line;
        c.name = words[0];
        c.args.assign(words.begin() + 1, words.end());
        // rest is the text after the name, trimmed of blanks at both ends and with quotes kept;
        // for `type  "a b"`, args holds `a b` while rest is `"a b"`.
        const size_t name_at = body.find(c.name);
        c.rest = body.substr(name_at + c.name.size());
        if (const size_t first = c.rest.find_first_not_of(" \t"); first != std::string::npos)
            c.rest = c.rest.substr(first);
        else
            c.rest.clear();
        while (!c.rest.empty() && (c.rest.back() == ' ' || c.rest.back() == '\t'))
            c.rest.pop_back();

        const Arity* arity = nullptr;
        // Linear scan; an unknown name leaves arity null and is reported below as an unreadable
        // line.
        for (const auto& [name, a] : k_commands)
            if (c.name == name) arity = &a;
        const int n = static_cast<int>(c.args.size());
        if (!arity || n < arity->min || n > arity->max) {
            error = "line " + std::to_string(line) + ": cannot read \"" + raw + "\"";
            return false;
        }
        if (c.name == "until" || c.name == "expect") {
            Expression e;
            // "until" takes exactly 3 words or 5 words, where 5 means `FIELD OP VALUE max N`, e.g.
            // `until score >= 10 max 500`; 4 words are refused. "expect" is held to 3 words by its
            // arity.
            const bool has_max = c.name == "until" && n == 5;
            if (!parse_expression(c.args, e) || (c.name == "until" && n != 3 && !has_max) ||
                (has_max && c.args[3] != "max")) {
                error = "line " + std::to_string(line) + ": cannot read the expression";
                return false;
            }
        }
        out.push_back(std::move(c));
    }
    return true;
}

bool parse_field_number(const std::string& word, FieldNumber& out) {
    if (word.size() < 3 || word.front() != '{' || word.back() != '}') return false;
    const std::string body = word.substr(1, word.size() - 2);
    const size_t star = body.find('*');
    // The sign is searched only after the '*', so a '-' in the field name is allowed when a scale
    // follows. For "{puzzle_tiles.4.column*128+160}", the field runs up to the '*', the scale is
    // "128" and the offset text is "+160".
    const size_t sign = body.find_first_of("+-", star == std::string::npos ? 0 : star);
    const size_t field_end = std::min(star, sign);
    FieldNumber f;
    f.field = body.substr(0, field_end);
    if (f.field.empty() || f.field.find_first_of("{} ") != std::string::npos) return false;
    auto whole = [](const std::string& text, int64_t& v) {
        if (text.empty()) return false;
        auto [p, ec] =
            std::from_chars(text.data() + (text[0] == '+'), text.data() + text.size(), v);
        // The whole text must be consumed, so "12x" is refused.
        return ec == std::errc() && p == text.data() + text.size();
    };
    if (star != std::string::npos &&
        !whole(
            body.substr(star + 1, sign == std::string::npos ? std::string::npos : sign - star - 1),
            f.scale))
        return false;
    if (sign != std::string::npos && !whole(body.substr(sign), f.offset)) return false;
    // out is written only on success.
    out = f;
    return true;
}
