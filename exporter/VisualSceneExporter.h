// library_visual_scenes: the node hierarchy with transforms, instances,
// XRef instances and node extras.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/sdk/Interface.h"
#include "writer/VisualScenes.h"

class Mtl;

namespace Tavrin {

class ExportNode;
class ExportNodeTree;
class ExportSession;

// The element id of a node: "node-" followed by the node's id.
std::string nodeElementId(const ExportNode& node);

// The host matrix as a document matrix: rows of the host matrix become columns.
void toDocumentMatrix(const Matrix3& m, Wendric::Matrix4& out);

// Writes the visual scene "MaxScene" of one document.
class VisualSceneExporter : public Wendric::LibraryVisualScenes {
public:
    // Profile of the node extras.
    static const std::string NODE_EXTRA_PROFILE;

    // `effects` maps each written host material to its effect id (null: none written).
    VisualSceneExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree,
                        const std::string& visualSceneId, ExportSession& session,
                        const std::map<Mtl*, std::string>* effects = nullptr);
    ~VisualSceneExporter() override;

    // The node that instances the environment's ambient light.
    void writeLibrary();
    // Writes `node` and its sub-tree when it is exported.
    void writeNode(const ExportNode& node);
    // The transform elements of `node`, relative to its parent.
    void writeTransform(const ExportNode& node, Wendric::Node& nodeWriter);
    // The instance_material records of a geometry or controller instance.
    void writeBindMaterial(Wendric::InstanceMaterialList& list, const ExportNode& node);

private:
    // Opens the node's element and writes what comes before its children; null for the
    // scene root, whose children are the top nodes of the visual scene.
    std::unique_ptr<Wendric::Node> startNode(const ExportNode& node);
    void writeInstance(const ExportNode& node);
    void writeXRefInstances(const ExportNode& node, bool isRoot);
    void writeNodeExtras(const ExportNode& node, Wendric::Node& nodeWriter);

    ExportNodeTree& mNodeTree;
    const std::map<Mtl*, std::string>* mEffects;
    std::string mVisualSceneId;
    ExportSession& mSession;
};

}  // namespace Tavrin
