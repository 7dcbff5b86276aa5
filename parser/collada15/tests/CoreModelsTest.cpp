// Content models of the root, asset, extra, technique, animations, sources and formula
// instances through the real parser: each row is a fragment and the reports it must give.
#include "parser/collada15/tests/ModelCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace collada15test;

namespace {

// Feeds small COLLADA fragments to the parser and sets the reports it gives against a listed
// result. The string pieces below are joined into rows, and the function passed to expectReports
// wraps each row in its parent element, so one table exercises one content model. A report is
// written as its type number, the element and, where there is one, the sibling or child concerned.
// An empty list means the fragment has to pass without a report, so the accepting rows matter as
// much as the failing ones.
const std::string kTimes = "<created>x</created><modified>y</modified>";
// Complete enough to draw no report of its own, so in the root table what is reported concerns
// where the library stands.
const std::string kLights = "<library_lights><light><technique_common><ambient><color>1 1 1</color></ambient>"
                            "</technique_common></light></library_lights>";
const std::string kSampler = "<sampler id=\"a\">" + kInput + "</sampler>";
const std::string kChannel = "<channel source=\"#a\" target=\"n/t\"/>";
const std::string kSource = "<source id=\"s\"/>";
std::string animations(const std::string& body) { return inLibrary("library_animations", body); }
std::string animation(const std::string& body) { return animations("<animation>" + body + "</animation>"); }
// The sampler and channel after the tested source complete the animation. Without them the parent
// would add its own report to each row.
std::string source(const std::string& body) {
    return animation("<source id=\"s\">" + body + "</source>" + kSampler + kChannel);
}

TEST(Collada15CoreModels, RootAssetExtraAndTechnique) {
    // A refused child leaves the holder's state as it was. In the first row both libraries come
    // before the asset and draw 13, then the asset is still accepted, so COLLADA ends without a
    // 14. The second row has no asset at all and gets the 14 as well. Inside asset the reports
    // name siblings instead: extra before modified draws 9 at extra and 10 at modified, while a
    // late contributor draws 10 alone, because created does not need one before it.
    expectReports({{kLights + kLights + kAsset, {"13 library_lights", "13 library_lights"}},
                   {kLights, {"13 library_lights", "14 COLLADA"}},
                   {kAsset + kLights + "<scene/>" + kLights, {"13 library_lights"}},
                   {kAsset + kExtra, {}},
                   {kAsset + kExtra + kExtra, {}},
                   {"<asset><created>x</created>" + kExtra + "<modified>y</modified></asset>",
                    {"9 extra sibling: modified", "10 modified sibling: extra"}},
                   {"<asset><created>x</created><contributor/><modified>y</modified></asset>",
                    {"10 contributor sibling: created"}},
                   {"<asset><contributor><author>a</author><author>b</author></contributor>" + kTimes + "</asset>",
                    {"7 author"}},
                   {"<asset><coverage><geographic_location><latitude>1</latitude><longitude>1</longitude>"
                    "</geographic_location></coverage>" + kTimes + "</asset>",
                    {"9 latitude sibling: longitude", "10 longitude sibling: latitude",
                     "8 geographic_location child: altitude"}},
                   {kAsset + "<extra>" + kTechnique + kAsset + "</extra>", {"10 asset sibling: technique"}},
                   {kAsset + "<extra/>", {"8 extra child: technique"}},
                   {kAsset + "<extra>" + kTechnique + kTechnique + "</extra>", {}}},
                  rootOnly);
    const std::string common = "<technique_common><ambient><color>1 1 1</color></ambient></technique_common>";
    // A light needs technique_common but not technique. So technique_common missing ahead of
    // technique gives a pair of reports, while technique after extra gives one.
    expectReports({{kTechnique + common, {"9 technique sibling: technique_common",
                                          "10 technique_common sibling: technique"}},
                   {common + kExtra + kTechnique, {"10 technique sibling: extra"}}},
                  [](const std::string& body) { return inLibrary("library_lights", "<light>" + body + "</light>"); });
    // Child nodes come before extra. The late node is refused once, and the extra after it is
    // still accepted.
    expectReports({{"<node>" + kExtra + "</node>", {}},
                   {"<node>" + kExtra + "<node/>" + kExtra + "</node>", {"13 node"}},
                   {"<node><node/>" + kExtra + kExtra + "</node>", {}}},
                  [](const std::string& body) { return inLibrary("library_nodes", body); });
}

TEST(Collada15CoreModels, AnimationsSourcesAndFormulaInstances) {
    // In the first row the early channel is refused, then sampler and channel are accepted and the
    // animation ends complete. With extra alone nothing is accepted, hence the 14 too. The empty
    // sampler of the last row reports its own missing input, yet still counts in the animation, so
    // the channel after it passes.
    expectReports({{kSource + kChannel + kSampler + kChannel, {"13 channel"}},
                   {kSource + kSampler + kChannel + "<animation>" + kSampler + kChannel + "</animation>" + kExtra, {}},
                   {"<animation>" + kSampler + kChannel + "</animation>" + kSource, {"13 source"}},
                   {kExtra, {"13 extra", "14 animation"}},
                   {"<animation>" + kSampler + kChannel + "</animation><animation>" + kSampler + kChannel +
                        "</animation>", {}},
                   {kSampler + "<sampler id=\"b\"/>" + kChannel, {"8 sampler child: input"}}},
                  animation);
    // A source may be empty, but takes one array at most and no technique_common after technique.
    // An IDREF_array without items draws 20 even with a count of 0.
    expectReports({{"<float_array id=\"f\" count=\"1\">1</float_array><int_array id=\"i\" count=\"1\">1</int_array>",
                    {"13 int_array"}},
                   {"", {}},
                   {kAsset, {}},
                   {"<IDREF_array id=\"r\" count=\"0\"/>", {"20 IDREF_array"}},
                   {"<IDREF_array id=\"r\" count=\"2\">a b</IDREF_array>", {}},
                   {"<technique_common/>", {"8 technique_common child: accessor"}},
                   {"<technique_common><accessor count=\"0\" source=\"#f\"/><accessor count=\"0\" source=\"#f\"/>"
                    "</technique_common>", {"7 accessor"}},
                   {"<technique_common><accessor count=\"0\" source=\"#f\"/></technique_common>" + kTechnique +
                        "<technique_common><accessor count=\"0\" source=\"#f\"/></technique_common>",
                    {"13 technique_common"}},
                   {"<bool_array id=\"b\" count=\"1\">true</bool_array>" + kTechnique + kTechnique, {}}},
                  source);
    expectReports({{kExtra + "<animation>" + kSampler + kChannel + "</animation>",
                    {"9 extra sibling: animation", "10 animation sibling: extra"}},
                   {"", {"8 library_animations child: animation"}}},
                  animations);
    const std::string instance = "<instance_animation url=\"#a\"/>";
    // Values in a setparam are counted, so a second float draws 7, whereas three setparams with
    // one value each pass.
    expectReports({{"<instance_formula url=\"#f\"/>" + instance,
                    {"9 instance_formula sibling: instance_animation",
                     "10 instance_animation sibling: instance_formula"}},
                   {"", {"8 animation_clip child: instance_animation"}},
                   {instance + "<instance_formula url=\"#f\"><setparam ref=\"a\"><float>1</float><float>2</float>"
                    "</setparam></instance_formula>", {"7 float"}},
                   {instance + "<instance_formula url=\"#f\"><setparam ref=\"a\"><SIDREF>a/b</SIDREF></setparam>"
                    "<setparam ref=\"b\"><connect_param ref=\"c\"/></setparam><setparam ref=\"c\"><bool>true</bool>"
                    "</setparam></instance_formula>", {}}},
                  [](const std::string& body) {
                      return inLibrary("library_animation_clips", "<animation_clip>" + body + "</animation_clip>");
                  });
}

}  // namespace
