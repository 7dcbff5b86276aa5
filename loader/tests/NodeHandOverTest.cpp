// A client that gives the loader a store of its own for the node trees reads the trees the
// loader made, not copies, and gets what a copying writer gets, while the loader's
// post-processing reads those nodes; the trees stay the store's through later loads of the
// same loader, which do not write them again.
#include "LoaderTestSupport.h"
#include "ObjectDump.h"

#include "loader/DocumentLoader.h"
#include "parser/collada14/Collada14ScopeMaps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

namespace {

using LoaderTest::RecordingWriter;

// Copies the trees it is handed, as a copying writer does, and notes which objects they were.
class NotingWriter : public RecordingWriter {
public:
    bool writeVisualScene(const Daskel::VisualScene* visualScene) override {
        written.push_back(visualScene);
        return RecordingWriter::writeVisualScene(visualScene);
    }
    bool writeLibraryNodes(const Daskel::LibraryNodes* libraryNodes) override {
        written.push_back(libraryNodes);
        return RecordingWriter::writeLibraryNodes(libraryNodes);
    }

    std::vector<const void*> written;
};

std::string dataPath(const char* name) {
    return std::string(VELLANOR_SOURCE_DIR) + "/loader/tests/data/" + name;
}

}  // namespace

TEST(NodeHandOver, StoredTreesAreTheClientsAndHoldWhatACopyHolds) {
    // Nodes with animated transformations, instance controllers, kinematics bound to nodes,
    // formulas and libraries of nodes: what post-processing writes into the nodes, and reads
    // of them after they were written.
    for (const char* name : {"every-library.dae", "every-library-15.dae", "kinematics-15.dae", "formulas-15.dae"}) {
        SCOPED_TRACE(name);
        Morrask::DocumentLoader copying(nullptr);
        RecordingWriter copied;
        ASSERT_TRUE(copying.loadDocument(dataPath(name), &copied));

        Daskel::NodeTrees trees;
        Morrask::DocumentLoader loader(nullptr, &trees);
        NotingWriter writer;
        ASSERT_TRUE(loader.loadDocument(dataPath(name), &writer));
        EXPECT_EQ(writer.events, copied.events);
        EXPECT_EQ(LoaderTest::dumpObjects(writer), LoaderTest::dumpObjects(copied));
        for (const void* tree : writer.written) {
            EXPECT_TRUE(trees.holds(tree));
        }
        EXPECT_TRUE(loader.pendingVisualScenes().empty());
        EXPECT_TRUE(loader.pendingLibraryNodes().empty());

        // As the importer goes on: the loader lets go of its SID tree and reads the document
        // again, once for skin data alone and once whole.
        loader.releaseSidTree();
        EXPECT_EQ(loader.getSidTreeRoot().getFirstChild(), nullptr);
        EXPECT_TRUE(loader.getIdSidNodes().empty());
        loader.setObjectKinds(Morrask::ObjectKinds::SKIN_CONTROLLER_DATA);
        RecordingWriter skins;
        ASSERT_TRUE(loader.loadDocument(dataPath(name), &skins));
        loader.setObjectKinds(Morrask::ObjectKinds::ALL);
        NotingWriter again;
        ASSERT_TRUE(loader.loadDocument(dataPath(name), &again));
        // The skin data as a loader whose writer copied reads it; then only the trees of the
        // last load are written, as many as a loader of its own writes, and they go to the
        // store too.
        copying.setObjectKinds(Morrask::ObjectKinds::SKIN_CONTROLLER_DATA);
        RecordingWriter copiedSkins;
        ASSERT_TRUE(copying.loadDocument(dataPath(name), &copiedSkins));
        EXPECT_EQ(skins.events, copiedSkins.events);
        for (const std::string kind : {"visual_scene", "library_nodes"}) {
            EXPECT_EQ(std::count(again.events.begin(), again.events.end(), kind),
                      std::count(copied.events.begin(), copied.events.end(), kind))
                << kind;
        }
        EXPECT_EQ(again.events.back(), "finish");
        for (const void* tree : again.written) {
            EXPECT_TRUE(trees.holds(tree));
            EXPECT_EQ(std::count(writer.written.begin(), writer.written.end(), tree), 0);
        }
    }
}

TEST(NodeHandOver, ALoadForNoNodeTreesOffersTheNodesExtrasAndKeepsNoTree) {
    initScopeMapTable14();  // the module does this at load
    // The extras of nodes two top nodes apart, one inside an instance: each offered with the
    // id of what holds it, as in a whole load, though each top node goes at its end.
    const std::string document = LoaderTest::document14(R"(
  <library_nodes><node id="kept"><extra><technique profile="P"><a/></technique></extra></node></library_nodes>
  <library_visual_scenes><visual_scene id="vs">
    <node id="a"><node id="a1"><extra><technique profile="P"><b/></technique></extra></node></node>
    <node id="b"><instance_node url="#kept"/><instance_controller url="#skin"><skeleton>#a</skeleton>
      <extra><technique profile="P"><c/></technique></extra></instance_controller></node>
    <node><extra><technique profile="P"><d/></technique></extra></node>
  </visual_scene></library_visual_scenes>)");
    auto offers = [&](Morrask::ObjectKindFlags kinds, Morrask::DocumentLoader& loader) {
        LoaderTest::RecordingExtraHandler handler("P");
        loader.registerExtraDataCallbackHandler(&handler);
        loader.setObjectKinds(kinds);
        RecordingWriter writer;
        EXPECT_TRUE(LoaderTest::loadText(loader, writer, document));
        std::vector<std::string> seen;
        for (const auto& offer : handler.offers) {
            seen.push_back(offer.profile + " " + offer.uniqueId.toAscii() + (offer.hasObject ? " object" : ""));
        }
        return std::make_pair(seen, handler.events);
    };
    Morrask::DocumentLoader whole(nullptr);
    const auto all = offers(Morrask::ObjectKinds::ALL, whole);
    ASSERT_EQ(all.first.size(), 4u);
    // With the effects, whose map holds technique: the extras of nodes are offered then.
    Morrask::DocumentLoader assetOnly(nullptr);
    EXPECT_EQ(offers(Morrask::ObjectKinds::GLOBAL_ASSET | Morrask::ObjectKinds::EFFECT, assetOnly), all);
    for (const auto& scene : assetOnly.pendingVisualScenes()) {
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->rootNodes.getCount(), 0u);
    }
    for (const auto& library : assetOnly.pendingLibraryNodes()) {
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(library->nodes.getCount(), 0u);
    }
    EXPECT_TRUE(assetOnly.instanceControllers().empty());
}

// Ids listed before the first look-up, past several blocks of the list: each id names the
// last node entered under it, and the list goes on after the table is made.
TEST(NodeHandOver, IdSidNodesAreTheLastEnteredThroughManyIds) {
    Morrask::DocumentLoader loader(nullptr);
    Morrask::SidTreeNode& root = loader.getSidTreeRoot();
    std::vector<Morrask::SidTreeNode*> nodes;
    for (int i = 0; i < 1500; ++i) {
        nodes.push_back(root.createChild(""));
        loader.enterIdSidNode("id" + std::to_string(i % 1000), nodes.back());
    }
    const auto& table = loader.getIdSidNodes();
    ASSERT_EQ(table.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(table.at("id" + std::to_string(i)), nodes[i < 500 ? i + 1000 : i]) << i;
    }
    loader.enterIdSidNode("id7", nodes[3]);
    EXPECT_EQ(loader.getIdSidNodes().at("id7"), nodes[3]);
}
