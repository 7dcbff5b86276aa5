// The shader-profile handlers of the 1.5 parser through the real dispatcher: the GL and
// GLES enumeration unions, and the platforms list of profile_GLES2.
#include "parser/collada15/Collada15CallLog.h"
#include "parser/collada15/EnumerationUnions.h"
#include "parser/collada15/tests/ParseHelpers.h"
#include "parser/collada14/tests/CallLogWalk.h"
#include "parser/collada14/tests/UnionCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace collada15test;

namespace {

// Keeps the values the telling members deliver.
struct Capture : Collada15RecordingCallbacks {
    std::vector<std::pair<uint32_t, uint32_t>> glValues;
    std::vector<std::pair<uint32_t, uint32_t>> glesValues;
    std::vector<std::vector<std::string>> platforms;

    bool data_enum____gl_enumeration_type(EnumerationUnionValue value) override {
        glValues.emplace_back(value.memberIndex, value.value);
        return Collada15RecordingCallbacks::data_enum____gl_enumeration_type(value);
    }
    bool data_enum____gles_enumeration_type(EnumerationUnionValue value) override {
        glesValues.emplace_back(value.memberIndex, value.value);
        return Collada15RecordingCallbacks::data_enum____gles_enumeration_type(value);
    }
    bool begin_profile_GLES2(const Collada15AttributeData_profile_GLES2* a) override {
        std::vector<std::string> items;
        for (uint64_t i = 0; i < a->platforms.size; ++i) {
            items.emplace_back(a->platforms.data[i].text, a->platforms.data[i].length);
        }
        platforms.push_back(items);
        return Collada15RecordingCallbacks::begin_profile_GLES2(a);
    }
};

// Answers stop for the reports whose numbers (from 0) are listed.
struct ScriptedErrors : RecordingErrors {
    std::vector<size_t> stops;
    bool handleError(const ParseErrorRecord& record) override {
        const size_t n = briefs.size();
        RecordingErrors::handleError(record);
        return std::find(stops.begin(), stops.end(), n) != stops.end();
    }
};

struct CaptureVersion : Collada15Version {
    using Recording = Capture;
};

using HandlerRun = collada14test::BasicParseRun<CaptureVersion, ScriptedErrors>;

std::string effects(const std::string& body) {
    return document("<library_effects><effect id=\"e\">" + body + "</effect></library_effects>");
}

std::string gles2(const std::string& attributes, const std::string& body = "") {
    return effects("<profile_GLES2 language=\"GLSLES\"" + attributes + ">" + body +
                   "<technique sid=\"t\"><pass/></technique></profile_GLES2>");
}

TEST(Collada15EnumerationUnions, MembersAreTriedInUnionOrder) {
    collada14test::expectUnionConversions(parseGlEnumeration15, parseGlesEnumeration15);
}

// The enum values of the shader parameters: the GLES2, GLSL and CG ones take the GL union,
// the GLES one the GLES union; a text no member holds is reported with the element's text.
TEST(Collada15EnumerationUnions, EnumValuesThroughTheParser) {
    HandlerRun run;
    run.parse(effects("<profile_GLES2 language=\"GLSLES\"><newparam sid=\"a\"><enum>INVERT</enum></newparam>"
                      "<newparam sid=\"b\"><enum> FUNC_ADD\n</enum></newparam><technique sid=\"t\"><pass/></technique>"
                      "</profile_GLES2><profile_GLES><newparam sid=\"c\"><enum>INVERT</enum></newparam>"
                      "<newparam sid=\"d\"><enum>FUNC_ADD</enum></newparam><newparam sid=\"e\"><enum>SMOOTH FLAT</enum>"
                      "</newparam><technique sid=\"t\"><pass/></technique></profile_GLES>"),
              false);
    EXPECT_TRUE(run.stackEmpty);
    EXPECT_EQ(run.callbacks.glValues, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 5}, {2, 0}}));
    EXPECT_EQ(run.callbacks.glesValues, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 5}, {10, 1}}));
    EXPECT_EQ(run.errors.briefs, (std::vector<std::string>{"3 enum FUNC_ADD"}));
}

