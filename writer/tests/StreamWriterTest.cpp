/*
 * Pins down the exact text StreamWriter produces: layout, escaping, number formatting,
 * indentation, closing by handle, and its behavior when a file cannot be opened or written. Most
 * tests pass a lambda to written, which hands it a writer and returns the resulting text, and then
 * compare that with a literal. Tests about the file itself build a writer on a path, and let it go
 * out of scope before reading the file, because its destruction closes open elements and completes
 * the output. Expected strings are therefore full documents even where the lambda leaves elements
 * open.
 */
#include "writer/StreamWriter.h"
#ifndef _WIN32
#include "writer/tests/FullDisk.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "base/URI.h"
#ifndef _WIN32
#include "host/win/FileSystemMap.h"
#endif
#include "writer/Pelto.h"
#include "writer/tests/WriterTestSupport.h"

namespace {

using Wendric::OpenElementHandle;
using Wendric::StreamWriter;
using WriterTest::written;

class StreamWriterTest : public WriterTest::WriterFixture {};

const std::string DECLARATION = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
// Stops before the end of the start tag, so a test can add the short ending for an empty root or a
// plain bracket for one with children. The line break comes first because each start tag brings
// its own; the file has none at its end.
const std::string ROOT_START = "\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\"";

// A start tag stays unfinished until contents arrive or the element is closed. Here nothing
// arrives, so the root ends up as a single tag although the lambda never closes it.
TEST_F(StreamWriterTest, StartedDocumentLeavesDeclarationAndClosedRoot) {
    const std::string text = written([](StreamWriter& w) { w.startDocument(); });
    EXPECT_EQ(text, DECLARATION + ROOT_START + "/>");
}

TEST_F(StreamWriterTest, NothingWrittenLeavesAnEmptyFile) {
    EXPECT_EQ(written([](StreamWriter&) {}), "");
}

TEST_F(StreamWriterTest, LayoutOfElementsTextAndChildren) {
    const std::string a = "a", b = "b", c = "c", d = "d";
    const std::string text = written([&](StreamWriter& w) {
        w.startDocument();
        // Indentation is two blanks per level with the root at level 0, so this element gets 2 and
        // its children 4.
        w.openElement(a);  // children: closed on a line of its own
        w.openElement(b);  // empty: one tag
        w.closeElement();
        w.openElement(b);  // attributes only
        w.appendAttribute(Wendric::Pelto::PEL_ATTRIBUTE_ID, std::string("x"));
        w.appendAttribute(Wendric::Pelto::PEL_ATTRIBUTE_COUNT, uint32_t{4294967295u});
        // The lowest int32_t is written as a difference because 2147483648 does not fit an int.
        w.appendAttribute(Wendric::Pelto::PEL_ATTRIBUTE_OFFSET, int32_t{-2147483647 - 1});
        w.appendAttribute(Wendric::Pelto::PEL_ATTRIBUTE_METER, 0.0254);
        w.appendAttribute(Wendric::Pelto::PEL_ATTRIBUTE_NAME, std::string());  // empty: not written
        w.closeElement();
        w.appendTextElement(c, "");  // empty text still counts as contents
        w.openElement(d);            // text then a child: closed right after the child
        w.appendText("t");
        w.openElement(b);
        w.closeElement();
        w.closeElement();
        w.openElement(d);
        w.openElement(c);
        // Three elements are left open along with the outer one and the root. Their end tags in
        // the expected text come from the writer's own cleanup, innermost first.
        w.openElement(b);  // depth 3
    });
    EXPECT_EQ(text, DECLARATION + ROOT_START +
                        ">\n  <a>\n    <b/>\n    <b id=\"x\" count=\"4294967295\" offset=\"-2147483648\" "
                        "meter=\"0.0254\"/>\n    <c></c>\n    <d>t\n      <b/></d>\n    <d>\n      <c>\n"
                        "        <b/>\n      </c>\n    </d>\n  </a>\n</COLLADA>");
}

TEST_F(StreamWriterTest, EscapingRules) {
    const std::string e = "e";
    Orvane::URI uri("a&b.png");
    const std::string text = written([&](StreamWriter& w) {
        // No document is started here, so the expected text has neither declaration nor root, and
        // the first element stands at level 0.
        w.appendTextElement(e, "R&D <x>");
        w.openElement(e);
        w.appendURIAttribute(Wendric::Pelto::PEL_ATTRIBUTE_URL, uri);
        // Attribute text is escaped as XML requires; repaired ids hold no markup and are unchanged.
        w.appendAttribute(Wendric::Pelto::PEL_ATTRIBUTE_SID, std::string("a\"b&c<d>e'f"));
        w.appendAttribute(Wendric::Pelto::PEL_ATTRIBUTE_ID, std::string("geom-Box_01"));
        // Text followed by a value: the value is set off by one blank, as if the text had been a
        // value too. Both are escaped.
        w.appendText("x&y");
        w.appendValues(std::string("m&n"));
        w.closeElement();
    });
    EXPECT_EQ(text,
              "\n<e>R&amp;D &lt;x&gt;</e>\n<e url=\"a&amp;b.png\" sid=\"a&quot;b&amp;c&lt;d&gt;e&apos;f\" "
              "id=\"geom-Box_01\">x&amp;y m&amp;n</e>");
}

TEST_F(StreamWriterTest, URIAttributeIsAlwaysWritten) {
    const std::string e = "e";
    const std::string text = written([&](StreamWriter& w) {
        w.openElement(e);
        // An empty URI still gives an attribute, unlike an empty string passed to appendAttribute,
        // which is dropped.
        w.appendURIAttribute(Wendric::Pelto::PEL_ATTRIBUTE_SOURCE, Orvane::URI());
        w.closeElement();
    });
    EXPECT_EQ(text, "\n<e source=\"\"/>");
}

TEST_F(StreamWriterTest, ValueSeparatorsAndZeroRule) {
    const std::string v = "v";
    const std::vector<uint32_t> list1{1, 2}, list2{3, 4};
    const std::string text = written([&](StreamWriter& w) {
        w.openElement(v);
        // Numbers closer to zero than the epsilon of their own type come out as a plain 0, and
        // negative zero loses its sign. The float 1e-8 falls under the float bound of about
        // 1.19e-7, whereas the double 3e-16 lies above the double bound and is kept.
        w.appendValues(1e-17);
        w.appendValues(-0.0);
        w.appendValues(1e-8f);
        w.appendValues(3e-16);
        w.appendValues(2.220446049250313e-16);  // the bound itself is not zero
        w.appendValues(-1.1920928955078125e-07f);
        w.appendValues(true);
        w.appendValues(false);
        // NaN must get past the zero rule, which it does not satisfy because comparisons with NaN
        // are false.
        w.appendValues(std::numeric_limits<double>::quiet_NaN());
        w.appendValues(int32_t{-7});
        w.appendValues(uint32_t{7});
        // Calls with several numbers give the same text as one call per number: one blank between
        // values, none before the first or after the last.
        w.appendValues(1.0, 2.0);
        w.appendValues(1.0, 2.0, 3.0);
        w.appendValues(0.0, 0.0, 1.0, 90.0);
        w.appendValues(0.5f, 0.25f, 1.0f, 2.0f);
        w.closeElement();
        w.openElement(v);
        // Spans put a blank after every number, the last included. The first call gives "1 2 " and
        // the second adds its separator before "3 4 ", hence two blanks in the middle and one
        // before the end tag.
        w.appendValues(std::span<const uint32_t>(list1));
        w.appendValues(std::span<const uint32_t>(list2));
        w.closeElement();
        w.openElement(v);
        // C++ prefers converting a character pointer to bool over building a std::string, so
        // without an overload for literals this would print 1.
        w.appendValues("text");  // a literal is text, not a boolean
        w.closeElement();
    });
    EXPECT_EQ(text,
              "\n<v>0 0 0 3e-16 2.22045e-16 -1.19209e-7 1 0 NaN -7 7 1 2 1 2 3 0 0 1 90 0.5 0.25 1 2</v>"
              "\n<v>1 2  3 4 </v>\n<v>text</v>");
}

TEST_F(StreamWriterTest, MatrixIsWrittenRowByRow) {
    const std::string m = "matrix";
    // Sixteen different numbers, so a transposed or swapped order shows up at once.
    const Wendric::Matrix4 matrix = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const std::string text = written([&](StreamWriter& w) {
        w.openElement(m);
        w.appendValues(matrix);
        w.closeElement();
    });
    EXPECT_EQ(text, "\n<matrix>1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16</matrix>");
}

TEST_F(StreamWriterTest, IndentationIsCopiedInChunks) {
    EXPECT_EQ(StreamWriter::INDENT_CHUNK.size(), 1000u);
    EXPECT_EQ(StreamWriter::INDENT_CHUNK.find_first_not_of(' '), std::string::npos);
    const std::string text = written([](StreamWriter& w) {
        // With chunks of 1000 this takes two full ones and a rest of 468. The next calls cover no
        // blanks and exactly one chunk, for 3468 in total.
        w.appendIndent(2468);
        w.appendIndent(0);
        w.appendIndent(1000);
    });
    EXPECT_EQ(text, std::string(3468, ' '));
}

// Indentation follows the depth down to INDENTED_DEPTH and stays there below it, start
// and end tags alike, so a deep chain costs a bounded number of blanks per line.
TEST_F(StreamWriterTest, IndentationStopsGrowingPastTheIndentedDepth) {
    const std::string e = "e";
    constexpr size_t DEPTH = 5000;
    const std::string text = written([&](StreamWriter& w) {
        for (size_t i = 0; i < DEPTH; ++i) w.openElement(e);
        w.appendText("t");
        w.endDocument();
    });
    std::vector<std::string> lines;
    // Starts at 1 to pass the leading line break. The last line has no break after it, so its end
    // is set to the text size, and the next start then lies beyond the size and stops the loop.
    for (size_t start = 1, end; start <= text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(text[0], '\n');
    ASSERT_EQ(lines.size(), 2 * DEPTH - 1);  // the innermost element stands on one line
    // The index of the first character that is not a blank equals the number of blanks in front of
    // the tag.
    const auto blanks = [&](size_t line) { return lines[line].find_first_not_of(' '); };
    const size_t deepest = std::min<size_t>(DEPTH - 1, StreamWriter::INDENTED_DEPTH);
    // Probes both ends of the chain and the levels on either side of the limit: depth 199 gives
    // 398 blanks, while 200, 201 and 4999 all give 400.
    for (const size_t depth : {size_t{0}, size_t{1}, size_t{199}, size_t{200}, size_t{201}, DEPTH - 2, DEPTH - 1}) {
        SCOPED_TRACE(depth);
        const size_t expected = 2 * std::min<size_t>(depth, StreamWriter::INDENTED_DEPTH);
        EXPECT_EQ(blanks(depth), expected);  // start tag
        if (depth + 1 < DEPTH) {
            // End tags mirror the start tags from the bottom up: depth 0 closes on the last line,
            // depth 1 on the one before. The innermost element is left out because it has no end
            // line of its own.
            EXPECT_EQ(blanks(lines.size() - 1 - depth), expected);  // end tag
        }
    }
    EXPECT_EQ(lines[DEPTH - 1], std::string(2 * deepest, ' ') + "<e>t</e>");
    // The depths probed above are chosen around 200, so a changed limit must fail here and prompt
    // new ones.
    EXPECT_EQ(StreamWriter::INDENTED_DEPTH, 200u);
    // Every line holds at most its tag and the deepest indentation.
    EXPECT_LE(text.size(), lines.size() * (2 * StreamWriter::INDENTED_DEPTH + 10));
}

TEST_F(StreamWriterTest, CloseElementsStopsAtTheHandle) {
    const std::string a = "a", b = "b", c = "c", d = "d";
    const std::string text = written([&](StreamWriter& w) {
        const OpenElementHandle ha = w.openElement(a);
        const OpenElementHandle hb = w.openElement(b);
        w.openElement(c);
        w.appendText("t");
        w.openElement(d);
        w.closeElements(hb);  // the third-innermost: closes d, c and b
        // A handle already closed must not touch what is still open; otherwise this call would end
        // the outer element, and the next one would land at level 0 instead of inside it.
        w.closeElements(hb);  // closed already: nothing
        w.openElement(d);
        w.closeElements(ha);
        // Now nothing is open at all, and the call still adds no text.
        w.closeElements(ha);
    });
    EXPECT_EQ(text, "\n<a>\n  <b>\n    <c>t\n      <d/></c>\n  </b>\n  <d/>\n</a>");
}

TEST_F(StreamWriterTest, ElementIdsRiseWithEveryOpenedElement) {
    const std::string a = "a";
    std::vector<uint32_t> ids;
    written([&](StreamWriter& w) {
        w.startDocument();
        // The root has taken id 0, so the first element here gets 1. Ids are not reused after a
        // close or after endDocument, so the id of a closed element cannot turn up again on a
        // later one.
        ids.push_back(w.openElement(a).id);
        w.closeElement();
        ids.push_back(w.openElement(a).id);
        ids.push_back(w.openElement(a).id);
        w.endDocument();
        ids.push_back(w.openElement(a).id);
    });
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST_F(StreamWriterTest, EndDocumentClosesEverythingOnce) {
    const std::string text = written([](StreamWriter& w) {
        w.startDocument();
        w.openElement(Wendric::Pelto::PEL_ELEMENT_ASSET);
        w.endDocument();
        w.endDocument();
        // Level 0 means nothing is open any more, so the writer's destruction adds no second end
        // tag either.
        EXPECT_EQ(w.level(), 0u);
    });
    EXPECT_EQ(text, DECLARATION + ROOT_START + ">\n  <asset/>\n</COLLADA>");
}

TEST_F(StreamWriterTest, UnopenableFileRaisesTheWriterException) {
    Wendric::initWriterConstants();
    // The parent folder does not exist, and opening does not create folders, so the open fails
    // with ENOENT. The message is expected to carry the path, the number and the system's text for
    // it.
    const std::string path = "/nonexistent-folder-of-the-writer-tests/out.dae";
    try {
        StreamWriter writer(path);
        // Reached only if the constructor did not throw. An exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "no exception";
    } catch (const Wendric::StreamWriterException& e) {
        EXPECT_EQ(e.getType(), 1);
        EXPECT_EQ(e.getMessage(), "Could not open file \"" + path + "\" for writing. errno_t = " +
                                      std::to_string(ENOENT) + " (No such file or directory)");
    }
}

TEST_F(StreamWriterTest, OpeningCreatesOrTruncatesTheFileAtOnce) {
    Wendric::initWriterConstants();
    const std::string path = WriterTest::scratchPath("truncate");
    {
        // The inner block closes this stream, so the old content is really on disk before the
        // writer opens the same path.
        std::ofstream old(path);
        old << "old content";
    }
    {
        StreamWriter writer(path);
        // Checked while the writer is alive: truncation happens on opening, not at the first write
        // or on closing.
        EXPECT_EQ(std::filesystem::file_size(path), 0u);
    }
    EXPECT_EQ(WriterTest::readFile(path), "");
    std::filesystem::remove(path);
}

#ifndef _WIN32
// The stand-in's drive map; on Windows a path is the file's own.
TEST_F(StreamWriterTest, WindowsPathsGoThroughTheDriveMap) {
    // The scratch path without its extension serves as a folder that plays the drive:
    // C:\exports\scene.dae should land in its exports subfolder.
    const std::filesystem::path root = std::filesystem::path(WriterTest::scratchPath("drive")).replace_extension();
    std::filesystem::create_directories(root / "exports");
    const std::string previous = WinStandIn::driveRoot();
    WinStandIn::setDriveRoot(root.string());
    {
        StreamWriter writer("C:\\exports\\scene.dae");
        writer.startDocument();
    }
    // The drive root is shared state, so the previous one is put back once the writer is gone and
    // before the result is checked.
    WinStandIn::setDriveRoot(previous);
    EXPECT_EQ(WriterTest::readFile((root / "exports" / "scene.dae").string()), DECLARATION + ROOT_START + "/>");
    std::filesystem::remove_all(root);
}
#endif

TEST_F(StreamWriterTest, FinishReportsASuccessfulDocumentWithoutChangingIt) {
    std::string withFinish;
    bool finished = false;
    const std::string plain = written([](StreamWriter& w) {
        w.startDocument();
        w.appendTextElement(Wendric::Pelto::PEL_ELEMENT_TITLE, "t");
    });
    withFinish = written([&](StreamWriter& w) {
        w.startDocument();
        w.appendTextElement(Wendric::Pelto::PEL_ELEMENT_TITLE, "t");
        // Called while the root is still open. The comparison below shows that asking for the
        // result early neither drops nor doubles the closing tag.
        finished = w.finish();
        EXPECT_EQ(w.getWriteError(), 0);
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(plain, withFinish);
}

#ifndef _WIN32
// A full disk is made with this machine's file size limit.
TEST_F(StreamWriterTest, FailedWritesAreRemembered) {
    // A disk with no room: a file that may not grow at all.
    VellanorTesting::FullDisk full;
    Wendric::initWriterConstants();
    const std::string path = (std::filesystem::temp_directory_path() / "vellanor-full-writer.dae").string();
    {
        StreamWriter writer(path);
        writer.startDocument();
        EXPECT_EQ(writer.getWriteError(), 0);  // still buffered
        // The start of the document fits in the buffer, so the failure only appears when finish
        // pushes it to the file. The error is then kept as the errno value, EFBIG, because the
        // limit is on file size.
        EXPECT_FALSE(writer.finish());
        EXPECT_EQ(writer.getWriteError(), EFBIG);
    }
    std::filesystem::remove(path);
}
#endif

}  // namespace
