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
    // Whether a primitive's lists are whole and its counts fit them.
    bool isUsable(const Daskel::MeshPrimitive* primitive) const;
    // Whether every index of one face (its corner positions in the lists) lies within its counts.
    bool faceInRange(const Daskel::MeshPrimitive& primitive, const std::vector<uint64_t>& at) const;
    // Marks the positions, normals and map elements that are no finite numbers in host units.
    void findUnsoundValues();
    // Whether one face (in range) uses only finite values.
    bool faceSound(const Daskel::MeshPrimitive& primitive, const std::vector<uint64_t>& at) const;
    // One error in the host's log: the mesh and how many faces it lost.
    void reportDroppedFaces() const;
    // One warning each: faces of fewer than three corners, values that are no finite numbers.
    void reportUnsoundFaces() const;
    // The set position of an index list, when its initial index starts a set.
    bool setPosition(const Daskel::IndexList& list, bool color, uint64_t& position) const;
    // The map channel a list writes, or -1.
    int32_t listChannel(const Daskel::IndexList& list, bool color) const;
    // The elements of one set; with `soundOnly` those that are no finite numbers become 0.
    void fillMapVertices(std::vector<Point3>& vertices, const Daskel::MeshVertexData& block, uint64_t position,
                         bool soundOnly = true) const;
    uint64_t usableFaceCount() const;
    // Whether a kept face takes its normals from the document; without one the mesh specifies none.
    bool hasNormalFaces() const;
    // Whether the host's (int) counts hold the mesh.
    bool countsFit(uint64_t faces) const;
    // Vertex i scaled into host units; normal j normalised.
    Point3 position(uint64_t i) const;
    Point3 normal(uint64_t j) const;
    // The same, what is left out as a placeholder no kept face uses (vertex numbers stay for skins and morphs).
    Point3 soundPosition(uint64_t i) const;
    Point3 soundNormal(uint64_t j) const;
    // visit(primitive number, primitive, index of its first face) for each usable primitive.
    template <typename Visit>
    void eachUsablePrimitive(Visit visit) const;
    // corners(corner positions) for each face of a primitive that is kept.
    template <typename Corners>
    void eachKeptFace(uint64_t primitive, Corners corners) const;
    // face(primitive, corner positions, face index) for the faces whose normals the document gives.
    template <typename Face>
    void eachNormalFace(Face face) const;
    // write(primitive number, primitive, list, channel, first face, is colour) for each map list that writes faces.
    template <typename Write>
    void eachMapList(Write write);
    // Fills the vertices of each channel from its set; vertices(channel) gives the channel's array.
    template <typename Vertices>
    void fillChannels(Vertices vertices) const;

    const Daskel::Mesh& mesh;
    uint64_t triangleCount = 0;
    std::map<SetKey, int32_t> channelTable;
    std::map<uint64_t, uint64_t> textureSetStarts;
    std::map<uint64_t, uint64_t> colorSetStarts;
    int32_t highestChannel = 0;
    bool hasVertexColors = false;
    // Per primitive: whether its lists are whole and it keeps a face; which faces it keeps, and how many.
    std::vector<bool> usable;
    std::vector<std::vector<bool>> keptFaces;
    std::vector<uint64_t> keptCounts;
    uint64_t droppedFaces = 0;
    // Faces of one or two corners, and faces that use a value left out.
    uint64_t shortFaces = 0;
    uint64_t unsoundFaces = 0;
    // Values left out: positions, normals, and the elements of each texture and colour set.
    std::vector<bool> unsoundPositions;
    std::vector<bool> unsoundNormals;
    std::vector<std::vector<bool>> unsoundTextureElements;
    std::vector<std::vector<bool>> unsoundColorElements;
    uint64_t unsoundCounts[3] = {};
};

}  // namespace Tavrin
