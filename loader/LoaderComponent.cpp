/*
 * Resolves ids and URLs for the part loaders, offers extra techniques to the file loader and
 * raises loader errors with the client. Lookups go to the document loader, with the current file
 * URI as base for ids and relative URLs. A null file loader is allowed for: techniques are passed
 * over, no SID node is made and errors carry no position. The document loader is used without such
 * a test.
 */
#include "loader/LoaderComponent.h"

#include "loader/DocumentLoader.h"
#include "loader/DocumentProcessor.h"

namespace Morrask {

bool ILoaderComponent::handleExtraDataTechnique(const TechniqueAttributes& attributes,
                                                const Daskel::UniqueId& uniqueId, Daskel::Object* object) {
    FileLoader* fileLoader = getFileLoader();
    if (fileLoader != nullptr) {
        fileLoader->offerTechnique(attributes.profile, uniqueId, object);
    }
    // True whether or not an offer was made, so an extra by itself does not stop the parse.
    return true;
}

bool beginRootTechnique(ILoaderComponent& component, const TechniqueAttributes& attributes) {
    Daskel::Object* object = component.getExtraDataObject();
    const Daskel::UniqueId uniqueId = component.getExtraDataUniqueId();
    return component.handleExtraDataTechnique(attributes, uniqueId, object);
}

IFilePartLoader::~IFilePartLoader() {
    // Members left to themselves are destroyed in reverse order of declaration, which would delete
    // the adapter first; the explicit resets put the sub-loader first.
    mSubLoader.reset();
    mAdapter.reset();
}

bool IFilePartLoader::beginTechnique(const TechniqueAttributes& attributes) {
    FileLoader* fileLoader = getFileLoader();
    if (fileLoader == nullptr) {
        return true;
    }
    return fileLoader->handleExtraDataTechnique(attributes, getExtraDataUniqueId(), getExtraDataObject());
}

bool IFilePartLoader::endTechnique() {
    FileLoader* fileLoader = getFileLoader();
    // With no file loader beginTechnique opened nothing, so there is nothing to end and the answer
    // is true.
    return fileLoader == nullptr || fileLoader->endTechnique();
}

Daskel::UniqueId IFilePartLoader::getUniqueIdById(const char* id, Daskel::ClassId classId) {
    // Null and "" count alike as no id. Two elements without an id thus get separate unique ids
    // instead of sharing whatever is recorded for an empty fragment.
    if (id == nullptr || *id == '\0') {
        return createUniqueIdOfClass(classId);
    }
    return getDocumentLoader()->getUniqueIdInDocument(getFileUri(), id, classId);
}

Daskel::UniqueId IFilePartLoader::getUniqueIdOfElement(const char* id, Daskel::ClassId classId) {
    if (id == nullptr || *id == '\0') {
        return createUniqueIdOfClass(classId);
    }
    return getDocumentLoader()->getUniqueIdInDocument(getFileUri(), id, classId, true);
}

void IFilePartLoader::prefetchUniqueIdById(const char* id) {
    if (id != nullptr && *id != '\0') {
        getDocumentLoader()->prefetchUniqueIdInDocument(id);
    }
}

Daskel::UniqueId IFilePartLoader::findUniqueIdById(const char* id) {
    if (id == nullptr || *id == '\0') {
        return Daskel::UniqueId::INVALID;
    }
    return getDocumentLoader()->findUniqueId(Orvane::URI(getFileUri(), std::string("#") + id));
}

Daskel::UniqueId IFilePartLoader::findUniqueIdByUrl(const Orvane::URI& uri, bool isAbsolute, Daskel::ClassId classId) {
    if (isAbsolute) {
        return getDocumentLoader()->findUniqueId(uri, classId);
    }
    // The caller decides what is absolute; here a relative "#cam" is completed with the file URI
    // before the lookup.
    return getDocumentLoader()->findUniqueId(Orvane::URI(getFileUri(), uri.getURIString()), classId);
}

Daskel::UniqueId IFilePartLoader::createUniqueIdOfClass(Daskel::ClassId classId) {
    return getDocumentLoader()->createUniqueId(classId);
}

SidTreeNode* IFilePartLoader::addAnimatableToSidTree(const char* id, const char* sid,
                                                      Daskel::Animatable* animatable) {
    FileLoader* fileLoader = getFileLoader();
    if (fileLoader == nullptr) {
        return nullptr;
    }
    SidTreeNode* node = fileLoader->addToSidTree(id, sid);
    node->setTarget(animatable, SID_TARGET_ANIMATABLE);
    return node;
}

void IFilePartLoader::addController(Daskel::Controller* controller) {
    getDocumentLoader()->pendingControllers().emplace_back(controller);
}

bool IFilePartLoader::handleLoaderError(LoaderErrorType type, const std::string& message, int32_t severity) {
    LoaderError error(type, severity, message);
    const FileLoader* fileLoader = getFileLoader();
    // The position is asked for only while a parser is running. Otherwise line and column stay 0,
    // which getFullErrorMessage leaves out.
    if (fileLoader != nullptr && fileLoader->getParseState() == FileLoader::PARSING &&
        fileLoader->getSaxParser() != nullptr) {
        const int64_t line = fileLoader->getSaxParser()->getLine();
        const int64_t column = fileLoader->getSaxParser()->getColumn();
        // The parser's numbers are signed: without the test, -1 would become a huge unsigned line.
        error.line = line > 0 ? static_cast<uint64_t>(line) : 0;
        error.column = column > 0 ? static_cast<uint64_t>(column) : 0;
    }
    IErrorHandler* client = getDocumentLoader()->getErrorHandler();
    const bool answer = client != nullptr && client->handleError(&error);
    // A critical error stops the caller even with no client or a client that answers false; for
    // the others the client's answer decides.
    return severity == 1 || answer;
}

}  // namespace Morrask
