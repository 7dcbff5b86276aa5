#include "exporter/LightExporter.h"

#include "exporter/ExportNodeTree.h"
#include "exporter/ExportSession.h"

namespace Tavrin {

const std::string LightExporter::ENVIRONMENT_AMBIENT_LIGHT = "EnvironmentAmbientLight";

LightExporter::LightExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree, ExportSession& session)
    : Wendric::LibraryLights(streamWriter), mNodeTree(nodeTree), mSession(session)
{
}

LightExporter::~LightExporter() = default;

void LightExporter::writeEnvironmentAmbientLight()
{
    Interval valid = FOREVER;
    Point3 ambient = mSession.getMaxInterface()->GetAmbient(0, valid);
    Wendric::Color color(ambient.x, ambient.y, ambient.z, 1.0);
    Wendric::AmbientLight light(*mSW, ENVIRONMENT_AMBIENT_LIGHT, ENVIRONMENT_AMBIENT_LIGHT);
    light.setColor(color);
    addLight(light);
}

std::string LightExporter::getLightId(const ExportNode& node)
{
    return node.getId() + "-light";
}

}  // namespace Tavrin
