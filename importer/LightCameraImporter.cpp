/*
 * Builds host lights, skylights and cameras from framework ones by translating angles, lengths and
 * attenuation into the host's terms. Each importer wraps one light or camera by reference, which
 * must outlive it, and returns a new host object or null. Values are checked for being finite
 * after conversion to float and before they reach the host; one that fails is skipped, so the
 * host's default stays, and is named in a warning logged once. The callers get the object only and
 * have to place it in the scene themselves.
 */
#include "importer/LightCameraImporter.h"

#include "importer/DocumentImporter.h"
#include "hostlink/HostText.h"

#include "base/Math.h"
#include "host/sdk/Objects.h"

#include <cmath>
#include <string>
#include <vector>

namespace Tavrin {

namespace {

Point3 rgb(const Daskel::Color& c)
{
    return Point3(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue));
}

}  // namespace

// Tests the values after the cast to float, so a colour component that is finite as a double but
// too large for a float is refused too. The warning names the light by its original id when it has
// no name.
bool LightImporter::soundColor() const
{
    const Point3 c = rgb(light.color);
    if (std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z))
        return true;
    warnOnce(u"Light \"" + utf8ToWideString(light.name.empty() ? light.originalId : light.name) +
             u"\": its colour is no finite number (NaN, infinite, or past the float range) and is left out.");
    return false;
}

// A null result is not always a failure: an ambient light has no host object, and its colour has
// already been added to the scene's ambient by then.
Object* LightImporter::createLight()
{
    int hostType = 0;
    switch (light.lightType) {
    case Daskel::Light::AMBIENT_LIGHT:
        documentImporter->addAmbientColor(light.color);
        return nullptr;
    case Daskel::Light::DIRECTIONAL_LIGHT: hostType = DIR_LIGHT; break;
    case Daskel::Light::POINT_LIGHT: hostType = OMNI_LIGHT; break;
    case Daskel::Light::SPOT_LIGHT: hostType = FSPOT_LIGHT; break;
    default: return nullptr;
    }
    GenLight* object = documentImporter->importInterface->CreateLightObject(hostType);
    if (object == nullptr)
        return nullptr;
    object->SetTDist(0, 120.0f);
    const bool directional = light.lightType == Daskel::Light::DIRECTIONAL_LIGHT;
    // A directional light has no cone in the document, so overshoot lets it shine beyond the host
    // light's cone.
    if (directional)
        object->SetOvershoot(1);
    int decay = DECAY_NONE;
    // The host takes one kind of decay where the document gives three coefficients, so the first
    // positive one decides and its size is lost. Constant 1 with linear 0.5 gives no decay,
    // constant 0 with linear 0.5 gives inverse decay, and anything else gives inverse square.
    if (!directional)
        decay = light.constantAttenuation.value > 0 ? DECAY_NONE
                : light.linearAttenuation.value > 0 ? DECAY_INV
                                                    : DECAY_INVSQ;
    object->SetDecayType(decay);
    if (directional || light.lightType == Daskel::Light::SPOT_LIGHT) {
        object->SetSpotShape(1);
        const float hotspot = static_cast<float>(light.fallOffAngle.value);
        // The falloff is kept slightly wider than the hotspot, which leaves an almost hard edge:
        // 45 degrees gives 45.045.
        const float fallsize = static_cast<float>(light.fallOffAngle.value * 1.001);
        // Both angles are set or neither, so a converted hotspot is never paired with a default
        // falloff.
        if (std::isfinite(hotspot) && std::isfinite(fallsize)) {
            object->SetHotspot(0, hotspot);
            object->SetFallsize(0, fallsize);
        } else {
            warnOnce(u"Light \"" + utf8ToWideString(light.name.empty() ? light.originalId : light.name) +
                     u"\": its falloff angle is no finite number (NaN, infinite, or past the float range) and is left "
                     u"out: the light keeps the host's default.");
        }
    }
    if (soundColor())
        object->SetRGBColor(0, rgb(light.color));
    object->Enable(1);
    object->SetUseLight(1);
    return object;
}

Object* LightImporter::createSkyLight(const SkyLightParameters& r)
{
    auto* object = static_cast<Object*>(documentImporter->createHostObject(LIGHT_CLASS_ID, SKY_LIGHT_CLASS_ID));
    if (object == nullptr)
        return nullptr;
    // A skylight without a parameter block is still returned, with the host's defaults.
    if (IParamBlock2* block = object->GetParamBlock(0)) {
        const Point3 c = rgb(light.color);
        if (soundColor())
            block->SetValue(0, 0, Color(c.x, c.y, c.z));
        // The first argument is the parameter's id in the block and the second the time. Flags are
        // passed as the integers 1 and 0.
        block->SetValue(1, 0, r.colorMapAmount);
        block->SetValue(3, 0, r.colorMapOn ? 1 : 0);
        block->SetValue(4, 0, static_cast<int>(r.raysPerSample));
        block->SetValue(7, 0, r.mode);
        block->SetValue(10, 0, r.multiplier);
        block->SetValue(11, 0, r.rayBias);
        block->SetValue(12, 0, r.castShadows ? 1 : 0);
        block->SetValue(13, 0, r.intensityOn ? 1 : 0);
    }
    return object;
}

