// Scene-file cases a plug-in tells apart: objects of classes the stand-in
// does not build, controllers reporting other classes, camera effect
// parameters, lights read at a tick, broken map vertices and class ids
// with the high bit set.
#include "host/sdk/SceneFile.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string wrap(const std::string& body)
{
    // The literal opens the object and ends after a comma, so body must hold at least one complete
    // member and no outer braces.
    return std::string(R"({"format": "vellanor-host-scene", "version": 1, )") + body + "}";
}

// Loads the text into a fresh scene, dumps it, loads the dump and dumps
// again: both dumps must match.
std::string roundTrip(const std::string& text)
{
    Scene a;
    loadSceneText(text, "case.json", a);
    // The first dump is the reference, not the text, because a dump need not repeat the layout or
    // the number forms of its input. It is returned so that callers can look for single values in
    // it.
    std::string first = dumpScene(a);
    Scene b;
    loadSceneText(first, "dump", b);
    EXPECT_EQ(first, dumpScene(b));
    return first;
}

Object* objectOf(Scene& scene, const char16_t* node)
{
    // A missing node gives null. A dynamic_cast passes that null on, so one assertion on the cast
    // result covers a missing node, a missing object and a wrong type.
    INode* n = scene.findNode(node);
    return n ? n->GetObjectRef() : nullptr;
}

// Spliced into larger JSON texts as the value of a "mesh" member, hence no member name of its own.
const std::string kTriangle = R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]})";

}  // namespace

TEST(SceneCases, ObjectsOfOtherClassesKeepTheirIds)
{
    // 2897023955 = 0xacad13d3 and 3830386867 = 0xe44f10b3 have the high bit
    // set; -1 is taken as 0xffffffff.
    const std::string text = wrap(R"("objects": [
        {"id": "boneHelper", "type": "helper", "class": [9069504, 0]},
        {"id": "chamferBox", "type": "primitive", "class": [450314048, 1223298967], "mesh": )" + kTriangle + R"(},
        {"id": "unknownGeom", "type": "generic", "superClass": 16, "class": [3830386867, 7]},
        {"id": "mtlObject", "type": "generic", "superClass": 3072, "class": [2, 0]},
        {"id": "other", "type": "generic", "superClass": 153, "class": [-1, 2897023955]}],
      "nodes": [{"name": "H", "object": "boneHelper"}, {"name": "C", "object": "chamferBox"},
                {"name": "G", "object": "unknownGeom"}, {"name": "M", "object": "mtlObject"},
                {"name": "O", "object": "other"}])");
    Scene scene;
    ScopedCurrentScene current(scene);
    loadSceneText(text, "case.json", scene);
    struct Expect {
        const char16_t* node;
        SClass_ID superClass;
        Class_ID cid;
        bool convertsToMesh;
    };
    // The file writes the id words in decimal and the table in hex: 9069504 is 0x8a63c0 and
    // 450314048 is 0x1ad73f40. Only the chamfer box brings a mesh, so it alone converts to a
    // triangle object.
    const Expect cases[] = {
        {u"H", HELPER_CLASS_ID, Class_ID(0x8a63c0, 0), false},
        {u"C", GEOMOBJECT_CLASS_ID, Class_ID(0x1ad73f40, 0x48ea0f97), true},
        {u"G", GEOMOBJECT_CLASS_ID, Class_ID(0xe44f10b3, 7), false},
        {u"M", MATERIAL_CLASS_ID, Class_ID(2, 0), false},
        {u"O", SClass_ID(153), Class_ID(0xffffffff, 0xacad13d3), false},
    };
    for (const Expect& e : cases) {
        Object* o = objectOf(scene, e.node);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->SuperClassID(), e.superClass);
        EXPECT_EQ(o->ClassID(), e.cid);
        EXPECT_EQ(o->CanConvertToType(TRIOBJ_CLASS_ID) != 0, e.convertsToMesh);
        EXPECT_EQ(o->GetInterface(IID_XREF_OBJECT), nullptr);
    }
    // A primitive known only by its class has its mesh and no parameters.
    Object* box = objectOf(scene, u"C");
    // Both forms are asked, the one without an argument and the one by index, since a caller may
    // try either.
    EXPECT_EQ(box->GetParamBlock(), nullptr);
    EXPECT_EQ(box->GetParamBlock(0), nullptr);
    Object* tri = box->ConvertToType(0, TRIOBJ_CLASS_ID);
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(static_cast<TriObject*>(tri)->GetMesh().getNumFaces(), 1);
    // The conversion made a separate object for the caller, which has to delete it.
    tri->DeleteThis();

    std::string dump = roundTrip(text);
    // Id words are dumped as unsigned decimals: the high-bit word returns as it was given, while
    // the -1 of the input comes back as 4294967295.
    EXPECT_NE(dump.find("2897023955"), std::string::npos);
    EXPECT_NE(dump.find("4294967295"), std::string::npos);
}

