#include "parser/runtime/LibxmlSaxAdapter.h"

#include "parser/runtime/LibxmlEncodings.h"
#include "parser/runtime/ParseError.h"
#include "parser/runtime/StartTagScanner.h"

#include "base/FileSystem.h"
#include "base/URI.h"
#include "base/Utils.h"
#include "base/WindowsNames.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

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

// The first bytes of a gzip stream.
constexpr unsigned char GZIP_MAGIC[2] = {0x1F, 0x8B};

// A document file is read in blocks this large: libxml2 asks for a few kilobytes at a
// time, and a read of the file for each would cost more than the parse of them.
constexpr std::size_t DOCUMENT_BLOCK = 64 * 1024;

// The adapter closes the stream it opened.
int keepDocumentOpen(void*) {
    return 0;
}

} // namespace

// libxml2 reads a document from the adapter, never by name: a file's bytes as the
// adapter reads them in blocks, or the caller's buffer. Each byte is scanned before
// libxml2 gets it; libxml2 gets none of a start tag's past the point where it passes a
// bound, and its next read refuses the document.
struct LibxmlSaxAdapter::DocumentStream {
    LibxmlSaxAdapter* adapter = nullptr;
    // Null for a buffer.
    std::FILE* file = nullptr;
    std::unique_ptr<char[]> block;
    // The bytes at hand: the block's or the buffer's; libxml2 may take them up to `usable`.
    const char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    std::size_t usable = 0;
    bool readFailed = false;
    StartTagScanner scanner;

    void take(const char* newBytes, std::size_t length) {
        bytes = newBytes;
        size = length;
        offset = 0;
        usable = scanner.scan(newBytes, length);
    }
    // The next block of the file; false at its end or on a read error.
    bool fill() {
        if (file == nullptr) {
            return false;
        }
        if (block == nullptr) {
            block = std::make_unique<char[]>(DOCUMENT_BLOCK);
        }
        const std::size_t n = std::fread(block.get(), 1, DOCUMENT_BLOCK, file);
        readFailed = n == 0 && std::ferror(file) != 0;
        take(block.get(), n);
        return n > 0;
    }
};

int LibxmlSaxAdapter::readCallback(void* context, char* buffer, int length) {
    auto* stream = static_cast<DocumentStream*>(context);
    if (length <= 0) {
        return 0;
    }
    if (stream->offset == stream->usable && !stream->scanner.passed()) {
        stream->fill();
    }
    if (stream->offset == stream->usable) {
        if (stream->scanner.passed()) {
            stream->adapter->refuseAt(stream->scanner.refusal, stream->scanner.refusedLine);
            return 0;
        }
        return stream->readFailed ? -1 : 0;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(length), stream->usable - stream->offset);
    std::memcpy(buffer, stream->bytes + stream->offset, n);
    stream->offset += n;
    stream->adapter->bytesHanded += n;
    return static_cast<int>(n);
}

LibxmlSaxAdapter::~LibxmlSaxAdapter() = default;

bool LibxmlSaxAdapter::localPathOf(const Orvane::URI& uri, std::string& path) {
    if (!uri.getScheme().empty() && uri.getScheme() != Orvane::URI::SCHEME_FILE) {
        return false;
    }
    if (Orvane::URI::percentDecode(uri.getPath()).find('\0') != std::string::npos) {
        return false;
    }
    // A server's file is its share's, read through the same calls as a drive's.
    Orvane::URI file;
    file.set(uri.getScheme(), uri.getAuthority(), uri.getPath(), std::string(), std::string());
    path = file.toNativePath();
    return !path.empty();
}

bool LibxmlSaxAdapter::liesInsideFolder(const Orvane::URI& uri, const std::string& nativeFolder) {
    // A confined load reads this machine's files only: no server's, whatever its folder.
    if (!uri.getAuthority().empty() && !Orvane::WindowsNames::isLocalHost(uri.getAuthority())) {
        return false;
    }
    std::string path;
    return localPathOf(uri, path) && Orvane::Utils::isInsideFolder(path, nativeFolder);
}

