// Animated documents as other tools write them, imported whole: each node's local
// transform, evaluated from the document by the COLLADA rules (sampler, interpolation,
// the transform stack with the animated element replaced, the unit), matches the
// imported host controllers at every key, every third and every midpoint.
#include "importer/ColladaImporter.h"

#include "host/sdk/Animatable.h"
#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Node.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ImportTest {
namespace {

namespace fs = std::filesystem;

constexpr double TICKS_PER_SECOND = 4800.0;
constexpr double PI = 3.14159265358979323846;

// One sampler: key times (seconds), key-major values, one interpolation per key (or one for
// all), tangents of one or two values per key and value (or none).
struct Sampler {
    std::vector<double> times;
    std::vector<double> values;
    int stride = 1;
    std::vector<std::string> interpolations = {"LINEAR"};
    std::vector<double> inTangents;
    std::vector<double> outTangents;
    // The output's param names; "-" writes a param without a name, "TRANSFORM" one of a float4x4.
    std::vector<std::string> params;
    std::string inputParam = "TIME";
    // Every source's accessor as tools also shape it: its values from an offset past values
    // it skips, and a value of an unnamed param after each element.
    int offset = 0;
    bool padded = false;
    // Only the output's accessor so.
    bool onlyOutputShaped = false;
    // The input source's id, when not the animation's own; written only when `ownInput`.
    std::string inputId;
    bool ownInput = true;

    std::size_t keys() const { return times.size(); }
    const std::string& interpolation(std::size_t k) const
    {
        return interpolations.size() == 1 ? interpolations[0] : interpolations[k];
    }
    int tangentWidth() const
    {
        return keys() == 0 || inTangents.empty() ? 0 : int(inTangents.size() / (keys() * std::size_t(stride)));
    }
};

// A channel on the node "n": the element's sid and the member selection as written (".X", "(1)", "").
struct Channel {
    std::string sid;
    std::string member;
    Sampler sampler;
};

// A transformation of the node: translate, rotate (axis and angle), scale or matrix (row-major).
struct Element {
    std::string kind;
    std::string sid;
    std::vector<double> values;
};

struct Document {
    std::string name;
    double meter = 1.0;
    std::string up = "Z_UP";
    std::vector<Element> stack;
    std::vector<Channel> channels;
    // The node stands in library_nodes, instantiated twice.
    bool instanced = false;
};

using Matrix = std::array<double, 16>;

Matrix identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[std::size_t(4 * r + c)] += a[std::size_t(4 * r + k)] * b[std::size_t(4 * k + c)];
    return m;
}

// ---- The document's own evaluation

