"""The real 1.4 description: checks, emitted counts, determinism, and the rows against the XSD."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

from parsergen import checks, derived, loader
from parsergen.hashing import elf_hash

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.dirname(HERE)
REPO = os.path.dirname(os.path.dirname(TOOL))
DATA = os.path.join(REPO, "parser", "collada14", "schema", "collada14.def")
XSD = os.environ.get("VELLANOR_SCHEMA_DIR", os.path.join(REPO, "schemas", "collada"))


def generate(out, seed):
    env = dict(os.environ, PYTHONHASHSEED=str(seed), PYTHONDONTWRITEBYTECODE="1")
    subprocess.run([sys.executable, os.path.join(TOOL, "parsergen.py"), "--data", DATA, "--out", out,
                    "--header-dir", "parser/collada14"], check=True, env=env, capture_output=True)


class Collada14DescriptionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.schema = loader.load(DATA)

    def test_expectations_hold(self):
        self.assertEqual(checks.run(self.schema), [])
        self.assertGreater(len(self.schema.expects), 80)

    def test_hashes_and_shared_types(self):
        self.assertEqual(elf_hash("COLLADA"), 0x084105C1)
        self.assertEqual(elf_hash("asset"), 0x0068A9C4)
        rgb = [t for t in self.schema.types if t.name == "RGB"]
        self.assertEqual([(t.ident, t.type_id) for t in rgb],
                         [("texcombiner__RGB", 161), ("blend_equation_separate__RGB", 29)])

    def test_rows_pick_the_generated_type_by_the_naming_rule(self):
        # Among the types of the child's id: the one named as the child, else "<child>____...",
        # else "...__<child>". The lower-case "rgb" of blend_equation_separate is the one exception.
        by_id = {}
        for t in self.schema.types:
            by_id.setdefault(t.type_id, []).append(t.name)
        exceptions = []
        for r in self.schema.all_rows():
            names = by_id[r.child.type_id]
            c = r.child_name
            pick = ([n for n in names if n == c] or [n for n in names if n.startswith(c + "____")]
                    or [n for n in names if n.endswith("__" + c)])
            if pick != [r.child.name]:
                exceptions.append((r.parent_id, c, r.child.name))
        self.assertEqual(exceptions, [(333, "rgb", "RGB")])

    def test_row_sets_and_name_map(self):
        sets, index = derived.row_sets(self.schema)
        self.assertEqual(len(sets), 169)
        self.assertEqual(len(index), 202)
        inserts = derived.name_inserts(self.schema)
        self.assertEqual(inserts[0].hash, 0x0D2CBC11)
        self.assertEqual(inserts[3].text, "xml:base")
        elements = [i.text for i in inserts if i.group == "element"]
        self.assertLess(elements.index("code"), elements.index("COLLADA"))
        self.assertLess(elements.index("COLLADA"), elements.index("color"))
        last = {}
        for i in inserts:
            last[i.hash] = i.text
        self.assertEqual(last[0x08753302], "float4x2____float4x2")
        self.assertEqual(last[0x0A753304], "float4x4____float4x4")


    def test_every_parent_type_has_its_model(self):
        # A type that holds children is validated; a type without rows has a model only for
        # open content.
        models = derived.validations(self.schema)
        parents = [t.ident for t in self.schema.types if t.type_id in self.schema.rows]
        self.assertEqual([i for i in parents if i not in models], [])
        self.assertEqual(sorted(i for i, v in models.items() if v.type.type_id not in self.schema.rows),
                         ["fx_profile_abstract", "gl_hook_abstract", "init_as_null", "init_as_target", "technique"])

    def test_report_names_cover_every_child_of_a_model(self):
        # Every element an open check reports (a model's child) is named in the report.
        names = {i.hash for i in derived.name_inserts(self.schema)}
        missing = set()
        for v in derived.validations(self.schema).values():
            for r in self.schema.rows.get(v.type.type_id, []):
                if elf_hash(r.child_name) not in names:
                    missing.add(r.child_name)
        self.assertEqual(missing, set())


class EmittedCodeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.a = os.path.join(cls.tmp.name, "a")
        cls.b = os.path.join(cls.tmp.name, "b")
        generate(cls.a, 1)
        generate(cls.b, 2)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def read(self, name, root=None):
        with open(os.path.join(root or self.a, name), encoding="utf-8") as f:
            return f.read()

    def test_deterministic(self):
        names = sorted(os.listdir(self.a))
        self.assertEqual(names, sorted(os.listdir(self.b)))
        self.assertEqual(len(names), 23)
        for name in names:
            self.assertEqual(self.read(name), self.read(name, self.b), name)

    def test_callback_slots_in_schema_order(self):
        header = self.read("Collada14Callbacks.h")
        slots = re.findall(r"^    virtual (?:~|bool )(\w+)", header, re.M)
        self.assertEqual(len(slots), 1737)
        self.assertEqual(slots[:5], ["Collada14Callbacks", "begin_COLLADA", "end_COLLADA", "begin_asset", "end_asset"])
        self.assertEqual(sum(1 for s in slots if s.startswith("data_")), 282)
        self.assertIn("    virtual bool data_source_data(Orvane::URI value);", header)
        self.assertIn("    virtual bool data_float_array(const float* values, uint64_t count);", header)
        self.assertIn("    virtual bool data_up_axis(uint32_t value);", header)
        self.assertLess(header.index("end_texcombiner__RGB"), header.index("end_blend_equation_separate__RGB"))

    def test_one_record_and_named_handlers_per_type(self):
        shards = "".join(self.read(f"Collada14Handlers{k}.cpp") for k in range(8))
        records = re.findall(r"records\[(\d+)\] = ", shards)
        self.assertEqual(sorted(int(r) for r in records), list(range(727)))
        self.assertEqual(len(re.findall(r"^bool Collada14SchemaParser::parseAttributes_\w+\(", shards, re.M)), 727)
        self.assertEqual(len(re.findall(r"^bool Collada14SchemaParser::checkOpen_\w+\(", shards, re.M)), 727)
        self.assertEqual(len(re.findall(r"^bool Collada14SchemaParser::releaseAttributes_\w+\(", shards, re.M)), 73)
        self.assertEqual(len(re.findall(r"&accumulateText", shards)), 93)
        self.assertEqual(len(re.findall(r"&dataForwarder<", shards)), 22)


def xsd_attributes(xsd, node, out, own_first=False, with_decl=False):
    """The attributes an XSD type declares, in order, as (name, required), with_decl also the
    declaration; None for anyAttribute. A restriction that declares none has its base's; an
    extension adds its own after the base's, or before them with own_first (the 1.5 field order)."""
    from xsd_rows import XS, strip_ns
    for c in node:
        tag = c.tag[len(XS):]
        if tag == "attribute":
            entry = (c.get("name") or c.get("ref"), c.get("use") == "required")
            out.append(entry + (c,) if with_decl else entry)
        elif tag == "anyAttribute":
            out.append(None)
        elif tag in ("simpleContent", "complexContent"):
            for d in c:
                base = d.get("base", "")
                inherited = []
                if not base.startswith("xs:") and strip_ns(base) in xsd.types:
                    xsd_attributes(xsd, xsd.types[strip_ns(base)], inherited, own_first, with_decl)
                own = xsd_attributes(xsd, d, [], own_first, with_decl)
                if d.tag != XS + "extension":
                    out += own or inherited
                else:
                    out += own + inherited if own_first else inherited + own
    return out


