// table: text tables as the game finds their lines; the whole table as JSON or as UTF-8 text
// ("N text" a line), and such a text made into a table.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "platform/files.h"
#include "resources/spoken_lines.h"
#include "resources/text_table.h"
#include "tools/tool/commands.h"
#include "tools/tool/resource_output.h"

namespace {

// Usage for the three forms. The dispatcher picks the table-making form whenever "--to" appears
// anywhere on the command line.
constexpr const char* k_usage =
    "table FILE N                  line N as the game finds it (its text ends with CR)\n"
    "       vantor-tool table FILE [--text OUT.txt]   every line (texts without their CR); "
    "--text:\n"
    "                                                 as UTF-8, one \"N text\" a line\n"
    "       vantor-tool table IN.txt --to data/TABLE.txt  UTF-8 \"N text\" lines into a table";

// The whole table.
int list(std::vector<std::string> args) {
    // Lines come in file order. Each text loses its trailing CR before going into the JSON, the
    // length, and the optional --text file, whose "N text" lines make reads back.
    bool ok = true;
    const auto text_out = take_option(args, "--text", ok);
    if (!ok || args.size() != 1) return usage(k_usage);
    std::vector<char16_t> units;
    if (!read_text_table(args[0], units)) return fail(args[0] + " not found");
    const auto lines = table_lines(units);
    std::set<long long> seen;
    Json list = Json::array();
    std::string text;
    size_t shadowed = 0;
    for (const auto& [number, line] : lines) {
        std::u16string body = line;
        if (!body.empty() && body.back() == u'\r') body.pop_back();
        Json o = Json::object();
        o["line"] = static_cast<int64_t>(number);
        o["text"] = utf16_to_utf8(body);
        o["length"] = static_cast<uint64_t>(body.size());
        // Only the first line of each number stays unmarked. count still includes the shadowed
        // lines.
        if (!seen.insert(number).second) {
            o["shadowed"] = true; // an earlier line of the number wins
            ++shadowed;
        }
        list.push(o);
        text += std::to_string(number) + " " + utf16_to_utf8(body) + "\n";
    }
    if (text_out &&
        !write_bytes(*text_out, std::span<const uint8_t>(
                                    reinterpret_cast<const uint8_t*>(text.data()), text.size())))
        return fail("cannot write " + *text_out);
    if (shadowed)
        std::fprintf(stderr,
                     "vantor-tool: %s: %zu lines repeat an earlier number; the game never shows "
                     "them\n",
                     args[0].c_str(), shadowed);
    Json j = Json::object();
    j["count"] = static_cast<uint64_t>(lines.size());
    j["lines"] = list;
    print_json(j);
    return 0;
}

// Is the text valid UTF-8 (what the UTF-16 conversion keeps unchanged)?
bool valid_utf8(const std::string& s) {
    return utf16_to_utf8(utf8_to_utf16(s)) == s;
}

// Stores the message and returns false, so a caller can refuse in a single return statement.
bool refuse(std::string& error, const std::string& message) {
    error = message;
    return false;
}

// One "N text" line of the text form, refused where the game would not show it as written.
// How much of a line the game reads and shows: tool names are read in shorter lines and cut to
// their record's 63 units; every other table feeds subtitles and captions.
struct TableLimits {
    size_t line;  // code units read as one line, number and line end included
    size_t shown; // code units of text shown
    const char* shown_as;
};

// The file name is lowercased, so "data/Tools.txt" and "TOOLS_2.TXT" both take the tool-name
// limits; any other name takes the subtitle limits.
TableLimits limits_for(const std::string& table) {
    std::string name = std::filesystem::path(table).filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.rfind("tools", 0) == 0)
        return {k_tool_table_line_limit, k_tool_name_units - 1, "a tool name"};
    return {k_table_line_limit, k_subtitle_units - 3, "a subtitle or caption"};
}

