// Every example scene, exported by the module's exporter, loads with no error, and
// the loaded node tree holds the scene's visible nodes with their placement.
#include "LoaderTestSupport.h"

#include "base/StringUtils.h"
#include "base/testing/TestFolder.h"
#include "exporter/COLLADAExporter.h"
#include "exporter/ExportOptionsDialog.h"
#include "exporter/ExportSession.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Node.h"
#include "host/sdk/Objects.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "writer/Pelto.h"

namespace {

// Fixture for the round trip: SetUp installs a fresh scene as the host interface's current one, a
// test loads an example into it, exports it and loads the document into a recording writer, and
// compare then walks the host tree and the loaded tree together. compareMesh reads the recorded
// geometries through mWriter, so that pointer must be set before compare is called.
class RoundTrip : public ::testing::Test {
protected:
    // A scene of its own in inches, exported silently into the test's folder.
    void SetUp() override {
        Tavrin::initializeExporterConstants();
        Tavrin::registerExportOptionsDialog(nullptr);
        Wendric::initWriterConstants();
        // create_directories makes missing parents and accepts a folder that is already there, so
        // a rerun over the same sandbox works. documentOf points into "out", and "plugcfg" becomes
        // the scene's plugin configuration folder below.
        std::filesystem::create_directories(mFolder.folder() / "out");
        std::filesystem::create_directories(mFolder.folder() / "plugcfg");
        mScene = std::make_unique<Scene>();
        mScene->pluginConfigDir = mFolder.wide("plugcfg\\");
        mScene->unitType = UNITS_INCHES;
        mScene->unitScale = 1.0f;
        // Taken before SetScene replaces the current scene, because TearDown needs it to put the
        // old one back.
        mPreviousScene = &GetCOREInterface()->GetScene();
        GetCOREInterface()->SetScene(*mScene);
    }
    void TearDown() override {
        // The previous scene goes back in before mScene is destroyed, so the interface is not left
        // with a scene that no longer exists.
        GetCOREInterface()->SetScene(*mPreviousScene);
        mScene.reset();
    }

    Interface* core() { return GetCOREInterface(); }
    Scene& scene() { return *mScene; }
    // The document an example is exported to, by its native name.
    std::string documentOf(const std::string& example) const { return mFolder.native("out\\" + example + ".dae"); }

    // The loaded node with this name below `nodes` (depth first), or null.
    static const Daskel::Node* findNode(const Daskel::PointerArray<Daskel::Node>& nodes, const std::string& name) {
        // A node is tested before its subtree, and a subtree before the next sibling. With roots A
        // (which has a child X) and X, a search for "X" returns the child of A, so a name used
        // twice in a scene gives the first one in this order.
        for (const Daskel::Node* node : nodes) {
            if (node->name == name) {
                return node;
            }
            if (const Daskel::Node* found = findNode(node->childNodes(), name)) {
                return found;
            }
        }
        return nullptr;
    }

    // The loaded geometry a node instantiates, on the node itself or on the
    // exporter's unnamed pivot child.
    const LoaderTest::GeometryCopy* loadedGeometry(const Daskel::Node& node) const {
        // The node itself comes first, then those direct children that have no original id. The
        // search goes one level down and no further, so geometry on a named child is not taken for
        // the parent's.
        std::vector<const Daskel::Node*> holders{&node};
        for (const Daskel::Node* child : node.childNodes()) {
            if (child->originalId.empty()) {
                holders.push_back(child);
            }
        }
        // An instance only holds the id of its target, so it is matched against the unique ids of
        // the recorded geometries. The first match in holder order wins, and null means that no
        // instance leads to a recorded geometry.
        for (const Daskel::Node* holder : holders) {
            for (const Daskel::InstanceGeometry* instance : holder->instanceGeometries()) {
                for (const LoaderTest::GeometryCopy& g : mWriter->geometries) {
                    if (g.uniqueId == instance->targetId) {
                        return &g;
                    }
                }
            }
        }
        return nullptr;
    }

