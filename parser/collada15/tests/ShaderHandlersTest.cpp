// The shader-profile handlers of the 1.5 parser through the real dispatcher: the GL and
// GLES enumeration unions, and the platforms list of profile_GLES2.
#include "parser/collada15/Collada15CallLog.h"
#include "parser/collada15/EnumerationUnions.h"
#include "parser/collada15/tests/ParseHelpers.h"
#include "parser/collada14/tests/CallLogWalk.h"
#include "parser/collada14/tests/ReportCases.h"
#include "parser/collada14/tests/UnionCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace collada15test;

namespace {

// Keeps the values the telling members deliver.
struct Capture : Collada15RecordingCallbacks {
    // Pairs of member index and value in order of arrival. The tests compare the whole vector, so
    // a missing, extra or reordered delivery fails.
    std::vector<std::pair<uint32_t, uint32_t>> glValues;
    // Kept apart from glValues, so that a test sees which union an enum element was converted
    // through.
    std::vector<std::pair<uint32_t, uint32_t>> glesValues;
    // One entry for each profile_GLES2 begun, an empty list included. One empty entry therefore
    // differs from no entry at all, which would mean the element never began.
    std::vector<std::vector<std::string>> platforms;

    // Notes the value first and then hands it to the base, whose own recording goes on and whose
    // result is returned unchanged. Without that call begunNames and the like would lose this
    // event.
    bool data_enum____gl_enumeration_type(EnumerationUnionValue value) override {
        glValues.emplace_back(value.memberIndex, value.value);
        return Collada15RecordingCallbacks::data_enum____gl_enumeration_type(value);
    }
    bool data_enum____gles_enumeration_type(EnumerationUnionValue value) override {
        glesValues.emplace_back(value.memberIndex, value.value);
        return Collada15RecordingCallbacks::data_enum____gles_enumeration_type(value);
    }
    // Copies the attribute's items into strings of its own, so the test can read them after the
    // parse without holding on to the parser's data.
    bool begin_profile_GLES2(const Collada15AttributeData_profile_GLES2* a) override {
        std::vector<std::string> items;
        for (uint64_t i = 0; i < a->platforms.size; ++i) {
            // Built from pointer and length, so the item needs no terminating zero.
            items.emplace_back(a->platforms.data[i].text, a->platforms.data[i].length);
        }
        // Pushed even when the attribute is absent or empty; PlatformsListItemsAndTheirCheck
        // counts on exactly one entry per parse.
        platforms.push_back(items);
        return Collada15RecordingCallbacks::begin_profile_GLES2(a);
    }
};

// Names Capture as the recording type, which is how run.callbacks in the tests below comes to
// offer glValues, glesValues and platforms.
struct CaptureVersion : Collada15Version {
    using Recording = Capture;
};

using HandlerRun = collada14test::BasicParseRun<CaptureVersion, ScriptedErrors>;

// Innermost of the document wrappers: body must be one or more complete profile elements. The
// other wrappers here all end in this one.
std::string effects(const std::string& body) {
    return document("<library_effects><effect id=\"e\">" + body + "</effect></library_effects>");
}

// The attributes are pasted directly behind the language attribute, so a non-empty text must begin
// with a blank, as in " platforms=\"PC\"". Language and a technique with a pass are supplied
// because their absence would add reports that have nothing to do with the row.
std::string gles2(const std::string& attributes, const std::string& body = "") {
    return effects("<profile_GLES2 language=\"GLSLES\"" + attributes + ">" + body +
                   "<technique sid=\"t\"><pass/></technique></profile_GLES2>");
}

// Hands the two converters themselves to the checks shared with the 1.4 tests, instead of a
// document. The next test covers the same unions as reached through elements.
TEST(Collada15EnumerationUnions, MembersAreTriedInUnionOrder) {
    collada14test::expectUnionConversions(parseGlEnumeration15, parseGlesEnumeration15);
}

// The enum values of the shader parameters: the GLES2, GLSL and CG ones take the GL union,
// the GLES one the GLES union; a text no member holds is reported with the element's text.
TEST(Collada15EnumerationUnions, EnumValuesThroughTheParser) {
    // Parameters a and b sit in profile_GLES2, and c, d and e in profile_GLES, so one parse shows
    // both unions side by side.
    HandlerRun run;
    run.parse(effects("<profile_GLES2 language=\"GLSLES\"><newparam sid=\"a\"><enum>INVERT</enum></newparam>"
                      "<newparam sid=\"b\"><enum> FUNC_ADD\n</enum></newparam><technique sid=\"t\"><pass/></technique>"
                      "</profile_GLES2><profile_GLES><newparam sid=\"c\"><enum>INVERT</enum></newparam>"
                      "<newparam sid=\"d\"><enum>FUNC_ADD</enum></newparam><newparam sid=\"e\"><enum>SMOOTH FLAT</enum>"
                      "</newparam><technique sid=\"t\"><pass/></technique></profile_GLES>"),
              false);
    EXPECT_TRUE(run.stackEmpty);
    // INVERT arrives as member 4, value 5. The text " FUNC_ADD\n" still converts, to member 2,
    // value 0, so blanks around an element's text do no harm.
    EXPECT_EQ(run.callbacks.glValues, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 5}, {2, 0}}));
    // INVERT has the same value 5 here but is member 3, because the GLES union has its own member
    // order. FUNC_ADD leaves no entry, and the two words SMOOTH FLAT give a single value, member
    // 10, value 1, without a report.
    EXPECT_EQ(run.callbacks.glesValues, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 5}, {10, 1}}));
    // The same FUNC_ADD that converted in profile_GLES2 is refused in profile_GLES, and the parse
    // goes on to parameter e afterwards.
    EXPECT_EQ(run.errors.briefs, (std::vector<std::string>{"3 enum FUNC_ADD"}));
}

