// The extra-data handler: which techniques it takes, skylight records and
// their text conversions, bump records.
#include "importer/tests/ImportFixture.h"

#include "importer/ExtraDataHandler.h"

#include <optional>

namespace ImportTest {
namespace {

// Plays the loader against the extra-data handler and reads back what it stored in the importer. A
// sequence starts with parseElement, which accepts or refuses a technique by profile and element
// hash and fixes the unique id for the records; element begins, text pieces and element ends then
// follow in document order. Skylight and bump records end up in maps of the importer under that
// id, and a bump's texture is also appended to the effect passed in. Number parsing for the rays
// per sample is tested on its own, without a handler.
const UniqueId LIGHT = id(Daskel::ClassIds::LIGHT, 1);
const UniqueId EFFECT = id(Daskel::ClassIds::EFFECT, 1);

class ExtraDataTest : public ImportTestBase {
protected:
    // Each call returns the same handler, so its state carries over from one event to the next
    // within a test.
    Morrask::IExtraDataCallbackHandler& handler() { return *importer().extraDataHandler; }
    // Feeds one element with text, as the loader does: text pieces, then the end.
    void element(const char* name, const std::string& text)
    {
        // Attributes are a flat list of names and values ended by a null pointer; this one is
        // empty.
        const char* none[] = {nullptr};
        handler().elementBegin(name, none);
        handler().textData(text.data(), text.size());
        handler().elementEnd(name);
    }
    // A skylight technique of the given elements.
    Tavrin::SkyLightParameters skylight(std::vector<std::pair<const char*, std::string>> elements)
    {
        // Must come before the elements: it names the light under which the finished record is
        // filed.
        EXPECT_TRUE(handler().parseElement("Vellanor3dsMax", Tavrin::ExtraDataHandler::LIGHT_HASH, LIGHT, nullptr));
        const char* none[] = {nullptr};
        handler().elementBegin("skylight", none);
        for (auto& [name, text] : elements)
            element(name, text);
        // The line break before the closing tag of an indented document, which must not disturb
        // the values already read.
        handler().textData("\n", 1);
        handler().elementEnd("skylight");
        // at() throws if no record was filed. The result is a copy, so a later skylight on the
        // same light does not change it.
        return importer().skyLightParameters.at(LIGHT);
    }
};

TEST(RaysPerSample, DecimalTextWithBlanksAndSign)
{
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // Leading blanks and one sign are skipped, and digits are read up to the first other
    // character. A lone sign gives 0, but text with neither sign nor digit gives no value.
    // Overflow wraps modulo 2^32: 4294967297 is 2^32 + 1 and gives 1, and 2147483648 is 2^31 and
    // gives INT32_MIN.
    const Case cases[] = {
        {"  -12a", -12}, {"+", 0},           {"-", 0},      {"a1", std::nullopt},      {"   ", std::nullopt},
        {"", std::nullopt}, {"\t\r\n7", 7}, {"+-1", std::nullopt}, {"4294967297", 1}, {"2147483648", INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tavrin::parseRaysPerSample(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(ExtraDataTest, TakesOnlyItsProfileInLightsAndEffectTechniques)
{
    struct Case {
        const char* profile;
        uint32_t hash;
        bool taken;
    };
    // The profile is compared with its case, so a lower-case m is enough to refuse it, and a null
    // profile is refused too. With the right profile the hash still has to be that of a light or
    // an effect technique.
    const Case cases[] = {
        {"Vellanor3dsMax", Tavrin::ExtraDataHandler::LIGHT_HASH, true},
        {"Vellanor3dsMax", Tavrin::ExtraDataHandler::TECHNIQUE_HASH, true},
        {"Vellanor3dsmax", Tavrin::ExtraDataHandler::LIGHT_HASH, false},
        {"OTHER", Tavrin::ExtraDataHandler::TECHNIQUE_HASH, false},
        {"Vellanor3dsMax", 0x7A0B5, false},  // a node, a camera or an effect itself
        {nullptr, Tavrin::ExtraDataHandler::LIGHT_HASH, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handler().parseElement(c.profile, c.hash, LIGHT, nullptr), c.taken) << c.hash;
}

TEST_F(ExtraDataTest, SkylightDefaultsAndValues)
{
    Tavrin::SkyLightParameters p = skylight({{"multiplier", "2.5"}});
    const Tavrin::SkyLightParameters defaults;
    EXPECT_FLOAT_EQ(p.multiplier, 2.5f);
    EXPECT_EQ(p.colorMapAmount, 100.0f);
    EXPECT_TRUE(p.colorMapOn);
    EXPECT_EQ(p.raysPerSample, 20);
    EXPECT_EQ(p.mode, 1.0f);
    uint32_t bits = 0;
    std::memcpy(&bits, &p.rayBias, 4);
    // Compared by bits because the default is not the float nearest to 0.005: that one is
    // 0x3BA3D70A, ten steps higher. Writing the default as 0.005f would change it.
    EXPECT_EQ(bits, 0x3BA3D700u);
    EXPECT_FALSE(p.castShadows);
    EXPECT_TRUE(p.intensityOn);

    p = skylight({{"intensity_on", "0"}, {"cast_shadows", "1"}, {"rays_per_sample", "  -12a"}, {"mode", "0"}});
    EXPECT_FALSE(p.intensityOn);
    EXPECT_TRUE(p.castShadows);
    EXPECT_EQ(p.raysPerSample, -12);
    EXPECT_EQ(p.mode, 0.0f);
    EXPECT_FLOAT_EQ(p.multiplier, defaults.multiplier);  // a new skylight starts from the defaults

    // The word false switches intensity off, whose default is on. Text that is no number, such as
    // x, leaves the default ray bias in place.
    p = skylight({{"cast_shadows", "1"}, {"intensity_on", "false"}, {"color_map_on", "yes"}, {"ray_bias", "x"}});
    EXPECT_TRUE(p.castShadows);
    EXPECT_FALSE(p.intensityOn);
    EXPECT_TRUE(p.colorMapOn);
    EXPECT_EQ(p.rayBias, defaults.rayBias);
}

TEST_F(ExtraDataTest, IndentedBooleansConvert)
{
    // What an indented document delivers: the blanks before each element belong to its text.
    EXPECT_TRUE(handler().parseElement("Vellanor3dsMax", Tavrin::ExtraDataHandler::LIGHT_HASH, LIGHT, nullptr));
    const char* none[] = {nullptr};
    handler().textData("\n  ", 3);
    handler().elementBegin("skylight", none);
    handler().textData("\n    ", 5);
    handler().elementBegin("cast_shadows", none);
    handler().textData("1", 1);
    handler().elementEnd("cast_shadows");
    handler().textData("\n    ", 5);
    handler().elementBegin("color_map_on", none);
    // The default is on, so reading false afterwards proves that the 0 was converted despite the
    // line break and blanks before it.
    handler().textData("0", 1);
    handler().elementEnd("color_map_on");
    handler().textData("\n    ", 5);
    handler().elementBegin("multiplier", none);
    handler().textData("3", 1);
    handler().elementEnd("multiplier");
    handler().textData("\n  ", 3);
    handler().elementEnd("skylight");
    const Tavrin::SkyLightParameters& p = importer().skyLightParameters.at(LIGHT);
    EXPECT_TRUE(p.castShadows);
    EXPECT_FALSE(p.colorMapOn);
    EXPECT_EQ(p.multiplier, 3.0f);
}

TEST_F(ExtraDataTest, BumpRecords)
{
    Daskel::Effect effect(EFFECT);
    auto bump = [&](const char* type, bool texture) {
        EXPECT_TRUE(handler().parseElement("Vellanor3dsMax", Tavrin::ExtraDataHandler::TECHNIQUE_HASH, EFFECT, &effect));
        // The list holds bumptype twice, and the first one counts: with NORMALMAP in front, the
        // later HEIGHTFIELD must not make a record. The unrelated pair at the start has to be
        // passed over.
        const char* attributes[] = {"other", "x", "bumptype", type, "bumptype", "HEIGHTFIELD", nullptr};
        handler().elementBegin("bump", attributes);
        if (texture) {
            const char* t[] = {"texture", "bumpSampler", "texcoord", "CHANNEL2", nullptr};
            handler().elementBegin("texture", t);
            handler().elementEnd("texture");
        }
        handler().elementEnd("bump");
    };
    bump("NORMALMAP", true);
    EXPECT_FALSE(importer().bumpParameters.contains(EFFECT));
    // A refused bump must not add its texture to the effect either, or the indices of later
    // textures would shift.
    EXPECT_EQ(effect.extraTextureAttributes.getCount(), 0u);
    bump("HEIGHTFIELD", false);
    ASSERT_TRUE(importer().bumpParameters.contains(EFFECT));
    EXPECT_EQ(importer().bumpParameters.at(EFFECT).bumpType, 1);
    // A height field without a texture still gets a record, so users of it must check textureIndex
    // before indexing.
    EXPECT_FALSE(importer().bumpParameters.at(EFFECT).textureIndex);
    bump("HEIGHTFIELD", true);
    bump("HEIGHTFIELD", true);  // a second load: the same record again, at the next position
    ASSERT_EQ(effect.extraTextureAttributes.getCount(), 2u);
    EXPECT_EQ(effect.extraTextureAttributes[1]->textureSampler, "bumpSampler");
    EXPECT_EQ(effect.extraTextureAttributes[1]->texCoord, "CHANNEL2");
    // The index is the position in the effect's own list. The first texture went to 0 and the
    // repeated one to 1, and the record follows the latest.
    EXPECT_EQ(importer().bumpParameters.at(EFFECT).textureIndex, std::optional<uint64_t>(1));

    // A bump in the extra of something that is not an effect has no texture.
    Daskel::Light light(LIGHT);
    EXPECT_TRUE(handler().parseElement("Vellanor3dsMax", Tavrin::ExtraDataHandler::LIGHT_HASH, LIGHT, &light));
    const char* heightfield[] = {"bumptype", "HEIGHTFIELD", nullptr};
    handler().elementBegin("bump", heightfield);
    handler().elementBegin("texture", heightfield);
    handler().elementEnd("bump");
    EXPECT_FALSE(importer().bumpParameters.at(LIGHT).textureIndex);
}

}  // namespace
}  // namespace ImportTest
