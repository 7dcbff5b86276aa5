// Materials, effects, images, cameras and lights read from documents.
#include "LoaderTestSupport.h"

#include "loader/DocumentProcessor.h"
#include "loader/LibraryLoaders.h"

#include <gtest/gtest.h>

namespace {

// Loads a document on construction and keeps what the writer received next to the loader, so that
// a test can compare the two. The loader holds a pointer to errors, which is therefore declared
// first and destroyed last.
struct Loaded {
    LoaderTest::RecordingErrors errors;
    Morrask::DocumentLoader loader{&errors};
    LoaderTest::RecordingWriter writer;
    Morrask::SaxParserErrorHandler errorAdapter{nullptr};
    Morrask::ObjectKindFlags loadedKinds = 0;

    // The kinds have to be set before the load, which they filter. A failed load fails the test,
    // so this suits only documents that parse to the end; the tests of stopped parses set up their
    // own loader.
    explicit Loaded(const std::string& body, Morrask::ObjectKindFlags kinds = Morrask::ObjectKinds::ALL) {
        loader.setObjectKinds(kinds);
        EXPECT_TRUE(LoaderTest::loadText(loader, writer, LoaderTest::document14(body)));
    }
    // The node an address names after the load.
    Morrask::SidTreeNode* resolve(const std::string& address) {
        // The processor works on the tree of the loader and lives only for this call. The node
        // returned belongs to that tree and can still be used afterwards.
        Morrask::DocumentPostProcessor processor(loader, errorAdapter, Morrask::ObjectKinds::ALL, loadedKinds);
        return processor.resolveSid(Morrask::SidAddress(address));
    }
};

// The effect-level text goes in front of the profile, so its parameters are read before the
// profile's own. The effect has the id "e", with which addresses into it begin.
std::string effectBody(const std::string& profile, const std::string& effectLevel = std::string()) {
    return "<library_effects><effect id=\"e\">" + effectLevel + "<profile_COMMON>" + profile +
           "</profile_COMMON></effect></library_effects>";
}

// The technique has a sid of its own, "t", and so adds a level between the effect and the sids
// inside the content.
std::string phong(const std::string& content) {
    return "<technique sid=\"t\"><phong>" + content + "</phong></technique>";
}

}  // namespace

TEST(CamerasLoader, DescriptionTypeFollowsTheValuesGiven) {
    struct Case {
        const char* optics;
        // 2 in the rows with a perspective, 1 in those with an orthographic projection.
        int32_t projection;
        // Tells which values were given: x alone 1, y alone 2, both 3, x with the aspect ratio 4,
        // y with the aspect ratio 5. So xfov 40 with ratio 1.5 gives 4. All three together, or the
        // ratio without x and y, give 0.
        int32_t description;
    } cases[] = {
        {"<perspective><xfov>40</xfov><aspect_ratio>1.5</aspect_ratio></perspective>", 2, 4},
        {"<perspective><xfov>40</xfov><yfov>30</yfov><aspect_ratio>1.5</aspect_ratio></perspective>", 2, 0},
        {"<perspective><yfov>30</yfov></perspective>", 2, 2},
        {"<perspective><yfov>30</yfov><aspect_ratio>2</aspect_ratio></perspective>", 2, 5},
        {"<orthographic><xmag>7</xmag></orthographic>", 1, 1},
        {"<orthographic><xmag>7</xmag><ymag>3</ymag></orthographic>", 1, 3},
        {"<orthographic><aspect_ratio>2</aspect_ratio></orthographic>", 1, 0},
    };
    for (const Case& c : cases) {
        // A second camera with nothing but znear: the flags of the first do not carry over.
        Loaded loaded("<library_cameras><camera id=\"c\" name=\"Cam\"><optics><technique_common>" +
                      std::string(c.optics) +
                      "</technique_common></optics></camera><camera id=\"d\"><optics><technique_common>"
                      "<perspective><znear>0.5</znear></perspective></technique_common></optics></camera>"
                      "</library_cameras>");
        // The cameras are indexed below, so a wrong count has to end the test here.
        ASSERT_EQ(loaded.writer.cameras.size(), 2u) << c.optics;
        const Daskel::Camera& camera = *loaded.writer.cameras[0];
        EXPECT_EQ(camera.name, "Cam");
        EXPECT_EQ(camera.originalId, "c");
        EXPECT_EQ(camera.cameraType, c.projection) << c.optics;
        EXPECT_EQ(camera.descriptionType, c.description) << c.optics;
        EXPECT_EQ(loaded.writer.cameras[1]->descriptionType, 0) << c.optics;
        EXPECT_EQ(loaded.writer.cameras[1]->nearClippingPlane.value, 0.5);
    }
    Loaded ortho("<library_cameras><camera id=\"c\"><optics><technique_common><orthographic><xmag>7.5</xmag>"
                 "</orthographic></technique_common></optics></camera></library_cameras>");
    // The magnification is stored in the same member x whatever the projection; the description
    // type says how to read it.
    EXPECT_EQ(ortho.writer.cameras.at(0)->x.value, 7.5);
}