TEST(SceneCases, ClassIdsAndGenericObjectsAreChecked)
{
    // path names the place in the JSON where the error must be reported, and message is a piece of
    // the text that it must contain.
    struct Case {
        std::string text;
        std::string path;
        std::string message;
    };
    // A bad value is reported at its own member or array element, a missing member at the object
    // that lacks it: a primitive without "mesh" fails at "/objects/0". 4294967296 is 2^32, one
    // more than a 32-bit word can hold.
    const Case cases[] = {
        {wrap(R"("objects": [{"id": "g", "type": "generic", "superClass": 2, "class": [1, 0]}])"),
         "/objects/0/superClass", "have their own type"},
        {wrap(R"("objects": [{"id": "g", "type": "generic", "superClass": 32, "class": [1, 0]}])"),
         "/objects/0/superClass", "have their own type"},
        {wrap(R"("objects": [{"id": "g", "type": "generic", "superClass": 48, "class": [1, 0]}])"),
         "/objects/0/superClass", "have their own type"},
        {wrap(R"("objects": [{"id": "g", "type": "generic", "superClass": 64, "class": [1, 0]}])"),
         "/objects/0/superClass", "have their own type"},
        {wrap(R"("objects": [{"id": "g", "type": "generic", "superClass": 3072, "class": [657198411, 1126842699]}])"),
         "/objects/0/class", "XRef material"},
        {wrap(R"("objects": [{"id": "g", "type": "generic", "superClass": 16, "class": [1]}])"), "/objects/0/class",
         "expected a class id"},
        {wrap(R"("objects": [{"id": "g", "type": "generic", "superClass": 16, "class": [4294967296, 0]}])"),
         "/objects/0/class/0", "out of the 32-bit range"},
        {wrap(R"("objects": [{"id": "g", "type": "generic", "superClass": 16, "class": [1, 0], "mesh": {}}])"),
         "/objects/0/mesh", "unknown member"},
        {wrap(R"("objects": [{"id": "h", "type": "helper", "kind": "point", "class": [1, 0]}])"), "/objects/0/class",
         "not both"},
        {wrap(R"("objects": [{"id": "p", "type": "primitive", "class": [1, 0]}])"), "/objects/0", "needs \"mesh\""},
        {wrap(R"("objects": [{"id": "p", "type": "primitive", "class": [1, 0], "parameters": {}, "mesh": )" + kTriangle +
              "}]"),
         "/objects/0/parameters", "no parameters"},
        {wrap(R"("materials": [{"id": "m", "type": "generic", "class": [1, "x"]}])"), "/materials/0/class/1",
         "a 32-bit class id word"},
    };
    for (const Case& c : cases) {
        // A new scene for each text, so that nothing from a load that broke off reaches the next
        // case.
        Scene scene;
        try {
            loadSceneText(c.text, "bad.json", scene);
            // Reached only if the text loads. The failure is recorded without leaving the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << "loaded: " << c.text;
        } catch (const SceneFileError& e) {
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(SceneCases, KeyControllersCanReportAnotherClass)
{
    // A special controller (0x2019) in a PRS position track, and a float
    // track of a class with no key road (sampled), both evaluated from keys.
    const std::string text = wrap(R"("nodes": [{"name": "A", "transform": {"type": "prs",
        "position": {"type": "linearPosition", "class": [8217, 0],
                     "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 100, "value": [10, 0, 0]}]},
        "rotation": {"type": "euler", "x": {"type": "bezierFloat", "class": [305419896, 1],
                     "keys": [{"time": 0, "value": 0}, {"time": 100, "value": 1}]}}}}])");
    Scene scene;
    ScopedCurrentScene current(scene);
    loadSceneText(text, "case.json", scene);
    Control* tm = scene.findNode(u"A")->GetTMController();
    Control* pos = tm->GetPositionController();
    // 8217 in the file is 0x2019. The class given there changes only what ClassID reports: the
    // super class is still that of a position track, and the key interface still answers.
    EXPECT_EQ(pos->ClassID(), Class_ID(0x2019, 0));
    EXPECT_EQ(pos->SuperClassID(), CTRL_POSITION_CLASS_ID);
    IKeyControl* keys = GetKeyControlInterface(pos);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetNumKeys(), 2);
    Interval valid = FOREVER;
    Point3 p;
    // Halfway between the keys at 0 and 100, so x is 0 + 10 * 50 / 100 = 5.
    pos->GetValue(50, &p, valid);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    Control* x = tm->GetRotationController()->GetXController();
    EXPECT_EQ(x->ClassID(), Class_ID(0x12345678, 1));
    float f = 0;
    // Asked exactly at the second key, so the result is that key's value whatever the curve does
    // between the keys.
    x->GetValue(100, &f, valid);
    EXPECT_FLOAT_EQ(f, 1.0f);
    // The rotation is applied before the translation, so the turning x angle leaves the node's
    // position at the key's value.
    EXPECT_EQ(scene.findNode(u"A")->GetNodeTM(100).GetTrans(), Point3(10, 0, 0));

    std::string dump = roundTrip(text);
    EXPECT_NE(dump.find("8217"), std::string::npos);
    EXPECT_NE(dump.find("305419896"), std::string::npos);
}

