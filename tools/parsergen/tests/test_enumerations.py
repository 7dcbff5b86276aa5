"""The enumeration tables of both versions: counts, and the 1.5 tables that repeat a 1.4 one."""
import os
import tempfile
import unittest

from parsergen import loader

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
DATA14 = os.path.join(REPO, "parser", "collada14", "schema", "collada14.def")
ENUMS15 = os.path.join(REPO, "parser", "collada15", "schema", "enumerations.def")

# 1.5 tables with the literals, in the same order, of a 1.4 table.
SAME = {
    "up_axis_enum": "UpAxisType", "morph_method_enum": "MorphMethodType", "node_enum": "NodeType",
    "fx_modifier_enum": "fx_modifier_enum_common", "image_face_enum": "fx_surface_face_enum",
    "image_format_hint_range_enum": "fx_surface_format_hint_range_enum",
    "gl_blend_enum": "gl_blend_type", "gl_face_enum": "gl_face_type", "gl_blend_equation_enum": "gl_blend_equation_type",
    "gl_func_enum": "gl_func_type", "gl_stencil_op_enum": "gl_stencil_op_type", "gl_material_enum": "gl_material_type",
    "gl_fog_enum": "gl_fog_type", "gl_fog_coord_src_enum": "gl_fog_coord_src_type",
    "gl_front_face_enum": "gl_front_face_type",
    "gl_light_model_color_control_enum": "gl_light_model_color_control_type",
    "gl_logic_op_enum": "gl_logic_op_type", "gl_polygon_mode_enum": "gl_polygon_mode_type",
    "gl_shade_model_enum": "gl_shade_model_type", "gles_stencil_op_enum": "gles_stencil_op_type",
    "gles_texcombiner_operator_rgb_enum": "gles_texcombiner_operatorRGB_enums",
    "gles_texcombiner_operator_alpha_enum": "gles_texcombiner_operatorAlpha_enums",
    "gles_texcombiner_source_enum": "gles_texcombiner_source_enums",
    "gles_texcombiner_operand_rgb_enum": "gles_texcombiner_operandRGB_enums",
    "gles_texcombiner_operand_alpha_enum": "gles_texcombiner_operandAlpha_enums",
    "gles_texenv_mode_enum": "gles_texenv_mode_enums", "gles_sampler_wrap_enum": "gles_sampler_wrap",
}


def load_enums15():
    # The 1.5 tables are read through the same loader (which rejects a duplicate hash or a hash 0).
    with tempfile.TemporaryDirectory() as d:
        top = os.path.join(d, "top.def")
        with open(top, "w", encoding="utf-8") as f:
            f.write(f"parser T\nnamespace urn:t\nroot r 1\ntype r id=1 content=none\ninclude {ENUMS15}\n")
        return loader.load(top).enums


class EnumerationTablesTest(unittest.TestCase):
    def test_both_versions(self):
        tables14 = loader.load(DATA14).enums
        tables15 = load_enums15()
        self.assertEqual((len(tables14), len(tables15)), (37, 44))
        for name15, name14 in SAME.items():
            self.assertEqual(tables15[name15].literals, tables14[name14].literals, name15)
        # Values that differ between the versions for the same kind of setting.
        self.assertEqual(tables14["fx_sampler_wrap_common"].literals, ("NONE", "WRAP", "MIRROR", "CLAMP", "BORDER"))
        self.assertEqual(tables15["fx_sampler_wrap_enum"].literals, ("WRAP", "CLAMP", "BORDER", "MIRROR", "MIRROR_ONCE"))
        self.assertEqual(tables15["fx_opaque_enum"].literals.index("RGB_ZERO"), 3)
        self.assertEqual(tables14["fx_opaque_enum"].literals.index("RGB_ZERO"), 1)
        self.assertEqual(len(tables15["cn_type"].literals), 7)


if __name__ == "__main__":
    unittest.main()