// First a full load, where the sids of camera and light values lead to animatable targets, then a
// load that discards both kinds, where the same addresses must still resolve but lead nowhere.
TEST(CamerasLoader, ValueSidsAreAddressableAndDiscardedCamerasLeaveNoTargets) {
    const std::string body =
        "<library_cameras><camera id=\"c\"><optics><technique_common><perspective><xfov sid=\"fov\">40</xfov>"
        "</perspective></technique_common></optics></camera></library_cameras>"
        "<library_lights><light id=\"l\"><technique_common><point><color sid=\"col\">1 0 0</color>"
        "<constant_attenuation sid=\"ca\">2</constant_attenuation></point></technique_common></light>"
        "</library_lights>";
    Loaded all(body);
    ASSERT_EQ(all.writer.cameras.size(), 1u);
    // The address skips the elements between camera and value, since optics, technique_common and
    // perspective carry no sid.
    Morrask::SidTreeNode* fov = all.resolve("c/fov");
    ASSERT_NE(fov, nullptr);
    EXPECT_EQ(fov->getTargetKind(), Morrask::SID_TARGET_ANIMATABLE);
    EXPECT_NE(all.resolve("l/col"), nullptr);
    EXPECT_EQ(all.resolve("l/ca")->getTargetKind(), Morrask::SID_TARGET_ANIMATABLE);

    // A load that keeps no cameras and lights (the parse may still meet them): the nodes
    // stay, pointing at nothing.
    Morrask::DocumentLoader loader(nullptr);
    // The loader and the file loader are both given geometry alone, so the camera and the light
    // are dropped when their elements end.
    loader.setObjectKinds(Morrask::ObjectKinds::GEOMETRY);
    Morrask::SaxParserErrorHandler errorAdapter(nullptr);
    Morrask::FileLoader file(loader, Orvane::URI("file:///a/doc.dae"), errorAdapter, Morrask::ObjectKinds::GEOMETRY,
                             loader.loadedKinds());
    {
        // The part loaders live in a block of their own, so that they are gone when the nodes are
        // checked. A target left behind would then point into a destroyed camera or light.
        Morrask::LibraryCamerasLoader cameras(&file);
        cameras.begin_camera({"c", nullptr});
        // The value has to begin and end between begin_camera and end_camera: that is when its sid
        // is registered below "c".
        cameras.beginValue(Morrask::LibraryCamerasLoader::XFOV, {"fov"});
        cameras.dataValue(Morrask::LibraryCamerasLoader::XFOV, 40.0f);
        cameras.endValue();
        cameras.end_camera();
        Morrask::LibraryLightsLoader lights(&file);
        lights.begin_light({"l", nullptr});
        lights.begin_color({"col"});
        // The colour ends without any data, yet its sid must still have a node.
        lights.end_color();
        lights.beginValue(Morrask::LibraryLightsLoader::CONSTANT_ATTENUATION, {"ca"});
        lights.endValue();
        lights.end_light();
    }
    EXPECT_TRUE(loader.pendingCameras().empty());
    EXPECT_TRUE(loader.pendingLights().empty());
    for (const char* address : {"c/fov", "l/col", "l/ca"}) {
        Morrask::SidTreeNode* node = file.resolveSid(Morrask::SidAddress(address));
        // The node itself must survive. Only its target is reset, and that in both parts, the kind
        // and the pointer, since a kind left behind would promise an object that is not there.
        ASSERT_NE(node, nullptr) << address;
        EXPECT_EQ(node->getTargetKind(), Morrask::SID_TARGET_NONE) << address;
        EXPECT_EQ(node->getTarget(), nullptr) << address;
    }
}

