// library_visual_scenes: the node hierarchy with transforms, instances,
// XRef instances and node extras.
#pragma once

#include <string>

#include "writer/VisualScenes.h"

namespace Tavrin {

class ExportNode;
class ExportNodeTree;
class ExportSession;

// The element id of a node: "node-" followed by the node's id.
std::string nodeElementId(const ExportNode& node);

// Writes the visual scene "MaxScene" of one document.
class VisualSceneExporter : public Wendric::LibraryVisualScenes {
public:
    // Profile of the node extras.
    static const std::string NODE_EXTRA_PROFILE;

    VisualSceneExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree,
                        const std::string& visualSceneId, ExportSession& session);
    ~VisualSceneExporter() override;

    // The node that instances the environment's ambient light.
    void writeLibrary();
    // Writes `node` and its sub-tree when it is exported.
    void writeNode(const ExportNode& node);
    // The transform elements of `node`, relative to its parent.
    void writeTransform(const ExportNode& node, Wendric::Node& nodeWriter);

private:
    void writeInstance(const ExportNode& node);
    void writeXRefInstances(const ExportNode& node, bool isRoot);
    void writeNodeExtras(const ExportNode& node, Wendric::Node& nodeWriter);

    ExportNodeTree& mNodeTree;
    std::string mVisualSceneId;
    ExportSession& mSession;
};

}  // namespace Tavrin
