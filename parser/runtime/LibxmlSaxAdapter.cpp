#include "parser/runtime/LibxmlSaxAdapter.h"

#include "parser/runtime/ParseError.h"

#include "base/URI.h"
#include "base/Utils.h"
#include "host/win/FileSystemMap.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Everything but the five callbacks stays empty, and `initialized` is not the SAX2
// marker, so libxml2 runs in SAX1 mode: qualified names and name/value attribute arrays.
xmlSAXHandler* handlerTable() {
    static xmlSAXHandler table = [] {
        xmlSAXHandler t;
        std::memset(&t, 0, sizeof t);
        t.startElement = &LibxmlSaxAdapter::startElementCallback;
        t.endElement = &LibxmlSaxAdapter::endElementCallback;
        t.characters = &LibxmlSaxAdapter::charactersCallback;
        t.error = &LibxmlSaxAdapter::errorCallback;
        t.fatalError = &LibxmlSaxAdapter::errorCallback;
        t.initialized = 0;
        return t;
    }();
    return &table;
}

// libxml2 parses as deep as a document nests (its own limit would refuse what the
// export writes), so both bounds are the adapter's own.
constexpr int PARSE_OPTIONS = XML_PARSE_NONET | XML_PARSE_HUGE;

} // namespace

LibxmlSaxAdapter::~LibxmlSaxAdapter() = default;

bool LibxmlSaxAdapter::localPathOf(const Orvane::URI& uri, std::string& path) {
    if (!uri.getScheme().empty() && uri.getScheme() != Orvane::URI::SCHEME_FILE) {
        return false;
    }
    if (!uri.getAuthority().empty() && uri.getAuthority() != "localhost") {
        return false;
    }
    if (Orvane::URI::percentDecode(uri.getPath()).find('\0') != std::string::npos) {
        return false;
    }
    Orvane::URI local;
    local.set(uri.getScheme(), std::string(), uri.getPath(), std::string(), std::string());
    path = WinStandIn::toLocalPath(local.toNativePath());
    return !path.empty();
}

bool LibxmlSaxAdapter::liesInsideFolder(const Orvane::URI& uri, const std::string& nativeFolder) {
    std::string path;
    return localPathOf(uri, path) && Orvane::Utils::isInsideFolder(path, nativeFolder);
}

