/*
 * Checks the JSON scene format from both ends: examples and inline texts are loaded into a Scene
 * and read back through the SDK interfaces, and scenes are dumped, reloaded and dumped again to
 * see that the text stays the same. Tests on single example files go through Example, which makes
 * its scene current before loading, because GetCOREInterface answers for the current scene. Inline
 * texts go straight to loadSceneText with a label that takes the place of the file name in errors.
 * Tests of failing input catch SceneFileError and compare its parts. An ASSERT_ check ends its
 * test at once, so it guards lines that dereference or index the checked value.
 */
#include "host/sdk/SceneFile.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace {

// Builds the path from VELLANOR_SOURCE_DIR, which must expand to a string; the name is appended as
// given, so it has to carry its .json ending.
std::string example(const char* name)
{
    return std::string(VELLANOR_SOURCE_DIR) + "/examples/" + name;
}

// A loaded example made the current scene for the test.
class Example {
public:
    // The scene is made current before the body loads the file. An exception from the load leaves
    // the constructor and fails the test, so no test body runs on a scene that did not load.
    explicit Example(const char* name) : current_(scene)
    {
        loadSceneFile(example(name), scene);
    }
    // Uses EXPECT_NE because the ASSERT_ macros return without a value and do not compile in a
    // function that returns one. A name that is not found is recorded as a failure and null is
    // still returned, so callers should ask only for nodes the example holds.
    INode* node(const char16_t* name)
    {
        INode* n = scene.findNode(name);
        EXPECT_NE(n, nullptr);
        return n;
    }
    // Must stay declared above current_: members are built in order of declaration and destroyed
    // in reverse, so the scene exists before it becomes current and outlives the scope object that
    // refers to it.
    Scene scene;

private:
    ScopedCurrentScene current_;
};

// Compares each axis by itself with an absolute tolerance, so a failure shows which coordinate is
// off. The default of 1e-4 leaves room for float rounding in chained matrices; a far larger
// coordinate would need a wider eps.
void expectPoint(const Point3& p, float x, float y, float z, float eps = 1e-4f)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

}  // namespace

TEST(SceneFile, BoxExample)
{
    Example e("box.json");
    Interface* core = GetCOREInterface();
    // Compares addresses: the core interface must hand out this very Scene, not a copy or another
    // one.
    EXPECT_EQ(&core->GetScene(), &e.scene);
    EXPECT_EQ(std::u16string(core->GetCurFilePath().data()), u"C:\\scenes\\box.max");
    // Both start at values the test does not expect, so a call that leaves its out parameters
    // untouched fails the checks below.
    int type = -1;
    float scale = 0;
    GetMasterUnitInfo(&type, &scale);
    EXPECT_EQ(type, UNITS_CENTIMETERS);
    EXPECT_EQ(scale, 1.0f);
    // Times are in ticks, 4800 to the second. At 30 frames a second a frame is 160 ticks, so 16000
    // is frame 100.
    EXPECT_EQ(core->GetAnimRange().End(), 16000);
    EXPECT_EQ(GetFrameRate() * GetTicksPerFrame(), 4800);

    INode* box = e.node(u"Box001");
    expectPoint(box->GetNodeTM(0).GetTrans(), 10, 0, 0);
    EXPECT_EQ(box->GetWireColor(), RGB(88, 144, 225));
    MSTR props;
    box->GetUserPropBuffer(props);
    EXPECT_EQ(props.str(), u"kind=crate");
    Object* obj = box->GetObjectRef();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->ClassID(), BOXOBJ_CLASS_ID);
    EXPECT_EQ(obj->SuperClassID(), GEOMOBJECT_CLASS_ID);
    // The first call gives the object's parameter array, the second asks that array for the
    // IParamBlock behind it, which may be null; hence the check before parameters are read by
    // index.
    IParamBlock* pb = obj->GetParamBlock()->GetParamBlock();
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->GetFloat(0), 20.0f);
    EXPECT_EQ(pb->GetParameterType(3), TYPE_INT);
    // A box is not a TriObject, so the conversion builds a separate object that the caller must
    // release. The expected counts are those of a box with one segment a side: 8 corners, and 6
    // sides of 2 triangles make 12 faces.
    Object* tri = obj->ConvertToType(0, TRIOBJ_CLASS_ID);
    ASSERT_NE(tri, nullptr);
    Mesh& m = static_cast<TriObject*>(tri)->mesh;
    EXPECT_EQ(m.getNumVerts(), 8);
    EXPECT_EQ(m.getNumFaces(), 12);
    EXPECT_TRUE(m.mapSupport(1));
    // Has to come after the last use of m, which refers to the mesh inside tri.
    tri->DeleteThis();
}

