// Error records, their messages and the reporters of the runtime.
#include "TestVersion.h"

#include "parser/runtime/ElementHash.h"
#include "parser/runtime/ParseError.h"

#include <gtest/gtest.h>

namespace {

using testversion::RecordingCallbacks;
using testversion::RecordingErrorHandler;
using testversion::TestParser;

// A part is left out when its value is empty: a null name, or 0 for the line or column. The
// severity word and "Additional: " stay even when the text is empty, so a message can end in a
// blank.
TEST(ParseErrorRecord, MessageHasEachPartOnlyWhenPresent) {
    struct Case {
        int32_t severity;
        int32_t type;
        const char* element;
        const char* attribute;
        uint64_t line;
        uint64_t column;
        const char* text;
        const char* message;
    };
    // Types 24 and -1 have no name, so the message goes from the severity straight to the next
    // part. The type needs no separator because its name brings its own blank, while the element,
    // attribute, line and column parts end in a comma and a blank.
    const Case cases[] = {
        {1, ERROR_XML_PARSER_ERROR, nullptr, nullptr, 0, 0, "bad\n",
         "Critical error: ERROR_XML_PARSER_ERROR Additional: bad\n"},
        {0, ERROR_VALIDATION_MAX_LENGTH, "float3", nullptr, 0, 0, "",
         "Error: ERROR_VALIDATION_MAX_LENGTH Element: float3, Additional: "},
        {0, ERROR_ATTRIBUTE_PARSING_FAILED, "node", "layer", 12, 7, "x",
         "Error: ERROR_ATTRIBUTE_PARSING_FAILED Element: node, Attribute: layer, Line: 12, Column: 7, Additional: x"},
        {0, ERROR_UNKNOWN_ATTRIBUTE, nullptr, "a", 3, 0, "t", "Error: ERROR_UNKNOWN_ATTRIBUTE Attribute: a, Line: 3, Additional: t"},
        {0, ERROR_VALIDATION_PATTERN, nullptr, nullptr, 0, 9, "", "Error: ERROR_VALIDATION_PATTERN Column: 9, Additional: "},
        {0, 24, "e", nullptr, 0, 0, "t", "Error: Element: e, Additional: t"},
        {0, -1, nullptr, nullptr, 0, 0, "t", "Error: Additional: t"},
        {0, SIMPLE_TYPE_VALIDATION_OK, nullptr, nullptr, 0, 0, "", "Error: SIMPLE_TYPE_VALIDATION_OK Additional: "},
    };
    for (const Case& c : cases) {
        const ParseErrorRecord record(c.severity, c.type, c.element, c.attribute, c.line, c.column, c.text);
        EXPECT_EQ(record.getFullErrorMessage(), c.message);
    }
}

TEST(ParseErrorRecord, TypeNamesCarryTheirBlank) {
    EXPECT_STREQ(parseErrorTypeName(0), "ERROR_COULD_NOT_OPEN_FILE ");
    EXPECT_STREQ(parseErrorTypeName(9), "ERROR_VALIDATION_SEQUENCE_PREVIOUS_SIBLING_NOT_PRESENT ");
    EXPECT_STREQ(parseErrorTypeName(19), "ERROR_VALIDATION_LENGTH ");
    EXPECT_STREQ(parseErrorTypeName(23), "SIMPLE_TYPE_VALIDATION_OK ");
    EXPECT_EQ(parseErrorTypeName(24), nullptr);
    // A null name cannot be made into a std::string, so the count must stop before 24, the first
    // type without a name. The two checks together say that a name holds one blank, at its end.
    for (int32_t t = 0; t < PARSE_ERROR_TYPE_COUNT; ++t) {
        const std::string name = parseErrorTypeName(t);
        EXPECT_EQ(name.back(), ' ');
        EXPECT_EQ(name.find(' '), name.size() - 1);
    }
}

TEST(SchemaParserRuntime, ReportersNameElementAndAttribute) {
    RecordingCallbacks callbacks;
    RecordingErrorHandler errors;
    TestParser parser(&callbacks, &errors);
    // The reporter turns hashes back into names through this map. The test enters "count" itself
    // so that the third record can name the attribute.
    parser.hashNameMap[elementHash("count")] = "count";

    // With no element on the stack there is nothing to name, and a null text is written as an
    // empty one. False is the error handler's answer to go on.
    EXPECT_FALSE(parser.reportErrorAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, nullptr));
    EXPECT_FALSE(parser.reportError(ERROR_VALIDATION_PATTERN, 0, nullptr, "t"));
    EXPECT_FALSE(parser.reportAttributeError(ERROR_ATTRIBUTE_PARSING_FAILED, elementHash("float_array"),
                                             elementHash("count"), "x"));
    // Neither hash has an entry in the map, so both parts are left out of the message rather than
    // printed as numbers.
    EXPECT_FALSE(parser.reportAttributeError(ERROR_ATTRIBUTE_PARSING_FAILED, 0x1234, 0x5678, "y"));
    parser.elementStack.push_back(ElementStackEntry{elementHash("asset"), 0, 2, 0});
    EXPECT_FALSE(parser.reportErrorAtCurrentElement(ERROR_UNKNOWN_ELEMENT, "foo"));
    ASSERT_EQ(errors.records.size(), 5u);
    EXPECT_EQ(errors.records[0].message, "Error: ERROR_TEXTDATA_PARSING_FAILED Additional: ");
    EXPECT_EQ(errors.records[1].message, "Error: ERROR_VALIDATION_PATTERN Additional: t");
    EXPECT_EQ(errors.records[2].message,
              "Error: ERROR_ATTRIBUTE_PARSING_FAILED Element: float_array, Attribute: count, Additional: x");
    EXPECT_EQ(errors.records[3].message, "Error: ERROR_ATTRIBUTE_PARSING_FAILED Additional: y");
    EXPECT_EQ(errors.records[4].message, "Error: ERROR_UNKNOWN_ELEMENT Element: asset, Additional: foo");
    for (const auto& record : errors.records) {
        EXPECT_EQ(record.severity, 0);
    }
    // The reporter hands back the error handler's answer, where true means stop. The list data
    // handlers use the opposite sense: there false ends the parse.
    errors.stop = true;
    EXPECT_TRUE(parser.reportError(ERROR_VALIDATION_PATTERN, 0, nullptr, nullptr));
}