double cubicBezier(double p0, double p1, double p2, double p3, double s)
{
    const double r = 1 - s;
    return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

double hermite(double p0, double t0, double p1, double t1, double s)
{
    const double s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * t0 + (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * t1;
}

// The curve parameter whose time is t, for a time that rises along the segment.
template <typename TimeOf>
double solve(TimeOf timeOf, double t)
{
    double low = 0, high = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (low + high);
        (timeOf(mid) < t ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

double evaluate(const Sampler& s, std::size_t d, double t)
{
    const std::size_t n = s.keys();
    auto p = [&](long k) { return s.values[std::size_t(std::clamp(k, 0L, long(n) - 1)) * std::size_t(s.stride) + d]; };
    auto tangent = [&](const std::vector<double>& tangents, std::size_t k, int part) {
        const int width = s.tangentWidth();
        return tangents[(k * std::size_t(s.stride) + d) * std::size_t(width) + std::size_t(part)];
    };
    // Before the first key and after the last the curve holds its end value.
    bool bspline = s.interpolation(0) == "BSPLINE";
    auto bsplineAt = [&](long k, double u) {
        const double u2 = u * u, u3 = u2 * u;
        return ((1 - u) * (1 - u) * (1 - u) * p(k - 1) + (3 * u3 - 6 * u2 + 4) * p(k) +
                (-3 * u3 + 3 * u2 + 3 * u + 1) * p(k + 1) + u3 * p(k + 2)) /
               6;
    };
    if (t <= s.times.front())
        return bspline ? bsplineAt(0, 0) : p(0);
    if (t >= s.times.back())
        return bspline ? bsplineAt(long(n) - 1, 0) : p(long(n) - 1);
    std::size_t k = 0;
    while (k + 2 < n && t >= s.times[k + 1])
        ++k;
    const double t0 = s.times[k], t1 = s.times[k + 1], span = t1 - t0;
    const double v0 = p(long(k)), v1 = p(long(k) + 1);
    const double u = (t - t0) / span;
    const std::string& kind = s.interpolation(k);
    if (kind == "STEP")
        return v0;
    if (kind == "BEZIER" && s.tangentWidth() == 2) {
        const double x1 = tangent(s.outTangents, k, 0), y1 = tangent(s.outTangents, k, 1);
        const double x2 = tangent(s.inTangents, k + 1, 0), y2 = tangent(s.inTangents, k + 1, 1);
        const double at = solve([&](double x) { return cubicBezier(t0, x1, x2, t1, x); }, t);
        return cubicBezier(v0, y1, y2, v1, at);
    }
    if (kind == "BEZIER" || (kind == "HERMITE" && s.tangentWidth() == 1))
        return hermite(v0, tangent(s.outTangents, k, 0), v1, tangent(s.inTangents, k + 1, 0), u);
    if (kind == "HERMITE") {
        const double at = solve(
            [&](double x) { return hermite(t0, tangent(s.outTangents, k, 0), t1, tangent(s.inTangents, k + 1, 0), x); },
            t);
        return hermite(v0, tangent(s.outTangents, k, 1), v1, tangent(s.inTangents, k + 1, 1), at);
    }
    if (kind == "CARDINAL")
        return hermite(v0, (v1 - p(long(k) - 1)) / 2, v1, (p(long(k) + 2) - v0) / 2, u);
    if (kind == "BSPLINE")
        return bsplineAt(long(k), u);
    return v0 + (v1 - v0) * u;
}

// The element's values at t: the document's, with the animated members replaced.
std::vector<double> elementAt(const Document& doc, const Element& e, double t)
{
    std::vector<double> values = e.values;
    for (const Channel& c : doc.channels) {
        if (c.sid != e.sid)
            continue;
        if (c.member.empty()) {
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = evaluate(c.sampler, i, t);
            continue;
        }
        std::size_t index = 0;
        if (c.member[0] == '(') {
            index = std::size_t(std::stoul(c.member.substr(1)));
            // A matrix element: (column)(row), value column + 4 row of the written matrix.
            if (const auto second = c.member.find(")("); second != std::string::npos)
                index += 4 * std::size_t(std::stoul(c.member.substr(second + 2)));
        }
        else
            index = c.member == ".Y" ? 1 : c.member == ".Z" ? 2 : c.member == ".ANGLE" ? 3 : 0;
        values[index] = evaluate(c.sampler, 0, t);
    }
    return values;
}

Matrix localAt(const Document& doc, double t)
{
    Matrix m = identity();
    for (const Element& e : doc.stack) {
        const std::vector<double> v = elementAt(doc, e, t);
        Matrix x = identity();
        if (e.kind == "translate") {
            x[3] = v[0] * doc.meter;
            x[7] = v[1] * doc.meter;
            x[11] = v[2] * doc.meter;
        } else if (e.kind == "scale") {
            x[0] = v[0];
            x[5] = v[1];
            x[10] = v[2];
        } else if (e.kind == "rotate") {
            const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            const double a = v[0] / length, b = v[1] / length, c = v[2] / length;
            const double angle = v[3] * PI / 180, cs = std::cos(angle), sn = std::sin(angle), r = 1 - cs;
            x = {a * a * r + cs,     a * b * r - c * sn, a * c * r + b * sn, 0, a * b * r + c * sn, b * b * r + cs,
                 b * c * r - a * sn, 0,                  a * c * r - b * sn, b * c * r + a * sn, c * c * r + cs, 0,
                 0,                  0,                  0,                  1};
        } else {
            std::copy(v.begin(), v.end(), x.begin());
            x[3] *= doc.meter;
            x[7] *= doc.meter;
            x[11] *= doc.meter;
        }
        m = multiply(m, x);
    }
    return m;
}

// ---- The document's text

std::string numbers(const std::vector<double>& values)
{
    std::ostringstream text;
    text.precision(9);
    for (std::size_t i = 0; i < values.size(); ++i) {
        text << (i ? " " : "");
        if (std::isnan(values[i]))
            text << "NaN";
        else
            text << values[i];
    }
    return text.str();
}

// The elements of `stride` values as the sampler's accessors shape them, with `skipped` where
// the accessor reads nothing; the accessor's attributes after its count.
template <typename T>
std::vector<T> shaped(const Sampler& s, bool output, const std::vector<T>& values, std::size_t stride,
                      const T& skipped, std::string& attributes, bool& padded)
{
    const bool shape = output || !s.onlyOutputShaped;
    const std::size_t offset = shape ? std::size_t(s.offset) : 0;
    padded = shape && s.padded;
    std::vector<T> out(offset, skipped);
    for (std::size_t i = 0; i < values.size(); ++i) {
        out.push_back(values[i]);
        if (padded && i % stride == stride - 1)
            out.push_back(skipped);
    }
    attributes = "\" stride=\"" + std::to_string(stride + (padded ? 1 : 0)) + "\"" +
                 (offset ? " offset=\"" + std::to_string(offset) + "\"" : std::string());
    return out;
}

std::string floatSource(const Sampler& s, const std::string& id, const std::vector<double>& values, int stride,
                        std::vector<std::string> params, bool output = false)
{
    std::string attributes;
    bool padded = false;
    // A skipped value that would show if read: no key time, value or tangent of these curves.
    const std::vector<double> written = shaped(s, output, values, std::size_t(stride), -777.0, attributes, padded);
    if (padded)
        params.push_back("-");
    std::ostringstream text;
    text << "<source id=\"" << id << "\"><float_array id=\"" << id << "-a\" count=\"" << written.size() << "\">"
         << numbers(written) << "</float_array><technique_common><accessor source=\"#" << id << "-a\" count=\""
         << values.size() / std::size_t(stride) << attributes << ">";
    for (const std::string& p : params)
        text << (p == "-"           ? std::string("<param type=\"float\"/>")
                 : p == "TRANSFORM" ? std::string("<param name=\"TRANSFORM\" type=\"float4x4\"/>")
                                    : "<param name=\"" + p + "\" type=\"float\"/>");
    text << "</accessor></technique_common></source>\n";
    return text.str();
}

std::string animation(const Channel& c, std::size_t number)
{
    const Sampler& s = c.sampler;
    const std::string id = "a" + std::to_string(number);
    std::ostringstream text;
    text << "<animation id=\"" << id << "\">\n";
    const std::string input = s.inputId.empty() ? id + "-in" : s.inputId;
    if (s.ownInput)
        text << floatSource(s, input, s.times, 1, {s.inputParam});
    std::vector<std::string> params = s.params;
    if (params.empty()) {
        const std::string member = c.member.empty() ? "" : c.member.substr(1);
        if (s.stride == 1)
            params = {member == "ANGLE" ? "ANGLE" : member.empty() || member[0] < 'A' ? "X" : member};
        else
            params = {"X", "Y", "Z"};
    }
    text << floatSource(s, id + "-out", s.values, s.stride, params, true);
    std::vector<std::string> names;
    for (std::size_t k = 0; k < s.keys(); ++k)
        names.push_back(s.interpolation(k));
    std::string attributes;
    bool padded = false;
    const std::vector<std::string> written = shaped(s, false, names, 1, std::string("STEP"), attributes, padded);
    text << "<source id=\"" << id << "-ip\"><Name_array id=\"" << id << "-ip-a\" count=\"" << written.size() << "\">";
    for (std::size_t k = 0; k < written.size(); ++k)
        text << (k ? " " : "") << written[k];
    text << "</Name_array><technique_common><accessor source=\"#" << id << "-ip-a\" count=\"" << names.size()
         << attributes << "><param name=\"INTERPOLATION\" type=\"Name\"/>"
         << (padded ? "<param type=\"Name\"/>" : "") << "</accessor></technique_common></source>\n";
    const int width = s.tangentWidth();
    std::vector<std::string> tangentParams;
    for (int i = 0; i < s.stride * width; ++i)
        tangentParams.push_back(width == 2 ? (i % 2 ? "Y" : "X") : "X");
    if (width > 0) {
        text << floatSource(s, id + "-it", s.inTangents, s.stride * width, tangentParams);
        text << floatSource(s, id + "-ot", s.outTangents, s.stride * width, tangentParams);
    }
    text << "<sampler id=\"" << id << "-s\"><input semantic=\"INPUT\" source=\"#" << input
         << "\"/><input semantic=\"OUTPUT\" source=\"#" << id << "-out\"/><input semantic=\"INTERPOLATION\" source=\"#"
         << id << "-ip\"/>";
    if (width > 0)
        text << "<input semantic=\"IN_TANGENT\" source=\"#" << id << "-it\"/><input semantic=\"OUT_TANGENT\" source=\"#"
             << id << "-ot\"/>";
    text << "</sampler>\n<channel source=\"#" << id << "-s\" target=\"n/" << c.sid << c.member << "\"/>\n</animation>\n";
    return text.str();
}

std::string documentText(const Document& doc)
{
    std::ostringstream text;
    text << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
            "<asset><created>2020-01-01T00:00:00Z</created><modified>2020-01-01T00:00:00Z</modified>"
            "<unit meter=\""
         << doc.meter << "\" name=\"unit\"/><up_axis>" << doc.up << "</up_axis></asset>\n<library_animations>\n";
    for (std::size_t i = 0; i < doc.channels.size(); ++i)
        text << animation(doc.channels[i], i);
    text << "</library_animations>\n";
    std::ostringstream node;
    node << "<node id=\"n\" name=\"n\">";
    for (const Element& e : doc.stack)
        node << "<" << e.kind << " sid=\"" << e.sid << "\">" << numbers(e.values) << "</" << e.kind << ">";
    node << "</node>";
    if (doc.instanced)
        text << "<library_nodes>" << node.str() << "</library_nodes>\n";
    text << "<library_visual_scenes><visual_scene id=\"scene\">";
    if (doc.instanced)
        text << "<node id=\"i1\" name=\"i1\"><instance_node url=\"#n\"/></node>"
                "<node id=\"i2\" name=\"i2\"><translate>5 0 0</translate><instance_node url=\"#n\"/></node>";
    else
        text << node.str();
    text << "</visual_scene></library_visual_scenes>\n"
            "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
    return text.str();
}

// ---- Import and comparison

// The node's local transform matches the document's at each tick; with `withinTick`, as the document
// stands at some time within a tick of it (a jump, whose later key the host holds a tick after its time).
void expectNodeMatches(INode* node, const Document& doc, const std::vector<TimeValue>& ticks, bool withinTick)
{
    for (TimeValue tick : ticks) {
        const Matrix expected = localAt(doc, tick / TICKS_PER_SECOND);
        Matrix low = expected, high = expected;
        if (withinTick)
            for (const double beside : {tick - 1.0, tick + 1.0}) {
                const Matrix m = localAt(doc, beside / TICKS_PER_SECOND);
                for (std::size_t i = 0; i < 16; ++i) {
                    low[i] = std::min(low[i], m[i]);
                    high[i] = std::max(high[i], m[i]);
                }
            }
        const Matrix3 local = node->GetNodeTM(tick) * Inverse(node->GetParentTM(tick));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                const std::size_t i = std::size_t(4 * r + c);
                const double value = local.GetRow(c)[r];
                EXPECT_NEAR(value, std::clamp(value, low[i], high[i]), 1e-3)
                    << "row " << r << " column " << c << " at tick " << tick;
            }
    }
}

class AnimationEvaluation : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentScene().clear();
        CurrentScene().unitType = UNITS_METERS;
        CurrentScene().unitScale = 1.0f;
    }
    void TearDown() override { CurrentScene().clear(); }

    // Imports the document into a fresh scene (keeping the scene's animation range); its node "n".
    INode* import(const Document& doc)
    {
        const Interval range = GetCOREInterface()->GetAnimRange();
        CurrentScene().clear();
        CurrentScene().unitType = UNITS_METERS;
        CurrentScene().unitScale = 1.0f;
        GetCOREInterface()->SetAnimRange(range);
        GetCOREInterface()->Log()->Clear();
        const fs::path folder = fs::path(VELLANOR_BINARY_DIR) / "importer-animation-evaluation";
        fs::create_directories(folder);
        const fs::path path = folder / (doc.name + ".dae");
        std::ofstream(path, std::ios::binary) << documentText(doc);
        StandIn::SceneImpInterface importInterface;
        Tavrin::ColladaImporter importer;
        const std::string name = path.string();
        const std::u16string wide(name.begin(), name.end());
        EXPECT_EQ(importer.DoImport(wide.c_str(), &importInterface, GetCOREInterface(), 1), 1);
        return CurrentScene().findNode(u"n");
    }

    // Every key, every third and every midpoint of every channel's segments.
    static std::vector<TimeValue> ticksOf(const Document& doc)
    {
        std::vector<TimeValue> ticks;
        for (const Channel& c : doc.channels) {
            const auto& times = c.sampler.times;
            for (std::size_t k = 0; k < times.size(); ++k) {
                const double t0 = std::round(times[k] * TICKS_PER_SECOND);
                ticks.push_back(TimeValue(t0));
                if (k + 1 == times.size())
                    break;
                const double t1 = std::round(times[k + 1] * TICKS_PER_SECOND);
                for (double f : {1.0 / 3, 0.5, 2.0 / 3})
                    ticks.push_back(TimeValue(std::round(t0 + (t1 - t0) * f)));
            }
        }
        return ticks;
    }

    void expectMatches(const Document& doc) { expectMatchesAt(doc, ticksOf(doc)); }

    // Every node named "n" (each instance) matches `reference` (the document itself when null) at the
    // ticks; with `withinTick`, as the document stands at some time within a tick of each (a jump, whose
    // later key the host holds a tick after its time).
    void expectMatchesAt(const Document& doc, const std::vector<TimeValue>& ticks, bool withinTick = false,
                         const Document* reference = nullptr)
    {
        SCOPED_TRACE(doc.name);
        ASSERT_NE(import(doc), nullptr);
        std::vector<INode*> nodes;
        std::vector<INode*> pending{CurrentScene().root()};
        while (!pending.empty()) {
            INode* at = pending.back();
            pending.pop_back();
            if (at != CurrentScene().root() && std::u16string(at->GetName()) == u"n")
                nodes.push_back(at);
            for (int i = 0; i < at->NumberOfChildren(); ++i)
                pending.push_back(at->GetChildNode(i));
        }
        EXPECT_EQ(nodes.size(), doc.instanced ? 2u : 1u);
        for (INode* node : nodes)
            expectNodeMatches(node, reference ? *reference : doc, ticks, withinTick);
    }
};

const Element TRANSLATE{"translate", "translate", {1, 2, 3}};
const Element ROTATE_Z{"rotate", "rotateZ", {0, 0, 1, 10}};
const Element ROTATE_Y{"rotate", "rotateY", {0, 1, 0, 0}};
const Element ROTATE_X{"rotate", "rotateX", {1, 0, 0, 20}};
const Element SCALE{"scale", "scale", {1, 2, 3}};
const std::vector<Element> STACK = {TRANSLATE, ROTATE_Z, ROTATE_Y, ROTATE_X, SCALE};

Sampler linear(std::vector<double> times, std::vector<double> values, int stride = 1)
{
    Sampler s;
    s.times = std::move(times);
    s.values = std::move(values);
    s.stride = stride;
    return s;
}

Sampler with(Sampler s, std::vector<std::string> interpolations, std::vector<double> in = {},
             std::vector<double> out = {})
{
    s.interpolations = std::move(interpolations);
    s.inTangents = std::move(in);
    s.outTangents = std::move(out);
    return s;
}

// What already matched: linear, step and two-value Bezier curves on translate, rotate and scale,
// through a member or the whole vector, in every up axis and unit.
TEST_F(AnimationEvaluation, LinearStepAndBezierCurvesMatchInEveryUpAxisAndUnit)
{
    const Sampler bezier = with(linear({0, 1}, {1, 1, 1, 2, 0.5, 3}, 3), {"BEZIER"},
                                {-0.3, 1, -0.3, 1, -0.3, 1, 0.6, 2.2, 0.6, 0.4, 0.7, 3.5},
                                {0.4, 1.3, 0.3, 0.8, 0.35, 1.5, 1.3, 2, 1.3, 0.5, 1.3, 3});
    const std::vector<Document> documents = {
        {"translate-x-linear", 1.0, "Z_UP", STACK, {{"translate", ".X", linear({0, 0.5, 2}, {0, 4, -2})}}},
        {"rotate-z-step-cm", 0.01, "Y_UP", STACK, {{"rotateZ", ".ANGLE", with(linear({0, 1, 2}, {0, 45, 90}), {"STEP"})}}},
        {"scale-bezier-inch", 0.0254, "X_UP", STACK, {{"scale", "", bezier}}},
        {"translate-whole-linear", 0.01, "Y_UP", STACK,
         {{"translate", "", linear({0, 1}, {0, 0, 0, 100, -50, 25}, 3)}}},
    };
    for (const Document& doc : documents)
        expectMatches(doc);
}

// Tangents of one value per key and dimension, for Bezier and Hermite curves.
TEST_F(AnimationEvaluation, OneTangentValuePerKeyIsReadAsTheHermiteTangent)
{
    const std::vector<Document> documents = {
        {"bezier-one-value", 1.0, "Z_UP", STACK,
         {{"translate", ".Y", with(linear({0, 1, 3}, {0, 5, 1}), {"BEZIER"}, {0, 6, -3}, {3, 2, 0})}}},
        {"hermite-one-value", 1.0, "Y_UP", STACK,
         {{"rotateX", ".ANGLE", with(linear({0, 1, 2}, {0, 90, 30}), {"HERMITE"}, {0, 200, -40}, {300, -100, 0})}}},
    };
    for (const Document& doc : documents)
        expectMatches(doc);
}

// The target decides the component, the conversion and the time: params named otherwise or not at all.
TEST_F(AnimationEvaluation, TheTargetDecidesWhatAChannelDrives)
{
    Sampler namedX = linear({0, 1}, {2, 6});
    namedX.params = {"X"};
    Sampler unnamed = linear({0, 1, 2}, {10, 80, -30});
    unnamed.params = {"-"};
    unnamed.inputParam = "-";
    Sampler angleNamedX = linear({0, 1}, {0, 90});
    angleNamedX.params = {"X"};
    const std::vector<Document> documents = {
        {"translate-y-param-x", 0.01, "Z_UP", STACK, {{"translate", ".Y", namedX}}},
        {"rotate-unnamed-params", 1.0, "Y_UP", STACK, {{"rotateZ", ".ANGLE", unnamed}}},
        {"rotate-angle-param-x", 1.0, "Z_UP", STACK, {{"rotateY", ".ANGLE", angleNamedX}}},
    };
    for (const Document& doc : documents)
        expectMatches(doc);
}

TEST_F(AnimationEvaluation, IndexSelectionsDriveTheirComponent)
{
    const std::vector<Document> documents = {
        {"translate-index", 1.0, "Z_UP", STACK, {{"translate", "(1)", linear({0, 1}, {2, -4})}}},
        {"rotate-index", 1.0, "Z_UP", STACK, {{"rotateZ", "(3)", linear({0, 1}, {10, 100})}}},
        {"scale-index", 1.0, "Y_UP", STACK, {{"scale", "(2)", linear({0, 1}, {3, 0.5})}}},
    };
    for (const Document& doc : documents)
        expectMatches(doc);
}

TEST_F(AnimationEvaluation, UnanimatedScaleComponentsKeepTheirValue)
{
    expectMatches({"scale-x-only", 1.0, "Z_UP", STACK, {{"scale", ".X", linear({0, 1}, {1, 4})}}});
}

// Hermite (tangent points and one value), cardinal and B-spline curves keep their shape.
TEST_F(AnimationEvaluation, HermiteCardinalAndBSplineCurvesKeepTheirShape)
{
    const Sampler points = linear({0, 1, 2.5, 3}, {0, 100, 20, 60});
    const std::vector<Document> documents = {
        {"hermite-points", 1.0, "Z_UP", STACK,
         {{"translate", ".Z", with(points, {"HERMITE"}, {1, 0, 1, 300, 1.5, -60, 0.5, 40},
                                   {1, 500, 1.5, -100, 0.5, 20, 1, 0})}}},
        {"hermite-one", 1.0, "Z_UP", STACK,
         {{"translate", ".Z", with(points, {"HERMITE"}, {0, 300, -60, 40}, {500, -100, 20, 0})}}},
        {"cardinal", 0.01, "Y_UP", STACK, {{"translate", ".X", with(points, {"CARDINAL"})}}},
        {"bspline", 1.0, "X_UP", STACK, {{"rotateZ", ".ANGLE", with(points, {"BSPLINE"})}}},
        {"mixed", 1.0, "Z_UP", STACK,
         {{"translate", ".Y",
           with(points, {"LINEAR", "HERMITE", "STEP", "LINEAR"}, {0, 0, 40, 0}, {0, -90, 0, 0})}}},
    };
    for (const Document& doc : documents)
        expectMatches(doc);
}

// A matrix turned from 170 to 190 degrees about Z, moved and scaled.
std::vector<double> turned(double degrees, double x, double sz)
{
    const double c = std::cos(degrees * PI / 180), s = std::sin(degrees * PI / 180);
    return {c, -s, 0, x, s, c, 0, 1, 0, 0, sz, 2, 0, 0, 0, 1};
}

// Between keys a matrix curve interpolates each element: only a curve that keeps its rotation gives a
// rotation, scale and translation between the keys, which the host's keys can hold.
// Bezier handles lie at 0.3 of the segment beside them (the neighbouring one at the ends).
Sampler matrixCurve(const std::string& interpolation, bool turning = true, std::vector<double> times = {0, 1, 2})
{
    std::vector<double> values = turned(170, 0, 1);
    for (double v : turned(turning ? 190 : 170, 30, 2))
        values.push_back(v);
    for (double v : turned(turning ? 230 : 170, 10, 1))
        values.push_back(v);
    Sampler s = linear(times, values, 16);
    s.params.assign(16, "-");
    s.interpolations = {interpolation};
    if (interpolation == "BEZIER")
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t i = 0; i < 16; ++i) {
                const double t = times[k], v = values[16 * k + i];
                const double before = 0.3 * (k == 0 ? times[1] - times[0] : times[k] - times[k - 1]);
                const double after = 0.3 * (k == 2 ? times[2] - times[1] : times[k + 1] - times[k]);
                const double rise = i % 4 == 3 ? 4.0 * double(i) : 0.0;
                s.inTangents.insert(s.inTangents.end(), {t - before, v - rise});
                s.outTangents.insert(s.outTangents.end(), {t + after, v + rise});
            }
    return s;
}