    // A triangle mesh comes back with the same triangles: every corner's position and
    // texture coordinate, in each face's order (faces may be regrouped by material).
    void compareMesh(INode* hostNode, const Daskel::Node& loaded, const std::string& scene) {
        Object* object = hostNode->EvalWorldState(0).obj;
        // Modified objects reach the document as controllers; polygon meshes and splines keep
        // their own primitives.
        if (object == nullptr || hostNode->GetObjectRef() != object || object->SuperClassID() != GEOMOBJECT_CLASS_ID ||
            dynamic_cast<PolyObject*>(object) != nullptr || !object->CanConvertToType(TRIOBJ_CLASS_ID)) {
            // A node skipped here is not counted in mMeshesCompared, so the count tells how many
            // nodes really reached the mesh comparison.
            return;
        }
        auto* tri = static_cast<TriObject*>(object->ConvertToType(0, TRIOBJ_CLASS_ID));
        if (tri == nullptr) {
            return;
        }
        // The conversion may hand back the object itself, which belongs to the scene, or a new
        // one, which must be deleted here. A destructor does it because the ASSERT macros below
        // return from the middle of the function.
        struct Release {
            Object* converted;
            ~Release() {
                if (converted) {
                    converted->DeleteMe();
                }
            }
        } release{tri != object ? tri : nullptr};
        ++mMeshesCompared;
        const std::string name = Orvane::StringUtils::wideToUtf8(hostNode->GetName());
        const LoaderTest::GeometryCopy* geometry = loadedGeometry(loaded);
        // A fatal assertion returns from this function alone. The calling compare still goes on to
        // the node's children.
        ASSERT_NE(geometry, nullptr) << scene << ": " << name;
        Mesh& mesh = tri->GetMesh();
        // A material's texture placement changes the written coordinates.
        const bool uv = mesh.mapSupport(1) != 0 && hostNode->GetMtl() == nullptr;
        using Corners = std::vector<float>;
        // One entry per face, with the corners written out flat: nine floats for three positions,
        // followed by six more for three texture coordinates when uv is set. The loaded faces are
        // built in the same layout, since the two are compared number by number.
        std::vector<Corners> expected;
        for (const Face& f : mesh.faces) {
            Corners c;
            for (int k = 0; k < 3; ++k) {
                const Point3& p = mesh.verts.at(f.v[k]);
                c.insert(c.end(), {p.x, p.y, p.z});
            }
            expected.push_back(c);
        }
        // A second pass puts the texture coordinates after all three positions of a face, which is
        // where the loop over the loaded primitives puts them too.
        if (uv) {
            for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
                for (int k = 0; k < 3; ++k) {
                    // Texture vertices have their own face list, so corner k of face f goes
                    // through tf to an index into tv. The position index f.v[k] would pick a wrong
                    // entry wherever the two lists differ.
                    const UVVert& t = mesh.Map(1).tv.at(mesh.Map(1).tf.at(f).t[k]);
                    expected[f].insert(expected[f].end(), {t.x, t.y});
                }
            }
        }
        // Triangles of all primitives go into one list, so the way the document splits them by
        // material does not matter.
        std::vector<Corners> actual;
        uint64_t normalIndices = 0;
        for (const LoaderTest::PrimitiveCopy& p : geometry->primitives) {
            ASSERT_EQ(p.type, Daskel::MeshPrimitive::TRIANGLES) << scene << ": " << name;
            normalIndices += p.normals.size();
            // Counts whole triangles. With 6 indices f takes 0 and 1, as 2 and 5 are below 6 and 8
            // is not; a seventh index would not start another face.
            for (std::size_t f = 0; f * 3 + 2 < p.positions.size(); ++f) {
                Corners c;
                for (std::size_t k = 0; k < 3; ++k) {
                    // Positions lie in one flat x, y, z array, so index 4 means the floats at 12,
                    // 13 and 14. The last of them is checked before the iterators are formed.
                    const std::size_t at = p.positions[f * 3 + k] * 3;
                    ASSERT_LT(at + 2, geometry->positions.size()) << scene << ": " << name;
                    c.insert(c.end(), geometry->positions.begin() + at, geometry->positions.begin() + at + 3);
                }
                if (uv) {
                    ASSERT_FALSE(p.uvs.empty()) << scene << ": " << name;
                    for (std::size_t k = 0; k < 3; ++k) {
                        // The first texture coordinate set is used, and its index is scaled by
                        // that set's stride. Index 5 with stride 2 reads floats 10 and 11; with a
                        // larger stride the further components are left out.
                        const std::size_t at = p.uvs[0][f * 3 + k] * p.uvStrides[0];
                        ASSERT_LT(at + 1, geometry->uvs.size()) << scene << ": " << name;
                        c.insert(c.end(), {geometry->uvs[at], geometry->uvs[at + 1]});
                    }
                }
                actual.push_back(c);
            }
        }
        // Within the writer's number format; faces compared in a fixed order.
        const auto rounded = [](std::vector<Corners> faces) {
            // Rounding to thousandths comes before sorting because the sort compares exact floats.
            // 1.00004 and 0.99996 both become 1, so such noise in an early number does not put the
            // same face at different places in the two lists. Corners inside a face are not
            // reordered, so a changed winding or starting corner shows up as a difference.
            for (Corners& c : faces) {
                for (float& v : c) {
                    v = std::round(v * 1000.0f) / 1000.0f;
                }
            }
            std::sort(faces.begin(), faces.end());
            return faces;
        };
        const std::vector<Corners> want = rounded(expected);
        const std::vector<Corners> got = rounded(actual);
        // Checked first because the loop below indexes got with the positions of want.
        ASSERT_EQ(got.size(), want.size()) << scene << ": " << name;
        for (std::size_t f = 0; f < want.size(); ++f) {
            for (std::size_t v = 0; v < want[f].size(); ++v) {
                // The tolerance is absolute up to a magnitude of 1 and relative above it: 0.002
                // for an expected 0.5, but 0.5 for an expected 250.
                EXPECT_NEAR(got[f][v], want[f][v], 2e-3f * std::max(1.0f, std::fabs(want[f][v])))
                    << scene << ": " << name << " face " << f;
            }
        }
        // Every corner has its normal.
        EXPECT_EQ(normalIndices, mesh.faces.size() * 3) << scene << ": " << name;
    }

