// library_geometries: the ids by which other libraries refer to the geometry of a node.
#pragma once

#include <string>

namespace Tavrin {

class ExportNode;

// Writes library_geometries.
class GeometriesExporter {
public:
    // "geom-" followed by the node's id.
    static std::string getGeometryId(const ExportNode& node);
};

}  // namespace Tavrin
