/*
 * Checks what lights, cameras and parameter-block extras look like in an exported document. Most
 * tests describe a small scene as JSON, run the whole export on it and search the resulting text
 * for an element under a given id. The extras test goes below that level: it builds a parameter
 * block by hand, writes it through a table and reads the values from memory. It then registers
 * animated parameters directly with an animation exporter. The last test needs no scene and covers
 * only how numbers become text.
 */
#include "exporter/LightExporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "base/StringUtils.h"
#include "exporter/AnimationExporter.h"
#include "exporter/COLLADAExporter.h"
#include "exporter/CameraExporter.h"
#include "exporter/Extra.h"
#include "exporter/tests/ExportFixture.h"
#include "host/sdk/Animatable.h"
#include "host/sdk/SceneFile.h"

namespace {

using ExportTest::readFile;
using ExportTest::writeFile;

class LightsAndCameras : public ExportTest::ExportFixture {
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the base has to be called explicitly, and
        // before the writer is set up.
        ExportFixture::SetUp();
        initWriter();
    }
    // Exports a scene of objects and nodes given as JSON.
    std::string exportScene(const std::string& objects, const std::string& nodes, const std::string& textures = "")
    {
        // Objects, nodes and textures come as the contents of JSON arrays without the brackets.
        // Several entries are separated by commas, and an empty string gives an empty array.
        loadSceneText(R"({"format": "vellanor-host-scene", "version": 1, "scene": {"animationRange": [0, 3200]},
                         "textures": [)" + textures + R"(], "objects": [)" + objects + R"(], "nodes": [)" + nodes + "]}",
                      "test.json", scene());
        scene().pluginConfigDir = wide("plugcfg\\");
        // The settings file is written anew, empty, before each export, so these tests run on the
        // default options.
        writeFile(mSandbox / "plugcfg/Vellanor.ini", "");
        EXPECT_EQ(mExporter.DoExport(wide("out\\scene.dae").c_str(), nullptr, core(), TRUE, 0), 1);
        // Every export in a test writes this same file, so anything that reads it from disk must
        // do so before the next call.
        return readFile(mSandbox / "out/scene.dae");
    }
    // The text of the first element `name` inside the element with id `id`.
    static std::string inside(const std::string& document, const std::string& id, const std::string& name)
    {
        std::size_t start = document.find("id=\"" + id + "\"");
        // The marker begins with a less-than sign, which the text pattern below never captures. It
        // therefore cannot be mistaken for a real value, and it shows in the failure message what
        // was not found.
        if (start == std::string::npos)
            return "<no " + id + ">";
        std::smatch match;
        // The match holds iterators into this string, so it needs a name and must live until the
        // captured text has been copied out.
        std::string rest = document.substr(start);
        if (!std::regex_search(rest, match, std::regex("<" + name + "( sid=\"[^\"]*\")?>([^<]*)</" + name + ">")))
            return "<no " + name + ">";
        return match[2].str();
    }

    Tavrin::COLLADAExporter mExporter;
};

TEST_F(LightsAndCameras, AttenuationByLightKindAndDecay)
{
    // Decay alone selects which of the three factors is 1 while the others are 0: none the
    // constant one, inverse the linear one, inverseSquare the quadratic one. Omni lights and spots
    // follow the same rule.
    struct Case {
        const char* kind;
        const char* decay;
        const char* constant;
        const char* linear;
        const char* quadratic;
    };
    const Case cases[] = {
        {"omni", "none", "1", "0", "0"},          {"omni", "inverse", "0", "1", "0"},
        {"omni", "inverseSquare", "0", "0", "1"}, {"freeSpot", "none", "1", "0", "0"},
        {"targetSpot", "inverse", "0", "1", "0"}, {"freeSpot", "inverseSquare", "0", "0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.decay);
        std::string document = exportScene(R"({"id": "l", "type": "light", "kind": ")" + std::string(c.kind) +
                                               R"(", "decay": ")" + c.decay + R"("})",
                                           R"({"name": "L", "object": "l"})");
        EXPECT_EQ(inside(document, "L-light", "constant_attenuation"), c.constant);
        EXPECT_EQ(inside(document, "L-light", "linear_attenuation"), c.linear);
        EXPECT_EQ(inside(document, "L-light", "quadratic_attenuation"), c.quadratic);
        // A spot keeps the writer's cone; the host's cone goes into the extra.
        EXPECT_EQ(document.find("<falloff_angle>"), std::string::npos);
    }
    // Directional lights have no attenuation; the skylight is a point light with constant attenuation 1.
    std::string document = exportScene(R"({"id": "d", "type": "light", "kind": "freeDirect", "decay": "inverse"},
                                          {"id": "s", "type": "light", "kind": "skylight"})",
                                       R"({"name": "D", "object": "d"}, {"name": "S", "object": "s"})");
    EXPECT_NE(document.find("<directional>"), std::string::npos);
    // The skylight is given no decay in the scene and still has the constant factor 1.
    EXPECT_EQ(inside(document, "S-light", "constant_attenuation"), "1");
    EXPECT_EQ(inside(document, "S-light", "quadratic_attenuation"), "0");
}

