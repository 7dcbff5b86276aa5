// The content models of the profile_GLES2, profile_GLSL, profile_CG and profile_GLES parents
// through the real parser: each row is a fragment and the reports it must give, as
// "<type> <element>[ <text>]". The GL render-state rows run in a GLSL pass and in a CG pass.
#include "parser/collada15/tests/ModelCases.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace collada15test;

namespace {

// Folder of the test documents in the source tree; the mutant test reads shaders.dae from it.
const std::string kData = std::string(VELLANOR_SOURCE_DIR) + "/parser/collada15/tests/data/";
// A complete annotate. It gives no report of its own, so rows use it to test the position of an
// annotate among its siblings.
const std::string kAnnotate = "<annotate name=\"a\"><float>1</float></annotate>";

// Outermost wrapper, through which the others all pass. It adds an effect with an id, so reports
// can come only from the profile in body.
std::string effects(const std::string& body) {
    return document("<library_effects><effect id=\"e\">" + body + "</effect></library_effects>");
}

// Adds the language attribute that profile_GLES2 requires, but no technique: rows about a
// profile's content must write their own, and can leave it out on purpose.
std::string inProfile(const std::string& profile, const std::string& body) {
    const std::string attributes = profile == "profile_GLES2" ? " language=\"GLSLES\"" : "";
    return effects("<" + profile + attributes + ">" + body + "</" + profile + ">");
}
// Adds no pass, so that a row can test a technique without one.
std::string inTechnique(const std::string& profile, const std::string& body) {
    return inProfile(profile, "<technique sid=\"t\">" + body + "</technique>");
}
// Builds a technique with exactly one pass around the body; the wrappers for states, program and
// evaluate go through it.
std::string inPass(const std::string& profile, const std::string& body) {
    return inTechnique(profile, "<pass>" + body + "</pass>");
}
// Appends a valid technique after the newparam. Without it the profile would end too early and add
// a report of its own to each row.
std::string inNewparam(const std::string& profile, const std::string& body) {
    return inProfile(profile, "<newparam sid=\"n\">" + body + "</newparam><technique sid=\"t\"><pass/></technique>");
}
// Puts the body alone into one states element, so a row tests the order of render states or the
// children of one state.
std::string inStates(const std::string& profile, const std::string& body) {
    return inPass(profile, "<states>" + body + "</states>");
}
// Used for the profiles that have a program; the profile_GLES rows do without it.
std::string inProgram(const std::string& profile, const std::string& body) {
    return inPass(profile, "<program>" + body + "</program>");
}
// Used with all four profiles, since each of them has an evaluate in its pass.
std::string inEvaluate(const std::string& profile, const std::string& body) {
    return inPass(profile, "<evaluate>" + body + "</evaluate>");
}

using Wrap = std::function<std::string(const std::string&)>;
// Fixes the profile and leaves a function of the fragment alone, as expectReports takes it. The
// profile is bound as a std::string copy, so the result does not depend on the pointer passed in.
Wrap wrapIn(std::string (*wrap)(const std::string&, const std::string&), const char* profile) {
    return std::bind_front(wrap, std::string(profile));
}

// The same rows in a GLSL and in a CG pass, whose states share the render-state types.
void expectInGlslAndCg(const std::vector<Case>& cases, std::string (*wrap)(const std::string&, const std::string&)) {
    // Both runs get the same expected reports, so the rows must use only elements that the two
    // profiles have in common.
    expectReports(cases, wrapIn(wrap, "profile_GLSL"));
    expectReports(cases, wrapIn(wrap, "profile_CG"));
}

// The profiles whose technique and pass are tested with common rows. profile_GLES is not among
// them, because its pass rows have no program and its profile reports a missing technique
// differently.
const char* const kShaderProfiles[] = {"profile_GLES2", "profile_GLSL", "profile_CG"};

// As the rows of this file show, 7 is a child repeated too often, 8 a required child missing at
// the end, 9 a child begun before one it needs, 10 a child after one it should precede, 11 two
// children that exclude each other, 12 a parent with none of its alternatives, 13 a child refused
// at its place, 14 a parent ended too early, and 20 and 21 too few and too many items.
TEST(Collada15ShaderModels, Gles2ProfileAndParameters) {
    // A refused child gives one report and does not disturb what follows: after the early extra
    // the technique is still accepted. The last row shows that code and include may alternate, but
    // an include after a newparam is refused.
    expectReports({
        {"<technique sid=\"t\"><pass/></technique>", {}},
        {kExtra + "<technique sid=\"t\"><pass/></technique>", {"13 extra"}},
        {"<newparam sid=\"n\"><float>1</float></newparam>", {"14 profile_GLES2"}},
        {"<newparam sid=\"n\"><float>1</float></newparam><include sid=\"i\" url=\"a\"/>"
         "<technique sid=\"t\"><pass/></technique>",
         {"13 include"}},
        {kAsset + "<include sid=\"i\" url=\"a\"/><code>x</code><include sid=\"j\" url=\"b\"/><code>y</code>"
                  "<newparam sid=\"n\"><float>1</float></newparam><technique sid=\"t\"><pass/></technique>" + kExtra,
         {}},
    }, wrapIn(inProfile, "profile_GLES2"));
    // The order is annotate, semantic, modifier and then exactly one value. An empty setparam is
    // accepted in this profile, unlike in profile_CG. The text "1 2" gives two reports because its
    // last item has no blank after it, while "1 2 " gives one. An array needs at least one child,
    // whether it stands in a newparam or in a setparam.
    expectReports({
        {"<modifier>CONST</modifier><semantic>S</semantic><float>1</float>", {"13 semantic"}},
        {"<float>1</float><int>2</int>", {"13 int"}},
        {kAnnotate, {"14 newparam"}},
        {kAnnotate + "<semantic>S</semantic><modifier>CONST</modifier><bvec2>true false</bvec2>", {}},
        {"<semantic>S</semantic><usertype typename=\"T\"/>", {}},
        {"<usertype typename=\"T\"><setparam ref=\"a\"/><setparam ref=\"b\"><float>1</float><vec2>1 2</vec2>"
         "</setparam></usertype>",
         {}},
        {"<usertype typename=\"T\"><setparam ref=\"a\"><array length=\"1\"/></setparam></usertype>", {"14 array"}},
        {"<usertype typename=\"T\"><setparam ref=\"a\"><array length=\"2\"><usertype typename=\"U\"/><float>1</float>"
         "</array></setparam></usertype>",
         {}},
        {"<array length=\"1\"><array length=\"1\"><ivec3>1 2 3</ivec3></array></array>", {}},
        // The last item, held back to the end, is counted by the finisher's check and again at the end.
        {"<vec3>1 2</vec3>", {"20 vec3", "20 vec3"}},
        {"<vec3>1 2 </vec3>", {"20 vec3"}},
        {"<mat2>1 2 3 4 5</mat2>", {"21 mat2", "21 mat2"}},
        {"<mat4>1 2 3 4 5 6 7 8 9 10 11 12 13 14 15</mat4>", {"20 mat4", "20 mat4"}},
    }, wrapIn(inNewparam, "profile_GLES2"));
}

// The technique and pass lines and checks are one layout in all three shader profiles.
TEST(Collada15ShaderModels, TechniquesAndPassesOfTheShaderProfiles) {
    // The trace names the profile, since the rows are the same in each round and a failure would
    // not tell which one it came from.
    for (const char* profile : kShaderProfiles) {
        SCOPED_TRACE(profile);
        // A lone extra gives two reports: type 9 as soon as it begins without a pass before it,
        // and type 8 when the technique ends still without one. With a pass after it the type 8
        // report goes away and the late pass is reported as type 10 instead.
        expectReports({
            {"<pass/>" + kAnnotate, {"10 annotate sibling: pass"}},
            {kExtra, {"9 extra sibling: pass", "8 technique child: pass"}},
            {kExtra + "<pass/>", {"9 extra sibling: pass", "10 pass sibling: extra"}},
            {kAsset + kAnnotate + "<pass/><pass/>" + kExtra + kExtra, {}},
            {"", {"8 technique child: pass"}},
        }, wrapIn(inTechnique, profile));
        // Nothing is required in a pass, so an empty one is fine. States, program and evaluate may
        // each come once, in that order, with annotate before them and extra after.
        expectReports({
            {"", {}},
            {"<states/><states/>", {"7 states"}},
            {"<program/><states/>", {"10 states sibling: program"}},
            {"<evaluate/><evaluate/>", {"7 evaluate"}},
            {kExtra + "<evaluate/>", {"10 evaluate sibling: extra"}},
            {kAnnotate + "<states/><program/><evaluate/>" + kExtra, {}},
        }, wrapIn(inPass, profile));
    }
}

// Render states may repeat and come in any order, as the rows without reports show. The rows with
// reports are about the children inside one state.
TEST(Collada15ShaderModels, Gles2RenderStates) {
    // Reports come in the order in which the problem is met: those of type 9, 10 and 7 as a child
    // begins, and those of type 8 at the parent's end, in content order. Two alphas without an rgb
    // therefore give type 9 twice, then type 7 for the second alpha, then type 8 for the missing
    // rgb. The empty blend_func_separate gives one type 8 report for each of its four children.
    expectReports({
        {"", {}},
        {"<depth_func value=\"LESS\"/><blend_color value=\"0 0 0 0\"/><depth_func value=\"LESS\"/>", {}},
        {"<blend_func><dest value=\"ZERO\"/><src value=\"ONE\"/></blend_func>",
         {"9 dest sibling: src", "10 src sibling: dest"}},
        {"<stencil_op><fail value=\"KEEP\"/><zpass value=\"KEEP\"/></stencil_op>",
         {"9 zpass sibling: zfail", "8 stencil_op child: zfail"}},
        {"<blend_func_separate/>",
         {"8 blend_func_separate child: src_rgb", "8 blend_func_separate child: dest_rgb",
          "8 blend_func_separate child: src_alpha", "8 blend_func_separate child: dest_alpha"}},
        {"<sample_coverage><value value=\"1\"/><invert value=\"false\"/><invert value=\"true\"/></sample_coverage>",
         {"7 invert"}},
        {"<sample_coverage><invert value=\"false\"/></sample_coverage>",
         {"9 invert sibling: value", "8 sample_coverage child: value"}},
        {"<stencil_mask_separate><mask value=\"1\"/></stencil_mask_separate>",
         {"9 mask sibling: face", "8 stencil_mask_separate child: face"}},
        {"<stencil_func_separate><front value=\"LESS\"/><ref value=\"0\"/><back value=\"LESS\"/><mask value=\"1\"/>"
         "</stencil_func_separate>",
         {"9 ref sibling: back", "10 back sibling: ref"}},
        {"<blend_equation_separate><alpha value=\"MIN\"/><alpha value=\"MIN\"/></blend_equation_separate>",
         {"9 alpha sibling: rgb", "9 alpha sibling: rgb", "7 alpha", "8 blend_equation_separate child: rgb"}},
        {"<stencil_test_enable value=\"true\"/><point_size_enable value=\"true\"/><stencil_test_enable value=\"true\"/>",
         {}},
    }, wrapIn(inStates, "profile_GLES2"));
}

TEST(Collada15ShaderModels, Gles2Programs) {
    // A valid sources element, so that a row about a shader's other children is not blurred by a
    // missing one.
    const std::string sources = "<sources><inline>x</inline></sources>";
    // A program takes shader, linker, bind_attribute and bind_uniform in that order, and a shader
    // takes sources, compiler and extra. A ref and a hex exclude each other in a binary, and the
    // report names the later of the two. Empty parents differ in type: bind_attribute gives 12,
    // but bind_uniform gives 14, because its values are checked as a sequence that ended too
    // early.
    expectReports({
        {"", {}},
        {"<bind_uniform symbol=\"u\"><float>1</float></bind_uniform><shader stage=\"VERTEX\">" + sources + "</shader>",
         {"10 shader sibling: bind_uniform"}},
        {"<linker platform=\"p\"/><shader stage=\"VERTEX\">" + sources + "</shader>", {"10 shader sibling: linker"}},
        {"<bind_attribute symbol=\"a\"><semantic>S</semantic></bind_attribute><linker platform=\"p\"/>",
         {"10 linker sibling: bind_attribute"}},
        {"<shader stage=\"VERTEX\"><compiler platform=\"p\"/></shader>",
         {"9 compiler sibling: sources", "8 shader child: sources"}},
        {"<shader stage=\"VERTEX\"><compiler platform=\"p\"/>" + sources + "</shader>",
         {"9 compiler sibling: sources", "10 sources sibling: compiler"}},
        {"<shader stage=\"VERTEX\">" + sources + sources + "</shader>", {"7 sources"}},
        {"<shader stage=\"VERTEX\">" + kExtra + sources + "</shader>",
         {"9 extra sibling: sources", "10 sources sibling: extra"}},
        {"<shader stage=\"VERTEX\"><sources><import ref=\"a\"/><inline>x</inline><import ref=\"b\"/></sources>"
         "</shader><shader stage=\"FRAGMENT\"><sources/></shader>",
         {}},
        {"<shader stage=\"VERTEX\">" + sources + "<compiler platform=\"p\"><binary><ref>a</ref></binary>"
         "<binary><ref>b</ref></binary></compiler><compiler platform=\"q\"/></shader>",
         {"7 binary"}},
        {"<linker platform=\"p\"><binary><ref>a</ref><hex format=\"f\">00</hex></binary></linker>", {"11 hex sibling: ref"}},
        {"<linker platform=\"p\"><binary><hex format=\"f\">00</hex><ref>a</ref></binary></linker>", {"11 ref sibling: hex"}},
        {"<linker platform=\"p\"><binary><ref>a</ref><ref>b</ref></binary></linker>", {"7 ref"}},
        {"<linker platform=\"p\"><binary/></linker>", {"12 binary"}},
        {"<bind_attribute symbol=\"a\"/>", {"12 bind_attribute"}},
        {"<bind_attribute symbol=\"a\"><semantic>S</semantic><semantic>T</semantic></bind_attribute>", {"7 semantic"}},
        {"<bind_uniform symbol=\"u\"/>", {"14 bind_uniform"}},
        {"<bind_uniform symbol=\"u\"><param ref=\"p\"/><float>1</float></bind_uniform>", {"13 float"}},
        {"<bind_uniform symbol=\"u\"><float>1</float><param ref=\"p\"/></bind_uniform>", {"13 param"}},
        {"<bind_uniform symbol=\"u\"><usertype typename=\"T\"/></bind_uniform>", {}},
        {"<bind_uniform symbol=\"u\"><vec2>1 2</vec2><usertype typename=\"T\"/></bind_uniform>", {"13 usertype"}},
        {"<bind_uniform symbol=\"u\"><array length=\"1\"><float>1</float></array></bind_uniform>", {}},
    }, wrapIn(inProgram, "profile_GLES2"));
}

// The GLES2 evaluate clears the stencil before the depth; the GLSL, CG and GLES ones after it.
TEST(Collada15ShaderModels, EvaluateOrderDiffersBetweenGles2AndTheOthers) {
    // The two strings hold the same elements and differ in order alone, so a report can only be
    // about the order.
    const std::string depthThenStencil = "<depth_clear>1</depth_clear><stencil_clear>0</stencil_clear>";
    const std::string stencilThenDepth = "<stencil_clear>0</stencil_clear><depth_clear>1</depth_clear>";
    // The pair of rows is the mirror image of the pair in the loop below; a change that made all
    // the profiles alike would fail one of them.
    expectReports({
        {depthThenStencil, {"10 stencil_clear sibling: depth_clear"}},
        {stencilThenDepth, {}},
    }, wrapIn(inEvaluate, "profile_GLES2"));
    // The trace is needed because the three rounds use equal rows.
    for (const char* profile : {"profile_GLSL", "profile_CG", "profile_GLES"}) {
        SCOPED_TRACE(profile);
        expectReports({
            {depthThenStencil, {}},
            {stencilThenDepth, {"10 depth_clear sibling: stencil_clear"}},
        }, wrapIn(inEvaluate, profile));
    }
    // Apart from the two clears the evaluate is checked alike in all four profiles, so these rows
    // avoid having both of them in one fragment.
    for (const char* profile : {"profile_GLES2", "profile_GLSL", "profile_CG", "profile_GLES"}) {
        SCOPED_TRACE(profile);
        // A target takes either one param or one instance_image; having both is type 11 in either
        // order, and having none is type 12. The color_clear needs four items, and a wrong count
        // is reported twice because its text has no blank after the last item. The last row is the
        // full valid order, with the draw at the end.
        expectReports({
            {"<draw>GEOMETRY</draw><draw>GEOMETRY</draw>", {"7 draw"}},
            {"<draw>GEOMETRY</draw><color_target><param ref=\"a\"/></color_target>",
             {"10 color_target sibling: draw"}},
            {"<color_clear>0 0 0</color_clear>", {"20 color_clear", "20 color_clear"}},
            {"<color_clear>0 0 0 0 0</color_clear>", {"21 color_clear", "21 color_clear"}},
            {"<color_target><param ref=\"a\"/><instance_image url=\"#i\"/></color_target>",
             {"11 instance_image sibling: param"}},
            {"<depth_target><instance_image url=\"#i\"/><param ref=\"a\"/></depth_target>",
             {"11 param sibling: instance_image"}},
            {"<stencil_target><param ref=\"a\"/><param ref=\"b\"/></stencil_target>", {"7 param"}},
            {"<color_target/>", {"12 color_target"}},
            {"<color_target><param ref=\"a\"/></color_target><depth_target><param ref=\"a\"/></depth_target>"
             "<stencil_target><param ref=\"a\"/></stencil_target><color_clear>0 0 0 0</color_clear>"
             "<draw>GEOMETRY</draw>",
             {}},
        }, wrapIn(inEvaluate, profile));
    }
}

// The profile rows come first and the parameter rows second, as in the GLES2 test, so that the
// differences between the two profiles can be read off.
TEST(Collada15ShaderModels, GlslProfileAndParameters) {
    // A profile without a technique ends too early and gives type 14. An asset must come before
    // the code, and code is no longer accepted once a newparam has come.
    expectReports({
        {"", {"14 profile_GLSL"}},
        {"<code>x</code>" + kAsset + "<technique sid=\"t\"><pass/></technique>", {"13 asset"}},
        {"<newparam sid=\"n\"><float>1</float></newparam><code>x</code><technique sid=\"t\"><pass/></technique>",
         {"13 code"}},
        // After a refused child the state still names the child before it.
        {"<code>x</code>" + kAsset + "<newparam sid=\"n\"><float>1</float></newparam>"
                                     "<technique sid=\"t\"><pass/></technique>",
         {"13 asset"}},
    }, wrapIn(inProfile, "profile_GLSL"));
    // A second value is refused even when it is of the same kind, as the two enums show. Arrays
    // may nest and their items may differ in kind, but an array without a child is reported, and
    // in a nested pair the report is for the inner, empty one.
    expectReports({
        {"<semantic>S</semantic><semantic>T</semantic><float>1</float>", {"13 semantic"}},
        {"<float>1</float><float2>1 2</float2>", {"13 float2"}},
        {"<modifier>CONST</modifier>", {"14 newparam"}},
        {"<array length=\"1\"/>", {"14 array"}},
        {"<array length=\"2\"><array length=\"1\"><float3x3>1 0 0 0 1 0 0 0 1</float3x3></array><int>1</int></array>",
         {}},
        {"<array length=\"1\"><array length=\"1\"/></array>", {"14 array"}},
        {"<samplerRECT/>", {}},
        {"<enum>LINEAR</enum><enum>LINEAR</enum>", {"13 enum"}},
    }, wrapIn(inNewparam, "profile_GLSL"));
}

// The first group looks at the states themselves and the second at where the states element may
// stand in the pass.
TEST(Collada15ShaderModels, GlRenderStatesInGlslAndCgPasses) {
    // A texture takes either a value or a param, and type 11 names whichever came second. A
    // blend_func with two src children gives type 7 and then type 8 for the missing dest, but no
    // type 9, since no dest ever began. In stencil_func the mask is checked against the ref
    // directly before it, so a func alone does not satisfy it.
    expectInGlslAndCg({
        {"", {}},
        {"<fog_enable value=\"true\"/><cull_face value=\"BACK\"/><fog_enable value=\"false\"/>"
         "<light_enable index=\"0\" value=\"true\"/><stencil_test_enable value=\"true\"/><clip_plane_enable index=\"0\" "
         "value=\"true\"/><polygon_stipple_enable value=\"false\"/><blend_color value=\"0 0 0 0\"/>",
         {}},
        {"<alpha_func><value value=\"0\"/><func value=\"LESS\"/></alpha_func>",
         {"9 value sibling: func", "10 func sibling: value"}},
        {"<alpha_func><func value=\"LESS\"/><func value=\"LESS\"/><value value=\"0\"/></alpha_func>", {"7 func"}},
        {"<stencil_func><func value=\"LESS\"/><mask value=\"1\"/></stencil_func>",
         {"9 mask sibling: ref", "8 stencil_func child: ref"}},
        {"<blend_func_separate><dest_alpha value=\"ZERO\"/></blend_func_separate>",
         {"9 dest_alpha sibling: src_alpha", "8 blend_func_separate child: src_rgb",
          "8 blend_func_separate child: dest_rgb", "8 blend_func_separate child: src_alpha"}},
        {"<stencil_op_separate/>",
         {"8 stencil_op_separate child: face", "8 stencil_op_separate child: fail",
          "8 stencil_op_separate child: zfail", "8 stencil_op_separate child: zpass"}},
        {"<color_material><face value=\"FRONT\"/><face value=\"BACK\"/><mode value=\"DIFFUSE\"/></color_material>",
         {"7 face"}},
        {"<polygon_mode><face value=\"FRONT\"/><face value=\"BACK\"/><mode value=\"LINE\"/></polygon_mode>",
         {"7 face"}},
        {"<polygon_mode><mode value=\"LINE\"/></polygon_mode>",
         {"9 mode sibling: face", "8 polygon_mode child: face"}},
        {"<blend_func><src value=\"ONE\"/><src value=\"ONE\"/></blend_func>", {"7 src", "8 blend_func child: dest"}},
        {"<texture2D index=\"0\"><value/><param>p</param></texture2D>", {"11 param sibling: value"}},
        {"<textureCUBE index=\"0\"><param>p</param><value/></textureCUBE>", {"11 value sibling: param"}},
        {"<texture3D index=\"0\"/>", {"12 texture3D"}},
        {"<textureDEPTH index=\"0\"><param>p</param><param>q</param></textureDEPTH>", {"7 param"}},
        {"<texture1D index=\"0\"><value/></texture1D><textureRECT index=\"1\"><param>p</param></textureRECT>", {}},
    }, inStates);
    // A second states, or one after the program, inside the pass.
    expectInGlslAndCg({
        {"<states/><states/>", {"7 states"}},
        {"<program/><states/>", {"10 states sibling: program"}},
        {"<evaluate/><extra><technique profile=\"p\"/></extra><states/>",
         {"10 states sibling: evaluate", "10 states sibling: extra"}},
    }, inPass);
}

// The bindings stand directly in the program here, whereas in profile_CG the bind_uniform is a
// child of the shader.
TEST(Collada15ShaderModels, GlslProgramsAndBindings) {
    // Valid content for a shader, with no entry attribute.
    const std::string sources = "<sources><inline>x</inline></sources>";
    // A program takes shader, bind_attribute and bind_uniform in that order. In sources, imports
    // and inlines may repeat: the row with two inlines reports nothing but the second sources
    // element. A bind_uniform takes one param or one value, so whatever follows the first is
    // refused with type 13.
    expectReports({
        {"", {}},
        {"<bind_uniform symbol=\"u\"><int>1</int></bind_uniform><bind_uniform symbol=\"v\"><param ref=\"p\"/>"
         "</bind_uniform>",
         {}},
        {"<bind_attribute symbol=\"a\"><semantic>S</semantic></bind_attribute><shader stage=\"VERTEX\">" + sources +
             "</shader>",
         {"10 shader sibling: bind_attribute"}},
        {"<bind_uniform symbol=\"u\"><int>1</int></bind_uniform><bind_attribute symbol=\"a\"><semantic>S</semantic>"
         "</bind_attribute>",
         {"10 bind_attribute sibling: bind_uniform"}},
        {"<shader stage=\"VERTEX\">" + kExtra + sources + "</shader>",
         {"9 extra sibling: sources", "10 sources sibling: extra"}},
        {"<shader stage=\"VERTEX\">" + sources + "<sources><inline>x</inline><inline>y</inline></sources></shader>",
         {"7 sources"}},
        {"<shader stage=\"VERTEX\"/>", {"8 shader child: sources"}},
        {"<shader stage=\"VERTEX\"><sources><import ref=\"a\"/><import ref=\"b\"/><inline>x</inline></sources></shader>",
         {}},
        {"<bind_attribute symbol=\"a\"/>", {"12 bind_attribute"}},
        {"<bind_attribute symbol=\"a\"><semantic>S</semantic><semantic>T</semantic></bind_attribute>", {"7 semantic"}},
        {"<bind_uniform symbol=\"u\"><param ref=\"p\"/><float4>1 2 3 4</float4></bind_uniform>", {"13 float4"}},
        {"<bind_uniform symbol=\"u\"/>", {"14 bind_uniform"}},
        {"<bind_uniform symbol=\"u\"><array length=\"1\"><bool>true</bool></array></bind_uniform>", {}},
        {"<bind_uniform symbol=\"u\"><bool>true</bool><array length=\"1\"><bool>true</bool></array></bind_uniform>",
         {"13 array"}},
    }, wrapIn(inProgram, "profile_GLSL"));
    // A program inside the pass.
    expectReports({
        {"<program/><program/>", {"7 program"}},
        {"<evaluate/>" + kExtra + "<program/>", {"10 program sibling: evaluate", "10 program sibling: extra"}},
    }, wrapIn(inPass, "profile_GLSL"));
}

// The first group is about the profile's own children and the second about newparam, with the
// nesting of arrays, user types and setparams.
TEST(Collada15ShaderModels, CgProfileParametersAndUserTypes) {
    // Once a technique has come, a newparam is refused. The second row is the full valid order:
    // asset, code and include, parameters, techniques and extra.
    expectReports({
        {"<technique sid=\"t\"><pass/></technique><newparam sid=\"n\"><float>1</float></newparam>", {"13 newparam"}},
        {kAsset + "<code>x</code><include sid=\"i\" url=\"a\"/><newparam sid=\"n\"><half>1</half></newparam>"
                  "<technique sid=\"t\"><pass/></technique>" + kExtra,
         {}},
        {"", {"14 profile_CG"}},
    }, wrapIn(inProfile, "profile_CG"));
    // An empty usertype is fine, but an empty setparam is reported, in contrast to profile_GLES2.
    // The length of an array is not compared with its content: the array of length 3 holds four
    // items, a half, an array, a usertype and a bool4x4, and gives no report. A setparam takes one
    // value, so a second one is refused with type 13.
    expectReports({
        {kAnnotate + "<semantic>S</semantic><modifier>CONST</modifier><array length=\"1\"><half>1</half></array>", {}},
        {kAnnotate, {"14 newparam"}},
        {kAnnotate + "<semantic>S</semantic><modifier>CONST</modifier><fixed4x4>0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"
                     "</fixed4x4><half>1</half>",
         {"13 half"}},
        {"<array length=\"4\"><half>1</half><int2x2>1 2 3 4</int2x2><fixed3x3>0 0 0 0 0 0 0 0 0</fixed3x3>"
         "<half>2</half></array>",
         {}},
        {"<array length=\"3\"><half>1</half><array length=\"1\"><string>s</string></array><usertype typename=\"U\"/>"
         "<bool4x4>1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1</bool4x4></array>",
         {}},
        {"<array length=\"1\"/>", {"14 array"}},
        {"<usertype typename=\"T\"/>", {}},
        {"<usertype typename=\"T\"><setparam ref=\"a\"><array length=\"1\"><int>1</int></array></setparam>"
         "<setparam ref=\"b\"><usertype typename=\"U\"/></setparam><setparam ref=\"c\"><samplerDEPTH/></setparam>"
         "</usertype>",
         {}},
        {"<usertype typename=\"T\"><setparam ref=\"a\"><bool2x1>1 0</bool2x1><int3x3>1 2 3 4 5 6 7 8 9</int3x3>"
         "</setparam></usertype>",
         {"13 int3x3"}},
        {"<usertype typename=\"T\"><setparam ref=\"a\"><usertype typename=\"U\"/><half>1</half></setparam></usertype>",
         {"13 half"}},
        {"<usertype typename=\"T\"><setparam ref=\"a\"/></usertype>", {"14 setparam"}},
    }, wrapIn(inNewparam, "profile_CG"));
}

// Covers the program within the pass and then the children of its shaders, where this profile
// keeps its uniform bindings.
TEST(Collada15ShaderModels, CgProgramsAndShaders) {
    // Writes the entry attribute out, because sources in this profile is reported when it is
    // missing.
    const std::string sources = "<sources entry=\"main\"><inline>x</inline></sources>";
    expectReports({
        {"<program/><program/>", {"7 program"}},
        {"<evaluate/>" + kExtra + "<program/>", {"10 program sibling: evaluate", "10 program sibling: extra"}},
    }, wrapIn(inPass, "profile_CG"));
    // A shader takes sources, compiler and bind_uniform in that order. Leaving out sources gives
    // type 9 when the next child begins and type 8 at the end; an empty shader gives type 8 alone.
    // Several bind_uniform elements may follow each other, but each holds a single param or value.
    expectReports({
        {"", {}},
        {"<shader stage=\"VERTEX\"><compiler platform=\"p\"/>" + sources + "</shader>",
         {"9 compiler sibling: sources", "10 sources sibling: compiler"}},
        {"<shader stage=\"VERTEX\"><bind_uniform symbol=\"u\"><param ref=\"p\"/></bind_uniform></shader>",
         {"9 bind_uniform sibling: sources", "8 shader child: sources"}},
        {"<shader stage=\"VERTEX\">" + sources + "<bind_uniform symbol=\"u\"><param ref=\"p\"/></bind_uniform>"
         "<compiler platform=\"p\"/></shader>",
         {"10 compiler sibling: bind_uniform"}},
        {"<shader stage=\"VERTEX\">" + sources + sources + "</shader>", {"7 sources"}},
        {"<shader stage=\"VERTEX\"/>", {"8 shader child: sources"}},
        {"<shader stage=\"VERTEX\">" + sources + "<bind_uniform symbol=\"u\"><usertype typename=\"T\"/>"
         "<array length=\"1\"><half>1</half></array></bind_uniform></shader>",
         {"13 array"}},
        {"<shader stage=\"VERTEX\">" + sources + "<bind_uniform symbol=\"u\"><half2x3>1 2 3 4 5 6</half2x3>"
         "<half>1</half></bind_uniform></shader>",
         {"13 half"}},
        {"<shader stage=\"VERTEX\">" + sources + "<bind_uniform symbol=\"u\"/></shader>", {"14 bind_uniform"}},
        {"<shader stage=\"VERTEX\">" + sources + "<bind_uniform symbol=\"u\"><param ref=\"p\"/></bind_uniform>"
         "<bind_uniform symbol=\"v\"><string>s</string></bind_uniform></shader>",
         {}},
    }, wrapIn(inProgram, "profile_CG"));
}

// The vectors and matrices of the CG value family hold rows times columns items.
TEST(Collada15ShaderModels, CgValueFamilyItemCounts) {
    // The count follows from the name: bool2x1 needs 2 x 1 = 2 items, int3x4 needs 12 and fixed4x4
    // needs 16, so its 17 zeros are one too many. Wrong counts show up twice in these rows, since
    // no text here ends in a blank.
    expectReports({
        {"<bool2x1>1 0</bool2x1>", {}},
        {"<bool2x1>1</bool2x1>", {"20 bool2x1", "20 bool2x1"}},
        {"<int3x4>1 2 3 4 5 6 7 8 9 10 11 12</int3x4>", {}},
        {"<int3x4>1 2</int3x4>", {"20 int3x4", "20 int3x4"}},
        {"<half3>1 2 3 4</half3>", {"21 half3", "21 half3"}},
        {"<fixed4x4>0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0</fixed4x4>", {"21 fixed4x4", "21 fixed4x4"}},
        {"<half4x2>1 2 3 4 5 6 7 8</half4x2>", {}},
        {"<fixed2>1 1</fixed2>", {}},
        {"<half>1</half>", {}},
    }, wrapIn(inNewparam, "profile_CG"));
}

// This profile checks its children by count and order, so a missing technique is "8 profile_GLES
// child: technique", where the other three profiles give type 14.
TEST(Collada15ShaderModels, GlesProfileParametersAndSampler) {
    // A late child is reported once for each kind of sibling it should have preceded: a newparam
    // after a technique and an extra gives two reports. Techniques may repeat and so may passes,
    // but an extra closes the list of techniques, and a second asset is type 7.
    expectReports({
        {"", {"8 profile_GLES child: technique"}},
        {"<technique sid=\"t\"/>", {"8 technique child: pass"}},
        {"<technique sid=\"t\"><pass/></technique><newparam sid=\"n\"><float>1</float></newparam>",
         {"10 newparam sibling: technique"}},
        {"<technique sid=\"t\"><pass/></technique>" + kExtra + "<newparam sid=\"n\"><float>1</float></newparam>",
         {"10 newparam sibling: technique", "10 newparam sibling: extra"}},
        {"<technique sid=\"t\"><pass/></technique>" + kExtra + "<technique sid=\"u\"><pass/></technique>",
         {"10 technique sibling: extra"}},
        {kAsset + kAsset + "<technique sid=\"t\"><pass/><pass/></technique><technique sid=\"u\"><pass/></technique>",
         {"7 asset"}},
    }, wrapIn(inProfile, "profile_GLES"));
    // A refused value still has its items counted: the float1x4 after a float1x1 gives type 13 and
    // then type 20 twice. The children of sampler2D are optional but ordered, with texcoord or
    // instance_image first, then wrap_s and wrap_t, and with mip_bias after the filters; going
    // back to an earlier one is refused.
    expectReports({
        {kAnnotate + "<semantic>S</semantic><modifier>CONST</modifier><float1x3>1 2 3</float1x3>", {}},
        {"<float1x1>1</float1x1><enum>LINEAR</enum>", {"13 enum"}},
        {kAnnotate, {"14 newparam"}},
        {"<float1x2>1 2 3</float1x2>", {"21 float1x2", "21 float1x2"}},
        {"<float1x1>1</float1x1><float1x4>1 2</float1x4>", {"13 float1x4", "20 float1x4", "20 float1x4"}},
        {"<sampler2D/>", {}},
        {"<sampler2D><wrap_s>REPEAT</wrap_s><wrap_t>REPEAT</wrap_t></sampler2D>", {}},
        {"<sampler2D><wrap_t>REPEAT</wrap_t><wrap_s>REPEAT</wrap_s></sampler2D>", {"13 wrap_s"}},
        {"<sampler2D><wrap_s>REPEAT</wrap_s><wrap_s>REPEAT</wrap_s></sampler2D>", {"13 wrap_s"}},
        {"<sampler2D><instance_image url=\"#i\"/><wrap_s>REPEAT</wrap_s></sampler2D>", {}},
        {"<sampler2D><texcoord semantic=\"T\"/><wrap_s>REPEAT</wrap_s><mip_bias>0</mip_bias><extra>"
         "<technique profile=\"p\"/></extra></sampler2D>",
         {}},
        {"<sampler2D><mip_bias>0</mip_bias><minfilter>LINEAR</minfilter></sampler2D>", {"13 minfilter"}},
    }, wrapIn(inNewparam, "profile_GLES"));
    // The pass of this profile is tested with states and evaluate alone, between annotate and
    // extra.
    expectReports({
        {"<states/><states/>", {"7 states"}},
        {"<evaluate/><states/>", {"10 states sibling: evaluate"}},
        {kExtra + "<evaluate/>", {"10 evaluate sibling: extra"}},
        {kAnnotate + "<states/><evaluate/>" + kExtra, {}},
    }, wrapIn(inPass, "profile_GLES"));
}

// Covers the render states and then the texture pipeline, whose value holds a single command.
TEST(Collada15ShaderModels, GlesRenderStatesAndTexturePipeline) {
    // The arguments are complete and valid, so the pipeline rows report on structure alone.
    const std::string argument = "<argument source=\"TEXTURE\" operand=\"SRC_COLOR\"/>";
    const std::string rgb = "<RGB operator=\"MODULATE\">" + argument + "</RGB>";
    const std::string alphaArgument = "<argument source=\"TEXTURE\" operand=\"SRC_ALPHA\"/>";
    const std::string alpha = "<alpha operator=\"MODULATE\">" + alphaArgument + "</alpha>";
    // Supplies the two outer elements, so that a row shows only the command inside the value.
    auto pipeline = [](const std::string& value) {
        return "<texture_pipeline><value>" + value + "</value></texture_pipeline>";
    };
    // An RGB element is called rgb when the report is about it and RGB when it is named as a
    // sibling, as in "10 rgb sibling: alpha" and "10 constant sibling: RGB". A texture_pipeline
    // may be empty, but its value may not, which is type 12. Different commands in one value
    // exclude each other with type 11, and the same command twice is type 7. The alpha with four
    // arguments gives a single report, so three are accepted. A constant must come before both RGB
    // and alpha.
    expectReports({
        {"", {}},
        {"<fog_enable value=\"true\"/><fog_mode value=\"EXP\"/><fog_enable value=\"false\"/><texture_pipeline/>"
         "<alpha_func><func value=\"LESS\"/><value value=\"0\"/></alpha_func>",
         {}},
        {"<alpha_func><value value=\"0\"/><func value=\"LESS\"/></alpha_func>",
         {"9 value sibling: func", "10 func sibling: value"}},
        {"<alpha_func><func value=\"LESS\"/><func value=\"LESS\"/><value value=\"0\"/></alpha_func>", {"7 func"}},
        {"<blend_func><dest value=\"ZERO\"/></blend_func>", {"9 dest sibling: src", "8 blend_func child: src"}},
        {"<stencil_func/>",
         {"8 stencil_func child: func", "8 stencil_func child: ref", "8 stencil_func child: mask"}},
        {"<stencil_op><zfail value=\"KEEP\"/></stencil_op>",
         {"9 zfail sibling: fail", "8 stencil_op child: fail", "8 stencil_op child: zpass"}},
        {"<texture_pipeline><value>" + kExtra + "</value><value>" + kExtra + "</value></texture_pipeline>",
         {"7 value"}},
        {"<texture_pipeline><value>" + kExtra + "</value><value/></texture_pipeline>", {"7 value", "12 value"}},
        {pipeline(""), {"12 value"}},
        {pipeline("<texcombiner/><texenv/>"), {"11 texenv sibling: texcombiner"}},
        {pipeline("<texenv/>" + kExtra), {"11 extra sibling: texenv"}},
        {pipeline("<texcombiner/><texcombiner/>"), {"7 texcombiner"}},
        {pipeline("<texcombiner>" + alpha + rgb + "</texcombiner>"), {"10 rgb sibling: alpha"}},
        {pipeline("<texcombiner>" + rgb + "<constant value=\"1 1 1 1\"/></texcombiner>"),
         {"10 constant sibling: RGB"}},
        {pipeline("<texcombiner>" + rgb + alpha + "<constant value=\"1 1 1 1\"/></texcombiner>"),
         {"10 constant sibling: RGB", "10 constant sibling: alpha"}},
        {pipeline("<texcombiner><constant value=\"1 1 1 1\"/><constant value=\"1 1 1 1\"/></texcombiner>"),
         {"7 constant"}},
        {pipeline("<texenv><constant value=\"1 1 1 1\"/><constant value=\"1 1 1 1\"/></texenv>"), {"7 constant"}},
        {pipeline("<texcombiner><RGB operator=\"REPLACE\"/></texcombiner>"), {"8 rgb child: argument"}},
        {pipeline("<texcombiner>" + alpha + alpha + "</texcombiner>"), {"7 alpha"}},
        {pipeline("<texcombiner><alpha operator=\"ADD\">" + alphaArgument + alphaArgument + alphaArgument + alphaArgument +
                  "</alpha></texcombiner>"),
         {"7 argument"}},
        {pipeline("<texcombiner><constant value=\"1 1 1 1\"/>" + rgb + alpha + "</texcombiner>"), {}},
    }, wrapIn(inStates, "profile_GLES"));
}

// Without the stop this fragment would give a second report, type 10 for the src, and the
// fog_enable would still be begun.
TEST(Collada15ShaderModels, StopAtAReportEndsTheParseWithNothingAfterIt) {
    ParseRun run;
    // Asks the parser to end at the first report of the run.
    run.errors.stopAtFirst = true;
    runParse(run, inStates("profile_CG", "<blend_func><dest value=\"ZERO\"/><src value=\"ONE\"/></blend_func>"
                                         "<fog_enable value=\"true\"/>"),
             false);
    EXPECT_EQ(run.errors.briefs, (std::vector<std::string>{"9 dest sibling: src"}));
    const std::vector<std::string> begun = run.begunNames();
    // Asserted because calling back() on an empty vector in the next line is undefined.
    ASSERT_FALSE(begun.empty());
    // The last element begun is the parent and not the dest that was reported, so the order of
    // children is checked before the child's own begin call.
    EXPECT_EQ(begun.back(), "blend_func");
}

// The published schema through libxml2, its messages silenced.
class PublishedSchema {
public:
    // Loads and compiles the schema once; accepts then uses it for each text. A failure leaves
    // mSchema null, which the owner must test with loaded().
    PublishedSchema() {
        xmlSchemaParserCtxt* parser =
            xmlSchemaNewParserCtxt((std::string(VELLANOR_SCHEMA_DIR) + "/collada-1.5.xsd").c_str());
        mSchema = xmlSchemaParse(parser);
        // The parser context is needed only while the schema is read, so it is freed here and not
        // kept.
        xmlSchemaFreeParserCtxt(parser);
    }
    // Frees the schema this object owns; xmlSchemaFree does nothing with a null one, so a failed
    // load needs no special case.
    ~PublishedSchema() { xmlSchemaFree(mSchema); }
    // A copy would hold the same pointer, and the schema would be freed twice.
    PublishedSchema(const PublishedSchema&) = delete;
    PublishedSchema& operator=(const PublishedSchema&) = delete;

