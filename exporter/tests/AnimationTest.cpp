/*
 * Exports small scenes, parses the written documents and compares their animation curves with
 * fixed numbers or with the values the host's own controllers give. Most tests load a scene, run
 * the exporter with an options text, and read the result through an XML wrapper and a curve
 * evaluator that follows the document's interpolation rules. A second fixture skips the full
 * export and feeds controllers straight to the animation exporter, so that single decisions can be
 * checked. Both fixtures work on one host scene and a sandbox directory, so a scene must be loaded
 * or filled before exporting, and a document read after that. The last two tests are plain tables
 * of inputs and results and need no scene.
 */
#include "exporter/AnimationExporter.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

#include "base/Math.h"
#include "base/StringUtils.h"
#include "exporter/COLLADAExporter.h"
#include "exporter/CameraExporter.h"
#include "exporter/tests/ExportFixture.h"
#include "host/sdk/Animatable.h"
#include "host/sdk/SceneFile.h"
#include "hostlink/ConversionFunctor.h"

namespace {

using ExportTest::readFile;
using ExportTest::writeFile;

// The parsed document, freed with the test.
struct Document {
    // Text that does not parse leaves `doc` null. The root element is then null too, `find`
    // returns null and the lists come back empty, so a broken document shows up as a failed size
    // check in the test.
    explicit Document(const std::string& text)
        : doc(xmlReadMemory(text.data(), int(text.size()), "doc.dae", nullptr, 0))
    {
    }
    // Releases the whole tree, so nodes returned by `byId` must not outlive this object. Copying
    // is deleted because two copies would free the same tree.
    ~Document() { xmlFreeDoc(doc); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The element with this id attribute, or null.
    xmlNode* byId(const std::string& id) const { return find(xmlDocGetRootElement(doc), id); }
    // Searches depth first, so with duplicate ids the first one in document order wins. The start
    // element itself is not tested, just what lies below it; `byId` therefore does not find an id
    // on the root element.
    static xmlNode* find(xmlNode* element, const std::string& id)
    {
        for (xmlNode* child = element ? element->children : nullptr; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            // xmlGetProp returns a newly allocated string, or null when the attribute is missing.
            // It is freed before either return below, which is why the result of the comparison is
            // kept in `match`.
            xmlChar* value = xmlGetProp(child, reinterpret_cast<const xmlChar*>("id"));
            bool match = value && id == reinterpret_cast<const char*>(value);
            xmlFree(value);
            if (match)
                return child;
            if (xmlNode* found = find(child, id))
                return found;
        }
        return nullptr;
    }
    // The words of an element's text.
    std::vector<std::string> words(const std::string& id) const
    {
        // A missing element gives an empty list, the same as an element without text. Tests
        // therefore assert the size before they index into the result.
        std::vector<std::string> result;
        xmlNode* element = byId(id);
        if (!element)
            return result;
        xmlChar* content = xmlNodeGetContent(element);
        // The stream takes its own copy of the text, so the libxml buffer can be freed before the
        // words are read.
        std::istringstream in(reinterpret_cast<const char*>(content));
        xmlFree(content);
        std::string word;
        while (in >> word)
            result.push_back(word);
        return result;
    }
    std::vector<double> numbers(const std::string& id) const
    {
        // std::stod throws on a word that does not start with a number, which fails the running
        // test instead of yielding a wrong value.
        std::vector<double> result;
        for (const std::string& word : words(id))
            result.push_back(std::stod(word));
        return result;
    }
    // Owned; null when parsing failed.
    xmlDoc* doc;
};

// A one-value curve of a document evaluated by the COLLADA rules: key i's
// interpolation shapes the segment to key i + 1; BEZIER runs through key i,
// its out-tangent point, key i + 1's in-tangent point and key i + 1, with the
// curve's time solved for; before the first key and after the last the end
// value holds.
struct DocumentCurve {
    // `baseId` is the part shared by the ids of one curve's arrays, such as
    // "node-N_translation.X". The numbers are copied out, so the curve does not need the document
    // afterwards. Arrays that are not in the document stay empty, which `complete` reports.
    DocumentCurve(const Document& doc, const std::string& baseId)
        : times(doc.numbers(baseId + "-input-array")),
          values(doc.numbers(baseId + "-output-array")),
          in(doc.numbers(baseId + "-intangent-array")),
          out(doc.numbers(baseId + "-outtangent-array")),
          interpolations(doc.words(baseId + "-interpolation-array"))
    {
    }
    // Must hold before `at` is called, because `at` indexes the arrays without checking. Tangents
    // are pairs of time and value, so three keys need six numbers in each tangent array; a curve
    // without BEZIER may leave them out. A single key is rejected, as it has no segment.
    bool complete() const
    {
        std::size_t n = times.size();
        bool tangents = in.size() == 2 * n && out.size() == 2 * n;
        bool bezier = std::find(interpolations.begin(), interpolations.end(), "BEZIER") != interpolations.end();
        return n >= 2 && values.size() == n && interpolations.size() == n && (tangents || !bezier);
    }
    double at(double seconds) const
    {
        if (seconds <= times.front())
            return values.front();
        if (seconds >= times.back())
            return values.back();
        // upper_bound finds the first key later than `seconds`, so the key before it starts the
        // segment. With keys at 0, 1/3 and 2/3, the time 0.5 finds index 2 and gives i = 1. The
        // two returns above ensure that both key i and key i + 1 exist.
        std::size_t i = std::size_t(std::upper_bound(times.begin(), times.end(), seconds) - times.begin()) - 1;
        const std::string& kind = interpolations[i];
        if (kind == "STEP")
            return values[i];
        if (kind == "LINEAR")
            return values[i] + (values[i + 1] - values[i]) * (seconds - times[i]) / (times[i + 1] - times[i]);
        auto bez = [](double p0, double p1, double p2, double p3, double s) {
            double r = 1 - s;
            return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
        };
        // The segment uses the out-tangent of key i, at 2i, and the in-tangent of key i + 1, at 2i
        // + 2. Taking both from the same key would bend the curve with a handle of the
        // neighbouring segment.
        double x1 = out[2 * i], y1 = out[2 * i + 1], x2 = in[2 * i + 2], y2 = in[2 * i + 3];
        double low = 0, high = 1;
        // Finds the curve parameter at which the time component reaches `seconds`, by halving the
        // interval. This needs the time to rise with the parameter, which holds when both handles
        // lie within the segment's time span. Sixty halvings shrink the interval to about 1e-18,
        // below what a double can tell apart here. With handles at exact thirds, time and
        // parameter run evenly, so a quarter of the segment gives 0.25.
        for (int iter = 0; iter < 60; ++iter) {
            double mid = 0.5 * (low + high);
            (bez(times[i], x1, x2, times[i + 1], mid) < seconds ? low : high) = mid;
        }
        return bez(values[i], y1, y2, values[i + 1], 0.5 * (low + high));
    }
    // The ticks to compare at: every key, every midpoint, every third of a segment.
    std::vector<TimeValue> probeTicks() const
    {
        std::vector<TimeValue> ticks;
        for (std::size_t i = 0; i < times.size(); ++i) {
            // The document stores seconds while the host is asked in ticks, 4800 to the second.
            // Rounding to the nearest tick undoes the loss from decimal text; truncating could
            // land one tick early. Keys at 0 and 1/3 second give the ticks 0, 533, 800, 1067 and
            // 1600.
            double t = times[i] * 4800.0;
            ticks.push_back(TimeValue(std::lround(t)));
            if (i + 1 == times.size())
                break;
            double span = times[i + 1] * 4800.0 - t;
            for (double f : {1.0 / 3.0, 0.5, 2.0 / 3.0})
                ticks.push_back(TimeValue(std::lround(t + span * f)));
        }
        return ticks;
    }