TEST_F(LightsAndCameras, ALightThatIsNotWrittenIsNeverReferred)
{
    // The colour is animated from white to black, so the light would bring an animation with it if
    // it were written. Being switched off has to suppress both, or a channel would target a light
    // that is not there.
    std::string document = exportScene(
        R"({"id": "off", "type": "light", "kind": "omni", "on": false,
            "color": {"type": "bezierColor", "keys": [{"frame": 0, "value": [1, 1, 1]}, {"frame": 9, "value": [0, 0, 0]}]}})",
        R"({"name": "Off", "object": "off"})");
    // The id would occur in the library entry, in the instance and in a channel target, so one
    // search for it covers all three.
    EXPECT_EQ(document.find("Off-light"), std::string::npos);
    EXPECT_EQ(document.find("library_animations"), std::string::npos);
    // Only the ambient light is in the library and instanced.
    std::size_t lights = 0;
    for (std::size_t at = document.find("<instance_light"); at != std::string::npos;
         at = document.find("<instance_light", at + 1))
        ++lights;
    EXPECT_EQ(lights, 1u);
}

TEST_F(LightsAndCameras, LightMapsNameWrittenImages)
{
    // Projector, shadow projection and skylight maps name images of the
    // document; a map that is not a bitmap names none.
    const std::string textures = jsonInFolder(R"({"id": "gobo", "type": "bitmap", "file": "C:\\maps\\gobo.png"},
        {"id": "mix", "type": "mix"})");
    // A null value means that the parameter must be absent. In the other cases the value is the
    // image's id after a hash sign, and the dot of gobo.png has become an underscore.
    struct Case {
        const char* object;
        const char* parameter;
        const char* value;
    };
    const Case cases[] = {
        {R"({"id": "l", "type": "light", "kind": "freeSpot", "projectorMap": "gobo"})", "light_map", "#gobo_png"},
        {R"({"id": "l", "type": "light", "kind": "omni", "castShadows": true, "shadowProjectionMap": "gobo",
             "useShadowProjection": 1})",
         "proj_image", "#gobo_png"},
        {R"({"id": "l", "type": "light", "kind": "skylight", "colorMap": "gobo"})", "color_map", "#gobo_png"},
        {R"({"id": "l", "type": "light", "kind": "freeSpot", "projectorMap": "mix"})", "light_map", nullptr},
    };
    std::filesystem::create_directories(mSandbox / "maps");
    // The file is on disk before the first export. It holds four letters and no picture data, so
    // nothing in these cases rests on decoding it.
    writeFile(mSandbox / "maps/gobo.png", "gobo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        std::string document = exportScene(c.object, R"({"name": "L", "object": "l"})", textures);
        std::string output;
        EXPECT_TRUE(ExportTest::validatesAgainstSchema(mSandbox / "out/scene.dae", output)) << output;
        // Everything from the image library onwards is kept, or an empty string when there is
        // none. The case without a bitmap relies on the empty string to show that no image was
        // written.
        std::string images = document.find("<library_images>") == std::string::npos
                                 ? std::string()
                                 : document.substr(document.find("<library_images>"));
        if (!c.value) {
            EXPECT_EQ(inside(document, "L-light", c.parameter), "<no " + std::string(c.parameter) + ">");
            EXPECT_TRUE(images.empty());
            // Leaving here is required for a null value, as the checks below use it as a string
            // and step past its first character.
            continue;
        }
        EXPECT_EQ(inside(document, "L-light", c.parameter), c.value);
        // The image it names is written, once.
        EXPECT_EQ(inside(images, std::string(c.value + 1), "init_from"), uri("out\\images\\0_gobo.png"));
        // The inner search finds the first image and the outer one starts a character later, so
        // npos means there is no second.
        EXPECT_EQ(images.find("<image ", images.find("<image ") + 1), std::string::npos);
    }
}

