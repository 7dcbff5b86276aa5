// The check scheme: records, accepted and final sets, report order, stop answers.
#include "parser/collada14/ValidationEngine.h"
#include "parser/collada14/tests/ParseHelpers.h"
#include "parser/runtime/ElementHash.h"

#include "base/StringUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace collada14test;

namespace {

// The root model: an empty root, a second asset and an asset after a library.
TEST(RootModel, WorkedExamples) {
    // The two lists run in parallel: elements[i] is the name expected in the message of errors[i].
    struct Case {
        const char* body;
        std::vector<int32_t> errors;
        // The element each report names: the root for 14, the unexpected child for 13.
        std::vector<std::string> elements;
    };
    const std::string ns = std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.4.1\">";
    // A rejected child does not become the root's state, which explains the report counts. With
    // only library_nodes the state is still the start, so the child gives 13 and the closing tag
    // 14. In the fourth case the late asset gives 13, but the state stays at library_nodes, so
    // closing adds nothing.
    const Case cases[] = {
        {"<asset><created>x</created><modified>y</modified></asset>", {}, {}},
        {"", {ERROR_VALIDATION_UNEXPECTED_CLOSING_TAG}, {"COLLADA"}},
        {"<asset><created>x</created><modified>y</modified></asset><asset><created>x</created><modified>y</modified></asset>", {ERROR_VALIDATION_UNEXPECTED_ELEMENT}, {"asset"}},
        {"<asset><created>x</created><modified>y</modified></asset><library_nodes><node/></library_nodes><asset><created>x</created><modified>y</modified></asset>", {ERROR_VALIDATION_UNEXPECTED_ELEMENT}, {"asset"}},
        {"<library_nodes><node/></library_nodes>", {ERROR_VALIDATION_UNEXPECTED_ELEMENT, ERROR_VALIDATION_UNEXPECTED_CLOSING_TAG},
         {"library_nodes", "COLLADA"}},
        {"<asset><created>x</created><modified>y</modified></asset><extra><technique profile=\"p\"/></extra><scene/>", {ERROR_VALIDATION_UNEXPECTED_ELEMENT}, {"scene"}},
        {"<asset><created>x</created><modified>y</modified></asset><library_lights><light><technique_common><point><color>1 1 1</color></point>"
         "</technique_common></light></library_lights><library_nodes><node/></library_nodes><scene/><extra><technique profile=\"p\"/></extra><extra><technique profile=\"p\"/></extra>", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ParseRun run;
        runParse(run, ns + c.body + "</COLLADA>", false);
        EXPECT_EQ(run.errors.types, c.errors);
        EXPECT_TRUE(run.stackEmpty);
        // Must be an assertion that ends the test, since the loop below indexes messages by the
        // size of elements.
        ASSERT_EQ(run.errors.messages.size(), c.elements.size());
        for (size_t i = 0; i < c.elements.size(); ++i) {
            // The comma closes the name, so a longer element name with the same beginning does not
            // match.
            EXPECT_NE(run.errors.messages[i].find("Element: " + c.elements[i] + ","), std::string::npos)
                << run.errors.messages[i];
        }
    }
}

// Three assets would give two reports if parsing went on. The stop answer to the first one must
// end the run, so the third asset is not reported.
TEST(RootModel, StopAtTheFirstReport) {
    ParseRun run;
    run.errors.stopAtFirst = true;
    runParse(run, std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.4.1\"><asset><created>x</created><modified>y</modified></asset><asset><created>x</created><modified>y</modified></asset><asset><created>x</created><modified>y</modified></asset></COLLADA>", false);
    EXPECT_EQ(run.errors.types, std::vector<int32_t>{ERROR_VALIDATION_UNEXPECTED_ELEMENT});
    // The second asset was not begun.
    EXPECT_EQ(run.begunNames(), (std::vector<std::string>{"COLLADA", "asset", "created", "modified"}));
}

// Direct runs of the engine over hand-written tables on a parser's stacks.
class EngineTest : public ::testing::Test {
protected:
    // Puts a parent of type 7 on the element stack. The open checks pick the branch whose first
    // field equals this type, so branches made with 7 apply and one made with 99 does not.
    void SetUp() override { parser.elementStack.push_back(ElementStackEntry{1, 1, 7, 0}); }

    // Word 0 of the newest record, or null when no record is on the stack. For counter models word
    // i is the count of particle i; for state records word 0 is the state.
    uint64_t* top() { return static_cast<uint64_t*>(parser.validationStack.top()); }

    Collada14Callbacks callbacks;
    RecordingErrors errors;
    // Declared after callbacks and errors because it is given their addresses: members are
    // constructed in order and destroyed in reverse, so both outlive the parser.
    Collada14SchemaParser parser{&callbacks, &errors};
};

// asset's particles: contributor*, created, keywords?, modified, revision?
const CounterParticle kAsset[] = {
    {elementHash("contributor"), "contributor", 0, OCCURS_UNBOUNDED},
    {elementHash("created"), "created", 1, 1},
    {elementHash("keywords"), "keywords", 0, 1},
    {elementHash("modified"), "modified", 1, 1},
    {elementHash("revision"), "revision", 0, 1},
};
// A record for this model needs five words, one counter for each particle, hence the pushes of 5
// in the tests below.
const CounterModel kAssetModel{kAsset, 5, false, false, false};

// An open check for a child that pushes no record of its own (0 words), so the parent's record
// stays on top and consecutive children count into it. The particle must be the same index as the
// branch's.
OpenCheck childOf(uint32_t particle, const OpenBranch* branch) {
    return OpenCheck{kAsset[particle].nameHash, branch, 1, 0, false};
}

// Each report is answered with continue here, so a misplaced child is still counted and influences
// the reports for later children.
TEST_F(EngineTest, CounterSequenceReportOrder) {
    ASSERT_TRUE(pushValidationRecord(parser, 5, false));
    const OpenBranch created{7, &kAssetModel, 1, nullptr, 0, false};
    const OpenBranch keywords{7, &kAssetModel, 2, nullptr, 0, false};
    const OpenBranch contributor{7, &kAssetModel, 0, nullptr, 0, false};
    // keywords before created: 9 for created; created then: 10 for keywords.
    EXPECT_TRUE(runOpenCheck(parser, childOf(2, &keywords)));
    EXPECT_TRUE(runOpenCheck(parser, childOf(1, &created)));
    // The sibling order is tested before the occurrence limit, so the 10 for keywords comes ahead
    // of the 7.
    EXPECT_TRUE(runOpenCheck(parser, childOf(1, &created)));  // a second created: 10 again and 7
    // Contributor comes first in the model, so both later siblings already present are reported,
    // in particle order: created, then keywords.
    EXPECT_TRUE(runOpenCheck(parser, childOf(0, &contributor)));
    using V = std::vector<int32_t>;
    EXPECT_EQ(errors.types, (V{9, 10, 10, 7, 10, 10}));
    EXPECT_EQ(errors.texts, (std::vector<std::string>{"sibling: created", "sibling: keywords", "sibling: keywords",
                                                      "", "sibling: created", "sibling: keywords"}));
    EXPECT_EQ(top()[1], 2u);  // both created counted
    errors.types.clear();
    errors.texts.clear();
    // The counters are now 1, 2, 1, 0, 0. Only modified has a minimum above its count, so it alone
    // gives 8; the excess of created was reported at its opening and is not repeated. The close
    // then removes the record.
    const CloseCheck close{&kAssetModel, nullptr, 0, false};
    EXPECT_TRUE(runCloseCheck(parser, elementHash("asset"), close));
    EXPECT_EQ(errors.types, V{8});
    EXPECT_EQ(errors.texts, std::vector<std::string>{"child: modified"});
    EXPECT_EQ(parser.validationStack.top(), nullptr);
}

TEST_F(EngineTest, ChoiceSiblingsAndRequiredChoice) {
    const CounterParticle members[] = {{elementHash("a"), "a", 1, 1}, {elementHash("b"), "b", 1, 1}};
    // Both members have a minimum of 1, yet in a choice that does not ask for both: closing with
    // neither present gives a single report for the choice as a whole.
    const CounterModel choice{members, 2, true, true, false};
    ASSERT_TRUE(pushValidationRecord(parser, 2, false));
    const CloseCheck close{&choice, nullptr, 0, false};
    EXPECT_TRUE(runCloseCheck(parser, 1, close));
    EXPECT_EQ(errors.types, std::vector<int32_t>{ERROR_VALIDATION_CHOICE_NO_CHILD_PRESENT});
    errors.types.clear();
    errors.texts.clear();
    // The close above removed the first record, so a new one with zero counters is needed.
    ASSERT_TRUE(pushValidationRecord(parser, 2, false));
    const OpenBranch a{7, &choice, 0, nullptr, 0, false};
    const OpenBranch b{7, &choice, 1, nullptr, 0, false};
    EXPECT_TRUE(runOpenCheck(parser, OpenCheck{members[0].nameHash, &a, 1, 0, false}));
    // The count of a is 1 by now, so b is reported with a as the sibling in its way; a itself
    // opened without a report.
    EXPECT_TRUE(runOpenCheck(parser, OpenCheck{members[1].nameHash, &b, 1, 0, false}));
    EXPECT_EQ(errors.types, std::vector<int32_t>{ERROR_VALIDATION_CHOICE_SIBLING_ALREADY_PRESENT});
    EXPECT_EQ(errors.texts, std::vector<std::string>{"sibling: a"});
}

TEST_F(EngineTest, StateRecordAndStop) {
    // orthographic-like: znear accepts xmag, ymag, aspect_ratio; zfar accepts znear; final zfar.
    const uint32_t afterX = elementHash("xmag");
    // The accepted set is given in ascending hash order, which need not follow the order of the
    // names, hence min and max.
    const uint32_t znearAccepted[] = {std::min(afterX, elementHash("ymag")), std::max(afterX, elementHash("ymag"))};
    const OpenBranch znear{7, nullptr, 0, znearAccepted, 2, false};
    ASSERT_TRUE(pushValidationRecord(parser, 6, true));
    EXPECT_EQ(top()[0], ValidationStartState);
    errors.stopAtFirst = true;
    // znear first: 13, and with a stop answer nothing is pushed and the state word stays.
    EXPECT_FALSE(runOpenCheck(parser, OpenCheck{elementHash("znear"), &znear, 1, 3, true}));
    EXPECT_EQ(top()[0], ValidationStartState);
    // The check asked for a record of 3 words. The top is still the parent's record of 6, which
    // shows that nothing was pushed after the stop.
    EXPECT_EQ(parser.validationStack.topSize(), 6 * sizeof(uint64_t));
    errors.stopAtFirst = false;
    // Sets the state by hand as if xmag had been accepted. Now znear is admitted without a report
    // and its hash becomes the state.
    top()[0] = afterX;
    EXPECT_TRUE(runOpenCheck(parser, OpenCheck{elementHash("znear"), &znear, 1, 0, false}));
    EXPECT_EQ(top()[0], elementHash("znear"));
    // The state is znear, which is not a final state, so the close reports 14. The error list was
    // not cleared, so the 13 from the stopped check stands before it.
    const uint32_t finals[] = {elementHash("zfar")};
    EXPECT_TRUE(runCloseCheck(parser, elementHash("orthographic"), CloseCheck{nullptr, finals, 1, false}));
    EXPECT_EQ(errors.types, (std::vector<int32_t>{ERROR_VALIDATION_UNEXPECTED_ELEMENT,
                                                  ERROR_VALIDATION_UNEXPECTED_CLOSING_TAG}));
}

TEST_F(EngineTest, ParentWithoutBranchIsNotTestedButPushes) {
    // The parent on the element stack has type 7, so this branch for type 99 does not apply. No
    // parent record is needed either: the stack is empty until the check pushes the child's own.
    const OpenBranch other{99, &kAssetModel, 1, nullptr, 0, false};
    EXPECT_TRUE(runOpenCheck(parser, OpenCheck{1, &other, 1, 4, true}));
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()[0], ValidationStartState);
    EXPECT_TRUE(errors.types.empty());
}

TEST_F(EngineTest, CounterStopLeavesCountersAndPushesNothing) {
    ASSERT_TRUE(pushValidationRecord(parser, 5, false));
    const OpenBranch keywords{7, &kAssetModel, 2, nullptr, 0, false};
    errors.stopAtFirst = true;
    // keywords before created: the 9 is answered with stop.
    EXPECT_FALSE(runOpenCheck(parser, OpenCheck{kAsset[2].nameHash, &keywords, 1, 3, true}));
    EXPECT_EQ(errors.types, std::vector<int32_t>{ERROR_VALIDATION_SEQUENCE_PREVIOUS_SIBLING_NOT_PRESENT});
    EXPECT_EQ(parser.validationStack.topSize(), 5 * sizeof(uint64_t));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(top()[i], 0u) << i;
    }
    // A close check answered with stop keeps the record.
    const CloseCheck close{&kAssetModel, nullptr, 0, false};
    // Created is required and its counter is still 0, so the close has something to report.
    EXPECT_FALSE(runCloseCheck(parser, elementHash("asset"), close));
    EXPECT_EQ(parser.validationStack.topSize(), 5 * sizeof(uint64_t));
}