TEST(LightsLoader, TypesColoursAndDefaults) {
    Loaded loaded(
        "<library_lights>"
        "<light id=\"s\"><technique_common><spot><color>0.5 0.25 1 9</color></spot></technique_common></light>"
        "<light id=\"a\" name=\"Amb\"><technique_common><ambient/></technique_common></light>"
        "<light id=\"p\"><technique_common><point><color>1 1 1</color><linear_attenuation>0.5</linear_attenuation>"
        "<quadratic_attenuation>0.25</quadratic_attenuation></point></technique_common></light>"
        "<light id=\"d\"><technique_common><directional><color>0 0 0</color></directional></technique_common></light>"
        "</library_lights>");
    // The lights arrive in the order of the document, on which the indices below rely: spot,
    // ambient, point, directional.
    ASSERT_EQ(loaded.writer.lights.size(), 4u);
    const Daskel::Light& spot = *loaded.writer.lights[0];
    EXPECT_EQ(spot.lightType, Daskel::Light::SPOT_LIGHT);
    EXPECT_EQ(spot.color.red, 0.5);
    EXPECT_EQ(spot.color.green, 0.25);
    EXPECT_EQ(spot.color.blue, 1.0);
    // The document gives 9 as a fourth number. Light colours take three, so it is ignored and
    // alpha is 1.
    EXPECT_EQ(spot.color.alpha, 1.0);
    // The spot gives nothing but a colour, so these are the defaults: an angle of 180, an exponent
    // of 0 and a constant attenuation of 1.
    EXPECT_EQ(spot.fallOffAngle.value, 180.0);
    EXPECT_EQ(spot.fallOffExponent.value, 0.0);
    EXPECT_EQ(spot.constantAttenuation.value, 1.0);
    const Daskel::Light& ambient = *loaded.writer.lights[1];
    EXPECT_EQ(ambient.lightType, Daskel::Light::AMBIENT_LIGHT);
    EXPECT_EQ(ambient.name, "Amb");
    // This light has no colour element, and alpha stays at -1, which tells a missing colour from
    // one that was read and got alpha 1.
    EXPECT_EQ(ambient.color.alpha, -1.0);
    const Daskel::Light& point = *loaded.writer.lights[2];
    EXPECT_EQ(point.lightType, Daskel::Light::POINT_LIGHT);
    EXPECT_EQ(point.linearAttenuation.value, 0.5);
    EXPECT_EQ(point.quadraticAttenuation.value, 0.25);
    EXPECT_EQ(loaded.writer.lights[3]->lightType, Daskel::Light::DIRECTIONAL_LIGHT);
}

TEST(ImagesLoader, ImagesAreWrittenAtOnceUnlessNotAsked) {
    const std::string body =
        "<library_images><image id=\"i\" name=\"Tex\" format=\"PNG\" width=\"64\" height=\"32\">"
        "<init_from>textures/a%20b.png</init_from></image>"
        "<image id=\"j\"><data>00ff</data></image></library_images>";
    Loaded loaded(body);
    ASSERT_EQ(loaded.writer.images.size(), 2u);
    const Daskel::Image& image = *loaded.writer.images[0];
    EXPECT_EQ(image.name, "Tex");
    EXPECT_EQ(image.format, "PNG");
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 32u);
    // The document names no depth; an image without one counts as a single layer.
    EXPECT_EQ(image.depth, 1u);
    EXPECT_EQ(image.sourceKind, Daskel::Image::SOURCE_KIND_URI);
    // The reference is kept as written: still relative, and with %20 not decoded.
    EXPECT_EQ(image.imageURI.getURIString(), "textures/a%20b.png");
    // Inline data is not taken over as a source. The image is written all the same, with no source
    // kind and an empty URI.
    EXPECT_EQ(loaded.writer.images[1]->sourceKind, Daskel::Image::SOURCE_KIND_NONE);
    EXPECT_TRUE(loaded.writer.images[1]->imageURI.getURIString().empty());

    // The mask takes away the image bit alone. The added camera shows that the rest of the
    // document is still read.
    Loaded without(body + "<library_cameras><camera id=\"c\"/></library_cameras>",
                   Morrask::ObjectKinds::ALL & ~Morrask::ObjectKinds::IMAGE);
    EXPECT_TRUE(without.writer.images.empty());
    EXPECT_EQ(without.writer.cameras.size(), 1u);
}

