// Content models of nodes, visual scenes, the scene, kinematics scenes, formula libraries,
// images, lights, materials and force fields through the real parser: each row is a fragment
// and the reports it must give.
#include "parser/collada15/tests/ModelCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace collada15test;

namespace {

// Pins down, row by row, which children the 1.5 parser reports as misplaced, repeated or missing.
// Each test gives expectReports a table and a wrapper, and the wrapper turns the row's fragment
// into a whole document, so the fragment is judged as the content of the innermost element the
// wrapper opens. An expected string is a number and an element, often with the child or sibling
// concerned, and an empty list means the fragment passes without a report. Strings stand in
// document order, so a report on a child precedes the one its parent gives on closing.
const std::string kTimes = "<asset><created>x</created><modified>y</modified></asset>";
// Opens the root with the COLLADA namespace as default and puts nothing ahead of the body, not
// even an asset. Rows about what may come before the asset need this, because the row alone then
// decides the first child.
std::string rootOnly(const std::string& body) {
    return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.5.0\">" + body + "</COLLADA>";
}
std::string nodes(const std::string& body) { return inLibrary("library_nodes", body); }
// Builds on nodes(), so the body becomes the content of a single node and the library around it
// already has the node it requires.
std::string node(const std::string& body) { return nodes("<node>" + body + "</node>"); }
// The visual_scene closes straight after the body, so a body without a node also draws the missing
// child report of visual_scene itself.
std::string visualScene(const std::string& body) {
    return inLibrary("library_visual_scenes", "<visual_scene id=\"v\">" + body + "</visual_scene>");
}
// Sixteen numbers in the form of an identity transform. It serves the row that mixes the transform
// elements, where only their place among the siblings matters.
const std::string kMatrix = "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>";
const std::string kRotate = "<rotate>0 0 1 0</rotate>";
const std::string kTranslate = "<translate>0 0 0</translate>";
// Complete in itself: it has the technique_common and the instance_material that the rows below
// show to be required. When it is repeated, the expected reports therefore concern the repetition
// or the order alone.
const std::string kBindMaterial =
    "<bind_material><technique_common><instance_material symbol=\"m\" target=\"#m\"/></technique_common>"
    "</bind_material>";
// The math element declares its own default namespace. Without that it would inherit the one
// declared on the root, and its children would no longer be MathML elements.
const std::string kFormula = "<formula id=\"f\"><target><float>1</float></target><technique_common>"
                             "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><cn>1</cn></math>"
                             "</technique_common></formula>";

// Works from the outside in: the place of the libraries under the root, the children of
// library_nodes, the content of a node, then visual_scene and its library.
TEST(Collada15SceneModels, NodesAndVisualScenes) {
    // The late asset is not what gets reported. The library is, because it stands where the asset
    // should have come first.
    expectReports({{"<library_nodes><node/></library_nodes>" + kTimes, {"13 library_nodes"}},
                   {"<library_visual_scenes><visual_scene><node/></visual_scene></library_visual_scenes>" + kTimes,
                    {"13 library_visual_scenes"}}},
                  rootOnly);
    // In a sibling report the first name is the element that came too late and the second is the
    // one it may not follow. For node, extra, node the second node is late, hence "10 node
    // sibling: extra".
    expectReports({{"", {"8 library_nodes child: node"}},
                   {"<node/>" + kExtra + "<node/>", {"10 node sibling: extra"}}},
                  nodes);
    // Transforms may mix and repeat freely, as the first row shows, but must end before the first
    // instance element; the instances then keep the order camera, controller, geometry, light,
    // node. A misplaced lookat is reported once and the instance_geometry after it passes, so one
    // error does not spread. A single element can earn two reports: the second bind_material after
    // an extra is both out of order and one too many, with the order report first.
    expectReports({{kTimes + kRotate + kTranslate + kMatrix + kRotate + "<scale>1 1 1</scale><skew>0 0 1 0 1 0 0</skew>"
                    "<lookat>0 0 1 0 0 0 0 1 0</lookat>" + kTranslate +
                        "<instance_camera url=\"#c\"/><instance_controller url=\"#k\"/><instance_geometry url=\"#g\"/>"
                        "<instance_light url=\"#l\"/><instance_node url=\"#n\"/><node/>" + kExtra, {}},
                   {"<instance_camera url=\"#c\"/><lookat>0 0 1 0 0 0 0 1 0</lookat><instance_geometry url=\"#g\"/>",
                    {"13 lookat"}},
                   {"<instance_node url=\"#n\"/><instance_light url=\"#l\"/>", {"13 instance_light"}},
                   {"<instance_geometry url=\"#g\">" + kBindMaterial + kBindMaterial + "</instance_geometry>",
                    {"7 bind_material"}},
                   {"<instance_geometry url=\"#g\">" + kBindMaterial + kExtra + kBindMaterial + "</instance_geometry>",
                    {"10 bind_material sibling: extra", "7 bind_material"}},
                   {"<instance_controller url=\"#k\">" + kBindMaterial + "<skeleton>#s</skeleton></instance_controller>",
                    {"10 skeleton sibling: bind_material"}},
                   {"<instance_geometry url=\"#g\"><bind_material/></instance_geometry>",
                    {"8 bind_material child: technique_common"}},
                   {"<instance_geometry url=\"#g\"><bind_material><technique_common/></bind_material>"
                    "</instance_geometry>", {"8 technique_common child: instance_material"}},
                   {"<instance_geometry url=\"#g\"><bind_material><technique_common/>" + kTechnique +
                        "<technique_common><instance_material symbol=\"m\" target=\"#m\"/></technique_common>"
                        "</bind_material></instance_geometry>",
                    {"8 technique_common child: instance_material", "10 technique_common sibling: technique",
                     "7 technique_common"}},
                   {"<instance_geometry url=\"#g\"><bind_material><technique_common><instance_material symbol=\"m\" "
                    "target=\"#m\"><bind_vertex_input semantic=\"s\" input_semantic=\"TEXCOORD\"/>"
                    "<bind semantic=\"s\" target=\"t\"/>" + kExtra + "<bind_vertex_input semantic=\"s\" "
                    "input_semantic=\"TEXCOORD\"/></instance_material></technique_common></bind_material>"
                    "</instance_geometry>",
                    {"10 bind sibling: bind_vertex_input", "10 bind_vertex_input sibling: extra"}}},
                  node);
    // Has no children. The first row below expects nothing about it, so a render with just its
    // camera_node is accepted.
    const std::string render = "<render camera_node=\"#c\"/>";
    // Compare the second and third rows. An evaluate_scene ahead of any node is reported at once
    // in both. If a node follows, that node is reported as late and the requirement is met; if
    // none follows, visual_scene reports the missing child when it closes. An extra node after
    // both evaluate_scene and extra gets one report for each sibling kind it should have preceded.
    expectReports({{"<node/><evaluate_scene>" + render + "</evaluate_scene>" + kExtra + "<node/>",
                    {"10 node sibling: evaluate_scene", "10 node sibling: extra"}},
                   {"<evaluate_scene/><node/>", {"9 evaluate_scene sibling: node", "10 node sibling: evaluate_scene"}},
                   {"<evaluate_scene/>", {"9 evaluate_scene sibling: node", "8 visual_scene child: node"}},
                   {"<node/><evaluate_scene><render camera_node=\"#c\"><instance_material url=\"#e\"/>"
                    "<layer>l</layer></render></evaluate_scene>", {"10 layer sibling: instance_material"}},
                   {"<node/><evaluate_scene><render camera_node=\"#c\"><instance_material url=\"#e\">"
                    "<bind semantic=\"s\" target=\"t\"/><technique_override ref=\"t\"/>" + kExtra +
                        "<bind semantic=\"s\" target=\"t\"/></instance_material><instance_material url=\"#e\"/>"
                        "</render></evaluate_scene>",
                    {"10 technique_override sibling: bind", "10 bind sibling: extra", "7 instance_material"}}},
                  visualScene);
    // Each visual_scene here holds a node, so the only fault left is the extra between the two.
    expectReports({{"", {"8 library_visual_scenes child: visual_scene"}},
                   {"<visual_scene><node/></visual_scene>" + kExtra + "<visual_scene><node/></visual_scene>",
                    {"10 visual_scene sibling: extra"}}},
                  [](const std::string& body) { return inLibrary("library_visual_scenes", body); });
}

TEST(Collada15SceneModels, SceneKinematicsScenesAndFormulas) {
    // Both the library and the scene are reported, so an element refused for want of the asset
    // does not count as progress: the parser still waits for the asset when the next one arrives.
    expectReports({{"<library_formulas>" + kFormula + "</library_formulas><scene/>" + kTimes,
                    {"13 library_formulas", "13 scene"}},
                   {"<library_kinematics_scenes><kinematics_scene/></library_kinematics_scenes>" + kTimes,
                    {"13 library_kinematics_scenes"}}},
                  rootOnly);
    // The scene comes after the libraries, before any extra and at most once; whatever breaks this
    // gets the same kind of report, naming the newcomer. Inside scene, physics instances come
    // first, then at most one visual scene, then kinematics instances. In the last row the physics
    // instance follows two later kinds, kinematics and extra, and so gets two reports.
    expectReports({{"<scene/>", {}},
                   {"<scene/><scene/>", {"13 scene"}},
                   {kExtra + "<scene/>", {"13 scene"}},
                   {"<scene/><library_formulas>" + kFormula + "</library_formulas>", {"13 library_formulas"}},
                   {"<library_kinematics_scenes/>", {"8 library_kinematics_scenes child: kinematics_scene"}},
                   {"<library_formulas/>", {"8 library_formulas child: formula"}},
                   {"<library_formulas>" + kFormula + kExtra + kFormula + "</library_formulas>",
                    {"10 formula sibling: extra"}},
                   {"<library_kinematics_scenes><kinematics_scene/><kinematics_scene/></library_kinematics_scenes>"
                    "<scene><instance_physics_scene url=\"#p\"/><instance_physics_scene url=\"#p\"/>"
                    "<instance_visual_scene url=\"#v\"/><instance_kinematics_scene url=\"#k\"/>"
                    "<instance_kinematics_scene url=\"#k\"/></scene>", {}},
                   {"<scene><instance_visual_scene url=\"#v\"/><instance_visual_scene url=\"#v\"/></scene>",
                    {"7 instance_visual_scene"}},
                   {"<scene><instance_visual_scene url=\"#v\"/><instance_physics_scene url=\"#p\"/></scene>",
                    {"10 instance_physics_scene sibling: instance_visual_scene"}},
                   {"<scene><instance_kinematics_scene url=\"#k\"/>" + kExtra +
                        "<instance_physics_scene url=\"#p\"/></scene>",
                    {"10 instance_physics_scene sibling: instance_kinematics_scene",
                     "10 instance_physics_scene sibling: extra"}}},
                  document);
    const std::string value = "<value><float>1</float></value>";
    const std::string axis = "<axis><param ref=\"p\"/></axis>";
    // An axis must precede the value. A value alone is reported when it appears and again when
    // bind_joint_axis closes without an axis; if the axis does come, only late, the closing report
    // is replaced by one on the axis. Empty bind_kinematics_model, axis and value elements are
    // each reported by their own name, and the last row shows that either SIDREF or param fills a
    // bind_kinematics_model.
    expectReports({{"<bind_joint_axis target=\"t\">" + value + "</bind_joint_axis>",
                    {"9 value sibling: axis", "8 bind_joint_axis child: axis"}},
                   {"<bind_joint_axis target=\"t\">" + value + axis + "</bind_joint_axis>",
                    {"9 value sibling: axis", "10 axis sibling: value"}},
                   {"<bind_kinematics_model node=\"n\"/><bind_joint_axis target=\"t\"><axis/><value/>"
                    "</bind_joint_axis>", {"12 bind_kinematics_model", "12 axis", "12 value"}},
                   {"<bind_kinematics_model node=\"n\"><SIDREF>a/b</SIDREF></bind_kinematics_model>"
                    "<bind_kinematics_model node=\"n\"><param ref=\"p\"/></bind_kinematics_model>"
                    "<bind_joint_axis target=\"t\">" + axis + value + "</bind_joint_axis>"
                    "<bind_joint_axis target=\"t\">" + axis + value + "</bind_joint_axis>", {}}},
                  [](const std::string& body) {
                      // The library ahead of the scene draws no reports of its own, as the table
                      // above shows for empty kinematics_scene elements, so what is reported comes
                      // from the body.
                      return document("<library_kinematics_scenes><kinematics_scene/></library_kinematics_scenes>"
                                      "<scene><instance_kinematics_scene url=\"#k\">" + body +
                                      "</instance_kinematics_scene></scene>");
                  });
}

TEST(Collada15SceneModels, Images) {
    const std::string size2 = "<size_exact width=\"1\" height=\"1\"/>";
    const std::string mips = "<mips levels=\"1\" auto_generate=\"true\"/>";
    const std::string size3 = "<size width=\"1\" height=\"1\" depth=\"1\"/>";
    const std::string ref = "<init_from><ref>a.png</ref></init_from>";
    // The init_from of create_2d and create_3d requires its mip (and depth) index.
    const std::string ref2 = "<init_from mip_index=\"0\"><ref>a.png</ref></init_from>";
    const std::string ref3 = "<init_from depth=\"0\" mip_index=\"0\"><ref>a.png</ref></init_from>";
    const std::string hex = "<hex format=\"RGBA\">00</hex>";
    // Holds the hint without an exact, which is enough for a format; the create_cube rows below
    // show that the reverse is not.
    const std::string format = "<format><hint channels=\"RGB\" range=\"UNORM\"/></format>";
    const std::string exact = "<exact>R8G8B8A8</exact>";
    // An image may be empty, and takes at most one of init_from and the create elements, after
    // asset and renderable. In create_2d a refused child leaves the position unchanged: after
    // size_exact and a refused size_ratio, mips is still accepted and the element ends complete,
    // so there is one report. With mips alone, the child is refused and create_2d is also reported
    // as incomplete. The create_3d and create_cube rows report through sibling and child names
    // instead, so an empty create_cube gives one report for size and another for mips.
    expectReports({{kTimes + "<renderable share=\"true\"/><create_cube><size width=\"1\"/>" + mips + "</create_cube>" +
                        kExtra + kExtra, {}},
                   {"", {}},
                   {ref + "<create_2d>" + size2 + mips + "</create_2d>", {"13 create_2d"}},
                   {ref + "<renderable share=\"true\"/>", {"13 renderable"}},
                   {kTimes + "<renderable share=\"true\"/>" + ref, {}},
                   {"<init_from/>", {"12 init_from"}},
                   {"<init_from>" + hex + hex + "</init_from>", {"7 hex"}},
                   {"<init_from><ref>a.png</ref>" + hex + "</init_from>", {"11 hex sibling: ref"}},
                   {"<create_2d>" + size2 + mips + ref2 + ref2 + "</create_2d>", {}},
                   {"<create_2d><size_ratio width=\"1\" height=\"1\"/></create_2d>", {"14 create_2d"}},
                   {"<create_2d>" + mips + "</create_2d>", {"13 mips", "14 create_2d"}},
                   {"<create_2d>" + size2 + "<size_ratio width=\"1\" height=\"1\"/>" + mips + "</create_2d>",
                    {"13 size_ratio"}},
                   {"<create_2d>" + size2 + mips + "<unnormalized/></create_2d>", {"13 unnormalized"}},
                   {"<create_2d>" + size2 + mips + format + "<array length=\"1\"/></create_2d>", {"13 array"}},
                   {"<create_2d>" + size2 + format + mips + "</create_2d>", {"13 format"}},
                   {"<create_2d>" + size2 + "<unnormalized/><array length=\"2\"/>" + format + ref2 + "</create_2d>", {}},
                   {"<create_3d>" + mips + size3 + "</create_3d>", {"9 mips sibling: size", "10 size sibling: mips"}},
                   {"<create_3d>" + size3 + ref3 + "</create_3d>", {"9 init_from sibling: mips", "8 create_3d child: mips"}},
                   {"<create_3d>" + size3 + mips + "<array length=\"1\"/><array length=\"1\"/></create_3d>",
                    {"7 array"}},
                   {"<create_cube><size width=\"1\"/></create_cube>", {"8 create_cube child: mips"}},
                   {"<create_cube/>", {"8 create_cube child: size", "8 create_cube child: mips"}},
                   {"<create_cube><size width=\"1\"/>" + mips + "<format>" + exact +
                        "<hint channels=\"RGB\" range=\"UNORM\"/></format></create_cube>",
                    {"9 exact sibling: hint", "10 hint sibling: exact"}},
                   {"<create_cube><size width=\"1\"/>" + mips + "<format>" + exact + "</format></create_cube>",
                    {"9 exact sibling: hint", "8 format child: hint"}}},
                  [](const std::string& body) { return inLibrary("library_images", "<image id=\"i\">" + body + "</image>"); });
    // An asset alone does not fill the library; at least one image is required, though that image
    // may be empty.
    expectReports({{kTimes, {"8 library_images child: image"}},
                   {"<image/>" + kExtra + "<image/>", {"10 image sibling: extra"}}},
                  [](const std::string& body) { return inLibrary("library_images", body); });
}

TEST(Collada15SceneModels, LightsMaterialsAndForceFields) {
    const std::string color = "<color>1 1 1</color>";
    const std::string light = "<light><technique_common><ambient>" + color + "</ambient></technique_common></light>";
    // The light used here is complete, so the second row can fail only through the extra between
    // the two lights.
    expectReports({{kTimes, {"8 library_lights child: light"}},
                   {light + kExtra + light, {"10 light sibling: extra"}}},
                  [](const std::string& body) { return inLibrary("library_lights", body); });
    const std::string ambient = "<ambient>" + color + "</ambient>";
    // technique_common is required, comes first and holds exactly one kind of light: two kinds are
    // reported by the second, none by the parent. Within point and spot the color leads, and the
    // attenuations may be left out but not reordered or repeated. A point with only a
    // quadratic_attenuation therefore gives two reports, one at that child and one when point
    // closes without a color.
    expectReports({{"<technique_common>" + ambient + "</technique_common>" + kTechnique + kExtra, {}},
                   {kTechnique + "<technique_common>" + ambient + "</technique_common>",
                    {"9 technique sibling: technique_common", "10 technique_common sibling: technique"}},
                   {repeat("<technique_common>" + ambient + "</technique_common>", 2), {"7 technique_common"}},
                   {kTechnique, {"9 technique sibling: technique_common", "8 light child: technique_common"}},
                   {"<technique_common>" + ambient + "<point>" + color + "</point></technique_common>",
                    {"11 point sibling: ambient"}},
                   {"<technique_common/>", {"12 technique_common"}},
                   {"<technique_common><spot>" + color + "<falloff_exponent>1</falloff_exponent>"
                    "<falloff_angle>1</falloff_angle></spot></technique_common>",
                    {"10 falloff_angle sibling: falloff_exponent"}},
                   {"<technique_common><spot><constant_attenuation>1</constant_attenuation>" + color +
                        "</spot></technique_common>",
                    {"9 constant_attenuation sibling: color", "10 color sibling: constant_attenuation"}},
                   {"<technique_common><spot>" + color + "<constant_attenuation>1</constant_attenuation>"
                    "<linear_attenuation>1</linear_attenuation><quadratic_attenuation>1</quadratic_attenuation>"
                    "<falloff_angle>1</falloff_angle><falloff_exponent>1</falloff_exponent></spot>"
                    "</technique_common>", {}},
                   {"<technique_common><point>" + color + "<linear_attenuation>1</linear_attenuation>"
                    "<linear_attenuation>1</linear_attenuation></point></technique_common>",
                    {"7 linear_attenuation"}},
                   {"<technique_common><point><quadratic_attenuation>1</quadratic_attenuation></point>"
                    "</technique_common>", {"9 quadratic_attenuation sibling: color", "8 point child: color"}},
                   {"<technique_common><ambient>" + color + color + "</ambient></technique_common>", {"7 color"}},
                   {"<technique_common><directional/></technique_common>", {"8 directional child: color"}}},
                  [](const std::string& body) { return inLibrary("library_lights", "<light>" + body + "</light>"); });
    const std::string instance = "<instance_effect url=\"#e\"/>";
    // Carries its one value, so it may be repeated in a row without adding a report; an empty
    // setparam is reported, as a row below shows.
    const std::string setparam = "<setparam ref=\"p\"><float>1</float></setparam>";
    // A technique_hint must precede both setparam and extra, so one that follows both is reported
    // twice. A refused element is still checked inside: the sampler_states after float3 is
    // reported for its place, and its doubled wrap_s is reported as well. The children of
    // sampler_states have a fixed order too, which is why the second magfilter is both late after
    // mipfilter and repeated.
    expectReports({{kTimes, {"8 library_materials child: material"}},
                   {"<material>" + instance + instance + "</material>", {"7 instance_effect"}},
                   {"<material/>", {"8 material child: instance_effect"}},
                   {"<material><instance_effect url=\"#e\"><technique_hint ref=\"t\"/>" + setparam + setparam + kExtra +
                        "</instance_effect></material>", {}},
                   {"<material><instance_effect url=\"#e\">" + setparam + "<technique_hint ref=\"t\"/>"
                    "</instance_effect></material>", {"10 technique_hint sibling: setparam"}},
                   {"<material><instance_effect url=\"#e\">" + setparam + kExtra + "<technique_hint ref=\"t\"/>"
                    "</instance_effect></material>",
                    {"10 technique_hint sibling: setparam", "10 technique_hint sibling: extra"}},
                   {"<material><instance_effect url=\"#e\"><setparam ref=\"p\"/></instance_effect></material>",
                    {"14 setparam"}},
                   {"<material><instance_effect url=\"#e\"><setparam ref=\"p\"><sampler_image url=\"#i\">" + kExtra +
                        "</sampler_image></setparam></instance_effect></material>", {}},
                   {"<material><instance_effect url=\"#e\"><setparam ref=\"p\"><float3>1 2 3</float3>"
                    "<sampler_states><wrap_s>WRAP</wrap_s><wrap_s>WRAP</wrap_s></sampler_states></setparam>"
                    "</instance_effect></material>", {"13 sampler_states", "7 wrap_s"}},
                   {"<material><instance_effect url=\"#e\"><setparam ref=\"p\"><sampler_states><magfilter>LINEAR"
                    "</magfilter><mipfilter>LINEAR</mipfilter><magfilter>LINEAR</magfilter>" + kExtra +
                        "<border_color>0 0 0 0</border_color></sampler_states></setparam></instance_effect></material>",
                    {"10 magfilter sibling: mipfilter", "7 magfilter", "10 border_color sibling: extra"}}},
                  [](const std::string& body) { return inLibrary("library_materials", body); });
    // Unlike a light, a force_field needs no technique_common: a plain technique is the required
    // child, and it may be repeated.
    expectReports({{"", {"8 library_force_fields child: force_field"}},
                   {"<force_field/>", {"8 force_field child: technique"}},
                   {"<force_field>" + kTimes + kTechnique + kTechnique + kExtra + "</force_field>", {}}},
                  [](const std::string& body) { return inLibrary("library_force_fields", body); });
}

}  // namespace
