// The edge cases of the 1.5 element handlers as tables through the real parser: a fragment
// in a schema-valid context, the reports it gives, and call-log lines the callbacks receive.
#include "parser/collada14/tests/ReportCases.h"
#include "parser/collada15/Collada15CallLog.h"
#include "parser/collada15/tests/ParseHelpers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace collada15test;

namespace {

// Parses one fragment per row and checks two things: the reports it gives and the lines the
// callbacks write to a call log. LogVersion swaps the recording type for Collada15CallLog, which
// is how LogRun comes to hold that log. A begin line starts with + and carries the attributes, a
// value line starts with = and a closing line with -. The last test works differently: it shrinks
// the parser's stack step by step and requires a clean stop with one report wherever memory runs
// out.
struct LogVersion : Collada15Version {
    using Recording = Collada15CallLog;
};
using LogRun = collada14test::BasicParseRun<LogVersion>;

// One table row. The lines are a selection, not the whole log: other lines may be present, and an
// empty list checks the reports alone.
struct Case {
    std::string body;
    std::vector<std::string> reports;  // "<type> <element>[ <text>]"
    std::vector<std::string> lines;    // lines of the call log, each present as written
};

// Compares whole lines, not substrings, because absence has to be tested too. The expected line
// "+skin skin" would be found inside "+skin skin source=..." by a plain search, and the row for a
// missing source would then prove nothing.
bool hasLine(const std::string& log, const std::string& line) {
    std::istringstream in(log);
    std::string l;
    while (std::getline(in, l)) {
        if (l == line) {
            return true;
        }
    }
    return false;
}

// Adds the check of the log lines to the shared comparison of reports. On a failure it prints the
// full log, since a missing line is usually best explained by the one that stands in its place.
template <typename Wrap>
void expectCases(const std::vector<Case>& cases, Wrap wrap) {
    collada14test::expectReportsOf<LogRun>(cases, wrap, [](const LogRun& run, const Case& c) {
        for (const auto& line : c.lines) {
            EXPECT_TRUE(hasLine(run.callbacks.text, line)) << line << "\n" << run.callbacks.text;
        }
    });
}

// Puts the body directly into the named library, so the body has to supply the library's own child
// elements.
std::string in(const std::string& library, const std::string& body) {
    return document("<" + library + ">" + body + "</" + library + ">");
}

// A source with an id and a one-value array, which parses without a report.
const std::string kSource = "<source id=\"s\"><float_array id=\"a\" count=\"1\">0</float_array></source>";
const std::string kVertices = "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#s\"/></vertices>";
const std::string kProfile = "<profile_COMMON><technique sid=\"t\"><constant/></technique></profile_COMMON>";
const std::string kNode = "<node id=\"n\"/>";

// For n of 0 or less the result is empty.
std::string repeated(const std::string& item, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += item;
    }
    return out;
}

