// Text forms of the values the call log writes: strings quoted (\" \\ \n escaped),
// floats with nine significant digits (they read back exactly), integers in decimal.
#pragma once

#include "base/URI.h"
#include "parser/runtime/ParserTypes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace callLog {

inline void quoted(std::string& o, const char* p, uint64_t n) {
    o += '"';
    for (uint64_t k = 0; k < n; ++k) {
        const char ch = p[k];
        if (ch == '"' || ch == '\\') {
            o += '\\';
            o += ch;
        } else if (ch == '\n') {
            o += "\\n";
        } else {
            o += ch;
        }
    }
    o += '"';
}

inline void item(std::string& o, float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    o += b;
}
inline void item(std::string& o, bool v) { o += v ? "true" : "false"; }
template <typename T>
inline void item(std::string& o, T v) requires std::is_integral_v<T> {
    o += std::to_string(static_cast<std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>>(v));
}
inline void item(std::string& o, const char* v) { quoted(o, v, std::strlen(v)); }
inline void item(std::string& o, const ParserString& v) { quoted(o, v.text != nullptr ? v.text : "", v.length); }
inline void item(std::string& o, const EnumerationUnionValue& v) {
    o += std::to_string(v.memberIndex) + "." + std::to_string(v.value);
}
inline void item(std::string& o, const Orvane::URI& v) {
    quoted(o, v.getInputURIString().data(), v.getInputURIString().size());
}

// A list of values: "[a b c]".
template <typename T>
inline void items(std::string& o, const T* values, uint64_t count) {
    o += '[';
    for (uint64_t k = 0; k < count; ++k) {
        if (k != 0) {
            o += ' ';
        }
        item(o, values[k]);
    }
    o += ']';
}

}  // namespace callLog
