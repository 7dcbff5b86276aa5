// Documents shaped to fill the host's memory: instances of instances, and hierarchies
// as deep as an export writes them. Each import ends, within its bounds, and tells what
// it left out.
#include "importer/tests/ImportBoundsSupport.h"

#include "importer/ColladaImporter.h"
#include "importer/SceneGraphCreator.h"

#include "base/testing/SmallStack.h"
#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Node.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace ImportTest {
namespace {

// Runs out of memory, as the host does, past twice the node bound: an import that made
// more would have taken the machine's memory.
class ExhaustibleImpInterface : public StandIn::SceneImpInterface {
public:
    ImpNode* CreateNode() override
    {
        if (nodeCount() >= 2 * Tavrin::SceneGraphCreator::MAX_CREATED_NODES)
            throw std::bad_alloc();
        return SceneImpInterface::CreateNode();
    }
};

// Host nodes of the subtree, the node included.
uint64_t subtreeSize(INode* top)
{
    uint64_t count = 0;
    std::vector<INode*> pending{top};
    while (!pending.empty()) {
        INode* node = pending.back();
        pending.pop_back();
        ++count;
        for (int i = 0; i < node->NumberOfChildren(); ++i)
            pending.push_back(node->GetChildNode(i));
    }
    return count;
}

// Each node of the subtree (the node included), by name, with the sizes of the subtrees
// under the nodes of that name.
void subtreeSizesByName(INode* top, std::map<std::u16string, std::vector<uint64_t>>& sizes)
{
    std::vector<INode*> pending{top};
    while (!pending.empty()) {
        INode* node = pending.back();
        pending.pop_back();
        sizes[node->GetName()].push_back(subtreeSize(node));
        for (int i = 0; i < node->NumberOfChildren(); ++i)
            pending.push_back(node->GetChildNode(i));
    }
}

// 3 KB whose nodes each instantiate the node below them twice, 30 levels deep: 2^30
// host nodes. Instances are taken whole while they fit the bound, and the built part stays.
TEST(ImportBounds, InstancesOfInstancesStopAtTheNodeBound)
{
    const fs::path document = fs::path(VELLANOR_SOURCE_DIR) / "importer/tests/data/instancing-30-levels.dae";
    CurrentScene().clear();
    GetCOREInterface()->Log()->Clear();
    ExhaustibleImpInterface importInterface;
    VellanorTesting::runOnSmallStack([&] {
        Tavrin::ColladaImporter importer;
        const std::string name = document.string();
        const std::u16string wide(name.begin(), name.end());
        EXPECT_EQ(importer.DoImport(wide.c_str(), &importInterface, GetCOREInterface(), 1), 1);
    });
    std::vector<std::u16string> log;
    for (const auto& entry : GetCOREInterface()->Log()->Entries())
        log.push_back(entry.text);
    EXPECT_EQ(log, std::vector<std::u16string>{
                       u"An import creates at most 50000 nodes: 15 instances of nodes were left out."});

    INode* root = CurrentScene().root();
    ASSERT_EQ(root->NumberOfChildren(), 1);
    const uint64_t created = subtreeSize(root->GetChildNode(0));
    EXPECT_EQ(created, importInterface.nodeCount());
    EXPECT_LE(created, Tavrin::SceneGraphCreator::MAX_CREATED_NODES);
    // top, l0 ... l14, then one l15 whole (2^15 - 1 nodes); the second instance of each
    // of l14 ... l0 would pass the bound.
    std::map<std::u16string, std::vector<uint64_t>> sizes;
    subtreeSizesByName(root->GetChildNode(0), sizes);
    EXPECT_EQ(created, uint64_t(1 + 15 + 32767));
    // Never a subtree cut partway: every instance of a node has the first one's nodes.
    for (const auto& [name, all] : sizes)
        for (uint64_t size : all)
            EXPECT_EQ(size, all.front()) << std::string(name.begin(), name.end());
    EXPECT_EQ(sizes[u"l15"], std::vector<uint64_t>{32767});
    EXPECT_EQ(sizes[u"l16"], std::vector<uint64_t>(2, 16383));
    EXPECT_EQ(sizes[u"l29"].size(), uint64_t(1) << 14);
    CurrentScene().clear();
    GetCOREInterface()->Log()->Clear();
}

// Large trees of child nodes, as a scene of many parts is written: each instance of one,
// and each top node, comes in whole or not at all.
TEST(ImportBounds, TreesThatPassTheNodeBoundAreLeftOutWhole)
{
    const fs::path folder = freshFolder("large-trees");
    // 20,001 host nodes each: two fit the bound, the third does not.
    auto tree = [](const std::string& id) {
        std::string text = "<node id=\"" + id + "\" name=\"" + id + "\">";
        for (int i = 0; i < 20000; ++i)
            text += "<node name=\"" + id + "-" + std::to_string(i) + "\"/>";
        return text + "</node>";
    };
    const std::string head = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><created>2024-03-01T10:00:00Z</created><modified>2024-03-01T10:00:00Z</modified><up_axis>Z_UP</up_axis></asset>
)";
    const std::string tail = "<scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>\n";
    struct Case {
        const char* what;
        std::string document;
    };
    const Case cases[] = {
        {"instances", head + "<library_nodes>" + tree("a") + tree("b") + tree("c") +
                          "</library_nodes><library_visual_scenes><visual_scene id=\"s\"><node name=\"parts\">"
                          "<instance_node url=\"#a\"/><instance_node url=\"#b\"/><instance_node url=\"#c\"/>"
                          "</node></visual_scene></library_visual_scenes>" + tail},
        {"top nodes", head + "<library_visual_scenes><visual_scene id=\"s\">" + tree("a") + tree("b") + tree("c") +
                          "</visual_scene></library_visual_scenes>" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder / "parts.dae", std::ios::binary) << c.document;
        ExhaustibleImpInterface importInterface;
        const Outcome outcome = importFile((folder / "parts.dae").string(), importInterface, false);
        EXPECT_EQ(outcome.result, 1);
        EXPECT_EQ(outcome.log, std::vector<std::u16string>{
                                   u"An import creates at most 50000 nodes: 1 instance of a node was left out."});
        EXPECT_EQ(outcome.names.count(u"b-19999"), 1u);
        EXPECT_EQ(outcome.names.count(u"c"), 0u);
        EXPECT_EQ(outcome.names.count(u"c-0"), 0u);
    }
}

