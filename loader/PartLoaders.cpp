/*
 * Collects what the parser reports for asset, scene, node and geometry elements into Daskel
 * objects. Begin and data callbacks fill an object that its loader owns. The closing callback
 * gives it to the writer when its kind is wanted, or, for node trees, to a pending list of the
 * document loader, and then hands the parser back to the caller. NodeTreeLoader does the node work
 * for both visual scenes and library nodes: it reaches ids, the SID tree and the document through
 * mOwner, and its stack of open nodes decides where a new node, transformation or instance goes.
 * Begin and end calls must therefore pair up.
 */
#include "loader/PartLoaders.h"

#include "loader/DocumentProcessor.h"
#include "loader/MeshLoader.h"

#include "parser/runtime/TextConverters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace Morrask {

// ---- Part-loader base

void PartLoaderBase::returnParserToCaller() {
    // The callbacks to restore belong to the caller's adapter; a caller without one leaves the
    // parser as it is.
    LoaderAdapter* adapter = mCaller->getAdapter();
    if (adapter == nullptr) {
        return;
    }
    // The version value picks the callback set: 1 restores the 1.4 callbacks and 2 the 1.5
    // callbacks. With another value the caller's callbacks stay unchanged.
    if (adapter->getColladaVersion() == 1) {
        mCaller->setCallbacks14(adapter->getCallbacks14());
    } else if (adapter->getColladaVersion() == 2) {
        mCaller->setCallbacks15(adapter->getCallbacks15());
    }
}

// Leaves one level of the SID tree. It must balance one earlier addition, or the elements that
// follow would be placed at the wrong depth and their addresses would not resolve.
void PartLoaderBase::moveUpInSidTree() {
    if (FileLoader* fileLoader = getFileLoader()) {
        fileLoader->moveUpInSidTree();
    }
}

// Gives null when there is no file loader, so callers have to check the result before they set a
// target on it.
SidTreeNode* PartLoaderBase::addToSidTree(const char* id, const char* sid) {
    FileLoader* fileLoader = getFileLoader();
    return fileLoader != nullptr ? fileLoader->addToSidTree(id, sid) : nullptr;
}

// The test is a bit mask: with several kinds joined by |, the answer is true as soon as one of
// them was asked for.
bool PartLoaderBase::wantsKind(ObjectKindFlags kind) const {
    return (getDocumentLoader()->getObjectKinds() & kind) != 0;
}

Daskel::IWriter* PartLoaderBase::writer() const {
    return getDocumentLoader()->getWriter();
}

// ---- Asset

AssetLoader::AssetLoader(IFilePartLoader* caller)
    : PartLoaderBase(caller), mFileInfo(std::make_unique<Daskel::FileInfo>()) {
    // A document that gives no unit is in metres.
    mFileInfo->unit.linearUnitName = Daskel::FileInfo::Unit::LINEAR_UNIT_METER;
    mFileInfo->unit.linearUnitMeter = 1.0;
    mFileInfo->unit.setLinearUnitMeter(1.0);
    mFileInfo->absoluteFileUri = caller->getFileUri();
}

// A null text is stored as an empty value. Its length is forced to 0 as well, because a
// std::string must not be built from a null pointer or read past the empty literal.
bool AssetLoader::data_text(const char* name, const char* text, uint64_t length) {
    if (mFileInfo) {
        mFileInfo->appendValuePair(name, std::string(text != nullptr ? text : "", text != nullptr ? length : 0));
    }
    return true;
}

bool AssetLoader::data_source_data(Orvane::URI value) {
    if (mFileInfo) {
        mFileInfo->appendValuePair("source", value.getURIString());
    }
    return true;
}

namespace {

// The number the whole text holds, read as the parser reads a float; none when more follows it.
std::optional<float> wholeNumber(const std::string& text) {
    const char* cursor = text.c_str();
    bool failed = false;
    const float value = toFloatAtCursor(&cursor, failed);
    // White space after the number is allowed, so "0.01 " still counts as whole, while "1.0 m"
    // leaves the cursor on the m and gives no number.
    while (!failed && *cursor != '\0' && isParserWhitespace(*cursor)) {
        ++cursor;
    }
    if (failed || *cursor != '\0') {
        return std::nullopt;
    }
    return value;
}

// At most the first 64 bytes of a text for a message, not cutting a character.
std::string shortened(const std::string& text) {
    constexpr std::size_t SHOWN = 64;
    if (text.size() <= SHOWN) {
        return text;
    }
    std::size_t end = SHOWN;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. text[end] is the first byte to be
    // dropped, so the cut moves back until that byte starts a character. With a two-byte character
    // at 63 and 64, end goes from 64 to 63 and the whole character is left out.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end) + "...";
}

}  // namespace

