// List-valued attributes: items, growth, failures and their reports.
#include "TestVersion.h"

#include "parser/runtime/AttributeLists.h"
#include "parser/runtime/ElementHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testversion;

// The parser is built from pointers to the two recorders, so they are declared first: members are
// constructed in this order and destroyed in reverse.
struct Harness {
    RecordingCallbacks callbacks;
    RecordingErrorHandler errors;
    TestParser parser{&callbacks, &errors};
    Harness() {
        parser.hashNameMap[elementHash("node")] = "node";
        parser.hashNameMap[elementHash("color")] = "color";
    }
};

// A null array and an allocated one of size 0 both become an empty vector, so tests that care
// about the difference check data themselves.
template <typename T>
std::vector<T> items(const ParserArray<T>& array) {
    return array.data == nullptr ? std::vector<T>{} : std::vector<T>(array.data, array.data + array.size);
}

TEST(AttributeLists, BoolLists) {
    struct Case {
        const char* value;
        std::vector<bool> items;
        bool reported;
        const char* text;
    };
    // Items need no space between them, so "10" gives two. A value that ends inside a word, as in
    // "1 tr", drops the unfinished item without a report. The reported text starts where reading
    // stopped: right after the 1 in "1  yes", so the spaces are included, but at the x in "1 tx",
    // once the t has been taken.
    const Case cases[] = {
        {"1 0 true false", {true, false, true, false}, false, ""},
        {"10", {true, false}, false, ""},
        {"truefalse", {true, false}, false, ""},
        {"1 tr", {true}, false, ""},
        {"yes", {}, true, "yes"},
        {"1  yes", {}, true, "  yes"},
        {"1 tx", {}, true, "x"},
        {"", {}, false, ""},
    };
    for (const Case& c : cases) {
        Harness h;
        ParserArray<bool> array;
        // The result tells whether parsing goes on, not whether the value was valid, so it is true
        // even for the reported cases.
        EXPECT_TRUE(attributeToBoolList(h.parser, c.value, array, elementHash("node"), elementHash("color")));
        EXPECT_EQ(items(array), c.items) << c.value;
        ASSERT_EQ(h.errors.records.size(), c.reported ? 1u : 0u) << c.value;
        if (c.reported) {
            EXPECT_EQ(array.data, nullptr);
            EXPECT_EQ(h.errors.records[0].type, ERROR_ATTRIBUTE_PARSING_FAILED);
            EXPECT_EQ(h.errors.records[0].text, c.text);
            EXPECT_EQ(h.errors.records[0].message,
                      std::string("Error: ERROR_ATTRIBUTE_PARSING_FAILED Element: node, Attribute: color, Additional: ") +
                          c.text);
            // Items stored before the error are given up too: the block is released.
            EXPECT_EQ(h.parser.attributeStack.top(), nullptr);
        } else {
            EXPECT_NE(array.data, nullptr);
        }
    }
}

TEST(AttributeLists, NumberLists) {
    Harness h;
    ParserArray<float> floats;
    EXPECT_TRUE(attributeToFloatList(h.parser, "1 2 3 ", floats, 0, 0));
    EXPECT_EQ(items(floats), (std::vector<float>{1, 2, 3}));
    ParserArray<float> defaults;
    EXPECT_TRUE(attributeToFloatList(h.parser, "0.0E1 0.0E1 0.0E1 1.0E0", defaults, 0, 0));
    EXPECT_EQ(items(defaults), (std::vector<float>{0, 0, 0, 1}));
    ParserArray<float> dangling;
    // A lone sign at the end counts as an unfinished number and is dropped silently.
    EXPECT_TRUE(attributeToFloatList(h.parser, "1 2 -", dangling, 0, 0));
    EXPECT_EQ(items(dangling), (std::vector<float>{1, 2}));
    ParserArray<float> blank;
    EXPECT_TRUE(attributeToFloatList(h.parser, " \t ", blank, 0, 0));
    EXPECT_NE(blank.data, nullptr);
    EXPECT_EQ(blank.size, 0u);
    EXPECT_TRUE(h.errors.records.empty());

    ParserArray<float> bad;
    // The element hash is 0 here, and the message leaves out the Element part.
    EXPECT_TRUE(attributeToFloatList(h.parser, "1 2 x", bad, 0, elementHash("color")));
    EXPECT_EQ(bad.data, nullptr);
    EXPECT_EQ(bad.size, 0u);
    ASSERT_EQ(h.errors.records.size(), 1u);
    EXPECT_EQ(h.errors.records[0].message, "Error: ERROR_ATTRIBUTE_PARSING_FAILED Attribute: color, Additional: x");

    ParserArray<int64_t> ints;
    // A sign also starts a new item, so "1-2" is 1 and -2. The last value is INT64_MIN, whose
    // magnitude is one more than int64_t can hold as a positive number.
    EXPECT_TRUE(attributeToIntList(h.parser, "1-2 +3 -9223372036854775808", ints, 0, 0));
    EXPECT_EQ(items(ints), (std::vector<int64_t>{1, -2, 3, INT64_MIN}));
    ParserArray<int64_t> trailing;
    EXPECT_TRUE(attributeToIntList(h.parser, "3 -", trailing, 0, 0));
    EXPECT_EQ(items(trailing), (std::vector<int64_t>{3}));
    ParserArray<int64_t> badInt;
    h.errors.stop = true;
    // The text starts after the consumed sign and is cut to 20 characters, a to t. With stop set,
    // the error makes the call return false.
    EXPECT_FALSE(attributeToIntList(h.parser, "4 -abcdefghijklmnopqrstuvwxyz", badInt, 0, 0));
    EXPECT_EQ(h.errors.records.back().text, "abcdefghijklmnopqrst");
}

