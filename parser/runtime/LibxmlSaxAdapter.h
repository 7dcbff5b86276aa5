// The one SaxParser of the system: libxml2 in SAX1 mode over a file or a buffer.
#pragma once

#include "parser/runtime/SaxEventHandler.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

struct _xmlParserCtxt;

namespace Orvane {
class URI;
}

// Runs libxml2 with a fixed handler table (start and end element, characters, error
// and fatal error), entity replacement and line numbers on, no DTD validation and no
// network access, and turns its callbacks into calls on `handler`.
class LibxmlSaxAdapter : public SaxParser {
public:
    // A document whose elements nest deeper, or with a longer attribute value (in
    // bytes), is stopped there with a critical parser error naming the bound; so is one
    // with a start tag past StartTagScanner's bounds on its attributes and its length,
    // before libxml2 reads that tag, and one in an encoding that is not read
    // (declaredUnits), by name, before libxml2 reads a tag of it.
    static constexpr uint64_t MAX_ELEMENT_DEPTH = 4096;
    static constexpr uint64_t MAX_ATTRIBUTE_LENGTH = 10000000;

    LibxmlSaxAdapter() = default;
    ~LibxmlSaxAdapter() override;
    LibxmlSaxAdapter(const LibxmlSaxAdapter&) = delete;
    LibxmlSaxAdapter& operator=(const LibxmlSaxAdapter&) = delete;

    // Only files are opened, this machine's or a server's. A document URI must be a
    // "file" URI (or one without scheme) whose decoded path holds no NUL byte: then
    // `path` is its native path, a share's for a server. parseFile then opens only a
    // name that is a readable regular file, through the file seam, so a name with a
    // network scheme is refused like a missing file, and a pipe, device or folder is
    // refused by name. libxml2 reads what the adapter opened, never a name, and only
    // an uncompressed document: a gzip-compressed one is refused by name.
    static bool localPathOf(const Orvane::URI& uri, std::string& path);
    // Whether the URI names a file of this machine (as localPathOf takes it, with no
    // server) inside the native folder, by names alone: what a confined load may read,
    // documents and pictures alike.
    static bool liesInsideFolder(const Orvane::URI& uri, const std::string& nativeFolder);
    bool parseFile(const char* fileName) override;
    bool parseBuffer(const char* uriText, const char* buffer, int32_t length) override;
    int64_t getLine() const override;
    int64_t getColumn() const override;
    uint64_t getBytesToCome() const override;

    // libxml2 callbacks; the user data is the adapter.
    static void startElementCallback(void* userData, const unsigned char* name, const unsigned char** attributes);
    static void endElementCallback(void* userData, const unsigned char* name);
    static void charactersCallback(void* userData, const unsigned char* text, int length);
    static void errorCallback(void* userData, const char* format, ...);
    // Hands libxml2 the next bytes of the document; the context is the adapter's stream.
    static int readCallback(void* context, char* buffer, int length);

    // The context of the running parse; null outside parseFile and parseBuffer.
    _xmlParserCtxt* context = nullptr;
    // Bytes of the document being parsed: the file's size or the buffer's length.
    uint64_t documentSize = 0;
    // Bytes of it the adapter has handed to libxml2.
    uint64_t bytesHanded = 0;

private:
    struct DocumentStream;

    // Elements open in the running parse.
    uint64_t depth = 0;
    // The line of each open element's start tag, outermost first.
    std::vector<int64_t> openLines;
    // What a receiver threw in the running parse (the first), thrown again by run.
    std::exception_ptr callbackFailure;

    bool run(_xmlParserCtxt* newContext, const char* nameForFailure);
    void stopParser();
    void keepFailure() noexcept;
    void reportCritical(int32_t type, const char* text, uint64_t line, uint64_t column);
    // Reports a bound the document passes, at the current place, and stops libxml2.
    void refuse(const std::string& text);
    // Whether the running parse was refused from its bytes: libxml2 has read its end.
    bool cutShort = false;
    // Reports a start tag past a bound, at its line, and ends the document there.
    void refuseAt(const std::string& text, uint64_t line);
};
