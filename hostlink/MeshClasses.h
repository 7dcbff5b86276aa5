// Which host objects hold a mesh, as both directions see them.
#pragma once

#include "host/sdk/ClassIds.h"

namespace Tavrin {

// Host objects that hold a polygon mesh (the editable poly and the polygon object) and
// those that hold a triangle mesh (the triangle object and the editable mesh).
bool isPolygonMeshClass(const Class_ID& id);
bool isTriangleMeshClass(const Class_ID& id);

}  // namespace Tavrin
