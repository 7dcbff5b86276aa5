// The libxml2 adapter: event sequences, errors and stopping.
#include "parser/runtime/LibxmlSaxAdapter.h"
#include "parser/runtime/ParseError.h"

#include "base/URI.h"
#ifndef _WIN32
#include "base/testing/NamedPipe.h"
#endif

#include <gtest/gtest.h>

#include <zlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records events; consecutive text pieces are joined into one "text" event and
// the number of pieces is kept.
class Recorder : public SaxEventHandler {
public:
    bool elementBegin(const char* name, const char**& attributes) override {
        std::string event = std::string("begin ") + name;
        if (attributes == nullptr) {
            event += " (null)";
        } else {
            for (const char** p = attributes; *p != nullptr; p += 2) {
                event += std::string(" ") + p[0] + "=" + p[1];
            }
        }
        push(event);
        ++begins;
        return !(stopAtBegin != 0 && begins == stopAtBegin);
    }
    bool elementEnd(const char* name) override {
        push(std::string("end ") + name);
        return true;
    }
    bool textData(const char* text, uint64_t length) override {
        if (!events.empty() && events.back().rfind("text ", 0) == 0) {
            events.back() += std::string(text, length);
        } else {
            events.push_back("text " + std::string(text, length));
        }
        ++textCalls;
        return true;
    }
    void push(const std::string& event) { events.push_back(event); }

    std::vector<std::string> events;
    int begins = 0;
    int stopAtBegin = 0;
    int textCalls = 0;
};

class Errors : public ParserErrorHandler {
public:
    bool handleError(const ParseErrorRecord& record) override {
        messages.push_back(record.getFullErrorMessage());
        types.push_back(record.type);
        severities.push_back(record.severity);
        lines.push_back(record.line);
        columns.push_back(record.column);
        return false;
    }
    std::vector<std::string> messages;
    std::vector<int32_t> types;
    std::vector<int32_t> severities;
    std::vector<uint64_t> lines;
    std::vector<uint64_t> columns;
};

struct Fixture {
    LibxmlSaxAdapter adapter;
    Recorder recorder;
    Errors errors;
    Fixture() {
        adapter.handler = &recorder;
        recorder.saxParser = &adapter;
        recorder.errorHandler = &errors;
    }
    bool parse(const std::string& text) {
        return adapter.parseBuffer("mem.dae", text.data(), static_cast<int32_t>(text.size()));
    }
};

std::string dataFile(const char* name) {
    return std::string(VELLANOR_SOURCE_DIR) + "/parser/runtime/tests/data/" + name;
}

TEST(LibxmlSaxAdapter, DeliversTheEventsOfSmallDocuments) {
    struct Case {
        const char* document;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"<a><b/></a>", {"begin a (null)", "begin b (null)", "end b", "end a"}},
        {"<c:COLLADA xmlns:c=\"urn:x\" xmlns=\"urn:d\"><c:asset/></c:COLLADA>",
         {"begin c:COLLADA xmlns:c=urn:x xmlns=urn:d", "begin c:asset (null)", "end c:asset", "end c:COLLADA"}},
        {"<a v=\"x&amp;y&#65;\">x&amp;y</a>", {"begin a v=x&yA", "text x&y", "end a"}},
        {"<a><![CDATA[1 < 2 & 3]]></a>", {"begin a (null)", "text 1 < 2 & 3", "end a"}},
        {"<a>\n  <b>t</b>\n</a>", {"begin a (null)", "text \n  ", "begin b (null)", "text t", "end b", "text \n",
                                   "end a"}},
        {"<?xml version=\"1.0\"?><!-- c --><a><?pi x?>t<!-- c --></a>", {"begin a (null)", "text t", "end a"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_TRUE(f.parse(c.document)) << c.document;
        EXPECT_EQ(f.recorder.events, c.events) << c.document;
        EXPECT_TRUE(f.errors.messages.empty()) << c.document;
    }
}

TEST(LibxmlSaxAdapter, TextMayArriveInSeveralPieces) {
    Fixture f;
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text += std::to_string(i % 10);
    }
    ASSERT_TRUE(f.parse("<a>" + text + "x&amp;y</a>"));
    ASSERT_EQ(f.recorder.events.size(), 3u);
    EXPECT_EQ(f.recorder.events[1], "text " + text + "x&y");
    EXPECT_GT(f.recorder.textCalls, 1);
}

TEST(LibxmlSaxAdapter, MissingFileGivesTheCriticalRecordAndFalse) {
    Fixture f;
    EXPECT_FALSE(f.adapter.parseFile("/no/such.dae"));
    ASSERT_EQ(f.errors.messages.size(), 1u);
    EXPECT_EQ(f.errors.messages[0], "Critical error: ERROR_COULD_NOT_OPEN_FILE Additional: /no/such.dae: does not exist");
    EXPECT_TRUE(f.recorder.events.empty());

    Fixture empty;
    EXPECT_FALSE(empty.adapter.parseFile(""));
    EXPECT_EQ(empty.errors.messages, std::vector<std::string>{"Critical error: ERROR_COULD_NOT_OPEN_FILE Additional: "});
}

