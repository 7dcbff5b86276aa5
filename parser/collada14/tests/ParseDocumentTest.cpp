// Whole documents through LibxmlSaxAdapter and the generated parser.
#include "parser/collada14/tests/ParseHelpers.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace collada14test;

namespace {

// Checks the 1.4 parser at three levels: whole data files compared with libxml2's own tree of the
// same file, small inline documents run through runParse, and SAX calls fed by hand to a parser
// that has no adapter. The recorders keep each call as an event with a kind ('b' begin, 'd' data,
// 'e' end), a type index into collada14Tables(), a count and a value. dataCalls and valuesByType
// reduce these events to the lists and sums that the expectations compare. Parsers and recorders
// are local to a test or its fixture, so nothing recorded carries over. The data path needs
// VELLANOR_SOURCE_DIR to be defined as a string when this is compiled.
const std::string kData = std::string(VELLANOR_SOURCE_DIR) + "/parser/collada14/tests/data/";

// collectElements applies the answer to the children of the node, not to the node itself. A
// technique under extra therefore still counts as declared, while what it holds is expected at the
// unknown-element handler.
bool isOpenContentParent(const xmlNode* node) {
    // The content of a technique outside the profiles, and of the open surface initialisers.
    const char* name = reinterpret_cast<const char*>(node->name);
    if (std::strcmp(name, "init_as_null") == 0 || std::strcmp(name, "init_as_target") == 0) {
        return true;
    }
    // The whole name is compared, so technique_common is no match. A technique without a parent
    // has to leave here, because the next statement reads the parent's name.
    if (std::strcmp(name, "technique") != 0 || node->parent == nullptr) {
        return false;
    }
    // Eight characters cover exactly "profile_", so the technique of profile_COMMON or
    // profile_GLES gives false, and one under extra gives true.
    return std::strncmp(reinterpret_cast<const char*>(node->parent->name), "profile_", 8) != 0;
}

// One test parameter: a file name relative to kData, whose part before the dot also becomes the
// name of the test.
struct DocumentCase {
    const char* file;
};

class SchemaValidDocuments : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(SchemaValidDocuments, EveryElementReachesItsGeneratedType) {
    // The file is read twice, first by libxml2 into a tree that gives the expected names in
    // document order, then by the parser. No list of reports is passed, so a single report fails
    // the case.
    expectSchemaValidRun<ParseRun>(kData + GetParam().file, isOpenContentParent);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SchemaValidDocuments,
                         ::testing::Values(DocumentCase{"asset_only.dae"}, DocumentCase{"geometry.dae"},
                                           DocumentCase{"scene.dae"}, DocumentCase{"physics.dae"},
                                           DocumentCase{"effects_common.dae"}, DocumentCase{"effects_glsl.dae"},
                                           DocumentCase{"effects_cg.dae"}, DocumentCase{"effects_gles.dae"},
                                           DocumentCase{"shared_x2.dae"}, DocumentCase{"shared_x3.dae"},
                                           DocumentCase{"shared_x4.dae"}, DocumentCase{"shared_rgb.dae"},
                                           DocumentCase{"core_full.dae"}, DocumentCase{"effects_full.dae"},
                                           DocumentCase{"physics_full.dae"}, DocumentCase{"effects_passes.dae"}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique. "effects_glsl.dae" becomes
                             // "effects_glsl"; two files that differ only after the first dot
                             // would clash.
                             return name.substr(0, name.find('.'));
                         });

// The data calls of the element types in order: (type identifier, values delivered).
std::vector<std::pair<std::string, uint64_t>> dataCalls(const ParseRun& run) {
    std::vector<std::pair<std::string, uint64_t>> out;
    for (const auto& e : run.callbacks.events) {
        // One pair is kept per call and nothing is merged, so a list that arrives in blocks stays
        // visible as several pairs.
        if (e.kind == 'd') {
            out.emplace_back(collada14Tables().types[e.typeIndex].ident, e.count);
        }
    }
    return out;
}

// Values delivered per element type.
std::map<std::string, uint64_t> valuesByType(const ParseRun& run) {
    std::map<std::string, uint64_t> out;
    for (const auto& [type, count] : dataCalls(run)) {
        // A missing key starts at 0, so blocks of 1000, 1000 and 500 add up to 2500. A type
        // without a data call gets no key at all, which tests can ask for with count().
        out[type] += count;
    }
    return out;
}

TEST(SharedHashes, MatrixTypesKeepTheirOwnOperations) {
    // The expected totals are rows times columns, such as 6 for float3x2. The keys are generated
    // identifiers, so values handled as another matrix type of the same file would show up under
    // the wrong key or in the wrong number.
    const std::pair<const char*, std::map<std::string, uint64_t>> cases[] = {
        {"shared_x2.dae", {{"float2x2____float2x2", 4}, {"float3x2____float3x2", 6}, {"float4x2____float4x2", 8}}},
        {"shared_x3.dae", {{"float2x3____float2x3", 6}, {"float3x3____float3x3", 9}, {"float4x3____float4x3", 12}}},
        {"shared_x4.dae", {{"float2x4____float2x4", 8}, {"float3x4____float3x4", 12}, {"float4x4____float4x4", 16}}},
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        ParseRun run;
        runParse(run, kData + file, true);
        auto values = valuesByType(run);
        // The texts of the asset are delivered as data too. They are taken out so that the whole
        // map can be compared with the matrices alone.
        values.erase("created");
        values.erase("modified");
        EXPECT_EQ(values, expected);
    }
}

TEST(SharedHashes, BothRgbTypesKeepTheirOwnOperations) {
    ParseRun run;
    runParse(run, kData + "shared_rgb.dae", true);
    // The identifiers carry the name of the parent element, so if one type were taken for the
    // other, its own identifier would be missing from this list.
    const auto types = run.begunTypes();
    EXPECT_NE(std::find(types.begin(), types.end(), "texcombiner__RGB"), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), "blend_equation_separate__RGB"), types.end());
}

