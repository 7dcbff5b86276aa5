#include "parser/collada14/EnumerationUnions.h"

#include "parser/collada14/Collada14Enumerations.h"

#include <iterator>

namespace {

namespace tables = collada14Enumerations;

struct UnionMember {
    const EnumHashEntry* table;
    uint32_t rows;
};

template <std::size_t N>
constexpr UnionMember member(const EnumHashEntry (&table)[N]) {
    return {table, static_cast<uint32_t>(N)};
}

// Two literals stand in two members each ("ZERO", "INVERT"): the earlier member wins.
const UnionMember kGlMembers[] = {
    member(tables::gl_blend_type),      member(tables::gl_face_type),
    member(tables::gl_blend_equation_type), member(tables::gl_func_type),
    member(tables::gl_stencil_op_type), member(tables::gl_material_type),
    member(tables::gl_fog_type),        member(tables::gl_fog_coord_src_type),
    member(tables::gl_front_face_type), member(tables::gl_light_model_color_control_type),
    member(tables::gl_logic_op_type),   member(tables::gl_polygon_mode_type),
    member(tables::gl_shade_model_type),
};

// The GL union without the blend equations and fog coordinate sources; its stencil
// operations are the eight of GL, not the six of the GLES pass states.
const UnionMember kGlesMembers[] = {
    member(tables::gl_blend_type),      member(tables::gl_face_type),
    member(tables::gl_func_type),       member(tables::gl_stencil_op_type),
    member(tables::gl_material_type),   member(tables::gl_fog_type),
    member(tables::gl_front_face_type), member(tables::gl_light_model_color_control_type),
    member(tables::gl_logic_op_type),   member(tables::gl_polygon_mode_type),
    member(tables::gl_shade_model_type),
};

template <std::size_t N>
EnumerationUnionValue parseUnion(const UnionMember (&members)[N], const char* text, std::size_t length,
                                 bool& failed) {
    EnumerationUnionValue result;
    result.memberIndex = static_cast<uint32_t>(N);
    // No literal hashes to 0, so a text without a token matches nothing.
    const uint32_t hash = text != nullptr ? firstTokenHash(text, text + length) : 0;
    failed = true;
    for (uint32_t i = 0; hash != 0 && i < N; ++i) {
        const uint32_t value = lookupEnumHash(members[i].table, members[i].rows, hash);
        if (value != members[i].rows) {
            result.memberIndex = i;
            result.value = value;
            failed = false;
            break;
        }
    }
    return result;
}

}  // namespace

EnumerationUnionValue parseGlEnumeration14(const char* text, std::size_t length, bool& failed) {
    return parseUnion(kGlMembers, text, length, failed);
}

EnumerationUnionValue parseGlesEnumeration14(const char* text, std::size_t length, bool& failed) {
    return parseUnion(kGlesMembers, text, length, failed);
}
