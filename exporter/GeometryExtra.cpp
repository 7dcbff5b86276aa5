/*
 * Finds the parameter table of a primitive's class and copies the listed values from the object's
 * parameter block into the extra of its geometry. The static tables tie a class id to an element
 * name, the kind of block to read and the rows to take from it. findPrimitiveTable does the
 * lookup, and writePrimitiveParameters hands the rows to the base class, which writes into
 * whatever technique is set at that moment. The object therefore sets itself as the technique
 * before the rows are written and takes itself out again afterwards.
 */
#include "exporter/GeometryExtra.h"

#include "host/sdk/Animatable.h"

namespace Tavrin {
namespace {

// Rows: the value type (0 float, 1 int, 4 bool; the block's own type
// decides), the parameter's index or ParamID, and its element name.
const ExtraParameter BOX_ROWS[] = {{0, 0, "length"},        {0, 1, "width"},          {0, 2, "height"},
                                   {1, 3, "widthsegments"}, {1, 4, "lengthsegments"}, {1, 5, "heightsegments"},
                                   {1, 6, "generateuvs"}};
const ExtraParameter SPHERE_ROWS[] = {{0, 0, "radius"},   {1, 1, "segments"},  {4, 2, "smooth"},
                                      {0, 3, "hemisphere"}, {0, 4, "squash"},  {1, 5, "recenter"},
                                      {1, 6, "generateuvs"}, {1, 7, "sliceon"}, {0, 8, "slicefrom"},
                                      {0, 9, "sliceto"}};
const ExtraParameter CYLINDER_ROWS[] = {{0, 0, "radius"},      {0, 1, "height"}, {1, 2, "heightsegments"},
                                        {1, 3, "capsegments"}, {1, 4, "sides"},  {4, 5, "smooth"},
                                        {1, 6, "sliceon"},     {0, 7, "slicefrom"}, {0, 8, "sliceto"},
                                        {1, 9, "generateuvs"}};
const ExtraParameter TORUS_ROWS[] = {{0, 0, "radius1"},  {0, 1, "radius2"}, {0, 2, "rotation"}, {0, 3, "twist"},
                                     {1, 4, "segments"}, {1, 5, "sides"},   {1, 6, "smooth"},   {1, 7, "sliceon"},
                                     {0, 8, "sliceto"},  {0, 9, "slicefrom"}, {1, 10, "generateuvs"}};
// Index 3 of the teapot's block is not written.
const ExtraParameter TEAPOT_ROWS[] = {{0, 0, "radius"}, {1, 1, "segments"}, {4, 2, "smooth"}, {4, 4, "body"},
                                      {4, 5, "handle"}, {4, 6, "spout"},    {4, 7, "lid"},    {4, 8, "generateuvs"}};
const ExtraParameter CONE_ROWS[] = {{0, 0, "radius1"},     {0, 1, "radius2"}, {0, 2, "height"},
                                    {1, 3, "heightsegments"}, {1, 4, "capsegments"}, {1, 5, "sides"},
                                    {4, 6, "smooth"},      {1, 7, "sliceon"}, {0, 8, "slicefrom"},
                                    {0, 9, "sliceto"},     {1, 10, "generateuvs"}};
const ExtraParameter TUBE_ROWS[] = {{0, 0, "radius1"},     {0, 1, "radius2"}, {0, 2, "height"},
                                    {1, 3, "sides"},       {1, 4, "capsegments"}, {1, 5, "heightsegments"},
                                    {4, 6, "smooth"},      {1, 7, "sliceon"}, {0, 8, "slicefrom"},
                                    {0, 9, "sliceto"},     {1, 10, "generateuvs"}};
// The numbers here are ParamIDs, not indices, because the geosphere's entry in PRIMITIVES sets the
// block2 flag.
const ExtraParameter GEOSPHERE_ROWS[] = {{0, 0, "radius"},     {1, 1, "segments"}, {1, 2, "geodesicbasetype"},
                                         {4, 3, "hemisphere"}, {4, 4, "smooth"},   {4, 5, "basetopivot"},
                                         {4, 6, "generateuvs"}};
const ExtraParameter PYRAMID_ROWS[] = {{0, 0, "width"},         {0, 1, "depth"},         {0, 2, "height"},
                                       {1, 3, "widthsegments"}, {1, 4, "depthsegments"}, {1, 5, "heightsegments"},
                                       {1, 6, "generateuvs"}};
// The names are the host's own, misspellings included; only the render
// scale is renamed, since "scale" is a document element of its own whose
// value is three numbers, and a document holding it here fails validation.
const ExtraParameter PLANE_ROWS[] = {{0, 0, "lenght"},         {0, 1, "width"},   {1, 2, "widthsegments"},
                                     {1, 3, "lenghtsegments"}, {0, 4, "density"}, {0, 5, "renderscale"},
                                     {1, 6, "generateuvs"}};

// Takes the row count from the array's type, so a table can gain or lose rows without a second
// number to keep in step. BOX_ROWS gives 7. A plain pointer does not compile here, which keeps a
// wrong count from slipping in.
template <std::size_t N>
constexpr int rowCount(const ExtraParameter (&)[N])
{
    return int(N);
}

// block2 ends up in paramIdBlock and must match how the class keeps its parameters, since it
// decides whether the row numbers are read as ParamIDs or as indices.
#define PRIMITIVE(element, a, b, block2, rows) {element, Class_ID(a, b), block2, rows, rowCount(rows)}
// A class that is recognised but has no rows: the lookup succeeds, and the row count of 0 then
// keeps writePrimitiveParameters from touching the object's block.
#define EMPTY_PRIMITIVE(element, a, b, block2) {element, Class_ID(a, b), block2, nullptr, 0}

// The first halves of the class ids must stay unique in this table, because the lookup stops at
// the first entry whose first half matches. The order of the entries has no other effect.
const PrimitiveTable PRIMITIVES[] = {
    PRIMITIVE("max_box", 0x10, 0, false, BOX_ROWS),
    PRIMITIVE("max_sphere", 0x11, 0, false, SPHERE_ROWS),
    PRIMITIVE("max_cylinder", 0x12, 0, false, CYLINDER_ROWS),
    PRIMITIVE("max_torus", 0x20, 0, false, TORUS_ROWS),
    PRIMITIVE("max_teapot", 0xacad13d3, 0xacad26d9, false, TEAPOT_ROWS),
    PRIMITIVE("max_cone", 0xa86c23dd, 0, false, CONE_ROWS),
    PRIMITIVE("max_tube", 0x7b21, 0, false, TUBE_ROWS),
    PRIMITIVE("max_geosphere", 0, 0x7f9e, true, GEOSPHERE_ROWS),
    PRIMITIVE("max_pyramid", 0x76bf318a, 0x4bf37b10, false, PYRAMID_ROWS),
    PRIMITIVE("max_plane", 0x081f1dfc, 0x77566f65, true, PLANE_ROWS),
    EMPTY_PRIMITIVE("max_hedra", 0xf21c5e23, 0, false),
    EMPTY_PRIMITIVE("max_chamferbox", 0x1ad73f40, 0x48ea0f97, false),
    EMPTY_PRIMITIVE("max_oiltank", 0x210e642a, 0x22f11ef8, false),
    EMPTY_PRIMITIVE("max_spindle", 0x130b141b, 0x04b35afe, false),
    EMPTY_PRIMITIVE("max_gengon", 0x49bf599f, 0x35f945ab, false),
    EMPTY_PRIMITIVE("max_ringwave", 0x28e41f64, 0x124b5312, true),
    EMPTY_PRIMITIVE("max_prism", 0x63705fac, 0x5c1f553f, false),
    EMPTY_PRIMITIVE("max_torusknot", 0x720, 0, false),
    EMPTY_PRIMITIVE("max_chamfercyl", 0x7b9a546e, 0x21a446a1, false),
    EMPTY_PRIMITIVE("max_capsule", 0x6d3d77ac, 0x79c939a9, false),
    EMPTY_PRIMITIVE("max_l_ext", 0x09e73a08, 0x08693067, false),
    EMPTY_PRIMITIVE("max_c_ext", 0x33b1284d, 0x7af0200d, false),
    EMPTY_PRIMITIVE("max_hose", 0x69f96a5d, 0x235c430a, false),
    EMPTY_PRIMITIVE("max_ltypestair", 0x71ef1f8c, 0x6c773e1f, false),
    EMPTY_PRIMITIVE("max_straigthstair", 0x2c693321, 0x63be1109, false),
    EMPTY_PRIMITIVE("max_spiralstair", 0x589d2c12, 0x3d713ec9, false),
    EMPTY_PRIMITIVE("max_utypestair", 0x5d56671c, 0x20264ceb, false),
};

#undef PRIMITIVE
#undef EMPTY_PRIMITIVE

}  // namespace

// The first half of the id picks the entry and the second half must then agree, or the class
// counts as unknown: Class_ID(0x10, 0) finds the box, Class_ID(0x10, 5) gives null. The
// geosphere's first half is 0, so there the second half alone tells it from other classes that
// start with 0. The result points into the static table and is not to be freed.
const PrimitiveTable* findPrimitiveTable(Class_ID classId)
{
    for (const PrimitiveTable& table : PRIMITIVES)
        if (table.classId.PartA() == classId.PartA())
            return table.classId.PartB() == classId.PartB() ? &table : nullptr;
    return nullptr;
}

// The element id is copied, but the writer is held by reference and the object by plain pointer,
// so both must outlive this exporter. The object is not owned and may be null.
GeometryExtra::GeometryExtra(Wendric::StreamWriter& streamWriter, ExportSession& session, Object* object,
                             const std::string& elementId)
    : Extra(session), mSW(streamWriter), mObject(object), mElementId(elementId)
{
}

GeometryExtra::~GeometryExtra() = default;

// The class id is read from the object as passed in, so the caller decides whether a primitive is
// still recognisable: an object already converted to a mesh has a mesh's class id and finds no
// table.
void GeometryExtra::writePrimitiveParameters()
{
    // This object is both the exporter that reads the parameters and the technique that collects
    // them, so the rows land in its own extra. It has to be set before either write call below.
    setExtraTechnique(this);
    // Without an object there is no table, and the parameter steps are passed over.
    const PrimitiveTable* table = mObject ? findPrimitiveTable(mObject->ClassID()) : nullptr;
    if (table && table->rowCount > 0) {
        // Animated parameters are registered for the geometry, addressed by their names.
        if (table->paramIdBlock) {
            // The ParamID-based block is taken straight from the object, while the legacy block
            // below sits behind a parameter array that may be absent, in which case no parameters
            // are written.
            writeParamList(table->element, table->rows, table->rowCount, mObject->GetParamBlock(0), mElementId);
        } else if (IParamArray* parameters = mObject->GetParamBlock()) {
            writeParamTable(table->element, table->rows, table->rowCount, parameters->GetParamBlock(), mElementId);
        }
    }
    // Comes after the rows, since it writes out what they have collected. It is reached without a
    // table too.
    addExtraTechniques(mSW);
    setExtraTechnique(nullptr);
}

}  // namespace Tavrin