    // `times` and `interpolations` have one entry per key. `in` and `out` hold time and value in
    // turn, so key k is at 2k and 2k + 1.
    std::vector<double> times, values, in, out;
    std::vector<std::string> interpolations;
};

// Fixture for tests that run the complete exporter and look at the document it writes. Each loader
// also sets the plugin's configuration directory, which must match the place where `exportScene`
// puts the options file.
class Animations : public ExportTest::ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        initWriter();
    }

    void loadExample(const std::string& name)
    {
        ExportFixture::loadExample(name);
        scene().pluginConfigDir = wide("plugcfg\\");
    }
    void loadText(const std::string& text)
    {
        loadSceneText(text, "test.json", scene());
        scene().pluginConfigDir = wide("plugcfg\\");
    }
    // A silent export with the options file `ini`; the document's text.
    std::string exportScene(const std::string& ini = "", const std::string& name = "scene.dae")
    {
        // The file is written even when `ini` is empty, so that a second export in the same test
        // does not pick up the options of the first.
        writeFile(mSandbox / "plugcfg/Vellanor.ini", ini);
        // Widens the name character by character, which is right for ASCII names.
        std::u16string path = wide("out\\") + std::u16string(name.begin(), name.end());
        // The checks here are EXPECT and not ASSERT because a fatal assertion needs a function
        // that returns void. After a failed export the function still goes on to read the file.
        EXPECT_EQ(mExporter.DoExport(path.c_str(), nullptr, core(), TRUE, 0), 1);
        EXPECT_TRUE(told().empty());
        return readFile(mSandbox / "out" / name);
    }
    // A scene of one dummy node whose position controller is `controller` (JSON).
    std::string nodeScene(const std::string& transform, const std::string& range = "[0, 3200]")
    {
        // `transform` is inserted as raw JSON for the node's whole transform controller, so
        // callers pass a full "prs" object. `range` is in ticks; the default of 3200 is 20 frames
        // of 160 ticks. The node name N is what makes the array ids in the tests start with
        // "node-N".
        return R"({"format": "vellanor-host-scene", "version": 1, "scene": {"animationRange": )" + range +
               R"(}, "objects": [{"id": "d", "type": "helper", "kind": "dummy"}],
               "nodes": [{"name": "N", "object": "d", "transform": )" +
               transform + "}]}";
    }

    // One exporter serves every export of a test, so tests that loop over cases also run it again
    // on a changed scene.
    Tavrin::COLLADAExporter mExporter;
};

// ------------------------------------------------------------ documents

TEST_F(Animations, ExampleDocumentsAreExactAndValid)
{
    // `golden` names both the exported file and the expected document. The first two cases export
    // the same scene, once from its keys and once sampled, so they must differ through the options
    // alone.
    struct Case {
        const char* example;
        const char* ini;
        const char* golden;
    };
    const Case cases[] = {
        {"animation.json", "", "animation.dae"},
        {"animation.json", "sampleAnim=1\r\n", "animation-sampled.dae"},
        {"lights.json", "", "lights.dae"},
        {"cameras.json", "", "cameras.dae"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        loadExample(c.example);
        std::string document = exportScene(c.ini, c.golden);
        EXPECT_EQ(document, golden(c.golden));
        std::string output;
        EXPECT_TRUE(ExportTest::validatesAgainstSchema(mSandbox / "out" / c.golden, output)) << output;
    }
}

TEST_F(Animations, NoLibraryWithoutAnimationExportOrAnimatedValues)
{
    // The two halves reach the same result by different ways: first the scene has animation but
    // the option turns it off, then the option is left alone but the position is a constant.
    loadExample("animation.json");
    EXPECT_EQ(exportScene("animations=0\r\n").find("library_animations"), std::string::npos);
    loadText(nodeScene(R"({"type": "prs", "position": [1, 2, 3]})"));
    EXPECT_EQ(exportScene().find("library_animations"), std::string::npos);
}

TEST_F(Animations, BakedMatricesCarryTheirSidOnlyWhenAnimated)
{
    loadExample("animation.json");
    std::string text = exportScene("bakeMatrices=1\r\n");
    for (const char* node : {"Linear", "Bezier", "EulerXYZ", "PositionXYZ", "Constrained"}) {
        SCOPED_TRACE(node);
        std::string id = std::string("node-") + node;
        EXPECT_NE(text.find("<channel source=\"#" + id + "_matrix-sampler\" target=\"" + id + "/matrix\"/>"),
                  std::string::npos);
    }
    EXPECT_EQ(text.find("node-Lamp_matrix"), std::string::npos);
    std::size_t withSid = 0;
    std::size_t without = 0;
    // Counts the opening tags with and without a sid. The prefix compared is exactly 20 characters
    // long; a change to the text needs the length changed with it. The five tags with a sid are
    // the five nodes checked above.
    for (std::size_t at = text.find("<matrix"); at != std::string::npos; at = text.find("<matrix", at + 1))
        ++(text.compare(at, 20, "<matrix sid=\"matrix\"") == 0 ? withSid : without);
    EXPECT_EQ(withSid, 5u);
    EXPECT_EQ(without, 2u);  // the lamp and the camera
    EXPECT_EQ(text.find("<translate"), std::string::npos);
}

// ------------------------------------------------------------ key road

TEST_F(Animations, BezierInterpolationsFollowTheTangentTypes)
{
    // One interpolation is expected per key, including the last, which starts no segment. LINEAR
    // needs a linear tangent at both ends: in the first case key 1 leaves linear and key 2 arrives
    // linear, but in the third case key 0 leaves linear and key 1 arrives custom, so key 0 becomes
    // BEZIER.
    struct Case {
        const char* keys;
        std::vector<std::string> interpolations;
    };
    const Case cases[] = {
        // The last key's own out-tangent type decides alone.
        {R"({"frame": 0, "value": 0}, {"frame": 10, "value": 1, "outType": "linear"},
            {"frame": 20, "value": 2, "inType": "linear", "outType": "linear"})",
         {"BEZIER", "LINEAR", "LINEAR"}},
        // A step out-tangent gives STEP whatever follows; a step in-tangent makes the key before STEP.
        {R"({"frame": 0, "value": 0, "outType": "step", "inType": "linear"},
            {"frame": 10, "value": 1, "outType": "linear"}, {"frame": 20, "value": 2, "inType": "step"})",
         {"STEP", "STEP", "BEZIER"}},
        {R"({"frame": 0, "value": 0, "outType": "linear"}, {"frame": 10, "value": 1, "inType": "custom"},
            {"frame": 20, "value": 2, "outType": "flat"})",
         {"BEZIER", "BEZIER", "BEZIER"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        loadText(nodeScene(R"({"type": "prs", "position": {"type": "positionXYZ", "x": {"type": "bezierFloat",
                              "keys": [)" + std::string(c.keys) + "]}, \"y\": 0, \"z\": 0}}"));
        Document doc(exportScene());
        EXPECT_EQ(doc.words("node-N_translation.X-interpolation-array"), c.interpolations);
    }
}