TEST(SceneFile, HierarchyTransformsAtSeveralTicks)
{
    Example e("hierarchy.json");
    INode* root = e.node(u"Root");
    INode* arm = e.node(u"Arm");
    INode* hand = e.node(u"Hand");
    EXPECT_EQ(arm->GetParentNode(), root);
    EXPECT_EQ(hand->GetParentNode(), arm);
    // A node at the top level still has a parent, the scene's own root node. The node named "Root"
    // is an ordinary child of it.
    EXPECT_TRUE(root->GetParentNode()->IsRootNode());
    EXPECT_TRUE(root->Selected());

    // Holds the expected world positions of both nodes at one tick, so that parent motion and
    // inherited rotation are checked together.
    struct Case {
        TimeValue t;
        Point3 root, hand;
    };
    // Root moves by keys; Arm turns 90 degrees about Z over 20 frames.
    const Case cases[] = {
        {0, {0, 0, 0}, {5, 0, 5}},
        {1600, {10, 0, 0}, {10 + 5 * 0.70710678f, 5 * 0.70710678f, 5}},
        {3200, {10, 10, 0}, {10, 15, 5}},
        {4000, {10, 10, 0}, {10, 15, 5}},
    };
    // At tick 1600, frame 10 of 20, Arm has turned 45 degrees, so Hand's offset (5, 0, 5) becomes
    // (3.54, 3.54, 5), and Root's (10, 0, 0) is added. At 3200 the full turn gives (0, 5, 5) plus
    // (10, 10, 0), which is (10, 15, 5). Tick 4000 expects the same positions as 3200: the tracks
    // hold their last value.
    for (const Case& c : cases) {
        Point3 r = root->GetNodeTM(c.t).GetTrans();
        expectPoint(r, c.root.x, c.root.y, c.root.z);
        Point3 h = hand->GetNodeTM(c.t).GetTrans();
        expectPoint(h, c.hand.x, c.hand.y, c.hand.z);
    }
    // The pivot offset moves the object, scaled by the node's scale of 2.
    expectPoint(hand->GetObjectTM(3200).GetTrans(), 10, 15, 7);
    // The Euler rotation's Z track is a linear float controller.
    Control* rot = arm->GetTMController()->GetRotationController();
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(rot->ClassID(), EULER_CONTROL_CLASS_ID);
    // One moving track is enough for the whole rotation to count as animated; the X track below
    // stays still.
    EXPECT_TRUE(rot->IsAnimated());
    EXPECT_EQ(rot->GetZController()->ClassID(), LININTERP_FLOAT_CLASS_ID);
    EXPECT_FALSE(rot->GetXController()->IsAnimated());
    IKeyControl* keys = GetKeyControlInterface(root->GetTMController()->GetPositionController());
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->GetNumKeys(), 3);
    // GetKey writes into the struct it is handed, so this type has to match the controller's kind
    // of key, here a Bezier Point3 key.
    IBezPoint3Key k;
    keys->GetKey(1, &k);
    EXPECT_EQ(k.time, 1600);
    // The tangent types are packed into the key's flags, so the incoming one is extracted before
    // it is compared.
    EXPECT_EQ(GetInTanType(k.flags), BEZKEY_LINEAR);
}

TEST(SceneFile, MaterialsExample)
{
    Example e("materials.json");
    INode* slab = e.node(u"Slab");
    Mtl* multi = slab->GetMtl();
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->ClassID(), MULTI_CLASS_ID);
    ASSERT_EQ(multi->NumSubMtls(), 2);
    EXPECT_EQ(static_cast<MultiMtl*>(multi)->GetMatID(1), 1);
    // Reads the same material ID as GetMatID(1), this time through the parameter block: parameter
    // 3, time 0, table index 1. The accessor and the block must agree.
    EXPECT_EQ(multi->GetParamBlock(0)->GetInt(3, 0, 1), 1);
    // dynamic_cast gives null when the sub-material is of another class, so the next check covers
    // both a missing and a wrong one.
    auto* red = dynamic_cast<StdMat2*>(multi->GetSubMtl(0));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetName().str(), u"Red Plastic");
    EXPECT_EQ(red->GetShader()->ClassID(), BLINNShaderClassID);
    EXPECT_EQ(red->GetDiffuse(TimeValue(0)), Color(0.8f, 0.1f, 0.1f));
    EXPECT_EQ(red->GetShininess(TimeValue(0)), 0.3f);
    EXPECT_EQ(red->GetParamBlockByID(4)->GetFloat(1), 1.0f);
    // The generic queries answer for a multi-material's sub-material.
    EXPECT_EQ(multi->GetDiffuse(0), Color(0.8f, 0.1f, 0.1f));

    auto* wood = dynamic_cast<StdMat2*>(multi->GetSubMtl(1));
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->GetShader()->ClassID(), PHONGShaderClassID);
    EXPECT_EQ(wood->GetMapState(ID_DI), 2);
    EXPECT_EQ(wood->GetMapState(ID_BU), 0);
    EXPECT_EQ(wood->GetTexmapAmt(ID_DI, 0), 0.75f);
    // A standard map ID need not equal the channel number it is stored under, so StdIDToChannel
    // does the translation; this pins the result for a Phong material.
    EXPECT_EQ(wood->StdIDToChannel(ID_SH), 4);
    auto* bitmap = dynamic_cast<BitmapTex*>(wood->GetSubTexmap(ID_DI));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(bitmap->GetInterface(BITMAPTEX_INTERFACE), nullptr);
    EXPECT_EQ(std::u16string(bitmap->GetMapName()), u"C:\\maps\\wood.jpg");
    EXPECT_EQ(bitmap->GetMapChannel(), 1);
    EXPECT_EQ(bitmap->GetTheUVGen()->ClassID().PartA(), 0x100u);
    // Compared for equality and not as a bit test, so any further tiling flag would fail too: U
    // must only wrap and V only mirror.
    EXPECT_EQ(static_cast<StdUVGen*>(bitmap->GetTheUVGen())->GetTextureTiling(), U_WRAP | V_MIRROR);
    Matrix3 uv;
    bitmap->GetUVTransform(uv);
    // MAT_IDENT is made of several bits, for position, rotation and scale. Comparing the masked
    // value with the whole mask demands all of them, where a plain truth test would pass with one.
    EXPECT_EQ(uv.GetIdentFlags() & MAT_IDENT, MAT_IDENT);

    auto* poly = dynamic_cast<PolyObject*>(slab->GetObjectRef());
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->mm.numf(), 2);
    EXPECT_EQ(poly->mm.f[1].material, 1);
    ASSERT_NE(poly->mm.M(1), nullptr);
    EXPECT_FALSE(poly->mm.M(1)->GetFlag(MN_DEAD));
    // A map slot can exist without carrying a map. Whether the channel is in use is told by
    // MN_DEAD, not by the pointer.
    EXPECT_TRUE(poly->mm.M(0)->GetFlag(MN_DEAD));

    // Ball and Bare share one object: the instance manager lists both.
    INode* ball = e.node(u"Ball");
    expectPoint(ball->GetNodeTM(0).GetTrans(), 5, 5, 8);
    INodeTab instances;
    auto* mgr = static_cast<IInstanceMgr*>(GetCOREInterface(INSTANCE_MGR_INTERFACE));
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr->GetInstances(*ball, instances), 2u);
    EXPECT_EQ(instances[0], ball);
    // Bare shares Ball's object yet has no material, because a material belongs to the node and
    // not to the object.
    EXPECT_EQ(e.node(u"Bare")->GetMtl(), nullptr);
}