@unittest.skipUnless(os.path.exists(os.path.join(XSD, "collada-1.4.1.xsd")), "no schema folder")
class HandlersFromXsdTest(unittest.TestCase):
    """Every type against the schema declaration it stands for: no handler left at the default."""

    @classmethod
    def setUpClass(cls):
        sys.path.insert(0, TOOL)
        from xsd_rows import XS, derive_declarations
        cls.schema = loader.load(DATA)
        _, _, cls.problems, cls.xsd, ident_of_decl = derive_declarations(
            os.path.join(XSD, "collada-1.4.1.xsd"), os.path.join(os.path.dirname(DATA), "types.def"))
        cls.decls = {}
        for decl in cls.xsd.root.iter(XS + "element"):
            ident = ident_of_decl.get(id(decl))
            if ident is not None:
                cls.decls.setdefault(ident, decl)

    def test_text_content_where_the_declaration_has_text(self):
        from xsd_rows import XS
        for t in self.schema.types:
            decl = self.decls.get(t.ident)
            if decl is None:
                continue
            _, node, tname = self.xsd.decl_type(decl)
            # Any-type content (the open elements) is handed on as text.
            text = (node is None or
                    (node is not None and (node.tag == XS + "simpleType" or node.get("mixed") == "true" or
                                           node.find(XS + "simpleContent") is not None)))
            with self.subTest(t.ident):
                self.assertEqual(t.content != "none", text)

    def test_every_type_has_the_attributes_of_its_declaration(self):
        schema, xsd = self.schema, self.xsd
        self.assertEqual(self.problems, [])
        declared = {}
        for ident, decl in self.decls.items():
            _, node, _ = xsd.decl_type(decl)
            declared[ident] = xsd_attributes(xsd, node, []) if node is not None else []
        unreached = []
        for t in schema.types:
            if t.ident not in declared:
                unreached.append(t.ident)
                continue
            want = declared[t.ident]
            with self.subTest(t.ident):
                if None in want:
                    self.assertIn(t.ident, schema.collect_all)
                else:
                    ours = [(a.name, a.required) for a in schema.attributes.get(t.ident, [])]
                    self.assertEqual(ours, want)
        # Types that no document element resolves to (the abstract profile and the size list).
        self.assertEqual(unreached, ["fx_profile_abstract", "size____float3"])


class RowsFromXsdTest(unittest.TestCase):
    def test_checked_in_rows_match_the_schema(self):
        # The rows of both parsers, each derived from its published schema.
        for xsd, schema_dir, count in (("collada-1.4.1.xsd", os.path.dirname(DATA), 2279),
                                       ("collada-1.5.xsd", os.path.join(REPO, "parser", "collada15", "schema"), 2020)):
            with self.subTest(xsd=xsd), tempfile.TemporaryDirectory() as tmp:
                out = os.path.join(tmp, "rows.def")
                subprocess.run([sys.executable, os.path.join(TOOL, "xsd_rows.py"), "--xsd", os.path.join(XSD, xsd),
                                "--types", os.path.join(schema_dir, "types.def"), "--out", out],
                               check=True, capture_output=True)
                with open(out) as f:
                    derived_rows = [l for l in f if l.startswith("row ")]
                with open(os.path.join(schema_dir, "rows.def")) as f:
                    kept = [l for l in f if l.startswith("row ")]
                self.assertEqual(len(kept), count)
                self.assertEqual(derived_rows, kept)


if __name__ == "__main__":
    unittest.main()