    // To be checked before accepts, which has no schema to validate against when the load failed.
    bool loaded() const { return mSchema != nullptr; }
    // Parses the text into a tree and validates it. Text that is not well-formed counts as not
    // accepted, just like a document the schema refuses.
    bool accepts(const std::string& text) const {
        // The file name is only a label for libxml2, as the text comes from memory.
        // XML_PARSE_NONET keeps the parser from fetching anything over the network.
        xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "mutant.dae", nullptr, XML_PARSE_NONET);
        if (doc == nullptr) {
            return false;
        }
        // Made for one document and freed with it, so no state passes from one mutant to the next.
        xmlSchemaValidCtxt* context = xmlSchemaNewValidCtxt(mSchema);
        // The empty handler swallows the messages, which the rejected mutants would otherwise
        // print in a passing run.
        xmlSchemaSetValidStructuredErrors(context, [](void*, xmlError*) {}, nullptr);
        // Zero means valid. A positive result is a schema error and a negative one an internal
        // failure, and both count as not accepted. The result is kept in a variable so that the
        // context and the document can be freed before returning.
        const bool valid = xmlSchemaValidateDoc(context, doc) == 0;
        xmlSchemaFreeValidCtxt(context);
        xmlFreeDoc(doc);
        return valid;
    }

private:
    // Owned by this object; null until the constructor has loaded the schema, and afterwards if
    // that failed.
    xmlSchema* mSchema = nullptr;
};