TEST(SceneFile, LightsAndCameras)
{
    Example e("lights-cameras.json");
    Interval valid;
    expectPoint(GetCOREInterface()->GetAmbient(0, valid), 0.1f, 0.1f, 0.12f);

    // Pairs a node with both of its identifiers. The super class alone would not tell a free light
    // from a targeted one, nor one kind of camera from another.
    struct Case {
        const char16_t* node;
        Class_ID cid;
        SClass_ID super;
    };
    const Case cases[] = {
        {u"Omni001", OMNI_LIGHT_CLASS_ID, LIGHT_CLASS_ID},      {u"Spot001", SPOT_LIGHT_CLASS_ID, LIGHT_CLASS_ID},
        {u"FreeSpot001", FSPOT_LIGHT_CLASS_ID, LIGHT_CLASS_ID}, {u"Sun001", DIR_LIGHT_CLASS_ID, LIGHT_CLASS_ID},
        {u"TargetSun001", TDIR_LIGHT_CLASS_ID, LIGHT_CLASS_ID}, {u"Sky001", SKY_LIGHT_CLASS_ID, LIGHT_CLASS_ID},
        {u"Camera001", SIMPLE_CAM_CLASS_ID, CAMERA_CLASS_ID},   {u"Camera002", LOOKAT_CAM_CLASS_ID, CAMERA_CLASS_ID},
    };
    for (const Case& c : cases) {
        Object* o = e.node(c.node)->GetObjectRef();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->ClassID(), c.cid);
        EXPECT_EQ(o->SuperClassID(), c.super);
    }
    // static_cast makes no check at run time; it relies on the class IDs compared in the loop
    // above. The same goes for the spot, sky and camera casts below.
    auto* omni = static_cast<GenLight*>(e.node(u"Omni001")->GetObjectRef());
    EXPECT_EQ(omni->GetDecayType(), DECAY_INVSQ);
    // The decay type has to read the same from the accessor and from slot 11 of the parameter
    // block, since callers may use either way.
    EXPECT_EQ(omni->GetParamBlock()->GetParamBlock()->GetInt(11), DECAY_INVSQ);
    EXPECT_EQ(omni->GetShadowType(), 1);
    ASSERT_EQ(omni->GetExclList()->Count(), 1);
    EXPECT_EQ((*omni->GetExclList())[0], e.node(u"Floor"));
    // The flag decides how the list is read: without NT_INCLUDE the light skips the listed nodes,
    // with it the light would reach only those.
    EXPECT_FALSE(omni->GetExclList()->TestFlag(NT_INCLUDE));
    EXPECT_FLOAT_EQ(omni->GetIntensity(0), 1.2f);

    INode* spotNode = e.node(u"Spot001");
    EXPECT_EQ(spotNode->GetTarget(), e.node(u"Spot001.Target"));
    auto* spot = static_cast<GenLight*>(spotNode->GetObjectRef());
    EXPECT_EQ(spot->GetHotspot(0), 30.0f);
    EXPECT_EQ(spot->GetShadowGenerator()->GetMapSize(0), 1024);
    Control* colour = spot->GetParamBlock()->GetParamBlock()->GetController(0);
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(colour->IsAnimated());
    // Tick 2400 is half a second in. The colour comes from the controller at that time, which
    // shows that the light evaluates its track and does not return a fixed value.
    expectPoint(spot->GetRGBColor(2400), 1.0f, 0.5f, 0.5f);

    auto* sky = static_cast<SkyLight*>(e.node(u"Sky001")->GetObjectRef());
    ASSERT_NE(sky->GetParamBlock(0), nullptr);
    EXPECT_FLOAT_EQ(sky->GetParamBlock(0)->GetFloat(10), 0.8f);
    EXPECT_EQ(sky->GetParamBlock(0)->GetTexmap(2), nullptr);

    auto* cam = static_cast<GenCamera*>(e.node(u"Camera002")->GetObjectRef());
    // The angle is in radians: 1.0471976 is a third of pi, or 60 degrees.
    EXPECT_FLOAT_EQ(cam->GetFOV(0), 1.0471976f);
    EXPECT_EQ(cam->GetTDist(0), 100.0f);
    EXPECT_FALSE(cam->IsOrtho());
    EXPECT_EQ(e.node(u"Camera002")->GetTarget(), e.node(u"Camera002.Target"));
    auto* free = static_cast<GenCamera*>(e.node(u"Camera001")->GetObjectRef());
    EXPECT_EQ(free->GetClipDist(0, CAM_YON_CLIP), 500.0f);

    // Axis-angle rotations in the file turn counter-clockwise.
    Point3 y = Point3::YAxis * e.node(u"Sun001")->GetNodeTM(0);
    // The sign is what counts. A counter-clockwise turn of 30 degrees about X takes the Y axis to
    // z = sin 30 = 0.5, while the other sense gives -0.5. Multiplying a point by a Matrix3 also
    // adds the translation, so this reading holds for a node at z = 0.
    EXPECT_NEAR(y.z, 0.5f, 1e-5f);
}