TEST(SceneCases, MultiPassEffectsHoldTheirParameters)
{
    const std::string text = wrap(R"("objects": [
        {"id": "blur", "type": "camera", "multiPass": {"enabled": true, "effect": "motionBlur",
         "totalPasses": 8, "duration": {"type": "bezierFloat", "keys": [{"time": 0, "value": 1}, {"time": 160, "value": 2}]}}},
        {"id": "dof", "type": "camera", "kind": "target", "multiPass": {"effect": "depthOfField", "focalDepth": 25,
         "useOriginalLocation": true}}],
      "nodes": [{"name": "B", "object": "blur"}, {"name": "D", "object": "dof"}])");
    Scene scene;
    ScopedCurrentScene current(scene);
    loadSceneText(text, "case.json", scene);
    auto* blur = dynamic_cast<GenCamera*>(objectOf(scene, u"B"));
    auto* dof = dynamic_cast<GenCamera*>(objectOf(scene, u"D"));
    ASSERT_TRUE(blur && dof);
    Interval valid = FOREVER;
    // Only the first camera's file entry says "enabled"; without that member the effect is off,
    // though its parameters are still there.
    EXPECT_TRUE(blur->GetMultiPassEffectEnabled(0, valid));
    EXPECT_FALSE(dof->GetMultiPassEffectEnabled(0, valid));
    IParamBlock2* b = blur->GetIMultiPassCameraEffect()->GetParamBlock(0);
    IParamBlock2* d = dof->GetIMultiPassCameraEffect()->GetParamBlock(0);
    ASSERT_TRUE(b && d);
    // Every parameter the exporter's tables name exists, by ParamID.
    EXPECT_EQ(b->NumParams(), 9);
    EXPECT_EQ(d->NumParams(), 12);
    // The ids run from 0 without gaps. An id that the block does not have gives a negative index,
    // as 9 does below for the motion blur.
    for (ParamID id = 0; id < 9; ++id)
        EXPECT_GE(b->IDtoIndex(id), 0) << id;
    for (ParamID id = 0; id < 12; ++id)
        EXPECT_GE(d->IDtoIndex(id), 0) << id;
    EXPECT_LT(b->IDtoIndex(9), 0);
    EXPECT_EQ(b->GetParameterType(1), TYPE_INT);
    // Id 1 is totalPasses in this block, while in the depth of field block the same id is
    // focalDepth, so an id means something only together with its effect.
    EXPECT_EQ(b->GetInt(1), 8);
    EXPECT_EQ(b->GetParameterType(0), TYPE_BOOL);
    // The animated duration has a controller and its value at a tick.
    EXPECT_NE(b->GetControllerByAnimNum(b->GetAnimNum(2)), nullptr);
    // Both ticks are key times, so the keys' own values 1 and 2 are expected exactly.
    EXPECT_FLOAT_EQ(b->GetFloat(2, 0), 1.0f);
    EXPECT_FLOAT_EQ(b->GetFloat(2, 160), 2.0f);
    EXPECT_FLOAT_EQ(d->GetFloat(1), 25.0f);
    // Id 11 is useOriginalLocation; a true value reads as 1 through GetInt.
    EXPECT_EQ(d->GetInt(11), 1);

    roundTrip(text);
    // focalDepth belongs to the other effect, so a motion blur that names it must be refused and
    // not quietly accepted.
    Scene bad;
    EXPECT_THROW(loadSceneText(wrap(R"("objects": [{"id": "c", "type": "camera", "multiPass": {"effect": "motionBlur", "focalDepth": 1}}])"),
                               "bad.json", bad),
                 SceneFileError);
}