TEST_F(Animations, BezierTangentHandles)
{
    // Frames of 160 ticks, 1/4800 s per tick; one second beyond the end keys.
    loadText(nodeScene(R"({"type": "prs", "position": {"type": "positionXYZ", "x": {"type": "bezierFloat", "keys": [
        {"frame": 0, "value": 1, "inType": "linear", "outType": "custom", "outTangent": 0.5, "outLength": 0.25},
        {"frame": 10, "value": 4, "inType": "custom", "inTangent": -0.25, "inLength": 0.5, "outType": "step",
         "scaledLengths": true},
        {"frame": 20, "value": 2, "inType": "smooth", "outType": "linear"}]}, "y": 0, "z": 0}})"));
    Document doc(exportScene());
    const double s = 1.0 / 4800.0;
    std::vector<double> in = doc.numbers("node-N_translation.X-intangent-array");
    std::vector<double> out = doc.numbers("node-N_translation.X-outtangent-array");
    ASSERT_EQ(in.size(), 6u);
    ASSERT_EQ(out.size(), 6u);
    struct Row {
        const char* what;
        double actual;
        double expected;
    };
    // Gives 0.5 * 160 / 1600 = 0.05 of the segment, which is 80 ticks. The in-tangent of key 1
    // therefore lies at tick 1520 with the value -0.25 * 80 + 4 = -16.
    const float scaled = 0.5f * (160.0f / 1600.0f);
    // The tangent arrays hold time and value in turn, so key k is at 2k and 2k + 1. Times are
    // compared in seconds, but slopes are per tick: the custom out-tangent of key 0 runs 400 ticks
    // and rises 0.5 * 400, from 1 to 201. A step tangent collapses onto its own key, as in the
    // rows for the out-tangent of key 1.
    const Row rows[] = {
        // First key, linear in: towards the last key's value, a third of a second back.
        {"in time 0", in[0], -4800.0 / 3.0 * s},
        {"in value 0", in[1], 1.0 - (1.0 - 2.0) / 3.0},
        {"out time 0", out[0], 1600.0 * 0.25 * s},
        {"out value 0", out[1], 0.5 * 1600.0 * 0.25 + 1.0},
        // Custom in with scaled lengths: the length times ticks per frame over the segment.
        {"in time 1", in[2], (1600.0 - 1600.0 * scaled) * s},
        {"in value 1", in[3], -0.25 * 1600.0 * scaled + 4.0},
        {"out time 1", out[2], 1600.0 * s},
        {"out value 1", out[3], 4.0},
        // Smooth in: the default handle length 0.333 with the tangent the host computes for the
        // key, here along the falling segment before it (the in-tangent points back up).
        {"in time 2", in[4], (3200.0 - 1600.0 * double(0.333f)) * s},
        {"in value 2", in[5], 2.0 + (4.0 - 2.0) / 1600.0 * 1600.0 * double(0.333f)},
        // Last key, linear out: towards the first key's value, a third of a second on.
        {"out time 2", out[4], (3200.0 + 4800.0 / 3.0) * s},
        {"out value 2", out[5], 2.0 + (1.0 - 2.0) / 3.0},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(row.actual, row.expected, 1e-5) << row.what;
}

