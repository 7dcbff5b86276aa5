// The entry point of the read path: loads a COLLADA document and the local documents
// it refers to into framework objects and hands them to a writer.
#pragma once

#include "loader/ExtraDataDispatcher.h"
#include "loader/KinematicsRecords.h"
#include "loader/LoaderErrors.h"
#include "loader/SidTree.h"
#include "loader/UriIdTable.h"

#include "base/URI.h"
#include "framework/Animation.h"
#include "framework/CameraLight.h"
#include "framework/Effects.h"
#include "framework/IDocumentLoader.h"
#include "framework/Instances.h"
#include "framework/IWriter.h"
#include "framework/Kinematics.h"
#include "framework/NodeTrees.h"
#include "framework/Scenes.h"
#include "framework/UniqueId.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Morrask {

// Bit n stands for IWriter operation n + 4 (bit 0 global asset ... bit 15 kinematics scene).
using ObjectKindFlags = uint32_t;

namespace ObjectKinds {
inline constexpr ObjectKindFlags GLOBAL_ASSET = 0x1;
inline constexpr ObjectKindFlags SCENE = 0x2;
inline constexpr ObjectKindFlags VISUAL_SCENE = 0x4;
inline constexpr ObjectKindFlags LIBRARY_NODES = 0x8;
inline constexpr ObjectKindFlags GEOMETRY = 0x10;
inline constexpr ObjectKindFlags MATERIAL = 0x20;
inline constexpr ObjectKindFlags EFFECT = 0x40;
inline constexpr ObjectKindFlags CAMERA = 0x80;
inline constexpr ObjectKindFlags IMAGE = 0x100;
inline constexpr ObjectKindFlags LIGHT = 0x200;
inline constexpr ObjectKindFlags ANIMATION = 0x400;
inline constexpr ObjectKindFlags ANIMATION_LIST = 0x800;
inline constexpr ObjectKindFlags SKIN_CONTROLLER_DATA = 0x1000;
inline constexpr ObjectKindFlags CONTROLLER = 0x2000;
inline constexpr ObjectKindFlags FORMULAS = 0x4000;
inline constexpr ObjectKindFlags KINEMATICS_SCENE = 0x8000;
inline constexpr ObjectKindFlags ALL = 0xFFFF;
}  // namespace ObjectKinds

// Material symbols numbered per loader: the first symbol gets 1, an empty one 0.
class MaterialSymbolTable {
public:
    int32_t getMaterialId(const std::string& symbol);

private:
    int32_t mCounter = 0;
    std::map<std::string, int32_t> mIds;
};

// The joint names of a skin's JOINT source.
struct SkinJointNames {
    std::vector<std::string> names;
    // True for an IDREF_array (ids), false for a Name_array (sids).
    bool namesAreIds = false;
};

// One instance_controller waiting for its skin controller.
struct InstanceControllerRecord {
    std::vector<Orvane::URI> skeletonRoots;
    Daskel::InstanceController* instanceController = nullptr;
    // The visual scene (or library of nodes) of the instance: where joint sids are looked for
    // when no skeleton is given.
    const SidTreeNode* sceneSidNode = nullptr;
};

// An animation channel waiting for its target.
struct PendingAnimationBinding {
    Daskel::UniqueId animation;
    uint32_t animationClass = 0;
    SidAddress target;
    // The target as written, to name the channel.
    std::string targetText;
};

// Strict weak order of skin controllers: data, source, joint count, joints.
bool compareSkinControllerKeys(const Daskel::SkinController& a, const Daskel::SkinController& b);

struct SkinControllerKeyLess {
    bool operator()(const Daskel::SkinController& a, const Daskel::SkinController& b) const {
        return compareSkinControllerKeys(a, b);
    }
};

class DocumentLoader : public Daskel::IDocumentLoader {
public:
    // `errorHandler` may be null; it belongs to the client. The node trees the loader makes go
    // into `nodeTrees` when one is given (the client's, which outlives the loader), else into a
    // store of the loader's own.
    explicit DocumentLoader(IErrorHandler* errorHandler, Daskel::NodeTrees* nodeTrees = nullptr);
    DocumentLoader(const DocumentLoader&) = delete;
    DocumentLoader& operator=(const DocumentLoader&) = delete;
    ~DocumentLoader() override;

