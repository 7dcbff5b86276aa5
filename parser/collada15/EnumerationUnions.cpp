/*
 * Converts a text to a GL or GLES state enumeration value by passing one of two ordered member
 * tables to parseEnumerationUnion. The position of an entry in its table is the member index
 * callers get back, so inserting or moving an entry changes results as well as precedence. The
 * tables are constant and the functions share no other state.
 */
#include "parser/collada15/EnumerationUnions.h"

#include "parser/collada15/Collada15Enumerations.h"

#include <iterator>

namespace {

namespace tables = collada15Enumerations;

// "ZERO" and "INVERT" stand in two members each: the earlier member wins.
const EnumerationUnionMember kGlMembers[] = {
    unionMember(tables::gl_blend_enum),      unionMember(tables::gl_face_enum),
    unionMember(tables::gl_blend_equation_enum), unionMember(tables::gl_func_enum),
    unionMember(tables::gl_stencil_op_enum), unionMember(tables::gl_material_enum),
    unionMember(tables::gl_fog_enum),        unionMember(tables::gl_fog_coord_src_enum),
    unionMember(tables::gl_front_face_enum), unionMember(tables::gl_light_model_color_control_enum),
    unionMember(tables::gl_logic_op_enum),   unionMember(tables::gl_polygon_mode_enum),
    unionMember(tables::gl_shade_model_enum),
};

// Without the blend equations and fog coordinate sources; the eight GL stencil operations,
// not the six of the GLES pass states.
const EnumerationUnionMember kGlesMembers[] = {
    unionMember(tables::gl_blend_enum),      unionMember(tables::gl_face_enum),
    unionMember(tables::gl_func_enum),       unionMember(tables::gl_stencil_op_enum),
    unionMember(tables::gl_material_enum),   unionMember(tables::gl_fog_enum),
    unionMember(tables::gl_front_face_enum), unionMember(tables::gl_light_model_color_control_enum),
    unionMember(tables::gl_logic_op_enum),   unionMember(tables::gl_polygon_mode_enum),
    unionMember(tables::gl_shade_model_enum),
};

}  // namespace

// LESS gives member 3 here, the position of gl_func_enum in the GL table.
EnumerationUnionValue parseGlEnumeration15(const char* text, std::size_t length, bool& failed) {
    return parseEnumerationUnion(kGlMembers, std::size(kGlMembers), text, length, failed);
}

// LESS gives member 2 here, since no blend equation entry stands before gl_func_enum. An index
// therefore has meaning only together with the union it came from.
EnumerationUnionValue parseGlesEnumeration15(const char* text, std::size_t length, bool& failed) {
    return parseEnumerationUnion(kGlesMembers, std::size(kGlesMembers), text, length, failed);
}