TEST_F(Animations, RotationKeysStayContinuousWithFlatHandlesInDegrees)
{
    loadText(nodeScene(R"({"type": "prs", "rotation": {"type": "bezierRotation", "keys": [
        {"frame": 0, "value": {"euler": [0, 0, 170]}},
        {"frame": 10, "value": {"euler": [0, 0, -170]}, "inType": "linear", "outType": "step"},
        {"frame": 20, "value": {"euler": [0, 0, -100]}, "inType": "custom"}]}})"));
    Document doc(exportScene());
    std::vector<double> angles = doc.numbers("node-N_rotationZ.ANGLE-output-array");
    ASSERT_EQ(angles.size(), 3u);
    // The angles are carried on past 180 instead of wrapping: -170 becomes 190, which is 20
    // degrees on from 170, and -100 becomes 260. Written as they stand in the scene, the first
    // segment would turn 340 degrees backwards.
    EXPECT_NEAR(angles[0], 170.0, 1e-3);
    EXPECT_NEAR(angles[1], 190.0, 1e-3);
    EXPECT_NEAR(angles[2], 260.0, 1e-3);
    std::vector<double> in = doc.numbers("node-N_rotationZ.ANGLE-intangent-array");
    std::vector<double> out = doc.numbers("node-N_rotationZ.ANGLE-outtangent-array");
    ASSERT_EQ(in.size(), 6u);
    const double s = 1.0 / 4800.0;
    EXPECT_NEAR(in[3], 190.0 - (190.0 - 170.0) / 3.0, 1e-3);  // linear, from the converted angles
    EXPECT_NEAR(out[2], 1600.0 * s, 1e-6);                     // step
    EXPECT_NEAR(out[3], 190.0, 1e-3);
    EXPECT_NEAR(in[4], (3200.0 - 1600.0 * double(0.333f)) * s, 1e-6);  // custom: flat at 0.333
    EXPECT_NEAR(in[5], 260.0, 1e-3);
    EXPECT_EQ(doc.words("node-N_rotationZ.ANGLE-interpolation-array"),
              (std::vector<std::string>{"BEZIER", "STEP", "BEZIER"}));
}

TEST_F(Animations, LinearRotationKeysTurnTheShortWay)
{
    // The host turns 20 degrees from 170 to -170, and 70 more to -100.
    loadText(nodeScene(R"({"type": "prs", "rotation": {"type": "linearRotation", "keys": [
        {"frame": 0, "value": {"euler": [0, 0, 170]}},
        {"frame": 10, "value": {"euler": [0, 0, -170]}},
        {"frame": 20, "value": {"euler": [0, 0, -100]}}]}})"));
    Document doc(exportScene());
    DocumentCurve curve(doc, "node-N_rotationZ.ANGLE");
    ASSERT_TRUE(curve.complete());
    EXPECT_EQ(curve.interpolations, std::vector<std::string>(3, "LINEAR"));
    Control* rotation = core()->GetINodeByName(u"N")->GetTMController()->GetRotationController();
    for (TimeValue t : curve.probeTicks()) {
        Quat q;
        Interval valid;
        rotation->GetValue(t, &q, valid);
        float angles[3];
        QuatToEuler(q, angles);
        double host = double(angles[2]) * 180.0 / std::numbers::pi;
        // The document's angle may pass 180 while the host's comes back from a quaternion within
        // one turn, so the two can differ by whole turns. At tick 1600 the curve gives 190 and the
        // host -170; the remainder of 360 by 360 is 0.
        EXPECT_NEAR(std::remainder(curve.at(t / 4800.0) - host, 360.0), 0.0, 1e-3) << "tick " << t;
    }
}

