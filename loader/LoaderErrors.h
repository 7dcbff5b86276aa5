// What reaches the client when a load goes wrong: parser errors (wrapped records of
// the SAX and schema layer) and the loader's own errors.
#pragma once

#include "parser/runtime/ParseError.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Morrask {

// One error as the client sees it; valid only during handleError.
class IError {
public:
    virtual ~IError() = default;
    // 0: parser error, 1: loader error.
    virtual int32_t getErrorClass() const = 0;
    // 1: critical, 0: error.
    virtual int32_t getSeverity() const = 0;
    virtual std::string getFullErrorMessage() const = 0;
};

// Implemented by the client.
class IErrorHandler {
public:
    virtual ~IErrorHandler() = default;
    // True asks the loader to stop the current document (or post-processing step).
    virtual bool handleError(const IError* error) = 0;
};

// A record of the SAX and schema layer; refers to it without copying.
class SaxParserError : public IError {
public:
    explicit SaxParserError(const ParseErrorRecord& record, const std::string& document = std::string())
        : mRecord(record), mDocument(document) {}
    int32_t getErrorClass() const override { return 0; }
    int32_t getSeverity() const override { return mRecord.severity == 1 ? 1 : 0; }
    std::string getFullErrorMessage() const override { return mRecord.getFullErrorMessage(); }
    const ParseErrorRecord& getRecord() const { return mRecord; }
    // The URI of the document the record is about; empty when not known.
    const std::string& getDocument() const { return mDocument; }

private:
    const ParseErrorRecord& mRecord;
    const std::string& mDocument;
};

// The schema parsers' error handler for one document of a load: wraps every record for the client.
class SaxParserErrorHandler : public ParserErrorHandler {
public:
    explicit SaxParserErrorHandler(IErrorHandler* client, std::string document = std::string())
        : mClient(client), mDocument(std::move(document)) {}
    bool handleError(const ParseErrorRecord& record) override;
    // How many texts could not be read as their values so far (a part loader tells its own by the difference).
    uint64_t unreadableTexts() const { return mUnreadableTexts; }

private:
    IErrorHandler* mClient;
    std::string mDocument;
    uint64_t mUnreadableTexts = 0;
};

enum LoaderErrorType : int32_t {
    ERROR_UNRESOLVED_REFERENCE = 0,
    ERROR_UNRESOLVED_FORMULA = 1,
    ERROR_UNRESOLVED_PARAMETER = 2,
    ERROR_KINEMATICS_SCENE = 3,
    ERROR_PARAMETER_COUNT_DOESNOT_MATCH = 4,
    ERROR_CONTROLLER_SOURCE = 5,
    ERROR_DATA_NOT_VALID = 6,
    // A document outside the folder the load may read from (DocumentLoader::setReadableFolder).
    ERROR_OUTSIDE_READABLE_FOLDER = 7,
    // The document's unit is no finite positive number of metres: the document is read in metres.
    ERROR_UNIT_NOT_READ = 8,
    // A document another refers to could not be read (it does not exist, is no regular file...):
    // what it holds is left out, the referring document goes on.
    ERROR_DOCUMENT_NOT_READ = 9,
};

// An error the loader raises itself.
class LoaderError : public IError {
public:
    LoaderError(LoaderErrorType type, int32_t severity, std::string message, uint64_t line = 0, uint64_t column = 0)
        : type(type), severity(severity), message(std::move(message)), line(line), column(column) {}
    int32_t getErrorClass() const override { return 1; }
    int32_t getSeverity() const override { return severity; }
    // "Error: " or "Critical error: ", the type's name and ": " (when it has
    // one), "Line: L, Column: C: " (the parts known), the message.
    std::string getFullErrorMessage() const override;

    LoaderErrorType type;
    int32_t severity;
    std::string message;
    uint64_t line;
    uint64_t column;
};

}  // namespace Morrask
