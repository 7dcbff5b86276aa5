// The dump of an import loads again and dumps to the same text (docs/host.md): for every
// document of the repository's test folders, broken ones included, imported by the
// stand-in host; and for meshes where only some elements carry texture coordinates, whose
// other faces must index the map's own vertices.
#include "importer/tests/HostProgramFixture.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace ImportTest {

namespace {

// The documents under every tests/data folder of the sources, relative to them.
std::vector<std::string> testDocuments()
{
    const fs::path source = VELLANOR_SOURCE_DIR;
    std::error_code error;
    const fs::path binary = fs::weakly_canonical(VELLANOR_BINARY_DIR, error);
    std::vector<std::string> documents;
    for (auto it = fs::recursive_directory_iterator(source, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (it->is_directory()) {
            // Builds inside the sources hold copies of the documents and much else.
            if (name.starts_with(".") || (it.depth() == 0 && name == "build") ||
                fs::weakly_canonical(path, error) == binary)
                it.disable_recursion_pending();
            continue;
        }
        const std::string relative = path.lexically_relative(source).generic_string();
        // The node bound's own seed makes a dump of 50,000 nodes and 200 MB, whose reload
        // would cost the suite minutes under the sanitizers; deep and wide reloads are
        // tested on the stand-in's scene files themselves.
        if (path.extension() == ".dae" && relative.find("tests/data/") != std::string::npos &&
            name != "instancing-30-levels.dae")
            documents.push_back(relative);
    }
    std::sort(documents.begin(), documents.end());
    return documents;
}

class EveryTestDocument : public HostProgramTest {};

TEST_P(EveryTestDocument, ItsImportDumpsAgainToTheSameText)
{
    const fs::path document = fs::path(VELLANOR_SOURCE_DIR) / GetParam();
    // A document the import refuses still leaves a scene to dump.
    host("import '" + document.string() + "' --dump imported.json");
    ASSERT_TRUE(fs::exists(folder / "imported.json")) << log();
    ASSERT_EQ(host("dump imported.json again.json"), 0) << log();
    EXPECT_EQ(readFile(folder / "again.json"), readFile(folder / "imported.json"));
}

INSTANTIATE_TEST_SUITE_P(Documents, EveryTestDocument, ::testing::ValuesIn(testDocuments()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

class UntexturedFaces : public HostProgramTest {};

// Elements without texture coordinates beside textured ones, in polylists, in polygons and
// with a triangle: their faces take map vertex 0 at every corner, as on a triangle mesh,
// and the textured faces keep their own coordinates.
TEST_F(UntexturedFaces, IndexTheMapsOwnVertices)
{
    const fs::path document = fs::path(VELLANOR_SOURCE_DIR) / "importer/tests/data/untextured-faces.dae";
    const nlohmann::json scene = importIntoEmptyScene("'" + document.string() + "'");
    const struct {
        const char* node;
        const char* mapFaces;
    } cases[] = {
        {"Crate", "[[0, 1, 2, 3], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]]"},
        {"Sign", "[[0, 0, 0, 0], [0, 1, 2], [0, 0, 0]]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        const nlohmann::json* object = nullptr;
        for (const nlohmann::json& node : scene["nodes"])
            if (node["name"] == c.node)
                for (const nlohmann::json& o : scene["objects"])
                    if (o["id"] == node["object"])
                        object = &o;
        ASSERT_NE(object, nullptr) << scene.dump();
        const nlohmann::json& mesh = (*object)["mesh"];
        ASSERT_EQ(mesh["maps"].size(), 1u) << mesh.dump();
        const nlohmann::json& map = mesh["maps"][0];
        EXPECT_EQ(map["channel"], 1);
        EXPECT_EQ(map["faces"], nlohmann::json::parse(c.mapFaces));
        for (const nlohmann::json& face : map["faces"])
            for (const nlohmann::json& corner : face)
                EXPECT_LT(corner.get<std::size_t>(), map["vertices"].size()) << map.dump();
    }
    EXPECT_EQ(log().find("[log "), std::string::npos) << log();
    ASSERT_EQ(host("dump imported.json again.json"), 0) << log();
    EXPECT_EQ(readFile(folder / "again.json"), readFile(folder / "imported.json"));
}

}  // namespace

}  // namespace ImportTest