TEST(MaterialsLoader, MaterialsNameTheirEffect) {
    const std::string body =
        "<library_effects><effect id=\"fx\"><profile_COMMON><technique sid=\"t\"><constant/></technique>"
        "</profile_COMMON></effect></library_effects>"
        "<library_materials><material id=\"m\" name=\"Red\"><instance_effect url=\"#fx\"/></material>"
        "</library_materials>";
    Loaded loaded(body);
    ASSERT_EQ(loaded.writer.materials.size(), 1u);
    ASSERT_EQ(loaded.writer.effects.size(), 1u);
    EXPECT_EQ(loaded.writer.materials[0]->name, "Red");
    EXPECT_EQ(loaded.writer.materials[0]->originalId, "m");
    // The material refers to its effect by the fragment "#fx", and both sides must arrive at the
    // same unique id, or the importer could not join them.
    EXPECT_EQ(loaded.writer.materials[0]->instantiatedEffect, loaded.writer.effects[0]->uniqueId);
    EXPECT_EQ(loaded.writer.effects[0]->commonEffects[0]->shaderType, Daskel::EffectCommon::SHADER_CONSTANT);

    // Without materials the effect is still written, although nothing in the output uses it then.
    Loaded without(body, Morrask::ObjectKinds::ALL & ~Morrask::ObjectKinds::MATERIAL);
    EXPECT_TRUE(without.writer.materials.empty());
    EXPECT_EQ(without.writer.effects.size(), 1u);
}

