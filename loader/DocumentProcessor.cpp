/*
 * Parses a COLLADA document from a file or a buffer and later passes the objects gathered from it
 * to the writer. FileLoader::run creates a RootParser for one parse; it reads the root element,
 * picks the 1.4 or 1.5 schema parser by namespace and hands the event stream over to it. During
 * the parse the SID tree grows with each addToSidTree and moveUpInSidTree, and bindings,
 * controllers and scenes pile up in the shared DocumentLoader. postProcess works on that store
 * afterwards: it resolves addresses through the SID tree, fills in the ids that link objects, then
 * writes them, and its order of steps matters.
 */
#include "loader/DocumentProcessor.h"

#include "parser/collada14/Collada14ScopeMaps.h"
#include "parser/runtime/ScopeMaps.h"

#include "loader/Collada14Loaders.h"
#include "loader/Collada15Loaders.h"
#include "loader/KinematicsSceneCreator.h"

#include "parser/collada14/Collada14SchemaParser.h"
#include "parser/collada15/Collada15SchemaParser.h"
#include "parser/collada15/Collada15ScopeMaps.h"
#include "parser/runtime/ElementHash.h"
#include "parser/runtime/LibxmlSaxAdapter.h"

#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace Morrask {

namespace {

// The controller below a chain of morphs from `id` (`id` itself when it is no morph). A chain
// that leads back to itself ends at the morph where it meets itself. `ends` keeps what each
// morph walked leads to, so the instances of one chain walk it once between them.
Daskel::UniqueId controllerBelowMorphs(const Daskel::UniqueId& id,
                                       const std::map<Daskel::UniqueId, Daskel::UniqueId>& morphSources,
                                       std::map<Daskel::UniqueId, Daskel::UniqueId>& ends) {
    // With morph A over morph B over skin S, asking for A walks A and B and stores S for both, so
    // a later call for B is answered by the first lookup.
    std::vector<Daskel::UniqueId> walked;
    std::set<Daskel::UniqueId> onWalk;
    Daskel::UniqueId below = id;
    for (;;) {
        // The lookup runs at each step, not just at the start, so a walk that joins a chain
        // already solved stops there and takes over its end.
        if (const auto known = ends.find(below); known != ends.end()) {
            below = known->second;
            break;
        }
        const auto morph = morphSources.find(below);
        // Two ways to stop: `below` is no morph, which is the normal end, or it is already on this
        // walk. For A over B over A the second arrival at A fails to insert, and both A and B are
        // stored as leading to A.
        if (morph == morphSources.end() || !onWalk.insert(below).second) {
            break;
        }
        walked.push_back(below);
        below = morph->second;
    }
    for (const Daskel::UniqueId& morph : walked) {
        ends.emplace(morph, below);
    }
    return below;
}

}  // namespace

// The current SID node starts at the root of the loader's tree, so the first addToSidTree call
// creates a child of that root.
DocumentProcessor::DocumentProcessor(DocumentLoader& documentLoader, SaxParserErrorHandler& errorAdapter,
                                     ObjectKindFlags objectKinds, ObjectKindFlags& loadedKinds)
    : mDocumentLoader(documentLoader), mErrorAdapter(errorAdapter), mObjectKinds(objectKinds),
      mLoadedKinds(loadedKinds), mCurrentSidNode(&documentLoader.getSidTreeRoot()),
      mDispatcher(documentLoader.getExtraDataHandlers()) {}

// ---- SID tree

SidTreeNode* DocumentProcessor::addToSidTree(const char* id, const char* sid) {
    // A node is made even when the element has no sid; it gets an empty one. Thus each call goes
    // exactly one level down and can be paired with one moveUpInSidTree, whatever attributes the
    // element carries.
    SidTreeNode* node = mCurrentSidNode->createChild(sid != nullptr ? std::string_view(sid) : std::string_view());
    if (id != nullptr && *id != '\0') {
        mDocumentLoader.enterIdSidNode(id, node);
    }
    mCurrentSidNode = node;
    return node;
}

// Undoes one addToSidTree. At the root it does nothing, so mCurrentSidNode never becomes null.
void DocumentProcessor::moveUpInSidTree() {
    if (mCurrentSidNode->getParent() != nullptr) {
        mCurrentSidNode = mCurrentSidNode->getParent();
    }
}