// Gives the metres per unit, falling back to 1.0 with a loader error. The attribute's own text is
// checked when the file loader has it, since the parsed float alone does not show whether text was
// left over after the number.
double AssetLoader::unitMetres(const UnitAttributes& attributes) {
    float metres = attributes.meter;
    const FileLoader* fileLoader = getFileLoader();
    const std::string* text = fileLoader != nullptr ? fileLoader->getAssetUnitMeter() : nullptr;
    if (text != nullptr && !wholeNumber(*text)) {
        // Tools write the number of their locale: a decimal comma stands for the point.
        std::string pointed = *text;
        std::optional<float> read;
        // Just one comma and no point is read as a decimal comma: "0,0254" becomes "0.0254". Texts
        // such as "1,000.5" or "1,000,000" are ambiguous and stay unread.
        if (std::count(pointed.begin(), pointed.end(), ',') == 1 && pointed.find('.') == std::string::npos) {
            pointed[pointed.find(',')] = '.';
            read = wholeNumber(pointed);
        }
        // NaN stands for "not read": it fails the finite test below and so takes the same path as
        // a zero or negative unit.
        metres = read.value_or(std::numeric_limits<float>::quiet_NaN());
    }
    // Zero, negative, infinite and NaN values are refused here, so a caller gets a finite scale
    // above zero.
    if (std::isfinite(metres) && metres > 0.0f) {
        return static_cast<double>(metres);
    }
    // The message quotes the attribute as the document wrote it; the parsed float is printed when
    // that text is not at hand.
    const std::string written = text != nullptr ? *text : std::to_string(attributes.meter);
    handleLoaderError(ERROR_UNIT_NOT_READ,
                      "The unit of the document \"" + getFileUri().getURIString() + "\" gives meter=\"" +
                          shortened(written) + "\", which is no finite positive number: the document is read in metres",
                      0);
    return 1.0;
}

bool AssetLoader::begin_unit(const UnitAttributes& attributes) {
    if (mFileInfo) {
        mFileInfo->unit.linearUnitName = attributes.name != nullptr ? attributes.name : "";
        // A unit that cannot be read becomes 1.0 here, yet the name set above is kept as the
        // document gives it.
        mFileInfo->unit.linearUnitMeter = unitMetres(attributes);
        mFileInfo->unit.setLinearUnitMeter(mFileInfo->unit.linearUnitMeter);
    }
    return true;
}

bool AssetLoader::data_up_axis(uint32_t value) {
    if (mFileInfo) {
        // 0 selects X and 2 selects Z; the remaining values, 1 among them, give Y.
        mFileInfo->upAxis = value == 0 ? Daskel::FileInfo::X_UP : value == 2 ? Daskel::FileInfo::Z_UP
                                                                              : Daskel::FileInfo::Y_UP;
    }
    return true;
}

bool AssetLoader::end_asset() {
    bool result = true;
    // When global assets are not wanted the result stays true, since skipping the write is no
    // failure.
    if (mFileInfo && wantsKind(ObjectKinds::GLOBAL_ASSET)) {
        result = writer()->writeGlobalAsset(mFileInfo.get());
    }
    // Freed after the write, because the writer is given a plain pointer into this loader. The
    // callbacks above test mFileInfo and do nothing once it is gone.
    mFileInfo.reset();
    returnParserToCaller();
    return result;
}

// ---- Scene

SceneLoader::SceneLoader(IFilePartLoader* caller)
    : PartLoaderBase(caller),
      mScene(std::make_unique<Daskel::Scene>(caller->createUniqueIdOfClass(Daskel::ClassIds::SCENE))) {}

// Links the scene to a visual scene by unique id, not by object, so the visual scene need not have
// been loaded yet. The reference is first resolved against the URI of this file.
bool SceneLoader::begin_instance_visual_scene(const InstanceAttributes& attributes) {
    if (!mScene) {
        return true;
    }
    const Orvane::URI url(getFileUri(), attributes.url.getURIString());
    const Daskel::UniqueId target = getDocumentLoader()->getUniqueId(url, Daskel::ClassIds::VISUAL_SCENE);
    mScene->instanceVisualScene = std::make_unique<Daskel::InstanceVisualScene>(
        createUniqueIdOfClass(Daskel::ClassIds::INSTANCE_VISUAL_SCENE), std::string(), target);
    return true;
}

// Opens the record that the joint axis bindings are added to; it stays with this loader until the
// instance ends.
bool SceneLoader::begin_instance_kinematics_scene(const InstanceAttributes& attributes) {
    mInstanceKinematicsScene = std::make_unique<InstanceKinematicsSceneData>();
    mInstanceKinematicsScene->url = Orvane::URI(getFileUri(), attributes.url.getURIString());
    return true;
}