TEST(SchemaParserRuntime, WithoutAnErrorHandlerReportsAreDropped) {
    RecordingCallbacks callbacks;
    TestParser parser(&callbacks, nullptr);
    EXPECT_FALSE(parser.reportError(ERROR_VALIDATION_PATTERN, 0, nullptr, "t"));
    EXPECT_FALSE(parser.reportErrorAtCurrentElement(ERROR_VALIDATION_PATTERN, "t"));
    EXPECT_FALSE(parser.failStackExhausted());
}

// The parent is the entry below the top, so it takes two open elements to have one. Zero stands
// for no parent, on an empty stack as well as at the root element.
TEST(SchemaParserRuntime, ParentElementHash) {
    RecordingCallbacks callbacks;
    TestParser parser(&callbacks, nullptr);
    EXPECT_EQ(parser.getParentElementHash(), 0u);
    parser.elementStack.push_back(ElementStackEntry{11, 0, 1, 0});
    EXPECT_EQ(parser.getParentElementHash(), 0u);
    parser.elementStack.push_back(ElementStackEntry{22, 0, 2, 0});
    EXPECT_EQ(parser.getParentElementHash(), 11u);
}

TEST(ElementHash, MatchesTheKnownValues) {
    EXPECT_EQ(elementHash("COLLADA"), 0x084105C1u);
    EXPECT_EQ(elementHash("asset"), 0x0068A9C4u);
    EXPECT_EQ(elementHash("xmlns"), 0x007F4353u);
    EXPECT_EQ(elementHash("xml:base"), 0x04008F65u);
    EXPECT_EQ(elementHash("http://www.collada.org/2005/11/COLLADASchema"), 0x0D2CBC11u);
    EXPECT_EQ(elementHash("http://www.collada.org/2008/03/COLLADASchema"), 0x0DFCCE11u);
    EXPECT_EQ(elementHash("http://www.w3.org/1998/Math/MathML"), 0x0A1BB97Cu);
    // This name and the next share one hash, so a hash alone does not tell the two apart.
    EXPECT_EQ(elementHash("float2x2____float2x2"), 0x08753302u);
    EXPECT_EQ(elementHash("float4x2____float4x2"), 0x08753302u);
    EXPECT_EQ(elementHash("float3x3____float3x3"), 0x0F753303u);
    // Each step shifts the hash left by four bits and adds the character: 0x73, then 0x730 + 0x65
    // = 0x795, then 0x7950 + 0x70 = 0x79C0. The name is too short for the top four bits to be
    // folded back.
    EXPECT_EQ(elementHash("sep"), 0x79C0u);
    static_assert(elementHash("annotation_xml") == 0xB16C11Cu);
    EXPECT_EQ(elementHash("annotation_xml"), 0xB16C11Cu);
    EXPECT_EQ(elementHash("clear_color"), 137661154u);
    // Bytes above 0x7F count as negative: 0x80 adds -128.
    uint32_t h = (0u << 4) + static_cast<uint32_t>(-128);
    // The sum is 0xFFFFFF80, so the top four bits are 0xF0000000. Shifted down by 24 they give
    // 0xF0, which is mixed into the low byte, and clearing the top bits leaves 0x0FFFFF70.
    const uint32_t g = h & 0xF0000000u;
    h = (h ^ (g >> 24)) & ~g;
    EXPECT_EQ(elementHash("\x80"), h);
    EXPECT_EQ(h, 0x0FFFFF80u ^ 0xF0u);
}

// The split is at the last colon that has a character after it, so the colon ending "asset:" or
// "a:b:" stays in the local part. An empty prefix hashes to 0 just as an absent one does, and
// hasPrefix tells ":a" from "a".
TEST(ElementHash, SplitsThePrefix) {
    struct Case {
        const char* name;
        uint32_t prefix;
        uint32_t local;
        bool hasPrefix;
    };
    const Case cases[] = {
        {"asset", 0, elementHash("asset"), false},
        {"c:asset", elementHash("c"), elementHash("asset"), true},
        {"asset:", 0, elementHash("asset:"), false},
        {"xmlns:c", elementHash("xmlns"), elementHash("c"), true},
        {":a", 0, elementHash("a"), true},
        {"", 0, 0, false},
        // Two colons: the prefix is the segment before the last one, not all before it.
        {"a:xmlns:c", elementHash("xmlns"), elementHash("c"), true},
        {"xmlns:a:c", elementHash("a"), elementHash("c"), true},
        {"a:b:", elementHash("a"), elementHash("b:"), true},
    };
    for (const Case& c : cases) {
        const SplitElementHash split = splitElementHash(c.name);
        EXPECT_EQ(split.prefixHash, c.prefix) << c.name;
        EXPECT_EQ(split.localHash, c.local) << c.name;
        EXPECT_EQ(split.hasPrefix, c.hasPrefix) << c.name;
    }
}

} // namespace