const Element MATRIX{"matrix", "transform", turned(0, 0, 1)};

// Matrix curves follow the document: step keys step, linear keys stay linear and turn the short way,
// Bezier curves are sampled at every frame; every instance of an animated library node moves.
TEST_F(AnimationEvaluation, MatrixAnimationFollowsTheDocument)
{
    std::vector<TimeValue> everyTick;
    for (TimeValue t = -480; t <= 10080; t += 80)
        everyTick.push_back(t);
    expectMatchesAt({"matrix-step", 0.01, "Y_UP", {MATRIX}, {{"transform", "", matrixCurve("STEP")}}}, everyTick);
    std::vector<TimeValue> frames;
    for (TimeValue t = 0; t <= 9600; t += 160)
        frames.push_back(t);
    expectMatchesAt({"matrix-bezier", 1.0, "Z_UP", {MATRIX}, {{"transform", "", matrixCurve("BEZIER", false)}}}, frames);
    const Document linearDoc{"matrix-linear", 1.0, "Z_UP", {MATRIX}, {{"transform", "", matrixCurve("LINEAR")}}, true};
    expectMatchesAt(linearDoc, {0, 4800, 9600});
    // Between the keys a linear matrix is no rotation; the host's turns the short way, through 180 degrees.
    INode* node = CurrentScene().findNode(u"n");
    ASSERT_NE(node, nullptr);
    const Matrix3 half = node->GetNodeTM(2400) * Inverse(node->GetParentTM(2400));
    EXPECT_NEAR(std::abs(std::atan2(half.GetRow(0)[1], half.GetRow(0)[0])) * 180 / PI, 180.0, 0.5);
}

