#include "loader/DocumentLoader.h"

#include "loader/DocumentProcessor.h"

#include "base/Exception.h"
#include "base/StringUtils.h"
#include "base/Utils.h"
#include "parser/runtime/LibxmlSaxAdapter.h"
#include "base/WindowsApi.h"

#include <cctype>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace Morrask {

int32_t MaterialSymbolTable::getMaterialId(const std::string& symbol) {
    if (symbol.empty()) {
        return 0;
    }
    const auto it = mIds.find(symbol);
    if (it != mIds.end()) {
        return it->second;
    }
    ++mCounter;
    mIds.emplace(symbol, mCounter);
    return mCounter;
}

bool compareSkinControllerKeys(const Daskel::SkinController& a, const Daskel::SkinController& b) {
    if (a.skinControllerData != b.skinControllerData) {
        return a.skinControllerData < b.skinControllerData;
    }
    if (a.source != b.source) {
        return a.source < b.source;
    }
    if (a.joints.getCount() != b.joints.getCount()) {
        return a.joints.getCount() < b.joints.getCount();
    }
    for (uint64_t i = 0; i < a.joints.getCount(); ++i) {
        if (a.joints[i] != b.joints[i]) {
            return a.joints[i] < b.joints[i];
        }
    }
    return false;
}

DocumentLoader::DocumentLoader(IErrorHandler* errorHandler) : mErrorHandler(errorHandler) {}

DocumentLoader::~DocumentLoader() = default;

void DocumentLoader::registerExtraDataCallbackHandler(IExtraDataCallbackHandler* handler) {
    mExtraDataHandlers.push_back(handler);
}

bool DocumentLoader::loadDocument(const std::string& uri, const char* buffer, std::size_t length,
                                  Daskel::IWriter* writer) {
    return load(Orvane::URI(uri), buffer, length, true, writer);
}

bool DocumentLoader::loadDocument(const std::string& fileName, Daskel::IWriter* writer) {
    return load(Orvane::URI(Orvane::URI::nativePathToUri(fileName)), nullptr, 0, false, writer);
}

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

Orvane::URI workingFolderUri() {
    // Asked in wide text: the narrow call would give the folder in the code page.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::u16string wide(size, u'\0');
    if (size == 0 || GetCurrentDirectoryW(size, Orvane::Win::winText(wide.data())) == 0) {
        return Orvane::URI("file:///");
    }
    wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
    std::string folder;
    try {
        folder = Orvane::StringUtils::wideToUtf8(wide);
    } catch (const Orvane::Exception&) {
        return Orvane::URI("file:///");
    }
    std::string path = Orvane::URI::addTrailingSlash(Orvane::URI::nativePathToUri(folder));
    if (path.empty() || path[0] != '/') {
        path.insert(path.begin(), '/');
    }
    return Orvane::URI("file://" + path);
}

// An error of an external document as the client sees it: never critical, since the
// referring document goes on without what the external one held, and naming both.
class ExternalDocumentError : public IError {
public:
    ExternalDocumentError(const IError& error, const std::string& document, const std::string& referrer)
        : mError(error), mDocument(document), mReferrer(referrer) {}
    int32_t getErrorClass() const override { return mError.getErrorClass(); }
    int32_t getSeverity() const override { return 0; }
    std::string getFullErrorMessage() const override {
        std::string original = mError.getFullErrorMessage();
        static constexpr std::string_view CRITICAL = "Critical error: ";
        if (std::string_view(original).starts_with(CRITICAL)) {
            original.erase(0, CRITICAL.size());
        }
        return "Error: external document \"" + mDocument + "\", referred to by \"" + mReferrer +
               "\", could not be read: " + original;
    }

private:
    const IError& mError;
    const std::string& mDocument;
    const std::string& mReferrer;
};

// The client's handler for the errors of one external document.
class ExternalDocumentErrors : public IErrorHandler {
public:
    ExternalDocumentErrors(IErrorHandler* client, std::string document, std::string referrer)
        : mClient(client), mDocument(std::move(document)), mReferrer(std::move(referrer)) {}
    bool handleError(const IError* error) override {
        if (mClient == nullptr) {
            return false;
        }
        if (error == nullptr || error->getSeverity() != 1) {
            return mClient->handleError(error);
        }
        const ExternalDocumentError external(*error, mDocument, mReferrer);
        return mClient->handleError(&external);
    }

