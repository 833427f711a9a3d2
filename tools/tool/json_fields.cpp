/*
 * Reads fields from a parsed Json without stopping at a bad one. Each accessor checks the value's
 * kind and range and returns it when it passes. Otherwise it records a message through fail and
 * returns a fallback: a static null Json, a static empty list, 0, or lo. fail keeps only the first
 * message.
 */
#include "tools/tool/json_fields.h"

#include <cmath>

namespace {

const Json k_null;
const std::vector<Json> k_none;

} // namespace

const Json& JsonFields::member(const Json& o, const std::string& name, const std::string& where) {
    // A value that is not an object is treated like an object missing the member.
    const Json* v = o.type() == Json::Type::object ? o.find(name) : nullptr;
    if (v) return *v;
    fail(where + ": no \"" + name + "\"");
    return k_null;
}

const std::vector<Json>& JsonFields::items(const Json& v, const std::string& where) {
    if (v.type() == Json::Type::array) return v.items();
    fail(where + " is not an array");
    return k_none;
}

double JsonFields::number(const Json& v, const std::string& where, double limit) {
    if (v.type() == Json::Type::number && std::isfinite(v.number()) &&
        std::fabs(v.number()) <= limit)
        return v.number();
    // The bound is named only when it is below 1e30, that is, when the caller gave a limit instead
    // of the near-float-maximum default.
    fail(where + " must be a number" +
         (limit < 1e30 ? " of at most " + std::to_string(static_cast<int64_t>(limit)) : ""));
    return 0;
}

int64_t JsonFields::whole(const Json& v, const std::string& where, int64_t lo, int64_t hi) {
    // A non-number becomes NaN, which fails every comparison below. 3.0 passes; 2.5 fails the
    // floor test.
    const double d = v.type() == Json::Type::number ? v.number() : NAN;
    if (d >= static_cast<double>(lo) && d <= static_cast<double>(hi) && d == std::floor(d))
        return static_cast<int64_t>(d);
    fail(where + " must be a whole number " + std::to_string(lo) + ".." + std::to_string(hi));
    // Returning lo keeps the result inside the range even on failure.
    return lo;
}

std::vector<std::vector<float>> JsonFields::rows(const Json& v, const std::string& where,
                                                 size_t n) {
    std::vector<std::vector<float>> out;
    const auto& list = items(v, where);
    // Reading stops once any problem has been recorded, here or earlier; the rows read before it
    // are returned.
    for (size_t i = 0; i < list.size() && ok(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const auto& row = items(list[i], at);
        // A short row ends the loop, so the result holds only the rows before it.
        if (row.size() < n) {
            fail(at + " has fewer than " + std::to_string(n) + " numbers");
            break;
        }
        std::vector<float> r;
        for (size_t k = 0; k < n; ++k)
            r.push_back(static_cast<float>(number(row[k], at + "[" + std::to_string(k) + "]")));
        out.push_back(r);
    }
    return out;
}

void JsonFields::fail(const std::string& message) {
    if (error_.empty()) error_ = message;
}