TEST(LibxmlSaxAdapter, NetworkNamesAreNotOpened) {
    Fixture f;
    EXPECT_FALSE(f.adapter.parseFile("http://127.0.0.1:9/model.dae"));
    ASSERT_EQ(f.errors.types.size(), 1u);
    EXPECT_EQ(f.errors.types[0], ERROR_COULD_NOT_OPEN_FILE);
}

#ifndef _WIN32
// A pipe in a folder and /dev/zero are this machine's.
// A pipe would block the parse in its open until something writes to it, a device may
// never end: only a regular file is parsed, anything else is refused by name.
TEST(LibxmlSaxAdapter, OnlyRegularFilesAreParsed) {
    const std::filesystem::path folder =
        std::filesystem::path(VELLANOR_BINARY_DIR) / "adapter-file-kinds";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "folder.dae");
    VellanorTesting::NamedPipe pipe((folder / "pipe.dae").string());
    for (const std::string& name : {pipe.path(), (folder / "folder.dae").string(), std::string("/dev/zero")}) {
        Fixture f;
        EXPECT_FALSE(f.adapter.parseFile(name.c_str())) << name;
        EXPECT_EQ(f.errors.messages,
                  std::vector<std::string>{"Critical error: ERROR_COULD_NOT_OPEN_FILE Additional: " + name +
                                           ": not a regular file"});
        EXPECT_TRUE(f.recorder.events.empty()) << name;
    }
    EXPECT_FALSE(pipe.opened());
}
#endif

TEST(LibxmlSaxAdapter, OnlyFileDocumentUrisGiveAPath) {
    struct Case {
        const char* uri;
        const char* path;  // null: refused
    };
    const Case cases[] = {
        // Native paths, as Windows names them: the file seam maps them.
        {"file:///tmp/x.dae", "\\tmp\\x.dae"},
        {"file://localhost/tmp/x.dae", "\\tmp\\x.dae"},
        {"file:///tmp/a%20b.dae", "\\tmp\\a b.dae"},
        {"/tmp/x.dae", "\\tmp\\x.dae"},
        {"file:///C:/tmp/x.dae", "C:\\tmp\\x.dae"},
        // localhost is this machine, in any case; any other server names its share's file.
        {"file://localhost/C:/tmp/x.dae", "C:\\tmp\\x.dae"},
        {"file://LocalHost/C:/tmp/x.dae", "C:\\tmp\\x.dae"},
        {"file://host/share/x.dae", "\\\\host\\share\\x.dae"},
        {"file://host/share/a%20b.dae?q#f", "\\\\host\\share\\a b.dae"},
        {"//host/share/x.dae", "\\\\host\\share\\x.dae"},
        {"file://localhost.example/share/x.dae", "\\\\localhost.example\\share\\x.dae"},
        {"file://host/share/x%00.dae", nullptr},
        {"http://127.0.0.1/x.dae", nullptr},
        {"file:///tmp/x%00.dae", nullptr},
    };
    for (const Case& c : cases) {
        std::string path = "unchanged";
        const bool local = LibxmlSaxAdapter::localPathOf(Orvane::URI(c.uri), path);
        EXPECT_EQ(local, c.path != nullptr) << c.uri;
        EXPECT_EQ(path, c.path != nullptr ? c.path : "unchanged") << c.uri;
    }
}

// A confined load (a download's) reads this machine's files inside its folder, and no
// server's, whatever the server and the folder.
TEST(LibxmlSaxAdapter, NoServersFileLiesInsideAFolder) {
    struct Case {
        const char* uri;
        const char* folder;
        bool inside;
    };
    const Case cases[] = {
        {"file:///C:/dl/model/a.dae", "C:\\dl\\model\\", true},
        {"file://localhost/C:/dl/model/a.dae", "C:\\dl\\model\\", true},
        {"file://LOCALHOST/C:/dl/model/a.dae", "C:\\dl\\model\\", true},
        {"file:///C:/dl/other/a.dae", "C:\\dl\\model\\", false},
        {"file://server/C:/dl/model/a.dae", "C:\\dl\\model\\", false},
        {"file://server/share/a.dae", "C:\\dl\\model\\", false},
        // Even a folder on that server's share keeps its server's files out.
        {"file://server/share/dl/a.dae", "\\\\server\\share\\dl\\", false},
        {"file://Server/share/dl/a.dae", "\\\\server\\share\\dl\\", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibxmlSaxAdapter::liesInsideFolder(Orvane::URI(c.uri), c.folder), c.inside) << c.uri;
    }
}