bool SceneLoader::begin_bind_joint_axis(const BindJointAxisAttributes& attributes) {
    const std::string target = attributes.target != nullptr ? attributes.target : "";
    mBindJointAxis = std::make_unique<BindJointAxisData>();
    mBindJointAxis->target = SidAddress(target);
    if (attributes.target != nullptr) {
        // The part of the address before the first slash is the id of an element:
        // "model/joint/axis" looks up "model". Without a slash find() gives npos and the whole
        // text is taken as the id.
        const Daskel::UniqueId model = findUniqueIdById(target.substr(0, target.find('/')).c_str());
        // An id that is not found adds no bound model, but the binding itself is still kept with
        // its address.
        if (model.isValid()) {
            mBoundModels.insert(model);
        }
    }
    return true;
}

// Text can come in several pieces, so it is appended here and used when the enclosing axis or
// value ends.
bool SceneLoader::data_param(const char* text, uint64_t length) {
    mParameterText.append(text, length);
    return true;
}

bool SceneLoader::end_axis() {
    if (mBindJointAxis) {
        // What was gathered so far belongs to the axis. Clearing it afterwards, even with no
        // binding open, keeps it out of the value that follows.
        setBindValueText(mBindJointAxis->axis, mParameterText);
    }
    mParameterText.clear();
    return true;
}

bool SceneLoader::end_value() {
    if (mBindJointAxis) {
        setBindValueText(mBindJointAxis->value, mParameterText);
    }
    mParameterText.clear();
    return true;
}

// Text gathered inside this element is not stored. It has to be dropped, or it would stand in
// front of the next axis or value text.
bool SceneLoader::end_bind_kinematics_model() {
    mParameterText.clear();
    return true;
}

bool SceneLoader::end_bind_joint_axis() {
    if (mBindJointAxis && mInstanceKinematicsScene) {
        // Ownership moves to the kinematics scene. A binding that ends outside such a scene is
        // freed by the reset below.
        mInstanceKinematicsScene->bindings.push_back(std::move(mBindJointAxis));
    }
    mBindJointAxis.reset();
    return true;
}

bool SceneLoader::end_instance_kinematics_scene() {
    if (mInstanceKinematicsScene) {
        // The full record with its bindings goes to the document's kinematics data, whether or not
        // a model was found; the scene's own instance below lists just the ids of the bound
        // models.
        getDocumentLoader()->kinematicsData().instanceKinematicsScenes.push_back(std::move(mInstanceKinematicsScene));
    }
    if (mScene && !mBoundModels.empty()) {
        // A second instance replaces the first: the set is not emptied between them.
        auto instance = std::make_unique<Daskel::InstanceKinematicsScene>(
            createUniqueIdOfClass(Daskel::ClassIds::INSTANCE_KINEMATICS_SCENE));
        instance->boundNodes.allocMemory(mBoundModels.size());
        // The count is set before the loop, as the elements are then written by index and not
        // appended.
        instance->boundNodes.setCount(mBoundModels.size());
        uint64_t i = 0;
        for (const Daskel::UniqueId& model : mBoundModels) {
            instance->boundNodes[i++] = model;
        }
        mScene->instanceKinematicsScene = std::move(instance);
    }
    return true;
}

bool SceneLoader::end_scene() {
    bool result = true;
    if (mScene && wantsKind(ObjectKinds::SCENE)) {
        // The writer borrows the scene, which is released just after. A false result is passed on
        // to the parser, but only once the parser has been returned to the caller.
        result = writer()->writeScene(mScene.get());
    }
    mScene.reset();
    returnParserToCaller();
    return result;
}

// ---- Transformations

template <typename T>
T* TransformationLoader::create() {
    auto* transformation = new T();
    // A transformation still held from before is deleted here. The count restarts with the new
    // one, so that its first value lands in its first component.
    mCurrent.reset(transformation);
    mValueCount = 0;
    return transformation;
}

Daskel::Transformation* TransformationLoader::createMatrix() { return create<Daskel::Matrix>(); }
Daskel::Transformation* TransformationLoader::createTranslate() { return create<Daskel::Translate>(); }
Daskel::Transformation* TransformationLoader::createRotate() { return create<Daskel::Rotate>(); }
Daskel::Transformation* TransformationLoader::createScale() { return create<Daskel::Scale>(); }
Daskel::Transformation* TransformationLoader::createLookat() { return create<Daskel::Lookat>(); }
Daskel::Transformation* TransformationLoader::createSkew() { return create<Daskel::Skew>(); }

