"""The real 1.5 description: its checks, and a model for every parent type outside the shader
profiles and MathML, whose checks are tested with their own areas."""
import os
import unittest

from parsergen import checks, derived, loader

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
DATA = os.path.join(REPO, "parser", "collada15", "schema", "collada15.def")
SHADER_PROFILES = ("profile_GLES2", "profile_GLSL", "profile_CG", "profile_GLES")


class Collada15DescriptionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.schema = loader.load(DATA)

    def test_expectations_hold(self):
        self.assertEqual(checks.run(self.schema), [])

    def below(self, roots):
        """Idents of every type the rows reach from the types named `roots`, the roots included."""
        by_id = {}
        for t in self.schema.types:
            by_id.setdefault(t.type_id, []).append(t)
        seen, todo = set(), [t for t in self.schema.types if t.ident in roots]
        while todo:
            t = todo.pop()
            if t.ident in seen:
                continue
            seen.add(t.ident)
            todo += [r.child for r in self.schema.rows.get(t.type_id, [])]
        return seen

    def test_every_parent_type_outside_the_shader_profiles_and_mathml_has_its_model(self):
        models = derived.validations(self.schema)
        later = self.below(SHADER_PROFILES)
        parents = [t for t in self.schema.types if t.type_id in self.schema.rows]
        missing = [t.ident for t in parents if t.ident not in models and not t.namespace and t.ident not in later]
        self.assertEqual(missing, [])
        # The shared children of the profiles (annotate, the samplers, the values) have theirs.
        for ident in ("annotate", "sampler2D____fx_sampler2D_type", "value____fx_samplerCUBE_type", "instance_image"):
            self.assertIn(ident, models)


if __name__ == "__main__":
    unittest.main()