SidTreeNode* DocumentProcessor::findSidTreeNodeById(const std::string& id) const {
    const auto& table = mDocumentLoader.getIdSidNodes();
    const auto it = table.find(id);
    return it != table.end() ? it->second : nullptr;
}

// Walks an address from the node with its id down through its sids and returns null when some part
// cannot be followed. Where a sid is not found, the walk may go on inside the element that an
// instance refers to. Take id "scene" with sids "inst", "joint": if "inst" has no child "joint"
// but instantiates "#model", the search resumes at id "model" with "joint".
SidTreeNode* DocumentProcessor::resolveSid(const SidAddress& address) const {
    if (!address.valid || address.id.empty()) {
        return nullptr;
    }
    // Each instance met on the way continues the address inside what it instantiates:
    // a loop, not a call per instance, as a document may chain any number of them.
    // A place met twice (an instance that leads back to itself) resolves nothing.
    std::set<std::pair<const SidTreeNode*, std::size_t>> visited;
    SidAddress current = address;
    // Index of the first sid still to be matched. Sids matched before a jump into an instantiated
    // element are not matched again.
    std::size_t first = 0;
    while (true) {
        SidTreeNode* node = findSidTreeNodeById(current.id);
        if (node == nullptr) {
            return nullptr;
        }
        std::size_t index = first;
        // The first open sid may name the starting node itself instead of a child, so a match here
        // is used up without going down.
        if (index < current.sids.size() && current.sids[index] == node->getSid()) {
            ++index;
        }
        SidTreeNode* next = nullptr;
        for (; index < current.sids.size(); ++index) {
            next = node->findChildBySid(current.sids[index]);
            if (next == nullptr) {
                break;
            }
            node = next;
        }
        // All sids are used up, so `node` is the target. An address with an id and no sids ends
        // here at once with the node of that id.
        if (index == current.sids.size()) {
            return node;
        }
        // The key pairs the node with the number of sids matched so far. Passing the same instance
        // again with more sids matched is progress and is allowed; the same pair again would
        // repeat forever.
        if (!visited.emplace(node, index).second) {
            return nullptr;
        }
        const Orvane::URI* url = instanceUrl(node);
        if (url == nullptr || !url->isValid()) {
            return nullptr;
        }
        // Only the id is replaced; the list of sids stays whole and `first` marks where to resume
        // in it.
        current.id = url->getFragment();
        if (current.id.empty()) {
            return nullptr;
        }
        first = index;
    }
}

// Returns null for a node that is no instance, which ends the search in resolveSid. The target
// kind has to be tested before the cast, since the target pointer carries no type of its own.
const Orvane::URI* DocumentProcessor::instanceUrl(const SidTreeNode* node) {
    // An instance of a kinematics model continues the address inside the model it instantiates.
    if (node->getTargetKind() != SID_TARGET_INTERMEDIATE) {
        return nullptr;
    }
    const auto* target = static_cast<const IntermediateTargetable*>(node->getTarget());
    if (target == nullptr || target->getType() != IntermediateTargetable::INSTANCE) {
        return nullptr;
    }
    return &static_cast<const IntermediateInstance&>(*target).url;
}

// ---- Post-processing

