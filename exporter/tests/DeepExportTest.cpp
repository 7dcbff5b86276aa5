// Scenes nested deeper than a small stack holds, exported on a thread with one: chains of
// nodes, of materials and of maps. Every walk of the export keeps what is left in a list
// of its own; the document stays in proportion to the scene.
#include "exporter/COLLADAExporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/testing/SmallStack.h"
#include "base/IDList.h"
#include "base/StringUtils.h"
#include "exporter/ExportNodeTree.h"
#include "exporter/tests/ExportFixture.h"
#include "host/sdk/SceneFile.h"
#include "writer/StreamWriter.h"

namespace {

using ExportTest::readFile;
using ExportTest::writeFile;

// What a streaming look at a document finds, without building it: libxml2 and the
// loader both refuse elements nested this deep.
struct DocumentShape {
    std::size_t nodes = 0;          // <node start tags
    std::size_t deepest = 0;        // the deepest nesting of elements
    std::size_t longestLine = 0;    // in bytes, without the line feed
    bool balanced = false;          // every element closed, none closed twice
    std::string lastTag;            // the last tag's name, "/" before an end tag's
};

DocumentShape shapeOf(const std::filesystem::path& path)
{
    DocumentShape shape;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(std::size_t{1} << 20);
    enum class At { Text, TagStart, Tag } at = At::Text;
    bool endTag = false, declaration = false, naming = false;
    char previous = 0;
    std::string name;
    std::size_t depth = 0, line = 0;
    bool underflow = false;
    while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0) {
        const char* p = block.data();
        const char* end = p + in.gcount();
        // Line lengths first, over the whole block.
        for (const char* q = p; q < end;) {
            const char* feed = static_cast<const char*>(std::memchr(q, '\n', std::size_t(end - q)));
            if (!feed) {
                line += std::size_t(end - q);
                break;
            }
            shape.longestLine = std::max(shape.longestLine, line + std::size_t(feed - q));
            line = 0;
            q = feed + 1;
        }
        while (p < end) {
            if (at == At::Text) {
                const char* open = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)));
                if (!open)
                    break;
                p = open + 1;
                at = At::TagStart;
                continue;
            }
            const char c = *p++;
            if (at == At::TagStart) {
                endTag = c == '/';
                declaration = c == '?';
                naming = true;
                name = endTag ? "/" : std::string(1, c);
                at = At::Tag;
                previous = c;
                continue;
            }
            if (c == '>') {
                if (declaration) {
                } else if (endTag) {
                    underflow = underflow || depth == 0;
                    if (depth > 0)
                        --depth;
                } else if (previous != '/') {
                    shape.deepest = std::max(shape.deepest, ++depth);
                } else {
                    shape.deepest = std::max(shape.deepest, depth + 1);
                }
                if (!declaration)
                    shape.lastTag = name;
                if (name == "node")
                    ++shape.nodes;
                at = At::Text;
                continue;
            }
            if (naming && (c == ' ' || c == '/'))
                naming = false;
            if (naming)
                name += c;
            previous = c;
        }
    }
    shape.longestLine = std::max(shape.longestLine, line);
    shape.balanced = !underflow && depth == 0 && at == At::Text;
    return shape;
}

class DeepExport : public ExportTest::ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        initWriter();
        scene().pluginConfigDir = wide("plugcfg\\");
        writeFile(mSandbox / "plugcfg/Vellanor.ini", "[Vellanor]\r\n");
    }

    // Exports silently on a small stack; the export's result.
    int exportOnSmallStack(std::size_t stackBytes = VellanorTesting::SMALL_STACK_BYTES)
    {
        int result = 0;
        VellanorTesting::runOnSmallStack(
            [&] { result = mExporter.DoExport(wide("out\\deep.dae").c_str(), nullptr, core(), TRUE, 0); }, stackBytes);
        EXPECT_TRUE(told().empty());
        for (const LogSys::Entry& entry : core()->Log()->Entries())
            EXPECT_NE(entry.type, SYSLOG_ERROR) << std::string(entry.text.begin(), entry.text.end());
        return result;
    }

    Tavrin::COLLADAExporter mExporter;
};

// The stand-in host works out a node's world transform from the whole chain above it
// (the host keeps it), so a document of this chain is written on a stack four times too
// small for a walk with a call per level, and the deeper chain goes through the walks that
// need no transform.
TEST_F(DeepExport, ChainIsWrittenWholeAndInProportionOnASmallStack)
{
    constexpr std::size_t LEVELS = 1000;
    INode* parent = nullptr;
    for (std::size_t i = 0; i < LEVELS; ++i)
        parent = scene().createNode(u"n" + std::u16string(1, char16_t(u'a' + i % 26)), parent);

    ASSERT_EQ(exportOnSmallStack(std::size_t{256} << 10), 1);
    const std::filesystem::path document = mSandbox / "out/deep.dae";
    const DocumentShape shape = shapeOf(document);
    EXPECT_TRUE(shape.balanced);
    EXPECT_EQ(shape.lastTag, "/COLLADA");
    // Every level, and the node of the ambient light.
    EXPECT_EQ(shape.nodes, LEVELS + 1);
    // COLLADA, library_visual_scenes, visual_scene, the chain, extra, technique, a parameter.
    EXPECT_EQ(shape.deepest, LEVELS + 6);
    // Indentation stops growing: no line holds more than the deepest indentation and a tag,
    // so the document grows with the scene, not with the square of its depth.
    EXPECT_LE(shape.longestLine, 2 * Wendric::StreamWriter::INDENTED_DEPTH + 100);
    EXPECT_LT(std::filesystem::file_size(document), LEVELS * 5000);
    // No part file is left beside the document.
    for (const auto& entry : std::filesystem::directory_iterator(mSandbox / "out"))
        EXPECT_EQ(entry.path().filename(), "deep.dae");
}