// Every frame from 0 to 2 seconds.
std::vector<TimeValue> framesOfTwoSeconds()
{
    std::vector<TimeValue> frames;
    for (TimeValue t = 0; t <= 9600; t += 160)
        frames.push_back(t);
    return frames;
}

// A curved matrix segment is exact at every frame whatever its length: keys at 0, 0.2 and 1 s (6 and
// 24 frames), and keys between frames.
TEST_F(AnimationEvaluation, CurvedMatrixSegmentsAreExactAtEveryFrame)
{
    const std::vector<std::vector<double>> keyTimes = {{0, 0.2, 1.0}, {0.01, 0.37, 1.23}};
    for (const std::vector<double>& times : keyTimes)
        expectMatchesAt({"matrix-bezier-" + numbers(times), 1.0, "Z_UP", {MATRIX},
                         {{"transform", "", matrixCurve("BEZIER", false, times)}}},
                        framesOfTwoSeconds());
}

// A sampled stack lands on the frames too when its keys lie between them.
TEST_F(AnimationEvaluation, SampledStacksAreExactAtEveryFrame)
{
    const Element tilt{"rotate", "tilt", {0, 0, 1, 30}};
    expectMatchesAt({"sampled-off-frames", 1.0, "Z_UP", {tilt, TRANSLATE},
                     {{"tilt", ".ANGLE", linear({0.01, 0.37, 1.23}, {0, 90, 200})}}},
                    framesOfTwoSeconds());
}