void DocumentProcessor::postProcess() {
    Daskel::IWriter* writer = mDocumentLoader.getWriter();
    if ((mObjectKinds & ObjectKinds::ANIMATION_LIST) != 0) {
        // Bindings are resolved before anything is written, because createAnimationList stores a
        // list id in the animated values. Objects written first would go out without it.
        mDocumentLoader.animationChannels().clear();
        for (const PendingAnimationBinding& binding : mDocumentLoader.pendingAnimationBindings()) {
            createAnimationList(binding);
        }
    }
    if ((mObjectKinds & ObjectKinds::EFFECT) != 0) {
        for (const auto& effect : mDocumentLoader.pendingEffects()) {
            writer->writeEffect(effect.get());
        }
    }
    if ((mObjectKinds & ObjectKinds::LIGHT) != 0) {
        for (const auto& light : mDocumentLoader.pendingLights()) {
            writer->writeLight(light.get());
        }
    }
    if ((mObjectKinds & ObjectKinds::CAMERA) != 0) {
        for (const auto& camera : mDocumentLoader.pendingCameras()) {
            writer->writeCamera(camera.get());
        }
    }
    if ((mObjectKinds & ObjectKinds::CONTROLLER) != 0) {
        // Controllers come before the node trees because these two calls change targetId and
        // skinController on the instances, and an instance that sits in a tree must have its final
        // ids when the tree is written.
        processInstanceControllers();
        writeControllers();
    }
    // A client that holds the store of node trees has them once written.
    if ((mObjectKinds & ObjectKinds::VISUAL_SCENE) != 0) {
        for (const Daskel::VisualScene* visualScene : mDocumentLoader.pendingVisualScenes()) {
            writer->writeVisualScene(visualScene);
        }
        if (mDocumentLoader.nodeTreesAreTheClients()) {
            // The pending list holds plain pointers. Once the client has the trees it decides how
            // long they live, so the pointers are dropped here.
            mDocumentLoader.pendingVisualScenes().clear();
        }
    }
    if ((mObjectKinds & ObjectKinds::LIBRARY_NODES) != 0) {
        for (const Daskel::LibraryNodes* libraryNodes : mDocumentLoader.pendingLibraryNodes()) {
            writer->writeLibraryNodes(libraryNodes);
        }
        if (mDocumentLoader.nodeTreesAreTheClients()) {
            mDocumentLoader.pendingLibraryNodes().clear();
        }
    }
    if ((mObjectKinds & ObjectKinds::ANIMATION_LIST) != 0) {
        // Written only now, but complete since the binding loop at the top, where each list
        // received its last entry.
        writeAnimationLists();
    }
    if ((mObjectKinds & ObjectKinds::FORMULAS) != 0) {
        writeFormulas();
    }
    if ((mObjectKinds & ObjectKinds::KINEMATICS_SCENE) != 0) {
        writeKinematics();
    }
}

void DocumentProcessor::writeKinematics() {
    KinematicsSceneCreator creator(*this, mDocumentLoader.kinematicsData());
    // The scene is destroyed when this method returns, so a writer that needs its data later has
    // to copy it during the call.
    const std::unique_ptr<Daskel::KinematicsScene> scene = creator.createKinematicsScene();
    mDocumentLoader.getWriter()->writeKinematicsScene(scene.get());
}

// Records exactly one channel for each binding, resolved or not, so the channels follow the order
// of the pending bindings. An unresolved binding has an invalid list id and index 0.
void DocumentProcessor::createAnimationList(const PendingAnimationBinding& binding) {
    std::vector<Daskel::AnimationChannel>& channels = mDocumentLoader.animationChannels();
    // A member name that selects no value binds nothing, wherever the address leads.
    const bool selectsValue = binding.target.memberSelection != SidAddress::MEMBER_SELECTION_NAME ||
                              binding.animationClass != 0;
    SidTreeNode* node = selectsValue ? resolveSid(binding.target) : nullptr;
    if (node == nullptr || node->getTargetKind() != SID_TARGET_ANIMATABLE) {
        channels.push_back({binding.targetText, Daskel::UniqueId::INVALID, 0});
        return;
    }
    auto* animatable = static_cast<Daskel::Animatable*>(node->getTarget());
    // The first binding to reach a value gives it a list id; later bindings to the same value find
    // that id valid and add to the same list.
    if (!animatable->animationList.isValid()) {
        animatable->animationList = createUniqueIdOfClass(Daskel::ClassIds::ANIMATION_LIST);
    }
    // The lookup inserts an empty pointer for a new id, which is why the list is created just
    // below when it is null.
    auto& list = mDocumentLoader.animationLists()[animatable->animationList];
    if (!list) {
        list = std::make_unique<Daskel::AnimationList>(animatable->animationList);
    }
    Daskel::AnimationBinding entry;
    entry.animation = binding.animation;
    switch (binding.target.memberSelection) {
    case SidAddress::MEMBER_SELECTION_ONE_INDEX:
        entry.animationClass = Daskel::AnimationBinding::ARRAY_ELEMENT_1D;
        entry.firstIndex = binding.target.firstIndex;
        break;
    case SidAddress::MEMBER_SELECTION_TWO_INDICES:
        entry.animationClass = Daskel::AnimationBinding::ARRAY_ELEMENT_2D;
        entry.firstIndex = binding.target.firstIndex;
        entry.secondIndex = binding.target.secondIndex;
        break;
    // No index was given, so the class already stored in the binding applies. A member name that
    // selects nothing does not get this far.
    default:
        entry.animationClass = static_cast<int32_t>(binding.animationClass);
        break;
    }
    // The count is read before the append, so it is the index of the entry about to be added: with
    // two bindings in the list the channel records 2. Swapping these lines would shift each index
    // by one.
    channels.push_back({binding.targetText, list->getUniqueId(), list->bindings.getCount()});
    list->bindings.append(entry);
}

