// The document loader's abstract interface.
#pragma once

#include <cstddef>
#include <string>

namespace Daskel {

class IWriter;

// Loads documents and hands their objects to a writer.
class IDocumentLoader {
public:
    virtual ~IDocumentLoader() = default;

    // Loads from an in-memory buffer; the URI text names the document. True when every document was
    // parsed and post-processed.
    virtual bool loadDocument(const std::string& uri, const char* buffer, std::size_t length, IWriter* writer) = 0;
    // Loads the named file; true when every document was parsed and post-processed.
    virtual bool loadDocument(const std::string& fileName, IWriter* writer) = 0;

protected:
    IDocumentLoader() = default;
    IDocumentLoader(const IDocumentLoader&) = default;
    IDocumentLoader& operator=(const IDocumentLoader&) = default;
};

}  // namespace Daskel
