// The content-model checks of the 1.5 parser through the real dispatcher: reports, their
// order and texts, what a report let pass leaves behind, and the stop rule.
#include "parser/collada15/tests/ParseHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace collada15test;

namespace {

// A root whose asset is `asset`, followed by `body`.
std::string withAsset(const std::string& asset, const std::string& body = "") {
    // Both strings are pasted in as raw markup. An empty asset gives a start and an end tag with
    // nothing between them, which is how the case without created and modified is made.
    return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.5.0\"><asset>" + asset + "</asset>" +
           body + "</COLLADA>";
}

std::string animations(const std::string& inside) {
    return document("<library_animations>" + inside + "</library_animations>");
}

// Gives the asset its two required children in the expected order. The coverage cases append it
// after their fragment, so that their reports come from geographic_location alone; without it the
// asset would add two reports of kind 8.
const char* const kTimes = "<created>x</created><modified>y</modified>";

// The briefs are the complete list in order of arrival. They are compared as whole vectors, so an
// extra, missing or swapped report fails the case.
struct ReportCase {
    const char* name;
    std::string text;
    std::vector<std::string> briefs;
};

// A brief is the report's number, the element and, for some kinds, the sibling or child concerned.
// Kinds 8 and 12 are about something absent, so they can come out only when the element ends,
// after the reports of its children.
TEST(Collada15Validation, ReportsOfTheScheme) {
    // In the altitude case, altitude arrives without latitude and draws a 9; letting it pass does
    // not make up for latitude, so the end of geographic_location adds an 8. In the case after it
    // longitude is missing: the 9 falls on latitude, and altitude adds nothing because latitude,
    // its nearest required predecessor, is there. The last case shows that a refused library is
    // still entered, since its camera is checked for optics.
    const ReportCase cases[] = {
        {"second created: 7, counted, nothing more at the end",
         withAsset("<created>x</created><created>x</created><modified>y</modified>"), {"7 created"}},
        {"modified before created, then created: 9 and 10, no 8",
         withAsset("<modified>y</modified><created>x</created>"),
         {"9 modified sibling: created", "10 created sibling: modified"}},
        {"altitude after longitude without latitude",
         withAsset(std::string("<coverage><geographic_location><longitude>1</longitude><altitude mode=\"absolute\">"
                               "2</altitude></geographic_location></coverage>") + kTimes),
         {"9 altitude sibling: latitude", "8 geographic_location child: latitude"}},
        {"only the nearest earlier required particle is tested",
         withAsset(std::string("<coverage><geographic_location><latitude>1</latitude><altitude mode=\"absolute\">"
                               "2</altitude></geographic_location></coverage>") + kTimes),
         {"9 latitude sibling: longitude", "8 geographic_location child: longitude"}},
        {"asset without created and modified", withAsset(""),
         {"8 asset child: created", "8 asset child: modified"}},
        {"empty source: the start state is final",
         animations("<animation><source id=\"s\"/><animation/></animation>"), {"14 animation"}},
        {"13 let pass keeps the state: sampler after a refused channel is still first",
         animations("<animation><channel source=\"#s\" target=\"t\"/><sampler><input semantic=\"INPUT\" "
                    "source=\"#x\"/></sampler><channel source=\"#s\" target=\"t\"/></animation>"),
         {"13 channel"}},
        {"a choice member after another: 11", 
         document("<library_formulas><formula><target><float>1</float></target><technique_common><math xmlns=\""
                  "http://www.w3.org/1998/Math/MathML\"><cn>1</cn></math></technique_common></formula>"
                  "</library_formulas><library_animation_clips><animation_clip><instance_animation url=\"#a\"/>"
                  "<instance_formula url=\"#f\"><setparam ref=\"a\"><float>1</float><int>2</int></setparam>"
                  "</instance_formula></animation_clip></library_animation_clips>"),
         {"11 int sibling: float"}},
        {"a required choice left empty: 12",
         document("<library_animation_clips><animation_clip><instance_animation url=\"#a\"/><instance_formula "
                  "url=\"#f\"><setparam ref=\"a\"/></instance_formula></animation_clip></library_animation_clips>"),
         {"12 setparam"}},
        {"the root: a library after the scene",
         document("<scene/><library_cameras><camera/></library_cameras>"),
         {"13 library_cameras", "8 camera child: optics"}},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParseRun run;
        runParse(run, c.text, false);
        // Reports are let pass here, so the document is parsed to its end and must leave no
        // element record behind, even where a child was refused.
        EXPECT_TRUE(run.parsed);
        EXPECT_TRUE(run.stackEmpty);
        EXPECT_EQ(run.errors.briefs, c.briefs);
    }
}

TEST(Collada15Validation, StopAtTheFirstReportLeavesEverythingAfterIt) {
    ParseRun run;
    // Has to be set before the parse, since the handler is asked while the parser runs.
    run.errors.stopAtFirst = true;
    runParse(run, withAsset("<created>x</created><created>x</created><modified>y</modified>"), false);
    // The same text gives this single brief without stopping too, as the first case of the table
    // shows. The proof of the stop is the list of begun elements below, which lacks modified.
    EXPECT_EQ(run.errors.briefs, (std::vector<std::string>{"7 created"}));
    // The second created never began; nothing after it was dispatched.
    EXPECT_EQ(run.begunNames(), (std::vector<std::string>{"COLLADA", "asset", "created"}));
}

TEST(Collada15Validation, UnlistedParentIsNotTestedButItsChildrenAre) {
    // asset under a node: the node has no model yet, so asset is not tested there, but its own
    // record is pushed and its children are checked.
    ParseRun run;
    // The asset holds modified alone. Its start draws a 9 because created is missing before it,
    // and the end of the asset draws an 8 for the same gap. A test of asset against its parent
    // could only add a brief to these two.
    runParse(run, document("<library_visual_scenes><visual_scene><node><asset><modified>y</modified></asset>"
                           "</node></visual_scene></library_visual_scenes>"),
             false);
    EXPECT_TRUE(run.parsed);
    EXPECT_TRUE(run.stackEmpty);
    EXPECT_EQ(run.errors.briefs, (std::vector<std::string>{"9 modified sibling: created", "8 asset child: created"}));
}

}  // namespace