void DocumentProcessor::writeAnimationLists() {
    for (const auto& [uniqueId, list] : mDocumentLoader.animationLists()) {
        mDocumentLoader.getWriter()->writeAnimationList(list.get());
    }
}

// The pointer leads into the loader's table and is good only while that entry stays in place. Null
// means no source was recorded for this id, which callers use to tell that there is no skin to
// build.
const Orvane::URI* DocumentProcessor::findControllerSourceUri(const Daskel::UniqueId& skinData) {
    const auto& table = mDocumentLoader.controllerSources();
    const auto it = table.find(skinData);
    return it != table.end() ? &it->second : nullptr;
}

void DocumentProcessor::addSkinJointNames(const Daskel::UniqueId& skinData,
                                          const std::vector<std::string>& jointNames, bool namesAreIds) {
    // Assignment through the key: a second call for the same skin data replaces the earlier names.
    mDocumentLoader.skinJointNames()[skinData] = SkinJointNames{jointNames, namesAreIds};
}

// Builds the skin controllers for the recorded instances. For an instance of morph M over skin S,
// `skinData` becomes S and `overMorphs` is true; for a direct instance of S both ids are equal.
// Must run before writeControllers.
bool DocumentProcessor::processInstanceControllers() {
    std::map<Daskel::UniqueId, Daskel::UniqueId> morphSources;
    for (const auto& controller : mDocumentLoader.pendingControllers()) {
        if (controller->getControllerType() == Daskel::Controller::MORPH_CONTROLLER) {
            morphSources.emplace(controller->uniqueId, controller->source);
        }
    }
    std::map<Daskel::UniqueId, Daskel::UniqueId> chainEnds;
    for (auto& [target, records] : mDocumentLoader.instanceControllers()) {
        // The instance of a morph over a skin stands for that skin too: its skeleton binds the
        // skin's joints. The instance itself keeps the morph.
        const Daskel::UniqueId skinData = controllerBelowMorphs(target, morphSources, chainEnds);
        const bool overMorphs = skinData != target;
        for (InstanceControllerRecord& record : records) {
            const Orvane::URI* sourceUri = findControllerSourceUri(skinData);
            // The chain did not end at a skin with a recorded source, so there is nothing to bind;
            // the instance is left as it is and the others go on.
            if (sourceUri == nullptr) {
                continue;
            }
            // A skin whose source names nothing still reaches the client, with no source, so
            // that it can tell what it leaves out instead of showing an empty node.
            const Daskel::UniqueId source = mDocumentLoader.findUniqueId(*sourceUri, Daskel::ClassIds::GEOMETRY);
            // Stands in for a skin without recorded joint names, which then gets a controller with
            // no joints. It is static so that the reference below can bind to it without a copy.
            static const SkinJointNames noNames;
            const auto namesIt = mDocumentLoader.skinJointNames().find(skinData);
            const SkinJointNames& names = namesIt != mDocumentLoader.skinJointNames().end() ? namesIt->second : noNames;
            if (!createSkinController(record, skinData, source, names.names, names.namesAreIds, !overMorphs)) {
                return false;
            }
        }
    }
    return true;
}