TEST(SceneFile, SkinnedCylinder)
{
    Example e("skinned-cylinder.json");
    INode* cyl = e.node(u"Cylinder001");
    Object* obj = cyl->GetObjectRef();
    // With a modifier on it, the node refers to a derived object and not to the cylinder itself.
    // The static_cast that follows depends on this check.
    ASSERT_EQ(obj->SuperClassID(), GEN_DERIVOB_CLASS_ID);
    auto* derived = static_cast<IDerivedObject*>(obj);
    ASSERT_EQ(derived->NumModifiers(), 1);
    EXPECT_EQ(derived->GetObjRef()->ClassID(), CYLINDER_CLASS_ID);
    // FindBaseObject looks through the modifier stack; with a single derived object it ends at the
    // same object that GetObjRef returns.
    EXPECT_EQ(obj->FindBaseObject(), derived->GetObjRef());
    Modifier* mod = derived->GetModifier(0);
    EXPECT_EQ(mod->ClassID(), SKIN_CLASSID);
    // GetInterface returns an untyped pointer for this ID, so the cast must name exactly ISkin,
    // the type that belongs to I_SKIN.
    auto* skin = static_cast<ISkin*>(mod->GetInterface(I_SKIN));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetNumBones(), 2);
    EXPECT_EQ(skin->GetBone(1), e.node(u"Bone02"));
    Matrix3 tm;
    EXPECT_EQ(skin->GetBoneInitTM(skin->GetBone(1), tm), SKIN_OK);
    expectPoint(tm.GetTrans(), 0, 0, 10);
    EXPECT_EQ(skin->GetSkinInitTM(cyl, tm), SKIN_OK);
    // Bone01 is a bone and not the skinned node, so the call answers with an error code instead of
    // a matrix.
    EXPECT_EQ(skin->GetSkinInitTM(e.node(u"Bone01"), tm), SKIN_INVALID_NODE_PTR);
    ISkinContextData* ctx = skin->GetContextInterface(cyl);
    ASSERT_NE(ctx, nullptr);
    ObjectState os = derived->Eval(0, 0);
    Object* tri = os.obj->ConvertToType(0, TRIOBJ_CLASS_ID);
    // The context data has one entry for each vertex, so its count must match the mesh that the
    // derived object evaluates to.
    EXPECT_EQ(ctx->GetNumPoints(), static_cast<TriObject*>(tri)->mesh.getNumVerts());
    tri->DeleteThis();
    // Vertex 5 is shared by two bones. GetAssignedBone turns a position in the vertex's own list
    // into an index in the skin's bone list, so entry 1 is bone 1 with weight 0.5. Entry 2 is past
    // the end and gives -1.
    EXPECT_EQ(ctx->GetNumAssignedBones(5), 2);
    EXPECT_EQ(ctx->GetAssignedBone(5, 1), 1);
    EXPECT_EQ(ctx->GetBoneWeight(5, 1), 0.5f);
    EXPECT_EQ(ctx->GetAssignedBone(5, 2), -1);

    // Bone02 turns 45 degrees about Y by frame 30.
    EXPECT_EQ(e.node(u"Bone02")->GetObjectRef()->ClassID(), BONE_OBJ_CLASSID);
    // VectorTransform leaves out the translation, so this is the direction of the X axis alone.
    // Turned 45 degrees about Y at tick 4800, it becomes (cos 45, 0, -sin 45).
    Point3 x = VectorTransform(e.node(u"Bone02")->GetNodeTM(4800), Point3::XAxis);
    EXPECT_NEAR(x.x, 0.70710678f, 1e-5f);
    EXPECT_NEAR(x.z, -0.70710678f, 1e-5f);
}

TEST(SceneFile, MorphChannels)
{
    Example e("morph.json");
    auto* derived = static_cast<IDerivedObject*>(e.node(u"Face")->GetObjectRef());
    auto* morph = dynamic_cast<MorphR3*>(derived->GetModifier(0));
    ASSERT_NE(morph, nullptr);
    EXPECT_EQ(morph->ClassID(), MORPHER_CLASS_ID);
    ASSERT_EQ(morph->chanBank.size(), 3u);
    // A reference into the channel bank, valid only as long as the bank is not resized.
    const morphChannel& smile = morph->chanBank[0];
    EXPECT_TRUE(smile.mActive);
    EXPECT_EQ(smile.mNumPoints, 4);
    EXPECT_EQ(smile.mConnection, e.node(u"Smile"));
    EXPECT_EQ(smile.mName.str(), u"smile");
    Control* weight = smile.cblock->GetController(0);
    ASSERT_NE(weight, nullptr);
    // The weight is read at tick 800 and comes from the controller checked above, while channel 1
    // below holds a plain number and no target node.
    EXPECT_FLOAT_EQ(smile.cblock->GetFloat(0, 800), 50.0f);
    EXPECT_EQ(morph->chanBank[1].mConnection, nullptr);
    EXPECT_EQ(morph->chanBank[1].cblock->GetFloat(0), 25.0f);
    // An unused channel keeps its place in the bank, inactive and with no points, so the channels
    // around it keep their numbers.
    EXPECT_FALSE(morph->chanBank[2].mActive);
    EXPECT_EQ(morph->chanBank[2].mNumPoints, 0);
    EXPECT_TRUE(e.node(u"Smile")->IsHidden());
}

