// Animated documents as other tools write them, imported by the stand-in host: every
// channel the import cannot take is named once in the host's log, with why, and
// what it can take still arrives.
#include "importer/tests/HostProgramFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ImportTest {
namespace {

// One channel: its target, its values (one a key, at 0 and 1 s) and their param names, and
// the interpolation name of every key.
struct Channel {
    // The address exactly as written in the channel element. "A/tr.X" drives one component of the
    // element with sid "tr" below "A", while "fx/diffuse" drives a whole element and needs one
    // param per component.
    std::string target;
    // Exactly one space must stand between values and none at the ends, because channelAnimation
    // counts spaces to size the array. Two keys need twice as many values as there are params.
    std::string values = "0 5";
    // The list's length becomes the accessor's stride and a divisor, so it must not be empty. An
    // empty string in it writes a param without a name, as the transparency case does.
    std::vector<std::string> params = {"X"};
    // Written for both keys. The sampler gets no tangent inputs, so a name that needs tangents
    // would lack its data.
    std::string interpolation = "LINEAR";
};

// Writes three sources (key times, values, interpolation names), the sampler that joins them and
// the channel that aims the sampler at the target. All ids derive from the number, so several
// animations can share one document.
std::string channelAnimation(const Channel& c, std::size_t number)
{
    // The expected warnings look for "anim0" and "anim1", so a channel's place in its case's list
    // decides the name it is reported under.
    const std::string id = "anim" + std::to_string(number);
    const std::size_t stride = c.params.size();
    // Starts at one because n values have n - 1 spaces between them. "0 0 0 1 1 1" has five
    // spaces, so six values, and with three params the accessor's count is 6 / 3 = 2 keys.
    std::size_t count = 1;
    for (char ch : c.values)
        count += ch == ' ' ? 1 : 0;
    std::string params;
    for (const std::string& p : c.params)
        params += p.empty() ? std::string("<param type=\"float\"/>") : "<param name=\"" + p + "\" type=\"float\"/>";
    // The key time array's text, from its id to the "<" after "0 1", is searched for literally by
    // the time range test. A change to its spacing or attribute order must be made there too.
    return "<animation id=\"" + id + "\" name=\"" + id + "\">\n<source id=\"" + id + "-in\"><float_array id=\"" + id +
           "-in-a\" count=\"2\">0 1</float_array><technique_common><accessor source=\"#" + id +
           "-in-a\" count=\"2\" stride=\"1\"><param name=\"TIME\" type=\"float\"/></accessor></technique_common>"
           "</source>\n<source id=\"" + id + "-out\"><float_array id=\"" + id + "-out-a\" count=\"" +
           std::to_string(count) + "\">" + c.values + "</float_array><technique_common><accessor source=\"#" + id +
           "-out-a\" count=\"" + std::to_string(count / stride) + "\" stride=\"" + std::to_string(stride) + "\">" +
           params + "</accessor></technique_common></source>\n<source id=\"" + id + "-ip\"><Name_array id=\"" + id +
           "-ip-a\" count=\"2\">" + c.interpolation + " " + c.interpolation +
           "</Name_array><technique_common><accessor source=\"#" + id +
           "-ip-a\" count=\"2\" stride=\"1\"><param name=\"INTERPOLATION\" type=\"Name\"/></accessor>"
           "</technique_common></source>\n<sampler id=\"" + id + "-s\"><input semantic=\"INPUT\" source=\"#" + id +
           "-in\"/><input semantic=\"OUTPUT\" source=\"#" + id + "-out\"/><input semantic=\"INTERPOLATION\" "
           "source=\"#" + id + "-ip\"/></sampler>\n<channel source=\"#" + id + "-s\" target=\"" + c.target +
           "\"/>\n</animation>\n";
}

// A triangle "A" with a translate "tr" and a scale "sc" under a phong material, a node "B"
// turned before it moves (its channels are sampled) and a camera "C", as exporters of
// modelling tools write them; the channels animate them.
std::string document(const std::vector<Channel>& channels)
{
    std::string animations;
    for (std::size_t i = 0; i < channels.size(); ++i)
        animations += channelAnimation(channels[i], i);
    // B's translate runs along axes already turned 30 degrees about Z, so animating its Y from 0
    // to 5 moves the node by about -2.5 in x and 4.33 in y. One component of the element thus
    // drives two of the position.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><contributor><authoring_tool>Blender 2.79.0</authoring_tool></contributor>
<created>2020-01-01T00:00:00</created><modified>2020-01-01T00:00:00</modified>
<unit meter="1" name="meter"/><up_axis>Z_UP</up_axis></asset>
<library_cameras><camera id="cam" name="cam"><optics><technique_common><perspective>
  <xfov sid="xfov">49.1</xfov><aspect_ratio>1.78</aspect_ratio><znear sid="znear">0.1</znear><zfar sid="zfar">100</zfar>
</perspective></technique_common></optics></camera></library_cameras>
<library_effects><effect id="fx"><profile_COMMON><technique sid="common"><phong>
  <emission><color sid="emission">0 0 0 1</color></emission>
  <diffuse><color sid="diffuse">0.64 0.64 0.64 1</color></diffuse>
  <transparency><float sid="transparency">0</float></transparency>
</phong></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="mat" name="mat"><instance_effect url="#fx"/></material></library_materials>
<library_geometries><geometry id="tri" name="tri"><mesh>
  <source id="tri-p"><float_array id="tri-pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
    <technique_common><accessor source="#tri-pa" count="3" stride="3">
      <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="tri-v"><input semantic="POSITION" source="#tri-p"/></vertices>
  <triangles count="1" material="m"><input semantic="VERTEX" source="#tri-v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
<library_animations>
)" + animations + R"(</library_animations>
<library_visual_scenes><visual_scene id="scene" name="scene">
<node id="A" name="A"><translate sid="tr">0 0 0</translate><scale sid="sc">1 1 1</scale>
  <instance_geometry url="#tri"><bind_material><technique_common>
    <instance_material symbol="m" target="#mat"/></technique_common></bind_material></instance_geometry></node>
<node id="B" name="B"><rotate sid="tilt">0 0 1 30</rotate><translate sid="tr">1 0 0</translate></node>
<node id="C" name="C"><translate>0 -5 0</translate><instance_camera url="#cam"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

// Adds to the host fixture one import per list of channels and a way to read back the one curve
// whose values the tests check.
class AnimationLoss : public HostProgramTest {
protected:
    nlohmann::json import(const std::vector<Channel>& channels)
    {
        // The tests compare the number of warnings with the number expected, so lines left by the
        // case before must go first.
        clearLog();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the host opens it.
        std::ofstream(folder / "scene.dae") << document(channels);
        return importIntoEmptyScene("scene.dae");
    }
    // The keys of node A's position X, in the dump.
    static nlohmann::json positionX(const nlohmann::json& scene)
    {
        for (const nlohmann::json& n : scene["nodes"])
            if (n.value("name", std::string()) == "A")
                return n["transform"]["position"]["x"];
        // Null when no node is called "A". The callers assert that they got an object, so this
        // fails with the dump printed instead of at a key lookup.
        return nullptr;
    }
};

// Each case is checked from two sides: the number of warnings must match, which catches repeated
// and unexpected ones, and each expected set of words must be found together in one line.
TEST_F(AnimationLoss, EveryChannelTheImportCannotTakeIsNamedOnce)
{
    struct Case {
        const char* what;
        std::vector<Channel> channels;
        // Words of each expected warning, in any order; the channel target always among them.
        std::vector<std::vector<std::string>> expected;
    };
    // Targets are searched for with their quotes, so a longer or shorter target does not match by
    // accident. In the sampled case three channels drive B's Y, yet one line is expected.
    const Case cases[] = {
        {"nothing lost", {{"A/tr.X"}, {"A/sc.Y", "1 2", {"Y"}}, {"fx/diffuse", "0 0 0 1 1 1", {"R", "G", "B"}}}, {}},
        // As other tools write colours: an alpha that stays 1 loses nothing.
        {"an alpha that does not change",
         {{"fx/diffuse", "0 0 0 1 1 1 1 1", {"R", "G", "B", "A"}}, {"fx/emission.A", "1 1", {"A"}}},
         {}},
        {"targets that do not resolve",
         {{"Missing/tr.X"}, {"A/nosuch.X"}, {"A/tr.X"}},
         {{"\"Missing/tr.X\"", "no value"}, {"\"A/nosuch.X\"", "no value"}}},
        {"a camera's field of view", {{"cam/xfov", "49.1 20", {"ANGLE"}}}, {{"\"cam/xfov\"", "not imported"}}},
        {"an effect's transparency", {{"fx/transparency", "0 1", {""}}}, {{"\"fx/transparency\"", "not imported"}}},
        {"a colour's alpha", {{"fx/emission.A", "0 1", {"A"}}}, {{"\"fx/emission.A\"", "alpha"}}},
        {"an interpolation the import does not know",
         {{"A/tr.X", "0 5", {"X"}, "TCB"}},
         {{"\"anim0\"", "\"TCB\"", "linear"}}},
        {"a second channel on a translate component",
         {{"A/tr.X"}, {"A/tr.X", "0 -5"}},
         {{"\"A/tr.X\"", "earlier channel"}}},
        {"a second channel on a sampled translate component",
         {{"B/tr.Y"}, {"B/tr", "0 0 0 1 1 1", {"X", "Y", "Z"}}, {"B/tr.Y", "0 -5"}},
         {{"\"B/tr.Y\"", "earlier channel"}}},
        {"a second channel on a scale component",
         {{"A/sc", "1 1 1 2 3 4", {"X", "Y", "Z"}}, {"A/sc.Y", "1 9", {"Y"}}},
         {{"\"A/sc.Y\"", "earlier channel"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const nlohmann::json scene = import(c.channels);
        const std::vector<std::string> lines = warnings();
        // Does not stop the case when it fails, so the word checks below still show which warning
        // is absent.
        EXPECT_EQ(lines.size(), c.expected.size()) << log();
        for (const std::vector<std::string>& words : c.expected) {
            bool found = false;
            for (const std::string& line : lines) {
                // Reset for each line: words spread over two warnings do not count as a match.
                bool all = true;
                for (const std::string& word : words)
                    all = all && line.find(word) != std::string::npos;
                found = found || all;
            }
            EXPECT_TRUE(found) << words.front() << "\n" << log();
        }
        // A's X, where a channel drives it, follows the first such channel.
        if (std::any_of(c.channels.begin(), c.channels.end(), [](const Channel& ch) { return ch.target == "A/tr.X"; })) {
            // Both channels of the double case start at 0, but the first ends at 5 and the second
            // at -5, so the last key tells which one won.
            const nlohmann::json x = positionX(scene);
            ASSERT_TRUE(x.is_object()) << scene.dump();
            // Must hold before the second key is read, as indexing a const JSON array past its end
            // is undefined. A failed assertion here leaves the whole test, later cases included.
            ASSERT_EQ(x["keys"].size(), 2u) << x.dump();
            EXPECT_EQ(x["keys"][1]["value"], 5.0) << x.dump();
        }
    }
}

// Keys past the host's time range (2^31 ticks either way, 447,392 s at 4800 ticks a second) are
// moved to its nearest end, and each animation that has them says so once.
TEST_F(AnimationLoss, KeysPastTheHostsTimeRangeAreNamedOncePerAnimation)
{
    struct Case {
        const char* what;
        // The key times of anim0 (A/tr.X) and anim1 (A/sc.Y).
        const char* times0;
        const char* times1;
        std::vector<std::vector<std::string>> expected;
        // The tick expected for the last key of A's X, which is driven by times0.
        int lastTick;
    };
    // 447392 * 4800 is 2147481600, just 2047 below the largest 32-bit value, so one more second
    // would pass it. 500000 s would be tick 2400000000, which has to be clamped. Where one
    // animation passes both ends, both parts are expected in a single line.
    const Case cases[] = {
        {"inside the range", "0 447392", "-447392 0", {}, 447392 * 4800},
        {"past its end and before its start",
         "0 500000",
         "-500000 500000",
         {{"\"anim0\"", "1 key after the host's time range (the first at 500000 s) is moved to its end, tick "
                        "2147483647."},
          {"\"anim1\"", "1 key after the host's time range (the first at 500000 s) is moved to its end, tick "
                        "2147483647; 1 key before the host's time range (the first at -500000 s) is moved to its "
                        "start, tick -2147483648."}},
         2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list's order makes A/tr.X "anim0" and A/sc.Y "anim1", the ids the replacements and
        // expected warnings rely on.
        std::string text = document({{"A/tr.X"}, {"A/sc.Y", "1 2", {"Y"}}});
        for (const auto& [array, times] : {std::pair{"anim0-in-a", c.times0}, std::pair{"anim1-in-a", c.times1}}) {
            // The closing "<" makes the match cover the whole array. Its count of 2 is kept, so
            // the new times must also be two values.
            const std::string from = std::string("id=\"") + array + "\" count=\"2\">0 1<";
            const std::size_t at = text.find(from);
            // Without this, a changed document layout would make the replace throw instead of
            // failing with a clear message.
            ASSERT_NE(at, std::string::npos);
            text.replace(at, from.size(), std::string("id=\"") + array + "\" count=\"2\">" + times + "<");
        }
        clearLog();
        // Written here rather than through import(), which would build the document anew and lose
        // the replaced times.
        std::ofstream(folder / "scene.dae") << text;
        const nlohmann::json scene = importIntoEmptyScene("scene.dae");
        const std::vector<std::string> lines = warnings();
        EXPECT_EQ(lines.size(), c.expected.size()) << log();
        for (const std::vector<std::string>& words : c.expected)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return std::all_of(words.begin(), words.end(),
                                   [&](const std::string& word) { return line.find(word) != std::string::npos; });
            })) << words.front() << "\n" << log();
        const nlohmann::json x = positionX(scene);
        ASSERT_TRUE(x.is_object()) << scene.dump();
        ASSERT_EQ(x["keys"].size(), 2u) << x.dump();
        // The first case expects the exact tick of 447392 s, the second the end of the range, so
        // both an unneeded clamp and a wrapped tick would show.
        EXPECT_EQ(x["keys"][1]["time"], c.lastTick) << x.dump();
    }
}

}  // namespace
}  // namespace ImportTest
