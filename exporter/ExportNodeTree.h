// The mirror of the host's scene graph that every library exporter walks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/IDList.h"
#include "base/URI.h"
#include "exporter/ControllerList.h"
#include "host/sdk/Interface.h"

namespace Tavrin {

class ExportSession;
class ExportNodeTree;

// One host node of the export: its kind, flags, ids and material symbols.
class ExportNode {
public:
    // What the node's object is.
    enum Kind : int {
        KIND_NONE = 1,
        KIND_GEOMETRY = 2,
        KIND_CAMERA = 3,
        KIND_LIGHT = 4,
        KIND_BONE = 5,
        KIND_HELPER = 6,
        KIND_MATERIAL = 7,
        KIND_SPLINE = 10,
    };
    // Flag bits.
    enum Flag : std::uint32_t {
        FLAG_JOINT = 0x1,
        FLAG_EXPORTED = 0x2,
        FLAG_MORPH_TARGET = 0x4,
        FLAG_XREF_OBJECT = 0x8,
        FLAG_XREF_MATERIAL = 0x10,
    };
    // A material symbol of the node's geometry.
    struct MaterialSymbol {
        bool used = false;
        std::string symbol;
    };
    // The symbols by material, in the order the materials were first
    // registered: the bindings then come out alike on every run.
    class MaterialSymbols {
    public:
        using Entry = std::pair<Mtl*, MaterialSymbol>;
        using iterator = std::vector<Entry>::iterator;
        using const_iterator = std::vector<Entry>::const_iterator;

        iterator find(const Mtl* material);
        const_iterator find(const Mtl* material) const;
        // The entry of `material`, appended empty when it has none.
        MaterialSymbol& operator[](Mtl* material);
        // The entry of `material`; throws std::out_of_range when it has none.
        const MaterialSymbol& at(const Mtl* material) const;
        iterator begin() { return mEntries.begin(); }
        iterator end() { return mEntries.end(); }
        const_iterator begin() const { return mEntries.begin(); }
        const_iterator end() const { return mEntries.end(); }
        bool empty() const { return mEntries.empty(); }
        std::size_t size() const { return mEntries.size(); }
        void clear() { mEntries.clear(); }

    private:
        std::vector<Entry> mEntries;
    };

    // Classifies the host node's object; no children, no ids yet.
    ExportNode(INode* node, ExportNode* parent);
    virtual ~ExportNode();
    ExportNode(const ExportNode&) = delete;
    ExportNode& operator=(const ExportNode&) = delete;

    // Appends a child; the node owns it.
    void addChild(std::unique_ptr<ExportNode> child);
    // Stores `candidate`, made unique within the node, as the symbol of `material`.
    void addMaterialSymbol(Mtl* material, const std::string& candidate);
    // The host object whose geometry the node exports: the object below its
    // controllers, else its object (the XRef source for XRef objects).
    Object* getExportObject() const;
    // Collects the node's skin and morph controllers unless that was done.
    void createControllerList();
    // The node's controllers; null before createControllerList.
    ControllerList* getControllerList() const { return mControllers.get(); }
    // The id of the node's top controller; "" without controllers.
    std::string getControllerId() const;

    INode* getINode() const { return mINode; }
    ExportNode* getParent() const { return mParent; }
    const std::vector<std::unique_ptr<ExportNode>>& getChildren() const { return mChildren; }
    int getKind() const { return mKind; }
    void setKind(int kind) { mKind = kind; }
    std::uint32_t getFlags() const { return mFlags; }
    bool hasFlag(std::uint32_t flag) const { return (mFlags & flag) != 0; }
    void setFlag(std::uint32_t flag, bool on = true) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    bool isExported() const { return hasFlag(FLAG_EXPORTED); }
    const std::string& getId() const { return mId; }
    void setId(const std::string& id) { mId = id; }
    const std::string& getSid() const { return mSid; }
    void setSid(const std::string& sid) { mSid = sid; }
    MaterialSymbols& getMaterialSymbols() { return mMaterialSymbols; }
    const MaterialSymbols& getMaterialSymbols() const { return mMaterialSymbols; }
    COLORREF getWireColor() const { return mWireColor; }
    void setWireColor(COLORREF color) { mWireColor = color; }
    // The symbols a node without a material binds to its wire colour: those
    // the geometry it shares with another node uses; empty when its own
    // geometry names the colour material.
    std::vector<std::string>& getColorSymbols() { return mColorSymbols; }
    const std::vector<std::string>& getColorSymbols() const { return mColorSymbols; }

private:
    int classifyObject();

