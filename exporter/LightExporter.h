// library_lights: the environment's ambient light, then one light per host
// light object of the exported nodes, with the host's light extras.
#pragma once

#include <string>

#include "exporter/Extra.h"
#include "writer/CamerasLights.h"

class GenLight;
class Texmap;

namespace Tavrin {

class AnimationExporter;
class ExportNode;
class ExportNodeTree;
class ExportSession;

// Writes library_lights for one document.
class LightExporter : public Wendric::LibraryLights, public Extra {
public:
    LightExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree, ExportSession& session);
    ~LightExporter() override;

    // The scene's ambient colour at time 0 as the light "EnvironmentAmbientLight".
    void writeEnvironmentAmbientLight();
    // The light of `node` when it is a light node, then those of its children.
    void writeLights(ExportNode& node);
    // The light of one exported light node, unless its object was written already.
    void writeLight(ExportNode& node);
    // The shadow parameters of a standard light.
    void writeLightExtra(GenLight& light);

    // The id of the light written under a node: the node's id and "-light".
    static std::string getLightId(const ExportNode& node);
    // The image id of a bitmap map; empty for no map or another map.
    std::string getBitmapImageId(Texmap* map) const;

private:
    ExportNodeTree& mNodeTree;
    ExportSession& mSession;
    AnimationExporter* mAnimations;
};

// A float in general notation with at most six significant digits.
std::string toTextFloat(float value);

}  // namespace Tavrin
