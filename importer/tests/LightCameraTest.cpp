// Lights, skylights and cameras.
#include "importer/tests/ImportFixture.h"

#include "importer/LightCameraImporter.h"

#include <cmath>

namespace ImportTest {
namespace {

// Each helper builds one framework object on the stack, writes it through the shared importer and
// looks up by id what the importer recorded. The counters give every object of a test a new id.
class LightCameraTest : public ImportTestBase {
protected:
    Object* light(Daskel::Light::LightType type, double constant = 1, double linear = 0, double falloff = 45)
    {
        // The counter is raised first, so the first light has number 1 and the name "L1". A test
        // that must register something under a light's id beforehand uses lights + 1.
        Daskel::Light l(id(Daskel::ClassIds::LIGHT, ++lights));
        l.name = "L" + std::to_string(lights);
        l.lightType = type;
        l.color = Daskel::Color(0.5, 0.25, 1.0, 1.0);
        l.constantAttenuation.value = constant;
        l.linearAttenuation.value = linear;
        l.fallOffAngle.value = falloff;
        importer().writeLight(&l);
        // at() throws when the id was not recorded at all. A light that makes no host object must
        // therefore still have an entry, holding null.
        return importer().maxObjects.at(l.getUniqueId());
    }
    GenCamera* camera(Daskel::Camera::CameraType projection, Daskel::Camera::DescriptionType description, double x,
                      double y)
    {
        Daskel::Camera c(id(Daskel::ClassIds::CAMERA, ++cameras));
        c.cameraType = projection;
        c.descriptionType = description;
        c.x.value = x;
        c.y.value = y;
        c.nearClippingPlane.value = 0.5;
        c.farClippingPlane.value = 500;
        importer().writeCamera(&c);
        return dynamic_cast<GenCamera*>(importer().maxObjects.at(c.getUniqueId()));
    }
    uint64_t lights = 0;
    uint64_t cameras = 0;
};

TEST_F(LightCameraTest, LightTypesDecayAndSpots)
{
    struct Case {
        Daskel::Light::LightType type;
        double constant;
        double linear;
        Class_ID host;
        int decay;
        bool spot;
    };
    // A constant attenuation of 1 with no linear part means no decay, a linear part with no
    // constant means inverse decay, and neither means inverse square. The directional light has
    // neither, too, yet expects no decay: its type overrules the attenuation.
    const Case cases[] = {
        {Daskel::Light::POINT_LIGHT, 1, 0, OMNI_LIGHT_CLASS_ID, DECAY_NONE, false},
        {Daskel::Light::POINT_LIGHT, 0, 0.5, OMNI_LIGHT_CLASS_ID, DECAY_INV, false},
        {Daskel::Light::POINT_LIGHT, 0, 0, OMNI_LIGHT_CLASS_ID, DECAY_INVSQ, false},
        {Daskel::Light::SPOT_LIGHT, 0, 1, FSPOT_LIGHT_CLASS_ID, DECAY_INV, true},
        {Daskel::Light::DIRECTIONAL_LIGHT, 0, 0, DIR_LIGHT_CLASS_ID, DECAY_NONE, true},
    };
    for (const Case& c : cases) {
        auto* l = dynamic_cast<GenLight*>(light(c.type, c.constant, c.linear));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->ClassID(), c.host);
        EXPECT_EQ(l->GetDecayType(), c.decay) << int(c.type) << " " << c.constant << " " << c.linear;
        EXPECT_EQ(l->GetTDist(0), 120.0f);
        EXPECT_EQ(l->GetOvershoot() != 0, c.type == Daskel::Light::DIRECTIONAL_LIGHT);
        EXPECT_EQ(l->GetSpotShape(), c.spot ? 1 : 0);
        // The helper's default falloff of 45 becomes the hotspot, and the fallsize lies a
        // thousandth above it: 45 * 1.001 = 45.045. Lights without a cone keep the host's values
        // although the same angle was given.
        if (c.spot) {
            EXPECT_FLOAT_EQ(l->GetHotspot(0), 45.0f);
            EXPECT_FLOAT_EQ(l->GetFallsize(0), 45.045f);
        } else {
            EXPECT_FLOAT_EQ(l->GetHotspot(0), 43.0f);  // the host's defaults
            EXPECT_FLOAT_EQ(l->GetFallsize(0), 45.0f);
        }
        EXPECT_EQ(l->GetRGBColor(0), Point3(0.5f, 0.25f, 1.0f));
        EXPECT_TRUE(l->GetUseLight());
        EXPECT_EQ(importer().objectNames.at(l), "L" + std::to_string(lights));
    }
    // Neither type makes a host object, but both are recorded. That makes seven entries in the
    // importer's lights, five from the table and these two, while the ambient count rises for the
    // ambient light alone.
    EXPECT_EQ(light(Daskel::Light::AMBIENT_LIGHT), nullptr);
    EXPECT_EQ(light(Daskel::Light::UNDEFINED), nullptr);
    EXPECT_EQ(importer().ambientColorCount, 1u);
    EXPECT_EQ(importer().lights.size(), 7u);
}

TEST_F(LightCameraTest, SkylightParametersMakeASkylightOfAnyType)
{
    for (auto type : {Daskel::Light::DIRECTIONAL_LIGHT, Daskel::Light::AMBIENT_LIGHT}) {
        Tavrin::SkyLightParameters p;
        p.multiplier = 2.5f;
        p.castShadows = true;
        p.raysPerSample = 7;
        p.mode = 0.0f;
        // Registered before the write, under the id that light() is about to use. The ambient
        // light, which makes no object by itself, becomes a skylight as well and is then not
        // counted as an ambient colour.
        importer().skyLightParameters[id(Daskel::ClassIds::LIGHT, lights + 1)] = p;
        Object* o = light(type);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->ClassID(), SKY_LIGHT_CLASS_ID);
        IParamBlock2* b = o->GetParamBlock(0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetColor(0), Color(0.5f, 0.25f, 1.0f));
        EXPECT_FLOAT_EQ(b->GetFloat(1), 100.0f);
        // The distinct inputs show up again here: 7 rays per sample in parameter 4 and the
        // multiplier 2.5 in parameter 10.
        EXPECT_EQ(b->GetInt(3), 1);
        EXPECT_EQ(b->GetInt(4), 7);
        EXPECT_FLOAT_EQ(b->GetFloat(10), 2.5f);
        EXPECT_FLOAT_EQ(b->GetFloat(11), 0.0049999952f);
        EXPECT_EQ(b->GetInt(12), 1);
        EXPECT_EQ(b->GetInt(13), 1);
    }
    EXPECT_EQ(importer().ambientColorCount, 0u);
}

