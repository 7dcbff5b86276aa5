// The validateEnd bodies of the element types whose text is one value converted
// at the element's end; each generated validateEnd instantiates one of these.
#pragma once

#include "parser/collada14/EnumerationTables.h"
#include "parser/runtime/ParseError.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <cstdint>
#include <string>
#include <utility>

template <typename T>
using RangeConverter = T (*)(const char** cursor, const char* end, bool& failed);

// Converts the pending text with Convert and hands the value to Callbacks::*Data.
// A text that does not convert is reported with the element's text and delivers
// nothing; an element without text fails too unless AllowEmpty (URI values).
template <typename Callbacks, typename T, RangeConverter<T> Convert, bool (Callbacks::*Data)(T),
          bool AllowEmpty = false>
bool deliverConvertedText(SchemaParserDispatcher& parser) {
    const char* begin = parser.pendingTextBegin;
    const char* end = begin != nullptr ? parser.pendingTextEnd : nullptr;
    bool failed = begin == nullptr && !AllowEmpty;
    bool result = true;
    if (!failed) {
        const char* cursor = begin;
        T value = Convert(&cursor, end, failed);
        if (!failed) {
            result = (static_cast<Callbacks*>(parser.callbacks)->*Data)(std::move(value));
        }
    }
    if (failed) {
        const std::string text = begin != nullptr ? std::string(begin, end) : std::string();
        result = !parser.reportErrorAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED,
                                                     begin != nullptr ? text.c_str() : nullptr);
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
        const std::string text = begin != nullptr ? std::string(begin, end) : std::string();
        result = !parser.reportErrorAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED,
                                                     begin != nullptr ? text.c_str() : nullptr);
    }
    parser.releasePendingText();
    return result;
}

// The item count of the open list element: the one-word record its open check pushed.
inline uint64_t* listItemCount(SchemaParserDispatcher& parser) {
    return static_cast<uint64_t*>(parser.validationStack.top());
}

// The end of a list with a length facet, after its finisher: tests the final count
// against [minimum, maximum] (reported without text), pops the count record and
// answers false when the finisher or the report asked to stop.
inline bool endCountedList(SchemaParserDispatcher& parser, bool finished, uint64_t minimum, uint64_t maximum) {
    const uint64_t count = *listItemCount(parser);
    parser.validationStack.deallocate();
    if (!finished) {
        return false;
    }
    if (count < minimum) {
        return !parser.reportErrorAtCurrentElement(ERROR_VALIDATION_MIN_LENGTH, nullptr);
    }
    if (count > maximum) {
        return !parser.reportErrorAtCurrentElement(ERROR_VALIDATION_MAX_LENGTH, nullptr);
    }
    return true;
}

// The end of a value whose converter is not part of this parser yet: the text is
// released and nothing is delivered.
inline bool dropPendingText(SchemaParserDispatcher& parser) {
    parser.releasePendingText();
    return true;
}
