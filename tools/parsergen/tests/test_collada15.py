"""The real 1.5 description against the published 1.5 schema: attributes and text content."""
import os
import unittest

from parsergen import loader

from .test_collada14 import REPO, XSD, schema_declarations, xsd_attributes

DATA = os.path.join(REPO, "parser", "collada15", "schema", "collada15.def")

# The kind of an attribute field by the attribute's schema type.
KINDS = {
    "xs:ID": "id", "xs:token": "token", "xs:NCName": "ncname", "sid_type": "ncname", "xs:NMTOKEN": "nmtoken",
    "urifragment_type": "urifragment", "xs:anyURI": "uri", "uint_type": "uint64", "xs:unsignedInt": "uint32",
    "xs:positiveInteger": "uint64", "xs:integer": "int64", "xs:int": "int32", "xs:boolean": "bool",
    "float_type": "float", "xs:float": "float", "digits_type": "uint8", "magnitude_type": "int16",
    "list_of_names_type": "list:string",
}
CHECKS = {"sid_type": "sid", "xs:NCName": "NCName", "xs:NMTOKEN": "NMTOKEN", "urifragment_type": "uriFragment",
          "list_of_names_type": "Name"}


def handled_here(schema):
    """The types outside the shader profiles and MathML, whose handlers this description holds."""
    idents = [t.ident for t in schema.types]
    first, after = idents.index("profile_BRIDGE"), idents.index("library_force_fields")
    return [t for k, t in enumerate(schema.types) if not first <= k < after and not t.namespace]


@unittest.skipUnless(os.path.exists(os.path.join(XSD, "collada-1.5.xsd")), "no schema folder")
class Handlers15FromXsdTest(unittest.TestCase):
    """Every type against the schema declaration it stands for: no handler left at the default."""

    @classmethod
    def setUpClass(cls):
        cls.schema, cls.problems, cls.xsd, cls.decls = schema_declarations(DATA, "collada-1.5.xsd")
        cls.types = handled_here(cls.schema)

    def declared(self, t):
        """(name, required, kind, default, check) of each declared attribute; None for any attribute."""
        decl = self.decls[t.ident]
        _, node, tname = self.xsd.decl_type(decl)
        if node is None:
            return [None] if tname in ("anyType", "xs:anyType") else []
        out = []
        for entry in xsd_attributes(self.xsd, node, [], own_first=True, with_decl=True):
            if entry is None:
                out.append(None)
                continue
            name, required, a = entry
            xtype = a.get("type") or "xs:anyURI"  # xml:base
            kind = "enum" if xtype in self.schema.enums else KINDS[xtype]
            out.append((name, required, kind, a.get("default"), CHECKS.get(xtype, "")))
        return out

    def test_every_type_has_the_attributes_of_its_declaration(self):
        self.assertEqual(self.problems, [])
        for t in self.types:
            want = self.declared(t)
            with self.subTest(t.ident):
                if None in want:
                    self.assertIn(t.ident, self.schema.collect_all)
                    continue
                ours = [(a.name, a.required, a.kind, a.default, a.check)
                        for a in self.schema.attributes.get(t.ident, [])]
                self.assertEqual(ours, want)

    def test_no_attributes_exactly_where_the_declaration_has_none(self):
        # Every 1.5 type, the shader profiles too: the list decides which missing record is a gap.
        bare = set()
        for t in self.schema.types:
            if t.namespace:
                continue
            _, node, tname = self.xsd.decl_type(self.decls[t.ident])
            if node is None and tname not in ("anyType", "xs:anyType") or \
                    node is not None and not xsd_attributes(self.xsd, node, []):
                bare.add(t.ident)
        listed = {i for i in self.schema.no_attributes if not self.schema.type_by_ident(i).namespace}
        self.assertEqual(sorted(listed ^ bare), [])

    def test_number_facets(self):
        attrs = {(a.type_ident, a.name): a for t in self.types for a in self.schema.attributes.get(t.ident, [])}
        bounds = {(k, a.min_inclusive, a.max_inclusive) for k, a in attrs.items()
                  if a.min_inclusive is not None or a.max_inclusive is not None}
        self.assertEqual(bounds, {(("float_array", "digits"), "1", "17"), (("float_array", "magnitude"), "-324", "308"),
                                  (("create_2d__array", "length"), "1", None)})

    def test_text_content_where_the_declaration_has_text(self):
        from xsd_rows import XS
        for t in self.types:
            _, node, _ = self.xsd.decl_type(self.decls[t.ident])
            text = (node is None or node.tag == XS + "simpleType" or node.get("mixed") == "true" or
                    node.find(XS + "simpleContent") is not None)
            with self.subTest(t.ident):
                self.assertEqual(t.content != "none", text)


if __name__ == "__main__":
    unittest.main()