    MaterialSymbols mMaterialSymbols;
    COLORREF mWireColor = 0;
    std::vector<std::string> mColorSymbols;
    INode* mINode;
    ExportNode* mParent;
    std::vector<std::unique_ptr<ExportNode>> mChildren;
    int mKind = KIND_NONE;
    std::uint32_t mFlags = 0;
    std::string mId;
    std::string mSid;
    Orvane::IDList mSymbolIds;
    std::unique_ptr<ControllerList> mControllers;
};

// Visits `root` and its sub-tree depth first, each node before its children, in child
// order. A list of its own holds what is left, not a call per level: scenes nest deeper
// than any stack. `visit` returns false to leave out the node's children.
template <typename Node, typename Visit>
void walkDepthFirst(Node& root, Visit&& visit)
{
    std::vector<Node*> pending{&root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (!visit(*node))
            continue;
        const auto& children = node->getChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(child->get());
    }
}

// One enabled XRef scene attached at a host node.
struct XRefEntry {
    std::string id;
    ExportNodeTree* subtree = nullptr;
};

// A morph channel that carries its own points and has no target node.
struct MorphTargetRecord {
    ExportNode* node = nullptr;
    Controller* controller = nullptr;
    std::string controllerId;
    int channel = 0;
    // The id of the channel's helper geometry, unique in the document.
    std::string helperGeometryId;
};

// The export nodes of one scene (or XRef scene), with their lookups.
class ExportNodeTree {
public:
    // XRef scenes by the host node they are attached to.
    using XRefMap = std::map<INode*, std::vector<std::pair<std::string, std::unique_ptr<ExportNodeTree>>>>;

    // A tree over `rootNode` of the scene file `sceneUri`; `xrefIds` is the
    // exporter's id list for XRef scenes (not owned).
    ExportNodeTree(INode* rootNode, const Orvane::URI& sceneUri, ExportSession* owner, Orvane::IDList* xrefIds);
    virtual ~ExportNodeTree();
    ExportNodeTree(const ExportNodeTree&) = delete;
    ExportNodeTree& operator=(const ExportNodeTree&) = delete;

    // Mirrors the scene; true when some node passes the filter or an enabled
    // XRef scene exists.
    bool build(bool selectedOnly);
    // The export node of a host node of this tree, or null.
    ExportNode* findExportNode(INode* node) const;
    // "joint" followed by the next counter value, from 0.
    std::string nextJointSid();
    // Marks the targets of the morph channels below `node`, and records the
    // channels without target node.
    void markMorphTargets(ExportNode& node);
    // The id of the geometry written from a morph channel's own points (the
    // record's, or that of the record for the same controller and channel).
    std::string helperGeometryId(const MorphTargetRecord& record) const;
    const std::vector<MorphTargetRecord>& getMorphTargetRecords() const { return mMorphTargetRecords; }
    // Every XRef entry of this tree (not of its sub-trees), in tree order of
    // the nodes they are attached to, then in file order.
    std::vector<XRefEntry> collectXRefFiles() const;
    // The XRef entries attached at `node` ("" ids when none).
    std::vector<XRefEntry> xrefsAttachedTo(INode* node) const;

    ExportNode* getRoot() const { return mRoot.get(); }
    INode* getRootINode() const { return mRootINode; }
    const Orvane::URI& getSceneUri() const { return mSceneUri; }
    ExportSession* getOwner() const { return mOwner; }
    bool isSelectedOnly() const { return mSelectedOnly; }
    // True for the tree of an XRef scene, built by the tree that holds it.
    bool isXRefScene() const { return mHoldingTree != nullptr; }
    const XRefMap& getXRefScenes() const { return mXRefScenes; }

private:
    std::unique_ptr<ExportNode> buildSubtree(INode* node, ExportNode* parent, bool& exported);
    // True when `root` is the root of this tree or of a tree that holds it.
    bool isOnXRefPath(INode* root) const;
    // Whether a document at `documentPath` would be the exported document or
    // one of the XRef documents named so far in the whole export.
    bool takesADocumentsPlace(const std::string& documentPath) const;
    // Gives each morph target record its helper geometry id.
    void assignHelperGeometryIds();
    // The morph channels of one node's controllers.
    void markNodeMorphTargets(ExportNode& node);
    static void collectGeometryIds(const ExportNode& node, Orvane::IDList& ids);

    bool mSelectedOnly = false;
    std::unique_ptr<ExportNode> mRoot;
    INode* mRootINode;
    Orvane::URI mSceneUri;
    XRefMap mXRefScenes;
    Orvane::IDList mNodeIds;
    ExportSession* mOwner;
    Orvane::IDList* mXRefIds;
    std::map<INode*, ExportNode*> mNodeLookup;
    std::uint64_t mJointCounter = 0;
    std::vector<MorphTargetRecord> mMorphTargetRecords;
    // XRef host nodes in the order their entries were added, for a fixed
    // collectXRefFiles order.
    std::vector<INode*> mXRefParentOrder;
    // The tree whose XRef scene this tree is; null for the main tree.
    const ExportNodeTree* mHoldingTree = nullptr;
};

// The XRef source of an XRef object; other objects unchanged.
Object* resolveXRefObject(Object* object);
// The source material of an XRef material, following nested XRefs; other
// materials unchanged; null when the XRef interface is missing.
Mtl* resolveXRefMaterial(Mtl* material);

}  // namespace Tavrin
