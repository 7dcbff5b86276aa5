#include "loader/LoaderErrors.h"

namespace Morrask {

bool SaxParserErrorHandler::handleError(const ParseErrorRecord& record) {
    if (mClient == nullptr) {
        return false;
    }
    const SaxParserError error(record);
    return mClient->handleError(&error);
}

namespace {

const char* loaderErrorTypeName(LoaderErrorType type) {
    switch (type) {
    case ERROR_UNRESOLVED_REFERENCE:
        return "ERROR_UNRESOLVED_REFERENCE";
    case ERROR_UNRESOLVED_FORMULA:
        return "ERROR_UNRESOLVED_FORMULA";
    case ERROR_UNRESOLVED_PARAMETER:
        return "ERROR_UNRESOLVED_PARAMETER";
    case ERROR_PARAMETER_COUNT_DOESNOT_MATCH:
        return "ERROR_PARAMETER_COUNT_DOESNOT_MATCH";
    case ERROR_DATA_NOT_VALID:
        return "ERROR_DATA_NOT_VALID";
    default:
        return "";
    }
}

}  // namespace

std::string LoaderError::getFullErrorMessage() const {
    std::string text = severity == 1 ? "Critical error: " : "Error: ";
    text += loaderErrorTypeName(type);
    text += ": ";
    if (line != 0) {
        text += " Line: " + std::to_string(line);
    }
    if (column != 0) {
        text += " Column: " + std::to_string(column);
    }
    text += message;
    return text;
}

}  // namespace Morrask