TEST(Collada15HandlerCases, AssetAnimationAndSource) {
    // Completes the animation after the source under test, so the reports stay those of the
    // source.
    const std::string kSampler = "<sampler><input semantic=\"INPUT\" source=\"#s\"/></sampler>"
                                 "<channel source=\"#x\" target=\"n/t\"/>";
    // A value that cannot be read counts as absent. The count "x" draws 5 for the value and then 6
    // for the required attribute, and the begin line shows the defaults for digits and magnitude
    // but no count. The integer row shows that 5000000000 is delivered whole, although it exceeds
    // the maxInclusive of 2147483647 in the same begin line. It comes in a call of its own,
    // because no blank ends the last item and it is complete only at the end of the element.
    expectCases({{"<source><float_array count=\"2\">1 2</float_array></source>", {"6 source"}, {}},
                 {"<source id=\"s\"><float_array count=\"x\">1 2</float_array></source>",
                  {"5 float_array x", "6 float_array"},
                  {"+float_array float_array digits=u:6 magnitude=i:38"}},
                 {"<source id=\"s\"><int_array count=\"2\">-1 5000000000</int_array></source>", {},
                  {"+int_array int_array count=u:2 minInclusive=i:-2147483648 maxInclusive=i:2147483647",
                   "=int_array I:[-1]", "=int_array I:[5000000000]"}},
                 {"<source id=\"s\"><token_array count=\"2\">a b</token_array></source>", {},
                  {"+token_array token_array count=u:2"}},
                 {"<source id=\"s\"><SIDREF_array count=\"1\">a/b</SIDREF_array></source>", {},
                  {"+SIDREF_array SIDREF_array count=u:1"}}},
                [&](const std::string& body) {
                    return in("library_animations", "<animation>" + body + kSampler + "</animation>");
                });
    // An unknown enumeration value draws 5 and is logged as "!", while the valid pre_behavior
    // beside it is kept. Each missing required attribute gives its own report, so the bare input
    // and the bare channel draw two apiece.
    expectCases({{"<sampler><input semantic=\"INPUT\" source=\"#s\"/></sampler><channel source=\"#x\" target=\"n/t\"/>",
                  {},
                  {"+sampler sampler", "+channel channel source=s:\"#x\" target=s:\"n/t\""}},
                 {"<sampler pre_behavior=\"OSCILLATE\" post_behavior=\"cycle\"><input semantic=\"INPUT\" "
                  "source=\"#s\"/></sampler><channel source=\"#x\" target=\"n/t\"/>",
                  {"5 sampler cycle"},
                  {"+sampler sampler pre_behavior=e:OSCILLATE post_behavior=e:!"}},
                 {"<sampler><input/></sampler><channel/>",
                  {"6 input", "6 input", "6 channel", "6 channel"}, {}}},
                [](const std::string& body) {
                    // The source goes in front because an animation refuses one that follows a
                    // sampler and channel.
                    return in("library_animations", "<animation>" + kSource + body + "</animation>");
                });
    const std::string animation = "<instance_animation url=\"#a\"/>";
    // Attributes with a default appear even when not written, as start=f:0 does, while end has
    // none and is left out of the line. The url of an instance_formula may be missing without a
    // report, but the ref of a setparam may not. The bool text "1" arrives as true.
    expectCases({{"<animation_clip>" + animation + "</animation_clip>", {},
                  {"+animation_clip animation_clip start=f:0"}},
                 {"<animation_clip start=\"1\" end=\"2.5\">" + animation + "</animation_clip>", {},
                  {"+animation_clip animation_clip start=f:1 end=f:2.5"}},
                 {"<animation_clip>" + animation + "<instance_formula>" +
                      repeated("<setparam ref=\"k\"><float>1</float></setparam>", 6) + "</instance_formula>" +
                      "</animation_clip>",
                  {},
                  {"+instance_formula instance_formula", "+setparam setparam____formula_setparam_type ref=s:\"k\""}},
                 {"<animation_clip>" + animation + "<instance_formula url=\"#f\"><setparam><bool>1</bool></setparam>"
                  "</instance_formula></animation_clip>",
                  {"6 setparam"},
                  {"+instance_formula instance_formula url=uri:\"#f\"", "=bool b:true"}}},
                [](const std::string& body) { return in("library_animation_clips", body); });
    // The asset is a child of the root, so this case writes its own document instead of using a
    // library wrapper.
    LogRun asset;
    asset.parse(std::string("<COLLADA xmlns=\"") + kNamespace +
                    "\" version=\"1.5.0\"><asset><coverage><geographic_location><longitude>1</longitude>"
                    "<latitude>2</latitude><altitude>3</altitude></geographic_location></coverage>"
                    "<created>x</created><modified>y</modified><unit/><up_axis> Z_UP </up_axis>"
                    "<extra><technique profile=\"p\" xmlns:q=\"urn:q\"/></extra></asset></COLLADA>",
                false);
    // The first message is read only when the check fails, that is, when there is one; front() on
    // an empty list would be undefined.
    EXPECT_TRUE(asset.errors.briefs.empty()) << asset.errors.messages.front();
    // The lines cover defaults for altitude and unit, the blanks dropped around Z_UP, and the
    // namespace declaration on technique, which must not show up among its attributes.
    for (const char* line : {"+altitude altitude mode=e:relativeToGround", "+unit unit meter=f:1 name=s:\"meter\"",
                             "=up_axis e:Z_UP", "+technique technique____technique_type profile=s:\"p\""}) {
        EXPECT_TRUE(hasLine(asset.callbacks.text, line)) << line;
    }
}

TEST(Collada15HandlerCases, CameraAndController) {
    const std::string optics = "<optics><technique_common><perspective><yfov sid=\"1y\">30</yfov>"
                               "<aspect_ratio>1</aspect_ratio><znear>1</znear><zfar>2</zfar></perspective>"
                               "</technique_common></optics>";
    // The sid "1y" begins with a digit and draws 22, yet it is still passed to the callback, and
    // so is the element's value. A 22 reports the text without withholding it.
    expectCases({{"<camera id=\"c\" name=\"Cam\">" + optics + "</camera>", {"22 yfov 1y"},
                  {"+camera camera id=s:\"c\" name=s:\"Cam\"", "+yfov yfov sid=s:\"1y\"", "=yfov f:30"}}},
                [](const std::string& body) { return in("library_cameras", body); });
    // Three sources, the least a skin accepts without a report on its children.
    const std::string sources = repeated(kSource, 3);
    const std::string joints = "<joints><input semantic=\"JOINT\" source=\"#s\"/>"
                               "<input semantic=\"INV_BIND_MATRIX\" source=\"#s\"/></joints>";
    const std::string weights = "<vertex_weights count=\"0\"><input offset=\"0\" semantic=\"JOINT\" source=\"#s\"/>"
                                "<input offset=\"1\" semantic=\"WEIGHT\" source=\"#s\"/></vertex_weights>";
    // A missing source on skin gives 6 and a begin line without attributes. The bare input in the
    // second row lacks offset, semantic and source, hence three reports, while the input after it
    // is delivered complete with its optional set. For morph, ADDITIVE is not one of the known
    // names and is logged as "!", whereas leaving method out gives the default NORMALIZED.
    expectCases({{"<skin>" + sources + joints + weights + "</skin>", {"6 skin"}, {"+skin skin"}},
                 {"<skin source=\"#m\">" + sources + joints + "<vertex_weights count=\"1\"><input offset=\"0\" semantic=\"J\" source=\"#s\"/><input/>"
                  "<input offset=\"1\" semantic=\"W\" source=\"#s\" set=\"2\"/></vertex_weights></skin>",
                  {"6 input", "6 input", "6 input"},
                  {"+skin skin source=uri:\"#m\"", "+vertex_weights vertex_weights count=u:1",
                   "+input input____input_local_offset_type offset=u:1 semantic=s:\"W\" source=s:\"#s\" set=u:2"}},
                 {"<morph source=\"#m\" method=\"ADDITIVE\">" + repeated(kSource, 2) +
                      "<targets><input semantic=\"MORPH_TARGET\" source=\"#s\"/>"
                      "<input semantic=\"MORPH_WEIGHT\" source=\"#s\"/></targets></morph>",
                  {"5 morph ADDITIVE"},
                  {"+morph morph method=e:! source=uri:\"#m\""}},
                 {"<morph>" + repeated(kSource, 2) +
                      "<targets><input semantic=\"MORPH_TARGET\" source=\"#s\"/>"
                      "<input semantic=\"MORPH_WEIGHT\" source=\"#s\"/></targets></morph>",
                  {"6 morph"},
                  {"+morph morph method=e:NORMALIZED"}}},
                [](const std::string& body) { return in("library_controllers", "<controller>" + body + "</controller>"); });
}