TEST(Content, ListsArriveInBlocksAndValuesOnce) {
    std::string values;
    for (int i = 0; i < 2500; ++i) {
        values += std::to_string(i) + " ";
    }
    ParseRun run;
    runParse(run,
             document("<library_geometries><geometry><mesh><source id=\"s\"><float_array count=\"2500\">" + values +
                      "</float_array></source></mesh></geometry></library_geometries>"),
             false);
    using P = std::pair<std::string, uint64_t>;
    std::vector<P> arrays;
    for (const auto& c : dataCalls(run)) {
        if (c.first == "float_array") {
            arrays.push_back(c);
        }
    }
    // A block holds at most 1000 values here: 2500 arrive as 1000 + 1000 + 500, the remainder as a
    // block of its own.
    EXPECT_EQ(arrays, (std::vector<P>{{"float_array", 1000}, {"float_array", 1000}, {"float_array", 500}}));

    ParseRun axis;
    // Written out in full because document() brings a fixed asset, and this run needs a
    // contributor and an up_axis inside it.
    runParse(axis, std::string("<COLLADA xmlns=\"") + kNamespace +
                       "\" version=\"1.4.1\"><asset><contributor><author>a</author><source_data>file.max</source_data>"
                       "</contributor><created>x</created><modified>y</modified><up_axis>Z_UP</up_axis></asset></COLLADA>",
             false);
    const auto calls = dataCalls(axis);
    EXPECT_NE(std::find(calls.begin(), calls.end(), P{"author", 1}), calls.end());
    // The URI "file.max" counts as one value although it has eight characters, whereas plain text
    // such as the author is counted in characters.
    EXPECT_NE(std::find(calls.begin(), calls.end(), P{"source_data", 1}), calls.end());
    EXPECT_TRUE(axis.stackEmpty);
}

TEST(Content, UnconvertibleValueIsReportedAndNotDelivered) {
    ParseRun run;
    runParse(run,
             document("<library_cameras><camera><optics><technique_common><perspective><xfov>abc</xfov>"
                      "<znear>1</znear><zfar>2</zfar></perspective></technique_common></optics></camera>"
                      "</library_cameras>"),
             false);
    // ASSERT rather than EXPECT, since the lines below read element 0 and would run past the end
    // of an empty vector.
    ASSERT_EQ(run.errors.types.size(), 1u);
    EXPECT_EQ(run.errors.types[0], ERROR_TEXTDATA_PARSING_FAILED);
    EXPECT_EQ(run.errors.texts[0], "abc");
    EXPECT_NE(run.errors.messages[0].find("xfov"), std::string::npos) << run.errors.messages[0];
    for (const auto& c : dataCalls(run)) {
        EXPECT_NE(c.first, "xfov");
    }
    // The error handler answered false, so the parse went on past the bad value and still unwound
    // its stacks.
    EXPECT_TRUE(run.stackEmpty);
}

