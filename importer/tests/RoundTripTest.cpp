// Documents imported through the host program: every example scene, exported
// through the module and imported back into an empty scene of the same
// settings, gives back its nodes, their hierarchy and their transforms; and
// the documents of importer/tests/data give their scenes.
#include "importer/tests/HostProgramFixture.h"

#include <regex>

#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace ImportTest;

// Node name to node; the first of a name.
std::map<std::u16string, INode*> nodesByName(Scene& scene)
{
    std::map<std::u16string, INode*> nodes;
    for (INode* n : scene.allNodes())
        if (n != scene.root())
            nodes.try_emplace(n->GetName(), n);
    return nodes;
}

class RoundTrip : public HostProgramTest {};

TEST_P(RoundTrip, ExportedSceneImportsBack)
{
    ASSERT_TRUE(exportAndImport(GetParam()));
    const fs::path source = fs::path(VELLANOR_SOURCE_DIR) / "examples" / (GetParam() + ".json");

    Scene before;
    Scene after;
    {
        ScopedCurrentScene current(before);
        loadSceneFile(source.string(), before);
    }
    {
        ScopedCurrentScene current(after);
        loadSceneFile((folder / "imported.json").string(), after);
    }
    auto imported = nodesByName(after);
    const std::string document = readFile(folder / "scene.dae");
    for (auto& [name, node] : nodesByName(before)) {
        const std::string narrow(name.begin(), name.end());
        SCOPED_TRACE(narrow);
        // Nodes the export leaves out (hidden ones, morph targets) are not in the visual scene to come back;
        // other elements (a target's geometry) may carry the name.
        const std::regex element("<node [^>]*name=\"" + narrow + "\"");
        if (!std::regex_search(document, element))
            continue;
        auto found = imported.find(name);
        ASSERT_NE(found, imported.end());
        INode* back = found->second;
        INode* parent = node->GetParentNode();
        INode* backParent = back->GetParentNode();
        ASSERT_NE(backParent, nullptr);
        EXPECT_EQ(std::u16string(parent->GetName()), std::u16string(backParent->GetName()));
        // Within the writer's number format: six significant digits.
        const Matrix3 a = node->GetNodeTM(0);
        const Matrix3 b = back->GetNodeTM(0);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(a[r][c], b[r][c], 1e-5f * std::max(1.0f, std::abs(a[r][c]))) << r << "," << c;
    }
}

// Documents of importer/tests/data imported through the host program.
class DocumentImport : public HostProgramTest {
protected:
    // Imports a document into an empty scene in metres; the dump's text.
    std::string import(const std::string& document)
    {
        std::ofstream(folder / "empty.json")
            << R"({"format": "vellanor-host-scene", "version": 1, "scene": {"unit": {"type": "meters", "scale": 1}}})";
        const fs::path source = fs::path(VELLANOR_SOURCE_DIR) / "importer/tests/data" / document;
        EXPECT_EQ(host("import '" + source.string() + "' --scene empty.json --dump imported.json"), 0)
            << readFile(folder / "host.log");
        return readFile(folder / "imported.json");
    }
};

// Meshes of every primitive kind with normals, texture coordinates and
// colours, library nodes instanced twice and a self-instancing node, Y up.
TEST_P(DocumentImport, MeshesAndNodesGiveTheGoldenScene)
{
    EXPECT_EQ(import("meshes.dae"), readFile(fs::path(VELLANOR_SOURCE_DIR) / "importer/tests/data/meshes.json"));
}

// Indices past every count, a huge count, cyclic instance nodes and unsorted
// material bindings: the import ends with what is sound.
TEST_P(DocumentImport, HostileDocumentImportsWhatIsSound)
{
    const std::string dump = import("hostile.dae");
    Scene imported;
    ScopedCurrentScene current(imported);
    ASSERT_NO_THROW(loadSceneText(dump, "imported.json", imported));
    INode* loop = imported.findNode(u"Loop");
    ASSERT_NE(loop, nullptr);
    auto* object = dynamic_cast<TriObject*>(loop->GetObjectRef());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetMesh().getNumFaces(), 1);
    auto* multi = dynamic_cast<MultiMtl*>(loop->GetMtl());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->NumSubMtls(), 4);
}

INSTANTIATE_TEST_SUITE_P(Data, DocumentImport, ::testing::Values("document"));

INSTANTIATE_TEST_SUITE_P(Examples, RoundTrip,
                         ::testing::Values("box", "hierarchy", "lights-cameras", "materials", "morph",
                                           "skinned-cylinder"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

}  // namespace
