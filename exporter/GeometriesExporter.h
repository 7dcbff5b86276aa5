// library_geometries: one geometry per exported mesh or spline object and
// one per morph channel that carries its own points.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/sdk/Interface.h"
#include "writer/Geometries.h"

namespace Tavrin {

class ExportNode;
class ExportNodeTree;
class ExportSession;

// Writes library_geometries; the library element is closed when the exporter goes.
class GeometriesExporter : public Wendric::LibraryGeometries {
public:
    GeometriesExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree, ExportSession& session);
    ~GeometriesExporter() override;

    // The geometries of the whole tree, then those of the morph channels.
    void writeLibrary();
    // The geometries of `node` and its sub-tree.
    void writeNodeGeometries(ExportNode& node);

    // "geom-" followed by the node's id.
    static std::string getGeometryId(const ExportNode& node);

    ExportNodeTree& getNodeTree() { return mNodeTree; }
    ExportSession& getSession() { return mSession; }
    // The material indices the faces of `object` use, in the order of first use.
    std::vector<int64_t>& materialIndices(Object* object) { return mObjectMaterialIndices[object]; }

private:
    ExportNodeTree& mNodeTree;
    ExportSession& mSession;
    std::map<Object*, std::vector<int64_t>> mObjectMaterialIndices;
};

}  // namespace Tavrin