// One phong effect that uses each kind of value: colours, floats, two declared samplers and a
// texture name that matches no sampler. The document declares samp before samp2 but uses samp2
// first, so an index taken from the order of declaration would show.
TEST(EffectsLoader, ColoursFloatsTexturesAndSamplers) {
    const std::string samplers =
        "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
        "<newparam sid=\"samp\"><sampler2D><source>surf</source><wrap_s>CLAMP</wrap_s><wrap_t>MIRROR</wrap_t>"
        "<minfilter>LINEAR_MIPMAP_LINEAR</minfilter></sampler2D></newparam>"
        "<newparam sid=\"samp2\"><sampler2D><source>surf</source><wrap_s>NONE</wrap_s><wrap_t>BORDER</wrap_t>"
        "<minfilter>NONE</minfilter></sampler2D></newparam>";
    Loaded loaded("<library_images><image id=\"img\"><init_from>a.png</init_from></image></library_images>" +
                  effectBody(samplers +
                             phong("<emission><color>0.1 0.2 0.3 1</color></emission>"
                                   "<ambient><texture texture=\"samp2\" texcoord=\"UV0\"/></ambient>"
                                   "<diffuse><texture texture=\"samp2\" texcoord=\"UV0\"/></diffuse>"
                                   "<specular><texture texture=\"samp\" texcoord=\"UV1\"/></specular>"
                                   "<shininess><float>12</float></shininess>"
                                   "<reflective><texture texture=\"missing\" texcoord=\"UV0\"/></reflective>"
                                   "<index_of_refraction><float>1.5</float></index_of_refraction>")));
    ASSERT_EQ(loaded.writer.effects.size(), 1u);
    const Daskel::EffectCommon& common = *loaded.writer.effects[0]->commonEffects[0];
    EXPECT_EQ(common.shaderType, Daskel::EffectCommon::SHADER_PHONG);
    EXPECT_TRUE(common.emission.isColor());
    // 0.2 has no exact binary form, so it is compared with the tolerance for floats. 12 and 1.5
    // are exact and can be compared directly.
    EXPECT_FLOAT_EQ(static_cast<float>(common.emission.color.green), 0.2f);
    EXPECT_EQ(common.shininess.floatValue, 12.0f);
    EXPECT_EQ(common.indexOfRefraction.floatValue, 1.5f);
    // Sampler indices by first use: samp2 0, samp 1.
    ASSERT_TRUE(common.diffuse.isTexture());
    EXPECT_EQ(common.diffuse.texture.samplerId, 0u);
    // Ambient and diffuse share one sampler entry, because the index belongs to the sampler and
    // not to the texture that uses it.
    EXPECT_EQ(common.ambient.texture.samplerId, 0u);
    EXPECT_EQ(common.specular.texture.samplerId, 1u);
    EXPECT_EQ(common.diffuse.texture.texcoord, "UV0");
    // The map id depends on the texcoord name: asking the loader for "UV0" again gives the number
    // stored during the load.
    EXPECT_EQ(common.diffuse.texture.textureMapId, loaded.loader.getTextureMapId("UV0"));
    // Two textures with the same sampler and texcoord are still separate objects with ids of their
    // own.
    EXPECT_NE(common.diffuse.texture.uniqueId, common.ambient.texture.uniqueId);
    // A texture that names no sampler names its image, as other tools write it (here an
    // image the document lacks, which the importer reports): a sampler of its own, no error.
    ASSERT_TRUE(common.reflective.isTexture());
    EXPECT_EQ(common.reflective.texture.samplerId, 2u);
    ASSERT_EQ(common.samplers.getCount(), 3u);
    ASSERT_NE(common.samplers[2], nullptr);
    EXPECT_EQ(common.samplers[2]->samplerType, Daskel::Sampler::SAMPLER_TYPE_2D);
    // The name "missing" gets a valid id although no image carries it, and the id differs from
    // that of "img", so the two samplers are not mixed up.
    EXPECT_TRUE(common.samplers[2]->sourceImage.isValid());
    EXPECT_NE(common.samplers[2]->sourceImage, common.samplers[0]->sourceImage);
    const Daskel::Sampler& samp2 = *common.samplers[0];
    const Daskel::Sampler& samp = *common.samplers[1];
    EXPECT_EQ(samp.wrapS, Daskel::Sampler::WRAP_MODE_CLAMP);
    EXPECT_EQ(samp.wrapT, Daskel::Sampler::WRAP_MODE_MIRROR);
    EXPECT_EQ(samp.minFilter, Daskel::Sampler::SAMPLER_FILTER_LINEAR_MIPMAP_LINEAR);
    // NONE in the document is a value like the others and is not replaced by a default wrap mode
    // or filter.
    EXPECT_EQ(samp2.wrapS, Daskel::Sampler::WRAP_MODE_NONE);
    EXPECT_EQ(samp2.wrapT, Daskel::Sampler::WRAP_MODE_BORDER);
    EXPECT_EQ(samp2.minFilter, Daskel::Sampler::SAMPLER_FILTER_NONE);
    EXPECT_EQ(samp.samplerType, Daskel::Sampler::SAMPLER_TYPE_2D);
    ASSERT_EQ(loaded.writer.images.size(), 1u);
    EXPECT_EQ(samp.sourceImage, loaded.writer.images[0]->uniqueId);
    // The message is evaluated only when the check fails, which means that the list has an entry,
    // so index 0 is not read from an empty list.
    EXPECT_TRUE(loaded.errors.errors.empty()) << loaded.errors.errors[0].message;
}

// Three samplers are called "s", told apart by their wrap mode: CLAMP for the first in the
// profile, none for the second, MIRROR at effect level. "lvl" exists only at effect level.
TEST(EffectsLoader, ProfileSamplersWinAndEffectSamplersResolveLater) {
    // The effect-level sampler names a surface declared only in the profile.
    Loaded loaded(
        "<library_images><image id=\"a\"/><image id=\"b\"/></library_images>" +
        effectBody("<newparam sid=\"surf\"><surface type=\"2D\"><init_from>b</init_from></surface></newparam>"
                   "<newparam sid=\"s\"><sampler2D><source>surf</source><wrap_s>CLAMP</wrap_s></sampler2D></newparam>"
                   "<newparam sid=\"s\"><sampler2D><source>surf</source></sampler2D></newparam>" +
                       phong("<diffuse><texture texture=\"s\" texcoord=\"t\"/></diffuse>"
                             "<specular><texture texture=\"lvl\" texcoord=\"t\"/></specular>"),
                   "<newparam sid=\"s\"><sampler2D><source>surf</source><wrap_s>MIRROR</wrap_s></sampler2D>"
                   "</newparam><newparam sid=\"lvl\"><sampler2D><source>surf</source></sampler2D></newparam>"));
    const Daskel::EffectCommon& common = *loaded.writer.effects.at(0)->commonEffects[0];
    // Four samplers are declared but two are used, and only those two get an entry.
    ASSERT_EQ(common.samplers.getCount(), 2u);
    // The profile's first "s" wins over the effect's and over its own second one.
    EXPECT_EQ(common.samplers[common.diffuse.texture.samplerId]->wrapS, Daskel::Sampler::WRAP_MODE_CLAMP);
    const Daskel::Sampler* level = common.samplers[common.specular.texture.samplerId];
    ASSERT_NE(level, nullptr);
    // "lvl" is read before the profile's surface "surf" is known. Its source must therefore be
    // looked up later, which leads through "surf" to image "b", the second one written.
    EXPECT_EQ(level->sourceImage, loaded.writer.images.at(1)->uniqueId);
}