    bool loadDocument(const std::string& uri, const char* buffer, std::size_t length,
                      Daskel::IWriter* writer) override;
    bool loadDocument(const std::string& fileName, Daskel::IWriter* writer) override;

    // Before loadDocument; the handler belongs to the client.
    void registerExtraDataCallbackHandler(IExtraDataCallbackHandler* handler);
    // Documents are read only from inside this folder (a native path): any
    // other is not opened, and reported as ERROR_OUTSIDE_READABLE_FOLDER (an
    // error for a document referred to, critical for the one loaded). Empty,
    // as by default: every local document is read.
    void setReadableFolder(std::string nativeFolder) { mReadableFolder = std::move(nativeFolder); }
    // Whether the document the URI points into was left unread for lying
    // outside that folder.
    bool isUnreadDocument(const Orvane::URI& uri) const;

    // The id of the URI's element of the class's kind (referenceKindOf): elements of different
    // kinds that share an id each keep one. `defines`: an element of the class has this id,
    // which tells an id that elements of different kinds share (idsSharedAcrossKinds).
    Daskel::UniqueId getUniqueId(const Orvane::URI& uri, Daskel::ClassId classId, bool defines = false);
    // getUniqueId of the reference "#" + `fragment` resolved against `document`; `fragment`
    // is not empty. Every element with an id asks this, so the document's part of the key
    // is kept from one call to the next.
    Daskel::UniqueId getUniqueIdInDocument(const Orvane::URI& document, std::string_view fragment,
                                           Daskel::ClassId classId, bool defines = false);
    // Starts fetching what getUniqueIdInDocument of the fragment in the document it was last
    // asked about reads first: the id's table is large, and the look-up waits on memory.
    void prefetchUniqueIdInDocument(std::string_view fragment);
    // The unique id recorded for the URI's text, of the class's kind when one is given (else
    // the first made for it); invalid when none.
    Daskel::UniqueId findUniqueId(const Orvane::URI& uri, Daskel::ClassId classId = 0) const;
    // The ids that elements of more than one kind define, in the order met.
    std::vector<SharedId> idsSharedAcrossKinds() const;
    // The URI text an id was made for (absolute, as the loader keys it); empty when unknown.
    std::string uriOf(const Daskel::UniqueId& uniqueId) const;
    // The absolute URI of the document a file id names (as the loader keys it); empty when unknown.
    std::string documentUriOf(uint32_t fileId) const;
    Daskel::UniqueId createUniqueId(Daskel::ClassId classId);
    // The file id of the document the URI points into; registers (queues) a new document.
    uint32_t getFileId(const Orvane::URI& uri);
    uint32_t getTextureMapId(const std::string& semantic);

    // The kinds of object written; every kind unless set otherwise.
    void setObjectKinds(ObjectKindFlags kinds) { mObjectKinds = kinds; }
    ObjectKindFlags getObjectKinds() const { return mObjectKinds; }
    ObjectKindFlags& loadedKinds() { return mLoadedKinds; }

    Daskel::IWriter* getWriter() const { return mWriter; }
    IErrorHandler* getErrorHandler() const { return mErrorHandler; }
    int32_t getColladaVersion() const { return mColladaVersion; }
    void setColladaVersion(int32_t version) { mColladaVersion = version; }
    uint32_t getCurrentFileId() const { return mCurrentFileId; }
    uint32_t getNextFileId() const { return mNextFileId; }
    const ExtraDataHandlerList& getExtraDataHandlers() const { return mExtraDataHandlers; }
    MaterialSymbolTable& getMaterialSymbolTable() { return mMaterialSymbols; }

    SidTreeNode& getSidTreeRoot() { return *mSidTreeRoot; }
    // Forgets what the loads so far kept to resolve addresses into what they read: the SID
    // tree, the SID nodes of ids and the records of instance controllers. A client that keeps
    // the node trees calls it once the next load need not resolve into them; a later load
    // resolves against its own documents only.
    void releaseSidTree();
    // The SID node of an id: the last one entered under it.
    void enterIdSidNode(std::string_view id, SidTreeNode* node);
    const std::unordered_map<std::string, SidTreeNode*>& getIdSidNodes();