// A perspective camera writes its field of view in degrees, while the scene gives radians:
// 0.785398 becomes 45 and 1 becomes 57.29578. An orthographic camera writes half its width
// instead: 1.0471976 is 60 degrees, and tan(30 degrees) times 50 is 28.867513.
TEST_F(LightsAndCameras, CameraOptics)
{
    // The sid and the channel are separate expectations. Any controller on the field of view
    // brings the sid, but the channel needs at least two keys. Two keys of equal value are enough,
    // as the second animated case shows, so it is the number of keys that counts and not a change
    // in value.
    struct Case {
        const char* camera;
        const char* element;
        double value;
        bool sid;
        bool channel;
    };
    const Case cases[] = {
        {R"("kind": "free", "fov": 0.785398)", "xfov", 45.0, false, false},
        // Half the view's width at the target distance: tanf(fov / 2) * distance.
        {R"("kind": "free", "ortho": true, "fov": 1.5707964, "targetDistance": 10)", "xmag", 10.0, false, false},
        {R"("kind": "free", "ortho": true, "fov": 1.0471976, "targetDistance": 50)", "xmag", 28.867513, false, false},
        {R"("kind": "free", "fov": {"type": "linearFloat", "keys": [{"frame": 0, "value": 1}, {"frame": 9, "value": 2}]})",
         "xfov", 57.29578, true, true},
        {R"("kind": "free", "ortho": true, "targetDistance": 2,
            "fov": {"type": "bezierFloat", "keys": [{"frame": 0, "value": 1}, {"frame": 9, "value": 1}]})",
         "xmag", 2 * std::tan(0.5), true, true},
        // A controller of one key: the sid, but no channel, as the value never changes.
        {R"("kind": "free", "fov": {"type": "bezierFloat", "keys": [{"frame": 0, "value": 1}]})", "xfov", 57.29578,
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        std::string document =
            exportScene(R"({"id": "c", "type": "camera", )" + std::string(c.camera) + "}", R"({"name": "C", "object": "c"})");
        // For an animated camera this is the value at the first key. If the element is missing,
        // stod gets the marker text and throws, which fails the test.
        EXPECT_NEAR(std::stod(inside(document, "C-camera", c.element)), c.value, 1e-4);
        bool sid = document.find("<" + std::string(c.element) + " sid=\"" + c.element + "\">") != std::string::npos;
        EXPECT_EQ(sid, c.sid);
        bool channel = document.find("target=\"C-camera/" + std::string(c.element) + "\"") != std::string::npos;
        EXPECT_EQ(channel, c.channel);
    }
    // A target camera measures the distance to its target at the animation start.
    std::string document = exportScene(
        R"({"id": "c", "type": "camera", "kind": "target", "ortho": true, "fov": 1.5707964, "targetDistance": 99},
           {"id": "t", "type": "helper", "kind": "dummy"})",
        R"({"name": "C", "object": "c", "target": "T"},
           {"name": "T", "object": "t", "transform": {"type": "prs", "position": [6, 8, 0]}})");
    // The camera has no transform and the target is at (6, 8, 0), so the distance is the root of
    // 36 + 64, which is 10. Half the field of view is 45 degrees with tangent 1, so xmag is 10
    // too. Using the stored targetDistance would give 99.
    EXPECT_NEAR(std::stod(inside(document, "C-camera", "xmag")), 10.0, 1e-4);
    EXPECT_EQ(inside(document, "C-camera", "target"), "#T");
    EXPECT_EQ(exportScene("", "").find("library_cameras"), std::string::npos);
}

// ------------------------------------------------------------ parameter-block extras

class ExtraParameters : public LightsAndCameras {
protected:
    // An Extra over a fresh session; the parameters land in mTarget.
    class Writer : public Tavrin::Extra {
    public:
        explicit Writer(Tavrin::ExportSession& session) : Extra(session) {}
    };
};