TEST_F(DeepExport, NodeTreeOfAHundredThousandLevelsIsBuiltWalkedAndDeletedOnASmallStack)
{
    constexpr int LEVELS = 100000;
    std::vector<INode*> chain;
    INode* parent = nullptr;
    for (int i = 0; i < LEVELS; ++i) {
        const std::string name = "n" + std::to_string(i);
        chain.push_back(parent = scene().createNode(std::u16string(name.begin(), name.end()), parent));
    }
    Orvane::IDList xrefIds(&Orvane::StringUtils::checkID);
    VellanorTesting::runOnSmallStack([&] {
        auto tree = std::make_unique<Tavrin::ExportNodeTree>(scene().root(), Orvane::URI(), nullptr, &xrefIds);
        ASSERT_TRUE(tree->build(false));
        EXPECT_EQ(tree->findExportNode(chain.front())->getId(), "n0");
        EXPECT_EQ(tree->findExportNode(chain.back())->getId(), "n" + std::to_string(LEVELS - 1));
        EXPECT_EQ(tree->findExportNode(chain.back())->getParent(), tree->findExportNode(chain[LEVELS - 2]));
        std::size_t links = 0, exported = 0;
        Tavrin::walkDepthFirst(*tree->getRoot(), [&](const Tavrin::ExportNode& node) {
            exported += node.isExported() ? 1 : 0;
            links += node.getChildren().size();
            return true;
        });
        EXPECT_EQ(links, std::size_t(LEVELS));
        EXPECT_EQ(exported, std::size_t(LEVELS + 1));
        tree.reset();
    });
}

// Materials held by materials and maps held by maps, each chain 20,000 long, on one node.
TEST_F(DeepExport, ChainsOfMaterialsAndMapsAreWrittenOnASmallStack)
{
    constexpr int COUNT = 20000;
    std::string textures, materials;
    for (int i = 0; i < COUNT; ++i) {
        const std::string id = std::to_string(i), next = std::to_string(i + 1);
        textures += std::string(i ? "," : "") + R"({"id": "t)" + id + R"(", "type": "mix")" +
                    (i + 1 < COUNT ? R"(, "maps": ["t)" + next + R"("])" : "") + "}";
        // A multi-material chain ending in a generic material that holds a chain of its own.
        if (i + 1 < COUNT)
            materials += R"({"id": "multi)" + id + R"(", "type": "multi", "subMaterials": [{"material": "multi)" +
                         next + R"("}]},)";
        materials += R"({"id": "generic)" + id + R"(", "name": "generic)" + id + R"(", "type": "generic", "class": [305419896, 1])" +
                     (i + 1 < COUNT ? R"(, "subMaterials": ["generic)" + next + R"("])" : "") + "},";
    }
    materials += R"({"id": "multi)" + std::to_string(COUNT - 1) +
                 R"(", "type": "multi", "subMaterials": [{"material": "generic0"}]},)";
    materials += R"({"id": "mapped", "name": "mapped", "type": "standard", "maps": {"diffuse": {"map": "t0"}}})";
    const std::string text = R"({"format": "vellanor-host-scene", "version": 1, "textures": [)" + textures +
                             R"(], "materials": [)" + materials +
                             R"(], "objects": [{"id": "box", "type": "primitive", "class": "box"}], "nodes": [)"
                             R"({"name": "multi", "object": "box", "material": "multi0"},)"
                             R"({"name": "mapped", "object": "box", "material": "mapped"}]})";
    VellanorTesting::runOnSmallStack([&] { loadSceneText(text, "chains.json", scene()); });

    ASSERT_EQ(exportOnSmallStack(), 1);
    const std::string document = readFile(mSandbox / "out/deep.dae");
    // The multi-material chain ends in one effect for the generic material, which merges its
    // own chain; the standard material gets one of its own.
    EXPECT_EQ(document.find("<effect id="), document.find("<effect id=\"generic0\""));
    const std::size_t mapped = document.find("<effect id=\"mapped\"");
    EXPECT_NE(mapped, std::string::npos);
    EXPECT_EQ(document.find("<effect id=", mapped + 1), std::string::npos);
    std::string output;
    EXPECT_TRUE(ExportTest::validatesAgainstSchema(mSandbox / "out/deep.dae", output)) << output;
}

}  // namespace