// Passes ownership to the caller, which must give the transformation to a node or delete it.
Daskel::Transformation* TransformationLoader::releaseTransformation() {
    mValueCount = 0;
    return mCurrent.release();
}

namespace {

// Checks the type tag before the static_cast. Null or another type gives null, and the data
// callbacks below then ignore their values.
template <typename T>
T* currentAs(Daskel::Transformation* transformation, Daskel::Transformation::TransformationType type) {
    return transformation != nullptr && transformation->getTransformationType() == type ? static_cast<T*>(transformation)
                                                                                         : nullptr;
}

}  // namespace

// Values may come in several calls, and mValueCount carries the position between them: after a
// call with two values, the next call starts at z. Values past the third are counted but dropped.
bool TransformationLoader::data_translate(const float* values, uint64_t count) {
    auto* t = currentAs<Daskel::Translate>(mCurrent.get(), Daskel::Transformation::TRANSLATE);
    for (uint64_t i = 0; t != nullptr && i < count; ++i, ++mValueCount) {
        double* target[3] = {&t->x, &t->y, &t->z};
        if (mValueCount < 3) {
            *target[mValueCount] = values[i];
        }
    }
    return true;
}

// Works like data_translate. A component that no value reaches keeps what the constructor gave it.
bool TransformationLoader::data_scale(const float* values, uint64_t count) {
    auto* t = currentAs<Daskel::Scale>(mCurrent.get(), Daskel::Transformation::SCALE);
    for (uint64_t i = 0; t != nullptr && i < count; ++i, ++mValueCount) {
        double* target[3] = {&t->x, &t->y, &t->z};
        if (mValueCount < 3) {
            *target[mValueCount] = values[i];
        }
    }
    return true;
}

bool TransformationLoader::data_rotate(const float* values, uint64_t count) {
    auto* t = currentAs<Daskel::Rotate>(mCurrent.get(), Daskel::Transformation::ROTATE);
    for (uint64_t i = 0; t != nullptr && i < count; ++i) {
        // The count stops at 3 once the axis is full, and later values go to the angle: "0 0 1 90"
        // gives the axis (0, 0, 1) and the angle 90.
        if (mValueCount < 3) {
            t->axis[mValueCount++] = values[i];
        } else {
            t->angle = values[i];
        }
    }
    return true;
}

bool TransformationLoader::data_matrix(const float* values, uint64_t count) {
    auto* t = currentAs<Daskel::Matrix>(mCurrent.get(), Daskel::Transformation::MATRIX);
    for (uint64_t i = 0; t != nullptr && i < count; ++i, ++mValueCount) {
        // The running count is also the element index, from 0 to 15 in document order; the limit
        // keeps longer input from writing outside the matrix.
        if (mValueCount < 16) {
            t->matrix.setValue(static_cast<int>(mValueCount), values[i]);
        }
    }
    return true;
}

bool TransformationLoader::data_lookat(const float* values, uint64_t count) {
    auto* t = currentAs<Daskel::Lookat>(mCurrent.get(), Daskel::Transformation::LOOKAT);
    for (uint64_t i = 0; t != nullptr && i < count; ++i, ++mValueCount) {
        // Nine values make three vectors: 0 to 2 the eye, 3 to 5 the point of interest, 6 to 8 the
        // up direction. Value 7, for example, goes to up[1].
        if (mValueCount < 3) {
            t->eye[mValueCount] = values[i];
        } else if (mValueCount < 6) {
            t->interest[mValueCount - 3] = values[i];
        } else if (mValueCount < 9) {
            t->up[mValueCount - 6] = values[i];
        }
    }
    return true;
}

bool TransformationLoader::data_skew(const float* values, uint64_t count) {
    auto* t = currentAs<Daskel::Skew>(mCurrent.get(), Daskel::Transformation::SKEW);
    for (uint64_t i = 0; t != nullptr && i < count; ++i, ++mValueCount) {
        // Seven values are used: the angle first, then 1 to 3 for the rotation axis and 4 to 6 for
        // the translation axis. Value 5 goes to translateAxis[1].
        if (mValueCount == 0) {
            t->angle = values[i];
        } else if (mValueCount < 4) {
            t->rotateAxis[mValueCount - 1] = values[i];
        } else if (mValueCount < 7) {
            t->translateAxis[mValueCount - 4] = values[i];
        }
    }
    return true;
}

// ---- Node tree