TEST(Collada15HandlerCases, MeshAndSpline) {
    const std::string input = "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>";
    // Holds 0 to 2499, each followed by a blank, so the last number is also complete before the
    // element ends.
    std::string indices;
    for (int i = 0; i < 2500; ++i) {
        indices += std::to_string(i) + " ";
    }
    // The count "12abc" is read as its leading digits, 12, without a report. A negative count is
    // refused for this unsigned attribute and then missed as required, so "-3" draws 5 and 6. The
    // material "1m" draws 22 but is delivered. An empty p passes. The long index list is checked
    // here for reports, and its delivery is counted below.
    expectCases({{"<triangles count=\"12abc\">" + input + "</triangles>", {}, {"+triangles triangles count=u:12"}},
                 {"<lines count=\"-3\" material=\"1m\">" + input + "</lines>",
                  {"5 lines -3", "22 lines 1m", "6 lines"}, {"+lines lines material=s:\"1m\""}},
                 {"<polylist count=\"1\">" + input + "<vcount>3</vcount><p></p></polylist>", {},
                  {"+polylist polylist count=u:1"}},
                 {"<tristrips count=\"1\">" + input + "<p>" + indices + "</p></tristrips>", {}, {}}},
                [](const std::string& body) {
                    return in("library_geometries", "<geometry><mesh>" + kSource + kVertices + body + "</mesh></geometry>");
                });
    // 2500 indices in one chunk: blocks of 1000, 1000 and 500.
    LogRun blocks;
    blocks.parse(in("library_geometries", "<geometry><mesh>" + kSource + kVertices + "<tristrips count=\"1\">" + input +
                                              "<p>" + indices + "</p></tristrips></mesh></geometry>"),
                 false);
    size_t calls = 0;
    // The leading newline ties the match to the start of a line and the trailing blank excludes
    // longer element names. Continuing from at + 1 makes the search move past each hit.
    for (size_t at = blocks.callbacks.text.find("\n=p "); at != std::string::npos;
         at = blocks.callbacks.text.find("\n=p ", at + 1)) {
        ++calls;
    }
    EXPECT_EQ(calls, 3u);

    const std::string control = "<control_vertices><input semantic=\"POSITION\" source=\"#s\"/></control_vertices>";
    // The blank hull reference is reported with its two blanks, which is why the expected text
    // ends in three: one separates it from the element name. The flag takes "1" as true, while
    // "TRUE" draws 5 and gives false, the same value as a missing attribute.
    expectCases({{"<convex_mesh/>", {}, {"+convex_mesh convex_mesh"}},
                 {"<convex_mesh convex_hull_of=\"  \"/>", {"5 convex_mesh   "}, {"+convex_mesh convex_mesh"}},
                 {"<spline closed=\"TRUE\">" + kSource + control + "</spline>", {"5 spline TRUE"},
                  {"+spline spline closed=b:false"}},
                 {"<spline closed=\"1\">" + kSource + control + "</spline>", {}, {"+spline spline closed=b:true"}},
                 {"<spline>" + kSource + control + "</spline>", {}, {"+spline spline closed=b:false"}}},
                [](const std::string& body) { return in("library_geometries", "<geometry>" + body + "</geometry>"); });
}