// An empty enum holds no member's text, so it is reported like an unknown one. Here the error
// handler asks to stop at that report, and the test checks that nothing follows.
TEST(Collada15EnumerationUnions, UnconvertedEnumStopsWhenAsked) {
    HandlerRun run;
    // Numbers the report to stop at, counted from 0, so this is the first.
    run.errors.stops = {0};
    run.parse(effects("<profile_GLSL><newparam sid=\"a\"><enum/></newparam><technique sid=\"t\"><pass/></technique>"
                      "</profile_GLSL>"),
              false);
    // With no text in the element the report ends after its name, without a trailing blank.
    EXPECT_EQ(run.errors.briefs, (std::vector<std::string>{"3 enum"}));
    EXPECT_TRUE(run.callbacks.glValues.empty());
    // The document still has a technique and a pass after the enum. That enum is the last element
    // begun proves that the parse ended there.
    EXPECT_EQ(run.begunNames().back(), "enum");
}

// One row: attribute text for gles2, the reports it must give and the items begin_profile_GLES2
// must receive.
struct PlatformsCase {
    std::string body;  // the attributes of profile_GLES2
    std::vector<std::string> reports;
    // Expected in full even where a report is expected too, since a failed item stays in the list.
    std::vector<std::string> platforms;
};

TEST(Collada15ShaderHandlers, PlatformsListItemsAndTheirCheck) {
    // The first row mixes two blanks and a tab as separators and must give three items, with no
    // empty one between PC and Phone. An absent attribute and an empty one both give an empty list
    // and no report. In the last row the report has two blanks before 1x: one from the report's
    // own layout and one that belongs to the text.
    const std::vector<PlatformsCase> cases = {
        {" platforms=\"PC  Phone\tconsole:1\"", {}, {"PC", "Phone", "console:1"}},
        {"", {}, {}},
        {" platforms=\"\"", {}, {}},
        // An item that fails its check is reported with the text from the blank before it; the list
        // is kept.
        {" platforms=\"PC 1x Phone\"", {"22 profile_GLES2  1x Phone"}, {"PC", "1x", "Phone"}},
    };
    collada14test::expectReportsOf<HandlerRun>(
        cases, [](const std::string& attributes) { return gles2(attributes); },
        [](const HandlerRun& run, const PlatformsCase& c) {
            // An assertion rather than an expectation, because the next line reads entry 0 and
            // would be out of range if the profile had never begun.
            ASSERT_EQ(run.callbacks.platforms.size(), 1u);
            EXPECT_EQ(run.callbacks.platforms[0], c.platforms);
        });
}

