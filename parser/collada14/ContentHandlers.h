// The validateEnd bodies of the element types whose text is one value converted
// at the element's end; each generated validateEnd instantiates one of these.
#pragma once

#include "parser/collada14/EnumerationTables.h"
#include "parser/collada14/EnumerationUnions.h"
#include "parser/runtime/ParseError.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// The report of a text that did not convert: the element's whole text (none when it had none).
inline bool reportUnconvertedText(SchemaParserDispatcher& parser, const char* begin, const char* end) {
    const std::string text = begin != nullptr ? std::string(begin, end) : std::string();
    return parser.reportErrorAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, begin != nullptr ? text.c_str() : nullptr);
}

template <typename T>
using RangeConverter = T (*)(const char** cursor, const char* end, bool& failed);

// Converts the pending text with Convert and hands the value to Callbacks::*Data.
// A text that does not convert is reported with the element's text and delivers
// nothing; an element without text fails too unless AllowEmpty (URI values). While
// validating, `check` (when given) tests the converted value; a failure is reported with
// the text's first 20 characters and the value still delivered unless that report stops.
template <typename Callbacks, typename T, RangeConverter<T> Convert, bool (Callbacks::*Data)(T),
          bool AllowEmpty = false>
bool deliverConvertedText(SchemaParserDispatcher& parser, ParseErrorType (*check)(T) = nullptr) {
    const char* begin = parser.pendingTextBegin;
    const char* end = begin != nullptr ? parser.pendingTextEnd : nullptr;
    bool failed = begin == nullptr && !AllowEmpty;
    bool result = true;
    if (!failed) {
        const char* cursor = begin;
        T value = Convert(&cursor, end, failed);
        const ParseErrorType checked = !failed && check != nullptr && parser.validate ? check(value)
                                                                                       : SIMPLE_TYPE_VALIDATION_OK;
        if (checked != SIMPLE_TYPE_VALIDATION_OK && parser.reportExcerptAtCurrentElement(checked, begin, end)) {
            parser.releasePendingText();
            return false;
        }
        if (!failed) {
            result = (static_cast<Callbacks*>(parser.callbacks)->*Data)(std::move(value));
        }
    }
    if (failed) {
        result = !reportUnconvertedText(parser, begin, end);
    }
    parser.releasePendingText();
    return result;
}

using SimpleTypeCheck = ParseErrorType (*)(const char* text, uint64_t length);

// Hands the pending text as it stands (null and 0 when there is none) to Callbacks::*Data.
// While validating, `check` (when given) runs first over the whole text; a failure is
// reported with the text's first 20 characters and the text is still delivered.
template <typename Callbacks, bool (Callbacks::*Data)(const char*, uint64_t)>
bool deliverPendingText(SchemaParserDispatcher& parser, SimpleTypeCheck check) {
    const char* begin = parser.pendingTextBegin;
    const uint64_t length = begin != nullptr ? static_cast<uint64_t>(parser.pendingTextEnd - begin) : 0;
    if (check != nullptr && parser.validate) {
        const ParseErrorType result = check(begin != nullptr ? begin : "", length);
        if (result != SIMPLE_TYPE_VALIDATION_OK &&
            parser.reportExcerptAtCurrentElement(result, begin, begin != nullptr ? parser.pendingTextEnd : nullptr)) {
            parser.releasePendingText();
            return false;
        }
    }
    const bool result = (static_cast<Callbacks*>(parser.callbacks)->*Data)(begin, length);
    parser.releasePendingText();
    return result;
}

// Looks the first token of the pending text up in an enumeration table and hands the
// value to Callbacks::*Data; a text that is no literal is reported with the element's text.
template <typename Callbacks, bool (Callbacks::*Data)(uint32_t)>
bool deliverEnumerationText(SchemaParserDispatcher& parser, const EnumHashEntry* table, uint32_t rows) {
    const char* begin = parser.pendingTextBegin;
    const char* end = begin != nullptr ? parser.pendingTextEnd : nullptr;
    const uint32_t value = lookupEnumHash(table, rows, firstTokenHash(begin, end));
    bool result;
    if (value != rows) {
        result = (static_cast<Callbacks*>(parser.callbacks)->*Data)(value);
    } else {
        result = !reportUnconvertedText(parser, begin, end);
    }
    parser.releasePendingText();
    return result;
}

using UnionConverter = EnumerationUnionValue (*)(const char* text, std::size_t length, bool& failed);

// Converts the pending text with a union converter and hands the member index and value
// to Callbacks::*Data; a text that no member holds is reported with the element's text.
template <typename Callbacks, UnionConverter Convert, bool (Callbacks::*Data)(EnumerationUnionValue)>
bool deliverEnumerationUnionText(SchemaParserDispatcher& parser) {
    const char* begin = parser.pendingTextBegin;
    const char* end = begin != nullptr ? parser.pendingTextEnd : nullptr;
    bool failed = false;
    const EnumerationUnionValue value = Convert(begin, static_cast<std::size_t>(end - begin), failed);
    const bool result = failed ? !reportUnconvertedText(parser, begin, end)
                               : (static_cast<Callbacks*>(parser.callbacks)->*Data)(value);
    parser.releasePendingText();
    return result;
}