TEST(LibxmlSaxAdapter, ParsesALocalFile) {
    Fixture f;
    EXPECT_TRUE(f.adapter.parseFile(dataFile("small.xml").c_str()));
    const std::vector<std::string> expected = {"begin root a=1", "text \n  ", "begin child (null)", "end child",
                                               "text \n", "end root"};
    EXPECT_EQ(f.recorder.events, expected);
    EXPECT_EQ(f.adapter.getLine(), 0);
    EXPECT_EQ(f.adapter.getColumn(), 0);
}

// A file in a fresh folder of the test's own.
std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path folder = std::filesystem::path(VELLANOR_BINARY_DIR) / "adapter-test-files";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The document on one of the adapter's two roads: a file it reads in blocks, or a buffer.
bool parseOnRoad(Fixture& f, bool file, const std::string& fileName, const std::string& document) {
    return file ? f.adapter.parseFile(writeFile(fileName, document).c_str()) : f.parse(document);
}

std::string gzipped(const std::string& text) {
    z_stream z{};
    // 16 above the window bits: a gzip header and trailer.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// libxml2 would unpack a gzip stream as it came, without a bound: 20 KB can be 14 MB of
// elements. Such a document is refused by name before libxml2 sees a byte of it.
TEST(LibxmlSaxAdapter, CompressedDocumentsAreRefusedByName) {
    std::string nodes;
    for (int i = 0; i < 2000000; ++i) {
        nodes += "<node/>";
    }
    const struct {
        const char* name;
        std::string document;
    } cases[] = {
        {"small.dae.gz", "<a><b/></a>"},
        {"nodes.dae", "<COLLADA>" + nodes + "</COLLADA>"},
    };
    for (const auto& c : cases) {
        const std::string compressed = gzipped(c.document);
        EXPECT_LT(compressed.size(), 40000u) << c.name;
        const std::string path = writeFile(c.name, compressed);
        Fixture f;
        EXPECT_FALSE(f.adapter.parseFile(path.c_str())) << c.name;
        EXPECT_TRUE(f.recorder.events.empty()) << c.name;
        EXPECT_EQ(f.errors.messages,
                  std::vector<std::string>{"Critical error: ERROR_COULD_NOT_OPEN_FILE Additional: " + path +
                                           ": a compressed (gzip) document, which is not read: only uncompressed "
                                           "XML is"})
            << c.name;
    }
    // A document that only begins like one is read as it is.
    Fixture f;
    EXPECT_TRUE(f.adapter.parseFile(writeFile("one-byte.dae", "\x1f").c_str()));
    EXPECT_EQ(f.errors.types, std::vector<int32_t>(f.errors.types.size(), ERROR_XML_PARSER_ERROR));
    EXPECT_FALSE(f.errors.types.empty());
}

// What the rest of a file can still hold is counted from the adapter's own reads: never
// less than what follows the element being read, however far libxml2 has read ahead.
TEST(LibxmlSaxAdapter, BytesToComeHoldTheRestOfTheFile) {
    class Measure : public Recorder {
    public:
        bool elementBegin(const char* name, const char**&) override {
            bytesToCome.push_back(saxParser->getBytesToCome());
            return std::string(name) != "stop";
        }
        std::vector<uint64_t> bytesToCome;
    };
    std::string document = "<a>";
    const int elements = 100000;
    for (int i = 0; i < elements; ++i) {
        document += "<b/>";
    }
    document += "</a>";
    for (bool file : {true, false}) {
        LibxmlSaxAdapter adapter;
        Measure measure;
        adapter.handler = &measure;
        measure.saxParser = &adapter;
        if (file) {
            EXPECT_TRUE(adapter.parseFile(writeFile("many.xml", document).c_str()));
        } else {
            EXPECT_TRUE(adapter.parseBuffer("many.xml", document.data(), static_cast<int32_t>(document.size())));
        }
        ASSERT_EQ(measure.bytesToCome.size(), std::size_t(elements) + 1) << file;
        for (int i = 0; i <= elements; ++i) {
            // The element i starts at 4i - 1 (the first, a, at 0) and ends 3 or 4 bytes later.
            const uint64_t after = i == 0 ? 3 : uint64_t(3 + 4 * i);
            ASSERT_GE(measure.bytesToCome[i], document.size() - after) << file << " " << i;
            ASSERT_LE(measure.bytesToCome[i], document.size()) << file << " " << i;
        }
        EXPECT_EQ(adapter.getBytesToCome(), 0u);
    }
}

// What a receiver throws never unwinds through libxml2: the parse stops, libxml2's
// context is freed, and the exception comes out of the parse call; the adapter is
// ready for the next document.
TEST(LibxmlSaxAdapter, WhatAReceiverThrowsLeavesThroughTheParseCall) {
    class Throwing : public Recorder {
    public:
        bool elementBegin(const char* name, const char**& attributes) override {
            Recorder::elementBegin(name, attributes);
            if (std::string(name) == "b") {
                throw std::runtime_error("receiver broke");
            }
            return true;
        }
    };
    const std::string document = "<a><b/><c/></a>";
    for (bool file : {true, false}) {
        LibxmlSaxAdapter adapter;
        Throwing throwing;
        adapter.handler = &throwing;
        throwing.saxParser = &adapter;
        try {
            if (file) {
                adapter.parseFile(writeFile("throwing.xml", document).c_str());
            } else {
                adapter.parseBuffer("throwing.xml", document.data(), static_cast<int32_t>(document.size()));
            }
            ADD_FAILURE() << "nothing thrown " << file;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "receiver broke");
        }
        EXPECT_EQ(throwing.events, (std::vector<std::string>{"begin a (null)", "begin b (null)"})) << file;
        EXPECT_EQ(adapter.context, nullptr) << file;
        Recorder next;
        adapter.handler = &next;
        next.saxParser = &adapter;
        EXPECT_TRUE(adapter.parseBuffer("next.xml", document.data(), static_cast<int32_t>(document.size())));
        EXPECT_EQ(next.events.size(), 6u) << file;
    }
}

