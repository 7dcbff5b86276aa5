// Attribute records through the table-driven walk: the root element's record.
#include "parser/collada14/AttributeEngine.h"
#include "parser/collada14/tests/ParseHelpers.h"
#include "parser/runtime/ElementHash.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

using namespace collada14test;

namespace {

// Keeps a copy of the root's record; the record itself is valid only during begin.
struct RootCapture : Collada14RecordingCallbacks {
    // Copies the URI into a string, then passes the call on, so the base class still sees it and
    // gives the answer.
    bool begin_COLLADA(const Collada14AttributeData_COLLADA* attributes) override {
        seen = attributes != nullptr;
        if (seen) {
            mask = attributes->presentAttributes;
            version = attributes->version;
            base = attributes->xml_base.getURIString();
        }
        return Collada14RecordingCallbacks::begin_COLLADA(attributes);
    }
    // Tells a captured record from these defaults: the 1.4.0 row expects version 0 and mask 0, the
    // same values as no call at all.
    bool seen = false;
    uint32_t mask = 0;
    uint32_t version = 0;
    std::string base;
};

struct RootCase {
    const char* attributes;
    std::vector<int32_t> errors;
    // As the rows show, "1.4.0" gives 0 and "1.4.1" gives 1, while a value that does not parse
    // gives 2 and a missing attribute 3.
    uint32_t version;
    // Bit 0 stands for xml:base and is set for an empty value too; version has no bit here.
    uint32_t mask;
};

TEST(RootAttributes, VersionBaseAndNamespaceDeclarations) {
    const RootCase cases[] = {
        {"xmlns=\"N\" xmlns:o=\"urn:o\" version=\"1.4.1\"", {}, 1, 0},
        {"xmlns=\"N\" version=\"1.4.0\"", {}, 0, 0},
        {"xmlns=\"N\" version=\"1.5.0\"", {ERROR_ATTRIBUTE_PARSING_FAILED}, 2, 0},
        {"xmlns=\"N\"", {ERROR_REQUIRED_ATTRIBUTE_MISSING}, 3, 0},
        {"xmlns=\"N\" version=\"1.4.1\" xml:base=\"\"", {}, 1, 1},
        {"xmlns=\"N\" version=\"1.4.1\" xml:base=\"file:///models/\"", {}, 1, 1},
        {"xmlns=\"N\" foo=\"bar\" version=\"1.4.1\"", {ERROR_UNKNOWN_ATTRIBUTE}, 1, 0},
        // Schema-instance attributes, under any prefix, are skipped as the declarations are.
        {"xmlns=\"N\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"urn:a a.xsd\" "
         "version=\"1.4.1\"", {}, 1, 0},
        {"xmlns=\"N\" s:noNamespaceSchemaLocation=\"a.xsd\" xmlns:s=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "version=\"1.4.1\"", {}, 1, 0},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.attributes);
        std::string attributes = c.attributes;
        // Swaps the three characters "N", quotes included, for the quoted real namespace. A new
        // row needs this placeholder, since find() would otherwise return npos and replace()
        // throw.
        attributes.replace(attributes.find("\"N\""), 3, std::string("\"") + kNamespace + "\"");
        // The asset with its two children keeps the content valid, so the reports compared below
        // stem from the root's attributes alone.
        const std::string text = "<COLLADA " + attributes + "><asset><created>x</created><modified>y</modified></asset></COLLADA>";
        RootCapture capture;
        RecordingErrors errors;
        Collada14SchemaParser parser(&capture, &errors);
        buildFullHandlerMap14(parser);
        fillNameMap14(parser);
        LibxmlSaxAdapter adapter;
        adapter.handler = &parser;
        parser.saxParser = &adapter;
        ASSERT_TRUE(adapter.parseBuffer("root", text.data(), static_cast<int32_t>(text.size())));
        EXPECT_EQ(errors.types, c.errors);
        ASSERT_TRUE(capture.seen);
        EXPECT_EQ(capture.version, c.version);
        EXPECT_EQ(capture.mask, c.mask);
        EXPECT_EQ(parser.attributeStack.top(), nullptr);
        if (!errors.messages.empty()) {
            // Reports name the element and, for the version, the attribute.
            EXPECT_NE(errors.messages[0].find("COLLADA"), std::string::npos) << errors.messages[0];
            // An unknown attribute is reported with its name and value, foo and bar; both version
            // errors name the attribute.
            if (c.errors[0] != ERROR_UNKNOWN_ATTRIBUTE) {
                EXPECT_NE(errors.messages[0].find("version"), std::string::npos) << errors.messages[0];
            } else {
                EXPECT_NE(errors.messages[0].find("foo"), std::string::npos) << errors.messages[0];
                EXPECT_NE(errors.messages[0].find("bar"), std::string::npos) << errors.messages[0];
            }
        }
    }
}

