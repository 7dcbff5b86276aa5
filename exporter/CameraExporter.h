// library_cameras: the ids by which the visual scene refers to the camera of a node.
#pragma once

#include <string>

namespace Tavrin {

class ExportNode;

// Writes library_cameras.
class CameraExporter {
public:
    // The node's id followed by "-camera".
    static std::string getCameraId(const ExportNode& node);
};

}  // namespace Tavrin