TEST(LibxmlSaxAdapter, EmptyAndNonXmlFilesGiveParserErrors) {
    for (const char* name : {"empty.xml", "notxml.xml"}) {
        Fixture f;
        EXPECT_TRUE(f.adapter.parseFile(dataFile(name).c_str())) << name;
        ASSERT_FALSE(f.errors.types.empty()) << name;
        for (size_t i = 0; i < f.errors.types.size(); ++i) {
            EXPECT_EQ(f.errors.types[i], ERROR_XML_PARSER_ERROR);
            EXPECT_EQ(f.errors.severities[i], 1);
            EXPECT_EQ(f.errors.messages[i].rfind("Critical error: ERROR_XML_PARSER_ERROR ", 0), 0u);
        }
    }
}

TEST(LibxmlSaxAdapter, MalformedXmlIsReportedWithLineAndColumn) {
    Fixture f;
    EXPECT_TRUE(f.parse("<a>\n  <b>\n</a>\n"));
    ASSERT_FALSE(f.errors.types.empty());
    EXPECT_EQ(f.errors.types[0], ERROR_XML_PARSER_ERROR);
    EXPECT_EQ(f.errors.lines[0], 3u);
    EXPECT_GT(f.errors.columns[0], 0u);
    EXPECT_NE(f.errors.messages[0].find("Line: 3, Column: "), std::string::npos) << f.errors.messages[0];
    // After a fatal error no further element events arrive.
    for (const std::string& event : f.recorder.events) {
        EXPECT_NE(event, "end a");
    }
}

TEST(LibxmlSaxAdapter, AReceiverThatStopsGetsNothingMore) {
    Fixture f;
    f.recorder.stopAtBegin = 2;
    EXPECT_TRUE(f.parse("<a><b>text<c/></b><d/><broken></a>"));
    const std::vector<std::string> expected = {"begin a (null)", "begin b (null)"};
    EXPECT_EQ(f.recorder.events, expected);
    EXPECT_TRUE(f.errors.messages.empty());
}

TEST(LibxmlSaxAdapter, ErrorCallbackTakesTheFormatWhenTheArgumentIsMissing) {
    Fixture f;
    LibxmlSaxAdapter::errorCallback(&f.adapter, "%s", static_cast<const char*>(nullptr));
    LibxmlSaxAdapter::errorCallback(&f.adapter, "%s", "formatted\n");
    LibxmlSaxAdapter::errorCallback(&f.adapter, "raw %d text", 5);
    const std::vector<std::string> expected = {"Critical error: ERROR_XML_PARSER_ERROR Additional: %s",
                                               "Critical error: ERROR_XML_PARSER_ERROR Additional: formatted\n",
                                               "Critical error: ERROR_XML_PARSER_ERROR Additional: raw %d text"};
    EXPECT_EQ(f.errors.messages, expected);
}

TEST(LibxmlSaxAdapter, EntitiesFromDeclarationsAreNeverExpanded) {
    // Neither an external entity nor a nested internal one reaches the receiver.
    const std::string laughs =
        "<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;\">"
        "<!ENTITY z \"&y;&y;&y;&y;&y;&y;&y;&y;\"><!ENTITY ext SYSTEM \"file:///etc/passwd\">]>"
        "<a>&z;&ext;</a>";
    Fixture f;
    EXPECT_TRUE(f.parse(laughs));
    for (const std::string& event : f.recorder.events) {
        EXPECT_EQ(event.find("xxxx"), std::string::npos) << event;
        EXPECT_EQ(event.find("root:"), std::string::npos) << event;
    }
}

// libxml2 refuses documents deeper than 256 elements unless told otherwise; the
// adapter's own bounds lie far above what an export writes, and are named when passed.
std::string nested(uint64_t depth, const std::string& attributes = std::string()) {
    std::string text;
    for (uint64_t i = 0; i < depth; ++i) {
        text += "<e" + attributes + ">";
    }
    for (uint64_t i = 0; i < depth; ++i) {
        text += "</e>";
    }
    return text;
}