    // The trees not yet written, held by the store of node trees. Once written to a client that
    // holds the store they are not written again: the client has them.
    std::vector<Daskel::VisualScene*>& pendingVisualScenes() { return mVisualScenes; }
    std::vector<Daskel::LibraryNodes*>& pendingLibraryNodes() { return mLibraryNodes; }
    // Where the trees of the load go; the only one that frees them.
    Daskel::NodeTrees& nodeTrees() { return *mNodeTrees; }
    bool nodeTreesAreTheClients() const { return mNodeTrees != &mOwnNodeTrees; }
    std::vector<std::unique_ptr<Daskel::Effect>>& pendingEffects() { return mEffects; }
    std::vector<std::unique_ptr<Daskel::Light>>& pendingLights() { return mLights; }
    std::vector<std::unique_ptr<Daskel::Camera>>& pendingCameras() { return mCameras; }
    std::vector<std::unique_ptr<Daskel::Controller>>& pendingControllers() { return mControllers; }
    std::map<Daskel::UniqueId, SkinJointNames>& skinJointNames() { return mSkinJointNames; }
    std::map<Daskel::UniqueId, std::list<InstanceControllerRecord>>& instanceControllers() {
        return mInstanceControllers;
    }
    std::map<Daskel::UniqueId, Orvane::URI>& controllerSources() { return mControllerSources; }
    std::set<Daskel::SkinController, SkinControllerKeyLess>& writtenSkinControllers() {
        return mWrittenSkinControllers;
    }
    std::map<Daskel::UniqueId, std::unique_ptr<Daskel::AnimationList>>& animationLists() { return mAnimationLists; }
    std::vector<PendingAnimationBinding>& pendingAnimationBindings() { return mPendingAnimationBindings; }
    // What became of each pending channel at the last post-processing, in their order.
    std::vector<Daskel::AnimationChannel>& animationChannels() { return mAnimationChannels; }
    const std::vector<Daskel::AnimationChannel>& animationChannels() const { return mAnimationChannels; }
    KinematicsIntermediateData& kinematicsData() { return mKinematics; }
    // The formulas of the load by unique id; the first one entered under an id is kept,
    // a later one retired.
    std::map<Daskel::UniqueId, std::unique_ptr<Daskel::Formula>>& formulaTable() { return mFormulas; }
    void addFormula(std::unique_ptr<Daskel::Formula> formula);
    // The SID tree may still point at a formula that is dropped or written: it lives
    // as long as the loader.
    void retireFormula(std::unique_ptr<Daskel::Formula> formula) { mRetiredFormulas.push_back(std::move(formula)); }
    // Room for `count` more retired formulas, so that retiring them allocates nothing (a
    // destructor retires one).
    void keepRoomForRetiredFormulas(std::size_t count = 1) {
        if (mRetiredFormulas.capacity() - mRetiredFormulas.size() < count) {
            mRetiredFormulas.reserve(std::max(mRetiredFormulas.size() * 2, mRetiredFormulas.size() + count));
        }
    }

private:
    bool load(const Orvane::URI& uri, const char* buffer, std::size_t length, bool fromBuffer,
              Daskel::IWriter* writer);
    void registerDocument(const Orvane::URI& uri);
    // Whether the folder documents are read from (when one is set) holds the document.
    bool mayRead(const Orvane::URI& uri) const;
    // The text the tables key a URI by: resolved against the working folder, normalised
    // and absolute, so that every spelling of one file names one document.
    std::string tableKey(const Orvane::URI& uri) const;
    // A table key parted at its first '#': the text before it, as a number of its own (most
    // keys of a load share it), and the rest from the '#' on (empty without one).
    struct IdKey {
        uint32_t document = 0;
        std::string rest;
    };
    IdKey idKeyOf(const std::string& key);
    // The number of a key's text before the '#'; numbered when first met.
    uint32_t keyDocumentNumber(const std::string& document);
    // Makes mFragmentRest the key's rest for the fragment in the document asked about last; its hash.
    uint64_t keyFragment(std::string_view fragment);
    // Enters a recorded key in the index of uriOf, once there is one.
    void indexRecordedId(const UriIdTable::Entry& entry);
    // The id of the class's kind under the key whose first entry, `first`, was found.
    Daskel::UniqueId idOfKind(UriIdTable::Entry& first, Daskel::ClassId classId, bool defines);
    // The rest of the key of the entry of another kind than the first's under a key.
    static std::string restOfKind(const std::string& rest, Daskel::ClassId classId);
    void noteDefinition(UriIdTable::Entry& first, Daskel::ClassId classId) {
        const uint16_t kind = elementKindOf(classId);
        if ((first.definedKinds & kind) == kind) {
            return;
        }
        first.definedKinds |= kind;
        if (first.definedKinds != kind && !first.listedShared) {
            mSharedAcrossKinds.push_back(&first);
            first.listedShared = true;
        }
    }
    // The key a URI of these parts has, fragment left out; `uriText` is the URI's own text.
    std::string tableKeyOf(const std::string& schemeText, const std::string& authorityText, const std::string& pathText,
                           const std::string& query, const std::string& uriText) const;

