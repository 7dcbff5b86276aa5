// Parse errors of the SAX and schema layer: the error types, the record handed to
// the error handler and the handler interface.
#pragma once

#include <cstdint>
#include <string>

// The error types; the numbers are fixed because generated code passes them as literals.
enum ParseErrorType : int32_t {
    ERROR_COULD_NOT_OPEN_FILE = 0,
    ERROR_XML_PARSER_ERROR = 1,
    ERROR_UNKNOWN_ELEMENT = 2,
    ERROR_TEXTDATA_PARSING_FAILED = 3,
    ERROR_UNKNOWN_ATTRIBUTE = 4,
    ERROR_ATTRIBUTE_PARSING_FAILED = 5,
    ERROR_REQUIRED_ATTRIBUTE_MISSING = 6,
    ERROR_VALIDATION_MAX_OCCURS_EXCEEDED = 7,
    ERROR_VALIDATION_MIN_OCCURS_UNMATCHED = 8,
    ERROR_VALIDATION_SEQUENCE_PREVIOUS_SIBLING_NOT_PRESENT = 9,
    ERROR_VALIDATION_SEQUENCE_NEXT_SIBLING_ALREADY_PRESENT = 10,
    ERROR_VALIDATION_CHOICE_SIBLING_ALREADY_PRESENT = 11,
    ERROR_VALIDATION_CHOICE_NO_CHILD_PRESENT = 12,
    ERROR_VALIDATION_UNEXPECTED_ELEMENT = 13,
    ERROR_VALIDATION_UNEXPECTED_CLOSING_TAG = 14,
    ERROR_VALIDATION_MIN_INCLUSIVE = 15,
    ERROR_VALIDATION_MAX_INCLUSIVE = 16,
    ERROR_VALIDATION_MIN_EXCLUSIVE = 17,
    ERROR_VALIDATION_MAX_EXCLUSIVE = 18,
    ERROR_VALIDATION_LENGTH = 19,
    ERROR_VALIDATION_MIN_LENGTH = 20,
    ERROR_VALIDATION_MAX_LENGTH = 21,
    ERROR_VALIDATION_PATTERN = 22,
    // Not an error: the answer of a value or list check that passed.
    SIMPLE_TYPE_VALIDATION_OK = 23,
};

// Number of entries of the type-name table.
inline constexpr int32_t PARSE_ERROR_TYPE_COUNT = 24;

// The stored name of a type, trailing blank included ("ERROR_XML_PARSER_ERROR "); null outside 0..23.
const char* parseErrorTypeName(int32_t type);

// One problem found while a document is read. Built on the reporter's stack and
// valid only during the handler call.
class ParseErrorRecord {
public:
    ParseErrorRecord(int32_t severity, int32_t type, const char* elementName, const char* attributeName,
                     uint64_t line, uint64_t column, std::string additionalText);
    virtual ~ParseErrorRecord();

    // The one-line message: "Error: " or "Critical error: ", type name, element,
    // attribute, line, column (each when present) and always "Additional: " + text.
    std::string getFullErrorMessage() const;

    // 0 error, 1 critical.
    int32_t severity;
    // A ParseErrorType value.
    int32_t type;
    // Not owned (a name of the parser's name map) or null.
    const char* elementName;
    // Not owned or null.
    const char* attributeName;
    // 0 when no position is known.
    uint64_t line;
    // 0 when no position is known.
    uint64_t column;
    // File name, libxml2's message, the offending text...
    std::string additionalText;
};

// Receives every record of a parse; the document loader implements it.
class ParserErrorHandler {
public:
    virtual ~ParserErrorHandler();
    // True asks the parse to stop. The record must not be kept.
    virtual bool handleError(const ParseErrorRecord& record) = 0;
};