TEST(LibxmlSaxAdapter, ElementsNestUpToTheAdaptersBound) {
    Fixture deep;
    EXPECT_TRUE(deep.parse(nested(4096)));
    EXPECT_TRUE(deep.errors.messages.empty()) << deep.errors.messages.front();
    EXPECT_EQ(deep.recorder.begins, 4096);
    EXPECT_EQ(deep.recorder.events.back(), "end e");

    for (const uint64_t depth : {4097u, 100000u}) {
        Fixture tooDeep;
        EXPECT_TRUE(tooDeep.parse(nested(depth)));
        ASSERT_EQ(tooDeep.errors.messages.size(), 1u) << depth;
        EXPECT_EQ(tooDeep.errors.messages[0],
                  "Critical error: ERROR_XML_PARSER_ERROR Line: 1, Column: 12291, Additional: Elements nest more "
                  "than 4096 deep");
        EXPECT_EQ(tooDeep.errors.types[0], ERROR_XML_PARSER_ERROR);
        // Stopped at the element past the bound: it and what follows are never delivered.
        EXPECT_EQ(tooDeep.recorder.begins, 4096) << depth;
        EXPECT_EQ(tooDeep.recorder.events.back(), "begin e (null)") << depth;
    }
}

TEST(LibxmlSaxAdapter, AttributeValuesUpToTheAdaptersBound) {
    const std::string longest(10000000, 'a');
    Fixture atBound;
    EXPECT_TRUE(atBound.parse("<a><b v=\"" + longest + "\"/></a>"));
    EXPECT_TRUE(atBound.errors.messages.empty()) << atBound.errors.messages.front();
    EXPECT_EQ(atBound.recorder.events.size(), 4u);

    Fixture pastBound;
    EXPECT_TRUE(pastBound.parse("<a><b w=\"1\" v=\"" + longest + "a\"/><c/></a>"));
    ASSERT_EQ(pastBound.errors.messages.size(), 1u);
    EXPECT_NE(pastBound.errors.messages[0].find(
                  "Additional: An attribute value is longer than 10000000 bytes"),
              std::string::npos)
        << pastBound.errors.messages[0];
    EXPECT_EQ(pastBound.recorder.events, std::vector<std::string>{"begin a (null)"});
}

// libxml2 compares a start tag's attributes pair by pair and builds a value whole before
// the adapter sees the tag: a tag past the bounds on its attributes or its length is
// refused from the bytes, at its line, on both roads, with everything before it delivered.
std::string attributesTag(int count) {
    std::string tag = "<b";
    for (int i = 0; i < count; ++i) {
        tag += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    return tag + "/>";
}

TEST(LibxmlSaxAdapter, StartTagsPastTheBoundsAreRefusedAtTheirLine) {
    const std::string longValue(20000000, 'v');
    const struct {
        const char* name;
        std::string tag;
        const char* refusal;
    } cases[] = {
        {"at the attribute bound", attributesTag(1000), nullptr},
        {"past the attribute bound", attributesTag(1001), "A start tag holds more than 1000 attributes"},
        {"far past it", attributesTag(1000000), "A start tag holds more than 1000 attributes"},
        {"longer than the tag bound", "<b v=\"" + longValue + "\"/>", "A start tag is longer than 20000000 bytes"},
        {"of whitespace", "<b" + std::string(20000001, ' ') + "/>", "A start tag is longer than 20000000 bytes"},
    };
    // Lines of text before the tag, of a length that puts their ends at every place of a word.
    std::string lines;
    for (int i = 0; i < 3000; ++i) {
        lines += "0123456789 0123456789 0123456789\n";
    }
    for (const auto& c : cases) {
        const std::string document = "<a>\n" + lines + "<first x=\"1\"/>\n\n" + c.tag + "\n<after/></a>";
        for (const bool file : {false, true}) {
            Fixture f;
            EXPECT_TRUE(parseOnRoad(f, file, "tag.dae", document)) << c.name;
            if (c.refusal == nullptr) {
                EXPECT_TRUE(f.errors.messages.empty()) << c.name << ": " << f.errors.messages.front();
                EXPECT_EQ(f.recorder.begins, 4) << c.name;
                continue;
            }
            EXPECT_EQ(f.errors.messages,
                      std::vector<std::string>{std::string("Critical error: ERROR_XML_PARSER_ERROR Line: 3004, "
                                                           "Additional: ") + c.refusal})
                << c.name << (file ? " (file)" : " (buffer)");
            EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"begin a (null)", "text \n" + lines,
                                                                    "begin first x=1", "end first", "text \n\n"}))
                << c.name << (file ? " (file)" : " (buffer)");
        }
    }
}