Object* CameraImporter::import()
{
    GenCamera* object = documentImporter->importInterface->CreateCameraObject(FREE_CAMERA);
    if (object == nullptr)
        return nullptr;
    // The orthographic formulas below divide by this same distance; change the two together.
    object->SetTDist(0, 100.0f);
    const bool perspective = camera.cameraType == Daskel::Camera::PERSPECTIVE;
    object->SetOrtho(perspective ? 0 : 1);
    const float x = static_cast<float>(camera.x.value);
    const float y = static_cast<float>(camera.y.value);
    auto aspect = [this] { return documentImporter->maxInterface->GetRendImageAspect(); };
    // Clip distances and magnifications are lengths: scaled by the document's unit, as positions are.
    const double scale = static_cast<double>(documentImporter->unitScale);
    // A value that is no finite number, as given or in host units, keeps the host's default.
    std::vector<const char*> unsound;
    // Both values need the test. An infinite xmag still gives a finite angle, since its arctangent
    // is a quarter turn, while a finite clip distance can overflow once scaled. A failure also
    // records the name for the warning at the end.
    auto sound = [&unsound](double given, float host, const char* name) {
        if (std::isfinite(static_cast<float>(given)) && std::isfinite(host))
            return true;
        unsound.push_back(name);
        return false;
    };
    const char* const xName = perspective ? "xfov" : "xmag";
    const char* const yName = perspective ? "yfov" : "ymag";
    switch (camera.descriptionType) {
    case Daskel::Camera::SINGLE_X:
    case Daskel::Camera::X_AND_Y:
    case Daskel::Camera::ASPECTRATIO_AND_X: {
        // The host describes an orthographic width by an angle as well: the one that spans it at
        // the target distance. With a scale of 1, an xmag of 100 gives 2 * atan(1), a right angle.
        const float fov = perspective ? x * static_cast<float>(Orvane::Math::DEGREES_TO_RADIANS)
                                      : static_cast<float>(2.0 * std::atan(camera.x.value * scale / 100.0));
        if (sound(camera.x.value, fov, xName)) {
            object->SetFOVType(FOV_W);
            object->SetFOV(0, fov);
        }
        break;
    }
    case Daskel::Camera::SINGLE_Y:
    case Daskel::Camera::ASPECTRATIO_AND_Y: {
        // The vertical extent is turned into a horizontal angle with the aspect of the host's
        // render settings, not the camera's own aspect_ratio. With an aspect of 1.5, a yfov of 90
        // degrees gives 2 * atan(1.5), about 112.6 degrees.
        const float a = aspect();
        float fov = 0.0f;
        if (perspective) {
            fov = 2.0f * std::atan(std::tan(y * static_cast<float>(Orvane::Math::DEGREES_TO_RADIANS) * 0.5f) * a);
        } else {
            const float inner = static_cast<float>(std::atan(camera.y.value * scale / 100.0));
            fov = 2.0f * std::atan(std::tan(inner * 2.0f * 0.5f) * a);
        }
        if (sound(camera.y.value, fov, yName)) {
            object->SetFOVType(FOV_H);
            object->SetFOV(0, fov);
        }
        break;
    }
    default:
        break;
    }
    // What the description does not use is still named when it is no number.
    const bool xUsed = camera.descriptionType == Daskel::Camera::SINGLE_X ||
                       camera.descriptionType == Daskel::Camera::X_AND_Y ||
                       camera.descriptionType == Daskel::Camera::ASPECTRATIO_AND_X;
    const bool yUsed = camera.descriptionType == Daskel::Camera::SINGLE_Y ||
                       camera.descriptionType == Daskel::Camera::ASPECTRATIO_AND_Y;
    // These calls are made for the name they may record, so their result is ignored; the 0 passes
    // the host-side test. Each value is checked once, here or in the switch, so no name is listed
    // twice.
    if (!xUsed)
        sound(camera.x.value, 0.0f, xName);
    if (!yUsed)
        sound(camera.y.value, 0.0f, yName);
    sound(camera.aspectRatio.value, 0.0f, "aspect_ratio");
    const float hither = static_cast<float>(camera.nearClippingPlane.value * scale);
    if (sound(camera.nearClippingPlane.value, hither, "znear"))
        object->SetClipDist(0, CAM_HITHER_CLIP, hither);
    const float yon = static_cast<float>(camera.farClippingPlane.value * scale);
    if (sound(camera.farClippingPlane.value, yon, "zfar"))
        object->SetClipDist(0, CAM_YON_CLIP, yon);
    // Manual clipping is switched on even when a distance was left out; that plane then sits at
    // the host's default.
    object->SetManualClip(1);
    object->Enable(1);
    if (!unsound.empty()) {
        std::string names;
        // Joins the names as a sentence would: "xfov", "xfov and znear", "xfov, znear and zfar".
        for (std::size_t i = 0; i < unsound.size(); ++i)
            names += std::string(i == 0 ? "" : i + 1 == unsound.size() ? " and " : ", ") + unsound[i];
        const bool one = unsound.size() == 1;
        warnOnce(u"Camera \"" + utf8ToWideString(camera.name.empty() ? camera.originalId : camera.name) + u"\": its " +
                 utf8ToWideString(names) + (one ? u" is no finite number" : u" are no finite numbers") +
                 u" (NaN, infinite, or past the float range in host units) and " + (one ? u"is" : u"are") +
                 u" left out: the camera keeps the host's default" + (one ? u"." : u"s."));
    }
    return object;
}

}  // namespace Tavrin