TEST(SceneCases, LightRangesAreReadAtTheTick)
{
    const std::string text = wrap(R"("objects": [{"id": "l", "type": "light", "kind": "omni",
        "nearAttenuationStart": 1, "nearAttenuationEnd": 2, "farAttenuationStart": 3,
        "farAttenuationEnd": {"type": "linearFloat", "keys": [{"time": 0, "value": 100}, {"time": 200, "value": 300}]},
        "decayRadius": {"type": "linearFloat", "keys": [{"time": 0, "value": 10}, {"time": 200, "value": 20}]}}],
      "nodes": [{"name": "L", "object": "l"}])");
    Scene scene;
    ScopedCurrentScene current(scene);
    loadSceneText(text, "case.json", scene);
    auto* light = dynamic_cast<GenLight*>(objectOf(scene, u"L"));
    ASSERT_NE(light, nullptr);
    struct Range {
        // 0 and 1 pick the start and end of the near range, 2 and 3 the start and end of the far
        // range.
        int which;
        TimeValue t;
        float value;
    };
    // Only the far end is animated. At 100 it is halfway, 100 + 200 * 100 / 200 = 200, and at 400,
    // past the last key, it holds 300.
    for (const Range& r : {Range{0, 100, 1}, Range{1, 100, 2}, Range{2, 100, 3}, Range{3, 0, 100}, Range{3, 100, 200},
                           Range{3, 400, 300}})
        EXPECT_FLOAT_EQ(light->GetAtten(r.t, r.which), r.value) << r.which << " at " << r.t;
    EXPECT_FLOAT_EQ(light->GetDecayRadius(0), 10.0f);
    // Halfway between 10 at tick 0 and 20 at tick 200.
    EXPECT_FLOAT_EQ(light->GetDecayRadius(100), 15.0f);
    // Without a block the fields answer.
    GenLight bare;
    // This light was not loaded from a file, so 200 and 40 are the values a new GenLight starts
    // with.
    EXPECT_FLOAT_EQ(bare.GetAtten(0, 3), 200.0f);
    EXPECT_FLOAT_EQ(bare.GetDecayRadius(0), 40.0f);
}

