// library_lights: the environment's ambient light, which every document carries.
#pragma once

#include <string>

#include "writer/CamerasLights.h"

namespace Tavrin {

class ExportNode;
class ExportNodeTree;
class ExportSession;

// Writes library_lights for one document.
class LightExporter : public Wendric::LibraryLights {
public:
    // Id and name of the ambient light, and the name of the node that instances it.
    static const std::string ENVIRONMENT_AMBIENT_LIGHT;

    LightExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree, ExportSession& session);
    ~LightExporter() override;

    // The scene's ambient colour at time 0 as the light "EnvironmentAmbientLight".
    void writeEnvironmentAmbientLight();

    // The id of the light written under a node: the node's id and "-light".
    static std::string getLightId(const ExportNode& node);

private:
    ExportNodeTree& mNodeTree;
    ExportSession& mSession;
};

}  // namespace Tavrin