TEST_F(Animations, CustomHandlesStayInsideTheirSegmentWithTheirSlope)
{
    struct Case {
        const char* what;
        const char* keys;
    };
    // Each case has handles that would leave their segment if taken literally. In the first, a
    // length of 1.5 on a segment of 480 ticks would reach tick 720, past the next key at 480. The
    // document must keep such handles within the segment and still follow the host's values.
    const Case cases[] = {
        {"lengths above 1",
         R"({"time": 0, "value": 0, "inType": "custom", "outType": "custom", "outTangent": 0.01, "outLength": 1.5},
            {"time": 480, "value": 2, "inType": "custom", "outType": "custom", "inTangent": -0.005, "inLength": 2,
             "outTangent": 0.002, "outLength": 0.25},
            {"time": 1600, "value": 1, "inType": "custom", "inTangent": 0.001, "inLength": 0.5})"},
        {"negative lengths",
         R"({"time": 0, "value": 0, "inType": "custom", "outType": "custom", "outTangent": 0.01, "outLength": -0.5},
            {"time": 800, "value": 3, "inType": "custom", "outType": "linear", "inTangent": -0.01, "inLength": -1},
            {"time": 1600, "value": 1, "inType": "linear"})"},
        // Scaled by ticks per frame over the segment: 0.5 on 16 ticks would reach 80 ticks on.
        {"scaled lengths on short segments",
         R"({"time": 0, "value": 0, "inType": "custom", "outType": "custom", "outTangent": 0.05, "outLength": 0.5,
             "scaledLengths": true},
            {"time": 16, "value": 1, "inType": "custom", "outType": "custom", "inTangent": -0.05, "inLength": 0.5,
             "outTangent": 0.001, "outLength": 0.5, "scaledLengths": true},
            {"time": 1616, "value": 2, "inType": "custom", "inTangent": 0.001, "inLength": 3, "scaledLengths": true})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadText(nodeScene(R"({"type": "prs", "position": {"type": "positionXYZ", "x": {"type": "bezierFloat",
                              "keys": [)" + std::string(c.keys) + "]}, \"y\": 0, \"z\": 0}}"));
        Document doc(exportScene());
        DocumentCurve curve(doc, "node-N_translation.X");
        ASSERT_TRUE(curve.complete());
        std::size_t n = curve.times.size();
        // Leaves room for the rounding of times written as decimal text.
        const double slack = 1e-6;
        for (std::size_t k = 0; k < n; ++k) {
            double in = curve.in[2 * k], out = curve.out[2 * k];
            EXPECT_LE(in, curve.times[k] + slack) << "in-tangent of key " << k;
            EXPECT_GE(out, curve.times[k] - slack) << "out-tangent of key " << k;
            // The first key has no key before it and the last none after it, so their outer
            // handles are checked on one side alone. The bounds also matter to `at`, whose search
            // needs times that rise along the segment.
            if (k > 0) {
                EXPECT_GE(in, curve.times[k - 1] - slack) << "in-tangent of key " << k;
            }
            if (k + 1 < n) {
                EXPECT_LE(out, curve.times[k + 1] + slack) << "out-tangent of key " << k;
            }
        }
        Control* x = core()->GetINodeByName(u"N")->GetTMController()->GetPositionController()->GetXController();
        // The bounds alone would also accept handles with a wrong slope. Comparing with the host
        // between the keys, and not just on them, is what shows that the shape was kept.
        for (TimeValue t : curve.probeTicks()) {
            float host = 0;
            Interval valid;
            x->GetValue(t, &host, valid);
            EXPECT_NEAR(curve.at(t / 4800.0), host, 1e-3) << "tick " << t;
        }
    }
}

