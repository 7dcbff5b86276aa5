/*
 * Loads a document together with the documents it refers to, and gives every URI met on the way a
 * unique id. load puts the document in a queue of file ids and reads until the queue is empty;
 * while a file is read, getFileId adds newly referenced documents to its end. After the last file
 * the post-processor runs and the writer is finished. URIs are first brought to one normal form by
 * tableKey, on which the id, file and unread-document tables all rest. These tables outlive a
 * single load, so a later load finds the ids given by earlier ones.
 */
#include "loader/DocumentLoader.h"

#include "loader/DocumentProcessor.h"

#include "base/Exception.h"
#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/Utils.h"
#include "parser/runtime/LibxmlSaxAdapter.h"
#include "base/WindowsApi.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace Morrask {

int32_t MaterialSymbolTable::getMaterialId(const std::string& symbol) {
    // No symbol is a case of its own and gets 0 without an entry in the table.
    if (symbol.empty()) {
        return 0;
    }
    const auto it = mIds.find(symbol);
    if (it != mIds.end()) {
        return it->second;
    }
    // Counted up before use, so the counter's starting value is never handed out for a named
    // symbol.
    ++mCounter;
    mIds.emplace(symbol, mCounter);
    return mCounter;
}

// A strict ordering by controller data, then source, then joints; nothing else in the two objects
// takes part. Two controllers that agree in these give false both ways round, which an ordered
// container reads as the same key.
bool compareSkinControllerKeys(const Daskel::SkinController& a, const Daskel::SkinController& b) {
    if (a.skinControllerData != b.skinControllerData) {
        return a.skinControllerData < b.skinControllerData;
    }
    if (a.source != b.source) {
        return a.source < b.source;
    }
    // Settling different counts first makes every index of the loop below valid in both lists. A
    // list of two joints thus comes before one of three, whatever the joints are.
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

// Trees given by the caller are used in place and must live as long as the loader uses them;
// without any, the loader falls back on its own.
DocumentLoader::DocumentLoader(IErrorHandler* errorHandler, Daskel::NodeTrees* nodeTrees)
    : mErrorHandler(errorHandler), mNodeTrees(nodeTrees != nullptr ? nodeTrees : &mOwnNodeTrees) {}

DocumentLoader::~DocumentLoader() {
    // The large blocks go before the many small objects of the scenes: freed after them, each
    // would make the allocator merge every small block freed so far.
    mIdSidEntries.clear();
    // Assigning an empty map also gives back the bucket array, which clear would keep.
    mIdSidNodes = {};
    mSidTreeRoot.reset();
}

// The handler is kept as a plain pointer and stays the caller's; it has to live for as long as
// documents are loaded.
void DocumentLoader::registerExtraDataCallbackHandler(IExtraDataCallbackHandler* handler) {
    mExtraDataHandlers.push_back(handler);
}

bool DocumentLoader::loadDocument(const std::string& uri, const char* buffer, std::size_t length,
                                  Daskel::IWriter* writer) {
    return load(Orvane::URI(uri), buffer, length, true, writer);
}

bool DocumentLoader::loadDocument(const std::string& fileName, Daskel::IWriter* writer) {
    // A long-form name that stands for no plain name names no file of a URI: refused by
    // name, never read as a server's.
    if (!Orvane::Files::plainName(fileName)) {
        if (writer == nullptr) {
            return false;
        }
        // The writer is taken through start, cancel and finish although nothing is read, the same
        // sequence as for a file that fails to load.
        writer->start();
        SaxParserErrorHandler errors(mErrorHandler, fileName);
        errors.handleError(ParseErrorRecord(1, ERROR_COULD_NOT_OPEN_FILE, nullptr, nullptr, 0, 0,
                                            fileName + ": the name " + Orvane::Files::refusalOf(fileName)));
        writer->cancel("Generic error");
        writer->finish();
        return false;
    }
    return load(Orvane::URI(Orvane::URI::nativePathToUri(fileName)), nullptr, 0, false, writer);
}

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes above 127 would be where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

Orvane::URI workingFolderUri() {
    // Asked in wide text: the narrow call would give the folder in the code page.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::u16string wide(size, u'\0');
    // A size of 0 means the first call failed, and it is tested before the buffer is used. Either
    // failure gives the file root as the folder.
    if (size == 0 || GetCurrentDirectoryW(size, Orvane::Win::winText(wide.data())) == 0) {
        return Orvane::URI("file:///");
    }
    // The size asked for counts the terminating zero: for a folder of 5 characters it is 6. The
    // string is cut back to the text before that zero.
    wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
    std::string folder;
    try {
        folder = Orvane::StringUtils::wideToUtf8(wide);
    } catch (const Orvane::Exception&) {
        return Orvane::URI("file:///");
    }
    // The trailing slash makes the last folder count. Against /C:/work/ the name a.dae resolves to
    // /C:/work/a.dae, but against /C:/work it would become /C:/a.dae.
    std::string path = Orvane::URI::addTrailingSlash(Orvane::URI::nativePathToUri(folder));
    if (path.empty() || path[0] != '/') {
        path.insert(path.begin(), '/');
    }
    return Orvane::URI("file://" + path);
}

// An error of an external document as the client sees it: never critical, since the
// referring document goes on without what the external one held, and naming both.
// A loader error the client can tell by its type: the document is left out, with the reason.
class ExternalDocumentError : public LoaderError {
public:
    // The message is built from the parameters, since the base class is constructed before the
    // members exist.
    ExternalDocumentError(const IError& error, const std::string& document, const std::string& referrer)
        : LoaderError(ERROR_DOCUMENT_NOT_READ, 0,
                      "the document \"" + document + "\", referred to by \"" + referrer +
                          "\", could not be read: " + reasonOf(error)),
          mError(error), mDocument(document), mReferrer(referrer) {}
    // The class of the underlying error is kept, so a client that sorts by it still sees where the
    // trouble came from.
    int32_t getErrorClass() const override { return mError.getErrorClass(); }
    std::string getFullErrorMessage() const override {
        return "Error: external document \"" + mDocument + "\", referred to by \"" + mReferrer +
               "\", could not be read: " + reasonOf(mError);
    }

private:
    static std::string reasonOf(const IError& error) {
        std::string original = error.getFullErrorMessage();
        static constexpr std::string_view CRITICAL = "Critical error: ";
        // The error is passed on as not critical, so its text must not claim otherwise: "Critical
        // error: no data" becomes "no data". The words are removed only at the very beginning.
        if (std::string_view(original).starts_with(CRITICAL)) {
            original.erase(0, CRITICAL.size());
        }
        return original;
    }

    // These are references, so the object is good only while the error and both names live, that
    // is for the call to the client. A handler that wants to keep something must copy it.
    const IError& mError;
    const std::string& mDocument;
    const std::string& mReferrer;
};

// The client's handler for the errors of one external document.
class ExternalDocumentErrors : public IErrorHandler {
public:
    // The names are held by value here, since the errors made in handleError refer to them.
    ExternalDocumentErrors(IErrorHandler* client, std::string document, std::string referrer)
        : mClient(client), mDocument(std::move(document)), mReferrer(std::move(referrer)) {}
    bool handleError(const IError* error) override {
        if (mClient == nullptr) {
            return false;
        }
        // Only errors of severity 1 are recast; a null error or one of another severity reaches
        // the client unchanged.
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
    std::string key = tableKeyOf(uri.getScheme(), uri.getAuthority(), uri.getPath(), uri.getQuery(), uri.getURIString());
    // For a URI that is nothing but a fragment, tableKeyOf has returned the full text already.
    // Without this test "#box" would become "#box#box".
    if (!uri.getFragment().empty() &&
        !(uri.getScheme().empty() && uri.getAuthority().empty() && uri.getPath().empty())) {
        key += '#';
        key += uri.getFragment();
    }
    return key;
}

std::string DocumentLoader::tableKeyOf(const std::string& schemeText, const std::string& authorityText,
                                       const std::string& pathText, const std::string& query,
                                       const std::string& uriText) const {
    if (schemeText.empty() && (authorityText.empty() && pathText.empty())) {
        return uriText;
    }
    std::string scheme = lowerCase(schemeText);
    std::string authority = authorityText;
    std::string path = pathText;
    if (scheme.empty()) {
        scheme = Orvane::URI::SCHEME_FILE;
    }
    if (scheme == Orvane::URI::SCHEME_FILE) {
        if (lowerCase(authority) == "localhost") {
            authority.clear();
        }
        if (authority.empty() && (path.empty() || path[0] != '/')) {
            // Remembers the last relative path with its result, as the same document is asked
            // about again and again. An empty result means nothing is remembered; load empties it
            // because the working folder may have changed.
            if (path != mLastRelativePath || mLastResolvedPath.empty()) {
                mLastRelativePath = path;
                // The "./" keeps a first segment with a colon from being read as a scheme.
                mLastResolvedPath = Orvane::URI(mWorkingFolder, "./" + path).getPath();
            }
            path = mLastResolvedPath;
        }
    }
    return Orvane::URI::assemble(scheme, authority, path, query, std::string());
}

bool DocumentLoader::mayRead(const Orvane::URI& uri) const {
    // With no folder set, documents may come from anywhere.
    if (mReadableFolder.empty()) {
        return true;
    }
    return LibxmlSaxAdapter::liesInsideFolder(uri, mReadableFolder);
}

bool DocumentLoader::isUnreadDocument(const Orvane::URI& uri) const {
    // Unread documents are recorded without a fragment, so the fragment is taken off before the
    // look-up; a.dae#box is found under a.dae.
    const Orvane::URI document(
        Orvane::URI::assemble(uri.getScheme(), uri.getAuthority(), uri.getPath(), uri.getQuery(), std::string()));
    return mUnreadDocuments.count(tableKey(document)) > 0;
}

// Registering is also queueing: load reads every id from its current one up to mNextFileId, so ids
// have to follow one another without gaps. A document registered again gets a new id under its
// key, while the earlier id still leads to its URI.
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
    // The remembered path depends on the working folder and the remembered fragment document on
    // the current file, so neither may carry over from the load before.
    mLastResolvedPath.clear();
    mFragmentDocumentKnown = false;
    // Documents queued by an earlier load that failed are not read any more.
    mCurrentFileId = mNextFileId;
    const uint32_t firstFileId = mCurrentFileId;
    registerDocument(uri);
    const std::string documentKey = tableKey(uri);
    // References whose ids are already in the table do not ask for a file id again, so on a
    // repeated load nothing would queue the documents they point to. The list kept from the last
    // successful load does that instead.
    if (const auto earlier = mReferencedDocuments.find(documentKey); earlier != mReferencedDocuments.end()) {
        for (const Orvane::URI& referenced : earlier->second) {
            // Has to come before registerDocument, which moves mNextFileId on.
            mReferringFiles[mNextFileId] = firstFileId;
            registerDocument(referenced);
        }
    }

    bool failed = false;
    bool first = true;
    // The end of the queue moves while the loop runs. If the document is 5 and refers to two
    // others, they become 6 and 7, and a new one found while reading 6 becomes 8.
    while (mCurrentFileId < mNextFileId) {
        const Orvane::URI documentUri = mFileUris[mCurrentFileId];
        const bool external = mCurrentFileId != firstFileId;
        const auto referrer = mReferringFiles.find(mCurrentFileId);
        ExternalDocumentErrors externalErrors(
            mErrorHandler, documentUri.getURIString(),
            referrer != mReferringFiles.end() ? mFileUris[referrer->second].getURIString() : std::string());
        SaxParserErrorHandler externalAdapter(&externalErrors, documentUri.getURIString());
        bool loaded;
        // A document handed over in a buffer is already in memory, so the readable folder is not
        // asked about it.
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
        // references resolve to nothing, and the referring document goes on. Its own error
        // tells why; the references into it need no word of their own.
        if (!loaded && external) {
            mUnreadDocuments.insert(tableKey(documentUri));
        }
        // Only the failure of the document asked for ends the load; what is still queued is then
        // left unread.
        if (!loaded && !external) {
            failed = true;
            break;
        }
        ++mCurrentFileId;
    }
    // Post-processing is skipped after a failure, but the kinds of this load still count as
    // loaded, since the writer may have received some of them.
    if (failed) {
        writer->cancel("Generic error");
        writer->finish();
        mLoadedKinds |= mObjectKinds;
        return false;
    }
    std::vector<Orvane::URI>& referenced = mReferencedDocuments[documentKey];
    referenced.clear();
    // Starting just after the first file id leaves out the document itself and takes in those
    // reached indirectly. The list was emptied before, so it reflects this load alone.
    for (auto it = mFileUris.upper_bound(firstFileId); it != mFileUris.end(); ++it) {
        referenced.push_back(it->second);
    }
    {
        // The inner block ends the post-processor's life before the writer is told that the load
        // is finished.
        DocumentPostProcessor postProcessor(*this, errorAdapter, mObjectKinds, mLoadedKinds);
        postProcessor.postProcess();
    }
    writer->finish();
    // Merged only now because the file loaders and the post-processor were given both masks and
    // have to tell this load's kinds from the earlier ones.
    mLoadedKinds |= mObjectKinds;
    return true;
}

// The number is the document's index in mKeyDocuments, by which uriOf gets back to the text, so
// the map and the vector must grow together.
uint32_t DocumentLoader::keyDocumentNumber(const std::string& document) {
    const auto found = mKeyDocumentNumbers.find(document);
    if (found != mKeyDocumentNumbers.end()) {
        return found->second;
    }
    const auto number = static_cast<uint32_t>(mKeyDocuments.size());
    mKeyDocuments.reserve(mKeyDocuments.size() + 1);
    mKeyDocumentNumbers.emplace(document, number);
    mKeyDocuments.push_back(document);
    return number;
}

DocumentLoader::IdKey DocumentLoader::idKeyOf(const std::string& key) {
    const std::size_t hash = key.find('#');
    if (hash == std::string::npos) {
        return IdKey{keyDocumentNumber(key), std::string()};
    }
    return IdKey{keyDocumentNumber(key.substr(0, hash)), key.substr(hash)};
}

// Finds the id of a URI or makes one, so a reference and the element it names get the same id
// whichever is met first. defines is true for the element itself and records that its kind is
// present under this URI.
Daskel::UniqueId DocumentLoader::getUniqueId(const Orvane::URI& uri, Daskel::ClassId classId, bool defines) {
    const IdKey key = idKeyOf(tableKey(uri));
    const auto [entry, added] = mUriIds.findOrAdd(key.document, key.rest);
    if (!added) {
        return idOfKind(*entry, classId, defines);
    }
    try {
        const uint64_t objectId = nextObjectId(classId);
        entry->id = Daskel::UniqueId(classId, objectId, getFileId(uri));
    } catch (...) {
        // The place made by findOrAdd is still empty; taken back, it cannot be found later as an
        // entry without an id.
        mUriIds.removeLast();
        throw;
    }
    indexRecordedId(*entry);
    if (defines) {
        noteDefinition(*entry, classId);
    }
    return entry->id;
}

std::string DocumentLoader::restOfKind(const std::string& rest, Daskel::ClassId classId) {
    // A NUL, which no URI holds, and the kind.
    return rest + '\0' + std::to_string(referenceKindOf(classId));
}

// Starts from the entry of the plain key. If that is of the wanted kind its id is the answer;
// otherwise an entry under the key extended by the kind is found or made.
Daskel::UniqueId DocumentLoader::idOfKind(UriIdTable::Entry& first, Daskel::ClassId classId, bool defines) {
    const UriIdTable::Entry* entry = &first;
    if (referenceKindOf(first.id.classId) != referenceKindOf(classId)) {
        // Elements of different kinds that share an id (documents merged by hand or by tools)
        // keep an entry each, so that each reference finds the element of the kind it names.
        first.otherKinds = true;
        // first is used again after this addition, and uriOf's index keeps pointers to entries, so
        // entries must keep their address while the table grows.
        const auto [other, added] = mUriIds.findOrAdd(first.document, restOfKind(first.rest, classId));
        if (added) {
            try {
                other->id = Daskel::UniqueId(classId, nextObjectId(classId), first.id.fileId);
            } catch (...) {
                mUriIds.removeLast();
                throw;
            }
            indexRecordedId(*other);
        }
        entry = other;
    }
    if (defines) {
        // Noted on the first entry whatever the kind, so that one entry gathers all kinds defined
        // under the URI.
        noteDefinition(first, classId);
    }
    return entry->id;
}

std::vector<SharedId> DocumentLoader::idsSharedAcrossKinds() const {
    std::vector<SharedId> shared;
    shared.reserve(mSharedAcrossKinds.size());
    for (const UriIdTable::Entry* entry : mSharedAcrossKinds) {
        shared.push_back({mKeyDocuments[entry->document] + entry->rest, entry->definedKinds});
    }
    return shared;
}

// Gives the same id as getUniqueId for the document with that fragment, but works out the
// document's key, number and file id once and reuses them for the fragments that follow.
Daskel::UniqueId DocumentLoader::getUniqueIdInDocument(const Orvane::URI& document, std::string_view fragment,
                                                       Daskel::ClassId classId, bool defines) {
    // A document URI with a fragment of its own takes the whole road.
    if (!document.getFragment().empty()) {
        return getUniqueId(Orvane::URI(document, "#" + std::string(fragment)), classId, defines);
    }
    // The current file id belongs to the test because an empty document URI means the file being
    // read, a different one after each step of the queue.
    if (!mFragmentDocumentKnown || mFragmentDocument != document.getURIString() ||
        mFragmentCurrentFileId != mCurrentFileId) {
        mFragmentDocument = document.getURIString();
        mFragmentDocumentKey = tableKeyOf(document.getScheme(), document.getAuthority(), document.getPath(),
                                          document.getQuery(), document.getURIString());
        mFragmentCurrentFileId = mCurrentFileId;
        // Asking for the file id can queue the document, so it waits until a new id really needs
        // it.
        mFragmentFileIdKnown = false;
        mFragmentRestHashed = false;
        // Keys are parted at their first '#': a document key holding one takes the whole road.
        mFragmentDocumentKnown = mFragmentDocumentKey.find('#') == std::string::npos;
        if (!mFragmentDocumentKnown) {
            return getUniqueId(Orvane::URI(document, "#" + std::string(fragment)), classId, defines);
        }
        mFragmentDocumentNumber = keyDocumentNumber(mFragmentDocumentKey);
    }
    // "#" + fragment against the document is the document with that fragment: its key is
    // the document's with the fragment appended. Made in one buffer kept from call to call,
    // and hashed already when the same fragment was fetched ahead.
    const uint64_t hash = mFragmentRestHashed && mFragmentRest.size() == fragment.size() + 1 &&
                                  std::string_view(mFragmentRest).substr(1) == fragment
                              ? mFragmentRestHash
                              : keyFragment(fragment);
    // A hash made ahead serves a single look-up.
    mFragmentRestHashed = false;
    // One probe finds the id or makes its place; a place not filled is taken back.
    const auto [entry, added] = mUriIds.findOrAdd(mFragmentDocumentNumber, mFragmentRest, hash);
    if (!added) {
        // The common case, a reference to a known element of the same kind, has nothing to record
        // and ends here.
        if (!defines && referenceKindOf(entry->id.classId) == referenceKindOf(classId)) {
            return entry->id;
        }
        return idOfKind(*entry, classId, defines);
    }
    try {
        // The first new id asks for the document's file id (which may queue it); the document
        // is then known, and keeps that id for the rest of the load.
        if (!mFragmentFileIdKnown) {
            mFragmentFileId = getFileId(Orvane::URI(document, "#" + std::string(fragment)));
            mFragmentFileIdKnown = true;
        }
        entry->id = Daskel::UniqueId(classId, nextObjectId(classId), mFragmentFileId);
    } catch (...) {
        mUriIds.removeLast();
        throw;
    }
    indexRecordedId(*entry);
    if (defines) {
        noteDefinition(*entry, classId);
    }
    return entry->id;
}

// Leaves the '#' and the fragment in mFragmentRest, where the look-up reads them, and returns
// their hash. The document number must already be set.
uint64_t DocumentLoader::keyFragment(std::string_view fragment) {
    mFragmentRest.assign(1, '#');
    mFragmentRest += fragment;
    return UriIdTable::hashOf(mFragmentDocumentNumber, mFragmentRest);
}

void DocumentLoader::prefetchUniqueIdInDocument(std::string_view fragment) {
    // Fetched for the document asked about last, which is nearly always the one asked about
    // next: the look-up checks that, and a look-up of another document makes its own hash.
    if (mFragmentDocumentKnown) {
        mFragmentRestHash = keyFragment(fragment);
        mFragmentRestHashed = true;
        mUriIds.prefetch(mFragmentRestHash);
    }
}

// Only looks: unlike getUniqueId it adds no document number, id or queued file, and gives INVALID
// for what is unknown. A classId of 0 accepts an entry of any kind.
Daskel::UniqueId DocumentLoader::findUniqueId(const Orvane::URI& uri, Daskel::ClassId classId) const {
    const std::string key = tableKey(uri);
    const std::size_t hash = key.find('#');
    const auto document = mKeyDocumentNumbers.find(key.substr(0, hash));
    if (document == mKeyDocumentNumbers.end()) {
        return Daskel::UniqueId::INVALID;
    }
    const UriIdTable::Entry* entry = mUriIds.find(
        document->second, hash == std::string::npos ? std::string_view() : std::string_view(key).substr(hash));
    if (entry != nullptr && classId != 0 && referenceKindOf(entry->id.classId) != referenceKindOf(classId)) {
        // otherKinds spares the second look-up when no other kind was ever entered under this key.
        entry = entry->otherKinds ? mUriIds.find(entry->document, restOfKind(entry->rest, classId)) : nullptr;
    }
    return entry != nullptr ? entry->id : Daskel::UniqueId::INVALID;
}

void DocumentLoader::indexRecordedId(const UriIdTable::Entry& entry) {
    // There is nothing to keep up to date until uriOf has built the index for the first time.
    if (mUrisOfIds) {
        try {
            mUrisOfIds->try_emplace(entry.id, &entry);
        } catch (...) {
            // Made again whole when next asked.
            mUrisOfIds.reset();
            throw;
        }
    }
}

std::string DocumentLoader::uriOf(const Daskel::UniqueId& uniqueId) const {
    // Asked only when a reference is reported: the index is made by the first report, and
    // kept from then on.
    if (!mUrisOfIds) {
        auto index = std::make_unique<std::map<Daskel::UniqueId, const UriIdTable::Entry*>>();
        mUriIds.forEach([&](const UriIdTable::Entry& entry) { index->try_emplace(entry.id, &entry); });
        // The index is put in place only when complete, so an exception while it is filled leaves
        // none rather than half of one.
        mUrisOfIds = std::move(index);
    }
    const auto found = mUrisOfIds->find(uniqueId);
    // Ids from createUniqueId were never tied to a URI and end here with an empty string.
    if (found == mUrisOfIds->end()) {
        return std::string();
    }
    // An entry of another kind than its key's first one names the URI of that key.
    const std::string& rest = found->second->rest;
    return mKeyDocuments[found->second->document] + rest.substr(0, rest.find('\0'));
}

std::string DocumentLoader::documentUriOf(uint32_t fileId) const {
    const auto it = mFileUris.find(fileId);
    return it != mFileUris.end() ? tableKey(it->second) : std::string();
}

Daskel::UniqueId DocumentLoader::createUniqueId(Daskel::ClassId classId) {
    return Daskel::UniqueId(classId, nextObjectId(classId), mCurrentFileId);
}

uint32_t DocumentLoader::getFileId(const Orvane::URI& uri) {
    // A URI with at most a fragment means the file being read.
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
    // Kept before registerDocument moves the counter on, so the referrer is stored under the id
    // the new document receives.
    const uint32_t fileId = mNextFileId;
    registerDocument(document);
    mReferringFiles[fileId] = mCurrentFileId;
    return fileId;
}

void DocumentLoader::releaseSidTree() {
    // The new root is made before anything is dropped; if memory runs out here, the old tree and
    // its tables are untouched.
    auto root = std::make_unique<SidTreeNode>(std::string(), nullptr);
    mInstanceControllers.clear();
    mIdSidNodes = {};
    mIdSidEntries.clear();
    mIdSidNodesIndexed = false;
    mSidTreeRoot = std::move(root);
}

// Until the map is asked for, entries are only appended to the list, which is cheaper; afterwards
// they go straight into the map. In both cases the last node of an id wins.
void DocumentLoader::enterIdSidNode(std::string_view id, SidTreeNode* node) {
    if (mIdSidNodesIndexed) {
        mIdSidNodes[std::string(id)] = node;
    } else {
        mIdSidEntries.add(id, node);
    }
}

// Stores one record: the node pointer, the length of the id, then its characters, so the caller's
// text need not live on. Records fill the built-in buffer first and then the newest block; room
// left at the end of an older block stays unused.
void DocumentLoader::IdSidList::add(std::string_view id, SidTreeNode* node) {
    const std::size_t size = recordSize(id.size());
    unsigned char* bytes = mFirst;
    std::size_t* used = &mFirstUsed;
    std::size_t room = sizeof mFirst;
    if (!mBlocks.empty()) {
        bytes = mBlocks.back().bytes.get();
        used = &mBlocks.back().used;
        room = mBlocks.back().size;
    }
    if (room - *used < size) {
        // Each block twice the last, up to a size that a long id may still pass.
        constexpr std::size_t LARGEST = 64 * 1024;
        const std::size_t grown = std::min(std::max(room * 2, sizeof mFirst), LARGEST);
        Block block;
        // An id too long for the usual block size gets a block of exactly its record's size, so
        // one record always fits whole.
        block.size = std::max(grown, size);
        block.bytes = std::make_unique_for_overwrite<unsigned char[]>(block.size);
        mBlocks.push_back(std::move(block));
        // The new block is now the one to fill, and both pointers must be taken from the vector
        // after the addition, which may have moved its elements.
        bytes = mBlocks.back().bytes.get();
        used = &mBlocks.back().used;
    }
    unsigned char* record = bytes + *used;
    const std::size_t length = id.size();
    std::memcpy(record, &node, sizeof node);
    std::memcpy(record + sizeof node, &length, sizeof length);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (length != 0) {
        std::memcpy(record + HEADER, id.data(), length);
    }
    *used += size;
}

void DocumentLoader::IdSidList::clear() {
    mFirstUsed = 0;
    mBlocks.clear();
    mBlocks.shrink_to_fit();
}

// Builds the map on the first request and returns it by reference, so nodes entered later show up
// in it and releaseSidTree empties it.
const std::unordered_map<std::string, SidTreeNode*>& DocumentLoader::getIdSidNodes() {
    if (!mIdSidNodesIndexed) {
        // Entered in order: a later node of an id replaces an earlier one.
        mIdSidEntries.forEach([&](std::string_view id, SidTreeNode* node) { mIdSidNodes[std::string(id)] = node; });
        mIdSidEntries.clear();
        mIdSidNodesIndexed = true;
    }
    return mIdSidNodes;
}

void DocumentLoader::addFormula(std::unique_ptr<Daskel::Formula> formula) {
    // Read first, because the formula is moved away in either branch. The formula entered first
    // under an id stays; a later one with the same id is handed to retireFormula.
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
    // The counter is raised after use, so the first semantic gets its starting value, and an empty
    // semantic is numbered like any other.
    const uint32_t id = mTextureMapCounter++;
    mTextureMapIds.emplace(semantic, id);
    return id;
}

}  // namespace Morrask
