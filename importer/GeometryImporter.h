// One framework mesh into one host object: a triangle mesh, or an editable
// polygon mesh when the mesh holds polygons.
#pragma once

#include "framework/Geometry.h"
#include "importer/ImporterBase.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class Mesh;
class MNMesh;

namespace Tavrin {

class GeometryImporter : public ImporterBase {
public:
    GeometryImporter(DocumentImporter* documentImporter, const Daskel::Mesh& mesh)
        : ImporterBase(documentImporter), mesh(mesh) {}

    // True; creates nothing for a mesh without faces.
    bool import();

    // Triangles a primitive yields.
    static uint64_t getTriangleCount(const Daskel::MeshPrimitive& primitive);

    // A set: its code (set number, complemented for colour sets) and its position among its kind.
    using SetKey = std::pair<int32_t, uint64_t>;
    // Fills the channel and set-start tables and the mesh's texture-set channels.
    void assignMapChannels();
    const std::map<SetKey, int32_t>& channels() const { return channelTable; }
    int32_t highestMapChannel() const { return highestChannel; }

private:
    bool importTriangleMesh();
    bool importPolygonMesh();
    void registerObject(Object* object);
    // Faces of valid primitives only; counted once.
    void checkPrimitives();
    bool isUsable(const Daskel::MeshPrimitive* primitive) const;
    // The set position of an index list, when its initial index starts a set.
    bool setPosition(const Daskel::IndexList& list, bool color, uint64_t& position) const;
    // The map channel a list writes, or -1.
    int32_t listChannel(const Daskel::IndexList& list, bool color) const;
    void fillMapVertices(std::vector<Point3>& vertices, const Daskel::MeshVertexData& block, uint64_t position) const;
    // Number of faces a primitive makes in the polygon mesh.
    uint64_t polygonFaceCount(const Daskel::MeshPrimitive& primitive) const;

    const Daskel::Mesh& mesh;
    uint64_t triangleCount = 0;
    std::map<SetKey, int32_t> channelTable;
    std::map<uint64_t, uint64_t> textureSetStarts;
    std::map<uint64_t, uint64_t> colorSetStarts;
    int32_t highestChannel = 0;
    bool hasVertexColors = false;
    // Per primitive: whether its lists are whole and its indices within the counts.
    std::vector<bool> usable;
};

}  // namespace Tavrin
