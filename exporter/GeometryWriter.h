// The state of writing one geometry: the host mesh chosen for a node (or a
// morph channel), its material groups, sources and primitives, or its spline.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exporter/TexTangentCalculator.h"
#include "host/sdk/Interface.h"
#include "writer/LibraryBase.h"

namespace Tavrin {

class ExportNode;
class ExportSession;
class GeometriesExporter;
struct MorphTargetRecord;

// Writes the geometry of one export node, or of one morph channel without target node.
class GeometryWriter {
public:
    GeometryWriter(GeometriesExporter& exporter, ExportNode& node, const MorphTargetRecord* morphTarget = nullptr);
    ~GeometryWriter();
    GeometryWriter(const GeometryWriter&) = delete;
    GeometryWriter& operator=(const GeometryWriter&) = delete;

    // The mesh geometry, or nothing (the node then has no geometry kind).
    void writeMesh();
    // The first curve of the node's shape, or nothing.
    void writeSpline();

    // Chooses the polygon or triangle object to read; converts `object` when needed.
    void selectMeshObject(Object* object);
    // Appends the materials of `material` by material id; `index` is the id
    // wanted of a multi-material nested in a multi-material, else -1.
    static void flattenMaterials(Mtl* material, std::vector<Mtl*>& list, int index);
    // Rebuilds the material symbols of `node`, whose object was written for `first`.
    static void copyInstanceSymbols(ExportNode& node, ExportNode& first, const std::vector<int64_t>& usedIndices);

    PolyObject* getPolyObject() const { return mPolyObject; }
    TriObject* getTriObject() const { return mTriObject; }
    bool isConverted() const { return mConverted; }

private:
    // One material group of a polygon mesh: the degree of each of its faces.
    using PolylistGroups = std::map<int64_t, std::vector<uint32_t>>;

    void writeMeshBody(Object* object, const std::vector<Mtl*>& materials, std::vector<int64_t>& usedIndices);
    void groupFaces(int64_t materialCount, std::vector<int64_t>& usedIndices, std::map<int64_t, uint32_t>& faceCounts,
                    PolylistGroups& polylists) const;
    std::string materialSymbol(const std::vector<Mtl*>& materials, int64_t index) const;
    // Releases the mesh object when a conversion made it.
    void releaseMeshObject();

    // The mesh sources and primitives.
    std::vector<int> channelList();
    // The morph channel a morph target's points come from; null when it is gone.
    const morphChannel* morphTargetChannel() const;
    void writePositions();
    void writeMorphTargetPositions();
    void writeNormals();
    void writePolyNormals();
    template <typename NormalSpec>
    void writeNormalsSource(NormalSpec& normals);
    void writeMapChannelSource(int channel);
    void writeTextureTangents(const std::vector<int>& channels);
    void writeVertices();
    void writeTriangles(const std::string& symbol, uint32_t count, int64_t materialId, int64_t materialCount,
                        const std::vector<int>& channels);
    void writePolylist(const std::string& symbol, const std::vector<uint32_t>& vcount, int64_t materialId,
                       int64_t materialCount, const std::vector<int>& channels);
    void addPrimitiveInputs(Wendric::InputList& inputs, const std::vector<int>& channels, bool tangents) const;
    // The node material's UV transform when it is not the identity.
    bool uvTransform(Matrix3& transform) const;

    ExportNode& mNode;
    const MorphTargetRecord* mMorphTarget;
    std::string mGeometryId;
    GeometriesExporter& mExporter;
    ExportSession& mSession;
    PolyObject* mPolyObject = nullptr;
    TriObject* mTriObject = nullptr;
    Object* mMeshObject = nullptr;
    bool mConverted = false;
    bool mExportNormals;
    bool mExportTangents;
    // False when the polygon mesh gave no normals: its primitives then read none.
    bool mNormalsWritten = false;
    std::map<int, std::unique_ptr<TexTangentCalculator>> mTangentCalculators;
    // The texture vertices as written, per channel, for the tangents.
    std::map<int, std::vector<UVVert>> mWrittenTexCoords;
};

}  // namespace Tavrin