bool LibxmlSaxAdapter::parseFile(const char* fileName) {
    const std::string name = fileName != nullptr ? fileName : "";
    // Only a readable regular file reaches libxml2: a pipe or a device would block
    // in the open or never end, and a name with a network scheme is no local file.
    if (Orvane::Utils::fileKind(name) == Orvane::Utils::FileKind::OTHER) {
        reportCritical(ERROR_COULD_NOT_OPEN_FILE, (name + ": not a regular file").c_str(), 0, 0);
        return false;
    }
    const Orvane::Files::File file = Orvane::Files::openForReading(name);
    if (file == nullptr) {
        // The file calls tell a missing file and a name Windows would read as another file apart.
        const int error = errno;
        const char* reason = name.empty()       ? ""
                             : error == ENOENT ? ": does not exist"
                             : error == EINVAL ? ": a name Windows refuses"
                                               : "";
        return run(nullptr, (name + reason).c_str());
    }
    bytesHanded = 0;
    DocumentStream stream;
    stream.adapter = this;
    stream.file = file.get();
    stream.fill();
    // libxml2 would unpack a compressed document without a bound on what it unpacks
    // to; a COLLADA document is plain XML.
    if (stream.size >= sizeof GZIP_MAGIC && std::memcmp(stream.bytes, GZIP_MAGIC, sizeof GZIP_MAGIC) == 0) {
        reportCritical(ERROR_COULD_NOT_OPEN_FILE,
                       (name + ": a compressed (gzip) document, which is not read: only uncompressed XML is").c_str(),
                       0, 0);
        return false;
    }
    // Only a bound for what the document's arrays reserve.
    documentSize = Orvane::Files::sizeOf(name).value_or(0);
    xmlParserCtxtPtr newContext =
        xmlCreateIOParserCtxt(nullptr, nullptr, readCallback, keepDocumentOpen, &stream, XML_CHAR_ENCODING_NONE);
    if (newContext != nullptr) {
        xmlCtxtUseOptions(newContext, PARSE_OPTIONS);
        // The document keeps its name for libxml2, as when it opened the file itself.
        if (newContext->input != nullptr && newContext->input->filename == nullptr) {
            newContext->input->filename =
                reinterpret_cast<const char*>(xmlCanonicPath(reinterpret_cast<const xmlChar*>(name.c_str())));
        }
        if (newContext->directory == nullptr) {
            newContext->directory = xmlParserGetDirectory(name.c_str());
        }
    }
    return run(newContext, name.c_str());
}

