// Every example scene, exported by the module's exporter, loads with no error, and
// the loaded node tree holds the scene's visible nodes with their placement.
#include "LoaderTestSupport.h"

#include "base/StringUtils.h"
#include "exporter/COLLADAExporter.h"
#include "exporter/tests/ExportFixture.h"
#include "host/sdk/Node.h"
#include "host/sdk/SceneFile.h"

#include <gtest/gtest.h>

#include <cmath>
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
}

}  // namespace
