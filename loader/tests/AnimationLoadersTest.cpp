// Animation curves, channel bindings, skin data and morph controllers read from documents.
#include "LoaderTestSupport.h"

#include "loader/SidTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Loads small documents put together from strings, and checks what reaches a recording writer, an
// error list and the loader's own tables. Loaded runs the load in its constructor, so a test body
// just compares results. The smaller helpers write sources and the inputs that refer to them, tied
// together by the ids passed in; the larger ones build an animation, a skin or two geometries with
// fixed ids, which the tests' targets and urls then name. The loader is constructed with the
// address of errors, so errors is declared before it and outlives it.
struct Loaded {
    LoaderTest::RecordingErrors errors;
    Morrask::DocumentLoader loader{&errors};
    LoaderTest::RecordingWriter writer;

    // The kinds are set before the load, which takes place right here. The ASSERT macros return
    // from the function and cannot be used in a constructor, so a failed load is noted with EXPECT
    // and the test goes on.
    explicit Loaded(const std::string& body, Morrask::ObjectKindFlags kinds = Morrask::ObjectKinds::ALL) {
        loader.setObjectKinds(kinds);
        EXPECT_TRUE(LoaderTest::loadText(loader, writer, LoaderTest::document14(body)));
    }
    // Matches a part of a message, so a test can quote just the piece it is about.
    bool hasError(const std::string& text) const {
        for (const auto& e : errors.errors)
            if (e.message.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// The array's id is the source's with "-a" added, and the accessor counts elements, not values: a
// count of 6 with a stride of 3 declares 6 values and 2 elements. A stride of 0 leaves the
// attribute out and counts one value an element. The count is not compared with the values, so the
// caller keeps the two in step.
std::string floats(const std::string& id, const std::string& values, int count, int stride, const std::string& params) {
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"" + std::to_string(count) + "\">" +
           values + "</float_array><technique_common><accessor source=\"#" + id + "-a\" count=\"" +
           std::to_string(count / (stride == 0 ? 1 : stride)) + "\"" +
           (stride == 0 ? std::string() : " stride=\"" + std::to_string(stride) + "\"") + ">" + params +
           "</accessor></technique_common></source>";
}

// Writes no accessor, so the loader has just the array to go by. The element is the array's tag:
// with IDREF_array the joint names of a skin are taken as ids, with Name_array they are not.
std::string names(const std::string& id, const std::string& element, const std::string& values, int count) {
    return "<source id=\"" + id + "\"><" + element + " id=\"" + id + "-a\" count=\"" + std::to_string(count) + "\">" +
           values + "</" + element + "></source>";
}

const char* const TIME = "<param name=\"TIME\" type=\"float\"/>";
const char* const XYZ = "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>";

// `count` values 0, 1, 2 ...
std::string outputs(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? " " : "") + std::to_string(i);
    return text;
}

// Writes no offset; inputs that need one are spelled out where they are used.
std::string input(const char* semantic, const std::string& source) {
    return std::string("<input semantic=\"") + semantic + "\" source=\"#" + source + "\"/>";
}

// An animation of one sampler "s" (two keys of X) and the channels given.
std::string oneSamplerAnimation(const std::string& channels) {
    // The ids "a", "in", "out" and "s" are fixed, so the channels have to name "#s" to reach the
    // sampler.
    return "<library_animations><animation id=\"a\">" + floats("in", "0 1", 2, 1, TIME) +
           floats("out", "0 1", 2, 1, "<param name=\"X\" type=\"float\"/>") + "<sampler id=\"s\">" +
           input("INPUT", "in") + input("OUTPUT", "out") + "</sampler>" + channels +
           "</animation></library_animations>";
}

}  // namespace

TEST(AnimationsLoader, CurvesTakeTheirSamplerInputs) {
    // Both lists hold two keys of six values and stand in the document in every case; what varies
    // is whether the sampler names them.
    const std::string tangents = floats("it", "0 0 0 0 0 0 0 0 0 0 0 0", 12, 6, "") +
                                 floats("ot", "1 1 1 1 1 1 1 1 1 1 1 1", 12, 6, "");
    // outStride picks between an output of three and of four values a key. perKey is filled where
    // the keys differ: LINEAR BEZIER gives 7 for the curve and {1, 2} for its keys, while two
    // equal keys give one value and an empty list. tangentsKept is false for LINEAR LINEAR
    // although its sampler names both tangent lists.
    struct Case {
        std::string interpolation;
        int outStride;
        int32_t expectedInterpolation;
        std::vector<int32_t> perKey;
        bool tangentsKept;
        std::vector<int32_t> dimensions;
        // After X, Y and Z.
        std::string fourthParam;
    } cases[] = {
        {"LINEAR LINEAR", 3, 1, {}, false, {2, 2, 2}, ""},
        {"LINEAR BEZIER", 3, 7, {1, 2}, true, {2, 2, 2}, ""},
        {"", 3, 1, {}, false, {2, 2, 2}, ""},
        // A value past the params, or of a param without a name, is skipped.
        {"STEP STEP", 4, 6, {}, false, {2, 2, 2}, ""},
        {"STEP STEP", 4, 6, {}, false, {2, 2, 2}, "<param type=\"float\"/>"},
        {"STEP STEP", 4, 6, {}, false, {0, 0, 0, 0}, "<param name=\"W\" type=\"float\"/>"},
    };
    for (const Case& c : cases) {
        // With four values a key, a 9 follows the three that count. Without a name for it the 9s
        // drop out and 0 0 0 1 2 3 is left, the same as with a stride of 3; the param W turns it
        // into a fourth dimension.
        const std::string out = c.outStride == 3 ? floats("out", "0 0 0 1 2 3", 6, 3, XYZ)
                                                 : floats("out", "0 0 0 9 1 2 3 9", 8, 4, XYZ + c.fourthParam);
        // An empty interpolation leaves out the source and, further down, its input and the
        // tangent inputs. The curve is then expected to be 1, the same as for LINEAR LINEAR.
        const std::string interpolation =
            c.interpolation.empty() ? std::string() : names("ip", "Name_array", c.interpolation, 2);
        Loaded loaded("<library_animations><animation id=\"a\" name=\"Move\">" + floats("in", "0 1", 2, 1, TIME) + out +
                      interpolation + tangents + "<sampler id=\"s\">" + input("INPUT", "in") + input("OUTPUT", "out") +
                      (c.interpolation.empty() ? std::string() : input("INTERPOLATION", "ip")) +
                      (c.interpolation.empty() ? std::string()
                                               : input("IN_TANGENT", "it") + input("OUT_TANGENT", "ot")) +
                      "</sampler></animation></library_animations>");
        // Has to stop the test when there is no curve, as curves[0] is read next; the first error,
        // if there is one, is printed to tell why.
        ASSERT_EQ(loaded.writer.curves.size(), 1u) << c.interpolation << (loaded.errors.errors.empty() ? "" : loaded.errors.errors[0].message);
        const LoaderTest::CurveCopy& curve = loaded.writer.curves[0];
        EXPECT_EQ(curve.name, "Move");
        EXPECT_EQ(curve.originalId, "a");
        EXPECT_EQ(curve.inputDimension, 1);
        EXPECT_EQ(curve.inputs, (std::vector<float>{0, 1}));
        EXPECT_EQ(curve.outDimension, c.dimensions.size()) << c.interpolation;
        EXPECT_EQ(curve.outputDimensions, c.dimensions) << c.interpolation;
        // With W the 9s belong to the outputs, so this list holds for three dimensions alone.
        if (c.dimensions.size() == 3) {
            EXPECT_EQ(curve.outputs, (std::vector<float>{0, 0, 0, 1, 2, 3})) << c.interpolation;
        }
        EXPECT_EQ(curve.interpolation, c.expectedInterpolation) << c.interpolation;
        EXPECT_EQ(curve.interpolations, c.perKey) << c.interpolation;
        EXPECT_EQ(curve.inTangents.size(), c.tangentsKept ? 12u : 0u) << c.interpolation;
        EXPECT_EQ(curve.outTangents.size(), c.tangentsKept ? 12u : 0u) << c.interpolation;
    }
}

// Key times are read in double, as the parser reads them in float, split across text pieces or not;
// a list the parser reads short, or one of several values per key, keeps its floats.
TEST(AnimationsLoader, KeyTimesAreReadInDouble) {
    // exact is the list expected in double, empty where the loader is to keep none, and inputs is
    // the list expected in float. A negative stride is a mark of this table: its absolute value
    // goes into the document, and the second param is written without a name. So -2 on "0 1 2 3"
    // leaves the times 0 and 2.
    struct Case {
        const char* name;
        std::string times;
        int count;
        int stride;
        std::vector<double> exact;
        std::vector<float> inputs;
    } cases[] = {
        {"a long timeline", "100000 100000.0333333 100000.0666667", 3, 1, {100000, 100000.0333333, 100000.0666667},
         {100000, 100000.0333333f, 100000.0666667f}},
        {"signs, exponents, NaN and INF", " -1.5e3\n+2E-1\tNaN INF ", 4, 1,
         {-1500, 0.2, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()},
         {-1500, 0.2f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}},
        {"an exponent after a blank", "1.5e 3 2", 2, 1, {1500, 2}, {1500, 2}},
        {"two values a key", "0 1 2 3", 4, 2, {}, {0, 1, 2, 3}},
        // The value of a param without a name is skipped: one time a key.
        {"a time and a value skipped", "0 1 2 3", 4, -2, {0, 2}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string params = c.stride == 1   ? TIME
                                   : c.stride == 2 ? "<param name=\"A\" type=\"float\"/><param name=\"B\" type=\"float\"/>"
                                                   : "<param name=\"A\" type=\"float\"/><param type=\"float\"/>";
        // The output gets as many values as the case expects input floats, so the two lists stay
        // in step when a param is skipped: four times read as two get two outputs.
        Loaded loaded("<library_animations><animation id=\"a\">" + floats("in", c.times, c.count, std::abs(c.stride), params) +
                      floats("out", outputs(c.inputs.size()), int(c.inputs.size()), 1,
                             "<param name=\"X\" type=\"float\"/>") +
                      "<sampler id=\"s\">" +
                      input("INPUT", "in") + input("OUTPUT", "out") + "</sampler></animation></library_animations>");
        ASSERT_EQ(loaded.writer.curves.size(), 1u);
        // Near 100000 neighbouring floats are 1/128 apart, so 100000.0333333 becomes 100000.03125
        // in the float list. The double list has to keep the digits.
        const std::vector<double>& exact = loaded.writer.curves[0].exactInputs;
        const std::vector<float>& inputs = loaded.writer.curves[0].inputs;
        // Compared before the loop indexes both lists. For two values a key both are empty, and
        // the loop below does not run.
        ASSERT_EQ(exact.size(), c.exact.size());
        // Within the reading's rounding: a power of ten times the digits.
        auto same = [](double a, double b, double tolerance) {
            // NaN differs from itself, so it needs a test of its own, and infinity minus infinity
            // is NaN, so equal infinities have to match by a == b. For other values the tolerance
            // is relative: 1e-15 at 100000 allows a difference of 1e-10.
            return a == b || (std::isnan(a) && std::isnan(b)) || std::abs(a - b) <= tolerance * std::abs(b);
        };
        for (std::size_t i = 0; i < exact.size(); ++i)
            EXPECT_TRUE(same(exact[i], c.exact[i], 1e-15)) << exact[i];
        ASSERT_EQ(inputs.size(), c.inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i)
            EXPECT_TRUE(same(inputs[i], c.inputs[i], 1e-7)) << inputs[i];
    }
}

// Tangent points, (X, Y) pairs whose X is a time, are read in double as key times are; a list of
// other params keeps its floats.
TEST(AnimationsLoader, TangentPointsAreReadInDouble) {
    const std::string xy = "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>";
    const std::string points = "99999.99 0.5 100000.0222222 1.25";
    // The first row spells out its type so that the type of the whole list can be deduced from it.
    // An empty exact means that no double list is expected for those params.
    for (const auto& [params, exact] :
         {std::pair<std::string, std::vector<double>>{xy, {99999.99, 0.5, 100000.0222222, 1.25}},
          {"<param name=\"X\" type=\"float\"/><param name=\"Z\" type=\"float\"/>", {}},
          {"<param type=\"float\"/><param type=\"float\"/>", {}}}) {
        SCOPED_TRACE(params);
        // Four values at this stride make two tangent points, one for each of the two keys.
        const int stride = 2;
        Loaded loaded("<library_animations><animation id=\"a\">" + floats("in", "100000 100000.0333333", 2, 1, TIME) +
                      floats("out", "0 1", 2, 1, "<param name=\"X\" type=\"float\"/>") +
                      floats("it", points, 4, stride, params) + floats("ot", points, 4, stride, params) +
                      names("ip", "Name_array", "BEZIER BEZIER", 2) +
                      "<sampler id=\"s\">" + input("INPUT", "in") + input("OUTPUT", "out") + input("IN_TANGENT", "it") +
                      input("OUT_TANGENT", "ot") + input("INTERPOLATION", "ip") +
                      "</sampler></animation></library_animations>");
        ASSERT_EQ(loaded.writer.curves.size(), 1u);
        const LoaderTest::CurveCopy& curve = loaded.writer.curves[0];
        ASSERT_EQ(curve.exactInTangents.size(), exact.size());
        // The margin is relative, about 0.0001 at 99999.99. The nearest float is 99999.9921875,
        // about 0.002 off, so a time that went through float fails here. 0.5 and 1.25 are exact in
        // float and could not show the difference.
        for (std::size_t i = 0; i < exact.size(); ++i)
            EXPECT_NEAR(curve.exactInTangents[i], exact[i], 1e-9 * exact[i]) << i;
        // The float list is expected for the three rows alike, whether doubles are kept beside it
        // or not.
        EXPECT_EQ(curve.inTangents.size(), 4u);
    }
}

// The first animation has no id, its sampler has none either, and its output param has no name.
// The second has a sampler without an OUTPUT, which makes the curve invalid, and a channel that is
// well formed.
TEST(AnimationsLoader, GeneratedIdsUnboundSamplersAndInvalidCurves) {
    const std::string sources = floats("in", "0 1", 2, 1, TIME) + floats("out", "0 1", 2, 1, "<param type=\"float\"/>");
    Loaded loaded("<library_animations>"
                  "<animation><source id=\"i0\"><float_array id=\"i0a\" count=\"2\">0 1</float_array><technique_common>"
                  "<accessor source=\"#i0a\" count=\"2\">" + std::string(TIME) + "</accessor></technique_common></source>"
                  "<source id=\"o0\"><float_array id=\"o0a\" count=\"2\">5 6</float_array><technique_common>"
                  "<accessor source=\"#o0a\" count=\"2\"><param type=\"float\"/></accessor></technique_common></source>"
                  "<sampler>" + input("INPUT", "i0") + input("OUTPUT", "o0") + "</sampler></animation>"
                  "<animation name=\"Broken\"><sampler id=\"empty\">" + input("INPUT", "i0") + "</sampler>"
                  "<channel source=\"#empty\" target=\"n/t.X\"/></animation>"
                  "</library_animations>");
    // One curve from two animations: the one named Broken fails its check and does not reach the
    // writer.
    ASSERT_EQ(loaded.writer.curves.size(), 1u);
    EXPECT_EQ(loaded.writer.curves[0].originalId, "animation_0");
    // Without a sampler id there is no entry to classify the output for.
    EXPECT_EQ(loaded.writer.curves[0].outputDimensions, (std::vector<int32_t>{0}));
    // A lone param without a name keeps its values here, unlike the unnamed fourth param in
    // CurvesTakeTheirSamplerInputs, whose values are skipped.
    EXPECT_EQ(loaded.writer.curves[0].outputs, (std::vector<float>{5, 6}));
    // The check's first finding names what is wrong.
    EXPECT_TRUE(loaded.hasError("Animation curve \"Broken\" not valid! Animation curve has no dimension; the curve is left "
                                "out."));
    // The invalid curve's sampler still binds its channel.
    ASSERT_EQ(loaded.loader.pendingAnimationBindings().size(), 1u);
    // No element of this document has the id "n", so the target is compared as text.
    EXPECT_EQ(loaded.loader.pendingAnimationBindings()[0].target.toString(), "n/t.X");
}

// Sources stay addressable for the whole library; of two with one id, a sampler reads its own animation's.
TEST(AnimationsLoader, ASamplerFindsASourceOfItsIdInTheWholeLibrary) {
    // The animation "first" has no sampler and gives no curve. It is there for its two sources,
    // "in" and "out".
    const std::string out = floats("out", "7 8", 2, 1, "<param name=\"X\" type=\"float\"/>");
    std::string library = "<library_animations><animation id=\"first\">" + floats("in", "0 1", 2, 1, TIME) + out +
                          "</animation>";
    // Puts 300 animations with sources of their own between "out" and the sampler that reads it at
    // the end of the library. The number goes into the values as well, so a curve that took a
    // neighbour's source would show it.
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        library += "<animation id=\"a" + n + "\">" + floats("in" + n, "0 " + n, 2, 1, TIME) +
                   floats("out" + n, n + " 1", 2, 1, "<param name=\"X\" type=\"float\"/>") + "<sampler id=\"s" + n +
                   "\">" + input("INPUT", "in" + n) + input("OUTPUT", "out" + n) + "</sampler></animation>";
    }
    // "last" has its own "in" with 5 6, which has to win over the 0 1 of "first". It has no "out",
    // so the one from "first" serves. Of its two OUTPUT inputs the first counts: the outputs are 7
    // 8, not the 299 1 of "out299".
    library += "<animation id=\"last\">" + floats("in", "5 6", 2, 1, TIME) + "<sampler id=\"s\">" +
               input("INPUT", "in") + input("OUTPUT", "out") + input("OUTPUT", "out299") +
               "</sampler></animation></library_animations>";
    Loaded loaded(library);
    // 300 from the loop and one from "last".
    ASSERT_EQ(loaded.writer.curves.size(), 301u);
    EXPECT_EQ(loaded.writer.curves[17].inputs, (std::vector<float>{0, 17}));
    EXPECT_EQ(loaded.writer.curves[17].outputs, (std::vector<float>{17, 1}));
    const LoaderTest::CurveCopy& last = loaded.writer.curves.back();
    EXPECT_EQ(last.originalId, "last");
    EXPECT_EQ(last.inputs, (std::vector<float>{5, 6}));
    EXPECT_EQ(last.outputs, (std::vector<float>{7, 8}));
    // Two animations use the source id "in", and that alone is not to be reported.
    EXPECT_FALSE(loaded.hasError("share the id"));
}

TEST(AnimationsLoader, ChannelsBecomeAnimationListsOfTheirTargets) {
    // Five channels: two on the translate, one on the matrix, one on a sid the scene does not
    // have, and one from a sampler that does not exist. The first three end up as bindings of the
    // lists checked below.
    const std::string library = oneSamplerAnimation(
        "<channel source=\"#s\" target=\"n/tr.X\"/><channel source=\"#s\" target=\"n/tr(2)\"/>"
        "<channel source=\"#s\" target=\"n/m(1)(3)\"/><channel source=\"#s\" target=\"n/missing\"/>"
        "<channel source=\"#nosampler\" target=\"n/tr\"/>");
    const std::string scene =
        "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\"><translate sid=\"tr\">0 0 0</translate>"
        "<matrix sid=\"m\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix></node></visual_scene></library_visual_scenes>";
    Loaded loaded(library + scene);
    ASSERT_EQ(loaded.writer.curves.size(), 1u);
    // A list belongs to a transformation, not to a channel: tr.X and tr(2) share the first one,
    // m(1)(3) has the second, and "n/missing" adds none.
    ASSERT_EQ(loaded.writer.animationLists.size(), 2u);
    const Daskel::AnimationList& translate = *loaded.writer.animationLists[0];
    ASSERT_EQ(translate.bindings.getCount(), 2u);
    EXPECT_EQ(translate.bindings[0].animation, loaded.writer.curves[0].uniqueId);
    EXPECT_EQ(translate.bindings[0].animationClass, 3);
    EXPECT_EQ(translate.bindings[1].animationClass, 15);
    // A single index in parentheses is kept as firstIndex. The two of m(1)(3) are kept in the
    // order written, 1 as firstIndex and 3 as secondIndex.
    EXPECT_EQ(translate.bindings[1].firstIndex, 2u);
    const Daskel::AnimationList& matrix = *loaded.writer.animationLists[1];
    EXPECT_EQ(matrix.bindings[0].animationClass, 16);
    EXPECT_EQ(matrix.bindings[0].firstIndex, 1u);
    EXPECT_EQ(matrix.bindings[0].secondIndex, 3u);
    const Daskel::Node& node = *loaded.writer.visualScenes.at(0)->rootNodes[0];
    // The link back from the scene: the translate carries the id of the list that drives it.
    EXPECT_EQ(node.transformations()[0]->animationList, translate.uniqueId);

    // Without the animation kind no curve is written, but the channels still bind.
    Loaded withoutCurves(library + scene, Morrask::ObjectKinds::ALL & ~Morrask::ObjectKinds::ANIMATION);
    EXPECT_TRUE(withoutCurves.writer.curves.empty());
    // Four of the five channels. The one to "n/missing" counts too, as its sampler exists and the
    // sid is not looked up for this; the one from "nosampler" makes no binding.
    EXPECT_EQ(withoutCurves.loader.pendingAnimationBindings().size(), 4u);
}

// A transformation without a sid takes no place in the tree: nothing can address it. Those
// with a sid around it, and the child nodes, keep their places and bind as before.
TEST(AnimationsLoader, TransformationsWithoutASidTakeNoPlaceInTheTree) {
    // The sid "tr" is used in the node "n" and again in its child "c", so the id before the slash
    // has to pick the right translate.
    const std::string library = oneSamplerAnimation(
        "<channel source=\"#s\" target=\"n/tr.X\"/><channel source=\"#s\" target=\"c/tr(1)\"/>");
    const std::string scene =
        "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\"><rotate>0 0 1 0</rotate>"
        "<translate sid=\"tr\">0 0 0</translate><scale>1 1 1</scale><node id=\"c\"><translate>1 0 0</translate>"
        "<translate sid=\"tr\">0 0 0</translate></node></node></visual_scene></library_visual_scenes>";
    Loaded loaded(library + scene);
    const auto& ids = loaded.loader.getIdSidNodes();
    ASSERT_EQ(ids.count("n"), 1u);
    std::vector<std::string> sids;
    for (const Morrask::SidTreeNode* child = ids.at("n")->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        sids.push_back(child->getSid());
    }
    // The rotate and the scale leave no entry. The empty string is the child node "c", which has
    // an id but no sid and still takes its place.
    EXPECT_EQ(sids, (std::vector<std::string>{"tr", ""}));
    ASSERT_EQ(loaded.writer.animationLists.size(), 2u);
    const Daskel::Node& node = *loaded.writer.visualScenes.at(0)->rootNodes[0];
    ASSERT_EQ(node.transformations().getCount(), 3u);
    // This index counts transformations with and without a sid: the rotate is 0, the translate 1
    // and the scale 2. Leaving the others out of the tree must not shift the list to another
    // transformation.
    EXPECT_EQ(node.transformations()[1]->animationList, loaded.writer.animationLists[0]->uniqueId);
    EXPECT_EQ(loaded.writer.animationLists[0]->bindings[0].animationClass, 3);
    const Daskel::Node& child = *node.childNodes()[0];
    ASSERT_EQ(child.transformations().getCount(), 2u);
    // The first translate of "c" has no sid, so the list has to sit on the second.
    EXPECT_EQ(child.transformations()[1]->animationList, loaded.writer.animationLists[1]->uniqueId);
    EXPECT_EQ(loaded.writer.animationLists[1]->bindings[0].firstIndex, 1u);
}

// The target's member decides what a channel drives, whatever the output's params are called.
TEST(AnimationsLoader, TheTargetsMemberGivesTheChannelsClass) {
    // params is tested for being empty and nothing more: empty writes params without a name, other
    // text names them X. stride is the number of values a key takes, and an animationClass of 0
    // marks a target that has to be refused.
    struct Case {
        const char* target;
        const char* params;
        int stride;
        int32_t animationClass;
    };
    const std::string named = "<param name=\"X\" type=\"float\"/>";
    const std::string unnamed = "<param type=\"float\"/>";
    // Rows that differ in the params alone show that these do not matter: rz.ANGLE is 13 with X
    // and without a name, and tr.Y is 4 though its param is called X. Targets without a member
    // take the whole value: tr with 3 values is 2, m with 16 values is 14.
    const Case cases[] = {
        {"n/tr.Y", "X", 1, 4},        {"n/tr.Z", "", 1, 5},        {"n/rz.ANGLE", "", 1, 13},
        {"n/rz.ANGLE", "X", 1, 13},   {"n/tr.X", "", 1, 3},        {"n/tr", "", 3, 2},
        {"n/m", "", 16, 14},          {"n/tr.W", "X", 1, 0},       {"n/rz(3)", "X", 1, 15},
        {"n/tr.R", "X", 1, 8},        {"n/tr.B", "", 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::string values;
        // Two keys' worth of values, to go with the two times: a stride of 16 writes 32 of them.
        for (int i = 0; i < 2 * c.stride; ++i)
            values += (i ? " " : "") + std::to_string(i);
        std::string params;
        for (int i = 0; i < c.stride; ++i)
            params += std::string(c.params).empty() ? unnamed : named;
        // The node has one translate, one rotate and one matrix, so the table can reach the three
        // kinds by sid. The time param has no name either.
        const std::string body =
            "<library_animations><animation id=\"a\">" + floats("in", "0 1", 2, 1, unnamed) +
            floats("out", values, 2 * c.stride, c.stride, params) + "<sampler id=\"s\">" + input("INPUT", "in") +
            input("OUTPUT", "out") + "</sampler><channel source=\"#s\" target=\"" + c.target +
            "\"/></animation></library_animations><library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\">"
            "<translate sid=\"tr\">0 0 0</translate><rotate sid=\"rz\">0 0 1 0</rotate>"
            "<matrix sid=\"m\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix></node></visual_scene></library_visual_scenes>";
        Loaded loaded(body);
        // W selects nothing on a translate, and the output's param being called X does not change
        // that.
        if (c.animationClass == 0) {
            // Reported with its target, and not bound.
            EXPECT_TRUE(loaded.hasError(std::string("Animation channel target \"") + c.target + "\" selects no value"));
            EXPECT_TRUE(loaded.writer.animationLists.empty());
            // There is no list to look into for a refused target, and the checks below index the
            // first one.
            continue;
        }
        ASSERT_EQ(loaded.writer.animationLists.size(), 1u);
        EXPECT_EQ(loaded.writer.animationLists[0]->bindings[0].animationClass, c.animationClass);
    }
}

namespace {

// Two vertices with one influence each. The offsets make the numbers of v pairs, here joint 0 with
// weight 0 and joint 1 with weight 1. It refers to the sources "j" and "w", so a skin needs both
// to be complete.
const char* const WEIGHTS =
    "<vertex_weights count=\"2\"><input semantic=\"JOINT\" source=\"#j\" offset=\"0\"/>"
    "<input semantic=\"WEIGHT\" source=\"#w\" offset=\"1\"/><vcount>1 1</vcount><v>0 0 1 1</v></vertex_weights>";

// Writes the sources "j" with three joint names, "m" with 48 matrix values and "w" with two
// weights. The matrices' stride is left to the caller: 16 makes three matrices, 12 makes four
// elements too short to be one. The skin's source is "g", so geometry() goes into the same
// document.
std::string skin(const std::string& controllerAttributes, const std::string& jointsElement, const std::string& matrices,
                 int matrixStride, const std::string& weights = WEIGHTS) {
    return "<controller " + controllerAttributes + "><skin source=\"#g\">" +
           names("j", jointsElement, "a b c", 3) + floats("m", matrices, 48, matrixStride, "") +
           floats("w", "1 0.5", 2, 1, "") + "<joints>" + input("JOINT", "j") + input("INV_BIND_MATRIX", "m") +
           "</joints>" + weights + "</skin></controller>";
}

// Three matrices, row by row. The first two have the values of the identity; the third has a 5 in
// row 2, column 3, counted from 0, which lets a test tell the matrices and the order of their
// values apart.
const char* const IDENTITY3 =
    "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 0 1 0 0 0 0 1 5 0 0 0 1";

// "g" is one triangle. "g2" has the same positions and no primitives, and serves as a morph
// target. The tests count on this order: in the writer "g" is geometry 0 and "g2" is geometry 1.
std::string geometry() {
    return "<library_geometries><geometry id=\"g\"><mesh>" + floats("gp", "0 0 0 1 0 0 0 1 0", 9, 3, XYZ) +
           "<vertices id=\"gv\"><input semantic=\"POSITION\" source=\"#gp\"/></vertices>"
           "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#gv\" offset=\"0\"/><p>0 1 2</p></triangles>"
           "</mesh></geometry><geometry id=\"g2\"><mesh>" + floats("g2p", "0 0 0 1 0 0 0 1 0", 9, 3, XYZ) +
           "<vertices id=\"g2v\"><input semantic=\"POSITION\" source=\"#g2p\"/></vertices></mesh></geometry>"
           "</library_geometries>";
}

}  // namespace

TEST(ControllersLoader, SkinDataJointsMatricesAndWeights) {
    // Both rows have to give the same skin. With offsets 0 and 1 the list v holds pairs, as in
    // WEIGHTS; with offset 0 for both inputs one number is the index of the joint and of the
    // weight, so "0 1" means the same as "0 0 1 1".
    struct Case {
        const char* weights;
        std::vector<int32_t> joints;
        std::vector<uint32_t> weightIndices;
    } cases[] = {
        {"<vertex_weights count=\"2\"><input semantic=\"JOINT\" source=\"#j\" offset=\"0\"/>"
         "<input semantic=\"WEIGHT\" source=\"#w\" offset=\"1\"/><vcount>1 1</vcount><v>0 0 1 1</v></vertex_weights>",
         {0, 1},
         {0, 1}},
        {"<vertex_weights count=\"2\"><input semantic=\"JOINT\" source=\"#j\" offset=\"0\"/>"
         "<input semantic=\"WEIGHT\" source=\"#w\" offset=\"0\"/><vcount>1 1</vcount><v>0 1</v></vertex_weights>",
         {0, 1},
         {0, 1}},
    };
    for (const Case& c : cases) {
        Loaded loaded(geometry() + "<library_controllers>" + skin("id=\"sk\" name=\"Skin\"", "Name_array", IDENTITY3, 16, c.weights) +
                      "</library_controllers>");
        ASSERT_EQ(loaded.writer.skins.size(), 1u) << c.weights;
        const LoaderTest::SkinDataCopy& data = loaded.writer.skins[0];
        EXPECT_EQ(data.originalId, "sk");
        EXPECT_EQ(data.name, "Skin");
        EXPECT_EQ(data.jointsCount, 3u);
        ASSERT_EQ(data.inverseBindMatrices.size(), 3u);
        // The 5 is value 11 of the third matrix, 2 * 4 + 3. Read column by column it would land at
        // row 3, column 2.
        EXPECT_EQ(data.inverseBindMatrices[2].get(2, 3), 5.0);
        // This matrix was read with the identity's values, and isIdentity is still expected to be
        // false. It is true for the bind shape below, which the document does not give.
        EXPECT_FALSE(data.inverseBindMatrices[0].isIdentity());
        EXPECT_TRUE(data.bindShape.isIdentity());
        EXPECT_EQ(data.weights, (std::vector<float>{1, 0.5f}));
        EXPECT_EQ(data.jointsPerVertex, (std::vector<uint32_t>{1, 1}));
        EXPECT_EQ(data.jointIndices, c.joints) << c.weights;
        EXPECT_EQ(data.weightIndices, c.weightIndices) << c.weights;
        // The loader keeps the joint names under the unique id of the skin data. In the written
        // copy just their number is checked.
        const auto& names = loaded.loader.skinJointNames().at(data.uniqueId);
        EXPECT_EQ(names.names, (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_FALSE(names.namesAreIds);
    }

    // 48 values at a stride of 12 count as 4 elements, and the loader takes none of them as a
    // matrix.
    Loaded badStride(geometry() + "<library_controllers>" +
                     skin("id=\"sk\"", "IDREF_array", IDENTITY3, 12) + "</library_controllers>");
    EXPECT_TRUE(badStride.hasError(
        "Stride of sourceBase of skin controller with semantic SEMANTIC_INV_BIND_MATRIX not valid!"));
    // No skin is written here that could give the id to look up, so the first entry is taken. The
    // names are kept even though the skin itself is dropped.
    EXPECT_TRUE(badStride.loader.skinJointNames().begin()->second.namesAreIds);
    // Without its matrices the skin data fails its check: it is dropped, and said to be.
    EXPECT_TRUE(badStride.writer.skins.empty());
    EXPECT_TRUE(badStride.hasError("Skin controller \"sk\" not valid! found 0 bind matrices and 3 joints; the skin is "
                                   "left out."));
}

TEST(ControllersLoader, MorphTargetsAndWeights) {
    // The second target, "later", stands in a library after the controller, so the morph's
    // reference to it has to hold before the geometry is read. The weights' source has no
    // accessor.
    Loaded loaded(geometry() +
                  "<library_controllers><controller id=\"mo\"><morph source=\"#g\">" +
                  names("t", "IDREF_array", "g2 later", 2) +
                  "<source id=\"w\"><float_array id=\"wa\" count=\"2\">0.25 0.75</float_array></source>"
                  "<targets>" + input("MORPH_TARGET", "t") + input("MORPH_WEIGHT", "w") +
                  "</targets></morph></controller></library_controllers>"
                  "<library_geometries><geometry id=\"later\"><mesh>" + floats("lp", "0 0 0", 3, 3, XYZ) +
                  "<vertices id=\"lv\"><input semantic=\"POSITION\" source=\"#lp\"/></vertices></mesh></geometry>"
                  "</library_geometries>");
    // Reported, but the morph survives it: its two weights are still expected at the end of the
    // test.
    EXPECT_TRUE(loaded.hasError("SEMANTIC_MORPH_WEIGHT not found! Assuming stride 1!"));
    ASSERT_EQ(loaded.writer.morphControllers.size(), 1u);
    const Daskel::MorphController& morph = *loaded.writer.morphControllers[0];
    EXPECT_EQ(morph.originalId, "mo");
    // The order is "g", "g2", "later": the base mesh first, then the two targets in the order of
    // the IDREF_array.
    ASSERT_EQ(loaded.writer.geometries.size(), 3u);
    EXPECT_EQ(morph.source, loaded.writer.geometries[0].uniqueId);
    ASSERT_EQ(morph.morphTargets.getCount(), 2u);
    EXPECT_EQ(morph.morphTargets[0], loaded.writer.geometries[1].uniqueId);
    EXPECT_EQ(morph.morphTargets[1], loaded.writer.geometries[2].uniqueId);
    // The weights are asked for as floats, so a null pointer here means that they were not read as
    // such.
    ASSERT_NE(morph.morphWeights.getFloatValues(), nullptr);
    EXPECT_EQ(morph.morphWeights.getValuesCount(), 2u);
}

TEST(ControllersLoader, ASecondControllerCarriesNothingOfTheFirst) {
    // The second controller has no id and no source called "j" or "w", while WEIGHTS refers to
    // both. Sources left over from "first" would answer those references and could hide that its
    // own are absent.
    Loaded loaded(geometry() + "<library_controllers>" + skin("id=\"first\"", "Name_array", IDENTITY3, 16) +
                  "<controller><skin source=\"#g\">" + floats("w2", "1", 1, 1, "") + floats("w3", "1", 1, 1, "") +
                  floats("w4", "1", 1, 1, "") + "<joints>" + input("JOINT", "nowhere") +
                  "</joints>" + WEIGHTS + "</skin></controller></library_controllers>");
    // The two spaces and the empty quotes belong to the message: the controller's absent id is
    // printed as an empty one.
    EXPECT_TRUE(loaded.hasError("Source with id \"nowhere\" in skin controller with  id \"\" used in input with "
                                "semantic SEMANTIC_JOINT could not be found!"));
    ASSERT_EQ(loaded.writer.skins.size(), 1u);
    EXPECT_EQ(loaded.writer.skins[0].originalId, "first");
}

TEST(ControllersLoader, InstancesReadBeforeTheSkinGetTheirSkinController) {
    // The scene stands before the controllers, so both instances refer to a skin that has not been
    // read yet. The sids a, b and c under "root" match the joint names that skin() writes.
    Loaded loaded(geometry() +
                  "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"root\"><node sid=\"a\" id=\"ja\" type=\"JOINT\"/>"
                  "<node sid=\"b\" id=\"jb\" type=\"JOINT\"/><node sid=\"c\" id=\"jc\" type=\"JOINT\"/></node>"
                  "<node id=\"s1\"><instance_controller url=\"#sk\"><skeleton>#root</skeleton></instance_controller></node>"
                  "<node id=\"s2\"><instance_controller url=\"#sk\"><skeleton>#root</skeleton></instance_controller></node>"
                  "</visual_scene></library_visual_scenes><library_controllers>" +
                  skin("id=\"sk\"", "Name_array", IDENTITY3, 16) + "</library_controllers>");
    // The part after << is evaluated when the check fails, and then there is at least one error,
    // so at(0) finds it.
    EXPECT_TRUE(loaded.errors.errors.empty()) << loaded.errors.errors.at(0).message;
    // Two instances of the same skin with the same skeleton share one skin controller.
    ASSERT_EQ(loaded.writer.skinControllers.size(), 1u);
    const Daskel::SkinController& controller = *loaded.writer.skinControllers[0];
    ASSERT_EQ(controller.joints.getCount(), 3u);
    const Daskel::Node& root = *loaded.writer.visualScenes.at(0)->rootNodes[0];
    // The joints follow the order of the skin's names, found by sid under the skeleton's root: a
    // is "ja", b is "jb" and c is "jc".
    EXPECT_EQ(controller.joints[0], root.childNodes()[0]->uniqueId);
    EXPECT_EQ(controller.joints[1], root.childNodes()[1]->uniqueId);
    EXPECT_EQ(controller.source, loaded.writer.geometries.at(0).uniqueId);
    EXPECT_EQ(controller.joints[2], root.childNodes()[2]->uniqueId);
    // Root node 0 is the skeleton; 1 and 2 are "s1" and "s2". Both instances have to end up at the
    // shared skin controller, not at the skin data their url names.
    for (int i : {1, 2}) {
        const Daskel::Node& node = *loaded.writer.visualScenes.at(0)->rootNodes[i];
        EXPECT_EQ(node.instanceControllers()[0]->targetId, controller.uniqueId);
    }
}

// The instance of a morph over a skin (directly or through a morph) stands for that skin: its
// skeleton binds the skin's joints, and the instance keeps the morph.
TEST(ControllersLoader, AMorphOverASkinGetsTheSkinControllerOfItsInstance) {
    // "mo" has the skin as its source and "outer" has "mo", so the skin is one step away from the
    // first and two from the second. Both stand in one document, which is why their target sources
    // are called "t" and "t2".
    const std::string overSkin = "<controller id=\"mo\"><morph source=\"#sk\">" + names("t", "IDREF_array", "g2", 1) +
                                 "<targets>" + input("MORPH_TARGET", "t") + "</targets></morph></controller>";
    const std::string overMorph = "<controller id=\"outer\"><morph source=\"#mo\">" +
                                  names("t2", "IDREF_array", "g2", 1) + "<targets>" + input("MORPH_TARGET", "t2") +
                                  "</targets></morph></controller>";
    // The two rounds differ in the instance's url alone; both morphs are in the document each
    // time.
    for (const char* shown : {"mo", "outer"}) {
        SCOPED_TRACE(shown);
        Loaded loaded(geometry() + "<library_controllers>" + skin("id=\"sk\"", "Name_array", IDENTITY3, 16) +
                      overSkin + overMorph +
                      "</library_controllers><library_visual_scenes><visual_scene id=\"vs\"><node id=\"root\">"
                      "<node sid=\"a\" id=\"ja\" type=\"JOINT\"/><node sid=\"b\" id=\"jb\" type=\"JOINT\"/>"
                      "<node sid=\"c\" id=\"jc\" type=\"JOINT\"/></node><node id=\"face\"><instance_controller url=\"#" +
                      shown + "\"><skeleton>#root</skeleton></instance_controller></node>"
                      "</visual_scene></library_visual_scenes>");
        ASSERT_EQ(loaded.writer.skinControllers.size(), 1u);
        const Daskel::SkinController& controller = *loaded.writer.skinControllers[0];
        // The skin data and the geometry are those of "sk", so the chain of sources was followed
        // down to the skin, whichever morph the instance names.
        EXPECT_EQ(controller.skinControllerData, loaded.writer.skins.at(0).uniqueId);
        EXPECT_EQ(controller.source, loaded.writer.geometries.at(0).uniqueId);
        const Daskel::Node& root = *loaded.writer.visualScenes.at(0)->rootNodes[0];
        ASSERT_EQ(controller.joints.getCount(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(controller.joints[i], root.childNodes()[i]->uniqueId);
        }
        const Daskel::Node& face = *loaded.writer.visualScenes.at(0)->rootNodes[1];
        // Found by its id, so the test does not rest on the order in which the two morphs are
        // written.
        const auto morph = std::find_if(loaded.writer.morphControllers.begin(), loaded.writer.morphControllers.end(),
                                        [&](const auto& m) { return m->originalId == shown; });
        ASSERT_NE(morph, loaded.writer.morphControllers.end());
        // For a plain skin the instance's target becomes the skin controller; here it stays the
        // morph, and the skin controller is written beside it.
        EXPECT_EQ(face.instanceControllers()[0]->targetId, (*morph)->uniqueId);
    }
}

// A controller source the accessor shapes is read so, and one it cannot be read from is told
// as what it is: an array short of its count by the elements whose values it holds, from the
// offset and past unnamed params; weights or joints of two named values an element by the values
// they give.
TEST(ControllersLoader, ControllerSourcesThatCannotBeReadWholeAreToldAsWhatTheyAre) {
    const std::string weight = "<param name=\"WEIGHT\" type=\"float\"/>";
    const std::string joint = "<param name=\"JOINT\" type=\"name\"/>";
    // Takes both sources as whole text, so a case can shape its accessor freely. They have to keep
    // the ids "j" and "w", which the joints input and WEIGHTS name. The matrices are well formed
    // in every case, so a skin is not lost on their account.
    auto skinOf = [](const std::string& joints, const std::string& weights) {
        return geometry() + "<library_controllers><controller id=\"sk\"><skin source=\"#g\">" + joints +
               floats("m", IDENTITY3, 48, 16, "") + weights + "<joints>" + input("JOINT", "j") +
               input("INV_BIND_MATRIX", "m") + "</joints>" + WEIGHTS + "</skin></controller></library_controllers>";
    };
    const std::string abc = "<source id=\"j\"><Name_array id=\"ja\" count=\"3\">a b c</Name_array>"
                            "<technique_common><accessor source=\"#ja\" count=\"3\" stride=\"1\">" + joint +
                            "</accessor></technique_common></source>";

    // Weights from offset 1, one value in two: the array holds three of the four counted.
    Loaded offset(skinOf(abc, "<source id=\"w\"><float_array id=\"wa\" count=\"6\">9 1 9 0.5 9 0.25</float_array>"
                              "<technique_common><accessor source=\"#wa\" count=\"4\" offset=\"1\" stride=\"2\">" +
                              weight + "</accessor></technique_common></source>"));
    // The elements start at values 1, 3 and 5, which hold 1, 0.5 and 0.25; a fourth would start at
    // value 7 of an array of 6. The third counts as whole although the array ends before its
    // second value, since no param asks for that value.
    EXPECT_TRUE(offset.hasError("The source \"w\" counts 4 element(s) of 2 value(s), but its array holds 6 value(s): "
                                "only the 3 whole element(s) it holds are read."));
    ASSERT_EQ(offset.writer.skins.size(), 1u);
    EXPECT_EQ(offset.writer.skins[0].weights, (std::vector<float>{1, 0.5f, 0.25f}));

    // Joints past their names.
    Loaded shortJoints(skinOf("<source id=\"j\"><Name_array id=\"ja\" count=\"2\">x a</Name_array>"
                              "<technique_common><accessor source=\"#ja\" count=\"3\" offset=\"1\" stride=\"1\">" + joint +
                              "</accessor></technique_common></source>",
                              floats("w", "1 0.5", 2, 1, weight)));
    // The offset of 1 passes over "x", which leaves "a" as the one element; the next would start
    // at value 2, where the array ends.
    EXPECT_TRUE(shortJoints.hasError("The source \"j\" counts 3 element(s) of 1 value(s), but its array holds 2 "
                                     "value(s): only the 1 whole element(s) it holds are read."));
    EXPECT_EQ(shortJoints.loader.skinJointNames().begin()->second.names, (std::vector<std::string>{"a"}));

    // Two named values an element: which is the weight the document does not say.
    Loaded pairs(skinOf(abc, floats("w", "1 0.5 0.5 0.5", 4, 2, weight + "<param name=\"OTHER\" type=\"float\"/>")));
    // Here the second value has a named param, so both count. In the first case the stride was 2
    // as well, but with one param a single weight came from each element.
    EXPECT_TRUE(pairs.hasError("The WEIGHT source \"w\" of skin controller \"sk\" gives 2 values an element where a "
                               "weight is one: the skin takes no weights from it."));
    // Refusing the weights costs the whole skin: nothing is written, rather than a skin without
    // weights.
    EXPECT_TRUE(pairs.writer.skins.empty());

    // The same of joints.
    Loaded jointPairs(skinOf("<source id=\"j\"><Name_array id=\"ja\" count=\"4\">a x b x</Name_array>"
                             "<technique_common><accessor source=\"#ja\" count=\"2\" stride=\"2\">" + joint +
                             "<param name=\"OTHER\" type=\"name\"/></accessor></technique_common></source>",
                             floats("w", "1 0.5", 2, 1, weight)));
    // The check comes before a name is taken: "a x b x" is not read as a and b by picking the
    // param called JOINT.
    EXPECT_TRUE(jointPairs.hasError("The JOINT source \"j\" of skin controller \"sk\" gives 2 names an element where "
                                    "one is read: the skin takes no names from it."));
    EXPECT_TRUE(jointPairs.writer.skins.empty());
}

TEST(AnimationsAndControllers, HugeCountsOnlyReserveRoom) {
    // The counts claim four billion names while the arrays hold one. Room made for the full count
    // would take 32 GB even at eight bytes a name, so the load has to go by what it reads. The
    // three arrays cover an animation source, a Name_array and an IDREF_array of a skin.
    Loaded loaded("<library_animations><animation id=\"a\"><source id=\"ip\"><Name_array id=\"ipa\" count=\"4000000000\">"
                  "LINEAR</Name_array></source></animation></library_animations>"
                  "<library_controllers><controller id=\"c\"><skin source=\"#g\"><source id=\"j\">"
                  "<Name_array id=\"ja\" count=\"4000000000\">a</Name_array></source>"
                  "<source id=\"k\"><IDREF_array id=\"ka\" count=\"4000000000\">a</IDREF_array></source>"
                  "<joints>" + input("JOINT", "j") + "</joints></skin></controller></library_controllers>");
    // One name was read, and the size of the list says so, whatever count was declared.
    EXPECT_EQ(loaded.loader.skinJointNames().begin()->second.names.size(), 1u);
}