TEST(Content, EmptyValuesAndBinaryData) {
    ParseRun run;
    runParse(run,
             document("<library_images><image><data>00FF10</data></image></library_images>"
                      "<library_cameras><camera><optics><technique_common><perspective><xfov/><znear>1</znear>"
                      "<zfar>2</zfar></perspective></technique_common></optics></camera></library_cameras>"
                      "<library_nodes><node><instance_controller url=\"#c\"><skeleton/></instance_controller>"
                      "</node></library_nodes>"),
             false);
    const auto values = valuesByType(run);
    // Asked with count(), because at() throws for a missing key, and a missing key is what is
    // expected here.
    EXPECT_EQ(values.count("xfov"), 0u);
    EXPECT_EQ(values.at("skeleton"), 1u);  // a URI element without text delivers the empty URI
    // Two hexadecimal digits make one value: "00FF10" is delivered as 3 bytes.
    EXPECT_EQ(values.at("data"), 3u);
    // The empty xfov is the one report of the document: a number cannot be made from no text, and
    // the reported text is empty as well.
    ASSERT_EQ(run.errors.types, std::vector<int32_t>{ERROR_TEXTDATA_PARSING_FAILED});
    EXPECT_EQ(run.errors.texts[0], "");
    EXPECT_TRUE(run.stackEmpty);
}

