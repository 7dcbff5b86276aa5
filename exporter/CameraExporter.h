// library_cameras: one camera per host camera object of the exported nodes,
// with its optics and the host's camera extras.
#pragma once

#include <string>

#include "exporter/Extra.h"
#include "hostlink/ConversionFunctor.h"
#include "writer/CamerasLights.h"

namespace Tavrin {

class AnimationExporter;
class ExportNode;
class ExportNodeTree;
class ExportSession;

// Writes library_cameras for one document.
class CameraExporter : public Wendric::LibraryCameras, public Extra {
public:
    // A field of view (radians) as the half width of the view at a distance.
    class ConversionInverseOrthoFOVFunctor : public ConversionFunctor {
    public:
        explicit ConversionInverseOrthoFOVFunctor(float distance) : mDistance(distance) {}
        ConversionFunctor* clone() const override;
        float operator()(float value) const override;

    private:
        float mDistance;
    };

    CameraExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree, ExportSession& session);
    ~CameraExporter() override;

    // The node's id followed by "-camera".
    static std::string getCameraId(const ExportNode& node);

    // The camera of `node` when it is a camera node, then those of its children.
    void writeNodeCameras(ExportNode& node);
    // The camera of one exported camera node, unless its object was written already.
    void writeCamera(ExportNode& node);

private:
    ExportNodeTree& mNodeTree;
    ExportSession& mSession;
    AnimationExporter* mAnimations;
};

}  // namespace Tavrin