TEST_F(LightCameraTest, SkylightOfAClassThatCannotLoad)
{
    GetCOREInterface()->GetDllDir().ClassDir().AddClass(LIGHT_CLASS_ID, SKY_LIGHT_CLASS_ID, false, false);
    importer().skyLightParameters[id(Daskel::ClassIds::LIGHT, 1)] = Tavrin::SkyLightParameters();
    // The result is null and not an omni light, though the type is a point light: skylight
    // parameters decide the class, and there is no fallback when that class cannot be created.
    EXPECT_EQ(light(Daskel::Light::POINT_LIGHT), nullptr);
}

TEST_F(LightCameraTest, CameraFieldOfView)
{
    GetCOREInterface()->SetRendImageAspect(4.0f / 3.0f);
    struct Case {
        Daskel::Camera::CameraType projection;
        Daskel::Camera::DescriptionType description;
        double x;
        double y;
        int fovType;
        float fov;
    };
    // The host's default field of view.
    const float untouched = 0.785398f;
    // The host stores a horizontal angle in radians. A vertical 30 degrees at an aspect of 4/3
    // gives 2 * atan(tan(15 deg) * 4/3) = 0.6863. An orthographic width of 50 is seen from the
    // target distance of 100, so it gives 2 * atan(50 / 100) = 0.9273; a height of 50 is widened
    // by the aspect first. With an undefined description x and y are ignored.
    const Case cases[] = {
        {Daskel::Camera::PERSPECTIVE, Daskel::Camera::SINGLE_X, 45, 0, FOV_W, 0.785398f},
        {Daskel::Camera::PERSPECTIVE, Daskel::Camera::ASPECTRATIO_AND_X, 90, 0, FOV_W, 1.5707964f},
        {Daskel::Camera::PERSPECTIVE, Daskel::Camera::SINGLE_Y, 0, 30, FOV_H, 0.6863f},
        {Daskel::Camera::ORTHOGRAPHIC, Daskel::Camera::SINGLE_X, 50, 0, FOV_W, 0.9273f},
        {Daskel::Camera::ORTHOGRAPHIC, Daskel::Camera::ASPECTRATIO_AND_Y, 0, 50, FOV_H,
         float(2 * std::atan(std::tan(std::atan(0.5)) * 4.0 / 3.0))},
        {Daskel::Camera::PERSPECTIVE, Daskel::Camera::UNDEFINED, 45, 30, FOV_W, untouched},
    };
    for (const Case& c : cases) {
        GenCamera* cam = camera(c.projection, c.description, c.x, c.y);
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->IsOrtho() != 0, c.projection == Daskel::Camera::ORTHOGRAPHIC);
        EXPECT_EQ(cam->GetFOVType(), c.fovType);
        EXPECT_NEAR(cam->GetFOV(0), c.fov, 1e-4f) << int(c.projection) << " " << int(c.description);
        EXPECT_EQ(cam->GetTDist(0), 100.0f);
        EXPECT_EQ(cam->GetClipDist(0, CAM_HITHER_CLIP), 0.5f);
        EXPECT_EQ(cam->GetClipDist(0, CAM_YON_CLIP), 500.0f);
        EXPECT_EQ(cam->GetManualClip(), 1);
    }
}

}  // namespace
}  // namespace ImportTest
