// Content models of effects, their parameters and samplers, profile_COMMON and profile_BRIDGE
// through the real parser: each row is a fragment and the reports it must give.
#include "parser/collada15/tests/ModelCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace collada15test;

namespace {

// Checks effects from the library down to single shading values by nesting small wrappers:
// technique sits in common, common in effect, effect in effects. Each wrapper adds what its level
// needs, so the reports of a row come from the body under test. Two styles of report meet here.
// Effect, newparam, annotate and the samplers give 13 for a child refused in the present state and
// 14 for an early end, while profile_COMMON and the shading models name the sibling or child at
// odds.
std::string effects(const std::string& body) { return inLibrary("library_effects", body); }
std::string effect(const std::string& body) { return effects("<effect id=\"e\">" + body + "</effect>"); }
// The smallest profile that passes, as the row with kCommon alone shows. Added to an effect, it
// prevents the 14 that an effect without a profile draws.
const std::string kCommon = "<profile_COMMON><technique sid=\"t\"><constant/></technique></profile_COMMON>";
const std::string kEffect = "<effect id=\"e\">" + kCommon + "</effect>";
// An effect's newparam holding `body`, before the effect's profile.
std::string newparam(const std::string& body) {
    return effect("<newparam sid=\"n\">" + body + "</newparam>" + kCommon);
}
// profile_COMMON holding `body`.
std::string common(const std::string& body) { return effect("<profile_COMMON>" + body + "</profile_COMMON>"); }
// The profile_COMMON technique holding `body`.
std::string technique(const std::string& body) { return common("<technique sid=\"t\">" + body + "</technique>"); }
std::string annotate(const std::string& body) { return "<annotate name=\"a\">" + body + "</annotate>"; }
// A whole asset element here, ready to stand as a child of an effect, profile or technique.
const std::string kTimes = "<asset><created>x</created><modified>y</modified></asset>";
const std::string kColor = "<color>1 1 1 1</color>";
const std::string kTexture = "<texture texture=\"t\" texcoord=\"c\"/>";

TEST(Collada15EffectModels, LibraryAndEffect) {
    const std::string library = "<library_effects>" + kEffect + "</library_effects>";
    // These rows hold everything below the root, asset included, because the place of the library
    // relative to asset, scene and extra is what they test. A library before the asset is refused
    // and the asset is then accepted, so one report results. Two libraries after the asset pass.
    expectReports({{library + kTimes, {"13 library_effects"}},
                   {kTimes + "<scene/>" + library, {"13 library_effects"}},
                   {kTimes + kExtra + library, {"13 library_effects"}},
                   {kTimes + library + library, {}},
                   {kTimes + "<library_effects/>", {"8 library_effects child: effect"}}},
                  [](const std::string& body) {
                      // Starting from a std::string makes each + append to a string, which two
                      // adjacent character pointers could not do.
                      return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.5.0\">" + body +
                             "</COLLADA>";
                  });
    // The first effect already meets the need for one, so the late second effect draws its order
    // report and nothing else.
    expectReports({{kEffect + kExtra + kEffect, {"10 effect sibling: extra"}}}, effects);
    const std::string param = "<newparam sid=\"n\"><float>1</float></newparam>";
    // The order is asset, annotate, newparam, profiles, extra, and the long accepting row walks
    // through it. An asset and a newparam without a profile end in 14. A profile after extra is
    // refused, but the effect already has one and so ends complete. An annotate takes exactly one
    // value: a second is refused, and none gives 14.
    expectReports({{kTimes + param, {"14 effect"}},
                   {param + annotate("<float>1</float>") + kCommon, {"13 annotate"}},
                   {kCommon + param, {"13 newparam"}},
                   {kCommon, {}},
                   {kTimes + annotate("<float>1</float>") + param + kCommon + "<profile_BRIDGE url=\"#b\"/>" + kCommon +
                        kExtra, {}},
                   {kCommon + kExtra + kCommon, {"13 profile_COMMON"}},
                   {annotate("<float>1</float><int>2</int>") + kCommon, {"13 int"}},
                   {annotate("") + kCommon, {"14 annotate"}},
                   {annotate("<string>x</string>") + kCommon, {}}},
                  effect);
}

TEST(Collada15EffectModels, EffectParameters) {
    // Annotations come first, then semantic, then modifier, then one value. In the first row
    // semantic arrives after modifier and is refused, but the float is still accepted, so newparam
    // ends complete. The last row has a semantic and no value, hence 14.
    expectReports({{"<modifier>CONST</modifier><semantic>S</semantic><float>1</float>", {"13 semantic"}},
                   {"<semantic>S</semantic><semantic>S</semantic><float>1</float>", {"13 semantic"}},
                   {annotate("<float>1</float>") + "<float2>1 2</float2>", {}},
                   {"<float>1</float>" + annotate("<float>1</float>"), {"13 annotate"}},
                   {"<float>1</float><float2>1 2</float2>", {"13 float2"}},
                   {"<semantic>S</semantic>" + annotate("<float>1</float>") + "<float3>1 2 3</float3>",
                    {"13 annotate"}},
                   {"<float>1</float><enum>E</enum>", {"13 enum"}},
                   {"<modifier>CONST</modifier><enum>E</enum>", {}},
                   {"<semantic>S</semantic>", {"14 newparam"}}},
                  newparam);
}

TEST(Collada15EffectModels, Samplers) {
    // Children are optional but cannot go back: wrap_t without wrap_s passes, and a wrap_s after
    // it is refused while the following wrap_p is accepted. The last row gives a full sequence in
    // the accepted order.
    expectReports({{"<sampler2D/>", {}},
                   {"<sampler2D>" + kExtra + kExtra + "</sampler2D>", {}},
                   {"<sampler1D><wrap_t>WRAP</wrap_t><wrap_s>WRAP</wrap_s><wrap_p>WRAP</wrap_p></sampler1D>",
                    {"13 wrap_s"}},
                   {"<samplerCUBE><minfilter>LINEAR</minfilter><minfilter>LINEAR</minfilter></samplerCUBE>",
                    {"13 minfilter"}},
                   {"<sampler3D><wrap_s>WRAP</wrap_s><instance_image url=\"#i\"/></sampler3D>",
                    {"13 instance_image"}},
                   {"<samplerRECT>" + kExtra + "<mip_bias>0</mip_bias></samplerRECT>", {"13 mip_bias"}},
                   {"<samplerDEPTH><mip_bias>0</mip_bias>" + kExtra + "</samplerDEPTH>", {}},
                   {"<sampler2D><instance_image url=\"#i\">" + kExtra + kExtra + "</instance_image>"
                    "<wrap_s>CLAMP</wrap_s><wrap_t>CLAMP</wrap_t><wrap_p>CLAMP</wrap_p><minfilter>NEAREST</minfilter>"
                    "<magfilter>LINEAR</magfilter><mipfilter>NONE</mipfilter><border_color>0 0 0 1</border_color>"
                    "<mip_max_level>4</mip_max_level><mip_min_level>0</mip_min_level><mip_bias>0</mip_bias>"
                    "<max_anisotropy>2</max_anisotropy>" + kExtra + "</sampler2D>", {}}},
                  newparam);
}

TEST(Collada15EffectModels, CommonProfile) {
    const std::string tech = "<technique sid=\"t\"><constant/></technique>";
    const std::string param = "<newparam sid=\"n\"><float>1</float></newparam>";
    // The technique is required and may occur once, so none gives 8 and a second gives 7. An extra
    // before it draws 9 for the missing technique, and the technique then draws 10 for the extra
    // it follows. A late newparam draws 10 alone, because it is optional. The newparam inside
    // still answers with 13 and 14.
    expectReports({{"", {"8 profile_COMMON child: technique"}},
                   {kExtra + tech, {"9 extra sibling: technique", "10 technique sibling: extra"}},
                   {tech + param, {"10 newparam sibling: technique"}},
                   {kTimes + param + param + param + tech + kExtra, {}},
                   {tech + kTimes, {"10 asset sibling: technique"}},
                   {tech + tech, {"7 technique"}},
                   {"<newparam sid=\"n\"><semantic>S</semantic></newparam>" + tech, {"14 newparam"}},
                   {"<newparam sid=\"n\"><float>1</float><sampler2D/></newparam>" + tech, {"13 sampler2D"}},
                   {"<newparam sid=\"n\"><semantic>S</semantic><sampler2D/></newparam>" + tech, {}},
                   {"<newparam sid=\"n\"><float3>1 2 3</float3><semantic>S</semantic></newparam>" + tech,
                    {"13 semantic"}}},
                  common);
    // The technique itself takes one shading model, so lambert after constant is refused. Below
    // it, each late child is judged against the siblings present: emission and diffuse after
    // transparent give one 10 each. Where one of several kinds is allowed, each conflict is
    // reported separately. With param, color and texture, color clashes with param, then texture
    // with both, which makes three reports. The same kind twice is a 7, and no child at all is a
    // 12.
    expectReports({{kTimes, {"14 technique"}},
                   {"<constant/><lambert/>", {"13 lambert"}},
                   {kTimes + kExtra, {"13 extra", "14 technique"}},
                   {kTimes + "<blinn/>" + kExtra + kExtra, {}},
                   {"<phong><shininess><float>1</float></shininess><specular>" + kColor + "</specular></phong>",
                    {"10 specular sibling: shininess"}},
                   {"<blinn><shininess><float>1</float></shininess><specular>" + kColor + "</specular></blinn>",
                    {"10 specular sibling: shininess"}},
                   {"<lambert><specular>" + kColor + "</specular></lambert>", {}},
                   {"<lambert><transparent>" + kColor + "</transparent><emission>" + kColor + "</emission><diffuse>" +
                        kColor + "</diffuse></lambert>",
                    {"10 emission sibling: transparent", "10 diffuse sibling: transparent"}},
                   {"<constant><emission>" + kColor + "</emission><emission>" + kColor + "</emission></constant>",
                    {"7 emission"}},
                   {"<constant><emission>" + kColor + kTexture + "</emission></constant>",
                    {"11 texture sibling: color"}},
                   {"<constant><emission/></constant>", {"12 emission"}},
                   {"<constant><reflective><param ref=\"p\"/>" + kColor + kTexture + "</reflective></constant>",
                    {"11 color sibling: param", "11 texture sibling: color", "11 texture sibling: param"}},
                   {"<constant><transparent>" + kColor + kColor + "</transparent></constant>", {"7 color"}},
                   {"<constant><reflectivity><param ref=\"p\"/><float>1</float></reflectivity></constant>",
                    {"11 float sibling: param"}},
                   {"<constant><reflectivity><float>1</float><float>1</float></reflectivity></constant>",
                    {"7 float"}},
                   {"<constant><index_of_refraction/></constant>", {"12 index_of_refraction"}},
                   {"<constant><emission>" + kTexture + "</emission><transparent>" + kTexture + "</transparent>"
                    "</constant>", {}},
                   {"<constant><emission><texture texture=\"t\" texcoord=\"c\">" + kExtra + kExtra +
                        "</texture></emission></constant>", {}}},
                  technique);
    // An empty profile_BRIDGE is enough to complete the effect, so no 14 appears for it.
    expectReports({{"<profile_BRIDGE url=\"#b\">" + kExtra + kTimes + "</profile_BRIDGE>",
                    {"10 asset sibling: extra"}},
                   {"<profile_BRIDGE url=\"#b\"/>", {}}},
                  effect);
}

}  // namespace
