// library_controllers: the skin and morph controllers of the exported nodes,
// each built on the controller below it and the lowest on the node's geometry.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/sdk/Interface.h"
#include "writer/Controllers.h"

namespace Tavrin {

class Controller;
class ExportNode;
class ExportNodeTree;
class ExportSession;
class ISkinInterface;

// A new skin view for a Skin or Physique controller on `node`; null for any other modifier.
std::unique_ptr<ISkinInterface> createSkinInterface(const Controller& controller, INode* node);

// Writes library_controllers; the library element is closed when the exporter goes.
class ControllerExporter : public Wendric::LibraryControllers {
public:
    ControllerExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree, ExportSession& session);
    ~ControllerExporter() override;

    // The controllers of `root` and its exported sub-trees.
    void writeLibrary(ExportNode& root) { writeNodeTreeControllers(root); }
    // The controllers of `node` and its sub-tree, when the node is exported.
    void writeNodeTreeControllers(ExportNode& node);
    // The node's controllers from the lowest up.
    void writeNodeControllers(ExportNode& node);
    // The skin view of a controller of `node`; null when the modifier has none.
    std::unique_ptr<ISkinInterface> getSkinInterface(const ExportNode& node, const Controller& controller);

    // The node's geometry id, "-skin" or "-morph" by kind, then the number; "" for another kind.
    static std::string getControllerId(const ExportNode& node, std::size_t number, int kind);
    // The points a morph target of the node (null: none) is written with at `t`: the channel's
    // own; where the Morpher stands over a Skin, turned about the base mesh out of the node's frame
    // into the document's axes, where the import takes them from.
    static std::vector<Point3> morphTargetPoints(const ExportNode* node, const Controller& controller,
                                                 const morphChannel& channel, TimeValue t);

private:
    bool writeSkinController(ExportNode& node, const Controller& controller, const std::string& id,
                             const std::string& source);
    bool writeMorphController(ExportNode& node, Controller& controller, const std::string& id,
                              const std::string& source);
    // The morph's extra with the names of its written channels.
    void writeChannelNames(const std::vector<std::string>& names);
    // Marks the bones as exported joints and collects the roots of their hierarchies.
    void markJoints(ExportNode& node, const Controller& controller);

    ExportNodeTree& mNodeTree;
    ExportSession& mSession;
};

}  // namespace Tavrin
