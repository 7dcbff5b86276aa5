// The host's parametric primitives: their class ids, creation parameters
// (the order and names the scene file uses) and the meshes they give.
#pragma once

#include "host/sdk/Objects.h"

#include <vector>

// One parameter of a block: its name, its index (legacy block) or ParamID
// (block 2), its type and its default.
struct ParamSpec {
    const char* name;
    int index;
    ParamType2 type;
    float value;
};

struct PrimitiveType {
    const char* name;
    Class_ID cid;
    // Block 2 (ParamID-based) instead of the legacy block.
    bool block2;
    std::vector<ParamSpec> params;
};

const std::vector<PrimitiveType>& primitiveTypes();
const PrimitiveType* findPrimitive(const std::string& name);
const PrimitiveType* findPrimitive(const Class_ID& cid);

// Builds the mesh of a box, sphere, cylinder or plane from its parameters
// at time 0; false for the other primitives.
bool buildPrimitiveMesh(ParametricObject& object, Mesh& mesh);