    const std::string& referrer() const { return mReferrer; }

private:
    IErrorHandler* mClient;
    std::string mDocument;
    std::string mReferrer;
};

}  // namespace

std::string DocumentLoader::tableKey(const Orvane::URI& uri) const {
    std::string scheme = lowerCase(uri.getScheme());
    std::string authority = uri.getAuthority();
    std::string path = uri.getPath();
    if (scheme.empty() && (authority.empty() && path.empty())) {
        return uri.getURIString();
    }
    if (scheme.empty()) {
        scheme = Orvane::URI::SCHEME_FILE;
    }
    if (scheme == Orvane::URI::SCHEME_FILE) {
        if (lowerCase(authority) == "localhost") {
            authority.clear();
        }
        if (authority.empty() && (path.empty() || path[0] != '/')) {
            if (path != mLastRelativePath || mLastResolvedPath.empty()) {
                mLastRelativePath = path;
                mLastResolvedPath = Orvane::URI(mWorkingFolder, "./" + path).getPath();
            }
            path = mLastResolvedPath;
        }
    }
    return Orvane::URI::assemble(scheme, authority, path, uri.getQuery(), uri.getFragment());
}

bool DocumentLoader::mayRead(const Orvane::URI& uri) const {
    if (mReadableFolder.empty()) {
        return true;
    }
    return LibxmlSaxAdapter::liesInsideFolder(uri, mReadableFolder);
}

bool DocumentLoader::isUnreadDocument(const Orvane::URI& uri) const {
    const Orvane::URI document(
        Orvane::URI::assemble(uri.getScheme(), uri.getAuthority(), uri.getPath(), uri.getQuery(), std::string()));
    return mUnreadDocuments.count(tableKey(document)) > 0;
}

void DocumentLoader::registerDocument(const Orvane::URI& uri) {
    mFileIds[tableKey(uri)] = mNextFileId;
    mFileUris[mNextFileId] = uri;
    ++mNextFileId;
}

bool DocumentLoader::load(const Orvane::URI& uri, const char* buffer, std::size_t length, bool fromBuffer,
                          Daskel::IWriter* writer) {
    if (writer == nullptr) {
        return false;
    }
    mWriter = writer;
    if (!fromBuffer) {
        writer->start();
    }
    SaxParserErrorHandler errorAdapter(mErrorHandler, uri.getURIString());
    mWorkingFolder = workingFolderUri();
    mLastResolvedPath.clear();
    // Documents queued by an earlier load that failed are not read any more.
    mCurrentFileId = mNextFileId;
    const uint32_t firstFileId = mCurrentFileId;
    registerDocument(uri);
    const std::string documentKey = tableKey(uri);
    if (const auto earlier = mReferencedDocuments.find(documentKey); earlier != mReferencedDocuments.end()) {
        for (const Orvane::URI& referenced : earlier->second) {
            mReferringFiles[mNextFileId] = firstFileId;
            registerDocument(referenced);
        }
    }

    bool failed = false;
    bool first = true;
    while (mCurrentFileId < mNextFileId) {
        const Orvane::URI documentUri = mFileUris[mCurrentFileId];
        const bool external = mCurrentFileId != firstFileId;
        const auto referrer = mReferringFiles.find(mCurrentFileId);
        ExternalDocumentErrors externalErrors(
            mErrorHandler, documentUri.getURIString(),
            referrer != mReferringFiles.end() ? mFileUris[referrer->second].getURIString() : std::string());
        SaxParserErrorHandler externalAdapter(&externalErrors, documentUri.getURIString());
        bool loaded;
        if (!(first && fromBuffer) && !mayRead(documentUri)) {
            LoaderError error(ERROR_OUTSIDE_READABLE_FOLDER, external ? 0 : 1,
                              "the document \"" + documentUri.getURIString() + "\"" +
                                  (external ? ", referred to by \"" + externalErrors.referrer() + "\"," : "") +
                                  " lies outside the folder \"" +
                                  mReadableFolder.substr(0, mReadableFolder.find_last_not_of("\\/") + 1) +
                                  "\" that this load reads documents from: it is not read");
            mUnreadDocuments.insert(tableKey(documentUri));
            if (mErrorHandler != nullptr) {
                mErrorHandler->handleError(&error);
            }
            loaded = false;
        } else {
            FileLoader fileLoader(*this, documentUri, external ? externalAdapter : errorAdapter, mObjectKinds,
                                  mLoadedKinds);
            loaded = first && fromBuffer ? fileLoader.loadFromBuffer(buffer, length) : fileLoader.load();
        }
        first = false;
        // An external document that cannot be opened or read loses only what it held: its
        // references resolve to nothing, and the referring document goes on.
        if (!loaded && !external) {
            failed = true;
            break;
        }
        ++mCurrentFileId;
    }
    if (failed) {
        writer->cancel("Generic error");
        writer->finish();
        mLoadedKinds |= mObjectKinds;
        return false;
    }
    std::vector<Orvane::URI>& referenced = mReferencedDocuments[documentKey];
    referenced.clear();
    for (auto it = mFileUris.upper_bound(firstFileId); it != mFileUris.end(); ++it) {
        referenced.push_back(it->second);
    }
    {
        DocumentPostProcessor postProcessor(*this, errorAdapter, mObjectKinds, mLoadedKinds);
        postProcessor.postProcess();
    }
    writer->finish();
    mLoadedKinds |= mObjectKinds;
    return true;
}

