// The generated 1.5 element handlers through the real dispatcher: attribute records and
// their defaults, conversions, reports, text content and lists.
#include "parser/collada15/Collada15CallLog.h"
#include "parser/collada15/tests/ParseHelpers.h"

#include "base/URI.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace collada15test;

namespace {

// Keeps copies of the records and values the telling members deliver.
struct Capture : Collada15RecordingCallbacks {
    // 99 matches no expected version (0, 1 or 2), so a begin_COLLADA that never ran shows up as a
    // mismatch.
    uint32_t version = 99;
    std::string base;
    // Whole records are copied, so a test can read their fields after the parse without relying on
    // how long the delivered pointer stays valid.
    std::vector<Collada15AttributeData_float_array> floatArrays;
    // One entry per data_float_array call: the number of entries is the number of blocks, their
    // sum the number of values.
    std::vector<uint64_t> blocks;
    std::vector<float> xmags;
    // Two entries per sampler, pre_behavior first, then post_behavior.
    std::vector<uint32_t> behaviours;
    // Starts as a text no test expects, which tells "begin_accessor was not called" apart from
    // "called with an empty URI".
    std::string accessorSource = "unset";
    std::vector<std::string> emails;
    std::vector<uint32_t> upAxes;
    std::vector<uint64_t> strides;
    std::vector<std::string> instanceUrls;
    std::vector<uint32_t> nodeTypes;

    // Like the other overrides, this one stores its value first and then returns the base's
    // answer, so the base still does its own recording and the answer handed back is the base's.
    // Dropping the base call would lose the events that other checks read.
    bool begin_node(const Collada15AttributeData_node* a) override {
        nodeTypes.push_back(a->type);
        return Collada15RecordingCallbacks::begin_node(a);
    }
    bool begin_instance_animation(const Collada15AttributeData_instance_animation* a) override {
        instanceUrls.push_back(a->url.getURIString());
        return Collada15RecordingCallbacks::begin_instance_animation(a);
    }