TEST(SceneFile, DumpIsStableAcrossLoads)
{
    // Each example is loaded and dumped, and that dump is loaded and dumped again. The two dumps
    // are compared with each other and not with the example, whose layout may differ. The text
    // must also end with a newline.
    for (const char* name : {"box.json", "hierarchy.json", "materials.json", "lights-cameras.json",
                             "skinned-cylinder.json", "morph.json"}) {
        Scene a;
        loadSceneFile(example(name), a);
        std::string first = dumpScene(a);
        Scene b;
        loadSceneText(first, "dump", b);
        std::string second = dumpScene(b);
        EXPECT_EQ(first, second) << name;
        EXPECT_EQ(first.back(), '\n');
    }
}

TEST(SceneFile, NodesOfOneNameAreReferredToByTheirPlace)
{
    // Two rigs of one name, each with a joint "J0", and a third "J0" in an XRef scene.
    const char* text = R"({"format": "vellanor-host-scene", "version": 1,
      "objects": [
        {"id": "m", "type": "mesh", "mesh": {"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]}},
        {"id": "s", "type": "derived", "object": "m", "modifiers": [{"type": "skin", "node": "Body",
          "bones": [{"node": {"name": "J0", "index": 1}}, {"node": {"index": 0, "name": "J0"}}],
          "weights": [[[0, 1]], [[1, 1]], [[0, 0.5], [1, 0.5]]]}]},
        {"id": "p", "type": "derived", "object": "m", "modifiers": [{"type": "physique", "node": "Body",
          "initTMs": [{"node": {"name": "J0", "index": 0}, "tm": [[1,0,0],[0,1,0],[0,0,1],[0,0,0]]},
                      {"node": {"name": "J0", "index": 1}, "tm": [[1,0,0],[0,1,0],[0,0,1],[0,0,5]]}],
          "vertices": [[[{"name": "J0", "index": 1}, 1]], [["Body", 1]], [[{"name": "J0", "index": 0}, 1]]]}]}],
      "nodes": [
        {"name": "Rig", "children": [{"name": "J0"}]},
        {"name": "Rig", "children": [{"name": "J0", "target": {"name": "Rig", "index": 0}}]},
        {"name": "Body", "object": "s"},
        {"name": "Other", "object": "p"}],
      "xrefScenes": [{"file": "C:\\x.max", "parent": {"name": "J0", "index": 2}, "nodes": [{"name": "J0"}]}]})";
    // Places are counted from 0 over all nodes of one name, the XRef scene's included: J0 number 0
    // sits under the first Rig, 1 under the second, and 2 in the XRef tree. The skin lists bone 1
    // before bone 0 and writes the two members in either order. Objects refer to nodes that come
    // later in the text.
    Scene scene;
    loadSceneText(text, "shared.json", scene);
    INode* root = scene.root();
    // Rig, Rig, Body and Other. The nodes of the XRef scene are held apart in its own tree and do
    // not count as children of the root.
    ASSERT_EQ(root->NumberOfChildren(), 4);
    INode* first = root->GetChildNode(0)->GetChildNode(0);
    INode* second = root->GetChildNode(1)->GetChildNode(0);
    INode* xrefJoint = root->XRefScenes().at(0).tree->GetChildNode(0);
    EXPECT_EQ(second->GetTarget(), root->GetChildNode(0));
    EXPECT_EQ(root->XRefScenes()[0].parent, xrefJoint);
    auto* skin = dynamic_cast<SkinModifier*>(dynamic_cast<IDerivedObject*>(root->GetChildNode(2)->GetObjectRef())->GetModifier(0));
    ASSERT_NE(skin, nullptr);
    // The order of the bones follows the file and not the nodes' places, so index 1 comes first
    // and gives the second J0.
    EXPECT_EQ(skin->Bones().at(0).node, second);
    EXPECT_EQ(skin->Bones().at(1).node, first);
    auto* physique = dynamic_cast<PhysiqueModifier*>(dynamic_cast<IDerivedObject*>(root->GetChildNode(3)->GetObjectRef())->GetModifier(0));
    ASSERT_NE(physique, nullptr);
    // The matrices are looked up by node. Had both references resolved to the same J0, only one
    // entry would remain.
    ASSERT_EQ(physique->initTMs.size(), 2u);
    EXPECT_EQ(physique->initTMs.at(second).GetTrans(), Point3(0, 0, 5));
    EXPECT_EQ(physique->vertices.at(0).nodes.at(0), second);
    for (INode* joint : {first, second, xrefJoint})
        EXPECT_EQ(std::u16string(joint->GetName()), u"J0");

    // The dump names the shared names with their places, the others plainly, and loads again.
    const std::string dump = dumpScene(scene);
    const nlohmann::json j = nlohmann::json::parse(dump);
    // Indexing a const json does not add what is missing, so each key and position here must
    // exist. The numbers rely on the dump keeping the objects in the order m, s, p.
    const nlohmann::json& skinJson = j["objects"][1]["modifiers"][0];
    EXPECT_EQ(skinJson["node"], "Body");
    EXPECT_EQ(skinJson["bones"][0]["node"], nlohmann::json({{"name", "J0"}, {"index", 1}}));
    EXPECT_EQ(skinJson["bones"][1]["node"], nlohmann::json({{"name", "J0"}, {"index", 0}}));
    EXPECT_EQ(j["objects"][2]["modifiers"][0]["initTMs"].size(), 2u);
    EXPECT_EQ(j["nodes"][1]["children"][0]["target"], nlohmann::json({{"name", "Rig"}, {"index", 0}}));
    EXPECT_EQ(j["xrefScenes"][0]["parent"], nlohmann::json({{"name", "J0"}, {"index", 2}}));
    Scene again;
    loadSceneText(dump, "dump", again);
    EXPECT_EQ(dumpScene(again), dump);
}

