#include "exporter/GeometriesExporter.h"

#include "exporter/ExportNodeTree.h"
#include "exporter/ExportSession.h"
#include "exporter/GeometryWriter.h"

namespace Tavrin {

GeometriesExporter::GeometriesExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree,
                                       ExportSession& session)
    : Wendric::LibraryGeometries(streamWriter), mNodeTree(nodeTree), mSession(session)
{
}

GeometriesExporter::~GeometriesExporter()
{
    closeLibrary();
}

std::string GeometriesExporter::getGeometryId(const ExportNode& node)
{
    // Built before the writer's texts exist (the node tree asks for it).
    return "geom-" + node.getId();
}

void GeometriesExporter::writeLibrary()
{
    if (ExportNode* root = mNodeTree.getRoot())
        writeNodeGeometries(*root);
    for (const MorphTargetRecord& record : mNodeTree.getMorphTargetRecords()) {
        if (!record.node || !record.controller)
            continue;
        // A spline node's morph channels have no mesh to take their points:
        // no geometry is written for them.
        if (record.node->getKind() != ExportNode::KIND_GEOMETRY)
            continue;
        GeometryWriter writer(*this, *record.node, &record);
        writer.writeMesh();
    }
    closeLibrary();
}

void GeometriesExporter::writeNodeGeometries(ExportNode& root)
{
    walkDepthFirst(root, [this](ExportNode& node) {
        GeometryWriter writer(*this, node);
        if (node.getKind() == ExportNode::KIND_GEOMETRY)
            writer.writeMesh();
        else if (node.getKind() == ExportNode::KIND_SPLINE)
            writer.writeSpline();
        return true;
    });
}

}  // namespace Tavrin
