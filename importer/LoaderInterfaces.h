// The document loader's interfaces as the importer uses them: its error
// reports, its extra-data callbacks and the loader object an import drives.
//
// The loader itself is not part of this build yet: the import reaches it
// through makeImportLoader, whose factory the loader's build installs (tests
// install scripted ones). Until then an import loads nothing.
#pragma once

#include "framework/IWriter.h"
#include "framework/Object.h"
#include "framework/UniqueId.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Morrask {

// One loading error.
class IError {
public:
    virtual ~IError() = default;
    // 0 parser error, 1 loader error.
    virtual int getErrorClass() const = 0;
    // 1 critical.
    virtual int getSeverity() const = 0;
    virtual std::string getFullErrorMessage() const = 0;
};

// The client's error handler.
class IErrorHandler {
public:
    virtual ~IErrorHandler() = default;
    // True asks the loader to stop loading.
    virtual bool handleError(const IError* error) = 0;
};

// A client's handler of the technique content inside extra elements.
class IExtraDataCallbackHandler {
public:
    virtual ~IExtraDataCallbackHandler() = default;
    // Attributes: name, value, name, value, ..., null.
    virtual bool elementBegin(const char* elementName, const char** attributes) = 0;
    virtual bool elementEnd(const char* elementName) = 0;
    virtual bool textData(const char* text, std::size_t length) = 0;
    // Asked when a technique inside an extra begins: the technique's profile,
    // the hash of the element holding the extra, the id of the object being
    // loaded and that object (or null). True takes the technique's content.
    virtual bool parseElement(const char* profileName, uint32_t elementHash, const Daskel::UniqueId& uniqueId,
                              Daskel::Object* object) = 0;
};

}  // namespace Morrask

namespace Tavrin {

// The loader object of one import: both loads go through the same one.
class ImportLoader {
public:
    virtual ~ImportLoader() = default;
    virtual void registerExtraDataCallbackHandler(Morrask::IExtraDataCallbackHandler* handler) = 0;
    // Loads the file and delivers its objects to the writer; true when nothing failed.
    virtual bool loadDocument(const std::string& fileName, Daskel::IWriter* writer) = 0;
};

using ImportLoaderFactory = std::function<std::unique_ptr<ImportLoader>(Morrask::IErrorHandler* errorHandler)>;

// Replaces the factory of the import's loaders (an empty one restores the
// built-in loader, or none while there is none).
void setImportLoaderFactory(ImportLoaderFactory factory);
// A loader that reports to the handler and asks for every kind of object.
std::unique_ptr<ImportLoader> makeImportLoader(Morrask::IErrorHandler* errorHandler);

}  // namespace Tavrin