    int32_t mColladaVersion = 0;
    Daskel::ObjectIdCounter mObjectIds;
    // The counters of the classes numbered last, by class id: nearly every id is of a few classes.
    struct CachedCounter {
        Daskel::ClassId classId = 0;
        uint64_t* next = nullptr;
    };
    std::array<CachedCounter, 4> mCachedCounters{};
    uint64_t nextObjectId(Daskel::ClassId classId) {
        CachedCounter& cached = mCachedCounters[static_cast<uint32_t>(classId) % mCachedCounters.size()];
        if (cached.next == nullptr || cached.classId != classId) {
            cached.next = &mObjectIds.counterOf(classId);
            cached.classId = classId;
        }
        return (*cached.next)++;
    }
    Daskel::IWriter* mWriter = nullptr;
    ExtraDataHandlerList mExtraDataHandlers;
    // Every id made for a URI, by the URI's table key; a key's text is its document's and its rest.
    UriIdTable mUriIds;
    std::vector<std::string> mKeyDocuments;
    std::unordered_map<std::string, uint32_t> mKeyDocumentNumbers;
    // The keys of mUriIds by unique id, once uriOf was asked (each id is recorded under one key).
    mutable std::unique_ptr<std::map<Daskel::UniqueId, const UriIdTable::Entry*>> mUrisOfIds;
    // The first entries of the keys that elements of more than one kind define.
    std::vector<const UriIdTable::Entry*> mSharedAcrossKinds;
    std::unordered_map<std::string, uint32_t> mFileIds;
    std::map<uint32_t, Orvane::URI> mFileUris;
    // The document whose reference first named each external document, by file id.
    std::map<uint32_t, uint32_t> mReferringFiles;
    // By the key of a document loaded whole: the other documents that load read for it.
    // Their references are known by a later load of it, which then reads them again itself.
    std::map<std::string, std::vector<Orvane::URI>> mReferencedDocuments;
    uint32_t mNextFileId = 0;
    uint32_t mCurrentFileId = 0;
    // The working folder of the load in progress, as a "file" URI ending in "/".
    Orvane::URI mWorkingFolder;
    // The last relative path resolved against it: every id of a document asks for the same.
    mutable std::string mLastRelativePath;
    mutable std::string mLastResolvedPath;
    // The last document getUniqueIdInDocument was asked about in this load (its text), its
    // key without fragment, the document being read then, and the document's file id once
    // asked for.
    bool mFragmentDocumentKnown = false;
    std::string mFragmentDocument;
    std::string mFragmentDocumentKey;
    uint32_t mFragmentDocumentNumber = 0;
    std::string mFragmentRest;
    // The hash of mFragmentRest under mFragmentDocumentNumber, while it is the one fetched ahead.
    uint64_t mFragmentRestHash = 0;
    bool mFragmentRestHashed = false;
    uint32_t mFragmentCurrentFileId = 0;
    bool mFragmentFileIdKnown = false;
    uint32_t mFragmentFileId = 0;
    MaterialSymbolTable mMaterialSymbols;
    IErrorHandler* mErrorHandler;
    uint32_t mTextureMapCounter = 0;
    std::map<std::string, uint32_t> mTextureMapIds;
    ObjectKindFlags mObjectKinds = ObjectKinds::ALL;
    std::string mReadableFolder;
    // The table keys of the documents left unread.
    std::set<std::string> mUnreadDocuments;
    ObjectKindFlags mLoadedKinds = 0;
    std::unique_ptr<SidTreeNode> mSidTreeRoot = std::make_unique<SidTreeNode>(std::string(), nullptr);
    // Looked up by id only, never walked: hashed, as a document may hold a great many ids.
    std::unordered_map<std::string, SidTreeNode*> mIdSidNodes;
    // Until an address is first resolved, the ids are only listed, in the order entered: most
    // loads resolve none, and a list costs less than a table. Each is a record of its node,
    // its length and its text, one after another in blocks that never move: the first ones
    // in a small block inside the list, so that a document of few ids allocates nothing.
    class IdSidList {
    public:
        void add(std::string_view id, SidTreeNode* node);
        template <typename F>
        void forEach(F&& visit) const {
            visitBlock(mFirst, mFirstUsed, visit);
            for (const Block& block : mBlocks) {
                visitBlock(block.bytes.get(), block.used, visit);
            }
        }
        void clear();