// Reports of the handlers as "code element@attribute text".
struct HandlerReports : ParserErrorHandler {
    // Builds the text piece by piece: type 5 on attribute stage of shader with the text vertex
    // becomes "5 shader@stage vertex", and type 3 on the element depth_clear with the text deep
    // becomes "3 depth_clear deep".
    bool handleError(const ParseErrorRecord& r) override {
        // A null element name is replaced by "?", since appending a null pointer to a string is
        // undefined.
        std::string text = std::to_string(r.type) + " " + (r.elementName != nullptr ? r.elementName : "?");
        if (r.attributeName != nullptr) {
            text += std::string("@") + r.attributeName;
        }
        // The separating blank is added only with a text, so "6 shader@stage" ends cleanly and
        // compares equal to the row.
        if (!r.additionalText.empty()) {
            text += " " + r.additionalText;
        }
        reports.push_back(text);
        // False lets the parse go on, so a row can list all the reports of its fragment in order.
        return false;
    }
    std::vector<std::string> reports;
};

// One row of expectLogs. The lines are matched loosely and the reports strictly.
struct LogCase {
    std::string body;
    // Lines the call log must hold, in this order (other lines may come between).
    std::vector<std::string> lines;
    // Must equal the collected reports completely, in number and order; an empty list demands that
    // there are none.
    std::vector<std::string> reports;
};

// Parses each row into a call log and looks for the expected lines in it. The wrap function turns
// the row's fragment into a whole document, so the same loop serves profiles, passes and states.
void expectLogs(const std::vector<LogCase>& cases, const std::function<std::string(const std::string&)>& wrap) {
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.body);
        // Log, handler and session are made anew for each row, so no line or report carries over.
        // The session is given pointers to the other two and is declared last, so it is destroyed
        // before them.
        Collada15CallLog log;
        HandlerReports errors;
        ParserSession session(&log, &errors);
        // The parse must succeed even for rows that expect reports. A failure leaves the function,
        // and the rows after it are not run.
        ASSERT_TRUE(session.parseText(wrap(c.body)));
        EXPECT_TRUE(session.stacksEmpty());
        std::istringstream in(log.text);
        std::string line;
        // Index of the expected line being looked for; it is also the number of lines found so
        // far.
        size_t next = 0;
        while (next < c.lines.size() && std::getline(in, line)) {
            // Moves on only when a whole log line is equal. If A and B are expected and the log
            // holds A, X, B, next goes 1, 1, 2 and the row passes; with B before A it stops at 1
            // and fails. Since whole lines are compared, an attribute missing from an expected
            // line must also be missing from the log.
            next += line == c.lines[next] ? 1 : 0;
        }
        // The index is checked again inside the message, because next equals the size when all
        // lines were found. The full log is added so a failure can be read without a debugger.
        EXPECT_EQ(next, c.lines.size()) << "missing: " << (next < c.lines.size() ? c.lines[next] : "") << "\n"
                                        << log.text;
        EXPECT_EQ(errors.reports, c.reports);
    }
}

// Adds the language attribute for profile_GLES2 alone, which is otherwise reported as "6
// profile_GLES2@language". The comparison goes through std::string because comparing two char
// pointers would compare addresses.
std::string inProfile(const char* profile, const std::string& body) {
    const std::string attributes = std::string(profile) == "profile_GLES2" ? " language=\"GLSLES\"" : "";
    return effects("<" + std::string(profile) + attributes + ">" + body + "</" + profile + ">");
}
// Places the body in the pass of an otherwise valid technique, so the reports come from the body.
std::string passOf(const char* profile, const std::string& body) {
    return inProfile(profile, "<technique sid=\"t\"><pass>" + body + "</pass></technique>");
}
// One level deeper than passOf, for rows made of render states.
std::string statesOf(const char* profile, const std::string& body) {
    return passOf(profile, "<states>" + body + "</states>");
}
// Fixes the profile of a two-argument wrapper and returns the one-argument form expectLogs takes.
// The profile pointer is captured as it is, so it must outlive the returned function; the callers
// pass literals.
std::function<std::string(const std::string&)> in(std::string (*wrap)(const char*, const std::string&),
                                                  const char* profile) {
    return [wrap, profile](const std::string& body) { return wrap(profile, body); };
}

// Beginning of the logged type names of the render states in this profile, so a row can write
// kGles2States + "depth_func".
const std::string kGles2States = "profile_GLES2__technique__pass__states__";
// Also expected for states in a CG pass, because both profiles log the same types there.
const std::string kGlslStates = "profile_GLSL__technique__pass__states__";
const std::string kGlesStates = "profile_GLES__technique__pass__states__";