bool LibxmlSaxAdapter::parseFile(const char* fileName) {
    const std::string name = fileName != nullptr ? fileName : "";
    // Only a readable regular file reaches libxml2: a pipe or a device would block
    // in the open or never end, and a name with a network scheme is no local file.
    if (Orvane::Utils::localFileKind(name) == Orvane::Utils::FileKind::OTHER) {
        reportCritical(ERROR_COULD_NOT_OPEN_FILE, (name + ": not a regular file").c_str(), 0, 0);
        return false;
    }
    xmlParserCtxtPtr newContext = nullptr;
    if (std::FILE* file = Orvane::Utils::openRegularFile(name)) {
        std::fclose(file);
        newContext = xmlCreateURLParserCtxt(name.c_str(), PARSE_OPTIONS);
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(name, error);
    documentSize = error ? 0 : static_cast<uint64_t>(size);
    return run(newContext, name.c_str());
}

bool LibxmlSaxAdapter::parseBuffer(const char* uriText, const char* buffer, int32_t length) {
    const char* name = uriText != nullptr ? uriText : "";
    xmlParserCtxtPtr newContext = nullptr;
    documentSize = length > 0 ? static_cast<uint64_t>(length) : 0;
    if (buffer != nullptr && length >= 0) {
        newContext = xmlCreateMemoryParserCtxt(buffer, length);
        if (newContext != nullptr) {
            xmlCtxtUseOptions(newContext, PARSE_OPTIONS);
        }
    }
    return run(newContext, name);
}

bool LibxmlSaxAdapter::run(_xmlParserCtxt* newContext, const char* nameForFailure) {
    if (newContext == nullptr) {
        reportCritical(ERROR_COULD_NOT_OPEN_FILE, nameForFailure, 0, 0);
        return false;
    }
    context = newContext;
    depth = 0;
    context->replaceEntities = 1;
    if (context->sax != reinterpret_cast<xmlSAXHandler*>(&xmlDefaultSAXHandler)) {
        xmlFree(context->sax);
    }
    context->sax = handlerTable();
    context->userData = this;
    context->linenumbers = 1;
    context->validate = 0;

    xmlParseDocument(context);

    // The table is shared and static: libxml2 must not free it.
    context->sax = nullptr;
    if (context->myDoc != nullptr) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    xmlFreeParserCtxt(context);
    context = nullptr;
    return true;
}

int64_t LibxmlSaxAdapter::getLine() const {
    if (context == nullptr || context->input == nullptr) {
        return 0;
    }
    return context->input->line;
}

int64_t LibxmlSaxAdapter::getColumn() const {
    if (context == nullptr || context->input == nullptr) {
        return 0;
    }
    return context->input->col;
}

uint64_t LibxmlSaxAdapter::getBytesToCome() const {
    if (context == nullptr) {
        return 0;
    }
    // Bytes read so far. Of a compressed file these are unpacked bytes, so its rest may
    // read as none: its arrays then grow as their values come.
    const long consumed = xmlByteConsumed(context);
    if (consumed < 0) {
        return documentSize;
    }
    const auto read = static_cast<uint64_t>(consumed);
    return read < documentSize ? documentSize - read : 0;
}

void LibxmlSaxAdapter::stopParser() {
    if (context != nullptr) {
        xmlStopParser(context);
    }
}

void LibxmlSaxAdapter::reportCritical(int32_t type, const char* text, uint64_t line, uint64_t column) {
    SaxEventHandler* receiver = handler;
    if (receiver == nullptr || receiver->errorHandler == nullptr) {
        return;
    }
    ParseErrorRecord record(1, type, nullptr, nullptr, line, column, text != nullptr ? text : "");
    receiver->errorHandler->handleError(record);
}

void LibxmlSaxAdapter::refuse(const std::string& text) {
    reportCritical(ERROR_XML_PARSER_ERROR, text.c_str(), static_cast<uint64_t>(getLine()),
                   static_cast<uint64_t>(getColumn()));
    stopParser();
}

void LibxmlSaxAdapter::startElementCallback(void* userData, const unsigned char* name,
                                            const unsigned char** attributes) {
    auto* self = static_cast<LibxmlSaxAdapter*>(userData);
    if (++self->depth > MAX_ELEMENT_DEPTH) {
        self->refuse("Elements nest more than " + std::to_string(MAX_ELEMENT_DEPTH) + " deep");
        return;
    }
    for (const unsigned char** p = attributes; p != nullptr && p[0] != nullptr; p += 2) {
        if (p[1] != nullptr && std::strlen(reinterpret_cast<const char*>(p[1])) > MAX_ATTRIBUTE_LENGTH) {
            self->refuse("An attribute value is longer than " + std::to_string(MAX_ATTRIBUTE_LENGTH) + " bytes");
            return;
        }
    }
    SaxEventHandler* receiver = self->handler;
    if (receiver == nullptr) {
        return;
    }
    const char** attributeArray = reinterpret_cast<const char**>(attributes);
    if (!receiver->elementBegin(reinterpret_cast<const char*>(name), attributeArray)) {
        self->stopParser();
    }
}

void LibxmlSaxAdapter::endElementCallback(void* userData, const unsigned char* name) {
    auto* self = static_cast<LibxmlSaxAdapter*>(userData);
    if (self->depth > 0) {
        --self->depth;
    }
    SaxEventHandler* receiver = self->handler;
    if (receiver != nullptr && !receiver->elementEnd(reinterpret_cast<const char*>(name))) {
        self->stopParser();
    }
}

void LibxmlSaxAdapter::charactersCallback(void* userData, const unsigned char* text, int length) {
    auto* self = static_cast<LibxmlSaxAdapter*>(userData);
    SaxEventHandler* receiver = self->handler;
    if (receiver != nullptr &&
        !receiver->textData(reinterpret_cast<const char*>(text), static_cast<uint64_t>(length))) {
        self->stopParser();
    }
}

void LibxmlSaxAdapter::errorCallback(void* userData, const char* format, ...) {
    auto* self = static_cast<LibxmlSaxAdapter*>(userData);
    // libxml2 hands its messages over as "%s" plus the formatted text; anything else
    // is taken unformatted.
    const char* message = format != nullptr ? format : "";
    if (format != nullptr && std::strcmp(format, "%s") == 0) {
        va_list args;
        va_start(args, format);
        const char* argument = va_arg(args, const char*);
        va_end(args);
        if (argument != nullptr) {
            message = argument;
        }
    }
    // The position libxml2 recorded for this error, so the record says where it is.
    uint64_t line = 0;
    uint64_t column = 0;
    if (self->context != nullptr) {
        line = self->context->lastError.line > 0 ? static_cast<uint64_t>(self->context->lastError.line) : 0;
        column = self->context->lastError.int2 > 0 ? static_cast<uint64_t>(self->context->lastError.int2) : 0;
    }
    self->reportCritical(ERROR_XML_PARSER_ERROR, message, line, column);
}
