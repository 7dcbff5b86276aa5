// Texture tangents and binormals of a triangle mesh, one per distinct
// (vertex, normal, texture vertex) corner, and the mesh view they read.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "host/sdk/Interface.h"

namespace Tavrin {

using Vector3 = std::array<double, 3>;

// What the tangent calculation reads of a mesh.
class IMeshAccess {
public:
    virtual ~IMeshAccess();
    virtual int32_t getFaceCount() const = 0;
    virtual int32_t getVerticesPerFace() const = 0;
    virtual int32_t getFaceVertexIndex(int32_t face, int32_t corner) const = 0;
    virtual Vector3 getVertex(int32_t vertex) const = 0;
    virtual int32_t getFaceNormalIndex(int32_t face, int32_t corner) const = 0;
    virtual Vector3 getNormal(int32_t normal) const = 0;
    virtual int32_t getFaceTexCoordIndex(int32_t face, int32_t corner) const = 0;
    virtual Vector3 getTexCoord(int32_t texCoord) const = 0;
};

// A host triangle mesh with its specified normals and one map channel.
// `texCoords`, when given, replaces the channel's texture vertices (the
// values as written, after the material's UV transform).
class MeshAccess : public IMeshAccess {
public:
    MeshAccess(Mesh& mesh, MeshNormalSpec& normals, MeshMap& map, const std::vector<UVVert>* texCoords = nullptr)
        : mMesh(mesh), mNormals(normals), mMap(map), mTexCoords(texCoords ? *texCoords : map.tv)
    {
    }
    int32_t getFaceCount() const override { return mMesh.getNumFaces(); }
    int32_t getVerticesPerFace() const override { return 3; }
    int32_t getFaceVertexIndex(int32_t face, int32_t corner) const override;
    Vector3 getVertex(int32_t vertex) const override;
    int32_t getFaceNormalIndex(int32_t face, int32_t corner) const override;
    Vector3 getNormal(int32_t normal) const override;
    int32_t getFaceTexCoordIndex(int32_t face, int32_t corner) const override;
    Vector3 getTexCoord(int32_t texCoord) const override;

private:
    Mesh& mMesh;
    MeshNormalSpec& mNormals;
    MeshMap& mMap;
    const std::vector<UVVert>& mTexCoords;
};

// One shared tangent: the sum (then the average) of the corner tangents and its binormal.
struct TangentEntry {
    Vector3 tangent{0.0, 0.0, 0.0};
    Vector3 binormal{0.0, 0.0, 0.0};
    int32_t count = 0;
    int32_t index = 0;
};

// Normalises `v` in place unless it is shorter than 1e-8; returns the length before.
double normalizeVector(Vector3& v);

// Computes the tangents of one map channel of a mesh.
class TexTangentCalculator {
public:
    explicit TexTangentCalculator(const IMeshAccess& access) : mAccess(access) {}
    virtual ~TexTangentCalculator();
    TexTangentCalculator(const TexTangentCalculator&) = delete;
    TexTangentCalculator& operator=(const TexTangentCalculator&) = delete;

    // Fills the entries and the three entry indices of every face.
    void calculate();
    // Entries in creation order; an entry's index is its position.
    const std::vector<std::unique_ptr<TangentEntry>>& getEntries() const { return mEntries; }
    // The entry index of a corner: position 3 × face + corner.
    const std::vector<int32_t>& getCornerIndices() const { return mCornerIndices; }
    // Drops the entries once written; the corner indices stay.
    void releaseEntries();

private:
    using Key = std::tuple<int32_t, int32_t, int32_t>;
    int32_t addTangent(int32_t vertex, int32_t normal, int32_t texCoord, const Vector3& tangent);
    void finish();

    const IMeshAccess& mAccess;
    std::vector<std::unique_ptr<TangentEntry>> mEntries;
    std::vector<int32_t> mCornerIndices;
    std::map<Key, TangentEntry*> mEntryMap;
    int32_t mNextIndex = 0;
};

}  // namespace Tavrin