    private:
        static constexpr std::size_t HEADER = sizeof(SidTreeNode*) + sizeof(std::size_t);
        struct Block {
            std::unique_ptr<unsigned char[]> bytes;
            std::size_t used = 0;
            std::size_t size = 0;
        };
        template <typename F>
        static void visitBlock(const unsigned char* bytes, std::size_t used, F& visit) {
            for (std::size_t at = 0; at < used;) {
                SidTreeNode* node = nullptr;
                std::size_t length = 0;
                std::memcpy(&node, bytes + at, sizeof node);
                std::memcpy(&length, bytes + at + sizeof node, sizeof length);
                visit(std::string_view(reinterpret_cast<const char*>(bytes) + at + HEADER, length), node);
                at += recordSize(length);
            }
        }
        static std::size_t recordSize(std::size_t length) {
            return HEADER + (length + alignof(SidTreeNode*) - 1) / alignof(SidTreeNode*) * alignof(SidTreeNode*);
        }
        alignas(SidTreeNode*) unsigned char mFirst[256];
        std::size_t mFirstUsed = 0;
        std::vector<Block> mBlocks;
    };
    IdSidList mIdSidEntries;
    bool mIdSidNodesIndexed = false;
    Daskel::NodeTrees mOwnNodeTrees;
    Daskel::NodeTrees* mNodeTrees;
    std::vector<Daskel::VisualScene*> mVisualScenes;
    std::vector<Daskel::LibraryNodes*> mLibraryNodes;
    std::vector<std::unique_ptr<Daskel::Effect>> mEffects;
    std::vector<std::unique_ptr<Daskel::Light>> mLights;
    std::vector<std::unique_ptr<Daskel::Camera>> mCameras;
    std::vector<std::unique_ptr<Daskel::Controller>> mControllers;
    std::map<Daskel::UniqueId, SkinJointNames> mSkinJointNames;
    std::map<Daskel::UniqueId, std::list<InstanceControllerRecord>> mInstanceControllers;
    std::map<Daskel::UniqueId, Orvane::URI> mControllerSources;
    std::set<Daskel::SkinController, SkinControllerKeyLess> mWrittenSkinControllers;
    std::map<Daskel::UniqueId, std::unique_ptr<Daskel::AnimationList>> mAnimationLists;
    std::vector<PendingAnimationBinding> mPendingAnimationBindings;
    std::vector<Daskel::AnimationChannel> mAnimationChannels;
    KinematicsIntermediateData mKinematics;
    std::map<Daskel::UniqueId, std::unique_ptr<Daskel::Formula>> mFormulas;
    std::vector<std::unique_ptr<Daskel::Formula>> mRetiredFormulas;
};

}  // namespace Morrask