// A chain of nodes as deep as a scene may nest is written by the export and read back
// whole, on a small stack.
class DeepChainRoundTrip : public HostProgramTest {};

TEST_P(DeepChainRoundTrip, ExportsAndImportsBackWhole)
{
    const int levels = std::stoi(GetParam());
    nlohmann::json node = {{"name", "n" + std::to_string(levels - 1)}, {"object", "box"}};
    for (int i = levels - 2; i >= 0; --i)
        node = {{"name", "n" + std::to_string(i)}, {"object", "box"}, {"children", {node}}};
    const nlohmann::json scene = {
        {"format", "vellanor-host-scene"},
        {"version", 1},
        {"objects",
         {{{"id", "box"}, {"type", "primitive"}, {"class", "box"},
           {"parameters", {{"length", 1}, {"width", 1}, {"height", 1}}}}}},
        {"nodes", {node}}};
    std::ofstream(folder / "chain.json") << scene.dump();
    ASSERT_EQ(host("export chain.json chain.dae --silent"), 0) << readFile(folder / "host.log");
    ASSERT_EQ(host("import chain.dae --dump imported.json", "ulimit -s 1024 && "), 0)
        << readFile(folder / "host.log");
    nlohmann::json imported = nlohmann::json::parse(readFile(folder / "imported.json"));
    ASSERT_EQ(imported["nodes"].size(), 1u);
    const nlohmann::json* at = &imported["nodes"][0];
    int depth = 1;
    while (!(*at)["children"].empty()) {
        ASSERT_EQ((*at)["children"].size(), 1u);
        at = &(*at)["children"][0];
        ++depth;
    }
    EXPECT_EQ(depth, levels);
    EXPECT_EQ((*at)["name"], "n" + std::to_string(levels - 1));
}

// 300 levels passed libxml2's own limit of 256; 1000 is as deep as a scene file nests.
INSTANTIATE_TEST_SUITE_P(Levels, DeepChainRoundTrip, ::testing::Values("300", "1000"));

// A rig's chain of 300 joints, as rigging tools write it.
class DeepJointChain : public HostProgramTest {};

TEST_F(DeepJointChain, ImportsWhole)
{
    const nlohmann::json imported = importIntoEmptyScene(
        "'" + (fs::path(VELLANOR_SOURCE_DIR) / "importer/tests/data/joint-chain-300-levels.dae").string() + "'");
    // Below the node that turns the document's Y axis up.
    ASSERT_EQ(imported["nodes"].size(), 1u);
    const nlohmann::json* at = &imported["nodes"][0];
    int depth = 0;
    while (!(*at)["children"].empty()) {
        at = &(*at)["children"][0];
        ++depth;
    }
    EXPECT_EQ(depth, 300);
    EXPECT_EQ((*at)["name"], "rope_299");
}

}  // namespace
}  // namespace ImportTest