// "s1" with its image comes before "s2" without one, so an image name carried over from one
// surface to the next would show up in the second sampler.
TEST(EffectsLoader, SurfaceWithoutInitFromNamesNoImage) {
    Loaded loaded(
        "<library_images><image id=\"a\"/></library_images>" +
        effectBody("<newparam sid=\"s1\"><surface type=\"2D\"><init_from>a</init_from></surface></newparam>"
                   "<newparam sid=\"s2\"><surface type=\"2D\"/></newparam>"
                   "<newparam sid=\"p1\"><sampler2D><source>s1</source></sampler2D></newparam>"
                   "<newparam sid=\"p2\"><sampler2D><source>s2</source></sampler2D></newparam>" +
                   phong("<diffuse><texture texture=\"p1\" texcoord=\"t\"/></diffuse>"
                         "<specular><texture texture=\"p2\" texcoord=\"t\"/></specular>")));
    const Daskel::EffectCommon& common = *loaded.writer.effects.at(0)->commonEffects[0];
    ASSERT_EQ(common.samplers.getCount(), 2u);
    EXPECT_EQ(common.samplers[0]->sourceImage, loaded.writer.images.at(0)->uniqueId);
    // The second sampler keeps its entry, so that the index in the specular texture still holds.
    // Only its image is invalid.
    ASSERT_NE(common.samplers[1], nullptr);
    EXPECT_FALSE(common.samplers[1]->sourceImage.isValid());
}

TEST(EffectsLoader, TransparencyFromColourValueAndOpaqueMode) {
    struct Case {
        const char* content;
        // With RGB_ZERO a channel is 1 - colour * transparency: red 1 at 0.5 gives 0.5, green 0
        // gives 1, and alpha is 1 - 0.5 * 0.212671 = 0.8936645. Without an opaque mode only the
        // colour's alpha counts: 0.5 * 0.5 = 0.25 in all four. With no usable colour the
        // transparency stands alone, as 0.25 or, under RGB_ZERO, as 1 - 0.25 = 0.75.
        double expected[4];
    } cases[] = {
        {"", {1, 1, 1, 1}},
        {"<transparent opaque=\"RGB_ZERO\"><color>1 0 0 1</color></transparent>"
         "<transparency><float>0.5</float></transparency>",
         {0.5, 1, 1, 1 - 0.5 * 0.212671}},
        {"<transparent><color>0.2 0.2 0.2 0.5</color></transparent><transparency><float>0.5</float></transparency>",
         {0.25, 0.25, 0.25, 0.25}},
        // Three values: not a valid colour, taken as no colour.
        {"<transparent opaque=\"RGB_ZERO\"><color>1 0 0</color></transparent>"
         "<transparency><float>0.25</float></transparency>",
         {0.75, 0.75, 0.75, 0.75}},
        {"<transparency><float>0.25</float></transparency>", {0.25, 0.25, 0.25, 0.25}},
    };
    for (const Case& c : cases) {
        Loaded loaded(effectBody(phong(c.content)));
        const Daskel::Color& color = loaded.writer.effects.at(0)->commonEffects[0]->transparent.color;
        // The result is a colour in each row, even where the document has no transparent element;
        // it is then opaque white.
        EXPECT_TRUE(loaded.writer.effects[0]->commonEffects[0]->transparent.isColor()) << c.content;
        EXPECT_DOUBLE_EQ(color.red, c.expected[0]) << c.content;
        EXPECT_DOUBLE_EQ(color.green, c.expected[1]) << c.content;
        EXPECT_DOUBLE_EQ(color.blue, c.expected[2]) << c.content;
        // Alpha can come from a weighted sum and may be off by rounding, so it gets a fixed
        // tolerance.
        EXPECT_NEAR(color.alpha, c.expected[3], 1e-12) << c.content;
        EXPECT_TRUE(color.sid.empty());
    }
}

