// Content models of physics materials, models, rigid bodies, shapes, constraints and physics
// scenes through the real parser: each row is a fragment and the reports it must give.
#include "parser/collada15/tests/ModelCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace collada15test;

namespace {

// Checks physics content models with tables whose rows pair an XML fragment with the reports it
// must give; an empty list marks a fragment that must pass. Small constants supply valid building
// blocks, and nested wrapper functions place a fragment at a chosen depth, from a library down to
// a shape or the technique of an instantiated body. The wrappers add the siblings their level
// requires, so a row's reports come from the fragment and not from its surroundings. A change to a
// shared constant or wrapper therefore affects many rows at once.
const std::string kTimes = "<asset><created>x</created><modified>y</modified></asset>";
const std::string kBox = "<box><half_extents>1 1 1</half_extents></box>";
const std::string kSphere = "<sphere><radius>1</radius></sphere>";
// Built from kBox, so it must stay below it: constants in one source file are initialized from top
// to bottom.
const std::string kShape = "<shape>" + kBox + "</shape>";
const std::string kRotate = "<rotate>0 0 1 0</rotate>";
const std::string kTranslate = "<translate>0 0 0</translate>";
const std::string kMaterialInstance = "<instance_physics_material url=\"#m\"/>";
// Holds the three children whose absence is reported for an empty rigid_constraint, so a row that
// uses it sees only reports about its position among siblings.
const std::string kConstraint = "<rigid_constraint sid=\"c\"><ref_attachment rigid_body=\"#a\"/>"
                                "<attachment rigid_body=\"#b\"/><technique_common/></rigid_constraint>";

std::string models(const std::string& body) { return inLibrary("library_physics_models", body); }
std::string model(const std::string& body) { return models("<physics_model>" + body + "</physics_model>"); }
// The fragment becomes the content of technique_common, not of rigid_body itself. A fragment
// without a shape is therefore reported against technique_common.
std::string rigidBody(const std::string& body) {
    return model("<rigid_body sid=\"r\"><technique_common>" + body + "</technique_common></rigid_body>");
}
std::string shape(const std::string& body) { return rigidBody("<shape>" + body + "</shape>"); }
std::string constraint(const std::string& body) { return model("<rigid_constraint sid=\"c\">" + body + "</rigid_constraint>"); }
// Both attachments come first because technique_common is reported when attachment is missing
// before it. Rows for this wrapper then deal only with the technique's content.
std::string constraintTechnique(const std::string& body) {
    return constraint("<ref_attachment rigid_body=\"#a\"/><attachment rigid_body=\"#b\"/><technique_common>" + body +
                      "</technique_common>");
}
// Adds no technique_common of its own, so each row must bring one or expect the report for its
// absence.
std::string scene(const std::string& body) {
    return inLibrary("library_physics_scenes", "<physics_scene>" + body + "</physics_scene>");
}
// The technique_common after the instance belongs to the scene and keeps it complete. Rows
// describe only the content of instance_physics_model.
std::string instanceModel(const std::string& body) {
    return scene("<instance_physics_model url=\"#p\">" + body + "</instance_physics_model><technique_common/>");
}
std::string instanceBody(const std::string& body) {
    return instanceModel("<instance_rigid_body body=\"b\" target=\"#n\"><technique_common>" + body +
                         "</technique_common></instance_rigid_body>");
}

TEST(Collada15PhysicsModels, MaterialsModelsAndRigidBodies) {
    // These rows put the asset after the library, which document() cannot do since it always
    // writes the asset first. The report names the library that came too early, not the asset.
    expectReports({{"<library_physics_materials><physics_material><technique_common/></physics_material>"
                    "</library_physics_materials>" + kTimes, {"13 library_physics_materials"}},
                   {"<library_physics_models><physics_model/></library_physics_models>" + kTimes,
                    {"13 library_physics_models"}}},
                  [](const std::string& body) {
                      return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.5.0\">" + body +
                             "</COLLADA>";
                  });
    // Order reports name the late element and the sibling it should have preceded: restitution,
    // then dynamic_friction gives "10 dynamic_friction sibling: restitution". A technique placed
    // before technique_common gives two reports, 9 for the technique that came without its
    // predecessor and 10 for the technique_common that followed it.
    expectReports({{"", {"8 library_physics_materials child: physics_material"}},
                   {"<physics_material><technique_common><restitution>1</restitution><dynamic_friction>1"
                    "</dynamic_friction></technique_common></physics_material>",
                    {"10 dynamic_friction sibling: restitution"}},
                   {"<physics_material><technique_common><restitution>1</restitution><restitution>1</restitution>"
                    "<static_friction>1</static_friction><static_friction>1</static_friction></technique_common>"
                    "</physics_material>", {"7 restitution", "7 static_friction"}},
                   {"<physics_material><technique_common/><technique_common/></physics_material>",
                    {"7 technique_common"}},
                   {"<physics_material>" + kTechnique + "<technique_common/></physics_material>",
                    {"9 technique sibling: technique_common", "10 technique_common sibling: technique"}}},
                  [](const std::string& body) { return inLibrary("library_physics_materials", body); });
    // An empty library reports its missing physics_model, and a rigid_body without content its
    // missing technique_common.
    expectReports({{"", {"8 library_physics_models child: physics_model"}},
                   {"<physics_model><rigid_body sid=\"r\"/></physics_model>",
                    {"8 rigid_body child: technique_common"}}},
                  models);
    // A complete rigid body, so that the row using it fails only because of where the body stands.
    const std::string body = "<rigid_body sid=\"r\"><technique_common>" + kShape + "</technique_common></rigid_body>";
    // One misplaced element is reported once for each kind of sibling it should have preceded: the
    // rigid_body after a constraint and an extra gives two reports.
    expectReports({{kConstraint + kExtra + body, {"10 rigid_body sibling: rigid_constraint", "10 rigid_body sibling: extra"}},
                   {"<instance_physics_model url=\"#p\"/>" + kConstraint,
                    {"10 rigid_constraint sibling: instance_physics_model"}},
                   {"<rigid_body sid=\"r\"><technique_common>" + kShape + "</technique_common><technique_common>" +
                        kShape + "</technique_common></rigid_body>", {"7 technique_common"}}},
                  model);
    // The first row shows the full accepted order, with shape repeated. Later rows break one rule
    // each: mass after inertia gives 13 for mass, and an inline physics_material after an instance
    // gives 13 because the two are alternatives. In mass_frame, an empty element gives 12, two
    // different transforms give 11 and two equal ones give 7.
    expectReports({{"<dynamic>true</dynamic><mass>1</mass><mass_frame>" + kTranslate + "</mass_frame>"
                    "<inertia>1 1 1</inertia>" + kMaterialInstance + kShape + kShape, {}},
                   {"<inertia>1 1 1</inertia><mass>1</mass>" + kShape, {"13 mass"}},
                   {"<mass>1</mass><dynamic>true</dynamic>" + kShape, {"13 dynamic"}},
                   {kMaterialInstance + "<physics_material><technique_common/></physics_material>" + kShape,
                    {"13 physics_material"}},
                   {"<mass>1</mass>", {"14 technique_common"}},
                   {"<mass_frame/>" + kShape, {"12 mass_frame"}},
                   {"<mass_frame>" + kTranslate + kRotate + "</mass_frame>" + kShape, {"11 rotate sibling: translate"}},
                   {"<mass_frame>" + kRotate + kRotate + "</mass_frame>" + kShape, {"7 rotate"}}},
                  rigidBody);
    // A shape takes one geometry, after hollow, mass, density and material and before the
    // transforms. With no geometry the shape itself is reported with 14; with a sphere and a box,
    // the box is reported with 13. The rows for primitives check their own content: an empty
    // cylinder or capsule lists height before radius, and a capsule with radius first gives both 9
    // and 10. An instance_geometry can take the place of a primitive.
    expectReports({{"<mass>1</mass><density>1</density>", {"14 shape"}},
                   {"<hollow>true</hollow><mass>1</mass><density>1</density>" + kMaterialInstance + kBox + kTranslate +
                        kRotate + kExtra, {}},
                   {kBox + kTranslate, {}},
                   {kBox + kRotate, {}},
                   {kTranslate + kBox, {"13 translate"}},
                   {kSphere + kBox, {"13 box"}},
                   {kMaterialInstance + "<density>1</density>" + kBox, {"13 density"}},
                   {"<mass>1</mass><hollow>true</hollow>" + kBox, {"13 hollow"}},
                   {"<capsule><radius>1 1 1</radius><height>1</height></capsule>",
                    {"9 radius sibling: height", "10 height sibling: radius"}},
                   {"<box><half_extents>1 1 1</half_extents><half_extents>1 1 1</half_extents></box>",
                    {"7 half_extents"}},
                   {"<box/>", {"8 box child: half_extents"}},
                   {"<sphere/>", {"8 sphere child: radius"}},
                   {"<cylinder/>", {"8 cylinder child: height", "8 cylinder child: radius"}},
                   {"<capsule/>", {"8 capsule child: height", "8 capsule child: radius"}},
                   {"<instance_geometry url=\"#g\"/>" + kExtra, {}}},
                  shape);
}

TEST(Collada15PhysicsModels, ConstraintsAndScenes) {
    // Kept apart from the attachment so that rows can swap, repeat or drop either one.
    const std::string ref = "<ref_attachment rigid_body=\"#a\"/>";
    const std::string att = "<attachment rigid_body=\"#b\"/>";
    // A missing predecessor is reported twice, once when the next element arrives and once for the
    // parent. With only technique_common present, the 9 names just attachment, the nearest
    // predecessor, while the 8 reports name both missing attachments. In the last row rotate and
    // translate may mix, but the rotate after the extra gives 13.
    expectReports({{att + ref + "<technique_common/>", {"9 attachment sibling: ref_attachment",
                                                         "10 ref_attachment sibling: attachment"}},
                   {ref + ref + att + "<technique_common/>", {"7 ref_attachment"}},
                   {ref + "<technique_common/>", {"9 technique_common sibling: attachment", "8 rigid_constraint child: attachment"}},
                   {"<technique_common/>", {"9 technique_common sibling: attachment",
                                            "8 rigid_constraint child: ref_attachment",
                                            "8 rigid_constraint child: attachment"}},
                   {ref + att + kTechnique + "<technique_common/>",
                    {"9 technique sibling: technique_common", "10 technique_common sibling: technique"}},
                   {"", {"8 rigid_constraint child: ref_attachment", "8 rigid_constraint child: attachment",
                         "8 rigid_constraint child: technique_common"}},
                   {"<ref_attachment rigid_body=\"#a\">" + kRotate + kTranslate + kExtra + kRotate + "</ref_attachment>" +
                        att + "<technique_common/>", {"13 rotate"}}},
                  constraint);
    // Valid limits with both parts in the accepted order, swing_cone_and_twist before linear.
    const std::string limits = "<limits><swing_cone_and_twist/><linear/></limits>";
    // The last row shows the accepted order: enabled, interpenetrate, limits, spring, with angular
    // before linear and stiffness, damping, target_value inside. The other rows depart from it or
    // repeat an element, except the one with only a max, which must pass because min is optional.
    // Limits and spring each have a linear child, so its repetition is tested under both parents.
    expectReports({{"<spring/><enabled>true</enabled>", {"10 enabled sibling: spring"}},
                   {"<interpenetrate>true</interpenetrate>" + limits + "<enabled>true</enabled>",
                    {"10 enabled sibling: interpenetrate", "10 enabled sibling: limits"}},
                   {"<spring/><spring/>", {"7 spring"}},
                   {"<limits><linear><max>1 1 1</max><min>0 0 0</min></linear></limits>", {"10 min sibling: max"}},
                   {"<limits><swing_cone_and_twist><max>1 1 1</max><max>1 1 1</max></swing_cone_and_twist></limits>",
                    {"7 max"}},
                   {"<limits><linear><max>1 1 1</max></linear></limits>", {}},
                   {"<limits><linear/><swing_cone_and_twist/></limits>", {"10 swing_cone_and_twist sibling: linear"}},
                   {"<limits><linear/><linear/></limits>", {"7 linear"}},
                   {"<spring><linear/><linear/></spring>", {"7 linear"}},
                   {"<spring><angular><target_value>1</target_value><stiffness>1</stiffness></angular></spring>",
                    {"10 stiffness sibling: target_value"}},
                   {"<spring><linear><damping>1</damping><damping>1</damping></linear></spring>", {"7 damping"}},
                   {"<enabled>true</enabled><interpenetrate>false</interpenetrate>" + limits +
                        "<spring><angular><stiffness>1</stiffness><damping>1</damping><target_value>1</target_value>"
                        "</angular><linear/></spring>", {}}},
                  constraintTechnique);
    const std::string instance = "<instance_physics_model url=\"#p\"/>";
    const std::string field = "<instance_force_field url=\"#f\"/>";
    // Force fields come before model instances, and those before technique_common. Inside the
    // technique gravity precedes time_step; the last row keeps that order while doubling both, so
    // it gives only the two reports of repetition.
    expectReports({{instance + field + "<technique_common/>", {"10 instance_force_field sibling: instance_physics_model"}},
                   {"<technique_common/>" + instance, {"10 instance_physics_model sibling: technique_common"}},
                   {"", {"8 physics_scene child: technique_common"}},
                   {"<technique_common><time_step>1</time_step><gravity>0 0 -9.8</gravity></technique_common>",
                    {"10 gravity sibling: time_step"}},
                   {"<technique_common><gravity>0 0 1</gravity><gravity>0 0 1</gravity><time_step>1</time_step>"
                    "<time_step>1</time_step></technique_common>", {"7 gravity", "7 time_step"}}},
                  scene);
    // Needs its own wrapper, since scene() always writes a physics_scene and could not leave the
    // library empty.
    expectReports({{"", {"8 library_physics_scenes child: physics_scene"}}},
                  [](const std::string& body) { return inLibrary("library_physics_scenes", body); });
    // The empty technique_common is enough here: the first row of the last table shows that it
    // passes inside an instance.
    const std::string rigid = "<instance_rigid_body body=\"b\" target=\"#n\"><technique_common/></instance_rigid_body>";
    const std::string constrained = "<instance_rigid_constraint constraint=\"c\"/>";
    // The last row shows the accepted order of force field, rigid bodies, constraint and extra,
    // with the rigid body repeated. The first two rows each reverse one pair of it.
    expectReports({{rigid + field, {"10 instance_force_field sibling: instance_rigid_body"}},
                   {constrained + rigid, {"10 instance_rigid_body sibling: instance_rigid_constraint"}},
                   {"<instance_rigid_body body=\"b\" target=\"#n\"/>", {"8 instance_rigid_body child: technique_common"}},
                   {field + rigid + rigid + constrained + kExtra, {}}},
                  instanceModel);
    // An instance can leave out everything, even the shape that a rigid_body's technique_common
    // must have. Both velocities stand before dynamic, angular_velocity first, and either may be
    // absent, but a velocity after dynamic gives 13. The rules for mass_frame and for one geometry
    // per shape hold here as they do in the model.
    expectReports({{"", {}},
                   {"<angular_velocity>0 0 0</angular_velocity><velocity>0 0 0</velocity><dynamic>true</dynamic>"
                    "<mass>1</mass><mass_frame>" + kRotate + "</mass_frame><inertia>1 1 1</inertia>" +
                        kMaterialInstance + kShape + kShape, {}},
                   {"<dynamic>true</dynamic><velocity>0 0 0</velocity>", {"13 velocity"}},
                   {"<angular_velocity>0 0 0</angular_velocity><dynamic>true</dynamic>", {}},
                   {"<mass_frame/>", {"12 mass_frame"}},
                   {"<shape>" + kSphere + kBox + "</shape>", {"13 box"}}},
                  instanceBody);
}

}  // namespace
