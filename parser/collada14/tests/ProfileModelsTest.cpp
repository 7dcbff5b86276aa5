// The content models of the profile_GLES, profile_GLSL and profile_CG parents through the
// real parser: each row is a fragment and the reports it must give, as
// "<type> <element>[ <text>]". Every GL pass row runs in a GLSL pass and in a CG pass.
#include "parser/collada14/tests/ModelCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace collada14test;

namespace {

// Builds each document by nesting: a wrapper puts the fragment under test into small surroundings
// that are complete in themselves, and they all end in this function, which adds the effect and,
// through document, the root with its asset. A test passes its rows and one wrapper to
// expectReports, so a row holds just the content in question and its reports come from that
// content. In the rows, 7 to 14 concern order and occurrence: 13 refuses an element where it
// begins and 14 marks a parent that ends too early. 20 and 21 mark a list that is too short or too
// long.
std::string effects(const std::string& body) {
    return document("<library_effects><effect id=\"e\">" + body + "</effect></library_effects>");
}

// The empty texts give no report, so a row that holds this asset in the wrong place shows just the
// report about its position.
const std::string kAsset = "<asset><created/><modified/></asset>";
// The technique lies outside a profile, so its content is open; this one is empty.
const std::string kExtra = "<extra><technique profile=\"p\"/></extra>";
const std::string kAnnotate = "<annotate name=\"a\"><float>1</float></annotate>";
// Complete although empty. A GLSL or CG pass asks for more: one that holds just annotate and draw
// is reported with 14.
const std::string kGlesPass = "<pass sid=\"p\"/>";
const std::string kName = "<name>main</name>";
// Built at start-up from kName and needed by kShaderTechnique. Objects of one source file are
// initialised in the order they are written, so this order has to stay.
const std::string kShader = "<shader>" + kName + "</shader>";
// A GLSL or CG technique with the smallest complete pass.
const std::string kShaderTechnique = "<technique sid=\"t\"><pass>" + kShader + "</pass></technique>";

std::string inProfile(const std::string& profile, const std::string& body) {
    return effects("<" + profile + ">" + body + "</" + profile + ">");
}
// Fixes the first argument: glesProfile(body) calls inProfile("profile_GLES", body). The result is
// an object that can be passed to expectReports like a function or a lambda.
const auto glesProfile = std::bind_front(inProfile, "profile_GLES");
std::string glesTechnique(const std::string& body) {
    return glesProfile("<technique sid=\"t\">" + body + "</technique>");
}
std::string glesNewparam(const std::string& body) {
    // The technique with its pass follows because a profile that ends without one is reported with
    // 14, which would mix with the reports of the newparam.
    return glesProfile("<newparam sid=\"n\">" + body + "</newparam><technique sid=\"t\">" + kGlesPass +
                       "</technique>");
}
std::string glesPass(const std::string& body) {
    return glesTechnique("<pass sid=\"p\">" + body + "</pass>");
}

std::string profileNewparam(const std::string& profile, const std::string& body) {
    // The GLSL and CG counterpart of glesNewparam; the technique that completes the profile needs
    // a pass with a shader in it.
    return inProfile(profile, "<newparam sid=\"n\">" + body + "</newparam>" + kShaderTechnique);
}
std::string profileTechnique(const std::string& profile, const std::string& body) {
    return inProfile(profile, "<technique sid=\"t\">" + body + "</technique>");
}
const auto glslProfile = std::bind_front(inProfile, "profile_GLSL");
const auto glslNewparam = std::bind_front(profileNewparam, "profile_GLSL");
const auto glslTechnique = std::bind_front(profileTechnique, "profile_GLSL");
const auto cgProfile = std::bind_front(inProfile, "profile_CG");
const auto cgNewparam = std::bind_front(profileNewparam, "profile_CG");
const auto cgTechnique = std::bind_front(profileTechnique, "profile_CG");
std::string cgSetparam(const std::string& body) {
    // The setparam has to come before the pass, since a setparam after it is refused, and the pass
    // has to be there to complete the technique.
    return cgTechnique("<setparam ref=\"r\">" + body + "</setparam><pass>" + kShader + "</pass>");
}

// The same pass content under both passes that share the GL render states.
void expectInBothPasses(const std::vector<Case>& cases) {
    // Each row is run twice against the same expected reports, so a row belongs here only if both
    // profiles agree on it. Content that differs, such as the value types of a bind, is tested
    // under its own profile.
    expectReports(cases, [](const std::string& body) {
        return glslTechnique("<pass>" + body + "</pass>");
    });
    expectReports(cases, [](const std::string& body) {
        return cgTechnique("<pass>" + body + "</pass>");
    });
}

TEST(GlesModels, ProfileTechniqueAndParameters) {
    // A profile needs a technique: with a newparam alone it ends in 14. An asset after an image
    // and an extra before the technique come too late or too early and are refused with 13.
    expectReports({
        {"<technique sid=\"t\">" + kGlesPass + "</technique>", {}},
        {"<newparam sid=\"n\"><float>1</float></newparam>", {"14 profile_GLES"}},
        {"<image id=\"i\"><init_from>a.png</init_from></image>" + kAsset + "<technique sid=\"t\">" + kGlesPass +
             "</technique>",
         {"13 asset"}},
        {kExtra + "<technique sid=\"t\">" + kGlesPass + "</technique>", {"13 extra"}},
    }, glesProfile);
    // newparam and setparam may alternate in front of the pass but not follow it, and extra may
    // come only after it, where it can repeat.
    expectReports({
        {"<setparam ref=\"r\"><int>1</int></setparam><newparam sid=\"n\"><int>1</int></newparam>"
         "<setparam ref=\"s\"><int>1</int></setparam>" + kGlesPass, {}},
        {kGlesPass + "<newparam sid=\"n\"><int>1</int></newparam>", {"13 newparam"}},
        {"<newparam sid=\"n\"><int>1</int></newparam>", {"14 technique"}},
        {kExtra + kGlesPass, {"13 extra"}},
        {kGlesPass + kExtra + kExtra, {}},
    }, glesTechnique);
    // A newparam takes annotate, semantic and modifier in this order and then exactly one value. A
    // float4x4 of blanks gives a single 20, while four numbers in a float4x2 give two. The
    // float2x2 with eight values gives three reports, and the first of them carries the text.
    expectReports({
        {kAnnotate + "<semantic>S</semantic><modifier>CONST</modifier><float4x4>" + std::string(31, ' ') +
             "</float4x4>",
         {"20 float4x4"}},
        {"<semantic>S</semantic>", {"14 newparam"}},
        {"<bool>true</bool><int>1</int>", {"13 int"}},
        {"<modifier>CONST</modifier><semantic>S</semantic><int>1</int>", {"13 semantic"}},
        {"<float2x2>1 2 3 4</float2x2>", {}},
        {"<float4x2>1 2 3 4 5 6 7 8</float4x2>", {}},
        // The two share a name hash but each keeps its own list length.
        {"<float2x2>1 2 3 4 5 6 7 8</float2x2>", {"21 float2x2 1 2 3 4 5 6 7 8", "21 float2x2", "21 float2x2"}},
        {"<float4x2>1 2 3 4</float4x2>", {"20 float4x2", "20 float4x2"}},
        {"<float2x2>1 2 3 4</float2x2><float4x2>1 2 3 4 5 6 7 8</float4x2>", {"13 float4x2"}},
    }, glesNewparam);
    // An effect whose only profile is profile_GLES is complete; after an extra it is still counted.
    expectReports({
        {"<profile_GLES><technique sid=\"t\">" + kGlesPass + "</technique></profile_GLES>", {}},
        {"<profile_GLES><technique sid=\"t\">" + kGlesPass + "</technique></profile_GLES>" + kExtra +
             "<profile_GLES><technique sid=\"t\">" + kGlesPass + "</technique></profile_GLES>",
         {"10 profile_GLES sibling: extra"}},
        // profile_GLSL and profile_CG count into the effect's profiles like the other two.
        {"<profile_GLSL>" + kShaderTechnique + "</profile_GLSL>", {}},
        {"<profile_CG>" + kShaderTechnique + "</profile_CG>", {}},
        {"<profile_GLSL>" + kShaderTechnique + "</profile_GLSL>" + kExtra + "<profile_CG>" + kShaderTechnique +
             "</profile_CG>" + "<profile_GLSL>" + kShaderTechnique + "</profile_GLSL>",
         {"10 profile_CG sibling: extra", "10 profile_GLSL sibling: extra"}},
    }, effects);
}

TEST(GlesModels, TexturePipelineSamplerStateTextureUnit) {
    // The elements below are tested as the value of a newparam, where texture_pipeline has a
    // stricter model than in a pass.
    const auto value = [](const std::string& body) {
        return glesNewparam(body);
    };
    const std::string arg = "<argument source=\"TEXTURE\"/>";
    // One element can earn several reports. Two constants after RGB are each late (10), and the
    // second also exceeds the limit of one (7), which makes three. Likewise, two wrap_s after
    // wrap_t give 10, 10 and 7. An RGB or alpha needs an argument (8), and a fourth one is too
    // many (7). texenv, texcombiner and extra may mix freely, but a texture_pipeline without
    // content gives 12.
    expectReports({
        {"<texture_pipeline/>", {"12 texture_pipeline"}},
        {"<texture_pipeline><texenv/><texcombiner/><texenv/>" + kExtra + "<texcombiner/></texture_pipeline>", {}},
        {"<texture_pipeline><texcombiner><RGB>" + arg + "</RGB><constant value=\"1 1 1 1\"/><constant "
         "value=\"1 1 1 1\"/></texcombiner></texture_pipeline>",
         {"10 constant sibling: RGB", "10 constant sibling: RGB", "7 constant"}},
        {"<texture_pipeline><texcombiner><RGB/><alpha>" + arg + arg + arg + arg +
             "</alpha></texcombiner></texture_pipeline>",
         {"8 RGB child: argument", "7 argument"}},
        {"<texture_pipeline><texcombiner><alpha/><RGB>" + arg + "</RGB></texcombiner></texture_pipeline>",
         {"8 alpha child: argument", "10 RGB sibling: alpha"}},
        {"<texture_pipeline><texenv><constant value=\"1 1 1 1\"/><constant value=\"1 1 1 1\"/></texenv>"
         "</texture_pipeline>",
         {"7 constant"}},
        {"<sampler_state><wrap_t>REPEAT</wrap_t><wrap_s>REPEAT</wrap_s><wrap_s>REPEAT</wrap_s></sampler_state>",
         {"10 wrap_s sibling: wrap_t", "10 wrap_s sibling: wrap_t", "7 wrap_s"}},
        {"<sampler_state/>", {}},
        {"<texture_unit><texcoord semantic=\"T\"/><surface>s</surface></texture_unit>",
         {"10 surface sibling: texcoord"}},
    }, value);
}

TEST(GlesModels, Pass) {
    // The pass has a fixed order: annotate, color, depth and stencil target, the clears, draw,
    // render states, extra. Going back or repeating a target gives 13, while render states may
    // repeat. Inside a state the children are checked one by one: value before func gives 9 for
    // the func not yet seen and then 10 for the func that comes late. A lone zpass gives 9 and, at
    // the end of stencil_op, an 8 each for fail and zfail. An empty texture_pipeline is accepted
    // here, but an empty value inside it is not.
    expectReports({
        {"", {}},
        {kExtra + kExtra, {}},
        {kAnnotate + "<color_target>c</color_target><depth_target>d</depth_target><stencil_target>s"
         "</stencil_target><color_clear>0 0 0 1</color_clear><depth_clear>1</depth_clear><stencil_clear>0"
         "</stencil_clear><draw>GEOMETRY</draw><cull_face value=\"BACK\"/><cull_face value=\"BACK\"/>"
         "<blend_enable value=\"true\"/>" + kExtra,
         {}},
        {"<cull_face value=\"BACK\"/><draw>GEOMETRY</draw>", {"13 draw"}},
        {"<stencil_target>s</stencil_target><depth_target>d</depth_target>", {"13 depth_target"}},
        {"<color_target>c</color_target><color_target>c</color_target>", {"13 color_target"}},
        {"<color_target>c</color_target>" + kAnnotate, {"13 annotate"}},
        {kExtra + "<cull_face value=\"BACK\"/>", {"13 cull_face"}},
        {"<light_linear_attenutation index=\"0\" value=\"1\"/><texture_pipeline_enable value=\"true\"/>", {}},
        {"<alpha_func><func value=\"ALWAYS\"/></alpha_func>", {"8 alpha_func child: value"}},
        {"<alpha_func><value value=\"0\"/><func value=\"ALWAYS\"/></alpha_func>",
         {"9 value sibling: func", "10 func sibling: value"}},
        {"<stencil_op><zpass value=\"KEEP\"/></stencil_op>",
         {"9 zpass sibling: zfail", "8 stencil_op child: fail", "8 stencil_op child: zfail"}},
        {"<blend_func><src value=\"ONE\"/><src value=\"ONE\"/><dest value=\"ZERO\"/></blend_func>", {"7 src"}},
        {"<stencil_func><mask value=\"1\"/><func value=\"ALWAYS\"/><ref value=\"0\"/></stencil_func>",
         {"9 mask sibling: ref", "10 func sibling: mask", "10 ref sibling: mask"}},
        {"<texture_pipeline/>", {}},
        {"<texture_pipeline><value/></texture_pipeline>", {"12 value"}},
        {"<texture_pipeline><value><texenv/></value><value><texenv/></value></texture_pipeline>", {"7 value"}},
        {"<color_clear>0 0 1</color_clear>", {"20 color_clear", "20 color_clear"}},
    }, glesPass);
}

TEST(GlslModels, ProfileTechniqueParametersAndSurface) {
    // code and include may alternate, but they close the place for an asset, and a newparam does
    // not stand in for the missing technique.
    expectReports({
        {kShaderTechnique, {}},
        {"<code>c</code><include sid=\"i\" url=\"a.glsl\"/><code>c</code><newparam sid=\"n\"><float>1</float>"
         "</newparam>",
         {"14 profile_GLSL"}},
        {"<code>c</code>" + kAsset + kShaderTechnique, {"13 asset"}},
    }, glslProfile);
    // code and include must come before the first parameter of the technique, while setparam and
    // newparam may mix. In the last row the two color_clear lists hold 3 and 5 values where 4 are
    // wanted, so the first gives 20 twice and the second 21 twice; having two of them is not
    // reported.
    expectReports({
        // The GLSL technique has no asset: the element gets no type there and is passed over.
        {kAsset + "<pass>" + kShader + "</pass>", {}},
        {kAnnotate + "<code>c</code><include sid=\"i\" url=\"a.glsl\"/><code>c</code><setparam ref=\"r\">"
         "<float>1</float></setparam><newparam sid=\"n\"><float>1</float></newparam><pass>" + kShader + "</pass>",
         {}},
        {"<newparam sid=\"n\"><float>1</float></newparam><code>c</code><pass>" + kShader + "</pass>",
         {"13 code"}},
        {"<pass>" + kAnnotate + "<color_clear>0 0 0 1</color_clear><draw>GEOMETRY</draw></pass>", {"14 pass"}},
        {"<pass><depth_target>d</depth_target><color_target>c</color_target>" + kShader + "</pass>",
         {"13 color_target"}},
        {"<pass><color_clear>0 0 1</color_clear><color_clear>0 0 0 1 1</color_clear>" + kShader + "</pass>",
         {"20 color_clear", "20 color_clear", "21 color_clear", "21 color_clear"}},
    }, glslTechnique);
    // Reported text is cut to 20 characters: of the 17 ones in the float4x4, ten come back with
    // their blanks. A generator needs code and then name. A name that comes first is refused, does
    // not count, and leaves the generator incomplete, hence 13 and 14. Arrays may nest or be
    // empty.
    expectReports({
        {"<modifier>CONST</modifier>", {"14 newparam"}},
        {"<float>1</float><float>1</float>", {"13 float"}},
        {"<modifier>CONST</modifier><semantic>S</semantic><float>1</float>", {"13 semantic"}},
        {"<array length=\"2\"><array length=\"1\"><int2>0 5</int2></array><int3>-1 0 2147483647</int3></array>",
         {}},
        {"<array length=\"1\"/>", {}},
        {"<float4x4>1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 </float4x4>", {"21 float4x4 1 1 1 1 1 1 1 1 1 1 ", "21 float4x4"}},
        {"<float2>1 2 3</float2>", {"21 float2", "21 float2"}},
        {"<surface type=\"2D\"><generator><name>n</name></generator></surface>", {"13 name", "14 generator"}},
        {"<surface type=\"2D\"><generator><code>c</code></generator></surface>", {"14 generator"}},
        {"<surface type=\"2D\"><format>RGBA</format><generator><code>c</code>" + kName +
             "<setparam ref=\"r\">" + kAnnotate + "<surface type=\"2D\"/></setparam></generator></surface>",
         {}},
    }, glslNewparam);
}

// The pass order rule, the render states, the hook and the shader of the GLSL and CG passes.
TEST(GlPassModels, OrderRenderStatesHookAndShader) {
    // Stands in the rows wherever a render state could, to show that it follows the same order
    // rule.
    const std::string hook = "<gl_hook_abstract/>";
    // A render state, a shader or both complete a pass, and shaders may stand between states. An
    // extra is refused before the first of them; after one it ends the list, so a later state,
    // hook or shader gives 13. A refused extra changes nothing, so the clear_color after it begins
    // without a report. In a shader the order is annotate, compiler_target, compiler_options,
    // name: options without a target are refused, and so are repeated ones or options after the
    // name. A shader that ends without its name gives 14.
    expectInBothPasses({
        {kAnnotate + "<draw>GEOMETRY</draw><alpha_func><func value=\"ALWAYS\"/><value value=\"0\"/></alpha_func>" +
             kShader + "<alpha_func><func value=\"ALWAYS\"/><value value=\"0\"/></alpha_func>" + kExtra,
         {}},
        {"<clear_color value=\"0 0 0 0\"/>", {}},
        {"<stencil_clear>0</stencil_clear><depth_bounds value=\"0 1\"/><clear_color value=\"0 0 0 0\"/>"
         "<clear_color value=\"0 0 0 0\"/>" + kShader + "<cull_face value=\"BACK\"/>",
         {}},
        {"<clear_depth value=\"1\"/>" + kExtra + "<clear_color value=\"0 0 0 0\"/><depth_bounds value=\"0 1\"/>",
         {"13 clear_color", "13 depth_bounds"}},
        {kExtra + "<clear_color value=\"0 0 0 0\"/>", {"13 extra"}},
        {"<cull_face value=\"BACK\"/>" + kExtra + "<cull_face value=\"BACK\"/>", {"13 cull_face"}},
        {kAnnotate + "<draw>GEOMETRY</draw>", {"14 pass"}},
        {"<blend_func_separate><src_rgb value=\"ONE\"/><dest_rgb value=\"ONE\"/><src_alpha value=\"ONE\"/>"
         "</blend_func_separate>",
         {"8 blend_func_separate child: dest_alpha"}},
        {"<blend_func_separate><dest_rgb value=\"ONE\"/><src_rgb value=\"ONE\"/><src_alpha value=\"ONE\"/>"
         "<dest_alpha value=\"ONE\"/></blend_func_separate>",
         {"9 dest_rgb sibling: src_rgb", "10 src_rgb sibling: dest_rgb"}},
        {"<blend_equation_separate><rgb value=\"FUNC_ADD\"/><alpha value=\"FUNC_ADD\"/></blend_equation_separate>",
         {}},
        {"<blend_equation_separate><alpha value=\"FUNC_ADD\"/></blend_equation_separate>",
         {"9 alpha sibling: rgb", "8 blend_equation_separate child: rgb"}},
        {"<blend_equation_separate><rgb value=\"FUNC_ADD\"/><rgb value=\"FUNC_ADD\"/><alpha value=\"FUNC_ADD\"/>"
         "</blend_equation_separate>",
         {"7 rgb"}},
        {"<stencil_op_separate><face value=\"FRONT\"/><zfail value=\"KEEP\"/><zpass value=\"KEEP\"/>"
         "</stencil_op_separate>",
         {"9 zfail sibling: fail", "8 stencil_op_separate child: fail"}},
        {"<texture2D index=\"0\"/>", {"12 texture2D"}},
        {"<texture1D index=\"0\"><value><source>s</source></value><param>p</param></texture1D>", {"11 param sibling: value"}},
        {"<texture1D index=\"0\"><value><source>s</source></value><value><source>s</source></value></texture1D>",
         {"7 value"}},
        {"<texture3D index=\"0\"><value><wrap_s>WRAP</wrap_s></value></texture3D>",
         {"9 wrap_s sibling: source", "8 value child: source"}},
        {hook + kShader + hook, {}},
        {"<cull_face value=\"BACK\"/>" + kExtra + hook + "<cull_face value=\"BACK\"/>",
         {"13 gl_hook_abstract", "13 cull_face"}},
        {"<clear_color value=\"0 0 0 0\"/>" + kExtra + kShader, {"13 shader"}},
        {"<shader>" + kAnnotate + kAnnotate +
             "<compiler_target>t</compiler_target><compiler_options>-O</compiler_options>" + kName +
             "</shader><shader><compiler_target>t</compiler_target>" + kName + "</shader>",
         {}},
        {"<shader><compiler_options>-O</compiler_options>" + kName + "</shader>" +
             "<shader>" + kAnnotate + "<compiler_options>-O</compiler_options>" + kName +
             "</shader>",
         {"13 compiler_options", "13 compiler_options"}},
        {"<shader><compiler_target>t</compiler_target><compiler_options>-O</compiler_options>"
         "<compiler_options>-O</compiler_options>" + kName + "<compiler_options>-O</compiler_options></shader>",
         {"13 compiler_options", "13 compiler_options"}},
        {"<shader>" + kName + kName + "</shader>", {"13 name"}},
        {"<shader/>", {"14 shader"}},
        {"<shader><compiler_target>t</compiler_target></shader><cull_face value=\"BACK\"/>",
         {"14 shader"}},
    });
}

TEST(GlPassModels, PassesStartAfresh) {
    // Within one pass the extra would make the clear_color a 13. Here it opens the next pass and
    // is accepted, so the position reached belongs to the single pass element and must not survive
    // its end.
    expectReports({
        {"<pass><cull_face value=\"BACK\"/>" + kExtra + "</pass><pass><clear_color value=\"0 0 0 0\"/></pass>",
         {}},
    }, glslTechnique);
}

TEST(GlPassModels, GlslShaderBind) {
    // The rows hold the content of a shader, so each has to bring its own name, which the shader
    // needs to be complete.
    const auto bind = [](const std::string& body) {
        return glslTechnique("<pass><shader>" + body + "</shader></pass>");
    };
    // A bind takes exactly one param or value: none gives 14, a second one 13. It must follow the
    // name. A bind that comes too early is refused but does not block the shader: if the name
    // still comes, 13 is the one report, and if not, the end adds 14.
    expectReports({
        {kName + "<bind symbol=\"s\"><param ref=\"r\"/></bind><bind symbol=\"t\"><float3>1 2 3</float3></bind>",
         {}},
        {kName + "<bind symbol=\"s\"/>", {"14 bind"}},
        {kName + "<bind symbol=\"s\"><float>1</float><param ref=\"r\"/></bind>", {"13 param"}},
        {"<compiler_target>t</compiler_target><bind symbol=\"s\"><param ref=\"r\"/></bind>",
         {"13 bind", "14 shader"}},
        {"<compiler_target>t</compiler_target><bind symbol=\"s\"><param ref=\"r\"/></bind>" + kName +
             "<bind symbol=\"s\"><param ref=\"r\"/></bind>",
         {"13 bind"}},
    }, bind);
}

TEST(CgModels, ProfileAndNewparam) {
    const std::string newparam = "<newparam sid=\"n\"><float>1</float></newparam>";
    // The first row shows the full order: asset, code and include, image, newparam, technique,
    // extra. The parts before the technique can be left out, the technique cannot. Once an extra
    // has come, a further technique is refused.
    expectReports({
        {kAsset + "<code>c</code><include sid=\"i\" url=\"a.cg\"/><image id=\"i\"><init_from>a.png</init_from>"
         "</image>" + newparam + newparam + kShaderTechnique + kExtra,
         {}},
        {newparam + kShaderTechnique, {}},
        {kShaderTechnique + newparam, {"13 newparam"}},
        {newparam, {"14 profile_CG"}},
        {"", {"14 profile_CG"}},
        {kShaderTechnique + kExtra + kShaderTechnique, {"13 technique"}},
    }, cgProfile);
    // annotate must stand before the parameters, newparam and setparam may mix, and the pass ends
    // both. Passes must follow each other directly: after an extra another one gives 13. An empty
    // setparam is reported under its own name with 14, and the technique itself stays complete.
    expectReports({
        {newparam + kAnnotate + newparam + "<setparam ref=\"r\"><float>1</float></setparam>" + newparam + "<pass>" +
             kShader + "</pass>",
         {"13 annotate"}},
        {"<pass>" + kShader + "</pass>" + newparam, {"13 newparam"}},
        {"<pass>" + kShader + "</pass><setparam ref=\"r\"><float>1</float></setparam>", {"13 setparam"}},
        {"<pass>" + kShader + "</pass>" + kExtra + "<pass>" + kShader + "</pass>", {"13 pass"}},
        {"<setparam ref=\"r\"/><pass>" + kShader + "</pass>", {"14 setparam"}},
    }, cgTechnique);
    // Exactly one value is wanted, whatever its type: a second gives 13 even if the type differs,
    // as with half after fixed3, and none gives 14. For a half1x1, "1 2" gives two reports without
    // text; with a blank after the 2, the first one carries the text. An empty list gives one 20,
    // and 15 of 16 values in a bool4x4 give two.
    expectReports({
        {kAnnotate + "<semantic>S</semantic><modifier>CONST</modifier><float4x4>" + std::string(31, ' ') +
             "</float4x4>",
         {"20 float4x4"}},
        {"<string>s</string>", {}},
        {"<usertype name=\"u\" source=\"s\"/>", {}},
        {kAnnotate, {"14 newparam"}},
        {"", {"14 newparam"}},
        {"<float3>1 2 3</float3><float3>1 2 3</float3>", {"13 float3"}},
        {"<int>1</int><int>1</int>", {"13 int"}},
        {"<usertype name=\"u\" source=\"s\"/><bool>true</bool>", {"13 bool"}},
        {"<fixed3>1 1 1</fixed3><half>1</half>", {"13 half"}},
        {"<half1x1>1 2</half1x1>", {"21 half1x1", "21 half1x1"}},
        {"<half1x1>1 2 </half1x1>", {"21 half1x1 1 2 ", "21 half1x1"}},
        {"<half1x1></half1x1>", {"20 half1x1"}},
        {"<bool4x4>1 1 1 1 1 1 1 1 1 1 1 1 1 1 1</bool4x4>", {"20 bool4x4", "20 bool4x4"}},
        {"<array length=\"4\"><float>1</float><connect_param ref=\"c\"/><array length=\"1\"><half>1</half></array>"
         "<usertype name=\"u\" source=\"s\"/><bool4x4>1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1</bool4x4></array>",
         {}},
    }, cgNewparam);
}

// The value elements and the containers of the CG parameters.
TEST(CgModels, ValuesInTheirContainers) {
    // The first child of a usertype settles its kind: either a list of values or a list of
    // setparam. After float a setparam is refused, and after setparam a fixed4 is. In the list of
    // values, float and array may follow each other and repeat. The setparam around it takes a
    // single value, so a second float3 gives 13. A sampler2D without its source gives two reports,
    // 9 at wrap_s and 8 at its end.
    expectReports({
        {"<float3>1 2 3</float3>", {}},
        {"<float3>1 2 3</float3><float3>1 2 3</float3>", {"13 float3"}},
        {"<fixed>1</fixed><fixed>1</fixed>", {"13 fixed"}},
        {"<usertype name=\"u\" source=\"s\"><setparam ref=\"a\"><float>1</float></setparam><float>1</float></usertype>",
         {"13 float"}},
        {"<usertype name=\"u\" source=\"s\"><float>1</float><array length=\"1\"><half>1</half><array length=\"1\"/>"
         "<half3x3>1 1 1 1 1 1 1 1 1</half3x3></array><float>1</float></usertype>",
         {}},
        {"<usertype name=\"u\" source=\"s\"><fixed2>1 1</fixed2><setparam ref=\"a\"><float>1</float></setparam></usertype>",
         {"13 setparam"}},
        {"<usertype name=\"u\" source=\"s\"><setparam ref=\"a\"><float>1</float></setparam><fixed4>1 1 1 1</fixed4></usertype>",
         {"13 fixed4"}},
        // A set array has no connect_param: the element gets no type there and is passed over.
        {"<array length=\"1\"><connect_param ref=\"c\"/><fixed>1</fixed></array>", {}},
        {"<usertype name=\"u\" source=\"s\"><connect_param ref=\"c\"/><fixed>1</fixed></usertype>", {}},
        {"<connect_param ref=\"c\"/>", {}},
        {"<sampler2D><wrap_s>WRAP</wrap_s></sampler2D>", {"9 wrap_s sibling: source", "8 sampler2D child: source"}},
    }, cgSetparam);
    // The name stands before the bind because a shader refuses a bind that comes ahead of it; the
    // reports then come from the content of the bind alone.
    const auto bind = [](const std::string& body) {
        return cgTechnique("<pass><shader>" + kName + "<bind symbol=\"s\">" + body +
                           "</bind></shader></pass>");
    };
    // Unlike the GLSL rows, these use half and fixed types, but the rule is the same: one value or
    // param, no more and no less.
    expectReports({
        {"<half2>1 2</half2>", {}},
        {"<fixed2x2>1 1 1 1</fixed2x2>", {}},
        {"<param ref=\"r\"/><half2>1 2</half2>", {"13 half2"}},
        {"", {"14 bind"}},
    }, bind);
    // code and name come first so that the generator is complete, which leaves the setparam inside
    // it as the one source of reports.
    const auto generator = [](const std::string& body) {
        return cgNewparam("<surface type=\"2D\"><generator><code>c</code>" + kName + "<setparam ref=\"r\">" + body +
                          "</setparam></generator></surface>");
    };
    // This setparam may begin with several annotate, which do not count as its value: with
    // annotate alone it still ends in 14. A second value gives 13.
    expectReports({
        {kAnnotate + kAnnotate + "<int4>1 2 3 4</int4>", {}},
        {"<surface type=\"2D\"/>", {}},
        {kAnnotate, {"14 setparam"}},
        {"<int>1</int><int>1</int>", {"13 int"}},
    }, generator);
}

// A stop answer ends the parse at the reporting element: a refused element is not begun.
TEST(ProfileModels, StopAtAReport) {
    struct StopCase {
        std::string document;
        std::string report;
        std::string element;
        // How many elements of that name have reached the callbacks by the time the parse stops.
        int begun;
    };
    const std::string hook = "<gl_hook_abstract/>";
    // The count depends on when the report is made. A 13 comes before the element begins, so a
    // refused bind or stencil_func gives 0, and for bool2 only the first of the two is counted. A
    // 14 comes at the end of the element, so the shader has already begun and gives 1.
    const StopCase cases[] = {
        {cgSetparam("<bool2>1 0</bool2><bool2>1 0</bool2>"), "13 bool2", "bool2", 1},
        {glslTechnique("<pass><cull_face value=\"BACK\"/>" + kExtra + "<stencil_func><func value=\"ALWAYS\"/>"
                       "<ref value=\"0\"/><mask value=\"1\"/></stencil_func></pass>"),
         "13 stencil_func", "stencil_func", 0},
        {cgTechnique("<pass><cull_face value=\"BACK\"/>" + kExtra + hook + "</pass>"), "13 gl_hook_abstract",
         "gl_hook_abstract", 0},
        {cgProfile(kShaderTechnique + "<newparam sid=\"n\"><float>1</float></newparam>"), "13 newparam", "newparam", 0},
        {glslTechnique("<pass><shader><compiler_target>t</compiler_target><bind symbol=\"s\"><param ref=\"r\"/>"
                       "</bind></shader></pass>"),
         "13 bind", "bind", 0},
        {cgTechnique("<pass><shader/></pass>"), "14 shader", "shader", 1},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.document);
        ParseRun run;
        // Set before the parse starts: the recorder then answers true at the first report, which
        // asks the parser to stop.
        run.errors.stopAtFirst = true;
        runParse(run, c.document, false);
        // Exactly one report shows that nothing ran after the stop. Without it, the bind ahead of
        // the missing name would be followed by "14 shader".
        EXPECT_EQ(run.errors.briefs, (Reports{c.report}));
        const auto begun = run.begunNames();
        EXPECT_EQ(std::count(begun.begin(), begun.end(), c.element), c.begun);
    }
}

// The sampler close checks end the samplers of profile_COMMON too, which the main road reads.
TEST(CgModels, CommonSamplersShareTheCloseChecks) {
    // The wrapper is effects because the rows write the whole profile themselves. A sampler2D with
    // minfilter alone gives the same pair as under a CG setparam: 9 for the source missing in
    // front of it, and 8 when the sampler ends. With a source there is no report.
    expectReports({
        {"<profile_COMMON><newparam sid=\"s\"><sampler2D><minfilter>LINEAR</minfilter></sampler2D></newparam>"
         "<technique sid=\"t\"><constant/></technique></profile_COMMON>",
         {"9 minfilter sibling: source", "8 sampler2D child: source"}},
        {"<profile_COMMON><newparam sid=\"s\"><sampler2D><source>s</source></sampler2D></newparam>"
         "<technique sid=\"t\"><constant/></technique></profile_COMMON>",
         {}},
    }, effects);
}

}  // namespace
