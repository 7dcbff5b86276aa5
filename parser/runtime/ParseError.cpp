/*
 * Turns a parse error record into one line of readable text. The record owns its additional text
 * but only borrows the element and attribute names, so those must outlive it. getFullErrorMessage
 * gets the type's name from parseErrorTypeName, whose table must keep the order of ParseErrorType,
 * and then adds the parts that are present in a fixed order.
 */
#include "parser/runtime/ParseError.h"

#include <utility>

namespace {

// Each name carries the blank that separates it from the next part of a message.
constexpr const char* TYPE_NAMES[PARSE_ERROR_TYPE_COUNT] = {
    "ERROR_COULD_NOT_OPEN_FILE ",
    "ERROR_XML_PARSER_ERROR ",
    "ERROR_UNKNOWN_ELEMENT ",
    "ERROR_TEXTDATA_PARSING_FAILED ",
    "ERROR_UNKNOWN_ATTRIBUTE ",
    "ERROR_ATTRIBUTE_PARSING_FAILED ",
    "ERROR_REQUIRED_ATTRIBUTE_MISSING ",
    "ERROR_VALIDATION_MAX_OCCURS_EXCEEDED ",
    "ERROR_VALIDATION_MIN_OCCURS_UNMATCHED ",
    "ERROR_VALIDATION_SEQUENCE_PREVIOUS_SIBLING_NOT_PRESENT ",
    "ERROR_VALIDATION_SEQUENCE_NEXT_SIBLING_ALREADY_PRESENT ",
    "ERROR_VALIDATION_CHOICE_SIBLING_ALREADY_PRESENT ",
    "ERROR_VALIDATION_CHOICE_NO_CHILD_PRESENT ",
    "ERROR_VALIDATION_UNEXPECTED_ELEMENT ",
    "ERROR_VALIDATION_UNEXPECTED_CLOSING_TAG ",
    "ERROR_VALIDATION_MIN_INCLUSIVE ",
    "ERROR_VALIDATION_MAX_INCLUSIVE ",
    "ERROR_VALIDATION_MIN_EXCLUSIVE ",
    "ERROR_VALIDATION_MAX_EXCLUSIVE ",
    "ERROR_VALIDATION_LENGTH ",
    "ERROR_VALIDATION_MIN_LENGTH ",
    "ERROR_VALIDATION_MAX_LENGTH ",
    "ERROR_VALIDATION_PATTERN ",
    "SIMPLE_TYPE_VALIDATION_OK ",
};

} // namespace

const char* parseErrorTypeName(int32_t type) {
    // Both bounds are tested because the type is a plain signed number: -1 and 24 give null, 23
    // gives the last name.
    if (type < 0 || type >= PARSE_ERROR_TYPE_COUNT) {
        return nullptr;
    }
    return TYPE_NAMES[type];
}

ParseErrorRecord::ParseErrorRecord(int32_t severity_, int32_t type_, const char* elementName_,
                                   const char* attributeName_, uint64_t line_, uint64_t column_,
                                   std::string additionalText_)
    : severity(severity_), type(type_), elementName(elementName_), attributeName(attributeName_), line(line_),
      column(column_), additionalText(std::move(additionalText_)) {}

ParseErrorRecord::~ParseErrorRecord() = default;

std::string ParseErrorRecord::getFullErrorMessage() const {
    std::string message = severity == 1 ? "Critical error: " : "Error: ";
    // A type outside the table adds nothing, since appending a null pointer to the string would be
    // undefined.
    if (const char* name = parseErrorTypeName(type)) {
        message += name;
    }
    if (elementName != nullptr) {
        message += "Element: ";
        message += elementName;
        message += ", ";
    }
    if (attributeName != nullptr) {
        message += "Attribute: ";
        message += attributeName;
        message += ", ";
    }
    if (line != 0) {
        message += "Line: ";
        message += std::to_string(line);
        message += ", ";
    }
    if (column != 0) {
        message += "Column: ";
        message += std::to_string(column);
        message += ", ";
    }
    message += "Additional: ";
    message += additionalText;
    return message;
}

ParserErrorHandler::~ParserErrorHandler() = default;