TEST(AttributeLists, BlocksGrowByDoublingAtTheTop) {
    Harness h;
    ParserArray<float> five;
    // Capacity goes 1, 2, 4, 8: the fourth item fills the block and doubles it, so the fifth
    // already has room.
    EXPECT_TRUE(attributeToFloatList(h.parser, "1 2 3 4 5", five, 0, 0));
    EXPECT_EQ(items(five), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(h.parser.attributeStack.top(), five.data);
    EXPECT_EQ(h.parser.attributeStack.topSize(), 8 * sizeof(float));
    // The finished block is the caller's to release. One call empties the stack, so growth left no
    // earlier blocks below it.
    h.parser.attributeStack.deallocate();
    EXPECT_EQ(h.parser.attributeStack.top(), nullptr);

    // A block doubles as soon as it is full: capacity by item count.
    struct Case {
        const char* value;
        uint64_t capacity;
    };
    const Case cases[] = {{"", 1}, {"7", 2}, {"7 8", 4}, {"7 8 9", 4}, {"7 8 9 0", 8}};
    for (const Case& c : cases) {
        ParserArray<float> floats;
        EXPECT_TRUE(attributeToFloatList(h.parser, c.value, floats, 0, 0));
        EXPECT_EQ(h.parser.attributeStack.topSize(), c.capacity * sizeof(float)) << c.value;
        h.parser.attributeStack.deallocate();
        ParserArray<ParserString> tokens;
        EXPECT_TRUE(attributeToStringList(h.parser, c.value, tokens, nullptr, 0, 0));
        EXPECT_EQ(h.parser.attributeStack.topSize(), c.capacity * sizeof(ParserString)) << c.value;
        EXPECT_EQ(h.parser.attributeStack.top(), tokens.data);
        h.parser.attributeStack.deallocate();
    }
    EXPECT_EQ(h.parser.attributeStack.top(), nullptr);
}

TEST(AttributeLists, StringLists) {
    Harness h;
    const char* value = "a b  c";
    ParserArray<ParserString> tokens;
    EXPECT_TRUE(attributeToStringList(h.parser, value, tokens, nullptr, 0, 0));
    ASSERT_EQ(tokens.size, 3u);
    // Tokens point into the value instead of copying it, so the value must outlive them, and a
    // token ends at its length, not at a null character.
    EXPECT_EQ(tokens.data[0].text, value);
    EXPECT_EQ(std::string(tokens.data[2].text, tokens.data[2].length), "c");
    EXPECT_EQ(tokens.data[2].text, value + 5);

    auto check = [](const ParserString* token) {
        return token->text[0] == '1' ? ERROR_VALIDATION_PATTERN : SIMPLE_TYPE_VALIDATION_OK;
    };
    ParserArray<ParserString> checked;
    // A token that fails its check is reported, but if parsing goes on the list keeps all three,
    // unlike a value that cannot be parsed. The text starts right after the previous token, "ok".
    EXPECT_TRUE(attributeToStringList(h.parser, "ok 1no fine", checked, check, elementHash("node"), elementHash("color")));
    EXPECT_EQ(checked.size, 3u);
    ASSERT_EQ(h.errors.records.size(), 1u);
    EXPECT_EQ(h.errors.records[0].type, ERROR_VALIDATION_PATTERN);
    EXPECT_EQ(h.errors.records[0].text, " 1no fine");

    h.errors.stop = true;
    ParserArray<ParserString> stopped;
    EXPECT_FALSE(attributeToStringList(h.parser, "1no", stopped, check, 0, 0));
    EXPECT_EQ(stopped.data, nullptr);
    // Only the block of the stopped call is released; the earlier list stays on top.
    EXPECT_EQ(h.parser.attributeStack.top(), checked.data);

    ParserArray<ParserString> empty;
    EXPECT_TRUE(attributeToStringList(h.parser, "", empty, nullptr, 0, 0));
    EXPECT_EQ(empty.size, 0u);
    EXPECT_NE(empty.data, nullptr);
}

TEST(AttributeLists, ExhaustedStackStopsTheParse) {
    RecordingCallbacks callbacks;
    RecordingErrorHandler errors;
    TestParser parser(&callbacks, &errors, 64);
    std::string value;
    // 40,000 floats take 160,000 bytes, more than the 128 KiB that frame 11 holds when the first
    // frame has 64 bytes.
    for (int i = 0; i < 40000; ++i) {
        value += "1 ";
    }
    ParserArray<float> array;
    // Running out returns false even though this test never sets stop, unlike the parse errors
    // above.
    EXPECT_FALSE(attributeToFloatList(parser, value.c_str(), array, 0, 0));
    EXPECT_EQ(array.data, nullptr);
    ASSERT_EQ(errors.records.size(), 1u);
    EXPECT_EQ(errors.records[0].severity, 1);
    EXPECT_EQ(errors.records[0].text, "parser stack exhausted");
    EXPECT_EQ(parser.attributeStack.top(), nullptr);
}

} // namespace