TEST_F(EngineTest, UnexpectedChildLeavesTheStateWord) {
    // orthographic: znear accepts xmag, ymag, aspect_ratio; zfar accepts znear; final zfar.
    std::vector<uint32_t> znearAccepted = {elementHash("xmag"), elementHash("ymag"), elementHash("aspect_ratio")};
    std::sort(znearAccepted.begin(), znearAccepted.end());
    const uint32_t zfarAccepted[] = {elementHash("znear")};
    const OpenBranch znear{7, nullptr, 0, znearAccepted.data(), 3, false};
    const OpenBranch zfar{7, nullptr, 0, zfarAccepted, 1, false};
    ASSERT_TRUE(pushValidationRecord(parser, 6, true));
    EXPECT_TRUE(runOpenCheck(parser, OpenCheck{elementHash("znear"), &znear, 1, 0, false}));
    EXPECT_TRUE(runOpenCheck(parser, OpenCheck{elementHash("zfar"), &zfar, 1, 0, false}));
    // Neither child was accepted, so neither hash was stored. Had znear become the state, zfar
    // would have passed without a report; as it is, zfar is tested against the start state and
    // gives the second 13, and the close gives 14.
    EXPECT_EQ(top()[0], ValidationStartState);
    const uint32_t finals[] = {elementHash("zfar")};
    EXPECT_TRUE(runCloseCheck(parser, elementHash("orthographic"), CloseCheck{nullptr, finals, 1, false}));
    EXPECT_EQ(errors.types, (std::vector<int32_t>{ERROR_VALIDATION_UNEXPECTED_ELEMENT, ERROR_VALIDATION_UNEXPECTED_ELEMENT,
                                                  ERROR_VALIDATION_UNEXPECTED_CLOSING_TAG}));
    EXPECT_EQ(errors.texts, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(parser.validationStack.top(), nullptr);
}

}  // namespace