TEST_F(Animations, ColourKeysWriteFourValuesPerKey)
{
    loadText(R"({"format": "vellanor-host-scene", "version": 1, "objects": [{"id": "l", "type": "light",
        "kind": "omni", "color": {"type": "bezierColor", "keys": [{"frame": 0, "value": [1, 0, 0]},
        {"frame": 10, "value": [0, 1, 0]}]}}], "nodes": [{"name": "L", "object": "l"}]})");
    Document doc(exportScene());
    // The host's keys have three components and the document's have four, with 1 as the added last
    // one. Two keys thus give eight numbers, while the static colour element below keeps three.
    EXPECT_EQ(doc.numbers("L-light_color-output-array"), (std::vector<double>{1, 0, 0, 1, 0, 1, 0, 1}));
    std::string text = exportScene();
    EXPECT_NE(text.find(R"(<accessor source="#L-light_color-output-array" count="2" stride="4">)"),
              std::string::npos);
    EXPECT_NE(text.find(R"(<color sid="color">1 0 0</color>)"), std::string::npos);
    EXPECT_NE(text.find(R"(<channel source="#L-light_color-sampler" target="L-light/color"/>)"), std::string::npos);
}

// ------------------------------------------------------------ sampled road

TEST_F(Animations, SampledTimesAtTheRangeEnds)
{
    // Start and end are in ticks and a sample falls on each frame of 160 ticks, both ends
    // included. So 0 to 16000 gives 100 + 1 samples, and 160 to 480 gives three, at 160, 320 and
    // 480. A start of -800 is raised to the range's 0, which leaves six samples up to tick 800.
    struct Case {
        int start, end;
        std::size_t samples;
        double last;
    };
    const Case cases[] = {
        {0, 16000, 101, 10.0 / 3.0},
        {0, 159, 0, 0.0},  // shorter than a frame: never animated
        {160, 480, 3, 0.1},
        // The stored default end is clamped to the scene's range (0 to 16000).
        {0, INT_MAX, 101, 10.0 / 3.0},
        {-800, 800, 6, 800.0 / 4800.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        loadText(nodeScene(R"({"type": "prs", "position": {"type": "linearPosition", "keys": [
            {"time": 0, "value": [0, 0, 0]}, {"time": 16000, "value": [16000, 0, 0]}]}})",
                           "[0, 16000]"));
        Document doc(exportScene("sampleAnim=1\r\nanimStart=" + std::to_string(c.start) +
                                 "\r\nanimEnd=" + std::to_string(c.end) + "\r\n"));
        std::vector<double> times = doc.numbers("node-N_translation-input-array");
        ASSERT_EQ(times.size(), c.samples);
        // Without samples the arrays are empty, and `front` and `back` must not be called on them.
        if (c.samples == 0)
            continue;
        EXPECT_NEAR(times.front(), std::max(c.start, 0) / 4800.0, 1e-6);
        EXPECT_NEAR(times.back(), c.last, 1e-6);
        std::vector<double> values = doc.numbers("node-N_translation-output-array");
        ASSERT_EQ(values.size(), 3 * c.samples);
        // Positions are written as triples, so the third number from the end is the last x. The
        // scene moves x by one unit per tick, which makes the expected value the last time in
        // ticks: 0.1 second gives 480.
        EXPECT_NEAR(values[values.size() - 3], c.last * 4800.0, 1e-2);
        EXPECT_EQ(doc.words("node-N_translation-interpolation-array"),
                  std::vector<std::string>(c.samples, "LINEAR"));
    }
}

TEST_F(Animations, SampledMatrixOfATransformWithASpecialController)
{
    // The class id 8224 is 0x2020, one of those that `containsSpecialController` accepts. It makes
    // the exporter write one sampled matrix for the node, although sampling is not switched on in
    // the options.
    loadText(nodeScene(R"({"type": "prs", "class": [8224, 0], "position": {"type": "linearPosition", "keys": [
        {"frame": 0, "value": [0, 0, 0]}, {"frame": 2, "value": [0, 0, 8]}]}})",
                       "[0, 320]"));
    std::string text = exportScene();
    EXPECT_NE(text.find(R"(<matrix sid="matrix">)"), std::string::npos);
    Document doc(text);
    std::vector<double> values = doc.numbers("node-N_matrix-output-array");
    // The range of 320 ticks gives samples at 0, 160 and 320, with 16 numbers each. The last 16
    // belong to frame 2, where z has reached 8; the translation stands at the end of each of the
    // first three rows.
    ASSERT_EQ(values.size(), 48u);
    // The node's world transform (its parent is the root), in column form.
    EXPECT_EQ(std::vector<double>(values.begin() + 32, values.end()),
              (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 8, 0, 0, 0, 1}));
    EXPECT_NE(text.find(R"(<param name="TRANSFORM" type="float4x4"/>)"), std::string::npos);
}

// ------------------------------------------------------------ records

class AnimationRecords : public Animations {
protected:
    void SetUp() override
    {
        Animations::SetUp();
        scene().animRange = Interval(0, 3200);
        mSession = std::make_unique<Tavrin::ExportSession>(core(), native("out\\records.dae"), &mXRefIds, false);
        mAnimations = std::make_unique<Tavrin::AnimationExporter>(mSession->getWriter(), *mSession);
    }
    void TearDown() override
    {
        // The exporter goes first because it was built on the session and its writer. Both go
        // before the base fixture takes down what they were created from.
        mAnimations.reset();
        mSession.reset();
        Animations::TearDown();
    }
    Control* floatKeys(const Class_ID& cid, std::vector<std::pair<TimeValue, float>> keys)
    {
        // The scene takes ownership of the controller, so the returned pointer is borrowed and
        // stays usable while the scene keeps it. Times are in ticks. An empty key list gives a
        // controller that does not animate.
        Control* c = CreateKeyController(cid);
        scene().adopt(std::unique_ptr<Animatable>(c));
        IKeyControl* control = GetKeyControlInterface(c);
        for (auto [time, value] : keys) {
            // AppendKey takes a pointer to the key's base type, so the key has to be of the kind
            // the controller stores. Each class other than the linear one gets a Bezier key here.
            if (cid == LININTERP_FLOAT_CLASS_ID) {
                ILinFloatKey key;
                key.time = time;
                key.val = value;
                control->AppendKey(&key);
            } else {
                IBezFloatKey key;
                key.time = time;
                key.val = value;
                control->AppendKey(&key);
            }
        }
        return c;
    }

    // Declared before the session, which is given its address, so that it is also destroyed after
    // it.
    Orvane::IDList mXRefIds{&Orvane::StringUtils::checkID};
    std::unique_ptr<Tavrin::ExportSession> mSession;
    std::unique_ptr<Tavrin::AnimationExporter> mAnimations;
};