// A matrix element is addressed as other tools write it: (i)(j) is value i + 4j of the written
// matrix, column i of row j, so (3)(0) moves the node along X. The bottom row takes no part.
TEST_F(AnimationEvaluation, MatrixElementsAreAddressedColumnThenRow)
{
    const std::vector<double> written = turned(40, 2, 1);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const double v = written[std::size_t(4 * row + column)];
            const std::string member = "(" + std::to_string(column) + ")(" + std::to_string(row) + ")";
            expectMatchesAt({"matrix-element" + member, 1.0, "Z_UP", {{"matrix", "transform", written}},
                             {{"transform", member, linear({0, 1, 2}, {v, v + 0.5, v - 0.25})}}},
                            framesOfTwoSeconds());
        }
}

// Static elements keep their place: a stack that fits takes each element's own value; one that does not
// is sampled whole at every frame (exact there) rather than mixed.
TEST_F(AnimationEvaluation, StaticPartsOfTheStackKeepTheirPlace)
{
    const Sampler move = linear({0, 1, 2}, {0, 3, -1});
    const Sampler spin = linear({0, 1, 2}, {0, 90, 200});
    Sampler axisAngle = linear({0, 2}, {0, 0, 1, 0, 0, 1, 1, 120}, 4);
    axisAngle.params = {"X", "Y", "Z", "ANGLE"};
    const Element pivot{"translate", "pivot", {1, 0, 0}};
    const Element tilt{"rotate", "tilt", {0, 0, 1, 30}};
    const Element rotateY120{"rotate", "rotateY", {0, 1, 0, 120}};
    const Element matrix{"matrix", "transform", turned(40, 2, 1)};
    std::vector<TimeValue> frames;
    for (TimeValue t = 0; t <= 9600; t += 160)
        frames.push_back(t);
    const std::vector<Document> sampled = {
        {"rotate-before-translate", 0.01, "Y_UP", {tilt, TRANSLATE, SCALE}, {{"translate", ".X", move}}},
        {"pivot-after-rotate", 1.0, "Z_UP", {TRANSLATE, ROTATE_Z, pivot}, {{"rotateZ", ".ANGLE", spin}}},
        {"rotations-x-y-z", 1.0, "Z_UP", {ROTATE_X, ROTATE_Y, ROTATE_Z}, {{"rotateY", ".ANGLE", spin}}},
        {"axis-and-angle", 1.0, "Z_UP", {TRANSLATE, ROTATE_Z}, {{"rotateZ", "", axisAngle}}},
        {"matrix-element", 0.01, "Z_UP", {matrix}, {{"transform", "(3)(0)", move}}},
        // A scale about axes of its own, as exports write it.
        {"scale-axis", 1.0, "Z_UP",
         {TRANSLATE, ROTATE_Z, {"rotate", "axis", {0.6, 0.8, 0, 30}}, SCALE, {"rotate", "back", {0.6, 0.8, 0, -30}}},
         {{"scale", ".X", linear({0, 2}, {1, 3})}}},
    };
    for (const Document& doc : sampled)
        expectMatchesAt(doc, frames);
    // A static rotation about Y of 120 degrees beside an animated one about Z: the stack fits.
    expectMatches({"rotate-y-120", 1.0, "Z_UP", {TRANSLATE, ROTATE_Z, rotateY120, ROTATE_X, SCALE},
                   {{"rotateZ", ".ANGLE", spin}}});
}

// A curve as tools write it, checked at `ticks` (every key, third and midpoint when empty), and
// the words of each warning its import gives.
struct CurveCase {
    Document doc;
    std::vector<TimeValue> ticks;
    std::vector<std::string> warnings;
    // Checked as the document stands within a tick of each tick (it jumps).
    bool withinTick = false;
    // Checked against this document instead (the same curve without a key left out).
    std::optional<Document> reference = std::nullopt;
};

std::vector<double> movedAlongX(const std::vector<double>& xs)
{
    std::vector<double> values;
    for (double x : xs)
        for (double v : turned(0, x, 1))
            values.push_back(v);
    return values;
}

Sampler shapedAs(Sampler s, int offset, bool padded, bool onlyOutput = false)
{
    s.offset = offset;
    s.padded = padded;
    s.onlyOutputShaped = onlyOutput;
    return s;
}

Sampler withInput(Sampler s, const std::string& id, bool own = true)
{
    s.inputId = id;
    s.ownInput = own;
    return s;
}

Sampler withParams(Sampler s, std::vector<std::string> params)
{
    s.params = std::move(params);
    return s;
}

// The sampler with a tangent value (of `key`, of value `index` of its out or in tangents) that is no number.
Sampler withBadTangent(Sampler s, std::size_t key, std::size_t index, bool in = false)
{
    (in ? s.inTangents : s.outTangents)[key * std::size_t(s.stride * s.tangentWidth()) + index] = std::nan("");
    return s;
}

// The sampler as a document without its key `key` writes it.
Sampler withoutKey(Sampler s, std::size_t key)
{
    const auto cut = [&](std::vector<double>& values, std::size_t width) {
        if (!values.empty())
            values.erase(values.begin() + std::ptrdiff_t(key * width), values.begin() + std::ptrdiff_t((key + 1) * width));
    };
    const std::size_t tangentWidth = std::size_t(s.stride * s.tangentWidth());
    cut(s.times, 1);
    cut(s.values, std::size_t(s.stride));
    cut(s.inTangents, tangentWidth);
    cut(s.outTangents, tangentWidth);
    if (s.interpolations.size() > 1)
        s.interpolations.erase(s.interpolations.begin() + std::ptrdiff_t(key));
    return s;
}

// The document with the sampler of its first channel replaced.
Document withSampler(Document doc, std::string name, Sampler s)
{
    doc.name = std::move(name);
    doc.channels[0].sampler = std::move(s);
    return doc;
}