bool NodeTreeLoader::begin_node(const NodeAttributes& attributes) {
    // The id's look-up waits on memory: it is fetched while the SID node is made.
    mOwner->prefetchUniqueIdById(attributes.id);
    // Opens a SID tree level that end_node leaves again, so the transformations and child nodes in
    // between are placed below it.
    SidTreeNode* sidNode = mOwner->addToSidTree(attributes.id, attributes.sid);
    // Owned here until its parent or the receiver of root nodes holds it.
    auto owned = std::make_unique<Daskel::Node>(mOwner->getUniqueIdOfElement(attributes.id, Daskel::ClassIds::NODE));
    Daskel::Node* node = owned.get();
    if (attributes.id != nullptr) {
        node->originalId = attributes.id;
    }
    if (attributes.name != nullptr) {
        node->name = attributes.name;
    } else {
        // A node without a name shows its id, or stays unnamed when it has neither.
        node->name = node->originalId;
    }
    if (attributes.type == NodeAttributes::TYPE_JOINT) {
        node->type = Daskel::Node::JOINT;
        if (attributes.sid != nullptr) {
            node->sid = attributes.sid;
        } else {
            // A joint without a sid goes by its id, so that it can still be referred to.
            node->sid = node->originalId;
        }
    }
    if (sidNode != nullptr) {
        sidNode->setTarget(static_cast<Daskel::Object*>(node), SID_TARGET_OBJECT);
    }
    if (mNodeStack.empty()) {
        // Pushed even when null, so that this list keeps one entry for each root node and end_node
        // can drop both together.
        mRootSidNodes.push_back(sidNode);
        handleRootNode(node);
    } else {
        mNodeStack.back()->childNodes().append(node);
    }
    // Given up only after the parent or the root receiver has the node; the plain pointer on the
    // stack stays valid because they hold it from here on.
    owned.release();
    mNodeStack.push_back(node);
    return true;
}

bool NodeTreeLoader::end_node() {
    if (!mNodeStack.empty()) {
        mNodeStack.pop_back();
        // A load that keeps no tree lets each top node go at its end, once the extras inside
        // it were offered: nothing of it is read any more.
        if (mNodeStack.empty() && !mRootSidNodes.empty() && !keepsNodeTrees()) {
            // The SID tree still points at nodes of this tree. Those targets must be cleared
            // before releaseLastRootNode lets the node go, or they would dangle.
            clearSidTargets(mRootSidNodes.back());
            mRootSidNodes.pop_back();
            releaseLastRootNode();
        }
    }
    // Matches the addition in begin_node, and so runs whatever became of the node itself.
    mOwner->moveUpInSidTree();
    return true;
}

bool NodeTreeLoader::beginTransformation(Daskel::Transformation*, const SidAttributes& attributes) {
    // No address reaches a transformation without a sid, and it holds no element: it takes
    // no place in the SID tree, which spares a node of the tree for most transformations.
    if (attributes.sid == nullptr || *attributes.sid == '\0') {
        mTransformationSidNode = nullptr;
        return true;
    }
    // The SID node points at the transformation while the loader still owns it. The address stays
    // right later, as ownership moves without a copy.
    mTransformationSidNode = mOwner->addAnimatableToSidTree(nullptr, attributes.sid, mTransformationLoader.current());
    return true;
}

bool NodeTreeLoader::endTransformation() {
    Daskel::Transformation* transformation = mTransformationLoader.releaseTransformation();
    // The transformation joins the innermost open node, in document order. With no node open
    // nobody would own it, so its SID target is cleared and it is deleted.
    if (Daskel::Node* node = backNode()) {
        node->appendTransformation(transformation);
    } else {
        clearSidTargets(mTransformationSidNode);
        delete transformation;
    }
    // Set only when beginTransformation entered a level. Moving up for a transformation without a
    // sid would leave the level of its node too early.
    if (mTransformationSidNode != nullptr) {
        mTransformationSidNode = nullptr;
        mOwner->moveUpInSidTree();
    }
    return true;
}

// Removes what points into this tree from outside: SID targets, and the instance controller
// records of the document. It must run while the nodes still exist, before their owner is reset.
void NodeTreeLoader::forgetUnfinishedNodes() {
    for (SidTreeNode* node : mRootSidNodes) {
        clearSidTargets(node);
    }
    clearSidTargets(mTransformationSidNode);
    // Stays empty in a load that keeps no node trees, as begin_instance_controller then adds no
    // records.
    if (mInstanceControllers.empty()) {
        return;
    }
    // The records of one skin can come from several trees, so they are matched by instance address
    // and those of other trees remain.
    const std::set<const Daskel::InstanceController*> freed(mInstanceControllers.begin(), mInstanceControllers.end());
    for (auto& [skinData, records] : mOwner->getDocumentLoader()->instanceControllers()) {
        records.remove_if([&](const InstanceControllerRecord& record) { return freed.count(record.instanceController) != 0; });
    }
}

