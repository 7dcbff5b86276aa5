/*
 * Supplies the loader that an import drives, either from an installed factory or as a thin wrapper
 * around the document loader. The wrapper forwards its calls to the one loader it owns, so ids,
 * URIs and channels asked for after a load come from the state that load left behind.
 */
#include "importer/LoaderInterfaces.h"

#include "hostlink/DownloadImport.h"
#include "loader/DocumentLoader.h"

namespace Tavrin {

namespace {

// The document loader, asking for every kind of object.
class DocumentImportLoader : public ImportLoader {
public:
    // A downloaded model reads nothing outside its download.
    DocumentImportLoader(Morrask::IErrorHandler* errorHandler, Daskel::NodeTrees* nodeTrees)
        : mLoader(errorHandler, nodeTrees)
    {
        // The folder is read once, when the loader is made, so a download's folder has to be known
        // before makeImportLoader is called.
        mLoader.setReadableFolder(downloadFolder());
    }
    void registerExtraDataCallbackHandler(Morrask::IExtraDataCallbackHandler* handler) override
    {
        mLoader.registerExtraDataCallbackHandler(handler);
    }
    bool loadDocument(const std::string& fileName, Daskel::IWriter* writer) override
    {
        return mLoader.loadDocument(fileName, writer);
    }
    void setObjectKinds(uint32_t kinds) override { mLoader.setObjectKinds(kinds); }
    void releaseSidTree() override { mLoader.releaseSidTree(); }
    std::string referenceOf(const Daskel::UniqueId& id) const override { return mLoader.uriOf(id); }
    std::vector<Daskel::AnimationChannel> animationChannels() const override { return mLoader.animationChannels(); }
    std::vector<Morrask::SharedId> idsSharedAcrossKinds() const override { return mLoader.idsSharedAcrossKinds(); }
    uint32_t currentFileId() const override { return mLoader.getCurrentFileId(); }
    std::string documentUriOf(uint32_t fileId) const override { return mLoader.documentUriOf(fileId); }
    bool isUnreadDocument(const std::string& uri) const override
    {
        // The interface passes URIs as strings, so the text is parsed again here for the loader.
        return mLoader.isUnreadDocument(Orvane::URI(uri));
    }

private:
    Morrask::DocumentLoader mLoader;
};

ImportLoaderFactory& installedFactory()
{
    // A static inside the function is built on first use, and returning it by reference lets the
    // setter and makeImportLoader share one factory.
    static ImportLoaderFactory factory;
    return factory;
}

}  // namespace

void setImportLoaderFactory(ImportLoaderFactory factory)
{
    // Only loaders made from now on are affected; those already handed out stay as they are.
    installedFactory() = std::move(factory);
}

std::unique_ptr<ImportLoader> makeImportLoader(Morrask::IErrorHandler* errorHandler, Daskel::NodeTrees* nodeTrees)
{
    // An empty std::function tests false, which selects the document loader below. An installed
    // factory gets the error handler only and never sees `nodeTrees`.
    if (installedFactory())
        return installedFactory()(errorHandler);
    return std::make_unique<DocumentImportLoader>(errorHandler, nodeTrees);
}

}  // namespace Tavrin
