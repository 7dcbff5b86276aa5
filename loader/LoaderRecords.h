// Version-independent records that the adapters fill from the parser's attribute
// data and the part loaders take; texts are null when the attribute is absent and
// valid only during the call.
#pragma once

#include "base/URI.h"

#include <cstdint>

namespace Morrask {

struct SidAttributes {
    const char* sid = nullptr;
};

struct TechniqueAttributes {
    const char* profile = nullptr;
};

struct UnitAttributes {
    // A record left as it is made stands for metres, a scale of 1.
    float meter = 1.0f;
    const char* name = nullptr;
};

// instance_geometry, instance_camera, instance_light, instance_controller, instance_visual_scene.
// The empty URI of records whose element has none.
inline const Orvane::URI& noUri() {
    // One object for the whole program, made on first use. The default url of InstanceAttributes
    // refers to it, so that reference stays valid however short-lived the record is.
    static const Orvane::URI empty;
    return empty;
}

// The reference member binds when the record is made and cannot be changed later, so the url has
// to be given at initialization and records of this type cannot be assigned to each other.
struct InstanceAttributes {
    static constexpr uint32_t URL_PRESENT = 0x1;
    uint32_t presentAttributes = 0;
    // The parser's own URI, not a copy: every instance has one.
    const Orvane::URI& url = noUri();
    const char* sid = nullptr;
    const char* name = nullptr;
};

// The bits are not those of InstanceAttributes: URL_PRESENT is 0x2 here and 0x1 there, so a mask
// must come from the record's own type. Both URIs are held by value.
struct InstanceNodeAttributes {
    static constexpr uint32_t PROXY_PRESENT = 0x1;
    static constexpr uint32_t URL_PRESENT = 0x2;
    uint32_t presentAttributes = 0;
    Orvane::URI proxy;
    Orvane::URI url;
    const char* sid = nullptr;
    const char* name = nullptr;
};

struct InstanceMaterialAttributes {
    static constexpr uint32_t TARGET_PRESENT = 0x1;
    uint32_t presentAttributes = 0;
    const char* symbol = nullptr;
    Orvane::URI target;
    const char* sid = nullptr;
    const char* name = nullptr;
};

struct BindVertexInputAttributes {
    static constexpr uint32_t INPUT_SET_PRESENT = 0x1;
    uint32_t presentAttributes = 0;
    const char* semantic = nullptr;
    const char* input_semantic = nullptr;
    // The largest uint64_t stands for no set, which keeps an absent input_set apart from set 0.
    uint64_t input_set = ~uint64_t{0};
};

struct NodeAttributes {
    static constexpr uint32_t LAYER_PRESENT = 0x1;
    // Node types in the schema's order.
    static constexpr uint32_t TYPE_JOINT = 0;
    static constexpr uint32_t TYPE_NODE = 1;
    uint32_t presentAttributes = 0;
    const char* id = nullptr;
    const char* name = nullptr;
    const char* sid = nullptr;
    // The default is the plain node, which is 1; a record filled with zeros would be a joint.
    uint32_t type = TYPE_NODE;
    // The pointer says nothing of the type of its items, so the reader must cast it to what the
    // filling side stored; layerCount gives their number.
    const void* layerItems = nullptr;
    uint64_t layerCount = 0;
};

struct SourceAttributes {
    const char* id = nullptr;
    const char* name = nullptr;
};

struct VerticesAttributes {
    const char* id = nullptr;
    const char* name = nullptr;
};

struct InputAttributes {
    const char* semantic = nullptr;
    const char* source = nullptr;
};

struct OffsetInputAttributes {
    static constexpr uint32_t OFFSET_PRESENT = 0x1;
    static constexpr uint32_t SET_PRESENT = 0x2;
    // MeshGeometryLoader takes offset and set without looking at these bits, so there an absent
    // offset or set counts as 0.
    uint32_t presentAttributes = 0;
    // The place of this input's index within one vertex of the index data: inputs at offsets 0, 1
    // and 2 make a vertex three values wide, and inputs may share an offset.
    uint64_t offset = 0;
    const char* semantic = nullptr;
    const char* source = nullptr;
    uint64_t set = 0;
};

struct NameArrayAttributes {
    static constexpr uint32_t COUNT_PRESENT = 0x1;
    uint32_t presentAttributes = 0;
    const char* id = nullptr;
    const char* name = nullptr;
    uint64_t count = 0;
};

struct FloatArrayAttributes {
    static constexpr uint32_t COUNT_PRESENT = 0x1;
    uint32_t presentAttributes = 0;
    const char* id = nullptr;
    const char* name = nullptr;
    uint64_t count = 0;
    // The defaults are the decimal digits and the largest decimal exponent of a single-precision
    // float.
    int16_t digits = 6;
    int16_t magnitude = 38;
};

struct AccessorAttributes {
    static constexpr uint32_t COUNT_PRESENT = 0x1;
    static constexpr uint32_t SOURCE_PRESENT = 0x2;
    uint32_t presentAttributes = 0;
    uint64_t count = 0;
    // Element i starts at value offset + i * stride: with offset 2 and stride 3, element 4 starts
    // at value 14.
    uint64_t offset = 0;
    Orvane::URI source;
    uint64_t stride = 1;
};

struct ParamAttributes {
    const char* name = nullptr;
    const char* sid = nullptr;
    const char* semantic = nullptr;
    const char* type = nullptr;
};

// lines, linestrips, polygons, polylist, triangles, trifans, tristrips.
struct PrimitiveAttributes {
    static constexpr uint32_t COUNT_PRESENT = 0x1;
    uint32_t presentAttributes = 0;
    const char* name = nullptr;
    // MeshGeometryLoader uses the count only to reserve memory; the number of faces comes from the
    // index data.
    uint64_t count = 0;
    const char* material = nullptr;
};

struct BindJointAxisAttributes {
    const char* target = nullptr;
};

struct SplineAttributes {
    bool closed = false;
};

// material, effect, camera, light, animation, controller.
struct IdNameAttributes {
    // The aliases below are all this one type, so functions cannot be overloaded on them and a
    // field added here appears in each.
    const char* id = nullptr;
    const char* name = nullptr;
};
using MaterialAttributes = IdNameAttributes;
using EffectAttributes = IdNameAttributes;
using CameraAttributes = IdNameAttributes;
using LightAttributes = IdNameAttributes;
using AnimationAttributes = IdNameAttributes;
using ControllerAttributes = IdNameAttributes;

struct ImageAttributes {
    static constexpr uint32_t HEIGHT_PRESENT = 0x1;
    static constexpr uint32_t WIDTH_PRESENT = 0x2;
    uint32_t presentAttributes = 0;
    const char* id = nullptr;
    const char* sid = nullptr;
    const char* name = nullptr;
    const char* format = nullptr;
    uint64_t height = 0;
    uint64_t width = 0;
    // Has no presence bit, unlike height and width, so a written depth of 1 looks the same as an
    // absent one.
    uint64_t depth = 1;
};

struct ProfileCommonAttributes {
    const char* id = nullptr;
};

struct EffectTechniqueAttributes {
    const char* id = nullptr;
    const char* sid = nullptr;
};

struct SurfaceAttributes {
    uint32_t type = 0;
};

struct SurfaceInitFromAttributes {
    uint32_t mip = 0;
    uint32_t slice = 0;
    uint32_t face = 0;
};

// Opaque modes in the version-independent numbering.
struct TransparentAttributes {
    // This numbering is not that of LibraryEffectsLoader::OpaqueMode. A_ZERO is 1 here, while 1
    // there is OPAQUE_A_ONE, so the values must be mapped case by case and not cast.
    static constexpr uint32_t A_ONE = 0;
    static constexpr uint32_t A_ZERO = 1;
    static constexpr uint32_t RGB_ONE = 2;
    static constexpr uint32_t RGB_ZERO = 3;
    uint32_t opaque = A_ONE;
};

struct EffectTextureAttributes {
    const char* texture = nullptr;
    const char* texcoord = nullptr;
};

struct SamplerAttributes {
    const char* id = nullptr;
    uint32_t preBehavior = 7;
    uint32_t postBehavior = 7;
};

struct ChannelAttributes {
    const char* source = nullptr;
    const char* target = nullptr;
};

// skin and morph.
struct SkinAttributes {
    static constexpr uint32_t SOURCE_PRESENT = 0x1;
    uint32_t presentAttributes = 0;
    Orvane::URI source;
};

struct MorphAttributes {
    static constexpr uint32_t SOURCE_PRESENT = 0x1;
    uint32_t presentAttributes = 0;
    uint32_t method = 0;
    Orvane::URI source;
};

struct VertexWeightsAttributes {
    static constexpr uint32_t COUNT_PRESENT = 0x1;
    uint32_t presentAttributes = 0;
    uint64_t count = 0;
};

}  // namespace Morrask
