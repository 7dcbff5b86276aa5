// Host light, skylight and camera objects from framework lights and cameras.
#pragma once

#include "framework/CameraLight.h"
#include "importer/ImporterBase.h"

class Object;

namespace Tavrin {

struct SkyLightParameters;

class LightImporter : public ImporterBase {
public:
    LightImporter(DocumentImporter* documentImporter, const Daskel::Light& light)
        : ImporterBase(documentImporter), light(light) {}
    // Null for an ambient light (its colour joins the scene's ambient) and unknown types.
    Object* createLight();
    // Null when the host cannot create a skylight.
    Object* createSkyLight(const SkyLightParameters& parameters);

private:
    // Whether the light's colour is finite; one warning when it is not.
    bool soundColor() const;

    const Daskel::Light& light;
};

class CameraImporter : public ImporterBase {
public:
    CameraImporter(DocumentImporter* documentImporter, const Daskel::Camera& camera)
        : ImporterBase(documentImporter), camera(camera) {}
    Object* import();

private:
    const Daskel::Camera& camera;
};

}  // namespace Tavrin
