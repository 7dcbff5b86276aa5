// Every example scene, exported by the module's exporter, loads with no error, and
// the loaded node tree holds the scene's visible nodes with their placement.
#include "LoaderTestSupport.h"

#include "base/StringUtils.h"
#include "exporter/COLLADAExporter.h"
#include "exporter/tests/ExportFixture.h"
#include "host/sdk/Node.h"
#include "host/sdk/Objects.h"
#include "host/sdk/SceneFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

class RoundTrip : public ExportTest::ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        initWriter();
    }

    // The loaded node with this name below `nodes` (depth first), or null.
    static const Daskel::Node* findNode(const Daskel::PointerArray<Daskel::Node>& nodes, const std::string& name) {
        for (const Daskel::Node* node : nodes) {
            if (node->name == name) {
                return node;
            }
            if (const Daskel::Node* found = findNode(node->childNodes, name)) {
                return found;
            }
        }
        return nullptr;
    }

    // The loaded geometry a node instantiates, on the node itself or on the
    // exporter's unnamed pivot child.
    const LoaderTest::GeometryCopy* loadedGeometry(const Daskel::Node& node) const {
        std::vector<const Daskel::Node*> holders{&node};
        for (const Daskel::Node* child : node.childNodes) {
            if (child->originalId.empty()) {
                holders.push_back(child);
            }
        }
        for (const Daskel::Node* holder : holders) {
            for (const Daskel::InstanceGeometry* instance : holder->instanceGeometries) {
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
            return;
        }
        auto* tri = static_cast<TriObject*>(object->ConvertToType(0, TRIOBJ_CLASS_ID));
        if (tri == nullptr) {
            return;
        }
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
        ASSERT_NE(geometry, nullptr) << scene << ": " << name;
        Mesh& mesh = tri->GetMesh();
        // A material's texture placement changes the written coordinates.
        const bool uv = mesh.mapSupport(1) != 0 && hostNode->GetMtl() == nullptr;
        using Corners = std::vector<float>;
        std::vector<Corners> expected;
        for (const Face& f : mesh.faces) {
            Corners c;
            for (int k = 0; k < 3; ++k) {
                const Point3& p = mesh.verts.at(f.v[k]);
                c.insert(c.end(), {p.x, p.y, p.z});
            }
            expected.push_back(c);
        }
        if (uv) {
            for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
                for (int k = 0; k < 3; ++k) {
                    const UVVert& t = mesh.Map(1).tv.at(mesh.Map(1).tf.at(f).t[k]);
                    expected[f].insert(expected[f].end(), {t.x, t.y});
                }
            }
        }
        std::vector<Corners> actual;
        uint64_t normalIndices = 0;
        for (const LoaderTest::PrimitiveCopy& p : geometry->primitives) {
            ASSERT_EQ(p.type, Daskel::MeshPrimitive::TRIANGLES) << scene << ": " << name;
            normalIndices += p.normals.size();
            for (std::size_t f = 0; f * 3 + 2 < p.positions.size(); ++f) {
                Corners c;
                for (std::size_t k = 0; k < 3; ++k) {
                    const std::size_t at = p.positions[f * 3 + k] * 3;
                    ASSERT_LT(at + 2, geometry->positions.size()) << scene << ": " << name;
                    c.insert(c.end(), geometry->positions.begin() + at, geometry->positions.begin() + at + 3);
                }
                if (uv) {
                    ASSERT_FALSE(p.uvs.empty()) << scene << ": " << name;
                    for (std::size_t k = 0; k < 3; ++k) {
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
        ASSERT_EQ(got.size(), want.size()) << scene << ": " << name;
        for (std::size_t f = 0; f < want.size(); ++f) {
            for (std::size_t v = 0; v < want[f].size(); ++v) {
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
        std::vector<std::string> hostChildren;
        for (int i = 0; i < hostNode->NumberOfChildren(); ++i) {
            INode* child = hostNode->GetChildNode(i);
            // Hidden nodes are not exported.
            if (child->IsHidden()) {
                continue;
            }
            const std::string name = Orvane::StringUtils::wideToUtf8(child->GetName());
            hostChildren.push_back(name);
            const Daskel::Node* loadedChild = findNode(loaded.childNodes, name);
            ASSERT_NE(loadedChild, nullptr) << scene << ": " << name;
            const Matrix3 local = child->GetNodeTM(0) * Inverse(hostNode->GetNodeTM(0));
            Orvane::Math::Matrix4 matrix;
            loadedChild->getTransformationMatrix(matrix);
            const Point3 translation = local.GetTrans();
            EXPECT_NEAR(matrix.get(0, 3), translation.x, 1e-3) << scene << ": " << name;
            EXPECT_NEAR(matrix.get(1, 3), translation.y, 1e-3) << scene << ": " << name;
            EXPECT_NEAR(matrix.get(2, 3), translation.z, 1e-3) << scene << ": " << name;
            compareMesh(child, *loadedChild, scene);
            compare(child, *loadedChild, scene);
        }
        std::vector<std::string> loadedChildren;
        for (const Daskel::Node* child : loaded.childNodes) {
            // The exporter adds nodes without id of its own (pivots, the ambient light).
            if (!child->originalId.empty()) {
                loadedChildren.push_back(child->name);
            }
        }
        EXPECT_EQ(loadedChildren, hostChildren) << scene;
    }

    Tavrin::COLLADAExporter mExporter;
    const LoaderTest::RecordingWriter* mWriter = nullptr;
    int mMeshesCompared = 0;
};

// The reports examples/known-load-reports.txt lists for an example.
bool isKnownReport(const std::string& example, const std::string& message) {
    std::ifstream in(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples" / "known-load-reports.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::string prefix = example + ": ";
        if (line.rfind(prefix, 0) == 0 && message.rfind(line.substr(prefix.size()), 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST_F(RoundTrip, ExampleScenesLoadWithNoErrorAndKeepTheirNodes) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        const std::string name = entry.path().stem().string();
        loadSceneFile(entry.path().string(), scene());
        const std::u16string target = u"C:\\out\\" + std::u16string(name.begin(), name.end()) + u".dae";
        ASSERT_EQ(mExporter.DoExport(target.c_str(), nullptr, core(), TRUE, 0), 1) << name;

        LoaderTest::RecordingErrors errors;
        Morrask::DocumentLoader loader(&errors);
        LoaderTest::RecordingWriter writer;
        mWriter = &writer;
        ASSERT_TRUE(loader.loadDocument((mSandbox / "out" / (name + ".dae")).string(), &writer)) << name;
        for (const auto& error : errors.errors) {
            if (!isKnownReport(name, error.message)) {
                ADD_FAILURE() << name << ": " << error.message;
            }
        }
        ASSERT_EQ(writer.visualScenes.size(), 1u) << name;
        ASSERT_EQ(writer.scenes.size(), 1u) << name;
        EXPECT_EQ(writer.scenes[0].visualScene, writer.visualScenes[0]->uniqueId) << name;
        Daskel::Node top(Daskel::UniqueId::INVALID);
        for (const Daskel::Node* root : writer.visualScenes[0]->rootNodes) {
            top.childNodes.append(new Daskel::Node(*root));
        }
        compare(core()->GetRootNode(), top, name);
    }
    EXPECT_GE(mMeshesCompared, 5);
}

}  // namespace
