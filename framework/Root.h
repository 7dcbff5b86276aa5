// Pairs a document loader with a writer for one load.
#pragma once

#include "framework/IDocumentLoader.h"
#include "framework/IWriter.h"

#include <string>

namespace Daskel {

// Holds both parties of a load; owns neither.
class Root {
public:
    Root(IDocumentLoader* loader, IWriter* writer) : mLoader(loader), mWriter(writer) {}
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    virtual ~Root() = default;

    // Loads the file through the loader into the writer; the loader's result. False when a party is missing.
    bool loadDocument(const std::string& fileName);

    IDocumentLoader* getLoader() const { return mLoader; }
    IWriter* getWriter() const { return mWriter; }

private:
    IDocumentLoader* mLoader;
    IWriter* mWriter;
};

}  // namespace Daskel