TEST(Content, EnumerationTextTakesTheFirstToken) {
    struct Case {
        const char* text;
        int64_t value;  // -1: reported, not delivered
        const char* reported;
    };
    // Blanks before the token are skipped and whatever follows it is ignored, so "X_UP Y_UP" gives
    // 0. The token has to match whole and in case, which rules out X_UPPER and z_up. Text of
    // blanks alone is reported as it stands.
    const Case cases[] = {
        {"Z_UP", 2, ""}, {"  Y_UP\n", 1, ""}, {"X_UP Y_UP", 0, ""}, {"X_UPPER", -1, "X_UPPER"}, {"z_up", -1, "z_up"},
        {"   ", -1, "   "}, {"", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseRun run;
        runParse(run, std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.4.1\"><asset><created>x</created>"
                      "<modified>y</modified><up_axis>" + c.text + "</up_axis></asset></COLLADA>", false);
        // Stands for "no data call"; the values in the table start at 0, so it cannot be mistaken
        // for one. Should the element deliver twice, the last value would be kept.
        int64_t delivered = -1;
        for (const auto& e : run.callbacks.events) {
            if (e.kind == 'd' && std::strcmp(collada14Tables().types[e.typeIndex].ident, "up_axis") == 0) {
                delivered = static_cast<int64_t>(e.value);
            }
        }
        EXPECT_EQ(delivered, c.value);
        if (c.value < 0) {
            ASSERT_EQ(run.errors.types, std::vector<int32_t>{ERROR_TEXTDATA_PARSING_FAILED});
            EXPECT_EQ(run.errors.texts[0], c.reported);
        } else {
            EXPECT_TRUE(run.errors.types.empty());
        }
        EXPECT_TRUE(run.stackEmpty);
    }
}

TEST(Dispatch, ForeignElementsAndNamespaces) {
    // A COLLADA local name in another namespace is not dispatched through its record.
    ParseRun run;
    runParse(run,
             document("<library_nodes xmlns:o=\"urn:other\"><node><o:instance_node url=\"#x\"/></node>"
                      "</library_nodes>"),
             false);
    // The handler receives the name as written, prefix included, although the local name is one
    // that COLLADA declares.
    EXPECT_EQ(run.unknown.names, std::vector<std::string>{"o:instance_node"});
    // Without an unknown-element handler it is reported under its parent.
    ParseRun bare;
    runParse(bare, document("<library_nodes><node><bogus><x/></bogus></node></library_nodes>"), false, false);
    // One report is expected although x is unknown too: what lies inside an unknown element adds
    // none of its own.
    ASSERT_EQ(bare.errors.types.size(), 1u);
    EXPECT_EQ(bare.errors.types[0], ERROR_UNKNOWN_ELEMENT);
    EXPECT_EQ(bare.errors.texts[0], "bogus");
    EXPECT_NE(bare.errors.messages[0].find("node"), std::string::npos);
}

TEST(Dispatch, FalseFromACallbackStopsTheParse) {
    ParseRun run;
    // With 3 set here, four events are expected: the call that answers false is recorded itself,
    // and nothing follows it, not even the ends of the elements still open.
    run.callbacks.failAt = 3;
    runParse(run, kData + "asset_only.dae", true);
    EXPECT_EQ(run.callbacks.events.size(), 4u);
}

TEST(Dispatch, PrefixesCountByTheNamespaceTheyAreBoundTo) {
    struct Case {
        const char* declarations;
        const char* assetName;
        bool dispatched;
    };
    // The second row binds c to the same namespace as the default one, so "c:asset" must lead to
    // the same type as "asset". What decides is the namespace behind the prefix, not the prefix.
    const Case cases[] = {
        {"", "asset", true},
        {" xmlns:c=\"http://www.collada.org/2005/11/COLLADASchema\"", "c:asset", true},
        {" xmlns:o=\"urn:other\"", "o:asset", false},  // a COLLADA local name in another namespace
        {"", "u:asset", false},                          // an unbound prefix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assetName);
        ParseRun run;
        runParse(run, std::string("<COLLADA xmlns=\"") + kNamespace + "\"" + c.declarations + " version=\"1.4.1\"><" +
                          c.assetName + "><created>x</created><modified>y</modified></" + c.assetName +
                          "></COLLADA>",
                 false);
        if (c.dispatched) {
            EXPECT_EQ(run.begunNames(), (std::vector<std::string>{"COLLADA", "asset", "created", "modified"}));
            EXPECT_TRUE(run.unknown.names.empty());
            EXPECT_TRUE(run.errors.types.empty());
        } else {
            EXPECT_EQ(run.begunNames(), std::vector<std::string>{"COLLADA"});
            // created and modified are in the COLLADA namespace, yet they go to the
            // unknown-element handler because they lie inside an element that was not dispatched.
            EXPECT_EQ(run.unknown.names, (std::vector<std::string>{c.assetName, "created", "modified"}));
            // The root saw no asset: its end is unexpected.
            EXPECT_EQ(run.errors.types, std::vector<int32_t>{ERROR_VALIDATION_UNEXPECTED_CLOSING_TAG});
        }
        EXPECT_TRUE(run.stackEmpty);
    }
}

TEST(Content, ReportsNameTheLocalName) {
    // float2x2____float2x2 is reported as the "float2x2" it is written as.
    ParseRun run;
    runParse(run, document("<library_effects><effect id=\"e\"><newparam sid=\"a\"><float2x2>1 2 x 4</float2x2>"
                           "</newparam><profile_COMMON><technique sid=\"t\"><constant/></technique></profile_COMMON>"
                           "</effect></library_effects>"),
             false);
    // The bad token drops the values of its block, so the count falls short of 4 too.
    ASSERT_EQ(run.errors.types, (std::vector<int32_t>{ERROR_TEXTDATA_PARSING_FAILED, ERROR_VALIDATION_MIN_LENGTH}));
    for (const std::string& message : run.errors.messages) {
        // The comma closes the name in the search text: "Element: float2x2____float2x2," would not
        // match it.
        EXPECT_NE(message.find("Element: float2x2,"), std::string::npos) << message;
    }
    EXPECT_TRUE(run.stackEmpty);
}

// SAX events fed one by one, so that the text of an element comes in several runs.
class TextRuns : public ::testing::Test {
protected:
    // Both maps have to be filled before the first element begins. The root is opened here for
    // every test of the fixture, and a failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        buildFullHandlerMap14(parser);
        fillNameMap14(parser);
        const char* root[] = {"xmlns", kNamespace, "version", "1.4.1", nullptr};
        ASSERT_TRUE(begin("COLLADA", root));
    }

    // Attributes are a flat list of name, value, name, value, closed by a null pointer. A null
    // list means an element without attributes.
    bool begin(const char* name, const char** attributes = nullptr) {
        const char** a = attributes;
        return parser.elementBegin(name, a);
    }
    // Each call is one run of text, passed by pointer and length as a SAX parser would do it.
    bool text(const std::string& t) { return parser.textData(t.data(), t.size()); }

    // (kind, type identifier, count) of every call after the root's begin.
    std::vector<std::tuple<char, std::string, uint64_t>> calls() const {
        std::vector<std::tuple<char, std::string, uint64_t>> out;
        // Starts at 1 to skip the root's begin from SetUp. Once a test has cleared the events this
        // would drop a real one, so such a test has to read callbacks.events directly.
        for (size_t i = 1; i < callbacks.events.size(); ++i) {
            const auto& e = callbacks.events[i];
            out.emplace_back(e.kind, collada14Tables().types[e.typeIndex].ident, e.count);
        }
        return out;
    }

    Collada14RecordingCallbacks callbacks;
    RecordingErrors errors;
    // Keeps pointers to the two recorders, so it is declared after them: they are constructed
    // before the parser and destroyed after it.
    Collada14SchemaParser parser{&callbacks, &errors};
};