// Resolves the joint names for one instance, since the same skin data can bind to different nodes
// under different skeleton roots. Returns false for invalid skin data, when the error handler asks
// to stop, or when the writer fails.
bool DocumentProcessor::createSkinController(InstanceControllerRecord& record, const Daskel::UniqueId& skinData,
                                             const Daskel::UniqueId& source,
                                             const std::vector<std::string>& jointNames, bool namesAreIds,
                                             bool retarget) {
    if (!skinData.isValid()) {
        return false;
    }
    // A joint has to be a node. The target kind is tested first because the cast to Object holds
    // only for that kind.
    auto qualifies = [](const SidTreeNode* node) {
        return node != nullptr && node->getTargetKind() == SID_TARGET_OBJECT &&
               static_cast<const Daskel::Object*>(node->getTarget())->getClassId() == Daskel::ClassIds::NODE;
    };
    // Name_array joints are sids, looked for below the skeleton roots or else in the instance's
    // visual scene, then ids; IDREF_array joints are ids.
    auto bySid = [&](const std::string& name) -> const SidTreeNode* {
        if (name.empty()) {
            return nullptr;
        }
        if (record.skeletonRoots.empty()) {
            const SidTreeNode* node = record.sceneSidNode != nullptr ? record.sceneSidNode->findChildBySid(name) : nullptr;
            return qualifies(node) ? node : nullptr;
        }
        // Roots are tried in document order and the first hit wins, so a sid present under two
        // skeletons binds to the earlier one. A root without a fragment gives an invalid address,
        // which resolves to null.
        for (const Orvane::URI& root : record.skeletonRoots) {
            const bool valid = !root.getFragment().empty();
            const SidAddress address(root.getFragment(), {name}, SidAddress::MEMBER_SELECTION_NONE, "", 0, 0, valid);
            const SidTreeNode* node = resolveSid(address);
            if (qualifies(node)) {
                return node;
            }
        }
        return nullptr;
    };
    // An unresolved joint keeps its place (an invalid id), so the joint indices of the
    // vertex weights keep naming the joints they name in the document.
    std::vector<const SidTreeNode*> joints;
    for (const std::string& name : jointNames) {
        const SidTreeNode* found = namesAreIds ? nullptr : bySid(name);
        if (found == nullptr) {
            found = findSidTreeNodeById(name);
        }
        // Last attempt: the name is read as a whole address, which covers a joint written as an id
        // followed by sids. It also replaces a node that was found but does not qualify.
        if (!qualifies(found)) {
            found = resolveSid(SidAddress(name));
        }
        if (qualifies(found)) {
            joints.push_back(found);
            continue;
        }
        joints.push_back(nullptr);
        const std::string message = std::string("Could not resolve ") + (namesAreIds ? "id" : "sid") + " \"" + name +
                                    "\" referenced in skin controller.";
        // A true result means stop. Otherwise loading goes on with the empty place just added.
        if (handleLoaderError(ERROR_UNRESOLVED_REFERENCE, message, 0)) {
            return false;
        }
    }
    Daskel::SkinController controller(createUniqueIdOfClass(Daskel::ClassIds::CONTROLLER));
    controller.source = source;
    controller.skinControllerData = skinData;
    controller.joints.allocMemory(joints.size());
    controller.joints.setCount(joints.size());
    for (std::size_t i = 0; i < joints.size(); ++i) {
        controller.joints[i] = joints[i] != nullptr
                                   ? static_cast<const Daskel::Object*>(joints[i]->getTarget())->getUniqueId()
                                   : Daskel::UniqueId::INVALID;
    }
    bool result = true;
    auto& written = mDocumentLoader.writtenSkinControllers();
    // An equal controller written earlier is reused: its id goes to this instance, and the new id
    // made above stays unused. That is why the id is taken from `it` below and not from
    // `controller`.
    auto it = written.find(controller);
    if (it == written.end()) {
        result = mDocumentLoader.getWriter()->writeController(&controller);
        it = written.insert(controller).first;
    }
    // A direct instance of a skin is pointed at the controller. An instance over morphs keeps its
    // target and gets the controller in a separate field, as overwriting targetId would lose the
    // morph.
    if (retarget) {
        record.instanceController->targetId = it->uniqueId;
    } else {
        record.instanceController->skinController = it->uniqueId;
    }
    return result;
}

// Instances whose target is a pending controller get that controller's id as targetId; the
// skinController set by the earlier pass is not touched. The first failed write ends the loop.
bool DocumentProcessor::writeControllers() {
    for (const auto& controller : mDocumentLoader.pendingControllers()) {
        const auto it = mDocumentLoader.instanceControllers().find(controller->uniqueId);
        if (it != mDocumentLoader.instanceControllers().end()) {
            for (InstanceControllerRecord& record : it->second) {
                record.instanceController->targetId = controller->uniqueId;
            }
        }
        if (!mDocumentLoader.getWriter()->writeController(controller.get())) {
            return false;
        }
    }
    return true;
}

// ---- File loader

FileLoader::FileLoader(DocumentLoader& documentLoader, const Orvane::URI& fileUri,
                       SaxParserErrorHandler& errorAdapter, ObjectKindFlags objectKinds,
                       ObjectKindFlags& loadedKinds)
    : DocumentProcessor(documentLoader, errorAdapter, objectKinds, loadedKinds), mFileUri(fileUri) {}

// The order is explicit: the sub-loader goes while the adapter still exists.
FileLoader::~FileLoader() {
    mSubLoader.reset();
    mAdapter.reset();
}

