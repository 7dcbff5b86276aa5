/*
 * Writes the geometry part of a document as nested elements: library, geometry, then a mesh or a
 * spline with its content inside. The open and close calls share two handles, one for the geometry
 * and one for the shape, so shapes follow one another and are not nested. The inputs, count and
 * vcount list of a primitive have to be set before openPrimitive, which writes them at once.
 */
#include "writer/Geometries.h"

namespace Wendric {

LibraryGeometries::LibraryGeometries(StreamWriter& streamWriter)
    : Library(streamWriter, Pelto::PEL_ELEMENT_LIBRARY_GEOMETRIES) {}

LibraryGeometries::~LibraryGeometries() = default;

void LibraryGeometries::openGeometry(const std::string& id, const std::string& name) {
    openLibrary();
    mCurrentGeometryHandle = mSW->openElement(Pelto::PEL_ELEMENT_GEOMETRY);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, id);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, name);
}

void LibraryGeometries::openMesh() { mCurrentShapeHandle = mSW->openElement(Pelto::PEL_ELEMENT_MESH); }

void LibraryGeometries::openSpline(bool closed) {
    mCurrentShapeHandle = mSW->openElement(Pelto::PEL_ELEMENT_SPLINE);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_CLOSED, static_cast<int32_t>(closed ? 1 : 0));
}

// Closing by handle also ends a primitive that is still open inside the mesh.
void LibraryGeometries::closeMesh() { mSW->closeElements(mCurrentShapeHandle); }

void LibraryGeometries::closeSpline() { mSW->closeElements(mCurrentShapeHandle); }

void LibraryGeometries::closeGeometry() { mSW->closeElements(mCurrentGeometryHandle); }

PrimitivesBase::PrimitivesBase(StreamWriter& streamWriter, const std::string& elementName)
    : ElementWriter(streamWriter), mInputs(streamWriter), mElementName(elementName) {}

PrimitivesBase::~PrimitivesBase() = default;

void PrimitivesBase::openPrimitive(bool openP) {
    // The element may outlive this object when an export is cut short; the writer keeps the name.
    mPrimitiveHandle = mSW->openElement(mSW->keepName(mElementName));
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_MATERIAL, mMaterial);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_COUNT, mCount);
    mInputs.add();
    // The count is not derived from this list: a quad and a triangle need setCount(2) and the
    // values 4 and 3. An empty list writes no vcount element.
    if (!mVCountList.empty()) {
        mSW->openElement(Pelto::PEL_ELEMENT_VCOUNT);
        mSW->appendValues(std::span<const uint32_t>(mVCountList));
        mSW->closeElement();
    }
    if (openP) mSW->openElement(Pelto::PEL_ELEMENT_P);
}

void ControlVertices::add() const {
    mSW->openElement(Pelto::PEL_ELEMENT_CONTROL_VERTICES);
    mInputs.add();
    mSW->closeElement();
}

}  // namespace Wendric
