/*
 * Passes parser errors to the client and builds the message text of the loader's own errors.
 */
#include "loader/LoaderErrors.h"

namespace Morrask {

bool SaxParserErrorHandler::handleError(const ParseErrorRecord& record) {
    // Counted before the test for a client, so that MeshGeometryLoader can tell its unreadable
    // texts even in a load without an error handler.
    if (record.type == ERROR_TEXTDATA_PARSING_FAILED) {
        ++mUnreadableTexts;
    }
    if (mClient == nullptr) {
        return false;
    }
    // The wrapper only refers to the record and to mDocument, so it must not outlive this call.
    const SaxParserError error(record, mDocument);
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
    case ERROR_OUTSIDE_READABLE_FOLDER:
        return "ERROR_OUTSIDE_READABLE_FOLDER";
    case ERROR_UNIT_NOT_READ:
        return "ERROR_UNIT_NOT_READ";
    case ERROR_DOCUMENT_NOT_READ:
        return "ERROR_DOCUMENT_NOT_READ";
    // ERROR_KINEMATICS_SCENE and ERROR_CONTROLLER_SOURCE end here; the empty name makes the
    // message skip that part.
    default:
        return "";
    }
}

}  // namespace

std::string LoaderError::getFullErrorMessage() const {
    // As parser errors read: the kind, the place, then the text, each part
    // closed by ": " and the place's parts parted by ", ".
    std::string text = severity == 1 ? "Critical error: " : "Error: ";
    const std::string name = loaderErrorTypeName(type);
    if (!name.empty()) {
        text += name;
        text += ": ";
    }
    std::string place;
    if (line != 0) {
        place = "Line: " + std::to_string(line);
    }
    if (column != 0) {
        place += (place.empty() ? "" : ", ") + std::string("Column: ") + std::to_string(column);
    }
    if (!place.empty()) {
        text += place;
        text += ": ";
    }
    text += message;
    return text;
}

}  // namespace Morrask