// Without a 1.5 parser the call does nothing, so a loader may call it whichever version is being
// read. The 1.4 counterpart works the same way.
void FileLoader::setCallbacks15(Collada15Callbacks* callbacks) {
    if (mParser15 != nullptr) {
        mParser15->setCallbacks(callbacks);
    }
}

// The parser's stack holds the open elements, so a size of 1 means only the root is open. Without
// a parser the answer is false.
bool FileLoader::isAtRootLevel() const {
    if (mParser14 != nullptr) {
        return mParser14->elementStack.size() == 1;
    }
    return mParser15 != nullptr && mParser15->elementStack.size() == 1;
}

void FileLoader::setCallbacks14(Collada14Callbacks* callbacks) {
    if (mParser14 != nullptr) {
        mParser14->setCallbacks(callbacks);
    }
}

bool FileLoader::endTechnique() {
    mDispatcher.endTechnique();
    return true;
}

// The technique is offered with the hash of its parent element, taken from whichever schema parser
// is active, or 0 when there is none.
void FileLoader::offerTechnique(const char* profile, const Daskel::UniqueId& uniqueId, Daskel::Object* object) {
    const uint32_t elementHash = mParser14 != nullptr   ? mParser14->getParentElementHash()
                                 : mParser15 != nullptr ? mParser15->getParentElementHash()
                                                        : 0;
    mDispatcher.offerTechnique(profile, elementHash, uniqueId, object);
}

bool FileLoader::load() {
    return run(nullptr, 0, false);
}

bool FileLoader::loadFromBuffer(const char* buffer, std::size_t length) {
    return run(buffer, length, true);
}

// The root parser lives on the stack of this call, so mRootParser is valid only during the parse
// and is cleared before returning. The state becomes PARSED after a failed parse too; only the
// result tells success.
bool FileLoader::run(const char* buffer, std::size_t length, bool fromBuffer) {
    RootParser rootParser(mErrorAdapter, *this, mObjectKinds, mLoadedKinds);
    mRootParser = &rootParser;
    mParseState = PARSING;
    const bool result = fromBuffer ? rootParser.parseBuffer(buffer, length) : rootParser.parseFile();
    mParseState = PARSED;
    mRootParser = nullptr;
    return result;
}

// ---- Root parser

namespace {

// The namespace, not the version attribute, decides which schema parser is used.
constexpr const char* NAMESPACE_COLLADA_14 = "http://www.collada.org/2005/11/COLLADASchema";
constexpr const char* NAMESPACE_COLLADA_15 = "http://www.collada.org/2008/03/COLLADASchema";

}  // namespace

RootParser::RootParser(SaxParserErrorHandler& errorAdapter, FileLoader& fileLoader, ObjectKindFlags objectKinds,
                       ObjectKindFlags& loadedKinds)
    : mErrorAdapter(errorAdapter), mFileLoader(fileLoader), mObjectKinds(objectKinds), mLoadedKinds(loadedKinds) {
    errorHandler = &mErrorAdapter;
}

RootParser::~RootParser() = default;

bool RootParser::parseFile() {
    LibxmlSaxAdapter adapter;
    return run(adapter, nullptr, 0, false);
}

bool RootParser::parseBuffer(const char* buffer, std::size_t length) {
    LibxmlSaxAdapter adapter;
    return run(adapter, buffer, length, true);
}

// The adapter belongs to the caller's stack frame. It first reports to this object; createParser14
// or createParser15 later puts the schema parser in its place.
bool RootParser::run(LibxmlSaxAdapter& adapter, const char* buffer, std::size_t length, bool fromBuffer) {
    adapter.handler = this;
    saxParser = &adapter;
    mFileLoader.setSaxParser(&adapter);
    bool result;
    if (fromBuffer) {
        // A buffer libxml2 cannot take in one piece is refused like a file that cannot be opened.
        const int32_t size = length <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())
                                 ? static_cast<int32_t>(length)
                                 : -1;
        result = adapter.parseBuffer(mFileLoader.getFileUri().getInputURIString().c_str(), buffer, size);
    } else {
        std::string path;
        if (LibxmlSaxAdapter::localPathOf(mFileLoader.getFileUri(), path)) {
            result = adapter.parseFile(path.c_str());
        } else {
            ParseErrorRecord record(1, ERROR_COULD_NOT_OPEN_FILE, nullptr, nullptr, 0, 0,
                                    mFileLoader.getFileUri().getURIString() + ": not a local file");
            mErrorAdapter.handleError(record);
            result = false;
        }
    }
    // The file loader's plain pointers are cleared before the parsers they point to are destroyed,
    // and the adapter pointer before the adapter goes out of scope.
    mFileLoader.setParser14(nullptr);
    mFileLoader.setParser15(nullptr);
    mFileLoader.setSaxParser(nullptr);
    mParser14.reset();
    mParser15.reset();
    return result;
}

