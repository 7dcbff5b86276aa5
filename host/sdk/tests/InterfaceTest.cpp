/*
 * Exercises the host's side of the interface through its log, its nodes, its external references
 * and its Physique data. The log and node tests build what they need by calls, while the other two
 * load a scene from JSON text and look at it through the SDK interfaces. Those two end by dumping
 * the scene, loading the dump into a second scene and dumping that again, where both texts must be
 * equal. Tests with a scene make it current first, as GetCOREInterface() takes no scene.
 */
#include "host/sdk/SceneFile.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

TEST(HostInterface, LogEntriesAreFormattedAndRecorded)
{
    LogSys log;
    std::vector<std::u16string> seen;
    log.onEntry = [&](const LogSys::Entry& e) { seen.push_back(e.text); };
    // Mixes the argument kinds: %s takes a UTF-16 string, %hs a narrow one, and %% gives a single
    // percent sign. With 3 and 2.5 the end reads "(3, 2.5%)".
    log.LogEntry(SYSLOG_ERROR, DISPLAY_DIALOG, u"Texture", u"Could not copy %s to %hs (%d, %.1f%%)", u"a.png", "b",
                 3, 2.5);
    log.LogEntry(SYSLOG_WARN, NO_DIALOG, u"Shader", u"plain");
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].text, u"Could not copy a.png to b (3, 2.5%)");
    EXPECT_EQ(log.Entries()[0].title, u"Texture");
    EXPECT_EQ(log.Entries()[1].type, SYSLOG_WARN);
    // The callback ran once for each entry, whatever its type or dialog setting.
    EXPECT_EQ(seen.size(), 2u);
}

TEST(HostInterface, NodesAroundObjectsAreMadeAndDeleted)
{
    Scene scene;
    ScopedCurrentScene current(scene);
    Interface* core = GetCOREInterface();
    INode* parent = scene.createNode(u"Parent");
    INode* child = scene.createNode(u"Child", parent);
    parent->SetNodeTM(0, TransMatrix(Point3(1.0f, 2.0f, 3.0f)));
    // The child was given no transform of its own, so it follows its parent's move.
    EXPECT_EQ(child->GetNodeTM(0).GetTrans(), Point3(1.0f, 2.0f, 3.0f));
    // keepTM: the child stays where it is when it moves to the root.
    core->GetRootNode()->AttachChild(child, 1);
    EXPECT_EQ(child->GetParentNode(), core->GetRootNode());
    EXPECT_EQ(child->GetNodeTM(0).GetTrans(), Point3(1.0f, 2.0f, 3.0f));

    TriObject* tri = CreateNewTriObject();
    INode* temp = core->CreateObjectNode(tri);
    EXPECT_EQ(temp->GetObjectRef(), tri);
    EXPECT_EQ(temp->GetParentNode(), core->GetRootNode());
    // Counted after the object and its node were made, so the drop by one comes from DeleteNode()
    // alone.
    std::size_t before = scene.objectCount();
    core->DeleteNode(temp);
    EXPECT_EQ(scene.objectCount(), before - 1);
    // Parent and Child remain: Child was moved to the root above, and the temporary node is gone.
    EXPECT_EQ(core->GetRootNode()->NumberOfChildren(), 2);
    EXPECT_EQ(core->GetINodeByName(u"Child"), child);
}

TEST(HostInterface, XRefScenesObjectsAndMaterials)
{
    // The reference material "x" and the reference object "xo" name their sources by id. The first
    // scene reference has a parent and nodes, the second has neither and is disabled.
    const char* text = R"({"format": "vellanor-host-scene", "version": 1,
      "materials": [{"id": "src", "type": "standard", "name": "Source"},
                    {"id": "x", "type": "xref", "name": "Ref", "source": "src"}],
      "objects": [{"id": "mesh", "type": "primitive", "class": "box"},
                  {"id": "xo", "type": "xref", "file": "C:\\other.max", "source": "mesh"}],
      "nodes": [{"name": "Holder", "object": "xo", "material": "x"}],
      "xrefScenes": [{"file": "C:\\scenes\\props.max", "parent": "Holder",
                      "nodes": [{"name": "Prop", "object": "mesh"}]},
                     {"file": "C:\\scenes\\off.max", "disabled": true}]})";
    Scene scene;
    ScopedCurrentScene current(scene);
    loadSceneText(text, "xref.json", scene);
    INode* root = scene.root();
    ASSERT_EQ(root->XRefFileCount(), 2);
    EXPECT_EQ(root->GetXRefFile(0).GetFileName().str(), u"C:\\scenes\\props.max");
    EXPECT_EQ(root->GetXRefParent(0), scene.findNode(u"Holder"));
    EXPECT_EQ(root->GetXRefParent(1), nullptr);
    EXPECT_EQ(root->GetXRefFlags(1) & XREF_DISABLED, XREF_DISABLED);
    // The referenced scene's nodes hang under a root of their own and not among the children of
    // the main root.
    INode* tree = root->GetXRefTree(0);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->IsRootNode());
    ASSERT_EQ(tree->NumberOfChildren(), 1);
    EXPECT_EQ(std::u16string(tree->GetChildNode(0)->GetName()), u"Prop");

    INode* holder = scene.findNode(u"Holder");
    auto* xo = static_cast<IXRefObject*>(holder->GetObjectRef()->GetInterface(IID_XREF_OBJECT));
    ASSERT_NE(xo, nullptr);
    // Asking through the reference gives the box itself, not another reference.
    EXPECT_EQ(xo->GetSourceObject(false)->ClassID(), BOXOBJ_CLASS_ID);
    Mtl* m = holder->GetMtl();
    EXPECT_EQ(m->ClassID(), XREFMATERIAL_CLASS_ID);
    auto* xm = static_cast<IXRefMaterial*>(m->GetInterface(IID_XREF_MATERIAL));
    ASSERT_NE(xm, nullptr);
    EXPECT_EQ(xm->GetSourceMaterial(true)->GetName().str(), u"Source");

    // The dump is compared with a second dump and not with the text above, which may be laid out
    // differently. Anything the loader or the dump loses on the way would make the two differ.
    std::string once = dumpScene(scene);
    Scene again;
    loadSceneText(once, "dump", again);
    EXPECT_EQ(dumpScene(again), once);
}

