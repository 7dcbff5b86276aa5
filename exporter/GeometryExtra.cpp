#include "exporter/GeometryExtra.h"

#include <iterator>

#include "exporter/ExportSession.h"

namespace Tavrin {
namespace {

const PrimitiveParameter BOX_ROWS[] = {{0, "length"},         {1, "width"},          {2, "height"},
                                       {3, "widthsegments"},  {4, "lengthsegments"}, {5, "heightsegments"},
                                       {6, "generateuvs"}};
const PrimitiveParameter SPHERE_ROWS[] = {{0, "radius"}, {1, "segments"},    {2, "smooth"},  {3, "hemisphere"},
                                          {4, "squash"}, {5, "recenter"},    {6, "generateuvs"},
                                          {7, "sliceon"}, {8, "slicefrom"}, {9, "sliceto"}};
const PrimitiveParameter CYLINDER_ROWS[] = {{0, "radius"},  {1, "height"},    {2, "heightsegments"},
                                            {3, "capsegments"}, {4, "sides"}, {5, "smooth"},
                                            {6, "sliceon"}, {7, "slicefrom"}, {8, "sliceto"},
                                            {9, "generateuvs"}};
const PrimitiveParameter TORUS_ROWS[] = {{0, "radius1"},  {1, "radius2"}, {2, "rotation"}, {3, "twist"},
                                         {4, "segments"}, {5, "sides"},   {6, "smooth"},   {7, "sliceon"},
                                         {8, "sliceto"},  {9, "slicefrom"}, {10, "generateuvs"}};
// Index 3 of the teapot's block is not written.
const PrimitiveParameter TEAPOT_ROWS[] = {{0, "radius"}, {1, "segments"}, {2, "smooth"}, {4, "body"},
                                          {5, "handle"}, {6, "spout"},    {7, "lid"},    {8, "generateuvs"}};
const PrimitiveParameter CONE_ROWS[] = {{0, "radius1"},     {1, "radius2"}, {2, "height"},   {3, "heightsegments"},
                                        {4, "capsegments"}, {5, "sides"},   {6, "smooth"},   {7, "sliceon"},
                                        {8, "slicefrom"},   {9, "sliceto"}, {10, "generateuvs"}};
const PrimitiveParameter TUBE_ROWS[] = {{0, "radius1"},        {1, "radius2"}, {2, "height"},    {3, "sides"},
                                        {4, "capsegments"},    {5, "heightsegments"}, {6, "smooth"},
                                        {7, "sliceon"},        {8, "slicefrom"}, {9, "sliceto"},
                                        {10, "generateuvs"}};
const PrimitiveParameter GEOSPHERE_ROWS[] = {{0, "radius"}, {1, "segments"},    {2, "geodesicbasetype"},
                                             {3, "hemisphere"}, {4, "smooth"}, {5, "basetopivot"},
                                             {6, "generateuvs"}};
const PrimitiveParameter PYRAMID_ROWS[] = {{0, "width"},         {1, "depth"},         {2, "height"},
                                           {3, "widthsegments"}, {4, "depthsegments"}, {5, "heightsegments"},
                                           {6, "generateuvs"}};
// The names are the host's own, misspellings included; only the render
// scale is renamed, since "scale" is a document element of its own whose
// value is three numbers, and a document holding it here fails validation.
const PrimitiveParameter PLANE_ROWS[] = {{0, "lenght"},  {1, "width"},       {2, "widthsegments"},
                                         {3, "lenghtsegments"}, {4, "density"}, {5, "renderscale"},
                                         {6, "generateuvs"}};

template <std::size_t N>
constexpr int rowCount(const PrimitiveParameter (&)[N])
{
    return int(N);
}

#define PRIMITIVE(element, a, b, block2, rows) {element, Class_ID(a, b), block2, rows, rowCount(rows)}
#define EMPTY_PRIMITIVE(element, a, b, block2) {element, Class_ID(a, b), block2, nullptr, 0}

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

bool isAnimated(Control* controller)
{
    return controller && controller->IsAnimated();
}

}  // namespace

const std::string GeometryExtra::PROFILE = "Vellanor3dsMax";

const PrimitiveTable* findPrimitiveTable(Class_ID classId)
{
    for (const PrimitiveTable& table : PRIMITIVES)
        if (table.classId.PartA() == classId.PartA())
            return table.classId.PartB() == classId.PartB() ? &table : nullptr;
    return nullptr;
}

GeometryExtra::GeometryExtra(Wendric::StreamWriter& streamWriter, ExportSession& session, Object* object,
                             const std::string& elementId)
    : mSW(streamWriter), mSession(session), mObject(object), mElementId(elementId)
{
}

GeometryExtra::~GeometryExtra() = default;

void GeometryExtra::writePrimitiveParameters()
{
    const PrimitiveTable* table = mObject ? findPrimitiveTable(mObject->ClassID()) : nullptr;
    if (table && table->rowCount > 0) {
        if (table->paramIdBlock) {
            if (IParamBlock2* block = mObject->GetParamBlock(0))
                writeParamIdRows(*table, *block);
        } else if (IParamArray* parameters = mObject->GetParamBlock()) {
            if (IParamBlock* block = parameters->GetParamBlock())
                writeLegacyRows(*table, *block);
        }
    }
    addExtraTechniques(mSW);
}

template <typename Value>
void GeometryExtra::addValue(const PrimitiveTable& table, const PrimitiveParameter& row, Value value, bool animated)
{
    addExtraTechniqueChildParameter(PROFILE, table.element, row.name, value,
                                    animated ? std::string(row.name) : Wendric::EMPTY_TEXT);
}

void GeometryExtra::writeLegacyRows(const PrimitiveTable& table, IParamBlock& block)
{
    TimeValue t = mSession.getOptions().animationStart();
    for (int r = 0; r < table.rowCount; ++r) {
        const PrimitiveParameter& row = table.rows[r];
        if (row.number >= block.NumParams())
            continue;
        switch (block.GetParameterType(row.number)) {
        case TYPE_FLOAT:
            addValue(table, row, block.GetFloat(row.number, t), isAnimated(block.GetController(row.number)));
            break;
        case TYPE_INT:
            addValue(table, row, int32_t(block.GetInt(row.number, t)), isAnimated(block.GetController(row.number)));
            break;
        case TYPE_BOOL:
            addValue(table, row, block.GetInt(row.number, t) != 0, false);
            break;
        default:
            break;
        }
    }
}

void GeometryExtra::writeParamIdRows(const PrimitiveTable& table, IParamBlock2& block)
{
    TimeValue t = mSession.getOptions().animationStart();
    for (int r = 0; r < table.rowCount; ++r) {
        const PrimitiveParameter& row = table.rows[r];
        ParamID id = ParamID(row.number);
        if (block.IDtoIndex(id) < 0)
            continue;
        int animNum = block.GetAnimNum(id, 0);
        bool animated = animNum >= 0 && isAnimated(block.GetControllerByAnimNum(animNum));
        switch (block.GetParameterType(id)) {
        case TYPE_FLOAT:
            addValue(table, row, block.GetFloat(id, t, 0), animated);
            break;
        case TYPE_INT:
            addValue(table, row, int32_t(block.GetInt(id, t, 0)), animated);
            break;
        case TYPE_BOOL:
            addValue(table, row, block.GetInt(id, t, 0) != 0, false);
            break;
        default:
            break;
        }
    }
}

}  // namespace Tavrin