TEST(Collada15HandlerCases, BoundaryRepresentations) {
    // Four inputs, the number edges needs, so the rows for wires and solids have enough as well.
    const std::string inputs = repeated("<input semantic=\"X\" source=\"#s\" offset=\"0\"/>", 4);
    const std::string topology = "<vcount>1</vcount><p>0</p>";
    // The count of edges is signed and takes -5, while that of wires is unsigned and turns the
    // same text into 5 and 6. The row with count "x" has no id either, so its second 6 is for the
    // id.
    expectCases({{"<edges id=\"e\" count=\"-5\">" + inputs + "<p>0</p></edges>", {}, {"+edges edges id=s:\"e\" count=i:-5"}},
                 {"<edges id=\"e\" count=\"-\">" + inputs + "<p>0</p></edges>", {}, {"+edges edges id=s:\"e\" count=i:0"}},
                 {"<edges count=\"x\">" + inputs + "<p>0</p></edges>", {"5 edges x", "6 edges", "6 edges"}, {}},
                 {"<wires id=\"w\" count=\"-5\">" + inputs + topology + "</wires>", {"5 wires -5", "6 wires"},
                  {"+wires wires id=s:\"w\""}},
                 {"<solids id=\"o\" count=\"2\">" + inputs + topology + "</solids>", {}, {"+solids solids id=s:\"o\" count=u:2"}}},
                [](const std::string& body) {
                    return in("library_geometries", "<geometry><brep>" + kSource + kVertices + body + "</brep></geometry>");
                });
    const std::string control = "<control_vertices><input semantic=\"POSITION\" source=\"#s\"/></control_vertices>";
    // Where one number is expected, the first one is delivered: the radius "1 2" arrives as 1
    // without a report. The nurbs_surface row gives 5 for the text "yes" and 6 for each of two
    // required attributes left out, while both closed flags show false. An angle of -30 passes
    // unchanged.
    expectCases({{"<curves><curve sid=\"c\" name=\"k\"><circle><radius>1 2</radius></circle></curve></curves>", {},
                  {"+curve curve sid=s:\"c\" name=s:\"k\"", "=radius____float_type f:1"}},
                 {"<curves><curve><parabola><focal>abc</focal></parabola></curve></curves>", {"3 focal abc"}, {}},
                 {"<curves><curve><nurbs degree=\"3\" closed=\"0\">" + kSource + control + "</nurbs></curve></curves>", {},
                  {"+nurbs nurbs degree=u:3 closed=b:false"}},
                 {"<surfaces><surface><nurbs_surface closed_v=\"yes\">" + kSource + control +
                      "</nurbs_surface></surface></surfaces>",
                  {"5 nurbs_surface yes", "6 nurbs_surface", "6 nurbs_surface"},
                  {"+nurbs_surface nurbs_surface closed_u=b:false closed_v=b:false"}},
                 {"<surfaces><surface><cone><radius>1</radius><angle>-30</angle></cone></surface></surfaces>", {},
                  {"=angle f:-30"}}},
                [](const std::string& body) {
                    // The body comes before source and vertices, the order a brep requires for
                    // curves and surfaces.
                    return in("library_geometries", "<geometry><brep>" + body + kSource + kVertices + "</brep></geometry>");
                });
}

TEST(Collada15HandlerCases, EffectValuesAndProfileCommon) {
    // 8589934592 is two to the power of 33 and arrives whole, in the call made for the last item.
    // The modifier text has two names, and the first, VOLATILE, is the one delivered. Names are
    // compared with their case, so "const" draws 3. An empty semantic draws 22 and is still
    // delivered as empty text.
    expectCases({{"<int3>1 -2 8589934592</int3>", {}, {"=int3 I:[1 -2]", "=int3 I:[8589934592]"}},
                 // The item that fails is not counted.
                 {"<bool4>TRUE 0 1 0</bool4>", {"3 bool4 TRUE 0 1 0", "20 bool4"}, {}},
                 {"<float3x2>1 2 3 4 5 6</float3x2>", {}, {}},
                 {"<semantic>POSITION</semantic><modifier> VOLATILE  CONST</modifier><float>1</float>", {},
                  {"=semantic____NCName t:\"POSITION\"", "=modifier e:VOLATILE"}},
                 {"<semantic/><float>1</float>", {"22 semantic"}, {"=semantic____NCName t:\"\""}},
                 {"<modifier>const</modifier><float>1</float>", {"3 modifier const"}, {}}},
                [](const std::string& body) {
                    // The profile after the newparam completes the effect, so a row's reports
                    // belong to the parameter.
                    return in("library_effects", "<effect id=\"e\"><newparam sid=\"p\">" + body + "</newparam>" + kProfile +
                                                     "</effect>");
                });
    // The three transparent rows show an opaque value that is known, unknown and absent: logged as
    // written, as "!" with a 5, and as the default A_ONE. An id does not stand in for the required
    // sid of a technique, so that row draws 6 while the id is delivered. The float below
    // reflectivity is logged under a type name of its own, both for its begin and for its value.
    expectCases({{"<technique sid=\"t\"><phong><transparent opaque=\"RGB_ZERO\"><color>1 1 1 1</color></transparent>"
                  "</phong></technique>",
                  {},
                  {"+transparent transparent opaque=e:RGB_ZERO"}},
                 {"<technique sid=\"t\"><phong><transparent opaque=\"rgb_zero\"><color>1 1 1 1</color></transparent>"
                  "</phong></technique>",
                  {"5 transparent rgb_zero"},
                  {"+transparent transparent opaque=e:!"}},
                 {"<technique sid=\"t\"><phong><transparent><color>1 1 1 1</color></transparent></phong></technique>", {},
                  {"+transparent transparent opaque=e:A_ONE"}},
                 {"<technique sid=\"t\"><phong><diffuse><texture/></diffuse></phong></technique>",
                  {"6 texture", "6 texture"}, {}},
                 {"<technique sid=\"t\"><phong><diffuse><texture texture=\"s\" texcoord=\"1uv\"/></diffuse></phong>"
                  "</technique>",
                  {"22 texture 1uv"},
                  {"+texture texture texture=s:\"s\" texcoord=s:\"1uv\""}},
                 {"<technique id=\"i\"><constant/></technique>", {"6 technique"},
                  {"+technique profile_common_type____technique id=s:\"i\""}},
                 {"<technique sid=\"t\"><phong><reflectivity><float sid=\"f\">0.5</float></reflectivity></phong></technique>",
                  {},
                  {"+float fx_common_float_or_param_type____float sid=s:\"f\"", "=fx_common_float_or_param_type____float f:0.5"}}},
                [](const std::string& body) {
                    return in("library_effects", "<effect id=\"e\"><profile_COMMON>" + body + "</profile_COMMON></effect>");
                });
}