// Covers the GLES2 elements outside the render states in three groups, each with a wrapper of a
// different depth: whole profiles, pass content and profile content.
TEST(Collada15ShaderHandlers, Gles2ProfileParametersProgramAndTargets) {
    // A profile_BRIDGE without url is reported but still begun, with its platform. The second one
    // is logged without a platform, so none is filled in by default. A missing language likewise
    // does not keep the platforms list from being delivered.
    expectLogs({
        {"<profile_BRIDGE platform=\"PC\"/><profile_BRIDGE url=\"a.fx\"/>",
         {"+profile_BRIDGE profile_BRIDGE platform=s:\"PC\"", "+profile_BRIDGE profile_BRIDGE url=uri:\"a.fx\""},
         {"6 profile_BRIDGE@url"}},
        {"<profile_GLES2 platforms=\"PC Phone\"><technique sid=\"t\"><pass/></technique></profile_GLES2>",
         {"+profile_GLES2 profile_GLES2 platforms=S:[\"PC\" \"Phone\"]"}, {"6 profile_GLES2@language"}},
    }, effects);
    // Three shaders: a valid stage, no stage, and a stage in the wrong case.
    const std::string program = "<program><shader stage=\"VERTEX\"><sources/></shader><shader><sources entry=\"f\"/>"
                                "</shader><shader stage=\"vertex\"><sources/></shader></program>";
    // A missing stage is left out of the log line and reported as type 6, while "vertex" is logged
    // as e:! and reported as type 5, so names are matched by case. The entry of sources defaults
    // to main. The targets log 0 for an index, mip or slice not given. The second param of a
    // bind_uniform is reported as refused, yet its begin call is still made.
    expectLogs({
        {program,
         {"+shader shader____gles2_shader_type stage=e:VERTEX", "+sources gles2_shader_type____sources entry=s:\"main\"",
          "+shader shader____gles2_shader_type", "+sources gles2_shader_type____sources entry=s:\"f\"",
          "+shader shader____gles2_shader_type stage=e:!"},
         {"6 shader@stage", "5 shader@stage vertex"}},
        {"<evaluate><color_target face=\"NEGATIVE_Y\" mip=\"2\"><param ref=\"a\"/></color_target><depth_target "
         "face=\"negative_y\"><param ref=\"a\"/></depth_target><stencil_clear>-3</stencil_clear>"
         "<depth_clear>deep</depth_clear></evaluate>",
         {"+color_target color_target index=u:0 mip=u:2 face=e:NEGATIVE_Y slice=u:0",
          "+depth_target depth_target index=u:0 mip=u:0 face=e:! slice=u:0", "=stencil_clear i:-3"},
         {"5 depth_target@face negative_y", "3 depth_clear deep"}},
        {"<program><bind_uniform symbol=\"u\"><param ref=\"a\"/><param ref=\"b\"/></bind_uniform></program>",
         {"+param profile_GLES2__technique__pass__program__bind_uniform__param ref=s:\"b\""}, {"13 param"}},
    }, in(passOf, "profile_GLES2"));
    // The log writes a union value as member.value: ONE_MINUS_SRC_ALPHA is member 0, value 7, and
    // KEEP is member 4, value 0. A vec3 with two items is reported but delivered with the two it
    // has, and an array length of 0 is reported but passed on as 0.
    expectLogs({
        {"<newparam sid=\"a\"><enum>ONE_MINUS_SRC_ALPHA</enum></newparam><newparam sid=\"b\"><enum>KEEP</enum>"
         "</newparam><newparam sid=\"c\"><vec3>1 2 </vec3></newparam><newparam sid=\"d\"><usertype typename=\"T\">"
         "<setparam ref=\"r\"><array length=\"0\"><float>1</float></array></setparam></usertype></newparam>"
         "<technique sid=\"t\"><pass/></technique>",
         {"=enum____gl_enumeration_type n:0.7", "=enum____gl_enumeration_type n:4.0", "=vec3 F:[1 2]",
          "+array profile_GLES2__newparam__usertype__setparam__array length=u:0"},
         {"20 vec3", "15 array@length 0"}},
    }, in(inProfile, "profile_GLES2"));
}

