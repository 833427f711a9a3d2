// A text table file: every line number the game asks for, with both line limits, and every line
// as the data tool lists them (each the text the game finds for its number, when it is the first).
#include <climits>

#include "resources/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char16_t> units = table_units(std::span(data, size));
    for (int n : {0, 1, 5, 12, 9999, -1}) {
        for (size_t limit : {k_table_line_limit, k_tool_table_line_limit, size_t{7}}) {
            const auto text = find_table_line(units, n, limit);
            if (text && (text->empty() || text->back() != u'\r')) __builtin_trap();
        }
    }
    const auto lines = table_lines(units);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& [number, text] = lines[i];
        if (text.empty() || text.back() != u'\r') __builtin_trap();
        // The first lines, found again by number (the first of a number wins).
        if (i >= 8 || number < INT_MIN || number > INT_MAX) continue;
        bool first = true;
        for (size_t k = 0; k < i; ++k) first = first && lines[k].first != number;
        if (first && find_table_line(units, static_cast<int>(number)) != text) __builtin_trap();
    }
    return 0;
}