namespace {

// A schema parser that keeps texts the loader needs as written: the meter text of the
// document's asset unit, of which the parser hands on only what it read ("0,01" reads as
// 0), and the text of a float list the loader reads in double as well.
template <typename Parser>
class AssetUnitParser : public Parser {
public:
    template <typename Callbacks>
    AssetUnitParser(FileLoader& fileLoader, Callbacks* callbacks, ParserErrorHandler* errorHandler)
        : Parser(callbacks, errorHandler), mFileLoader(fileLoader) {}

    // Looks at the attributes before the schema parser handles them. With "unit" arriving, a stack
    // of COLLADA, asset has size 2 and matches; COLLADA, a library, asset has size 3 and does not.
    // Both depth counters must be 0, so a unit inside a part being skipped is not taken.
    bool elementBegin(const char* name, const char**& attributes) override {
        static constexpr uint32_t ASSET_HASH = elementHash("asset");
        static constexpr uint32_t UNIT_HASH = elementHash("unit");
        // COLLADA, then asset: the unit of an asset inside a library is not the document's.
        // The parent's name is tested first: it rules out nearly every element at once.
        if (!this->elementStack.empty() && this->elementStack.back().nameHash == ASSET_HASH &&
            this->elementStack.size() == 2 && this->skippedDepth == 0 && this->unknownDepth == 0 &&
            name != nullptr && splitElementHash(name).localHash == UNIT_HASH) {
            // Keeps two cases apart: no value means the unit has no meter attribute, an empty
            // string means the attribute is there without text.
            std::optional<std::string> meter;
            for (const char** pair = attributes; pair != nullptr && pair[0] != nullptr; pair += 2) {
                if (std::strcmp(pair[0], "meter") == 0) {
                    meter = pair[1] != nullptr ? pair[1] : "";
                }
            }
            mFileLoader.setAssetUnitMeter(std::move(meter));
        }
        return Parser::elementBegin(name, attributes);
    }

    // A SAX parser may deliver one text in several pieces, so each piece is added to the exact
    // copy while it is active. The base class still gets the same piece and parses it as usual.
    bool textData(const char* text, uint64_t length) override {
        ExactNumbers& exact = mFileLoader.getExactNumbers();
        if (exact.isActive()) {
            exact.addText(text, length);
        }
        return Parser::textData(text, length);
    }

private:
    FileLoader& mFileLoader;
};

}  // namespace

// Returns false whatever the error handler answers: a refused document cannot be continued.
bool RootParser::refuseDocument(const std::string& message) {
    mFileLoader.handleLoaderError(ERROR_DATA_NOT_VALID, message, 0);
    return false;
}

bool RootParser::elementBegin(const char* name, const char**& attributes) {
    if (name == nullptr || *name == '\0') {
        return true;
    }
    // Only the root element can start a schema parser.
    if (mRootSeen) {
        return true;
    }
    // Set before the checks, so that after a refused root no later element named COLLADA can start
    // a parser.
    mRootSeen = true;
    static constexpr uint32_t COLLADA_HASH = elementHash("COLLADA");
    static constexpr uint32_t XMLNS_HASH = elementHash("xmlns");
    // Only the local name counts, so a root with a prefix, such as c:COLLADA, is accepted.
    if (splitElementHash(name).localHash != COLLADA_HASH) {
        return refuseDocument(std::string("The document's root element is ") + name +
                              ", not COLLADA: nothing is loaded.");
    }
    for (const char** pair = attributes; pair != nullptr && pair[0] != nullptr; pair += 2) {
        const SplitElementHash attribute = splitElementHash(pair[0]);
        // Accepts both forms of declaration: plain xmlns, and xmlns:c, where xmlns is the prefix.
        // Other attributes, and declarations of other namespaces, are passed over; the first one
        // recognized decides.
        const bool declaration =
            attribute.hasPrefix ? attribute.prefixHash == XMLNS_HASH : attribute.localHash == XMLNS_HASH;
        const char* value = pair[1];
        if (!declaration || value == nullptr || *value == '\0') {
            continue;
        }
        const uint32_t valueHash = elementHash(value);
        if (valueHash == elementHash(NAMESPACE_COLLADA_14)) {
            // Version 1 stands for the 1.4 schema and 2 for 1.5. It is set on both loaders before
            // the parser is created, so it is known when the first callbacks run.
            mFileLoader.setColladaVersion(1);
            mFileLoader.getDocumentLoader()->setColladaVersion(1);
            return createParser14(name, attributes);
        }
        if (valueHash == elementHash(NAMESPACE_COLLADA_15)) {
            mFileLoader.setColladaVersion(2);
            mFileLoader.getDocumentLoader()->setColladaVersion(2);
            return createParser15(name, attributes);
        }
    }
    return refuseDocument("The COLLADA element declares neither the COLLADA 1.4.1 nor the COLLADA 1.5 namespace: "
                          "nothing is loaded.");
}

