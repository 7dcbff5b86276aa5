// The interfaces that tie the loader's components together: what any component can
// be asked, and what a part loader can ask of the loader that started it.
#pragma once

#include "loader/LoaderErrors.h"
#include "loader/LoaderRecords.h"

#include "base/URI.h"
#include "framework/Object.h"
#include "framework/UniqueId.h"

#include <cstdint>
#include <memory>
#include <string>

class Collada14Callbacks;
class Collada15Callbacks;

namespace Daskel {
class Animatable;
class Controller;
}  // namespace Daskel

namespace Morrask {

class DocumentLoader;
class FileLoader;
class SidTreeNode;

// The callbacks object that feeds a component, with the COLLADA version it serves
// (1: 1.4, 2: 1.5); the root loaders and the version adapters.
class LoaderAdapter {
public:
    virtual ~LoaderAdapter() = default;
    virtual int32_t getColladaVersion() const = 0;
    // The object to install in a running 1.4 parser; null for other versions.
    virtual Collada14Callbacks* getCallbacks14() { return nullptr; }
    // The same for 1.5.
    virtual Collada15Callbacks* getCallbacks15() { return nullptr; }
};

class ILoaderComponent {
public:
    virtual ~ILoaderComponent() = default;
    // The file loader of the document being parsed; null in post-processing.
    virtual FileLoader* getFileLoader() = 0;
    virtual const FileLoader* getFileLoader() const = 0;
    // Offers a technique to the registered extra-data handlers; true.
    virtual bool handleExtraDataTechnique(const TechniqueAttributes& attributes, const Daskel::UniqueId& uniqueId,
                                          Daskel::Object* object);
    // What an extra's technique is offered with.
    virtual Daskel::UniqueId getExtraDataUniqueId() const { return Daskel::UniqueId::INVALID; }
    virtual Daskel::Object* getExtraDataObject() const { return nullptr; }
};

// The technique of an extra that reaches a root loader: offered with what the component
// gives as extra-data object and unique id (the root loaders: none and the invalid id).
bool beginRootTechnique(ILoaderComponent& component, const TechniqueAttributes& attributes);

class IFilePartLoader : public ILoaderComponent {
public:
    IFilePartLoader() = default;
    IFilePartLoader(const IFilePartLoader&) = delete;
    IFilePartLoader& operator=(const IFilePartLoader&) = delete;
    // Deletes the sub-loader, then the adapter.
    ~IFilePartLoader() override;

    virtual DocumentLoader* getDocumentLoader() = 0;
    virtual const DocumentLoader* getDocumentLoader() const = 0;
    // Installs the callbacks object of the running parser of that version.
    virtual void setCallbacks15(Collada15Callbacks* callbacks) = 0;
    virtual void setCallbacks14(Collada14Callbacks* callbacks) = 0;
    // The document being parsed; empty in post-processing.
    virtual const Orvane::URI& getFileUri() const = 0;
    // A technique inside an extra begins: offered with this component's extra-data id and object.
    virtual bool beginTechnique(const TechniqueAttributes& attributes);
    // The technique ended: its handlers receive nothing more.
    virtual bool endTechnique();

    // The unique id recorded for "#id" in this document, else a new recorded one; an
    // absent or empty id gives a fresh unrecorded id.
    Daskel::UniqueId getUniqueIdById(const char* id, Daskel::ClassId classId);
    // getUniqueIdById for the element that has the id, not one that refers to it.
    Daskel::UniqueId getUniqueIdOfElement(const char* id, Daskel::ClassId classId);
    // Readies what getUniqueIdById of the id reads first, for a call that follows soon.
    void prefetchUniqueIdById(const char* id);
    // The unique id recorded for "#id"; invalid when none. Records nothing.
    Daskel::UniqueId findUniqueIdById(const char* id);
    // The unique id recorded for the URI (resolved against the file URI unless absolute), of the
    // class's kind when one is given; invalid when none.
    Daskel::UniqueId findUniqueIdByUrl(const Orvane::URI& uri, bool isAbsolute, Daskel::ClassId classId = 0);
    Daskel::UniqueId createUniqueIdOfClass(Daskel::ClassId classId);
    // Registers an animatable value in the SID tree as the new current node.
    SidTreeNode* addAnimatableToSidTree(const char* id, const char* sid, Daskel::Animatable* animatable);
    // The document loader takes the controller for post-processing.
    void addController(Daskel::Controller* controller);
    // Raises a loader error; true when the caller must stop (always for a critical one).
    bool handleLoaderError(LoaderErrorType type, const std::string& message, int32_t severity);

    LoaderAdapter* getAdapter() const { return mAdapter.get(); }
    void setAdapter(LoaderAdapter* adapter) { mAdapter.reset(adapter); }
    IFilePartLoader* getSubLoader() const { return mSubLoader.get(); }
    void setSubLoader(IFilePartLoader* subLoader) { mSubLoader.reset(subLoader); }

protected:
    // The component this one handed the parser to.
    std::unique_ptr<IFilePartLoader> mSubLoader;
    // The callbacks object that feeds this one.
    std::unique_ptr<LoaderAdapter> mAdapter;
};

}  // namespace Morrask