TEST(Collada15HandlerCases, Images) {
    // 1001 octets, each ended by a blank, make a long hex text that has to pass without a report.
    std::string items;
    for (int i = 0; i < 1001; ++i) {
        items += "7f ";
    }
    // A refused required value again gives two reports, as share="yes" does with 5 and 6. The size
    // "12px" is read as 12. An array length of "x" in create_2d draws 5, 15 and 6, and a length of
    // 0 draws 15, while create_3d accepts 0. Defaults fill in mips_generate, precision and
    // array_index. The init_from of create_cube lacks two attributes and has no child either,
    // hence 6 twice and then 12. Attributes of unnormalized are passed on under whatever names
    // they have.
    expectCases({{"<renderable share=\"yes\"/><init_from><ref>a</ref></init_from>", {"5 renderable yes", "6 renderable"},
                  {"+renderable renderable"}},
                 {"<renderable share=\"1\"/><init_from><ref>a</ref></init_from>", {}, {"+renderable renderable share=b:true"}},
                 {"<init_from><ref>a</ref></init_from>", {}, {"+init_from image_type____init_from mips_generate=b:true"}},
                 // A file's path is the whole text: blanks inside it are kept as written.
                 {"<init_from><ref>\n  my  tex.png \t</ref></init_from>", {}, {"=ref____anyURI uri:\"my  tex.png\""}},
                 // Every octet of an item is delivered, the last item from the end of the element.
                 {"<init_from><hex format=\"RAW\">FF 0a 07</hex></init_from>", {},
                  {"+hex library_images__image__init_from__hex format=s:\"RAW\"", "=library_images__image__init_from__hex X:[255 10]",
                   "=library_images__image__init_from__hex X:[7]"}},
                 {"<init_from><hex format=\"RAW\">FF00AB 1234</hex></init_from>", {},
                  {"=library_images__image__init_from__hex X:[255 0 171]",
                   "=library_images__image__init_from__hex X:[18 52]"}},
                 {"<init_from><hex format=\"RAW\">zz 00</hex></init_from>", {"3 hex zz 00"}, {}},
                 // An odd digit count is no octet string.
                 {"<init_from><hex format=\"RAW\">0a 7</hex></init_from>", {"3 hex 7"},
                  {"=library_images__image__init_from__hex X:[10]"}},
                 {"<init_from><hex>00</hex></init_from>", {"6 hex"}, {}},
                 {"<create_2d><size_exact width=\"12px\" height=\"-1\"/>"
                  "<unnormalized a=\"1\" b=\"2\">x</unnormalized><array length=\"x\"/>"
                  "<format><hint channels=\"XYZ\"/></format></create_2d>",
                  {"5 size_exact -1", "6 size_exact", "5 array x", "15 array x", "6 array", "5 hint XYZ", "6 hint"},
                  {"+size_exact size_exact width=u:12",
                   "+unnormalized unnormalized a=s:\"1\" b=s:\"2\"", "=unnormalized t:\"x\"", "+array create_2d__array",
                   "+hint create_2d__format__hint channels=e:! precision=e:DEFAULT"}},
                 {"<create_2d><size_ratio width=\"0.5\" height=\"2\"/><unnormalized/><array length=\"0\"/>"
                  "<format><hint channels=\"RGB\" range=\"UINT\" precision=\"MAX\" space=\"sRGB\"/></format>"
                  "<init_from mip_index=\"1\"><ref>a</ref></init_from></create_2d>",
                  {"15 array 0"},
                  {"+size_ratio size_ratio width=f:0.5 height=f:2", "+unnormalized unnormalized",
                   "+array create_2d__array length=u:0",
                   "+hint create_2d__format__hint channels=e:RGB range=e:UINT precision=e:MAX space=s:\"sRGB\"",
                   "+init_from create_2d__init_from mip_index=u:1 array_index=u:0"}},
                 {"<create_3d><size width=\"1\" height=\"1\" depth=\"1\"/><mips levels=\"1\" auto_generate=\"1\"/>"
                  "<array length=\"0\"/></create_3d>",
                  {},
                  {"+array create_3d__array length=u:0"}},
                 {"<create_cube><size width=\"1\"/><mips levels=\"1\" auto_generate=\"1\"/><init_from/></create_cube>",
                  {"6 init_from", "6 init_from", "12 init_from"},
                  {"+init_from create_cube__init_from array_index=u:0"}},
                 {"<init_from><hex format=\"RAW\">" + items + "</hex></init_from>", {}, {}}},
                [](const std::string& body) { return in("library_images", "<image id=\"i\">" + body + "</image>"); });
}

