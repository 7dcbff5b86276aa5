#include "exporter/ExportNodeTree.h"

#include <algorithm>
#include <stdexcept>

#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "exporter/ControllerExporter.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportSession.h"
#include "exporter/GeometriesExporter.h"
#include "host/sdk/ClassIds.h"
#include "host/sdk/Materials.h"
#include "hostlink/HostText.h"
#include "hostlink/MeshClasses.h"

namespace Tavrin {
namespace {

// An XRef disabled in the scene's XRef list.
constexpr DWORD XREF_DISABLED = 0x8;

bool isBipedController(Control* controller)
{
    if (!controller)
        return false;
    Class_ID id = controller->ClassID();
    if (id.PartB() != 0)
        return false;
    ULONG a = id.PartA();
    return a == 0x9154 || a == 0x9155 || a == 0x9156 || a == 0x3011;
}

// A URI whose native path is `name` as it stands, for a name that only names a scene.
Orvane::URI uriNaming(const std::string& name)
{
    std::string path = name.size() >= 2 && name[1] == ':' ? "/" : "";
    for (char c : name)
        path += c == '%' ? std::string("%25") : c == '#' ? std::string("%23") : c == '?' ? std::string("%3F")
                : c == '\\' ? std::string("/") : std::string(1, c);
    return Orvane::URI(Orvane::URI::percentEncode(path));
}

bool isXRefObject(Object* object)
{
    return object && object->GetInterface(IID_XREF_OBJECT) != nullptr;
}

std::string nodeName(INode* node)
{
    return hostName(node->GetName());
}

}  // namespace

Object* resolveXRefObject(Object* object)
{
    if (!object)
        return nullptr;
    auto* xref = dynamic_cast<IXRefObject*>(object->GetInterface(IID_XREF_OBJECT));
    if (!xref)
        return object;
    Object* source = xref->GetSourceObject(false);
    // The host answers the world-space node query once more; the answer is not needed.
    auto* again = dynamic_cast<IXRefObject*>(object->GetInterface(IID_XREF_OBJECT));
    if (!again)
        return nullptr;
    INode* worldSpaceNode = nullptr;
    again->IsWorldSpaceObject(worldSpaceNode);
    return source;
}

Mtl* resolveXRefMaterial(Mtl* material)
{
    if (!material)
        return nullptr;
    if (material->SuperClassID() != MATERIAL_CLASS_ID || material->ClassID() != XREFMATERIAL_CLASS_ID)
        return material;
    auto* xref = dynamic_cast<IXRefMaterial*>(material->GetInterface(IID_XREF_MATERIAL));
    if (!xref)
        return nullptr;
    return xref->GetSourceMaterial(true);
}

ExportNode::ExportNode(INode* node, ExportNode* parent)
    : mINode(node), mParent(parent), mSymbolIds(&Orvane::StringUtils::checkID)
{
    mKind = classifyObject();
}

ExportNode::~ExportNode()
{
    // The whole sub-tree goes first, each node after its own sub-tree and children in
    // their order, then the controllers. The sub-tree is taken apart through its own
    // parent links: a destructor calling its children's would be a call per level, and
    // a list of its own could fail to allocate here, where nothing may throw.
    std::reverse(mChildren.begin(), mChildren.end());
    ExportNode* current = this;
    for (;;) {
        if (!current->mChildren.empty()) {
            current = current->mChildren.back().get();
            std::reverse(current->mChildren.begin(), current->mChildren.end());
            continue;
        }
        if (current == this)
            break;
        ExportNode* parent = current->mParent;
        // Childless now, so its own destructor walks nothing.
        parent->mChildren.pop_back();
        current = parent;
    }
    mControllers.reset();
}

void ExportNode::addChild(std::unique_ptr<ExportNode> child)
{
    mChildren.push_back(std::move(child));
}

ExportNode::MaterialSymbols::iterator ExportNode::MaterialSymbols::find(const Mtl* material)
{
    return std::find_if(mEntries.begin(), mEntries.end(), [material](const Entry& e) { return e.first == material; });
}

ExportNode::MaterialSymbols::const_iterator ExportNode::MaterialSymbols::find(const Mtl* material) const
{
    return std::find_if(mEntries.begin(), mEntries.end(), [material](const Entry& e) { return e.first == material; });
}

ExportNode::MaterialSymbol& ExportNode::MaterialSymbols::operator[](Mtl* material)
{
    auto found = find(material);
    if (found != mEntries.end())
        return found->second;
    return mEntries.emplace_back(material, MaterialSymbol{}).second;
}

const ExportNode::MaterialSymbol& ExportNode::MaterialSymbols::at(const Mtl* material) const
{
    auto found = find(material);
    if (found == mEntries.end())
        throw std::out_of_range("material without symbol");
    return found->second;
}

void ExportNode::addMaterialSymbol(Mtl* material, const std::string& candidate)
{
    auto found = mMaterialSymbols.find(material);
    if (found != mMaterialSymbols.end() && found->second.symbol == candidate)
        return;
    // A new symbol for a registered material keeps the material's place.
    mMaterialSymbols[material] = MaterialSymbol{false, mSymbolIds.addId(candidate, true)};
}

Object* ExportNode::getExportObject() const
{
    Object* object = mControllers ? mControllers->getBaseObject() : nullptr;
    if (!object && mINode)
        object = mINode->GetObjectRef();
    if (hasFlag(FLAG_XREF_OBJECT))
        object = resolveXRefObject(object);
    return object;
}

void ExportNode::createControllerList()
{
    if (mControllers)
        return;
    mControllers = std::make_unique<ControllerList>();
    mControllers->build(*this);
}

std::string ExportNode::getControllerId() const
{
    if (!mControllers || mControllers->empty())
        return {};
    return ControllerExporter::getControllerId(*this, mControllers->size(), mControllers->at(0).getKind());
}

int ExportNode::classifyObject()
{
    if (!mINode)
        return KIND_NONE;
    Object* object = mINode->GetObjectRef();
    if (!object)
        return KIND_NONE;
    if (isXRefObject(object)) {
        setFlag(FLAG_XREF_OBJECT);
        object = resolveXRefObject(object);
        if (!object)
            return KIND_NONE;
    } else if (object->SuperClassID() == MATERIAL_CLASS_ID && object->ClassID() == XREFMATERIAL_CLASS_ID) {
        setFlag(FLAG_XREF_MATERIAL);
        Mtl* source = resolveXRefMaterial(dynamic_cast<Mtl*>(static_cast<Animatable*>(object)));
        if (!source)
            return KIND_NONE;
        return source->SuperClassID() == MATERIAL_CLASS_ID ? KIND_MATERIAL : KIND_NONE;
    }
    while (object && object->SuperClassID() == GEN_DERIVOB_CLASS_ID)
        object = static_cast<IDerivedObject*>(object)->GetObjRef();
    if (!object)
        return KIND_NONE;

    Class_ID classId = object->ClassID();
    switch (object->SuperClassID()) {
    case GEOMOBJECT_CLASS_ID:
        if (classId == BONE_OBJ_CLASSID || isBipedController(mINode->GetTMController()))
            return KIND_BONE;
        return KIND_GEOMETRY;
    case CAMERA_CLASS_ID:
        return KIND_CAMERA;
    case LIGHT_CLASS_ID:
        return KIND_LIGHT;
    case SHAPE_CLASS_ID: {
        if (object != mINode->GetObjectRef())
            return KIND_GEOMETRY;
        if (isMeshShapeClass(classId))
            return KIND_GEOMETRY;
        return KIND_SPLINE;
    }
    case HELPER_CLASS_ID:
        return classId.PartA() == 0x8a63c0 ? KIND_BONE : KIND_HELPER;
    case MATERIAL_CLASS_ID:
        return KIND_MATERIAL;
    default:
        return KIND_NONE;
    }
}

ExportNodeTree::ExportNodeTree(INode* rootNode, const Orvane::URI& sceneUri, ExportSession* owner,
                               Orvane::IDList* xrefIds)
    : mRootINode(rootNode),
      mSceneUri(sceneUri),
      mNodeIds(&Orvane::StringUtils::checkID),
      mOwner(owner),
      mXRefIds(xrefIds)
{
    if (mSceneUri.getScheme().empty())
        mSceneUri.set(Orvane::URI::SCHEME_FILE, mSceneUri.getAuthority(), mSceneUri.getPath(), mSceneUri.getQuery(),
                      mSceneUri.getFragment());
}

ExportNodeTree::~ExportNodeTree()
{
    mRoot.reset();
    mXRefScenes.clear();
}

bool ExportNodeTree::build(bool selectedOnly)
{
    mSelectedOnly = selectedOnly;
    mRoot.reset();
    mNodeLookup.clear();
    mMorphTargetRecords.clear();
    mXRefScenes.clear();
    mXRefParentOrder.clear();
    if (!mRootINode)
        return false;

    bool exported = false;
    mRoot = buildSubtree(mRootINode, nullptr, exported);
    markMorphTargets(*mRoot);
    assignHelperGeometryIds();
    bool result = mRoot->isExported();

    for (int i = 0; i < mRootINode->XRefFileCount(); ++i) {
        if (mRootINode->GetXRefFlags(i) & XREF_DISABLED)
            continue;
        // A scene that refers back to itself would never end.
        if (isOnXRefPath(mRootINode->GetXRefTree(i)))
            continue;
        bool includeXRefs = mOwner && mOwner->getOptions().includeXRefs();
        const std::u16string fileName(mRootINode->GetXRefFile(i).GetFileName().str().c_str());
        Orvane::URI fileUri;
        try {
            fileUri = Orvane::URI(Orvane::URI::nativePathToUri(hostPath(fileName.c_str())));
        } catch (const ExportWriteException&) {
            // A name refused where its document would be written stops the export; a scene
            // merged into this document is only named, as the user knows the file.
            if (includeXRefs)
                throw;
            fileUri = uriNaming(hostName(fileName));
        }
        // The id names a file of its own: repaired like every id, and unique
        // so that two XRef scenes never share a document.
        // Named by the file's own characters, not by their percent-encoding.
        std::string base = Orvane::URI::percentDecode(fileUri.getPathFileBase());
        std::string id = mXRefIds ? mXRefIds->addId(base, true) : Orvane::StringUtils::checkID(base);
        // Nor does an XRef document take the place of the document being
        // exported, or of another XRef document (the same file in any case).
        while (mXRefIds && mOwner && takesADocumentsPlace(mOwner->xrefDocumentPath(XRefEntry{id, nullptr})))
            id = mXRefIds->addId(base, true);
        auto subtree = std::make_unique<ExportNodeTree>(mRootINode->GetXRefTree(i), fileUri, mOwner, mXRefIds);
        subtree->mHoldingTree = this;
        INode* parent = mRootINode->GetXRefParent(i);
        if (!parent)
            parent = mRootINode;
        if (std::find(mXRefParentOrder.begin(), mXRefParentOrder.end(), parent) == mXRefParentOrder.end())
            mXRefParentOrder.push_back(parent);
        // Recorded before its own XRef scenes are named, which must not take its name.
        auto& attached = mXRefScenes[parent];
        attached.emplace_back(id, std::move(subtree));
        attached.back().second->build(!includeXRefs);
        result = true;
    }
    return result;
}

std::unique_ptr<ExportNode> ExportNodeTree::buildSubtree(INode* node, ExportNode* parent, bool& exported)
{
    // A node is finished after its children (their ids come first), each child added to its
    // parent when finished. The nodes being built are a list of their own, not a call per level.
    struct Building {
        std::unique_ptr<ExportNode> node;
        INode* host;
        int nextChild;
        bool exported;
    };
    auto start = [this](INode* host, ExportNode* parentNode) {
        auto exportNode = std::make_unique<ExportNode>(host, parentNode);
        bool passes = (!mSelectedOnly || host->Selected()) && !host->IsHidden(0, false);
        return Building{std::move(exportNode), host, 0, passes};
    };
    std::vector<Building> building;
    building.push_back(start(node, parent));
    for (;;) {
        Building& top = building.back();
        if (top.nextChild < top.host->NumberOfChildren()) {
            INode* child = top.host->GetChildNode(top.nextChild++);
            ExportNode* childParent = top.node.get();
            building.push_back(start(child, childParent));
            continue;
        }
        ExportNode& finished = *top.node;
        finished.setId(Orvane::StringUtils::checkID(mNodeIds.addId(nodeName(top.host), true)));
        mNodeLookup[top.host] = &finished;
        finished.createControllerList();
        finished.setFlag(ExportNode::FLAG_EXPORTED, top.exported);
        if (building.size() == 1) {
            exported = top.exported;
            return std::move(top.node);
        }
        Building done = std::move(top);
        building.pop_back();
        Building& holder = building.back();
        holder.node->addChild(std::move(done.node));
        if (done.exported)
            holder.exported = true;
    }
}

bool ExportNodeTree::takesADocumentsPlace(const std::string& documentPath) const
{
    if (mOwner->isOutputPath(documentPath))
        return true;
    const ExportNodeTree* top = this;
    while (top->mHoldingTree)
        top = top->mHoldingTree;
    std::vector<const ExportNodeTree*> trees{top};
    while (!trees.empty()) {
        const ExportNodeTree* tree = trees.back();
        trees.pop_back();
        for (const auto& [parent, entries] : tree->mXRefScenes)
            for (const auto& [id, subtree] : entries) {
                if (Orvane::Files::sameFile(documentPath, mOwner->xrefDocumentPath(XRefEntry{id, nullptr})))
                    return true;
                trees.push_back(subtree.get());
            }
    }
    return false;
}

bool ExportNodeTree::isOnXRefPath(INode* root) const
{
    for (const ExportNodeTree* tree = this; tree; tree = tree->mHoldingTree)
        if (tree->mRootINode == root)
            return true;
    return false;
}

ExportNode* ExportNodeTree::findExportNode(INode* node) const
{
    auto found = mNodeLookup.find(node);
    return found == mNodeLookup.end() ? nullptr : found->second;
}

std::string ExportNodeTree::nextJointSid()
{
    return "joint" + std::to_string(mJointCounter++);
}

void ExportNodeTree::markMorphTargets(ExportNode& root)
{
    walkDepthFirst(root, [this](ExportNode& node) {
        markNodeMorphTargets(node);
        return true;
    });
}

void ExportNodeTree::markNodeMorphTargets(ExportNode& node)
{
    ControllerList* controllers = node.getControllerList();
    std::size_t count = controllers ? controllers->size() : 0;
    for (std::size_t position = 0; position < count; ++position) {
        Controller& controller = controllers->at(position);
        if (controller.getKind() != Controller::MORPH)
            continue;
        auto* morpher = static_cast<MorphR3*>(controller.getModifier());
        if (!morpher)
            continue;
        for (std::size_t channel = 0; channel < morpher->chanBank.size(); ++channel) {
            const morphChannel& bank = morpher->chanBank[channel];
            if (!bank.mActive || bank.mNumPoints == 0)
                continue;
            if (bank.mConnection) {
                if (ExportNode* target = findExportNode(bank.mConnection))
                    target->setFlag(ExportNode::FLAG_MORPH_TARGET);
            } else {
                mMorphTargetRecords.push_back(MorphTargetRecord{
                    &node, &controller,
                    ControllerExporter::getControllerId(node, count - position, controller.getKind()),
                    static_cast<int>(channel), {}});
            }
        }
    }
}

void ExportNodeTree::collectGeometryIds(const ExportNode& root, Orvane::IDList& ids)
{
    walkDepthFirst(root, [&ids](const ExportNode& node) {
        ids.addId(GeometriesExporter::getGeometryId(node), true);
        if (const ControllerList* controllers = node.getControllerList()) {
            for (std::size_t position = 0; position < controllers->size(); ++position)
                ids.addId(ControllerExporter::getControllerId(node, controllers->size() - position,
                                                              controllers->at(position).getKind()),
                          true);
        }
        return true;
    });
}

void ExportNodeTree::assignHelperGeometryIds()
{
    if (mMorphTargetRecords.empty())
        return;
    // A channel name may hold anything; its id must neither break the id
    // rule nor meet a geometry or controller id of the document.
    Orvane::IDList ids(&Orvane::StringUtils::checkID);
    collectGeometryIds(*mRoot, ids);
    for (MorphTargetRecord& record : mMorphTargetRecords) {
        const MorphR3* morpher = static_cast<const MorphR3*>(record.controller->getModifier());
        Orvane::WideString name = morpher ? morpher->chanBank.at(std::size_t(record.channel)).mName.str()
                                          : Orvane::WideString();
        record.helperGeometryId = ids.addId(
            record.controllerId + "-helper_geometry" + std::to_string(record.channel) + "-" + hostName(name), true);
    }
}

std::string ExportNodeTree::helperGeometryId(const MorphTargetRecord& record) const
{
    if (!record.helperGeometryId.empty())
        return record.helperGeometryId;
    for (const MorphTargetRecord& known : mMorphTargetRecords)
        if (known.controller == record.controller && known.channel == record.channel)
            return known.helperGeometryId;
    return {};
}

std::vector<XRefEntry> ExportNodeTree::xrefsAttachedTo(INode* node) const
{
    std::vector<XRefEntry> entries;
    auto found = mXRefScenes.find(node);
    if (found == mXRefScenes.end())
        return entries;
    for (const auto& [id, subtree] : found->second)
        entries.push_back(XRefEntry{id, subtree.get()});
    return entries;
}

std::vector<XRefEntry> ExportNodeTree::collectXRefFiles() const
{
    std::vector<XRefEntry> entries;
    for (INode* parent : mXRefParentOrder) {
        std::vector<XRefEntry> attached = xrefsAttachedTo(parent);
        entries.insert(entries.end(), attached.begin(), attached.end());
    }
    return entries;
}

}  // namespace Tavrin