    // Each host node is a loaded node of the same name whose named children are the host node's children,
    // at the same place relative to its parent.
    void compare(INode* hostNode, const Daskel::Node& loaded, const std::string& scene) {
        // Names are gathered in host order, for the check of the complete child list at the end.
        std::vector<std::string> hostChildren;
        for (int i = 0; i < hostNode->NumberOfChildren(); ++i) {
            INode* child = hostNode->GetChildNode(i);
            // Hidden nodes are not exported.
            if (child->IsHidden()) {
                // The recursion is in this loop body, so the descendants of a hidden node are not
                // visited either.
                continue;
            }
            const std::string name = Orvane::StringUtils::wideToUtf8(child->GetName());
            hostChildren.push_back(name);
            // The search covers the whole subtree, not just direct children. A node that moved to
            // a deeper level is therefore found here, and the list comparison at the end reports
            // that it is missing from its parent.
            const Daskel::Node* loadedChild = findNode(loaded.childNodes(), name);
            ASSERT_NE(loadedChild, nullptr) << scene << ": " << name;
            // The host works with row vectors, so the child's world matrix times the inverse of
            // the parent's gives the child's matrix relative to its parent. Without rotation or
            // scale, a parent at x = 10 and a child at x = 15 give 5.
            const Matrix3 local = child->GetNodeTM(0) * Inverse(hostNode->GetNodeTM(0));
            Orvane::Math::Matrix4 matrix;
            loadedChild->getTransformationMatrix(matrix);
            const Point3 translation = local.GetTrans();
            // The loaded matrix keeps its translation in the last column, hence column 3 of rows 0
            // to 2. Rotation and scale are not compared here; for triangle meshes compareMesh
            // looks at the vertices in object space.
            EXPECT_NEAR(matrix.get(0, 3), translation.x, 1e-3) << scene << ": " << name;
            EXPECT_NEAR(matrix.get(1, 3), translation.y, 1e-3) << scene << ": " << name;
            EXPECT_NEAR(matrix.get(2, 3), translation.z, 1e-3) << scene << ": " << name;
            compareMesh(child, *loadedChild, scene);
            compare(child, *loadedChild, scene);
        }
        std::vector<std::string> loadedChildren;
        for (const Daskel::Node* child : loaded.childNodes()) {
            // The exporter adds nodes without id of its own (pivots, the ambient light).
            if (!child->originalId.empty()) {
                loadedChildren.push_back(child->name);
            }
        }
        // Compares the order of the children as well as their names, and also catches a loaded
        // child that has an id but no visible host node.
        EXPECT_EQ(loadedChildren, hostChildren) << scene;
    }