// Line breaks inside tags, read by runs of every length, count towards the refusal's line.
TEST(LibxmlSaxAdapter, LineBreaksInsideTagsCountTowardsTheRefusedLine) {
    std::string longValue;
    for (int i = 0; i < 30; ++i) {
        longValue += "abcdef\n";
    }
    const std::string prefixes[] = {
        "<p\n  aaaaaaaaaaaaaaaaaaaaaaaaaaaa=\"1\"\n\n bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb='2'\n></p>",
        "<p v=\"x\ny\n\"/><p v='0123456789abcdefghij\n0123456789abcdefghij\n'/>",
        "<p v=\"" + longValue + "\" w='" + longValue + "'/>",
        "<pppppppppppppppppppppppppppppppp></pppppppppppppppppppppppppppppppp\n\n\n      \n>",
        "<p>\n</p\n>" + std::string(40, '\n') + "<p/>",
    };
    for (const std::string& prefix : prefixes) {
        const std::string before = "<a>" + prefix + "\n";
        const std::string document = before + attributesTag(1001) + "</a>";
        const std::string line = std::to_string(1 + std::count(before.begin(), before.end(), '\n'));
        for (const bool file : {false, true}) {
            Fixture f;
            EXPECT_TRUE(parseOnRoad(f, file, "lines.dae", document));
            EXPECT_EQ(f.errors.messages, std::vector<std::string>{"Critical error: ERROR_XML_PARSER_ERROR Line: " +
                                                                  line +
                                                                  ", Additional: A start tag holds more than 1000 "
                                                                  "attributes"})
                << prefix << (file ? " (file)" : " (buffer)");
        }
    }
}

// Only a start tag's own attributes count: what looks like one in text, values,
// comments, CDATA sections, instructions and the document type does not.
TEST(LibxmlSaxAdapter, OnlyAStartTagsOwnAttributesCount) {
    std::string signs;
    std::string inDoubleQuotes;
    std::string inSingleQuotes;
    for (int i = 0; i < 2000; ++i) {
        signs += "a=\"<b\" ";
        inDoubleQuotes += "a='b>' ";
        inSingleQuotes += "a=\"b>\" ";
    }
    const std::string document = "<?xml version=\"1.0\"?>\n<?pi " + signs + "?>\n<!DOCTYPE a [<!ENTITY e '" + signs +
                                 "> ]'><!-- ' " + signs + " -->]>\n<a v=\"" + inDoubleQuotes + "\" w='" +
                                 inSingleQuotes + "'>x = y > z<!-- " + signs + " --><![CDATA[" + signs + "]]>" +
                                 attributesTag(1000) + "</a>";
    for (const bool file : {false, true}) {
        Fixture f;
        EXPECT_TRUE(parseOnRoad(f, file, "signs.dae", document));
        EXPECT_TRUE(f.errors.messages.empty()) << f.errors.messages.front();
        EXPECT_EQ(f.recorder.begins, 2) << file;
    }
}

// A UTF-16 document is scanned in its own units, so a character whose bytes look like
// a quote or a bracket stays a character.
TEST(LibxmlSaxAdapter, Utf16DocumentsAreScannedInTheirUnits) {
    const auto utf16 = [](const std::u16string& text, bool little) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (const char16_t unit : text) {
            const char low = static_cast<char>(unit & 0xFF);
            const char high = static_cast<char>(unit >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    std::u16string many = u"<b";
    for (int i = 0; i < 1001; ++i) {
        many += u" a" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(0x4E00 + i)) +
                u"=\"1\"";
    }
    many += u"/>";
    // U+3E22 and U+223C hold the bytes of '"', '>' and '<'.
    const std::u16string tricky = u"<a v=\"\u3E22\u223C\">\u3E22\u223C\u3C3D</a>";
    for (const bool little : {true, false}) {
        Fixture plain;
        EXPECT_TRUE(plain.parse(utf16(tricky, little)));
        EXPECT_TRUE(plain.errors.messages.empty()) << plain.errors.messages.front();
        EXPECT_EQ(plain.recorder.begins, 1);

        Fixture refused;
        EXPECT_TRUE(refused.parse(utf16(u"<a>\n" + many + u"</a>", little)));
        EXPECT_EQ(refused.errors.messages,
                  std::vector<std::string>{
                      "Critical error: ERROR_XML_PARSER_ERROR Line: 2, Additional: A start tag holds more than 1000 "
                      "attributes"});
    }
}

// A document of ASCII text as each encoding writes it; libxml2 reads some of them where it
// has iconv, but only those the Windows build reads are read anywhere.
struct Encoding {
    const char* name;
    // What the declaration names; null: no declaration.
    const char* declared;
    std::string (*write)(const std::string& ascii);
    // The bytes of a blank.
    std::size_t width;
    // Null for an encoding that is read.
    const char* refusal;
};

std::string asItIs(const std::string& ascii) {
    return ascii;
}

template <bool LITTLE, std::size_t WIDTH>
std::string wide(const std::string& ascii) {
    std::string bytes(ascii.size() * WIDTH, '\0');
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        bytes[i * WIDTH + (LITTLE ? 0 : WIDTH - 1)] = ascii[i];
    }
    return bytes;
}