TEST(SceneFile, BadFilesNameThePlace)
{
    // Puts the valid format and version members before the body and closes the object after it.
    // The body is therefore a bare list of members, and not an empty one, since a comma comes
    // before it.
    auto wrap = [](const std::string& body) {
        return std::string(R"({"format": "vellanor-host-scene", "version": 1, )") + body + "}";
    };
    // Ends with a comma so that more members can follow. In the case that adds a second "objects"
    // member, the later one replaces this mesh, which is why the expected path there is
    // /objects/0.
    const std::string mesh = R"("objects": [{"id": "m", "type": "mesh", "mesh": {"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]}}], )";
    // The path walks from the document's root by member name and array position and is empty for
    // the document itself. The message need only be a part of the one reported.
    struct Case {
        std::string text;
        std::string path;
        std::string message;
    };
    // Each text breaks one rule, misspellings such as "nmae" included, so they must stay as
    // written. Some show a limit: 4800 is not a multiple of 7, and index 2 is too high for two
    // nodes named B. A material or derived object that names itself is reported at the reference;
    // in a ring of two, the first entry is reported.
    const Case cases[] = {
        {"{", "", "not valid JSON"},
        {R"({"version": 1})", "", "missing member \"format\""},
        {R"({"format": "other", "version": 1})", "/format", "expected \"vellanor-host-scene\""},
        {R"({"format": "vellanor-host-scene", "version": 2})", "/version", "reads version 1"},
        {wrap(R"("nodes": [{"nmae": "A"}])"), "/nodes/0/nmae", "unknown member \"nmae\""},
        {wrap(R"("nodes": [{"name": 5}])"), "/nodes/0/name", "expected a string, found a number"},
        {wrap(R"("nodes": [{"name": "A", "object": "nothing"}])"), "/nodes/0/object", "no object with the id"},
        {wrap(R"("nodes": [{"name": "A", "target": "B"}, {"name": "B"}, {"name": "B"}])"), "/nodes/0/target",
         "more than one node is named \"B\" (say which: {\"name\": \"B\", \"index\": 0 to 1})"},
        {wrap(R"("nodes": [{"name": "A", "target": {"name": "B", "index": 2}}, {"name": "B"}, {"name": "B"}])"),
         "/nodes/0/target/index", "there are 2 nodes named \"B\""},
        {wrap(R"("nodes": [{"name": "A", "target": {"name": "A", "index": 1}}])"), "/nodes/0/target/index",
         "there is one node named \"A\""},
        {wrap(R"("nodes": [{"name": "A", "target": {"name": "A", "place": 0}}])"), "/nodes/0/target/place",
         "unknown member \"place\""},
        {wrap(R"("nodes": [{"name": "A", "target": {"name": "A", "index": -1}}])"), "/nodes/0/target/index",
         "expected"},
        {wrap(R"("nodes": [{"name": "A", "target": "B"}])"), "/nodes/0/target", "no node named \"B\""},
        {wrap(R"("scene": {"frameRate": 7})"), "/scene/frameRate", "must divide 4800"},
        {wrap(R"("scene": {"animationRange": [10, 0]})"), "/scene/animationRange", "ends before it starts"},
        {wrap(R"("objects": [{"id": "m", "type": "mesh", "mesh": {"vertices": [[0,0,0]], "faces": [[0,0,3]]}}])"),
         "/objects/0/mesh/faces/0/2", "index 3 is past the vertices (1)"},
        {wrap(R"("objects": [{"id": "m", "type": "mesh", "mesh": {"vertices": [[0,0]], "faces": []}}])"),
         "/objects/0/mesh/vertices/0", "expected an array of 3 numbers"},
        {wrap(R"("objects": [{"id": "m", "type": "teapot"}])"), "/objects/0/type", "unknown value \"teapot\""},
        {wrap(R"("objects": [{"id": "t", "type": "primitive", "class": "teapot"}])"), "/objects/0",
         "has no mesh of its own"},
        {wrap(R"("nodes": [{"name": "A", "transform": {"type": "prs", "position": {"type": "bezierPosition", "keys": [{"time": 10, "value": [0,0,0]}, {"time": 5, "value": [1,0,0]}]}}}])"),
         "/nodes/0/transform/position/keys/1", "key times must grow"},
        // A table holds one key a tick.
        {wrap(R"("nodes": [{"name": "A", "transform": {"type": "prs", "position": {"type": "bezierPosition", "keys": [{"time": 4800, "value": [0,0,0]}, {"time": 4800, "value": [1,0,0]}]}}}])"),
         "/nodes/0/transform/position/keys/1", "key times must grow"},
        {wrap(R"("nodes": [{"name": "A", "transform": {"type": "prs", "position": ["x", 0, 0]}}])"),
         "/nodes/0/transform/position/0", "expected a number"},
        {wrap(R"("nodes": [{"name": "A", "transform": {"type": "prs", "rotation": {"type": "bezierFloat"}}}])"),
         "/nodes/0/transform/rotation/type", "does not fit here"},
        {wrap(R"("nodes": [{"name": "A", "transform": {"type": "bezierPosition"}}])"), "/nodes/0/transform/type",
         "does not fit here"},
        {wrap(R"("nodes": [{"name": "A", "transform": {"type": "prs", "position": {"type": "prs"}}}])"),
         "/nodes/0/transform/position/type", "a transform controller does not fit here"},
        {wrap(R"("nodes": [{"name": "A", "transform": {"matrix": [[0,0,0],[0,0,0],[0,0,0],[0,0,0]]}}])"),
         "/nodes/0/transform/matrix", "singular"},
        {wrap(mesh + R"("nodes": [{"name": "A", "object": "m"}], "materials": [{"id": "x", "type": "multi", "subMaterials": [{"material": "x"}]}])"),
         "/materials/0/subMaterials/0/material", "cannot hold itself"},
        {wrap(mesh + R"("nodes": [{"name": "A", "object": "s"}], "objects": [{"id": "s", "type": "derived", "object": "s"}])"),
         "/objects/0/object", "refers to itself"},
        {wrap(R"("objects": [{"id": "d", "type": "derived", "object": "b", "modifiers": [{"type": "skin", "node": "A", "bones": [{"node": "Nobody"}]}]}, {"id": "b", "type": "bone"}], "nodes": [{"name": "A", "object": "d"}])"),
         "/objects/0/modifiers/0/bones/0/node", "no node named \"Nobody\""},
        {wrap(R"("textures": [{"id": "a", "type": "mix", "maps": ["b"]}, {"id": "b", "type": "mix", "maps": [null, "a"]}])"),
         "/textures/0", "\"a\" holds itself"},
        {wrap(R"("materials": [{"id": "a", "type": "multi", "subMaterials": [{"material": "b"}]}, {"id": "b", "type": "generic", "class": [1, 2], "subMaterials": ["a"]}])"),
         "/materials/0", "\"a\" holds itself"},
        {wrap(R"("objects": [{"id": "x", "type": "xref", "source": "y"}, {"id": "y", "type": "xref", "source": "x"}])"),
         "/objects/0", "\"x\" holds itself"},
        {wrap(R"("objects": [{"id": "d", "type": "derived", "object": "b", "modifiers": [{"type": "skin", "node": "A", "bones": [], "weights": [[[0, 1]]]}]}, {"id": "b", "type": "bone"}], "nodes": [{"name": "A", "object": "d"}])"),
         "/objects/0/modifiers/0/weights/0/0/0", "past the bones (0)"},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so the child count at the end speaks for this load alone.
        Scene scene;
        try {
            loadSceneText(c.text, "bad.json", scene);
            // Reached only if the load did not throw. The failure is recorded with the text that
            // loaded, and the loop goes on to the remaining cases.
            ADD_FAILURE() << "loaded: " << c.text;
        } catch (const SceneFileError& e) {
            EXPECT_EQ(e.file(), "bad.json");
            // The path must match exactly, while the message is searched for a part, so its
            // wording can grow without touching the table.
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("bad.json: "), std::string::npos);
        }
        // A failed load leaves an empty scene, never half of one.
        EXPECT_EQ(scene.root()->NumberOfChildren(), 0) << c.text;
    }
}

