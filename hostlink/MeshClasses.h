// Which host objects hold a mesh, and which materials are standard ones, as
// both directions see them.
#pragma once

#include "host/sdk/ClassIds.h"

namespace Tavrin {

// Host objects that hold a polygon mesh (the editable poly and the polygon object) and
// those that hold a triangle mesh (the triangle object and the editable mesh).
bool isPolygonMeshClass(const Class_ID& id);
bool isTriangleMeshClass(const Class_ID& id);
// Shapes the export writes as meshes, not as splines.
bool isMeshShapeClass(const Class_ID& id);
// The host's standard materials (both generations): their maps have amounts and
// are bound to texture coordinates by channel.
bool isStandardMaterialClass(const Class_ID& id);

}  // namespace Tavrin