// Compares after the parse a base copied during begin, when the record was still there. The name
// map stays unfilled, as no report text is tested.
TEST(RootAttributes, BaseIsKeptDuringBegin) {
    RootCapture capture;
    RecordingErrors errors;
    Collada14SchemaParser parser(&capture, &errors);
    buildFullHandlerMap14(parser);
    LibxmlSaxAdapter adapter;
    adapter.handler = &parser;
    parser.saxParser = &adapter;
    const std::string text = std::string("<COLLADA xmlns=\"") + kNamespace +
                             "\" version=\"1.4.1\" xml:base=\"http://example.com/a/\"><asset><created>x</created><modified>y</modified></asset></COLLADA>";
    ASSERT_TRUE(adapter.parseBuffer("root", text.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(capture.base, "http://example.com/a/");
    EXPECT_TRUE(errors.types.empty());
}

// The document also lacks version, so without the stop a second report would follow foo's. The
// empty event list shows that begin was not reached.
TEST(RootAttributes, StopWhileParsingReleasesTheRecord) {
    ParseRun run;
    run.errors.stopAtFirst = true;
    runParse(run, std::string("<COLLADA xmlns=\"") + kNamespace + "\" foo=\"1\" xml:base=\"a\"><asset><created>x</created><modified>y</modified></asset></COLLADA>",
             false);
    EXPECT_EQ(run.errors.types, std::vector<int32_t>{ERROR_UNKNOWN_ATTRIBUTE});
    EXPECT_TRUE(run.callbacks.events.empty());
}

// The foo attribute that the root reports as unknown raises no report on asset, which has no
// attribute record to fill.
TEST(RootAttributes, TypesWithoutAttributesIgnoreThemAndBeginWithNull) {
    struct AssetCapture : Collada14RecordingCallbacks {
        bool begin_asset(const void* attributes) override {
            assetAttributes = attributes;
            seen = true;
            return Collada14RecordingCallbacks::begin_asset(attributes);
        }
        // Starts as a non-null address, so the null expected later can come from the begin call
        // alone.
        const void* assetAttributes = &seen;
        bool seen = false;
    };
    AssetCapture capture;
    RecordingErrors errors;
    Collada14SchemaParser parser(&capture, &errors);
    buildFullHandlerMap14(parser);
    fillNameMap14(parser);
    LibxmlSaxAdapter adapter;
    adapter.handler = &parser;
    parser.saxParser = &adapter;
    const std::string text = std::string("<COLLADA xmlns=\"") + kNamespace +
                             "\" version=\"1.4.1\"><asset foo=\"bar\" xmlns:o=\"urn:o\"><created>x</created>"
                             "<modified>y</modified></asset></COLLADA>";
    ASSERT_TRUE(adapter.parseBuffer("asset", text.data(), static_cast<int32_t>(text.size())));
    EXPECT_TRUE(errors.types.empty());
    EXPECT_TRUE(capture.seen);
    EXPECT_EQ(capture.assetAttributes, nullptr);
}

// The walk over a hand-made table: the inline number parses and list fields.
struct NumberRecord {
    uint32_t presentAttributes = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    uint32_t u32 = 0;
    uint8_t u8 = 0;
    ParserArray<float> list;
    ParserArray<float> other;
    uint64_t u2 = 0;
};

// The number after each offset is the field's bit in presentAttributes: 0 to 3 for the first four
// numbers, 4 and 5 for the lists, 6 for u2. The tests spell these bits out.
const AttributeField kNumberFields[] = {
    {elementHash("i"), AttributeKind::Int64, offsetof(NumberRecord, i64), 0, false, nullptr, 0, nullptr, nullptr, nullptr},
    {elementHash("u"), AttributeKind::Uint64, offsetof(NumberRecord, u64), 1, false, nullptr, 0, nullptr, nullptr, nullptr},
    {elementHash("w"), AttributeKind::Uint32, offsetof(NumberRecord, u32), 2, false, nullptr, 0, nullptr, nullptr, nullptr},
    {elementHash("b"), AttributeKind::Uint8, offsetof(NumberRecord, u8), 3, false, nullptr, 0, nullptr, nullptr, nullptr},
    {elementHash("ab"), AttributeKind::FloatList, offsetof(NumberRecord, list), 4, false, nullptr, 0, nullptr, nullptr, nullptr},
    {elementHash("cd"), AttributeKind::FloatList, offsetof(NumberRecord, other), 5, false, nullptr, 0, nullptr,
     nullptr, nullptr},
    {elementHash("ac"), AttributeKind::Uint64, offsetof(NumberRecord, u2), 6, false, nullptr, 0, nullptr, nullptr, nullptr},
};
// The 7 is the row count of kNumberFields and has to follow it.
const AttributeTable kNumberTable{elementHash("node"), kNumberFields, 7, false, false};

// GoogleTest builds a new fixture for each test, but the walks within one test share the parser
// and the error list.
class AttributeWalk : public ::testing::Test {
protected:
    // Parses one set of pairs; the list blocks are popped again afterwards.
    NumberRecord walk(std::vector<const char*> pairs) {
        // The walk gets no count, so a null name ends the pairs.
        pairs.push_back(nullptr);
        NumberRecord record;
        EXPECT_TRUE(parseAttributeTable(parser, pairs.data(), kNumberTable, &record));
        // Taken before the release, but its list pointers do not outlive the block: tests read
        // listSize and firstItem, saved here while the block is live.
        copy = record;
        listSize = record.list.data != nullptr ? record.list.size : 0;
        firstItem = listSize != 0 ? record.list.data[0] : 0.0f;
        releaseAttributeLists(parser, kNumberTable, &record);
        EXPECT_EQ(parser.attributeStack.top(), nullptr) << "a list block left on the stack";
        return record;
    }

    // Declared, like callbacks, before the parser, which is built from the addresses of both and
    // destroyed first.
    RecordingErrors errors;
    Collada14Callbacks callbacks;
    Collada14SchemaParser parser{&callbacks, &errors};
    NumberRecord copy;
    std::size_t listSize = 0;
    float firstItem = 0.0f;
};

TEST_F(AttributeWalk, InlineNumberParses) {
    struct Case {
        const char* name;
        const char* value;
        uint64_t stored;  // the field's bits, widened
        bool reported;
    };
    // Leading blanks are skipped and digits read up to the first other character, so "1.5" gives
    // 1. Narrow fields keep the low bits: 4294967297 - 4294967296 = 1 for w, 300 - 256 = 44 for b.
    // A sign converts for i, while u rejects a minus and b a plus.
    const Case cases[] = {
        {"i", "12abc", 12, false},
        {"i", " \t7", 7, false},
        {"i", "1.5", 1, false},
        {"i", "-3", static_cast<uint64_t>(int64_t{-3}), false},
        {"i", "+3", 3, false},
        {"i", "-", 0, false},
        {"i", "-x", 0, true},
        {"i", "x1", 0, true},
        {"i", "", 0, true},
        {"i", "  ", 0, true},
        // Twenty digits wrap modulo 2^64 without an overflow check.
        {"i", "99999999999999999999", 7766279631452241919u, false},
        {"i", "-99999999999999999999", static_cast<uint64_t>(-int64_t{7766279631452241919}), false},
        {"u", "18446744073709551617", 1, false},
        {"u", "-5", 0, true},
        {"w", "4294967297", 1, false},
        {"b", "300", 44, false},
        {"b", "+1", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=\"" + c.value + "\"");
        // Reports of the row before would otherwise count against this one.
        errors.types.clear();
        const NumberRecord r = walk({c.name, c.value});
        const char n = c.name[0];
        // Widened to 64 bits for one comparison: -3 in i64 becomes 18446744073709551613, as in the
        // table's own cast.
        const uint64_t stored = n == 'i'   ? static_cast<uint64_t>(r.i64)
                                : n == 'u' ? r.u64
                                : n == 'w' ? r.u32
                                           : r.u8;
        EXPECT_EQ(stored, c.stored);
        const int bit = n == 'i' ? 0 : n == 'u' ? 1 : n == 'w' ? 2 : 3;
        // A reported value leaves its bit clear, so its stored 0 can be told from an accepted one
        // such as that of "-".
        EXPECT_EQ((r.presentAttributes >> bit) & 1u, c.reported ? 0u : 1u);
        EXPECT_EQ(errors.types, c.reported ? std::vector<int32_t>{ERROR_ATTRIBUTE_PARSING_FAILED}
                                           : std::vector<int32_t>{});
    }
}

TEST_F(AttributeWalk, NamesThatHashAlikeKeepListBlocksPaired) {
    // "ab" and "bR" share one element hash, so both are taken as the list field.
    ASSERT_EQ(elementHash("ab"), elementHash("bR"));
    // The second list takes the place of the first: three items starting with 3, under the one bit
    // 4.
    walk({"ab", "1 2", "bR", "3 4 5"});
    EXPECT_EQ(listSize, 3u);
    EXPECT_EQ(firstItem, 3.0f);
    EXPECT_EQ(copy.presentAttributes, 1u << 4);
    // A second value that does not convert leaves the list empty and its bit clear.
    walk({"ab", "1 2", "bR", "3 x"});
    EXPECT_EQ(listSize, 0u);
    EXPECT_EQ(copy.presentAttributes, 0u);
    // With another list's block above it, the earlier list is kept.
    walk({"ab", "1", "cd", "2", "bR", "3 4"});
    // Blocks come off the stack from the top, so with cd's block there the "1" cannot be released
    // and "3 4" is dropped.
    EXPECT_EQ(listSize, 1u);
    EXPECT_EQ(firstItem, 1.0f);
    EXPECT_EQ(copy.presentAttributes, (1u << 4) | (1u << 5));
    // A number: the value stored last decides the bit.
    ASSERT_EQ(elementHash("ac"), elementHash("bS"));
    errors.types.clear();
    walk({"ac", "5", "bS", "x"});
    // 5 was stored first, then "x" failed: the field goes back to 0 and its bit is cleared.
    EXPECT_EQ(copy.u2, 0u);
    EXPECT_EQ(copy.presentAttributes, 0u);
    EXPECT_EQ(errors.types, std::vector<int32_t>{ERROR_ATTRIBUTE_PARSING_FAILED});
}

}  // namespace
