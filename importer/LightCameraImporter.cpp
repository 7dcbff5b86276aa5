#include "importer/LightCameraImporter.h"

#include "importer/DocumentImporter.h"
#include "hostlink/HostText.h"

#include "base/Math.h"
#include "host/sdk/Objects.h"

#include <cmath>

namespace Tavrin {

namespace {

Point3 rgb(const Daskel::Color& c)
{
    return Point3(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue));
}

}  // namespace

bool LightImporter::soundColor() const
{
    const Point3 c = rgb(light.color);
    if (std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z))
        return true;
    warnOnce(u"Light \"" + utf8ToWideString(light.name.empty() ? light.originalId : light.name) +
             u"\": its colour is no finite number (NaN, infinite, or past the float range) and is left out.");
    return false;
}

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
    if (directional)
        object->SetOvershoot(1);
    int decay = DECAY_NONE;
    if (!directional)
        decay = light.constantAttenuation.value > 0 ? DECAY_NONE
                : light.linearAttenuation.value > 0 ? DECAY_INV
                                                    : DECAY_INVSQ;
    object->SetDecayType(decay);
    if (directional || light.lightType == Daskel::Light::SPOT_LIGHT) {
        object->SetSpotShape(1);
        object->SetHotspot(0, static_cast<float>(light.fallOffAngle.value));
        object->SetFallsize(0, static_cast<float>(light.fallOffAngle.value * 1.001));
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
    if (IParamBlock2* block = object->GetParamBlock(0)) {
        const Point3 c = rgb(light.color);
        if (soundColor())
            block->SetValue(0, 0, Color(c.x, c.y, c.z));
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
    object->SetTDist(0, 100.0f);
    const bool perspective = camera.cameraType == Daskel::Camera::PERSPECTIVE;
    object->SetOrtho(perspective ? 0 : 1);
    const float x = static_cast<float>(camera.x.value);
    const float y = static_cast<float>(camera.y.value);
    auto aspect = [this] { return documentImporter->maxInterface->GetRendImageAspect(); };
    // Clip distances and magnifications are lengths: scaled by the document's unit, as positions are.
    const double scale = static_cast<double>(documentImporter->unitScale);
    switch (camera.descriptionType) {
    case Daskel::Camera::SINGLE_X:
    case Daskel::Camera::X_AND_Y:
    case Daskel::Camera::ASPECTRATIO_AND_X:
        object->SetFOVType(FOV_W);
        object->SetFOV(0, perspective ? x * static_cast<float>(Orvane::Math::DEGREES_TO_RADIANS)
                                      : static_cast<float>(2.0 * std::atan(camera.x.value * scale / 100.0)));
        break;
    case Daskel::Camera::SINGLE_Y:
    case Daskel::Camera::ASPECTRATIO_AND_Y: {
        object->SetFOVType(FOV_H);
        const float a = aspect();
        if (perspective) {
            object->SetFOV(0, 2.0f * std::atan(std::tan(y * static_cast<float>(Orvane::Math::DEGREES_TO_RADIANS) * 0.5f) * a));
        } else {
            const float inner = static_cast<float>(std::atan(camera.y.value * scale / 100.0));
            object->SetFOV(0, 2.0f * std::atan(std::tan(inner * 2.0f * 0.5f) * a));
        }
        break;
    }
    default:
        break;
    }
    object->SetClipDist(0, CAM_HITHER_CLIP, static_cast<float>(camera.nearClippingPlane.value * scale));
    object->SetClipDist(0, CAM_YON_CLIP, static_cast<float>(camera.farClippingPlane.value * scale));
    object->SetManualClip(1);
    object->Enable(1);
    return object;
}

}  // namespace Tavrin
