// The abstract receiver of XML events and the abstract driver that produces them.
#pragma once

#include <cstdint>

class ParserErrorHandler;
class SaxParser;

// Receiver of XML events (the root parser and the schema parsers). Every answer:
// true goes on, false stops the parse.
class SaxEventHandler {
public:
    virtual ~SaxEventHandler();

    // `name` is the qualified name as written (UTF-8, NUL-terminated). `attributes`
    // points at name/value pairs ending with a null name, or is null when the element
    // has none; namespace declarations are ordinary pairs. Valid only during the call.
    virtual bool elementBegin(const char* name, const char**& attributes) = 0;
    // End of the element `name`.
    virtual bool elementEnd(const char* name) = 0;
    // A piece of text, not NUL-terminated; one element's text may come in any number of pieces.
    virtual bool textData(const char* text, uint64_t length) = 0;

    // The driver of this receiver, asked for line and column; not owned.
    SaxParser* saxParser = nullptr;
    // Receiver of the error records of this parse; not owned; may be null.
    ParserErrorHandler* errorHandler = nullptr;
};

// Driver of a SaxEventHandler.
class SaxParser {
public:
    virtual ~SaxParser();

    // Parses a local file; false only when no parser could be set up for it.
    virtual bool parseFile(const char* fileName) = 0;
    // Parses `length` bytes at `buffer`; `uriText` only names the document in a failure record.
    virtual bool parseBuffer(const char* uriText, const char* buffer, int32_t length) = 0;
    // Current line of the running parse, 0 when none runs.
    virtual int64_t getLine() const = 0;
    // Current column of the running parse, 0 when none runs.
    virtual int64_t getColumn() const = 0;
    // Bytes of the document the running parse has not read yet: what the rest of the
    // document can still hold. UINT64_MAX when the driver cannot tell.
    virtual uint64_t getBytesToCome() const { return UINT64_MAX; }

    // Receiver of the events; read anew at every event, so it may be replaced while a parse runs.
    SaxEventHandler* handler = nullptr;
};