TEST_F(AnimationRecords, AnimatedTest)
{
    struct Case {
        const char* what;
        Class_ID cid;
        std::vector<std::pair<TimeValue, float>> keys;
        bool sampled;
        bool animated;
    };
    // When keys are exported, two Bezier keys count as animation even with equal values, while
    // linear keys must differ: 0.00005 is ignored and 0.001 counts. When sampling, the values
    // decide for both kinds, so the equal Bezier keys no longer count. One key is not animation
    // either way.
    const Case cases[] = {
        {"Bezier, equal keys", HYBRIDINTERP_FLOAT_CLASS_ID, {{0, 1}, {1600, 1}}, false, true},
        {"linear, equal keys", LININTERP_FLOAT_CLASS_ID, {{0, 1}, {1600, 1.00005f}}, false, false},
        {"linear, changing", LININTERP_FLOAT_CLASS_ID, {{0, 1}, {1600, 1.001f}}, false, true},
        {"one key", HYBRIDINTERP_FLOAT_CLASS_ID, {{0, 1}}, false, false},
        {"one key, sampled", LININTERP_FLOAT_CLASS_ID, {{0, 1}}, true, false},
        {"Bezier, equal keys, sampled", HYBRIDINTERP_FLOAT_CLASS_ID, {{0, 1}, {1600, 1}}, true, false},
        {"linear, changing, sampled", LININTERP_FLOAT_CLASS_ID, {{0, 1}, {1600, 2}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mSession->getOptions().setSampleAnimation(c.sampled);
        Tavrin::Animation record(floatKeys(c.cid, c.keys), "id", "sid", nullptr, Tavrin::Animation::FLOAT);
        EXPECT_EQ(mAnimations->isAnimated(record), c.animated);
    }
    // A range shorter than one frame never samples a change.
    mSession->getOptions().setSampleAnimation(true);
    mSession->getOptions().setAnimationEnd(159);
    Tavrin::Animation record(floatKeys(LININTERP_FLOAT_CLASS_ID, {{0, 0}, {100, 5}}), "id", "", nullptr,
                             Tavrin::Animation::FLOAT);
    EXPECT_FALSE(mAnimations->isAnimated(record));
}

TEST_F(AnimationRecords, BaseIdsAndTargets)
{
    Control* c = floatKeys(HYBRIDINTERP_FLOAT_CLASS_ID, {{0, 0}, {10, 1}});
    const std::string names[] = {"R", "G"};
    struct Case {
        const char* sid;
        const std::string* names;
        int kind;
        int index;
        const char* baseId;
        const char* target;
    };
    // The base id joins its parts with underscores, the target with a slash. An index of 2 becomes
    // "_2_" in the id but "(2)" in the target, since ids cannot hold parentheses. With an empty
    // sid the slash goes too. POINT3 has component names as well, but it animates the whole value,
    // so none is appended.
    const Case cases[] = {
        {"rotationZ", Tavrin::angleParameterNames(), Tavrin::Animation::ROTATION_Z, -1, "n_rotationZ.ANGLE",
         "n/rotationZ.ANGLE"},
        {"", nullptr, Tavrin::Animation::FLOAT, 2, "n_2_", "n(2)"},
        {"w", names, Tavrin::Animation::FLOAT, 3, "n_w_3_", "n/w(3)"},  // the index wins over the names
        {"translation", Tavrin::point3ParameterNames(), Tavrin::Animation::POINT3, -1, "n_translation",
         "n/translation"},
        {"f", nullptr, Tavrin::Animation::FLOAT, -1, "n_f", "n/f"},
    };
    for (const Case& k : cases) {
        Tavrin::Animation record(c, "n", k.sid, k.names, k.kind);
        record.setIndex(k.index);
        EXPECT_EQ(Tavrin::AnimationExporter::getBaseId(record), k.baseId);
        EXPECT_EQ(Tavrin::AnimationExporter::getTarget(record), k.target);
    }
}

TEST_F(AnimationRecords, ColourWithOneAnimatedPartGivesOneFloatRecord)
{
    auto* colour = scene().create<XYZControl>(POINT3_XYZ_CLASS_ID, CTRL_POINT3_CLASS_ID, 3);
    // One controller without keys stands in for both the first and the third component, which
    // leaves the second as the one that changes.
    Control* still = floatKeys(LININTERP_FLOAT_CLASS_ID, {});
    colour->AssignController(still, 0);
    colour->AssignController(floatKeys(LININTERP_FLOAT_CLASS_ID, {{0, 0}, {1600, 1}}), 1);
    colour->AssignController(still, 2);
    const std::string names[] = {"R", "G", "B", "A"};
    // With names the target ends in the animated component's name, here ".G". Without them the
    // target stays the plain "fy/diffuse", although the record still animates just that one
    // component.
    ASSERT_TRUE(mAnimations->addAnimatedColor(colour, "fx", "diffuse", names, nullptr));
    ASSERT_TRUE(mAnimations->addAnimatedColor(colour, "fy", "diffuse", nullptr, nullptr));
    ASSERT_EQ(mAnimations->getAnimations().size(), 2u);
    EXPECT_EQ(Tavrin::AnimationExporter::getTarget(mAnimations->getAnimations()[0]), "fx/diffuse.G");
    EXPECT_EQ(Tavrin::AnimationExporter::getTarget(mAnimations->getAnimations()[1]), "fy/diffuse");
    EXPECT_EQ(mAnimations->getAnimations()[0].getKind(), Tavrin::Animation::FLOAT);
}

TEST_F(AnimationRecords, ARecordWithABaseIdWrittenBeforeIsSkipped)
{
    Control* c = floatKeys(HYBRIDINTERP_FLOAT_CLASS_ID, {{0, 0}, {1600, 1}});
    // Adding the same target twice succeeds both times. The duplicate is dropped when the library
    // is written, which is why the counts are taken from the text and not from the list of
    // records.
    ASSERT_TRUE(mAnimations->addAnimatedFloat(c, "fx", "specular", nullptr, nullptr));
    ASSERT_TRUE(mAnimations->addAnimatedFloat(c, "fx", "specular", nullptr, nullptr));
    mSession->getWriter().startDocument();
    mAnimations->writeLibrary();
    mSession->getWriter().endDocument();
    // The file must be finished before it is read, and it is read under its ".vellanor-part" name,
    // not the name given to the session.
    mSession->getWriter().finish();
    std::string text = readFile(mSandbox / "out/records.dae.vellanor-part");
    auto count = [&text](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(R"(id="fx_specular-input")"), 1u);
    EXPECT_EQ(count("<channel "), 1u);
    EXPECT_EQ(count("<sampler "), 1u);
}

TEST_F(AnimationRecords, SpecialControllers)
{
    auto prs = [this](Class_ID cid) {
        auto* c = scene().create<OtherTMControl>(cid);
        return static_cast<Control*>(c);
    };
    // Both halves of the class id count: 0x2019 with a second half of 0 is special, with 1 it is
    // not. A null controller is accepted and gives false.
    EXPECT_TRUE(Tavrin::AnimationExporter::containsSpecialController(prs(Class_ID(0x2019, 0))));
    EXPECT_TRUE(Tavrin::AnimationExporter::containsSpecialController(prs(Class_ID(0x2021, 0))));
    EXPECT_FALSE(Tavrin::AnimationExporter::containsSpecialController(prs(Class_ID(0x2019, 1))));
    EXPECT_FALSE(Tavrin::AnimationExporter::containsSpecialController(nullptr));
    // A special controller inside: found through the sub-animatables.
    auto* outer = scene().create<PRSControl>();
    outer->SetPositionController(prs(Class_ID(0x2020, 0)));
    EXPECT_TRUE(Tavrin::AnimationExporter::containsSpecialController(outer));
    // Float controllers are never looked into.
    Control* special = floatKeys(LININTERP_FLOAT_CLASS_ID, {});
    // Gives a float controller a special class id, which the search must still pass over.
    static_cast<LinearFloatControl*>(special)->SetReportedClassID(Class_ID(0x2019, 0));
    EXPECT_FALSE(Tavrin::AnimationExporter::containsSpecialController(special));
}

TEST(EulerContinuity, Table)
{
    struct Case {
        float previous[3];
        float angles[3];
        float expected[3];
    };
    // The first case adds a whole turn to -3.1 and gets 3.183, just 0.083 from the previous angle.
    // In the last, 3 + pi - 2 pi is about -0.142 and pi - 3 about 0.142, so the equivalent triple
    // lies much closer to zero than (3, 3, 3) while describing the same rotation.
    const Case cases[] = {
        // Across +-pi: a whole turn, the alternative is farther.
        {{3.1f, 0, 0}, {-3.1f, 0, 0}, {3.1831856f, 0, 0}},
        {{0, 0, 0}, {0.5f, -0.25f, 1}, {0.5f, -0.25f, 1}},
        {{0, 0, 0}, {7.0f, 0, -7.0f}, {7.0f - 6.2831855f, 0, -7.0f + 6.2831855f}},
        // The equivalent triple (x + pi, pi - y, z + pi) is nearer.
        {{0, 0, 0}, {3, 3, 3}, {3 + 3.1415927f - 6.2831855f, 3.1415927f - 3, 3 + 3.1415927f - 6.2831855f}},
    };
    for (const Case& c : cases) {
        // The function changes the angles in place, so it works on a copy of the constant table
        // row.
        float angles[3] = {c.angles[0], c.angles[1], c.angles[2]};
        Tavrin::AnimationExporter::makeEulerContinuous(c.previous, angles);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(angles[k], c.expected[k], 1e-6) << k;
    }
}

TEST(ConversionFunctors, Table)
{
    const Tavrin::ScaleConversionFunctor& degrees = Tavrin::degreesFunctor();
    EXPECT_EQ(degrees(static_cast<float>(std::numbers::pi / 2)), 90.0f);
    EXPECT_EQ(degrees(static_cast<float>(std::numbers::pi)), 180.0f);
    // `clone` returns a new object that the caller must delete. The copy has to convert like its
    // source, which for the functor below includes the factor it was built with.
    std::unique_ptr<Tavrin::ConversionFunctor> copy(degrees.clone());
    EXPECT_EQ((*copy)(1.0f), static_cast<float>(Orvane::Math::RADIANS_TO_DEGREES));
    // Converts a field of view to a width as tan(angle / 2) * 10. An angle of pi / 2 gives tan(pi
    // / 4) * 10, about 10, and an angle of 0 gives exactly 0.
    Tavrin::CameraExporter::ConversionInverseOrthoFOVFunctor ortho(10.0f);
    EXPECT_FLOAT_EQ(ortho(static_cast<float>(std::numbers::pi / 2)), std::tan(static_cast<float>(std::numbers::pi / 4)) * 10.0f);
    std::unique_ptr<Tavrin::ConversionFunctor> orthoCopy(ortho.clone());
    EXPECT_EQ((*orthoCopy)(1.0f), ortho(1.0f));
    EXPECT_EQ(ortho(0.0f), 0.0f);
}

}  // namespace
