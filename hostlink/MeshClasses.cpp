#include "hostlink/MeshClasses.h"

namespace Tavrin {

bool isPolygonMeshClass(const Class_ID& id)
{
    return id == EPOLYOBJ_CLASS_ID || id.PartA() == POLYOBJ_CLASS_ID.PartA();
}

bool isTriangleMeshClass(const Class_ID& id)
{
    // The editable mesh shares no id with the triangle object but its first part.
    constexpr ULONG EDITABLE_MESH_PART_A = 0xe44f10b3;
    return id.PartA() == EDITABLE_MESH_PART_A || id.PartA() == TRIOBJ_CLASS_ID.PartA();
}

bool isMeshShapeClass(const Class_ID& id)
{
    constexpr ULONG SHAPE_PART_A = 0x76a11646;
    const ULONG b = id.PartB();
    return id.PartA() == SHAPE_PART_A && (b == 0x12a822fb || b == 0x12a83145 || b == 0x12a92143);
}

bool isStandardMaterialClass(const Class_ID& id)
{
    return id.PartA() == DMTL_CLASS_ID.PartA() || id.PartA() == DMTL2_CLASS_ID.PartA();
}

}  // namespace Tavrin