TEST_F(ExtraParameters, TableRowsByBlockType)
{
    Orvane::IDList ids(&Orvane::StringUtils::checkID);
    // No export runs here, so the animation range is set by hand on both the session's options and
    // the scene.
    Tavrin::ExportSession session(core(), native("out\\extra.dae"), &ids, false);
    session.getOptions().setAnimationStart(0);
    session.getOptions().setAnimationEnd(3200);
    scene().animRange = Interval(0, 3200);
    Tavrin::AnimationExporter animations(session.getWriter(), session);

    auto* block = scene().create<IParamBlock2>(BlockID(0));
    // Adds a parameter with one value and an empty controller slot. The value is stored both as a
    // number and as a point, so it can be read under any of the types used here. Each returned
    // pointer is used before the next parameter is added.
    auto add = [block](ParamID id, ParamType2 type, float value) {
        ParamSlot& slot = block->AddParam(id, type, u"p");
        CtrlValue v;
        v.f = value;
        v.p = Point3(value, value, value);
        slot.values.assign(1, v);
        slot.controllers.assign(1, nullptr);
        return &slot;
    };
    add(0, TYPE_FLOAT, 1.5f);
    add(1, TYPE_INT, 7.0f);
    add(2, TYPE_BOOL, 3.0f);
    add(3, TYPE_RGBA, 0.5f);
    add(4, TYPE_STRING, 0.0f);
    ParamSlot* animated = add(5, TYPE_FLOAT, 2.0f);
    Control* keys = CreateKeyController(LININTERP_FLOAT_CLASS_ID);
    // The scene takes ownership of the controller. The three animated parameters then share it
    // through a raw pointer and must not delete it.
    scene().adopt(std::unique_ptr<Animatable>(keys));
    for (auto [time, value] : {std::pair{0, 2.0f}, std::pair{1600, 4.0f}}) {
        ILinFloatKey key;
        key.time = time;
        key.val = value;
        GetKeyControlInterface(keys)->AppendKey(&key);
    }
    animated->controllers[0] = keys;
    ParamSlot* animatedInt = add(6, TYPE_INT, 1.0f);
    animatedInt->controllers[0] = keys;
    ParamSlot* animatedPercent = add(7, TYPE_PCNT_FRAC, 0.5f);
    animatedPercent->controllers[0] = keys;

    // In each row the second number is the parameter id in the block and the text is the element's
    // name. Id 9 does not exist in the block. That row is dropped, as are the colour, the string
    // and the percentage, which leaves five of the nine.
    const Tavrin::ExtraParameter table[] = {
        {0, 0, "a_float"}, {1, 1, "an_int"}, {4, 2, "a_bool"},     {2, 3, "a_colour"},
        {0, 4, "a_string"}, {0, 9, "missing"}, {0, 5, "animated"}, {1, 6, "animated_int"},
        {6, 7, "a_percent"},
    };
    // Values go through the animation exporter that the session holds: none here.
    Writer writer(session);
    Wendric::BaseExtraTechnique target;
    // The technique must be set before the list is written, because it receives the parameters.
    writer.setExtraTechnique(&target);
    writer.writeParamList("child", table, int(std::size(table)), block, "el");

    const Wendric::ExtraParameterMap& child = target.getProfile("Vellanor3dsMax").childElements["child"];
    std::vector<std::string> names;
    for (const auto& entry : child)
        names.push_back(entry.first);
    // The names are in byte order, so an_int comes before animated: the underscore sorts below the
    // letter i.
    EXPECT_EQ(names, (std::vector<std::string>{"a_bool", "a_float", "an_int", "animated", "animated_int"}));
    EXPECT_EQ(child.at("a_bool").type, Wendric::ExtraTechniqueParameter::BOOL);
    EXPECT_TRUE(child.at("a_bool").boolValue);
    EXPECT_EQ(child.at("a_float").floatValue, 1.5f);
    EXPECT_TRUE(child.at("a_float").sid.empty());
    EXPECT_EQ(child.at("an_int").intValue, 7);
    // The sid depends only on the parameter having a controller. It is there although no animation
    // has been registered yet.
    EXPECT_EQ(child.at("animated").sid, "animated");
    EXPECT_EQ(child.at("animated_int").sid, "animated_int");

    // With the animation exporter: the animated float is registered, the int only gets its sid.
    // A percentage is no table value, but registered on its own it is a float.
    EXPECT_TRUE(animations.addAnimatedParameter2(block, 5, "el", "animated", nullptr, nullptr));
    EXPECT_FALSE(animations.addAnimatedParameter2(block, 6, "el", "animated_int", nullptr, nullptr));
    EXPECT_FALSE(animations.addAnimatedParameter2(block, 9, "el", "missing", nullptr, nullptr));
    EXPECT_TRUE(animations.addAnimatedParameter2(block, 7, "el", "a_percent", nullptr, nullptr));
    // The two are parameters 5 and 7, in the order of the calls; the calls that returned false
    // added nothing. The test stops here on any other count, as both entries are indexed below.
    ASSERT_EQ(animations.getAnimations().size(), 2u);
    EXPECT_EQ(Tavrin::AnimationExporter::getTarget(animations.getAnimations()[0]), "el/animated");
    EXPECT_EQ(animations.getAnimations()[1].getKind(), Tavrin::Animation::FLOAT);
}

// Numbers keep six significant digits and lose trailing zeros: a third becomes 0.333333 and 1 has
// no decimal point. Past six digits before the point the text changes to an exponent, so 1234567
// is rounded to 1.23457e+06.
TEST(LightTexts, ShadowColourNumbers)
{
    EXPECT_EQ(Tavrin::toTextFloat(0.5f), "0.5");
    EXPECT_EQ(Tavrin::toTextFloat(1.0f), "1");
    EXPECT_EQ(Tavrin::toTextFloat(0.25f), "0.25");
    EXPECT_EQ(Tavrin::toTextFloat(1.0f / 3.0f), "0.333333");
    EXPECT_EQ(Tavrin::toTextFloat(1234567.0f), "1.23457e+06");
}

}  // namespace
