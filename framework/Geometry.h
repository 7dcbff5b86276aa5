// Geometries: meshes with vertex data and primitives, and splines.
#pragma once

#include "framework/Animatable.h"
#include "framework/Arrays.h"
#include "framework/Object.h"

#include <string>

namespace Daskel {

// Base of meshes and splines; both answer the geometry class id.
class Geometry : public ObjectTemplate<ClassIds::GEOMETRY> {
public:
    // Kind of geometry.
    enum GeometryType : int32_t {
        GEO_TYPE_MESH = 0,
        GEO_TYPE_SPLINE = 1,
    };

    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;
    ~Geometry() override = default;

    // Mesh or spline, fixed by the class.
    GeometryType getType() const { return mType; }

    // The geometry element's id attribute.
    std::string originalId;
    // The name attribute, else the id.
    std::string name;

protected:
    Geometry(const UniqueId& uniqueId, GeometryType type) : ObjectTemplate(uniqueId), mType(type) {}

private:
    GeometryType mType;
};

// One vertex attribute list: the values of every source of that kind, one after another.
class MeshVertexData : public FloatOrDoubleArray {
public:
    // One source appended to the list.
    class InputInfos {
    public:
        InputInfos() = default;
        InputInfos(const std::string& name, uint64_t stride, uint64_t length)
            : name(name), stride(stride), length(length) {}
        virtual ~InputInfos() = default;

        // Source id.
        std::string name;
        // Values per element.
        uint64_t stride = 0;
        // Values this source added.
        uint64_t length = 0;
    };

    MeshVertexData() = default;
    MeshVertexData(const MeshVertexData&) = delete;
    MeshVertexData& operator=(const MeshVertexData&) = delete;
    ~MeshVertexData() override;

    // Appends one float source with its description; false (nothing changed) when the list holds doubles.
    bool appendValues(const float* values, uint64_t count, const std::string& sourceId, uint64_t stride);
    // Appends one double source with its description; false (nothing changed) when the list holds floats.
    bool appendValues(const double* values, uint64_t count, const std::string& sourceId, uint64_t stride);

    // One per appended source, in append order; constructed with all fields zero.
    PointerArray<InputInfos> inputInfos{0};
};

// Index list of one colour or texture-coordinate input of a primitive.
class IndexList {
public:
    IndexList() = default;
    IndexList(const IndexList&) = delete;
    IndexList& operator=(const IndexList&) = delete;
    virtual ~IndexList() = default;

    // Source id.
    std::string name;
    // Indices into the whole vertex data list (the initial index already added).
    ArrayPrimitiveType<uint32_t> indices;
    // Values per element of the source.
    uint64_t stride = 0;
    // The input's set attribute.
    uint64_t setIndex = 0;
    // Element offset of the source inside the vertex data list.
    uint64_t initialIndex = 0;
};

// One primitive list of a mesh.
class MeshPrimitive : public ObjectTemplate<ClassIds::MESH_PRIMITIVE> {
public:
    // Kind of primitive.
    enum PrimitiveType : int32_t {
        LINES = 0,
        LINE_STRIPS = 1,
        POLYGONS = 2,
        POLYLIST = 3,
        TRIANGLES = 4,
        TRIANGLE_FANS = 5,
        TRIANGLE_STRIPS = 6,
    };
    // Index list of one colour or texture-coordinate input.
    using IndexList = Daskel::IndexList;

    MeshPrimitive(const UniqueId& uniqueId, PrimitiveType type) : ObjectTemplate(uniqueId), mType(type) {}
    MeshPrimitive(const MeshPrimitive&) = delete;
    MeshPrimitive& operator=(const MeshPrimitive&) = delete;
    ~MeshPrimitive() override = default;