// The sids of the transparent colour and of the transparency float must lead to the members of the
// profile, although the final transparency is worked out from both.
TEST(EffectsLoader, AnimatedTransparencyTargetsTheProfileValues) {
    Loaded loaded(effectBody(phong("<transparent><color sid=\"tc\">0 0 0 1</color></transparent>"
                                   "<transparency><float sid=\"tv\">0.5</float></transparency>")));
    const Daskel::EffectCommon& written = *loaded.writer.effects.at(0)->commonEffects[0];
    EXPECT_EQ(written.transparency.floatValue, 0.5f);
    // The nodes point into the effect that the loader keeps for post-processing.
    const Daskel::EffectCommon& kept = *loaded.loader.pendingEffects().at(0)->commonEffects[0];
    // The address passes over the technique's sid "t": the search below "e" also finds sids at
    // deeper levels.
    Morrask::SidTreeNode* colour = loaded.resolve("e/tc");
    Morrask::SidTreeNode* value = loaded.resolve("e/tv");
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(value, nullptr);
    // The cast turns the member's address into the base type under which targets are stored, so
    // that the same kind of pointer is compared on both sides.
    EXPECT_EQ(colour->getTarget(), static_cast<const Daskel::Animatable*>(&kept.transparent.color));
    EXPECT_EQ(value->getTarget(), static_cast<const Daskel::Animatable*>(&kept.transparency));
}

TEST(EffectsLoader, ProfileCgParameterNodesAreLeftAtTheirEnd) {
    // A profile_CG parameter before the visual scene: the node's sid stays reachable from the root.
    Loaded loaded("<library_effects><effect id=\"cg\"><profile_CG><newparam sid=\"p\"><float>1</float></newparam>"
                  "<technique sid=\"t\"><pass><shader stage=\"VERTEX\"><name>main</name></shader></pass></technique>"
                  "</profile_CG></effect></library_effects>"
                  "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\"><translate sid=\"tr\">1 2 3</translate>"
                  "</node></visual_scene></library_visual_scenes>");
    Morrask::SidTreeNode* translate = loaded.resolve("n/tr");
    ASSERT_NE(translate, nullptr);
    // The visual scene sits beside the effect library, not under the parameter.
    Morrask::SidTreeNode* scene = loaded.loader.getIdSidNodes().at("vs");
    // If the node of "p" were still open when the scene begins, the scene would become its child
    // and the parent would not be the root.
    EXPECT_EQ(scene->getParent(), &loaded.loader.getSidTreeRoot());
}

TEST(EffectsLoader, AnEffectLeftOpenByAStoppedParseLeavesNoTargets) {
    LoaderTest::RecordingErrors errors;
    // Makes the first reported error end the parse, so the elements open at that point never see
    // their end calls.
    errors.stop = true;
    Morrask::DocumentLoader loader(&errors);
    LoaderTest::RecordingWriter writer;
    // The texture without a name stops the parse inside the effect, after its colour was registered.
    LoaderTest::loadText(loader, writer,
                         LoaderTest::document14(effectBody(phong("<emission><color sid=\"em\">0 0 0 1</color></emission>"
                                                                 "<diffuse><texture texture=\"\" texcoord=\"t\"/>"
                                                                 "</diffuse>"))));
    // An effect becomes pending only once it is complete. This one was cut off, so the loader
    // keeps nothing of it.
    EXPECT_TRUE(loader.pendingEffects().empty());
    Morrask::SaxParserErrorHandler errorAdapter(nullptr);
    Morrask::ObjectKindFlags loadedKinds = 0;
    Morrask::DocumentPostProcessor processor(loader, errorAdapter, Morrask::ObjectKinds::ALL, loadedKinds);
    Morrask::SidTreeNode* colour = processor.resolveSid(Morrask::SidAddress("e/em"));
    ASSERT_NE(colour, nullptr);
    // The colour belonged to the effect that is now gone. The node stays in the tree, and its
    // target must have been reset, or post-processing would follow a pointer into freed memory.
    EXPECT_EQ(colour->getTarget(), nullptr);
}