template <bool LITTLE, std::size_t WIDTH>
std::string wideWithMark(const std::string& ascii) {
    std::string mark(WIDTH, '\0');
    mark[LITTLE ? 0 : WIDTH - 1] = '\xFF';
    mark[LITTLE ? 1 : WIDTH - 2] = '\xFE';
    return mark + wide<LITTLE, WIDTH>(ascii);
}

// IBM037, the EBCDIC code page of libxml2's own detection: the ASCII the documents hold.
std::string ebcdic(const std::string& ascii) {
    std::string bytes;
    bytes.reserve(ascii.size());
    for (const char c : ascii) {
        unsigned char b = 0x6F;  // '?'
        if (c >= 'a' && c <= 'i') {
            b = static_cast<unsigned char>(0x81 + (c - 'a'));
        } else if (c >= 'j' && c <= 'r') {
            b = static_cast<unsigned char>(0x91 + (c - 'j'));
        } else if (c >= 's' && c <= 'z') {
            b = static_cast<unsigned char>(0xA2 + (c - 's'));
        } else if (c >= 'A' && c <= 'I') {
            b = static_cast<unsigned char>(0xC1 + (c - 'A'));
        } else if (c >= 'J' && c <= 'R') {
            b = static_cast<unsigned char>(0xD1 + (c - 'J'));
        } else if (c >= 'S' && c <= 'Z') {
            b = static_cast<unsigned char>(0xE2 + (c - 'S'));
        } else if (c >= '0' && c <= '9') {
            b = static_cast<unsigned char>(0xF0 + (c - '0'));
        } else {
            const std::string signs = " .<=>\"/\n-_";
            const unsigned char codes[] = {0x40, 0x4B, 0x4C, 0x7E, 0x6E, 0x7F, 0x61, 0x25, 0x60, 0x6D};
            const std::size_t at = signs.find(c);
            if (at != std::string::npos) {
                b = codes[at];
            }
        }
        bytes += static_cast<char>(b);
    }
    return bytes;
}

// UTF-7 after an ASCII declaration: letters, digits and blanks as they are, every sign of
// the markup ('<' too) in base64, so no byte of a tag is what it is in ASCII.
std::string utf7(const std::string& ascii) {
    const std::size_t declaration = ascii.find("?>") + 2;
    static constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto direct = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == ' ' || c == '\n';
    };
    std::string bytes = ascii.substr(0, declaration);
    for (std::size_t i = declaration; i < ascii.size();) {
        if (direct(ascii[i])) {
            bytes += ascii[i++];
            continue;
        }
        uint32_t bits = 0;
        int held = 0;
        bytes += '+';
        for (; i < ascii.size() && !direct(ascii[i]); ++i) {
            bits = (bits << 16) | static_cast<unsigned char>(ascii[i]);
            held += 16;
            for (; held >= 6; held -= 6) {
                bytes += BASE64[(bits >> (held - 6)) & 0x3F];
            }
        }
        if (held > 0) {
            bytes += BASE64[(bits << (6 - held)) & 0x3F];
        }
        bytes += '-';
    }
    return bytes;
}

// The declaration in ASCII to the quote that ends the encoding's name, the rest in UTF-16LE:
// what libxml2 reads in UTF-16 from there on.
std::string switchingToUtf16(const std::string& ascii) {
    const std::size_t quote = ascii.find('"', ascii.find("encoding=\"") + 10) + 1;
    return ascii.substr(0, quote) + wide<true, 2>(ascii.substr(quote));
}

// A document that starts in ASCII and declares UTF-16LE is read by libxml2 in UTF-16 from
// the declaration on, where the scanner's bytes are not the characters: a value's U+2200
// and U+3E00 hold a quote and a '>', and its many attributes would pass unseen.
TEST(LibxmlSaxAdapter, ADeclarationOfOtherUnitsThanTheStartIsRefused) {
    std::u16string tag = u"?>\n<a>\n<b";
    for (int i = 0; i < 1001; ++i) {
        tag += u" a" + std::u16string(1, char16_t(0x4E00 + i)) + u"=\"\u2200\u3E00\"";
    }
    tag += u"/>\n</a>";
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-16LE\"";
    for (const char16_t unit : tag) {
        document += static_cast<char>(unit & 0xFF);
        document += static_cast<char>(unit >> 8);
    }
    for (const bool file : {false, true}) {
        Fixture f;
        EXPECT_TRUE(parseOnRoad(f, file, "switching.dae", document));
        EXPECT_EQ(f.errors.messages,
                  std::vector<std::string>{"Critical error: ERROR_XML_PARSER_ERROR Line: 1, Additional: The document is "
                                           "declared in UTF-16LE but does not start in it"})
            << file;
        EXPECT_EQ(f.recorder.begins, 0) << file;
    }
}