Daskel::UniqueId NodeTreeLoader::resolveInstanceTarget(const Orvane::URI& url, Daskel::ClassId classId) {
    // Most references name an element of their own document.
    const std::string& text = url.getURIString();
    // "#box" is looked up as "box" in this file's document. A lone "#" names no element and takes
    // the general path below.
    if (text.size() > 1 && text[0] == '#') {
        // Instances of one object follow each other: an id once made stays that reference's,
        // so the last one is kept rather than looked up again.
        if (mLastTargetId.isValid() && text == mLastTargetText &&
            referenceKindOf(mLastTargetId.classId) == referenceKindOf(classId)) {
            // Both the text and the kind of reference must match, since the same text used for a
            // material and for a geometry asks for different ids.
            return mLastTargetId;
        }
        const Daskel::UniqueId id = mOwner->getDocumentLoader()->getUniqueIdInDocument(
            mOwner->getFileUri(), std::string_view(text).substr(1), classId);
        mLastTargetText = text;
        mLastTargetId = id;
        return id;
    }
    return mOwner->getDocumentLoader()->getUniqueId(Orvane::URI(mOwner->getFileUri(), url.getURIString()), classId);
}

// Creates the instance on the open node and remembers it as the target for the material bindings
// that follow, until endBindingInstance. Outside a node the element is passed over without an
// error.
bool NodeTreeLoader::begin_instance_geometry(const InstanceAttributes& attributes) {
    Daskel::Node* node = backNode();
    if (node == nullptr) {
        return true;
    }
    const Daskel::UniqueId target = resolveInstanceTarget(attributes.url, Daskel::ClassIds::GEOMETRY);
    mMaterialSymbols = &mOwner->getDocumentLoader()->getMaterialSymbolTable();
    auto* instance = new Daskel::InstanceGeometry(
        mOwner->createUniqueIdOfClass(Daskel::ClassIds::INSTANCE_GEOMETRY), node->name, target);
    mInstanceGeometry = instance;
    node->appendInstanceGeometry(instance);
    return true;
}

bool NodeTreeLoader::begin_instance_controller(const InstanceAttributes& attributes) {
    Daskel::Node* node = backNode();
    if (node == nullptr) {
        return true;
    }
    const Daskel::UniqueId target = resolveInstanceTarget(attributes.url, Daskel::ClassIds::SKIN_CONTROLLER_DATA);
    mMaterialSymbols = &mOwner->getDocumentLoader()->getMaterialSymbolTable();
    auto* instance = new Daskel::InstanceController(
        mOwner->createUniqueIdOfClass(Daskel::ClassIds::INSTANCE_CONTROLLER), std::string(), target);
    mInstanceController = instance;
    node->instanceControllers().append(instance);
    // Only a load that asks for controllers binds the instance's skeleton.
    if (!keepsNodeTrees()) {
        return true;
    }
    // Records are grouped by the id of the controller they refer to, so several instances of one
    // skin share an entry.
    auto& records = mOwner->getDocumentLoader()->instanceControllers()[target];
    // Besides the instance, the record keeps the SID node above the current top node, or null when
    // that top node has no SID node.
    records.push_back(InstanceControllerRecord{{}, instance, mRootSidNodes.empty() || mRootSidNodes.back() == nullptr
                                                                  ? nullptr
                                                                  : mRootSidNodes.back()->getParent()});
    mInstanceControllers.push_back(instance);
    // Points into the record just added, for data_skeleton to fill. Records are list elements, so
    // adding further ones does not move it.
    mSkeletons = &records.back().skeletonRoots;
    return true;
}

bool NodeTreeLoader::begin_instance_material(const InstanceMaterialAttributes& attributes) {
    // Bindings make sense only inside a geometry or controller instance; elsewhere the element is
    // skipped, and its end finds no binding to store.
    if (mInstanceGeometry == nullptr && mInstanceController == nullptr) {
        return true;
    }
    mMaterialBinding = std::make_unique<Daskel::MaterialBinding>();
    if (attributes.symbol != nullptr && mMaterialSymbols != nullptr) {
        // The symbol becomes a number through the document's symbol table. Without a symbol the
        // binding keeps its initial materialId and an empty name.
        mMaterialBinding->materialId = static_cast<uint32_t>(mMaterialSymbols->getMaterialId(attributes.symbol));
    }
    mMaterialBinding->material = resolveInstanceTarget(attributes.target, Daskel::ClassIds::MATERIAL);
    mMaterialBinding->name = attributes.symbol != nullptr ? attributes.symbol : "";
    return true;
}