TEST(Collada15EnumerationUnions, UnconvertedEnumStopsWhenAsked) {
    HandlerRun run;
    run.errors.stops = {0};
    run.parse(effects("<profile_GLSL><newparam sid=\"a\"><enum/></newparam><technique sid=\"t\"><pass/></technique>"
                      "</profile_GLSL>"),
              false);
    EXPECT_EQ(run.errors.briefs, (std::vector<std::string>{"3 enum"}));
    EXPECT_TRUE(run.callbacks.glValues.empty());
    EXPECT_EQ(run.begunNames().back(), "enum");
}

TEST(Collada15ShaderHandlers, PlatformsListItemsAndTheirCheck) {
    const struct {
        const char* attributes;
        std::vector<std::string> platforms;
        std::vector<std::string> briefs;
    } cases[] = {
        {" platforms=\"PC  Phone\tconsole:1\"", {"PC", "Phone", "console:1"}, {}},
        {"", {}, {}},
        {" platforms=\"\"", {}, {}},
        // An item that fails its check is reported with the text from the blank before it; the list
        // is kept.
        {" platforms=\"PC 1x Phone\"", {"PC", "1x", "Phone"}, {"22 profile_GLES2  1x Phone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        HandlerRun run;
        run.parse(gles2(c.attributes), false);
        EXPECT_TRUE(run.stackEmpty);
        EXPECT_EQ(run.errors.briefs, c.briefs);
        ASSERT_EQ(run.callbacks.platforms.size(), 1u);
        EXPECT_EQ(run.callbacks.platforms[0], c.platforms);
    }
}

// A stop answer to an item's report: the list's block is given back before the attribute's
// own report, so when that one answers go on the stacks stay paired to the end.
TEST(Collada15ShaderHandlers, PlatformsStoppedThenGoOnKeepsTheStacksInStep) {
    HandlerRun run;
    run.errors.stops = {0};
    run.parse(gles2(" platforms=\"PC 1x\"", "<newparam sid=\"n\"><float>1</float></newparam>"), false);
    ASSERT_EQ(run.errors.types.size(), 2u);
    EXPECT_EQ(run.errors.types[0], ERROR_VALIDATION_PATTERN);
    EXPECT_EQ(run.errors.types[1], ERROR_ATTRIBUTE_PARSING_FAILED);
    EXPECT_TRUE(run.stackEmpty);
    EXPECT_EQ(run.callbacks.events.back().kind, 'e');
    EXPECT_EQ(run.callbacks.events.back().typeIndex, 0u);
}

// A technique outside the shader profiles holds open content.
bool isOpenContent(const xmlNode* node) {
    const char* name = reinterpret_cast<const char*>(node->name);
    return std::strcmp(name, "technique") == 0 && node->parent != nullptr &&
           std::strncmp(reinterpret_cast<const char*>(node->parent->name), "profile_", 8) != 0;
}

// The elements of the core and effect areas that the shader document uses: their attributes
// are compared where those areas' tests compare them.
bool isOutsideTheShaderProfiles(const xmlNode* node) {
    const char* name = reinterpret_cast<const char*>(node->name);
    for (const char* other : {"effect", "annotate", "image", "instance_image"}) {
        if (std::strcmp(name, other) == 0) {
            return true;
        }
    }
    return std::strcmp(name, "technique") == 0 && node->parent != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(node->parent->name), "extra") == 0;
}

// Every attribute and text value of the schema-valid shader document, set against what an
// independent libxml2 tree walk reads from it.
TEST(Collada15ShaderHandlers, CallbacksReceiveWhatTheTreeHolds) {
    const std::string path = std::string(VELLANOR_SOURCE_DIR) + "/parser/collada15/tests/data/shaders.dae";
    Collada15CallLog log;
    RecordingErrors errors;
    RecordingUnknown unknown;
    Collada15SchemaParser parser(&log, &errors);
    buildFullHandlerMap15(parser);
    fillNameMap15(parser);
    parser.unknownElementHandler = &unknown;
    LibxmlSaxAdapter adapter;
    adapter.handler = &parser;
    parser.saxParser = &adapter;
    ASSERT_TRUE(adapter.parseFile(path.c_str()));
    EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();

    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    const auto logged = collada14test::readLog(log.text);
    ASSERT_EQ(logged[0].children.size(), 1u);
    collada14test::Walk walk(logged, isOpenContent, isOutsideTheShaderProfiles);
    walk.compare(xmlDocGetRootElement(doc), logged[0].children[0], "");
    xmlFreeDoc(doc);
    EXPECT_EQ(walk.compared, log.begins);
    EXPECT_GT(walk.values, 500u);
}

}  // namespace
