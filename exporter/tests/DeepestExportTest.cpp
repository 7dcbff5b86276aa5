// The deepest scene a scene file holds, a chain of a hundred thousand helpers, exported on a
// thread with a small stack: the document is written whole, and in time that grows with it.
#include "exporter/COLLADAExporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/testing/SmallStack.h"
#include "exporter/tests/ExportFixture.h"
#include "host/sdk/ClassIds.h"
#include "host/sdk/Objects.h"
#include "writer/StreamWriter.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers slow every step some twentyfold: the same walks, a tenth as deep.
constexpr int LEVELS = 10000;
#else
constexpr int LEVELS = 100000;
#endif

// What the document holds, counted as it is read in blocks: it is far too large, and too
// deep, to be parsed.
struct Counts {
    std::size_t nodeStarts = 0;
    std::size_t nodeEnds = 0;
    std::set<std::string> ids;
    // The name of the last node opened, the deepest.
    std::string lastName;
    std::size_t longestLine = 0;
    std::string tail;
};

Counts countsOf(const std::filesystem::path& path)
{
    Counts counts;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(std::size_t{1} << 20);
    // The end of the previous block, so a tag across the boundary is seen whole, once: a
    // match counts where it ends in the new bytes.
    std::string carried;
    std::size_t line = 0;
    while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0) {
        const std::string text = carried + std::string(block.data(), std::size_t(in.gcount()));
        const std::size_t fresh = carried.size();
        for (std::size_t at = fresh; at < text.size(); ++at) {
            if (text[at] == '\n') {
                counts.longestLine = std::max(counts.longestLine, line);
                line = 0;
            } else {
                ++line;
            }
        }
        auto each = [&](const std::string& what, auto seen) {
            for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
                if (at + what.size() > fresh)
                    seen(at + what.size());
        };
        each("</node>", [&](std::size_t) { ++counts.nodeEnds; });
        each("<node ", [&](std::size_t) { ++counts.nodeStarts; });
        // Ids and names are read once their tag has ended, in these bytes or the next.
        const std::string id = "<node id=\"";
        for (std::size_t at = text.find(id); at != std::string::npos; at = text.find(id, at + 1)) {
            const std::size_t tagEnd = text.find('>', at);
            if (tagEnd == std::string::npos)
                break;
            if (tagEnd < fresh)
                continue;
            const std::string tag = text.substr(at, tagEnd - at);
            counts.ids.insert(tag.substr(id.size(), tag.find('"', id.size()) - id.size()));
            const std::size_t name = tag.find("name=\"");
            counts.lastName = name == std::string::npos ? "" : tag.substr(name + 6, tag.find('"', name + 6) - name - 6);
        }
        carried = text.substr(text.size() - std::min(text.size(), std::size_t(512)));
        counts.tail = carried;
    }
    counts.longestLine = std::max(counts.longestLine, line);
    return counts;
}

class DeepestExport : public ExportTest::ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        initWriter();
        ExportTest::writeFile(mSandbox / "plugcfg/Vellanor.ini", "[Vellanor]\r\n");
    }

    void TearDown() override
    {
        // The document is hundreds of megabytes: it goes with the test.
        std::filesystem::remove_all(mSandbox / "out");
        ExportFixture::TearDown();
    }

    Tavrin::COLLADAExporter mExporter;
};

// One helper per level, their names repeating every 26 levels as copies of a few do.
TEST_F(DeepestExport, AHundredThousandLevelsAreWrittenWholeOnASmallStack)
{
    INode* parent = nullptr;
    for (int i = 0; i < LEVELS; ++i) {
        parent = scene().createNode(u"Dummy" + std::u16string(1, char16_t(u'a' + i % 26)), parent);
        parent->SetObjectRef(scene().create<HelperObject>(DUMMY_CLASS_ID));
    }

    int result = 0;
    VellanorTesting::runOnSmallStack(
        [&] { result = mExporter.DoExport(wide("out\\deepest.dae").c_str(), nullptr, core(), TRUE, 0); }, std::size_t{256} << 10);
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(told().empty());
    for (const LogSys::Entry& entry : core()->Log()->Entries())
        EXPECT_NE(entry.type, SYSLOG_ERROR) << std::string(entry.text.begin(), entry.text.end());

    const std::filesystem::path document = mSandbox / "out/deepest.dae";
    const Counts counts = countsOf(document);
    // Every level, and the node of the ambient light, each closed.
    EXPECT_EQ(counts.nodeStarts, std::size_t(LEVELS) + 1);
    EXPECT_EQ(counts.nodeEnds, std::size_t(LEVELS) + 1);
    const std::string ending = "\n</COLLADA>";
    ASSERT_GE(counts.tail.size(), ending.size());
    EXPECT_EQ(counts.tail.substr(counts.tail.size() - ending.size()), ending);
    // The document grows with the depth, not with its square.
    EXPECT_LE(counts.longestLine, 2 * Wendric::StreamWriter::INDENTED_DEPTH + 100);
    EXPECT_LT(std::filesystem::file_size(document), std::uintmax_t(LEVELS) * 5000);
    // Each level's id its own, though the names repeat; the deepest last.
    EXPECT_EQ(counts.ids.size(), std::size_t(LEVELS));
    EXPECT_EQ(counts.lastName, "Dummy" + std::string(1, char('a' + (LEVELS - 1) % 26)));
    for (const auto& entry : std::filesystem::directory_iterator(mSandbox / "out"))
        EXPECT_EQ(entry.path().filename(), "deepest.dae");
}

}  // namespace