// Every curve reads each key the document writes: two keys of one time (a jump), accessors with
// an offset or with an unnamed param after each element (for keys, values, tangents and
// interpolations), input sources of one id in two animations; a tangent that is no number
// leaves its key out and is told, on a matrix curve as on a float one.
TEST_F(AnimationEvaluation, CurvesReadEveryKeyTheDocumentWrites)
{
    const std::vector<double> jump = {0, 2, 6, 6};
    const Sampler bezier = with(linear({0, 1}, {1, 1, 1, 2, 0.5, 3}, 3), {"BEZIER"},
                                {-0.3, 1, -0.3, 1, -0.3, 1, 0.6, 2.2, 0.6, 0.4, 0.7, 3.5},
                                {0.4, 1.3, 0.3, 0.8, 0.35, 1.5, 1.3, 2, 1.3, 0.5, 1.3, 3});
    const Sampler curved = with(linear({0, 1, 3}, {0, 5, 1}), {"BEZIER"}, {-0.3, 0, 0.7, 6, 2.4, 2},
                                {0.3, 1, 1.6, 2, 3.3, 1});
    const Sampler matrixBezier = matrixCurve("BEZIER", false);
    const std::vector<TimeValue> frames = framesOfTwoSeconds();
    const char* const leftOut = "1 key whose time or value is no finite number";
    // A curve with a key left out for a tangent that is no number, and the curve the keys that
    // remain form: the same curve without that key.
    const Document floatDoc{"", 1.0, "Z_UP", STACK, {{"translate", ".Y", curved}}};
    const Document matrixDoc{"", 0.0254, "Z_UP", {MATRIX}, {{"transform", "", matrixBezier}}};
    const auto withoutBadKey = [&](const Document& doc, const std::string& name, std::size_t key, std::size_t index,
                                   bool in, std::vector<TimeValue> ticks) {
        const Sampler& s = doc.channels[0].sampler;
        return CurveCase{withSampler(doc, name, withBadTangent(s, key, index, in)), std::move(ticks), {leftOut}, false,
                         withSampler(doc, name + "-without-the-key", withoutKey(s, key))};
    };
    std::vector<TimeValue> threeSeconds;
    for (TimeValue t = 0; t <= 14400; t += 160)
        threeSeconds.push_back(t);
    // Ten jumps, one a second.
    std::vector<double> stairTimes = {0}, stairs = {0};
    for (int k = 1; k <= 10; ++k) {
        stairTimes.insert(stairTimes.end(), {double(k), double(k)});
        stairs.insert(stairs.end(), {double(2 * k - 1), double(2 * k)});
    }
    auto matrixOf = [](Sampler s) { return withParams(s, {"TRANSFORM"}); };
    const Sampler stepped = linear({0, 1, 2}, {2, 6, -1});
    const std::vector<CurveCase> cases = {
        {{"jump-float", 1.0, "Z_UP", STACK, {{"translate", ".X", linear({0, 1, 1, 2}, jump)}}}, {}, {}, true},
        // Both instances of a library node.
        {{"jump-matrix", 1.0, "Z_UP", {MATRIX}, {{"transform", "", matrixOf(linear({0, 1, 1, 2}, movedAlongX(jump), 16))}},
          true},
         frames, {}, true},
        {{"jumps-float", 1.0, "Z_UP", STACK, {{"translate", ".Z", linear(stairTimes, stairs)}}}, {}, {}, true},
        // Curved on either side, its handles at the jump at the keys' own time.
        {{"jump-bezier", 0.01, "Z_UP", STACK,
          {{"translate", ".X",
            with(linear({0, 1, 1, 2}, jump), {"BEZIER"}, {-0.3, 0, 0.7, 3, 1, 2, 1.7, 6},
                 {0.3, 1, 1, 2, 1.3, 6, 2.3, 6})}}},
         frames, {}, true},
        {{"jumps-matrix", 1.0, "Z_UP", {MATRIX}, {{"transform", "", matrixOf(linear(stairTimes, movedAlongX(stairs), 16))}}},
         {}, {}, true},
        {{"offset-float", 1.0, "Z_UP", STACK, {{"translate", ".X", shapedAs(stepped, 1, false, true)}}}, {}, {}},
        // Before its first key the curve holds that key's value: no key is read from the values skipped.
        {{"offset-every-source", 1.0, "Z_UP", STACK, {{"translate", ".X", shapedAs(stepped, 1, false)}}},
         {-2400, 0, 2400, 4800, 7200, 9600, 12000}, {}},
        {{"padded-float", 0.01, "Y_UP", STACK, {{"scale", "", shapedAs(bezier, 0, true)}}}, {}, {}},
        {{"offset-padded-float", 1.0, "Z_UP", STACK, {{"translate", ".Y", shapedAs(curved, 2, true)}}}, {}, {}},
        {{"offset-matrix", 1.0, "Z_UP", {MATRIX}, {{"transform", "", shapedAs(matrixBezier, 3, false)}}}, frames, {}},
        {{"padded-matrix", 0.01, "Z_UP", {MATRIX}, {{"transform", "", shapedAs(matrixOf(matrixCurve("STEP")), 0, true)}}},
         frames, {}},
        {{"one-input-id-in-two-animations", 1.0, "Z_UP", STACK,
          {{"translate", ".X", withInput(linear({0, 1}, {0, 4}), "t")},
           {"translate", ".Y", withInput(linear({0, 2}, {0, 9}), "t")}}},
         {}, {}},
        // A sampler of a third animation names the id: which source it means stays unknown.
        {{"one-input-id-named-outside", 1.0, "Z_UP", STACK,
          {{"translate", ".X", withInput(linear({0, 1}, {0, 4}), "t")},
           {"translate", ".Y", withInput(linear({0, 2}, {0, 9}), "t")},
           {"translate", ".Z", withInput(linear({0, 1}, {3, -3}), "t", false)}}},
         {}, {"Several sources share the id \"t\""}},
        withoutBadKey(floatDoc, "bad-out-tangent-float", 1, 1, false, threeSeconds),
        withoutBadKey(floatDoc, "bad-in-tangent-float", 1, 1, true, threeSeconds),
        withoutBadKey(floatDoc, "bad-first-tangent-float", 0, 1, false, threeSeconds),
        // The matrix's X moves: value 3 of a key, its tangent's time value 6 and Y value 7.
        withoutBadKey(matrixDoc, "bad-in-tangent-matrix", 1, 7, true, frames),
        withoutBadKey(matrixDoc, "bad-first-tangent-matrix", 0, 7, false, frames),
        withoutBadKey(matrixDoc, "bad-out-tangent-matrix", 1, 7, false, frames),
        withoutBadKey(matrixDoc, "bad-in-tangent-time-matrix", 1, 6, true, frames),
        withoutBadKey(matrixDoc, "bad-first-tangent-time-matrix", 0, 6, false, frames),
        withoutBadKey(floatDoc, "bad-first-tangent-time-float", 0, 0, false, threeSeconds),
    };
    for (const CurveCase& c : cases) {
        expectMatchesAt(c.doc, c.ticks.empty() ? ticksOf(c.doc) : c.ticks, c.withinTick,
                        c.reference ? &*c.reference : nullptr);
        const auto& entries = GetCOREInterface()->Log()->Entries();
        EXPECT_EQ(entries.size(), c.warnings.size()) << c.doc.name;
        for (std::size_t i = 0; i < entries.size() && i < c.warnings.size(); ++i) {
            const std::string text(entries[i].text.begin(), entries[i].text.end());
            EXPECT_NE(text.find(c.warnings[i]), std::string::npos) << c.doc.name << ": " << text;
        }
    }
}