bool NodeTreeLoader::begin_bind_vertex_input(const BindVertexInputAttributes& attributes) {
    if (mInstanceGeometry == nullptr && mInstanceController == nullptr) {
        return true;
    }
    Daskel::TextureCoordinateBinding binding;
    binding.setIndex = attributes.input_set;
    binding.semantic = attributes.semantic != nullptr ? attributes.semantic : "";
    binding.textureMapId = mOwner->getDocumentLoader()->getTextureMapId(binding.semantic);
    // Gathered here until end_instance_material, which copies them into the array of the binding.
    mTextureCoordinateBindings.insert(binding);
    return true;
}

bool NodeTreeLoader::end_instance_material() {
    if ((mInstanceGeometry == nullptr && mInstanceController == nullptr) || !mMaterialBinding) {
        return true;
    }
    auto& bindings = mMaterialBinding->textureCoordinateBindings;
    bindings.allocMemory(mTextureCoordinateBindings.size());
    bindings.setCount(mTextureCoordinateBindings.size());
    uint64_t i = 0;
    for (const auto& binding : mTextureCoordinateBindings) {
        bindings[i++] = binding;
    }
    // A copy goes into the collection, after its coordinate bindings were filled in. The working
    // binding and its inputs are then emptied for the next material.
    mMaterialBindings.insert(*mMaterialBinding);
    mMaterialBinding.reset();
    mTextureCoordinateBindings.clear();
    return true;
}

// Ends both geometry and controller instances: the gathered material bindings go to whichever is
// open.
bool NodeTreeLoader::endBindingInstance() {
    Daskel::MaterialBindingArray* target = mInstanceGeometry != nullptr     ? &mInstanceGeometry->materialBindings
                                           : mInstanceController != nullptr ? &mInstanceController->materialBindings
                                                                            : nullptr;
    if (target != nullptr) {
        target->allocMemory(mMaterialBindings.size());
        target->setCount(mMaterialBindings.size());
        uint64_t i = 0;
        for (const auto& binding : mMaterialBindings) {
            (*target)[i++] = binding;
        }
    }
    mMaterialBindings.clear();
    // With these pointers null, later material or skeleton elements find no instance, and extras
    // are attributed to the node again.
    mInstanceGeometry = nullptr;
    mInstanceController = nullptr;
    mMaterialSymbols = nullptr;
    mSkeletons = nullptr;
    return true;
}

// Needs an open node, like the camera and light instances below. These take no material bindings,
// so no current instance is remembered for them.
bool NodeTreeLoader::begin_instance_node(const InstanceNodeAttributes& attributes) {
    if (Daskel::Node* node = backNode()) {
        const Daskel::UniqueId target = resolveInstanceTarget(attributes.url, Daskel::ClassIds::NODE);
        node->instanceNodes().append(new Daskel::InstanceNode(mOwner->createUniqueIdOfClass(Daskel::ClassIds::INSTANCE_NODE),
                                                            attributes.name != nullptr ? attributes.name : "", target));
    }
    return true;
}

bool NodeTreeLoader::begin_instance_camera(const InstanceAttributes& attributes) {
    if (Daskel::Node* node = backNode()) {
        const Daskel::UniqueId target = resolveInstanceTarget(attributes.url, Daskel::ClassIds::CAMERA);
        node->instanceCameras().append(new Daskel::InstanceCamera(
            mOwner->createUniqueIdOfClass(Daskel::ClassIds::INSTANCE_CAMERA), std::string(), target));
    }
    return true;
}

bool NodeTreeLoader::begin_instance_light(const InstanceAttributes& attributes) {
    if (Daskel::Node* node = backNode()) {
        const Daskel::UniqueId target = resolveInstanceTarget(attributes.url, Daskel::ClassIds::LIGHT);
        node->instanceLights().append(new Daskel::InstanceLight(
            mOwner->createUniqueIdOfClass(Daskel::ClassIds::INSTANCE_LIGHT), std::string(), target));
    }
    return true;
}

bool NodeTreeLoader::data_skeleton(Orvane::URI value) {
    // Null outside a controller instance, and also in a load that keeps no node trees; the
    // skeleton reference is then dropped.
    if (mSkeletons != nullptr) {
        mSkeletons->push_back(std::move(value));
    }
    return true;
}

Daskel::UniqueId NodeTreeLoader::currentBindingInstanceId() const {
    if (mInstanceController != nullptr) {
        return mInstanceController->uniqueId;
    }
    if (mInstanceGeometry != nullptr) {
        return mInstanceGeometry->uniqueId;
    }
    return Daskel::UniqueId::INVALID;
}

// ---- Visual scene and library nodes