// A scene or node library freed unfinished must leave no targets into its nodes, which a
// skin's joints or an animation would reach in post-processing.
TEST(NodeTreeLoaders, AStoppedParseLeavesNoTargetsIntoFreedNodes) {
    const struct {
        const char* name;
        const char* body;
        // What was registered before the stop, from the outer node down to the transformation. In
        // the first two cases "j" is already closed and "n" still open when the unknown node type
        // is met; in the third the bad number is in "tr" itself, with both nodes open.
        std::vector<const char*> addresses;
    } cases[] = {
        {"visual scene",
         "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\"><node sid=\"j\" type=\"JOINT\">"
         "<translate sid=\"tr\">1 2 3</translate></node><instance_controller url=\"#skin\"/><node type=\"NOPE\"/>"
         "</node></visual_scene></library_visual_scenes>",
         {"n", "n/j", "n/j/tr"}},
        {"library nodes",
         "<library_nodes><node id=\"n\"><node sid=\"j\" type=\"JOINT\"><translate sid=\"tr\">1 2 3</translate>"
         "</node><node type=\"NOPE\"/></node></library_nodes>",
         {"n", "n/j", "n/j/tr"}},
        {"open transformation",
         "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\"><node sid=\"j\" type=\"JOINT\">"
         "<translate sid=\"tr\">1 2 x</translate></node></node></visual_scene></library_visual_scenes>",
         {"n", "n/j", "n/j/tr"}},
        // The bad number stops the parse inside the node, after its translate was registered.
        {"later transformation",
         "<library_visual_scenes><visual_scene id=\"w\"><node id=\"n\"><translate sid=\"t\">0 0 0</translate>"
         "<scale>x</scale></node></visual_scene></library_visual_scenes>",
         {"n", "n/t"}},
    };
    for (const auto& c : cases) {
        // Each body runs as a 1.4 and as a 1.5 document, since both must clean up alike. The two
        // texts live as long as the loop.
        for (const std::string& text : {LoaderTest::document14(c.body), LoaderTest::document15(c.body)}) {
            // Cutting the text at the asset element leaves the head of the document, enough to
            // tell the two formats apart in a failure message.
            SCOPED_TRACE(std::string(c.name) + " in " + text.substr(0, text.find("<asset>")));
            LoaderTest::RecordingErrors errors;
            errors.stop = true;
            Morrask::DocumentLoader loader(&errors);
            LoaderTest::RecordingWriter writer;
            LoaderTest::loadText(loader, writer, text);
            // Without an error the parse was not stopped, and the case would not test what it is
            // meant to.
            ASSERT_FALSE(errors.errors.empty());
            EXPECT_TRUE(loader.pendingVisualScenes().empty());
            EXPECT_TRUE(loader.pendingLibraryNodes().empty());
            // The first case meets an instance_controller before it stops. Its record would refer
            // to the freed node, so it must be gone; the entry for the skin may remain, with an
            // empty list.
            for (const auto& [skin, records] : loader.instanceControllers()) {
                EXPECT_TRUE(records.empty());
            }
            Morrask::SaxParserErrorHandler errorAdapter(nullptr);
            Morrask::ObjectKindFlags loadedKinds = 0;
            // Built only after the parse has stopped, so it sees the tree just as post-processing
            // would find it.
            Morrask::DocumentPostProcessor processor(loader, errorAdapter, Morrask::ObjectKinds::ALL, loadedKinds);
            for (const char* address : c.addresses) {
                SCOPED_TRACE(address);
                Morrask::SidTreeNode* node = processor.resolveSid(Morrask::SidAddress(address));
                // An assertion that fails here leaves the whole test, not just this address, so
                // the remaining cases are not run. The traces above name the case, the format and
                // the address.
                ASSERT_NE(node, nullptr);
                EXPECT_EQ(node->getTarget(), nullptr);
                EXPECT_EQ(node->getTargetKind(), Morrask::SID_TARGET_NONE);
            }
        }
    }
}