    bool begin_COLLADA(const Collada15AttributeData_COLLADA* a) override {
        version = a->version;
        base = a->base.getURIString();
        return Collada15RecordingCallbacks::begin_COLLADA(a);
    }
    bool begin_float_array(const Collada15AttributeData_float_array* a) override {
        floatArrays.push_back(*a);
        return Collada15RecordingCallbacks::begin_float_array(a);
    }
    bool data_float_array(const float* values, uint64_t count) override {
        blocks.push_back(count);
        return Collada15RecordingCallbacks::data_float_array(values, count);
    }
    bool data_xmag(float value) override {
        xmags.push_back(value);
        return Collada15RecordingCallbacks::data_xmag(value);
    }
    bool begin_sampler(const Collada15AttributeData_sampler* a) override {
        behaviours.push_back(a->pre_behavior);
        behaviours.push_back(a->post_behavior);
        return Collada15RecordingCallbacks::begin_sampler(a);
    }
    bool begin_accessor(const Collada15AttributeData_accessor* a) override {
        accessorSource = a->source.getURIString();
        strides.push_back(a->stride);
        return Collada15RecordingCallbacks::begin_accessor(a);
    }
    // A null text is stored as an empty string, so a delivery without text still leaves one entry
    // and can be told from no delivery at all.
    bool data_author_email(const char* text, uint64_t length) override {
        emails.emplace_back(text == nullptr ? "" : std::string(text, length));
        return Collada15RecordingCallbacks::data_author_email(text, length);
    }
    bool data_up_axis(uint32_t value) override {
        upAxes.push_back(value);
        return Collada15RecordingCallbacks::data_up_axis(value);
    }
};

// Names Capture as the recording type, which is how run.callbacks comes to have Capture's fields.
struct CaptureVersion : Collada15Version {
    using Recording = Capture;
};

// Reports are answered through ScriptedErrors: a test lists in errors.stops the positions, counted
// from 0, of the reports to be answered with stop. A run may parse several documents, and the
// captured values then add up.
struct HandlerRun : collada14test::BasicParseRun<CaptureVersion, ScriptedErrors> {
    void parse(const std::string& text) { BasicParseRun::parse(text, false); }
    bool begun(const char* ident) const {
        // The result is held in a local so that both iterators come from one container.
        const auto types = begunTypes();
        return std::find(types.begin(), types.end(), ident) != types.end();
    }
};

// The attributes are pasted straight after the closing quote of xmlns, so a text that isn't empty
// must begin with a space. The body goes after the asset element.
std::string root(const std::string& attributes, const std::string& body = "") {
    return "<COLLADA xmlns=\"" + std::string(kNamespace) + "\"" + attributes +
           "><asset><created>x</created><modified>y</modified></asset>" + body + "</COLLADA>";
}

// Puts the given content into source "s" of a mesh whose vertices refer to #s. The surroundings
// raise no report of their own, so what a test sees comes from the content it passed.
std::string source(const std::string& inside) {
    return document("<library_geometries><geometry><mesh><source id=\"s\">" + inside +
                    "</source><vertices id=\"v\"><input semantic=\"POSITION\" source=\"#s\"/></vertices></mesh>"
                    "</geometry></library_geometries>");
}

// Takes the complete xmag element, tags included, so that a case can give it attributes as well as
// text.
std::string camera(const std::string& xmag) {
    return document("<library_cameras><camera><optics><technique_common><orthographic>" + xmag +
                    "<aspect_ratio>1</aspect_ratio><znear>1</znear><zfar>2</zfar></orthographic></technique_common>"
                    "</optics></camera></library_cameras>");
}

// Covers what the root does with its version, with namespace declarations and with xml:base. A
// declaration with a prefix passes silently, while "xmlns:" with nothing after the colon is
// reported as an unknown attribute.
TEST(Collada15Handlers, RootAttributes) {
    const struct {
        const char* attributes;
        // A brief is the error number, the element and, where there is one, the offending text.
        // Here 4 goes with an unknown attribute, 5 with a value that can't be converted and 6 with
        // a missing required attribute.
        std::vector<std::string> briefs;
        // The three outcomes leave different numbers: 0 for "1.5.0", 1 for a value that fails to
        // convert, 2 when the attribute is absent.
        uint32_t version;
        // Null where no report is expected; otherwise the attribute name that the single message
        // must contain.
        const char* attribute;
    } cases[] = {
        {" xmlns:x=\"urn:x\" version=\"1.5.0\"", {}, 0, nullptr},
        {"", {"6 COLLADA"}, 2, "version"},
        {" version=\"1.4.1\"", {"5 COLLADA 1.4.1"}, 1, "version"},
        {" version=\"1.5.0\" xmlns:=\"urn:x\"", {"4 COLLADA urn:x"}, 0, "xmlns:"},
        {" version=\"1.5.0\" a:xmlns:b=\"urn:x\"", {}, 0, nullptr},
        {" version=\"1.5.0\" xml:base=\"http://example.org/d/\"", {}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        HandlerRun run;
        run.parse(root(c.attributes));
        EXPECT_TRUE(run.stackEmpty);
        EXPECT_EQ(run.errors.briefs, c.briefs);
        EXPECT_EQ(run.callbacks.version, c.version);
        if (c.attribute != nullptr) {
            // Asserted rather than expected: a failure leaves the test before messages[0] is read
            // from an empty list.
            ASSERT_EQ(run.errors.messages.size(), 1u);
            EXPECT_NE(run.errors.messages[0].find(std::string("Attribute: ") + c.attribute), std::string::npos)
                << run.errors.messages[0];
        }
    }
    // The loop checks that xml:base raises no report; this run checks that its value reaches the
    // record.
    HandlerRun based;
    based.parse(root(" version=\"1.5.0\" xml:base=\"http://example.org/d/\""));
    EXPECT_EQ(based.callbacks.base, "http://example.org/d/");
}

// Absent digits and magnitude take the defaults 6 and 38, and an absent count is 0. A value
// outside its bounds is reported, 15 for too low and 16 for too high, but stays in the record:
// digits="18" is delivered as 18, not cut back or replaced by 6.
TEST(Collada15Handlers, NumbersWithDefaultsAndRequiredAttributes) {
    const struct {
        const char* attributes;
        std::vector<std::string> briefs;
        uint64_t count;
        uint8_t digits;
        int16_t magnitude;
    } cases[] = {
        {" count=\"2\"", {}, 2, 6, 38},
        {" count=\"  12 \"", {}, 12, 6, 38},
        {"", {"6 float_array"}, 0, 6, 38},
        // A required attribute that fails is reported as failed and then as missing.
        {" count=\"-1\"", {"5 float_array -1", "6 float_array"}, 0, 6, 38},
        // The stored 0 of a failed digits value is then below its bound.
        {" count=\"2\" digits=\"x\"", {"5 float_array x", "15 float_array x"}, 2, 0, 38},
        {" count=\"2\" digits=\"18\" magnitude=\"309\"", {"16 float_array 18", "16 float_array 309"}, 2, 18, 309},
        {" count=\"2\" digits=\"0\" magnitude=\"-325\"", {"15 float_array 0", "15 float_array -325"}, 2, 0, -325},
        {" count=\"2\" digits=\"9\" magnitude=\"-300\"", {}, 2, 9, -300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        HandlerRun run;
        // The text holds two values in each case, even for count="12", which expects no report:
        // count isn't compared with the number of values.
        run.parse(source(std::string("<float_array id=\"a\"") + c.attributes + ">1 2</float_array>"));
        EXPECT_TRUE(run.stackEmpty);
        EXPECT_EQ(run.errors.briefs, c.briefs);
        // One record is expected in each case, those with reports included: a report answered with
        // go on doesn't suppress the element's begin call.
        ASSERT_EQ(run.callbacks.floatArrays.size(), 1u);
        EXPECT_EQ(run.callbacks.floatArrays[0].count, c.count);
        EXPECT_EQ(run.callbacks.floatArrays[0].digits, c.digits);
        EXPECT_EQ(run.callbacks.floatArrays[0].magnitude, c.magnitude);
    }
}

TEST(Collada15Handlers, UnknownAttributesAndTheStopAnswer) {
    // The asset is written out here because root() gives it no attributes. Its two undeclared
    // attributes are accepted without a report, unlike the one on accessor below.
    HandlerRun asset;
    asset.parse(std::string("<COLLADA xmlns=\"") + kNamespace +
                "\" version=\"1.5.0\"><asset any=\"1\" thing=\"2\"><created>x</created><modified>y</modified>"
                "</asset></COLLADA>");
    EXPECT_TRUE(asset.errors.briefs.empty());

    HandlerRun accessor;
    accessor.parse(source("<float_array id=\"a\" count=\"1\">1</float_array><technique_common><accessor "
                          "source=\"#a\" count=\"1\" extra=\"9\"/></technique_common>"));
    EXPECT_EQ(accessor.errors.briefs, (std::vector<std::string>{"4 accessor 9"}));
    EXPECT_NE(accessor.errors.messages[0].find("Attribute: extra"), std::string::npos);
    // The unknown attribute doesn't spoil the record; the declared source next to it still
    // arrives.
    EXPECT_EQ(accessor.callbacks.accessorSource, "#a");

    HandlerRun noSource;
    noSource.parse(source("<technique_common><accessor/></technique_common>"));
    ASSERT_EQ(noSource.errors.messages.size(), 2u);
    EXPECT_NE(noSource.errors.messages[0].find("Attribute: count"), std::string::npos);
    EXPECT_NE(noSource.errors.messages[1].find("Attribute: source"), std::string::npos);
    // Empty rather than "unset": begin_accessor did run, with an empty URI, after both missing
    // attributes were reported.
    EXPECT_EQ(noSource.callbacks.accessorSource, "");

    HandlerRun stopped;
    // Answers stop to the first report, the one for the attribute "odd". The begin call for
    // float_array must then not happen.
    stopped.errors.stops = {0};
    stopped.parse(source("<float_array id=\"a\" count=\"1\" odd=\"1\">1</float_array>"));
    EXPECT_EQ(stopped.errors.briefs, (std::vector<std::string>{"4 float_array 1"}));
    EXPECT_FALSE(stopped.begun("float_array"));
}

TEST(Collada15Handlers, EnumerationsOfAttributesAndText) {
    HandlerRun run;
    run.parse(document("<library_animations><animation><source id=\"s\"/><sampler id=\"a\" pre_behavior=\"CYCLE\" "
                       "post_behavior=\"LOOP\"><input semantic=\"INPUT\" source=\"#s\"/></sampler><channel "
                       "source=\"#a\" target=\"n/t\"/></animation></library_animations>"));
    // CYCLE is 1. LOOP is no valid value, so it is reported and 6 is stored in its place; the
    // sampler is still delivered.
    EXPECT_EQ(run.callbacks.behaviours, (std::vector<uint32_t>{1, 6}));
    EXPECT_EQ(run.errors.briefs, (std::vector<std::string>{"5 sampler LOOP"}));

    // Text differs from attributes: a word that doesn't convert is reported with 3 and nothing is
    // delivered. In "  Y_UP second" the leading blanks are skipped, the first word gives 1 and the
    // rest is ignored without a report.
    const struct {
        const char* text;
        std::vector<uint32_t> delivered;
        std::vector<std::string> briefs;
    } texts[] = {
        {"  Y_UP second", {1}, {}},
        {"W_UP", {}, {"3 up_axis W_UP"}},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.text);
        HandlerRun axis;
        // Replaces the 8 characters of "</asset>" with the up_axis element followed by the same
        // closing tag. Both root() calls build the same text, so the position found in one holds
        // for the other.
        axis.parse(root(" version=\"1.5.0\"").replace(root(" version=\"1.5.0\"").find("</asset>"), 8,
                                                      std::string("<up_axis>") + c.text + "</up_axis></asset>"));
        EXPECT_EQ(axis.callbacks.upAxes, c.delivered);
        EXPECT_EQ(axis.errors.briefs, c.briefs);
    }
}

TEST(Collada15Handlers, TextValuesAndTheirChecks) {
    // For "1 2" the first number is delivered and the second ignored. A text that isn't a number
    // delivers nothing, whereas the bad sid "1a" is reported and the value 3 still arrives.
    const struct {
        const char* xmag;
        std::vector<float> delivered;
        std::vector<std::string> briefs;
    } cases[] = {
        {"<xmag>2.5</xmag>", {2.5f}, {}},
        {"<xmag>1 2</xmag>", {1.0f}, {}},
        {"<xmag>wide</xmag>", {}, {"3 xmag wide"}},
        {"<xmag sid=\"1a\">3</xmag>", {3.0f}, {"22 xmag 1a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xmag);
        HandlerRun run;
        run.parse(camera(c.xmag));
        EXPECT_TRUE(run.stackEmpty);
        EXPECT_EQ(run.callbacks.xmags, c.delivered);
        EXPECT_EQ(run.errors.briefs, c.briefs);
    }
    // The e-mail check runs on an empty text too; the empty text is still delivered.
    HandlerRun email;
    // A replacement of length 0 is an insertion: the contributor goes in just before created.
    email.parse(document("").replace(document("").find("<created>"), 0,
                                     "<contributor><author_email></author_email></contributor>"));
    EXPECT_EQ(email.errors.types, (std::vector<int32_t>{ERROR_VALIDATION_PATTERN}));
    EXPECT_EQ(email.callbacks.emails, (std::vector<std::string>{""}));
    EXPECT_TRUE(email.stackEmpty);
}

TEST(Collada15Handlers, ListsArriveInBlocksAndLengthsAreHeld) {
    std::string values;
    for (int i = 0; i < 2500; ++i) {
        // Every number, the last one too, is followed by a blank, so no value is left open at the
        // end of the text.
        values += std::to_string(i) + " ";
    }
    HandlerRun run;
    run.parse(source("<float_array id=\"a\" count=\"2500\">" + values + "</float_array>"));
    EXPECT_TRUE(run.errors.briefs.empty());
    uint64_t total = 0;
    for (uint64_t block : run.callbacks.blocks) {
        // With at most 1000 values a block, 2500 values need at least three blocks. The exact
        // split is left open; just the limit, the least number of blocks and the total are fixed.
        EXPECT_LE(block, 1000u);
        total += block;
    }
    EXPECT_GE(run.callbacks.blocks.size(), 3u);
    EXPECT_EQ(total, 2500u);

    // The lists need 3 values for translate, 7 for skew and 4 for rotate; 20 reports too few and
    // 21 too many. The skew and rotate cases end without a blank, showing that a complete list
    // whose last value is closed by the end tag raises no report.
    const struct {
        const char* transform;
        std::vector<std::string> briefs;
    } lengths[] = {
        // A value held back to the end is counted by the flusher's check and again at the end.
        {"<translate>1 2</translate>", {"20 translate", "20 translate"}},
        {"<translate>1 2 </translate>", {"20 translate"}},
        // Too many: the running check quotes the text, the end reports once more.
        {"<translate>1 2 3 4 </translate>", {"21 translate 1 2 3 4 ", "21 translate"}},
        {"<skew>1 2 3 4 5 6 7</skew>", {}},
        {"<rotate>0 0 1 90</rotate>", {}},
    };
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.transform);
        HandlerRun node;
        node.parse(document(std::string("<library_nodes><node id=\"n\">") + c.transform + "</node></library_nodes>"));
        EXPECT_TRUE(node.stackEmpty);
        EXPECT_EQ(node.errors.briefs, c.briefs);
    }
}

TEST(Collada15Handlers, StringListAttributeStoppedThenGoOnKeepsTheStacksInStep) {
    // The item check's report answers stop, the whole-value report that follows answers go
    // on: the list's block was given back first, so the record and the stacks stay paired,
    // whichever element holds the list and whatever follows it.
    const std::string documents[] = {
        document("<library_nodes><node id=\"n\" layer=\"a 1b c\"><node id=\"m\" layer=\"d\"/></node>"
                 "</library_nodes>"),
        document("<library_effects><effect id=\"e\"><profile_GLES2 language=\"GLSLES\" platforms=\"PC 1x\">"
                 "<newparam sid=\"n\"><float>1</float></newparam><technique sid=\"t\"><pass/></technique>"
                 "</profile_GLES2></effect></library_effects>"),
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        HandlerRun run;
        // Just the first report is answered with stop, the one for the item "1b" or "1x"; the
        // second, for the whole attribute, is answered with go on.
        run.errors.stops = {0};
        run.parse(text);
        ASSERT_EQ(run.errors.types.size(), 2u);
        EXPECT_EQ(run.errors.types[0], ERROR_VALIDATION_PATTERN);
        EXPECT_EQ(run.errors.types[1], ERROR_ATTRIBUTE_PARSING_FAILED);
        EXPECT_TRUE(run.stackEmpty);
        // The last event must be the end of type 0, the root: the parse carried on to the end of
        // the document in spite of the first answer.
        EXPECT_EQ(run.callbacks.events.back().kind, 'e');
        EXPECT_EQ(run.callbacks.events.back().typeIndex, 0u);
    }
}

TEST(Collada15Handlers, ReportsNameTheElementAndTheDeclaredAttribute) {
    HandlerRun run;
    run.parse(document("<library_effects><effect id=\"e\"><profile_GLES2 language=\"GLSLES\" platforms=\"PC 1x\">"
                       "<technique sid=\"t\"><pass/></technique></profile_GLES2></effect></library_effects>"));
    // The same bad item "1x" as in the test above, but answered with go on: the item's report
    // stands alone, and no second one for the whole attribute follows.
    ASSERT_EQ(run.errors.messages.size(), 1u);
    EXPECT_EQ(run.errors.types[0], ERROR_VALIDATION_PATTERN);
    EXPECT_NE(run.errors.messages[0].find("Element: profile_GLES2, Attribute: platforms"), std::string::npos)
        << run.errors.messages[0];
    EXPECT_TRUE(run.stackEmpty);
}

// A list attribute that finds no room to grow: one critical "parser stack exhausted"
// record, the parse stops, nothing is written through a null block.
TEST(Collada15Handlers, StackExhaustionStopsTheParse) {
    // Ten thousand items, " a0" to " a9999", make an attribute of 58,890 characters. Each begins
    // with a letter, so no pattern report comes before the exhaustion.
    std::string layers;
    for (int i = 0; i < 10000; ++i) {
        layers += " a" + std::to_string(i);
    }
    Collada15CallLog log;
    RecordingErrors errors;
    // Put together by hand instead of through HandlerRun, so that the test can pass the third
    // constructor argument itself. Both maps must be filled before the parse starts.
    Collada15SchemaParser parser(&log, &errors, 64);
    buildFullHandlerMap15(parser);
    fillNameMap15(parser);
    LibxmlSaxAdapter adapter;
    // The adapter and the parser point at each other, and both links have to be set before
    // parseBuffer. All the objects are locals of this test, so they outlive the call.
    adapter.handler = &parser;
    parser.saxParser = &adapter;
    const std::string text = document("<library_nodes><node id=\"n\" layer=\"" + layers + "\"/></library_nodes>");
    adapter.parseBuffer("layers", text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(log.text.find("+node"), std::string::npos);
    // The root's end call is missing as well: the parse broke off there and didn't go on to close
    // the elements already open.
    EXPECT_EQ(log.text.find("-COLLADA"), std::string::npos);
    ASSERT_EQ(errors.types.size(), 1u) << errors.messages.front();
    EXPECT_EQ(errors.types[0], ERROR_XML_PARSER_ERROR);
    EXPECT_EQ(errors.texts[0], "parser stack exhausted");
    EXPECT_TRUE(parser.isStackExhausted());
}

TEST(Collada15Handlers, EveryRecordStartsFromUnchangedDefaults) {
    const std::string accessors = source("<technique_common><accessor source=\"#a\" count=\"1\" stride=\"3\"/>"
                                         "</technique_common>");
    const std::string plain = source("<technique_common><accessor source=\"#a\" count=\"1\"/></technique_common>");
    // The same run parses stride="3" and then no stride, and a fresh run parses the second
    // document alone. Had the first record written into shared defaults, a later stride would be 3
    // instead of 1.
    HandlerRun first;
    first.parse(accessors);
    first.parse(plain);
    HandlerRun second;
    second.parse(plain);
    EXPECT_EQ(first.callbacks.strides, (std::vector<uint64_t>{3, 1}));
    EXPECT_EQ(second.callbacks.strides, (std::vector<uint64_t>{1}));

    // A missing URI is the empty URI, never an earlier element's.
    HandlerRun clips;
    clips.parse(document("<library_animation_clips><animation_clip><instance_animation url=\"#first\"/>"
                         "<instance_animation/></animation_clip></library_animation_clips>"));
    EXPECT_EQ(clips.callbacks.instanceUrls, (std::vector<std::string>{"#first", ""}));
    EXPECT_EQ(clips.errors.briefs, (std::vector<std::string>{"6 instance_animation"}));
    EXPECT_TRUE(clips.stackEmpty);

    HandlerRun nodes;
    nodes.parse(document("<library_nodes><node/><node type=\"JOINT\"/><node type=\"BONE\"/></library_nodes>"));
    // The absent type gives the default 1, JOINT gives 0, and the unknown BONE gives 2. A failed
    // value therefore doesn't fall back to the default.
    EXPECT_EQ(nodes.callbacks.nodeTypes, (std::vector<uint32_t>{1, 0, 2}));
    EXPECT_EQ(nodes.errors.briefs, (std::vector<std::string>{"5 node BONE"}));
}

}  // namespace