TEST_F(TextRuns, PlainTextPerRunValuesOnceListsWhole) {
    using C = std::tuple<char, std::string, uint64_t>;
    ASSERT_TRUE(begin("asset"));
    ASSERT_TRUE(begin("contributor"));
    ASSERT_TRUE(begin("author"));
    ASSERT_TRUE(text("Ann "));
    ASSERT_TRUE(text("Lee"));
    ASSERT_TRUE(parser.elementEnd("author"));
    ASSERT_TRUE(parser.elementEnd("contributor"));
    ASSERT_TRUE(begin("up_axis"));
    ASSERT_TRUE(text("Z_"));
    ASSERT_TRUE(text("UP"));
    ASSERT_TRUE(parser.elementEnd("up_axis"));
    // Plain text goes out run by run, "Ann " as 4 characters and "Lee" as 3. The enumeration is
    // put together from "Z_" and "UP" and delivered once, with a count of 1.
    EXPECT_EQ(calls(), (std::vector<C>{{'b', "asset", 0}, {'b', "contributor", 0}, {'b', "author", 0},
                                       {'d', "author", 4}, {'d', "author", 3}, {'e', "author", 0},
                                       {'e', "contributor", 0}, {'b', "up_axis", 0}, {'d', "up_axis", 1},
                                       {'e', "up_axis", 0}}));
    // Index 9 counts the root's begin, which calls() leaves out: this is the data call of up_axis,
    // second to last in the list above.
    EXPECT_EQ(callbacks.events[9].value, 2u);  // Z_UP

    // 2500 values in two runs cut inside a number: it arrives whole with the second run.
    std::string values;
    for (int i = 0; i < 2500; ++i) {
        values += std::to_string(i) + " ";
    }
    // Two characters into the number, so the first run ends in "12" and the second begins with "34
    // ".
    const size_t cut = values.find("1234 ") + 2;
    // Only the events are cleared. The errors keep building up, so the last check covers both
    // halves of the test.
    callbacks.events.clear();
    ASSERT_TRUE(parser.elementEnd("asset"));
    ASSERT_TRUE(begin("library_geometries"));
    ASSERT_TRUE(begin("geometry"));
    ASSERT_TRUE(begin("mesh"));
    const char* sourceAttributes[] = {"id", "s", nullptr};
    ASSERT_TRUE(begin("source", sourceAttributes));
    const char* arrayAttributes[] = {"count", "2500", nullptr};
    ASSERT_TRUE(begin("float_array", arrayAttributes));
    ASSERT_TRUE(text(values.substr(0, cut)));
    ASSERT_TRUE(text(values.substr(cut)));
    ASSERT_TRUE(parser.elementEnd("float_array"));
    std::vector<uint64_t> blocks;
    for (const auto& e : callbacks.events) {
        if (e.kind == 'd') {
            blocks.push_back(e.count);
        }
    }
    // 1234 values before the cut number, then the rest from it on.
    EXPECT_EQ(blocks, (std::vector<uint64_t>{1000, 234, 1000, 266}));
    // The asset lacks created and modified: up_axis misses the one before it, the end both.
    EXPECT_EQ(errors.types, (std::vector<int32_t>{ERROR_VALIDATION_SEQUENCE_PREVIOUS_SIBLING_NOT_PRESENT,
                                                  ERROR_VALIDATION_MIN_OCCURS_UNMATCHED,
                                                  ERROR_VALIDATION_MIN_OCCURS_UNMATCHED}));
}

}  // namespace
