// Reading an edited JSON file field by field, for the writers that make game files from JSON.
// Each accessor returns a usable value (0, an empty list) when a field is missing or of the wrong
// kind and keeps the first such problem, with the field's path, as the error: a reader runs to its
// end and its caller checks once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/json.h"

class JsonFields {
public:
    // Member `name` of object `o` (described as `where` in messages).
    const Json& member(const Json& o, const std::string& name, const std::string& where);
    const std::vector<Json>& items(const Json& v, const std::string& where);
    // A finite number no larger than `limit` either way.
    double number(const Json& v, const std::string& where, double limit = 3.4e38);
    // A whole number lo..hi.
    int64_t whole(const Json& v, const std::string& where, int64_t lo, int64_t hi);
    // Rows of at least n numbers; extra values in a row are ignored.
    std::vector<std::vector<float>> rows(const Json& v, const std::string& where, size_t n);

    // Keep `message` unless an earlier problem was found.
    void fail(const std::string& message);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
};