TEST(SceneCases, BrokenMapVerticesSurviveLoadAndDump)
{
    // JSON has no literal for these numbers, so the file spells them as strings. The mesh and the
    // poly object each get some, as their maps are held in different structures.
    const std::string text = wrap(R"("objects": [
        {"id": "m", "type": "mesh", "mesh": {"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]],
         "maps": [{"channel": 1, "vertices": [[0, 0, 0], ["nan", 1, 0], [1, "inf", "-inf"]], "faces": [[0, 1, 2]]}]}},
        {"id": "p", "type": "poly", "mesh": {"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]],
         "maps": [{"channel": 2, "vertices": [["nan", "nan", "nan"], [0, 0, 0], [1, 1, 1]], "faces": [[0, 1, 2]]}]}}],
      "nodes": [{"name": "M", "object": "m"}, {"name": "P", "object": "p"}])");
    Scene scene;
    ScopedCurrentScene current(scene);
    loadSceneText(text, "case.json", scene);
    Mesh& mesh = static_cast<TriObject*>(objectOf(scene, u"M"))->GetMesh();
    // NaN is not equal to itself, so an equality check could never pass here; the infinities below
    // can be compared directly.
    EXPECT_TRUE(std::isnan(mesh.mapVerts(1)[1].x));
    EXPECT_EQ(mesh.mapVerts(1)[2].y, INFINITY);
    EXPECT_EQ(mesh.mapVerts(1)[2].z, -INFINITY);
    MNMesh& mn = static_cast<PolyObject*>(objectOf(scene, u"P"))->GetMesh();
    EXPECT_TRUE(std::isnan(mn.M(2)->V(0).z));
    // The channel between the given ones is dead.
    EXPECT_TRUE(mn.M(1)->GetFlag(MN_DEAD));

    // The round trip compares texts, so NaN values do not upset its equality check.
    std::string dump = roundTrip(text);
    EXPECT_NE(dump.find("\"nan\""), std::string::npos);
    EXPECT_NE(dump.find("\"-inf\""), std::string::npos);
    // Elsewhere a number is a number.
    Scene bad;
    // The same string in a vertex position is an error, because only map vertices accept the
    // spelled-out numbers.
    EXPECT_THROW(loadSceneText(wrap(R"("objects": [{"id": "m", "type": "mesh", "mesh": {"vertices": [["nan",0,0]], "faces": []}}])"),
                               "bad.json", bad),
                 SceneFileError);
}

TEST(SceneCases, DerivedObjectsOfEachSuperClass)
{
    // A world-space derived object (4) over an older one (3) over a
    // derived object (2) over a mesh: every layer reaches the base.
    const std::string text = wrap(R"("objects": [
        {"id": "mesh", "type": "mesh", "mesh": )" + kTriangle + R"(},
        {"id": "d2", "type": "derived", "object": "mesh", "modifiers": [{"type": "generic", "class": [1, 2]}]},
        {"id": "d3", "type": "derived", "superClass": 3, "object": "d2"},
        {"id": "d4", "type": "derived", "superClass": 4, "object": "d3"}],
      "nodes": [{"name": "A", "object": "d4"}])");
    Scene scene;
    ScopedCurrentScene current(scene);
    loadSceneText(text, "case.json", scene);
    Object* top = objectOf(scene, u"A");
    // Listed from the outside in: the node holds the layer of super class 4, which holds 3, which
    // holds 2.
    SClass_ID expected[] = {WSM_DERIVOB_CLASS_ID, DERIVOB_CLASS_ID, GEN_DERIVOB_CLASS_ID};
    Object* o = top;
    for (SClass_ID sid : expected) {
        // An assertion that stops the test, because the unchecked cast after it is valid only for
        // a derived object.
        ASSERT_EQ(o->SuperClassID(), sid);
        o = static_cast<IDerivedObject*>(o)->GetObjRef();
    }
    EXPECT_EQ(o->ClassID(), TRIOBJ_CLASS_ID);
    // After three steps o is the mesh object itself. Finding the base and evaluating must both
    // arrive at that same pointer, even with a generic modifier on the innermost layer.
    EXPECT_EQ(top->FindBaseObject(), o);
    EXPECT_EQ(top->Eval(0).obj, o);
    std::string dump = roundTrip(text);
    EXPECT_NE(dump.find("\"superClass\": 4"), std::string::npos);

    Scene bad;
    try {
        // The object below it is valid, so the super class 5 is the only thing to refuse, and the
        // path must point at the second object.
        loadSceneText(wrap(R"("objects": [{"id": "m", "type": "mesh", "mesh": )" + kTriangle +
                           R"(}, {"id": "d", "type": "derived", "superClass": 5, "object": "m"}])"),
                      "bad.json", bad);
        ADD_FAILURE() << "loaded";
    } catch (const SceneFileError& e) {
        EXPECT_EQ(e.path(), "/objects/1/superClass");
    }
    // A cycle through the other kinds is refused too.
    EXPECT_THROW(loadSceneText(wrap(R"("objects": [{"id": "a", "type": "derived", "superClass": 3, "object": "b"},
                                                  {"id": "b", "type": "derived", "superClass": 4, "object": "a"}])"),
                               "bad.json", bad),
                 SceneFileError);
}