// Covers the attribute defaults and conversions of the GLES2 states. Blanks matter here: " LESS"
// fails as an attribute value, although an enum element accepts blanks around its text.
TEST(Collada15ShaderHandlers, Gles2RenderStates) {
    // The stencil_mask default prints as 4294967295, which is 2^32 - 1, while a written -1 prints
    // as -1, so the two must stay distinct. A blend_color of three items is delivered short with
    // one report; "1 x 3 4" is delivered empty with two, one from the x onwards and one with the
    // whole text. In stencil_func, 300 and 511 arrive as 44 and 255, the remainders modulo 256,
    // with no report. Lone children give a type 9 report when they begin and type 8 reports when
    // the parent ends.
    expectLogs({
        {"<depth_func/><cull_face/><front_face/><dither_enable/><blend_enable/><stencil_mask/>",
         {"+depth_func " + kGles2States + "depth_func value=e:ALWAYS", "+cull_face " + kGles2States + "cull_face value=e:BACK",
          "+front_face " + kGles2States + "front_face value=e:CCW",
          "+dither_enable " + kGles2States + "dither_enable value=b:true",
          "+blend_enable " + kGles2States + "blend_enable value=b:false",
          "+stencil_mask " + kGles2States + "stencil_mask value=i:4294967295"},
         {}},
        {"<depth_func value=\" LESS\"/><depth_func value=\"LEQUAL\" param=\"9p\"/>",
         {"+depth_func " + kGles2States + "depth_func value=e:!",
          "+depth_func " + kGles2States + "depth_func value=e:LEQUAL param=s:\"9p\""},
         {"5 depth_func@value  LESS"}},
        {"<blend_color/><blend_color value=\"1 2 3\"/><blend_color value=\"1 x 3 4\"/><scissor/>"
         "<scissor value=\"1 2 3 4\"/><depth_range param=\"dr\"/>",
         {"+blend_color " + kGles2States + "blend_color value=F:[0 0 0 0]",
          "+blend_color " + kGles2States + "blend_color value=F:[1 2 3]",
          "+blend_color " + kGles2States + "blend_color value=F:[]", "+scissor " + kGles2States + "scissor",
          "+scissor " + kGles2States + "scissor value=I:[1 2 3 4]",
          "+depth_range " + kGles2States + "depth_range value=F:[0 1] param=s:\"dr\""},
         {"20 blend_color@value 1 2 3", "5 blend_color@value x 3 4", "20 blend_color@value 1 x 3 4"}},
        {"<stencil_mask value=\"-1\"/><depth_mask value=\"TRUE\"/><stencil_func><func/><ref value=\"300\"/>"
         "<mask value=\"511\"/></stencil_func>",
         {"+stencil_mask " + kGles2States + "stencil_mask value=i:-1",
          "+depth_mask " + kGles2States + "depth_mask value=b:false",
          "+ref " + kGles2States + "stencil_func__ref value=u:44",
          "+mask " + kGles2States + "stencil_func__mask value=u:255"},
         {"5 depth_mask@value TRUE"}},
        {"<blend_func><src value=\"SRC_ALPHA\"/><dest value=\"ONE_MINUS_SRC_ALPHA\"/></blend_func>"
         "<blend_func><dest/></blend_func><stencil_op_separate><fail value=\"INCR_WRAP\"/></stencil_op_separate>",
         {"+src " + kGles2States + "blend_func__src value=e:SRC_ALPHA",
          "+dest " + kGles2States + "blend_func__dest value=e:ONE_MINUS_SRC_ALPHA",
          "+dest " + kGles2States + "blend_func__dest value=e:ZERO",
          "+fail " + kGles2States + "stencil_op_separate__fail value=e:INCR_WRAP"},
         {"9 dest sibling: src", "8 blend_func child: src", "9 fail sibling: face", "8 stencil_op_separate child: face",
          "8 stencil_op_separate child: zfail", "8 stencil_op_separate child: zpass"}},
        {"<sample_coverage><value/><invert value=\"yes\"/></sample_coverage><cull_face index=\"1\"/>",
         // Without a value, or with one that does not read, neither has its presence bit.
         {"+value sample_coverage__value", "+invert invert"},
         {"5 invert@value yes", "4 cull_face@index 1"}},
    }, in(statesOf, "profile_GLES2"));
}