TEST(SceneFile, MissingFileIsAnError)
{
    Scene scene;
    try {
        // The path must not exist on the machine running the test. Here the error's file is the
        // path that was asked for.
        loadSceneFile("/nonexistent/scene.json", scene);
        ADD_FAILURE();
    } catch (const SceneFileError& e) {
        EXPECT_EQ(e.file(), "/nonexistent/scene.json");
        EXPECT_EQ(e.message(), "cannot open the file");
    }
}

TEST(SceneFile, CoreInterfaceHasHostDefaultsBeforeAnyScene)
{
    // Nothing is loaded, so these are a Scene's own starting values: 30 frames of 160 ticks make
    // the 4800 ticks of a second, and a root node is there already, without children.
    Scene fresh;
    ScopedCurrentScene current(fresh);
    EXPECT_EQ(GetFrameRate(), 30);
    EXPECT_EQ(GetTicksPerFrame(), 160);
    EXPECT_TRUE(GetCOREInterface()->GetRootNode()->IsRootNode());
    EXPECT_EQ(GetCOREInterface()->GetRootNode()->NumberOfChildren(), 0);
}

TEST(SceneFile, GenericBlocksShadersAndShapes)
{
    const char* text = R"({"format": "vellanor-host-scene", "version": 1,
      "textures": [{"id": "t", "type": "bitmap", "file": "C:\\maps\\a.png"}],
      "materials": [
        {"id": "fx", "type": "directx", "name": "Shader", "effectFile": "C:\\fx\\glow.fx",
         "blocks": [{"id": 0, "parameters": [
           {"id": 0, "name": "gloss", "type": "float", "value": {"type": "bezierFloat", "keys": [{"time": 0, "value": 0}, {"time": 100, "value": 1}]}},
           {"id": 1, "name": "tint", "type": "color", "value": [1, 0, 0]},
           {"id": 2, "name": "map", "type": "bitmap", "file": "C:\\maps\\a.png"},
           {"id": 3, "name": "label", "type": "string", "value": "hello"},
           {"id": 4, "name": "ids", "type": "int", "values": [3, 1, 2]},
           {"id": 5, "name": "tex", "type": "texmap", "value": "t"}]}]},
        {"id": "layer", "type": "generic", "class": [1641811159, 325323510], "name": "Layers",
         "subMaterials": ["fx"], "blocks": [{"id": 0, "parameters": [{"id": 2, "type": "int", "values": [1]}]}]}],
      "objects": [
        {"id": "rect", "type": "spline", "class": [1990268486, 313012549], "splines": [{"closed": true, "knots": [
          {"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [1, 1, 0]}, {"point": [0, 1, 0], "type": "bezier"}]}]}],
      "nodes": [{"name": "A", "object": "rect", "material": "layer"}]})";
    Scene scene;
    // Declared after the scene, so it is destroyed first and never refers to a scene that is gone.
    ScopedCurrentScene current(scene);
    loadSceneText(text, "blocks.json", scene);
    Mtl* layer = scene.findNode(u"A")->GetMtl();
    // A "generic" entry takes its class ID from the two decimal numbers in the text, so code that
    // recognises a material by its ID still finds it.
    EXPECT_EQ(layer->ClassID(), LAYERED_MTL_CLASS_ID);
    // Parameters are asked for by ID and not by position: this block holds a single parameter,
    // whose ID is 2.
    EXPECT_EQ(layer->GetParamBlock(0)->GetInt(2), 1);
    Mtl* fx = layer->GetSubMtl(0);
    auto* dx = static_cast<IDxMaterial*>(fx->GetInterface(IDXMATERIAL_INTERFACE));
    ASSERT_NE(dx, nullptr);
    EXPECT_EQ(dx->GetEffectFileName().str(), u"C:\\fx\\glow.fx");
    IParamBlock2* b = fx->GetParamBlock(0);
    ASSERT_EQ(b->NumParams(), 6);
    // GetParamDef takes an ID, so the position goes through IndextoID first. In this block both
    // happen to be 1.
    EXPECT_EQ(std::u16string(b->GetParamDef(b->IndextoID(1)).int_name), u"tint");
    EXPECT_EQ(b->GetParameterType(2), TYPE_BITMAP);
    EXPECT_EQ(b->GetBitmap(2)->name.str(), u"C:\\maps\\a.png");
    EXPECT_EQ(std::u16string(b->GetStr(3)), u"hello");
    EXPECT_EQ(b->Count(4), 3);
    // The last argument is the table index: the values are 3, 1, 2, so index 2 gives 2.
    EXPECT_EQ(b->GetInt(4, 0, 2), 2);
    EXPECT_NE(b->GetTexmap(5), nullptr);
    ASSERT_NE(b->GetController(0), nullptr);
    // Key times in the file are ticks. Tick 50 lies halfway between the keys at 0 and 100, whose
    // values are 0 and 1, which gives 0.5.
    EXPECT_FLOAT_EQ(b->GetFloat(0, 50), 0.5f);
    EXPECT_EQ(b->GetColor(1), Color(1.0f, 0.0f, 0.0f));

    auto* shape = static_cast<ShapeObject*>(scene.findNode(u"A")->GetObjectRef());
    // The same ID as in the text, written in hex: 1990268486 is 0x76a11646 and 313012549 is
    // 0x12a83145.
    EXPECT_EQ(shape->ClassID(), Class_ID(0x76a11646, 0x12a83145));
    EXPECT_EQ(shape->SuperClassID(), SHAPE_CLASS_ID);
    EXPECT_EQ(shape->NumberOfCurves(), 1);
    EXPECT_TRUE(shape->CurveClosed(0, 0));
    ASSERT_TRUE(shape->CanMakeBezier());
    BezierShape bez;
    shape->MakeBezier(0, bez);
    // The spline is closed by a flag, so the first knot is not repeated at the end and the count
    // stays at 4.
    EXPECT_EQ(bez.GetSpline(0)->KnotCount(), 4);
    // Knot 3 is the one the text marks as "bezier"; the others leave their type out.
    EXPECT_EQ(bez.GetSpline(0)->GetKnot(3).Ktype(), KTYPE_BEZIER);
    Object* poly = shape->ConvertToType(0, POLYOBJ_CLASS_ID);
    ASSERT_NE(poly, nullptr);
    // The closed outline becomes a single face.
    EXPECT_EQ(static_cast<PolyObject*>(poly)->mm.numf(), 1);
    poly->DeleteThis();

    std::string once = dumpScene(scene);
    Scene again;
    loadSceneText(once, "dump", again);
    EXPECT_EQ(dumpScene(again), once);
}

TEST(SceneFile, NestingIsBounded)
{
    // One level past the bound, which lies deeper than any import nests its nodes.
    constexpr int LEVELS = 100001;
    std::string nodes;
    for (int i = 0; i < LEVELS; ++i)
        nodes += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
    // Closes as many levels as were opened, so the text is valid JSON and the depth is the only
    // thing to object to.
    for (int i = 0; i < LEVELS; ++i)
        nodes += "]}";
    std::string text = R"({"format": "vellanor-host-scene", "version": 1, "nodes": [)" + nodes + "]}";
    Scene scene;
    try {
        loadSceneText(text, "deep.json", scene);
        ADD_FAILURE();
    } catch (const SceneFileError& e) {
        // Compared in full, so a change to the bound has to be made both here and in LEVELS.
        EXPECT_EQ(e.message(), "nodes are nested more than 100000 levels deep");
    }
}