VisualSceneLoader::VisualSceneLoader(IFilePartLoader* caller, const char* id)
    : PartLoaderBase(caller),
      mVisualScene(std::make_unique<Daskel::VisualScene>(caller->getUniqueIdOfElement(id, Daskel::ClassIds::VISUAL_SCENE))) {
    // The node callbacks use mOwner without a check, so it must be set before the first node
    // arrives.
    mOwner = this;
}

// Extras belong to the innermost open element: first a geometry or controller instance, then the
// node on top of the stack, then the scene itself.
Daskel::UniqueId VisualSceneLoader::getExtraDataUniqueId() const {
    const Daskel::UniqueId instance = currentBindingInstanceId();
    if (instance.isValid()) {
        return instance;
    }
    if (const Daskel::Node* node = backNode()) {
        return node->uniqueId;
    }
    return mVisualScene ? mVisualScene->uniqueId : Daskel::UniqueId::INVALID;
}

bool NodeTreeLoader::keepsNodeTrees() const {
    // What writes the trees or reads their nodes after the parse.
    return mOwner->wantsKind(ObjectKinds::VISUAL_SCENE | ObjectKinds::LIBRARY_NODES | ObjectKinds::ANIMATION_LIST |
                             ObjectKinds::CONTROLLER | ObjectKinds::FORMULAS | ObjectKinds::KINEMATICS_SCENE);
}

bool VisualSceneLoader::end_visual_scene() {
    // A load that asks for none of what reads the tree lets it go at once: its nodes were made
    // only for the extras inside them.
    if (mVisualScene && !keepsNodeTrees()) {
        // Outside pointers go first, then the tree they point into.
        forgetUnfinishedNodes();
        mVisualScene.reset();
    }
    if (mVisualScene) {
        DocumentLoader* loader = getDocumentLoader();
        keepRoomForOne(loader->pendingVisualScenes());
        // The tree passes into the keeping of the document's node trees, and the pending list
        // refers to it there, since it is still needed after this loader is done.
        loader->pendingVisualScenes().push_back(loader->nodeTrees().keep(std::move(mVisualScene)));
    }
    returnParserToCaller();
    moveUpInSidTree();
    return true;
}

LibraryNodesLoader::LibraryNodesLoader(IFilePartLoader* caller)
    : PartLoaderBase(caller), mLibraryNodes(std::make_unique<Daskel::LibraryNodes>()) {
    mOwner = this;
}

// Library nodes have no id of their own to offer, so extras outside a node get the invalid id.
Daskel::UniqueId LibraryNodesLoader::getExtraDataUniqueId() const {
    const Daskel::Node* node = backNode();
    return node != nullptr ? node->uniqueId : Daskel::UniqueId::INVALID;
}

bool LibraryNodesLoader::end_library_nodes() {
    moveUpInSidTree();
    if (mLibraryNodes && !keepsNodeTrees()) {
        // As for a visual scene, the references from outside are cleared before the nodes are
        // freed.
        forgetUnfinishedNodes();
        mLibraryNodes.reset();
    }
    if (mLibraryNodes) {
        DocumentLoader* loader = getDocumentLoader();
        keepRoomForOne(loader->pendingLibraryNodes());
        loader->pendingLibraryNodes().push_back(loader->nodeTrees().keep(std::move(mLibraryNodes)));
    }
    returnParserToCaller();
    return true;
}

// ---- Geometry

GeometryLoader::GeometryLoader(IFilePartLoader* caller, const char* id, const char* name)
    : PartLoaderBase(caller), mId(id != nullptr ? id : ""), mName(name != nullptr ? name : "") {}

// The mesh alone supplies an id. Until a mesh loader exists, or for a spline, extras get the
// invalid id.
Daskel::UniqueId GeometryLoader::getExtraDataUniqueId() const {
    return mMeshLoader != nullptr ? mMeshLoader->getExtraDataUniqueId() : Daskel::UniqueId::INVALID;
}

bool GeometryLoader::end_geometry() {
    bool result = true;
    if (wantsKind(ObjectKinds::GEOMETRY)) {
        // getMesh() is null for a mesh that was skipped; nothing is written for it and the result
        // remains true.
        if (mMeshLoader != nullptr && mMeshLoader->getMesh() != nullptr) {
            result = writer()->writeGeometry(mMeshLoader->getMesh()) && result;
        }
        if (mSplineLoader != nullptr && mSplineLoader->getSpline() != nullptr) {
            // The write stands left of &&, so the spline is written even after the mesh failed,
            // while one failure is enough to make the result false.
            result = writer()->writeGeometry(mSplineLoader->getSpline()) && result;
        }
    }
    // Done after a failed write too, so the parser and the SID tree are left in step with the
    // document.
    returnParserToCaller();
    moveUpInSidTree();
    return result;
}

}  // namespace Morrask