// The text of each warning of the last import.
std::vector<std::string> warningTexts()
{
    std::vector<std::string> texts;
    for (const auto& entry : GetCOREInterface()->Log()->Entries())
        texts.emplace_back(entry.text.begin(), entry.text.end());
    return texts;
}

// A jump beside a step segment: keys at 0, 1, 1 and 2 s in every mix of STEP and LINEAR (the last
// key's own interpolation names only what follows the curve), checked just before the jump, just
// after it and half way to the last key: 0 or the ramp to 2 m up to 1 s, then 6 m, held or on to 8 m.
TEST_F(AnimationEvaluation, AJumpBesideAStepSegmentIsHeldInEveryMix)
{
    for (const double meter : {1.0, 0.01})
        for (int mix = 0; mix < 16; ++mix) {
            std::vector<std::string> names;
            std::string name = "jump-beside-step-" + std::to_string(meter);
            for (int k = 0; k < 4; ++k) {
                names.push_back((mix >> (3 - k) & 1) ? "STEP" : "LINEAR");
                name += "-" + names.back();
            }
            expectMatchesAt({name, meter, "Z_UP", STACK,
                             {{"translate", ".X", with(linear({0, 1, 1, 2}, {0, 2, 6, 8}), names)}}},
                            {0, 2400, 4799, 4801, 7200, 9600});
            EXPECT_TRUE(warningTexts().empty()) << name << ": " << warningTexts().front();
        }
}

// A key the conversion to host units takes past the float range is left out, told with what passes
// it: its value, or the slope of a tangent the key gives.
TEST_F(AnimationEvaluation, AKeyTheConversionLosesIsToldWithItsCause)
{
    // Kilometres: the slope of 1e36 per tick leaving the first key and the last value pass the range.
    const Sampler steep = with(linear({0, 1, 2}, {0, 1e35, 1e36}), {"BEZIER"}, {-0.3, 0, 0.7, 1e35, 1.7, 1e36},
                               {1.0 / 4800, 1e36, 1.3, 1e35, 2.3, 1e36});
    ASSERT_NE(import({"conversion-losses", 1000.0, "Z_UP", STACK, {{"translate", ".X", steep}}}), nullptr);
    const std::vector<std::string> expected = {
        "Node \"n\", its position: 1 key is left out, as the conversion to host units takes its value past the "
        "float range.",
        "Node \"n\", its position: 1 key is left out, as the conversion to host units takes the slope of its "
        "tangent past the float range."};
    EXPECT_EQ(warningTexts(), expected);
}

// A jump on one element of a matrix, or on one value of a stack that is sampled whole, is a jump: the
// frame before it does not ramp towards it.
TEST_F(AnimationEvaluation, AJumpOnOneMatrixElementIsAJump)
{
    std::vector<TimeValue> ticks;
    for (TimeValue t = 0; t <= 9600; t += 20)
        ticks.push_back(t);
    for (TimeValue t = 4790; t <= 4810; ++t)
        ticks.push_back(t);
    const Element tilt{"rotate", "tilt", {0, 0, 1, 30}};
    const std::vector<Document> documents = {
        {"matrix-element-jump", 0.0254, "Z_UP", {{"matrix", "transform", turned(40, 2, 1)}},
         {{"transform", "(3)(0)", linear({0, 1, 1, 2}, {2, 4, 8, 10})}}},
        {"matrix-element-jump-y", 0.0254, "Z_UP", {{"matrix", "transform", turned(40, 2, 1)}},
         {{"transform", "(3)(1)", with(linear({0, 1, 1, 2}, {2, 4, 8, 10}), {"LINEAR", "STEP", "LINEAR", "STEP"})}}},
        {"sampled-stack-jump", 1.0, "Z_UP", {tilt, TRANSLATE}, {{"translate", ".X", linear({0, 1, 1, 2}, {0, 2, 6, 8})}}},
    };
    for (const Document& doc : documents)
        expectMatchesAt(doc, ticks, true);
}

// Keys of one tick: the first keeps it, the last takes the next one unless a key holds it, the keys
// between are left out and counted; at the last tick a time can hold, the jump takes the tick before.
TEST_F(AnimationEvaluation, KeysOfOneTickFindTicksOfTheirOwn)
{
    const double tick = 1.0 / 4800;
    const TimeValue last = std::numeric_limits<TimeValue>::max();
    struct Case {
        std::string name;
        Sampler sampler;
        std::vector<std::pair<TimeValue, float>> keys;
        std::vector<std::string> warnings;
    };
    const std::string oneLeftOut = "Animation \"a0\": 1 key is left out, as the host holds one key a tick";
    const std::vector<Case> cases = {
        {"three-keys-of-one-time", linear({0, 1, 1, 1, 2}, {0, 2, 4, 6, 8}), {{0, 0}, {4800, 2}, {4801, 6}, {9600, 8}},
         {oneLeftOut}},
        {"a-key-a-tick-after-a-jump", linear({0, 1, 1, 1 + tick, 2}, {0, 2, 6, 7, 8}),
         {{0, 0}, {4800, 2}, {4801, 7}, {9600, 8}}, {oneLeftOut}},
        {"two-jumps-a-tick-apart", linear({0, 1, 1, 1 + tick, 1 + tick, 2}, {0, 2, 6, 7, 9, 10}),
         {{0, 0}, {4800, 2}, {4801, 7}, {4802, 9}, {9600, 10}}, {oneLeftOut}},
        {"a-jump-on-the-last-tick", linear({0, 1e6, 1e6}, {0, 2, 6}), {{0, 0}, {last - 1, 2}, {last, 6}},
         {"Animation \"a0\": 2 keys after the host's time range"}},
        {"three-keys-on-the-last-tick", linear({0, 1e6, 1e6, 1e6}, {0, 2, 4, 6}), {{0, 0}, {last - 1, 2}, {last, 6}},
         {"Animation \"a0\": 3 keys after the host's time range", oneLeftOut}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        INode* node = import({c.name, 1.0, "Z_UP", STACK, {{"translate", ".X", c.sampler}}});
        ASSERT_NE(node, nullptr);
        IKeyControl* keys = GetKeyControlInterface(node->GetTMController()->GetPositionController()->GetXController());
        ASSERT_NE(keys, nullptr);
        std::vector<std::pair<TimeValue, float>> got;
        for (int k = 0; k < keys->GetNumKeys(); ++k) {
            ILinFloatKey key;
            keys->GetKey(k, &key);
            got.emplace_back(key.time, key.val);
        }
        EXPECT_EQ(got, c.keys);
        const std::vector<std::string> texts = warningTexts();
        ASSERT_EQ(texts.size(), c.warnings.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].rfind(c.warnings[i], 0), 0u) << texts[i];
        if (c.keys.back().first != last)
            expectMatchesAt({c.name, 1.0, "Z_UP", STACK, {{"translate", ".X", c.sampler}}}, {4799, 4800, 4801, 4802, 4803},
                            true);
    }
    // The timeline reaches the later key of a jump at its end.
    GetCOREInterface()->SetAnimRange(Interval(0, 16000));
    import({"jump-at-the-end", 1.0, "Z_UP", STACK, {{"translate", ".X", linear({0, 20, 20}, {0, 2, 6})}}});
    EXPECT_EQ(GetCOREInterface()->GetAnimRange().End(), 96001);
}

