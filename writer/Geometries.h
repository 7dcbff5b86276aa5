// The frame of library_geometries: geometry, mesh or spline, primitives and control vertices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writer/LibraryBase.h"

namespace Wendric {

// The geometry library; ids of its sources are formed with the suffixes below.
class LibraryGeometries : public Library {
public:
    static const std::string& PREFIX_GEOMETRY;
    static const std::string& SUFFIX_POSITIONS;
    static const std::string& SUFFIX_IN_TANGENTS;
    static const std::string& SUFFIX_OUT_TANGENTS;
    static const std::string& SUFFIX_INTERPOLATIONS;
    static const std::string& SUFFIX_NORMALS;
    static const std::string& SUFFIX_MAP;
    static const std::string& SUFFIX_COLORS;
    static const std::string& SUFFIX_TEXTANGENTS;
    static const std::string& SUFFIX_TEXBINORMALS;
    static const std::string& SUFFIX_ARRAY;
    static const std::string& SUFFIX_VERTICES;
    static const std::string& SUFFIX_TANGENTS;
    static const std::string& SUFFIX_BINORMALS;

    // The library over one stream writer; nothing is written until the first geometry.
    explicit LibraryGeometries(StreamWriter& streamWriter);
    ~LibraryGeometries() override;

    // Opens a geometry element (opening the library first when needed).
    void openGeometry(const std::string& id, const std::string& name = EMPTY_TEXT);
    void openMesh();
    // Opens a spline with closed="1" or closed="0".
    void openSpline(bool closed);
    void closeMesh();
    void closeSpline();
    void closeGeometry();

protected:
    OpenElementHandle mCurrentGeometryHandle;
    OpenElementHandle mCurrentShapeHandle;
};

// A primitive element (triangles, polylist) or the vertex weights of a skin.
class PrimitivesBase : public ElementWriter {
public:
    PrimitivesBase(StreamWriter& streamWriter, const std::string& elementName);
    ~PrimitivesBase() override;

    // What openPrimitive writes; nothing is written before it.
    InputList& getInputList() { return mInputs; }
    void setMaterial(const std::string& material) { mMaterial = material; }
    // Number of triangles, polygons or weighted vertices.
    void setCount(uint32_t count) { mCount = count; }
    // One value per polygon of a polylist.
    std::vector<uint32_t>& getVCountList() { return mVCountList; }

    // Writes the start of the element, its inputs and vcount; with `openP`, opens "p" for the indices.
    void openPrimitive(bool openP = true);
    // Closes "p" and the primitive.
    void closePrimitive() { mSW->closeElements(mPrimitiveHandle); }

protected:
    OpenElementHandle mPrimitiveHandle;
    InputList mInputs;
    std::string mElementName;
    std::string mMaterial;
    uint32_t mCount = 0;
    std::vector<uint32_t> mVCountList;
};

// A primitive whose element name is bound by the template argument.
template <PeltoId ElementName>
class Primitive : public PrimitivesBase {
public:
    // An empty primitive over the writer.
    explicit Primitive(StreamWriter& streamWriter) : PrimitivesBase(streamWriter, Pelto::get(ElementName)) {}
};

using Triangles = Primitive<PeltoId::ELEMENT_TRIANGLES>;
using Polylist = Primitive<PeltoId::ELEMENT_POLYLIST>;

// The control vertices of a spline.
class ControlVertices {
public:
    // Control vertices without inputs.
    explicit ControlVertices(StreamWriter& streamWriter) : mSW(&streamWriter), mInputs(streamWriter) {}

    // The inputs written by add.
    InputList& getInputList() { return mInputs; }
    // Writes control_vertices with its inputs.
    void add() const;

private:
    StreamWriter* mSW;
    InputList mInputs;
};

}  // namespace Wendric