Daskel::UniqueId DocumentLoader::getUniqueId(const Orvane::URI& uri, Daskel::ClassId classId) {
    std::string key = tableKey(uri);
    const auto it = mUriIds.find(key);
    if (it != mUriIds.end()) {
        return it->second;
    }
    const uint64_t objectId = mObjectIds.nextObjectId(classId);
    const Daskel::UniqueId uniqueId(classId, objectId, getFileId(uri));
    mUriIds.emplace(std::move(key), uniqueId);
    return uniqueId;
}

Daskel::UniqueId DocumentLoader::findUniqueId(const Orvane::URI& uri) const {
    const auto it = mUriIds.find(tableKey(uri));
    return it != mUriIds.end() ? it->second : Daskel::UniqueId::INVALID;
}

std::string DocumentLoader::uriOf(const Daskel::UniqueId& uniqueId) const {
    // Only asked when a reference is reported: a walk is enough.
    for (const auto& [key, id] : mUriIds) {
        if (id == uniqueId) {
            return key;
        }
    }
    return std::string();
}

std::string DocumentLoader::documentUriOf(uint32_t fileId) const {
    const auto it = mFileUris.find(fileId);
    return it != mFileUris.end() ? tableKey(it->second) : std::string();
}

Daskel::UniqueId DocumentLoader::createUniqueId(Daskel::ClassId classId) {
    return Daskel::UniqueId(classId, mObjectIds.nextObjectId(classId), mCurrentFileId);
}

uint32_t DocumentLoader::getFileId(const Orvane::URI& uri) {
    if (uri.getScheme().empty() && uri.getAuthority().empty() && uri.getPath().empty() && uri.getQuery().empty()) {
        return mCurrentFileId;
    }
    Orvane::URI document = uri;
    if (!uri.getFragment().empty()) {
        document.set(uri.getScheme(), uri.getAuthority(), uri.getPath(), uri.getQuery(), std::string());
    }
    const auto it = mFileIds.find(tableKey(document));
    if (it != mFileIds.end()) {
        return it->second;
    }
    const uint32_t fileId = mNextFileId;
    registerDocument(document);
    mReferringFiles[fileId] = mCurrentFileId;
    return fileId;
}

void DocumentLoader::addFormula(std::unique_ptr<Daskel::Formula> formula) {
    const Daskel::UniqueId uniqueId = formula->uniqueId;
    if (mFormulas.contains(uniqueId)) {
        retireFormula(std::move(formula));
    } else {
        mFormulas.emplace(uniqueId, std::move(formula));
    }
}

uint32_t DocumentLoader::getTextureMapId(const std::string& semantic) {
    const auto it = mTextureMapIds.find(semantic);
    if (it != mTextureMapIds.end()) {
        return it->second;
    }
    const uint32_t id = mTextureMapCounter++;
    mTextureMapIds.emplace(semantic, id);
    return id;
}

}  // namespace Morrask