TEST(Collada15HandlerCases, LightsMaterialsAndNodes) {
    // A list arrives in parts: in "1 1 1" the first two numbers are ended by blanks and come
    // together, the third comes when the element ends. Code that collects a color has to join the
    // calls.
    expectCases({{"<light id=\"l\"><technique_common><point><color sid=\"c\">1 1 1</color>"
                  "<constant_attenuation>abc</constant_attenuation></point></technique_common></light>",
                  {"3 constant_attenuation abc"},
                  {"+color color____targetable_float3_type sid=s:\"c\"", "=color____targetable_float3_type F:[1 1]",
                   "=color____targetable_float3_type F:[1]"}}},
                [](const std::string& body) { return in("library_lights", body); });
    // The platform "1pc" draws 22 because it begins with a digit. The setparam is logged under the
    // type name of instance_effect, which keeps it apart from the one in a formula.
    expectCases({{"<material><instance_effect/></material>", {"6 instance_effect"}, {"+instance_effect instance_effect"}},
                 {"<material><instance_effect url=\"#e\" sid=\"s\"><technique_hint ref=\"r\" platform=\"1pc\"/>"
                  "<setparam ref=\"p\"><float>2</float></setparam></instance_effect></material>",
                  {"22 technique_hint 1pc"},
                  {"+instance_effect instance_effect url=uri:\"#e\" sid=s:\"s\"",
                   "+setparam instance_effect_type____setparam ref=s:\"p\""}}},
                [](const std::string& body) { return in("library_materials", body); });
    // Type defaults to NODE, and "joint" in lower case is unknown. The layer text is split at
    // blanks into a list of strings. An instance_node needs its url, and a proxy does not replace
    // it. An empty skeleton is still delivered, as an empty uri, and blanks around "#s" are
    // dropped. The bare bind and the instance_material each miss two required attributes, while a
    // bind_vertex_input without a set passes.
    expectCases({{"<node/>", {}, {"+node node type=e:NODE"}},
                 {"<node type=\"JOINT\" layer=\"a b\"/>", {}, {"+node node type=e:JOINT layer=S:[\"a\" \"b\"]"}},
                 {"<node type=\"joint\"/>", {"5 node joint"}, {"+node node type=e:!"}},
                 // Short by one: the flush counts the last value, then the end compares the count.
                 {"<node><lookat>1 2 3 4 5 6 7 8</lookat><skew>1 2 3 4 5 6 7</skew></node>", {"20 lookat", "20 lookat"}, {}},
                 {"<node><rotate>1 2 3</rotate></node>", {"20 rotate", "20 rotate"}, {}},
                 {"<node><instance_node url=\"#p\"/><instance_node proxy=\"#q\"/></node>", {"6 instance_node"},
                  {"+instance_node instance_node url=uri:\"#p\"", "+instance_node instance_node proxy=uri:\"#q\""}},
                 {"<node><instance_controller url=\"#c\"><skeleton/><skeleton> #s </skeleton></instance_controller></node>",
                  {}, {"=skeleton uri:\"\"", "=skeleton uri:\"#s\""}},
                 {"<node><instance_geometry url=\"#g\"><bind_material><technique_common>"
                  "<instance_material><bind/><bind_vertex_input semantic=\"UV\" input_semantic=\"T\"/></instance_material>"
                  "</technique_common></bind_material></instance_geometry></node>",
                  {"6 instance_material", "6 instance_material", "6 bind", "6 bind"},
                  {"+bind_vertex_input bind_vertex_input semantic=s:\"UV\" input_semantic=s:\"T\""}}},
                [](const std::string& body) { return in("library_nodes", body); });
}

TEST(Collada15HandlerCases, VisualScenesAndScene) {
    // An enable that cannot be read gives false, although an absent one gives the default true. An
    // empty layer draws 22 and is delivered as empty text. The sid on the instance_material inside
    // render is not an attribute of that type, so it draws 4 with its value, and the begin line
    // shows the url alone.
    expectCases({{"<evaluate_scene enable=\"yes\"><render><layer>L</layer></render></evaluate_scene>", {"5 evaluate_scene yes"},
                  {"+evaluate_scene evaluate_scene enable=b:false", "+render render", "=layer t:\"L\""}},
                 {"<evaluate_scene><render camera_node=\"#c\"><layer/></render></evaluate_scene>", {"22 layer"},
                  {"+evaluate_scene evaluate_scene enable=b:true", "+render render camera_node=uri:\"#c\"",
                   "=layer t:\"\""}},
                 {"<evaluate_scene><render><instance_material url=\"#m\" sid=\"x\"><technique_override/>"
                  "<bind semantic=\"s\"/></instance_material></render></evaluate_scene>",
                  {"4 instance_material x", "6 technique_override", "6 bind"},
                  {"+instance_material render__instance_material url=uri:\"#m\""}}},
                [](const std::string& body) { return in("library_visual_scenes", "<visual_scene>" + kNode + body + "</visual_scene>"); });
}