// The GLSL render states, and the same fixture inside a CG pass: the same values and reports.
TEST(Collada15ShaderHandlers, GlRenderStatesInGlslAndCgPasses) {
    // Written once with the GLSL type names and run in both profiles. An alpha value outside its
    // range is reported, 1.5 as type 16 and -0.25 as type 15, but delivered unchanged, while "x"
    // gives 0. DEST_COLOR is known and DST_COLOR is not. A required index that does not read, as
    // in light_enable index="x", gives two reports: type 5 for the text and type 6 because the
    // index is then still missing. The param "9p" is reported here, although the GLES2 states
    // accept it.
    const std::vector<LogCase> cases = {
        {"<alpha_func><func value=\"LESS\"/><value value=\"1.5\"/></alpha_func><alpha_func><func value=\"GL_LESS\"/>"
         "<value value=\"-0.25\"/></alpha_func><alpha_func><func/><value value=\"x\"/></alpha_func>",
         {"+func " + kGlslStates + "alpha_func__func value=e:LESS", "+value " + kGlslStates + "alpha_func__value value=f:1.5",
          "+func " + kGlslStates + "alpha_func__func value=e:!", "+value " + kGlslStates + "alpha_func__value value=f:-0.25",
          "+func " + kGlslStates + "alpha_func__func value=e:ALWAYS", "+value " + kGlslStates + "alpha_func__value value=f:0"},
         {"16 value@value 1.5", "5 func@value GL_LESS", "15 value@value -0.25", "5 value@value x"}},
        {"<blend_func><src value=\"DST_COLOR\"/><dest value=\"DEST_COLOR\"/></blend_func>",
         {"+src " + kGlslStates + "blend_func__src value=e:!", "+dest " + kGlslStates + "blend_func__dest value=e:DEST_COLOR"},
         {"5 src@value DST_COLOR"}},
        {"<stencil_func><func/><ref value=\"300\"/><mask/></stencil_func>",
         {"+ref " + kGlslStates + "stencil_func__ref value=u:44", "+mask " + kGlslStates + "stencil_func__mask value=u:255"},
         {}},
        {"<light_enable index=\"2\"/><light_enable value=\"TRUE\" index=\"9\"/><light_enable/>"
         "<light_enable index=\"x\"/>",
         {"+light_enable " + kGlslStates + "light_enable value=b:false index=u:2",
          "+light_enable " + kGlslStates + "light_enable value=b:false index=u:9",
          "+light_enable " + kGlslStates + "light_enable value=b:false"},
         {"5 light_enable@value TRUE", "6 light_enable@index", "5 light_enable@index x", "6 light_enable@index"}},
        {"<light_ambient index=\"0\"/><light_ambient index=\"0\" value=\"1 2 3\"/><light_spot_direction index=\"1\"/>",
         {"+light_ambient " + kGlslStates + "light_ambient value=F:[0 0 0 1] index=u:0",
          "+light_ambient " + kGlslStates + "light_ambient value=F:[1 2 3] index=u:0",
          "+light_spot_direction " + kGlslStates + "light_spot_direction value=F:[0 0 -1] index=u:1"},
         {"20 light_ambient@value 1 2 3"}},
        {"<texture_env_color/><texture1D_enable value=\"1\"/><texture1D index=\"0\"><param>p</param></texture1D>"
         "<texture2D/><texture_env_mode value=\"any text\"/>",
         {"+texture_env_color texture_env_color", "+texture1D_enable texture1D_enable value=b:true",
          "+texture_env_mode texture_env_mode value=s:\"any text\""},
         {"6 texture2D@index", "12 texture2D"}},
        {"<cull_face param=\"9p\"/><clip_plane index=\"7\"/><clip_plane_enable/><line_stipple/><depth_bounds/>",
         {"+cull_face " + kGlslStates + "cull_face value=e:BACK param=s:\"9p\"",
          "+clip_plane " + kGlslStates + "clip_plane value=F:[0 0 0 0] index=u:7",
          "+clip_plane_enable " + kGlslStates + "clip_plane_enable value=b:false",
          "+line_stipple line_stipple value=I:[1 65536]", "+depth_bounds depth_bounds"},
         {"22 cull_face@param 9p"}},
    };
    expectLogs(cases, in(statesOf, "profile_GLSL"));
    // The second run has the same rows and expectations, so a change to one profile's states that
    // is not made in the other fails here.
    expectLogs(cases, in(statesOf, "profile_CG"));
}

