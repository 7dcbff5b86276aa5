// Content models of joints, kinematics models, formulas and articulated systems through the
// real parser: each row is a fragment and the reports it must give.
#include "parser/collada15/tests/ModelCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace collada15test;

namespace {

// These fragments are initialised from top to bottom within this file, and kFormulaTechnique and
// kFrames are built from kMath and kTranslate, so a fragment must stay below the ones it uses or
// it would read a string not yet constructed. The created and modified texts are not real dates;
// rows that contain this asset and expect an empty list also rely on that text raising no report.
const std::string kTimes = "<asset><created>x</created><modified>y</modified></asset>";
const std::string kTranslate = "<translate>0 0 0</translate>";
const std::string kRotate = "<rotate>0 0 1 0</rotate>";
const std::string kAxis = "<axis>1 0 0</axis>";
// MathML needs its own default namespace here, because otherwise math and cn would inherit the
// COLLADA one from the root.
const std::string kMath = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><cn>1</cn></math>";
const std::string kFormulaTechnique = "<technique_common>" + kMath + "</technique_common>";
const std::string kTarget = "<target><float>1</float></target>";
// Rows repeat this fragment with the same sid and still expect no report, so they check placement
// and count, not unique sids.
const std::string kNewparam = "<newparam sid=\"n\"><float>1</float></newparam>";
const std::string kSetparam = "<setparam ref=\"r\"><float>1</float></setparam>";
const std::string kBind = "<bind symbol=\"s\"><param ref=\"p\"/></bind>";
// The smallest pair of frames that raises nothing: frame_origin may be empty, while an empty
// frame_tip is reported, so the tip carries a translate.
const std::string kFrames = "<frame_origin/><frame_tip>" + kTranslate + "</frame_tip>";

// Spells out the root itself and adds no asset, so a row can put the asset after a library and
// test the order of the root's own children.
std::string rootOnly(const std::string& body) {
    // Starting from std::string makes every + a string concatenation, even if kNamespace is a
    // plain character pointer.
    return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.5.0\">" + body + "</COLLADA>";
}
std::string joints(const std::string& body) { return inLibrary("library_joints", body); }
std::string joint(const std::string& body) { return joints("<joint sid=\"j\">" + body + "</joint>"); }
std::string prismatic(const std::string& body) { return joint("<prismatic sid=\"p\">" + body + "</prismatic>"); }
// The fragment becomes the whole content of the technique, so a row without a link ends in a
// report on technique_common itself.
std::string modelTechnique(const std::string& body) {
    return inLibrary("library_kinematics_models",
                     "<kinematics_model id=\"m\"><technique_common>" + body + "</technique_common></kinematics_model>");
}
std::string formula(const std::string& body) {
    return inLibrary("library_formulas", "<formula id=\"f\">" + body + "</formula>");
}
std::string system(const std::string& body) {
    return inLibrary("library_articulated_systems", "<articulated_system id=\"a\">" + body + "</articulated_system>");
}
std::string kinematics(const std::string& body) { return system("<kinematics>" + body + "</kinematics>"); }
// The common technique of a kinematics element, after its model instance.
std::string kinematicsTechnique(const std::string& body) {
    // The instance goes in first so that rows about frames and axes do not also report a missing
    // model instance. The fragment itself defines no model with id m, so rows expecting an empty
    // list also rely on the url raising nothing.
    return kinematics("<instance_kinematics_model url=\"#m\"/><technique_common>" + body + "</technique_common>");
}
std::string axisInfo(const std::string& body) {
    // kFrames follows the axis_info because the technique requires both frames after it; without
    // them every row would gain reports about the missing frames.
    return kinematicsTechnique("<axis_info axis=\"j/a\">" + body + "</axis_info>" + kFrames);
}
std::string motion(const std::string& body) { return system("<motion>" + body + "</motion>"); }
// The common technique of a motion element, after its system instance.
std::string motionTechnique(const std::string& body) {
    // Unlike the kinematics technique, this one needs no frames: an empty technique_common is
    // accepted under motion, so rows add only what they test.
    return motion("<instance_articulated_system url=\"#a\"/><technique_common>" + body + "</technique_common>");
}

TEST(Collada15KinematicsModels, JointsAndKinematicsModels) {
    // The asset has to come before the libraries. The single report names the library, the first
    // element out of place, and the asset that follows it adds none.
    expectReports({{"<library_joints><joint sid=\"j\"><revolute sid=\"r\">" + kAxis + "</revolute></joint>"
                    "</library_joints>" + kTimes, {"13 library_joints"}}},
                  rootOnly);
    const std::string revolute = "<revolute sid=\"r\">" + kAxis + "</revolute>";
    const std::string prism = "<prismatic sid=\"p\">" + kAxis + "</prismatic>";
    // Inside a joint, prismatic and revolute may mix and repeat in any order, but at least one is
    // needed and extra ends the run. The same kind of mistake is reported differently by each
    // parent: a joint after extra in the library names its sibling, while a prismatic after extra
    // in the joint names only itself.
    expectReports({{"<joint sid=\"j\"/>", {"14 joint"}},
                   {"<joint sid=\"j\">" + revolute + "</joint>" + kExtra + "<joint sid=\"k\">" + prism + "</joint>",
                    {"10 joint sibling: extra"}},
                   {"<joint sid=\"j\">" + prism + revolute + revolute + prism + kExtra + kExtra + "</joint>", {}},
                   {"<joint sid=\"j\">" + revolute + kExtra + prism + "</joint>", {"13 prismatic"}}},
                  joints);
    // These limits hold plain numbers, unlike those of a kinematics axis_info, whose min and max
    // wrap a value element.
    const std::string limits = "<limits><min>0</min><max>1</max></limits>";
    // One mistake can give several reports. With two limits and no axis, each limits reports the
    // missing axis before it, the second also reports the repeat, and the prismatic reports the
    // axis it never got. With axis, limits, axis, the last axis is reported both for following
    // limits and for being a repeat. A max without a min is accepted here.
    expectReports({{limits + limits, {"9 limits sibling: axis", "9 limits sibling: axis", "7 limits",
                                      "8 prismatic child: axis"}},
                   {kAxis + limits + kAxis, {"10 axis sibling: limits", "7 axis"}},
                   {kAxis + "<limits><max>1</max><min>0</min></limits>", {"10 min sibling: max"}},
                   {kAxis + "<limits><max>1</max><max>1</max></limits>", {"7 max"}},
                   {kAxis + "<limits><max>1</max></limits>", {}}},
                  prismatic);
    const std::string link = "<link sid=\"l\"/>";
    const std::string instanceJoint = "<instance_joint url=\"#j\"/>";
    const std::string jointHere = "<joint sid=\"j\">" + revolute + "</joint>";
    // The accepted order is newparam, then joint and instance_joint mixed, then at least one link,
    // then formula and instance_formula. When a formula comes before the link, only the formula is
    // reported; neither the later link nor the technique adds another report. In a link,
    // transforms precede attachments, and attachment_full takes its transforms followed by a link.
    // attachment_start accepts rotate, translate, rotate, whereas attachment_end takes a single
    // transform, so translate, rotate, translate there yields three reports.
    expectReports({{kNewparam + link, {}},
                   {kNewparam + instanceJoint + jointHere + instanceJoint + link + link +
                        "<formula id=\"f\">" + kTarget + kFormulaTechnique + "</formula><instance_formula url=\"#f\"/>",
                    {}},
                   {"<formula id=\"f\">" + kTarget + kFormulaTechnique + "</formula>" + link,
                    {"13 formula"}},
                   {jointHere + "<formula id=\"f\">" + kTarget + kFormulaTechnique + "</formula>" + link,
                    {"13 formula"}},
                   {jointHere + kNewparam + link, {"13 newparam"}},
                   {"", {"14 technique_common"}},
                   {kNewparam, {"14 technique_common"}},
                   {instanceJoint, {"14 technique_common"}},
                   {jointHere, {"14 technique_common"}},
                   {"<link sid=\"l\">" + kRotate + kTranslate + "<attachment_full joint=\"j\">" + kRotate + link +
                        "</attachment_full><attachment_start joint=\"j\">" + kRotate + kTranslate + kRotate +
                        "</attachment_start><attachment_end joint=\"j\">" + kTranslate + "</attachment_end></link>",
                    {}},
                   {"<link sid=\"l\"><attachment_full joint=\"j\">" + kRotate + "</attachment_full></link>",
                    {"14 attachment_full"}},
                   {"<link sid=\"l\"><attachment_full joint=\"j\">" + link + kRotate + "</attachment_full></link>",
                    {"13 rotate"}},
                   {"<link sid=\"l\"><attachment_start joint=\"j\"/><attachment_end joint=\"j\"/></link>",
                    {"12 attachment_start", "12 attachment_end"}},
                   {"<link sid=\"l\"><attachment_end joint=\"j\">" + kTranslate + kRotate + kTranslate +
                        "</attachment_end></link>",
                    {"11 rotate sibling: translate", "11 translate sibling: rotate", "7 translate"}},
                   {"<link sid=\"l\"><attachment_start joint=\"j\">" + kRotate + "</attachment_start>" + kRotate +
                        "</link>", {"13 rotate"}}},
                  modelTechnique);
    // A late element is reported once for each kind of later sibling already seen, so a newparam
    // after target and technique_common gives two reports. In target, float and param exclude each
    // other: float, param, param reports each param against the float, and the second param again
    // as a repeat. A technique_common placed before target is reported, and so is the target after
    // it, but the formula does not report a missing target because one did arrive.
    expectReports({{"", {"8 formula child: target", "8 formula child: technique_common"}},
                   {kFormulaTechnique + kTarget, {"9 technique_common sibling: target", "10 target sibling: technique_common"}},
                   {kTarget + kFormulaTechnique + kNewparam,
                    {"10 newparam sibling: target", "10 newparam sibling: technique_common"}},
                   {kNewparam + kNewparam + kTarget + kFormulaTechnique + kTechnique + kTechnique, {}},
                   {"<target><float>1</float><param ref=\"p\"/><param ref=\"p\"/></target>" + kFormulaTechnique,
                    {"11 param sibling: float", "11 param sibling: float", "7 param"}},
                   {"<target/>" + kFormulaTechnique, {"12 target"}},
                   {kTarget + "<technique_common/>", {"8 technique_common child: math"}},
                   {"<newparam sid=\"n\"><float>1</float><int>1</int></newparam>" + kTarget + kFormulaTechnique,
                    {"11 int sibling: float"}},
                   {"<newparam sid=\"n\"/>" + kTarget + kFormulaTechnique, {"12 newparam"}}},
                  formula);
}

TEST(Collada15KinematicsModels, ArticulatedSystems) {
    const std::string instance = "<instance_kinematics_model url=\"#m\"/>";
    // Complete on its own, so rows that vary the instances or their parameters get reports only
    // from the part they change.
    const std::string technique = "<technique_common>" + kFrames + "</technique_common>";
    const std::string kinematicsHere = "<kinematics>" + instance + technique + "</kinematics>";
    expectReports({{"<library_articulated_systems><articulated_system>" + kinematicsHere +
                    "</articulated_system></library_articulated_systems>" + kTimes,
                    {"13 library_articulated_systems"}}},
                  rootOnly);
    // Passes the library body straight through, because one row needs the library empty and the
    // others need several systems side by side.
    expectReports({{"", {"8 library_articulated_systems child: articulated_system"}},
                   {"<articulated_system/>", {"14 articulated_system"}},
                   {"<articulated_system>" + kinematicsHere + "</articulated_system>" + kExtra +
                        "<articulated_system>" + kinematicsHere + "</articulated_system>",
                    {"10 articulated_system sibling: extra"}}},
                  [](const std::string& body) { return inLibrary("library_articulated_systems", body); });
    const std::string motionHere = "<motion><instance_articulated_system url=\"#a\"/><technique_common/></motion>";
    // A system takes an optional asset, exactly one of kinematics or motion, then any extra. An
    // asset alone leaves it incomplete, and a second choice, whether of the same or the other
    // kind, is reported as that element alone.
    expectReports({{kTimes, {"14 articulated_system"}},
                   {kTimes + kinematicsHere + kExtra + kExtra, {}},
                   {kinematicsHere + motionHere, {"13 motion"}},
                   {kinematicsHere + kinematicsHere, {"13 kinematics"}},
                   {kTimes + motionHere, {}}},
                  system);
    // Several model instances may precede the technique, but an instance after it is out of order
    // and a second technique is a repeat.
    expectReports({{"", {"8 kinematics child: instance_kinematics_model", "8 kinematics child: technique_common"}},
                   {instance + instance + instance + technique + kTechnique + kExtra, {}},
                   {instance + technique + instance, {"10 instance_kinematics_model sibling: technique_common"}},
                   {instance + technique + technique, {"7 technique_common"}}},
                  kinematics);
    // The order is axis_info, frame_origin, frame_tip, frame_tcp, frame_object. An axis_info
    // placed last reports against all four frames. When the origin and tip pair is doubled, the
    // second origin gives two reports, for following a tip and for repeating, while the second tip
    // gives only the repeat. A frame holds one transform, either translate or rotate.
    expectReports({{"<frame_tip>" + kTranslate + "</frame_tip>",
                    {"9 frame_tip sibling: frame_origin", "8 technique_common child: frame_origin"}},
                   {kFrames + "<frame_object>" + kRotate + "</frame_object>", {}},
                   {kFrames + "<frame_object>" + kRotate + "</frame_object><frame_tcp>" + kRotate + "</frame_tcp>",
                    {"10 frame_tcp sibling: frame_object"}},
                   {kFrames + "<frame_tcp>" + kRotate + "</frame_tcp><frame_object>" + kRotate + "</frame_object>"
                    "<axis_info axis=\"j/a\"/>",
                    {"10 axis_info sibling: frame_origin", "10 axis_info sibling: frame_tip",
                     "10 axis_info sibling: frame_tcp", "10 axis_info sibling: frame_object"}},
                   {"<frame_origin/>", {"8 technique_common child: frame_tip"}},
                   {"<frame_origin>" + kTranslate + kRotate + "</frame_origin><frame_tip>" + kRotate + kRotate +
                        "</frame_tip>", {"11 rotate sibling: translate", "7 rotate"}},
                   {"<frame_origin/><frame_tip/><frame_tcp/><frame_object/>",
                    {"12 frame_tip", "12 frame_tcp", "12 frame_object"}},
                   {kFrames + kFrames, {"10 frame_origin sibling: frame_tip", "7 frame_origin", "7 frame_tip"}}},
                  kinematicsTechnique);
    const std::string active = "<active><bool>true</bool></active>";
    const std::string locked = "<locked><bool>false</bool></locked>";
    const std::string index = "<index><int>0</int></index>";
    const std::string limits = "<limits><min><float>0</float></min><max><float>1</float></max></limits>";
    const std::string formulaInstance = "<instance_formula url=\"#f\"/>";
    // In this axis_info a second active, locked or limits is reported as out of place, not as a
    // repeat, and without naming a sibling. Limits need a min before the max: a lone max is
    // reported once at the max and once more at the limits. With max then min, the limits
    // themselves raise nothing, since the min did arrive.
    expectReports({{"", {}},
                   {kNewparam + active + locked + index + index + limits + formulaInstance + formulaInstance, {}},
                   {kNewparam, {}},
                   {locked + active, {"13 active"}},
                   {active + active, {"13 active"}},
                   {locked + locked, {"13 locked"}},
                   {limits + limits, {"13 limits"}},
                   {limits + index, {"13 index"}},
                   {"<limits><max><float>1</float></max></limits>", {"9 max sibling: min", "8 limits child: min"}},
                   {"<limits><max><float>1</float></max><min><float>0</float></min></limits>",
                    {"9 max sibling: min", "10 min sibling: max"}},
                   {"<active/><locked><param ref=\"p\"/><bool>true</bool></locked>",
                    {"12 active", "11 bool sibling: param"}},
                   {"<index><int>0</int><int>1</int></index>", {"7 int"}}},
                  axisInfo);
    const std::string speed = "<speed><float>1</float></speed>";
    const std::string acceleration = "<acceleration><float>1</float></acceleration>";
    const std::string jerk = "<jerk><float>1</float></jerk>";
    const std::string effector = "<effector_info/>";
    // The motion axis_info is a different model from the kinematics one: a repeated speed gives
    // report 7, and an element out of order names the sibling it should have preceded. At most one
    // effector_info is allowed, after the axes.
    expectReports({{"<axis_info axis=\"a\"/><axis_info axis=\"b\"/>" + effector, {}},
                   {effector + effector, {"7 effector_info"}},
                   {effector + "<axis_info axis=\"a\"/>", {"10 axis_info sibling: effector_info"}},
                   {"<axis_info axis=\"a\">" + kBind + kNewparam + kSetparam + speed + acceleration +
                        "<deceleration><float>1</float></deceleration>" + jerk + "</axis_info>", {}},
                   {"<axis_info axis=\"a\">" + acceleration + speed + "</axis_info>", {"10 speed sibling: acceleration"}},
                   {"<axis_info axis=\"a\">" + speed + speed + "</axis_info>", {"7 speed"}},
                   {"<axis_info axis=\"a\">" + jerk + kBind + "</axis_info>", {"10 bind sibling: jerk"}},
                   {"<axis_info axis=\"a\"><speed/></axis_info>", {"12 speed"}},
                   {"<effector_info><speed><param ref=\"p\"/><float2>1 1</float2><float2>1 1</float2></speed>"
                    "</effector_info>", {"11 float2 sibling: param", "11 float2 sibling: param", "7 float2"}},
                   {"<effector_info><jerk><float2>1 1</float2></jerk>" + kBind + "</effector_info>", {"10 bind sibling: jerk"}}},
                  motionTechnique);
    // These rows write the instance themselves, so they use the wrapper that adds none. Inside it,
    // bind comes before newparam and setparam, and newparam before extra.
    expectReports({{"<instance_articulated_system url=\"#a\"/><instance_articulated_system url=\"#a\"/>"
                    "<technique_common/>", {"7 instance_articulated_system"}},
                   {"<instance_articulated_system url=\"#a\">" + kExtra + kNewparam + "</instance_articulated_system>"
                    "<technique_common/>", {"10 newparam sibling: extra"}},
                   {"<instance_articulated_system url=\"#a\">" + kNewparam + kBind + "</instance_articulated_system>"
                    "<technique_common/>", {"10 bind sibling: newparam"}},
                   {"<instance_articulated_system url=\"#a\">" + kSetparam + kBind + "</instance_articulated_system>"
                    "<technique_common/>", {"10 bind sibling: setparam"}}},
                  motion);
    // The model instance keeps the same order as the system instance. The last row adds the value
    // choice inside bind: bool, param, param gives two conflicts with the bool plus one repeat,
    // and an empty bind or setparam is reported for having no value.
    expectReports({{"<instance_kinematics_model url=\"#m\">" + kNewparam + kBind + "</instance_kinematics_model>" +
                        technique, {"10 bind sibling: newparam"}},
                   {"<instance_kinematics_model url=\"#m\">" + kSetparam + kBind + "</instance_kinematics_model>" +
                        technique, {"10 bind sibling: setparam"}},
                   {"<instance_kinematics_model url=\"#m\"><bind symbol=\"s\"><bool>true</bool><param ref=\"p\"/>"
                    "<param ref=\"p\"/></bind><bind symbol=\"t\"/><setparam ref=\"r\"/></instance_kinematics_model>" +
                        technique,
                    {"11 param sibling: bool", "11 param sibling: bool", "7 param", "12 bind", "12 setparam"}}},
                  kinematics);
    // The scene is not a library, so the fragment is wrapped in a whole document. A newparam after
    // both setparam and extra is reported against each of them.
    expectReports({{"<instance_kinematics_scene url=\"#k\">" + kSetparam + kExtra + kNewparam +
                        "</instance_kinematics_scene>",
                    {"10 newparam sibling: setparam", "10 newparam sibling: extra"}}},
                  [](const std::string& body) { return document("<scene>" + body + "</scene>"); });
}

}  // namespace
