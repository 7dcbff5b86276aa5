#include "exporter/ExportNodeTree.h"

#include <gtest/gtest.h>

#include "base/StringUtils.h"
#include "exporter/tests/ExportFixture.h"

namespace {

using Tavrin::ExportNode;
using Tavrin::ExportNodeTree;

class NodeTree : public ExportTest::ExportFixture {
protected:
    INode* node(const std::u16string& name, INode* parent = nullptr, Object* object = nullptr)
    {
        INode* n = scene().createNode(name, parent);
        n->SetObjectRef(object);
        return n;
    }
    std::unique_ptr<ExportNodeTree> tree()
    {
        return std::make_unique<ExportNodeTree>(scene().root(), Orvane::URI(), nullptr, &mXRefIds);
    }
    Orvane::IDList mXRefIds{&Orvane::StringUtils::checkID};
};

TEST_F(NodeTree, FilterBySelectionAndVisibility)
{
    INode* hiddenParent = node(u"hiddenParent");
    hiddenParent->Hide(TRUE);
    INode* visibleChild = node(u"visibleChild", hiddenParent);
    INode* visibleParent = node(u"visibleParent");
    INode* hiddenChild = node(u"hiddenChild", visibleParent);
    hiddenChild->Hide(TRUE);

    auto full = tree();
    EXPECT_TRUE(full->build(false));
    EXPECT_TRUE(full->getRoot()->isExported());
    EXPECT_TRUE(full->findExportNode(hiddenParent)->isExported());
    EXPECT_TRUE(full->findExportNode(visibleChild)->isExported());
    EXPECT_TRUE(full->findExportNode(visibleParent)->isExported());
    EXPECT_FALSE(full->findExportNode(hiddenChild)->isExported());

    auto selection = tree();
    EXPECT_FALSE(selection->build(true));
    EXPECT_FALSE(selection->getRoot()->isExported());

    visibleChild->SetSelected(true);
    auto selected = tree();
    EXPECT_TRUE(selected->build(true));
    EXPECT_TRUE(selected->findExportNode(visibleChild)->isExported());
    EXPECT_TRUE(selected->findExportNode(hiddenParent)->isExported());
    EXPECT_FALSE(selected->findExportNode(visibleParent)->isExported());
}

TEST_F(NodeTree, IdsAreRepairedAndUnique)
{
    struct Case {
        std::u16string name;
        std::string id;
    };
    const Case cases[] = {
        {u"Box", "Box"}, {u"Box", "Box_1"}, {u"Box", "Box_2"}, {u"1Box", "_Box"},
        {u"my box", "my_box"}, {u"", "_"},
        // Letters of every script stay; what no XML name holds becomes "_".
        {u"caf\u00e9", "caf\u00e9"}, {u"\u03a9mega", "\u03a9mega"}, {u"\u732b\u54aa", "\u732b\u54aa"},
        {u"a\u00d7b", "a_b"},
    };
    std::vector<INode*> nodes;
    for (const Case& c : cases)
        nodes.push_back(node(c.name));
    auto t = tree();
    t->build(false);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(t->findExportNode(nodes[i])->getId(), cases[i].id) << i;
    EXPECT_EQ(t->nextJointSid(), "joint0");
    EXPECT_EQ(t->nextJointSid(), "joint1");
}

TEST_F(NodeTree, Kinds)
{
    Scene& s = scene();
    INode* none = node(u"none");
    INode* mesh = node(u"mesh", nullptr, CreateNewTriObject());
    INode* camera = node(u"camera", nullptr, s.create<GenCamera>());
    INode* light = node(u"light", nullptr, s.create<GenLight>());
    INode* bone = node(u"bone", nullptr, s.create<BoneObject>());
    INode* biped = node(u"biped", nullptr, CreateNewTriObject());
    biped->SetTMController(s.create<OtherTMControl>(Class_ID(0x9154, 0)));
    INode* helper = node(u"helper", nullptr, s.create<HelperObject>());
    INode* boneHelper = node(u"boneHelper", nullptr, s.create<HelperObject>(Class_ID(0x8a63c0, 0x1234)));
    INode* spline = node(u"spline", nullptr, s.create<SplineShape>());
    IDerivedObject* modified = CreateDerivedObject(s.create<SplineShape>());
    modified->AddModifier(s.create<MorphR3>());
    INode* modifiedSpline = node(u"modifiedSpline", nullptr, modified);
    XRefObject* xref = s.create<XRefObject>();
    xref->source = s.create<GenCamera>();
    INode* xrefCamera = node(u"xrefCamera", nullptr, xref);
    XRefObject* brokenXref = s.create<XRefObject>();
    INode* unresolved = node(u"unresolved", nullptr, brokenXref);

    auto t = tree();
    t->build(false);
    EXPECT_EQ(t->getRoot()->getKind(), ExportNode::KIND_NONE);
    EXPECT_EQ(t->findExportNode(none)->getKind(), ExportNode::KIND_NONE);
    EXPECT_EQ(t->findExportNode(mesh)->getKind(), ExportNode::KIND_GEOMETRY);
    EXPECT_EQ(t->findExportNode(camera)->getKind(), ExportNode::KIND_CAMERA);
    EXPECT_EQ(t->findExportNode(light)->getKind(), ExportNode::KIND_LIGHT);
    EXPECT_EQ(t->findExportNode(bone)->getKind(), ExportNode::KIND_BONE);
    EXPECT_EQ(t->findExportNode(biped)->getKind(), ExportNode::KIND_BONE);
    EXPECT_EQ(t->findExportNode(helper)->getKind(), ExportNode::KIND_HELPER);
    EXPECT_EQ(t->findExportNode(boneHelper)->getKind(), ExportNode::KIND_BONE);
    EXPECT_EQ(t->findExportNode(spline)->getKind(), ExportNode::KIND_SPLINE);
    EXPECT_EQ(t->findExportNode(modifiedSpline)->getKind(), ExportNode::KIND_GEOMETRY);
    EXPECT_EQ(t->findExportNode(xrefCamera)->getKind(), ExportNode::KIND_CAMERA);
    EXPECT_TRUE(t->findExportNode(xrefCamera)->hasFlag(ExportNode::FLAG_XREF_OBJECT));
    EXPECT_EQ(t->findExportNode(xrefCamera)->getExportObject(), xref->source);
    EXPECT_EQ(t->findExportNode(unresolved)->getKind(), ExportNode::KIND_NONE);
}

// Kinds by the base object's super class and class, and by the transform controller.
TEST_F(NodeTree, KindsByClass)
{
    Scene& s = scene();
    struct Row {
        const char16_t* name;
        Object* object;
        Class_ID controller;  // Class_ID() keeps the node's own controller
        int kind;
    };
    IDerivedObject* derivedMesh = CreateDerivedObject(CreateNewTriObject());
    derivedMesh->AddModifier(s.create<Modifier>());
    const Row rows[] = {
        {u"derivedMesh", derivedMesh, Class_ID(), ExportNode::KIND_GEOMETRY},
        {u"biped9155", CreateNewTriObject(), Class_ID(0x9155, 0), ExportNode::KIND_BONE},
        {u"biped9156", CreateNewTriObject(), Class_ID(0x9156, 0), ExportNode::KIND_BONE},
        {u"biped3011", CreateNewTriObject(), Class_ID(0x3011, 0), ExportNode::KIND_BONE},
        {u"notBipedPartB", CreateNewTriObject(), Class_ID(0x9154, 1), ExportNode::KIND_GEOMETRY},
        {u"notBipedPartA", CreateNewTriObject(), Class_ID(0x9157, 0), ExportNode::KIND_GEOMETRY},
        {u"shapeAsMesh1", s.create<SplineShape>(Class_ID(0x76a11646, 0x12a822fb)), Class_ID(),
         ExportNode::KIND_GEOMETRY},
        {u"shapeAsMesh2", s.create<SplineShape>(Class_ID(0x76a11646, 0x12a83145)), Class_ID(),
         ExportNode::KIND_GEOMETRY},
        {u"shapeAsMesh3", s.create<SplineShape>(Class_ID(0x76a11646, 0x12a92143)), Class_ID(),
         ExportNode::KIND_GEOMETRY},
        {u"otherShape", s.create<SplineShape>(Class_ID(0x76a11646, 0x1)), Class_ID(), ExportNode::KIND_SPLINE},
        {u"material", s.create<GenericObject>(0xC00, Class_ID(0x2, 0)), Class_ID(), ExportNode::KIND_MATERIAL},
        {u"otherSuperClass", s.create<GenericObject>(0x60, Class_ID(0x1, 0)), Class_ID(), ExportNode::KIND_NONE},
    };
    std::vector<INode*> nodes;
    for (const Row& row : rows) {
        INode* n = node(row.name, nullptr, row.object);
        if (row.controller != Class_ID())
            n->SetTMController(s.create<OtherTMControl>(row.controller));
        nodes.push_back(n);
    }
    auto t = tree();
    t->build(false);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(t->findExportNode(nodes[i])->getKind(), rows[i].kind) << Orvane::StringUtils::wideToUtf8(rows[i].name);
}

TEST_F(NodeTree, MaterialSymbolsAreUniqueWithinTheNode)
{
    ExportNode exportNode(node(u"box"), nullptr);
    Mtl* first = scene().create<StdMat2>();
    Mtl* second = scene().create<StdMat2>();
    exportNode.addMaterialSymbol(first, "Brick");
    exportNode.addMaterialSymbol(first, "Brick");
    exportNode.addMaterialSymbol(second, "Brick");
    EXPECT_EQ(exportNode.getMaterialSymbols().at(first).symbol, "Brick");
    EXPECT_EQ(exportNode.getMaterialSymbols().at(second).symbol, "Brick_1");
    EXPECT_FALSE(exportNode.getMaterialSymbols().at(second).used);
    // A new symbol for a registered material keeps the material's place.
    exportNode.addMaterialSymbol(first, "Stone");
    std::vector<std::string> symbols;
    for (const auto& [material, symbol] : exportNode.getMaterialSymbols())
        symbols.push_back(symbol.symbol);
    EXPECT_EQ(symbols, (std::vector<std::string>{"Stone", "Brick_1"}));
}

TEST_F(NodeTree, ControllersAndMorphTargets)
{
    Scene& s = scene();
    INode* target = node(u"target", nullptr, CreateNewTriObject());
    auto* morpher = s.create<MorphR3>();
    morpher->chanBank.resize(3);
    morpher->chanBank[0].mActive = true;
    morpher->chanBank[0].mNumPoints = 8;
    morpher->chanBank[0].mConnection = target;
    morpher->chanBank[1].mActive = true;
    morpher->chanBank[1].mNumPoints = 8;
    morpher->chanBank[1].mName = MSTR(u"Smile");
    morpher->chanBank[2].mNumPoints = 8;  // not active
    auto* skin = s.create<SkinModifier>();
    skin->AddBone(target, Matrix3());
    TriObject* base = CreateNewTriObject();
    IDerivedObject* stack = CreateDerivedObject(base);
    stack->AddModifier(morpher);
    stack->AddModifier(skin);  // on top of the morpher
    INode* face = node(u"Face", nullptr, stack);

    IDerivedObject* blocked = CreateDerivedObject(CreateNewTriObject());
    blocked->AddModifier(s.create<MorphR3>());
    blocked->AddModifier(s.create<Modifier>());  // another modifier on top hides the morpher
    INode* plain = node(u"Plain", nullptr, blocked);

    auto t = tree();
    t->build(false);
    ExportNode* faceNode = t->findExportNode(face);
    ASSERT_NE(faceNode->getControllerList(), nullptr);
    ASSERT_EQ(faceNode->getControllerList()->size(), 2u);
    EXPECT_EQ(faceNode->getControllerList()->at(0).getKind(), Tavrin::Controller::SKIN);
    EXPECT_EQ(faceNode->getControllerList()->at(1).getKind(), Tavrin::Controller::MORPH);
    EXPECT_EQ(faceNode->getControllerId(), "geom-Face-skin2");
    EXPECT_EQ(faceNode->getExportObject(), base);
    EXPECT_TRUE(t->findExportNode(plain)->getControllerList()->empty());
    EXPECT_EQ(t->findExportNode(plain)->getControllerId(), "");

    EXPECT_TRUE(t->findExportNode(target)->hasFlag(ExportNode::FLAG_MORPH_TARGET));
    EXPECT_FALSE(faceNode->hasFlag(ExportNode::FLAG_MORPH_TARGET));
    ASSERT_EQ(t->getMorphTargetRecords().size(), 1u);
    const Tavrin::MorphTargetRecord& record = t->getMorphTargetRecords()[0];
    EXPECT_EQ(record.node, faceNode);
    EXPECT_EQ(record.channel, 1);
    EXPECT_EQ(record.controllerId, "geom-Face-morph1");
    EXPECT_EQ(t->helperGeometryId(record), "geom-Face-morph1-helper_geometry1-Smile");
}

class NodeTreeXRefs : public NodeTree {
protected:
    void addXRef(const std::u16string& file, DWORD flags, INode* parent = nullptr)
    {
        INode* root = scene().create<INode>();
        root->SetRoot(true);
        INode* child = scene().create<INode>();
        child->SetName(u"xrefChild");
        root->AttachChild(child, 0);
        scene().root()->XRefScenes().push_back({file, flags, root, parent});
    }
};

TEST_F(NodeTreeXRefs, EnabledScenesGetRepairedUniqueIds)
{
    INode* anchor = node(u"anchor");
    addXRef(u"C:\\scenes\\house.max", 0);
    addXRef(u"C:\\other\\house.max", 0, anchor);
    addXRef(u"C:\\scenes\\disabled.max", XREF_DISABLED);
    addXRef(u"C:\\scenes\\%2E%2E%5C%2E%2E%5Cevil.max", 0);

    auto t = tree();
    EXPECT_TRUE(t->build(false));
    std::vector<Tavrin::XRefEntry> entries = t->collectXRefFiles();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, "house");
    EXPECT_EQ(entries[1].id, "_2E_2E_5C_2E_2E_5Cevil");
    EXPECT_EQ(entries[2].id, "house_1");
    EXPECT_EQ(t->xrefsAttachedTo(anchor).size(), 1u);
    EXPECT_EQ(t->xrefsAttachedTo(scene().root()).size(), 2u);
    for (const Tavrin::XRefEntry& entry : entries) {
        ASSERT_NE(entry.subtree, nullptr);
        // Without the owner's XRef option only selected nodes are taken.
        EXPECT_FALSE(entry.subtree->getRoot()->isExported());
    }