// The NCName pattern answers as the full name test does, for ASCII names, names with other
// characters, a final line break and every way a name goes wrong; also on random texts.
TEST(NamePatterns, NCNameAnswersAsTheFullTest) {
    std::vector<std::string> texts = {"", "a", "_", "A9", "n12345", "node-1.2_x", "9a", "-a", ".a", "a:b", ":",
                                      "a b", "a\n", "a\n\n", "\n", "\xc3\xa9t\xc3\xa9", "a\xc3\xa9", "\xc3",
                                      "a\xff", "a\x01", "Z_", "a-", "a.", "@a", "[a", "a`", "a{", "a/b", "a#"};
    // A fixed seed makes the generator yield the same texts in every run, so a failure can be
    // repeated.
    std::mt19937 random(84);
    const char alphabet[] = "aZ_09-.:# \n\t\xc3\xa9\x80\xff@`[{";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Lengths run from 0 to 8, so empty texts are covered too.
        const std::size_t length = random() % 9;
        for (std::size_t k = 0; k < length; ++k) {
            // The size of the array includes the terminating null, which is left out of the draw.
            text += alphabet[random() % (sizeof alphabet - 1)];
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        std::string_view value(text);
        // The pattern allows one final line break and the full test does not, so one is removed
        // before asking. "a\n" is judged as "a", while "a\n\n" is judged as "a\n" and must fail.
        if (!value.empty() && value.back() == '\n') {
            value.remove_suffix(1);
        }
        const bool expected = Orvane::StringUtils::isNCName(value);
        EXPECT_EQ(matchNamePattern(NamePattern::NCName, text.data(), text.size()) == SIMPLE_TYPE_VALIDATION_OK,
                  expected)
            << text;
    }
}