TEST(Collada15HandlerCases, PhysicsAndKinematics) {
    // One box makes the rigid body complete, so the reports come from the instances and
    // constraints beside it.
    const std::string shape = "<shape><box><half_extents>1 1 1</half_extents></box></shape>";
    // The bare instance_rigid_body misses two required attributes and the model instance one,
    // while its parent is still delivered. A ref_attachment without rigid_body passes and logs no
    // attributes.
    expectCases({{"<rigid_body sid=\"b\"><technique_common>" + shape + "</technique_common></rigid_body>"
                  "<instance_physics_model parent=\"#p\"><instance_rigid_body><technique_common/></instance_rigid_body>"
                  "</instance_physics_model>",
                  {"6 instance_physics_model", "6 instance_rigid_body", "6 instance_rigid_body"},
                  {"+instance_rigid_body instance_rigid_body", "+instance_physics_model instance_physics_model parent=uri:\"#p\""}},
                 {"<rigid_body sid=\"b\"><technique_common>" + shape + "</technique_common></rigid_body>"
                  "<rigid_constraint sid=\"c\"><ref_attachment/><attachment rigid_body=\"#b\"/><technique_common/>"
                  "</rigid_constraint>",
                  {},
                  {"+ref_attachment ref_attachment", "+attachment attachment rigid_body=uri:\"#b\""}}},
                [](const std::string& body) { return in("library_physics_models", "<physics_model>" + body + "</physics_model>"); });
    expectCases({{"<physics_material><technique_common><dynamic_friction>abc</dynamic_friction></technique_common>"
                  "</physics_material>",
                  {"3 dynamic_friction abc"}, {}}},
                [](const std::string& body) { return in("library_physics_materials", body); });
    const std::string axis = "<axis>1 0 0</axis>";
    // Both frames follow axis_info in the kinematics technique_common and are the same in the rows
    // that use them.
    const std::string kFrames = "<frame_origin link=\"l\"/><frame_tip link=\"l\"><translate>0 0 0</translate></frame_tip>";
    // The semantic of index may begin with a digit, so "1x" passes, but it may not hold a blank,
    // so "a b" draws 22. This is looser than the rule for sid, where "1y" is refused. An axis_info
    // without its axis draws 6, and so does an instance_articulated_system without its url, whose
    // sid and name are delivered all the same.
    expectCases({{"<articulated_system><kinematics><instance_kinematics_model url=\"#k\"/><technique_common>"
                  "<axis_info><index semantic=\"1x\"><int>1</int></index></axis_info>" + kFrames + "</technique_common>"
                  "</kinematics></articulated_system>",
                  {"6 axis_info"},
                  {"+axis_info axis_info____kinematics_axis_info_type", "+index index semantic=s:\"1x\""}},
                 {"<articulated_system><kinematics><instance_kinematics_model url=\"#k\"/><technique_common>"
                  "<axis_info axis=\"a\"><index semantic=\"a b\"><int>1</int></index></axis_info>" + kFrames + "</technique_common>"
                  "</kinematics></articulated_system>",
                  {"22 index a b"},
                  {"+axis_info axis_info____kinematics_axis_info_type axis=s:\"a\""}},
                 {"<articulated_system><motion><instance_articulated_system sid=\"s\" name=\"n\"/><technique_common/>"
                  "</motion></articulated_system>",
                  {"6 instance_articulated_system"},
                  {"+instance_articulated_system instance_articulated_system sid=s:\"s\" name=s:\"n\""}}},
                [](const std::string& body) { return in("library_articulated_systems", body); });
    // The three numbers of an axis arrive in two calls, the last with the end of the element.
    expectCases({{"<joint sid=\"j\"><prismatic>" + axis + "</prismatic></joint>", {},
                  {"+joint joint sid=s:\"j\"", "=axis____axis_type F:[1 0]", "=axis____axis_type F:[0]"}}},
                [](const std::string& body) { return in("library_joints", body); });
}

}  // namespace