// One edit of the valid document and the reports the parser must give for the edited text.
struct Mutant {
    const char* from;   // occurs once in the document
    // The replacement; an empty string removes the passage, as in the row that drops the src of a
    // blend_func.
    const char* to;
    std::vector<std::string> reports;
};

// Opened in binary, so the bytes reach the schema and the parser unchanged. A file that cannot be
// opened gives an empty text, which the test's assertion on the undamaged document then catches.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Applies each edit to a fresh copy of the document and puts the result to both judges: the schema
// must answer schemaAccepts, and the parser must give exactly the listed reports.
void expectMutants(const PublishedSchema& schema, const std::string& document, const std::vector<Mutant>& mutants,
                   bool schemaAccepts) {
    for (const Mutant& m : mutants) {
        SCOPED_TRACE(m.from);
        const size_t at = document.find(m.from);
        // The passage must be found, because replace would throw at a position of npos.
        ASSERT_NE(at, std::string::npos);
        // It must also occur once only. Otherwise the edit could land in a different profile from
        // the one the row is about, so a new row has to quote enough context.
        ASSERT_EQ(document.find(m.from, at + 1), std::string::npos);
        // A copy for each row, so the edits never add up.
        std::string text = document;
        text.replace(at, std::string(m.from).size(), m.to);
        // Checked before the parser is run, so a row whose edit did not have the intended effect
        // on validity shows up as such.
        EXPECT_EQ(schema.accepts(text), schemaAccepts);
        ParseRun run;
        runParse(run, text, false);
        // The parse has to reach its end in spite of the reports, with its stack empty; a mutant
        // is an invalid document, not an unreadable one.
        EXPECT_TRUE(run.parsed);
        EXPECT_TRUE(run.stackEmpty);
        EXPECT_EQ(run.errors.briefs, m.reports);
    }
}