// A stack with a lookat cannot be sampled: the node keeps its static transform.
TEST_F(AnimationEvaluation, ALookatInAnAnimatedStackKeepsTheNodeStatic)
{
    const Element look{"lookat", "look", {0, 0, 5, 0, 0, 0, 0, 1, 0}};
    INode* node = import({"lookat", 1.0, "Z_UP", {TRANSLATE, ROTATE_Z, look}, {{"rotateZ", ".ANGLE", linear({0, 1}, {0, 90})}}});
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->GetTMController()->IsAnimated());
}

// Keys written in seconds of whole frames land on their frames.
TEST_F(AnimationEvaluation, KeyTimesKeepTheirFrame)
{
    const Document doc{"frames", 1.0, "Z_UP", STACK,
                       {{"translate", ".X", linear({0.0333333, 0.1333333, 0.333333}, {0, 10, 20})}}};
    INode* node = import(doc);
    ASSERT_NE(node, nullptr);
    Control* x = node->GetTMController()->GetPositionController()->GetXController();
    ASSERT_NE(x, nullptr);
    IKeyControl* keys = GetKeyControlInterface(x);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->GetNumKeys(), 3);
    const TimeValue expected[] = {160, 640, 1600};
    for (int k = 0; k < 3; ++k) {
        ILinFloatKey key;
        keys->GetKey(k, &key);
        EXPECT_EQ(key.time, expected[k]);
    }
    expectMatches(doc);
}

// The timeline covers the keys: widened past its default end, and at its start.
TEST_F(AnimationEvaluation, TheAnimationRangeCoversTheKeys)
{
    GetCOREInterface()->SetAnimRange(Interval(800, 1600));
    import({"range", 1.0, "Z_UP", STACK, {{"translate", ".X", linear({0, 10}, {0, 1})}}});
    EXPECT_EQ(GetCOREInterface()->GetAnimRange().Start(), 0);
    EXPECT_EQ(GetCOREInterface()->GetAnimRange().End(), 48000);
    // Never narrowed.
    GetCOREInterface()->SetAnimRange(Interval(-4800, 96000));
    import({"range-inside", 1.0, "Z_UP", STACK, {{"translate", ".X", linear({0, 10}, {0, 1})}}});
    EXPECT_EQ(GetCOREInterface()->GetAnimRange().Start(), -4800);
    EXPECT_EQ(GetCOREInterface()->GetAnimRange().End(), 96000);
}

}  // namespace
}  // namespace ImportTest

#include "importer/tests/HostProgramFixture.h"

#include "host/sdk/SceneFile.h"

#include <regex>

namespace ImportTest {
namespace {

// An example scene exported and imported again through the host program: every key lands on
// its frame, and every handle length stays within its segment (none grows with the trip).
class AnimationExampleTrip : public HostProgramTest {};

TEST_P(AnimationExampleTrip, KeysKeepTheirFramesAndHandlesTheirLengths)
{
    ASSERT_TRUE(exportAndImport(GetParam()));
    const std::string dump = readFile(folder / "imported.json");
    const std::regex time("\"time\": (-?[0-9.e+-]+)");
    int keys = 0;
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), time); it != std::sregex_iterator(); ++it, ++keys) {
        const double ticks = std::stod((*it)[1]);
        EXPECT_EQ(std::fmod(ticks, 160.0), 0.0) << ticks;
    }
    EXPECT_GT(keys, 0);
    const std::regex length("\"(?:in|out)Length\": \\[?(-?[0-9.e+-]+)(?:, (-?[0-9.e+-]+), (-?[0-9.e+-]+))?");
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), length); it != std::sregex_iterator(); ++it)
        for (std::size_t i = 1; i < it->size(); ++i)
            if ((*it)[i].matched) {
                const double value = std::stod((*it)[i]);
                EXPECT_TRUE(value >= 0.0 && value <= 1.0) << value;
            }
}

INSTANTIATE_TEST_SUITE_P(Examples, AnimationExampleTrip, ::testing::Values("animation", "morph"));

// A float, a rotation and a matrix jump through the host program: the import's dump loads again to the
// same text, its export imports again, and both scenes move as the document does, within a tick.
class JumpTrip : public HostProgramTest {};

TEST_P(JumpTrip, MovesAsTheDocumentThroughDumpLoadExportAndASecondImport)
{
    const std::vector<double> jump = {0, 2, 6, 8};
    std::vector<double> moved;
    for (double x : jump)
        for (double v : turned(40, x, 1))
            moved.push_back(v);
    Sampler matrix = linear({0, 1, 1, 2}, moved, 16);
    matrix.params = {"TRANSFORM"};
    const std::vector<Document> documents = {
        {"float", 0.01, "Z_UP", STACK, {{"translate", ".X", linear({0, 1, 1, 2}, jump)}}},
        {"rotation", 1.0, "Y_UP", STACK,
         {{"rotateZ", ".ANGLE", with(linear({0, 1, 1, 2}, {0, 30, 90, 120}), {"STEP", "LINEAR", "LINEAR", "LINEAR"})}}},
        {"matrix", 0.0254, "Z_UP", {MATRIX}, {{"transform", "", matrix}}},
    };
    const Document* doc = nullptr;
    for (const Document& d : documents)
        if (d.name == GetParam())
            doc = &d;
    ASSERT_NE(doc, nullptr);
    std::ofstream(folder / "doc.dae", std::ios::binary) << documentText(*doc);
    std::ofstream(folder / "empty.json")
        << R"({"format": "vellanor-host-scene", "version": 1, "scene": {"unit": {"type": "meters", "scale": 1}}})";
    ASSERT_EQ(host("import doc.dae --scene empty.json --dump imported.json"), 0) << log();
    ASSERT_EQ(host("dump imported.json again.json"), 0) << log();
    EXPECT_EQ(readFile(folder / "again.json"), readFile(folder / "imported.json"));
    ASSERT_EQ(host("export imported.json exported.dae --silent"), 0) << log();
    ASSERT_EQ(host("import exported.dae --scene empty.json --dump second.json"), 0) << log();
    std::vector<TimeValue> ticks = {0, 2400, 4640, 7200, 9600, 12000};
    for (TimeValue t = 4795; t <= 4805; ++t)
        ticks.push_back(t);
    for (const char* dump : {"imported.json", "second.json"}) {
        SCOPED_TRACE(dump);
        Scene scene;
        ScopedCurrentScene current(scene);
        loadSceneFile((folder / dump).string(), scene);
        INode* node = scene.findNode(u"n");
        ASSERT_NE(node, nullptr);
        expectNodeMatches(node, *doc, ticks, true);
    }
    EXPECT_TRUE(warnings().empty()) << log();
}

INSTANTIATE_TEST_SUITE_P(Jumps, JumpTrip, ::testing::Values("float", "rotation", "matrix"));

}  // namespace
}  // namespace ImportTest