bool LibxmlSaxAdapter::parseBuffer(const char* uriText, const char* buffer, int32_t length) {
    const char* name = uriText != nullptr ? uriText : "";
    xmlParserCtxtPtr newContext = nullptr;
    documentSize = length > 0 ? static_cast<uint64_t>(length) : 0;
    DocumentStream stream;
    stream.adapter = this;
    if (buffer != nullptr && length >= 0) {
        stream.take(buffer, static_cast<std::size_t>(length));
        if (stream.scanner.passed()) {
            // Read as a file is, so libxml2 stops short of the refused tag.
            bytesHanded = 0;
            newContext = xmlCreateIOParserCtxt(nullptr, nullptr, readCallback, keepDocumentOpen, &stream,
                                               XML_CHAR_ENCODING_NONE);
        } else {
            // libxml2 holds the whole buffer from the start.
            bytesHanded = documentSize;
            newContext = xmlCreateMemoryParserCtxt(buffer, length);
        }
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
#if !defined(LIBXML_ICONV_ENABLED) && !defined(LIBXML_ICU_ENABLED)
    // Without iconv (the Windows build), libxml2 knows these code pages only once told.
    registerLibxmlEncodings();
#endif
    context = newContext;
    depth = 0;
    cutShort = false;
    openLines.clear();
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
    // What a receiver threw goes on from here, once libxml2 is out of the way.
    if (callbackFailure) {
        std::exception_ptr failure;
        failure.swap(callbackFailure);
        std::rethrow_exception(failure);
    }
    return true;
}

// An exception must not cross libxml2's C frames: the parse stops, and run throws it
// once the context is freed.
void LibxmlSaxAdapter::keepFailure() noexcept {
    if (!callbackFailure) {
        callbackFailure = std::current_exception();
    }
    stopParser();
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
    // What the adapter has not handed to libxml2 yet, and what libxml2 holds of it
    // unparsed: its decoded input and the bytes still to decode.
    uint64_t held = 0;
    if (const xmlParserInputPtr input = context->input; input != nullptr) {
        if (input->cur != nullptr && input->end != nullptr && input->end > input->cur) {
            held += static_cast<uint64_t>(input->end - input->cur);
        }
        if (input->buf != nullptr && input->buf->raw != nullptr) {
            held += xmlBufUse(input->buf->raw);
        }
    }
    return (bytesHanded < documentSize ? documentSize - bytesHanded : 0) + held;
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

// Called from libxml2's read, where stopping it would free the buffer it reads into: the
// document ends there instead, and what libxml2 says of the cut is not passed on.
void LibxmlSaxAdapter::refuseAt(const std::string& text, uint64_t line) {
    cutShort = true;
    try {
        reportCritical(ERROR_XML_PARSER_ERROR, text.c_str(), line, 0);
    } catch (...) {
        if (!callbackFailure) {
            callbackFailure = std::current_exception();
        }
    }
}

void LibxmlSaxAdapter::startElementCallback(void* userData, const unsigned char* name,
                                            const unsigned char** attributes) {
    auto* self = static_cast<LibxmlSaxAdapter*>(userData);
    if (self->cutShort) {
        return;
    }
    try {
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
        self->openLines.push_back(self->getLine());
        SaxEventHandler* receiver = self->handler;
        if (receiver == nullptr) {
            return;
        }
        const char** attributeArray = reinterpret_cast<const char**>(attributes);
        if (!receiver->elementBegin(reinterpret_cast<const char*>(name), attributeArray)) {
            self->stopParser();
        }
    } catch (...) {
        self->keepFailure();
    }
}

void LibxmlSaxAdapter::endElementCallback(void* userData, const unsigned char* name) {
    auto* self = static_cast<LibxmlSaxAdapter*>(userData);
    if (self->cutShort) {
        return;
    }
    if (self->depth > 0) {
        --self->depth;
    }
    if (!self->openLines.empty()) {
        self->openLines.pop_back();
    }
    try {
        SaxEventHandler* receiver = self->handler;
        if (receiver != nullptr && !receiver->elementEnd(reinterpret_cast<const char*>(name))) {
            self->stopParser();
        }
    } catch (...) {
        self->keepFailure();
    }
}

void LibxmlSaxAdapter::charactersCallback(void* userData, const unsigned char* text, int length) {
    auto* self = static_cast<LibxmlSaxAdapter*>(userData);
    if (self->cutShort) {
        return;
    }
    try {
        SaxEventHandler* receiver = self->handler;
        if (receiver != nullptr &&
            !receiver->textData(reinterpret_cast<const char*>(text), static_cast<uint64_t>(length))) {
            self->stopParser();
        }
    } catch (...) {
        self->keepFailure();
    }
}

void LibxmlSaxAdapter::errorCallback(void* userData, const char* format, ...) {
    auto* self = static_cast<LibxmlSaxAdapter*>(userData);
    if (self->cutShort) {
        return;
    }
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
    try {
        std::string text = message;
        // Without SAX2 libxml2 knows no line of the open tag of a mismatch; the adapter does.
        static constexpr std::string_view MISMATCH = "Opening and ending tag mismatch: ";
        if (const std::size_t at = text.find(" line 0 and ");
            text.starts_with(MISMATCH) && at != std::string::npos && !self->openLines.empty()) {
            text.replace(at, 12, " line " + std::to_string(self->openLines.back()) + " and ");
        }
        // No entity is read, not even one the document declares: that is the cause to tell.
        if (const std::size_t at = text.find("' not defined"); text.starts_with("Entity '") && at != std::string::npos) {
            text.insert(at + 13, ": entities are not read, not even those the document declares");
        }
        self->reportCritical(ERROR_XML_PARSER_ERROR, text.c_str(), line, column);
    } catch (...) {
        self->keepFailure();
    }
}