namespace {

// Leaves `room` bytes in the attribute stack's last frame, so that the parse that follows
// runs out of stack where its live blocks first need more.
void leaveRoom(ParserStackAllocator& stack, uint64_t room) {
    // Held back twice in each computation below, so that a request leaves room for the stack's own
    // bytes as well.
    constexpr uint64_t kTrailer = 8;
    const uint64_t last = ParserStackAllocator::FRAME_COUNT - 1;
    // Each pass either finishes in the last frame or fills the present one and moves up, so the
    // loop depends on the final allocation of a pass opening a new frame.
    for (;;) {
        const ParserStackFrame& frame = stack.frame(stack.currentFrame());
        const uint64_t free = frame.capacity - frame.used;
        if (stack.currentFrame() == last) {
            // Guards the unsigned subtraction in the next line, which would wrap to a huge request
            // if the frame had less left. A failed ASSERT leaves this function only; the calling
            // test goes on.
            ASSERT_GE(free, room + 2 * kTrailer);
            // With 1000 bytes free and a room of 200, this takes 1000 - 200 - 16 = 784.
            ASSERT_NE(stack.allocate(free - room - 2 * kTrailer), nullptr);
            return;
        }
        // Fill this frame; the next block opens the frame above.
        if (free > 2 * kTrailer) {
            // The test above keeps the difference greater than 0; a frame with 16 bytes or fewer
            // left is treated as full.
            ASSERT_NE(stack.allocate(free - 2 * kTrailer), nullptr);
        }
        // A block as large as the whole frame cannot fit into what is left of it, so the stack has
        // to go to the next one.
        ASSERT_NE(stack.allocate(stack.frame(stack.currentFrame()).capacity), nullptr);
    }
}

// Every handler checks what it allocates: an attribute record from its constant image, from a
// default object and through an initialiser, a list attribute, the pairs of any attributes,
// pending text, list and byte blocks. Wherever the stack runs out, the parse stops with the
// one critical record and nothing is written through a null block (the sanitizer build sees
// to that); with room enough the same document parses without a report.
TEST(Collada15HandlerCases, StackExhaustionAnywhereStopsWithOneRecord) {
    // Forty name and value pairs, a0="0" to a39="39", make the list of free attributes on
    // unnormalized large.
    std::string attributes;
    for (int i = 0; i < 40; ++i) {
        attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    // A single long word without blanks, so the text has to be kept until it is complete.
    const std::string email(300, 'a');
    const std::string sources = repeated(kSource, 3);
    // Each document leads to a different kind of block: number lists, attribute records, the
    // string list of layer, the free attribute pairs, octets and long text. They are valid, so the
    // one report allowed in a run is the one about the stack.
    const std::vector<std::string> documents = {
        in("library_geometries", "<geometry><mesh><source id=\"s\"><float_array id=\"a\" count=\"3\">1 2 3"
                                 "</float_array></source>" + kVertices + "</mesh></geometry>"),
        in("library_visual_scenes", "<visual_scene><node><instance_geometry url=\"#g\"/></node></visual_scene>"),
        in("library_controllers", "<controller><skin source=\"#m\">" + sources +
                                      "<joints><input semantic=\"JOINT\" source=\"#s\"/>"
                                      "<input semantic=\"INV_BIND_MATRIX\" source=\"#s\"/></joints>"
                                      "<vertex_weights count=\"0\"><input offset=\"0\" semantic=\"JOINT\" source=\"#s\"/>"
                                      "<input offset=\"1\" semantic=\"WEIGHT\" source=\"#s\"/></vertex_weights>"
                                      "</skin></controller>"),
        in("library_nodes", "<node layer=\"a b c d e f g h\"/>"),
        in("library_images", "<image><create_2d><size_exact width=\"1\" height=\"1\"/><unnormalized" + attributes +
                                 "/></create_2d></image>"),
        in("library_images", "<image><init_from><hex format=\"RAW\">00112233 44</hex></init_from></image>"),
        std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.5.0\"><asset><contributor><author_email>" +
            email + "@example.org</author_email></contributor><created>x</created><modified>y</modified></asset>"
            "</COLLADA>",
    };
    for (const auto& text : documents) {
        SCOPED_TRACE(text);
        // Count the two outcomes for one document, so that the end of the loop can tell whether
        // both occurred.
        uint64_t stops = 0;
        uint64_t completes = 0;
        // Small rooms are tried in steps of 8, from 0 to 1016, which is 128 runs; from 1024 on the
        // step is 128, another 56 runs. The fine steps matter where a few bytes decide which
        // allocation fails first.
        for (uint64_t room = 0; room < 8192; room += room < 1024 ? 8 : 128) {
            SCOPED_TRACE("room " + std::to_string(room));
            Collada15CallLog log;
            collada14test::RecordingErrors errors;
            collada14test::RecordingUnknown unknown;
            // Log, recorders and session are new for each room, since the stack filled for one run
            // must not carry over to the next.
            ParserSession session(&log, &errors, &unknown, 64);
            // Has to come after the session exists and before the parse, so the parser finds its
            // attribute stack already filled.
            leaveRoom(session.parser.attributeStack, room);
            const bool parsed = session.parseText(text);
            // Without a report the run must have gone to the end: the parse returns true and the
            // root's closing line is in the log.
            if (errors.types.empty()) {
                EXPECT_TRUE(parsed);
                EXPECT_NE(log.text.find("-COLLADA"), std::string::npos);
                ++completes;
                continue;
            }
            // Stops the test unless there is exactly one report, which also makes reading index 0
            // below valid.
            ASSERT_EQ(errors.types.size(), 1u) << errors.messages.front();
            EXPECT_EQ(errors.types[0], ERROR_XML_PARSER_ERROR);
            EXPECT_EQ(errors.texts[0], "parser stack exhausted");
            EXPECT_TRUE(session.parser.isStackExhausted());
            // The root's end callback must not come after a stop; otherwise the receiver would
            // take a partial document for a finished one.
            EXPECT_EQ(log.text.find("-COLLADA"), std::string::npos);
            ++stops;
        }
        // Both outcomes have to occur for each document. Without a stop the rooms were all too
        // large to test anything, and without a completion it would not be shown that the document
        // parses once there is space.
        EXPECT_GT(stops, 0u);
        EXPECT_GT(completes, 0u);
    }
}

}  // namespace
