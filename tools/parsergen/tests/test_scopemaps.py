import unittest

from parsergen import checks, loader, scopemaps
from tests.test_loader import DefFixture

# A root with a head and two libraries; the name "x" has two types, only one reaching extra.
MINI = """\
parser Mini
namespace urn:mini
root top 1
type top id=1 content=none
type head id=2 content=none
type note id=3 content=text
type lib id=4 content=none
type item id=5 content=none
type extra id=6 content=none
type x____a id=7 content=none
type x____b id=8 content=text
type other id=9 content=none
row 1 head 2 head
row 2 note 3 note
row 1 lib 4 lib
row 1 other 9 other
row 4 item 5 item
row 5 extra 6 extra
row 5 x 7 x____a
row 7 extra 6 extra
row 9 x 8 x____b
scope-map 0x1 buildPathsMap extra-paths
scope-map 0x2 buildLibMap lib
scope-map 0x8 buildOtherMap other
scope-head head
scope-select 0x1 0x1
scope-select 0x4 0x2 0x1 unless-requested
scope-also-requests 0x4 0x10
"""


class ScopeMapsTest(DefFixture):
    def derive(self, text):
        return scopemaps.derive(loader.load(self.write(text)))

    def test_maps_follow_containment_and_extra_paths(self):
        maps = self.derive(MINI + "scope-name x x____a\n")
        idents = {m.flag: [t.ident for t in m.types] for m in maps.maps}
        self.assertEqual(idents[0x2], ["top", "lib", "item", "extra", "x____a"])
        self.assertEqual(idents[0x8], ["top", "x____b", "other"])
        # Head with its content, and the names reaching extra: "other" through the name "x".
        self.assertEqual(idents[0x1], ["top", "head", "note", "lib", "item", "extra", "x____a", "other"])
        self.assertEqual([m.builder for m in maps.maps], ["buildPathsMap", "buildLibMap", "buildOtherMap"])

    def test_selection_rule_is_emitted_from_its_lines(self):
        s = loader.load(self.write(MINI + "scope-name x x____a\n"))
        code = scopemaps.emit(s, "// banner", "mini")["MiniScopeMaps.cpp"]
        self.assertIn("if ((objectKinds & 0x4u) != 0 && (requestedKinds & 0x4u) == 0) {\n        flags |= 0x3u;", code)
        self.assertIn("if ((objectKinds & 0x4u) != 0) {\n        kinds |= 0x10u;", code)
        self.assertIn("gTable[2].map = buildOtherMap();", code)

    def test_a_description_without_maps_emits_an_empty_table(self):
        text = "\n".join(line for line in MINI.splitlines() if not line.startswith("scope-")) + "\n"
        code = scopemaps.emit(loader.load(self.write(text)), "// banner", "mini")["MiniScopeMaps.cpp"]
        self.assertIn("std::array<ScopeMapEntry, 0> gTable", code)
        self.assertNotIn("fillScopeMap", code)

    def test_expectations(self):
        s = loader.load(self.write(MINI + "scope-name x x____a\n"
                                   "expect scope-keys 0x2 5\nexpect scope-types 0x8 2\nexpect scope-union 8\n"
                                   "expect scope-holds 0x1 note other\nexpect scope-lacks 0x1 x____b\n"))
        self.assertEqual(checks.run(s), ["mini.def:31: scope-types 0x8: expected 2, got 3",
                                         "mini.def:32: scope-union: expected 8, got 9"])

    def test_errors_name_their_line(self):
        cases = [
            (MINI, "mini.def:22: the name x has types x____a, x____b; give the one held with scope-name"),
            (MINI + "scope-name x x____b\nscope-name x x____a\n", "mini.def:30: name x already given at mini.def:29"),
            (MINI + "scope-name x other\n", "mini.def:29: other is no type of the name x"),
            (MINI + "scope-name x x____a\nscope-name item item\n", "mini.def:30: item names one type only"),
            (MINI + "scope-name x x____a\nscope-name note note\n", "mini.def:30: note does not reach extra"),
            (MINI + "scope-map 0x3 buildBad lib\n", "mini.def:29: scope flag 0x3 is not a single bit"),
            (MINI + "scope-map 0x4 buildBad lib\n", "mini.def:29: scope flags must ascend"),
            (MINI + "scope-map 0x20 buildBad ghost\n", "mini.def:29: unknown type 'ghost'"),
            (MINI + "scope-mop 0x20\n", "mini.def:29: unknown keyword 'scope-mop'"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                self.assertDefError(text, message, scopemaps.derive)


# A head that holds extra itself, a MathML formula beside it and a choice to make for "y".
FOREIGN = """\
parser Mini
namespace urn:mini
type-namespace mathml urn:math
root top 1
type top id=1 content=none
type head id=2 content=none
type extra id=3 content=none
type any id=4 content=none
type lib id=5 content=none
type y____a id=6 content=none
type math id=7 content=none ns=mathml
type y____m id=8 content=text ns=mathml
row 1 head 2 head
row 1 lib 5 lib
row 2 extra 3 extra
row 3 head 2 head
row 3 any 4 any
row 5 y 6 y____a
row 5 math 7 math
row 6 extra 3 extra
row 7 y 8 y____m
scope-map 0x1 buildPathsMap extra-paths
scope-head head
"""


class ForeignScopeTest(DefFixture):
    def test_extra_paths_leave_out_the_extras_content_and_other_namespaces(self):
        # head's own extra brings no "any"; "y" names one type once MathML is left out.
        maps = scopemaps.derive(loader.load(self.write(FOREIGN)))
        self.assertEqual([t.ident for t in maps.maps[0].types], ["top", "head", "extra", "lib", "y____a"])

    def test_a_scope_reaching_another_namespace_stops(self):
        self.assertDefError(FOREIGN + "scope-map 0x2 buildLibMap lib\n",
                            "mini.def:24: the scope reaches math of another namespace", scopemaps.derive)

    def test_reach_and_child_expectations(self):
        # lib reaches head's three types and, through math, y____m; head is below lib too.
        s = loader.load(self.write(FOREIGN + "expect scope-reach head 3\nexpect scope-reach lib 5\n"
                                   "expect scope-child top head 3 0\nexpect scope-child top lib 7 3\n"
                                   "expect scope-child top extra 1 1\nexpect scope-union 5 0x1\n"
                                   "expect scope-union 5 0x1 0x4\n"))
        self.assertEqual(checks.run(s), ["mini.def:25: scope-reach lib: expected 5, got 7",
                                         "mini.def:27: scope-child top lib: expected 7 3, got 7 4",
                                         "mini.def:28: scope-child top: no child type extra",
                                         "mini.def:30: scope-union: no scope map of some flag of 0x1 0x4"])

if __name__ == "__main__":
    unittest.main()
