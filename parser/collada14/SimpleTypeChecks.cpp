// Pattern checks of the 1.4 simple string types. Each expression is compiled once, on
// first use; \z anchors at the very end, so a trailing line feed is not accepted.
#include "parser/collada14/Collada14SchemaParser.h"

#include "base/RegexHolder.h"

#include <string_view>

namespace {

ParseErrorType matchWhole(const Orvane::RegexHolder& holder, const char* text, uint64_t length) {
    if (text == nullptr || length == 0) {
        return ERROR_VALIDATION_PATTERN;
    }
    return holder.matches(std::string_view(text, length)) ? SIMPLE_TYPE_VALIDATION_OK : ERROR_VALIDATION_PATTERN;
}

}  // namespace

ParseErrorType Collada14SchemaParser::checkSimpleType_NCName(const char* text, uint64_t length) {
    static const Orvane::RegexHolder holder("^([A-Z]|[_]|[a-z])([A-Z]|[_]|[a-z]|[-]|[.]|[0-9])*\\z");
    return matchWhole(holder, text, length);
}

ParseErrorType Collada14SchemaParser::checkSimpleType_NMTOKEN(const char* text, uint64_t length) {
    static const Orvane::RegexHolder holder("^([A-Z]|[_]|[a-z]|[:]|[-]|[.]|[0-9])+\\z");
    return matchWhole(holder, text, length);
}

ParseErrorType Collada14SchemaParser::checkSimpleType_Name(const char* text, uint64_t length) {
    static const Orvane::RegexHolder holder("^([A-Z]|[_]|[a-z]|[:])([A-Z]|[_]|[a-z]|[:]|[-]|[.]|[0-9])*\\z");
    return matchWhole(holder, text, length);
}

ParseErrorType Collada14SchemaParser::checkSimpleType_uriFragment(const char* text, uint64_t length) {
    static const Orvane::RegexHolder holder("^(#(.*))\\z");
    return matchWhole(holder, text, length);
}