TEST(SceneCases, TilingModesSetTheUvGeneratorsSwitches)
{
    struct Case {
        const char* u;
        const char* v;
        int flags;
    };
    // Each axis has two independent bits, and the four words name their combinations: "wrapMirror"
    // sets both, "none" neither. The pairs differ between u and v so that swapped axes would show.
    const Case cases[] = {
        {"wrap", "wrap", U_WRAP | V_WRAP},
        {"mirror", "none", U_MIRROR},
        {"none", "mirror", V_MIRROR},
        {"wrapMirror", "wrap", U_WRAP | U_MIRROR | V_WRAP},
        {"none", "wrapMirror", V_WRAP | V_MIRROR},
        {"none", "none", 0},
    };
    for (const Case& c : cases) {
        // Both backslashes of the file name stand in the raw string, and JSON reads them as one.
        // The texture is hung on a material and that on a node, which is the way the test reaches
        // it further down.
        const std::string text =
            wrap(std::string(R"("textures": [{"id": "t", "type": "bitmap", "file": "C:\\a.png", "tiling": {"u": ")") + c.u +
                 R"(", "v": ")" + c.v + R"("}}],
                 "materials": [{"id": "m", "type": "standard", "maps": {"diffuse": {"map": "t"}}}],
                 "nodes": [{"name": "A", "material": "m"}])");
        std::string dump = roundTrip(text);
        EXPECT_NE(dump.find(std::string("\"u\": \"") + c.u + "\""), std::string::npos) << c.u;
        EXPECT_NE(dump.find(std::string("\"v\": \"") + c.v + "\""), std::string::npos) << c.v;
        Scene scene;
        ScopedCurrentScene current(scene);
        // Loads the dump and not the text, so the flags checked below have been through writing as
        // well as reading.
        loadSceneText(dump, "dump", scene);
        auto* m = dynamic_cast<StdMat2*>(scene.findNode(u"A")->GetMtl());
        ASSERT_NE(m, nullptr);
        // ID_DI is a standard map id and not a slot number, so the material translates it to its
        // own channel first.
        auto* b = dynamic_cast<BitmapTex*>(m->GetSubTexmap(m->StdIDToChannel(ID_DI)));
        ASSERT_NE(b, nullptr);
        UVGen* gen = b->GetTheUVGen();
        ASSERT_NE(gen, nullptr);
        // Confirms the class that the unchecked cast in the next check relies on.
        EXPECT_EQ(gen->ClassID().PartA(), 0x100u);
        EXPECT_EQ(static_cast<StdUVGen*>(gen)->GetTextureTiling(), c.flags) << c.u << " " << c.v;
    }
}
