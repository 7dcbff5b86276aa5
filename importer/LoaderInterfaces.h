// The loader object an import drives. Imports reach the document loader
// through makeImportLoader; tests install scripted loaders in its place.
#pragma once

#include "framework/Animation.h"
#include "framework/IWriter.h"
#include "framework/NodeTrees.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The loader's error and extra-data interfaces (Morrask::IError,
// Morrask::IErrorHandler, Morrask::IExtraDataCallbackHandler).
#include "loader/ExtraDataDispatcher.h"
#include "loader/LoaderErrors.h"
#include "loader/UriIdTable.h"

namespace Tavrin {

// The loader object of one import: both loads go through the same one.
class ImportLoader {
public:
    virtual ~ImportLoader() = default;
    virtual void registerExtraDataCallbackHandler(Morrask::IExtraDataCallbackHandler* handler) = 0;
    // Loads the file and delivers its objects to the writer; true when nothing failed.
    virtual bool loadDocument(const std::string& fileName, Daskel::IWriter* writer) = 0;
    // The kinds of object the following loads read and deliver (Morrask::ObjectKinds bits);
    // every kind until set.
    virtual void setObjectKinds(uint32_t) {}
    // After a load whose node trees the writer keeps: the loader lets go of what it kept to
    // resolve into them.
    virtual void releaseSidTree() {}
    // The URI a reference id was read from, to name it in reports; empty when unknown.
    virtual std::string referenceOf(const Daskel::UniqueId&) const { return std::string(); }
    // The ids that elements of different kinds share, to name each once.
    virtual std::vector<Morrask::SharedId> idsSharedAcrossKinds() const { return {}; }
    // What became of the animation channels of the last load, to name those the import loses.
    virtual std::vector<Daskel::AnimationChannel> animationChannels() const { return {}; }
    // The file id of the document being read, which the ids made while reading it carry.
    virtual uint32_t currentFileId() const { return 0; }
    // The absolute URI of the document of a file id; empty when unknown.
    virtual std::string documentUriOf(uint32_t) const { return std::string(); }
    // Whether the document a reference's URI points into was left unread,
    // lying outside the folder a downloaded model's import may read.
    virtual bool isUnreadDocument(const std::string&) const { return false; }
};

using ImportLoaderFactory = std::function<std::unique_ptr<ImportLoader>(Morrask::IErrorHandler* errorHandler)>;

// Replaces the factory of the import's loaders (an empty one restores the
// document loader).
void setImportLoaderFactory(ImportLoaderFactory factory);
// A loader that reports to the handler and asks for every kind of object. The document loader
// makes its node trees into `nodeTrees`, which must outlive it; an installed factory's
// loaders write trees of their own.
std::unique_ptr<ImportLoader> makeImportLoader(Morrask::IErrorHandler* errorHandler, Daskel::NodeTrees* nodeTrees);

}  // namespace Tavrin
