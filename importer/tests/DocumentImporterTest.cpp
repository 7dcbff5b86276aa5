// The document importer: units, authoring tools, the ambient light, the two
// loads and their gating, critical errors and host objects of deferred classes.
#include "importer/tests/ImportFixture.h"

#include "framework/Animation.h"
#include "importer/DocumentImporter.h"
#include "importer/ImporterBase.h"
#include "importer/LoaderInterfaces.h"

#include <cmath>

namespace ImportTest {
namespace {

// Drives the importer through its writer interface and checks both the state it keeps and the host
// scene it leaves. Some tests call the write methods directly on an importer; others pass
// importDocument a lambda that plays the loader and runs once per load, with load.number 0 and
// then 1. Elements delivered in the first load fill maps keyed by unique id, the scene graph is
// built from them once that load has succeeded, and a second load follows if a skin controller was
// seen. The importer of the latest importDocument call stays reachable through last, so its maps
// can be compared with the scene. The host scene is shared state, so loops that import repeatedly
// clear it first.
class DocumentImporterTest : public ImportTestBase {};

TEST_F(DocumentImporterTest, UnitScaleIsDocumentUnitOverHostUnit)
{
    struct Case {
        int hostType;
        float hostScale;
        double documentMetres;
        float expected;
    };
    // The expected scale is the document unit in metres divided by host scale times host unit in
    // metres. For feet with a host scale of 2 that is 0.3048 / (2 * 0.3048) = 0.5. The last row
    // uses a unit type outside the named ones, which counts as metres: 1 / (2 * 1) = 0.5.
    const Case cases[] = {
        {UNITS_INCHES, 1.0f, 1.0, 1.0f / 0.0254f}, {UNITS_CENTIMETERS, 1.0f, 0.01, 1.0f},
        {UNITS_METERS, 1.0f, 0.01, 0.01f},         {UNITS_FEET, 2.0f, 0.3048, 0.5f},
        {UNITS_MILLIMETERS, 1.0f, 1.0, 1000.0f},   {UNITS_KILOMETERS, 1.0f, 1000.0, 1.0f},
        {UNITS_MILES, 1.0f, 1609.344, 1.0f},       {17, 2.0f, 1.0, 0.5f},
    };
    for (const Case& c : cases) {
        scene().unitType = c.hostType;
        scene().unitScale = c.hostScale;
        // A new importer for each row, built after the host units are set, so no scale from the
        // row before can leak into this one.
        Tavrin::DocumentImporter imp2(GetCOREInterface(), &imp, "doc.dae");
        ASSERT_TRUE(imp2.writeGlobalAsset(asset(c.documentMetres).get()));
        EXPECT_NEAR(imp2.unitScale, c.expected, c.expected * 1e-6f) << c.hostType << " " << c.documentMetres;
        // The conversions are checked for presence before they are dereferenced; the asset has to
        // be written first, since the unit scale they carry comes from it.
        ASSERT_TRUE(imp2.conversions.unitConversion);
        EXPECT_FLOAT_EQ((*imp2.conversions.unitConversion)(2.0f), 2.0f * imp2.unitScale);
        ASSERT_TRUE(imp2.conversions.inverseUnitConversion);
        // The inverse takes host lengths back to document units, so its factor must stay the
        // reciprocal of unitScale. For the centimetre document in a metre host it is 1 / 0.01 =
        // 100.
        EXPECT_FLOAT_EQ(imp2.conversions.inverseUnitConversion->factor(), 1.0f / imp2.unitScale);
        ASSERT_TRUE(imp2.conversions.angleConversion);
        // Pi / 180: document angles are in degrees and become radians, whatever the units of
        // length are.
        EXPECT_FLOAT_EQ(imp2.conversions.angleConversion->factor(), 0.017453292f);
    }
}

TEST_F(DocumentImporterTest, TimeConversionIsTicksPerSecond)
{
    // Document times are in seconds, so a key at 0.5 s lands on tick 2400.
    EXPECT_FLOAT_EQ(importer().conversions.timeConversion->factor(), 4800.0f);
}

TEST_F(DocumentImporterTest, AuthoringToolsWithInvertedTransparency)
{
    struct Case {
        const char* name;
        const char* value;
        bool inverted;
    };
    // Both the name and the value of the pair must match. The name is compared with its case, so
    // Authoring_Tool is passed over. For SketchUp the version decides: 6 and 7.0.10247 invert,
    // while 8.0, a bare 7 and a missing version do not. MicroStation inverts with text following
    // its name, but not when it stands under author.
    const Case cases[] = {
        {"authoring_tool", "Google SketchUp 7.0.10247", true},
        {"authoring_tool", "Google SketchUp 6", true},
        {"authoring_tool", "MicroStation V8i", true},
        {"authoring_tool", "Google SketchUp 8.0", false},
        {"authoring_tool", "Google SketchUp 7", false},
        {"authoring_tool", "Google SketchUp", false},
        {"Authoring_Tool", "Google SketchUp 6", false},
        {"author", "MicroStation", false},
    };
    for (const Case& c : cases) {
        Tavrin::DocumentImporter doc(GetCOREInterface(), &imp, "doc.dae");
        auto a = asset();
        a->appendValuePair(c.name, c.value);
        doc.writeGlobalAsset(a.get());
        EXPECT_EQ(doc.invertTransparency, c.inverted) << c.name << " = " << c.value;
        // Once set it stays set.
        doc.writeGlobalAsset(asset().get());
        // The second asset names no tool of its own. It must neither clear a flag that was set nor
        // set one that was not.
        EXPECT_EQ(doc.invertTransparency, c.inverted);
    }
}

TEST_F(DocumentImporterTest, AmbientColourIsTheMeanFromTheFirstValidOne)
{
    struct Case {
        std::vector<double> reds;
        uint64_t count;
        double mean;
    };
    // An invalid colour does not count towards the mean. In the second row 1.5 arrives first and
    // is out of range, so 0.4 takes its place, the count ends at 1 and the mean is 0.4 rather than
    // 0.95.
    const Case cases[] = {
        {{0.2, 0.4, 0.6}, 3, 0.4},
        {{1.5, 0.4}, 1, 0.4},  // the invalid first colour is replaced
        {{0.3}, 1, 0.3},
    };
    for (const Case& c : cases) {
        Tavrin::DocumentImporter doc(GetCOREInterface(), &imp, "doc.dae");
        for (double red : c.reds)
            doc.addAmbientColor(Daskel::Color(red, 0.1, 0.1, red > 1 ? 1.0 : 0.5));
        EXPECT_EQ(doc.ambientColorCount, c.count);
        EXPECT_NEAR(doc.ambientColor.red, c.mean, 1e-12);
        // Green is 0.1 in every colour added, so a mean divided by the wrong count would show here
        // as well.
        EXPECT_NEAR(doc.ambientColor.green, 0.1, 1e-12);
    }
}

TEST_F(DocumentImporterTest, AmbientLightsSetTheSceneAmbient)
{
    ASSERT_TRUE(importDocument([](Daskel::IWriter& w, const Load& load) {
        w.writeGlobalAsset(asset().get());
        for (double red : {0.2, 0.4, 0.6}) {
            // The ids come out as 2, 4 and 6, so the lights are distinct elements and each adds
            // its colour to the mean.
            Daskel::Light light(id(Daskel::ClassIds::LIGHT, uint64_t(red * 10)));
            light.lightType = Daskel::Light::AMBIENT_LIGHT;
            light.color = Daskel::Color(red, 0.5, 0.5, 1.0);
            w.writeLight(&light);
        }
        return true;
    }));
    // Red is the mean of the three lights, (0.2 + 0.4 + 0.6) / 3 = 0.4; the last light alone would
    // give 0.6.
    EXPECT_NEAR(scene().ambient.x, 0.4f, 1e-6f);
    EXPECT_NEAR(scene().ambient.y, 0.5f, 1e-6f);
    // An ambient light has no host object, yet its id is entered with a null pointer. Code that
    // looks up maxObjects must therefore expect a null value as well as an absent key; at() would
    // throw here if the entry were missing.
    EXPECT_TRUE(last->maxObjects.at(id(Daskel::ClassIds::LIGHT, 2)) == nullptr);
}

TEST_F(DocumentImporterTest, InvalidAmbientAloneSetsNothing)
{
    // A value that the light below could not produce, so that an untouched ambient can be told
    // from a written one.
    scene().ambient = Point3(0.25f, 0.25f, 0.25f);
    ASSERT_TRUE(importDocument([](Daskel::IWriter& w, const Load&) {
        Daskel::Light light(id(Daskel::ClassIds::LIGHT, 1));
        light.lightType = Daskel::Light::AMBIENT_LIGHT;
        light.color = Daskel::Color(1.5, 0.5, 0.5, 1.0);
        w.writeLight(&light);
        return true;
    }));
    EXPECT_EQ(scene().ambient.x, 0.25f);
}

// Writes one of everything; counts what each load wrote.
bool writeEverything(Daskel::IWriter& w, const Load& load)
{
    // Delivered in both loads. A document unit of 0.01 m is what the unitScale check of the gating
    // test relies on.
    w.writeGlobalAsset(asset(0.01).get());
    Daskel::Scene sceneElement(id(Daskel::ClassIds::SCENE, 0));
    // Names visual scene 1, which is the one written in the first load; the second load writes
    // visual scene 2.
    sceneElement.instanceVisualScene = std::make_unique<Daskel::InstanceVisualScene>(
        UniqueId::INVALID, "", id(Daskel::ClassIds::VISUAL_SCENE, 1));
    w.writeScene(&sceneElement);
    // The ids from here on depend on the load number. If the importer accepted an element in the
    // second load, it would add a new entry to its map instead of overwriting the first, and the
    // sizes checked later would grow.
    MeshBuilder mesh(uint64_t(load.number), "Box");
    mesh.positions({0, 0, 0, 1, 0, 0, 0, 1, 0});
    mesh.primitive(Daskel::MeshPrimitive::TRIANGLES, {0, 1, 2});
    w.writeGeometry(&mesh.mesh());
    Daskel::Material material(id(Daskel::ClassIds::MATERIAL, uint64_t(load.number)));
    w.writeMaterial(&material);
    Daskel::Image image(id(Daskel::ClassIds::IMAGE, uint64_t(load.number)));
    w.writeImage(&image);
    auto e = effect(uint64_t(load.number), "fx", Daskel::EffectCommon::SHADER_BLINN);
    w.writeEffect(e.get());
    Daskel::Camera camera(id(Daskel::ClassIds::CAMERA, uint64_t(load.number)));
    w.writeCamera(&camera);
    Daskel::AnimationList list(id(Daskel::ClassIds::ANIMATION_LIST, uint64_t(load.number)));
    w.writeAnimationList(&list);
    Daskel::MorphController morph(id(Daskel::ClassIds::CONTROLLER, uint64_t(load.number)));
    w.writeController(&morph);
    // A skin controller, for which the second load runs.
    Daskel::SkinController skin(id(Daskel::ClassIds::CONTROLLER, uint64_t(100 + load.number)));
    skin.skinControllerData = id(Daskel::ClassIds::SKIN_CONTROLLER_DATA, 0);
    w.writeController(&skin);
    std::vector<std::unique_ptr<Daskel::Node>> roots;
    // Node n0 belongs to the first load and n1 to the second, so a node found by name tells which
    // load it came from.
    roots.push_back(node(uint64_t(10 + load.number), "n" + std::to_string(load.number)));
    auto v = visualScene(uint64_t(load.number + 1), std::move(roots));
    w.writeVisualScene(v.get());
    return true;
}

TEST_F(DocumentImporterTest, SecondLoadActsOnlyOnAssetSceneAndSkins)
{
    ASSERT_TRUE(importDocument(writeEverything));
    const Tavrin::DocumentImporter& d = *last;
    // Passes count from zero, so 1 means that the second load did run. Without that, the sizes
    // below would prove nothing about gating.
    EXPECT_EQ(d.pass, 1);
    EXPECT_EQ(d.maxObjects.size(), 2u);  // the mesh and the camera of the first load
    EXPECT_TRUE(d.maxObjects.contains(id(Daskel::ClassIds::GEOMETRY, 0)));
    EXPECT_EQ(d.materials.size(), 1u);
    EXPECT_EQ(d.images.size(), 1u);
    EXPECT_EQ(d.effects.size(), 1u);
    EXPECT_EQ(d.animationLists.size(), 1u);
    EXPECT_EQ(d.morphControllers.size(), 1u);
    EXPECT_EQ(d.visualScenes.size(), 1u);
    EXPECT_EQ(d.visualSceneId, id(Daskel::ClassIds::VISUAL_SCENE, 1));
    // 0.01 m per document unit over a host unit of one metre.
    EXPECT_EQ(d.unitScale, 0.01f);
    // The first load's visual scene was created.
    EXPECT_NE(findNode(u"n0"), nullptr);
    EXPECT_EQ(findNode(u"n1"), nullptr);
}

// The second load reads only skin controller data for the skin controllers of the first: a
// document without one is read once.
TEST_F(DocumentImporterTest, OnlyADocumentWithSkinControllersIsLoadedTwice)
{
    for (const bool skinned : {false, true}) {
        SCOPED_TRACE(skinned);
        int loads = 0;
        ASSERT_TRUE(importDocument([&](Daskel::IWriter& w, const Load& load) {
            ++loads;
            // The skin controller is delivered in the first load alone, because what that load
            // finds decides whether there is a second one.
            if (load.number == 0 && skinned) {
                Daskel::SkinController skin(id(Daskel::ClassIds::CONTROLLER, 1));
                skin.skinControllerData = id(Daskel::ClassIds::SKIN_CONTROLLER_DATA, 0);
                w.writeController(&skin);
            }
            std::vector<std::unique_ptr<Daskel::Node>> roots;
            roots.push_back(node(10, "n"));
            auto v = visualScene(1, std::move(roots));
            return w.writeVisualScene(v.get());
        }));
        EXPECT_EQ(loads, skinned ? 2 : 1);
    }
}

TEST_F(DocumentImporterTest, SceneOfAnotherDocumentFallsBackToTheSmallestVisualScene)
{
    ASSERT_TRUE(importDocument([](Daskel::IWriter& w, const Load& load) {
        if (load.number != 0)
            return true;
        Daskel::Scene s(id(Daskel::ClassIds::SCENE, 0));
        // The third argument is the file id. Object id 5 also exists in this document, under file
        // id 0, so comparing object ids alone would wrongly pick root5.
        s.instanceVisualScene = std::make_unique<Daskel::InstanceVisualScene>(
            UniqueId::INVALID, "", UniqueId(Daskel::ClassIds::VISUAL_SCENE, 5, 1));
        w.writeScene(&s);
        // The smallest id is written neither first nor last, so taking the first or the latest
        // visual scene would fail the test.
        for (uint64_t n : {7u, 3u, 5u}) {
            std::vector<std::unique_ptr<Daskel::Node>> roots;
            roots.push_back(node(n, "root" + std::to_string(n)));
            w.writeVisualScene(visualScene(n, std::move(roots)).get());
        }
        return true;
    }));
    EXPECT_NE(findNode(u"root3"), nullptr);
    EXPECT_EQ(findNode(u"root5"), nullptr);
    EXPECT_EQ(findNode(u"root7"), nullptr);
}

TEST_F(DocumentImporterTest, UpAxisPutsTheRootsUnderOneNode)
{
    struct Case {
        Daskel::FileInfo::UpAxis up;
        bool upAxisNode;
        Point3 zOfDocument;  // where the document's up vector lands
    };
    const Case cases[] = {
        {Daskel::FileInfo::Y_UP, true, Point3(0, 0, 1)},
        {Daskel::FileInfo::X_UP, true, Point3(0, 0, 1)},
        {Daskel::FileInfo::Z_UP, false, Point3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        // Nodes are looked up by name below, so those of the previous case have to go first.
        CurrentScene().clear();
        // With a metre host and a document unit of one metre the scale is 1, so the node one unit
        // up lands exactly one unit from the origin.
        scene().unitType = UNITS_METERS;
        ASSERT_TRUE(importDocument([&c](Daskel::IWriter& w, const Load& load) {
            w.writeGlobalAsset(asset(1.0, c.up).get());
            if (load.number == 0) {
                std::vector<std::unique_ptr<Daskel::Node>> roots;
                auto up = node(1, "up");
                // One unit along the document's up axis.
                translate(*up, c.up == Daskel::FileInfo::X_UP ? 1 : 0, c.up == Daskel::FileInfo::Y_UP ? 1 : 0,
                          c.up == Daskel::FileInfo::Z_UP ? 1 : 0);
                roots.push_back(std::move(up));
                // A second root shows that the roots share a single axis node instead of getting
                // one each.
                roots.push_back(node(2, "other"));
                w.writeVisualScene(visualScene(1, std::move(roots)).get());
            }
            return true;
        }));
        INode* root = scene().root();
        INode* upaxis = findNode(u"upaxis");
        EXPECT_EQ(upaxis != nullptr, c.upAxisNode);
        INode* top = c.upAxisNode ? upaxis : root;
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->NumberOfChildren(), 2);
        // The axis node hangs directly under the host's root. For Z up there is no such node and
        // top is the host root itself, whose parent is null.
        EXPECT_EQ(top->GetParentNode(), c.upAxisNode ? root : nullptr);
        // The world transform, which includes the rotation of the axis node; the node's own offset
        // is still along the document's axis. For Y up, (0, 1, 0) must become (0, 0, 1).
        Point3 p = findNode(u"up")->GetNodeTM(0).GetTrans();
        EXPECT_NEAR(p.x, c.zOfDocument.x, 1e-5f);
        EXPECT_NEAR(p.y, c.zOfDocument.y, 1e-5f);
        EXPECT_NEAR(p.z, c.zOfDocument.z, 1e-5f);
    }
}

TEST_F(DocumentImporterTest, CriticalErrorStopsTheImportAfterItsStep)
{
    for (int failingLoad : {0, 1}) {
        CurrentScene().clear();
        int loads = 0;
        const bool ok = importDocument([&](Daskel::IWriter& w, const Load& load) {
            ++loads;
            writeEverything(w, load);
            if (load.number == failingLoad) {
                // handleError answers true for the critical error and false for the minor one. The
                // lambda still returns true afterwards, so the failure of the import comes from
                // the recorded critical error and not from the loader's result.
                TestError minor(0);
                EXPECT_FALSE(load.errors->handleError(&minor));
                TestError critical(1);
                EXPECT_TRUE(load.errors->handleError(&critical));
            }
            return true;
        });
        EXPECT_FALSE(ok);
        // A critical error in the first load prevents the second, although a skin controller has
        // been delivered: one load for failingLoad 0, two for 1.
        EXPECT_EQ(loads, failingLoad + 1);
        // Only a stop before the scene graph leaves nothing imported; the message is the loader's.
        EXPECT_EQ(last->nothingImported(), failingLoad == 0);
        EXPECT_EQ(last->loadFailure(), failingLoad == 0 ? "test error" : "");
        // What the first load made stays in the scene: its mesh, and after the scene graph, its nodes.
        EXPECT_TRUE(last->maxObjects.contains(id(Daskel::ClassIds::GEOMETRY, 0)));
        // Meshes are made while the first load writes them, nodes only between the two loads. An
        // error in the first load therefore leaves the mesh without n0, and one in the second
        // finds n0 already there.
        EXPECT_EQ(findNode(u"n0") != nullptr, failingLoad == 1);
    }
}

TEST_F(DocumentImporterTest, FailedFirstLoadCreatesNoNode)
{
    EXPECT_FALSE(importDocument([](Daskel::IWriter& w, const Load& load) {
        writeEverything(w, load);
        return false;
    }));
    // Everything was delivered, yet a loader that returns false keeps the scene graph from being
    // built.
    EXPECT_EQ(scene().root()->NumberOfChildren(), 0);
}

TEST_F(DocumentImporterTest, MissingDocumentImportsNothing)
{
    // Calls import() itself instead of the fixture's importDocument, so opening the file is part
    // of what is tested.
    Tavrin::DocumentImporter doc(GetCOREInterface(), &imp, "doc.dae");
    EXPECT_FALSE(doc.import());
    EXPECT_EQ(scene().root()->NumberOfChildren(), 0);
    EXPECT_TRUE(doc.nothingImported());
    EXPECT_NE(doc.loadFailure().find("ERROR_COULD_NOT_OPEN_FILE"), std::string::npos) << doc.loadFailure();
}

// A load that reports errors but delivers the document imports it; one that
// delivers nothing after an error (a refused root) imports nothing.
TEST_F(DocumentImporterTest, ErrorsFailTheImportOnlyWhenNothingArrives)
{
    for (bool delivers : {true, false}) {
        SCOPED_TRACE(delivers);
        CurrentScene().clear();
        // The result is left unchecked on purpose of the case at hand: nothingImported and the
        // scene tell whether the document arrived.
        importDocument([&](Daskel::IWriter& w, const Load& load) {
            TestError minor(0);
            EXPECT_FALSE(load.errors->handleError(&minor));
            if (delivers)
                writeEverything(w, load);
            return true;
        });
        EXPECT_EQ(last->nothingImported(), !delivers);
        EXPECT_EQ(findNode(u"n0") != nullptr, delivers);
    }
}

TEST_F(DocumentImporterTest, HostObjectsOfDeferredClasses)
{
    ClassDirectory& dir = GetCOREInterface()->GetDllDir().ClassDir();
    struct Case {
        bool declared;
        bool loaded;
        bool loadable;
        bool created;
        int fullCDCalls;
    };
    // FullCD is called once for a class that is declared but not loaded, and not at all for one
    // already loaded. A class absent from the directory is still requested from the host, as the
    // first row shows.
    const Case cases[] = {
        {false, false, false, true, 0},  // a class the host has loaded anyway
        {true, true, true, true, 0},
        {true, false, true, true, 1},    // deferred: loaded on demand
        {true, false, false, false, 1},  // deferred and cannot be loaded
    };
    for (const Case& c : cases) {
        dir.Clear();
        ClassEntry* entry = nullptr;
        if (c.declared)
            entry = &dir.AddClass(LIGHT_CLASS_ID, SKY_LIGHT_CLASS_ID, c.loaded, c.loadable);
        void* object = importer().createHostObject(LIGHT_CLASS_ID, SKY_LIGHT_CLASS_ID);
        EXPECT_EQ(object != nullptr, c.created);
        if (entry) {
            EXPECT_EQ(entry->fullCDCalls, c.fullCDCalls);
        }
    }
    dir.Clear();
    // With the directory empty and a class id the host does not know, the answer is null, which
    // callers have to handle.
    EXPECT_EQ(importer().createHostObject(OSM_CLASS_ID, Class_ID(0x1234, 0x5678)), nullptr);
}

TEST_F(DocumentImporterTest, WritesOfOtherKindsAnswerTrue)
{
    Tavrin::DocumentImporter& d = importer();
    // The null arguments also show that these methods answer without reading the element.
    EXPECT_TRUE(d.writeFormulas(nullptr));
    EXPECT_TRUE(d.writeKinematicsScene(nullptr));
    EXPECT_TRUE(d.writeAnimation(nullptr));
    EXPECT_TRUE(d.writeSkinControllerData(nullptr));
    // A spline is geometry but not a mesh: it is accepted and leaves no entry in maxObjects.
    Daskel::Spline spline(id(Daskel::ClassIds::GEOMETRY, 3));
    EXPECT_TRUE(d.writeGeometry(&spline));
    EXPECT_TRUE(d.maxObjects.empty());
    // An element with an invalid id is skipped without failing the load. Stored, it would occupy a
    // key shared by all such elements.
    Daskel::Material invalid(UniqueId::INVALID);
    EXPECT_TRUE(d.writeMaterial(&invalid));
    EXPECT_TRUE(d.materials.empty());
}

// Names each broken reference and counts how often it was asked to.
class NamingLoader : public Tavrin::ImportLoader {
public:
    void registerExtraDataCallbackHandler(Morrask::IExtraDataCallbackHandler*) override {}
    bool loadDocument(const std::string&, Daskel::IWriter*) override { return true; }
    std::string referenceOf(const Daskel::UniqueId& id) const override
    {
        ++lookups;
        return "#missing-" + std::to_string(id.objectId);
    }
    // Mutable because referenceOf is const in the interface.
    mutable int lookups = 0;
};

class Warner : public Tavrin::ImporterBase {
public:
    using ImporterBase::ImporterBase;
    using ImporterBase::warnBrokenReference;
};

TEST_F(DocumentImporterTest, ARepeatedBrokenReferenceIsNamedAndWarnedOfOnce)
{
    // Many instances of one missing geometry: the loader walks its ids to name it only once.
    NamingLoader loader;
    // A plain pointer to a local object, while the importer belongs to the fixture and outlives
    // it; it is reset below before the loader goes out of scope.
    importer().activeLoader = &loader;
    const Warner base(&importer());
    GetCOREInterface()->Log()->Clear();
    for (int i = 0; i < 5; ++i) {
        base.warnBrokenReference(u"Node \"Lost\"", u"geometry", id(Daskel::ClassIds::GEOMETRY, 7));
        // Owner and id equal those of the line above and only the kind differs, so the kind must
        // be part of what identifies a repeated warning.
        base.warnBrokenReference(u"Node \"Lost\"", u"material", id(Daskel::ClassIds::GEOMETRY, 7));
    }
    base.warnBrokenReference(u"Node \"Other\"", u"geometry", id(Daskel::ClassIds::GEOMETRY, 8));
    importer().activeLoader = nullptr;
    // Eleven calls give three distinct references, hence three lookups: the check for a repeat has
    // to come before the loader is asked for the name.
    EXPECT_EQ(loader.lookups, 3);
    const auto& entries = GetCOREInterface()->Log()->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].type, DWORD(SYSLOG_WARN));
    EXPECT_EQ(entries[0].title, u"COLLADA import");
    EXPECT_EQ(entries[0].text,
              u"Node \"Lost\" refers to the geometry \"#missing-7\", which the document does not hold.");
    EXPECT_EQ(entries[1].text,
              u"Node \"Lost\" refers to the material \"#missing-7\", which the document does not hold.");
    EXPECT_EQ(entries[2].text,
              u"Node \"Other\" refers to the geometry \"#missing-8\", which the document does not hold.");
}

}  // namespace
}  // namespace ImportTest