// Sets the two profiles' differing attribute rules for arrays, shaders and sources next to each
// other.
TEST(Collada15ShaderHandlers, GlslAndCgParametersAndPrograms) {
    // A length of "+1" does not read and gives three reports, types 5, 15 and 6, and no length in
    // the log. A length of "  12xy" reads as 12 without a report: leading blanks are skipped and
    // reading ends at the first character that is not a digit.
    expectLogs({
        {"<technique sid=\"t\"><pass/></technique>", {"+profile_GLSL profile_GLSL platform=s:\"PC\""}, {}},
        {"<newparam sid=\"n\"><array length=\"+1\"><int>1</int></array></newparam><technique sid=\"t\"><pass/>"
         "</technique>",
         {"+array array____glsl_array_type"},
         {"5 array@length +1", "15 array@length +1", "6 array@length"}},
        {"<newparam sid=\"n\"><array length=\"  12xy\"><int>1</int></array></newparam><technique sid=\"t\"><pass>"
         "<program><shader stage=\"FRAGMENT\"><sources/></shader></program></pass></technique>",
         {"+array array____glsl_array_type length=u:12", "+shader shader____glsl_shader_type stage=e:FRAGMENT"}, {}},
    }, in(inProfile, "profile_GLSL"));
    // The entry of sources is required in this profile, so leaving it out is reported as type 6,
    // whereas profile_GLES2 fills in main. A bind_uniform symbol beginning with a digit fails its
    // check.
    expectLogs({
        {"<newparam sid=\"n\"><array length=\"1\" resizable=\"true\"><half>1</half></array></newparam>"
         "<newparam sid=\"u\"><usertype typename=\"T\" source=\"s\"/></newparam><technique sid=\"t\"><pass><program>"
         "<shader stage=\"VERTEX\"><sources entry=\"main\"/><bind_uniform symbol=\"1u\"><param ref=\"n\"/>"
         "</bind_uniform></shader><shader stage=\"VERTEX\"><sources/></shader></program></pass></technique>",
         {"+profile_CG profile_CG platform=s:\"PC\"", "+array array____cg_array_type length=u:1 resizable=b:true",
          "+usertype usertype____cg_user_type typename=s:\"T\" source=s:\"s\""},
         {"22 bind_uniform@symbol 1u", "6 sources@entry"}},
    }, in(inProfile, "profile_CG"));
}

