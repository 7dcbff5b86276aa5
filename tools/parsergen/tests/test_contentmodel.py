import unittest

from parsergen import contentmodel as cm

LIBRARIES = ["library_animations", "library_animation_clips", "library_cameras", "library_controllers",
             "library_geometries", "library_effects", "library_force_fields", "library_images", "library_lights",
             "library_materials", "library_nodes", "library_physics_materials", "library_physics_models",
             "library_physics_scenes", "library_visual_scenes"]
ROOT = f"asset, ( {' | '.join(LIBRARIES)} )*, scene?, extra*"


class StateSetsTest(unittest.TestCase):
    def test_root_model(self):
        s = cm.state_sets(cm.parse(ROOT))
        self.assertEqual(s.accepted["asset"], {cm.START})
        for name in LIBRARIES + ["scene"]:
            self.assertEqual(s.accepted[name], {"asset", *LIBRARIES}, name)
            self.assertEqual(len(s.accepted[name]), 16)
        self.assertEqual(s.accepted["extra"], {"asset", "scene", "extra", *LIBRARIES})
        self.assertEqual(len(s.final), 18)
        self.assertNotIn(cm.START, s.final)     # an empty root ends in the start state: 14
        self.assertEqual(1 + len(s.names), 19)   # state word and 18 words

    def test_orthographic_accepts_steps_allowed_somewhere(self):
        s = cm.state_sets(cm.parse("( xmag, ( ymag | aspect_ratio )? | ymag, aspect_ratio? ), znear, zfar"))
        self.assertEqual(s.accepted["xmag"], {cm.START})
        self.assertEqual(s.accepted["ymag"], {cm.START, "xmag"})
        self.assertEqual(s.accepted["aspect_ratio"], {"xmag", "ymag"})
        self.assertEqual(s.accepted["znear"], {"xmag", "ymag", "aspect_ratio"})
        self.assertEqual(s.accepted["zfar"], {"znear"})
        self.assertNotIn(cm.START, s.accepted["znear"])   # znear first is unexpected
        self.assertEqual(s.final, {"zfar"})

    def test_repeated_group_follows_itself(self):
        s = cm.state_sets(cm.parse("asset?, ( a, b )+, extra*"))
        self.assertEqual(s.accepted["a"], {cm.START, "asset", "b"})
        self.assertEqual(s.final, {"b", "extra"})
        n = cm.state_sets(cm.parse("( a | b ){0,unbounded}"))
        self.assertIn(cm.START, n.final)
        self.assertEqual(n.accepted["a"], {cm.START, "a", "b"})

    def test_backticked_names_and_ranges(self):
        tree = cm.parse("`newparam____gles_newparam`{2,unbounded}, x{0,3}")
        ps = cm.particles(tree)
        self.assertEqual([(p.name, p.min, p.max) for p in ps],
                         [("newparam____gles_newparam", 2, cm.UNBOUNDED), ("x", 0, 3)])


class CounterModelTest(unittest.TestCase):
    def test_sequence_and_choice(self):
        seq = cm.counter_model(cm.parse("contributor*, created, keywords?, modified, extra*"))
        self.assertEqual(seq.kind, "seq")
        self.assertEqual([p.min for p in seq.particles], [0, 1, 0, 1, 0])
        choice = cm.counter_model(cm.parse("( a | b )"))
        self.assertTrue(choice.choice_required)
        self.assertFalse(choice.choice_repeated)
        repeated = cm.counter_model(cm.parse("( a | b )*"))
        self.assertTrue(repeated.choice_repeated)
        self.assertFalse(repeated.choice_required)

    def test_nested_group_needs_state_record(self):
        with self.assertRaises(cm.ModelError):
            cm.counter_model(cm.parse("a, ( b | c )"))


class NotationErrorsTest(unittest.TestCase):
    def test_errors(self):
        for bad in ["a,", "( a | b", "a b", "a{3,1}", "a )", "| a", "a $"]:
            with self.subTest(model=bad), self.assertRaises(cm.ModelError):
                cm.parse(bad)


if __name__ == "__main__":
    unittest.main()
