// The content models of the areas through the real parser: each row is a document
// fragment and the reports it must give, as "<type> <element>[ <text>]".
#include "parser/collada14/tests/ModelCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace collada14test;

namespace {

// Unlike document(), this adds no <asset> of its own, so a row that wants a complete root has to
// bring one. Rows that leave it out get a report for their first library and a second one for
// COLLADA at its end.
std::string rootOnly(const std::string& body) {
    return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.4.1\">" + body + "</COLLADA>";
}

// The fragment lands at library level, after the <asset> that document() supplies, so rows that
// use this wrapper can hold whole libraries or a <scene>.
std::string inDocument(const std::string& body) {
    return document(body);
}

// Fragments that recur.
const std::string kTechnique = "<technique profile=\"p\"/>";
// Strings at namespace scope are initialised in the order they are written, so a fragment has to
// stand below the ones it is built from. Moved above kTechnique, this line could read a string
// that is not constructed yet. The <technique> is needed too: an empty <extra/> is reported in the
// animation rows.
const std::string kExtra = "<extra>" + kTechnique + "</extra>";
// The input form without an offset, used in <sampler>, <vertices>, <joints>, <targets> and
// <control_vertices>. The weights and the mesh primitives take kOffsetInput instead.
const std::string kInput = "<input semantic=\"POSITION\" source=\"#s\"/>";
// The form with an offset, for <vertex_weights> and for primitives such as <polygons> and
// <trifans>.
const std::string kOffsetInput = "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>";
// Effect colours take exactly four values: the technique rows expect reports for three and for
// five. Light colours take three, so the scene test has a colour string of its own.
const std::string kColor = "<color>1 1 1 1</color>";
// One input is enough here, while <sampler id="a"/> without any is reported as lacking its input
// child.
const std::string kSampler = "<sampler id=\"a\">" + kInput + "</sampler>";
const std::string kChannel = "<channel source=\"#a\" target=\"n/t\"/>";
// A sampler followed by a channel is a complete animation body, so this can be nested in an outer
// <animation> that has neither of its own.
const std::string kLeafAnimation = "<animation>" + kSampler + kChannel + "</animation>";

// The body is one or more whole <animation> elements, not the content of one.
std::string animations(const std::string& body) {
    return document("<library_animations>" + body + "</library_animations>");
}
// The body replaces the whole content of <optics>, so a row has to supply <technique_common>
// itself. Rows that test the order of <imager> and <optics> cannot use this wrapper and write out
// the camera.
std::string cameraOptics(const std::string& body) {
    return document("<library_cameras><camera id=\"c\"><optics>" + body + "</optics></camera></library_cameras>");
}
// The body holds whole <effect> elements. An empty body is a case of its own, reported as a
// library without an effect.
std::string effects(const std::string& body) {
    return document("<library_effects>" + body + "</library_effects>");
}
// The smallest profile that passes: one technique with an empty shading element. Wrappers and rows
// add it so that an effect is complete and any report comes from the part under test.
const std::string kCommonProfile =
    "<profile_COMMON><technique sid=\"t\"><constant/></technique></profile_COMMON>";
// An effect holding `body` before its profile.
std::string effectParams(const std::string& body) {
    // The body has to come before the profile, because parameters and images belong there. An
    // <image> placed after a profile is reported as out of order.
    return effects("<effect id=\"e\">" + body + kCommonProfile + "</effect>");
}
// A profile_COMMON technique holding `body`.
std::string commonTechnique(const std::string& body) {
    // The body is the content of the technique alone, so it has to include the shading element,
    // such as <constant/> or <lambert>.
    return effects("<effect id=\"e\"><profile_COMMON><technique sid=\"t\">" + body +
                   "</technique></profile_COMMON></effect>");
}
// The body is the <skin> or <morph> itself. With an empty body the controller is reported at its
// end.
std::string controllers(const std::string& body) {
    return document("<library_controllers><controller id=\"k\">" + body + "</controller></library_controllers>");
}
// The body is the geometry's one shape element: <mesh>, <convex_mesh> or <spline>.
std::string geometry(const std::string& body) {
    return document("<library_geometries><geometry id=\"g\">" + body + "</geometry></library_geometries>");
}
// A source with no array and no accessor passes, so rows that just need the right number of
// sources can repeat this one. The repeated id draws no report in these rows.
const std::string kSource = "<source id=\"s\"/>";
// A mesh needs this after at least one source; put first, it is reported itself and the mesh is
// reported again at its end.
const std::string kVertices = "<vertices id=\"v\">" + kInput + "</vertices>";
// Source and vertices are already in place, so the body starts where the primitives go and an
// empty body is a complete mesh.
std::string mesh(const std::string& body) {
    return geometry("<mesh>" + kSource + kVertices + body + "</mesh>");
}
// The body is the light kind, placed directly in <technique_common>. An empty body therefore tests
// a choice from which nothing was picked.
std::string lights(const std::string& body) {
    return document("<library_lights><light id=\"l\"><technique_common>" + body +
                    "</technique_common></light></library_lights>");
}
// The body holds whole <node> elements. A body that is just an <extra> tests a library whose
// required node never comes.
std::string nodes(const std::string& body) {
    return document("<library_nodes>" + body + "</library_nodes>");
}
// The body holds whole <material> elements, so each row sets out its own <instance_effect>.
std::string materials(const std::string& body) {
    return document("<library_materials>" + body + "</library_materials>");
}
// Used both as the content of a node and as the geometry of a physics shape, where it stands in
// the same place as a <box>.
const std::string kGeometryInstance = "<instance_geometry url=\"#g\"/>";
// Takes whole <rigid_body> or <rigid_constraint> elements. rigidBody() and, through it, shape()
// build on this.
std::string physicsModel(const std::string& body) {
    return document("<library_physics_models><physics_model id=\"m\">" + body +
                    "</physics_model></library_physics_models>");
}
// The body fills the rigid body's <technique_common>, which needs at least one <shape>, so rows
// about other properties add a shape holding kBox.
std::string rigidBody(const std::string& body) {
    return physicsModel("<rigid_body sid=\"b\"><technique_common>" + body + "</technique_common></rigid_body>");
}
// The plainest geometry for a shape. Rows append it so that the shape is complete and a report can
// be put down to what stands around it.
const std::string kBox = "<box><half_extents>1 1 1</half_extents></box>";
// Nests three wrappers: shape, rigid body, physics model. One shape satisfies the rigid body, so
// reports come from the shape's own content.
std::string shape(const std::string& body) {
    return rigidBody("<shape>" + body + "</shape>");
}
// The second of the two attachments a constraint needs; on its own it is reported because
// <ref_attachment> has to come first.
const std::string kAttachment = "<attachment rigid_body=\"#b\"/>";
// The first of the two attachments. When kAttachment does not follow, the report comes at the next
// element, <technique_common>, and again at the end of the constraint.
const std::string kRefAttachment = "<ref_attachment rigid_body=\"#b\"/>";

// Each row lists its reports in the order in which the parser gives them: those raised when a
// child starts come before those raised when the parent ends.
TEST(CoreModels, DocumentAssetAnimationCamera) {
    // One mistake can show twice. Without <created>, <modified> is reported when it starts and
    // <asset> when it ends. A late <contributor> gives one report for each element it should have
    // preceded, here <created> and <modified>, while the <title> after it is in order. In the last
    // two rows a library comes after <scene> or without an <asset>; the root is also reported in
    // the second, because its content never became complete.
    expectReports({
        {"<asset><created/><modified/></asset>", {}},
        {"<asset><keywords>k</keywords><created/><modified/></asset>",
         {"9 keywords sibling: created", "10 created sibling: keywords"}},
        {"<asset><modified/></asset>", {"9 modified sibling: created", "8 asset child: created"}},
        {"<asset><created/><created/><modified/></asset>", {"7 created"}},
        {"<asset><created/><modified/><contributor/><title>t</title></asset>",
         {"10 contributor sibling: created", "10 contributor sibling: modified"}},
        {"<asset><created/><modified/></asset><scene/><library_geometries><geometry id=\"g\"><convex_mesh/>"
         "</geometry></library_geometries>",
         {"13 library_geometries"}},
        {"<library_geometries><geometry id=\"g\"><convex_mesh/></geometry></library_geometries>",
         {"13 library_geometries", "14 COLLADA"}},
    }, rootOnly);
    // A channel without a sampler is reported, and so is the animation at its end, but an
    // animation that just nests others passes. In the Name_array row "a:b" is a valid name and
    // "1bad" is not: the report's text begins at the blank before "1bad" and runs on through "_c",
    // which explains the two spaces in the expected string. Content below a <technique>, such as
    // <any> with elements and text, draws no report. An empty IDREF_array is too short even though
    // its count attribute says 0.
    expectReports({
        {"<animation><source id=\"s\"/>" + kChannel + "</animation>", {"13 channel", "14 animation"}},
        {"<animation>" + kLeafAnimation + kLeafAnimation + "</animation>", {}},
        {"<animation>" + kSampler + kChannel + kSampler + "</animation>", {"13 sampler"}},
        {"<animation><source id=\"s\"/>" + kSampler + kChannel + kExtra + "</animation>", {}},
        {"<animation><source id=\"s\"><float_array id=\"f\" count=\"1\">1</float_array>"
         "<float_array id=\"g\" count=\"1\">1</float_array></source>" + kSampler + kChannel + "</animation>",
         {"13 float_array"}},
        {"<animation><source id=\"s\">" + kTechnique +
         "<technique_common><accessor source=\"#f\" count=\"1\"/></technique_common></source>" + kSampler +
         kChannel + "</animation>",
         {"13 technique_common"}},
        {"<animation><source id=\"s\"/>" + kSampler + kChannel + "</animation>", {}},
        {"<animation><sampler id=\"a\"/>" + kChannel + "</animation>", {"8 sampler child: input"}},
        {"<animation><source id=\"s\"><IDREF_array id=\"i\" count=\"0\"></IDREF_array></source>" + kSampler +
         kChannel + "</animation>",
         {"20 IDREF_array"}},
        {"<animation><source id=\"s\"><IDREF_array id=\"i\" count=\"2\">a b</IDREF_array>"
         "<technique_common><accessor source=\"#i\" count=\"2\"/></technique_common></source>" + kSampler +
         kChannel + "</animation>",
         {}},
        {"<animation><source id=\"s\"><Name_array id=\"n\" count=\"3\">a:b 1bad _c</Name_array></source>" +
         kSampler + kChannel + "</animation>",
         {"22 Name_array  1bad _c"}},
        {"<animation>" + kSampler + kChannel + "<extra/></animation>", {"8 extra child: technique"}},
        {"<animation>" + kSampler + kChannel +
         "<extra><technique profile=\"p\"><any><thing/>text</any></technique></extra></animation>",
         {}},
    }, [](const std::string& body) { return animations(body); });
    // An <imager> before its <optics> gives two reports, one when the imager starts with no optics
    // seen and one when the optics arrive late. A camera with no optics at all gives one report,
    // at the camera's end.
    expectReports({
        {"<library_animation_clips><animation_clip/></library_animation_clips>",
         {"8 animation_clip child: instance_animation"}},
        {"<library_animation_clips><animation_clip><instance_animation url=\"#a\"/></animation_clip>"
         "</library_animation_clips>",
         {}},
        {"<library_cameras><camera id=\"c\"><imager>" + kTechnique +
         "</imager><optics><technique_common><perspective><yfov>1</yfov><znear>1</znear><zfar>2</zfar>"
         "</perspective></technique_common></optics></camera></library_cameras>",
         {"9 imager sibling: optics", "10 optics sibling: imager"}},
        {"<library_cameras><camera id=\"c\"/></library_cameras>", {"8 camera child: optics"}},
    }, inDocument);
    // A second projection is reported against the first. In the row without xmag or ymag the model
    // never leaves its start, so <znear> and <zfar> are each reported and <orthographic> again at
    // its end. With <xmag>, <ymag> and <aspect_ratio> in that order the row passes. A lone
    // <technique> is reported both at its start and at the end of the optics, since
    // <technique_common> has to come first.
    expectReports({
        {"<technique_common><orthographic><xmag>1</xmag><znear>1</znear><zfar>2</zfar></orthographic>"
         "<perspective><yfov>1</yfov><znear>1</znear><zfar>2</zfar></perspective></technique_common>",
         {"11 perspective sibling: orthographic"}},
        {"<technique_common><orthographic><xmag>1</xmag></orthographic></technique_common>",
         {"14 orthographic"}},
        {"<technique_common><orthographic><xmag>1</xmag><ymag>1</ymag><aspect_ratio>1</aspect_ratio>"
         "<znear>1</znear><zfar>2</zfar></orthographic></technique_common>",
         {}},
        {"<technique_common><orthographic><znear>1</znear><zfar>2</zfar></orthographic></technique_common>",
         {"13 znear", "13 zfar", "14 orthographic"}},
        {"<technique_common/>", {"12 technique_common"}},
        {kTechnique, {"9 technique sibling: technique_common", "8 optics child: technique_common"}},
    }, cameraOptics);
}

TEST(CoreModels, ControllersAndGeometry) {
    // Two inputs per element: rows below show that a single one in <vertex_weights> or <targets>
    // is reported. With these strings a skin or morph row is complete except for what it sets out
    // to test.
    const std::string joints = "<joints>" + kInput + kInput + "</joints>";
    // These use kOffsetInput; with both inputs present, <vcount> and <v> may be left out.
    const std::string weights = "<vertex_weights count=\"1\">" + kOffsetInput + kOffsetInput + "</vertex_weights>";
    const std::string targets = "<targets>" + kInput + kInput + "</targets>";
    // A skin needs three sources. With two, <joints> is reported at its start and the skin at its
    // end; with three there is no report. When the one input in <vertex_weights> is followed by
    // <vcount> and <v>, both are reported, and then the parent. The matrix takes 16 values: 15
    // give the too-short report twice and 17 the too-long one twice. A <morph> after a complete
    // skin is refused, since a controller holds one or the other.
    expectReports({
        {"<skin source=\"#g\">" + kSource + kSource + kSource + joints + weights + "</skin>", {}},
        {"<skin source=\"#g\">" + kSource + kSource + joints + weights + "</skin>",
         {"9 joints sibling: source", "8 skin child: source"}},
        {"<skin source=\"#g\">" + kSource + "<bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>" +
         kSource + kSource + joints + weights + "</skin>",
         {"10 bind_shape_matrix sibling: source"}},
        {"<skin source=\"#g\">" + kSource + kSource + kSource + joints + joints + weights + "</skin>", {"7 joints"}},
        {"<skin source=\"#g\">" + kSource + kSource + kSource + joints + "<vertex_weights count=\"1\">" +
         kOffsetInput + "<vcount>1</vcount><v>0 0</v></vertex_weights></skin>",
         {"9 vcount sibling: input", "9 v sibling: input", "8 vertex_weights child: input"}},
        {"<skin source=\"#g\"><bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0</bind_shape_matrix>" + kSource +
         kSource + kSource + joints + weights + "</skin>",
         {"20 bind_shape_matrix", "20 bind_shape_matrix"}},
        {"<skin source=\"#g\"><bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1</bind_shape_matrix>" +
         kSource + kSource + kSource + joints + weights + "</skin>",
         {"21 bind_shape_matrix", "21 bind_shape_matrix"}},
        {"<morph source=\"#g\">" + kSource + targets + "</morph>",
         {"9 targets sibling: source", "8 morph child: source"}},
        {"<morph source=\"#g\">" + kSource + kSource + "<targets>" + kInput + "</targets></morph>",
         {"8 targets child: input"}},
        {"<skin source=\"#g\">" + kSource + kSource + kSource + joints + weights + "</skin><morph source=\"#g\">" +
         kSource + kSource + targets + "</morph>",
         {"13 morph"}},
        {"", {"14 controller"}},
    }, controllers);
    // <convex_mesh/> passes empty, while an empty <mesh/> is reported at its end. An empty
    // <spline/> gives one report for each child it lacks, sources first, in the order of the
    // model.
    expectReports({
        {"<mesh>" + kSource + kVertices + "</mesh><spline>" + kSource + "<control_vertices>" + kInput +
         "</control_vertices></spline>",
         {"13 spline"}},
        {"<mesh>" + kVertices + "</mesh>", {"13 vertices", "14 mesh"}},
        {"<mesh/>", {"14 mesh"}},
        {"<convex_mesh/>", {}},
        {"<spline/>", {"8 spline child: source", "8 spline child: control_vertices"}},
    }, geometry);
    // The primitives differ in how many <p> they take: a second one in <lines> is reported, while
    // <linestrips> takes three without a report. In <polygons>, <p> and <ph> may alternate freely
    // once the inputs are done. An <extra> closes the list, so a <triangles> after it is refused.
    expectReports({
        {"", {}},
        {kExtra + "<triangles count=\"0\"/>", {"13 triangles"}},
        {"<polygons count=\"1\"><p>0</p>" + kOffsetInput + "</polygons>", {"13 input"}},
        {"<polygons count=\"1\">" + kOffsetInput + "<p>0</p><ph><p>0</p><h>1</h></ph><p>1</p>" + kExtra +
         "</polygons>",
         {}},
        {"<polygons count=\"1\"><ph><p>0</p></ph></polygons>", {"8 ph child: h"}},
        {"<polygons count=\"1\"><ph><h>0</h><p>0</p></ph></polygons>", {"9 h sibling: p", "10 p sibling: h"}},
        {"<lines count=\"1\"><p>0</p><p>1</p></lines>", {"7 p"}},
        {"<linestrips count=\"1\"><p>0</p><p>1</p><p>2</p></linestrips>", {}},
        {"<polylist count=\"1\"><p>0</p><vcount>1</vcount></polylist>", {"10 vcount sibling: p"}},
        {"<trifans count=\"1\">" + kExtra + kOffsetInput + "</trifans>", {"10 input sibling: extra"}},
    }, mesh);
}

TEST(EffectModels, CommonProfile) {
    // Placed in two different spots: before the profile's parameters, where it is in order, and
    // after <phong>, where it is refused.
    const std::string image = "<image id=\"i\"><init_from>a.png</init_from></image>";
    // Stands in for a colour in the shading rows. Given together with <color>, or given twice, it
    // is reported, and the two cases give different reports.
    const std::string texture = "<texture texture=\"s\" texcoord=\"UV\"/>";
    // The profile without a technique is reported at its end. In a parameter the semantic has to
    // come before the value, whether that is a <float> or a <sampler2D>; after it, the semantic is
    // refused. The empty parameter "m" is reported in the same run, so parsing goes on after a
    // report.
    expectReports({
        {"<effect id=\"e\"><profile_COMMON>" + image + "<newparam sid=\"n\"><float>1</float></newparam>"
         "</profile_COMMON></effect>",
         {"14 profile_COMMON"}},
        {"<effect id=\"e\"><profile_COMMON><newparam sid=\"n\"><float>1</float><semantic>S</semantic></newparam>"
         "<newparam sid=\"m\"/><technique sid=\"t\"><constant/></technique>" + kExtra +
         "</profile_COMMON></effect>",
         {"13 semantic", "14 newparam"}},
        {"<effect id=\"e\"><profile_COMMON><newparam sid=\"n\"><semantic>S</semantic><sampler2D>"
         "<source>s</source></sampler2D></newparam><newparam sid=\"m\"><sampler2D><source>s</source></sampler2D>"
         "<semantic>S</semantic></newparam><technique sid=\"t\"><constant/></technique></profile_COMMON></effect>",
         {"13 semantic"}},
    }, effects);
    // The <phong> row shows that a repeated element is checked for order before it is checked for
    // number: both <specular> elements are reported against <shininess>, and then the second also
    // as one too many. A colour with three values gives two reports without text. In the
    // five-value colour a blank follows the last value, and there the first of the two reports
    // carries the list's text.
    expectReports({
        {"<constant/><lambert/>", {"13 lambert"}},
        {"<phong/>" + image, {"13 image"}},
        {"<constant><reflective>" + kColor + "</reflective><emission>" + kColor + "</emission></constant>",
         {"10 emission sibling: reflective"}},
        {"<phong><shininess><float>1</float></shininess><specular>" + kColor + "</specular><specular>" + kColor +
         "</specular></phong>",
         {"10 specular sibling: shininess", "10 specular sibling: shininess", "7 specular"}},
        {"<lambert><emission/></lambert>", {"12 emission"}},
        {"<lambert><diffuse>" + kColor + texture + "</diffuse></lambert>", {"11 texture sibling: color"}},
        {"<blinn><transparent>" + texture + texture + "</transparent></blinn>", {"7 texture"}},
        {"<lambert><reflectivity><float>1</float><param ref=\"r\"/></reflectivity></lambert>",
         {"11 param sibling: float"}},
        {"<lambert><index_of_refraction/></lambert>", {"12 index_of_refraction"}},
        {"<lambert><diffuse><texture texture=\"s\" texcoord=\"UV\">" + kExtra + kExtra +
         "</texture></diffuse></lambert>",
         {"7 extra"}},
        {"<lambert><diffuse><color>1 1 1</color></diffuse></lambert>", {"20 color", "20 color"}},
        {"<lambert><ambient><color>1 1 1 1 1 </color></ambient></lambert>",
         {"21 color 1 1 1 1 1 ", "21 color"}},
    }, commonTechnique);
}

TEST(EffectModels, EffectParametersAndSurface) {
    // This is the opening tag alone, so each row has to write </surface> itself.
    const std::string surface = "<surface type=\"2D\">";
    // When the profile is lacking, the report names the abstract particle fx_profile_abstract;
    // when a real profile comes too late, the report names that element, profile_COMMON. Several
    // profiles in a row pass, but one that follows an <extra> does not. In the library row the
    // first effect is reported as incomplete and the second as standing after <extra>.
    expectReports({
        {"<effect id=\"e\"/>", {"8 effect child: fx_profile_abstract"}},
        {"<effect id=\"e\">" + kCommonProfile + "<image id=\"i\"><init_from>a</init_from></image></effect>",
         {"10 image sibling: fx_profile_abstract"}},
        {"<effect id=\"e\">" + kCommonProfile + kCommonProfile + kExtra + "</effect>", {}},
        {"<effect id=\"e\">" + kCommonProfile + kExtra + kCommonProfile + "</effect>",
         {"10 profile_COMMON sibling: extra"}},
        // A profile of any of the four kinds fills the effect's profile particle.
        {"<effect id=\"e\"><profile_GLSL><technique sid=\"t\"><pass><shader stage=\"VERTEXPROGRAM\">"
         "<name>main</name></shader></pass></technique></profile_GLSL></effect>",
         {}},
        {"<effect id=\"e\"><profile_CG><technique sid=\"t\"><pass><shader stage=\"VERTEX\"><name>main</name>"
         "</shader></pass></technique></profile_CG></effect>",
         {}},
        {"<effect id=\"e\"/>" + kExtra + "<effect id=\"f\">" + kCommonProfile + "</effect>",
         {"8 effect child: fx_profile_abstract", "10 effect sibling: extra"}},
        {"", {"8 library_effects child: effect"}},
    }, effects);
    // An annotation or a parameter holds exactly one value: a second one is refused, and none at
    // all is reported at the end. A surface may be empty, and <init_from> may repeat but has to
    // come before <format>. <size> and <viewport_ratio> exclude each other. The list rows count
    // values against the type: <float3x4> passes with twelve, <float3> fails with two and <bool2>
    // with three.
    expectReports({
        {"<annotate name=\"a\"><float>1</float><int>1</int></annotate>", {"13 int"}},
        {"<annotate name=\"a\"/>", {"14 annotate"}},
        {"<annotate name=\"a\"><float2x2>1 0 0 1</float2x2></annotate>", {}},
        {"<newparam sid=\"n\"><modifier>CONST</modifier><semantic>S</semantic><float>1</float></newparam>",
         {"13 semantic"}},
        {"<newparam sid=\"n\"><annotate name=\"a\"><string>s</string></annotate><semantic>S</semantic></newparam>",
         {"14 newparam"}},
        {"<newparam sid=\"n\"><float3>1 2</float3></newparam>", {"20 float3", "20 float3"}},
        {"<newparam sid=\"n\"><float3x4>1 2 3 4 5 6 7 8 9 10 11 12</float3x4></newparam>", {}},
        {"<newparam sid=\"n\"><bool2>true false true</bool2></newparam>", {"21 bool2", "21 bool2"}},
        {"<newparam sid=\"n\">" + surface + "<init_from>a</init_from><init_from>b</init_from>"
         "<format>R8</format></surface></newparam>",
         {}},
        {"<newparam sid=\"n\">" + surface + "<format>R8</format><init_from>a</init_from></surface></newparam>",
         {"13 init_from"}},
        {"<newparam sid=\"n\">" + surface + "<size>1 1 1</size><viewport_ratio>1 1</viewport_ratio></surface>"
         "</newparam>",
         {"13 viewport_ratio"}},
        {"<newparam sid=\"n\">" + surface + "</surface></newparam>", {}},
        {"<newparam sid=\"n\">" + surface + "<size>1 1</size></surface></newparam>", {"20 size", "20 size"}},
    }, effectParams);
    // The CG surface: the common surface's model, then its generator.
    const auto cgSurface = [](const std::string& body) {
        // The profile needs a complete technique with a pass and a named shader; without it the
        // profile's own reports would mix with those of the surface.
        return effects("<effect id=\"e\"><profile_CG><newparam sid=\"n\"><surface type=\"2D\">" + body +
                       "</surface></newparam><technique sid=\"t\"><pass><shader stage=\"VERTEX\"><name>main</name>"
                       "</shader></pass></technique></profile_CG></effect>");
    };
    // It goes after the surface's other content, including <extra>; a <format> after it is
    // refused.
    const std::string generator = "<generator><code>c</code><name>g</name></generator>";
    // The same <format> passes before the generator and is refused after it, so the second row
    // shows that the generator closes the surface.
    expectReports({
        {"<format>R8</format>" + kExtra + generator, {}},
        {generator + "<format>R8</format>", {"13 format"}},
    }, cgSurface);
    // One of the six faces a cube needs when it is given face by face.
    const std::string face = "<face ref=\"f\"/>";
    // Holds five faces, one short of complete. Rows add one to reach six, which passes, or two to
    // reach seven, which is reported once.
    std::string five;
    for (int i = 0; i < 5; ++i) {
        five += face;
    }
    // The surface type stays CUBE for all the rows, also for those with <init_volume>,
    // <init_planar> and <format_hint>. <init_planar> with <all> passes here, so the type attribute
    // does not decide which init element is accepted.
    const auto cube = [](const std::string& body) {
        return effectParams("<newparam sid=\"n\"><surface type=\"CUBE\">" + body + "</surface></newparam>");
    };
    // Five faces are reported as too few when <init_cube> ends. After <all>, a single face gives
    // two reports: one because the branches exclude each other, and one because the face branch,
    // once begun, needs all six. <primary> is still incomplete with a single <order>. In
    // <format_hint>, a late <range> is reported at both <option> and <range>; when it never comes,
    // the second report is the parent's.
    expectReports({
        {"<init_cube>" + five + "</init_cube>", {"8 init_cube child: face"}},
        {"<init_cube>" + five + face + "</init_cube>", {}},
        {"<init_cube>" + five + face + face + "</init_cube>", {"7 face"}},
        {"<init_cube><all ref=\"a\"/>" + face + "</init_cube>", {"11 face sibling: all", "8 init_cube child: face"}},
        {"<init_cube/>", {"12 init_cube"}},
        {"<init_cube><primary ref=\"a\"/></init_cube>", {"8 primary child: order"}},
        {"<init_cube><primary ref=\"a\"><order>POSITIVE_X</order></primary></init_cube>",
         {"8 primary child: order"}},
        {"<init_volume/>", {"12 init_volume"}},
        {"<init_planar><all ref=\"a\"/></init_planar>", {}},
        {"<init_planar/>", {"12 init_planar"}},
        {"<format_hint><channels>RGB</channels><option>SRGB_GAMMA</option><range>UNORM</range></format_hint>",
         {"9 option sibling: range", "10 range sibling: option"}},
        {"<format_hint><channels>RGB</channels><option>SRGB_GAMMA</option></format_hint>",
         {"9 option sibling: range", "8 format_hint child: range"}},
        {"<format_hint><channels>RGB</channels><channels>RGB</channels><range>UNORM</range></format_hint>",
         {"7 channels"}},
    }, cube);
}

TEST(EffectModels, Samplers) {
    // Builds just a parameter, not a document, so that a row can join two of them before
    // effectParams() adds the rest.
    const auto sampler = [](const std::string& kind, const std::string& body) {
        return "<newparam sid=\"n\"><" + kind + ">" + body + "</" + kind + "></newparam>";
    };
    // The order of the states matters: <wrap_s> after <wrap_t> is reported, but <magfilter> after
    // <wrap_t> in the depth sampler is not. The last row joins two parameters: three <source>
    // elements in all, but the one report is for the second sampler's own pair, so the count
    // starts afresh in each sampler.
    expectReports({
        {sampler("sampler2D", "<source>s</source><wrap_t>WRAP</wrap_t><wrap_s>WRAP</wrap_s>"),
         {"10 wrap_s sibling: wrap_t"}},
        {sampler("sampler2D", "<minfilter>LINEAR</minfilter>"),
         {"9 minfilter sibling: source", "8 sampler2D child: source"}},
        {sampler("samplerCUBE", "<source>s</source>"), {}},
        {sampler("sampler3D", "<source>s</source><minfilter>LINEAR</minfilter><minfilter>LINEAR</minfilter>"),
         {"7 minfilter"}},
        {sampler("sampler1D", "<source>s</source>" + kExtra + "<minfilter>LINEAR</minfilter>"),
         {"10 minfilter sibling: extra"}},
        {sampler("samplerRECT", "<source>s</source><border_color>1 1 1</border_color>"), {"20 border_color", "20 border_color"}},
        {sampler("samplerDEPTH", "<source>s</source><wrap_t>WRAP</wrap_t><magfilter>NEAREST</magfilter>") +
             sampler("samplerDEPTH", "<source>s</source><source>t</source>"),
         {"7 source"}},
    }, effectParams);
    // The samplers of a CG parameter share the models; under a parent without a model
    // (the GLSL parameter) a sampler is not tested itself but checks its states.
    const auto gles = [](const std::string& body) {
        // The states sit in <sampler_state>, which needs no <source>, and an empty <pass/> is
        // enough to complete the technique.
        return "<effect id=\"e\"><profile_GLES><newparam sid=\"n\"><sampler_state>" + body +
               "</sampler_state></newparam><technique sid=\"t\"><pass/></technique></profile_GLES></effect>";
    };
    // In the GLSL row the sampler lacks its source, which is reported at <wrap_s> and again when
    // the sampler ends.
    expectReports({
        {gles("<mipmap_bias>1</mipmap_bias>"), {}},
        {gles("<mipmap_bias>1</mipmap_bias><minfilter>LINEAR</minfilter>"), {"10 minfilter sibling: mipmap_bias"}},
        {gles("<wrap_t>REPEAT</wrap_t><wrap_s>CLAMP</wrap_s>" + kExtra), {"10 wrap_s sibling: wrap_t"}},
        {"<effect id=\"e\"><profile_GLSL><newparam sid=\"n\"><sampler2D><wrap_s>WRAP</wrap_s></sampler2D>"
         "</newparam><technique sid=\"t\"><pass><shader stage=\"VERTEXPROGRAM\"><name>main</name></shader>"
         "</pass></technique></profile_GLSL></effect>",
         {"9 wrap_s sibling: source", "8 sampler2D child: source"}},
    }, effects);
    // The depth sampler passes with source, wrap and filter in order. The second row expects the
    // same two reports as the GLSL row above, so both profiles are held to the same sampler model.
    expectReports({
        {"<effect id=\"e\"><profile_CG><newparam sid=\"n\"><samplerDEPTH><source>s</source><wrap_s>WRAP</wrap_s>"
         "<magfilter>LINEAR</magfilter></samplerDEPTH></newparam><technique sid=\"t\"><pass>"
         "<shader stage=\"VERTEX\"><name>main</name></shader></pass></technique></profile_CG></effect>",
         {}},
        {"<effect id=\"e\"><profile_CG><newparam sid=\"n\"><sampler2D><wrap_s>WRAP</wrap_s></sampler2D></newparam>"
         "<technique sid=\"t\"><pass><shader stage=\"VERTEX\"><name>main</name></shader></pass></technique>"
         "</profile_CG></effect>",
         {"9 wrap_s sibling: source", "8 sampler2D child: source"}},
    }, effects);
}

TEST(SceneModels, LightsMaterialsNodesScenes) {
    // Three values, as lights take them; with just two, the <directional> row expects the
    // too-short report twice.
    const std::string color = "<color>1 1 1</color>";
    // Two different light kinds give one report and the same kind twice gives another. In the long
    // <spot> row no colour ever comes, so each of the four children is reported for that. Each
    // <constant_attenuation> is also reported against the two elements it should have preceded,
    // and the second adds a report for being one too many. With the spot's own report at the end
    // that makes ten.
    expectReports({
        {"<point>" + color + "</point><spot>" + color + "</spot>", {"11 spot sibling: point"}},
        {"<ambient>" + color + "</ambient><ambient>" + color + "</ambient>", {"7 ambient"}},
        {"", {"12 technique_common"}},
        {"<spot><falloff_angle>1</falloff_angle></spot>",
         {"9 falloff_angle sibling: color", "8 spot child: color"}},
        {"<point>" + color + "<linear_attenuation>1</linear_attenuation><constant_attenuation>1"
         "</constant_attenuation></point>",
         {"10 constant_attenuation sibling: linear_attenuation"}},
        {"<spot><quadratic_attenuation>1</quadratic_attenuation><falloff_angle>1</falloff_angle>"
         "<constant_attenuation>1</constant_attenuation><constant_attenuation>1</constant_attenuation></spot>",
         {"9 quadratic_attenuation sibling: color", "9 falloff_angle sibling: color",
          "9 constant_attenuation sibling: color",
          "10 constant_attenuation sibling: quadratic_attenuation", "10 constant_attenuation sibling: falloff_angle",
          "9 constant_attenuation sibling: color", "10 constant_attenuation sibling: quadratic_attenuation",
          "10 constant_attenuation sibling: falloff_angle", "7 constant_attenuation", "8 spot child: color"}},
        {"<directional><color>1 1</color></directional>", {"20 color", "20 color"}},
    }, lights);
    // Shared by the material rows and the later <render> rows; both take one at most.
    const std::string effect = "<instance_effect url=\"#e\"/>";
    // An <extra> before the effect is reported twice, once at each of the two elements. A
    // <setparam> without a value is reported at its end, and one with two values at the second, as
    // with <newparam>. A sampler and a <float4x4> with 16 values both pass as the single value.
    expectReports({
        {"<material id=\"m\">" + effect + effect + "</material>", {"7 instance_effect"}},
        {"<material id=\"m\">" + kExtra + effect + "</material>", {"9 extra sibling: instance_effect", "10 instance_effect sibling: extra"}},
        {"<material id=\"m\"/>", {"8 material child: instance_effect"}},
        {"<material id=\"m\"><instance_effect url=\"#e\"><technique_hint ref=\"t\"/><setparam ref=\"a\"/>"
         "</instance_effect></material>",
         {"14 setparam"}},
        {"<material id=\"m\"><instance_effect url=\"#e\"><setparam ref=\"a\"><float3>1 2 3</float3><int>1</int>"
         "</setparam><setparam ref=\"b\"><sampler2D><source>s</source></sampler2D></setparam>"
         "<setparam ref=\"c\"><float4x4>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</float4x4></setparam>"
         "</instance_effect></material>",
         {"13 int"}},
    }, materials);
    // A node's content has a fixed order: asset, transforms, instances, child nodes, extras. Thus
    // <translate> after an instance and <asset> after <rotate> are refused, and a light instance
    // is refused once <instance_node> has come. In the list row the two translations are wrong in
    // opposite ways, two values and four, so the too-short pair comes before the too-long pair;
    // the skew, matrix and lookat beside them have the right lengths and give none.
    expectReports({
        {"<node>" + kGeometryInstance + "<translate>1 2 3</translate></node>", {"13 translate"}},
        {"<node><asset><created/><modified/></asset><instance_node url=\"#n\"/></node>"
         "<node><asset><created/><modified/></asset><node/>" + kExtra + "</node>",
         {}},
        {"<node><rotate>0 0 1 0</rotate><asset><created/><modified/></asset></node>", {"13 asset"}},
        {"<node>" + kGeometryInstance + "<instance_light url=\"#l\"/><instance_node url=\"#n\"/>"
         "<instance_light url=\"#l\"/></node>",
         {"13 instance_light"}},
        {"<node><translate>1 2</translate><translate>1 2 3 4</translate><skew>1 2 3 4 5 6 7</skew>"
         "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix><lookat>1 2 3 4 5 6 7 8 9</lookat></node>",
         {"20 translate", "20 translate", "21 translate", "21 translate"}},
        {"<node><instance_controller url=\"#k\"><bind_material><technique_common>"
         "<instance_material symbol=\"s\" target=\"#m\"/></technique_common></bind_material><bind_material>"
         "<technique_common><instance_material symbol=\"s\" target=\"#m\"/></technique_common></bind_material>"
         "</instance_controller></node>",
         {"7 bind_material"}},
        {"<node><instance_geometry url=\"#g\"><bind_material><technique_common/><param sid=\"p\" "
         "semantic=\"S\" type=\"float\"/></bind_material></instance_geometry></node>",
         {"8 technique_common child: instance_material", "10 param sibling: technique_common"}},
        {kExtra, {"9 extra sibling: node", "8 library_nodes child: node"}},
    }, nodes);
    // The body is the scene's content, so a row has to supply the <node> that a visual scene needs
    // first.
    const auto visualScene = [](const std::string& body) {
        return document("<library_visual_scenes><visual_scene id=\"v\">" + body +
                        "</visual_scene></library_visual_scenes>");
    };
    // The attribute is enough; a <render> without children passes. Without any <render>,
    // <evaluate_scene> is reported at its end.
    const std::string render = "<render camera_node=\"#c\"/>";
    // The first row has both elements but in the wrong order, and each of them is reported.
    // <layer> has to come before <instance_effect>, so putting it after gives an order report.
    expectReports({
        {"<evaluate_scene>" + render + "</evaluate_scene><node/>",
         {"9 evaluate_scene sibling: node", "10 node sibling: evaluate_scene"}},
        {"<node/><evaluate_scene/>", {"8 evaluate_scene child: render"}},
        {"<node/><evaluate_scene><render camera_node=\"#c\">" + effect + effect + "</render></evaluate_scene>",
         {"7 instance_effect"}},
        {"<node/><evaluate_scene><render camera_node=\"#c\">" + effect +
         "<layer>L</layer></render></evaluate_scene>",
         {"10 layer sibling: instance_effect"}},
    }, visualScene);
    // The physics instance has to come before the visual one, and <scene> closes the document, so
    // a library after it is refused. An image has one origin: <data> after <init_from> is refused.
    expectReports({
        {"<scene><instance_visual_scene url=\"#v\"/><instance_physics_scene url=\"#p\"/></scene>",
         {"10 instance_physics_scene sibling: instance_visual_scene"}},
        {"<scene><instance_visual_scene url=\"#v\"/><instance_visual_scene url=\"#v\"/></scene>",
         {"7 instance_visual_scene"}},
        {"<scene/><library_images><image id=\"i\"><init_from>a</init_from></image></library_images>",
         {"13 library_images"}},
        {"<library_images/>", {"8 library_images child: image"}},
        {"<library_images><image id=\"i\"><init_from>a</init_from><data>00</data></image></library_images>",
         {"13 data"}},
    }, inDocument);
    // The images themselves are complete; the two reports come from the root, which has no <asset>
    // in this wrapper. The pair matches that of the geometry library in the first core test.
    expectReports({
        {"<library_images><image id=\"i\"><init_from>a</init_from></image></library_images>",
         {"13 library_images", "14 COLLADA"}},
    }, rootOnly);
}

TEST(PhysicsModels, RigidBodiesShapesConstraintsScenes) {
    // Mass alone is reported at the end of <technique_common>, because no shape follows. The body
    // refers to a physics material or holds one, not both. Once <mass_frame> is there it may not
    // be empty, but rotations and translations mix freely in it, and several shapes may follow.
    expectReports({
        {"<mass>1</mass>", {"14 technique_common"}},
        {"<mass>1</mass><dynamic>true</dynamic><shape>" + kBox + "</shape>", {"13 dynamic"}},
        {"<instance_physics_material url=\"#m\"/><physics_material id=\"p\"><technique_common/></physics_material>"
         "<shape>" + kBox + "</shape>",
         {"13 physics_material"}},
        {"<mass_frame/><shape>" + kBox + "</shape>", {"12 mass_frame"}},
        {"<mass_frame><rotate>0 0 1 0</rotate><translate>1 2 3</translate><rotate>0 0 1 0</rotate></mass_frame>"
         "<shape>" + kBox + "</shape><shape>" + kBox + "</shape>",
         {}},
        {"<inertia>1 1</inertia><shape>" + kBox + "</shape>", {"20 inertia", "20 inertia"}},
    }, rigidBody);
    // The properties come first, then one geometry, then transforms, so a <translate> before the
    // box is refused. In <tapered_cylinder> the absent height is reported at <radius1> but not at
    // <radius2>. Each of the two heights that follow is then reported against all three elements
    // before it, and the second also as one too many, which makes eight reports.
    expectReports({
        {kExtra, {"13 extra", "14 shape"}},
        {kBox + "<sphere><radius>1</radius></sphere>", {"13 sphere"}},
        {"<translate>1 2 3</translate>" + kBox, {"13 translate"}},
        {"<mass>1</mass><hollow>true</hollow>" + kBox, {"13 hollow"}},
        {"<hollow>false</hollow><mass>1</mass><density>1</density>" + kGeometryInstance +
         "<rotate>0 0 1 0</rotate><translate>1 2 3</translate>" + kExtra,
         {}},
        {"<capsule><radius>1 1</radius><height>1</height></capsule>",
         {"9 radius sibling: height", "10 height sibling: radius"}},
        {"<tapered_cylinder><radius1>1 1</radius1><radius2>1 1</radius2>" + kExtra +
         "<height>1</height><height>1</height></tapered_cylinder>",
         {"9 radius1 sibling: height", "10 height sibling: radius1", "10 height sibling: radius2",
          "10 height sibling: extra", "10 height sibling: radius1", "10 height sibling: radius2",
          "10 height sibling: extra", "7 height"}},
        {"<plane><equation>0 0 1</equation></plane>", {"20 equation", "20 equation"}},
        {"<box><half_extents>1 1 1 1</half_extents></box>", {"21 half_extents", "21 half_extents"}},
        {"<cylinder/>", {"8 cylinder child: height", "8 cylinder child: radius"}},
    }, shape);
    // It may stay empty in a constraint, so rows about the attachments need nothing more.
    const std::string commonConstraint = "<technique_common/>";
    // A constraint takes the reference attachment, the attachment and the common technique, in
    // that order. Inside an attachment, translations, extras and rotations may alternate. The last
    // row shows that a refused element is still parsed: the second <swing_cone_and_twist> is
    // reported as one too many, and then the two-value <min> inside it is reported as well.
    expectReports({
        {"<rigid_constraint sid=\"c\">" + kAttachment + commonConstraint + "</rigid_constraint>",
         {"9 attachment sibling: ref_attachment", "8 rigid_constraint child: ref_attachment"}},
        {"<rigid_constraint sid=\"c\">" + kRefAttachment + commonConstraint + "</rigid_constraint>",
         {"9 technique_common sibling: attachment", "8 rigid_constraint child: attachment"}},
        {"<rigid_constraint sid=\"c\"><ref_attachment rigid_body=\"#b\"><translate>1 2 3</translate>" + kExtra +
         "<rotate>0 0 1 0</rotate></ref_attachment>" + kAttachment + commonConstraint + "</rigid_constraint>",
         {}},
        {"<rigid_constraint sid=\"c\">" + kRefAttachment + kAttachment +
         "<technique_common><spring><linear/><angular/></spring></technique_common></rigid_constraint>",
         {"10 angular sibling: linear"}},
        {"<rigid_constraint sid=\"c\">" + kRefAttachment + kAttachment +
         "<technique_common><limits><swing_cone_and_twist/><swing_cone_and_twist><min>1 1</min>"
         "</swing_cone_and_twist></limits></technique_common></rigid_constraint>",
         {"7 swing_cone_and_twist", "20 min", "20 min"}},
    }, physicsModel);
    // The body has to end with the <technique_common> that a physics scene needs; it may be empty.
    const auto physicsScene = [](const std::string& body) {
        return document("<library_physics_scenes><physics_scene id=\"s\">" + body +
                        "</physics_scene></library_physics_scenes>");
    };
    // Force fields come before models in the scene, and before rigid bodies inside a model
    // instance. For an instanced body <angular_velocity> has to precede <velocity>. In the last
    // row the empty technique and the two shapes pass, so just the two-value <gravity> is
    // reported.
    expectReports({
        {"<instance_physics_model url=\"#m\"/><instance_force_field url=\"#f\"/><technique_common/>",
         {"10 instance_force_field sibling: instance_physics_model"}},
        {"<instance_physics_model url=\"#m\"/>", {"8 physics_scene child: technique_common"}},
        {"<instance_physics_model url=\"#m\"><instance_rigid_body body=\"b\" target=\"#n\"><technique_common>"
         "<velocity>1 2 3</velocity><angular_velocity>1 2 3</angular_velocity></technique_common>"
         "</instance_rigid_body><instance_force_field url=\"#f\"/></instance_physics_model><technique_common/>",
         {"13 angular_velocity", "10 instance_force_field sibling: instance_rigid_body"}},
        {"<instance_physics_model url=\"#m\"><instance_rigid_body body=\"b\" target=\"#n\"><technique_common/>"
         "</instance_rigid_body><instance_rigid_body body=\"b\" target=\"#n\"><technique_common><shape>" + kBox +
         "</shape><shape>" + kBox + "</shape></technique_common></instance_rigid_body></instance_physics_model>"
         "<technique_common><gravity>0 0</gravity></technique_common>",
         {"20 gravity", "20 gravity"}},
    }, physicsScene);
    // An <asset> does not make a force field complete; it needs a <technique>. In the material,
    // <dynamic_friction> has to come before <restitution>.
    expectReports({
        {"<library_force_fields><force_field><asset><created/><modified/></asset></force_field>"
         "</library_force_fields>",
         {"8 force_field child: technique"}},
        {"<library_physics_materials/>", {"8 library_physics_materials child: physics_material"}},
        {"<library_physics_materials><physics_material id=\"p\"><technique_common><restitution>1</restitution>"
         "<dynamic_friction>1</dynamic_friction></technique_common></physics_material></library_physics_materials>",
         {"10 dynamic_friction sibling: restitution"}},
    }, inDocument);
}

// A stop at the first report leaves the parent's count as it was and pushes nothing.
TEST(CoreModels, StopAtAReportKeepsTheParentsRecord) {
    // The skin has one source of three, so <joints/> is refused as soon as it starts.
    ParseRun run;
    // Has to be set before runParse(), which does the whole parse in one call. Left unset, the end
    // of the skin would add a second report for the absent sources, as in the rows above.
    run.errors.stopAtFirst = true;
    runParse(run, controllers("<skin source=\"#g\">" + kSource + "<joints/></skin>"), false);
    EXPECT_EQ(run.errors.briefs, (Reports{"9 joints sibling: source"}));
    // The list ends at "source": the refused <joints> never begins. The asset and its two children
    // come first because document() supplies them.
    const Reports begun{"COLLADA", "asset", "created", "modified", "library_controllers", "controller", "skin",
                        "source"};
    // Comparing the whole list, not just its last name, also proves that nothing was begun after
    // the stop.
    EXPECT_EQ(run.begunNames(), begun);
}

// A stop answered to a length report ends the parse at that list: reported once, nothing after.
TEST(CoreModels, StopAtAListLengthReport) {
    // In the first text the last value is ended by the closing tag, in the second by a blank. Both
    // have to give the same single report and the same events.
    for (const char* values : {"1 2", "1 2 "}) {
        SCOPED_TRACE(values);
        ParseRun run;
        run.errors.stopAtFirst = true;
        // The std::string is needed, as two char pointers cannot be added. The <scale> has the
        // right number of values and is there to be left unread: it would show in the begun names
        // if the parse went on.
        runParse(run, nodes(std::string("<node><translate>") + values + "</translate><scale>1 1 1</scale></node>"),
                 false);
        // One report, where the same two-value list in the node rows gives two, because the parse
        // does not go on to the second.
        EXPECT_EQ(run.errors.briefs, (Reports{"20 translate"}));
        const Reports begun{"COLLADA", "asset", "created", "modified", "library_nodes", "node", "translate"};
        // "scale" is absent, so the stop holds for the following sibling and not just for the
        // list.
        EXPECT_EQ(run.begunNames(), begun);
        // The list's values were delivered; its end and nothing after it.
        ASSERT_FALSE(run.callbacks.events.empty());
        // The data event is the last one, so no end event for <translate> came after it. The
        // assertion above leaves the test when the list is empty, since back() on an empty vector
        // is undefined.
        EXPECT_EQ(run.callbacks.events.back().kind, 'd');
    }
}

// The checks are called directly, without a document, so a failure points at the pattern and not
// at the content model.
TEST(ValueChecks, Patterns) {
    using P = Collada14SchemaParser;
    // The checks are static members, so a plain function pointer holds them and they run without a
    // parser object.
    struct Row {
        ParseErrorType (*check)(const char*, uint64_t);
        const char* text;
        bool valid;
    };
    // A single newline at the very end passes, as in "a\n" and "#a\n", but one inside the text
    // fails, as in "#a\nb". A token may start with "-" or a digit, an NCName with neither, and a
    // Name may hold or start with a colon where an NCName may not. One literal is split before its
    // "a" because a hex escape takes in every hex digit that follows, and "a" is one.
    const Row rows[] = {
        {&P::checkSimpleType_NMTOKEN, "1.0", true},
        {&P::checkSimpleType_NMTOKEN, "a:b", true},
        {&P::checkSimpleType_NMTOKEN, "-", true},
        {&P::checkSimpleType_NMTOKEN, "a\n", true},
        {&P::checkSimpleType_NMTOKEN, "", false},
        {&P::checkSimpleType_NMTOKEN, "a b", false},
        {&P::checkSimpleType_NMTOKEN, "a/b", false},
        {&P::checkSimpleType_NCName, "_a1.b-c", true},
        {&P::checkSimpleType_NCName, "1a", false},
        {&P::checkSimpleType_NCName, "a:b", false},
        {&P::checkSimpleType_NCName, "-a", false},
        {&P::checkSimpleType_NCName, "", false},
        // Names of every script, as the schema's name classes take them; bytes that are no UTF-8 fail.
        {&P::checkSimpleType_NCName, "\xC3\xA9t\xC3\xA9", true},
        {&P::checkSimpleType_NCName, "W\xC3\xBCrfel", true},
        {&P::checkSimpleType_NCName, "\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A", true},
        {&P::checkSimpleType_NCName, "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", true},
        {&P::checkSimpleType_NCName, "\xD9\xA3" "a", false},
        {&P::checkSimpleType_NCName, "a\xC3\x97", false},
        {&P::checkSimpleType_NCName, "Caf\xE9", false},
        {&P::checkSimpleType_NCName, "a\xED\xA0\x80", false},
        {&P::checkSimpleType_NMTOKEN, "\xD9\xA3\xC3\xA9", true},
        {&P::checkSimpleType_Name, "\xC3\xA9:x", true},
        {&P::checkSimpleType_gles_rendertarget_common, "\xC3\xA9", true},
        {&P::checkSimpleType_gles_rendertarget_common, "t1", true},
        {&P::checkSimpleType_gles_rendertarget_common, "1t", false},
        {&P::checkSimpleType_Name, "a:b", true},
        {&P::checkSimpleType_Name, ":a", true},
        {&P::checkSimpleType_Name, "1a", false},
        {&P::checkSimpleType_uriFragment, "#", true},
        {&P::checkSimpleType_uriFragment, "#a b", true},
        {&P::checkSimpleType_uriFragment, "#a\n", true},
        {&P::checkSimpleType_uriFragment, "#a\nb", false},
        {&P::checkSimpleType_uriFragment, "a", false},
        {&P::checkSimpleType_uriFragment, "", false},
        {&P::checkSimpleType_uriFragment, "x#a", false},
    };
    for (const Row& r : rows) {
        // Adds the row's text to any failure message, since the line number is the same for all
        // the rows.
        SCOPED_TRACE(r.text);
        const std::string text = r.text;
        // Any text that does not match, the empty one included, has to give the pattern error and
        // no other code.
        EXPECT_EQ(r.check(text.data(), text.size()), r.valid ? SIMPLE_TYPE_VALIDATION_OK : ERROR_VALIDATION_PATTERN);
    }
    // The length bounds the match: the text need not end after the value.
    EXPECT_EQ(P::checkSimpleType_NCName("ab cd", 2), SIMPLE_TYPE_VALIDATION_OK);
    // A null pointer with length 0 counts as empty text, which an NCName does not allow, and it
    // must not be read.
    EXPECT_EQ(P::checkSimpleType_NCName(nullptr, 0), ERROR_VALIDATION_PATTERN);
    // A list item carries its own length, here 3 for "x:y", and the item check takes a pointer to
    // the whole item instead of text and length.
    const ParserString item{"x:y", 3};
    EXPECT_EQ(P::checkListItem_Name(&item), SIMPLE_TYPE_VALIDATION_OK);
    // Starts with a digit, which a Name may not, so the item check has to fail in the same way as
    // the plain check on "1a".
    const ParserString bad{"9y", 2};
    EXPECT_EQ(P::checkListItem_Name(&bad), ERROR_VALIDATION_PATTERN);
}

TEST(ValueChecks, RangesAndLengths) {
    using P = Collada14SchemaParser;
    // Gives std::nextafter a direction: towards +inf from 2 and towards -inf from -2, which yields
    // the first float outside each bound.
    const float inf = std::numeric_limits<float>::infinity();
    struct FixedRow {
        float value;
        ParseErrorType result;
    };
    // Both bounds, 2 and -2, belong to the range, and the next float beyond either one fails. NaN
    // is expected to pass, in line with its comparing false against both bounds, while the
    // infinities fail on their own side.
    const FixedRow fixed[] = {
        {2.0f, SIMPLE_TYPE_VALIDATION_OK},
        {-2.0f, SIMPLE_TYPE_VALIDATION_OK},
        {0.0f, SIMPLE_TYPE_VALIDATION_OK},
        {-0.0f, SIMPLE_TYPE_VALIDATION_OK},
        {std::nextafter(2.0f, inf), ERROR_VALIDATION_MAX_INCLUSIVE},
        {std::nextafter(-2.0f, -inf), ERROR_VALIDATION_MIN_INCLUSIVE},
        {2.5f, ERROR_VALIDATION_MAX_INCLUSIVE},
        {-2.5f, ERROR_VALIDATION_MIN_INCLUSIVE},
        {std::numeric_limits<float>::quiet_NaN(), SIMPLE_TYPE_VALIDATION_OK},
        {inf, ERROR_VALIDATION_MAX_INCLUSIVE},
        {-inf, ERROR_VALIDATION_MIN_INCLUSIVE},
    };
    for (const FixedRow& r : fixed) {
        // Streams the value into the failure message to show which row went wrong.
        EXPECT_EQ(P::checkSimpleType_fixed(r.value), r.result) << r.value;
    }
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int;
    // the literal would have a wider type and the list could no longer be deduced as one of int.
    for (int32_t v : {0, 2147483647, -2147483647 - 1}) {
        EXPECT_EQ(P::checkSimpleType_int(v), SIMPLE_TYPE_VALIDATION_OK);
    }
    // An empty reference passes, unlike an empty NCName or NMTOKEN, whose checks give the pattern
    // error.
    EXPECT_EQ(P::checkSimpleType_IDREF(nullptr, 0), SIMPLE_TYPE_VALIDATION_OK);
    // The second argument is the number of items. The next line passes a null pointer with a count
    // of 5, so the check has to decide by the count and not read the items.
    EXPECT_EQ(P::checkListMinLength_1(nullptr, 0), ERROR_VALIDATION_MIN_LENGTH);
    EXPECT_EQ(P::checkListMinLength_1(nullptr, 5), SIMPLE_TYPE_VALIDATION_OK);
    // (running, final, N) over counts 0, N - 1, N, N + 1 and 2^63.
    struct LengthRow {
        // Judges a list that may still grow, so a low count is no error yet and just the upper
        // limit can fail.
        ListChunkValidator running;
        // Judges the finished list, whose count has to be exactly N. As a member name, "final" is
        // legal, since the word is special just in certain places.
        ListChunkValidator final;
        // The expected length, kept apart from the function names so that a pair wired to the
        // wrong number fails.
        uint64_t n;
    };
    // Each row has to pair the two checks of one length with that length. All the lengths are at
    // least 1, so n - 1 below cannot wrap around.
    const LengthRow lengths[] = {
        {&P::checkListLengthStream_1, &P::checkListLength_1, 1},
        {&P::checkListLengthStream_2, &P::checkListLength_2, 2},
        {&P::checkListLengthStream_3, &P::checkListLength_3, 3},
        {&P::checkListLengthStream_4, &P::checkListLength_4, 4},
        {&P::checkListLengthStream_6, &P::checkListLength_6, 6},
        {&P::checkListLengthStream_7, &P::checkListLength_7, 7},
        {&P::checkListLengthStream_8, &P::checkListLength_8, 8},
        {&P::checkListLengthStream_9, &P::checkListLength_9, 9},
        {&P::checkListLengthStream_12, &P::checkListLength_12, 12},
        {&P::checkListLengthStream_16, &P::checkListLength_16, 16},
    };
    for (const LengthRow& r : lengths) {
        SCOPED_TRACE(r.n);
        // The empty start of a list passes the running check, while the final check refuses the
        // same count further down.
        EXPECT_EQ(r.running(nullptr, 0), SIMPLE_TYPE_VALIDATION_OK);
        EXPECT_EQ(r.running(nullptr, r.n), SIMPLE_TYPE_VALIDATION_OK);
        // One item too many is caught while the list is still being read, without waiting for its
        // end.
        EXPECT_EQ(r.running(nullptr, r.n + 1), ERROR_VALIDATION_MAX_LENGTH);
        // The top bit alone: held as a signed 64-bit number this count would be negative and slip
        // under the limit. The 1 is a uint64_t because shifting an int by 63 is undefined.
        EXPECT_EQ(r.running(nullptr, uint64_t{1} << 63), ERROR_VALIDATION_MAX_LENGTH);
        EXPECT_EQ(r.final(nullptr, 0), ERROR_VALIDATION_MIN_LENGTH);
        // For N = 1 this repeats the zero case above; for N = 16 it tests 15, the longest list
        // that is still too short.
        EXPECT_EQ(r.final(nullptr, r.n - 1), ERROR_VALIDATION_MIN_LENGTH);
        EXPECT_EQ(r.final(nullptr, r.n), SIMPLE_TYPE_VALIDATION_OK);
        EXPECT_EQ(r.final(nullptr, r.n + 1), ERROR_VALIDATION_MAX_LENGTH);
        // The huge count has to be reported as too long, not as too short, so the final check also
        // has to treat it as unsigned.
        EXPECT_EQ(r.final(nullptr, uint64_t{1} << 63), ERROR_VALIDATION_MAX_LENGTH);
    }
}

}  // namespace
