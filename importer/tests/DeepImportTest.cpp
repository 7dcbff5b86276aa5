// Documents of long reference chains down the whole import road: a chain of 20,000
// instance nodes and one of 20,000 formula calls, imported and dumped on a thread with
// a small stack, and through the host program with a small stack, as are nodes nested
// as deep as the parser lets elements nest.
#include "importer/tests/HostProgramFixture.h"

#include "importer/ColladaImporter.h"
#include "loader/tests/DeepDocuments.h"

#include "base/testing/SmallStack.h"
#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Node.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"
#include "hostlink/testing/ToldRecord.h"

namespace ImportTest {
namespace {

constexpr int COUNT = 20000;

std::string documentOf(const std::string& kind)
{
    if (kind == "nesting")
        // As deep as the parser's bound lets elements nest.
        return DeepDocuments::nestedNodes(4094);
    return kind == "formulas" ? DeepDocuments::chainedFormulas(COUNT) : DeepDocuments::chainedInstanceNodes(COUNT);
}

void importFile(const fs::path& path)
{
    StandIn::SceneImpInterface importInterface;
    Tavrin::ColladaImporter importer;
    const std::string name = path.string();
    const std::u16string wide(name.begin(), name.end());
    EXPECT_EQ(importer.DoImport(wide.c_str(), &importInterface, GetCOREInterface(), 1), 1);
}

TEST(DeepImportTest, ChainOfInstanceNodesBecomesAChainOfHostNodesAndDumps)
{
    const fs::path folder = fs::path(VELLANOR_BINARY_DIR) / "importer-deep";
    fs::create_directories(folder);
    const fs::path path = folder / "instance-nodes.dae";
    // "again" instantiates the chain a second time: a copy of the nodes made for "top".
    std::ofstream(path, std::ios::binary) << DeepDocuments::chainedInstanceNodes(COUNT, true);
    CurrentScene().clear();
    VellanorTesting::ToldRecord told;
    VellanorTesting::runOnSmallStack([&] {
        importFile(path);
        INode* upAxis = CurrentScene().root()->GetChildNode(0);
        ASSERT_EQ(upAxis->NumberOfChildren(), 2);
        const std::string lastName = "n" + std::to_string(COUNT - 1);
        const std::u16string last(lastName.begin(), lastName.end());
        for (int i = 0; i < 2; ++i) {
            // top (or again), then n0 ... n19999, each under the one before.
            INode* node = upAxis->GetChildNode(i);
            EXPECT_EQ(std::u16string(node->GetName()), i == 0 ? u"top" : u"again");
            int depth = 0;
            while (node->NumberOfChildren() == 1) {
                node = node->GetChildNode(0);
                ++depth;
            }
            EXPECT_EQ(depth, COUNT);
            EXPECT_EQ(node->NumberOfChildren(), 0);
            EXPECT_EQ(std::u16string(node->GetName()), last);
        }
        const std::string dump = dumpScene(CurrentScene());
        EXPECT_NE(dump.find("\"name\": \"n19999\""), std::string::npos);
        CurrentScene().clear();
    });
    EXPECT_TRUE(told.boxes().empty());
}

TEST(DeepImportTest, ChainOfFormulaCallsImports)
{
    const fs::path folder = fs::path(VELLANOR_BINARY_DIR) / "importer-deep";
    fs::create_directories(folder);
    const fs::path path = folder / "formulas.dae";
    std::ofstream(path, std::ios::binary) << DeepDocuments::chainedFormulas(COUNT);
    CurrentScene().clear();
    VellanorTesting::ToldRecord told;
    VellanorTesting::runOnSmallStack([&] {
        importFile(path);
        EXPECT_FALSE(dumpScene(CurrentScene()).empty());
        CurrentScene().clear();
    });
    EXPECT_TRUE(told.boxes().empty());
}

// The host program on the same documents with a 1 MiB stack: it ends with a status, not a signal.
class DeepHostProgramTest : public HostProgramTest {};

TEST_P(DeepHostProgramTest, ImportAndDumpEndWithAStatus)
{
    std::ofstream(folder / "deep.dae", std::ios::binary) << documentOf(GetParam());
    EXPECT_EQ(exitStatus(host("import deep.dae --dump deep.json", "ulimit -s 1024 && ")), 0)
        << readFile(folder / "host.log");
    EXPECT_TRUE(fs::exists(folder / "deep.json"));
}

INSTANTIATE_TEST_SUITE_P(Chains, DeepHostProgramTest, ::testing::Values("formulas", "nodes", "nesting"));

// A scene file's chain of nodes exported and imported again by the host program with a
// 1 MiB stack, which a walk with a call per level would overrun.
TEST_F(DeepHostProgramTest, ExportedChainImportsAgainOnASmallStack)
{
    constexpr int LEVELS = 1500;
    std::string nodes;
    for (int i = 0; i < LEVELS; ++i)
        nodes += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
    for (int i = 0; i < LEVELS; ++i)
        nodes += "]}";
    std::ofstream(folder / "chain.json", std::ios::binary)
        << R"({"format": "vellanor-host-scene", "version": 1, "nodes": [)" << nodes << "]}";
    ASSERT_EQ(host("export chain.json chain.dae --silent", "ulimit -s 1024 && "), 0) << readFile(folder / "host.log");
    ASSERT_EQ(host("import chain.dae --dump imported.json", "ulimit -s 1024 && "), 0)
        << readFile(folder / "host.log");
    const std::string dump = readFile(folder / "imported.json");
    std::size_t names = 0;
    for (std::size_t at = dump.find("\"name\": \"n"); at != std::string::npos; at = dump.find("\"name\": \"n", at + 1))
        ++names;
    EXPECT_EQ(names, std::size_t(LEVELS));
    EXPECT_NE(dump.find("\"name\": \"n" + std::to_string(LEVELS - 1) + "\""), std::string::npos);
}

}  // namespace
}  // namespace ImportTest