    // The ids stay taken for the next export through the same exporter.
    auto again = tree();
    again->build(false);
    EXPECT_EQ(again->collectXRefFiles()[0].id, "house_2");
}

TEST_F(NodeTreeXRefs, SceneReferringToItselfEnds)
{
    addXRef(u"C:\\scenes\\loop.max", 0);
    INode* xrefRoot = scene().root()->XRefScenes().back().tree;
    xrefRoot->XRefScenes().push_back({MSTR(u"C:\\scenes\\main.max"), 0, scene().root(), nullptr});
    xrefRoot->XRefScenes().push_back({MSTR(u"C:\\scenes\\loop.max"), 0, xrefRoot, nullptr});
    auto t = tree();
    EXPECT_TRUE(t->build(false));
    ASSERT_EQ(t->collectXRefFiles().size(), 1u);
    EXPECT_TRUE(t->collectXRefFiles()[0].subtree->collectXRefFiles().empty());
}

// Without XRef export an XRef scene's file name names it only: a name refused where its
// document would be written (no lossless form, a long form that names no plain file) stops
// nothing, and the scene is named by the name as it stands.
TEST_F(NodeTreeXRefs, ARefusedFileNameOnlyNamesASceneNotWritten)
{
    addXRef(std::u16string(u"C:\\bad") + char16_t(0xD800) + u".max", 0);
    addXRef(u"\\\\?\\GLOBALROOT\\Device\\shed.max", 0);
    auto t = tree();
    EXPECT_TRUE(t->build(false));
    const std::vector<Tavrin::XRefEntry> entries = t->collectXRefFiles();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].subtree->getSceneUri().toNativePath(), "C:\\bad\xEF\xBF\xBD.max");
    EXPECT_EQ(entries[1].id, "shed");
    EXPECT_EQ(entries[1].subtree->getSceneUri().toNativePath(), "\\\\?\\GLOBALROOT\\Device\\shed.max");
}

TEST_F(NodeTreeXRefs, SelectionExportWithOnlyAnXRefStillExports)
{
    addXRef(u"C:\\scenes\\house.max", 0);
    auto t = tree();
    EXPECT_TRUE(t->build(true));
    EXPECT_FALSE(t->getRoot()->isExported());
}

}  // namespace