// line must not be empty, which make ensures by skipping blank lines. The form is an optional '-',
// at least one digit, then either the end or one blank. "12 hello" gives 12 and "hello", "12
// hello" keeps " hello" as the text, "12" alone gives an empty text, and "12x" is refused.
bool parse_line(const std::string& line, size_t line_limit, int& number, std::u16string& units,
                std::string& error) {
    if (!valid_utf8(line)) return refuse(error, "not valid UTF-8");
    size_t i = line[0] == '-' ? 1 : 0;
    const size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits || !parse_int(line.substr(0, i), number))
        return refuse(error, "does not start with a line number (\"N text\")");
    if (i < line.size() && line[i] != ' ')
        return refuse(error, "the number must be followed by one blank and the text");
    const std::string body = i < line.size() ? line.substr(i + 1) : "";
    if (body.find('\r') != std::string::npos)
        return refuse(error, "the text holds a line break (CR); the game would end the line there");
    units = utf8_to_utf16(body);
    // The number is counted as to_string prints it, plus 3, so "12 hello" uses 5 + 2 + 3 = 10
    // units of the limit. Leading zeros, as in "007", are not counted.
    if (units.size() + std::to_string(number).size() + 3 > line_limit)
        return refuse(error, std::to_string(units.size()) +
                                 " code units; the game reads a line of this table in at most " +
                                 std::to_string(line_limit) + " (number and line end included)");
    return true;
}

// The input is split at LF, and one trailing CR is removed from each piece. Blank and
// whitespace-only lines are skipped but still counted, so the reported line numbers match the
// input file.
int make(std::vector<std::string> args) {
    bool ok = true;
    const auto to = take_option(args, "--to", ok);
    if (!ok || !to || args.size() != 1) return usage(k_usage);
    const std::string& in = args[0];
    std::vector<uint8_t> file;
    if (!file_read_all(in, k_table_file_max, file)) return fail("cannot read " + in);
    std::string all(file.begin(), file.end());
    if (all.rfind("\xEF\xBB\xBF", 0) == 0) all.erase(0, 3); // a UTF-8 byte-order mark
    std::vector<std::pair<int, std::u16string>> lines;
    std::map<int, size_t> line_of;
    size_t start = 0, row = 0;
    const TableLimits limits = limits_for(*to);
    size_t long_texts = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        ++row;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue; // blank lines
        const std::string where = in + " line " + std::to_string(row) + ": ";
        int number = 0;
        std::u16string units;
        std::string error;
        if (!parse_line(line, limits.line, number, units, error)) return fail(where + error);
        if (units.size() > limits.shown) ++long_texts;
        // Keeps the first row seen for each number, so the error can point back to it.
        const auto [it, fresh] = line_of.emplace(number, row);
        if (!fresh)
            return fail(where + "line number " + std::to_string(number) +
                        " was given already on line " + std::to_string(it->second) +
                        "; the game would show only the first");
        lines.emplace_back(number, units);
    }
    const std::vector<uint8_t> table = encode_text_table(lines);
    if (table.size() > k_table_file_max)
        return fail(*to + " would exceed the 16 MiB the game reads");
    // Every line is read back by the game's own reader as written, in one pass.
    const auto back = table_lines(table_units(table), limits.line);
    for (size_t k = 0; k < lines.size(); ++k)
        if (k >= back.size() || back[k].first != lines[k].first ||
            back[k].second != lines[k].second + u'\r')
            return fail(*to + ": the game would not read line " + std::to_string(lines[k].first) +
                        " as written");
    // Long texts only draw a warning and are still written.
    if (long_texts)
        std::fprintf(stderr,
                     "vantor-tool: %s: %zu texts are longer than the %zu code units %s shows; "
                     "they will be cut there\n",
                     in.c_str(), long_texts, limits.shown, limits.shown_as);
    if (!write_new_file(*to, table)) return fail("cannot write " + *to);
    Json j = Json::object();
    j["written"] = *to;
    j["count"] = static_cast<uint64_t>(lines.size());
    j["size"] = static_cast<uint64_t>(table.size());
    print_json(j);
    return 0;
}

} // namespace

// "--help" alone prints usage, and "--to" anywhere makes a table. Exactly FILE plus an integer N
// looks up one line; everything else goes to list, which rejects a wrong argument count. The
// looked-up text keeps its CR, and length counts it.
int run_table_command(const std::vector<std::string>& args) {
    if (wants_help(args)) return usage(k_usage);
    if (std::find(args.begin(), args.end(), "--to") != args.end()) return make(args);
    int n = 0;
    if (args.size() != 2 || !parse_int(args[1], n)) return list(args);
    std::vector<char16_t> units;
    if (!read_text_table(args[0], units)) return fail(args[0] + " not found");
    const auto text = find_table_line(units, n);
    if (!text) return fail("no line " + args[1] + " in " + args[0]);
    Json j = Json::object();
    j["line"] = n;
    j["text"] = utf16_to_utf8(*text);
    j["length"] = static_cast<uint64_t>(text->size());
    print_json(j);
    return 0;
}