    // One folder per test: ctest runs them side by side.
    VellanorTesting::TestFolder mFolder{std::filesystem::path(VELLANOR_BINARY_DIR) / "roundtrip-sandbox" /
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<Scene> mScene;
    // Borrowed from the interface, not owned.
    Scene* mPreviousScene = nullptr;
    Tavrin::COLLADAExporter mExporter;
    // Not owned. The example test points it at a writer that lives for one turn of its loop, so it
    // is valid only during that turn.
    const LoaderTest::RecordingWriter* mWriter = nullptr;
    // Summed over the scenes of one test, not reset between them.
    int mMeshesCompared = 0;
};

// The reports examples/known-load-reports.txt lists for an example.
bool isKnownReport(const std::string& example, const std::string& message) {
    // If the list cannot be opened, the loop ends at once and no report counts as known.
    std::ifstream in(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples" / "known-load-reports.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::string prefix = example + ": ";
        // Both rfind calls with position 0 are starts-with tests. For the example "lights", a line
        // "lights: Foo" covers the message "Foo in bar", so a line may hold just the stable
        // beginning of a message. A line with nothing after the prefix would cover every message
        // of that example.
        if (line.rfind(prefix, 0) == 0 && message.rfind(line.substr(prefix.size()), 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST_F(RoundTrip, ExampleScenesLoadWithNoErrorAndKeepTheirNodes) {
    // The examples are found by listing the folder, so a new .json scene is tested without a
    // change here. The listing order is unspecified and subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        const std::string name = entry.path().stem().string();
        loadSceneFile(entry.path().string(), scene());
        const std::u16string target = Orvane::StringUtils::utf8ToWide(documentOf(name));
        ASSERT_EQ(mExporter.DoExport(target.c_str(), nullptr, core(), TRUE, 0), 1) << name;

        // Reports, loader and writer are made anew for each example, so neither errors nor
        // recorded objects carry over to the next one. The error handler is declared before the
        // loader that gets its address and so outlives it.
        LoaderTest::RecordingErrors errors;
        Morrask::DocumentLoader loader(&errors);
        LoaderTest::RecordingWriter writer;
        mWriter = &writer;
        ASSERT_TRUE(loader.loadDocument(documentOf(name), &writer)) << name;
        // A successful load may still have reported errors, so they are checked separately. They
        // are non-fatal here, which lets one run show the unknown reports of an example together.
        for (const auto& error : errors.errors) {
            if (!isKnownReport(name, error.message)) {
                ADD_FAILURE() << name << ": " << error.message;
            }
        }
        ASSERT_EQ(writer.visualScenes.size(), 1u) << name;
        ASSERT_EQ(writer.scenes.size(), 1u) << name;
        EXPECT_EQ(writer.scenes[0].visualScene, writer.visualScenes[0]->uniqueId) << name;
        // The host has one root node above the scene's top nodes, while the loaded visual scene
        // has a list of roots. This stand-alone parent gives compare the same shape on both sides.
        Daskel::Node top(Daskel::UniqueId::INVALID);
        for (const Daskel::Node* root : writer.visualScenes[0]->rootNodes) {
            // Copies, so that the recorded scene and the temporary parent do not share nodes.
            top.childNodes().append(new Daskel::Node(*root));
        }
        compare(core()->GetRootNode(), top, name);
    }
    // compareMesh returns quietly for nodes it does not handle, so without this lower bound the
    // test could pass with no mesh compared.
    EXPECT_GE(mMeshesCompared, 5);
}

}  // namespace

namespace {

// Fixture for tests that look closely at one example. Loader, writer and error list are members,
// so the recorded objects stay available after exportAndLoad, and the tests follow references from
// a node's name to a unique id to the recorded object.
class RoundTripObjects : public RoundTrip {
protected:
    // Exports the example scene and loads the document; no error may be reported.
    void exportAndLoad(const std::string& name) {
        loadSceneFile((std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples" / (name + ".json")).string(), scene());
        const std::u16string target = Orvane::StringUtils::utf8ToWide(documentOf(name));
        ASSERT_EQ(mExporter.DoExport(target.c_str(), nullptr, core(), TRUE, 0), 1) << name;
        ASSERT_TRUE(mLoader.loadDocument(documentOf(name), &mWriter)) << name;
        // Stricter than the test over all examples: the list of known reports is not consulted, so
        // one report fails the test.
        for (const auto& error : mErrors.errors) {
            ADD_FAILURE() << name << ": " << error.message;
        }
        // node() searches the first visual scene, so there must be one before a test asks for a
        // node.
        ASSERT_EQ(mWriter.visualScenes.size(), 1u);
    }
    const Daskel::Node* node(const std::string& name) const {
        return findNode(mWriter.visualScenes[0]->rootNodes, name);
    }
    template <typename T>
    static const T* byId(const std::vector<std::unique_ptr<T>>& objects, const Daskel::UniqueId& id) {
        // A linear search. The result is still owned by the vector it came from, and an id that
        // matches nothing gives null.
        for (const auto& object : objects) {
            if (object->uniqueId == id) {
                return object.get();
            }
        }
        return nullptr;
    }
    // The animation list bound to a value, or null.
    const Daskel::AnimationList* listOf(const Daskel::Animatable& value) const {
        // A value without animation has a list id that matches no recorded list, so null is what
        // the tests expect for a constant value.
        return byId(mWriter.animationLists, value.animationList);
    }

    LoaderTest::RecordingErrors mErrors;
    Morrask::DocumentLoader mLoader{&mErrors};
    // Hides the base class's pointer of the same name, which stays null in these tests. The
    // inherited loadedGeometry, compareMesh and compare read that pointer, so it would have to be
    // set before using them here.
    LoaderTest::RecordingWriter mWriter;
};

}  // namespace

TEST_F(RoundTripObjects, LightsKeepTheirKindAndColour) {
    exportAndLoad("lights");
    struct Case {
        const char* node;
        Daskel::Light::LightType type;
    } cases[] = {
        {"OmniNone", Daskel::Light::POINT_LIGHT},
        {"SpotNone", Daskel::Light::SPOT_LIGHT},
        {"Direct", Daskel::Light::DIRECTIONAL_LIGHT},
    };
    for (const Case& c : cases) {
        const Daskel::Node* loaded = node(c.node);
        ASSERT_NE(loaded, nullptr) << c.node;
        ASSERT_EQ(loaded->instanceLights().getCount(), 1u) << c.node;
        // The node holds an instance that names its target by id; the light itself is among the
        // writer's recorded objects.
        const Daskel::Light* light = byId(mWriter.lights, loaded->instanceLights()[0]->targetId);
        ASSERT_NE(light, nullptr) << c.node;
        EXPECT_EQ(light->lightType, c.type) << c.node;
        INode* host = core()->GetINodeByName(Orvane::StringUtils::utf8ToWide(c.node).c_str());
        ASSERT_NE(host, nullptr);
        // The expected colour is read from the host scene at time 0, not written into the test, so
        // a changed colour in the example needs no change here.
        const Point3 colour = static_cast<LightObject*>(host->GetObjectRef())->GetRGBColor(0);
        EXPECT_NEAR(light->color.red, colour.x, 1e-6) << c.node;
        EXPECT_NEAR(light->color.green, colour.y, 1e-6) << c.node;
        EXPECT_NEAR(light->color.blue, colour.z, 1e-6) << c.node;
    }
}

TEST_F(RoundTripObjects, SkinnedCylinderKeepsJointsBindMatricesWeightsAndCurves) {
    exportAndLoad("skinned-cylinder");
    ASSERT_EQ(mWriter.skins.size(), 1u);
    const LoaderTest::SkinDataCopy& skin = mWriter.skins[0];
    EXPECT_EQ(skin.jointsCount, 2u);
    ASSERT_EQ(skin.inverseBindMatrices.size(), 2u);
    // Bone02 was bound 10 units up its z axis; Bone01 at the origin.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const double identity = r == c ? 1.0 : 0.0;
            EXPECT_NEAR(skin.inverseBindMatrices[0].get(r, c), identity, 1e-6);
            // The inverse of a move by +10 along z is a move by -10, so row 2, column 3 is the
            // single entry that differs from the identity.
            EXPECT_NEAR(skin.inverseBindMatrices[1].get(r, c), r == 2 && c == 3 ? -10.0 : identity, 1e-6);
        }
    }
    // The scene's influences per vertex: {joint, weight}.
    const std::vector<std::vector<std::pair<int32_t, float>>> influences = {
        {{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}},
        {{0, 0.5f}, {1, 0.5f}}, {{0, 0.5f}, {1, 0.5f}}, {{0, 0.5f}, {1, 0.5f}}, {{0, 0.5f}, {1, 0.5f}},
        {{1, 1}}, {{1, 1}}, {{1, 1}}, {{1, 1}}, {{0, 1}}, {{1, 1}}};
    ASSERT_EQ(skin.jointsPerVertex.size(), influences.size());
    // Runs through the flat index arrays across vertices, as a vertex has no stored offset.
    // Vertices 0 to 3 take one entry each, vertex 4 takes entries 4 and 5, and vertex 5 starts at
    // 6.
    std::size_t next = 0;
    for (std::size_t v = 0; v < influences.size(); ++v) {
        ASSERT_EQ(skin.jointsPerVertex[v], influences[v].size()) << v;
        for (const auto& [joint, weight] : influences[v]) {
            ASSERT_LT(next, skin.jointIndices.size());
            EXPECT_EQ(skin.jointIndices[next], joint) << v;
            // Weights are reached through an index of their own, so several influences may share
            // one stored weight.
            EXPECT_FLOAT_EQ(skin.weights.at(skin.weightIndices[next]), weight) << v;
            ++next;
        }
    }
    // The table above adds up to 18 influences for 14 vertices; surplus entries at the end of the
    // array would show here.
    EXPECT_EQ(next, skin.jointIndices.size());

    ASSERT_EQ(mWriter.skinControllers.size(), 1u);
    const Daskel::SkinController& controller = *mWriter.skinControllers[0];
    ASSERT_EQ(controller.joints.getCount(), 2u);
    // The skin data refers to joints by position, so this order has to agree with the indices
    // checked above: 0 is Bone01 and 1 is Bone02.
    EXPECT_EQ(controller.joints[0], node("Bone01")->uniqueId);
    EXPECT_EQ(controller.joints[1], node("Bone02")->uniqueId);
    EXPECT_EQ(controller.skinControllerData, skin.uniqueId);
    EXPECT_EQ(node("Cylinder001")->instanceControllers()[0]->targetId, controller.uniqueId);

    // Bone02 turns 45 degrees about y between frames 0 and 30 (one second): one curve per rotation axis.
    ASSERT_EQ(mWriter.curves.size(), 3u);
    for (const LoaderTest::CurveCopy& curve : mWriter.curves) {
        EXPECT_EQ(curve.inputs, (std::vector<float>{0, 1}));
        EXPECT_EQ(curve.outDimension, 1u);
        EXPECT_EQ(curve.outputDimensions, (std::vector<int32_t>{Daskel::AnimationCurve::PHYSICAL_DIMENSION_ANGLE}));
        EXPECT_EQ(curve.interpolation, Daskel::AnimationCurve::INTERPOLATION_BEZIER);
        // Two keys with a time and a value for each tangent make four numbers.
        EXPECT_EQ(curve.inTangents.size(), 4u);
        EXPECT_EQ(curve.outTangents.size(), 4u);
    }
    EXPECT_EQ(mWriter.curves[1].outputs, (std::vector<float>{0, 45}));
    const Daskel::Node* bone = node("Bone02");
    ASSERT_EQ(bone->transformations().getCount(), 4u);
    // The transformation at index 0 is passed over, and those at 1, 2 and 3 belong to curves 0, 1
    // and 2. The 45 degree turn in curve 1 is thus bound to the transformation at index 2.
    for (uint64_t i = 1; i < 4; ++i) {
        const Daskel::AnimationList* list = listOf(*bone->transformations()[i]);
        ASSERT_NE(list, nullptr) << i;
        ASSERT_EQ(list->bindings.getCount(), 1u);
        EXPECT_EQ(list->bindings[0].animation, mWriter.curves[i - 1].uniqueId);
        EXPECT_EQ(list->bindings[0].animationClass, 13);
    }
}

TEST_F(RoundTripObjects, MorphKeepsSourceTargetsAndWeights) {
    exportAndLoad("morph");
    ASSERT_EQ(mWriter.morphControllers.size(), 1u);
    const Daskel::MorphController& morph = *mWriter.morphControllers[0];
    // The base shape and its two targets, recorded in that order; the index checks below depend on
    // it.
    ASSERT_EQ(mWriter.geometries.size(), 3u);
    EXPECT_EQ(morph.source, mWriter.geometries[0].uniqueId);
    EXPECT_EQ(mWriter.geometries[0].name, "Face");
    // Smile, then the frown channel's own geometry made from its points.
    ASSERT_EQ(morph.morphTargets.getCount(), 2u);
    EXPECT_EQ(morph.morphTargets[0], mWriter.geometries[1].uniqueId);
    EXPECT_EQ(mWriter.geometries[1].name, "Smile");
    EXPECT_EQ(morph.morphTargets[1], mWriter.geometries[2].uniqueId);
    // Four points of three floats: the first two have z = -2, the other two z = 0.
    EXPECT_EQ(mWriter.geometries[2].positions, (std::vector<float>{0, 0, -2, 10, 0, -2, 10, 10, 0, 0, 10, 0}));
    EXPECT_EQ(morph.morphWeights.getValuesCount(), 2u);
}

TEST_F(RoundTripObjects, CamerasKeepProjectionOpticsAndAnimatedFieldOfView) {
    exportAndLoad("cameras");
    // Six nodes are looked up in this test but two of them share a camera, which leaves five.
    ASSERT_EQ(mWriter.cameras.size(), 5u);
    const Daskel::Camera* perspective = byId(mWriter.cameras, node("Perspective")->instanceCameras()[0]->targetId);
    ASSERT_NE(perspective, nullptr);
    // The same camera object instanced twice is one camera.
    EXPECT_EQ(node("PerspectiveInstance")->instanceCameras()[0]->targetId, perspective->uniqueId);
    EXPECT_EQ(perspective->cameraType, Daskel::Camera::PERSPECTIVE);
    EXPECT_EQ(perspective->descriptionType, Daskel::Camera::SINGLE_X);
    EXPECT_NEAR(perspective->x.value, 45.0, 1e-3);
    EXPECT_NEAR(perspective->nearClippingPlane.value, 1.0, 1e-6);
    EXPECT_NEAR(perspective->farClippingPlane.value, 500.0, 1e-6);
    // The counterpart of the check on Zooming below: a constant field of view has no animation
    // list, an animated one has.
    EXPECT_EQ(listOf(perspective->x), nullptr);
    const Daskel::Camera* zooming = byId(mWriter.cameras, node("Zooming")->instanceCameras()[0]->targetId);
    ASSERT_NE(zooming, nullptr);
    EXPECT_NE(listOf(zooming->x), nullptr);
    for (const char* name : {"OrthoTarget", "OrthoFree", "OrthoZoom"}) {
        const Daskel::Camera* ortho = byId(mWriter.cameras, node(name)->instanceCameras()[0]->targetId);
        ASSERT_NE(ortho, nullptr) << name;
        EXPECT_EQ(ortho->cameraType, Daskel::Camera::ORTHOGRAPHIC) << name;
    }
}

TEST_F(RoundTripObjects, MaterialsEffectsAndBitmapsKeepColoursTexturesAndSamplers) {
    exportAndLoad("standard-material");
    ASSERT_EQ(mWriter.materials.size(), 2u);
    ASSERT_EQ(mWriter.effects.size(), 2u);
    // The first material is the one with plain colours and the second the one with textures. Each
    // is followed to its effect by id, so the order of the effects does not matter.
    const Daskel::Effect* colours = byId(mWriter.effects, mWriter.materials[0]->instantiatedEffect);
    const Daskel::Effect* textures = byId(mWriter.effects, mWriter.materials[1]->instantiatedEffect);
    ASSERT_NE(colours, nullptr);
    ASSERT_NE(textures, nullptr);
    const Daskel::EffectCommon& plain = *colours->commonEffects[0];
    EXPECT_EQ(plain.shaderType, Daskel::EffectCommon::SHADER_PHONG);
    // The slots are held by reference, so the loop looks at the loaded effect itself and not at
    // copies.
    const struct {
        const Daskel::ColorOrTexture& slot;
        double rgb[3];
    } slots[] = {{plain.ambient, {0.1, 0.2, 0.3}}, {plain.diffuse, {0.4, 0.5, 0.6}}, {plain.specular, {0.7, 0.8, 0.9}}};
    for (const auto& slot : slots) {
        ASSERT_TRUE(slot.slot.isColor());
        EXPECT_NEAR(slot.slot.color.red, slot.rgb[0], 1e-6);
        EXPECT_NEAR(slot.slot.color.green, slot.rgb[1], 1e-6);
        EXPECT_NEAR(slot.slot.color.blue, slot.rgb[2], 1e-6);
    }
    // Glossiness 0.45 in percent.
    EXPECT_NEAR(plain.shininess.floatValue, 45, 1e-6);
    // Opacity 0.6 as the transparent colour.
    EXPECT_NEAR(plain.transparent.color.alpha, 0.6, 1e-6);

    const Daskel::EffectCommon& mapped = *textures->commonEffects[0];
    ASSERT_TRUE(mapped.diffuse.isTexture());
    // The texture names its sampler by position in the effect's sampler array, and the sampler in
    // turn names its image by unique id.
    const Daskel::Sampler* diffuse = mapped.samplers[mapped.diffuse.texture.samplerId];
    ASSERT_NE(diffuse, nullptr);
    const Daskel::Image* image = byId(mWriter.images, diffuse->sourceImage);
    ASSERT_NE(image, nullptr);
    // Searches for the file name inside the URI, so the folder part may differ from one machine to
    // another.
    EXPECT_NE(image->imageURI.getURIString().find("diffuse.png"), std::string::npos);
    // Tiling u mirror, v off.
    EXPECT_EQ(diffuse->wrapS, Daskel::Sampler::WRAP_MODE_MIRROR);
    EXPECT_EQ(diffuse->wrapT, Daskel::Sampler::WRAP_MODE_CLAMP);
    // Goes over the samplers of the other texture slots too: each one must lead to a recorded
    // image.
    for (uint64_t i = 0; i < mapped.samplers.getCount(); ++i) {
        ASSERT_NE(mapped.samplers[i], nullptr) << i;
        EXPECT_NE(byId(mWriter.images, mapped.samplers[i]->sourceImage), nullptr) << i;
    }
}