    // Kind, fixed at construction.
    PrimitiveType getPrimitiveType() const { return mType; }

private:
    // Stored first of the fields.
    PrimitiveType mType;

public:
    // Number of faces, worked out when the primitive ends.
    uint64_t faceCount = 0;
    // Material symbol.
    std::string material;
    // Number the loader gave the symbol.
    uint32_t materialId = 0;
    // Indices into the mesh's positions, normals, tangents and binormals.
    ArrayPrimitiveType<uint32_t> positionIndices;
    ArrayPrimitiveType<uint32_t> normalIndices;
    ArrayPrimitiveType<uint32_t> tangentIndices{0};
    ArrayPrimitiveType<uint32_t> binormalIndices{0};
    // One index list per colour input set.
    PointerArray<IndexList> colorIndices;
    // One index list per texture-coordinate input set.
    PointerArray<IndexList> uvCoordIndices;
};

// Triangles: the face count alone describes the faces.
class Triangles : public MeshPrimitive {
public:
    explicit Triangles(const UniqueId& uniqueId) : MeshPrimitive(uniqueId, TRIANGLES) {}
};

// Lines: the face count alone describes the faces.
class Lines : public MeshPrimitive {
public:
    explicit Lines(const UniqueId& uniqueId) : MeshPrimitive(uniqueId, LINES) {}
};

// A primitive with the vertex count of each face (polygons, polylist, strips and fans).
class MeshPrimitiveWithFaceVertexCount : public MeshPrimitive {
public:
    MeshPrimitiveWithFaceVertexCount(const UniqueId& uniqueId, PrimitiveType type) : MeshPrimitive(uniqueId, type) {}

    // One count per face; a hole follows its polygon with its count negated.
    ArrayPrimitiveType<int32_t> faceVertexCounts;
};

// A polylist.
class Polylist : public MeshPrimitiveWithFaceVertexCount {
public:
    explicit Polylist(const UniqueId& uniqueId) : MeshPrimitiveWithFaceVertexCount(uniqueId, POLYLIST) {}
};

// Line strips, triangle strips and triangle fans: also the number of strips or fans.
class MeshPrimitiveWithGroupCount : public MeshPrimitiveWithFaceVertexCount {
public:
    MeshPrimitiveWithGroupCount(const UniqueId& uniqueId, PrimitiveType type)
        : MeshPrimitiveWithFaceVertexCount(uniqueId, type) {}

    // Number of strips or fans.
    uint64_t groupCount = 0;
};

// A mesh: six vertex attribute lists and the primitives that index them.
class Mesh : public Geometry {
public:
    explicit Mesh(const UniqueId& uniqueId) : Geometry(uniqueId, GEO_TYPE_MESH) {}
    ~Mesh() override = default;

    // POSITION sources.
    MeshVertexData positions;
    // NORMAL sources.
    MeshVertexData normals;
    // COLOR sources.
    MeshVertexData colors;
    // TEXCOORD and UV sources.
    MeshVertexData uvCoords;
    // TEXTANGENT sources.
    MeshVertexData tangents;
    // TEXBINORMAL sources.
    MeshVertexData binormals;
    // Owned primitives in document order.
    PointerArray<MeshPrimitive> primitives;
    // Texts inside the mesh element that the parser could not read as numbers: values are missing.
    uint64_t unreadableNumbers = 0;
};

// A spline: control vertices, tangents and one interpolation per vertex.
class Spline : public Geometry {
public:
    // Interpolation of one spline segment.
    enum Interpolation : int32_t {
        LINEAR = 0,
        BEZIER = 1,
    };

    explicit Spline(const UniqueId& uniqueId) : Geometry(uniqueId, GEO_TYPE_SPLINE) {}
    ~Spline() override = default;

    // POSITION source.
    MeshVertexData controlVertices;
    // IN_TANGENT source.
    MeshVertexData inTangents;
    // OUT_TANGENT source.
    MeshVertexData outTangents;
    // One Interpolation value per INTERPOLATION entry; constructed with all fields zero.
    ArrayPrimitiveType<int32_t> interpolations{0};
};

}  // namespace Daskel