void RootParser::selectScopeMaps14(ObjectKindFlags objectKinds, ObjectKindFlags& loadedKinds,
                                   ElementHandlerMap& selection) {
    // The object kind flags are defined in two places; the build stops if their full sets drift
    // apart.
    static_assert(ObjectKinds::ALL == ALL_OBJECT_KINDS);
    selectScopeMaps({scopeMapTable14(), scopeFlagsForObjectKinds14, objectKindsRequestedWith14}, objectKinds,
                    loadedKinds, selection);
}

// Sets up the 1.4 parser in the middle of the root element's event. Everything has to be in place
// before the last line, which already runs the parser.
bool RootParser::createParser14(const char* name, const char**& attributes) {
    selectScopeMaps14(mObjectKinds, mLoadedKinds, mSelection14);
    // The file loader and the parser both keep this pointer, so the root loader has to last as
    // long as the parser does.
    auto* rootLoader = new Collada14RootLoader(mFileLoader);
    mFileLoader.setRootLoader(rootLoader);
    mParser14 = std::make_unique<AssetUnitParser<Collada14SchemaParser>>(mFileLoader, rootLoader, &mErrorAdapter);
    buildFullHandlerMap14(*mParser14);
    fillNameMap14(*mParser14);
    mFileLoader.setParser14(mParser14.get());
    mParser14->unknownElementHandler = &mFileLoader.getExtraDataDispatcher();
    // The parser keeps a pointer to the selection, which is why it is a member and not a local.
    // When the selection is empty the parser's own active map stays in force.
    if (!mSelection14.empty()) {
        mParser14->activeHandlerMap = &mSelection14;
    }
    // From the next event on, the adapter calls the schema parser directly and this object sees no
    // more elements.
    saxParser->handler = mParser14.get();
    mParser14->saxParser = saxParser;
    // The root element has already been delivered here, so it is passed on by hand. Without this
    // the parser's stack would lack COLLADA, and isAtRootLevel and the depth test for the asset
    // unit would be off by one.
    return mParser14->elementBegin(name, attributes);
}

void RootParser::selectScopeMaps15(ObjectKindFlags objectKinds, ObjectKindFlags& loadedKinds,
                                   ElementHandlerMap& selection) {
    selectScopeMaps({scopeMapTable15(), scopeFlagsForObjectKinds15, objectKindsRequestedWith15}, objectKinds,
                    loadedKinds, selection);
}

// Mirrors createParser14 with the 1.5 tables and its own selection map; a change to the setup
// order in one belongs in the other as well.
bool RootParser::createParser15(const char* name, const char**& attributes) {
    selectScopeMaps15(mObjectKinds, mLoadedKinds, mSelection15);
    auto* rootLoader = new Collada15RootLoader(mFileLoader);
    mFileLoader.setRootLoader(rootLoader);
    mParser15 = std::make_unique<AssetUnitParser<Collada15SchemaParser>>(mFileLoader, rootLoader, &mErrorAdapter);
    buildFullHandlerMap15(*mParser15);
    fillNameMap15(*mParser15);
    mFileLoader.setParser15(mParser15.get());
    mParser15->unknownElementHandler = &mFileLoader.getExtraDataDispatcher();
    if (!mSelection15.empty()) {
        mParser15->activeHandlerMap = &mSelection15;
    }
    saxParser->handler = mParser15.get();
    mParser15->saxParser = saxParser;
    return mParser15->elementBegin(name, attributes);
}

}  // namespace Morrask