// Damaged copies of the schema-valid shader document: what the published schema rejects,
// the parser reports.
TEST(Collada15ShaderModels, MutantsTheSchemaRejectsAreReported) {
    const PublishedSchema schema;
    // Asserted first, because accepts needs the schema.
    ASSERT_TRUE(schema.loaded());
    const std::string document = readFile(kData + "shaders.dae");
    // The undamaged document must be valid, otherwise a rejected mutant would prove nothing about
    // its edit.
    ASSERT_TRUE(schema.accepts(document));
    // Where a row drops the last number of a matrix it keeps the blank before it: "1 0 0 0 1 0 0 0
    // " has eight complete items, so the count is reported once. The float1x2 with "1 2 3 " shows
    // the other case: the excess is reported while the text is being read, with that text, and
    // again without text at the end. Edits that move a child, such as face behind mode, give one
    // report for each of the two children involved.
    expectMutants(schema, document, {
        {"<mat3>1 0 0 0 1 0 0 0 1</mat3>", "<mat3>1 0 0 0 1 0 0 0 </mat3>", {"20 mat3"}},
        {"<setparam ref=\"empty\"/>", "<setparam ref=\"empty\"><array length=\"1\"/></setparam>", {"14 array"}},
        {"<src value=\"SRC_ALPHA\"/>", "", {"9 dest sibling: src", "8 blend_func child: src"}},
        {"<bind_attribute symbol=\"pos\"><semantic>POSITION</semantic></bind_attribute>",
         "<bind_attribute symbol=\"pos\"/>", {"12 bind_attribute"}},
        {"<draw>SCENE_GEOMETRY</draw>", "<draw>SCENE_GEOMETRY</draw><draw>GEOMETRY</draw>", {"7 draw"}},
        {"<binary><hex format=\"raw\">0A1B</hex></binary>", "<binary/>", {"12 binary"}},
        {"<newparam sid=\"e\"><enum>SRC_ALPHA</enum></newparam>", "<newparam sid=\"e\"/>", {"14 newparam"}},
        {"<float3x3>1 0 0 0 1 0 0 0 1</float3x3>", "<float3x3>1 0 0 0 1 0 0 0 1</float3x3><int>1</int>",
         {"13 int"}},
        {"<texture2D index=\"1\"><param>s1</param></texture2D>", "<texture2D index=\"1\"/>", {"12 texture2D"}},
        {"<polygon_mode><face value=\"FRONT\"/><mode value=\"LINE\"/></polygon_mode>",
         "<polygon_mode><mode value=\"LINE\"/><face value=\"FRONT\"/></polygon_mode>",
         {"9 mode sibling: face", "10 face sibling: mode"}},
        {"<shader stage=\"FRAGMENT\"><sources/></shader>", "<shader stage=\"FRAGMENT\"/>",
         {"8 shader child: sources"}},
        {"<bind_uniform symbol=\"u4\"><samplerCUBE/></bind_uniform>", "<bind_uniform symbol=\"u4\"/>",
         {"14 bind_uniform"}},
        {"<pass><states/><evaluate/></pass>", "<pass><evaluate/><states/></pass>", {"10 states sibling: evaluate"}},
        {"<newparam sid=\"fx\"><fixed>0.5</fixed></newparam>", "<newparam sid=\"fx\"/>", {"14 newparam"}},
        {"<half3x2>1 2 3 4 5 6</half3x2>", "<half3x2>1 2 3 4 5 </half3x2>", {"20 half3x2"}},
        {"<shader stage=\"FRAGMENT\"><sources entry=\"main\"/></shader>", "<shader stage=\"FRAGMENT\"/>",
         {"8 shader child: sources"}},
        {"<setparam ref=\"a\"><half>1</half></setparam>", "<setparam ref=\"a\"><half>1</half><half>2</half></setparam>",
         {"13 half"}},
        {"<color_material><face value=\"FRONT\"/><mode value=\"DIFFUSE\"/></color_material>",
         "<color_material><mode value=\"DIFFUSE\"/></color_material>",
         {"9 mode sibling: face", "8 color_material child: face"}},
        {"<float1x2>1 2</float1x2>", "<float1x2>1 2 3 </float1x2>", {"21 float1x2 1 2 3 ", "21 float1x2"}},
        {"<mip_bias>0</mip_bias>", "<mip_bias>0</mip_bias><wrap_s>REPEAT</wrap_s>", {"13 wrap_s"}},
        {"<texture_pipeline/>", "<texture_pipeline><value/></texture_pipeline>", {"12 value"}},
        {"<argument source=\"CONSTANT\" operand=\"SRC_ALPHA\"/>",
         "<argument source=\"CONSTANT\" operand=\"SRC_ALPHA\"/><argument source=\"CONSTANT\" operand=\"SRC_ALPHA\"/>",
         {"7 argument"}},
        {"<annotate name=\"n\"><bool>false</bool></annotate>", "<pass/><annotate name=\"n\"><bool>false</bool></annotate>",
         {"10 annotate sibling: pass"}},
    }, false);
    // Where the checks are stricter than the published schema: a texture pipeline value holds
    // one command, where the schema lets it repeat.
    expectMutants(schema, document, {
        {"<value><extra><technique profile=\"x\"/></extra></value>",
         "<value><extra><technique profile=\"x\"/></extra><extra><technique profile=\"x\"/></extra></value>",
         {"7 extra"}},
    }, true);
}

}  // namespace