// Each encoding the documents may come in, with a start tag past each bound: refused at its
// line where the encoding is read, by name (before any element is read) where it is not.
TEST(LibxmlSaxAdapter, StartTagsPastTheBoundsAreRefusedInEveryEncoding) {
    const Encoding encodings[] = {
        {"UTF-8", nullptr, asItIs, 1, nullptr},
        {"UTF-8 declared", "UTF-8", asItIs, 1, nullptr},
        {"ASCII", "US-ASCII", asItIs, 1, nullptr},
        {"ISO-8859-2", "ISO-8859-2", asItIs, 1, nullptr},
        {"ISO-8859-16", "iso-8859-16", asItIs, 1, nullptr},
        {"windows-1252", "windows-1252", asItIs, 1, nullptr},
        {"UTF-16LE", "UTF-16", wideWithMark<true, 2>, 2, nullptr},
        {"UTF-16BE", nullptr, wideWithMark<false, 2>, 2, nullptr},
        {"UTF-16LE without mark", "UTF-16", wide<true, 2>, 2, nullptr},
        {"UTF-7", "UTF-7", utf7, 1, "Unsupported encoding UTF-7"},
        {"IBM037", "IBM037", ebcdic, 1, "Unsupported encoding EBCDIC"},
        {"UTF-32LE", nullptr, wideWithMark<true, 4>, 4, "Unsupported encoding UTF-32"},
        {"UTF-32BE", "UTF-32", wideWithMark<false, 4>, 4, "Unsupported encoding UTF-32"},
        {"UCS-4LE without mark", nullptr, wide<true, 4>, 4, "Unsupported encoding UTF-32"},
        {"UCS-4BE without mark", "ISO-10646-UCS-4", wide<false, 4>, 4, "Unsupported encoding UTF-32"},
        {"Shift_JIS", "Shift_JIS", asItIs, 1, "Unsupported encoding Shift_JIS"},
        {"windows-1251", "windows-1251", asItIs, 1, "Unsupported encoding windows-1251"},
        {"latin1", "latin1", asItIs, 1, "Unsupported encoding latin1"},
        // A declaration of other units than the document starts in.
        {"UTF-16LE after ASCII", "UTF-16LE", switchingToUtf16, 2,
         "The document is declared in UTF-16LE but does not start in it"},
        {"ISO-8859-1 in UTF-16LE", "ISO-8859-1", wideWithMark<true, 2>, 2,
         "The document is declared in ISO-8859-1 but does not start in it"},
        {"UTF-16LE in UTF-16BE", "UTF-16LE", wideWithMark<false, 2>, 2,
         "The document is declared in UTF-16LE but does not start in it"},
    };
    // Tags of 1,001 and 1,000,000 attributes, built once; the one of 20.1 MB in blanks of the width.
    const std::string many = attributesTag(1001);
    const std::string tooMany = attributesTag(1000000);
    const auto longTag = [](std::size_t width) { return "<b" + std::string(20100000 / width, ' ') + "/>"; };
    const struct {
        const char* name;
        // Null: the long tag of the encoding's width.
        const std::string* tag;
        const char* refusal;
    } tags[] = {
        {"1,001 attributes", &many, "A start tag holds more than 1000 attributes"},
        {"1,000,000 attributes", &tooMany, "A start tag holds more than 1000 attributes"},
        {"20.1 MB", nullptr, "A start tag is longer than 20000000 bytes"},
    };
    for (const Encoding& e : encodings) {
        for (const auto& t : tags) {
            // Without a declaration the document starts with its first tag, as the byte order shows.
            const std::string declaration = e.declared != nullptr
                                                ? std::string("<?xml version=\"1.0\" encoding=\"") + e.declared + "\"?>"
                                                : "<!---->";
            const std::string document =
                e.write(declaration + "\n<a>\n" + (t.tag != nullptr ? *t.tag : longTag(e.width)) + "\n<c/></a>\n");
            for (const bool file : {false, true}) {
                const std::string what = std::string(e.name) + ", " + t.name + (file ? " (file)" : " (buffer)");
                Fixture f;
                EXPECT_TRUE(parseOnRoad(f, file, "encoded.dae", document)) << what;
                const std::string expected = e.refusal == nullptr ? std::string("Line: 3, Additional: ") + t.refusal
                                                                  : std::string("Line: 1, Additional: ") + e.refusal;
                EXPECT_EQ(f.errors.messages,
                          std::vector<std::string>{"Critical error: ERROR_XML_PARSER_ERROR " + expected})
                    << what;
                // Where the encoding is not read, not even the root's start is delivered.
                EXPECT_EQ(f.recorder.begins, e.refusal == nullptr ? 1 : 0) << what;
            }
        }
    }
}

} // namespace