// Covers the limits that are particular to profile_GLES and the nested elements of its texture
// pipeline.
TEST(Collada15ShaderHandlers, GlesStatesAndTexturePipeline) {
    // The highest light index accepted is 6 and the highest clip plane index 4; 7 and 5 are
    // reported as type 18. For light_ambient the 7 is still delivered, and "3abc" reads as 3.
    // INCR_WRAP is unknown to this profile's stencil_op, though profile_GLES2 takes it. In the
    // pipeline an RGB argument without an operand gets SRC_COLOR, while an alpha argument without
    // a source has none in its log line.
    expectLogs({
        {"<light_ambient/><light_ambient index=\"6\"/><light_ambient index=\"7\"/><light_ambient index=\"3abc\"/>",
         {"+light_ambient " + kGlesStates + "light_ambient value=F:[0 0 0 1]",
          "+light_ambient " + kGlesStates + "light_ambient value=F:[0 0 0 1] index=u:6",
          "+light_ambient " + kGlesStates + "light_ambient value=F:[0 0 0 1] index=u:7",
          "+light_ambient " + kGlesStates + "light_ambient value=F:[0 0 0 1] index=u:3"},
         {"6 light_ambient@index", "18 light_ambient@index 7"}},
        {"<clip_plane index=\"4\"/><clip_plane index=\"5\"/><color_mask/><color_mask value=\"true true false\"/>"
         "<fog_color index=\"1\"/><depth_mask/><dither_enable/>",
         {"+clip_plane " + kGlesStates + "clip_plane index=u:4", "+color_mask " + kGlesStates + "color_mask",
          "+depth_mask " + kGlesStates + "depth_mask value=b:false",
          "+dither_enable " + kGlesStates + "dither_enable value=b:false"},
         {"18 clip_plane@index 5", "20 color_mask@value true true false", "4 fog_color@index 1"}},
        {"<light_enable/><light_enable index=\"6\"/><light_enable index=\"7\"/><clip_plane_enable/>"
         "<clip_plane_enable index=\"5\"/><fog_enable index=\"0\"/>",
         {"+light_enable " + kGlesStates + "light_enable value=b:false index=u:6",
          "+clip_plane_enable " + kGlesStates + "clip_plane_enable value=b:false"},
         {"6 light_enable@index", "18 light_enable@index 7", "18 clip_plane_enable@index 5", "4 fog_enable@index 0"}},
        {"<stencil_op><fail value=\"INCR_WRAP\"/><zfail value=\"INVERT\"/><zpass/></stencil_op>",
         {"+fail " + kGlesStates + "stencil_op__fail value=e:!", "+zfail " + kGlesStates + "stencil_op__zfail value=e:INVERT"},
         {"5 fail@value INCR_WRAP"}},
        {"<texture_pipeline><value><texcombiner><constant value=\"1 1 1\"/><RGB operator=\"DOT3_RGB\" scale=\"2\">"
         "<argument source=\"CONSTANT\"/></RGB><alpha><argument operand=\"ONE_MINUS_SRC_ALPHA\"/></alpha>"
         "</texcombiner></value></texture_pipeline><texture_pipeline><value><texenv operator=\"DECAL\" sampler=\"s\"/>"
         "</value></texture_pipeline>",
         {"+constant constant____gles_texture_constant_type value=F:[1 1 1]", "+RGB rgb operator=e:DOT3_RGB scale=f:2",
          "+argument argument____gles_texcombiner_argument_rgb_type source=e:CONSTANT operand=e:SRC_COLOR",
          "+alpha alpha____gles_texcombiner_command_alpha_type",
          "+argument argument____gles_texcombiner_argument_alpha_type operand=e:ONE_MINUS_SRC_ALPHA",
          "+texenv texenv operator=e:DECAL sampler=s:\"s\""},
         {"20 constant@value 1 1 1"}},
    }, in(statesOf, "profile_GLES"));
    // The value n:3.5 is the same member 3, value 5, that EnumValuesThroughTheParser captures for
    // INVERT. A float1x1 is logged as a single number, not as a list.
    expectLogs({
        {"<newparam sid=\"a\"><enum>INVERT</enum></newparam><newparam sid=\"b\"><sampler2D><texcoord semantic=\"T\"/>"
         "<wrap_s>MIRRORED_REPEAT</wrap_s><wrap_t>WRAP</wrap_t></sampler2D></newparam><newparam sid=\"c\">"
         "<float1x1>2</float1x1></newparam><technique sid=\"t\"><pass/></technique>",
         {"=enum____gles_enumeration_type n:3.5", "+texcoord texcoord semantic=s:\"T\"",
          "=wrap_s____gles_sampler_wrap_enum e:MIRRORED_REPEAT", "=float1x1 f:2"},
         {"3 wrap_t WRAP"}},
    }, in(inProfile, "profile_GLES"));
}

// A technique outside the shader profiles holds open content.
bool isOpenContent(const xmlNode* node) {
    // libxml2 names are strings of unsigned char, hence the cast before the C string functions.
    const char* name = reinterpret_cast<const char*>(node->name);
    // Under profile_GLSL a technique has modelled content, so the result is false; under extra the
    // parent's name lacks the prefix and the result is true. The 8 is the length of "profile_", so
    // the rest of the parent's name does not matter.
    return std::strcmp(name, "technique") == 0 && node->parent != nullptr &&
           std::strncmp(reinterpret_cast<const char*>(node->parent->name), "profile_", 8) != 0;
}

// Every attribute and text value of the schema-valid shader document, set against what an
// independent libxml2 tree walk reads from it.
TEST(Collada15ShaderHandlers, CallbacksReceiveWhatTheTreeHolds) {
    // Read from the source tree at run time, so the test needs the sources in the place they were
    // built from.
    const std::string path = std::string(VELLANOR_SOURCE_DIR) + "/parser/collada15/tests/data/shaders.dae";
    // The predicate marks the techniques whose content has no typed callbacks to compare with.
    collada14test::expectDocumentMatchesTree<Collada15CallLog, ParserSession>(path, isOpenContent);
}

}  // namespace
