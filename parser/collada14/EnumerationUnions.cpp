#include "parser/collada14/EnumerationUnions.h"

#include "parser/collada14/Collada14Enumerations.h"

#include <iterator>

EnumerationUnionValue parseEnumerationUnion(const EnumerationUnionMember* members, uint32_t count, const char* text,
                                            std::size_t length, bool& failed) {
    EnumerationUnionValue result;
    result.memberIndex = count;
    // No literal hashes to 0, so a text without a token matches nothing.
    const uint32_t hash = text != nullptr ? firstTokenHash(text, text + length) : 0;
    failed = true;
    for (uint32_t i = 0; hash != 0 && i < count; ++i) {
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

namespace {

namespace tables = collada14Enumerations;

// Two literals stand in two members each ("ZERO", "INVERT"): the earlier member wins.
const EnumerationUnionMember kGlMembers[] = {
    unionMember(tables::gl_blend_type),      unionMember(tables::gl_face_type),
    unionMember(tables::gl_blend_equation_type), unionMember(tables::gl_func_type),
    unionMember(tables::gl_stencil_op_type), unionMember(tables::gl_material_type),
    unionMember(tables::gl_fog_type),        unionMember(tables::gl_fog_coord_src_type),
    unionMember(tables::gl_front_face_type), unionMember(tables::gl_light_model_color_control_type),
    unionMember(tables::gl_logic_op_type),   unionMember(tables::gl_polygon_mode_type),
    unionMember(tables::gl_shade_model_type),
};

// The GL union without the blend equations and fog coordinate sources; its stencil
// operations are the eight of GL, not the six of the GLES pass states.
const EnumerationUnionMember kGlesMembers[] = {
    unionMember(tables::gl_blend_type),      unionMember(tables::gl_face_type),
    unionMember(tables::gl_func_type),       unionMember(tables::gl_stencil_op_type),
    unionMember(tables::gl_material_type),   unionMember(tables::gl_fog_type),
    unionMember(tables::gl_front_face_type), unionMember(tables::gl_light_model_color_control_type),
    unionMember(tables::gl_logic_op_type),   unionMember(tables::gl_polygon_mode_type),
    unionMember(tables::gl_shade_model_type),
};

}  // namespace

EnumerationUnionValue parseGlEnumeration14(const char* text, std::size_t length, bool& failed) {
    return parseEnumerationUnion(kGlMembers, std::size(kGlMembers), text, length, failed);
}

EnumerationUnionValue parseGlesEnumeration14(const char* text, std::size_t length, bool& failed) {
    return parseEnumerationUnion(kGlesMembers, std::size(kGlesMembers), text, length, failed);
}