TEST(HostInterface, PhysiqueVerticesAreRigidOrBlended)
{
    // The three vertices cover the cases: one bone, two bones weighted 0.25 and 0.75, and none.
    // Hip has an initial matrix, moved by 2 along Z; Knee has none.
    const char* text = R"({"format": "vellanor-host-scene", "version": 1,
      "objects": [{"id": "m", "type": "mesh", "mesh": {"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]}},
                  {"id": "b", "type": "bone"},
                  {"id": "d", "type": "derived", "object": "m", "modifiers": [
                    {"type": "physique", "node": "Skin",
                     "initTMs": [{"node": "Skin", "tm": [[1,0,0],[0,1,0],[0,0,1],[0,0,0]]},
                                 {"node": "Hip", "tm": [[1,0,0],[0,1,0],[0,0,1],[0,0,2]]}],
                     "vertices": [[["Hip", 1]], [["Hip", 0.25], ["Knee", 0.75]], []]}]}],
      "nodes": [{"name": "Skin", "object": "d"},
                {"name": "Hip", "object": "b", "children": [{"name": "Knee", "object": "b"}]}]})";
    Scene scene;
    ScopedCurrentScene current(scene);
    loadSceneText(text, "physique.json", scene);
    INode* skin = scene.findNode(u"Skin");
    auto* d = static_cast<IDerivedObject*>(skin->GetObjectRef());
    Modifier* mod = d->GetModifier(0);
    EXPECT_EQ(mod->ClassID(), PHYSIQUE_CLASS_ID);
    auto* phy = static_cast<IPhysiqueExport*>(mod->GetInterface(I_PHYINTERFACE));
    ASSERT_NE(phy, nullptr);
    Matrix3 tm;
    EXPECT_EQ(phy->GetInitNodeTM(scene.findNode(u"Hip"), tm), MATRIX_RETURNED);
    EXPECT_EQ(tm.GetTrans(), Point3(0.0f, 0.0f, 2.0f));
    // Knee influences a vertex but has no entry under "initTMs", and that list is what counts
    // here.
    EXPECT_EQ(phy->GetInitNodeTM(scene.findNode(u"Knee"), tm), NODE_NOT_FOUND);
    IPhyContextExport* ctx = phy->GetContextInterface(skin);
    ASSERT_NE(ctx, nullptr);
    // The context belongs to the node the modifier names, Skin; for another node there is none.
    EXPECT_EQ(phy->GetContextInterface(scene.findNode(u"Hip")), nullptr);
    // Both settings are made before any vertex is asked for, as they decide what kind of vertex
    // interface comes back.
    ctx->ConvertToRigid(TRUE);
    ctx->AllowBlending(TRUE);
    ASSERT_EQ(ctx->GetNumberVertices(), 3);

    IPhyVertexExport* rigid = ctx->GetVertexInterface(0);
    ASSERT_NE(rigid, nullptr);
    // The type bit tells which class the interface has, so it is looked at before the unchecked
    // cast: clear for a rigid vertex with one node, set for a blended one.
    EXPECT_EQ(rigid->GetVertexType() & BLENDED_TYPE, 0);
    EXPECT_EQ(static_cast<IPhyRigidVertex*>(rigid)->GetNode(), scene.findNode(u"Hip"));
    ctx->ReleaseVertexInterface(rigid);

    IPhyVertexExport* blended = ctx->GetVertexInterface(1);
    ASSERT_NE(blended, nullptr);
    EXPECT_EQ(blended->GetVertexType() & BLENDED_TYPE, BLENDED_TYPE);
    auto* b = static_cast<IPhyBlendedRigidVertex*>(blended);
    EXPECT_EQ(b->GetNumberNodes(), 2);
    // Nodes and weights keep the order of the file, so index 1 is Knee with 0.75.
    EXPECT_EQ(b->GetNode(1), scene.findNode(u"Knee"));
    EXPECT_EQ(b->GetWeight(1), 0.75f);
    ctx->ReleaseVertexInterface(blended);

    // A vertex without influences has no vertex interface.
    EXPECT_EQ(ctx->GetVertexInterface(2), nullptr);
    // Released from the inside out: the vertex interfaces above, then the context, then the
    // interface that gave it.
    phy->ReleaseContextInterface(ctx);
    mod->ReleaseInterface(I_PHYINTERFACE, phy);

    std::string once = dumpScene(scene);
    Scene again;
    loadSceneText(once, "dump", again);
    EXPECT_EQ(dumpScene(again), once);
}
