#!/usr/bin/env python3
"""Derives the element-type resolution rows of a parser from its published XSD.

Run by hand when the schema or the type list changes, never by the build:
  xsd_rows.py --xsd collada-1.4.1.xsd --types parser/collada14/schema/types.def \
              --out parser/collada14/schema/rows.def
The rows are the direct children that each type's content model admits (group
references expanded, extension bases included, abstract elements replaced by
their substitution-group members, wildcards and open types giving none). Each
child declaration is matched to its generated element type by the naming forms
of the type list: name, name____type, enclosingtype____name, or a path.
"""
from __future__ import annotations

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET
from collections import defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from parsergen.hashing import elf_hash  # noqa: E402

XS = "{http://www.w3.org/2001/XMLSchema}"

# Declarations whose generated name no naming form yields, by (parent, child):
# the first candidate the type list has wins. 1.4: the lower-case "rgb" child of
# blend_equation_separate carries the generated name RGB, and the two element
# types named RGB get their own identifiers; 1.5: the texture combiner's RGB is
# the type rgb, and the param that the render targets inherit from
# fx_rendertarget_type is named after the colour target.
_TARGET_PARAM = ("fx_colortarget_type____param",)
NAME_OVERRIDES = {("blend_equation_separate", "rgb"): ("blend_equation_separate__RGB",),
                  ("texcombiner", "RGB"): ("texcombiner__RGB", "rgb"),
                  ("color_target", "param"): _TARGET_PARAM, ("depth_target", "param"): _TARGET_PARAM,
                  ("stencil_target", "param"): _TARGET_PARAM}


def strip_ns(name):
    return name.split(":", 1)[1] if ":" in name else name


class Xsd:
    def __init__(self, path):
        self.root = ET.parse(path).getroot()
        self.elements, self.types, self.groups = {}, {}, {}
        self.subst = defaultdict(list)
        for node in self.root:
            if node.tag == XS + "element":
                self.elements[node.get("name")] = node
                if node.get("substitutionGroup"):
                    self.subst[strip_ns(node.get("substitutionGroup"))].append(node.get("name"))
            elif node.tag in (XS + "complexType", XS + "simpleType"):
                self.types[node.get("name")] = node
            elif node.tag == XS + "group":
                self.groups[node.get("name")] = node
        self.parent_map = {c: p for p in self.root.iter() for c in p}
        self.foreign = {}
        # Prefixes bound to the target namespace; ElementTree drops the declarations, so read them.
        target = self.root.get("targetNamespace")
        with open(path, encoding="utf-8") as f:
            head = f.read(4096)
        self.own_prefixes = {m[0] for m in re.findall(r'xmlns:(\w+)="([^"]*)"', head) if m[1] == target}

    def is_foreign(self, qname):
        """A reference into an imported schema (MathML's math): its rows come from the description."""
        prefix = qname.split(":", 1)[0] if ":" in qname else ""
        return prefix not in ("", "xs") and prefix not in self.own_prefixes

    def foreign_element(self, name):
        node = self.foreign.get(name)
        if node is None:
            node = self.foreign[name] = ET.Element(XS + "element", {"name": name, "type": "xs:anyType"})
        return node

    def decl_type(self, decl):
        """(key, complexType node or None, named type name or None) of a declaration."""
        if decl.get("type"):
            tname = strip_ns(decl.get("type"))
            node = self.types.get(tname) if not decl.get("type").startswith("xs:") else None
            return ("named", decl.get("type")), node, tname
        inline = decl.find(XS + "complexType")
        if inline is None:
            inline = decl.find(XS + "simpleType")
        if inline is None:
            return ("named", "anyType"), None, "anyType"
        return ("anon", id(decl)), inline, None

    def is_open(self, decl):
        key, node, tname = self.decl_type(decl)
        return tname == "anyType" or (node is not None and self.has_wildcard(node))

    def has_wildcard(self, node):
        """A wildcard in the type's own model (not in the types of its child declarations)."""
        for c in node:
            if c.tag == XS + "any":
                return True
            if c.tag == XS + "element":
                continue
            if c.tag == XS + "group" and c.get("ref"):
                if self.has_wildcard(self.groups[strip_ns(c.get("ref"))]):
                    return True
            elif c.tag == XS + "extension" and strip_ns(c.get("base", "")) in self.types:
                if self.has_wildcard(self.types[strip_ns(c.get("base"))]) or self.has_wildcard(c):
                    return True
            elif self.has_wildcard(c):
                return True
        return False

    def children(self, type_node):
        """Direct child declarations of a complex type, in document order."""
        out = []
        if type_node is None or type_node.tag != XS + "complexType":
            return out

        def walk(node):
            for c in node:
                if c.tag == XS + "element":
                    if c.get("ref"):
                        ref = strip_ns(c.get("ref"))
                        if self.is_foreign(c.get("ref")):
                            out.append(self.foreign_element(ref))
                            continue
                        target = self.elements[ref]
                        members = self.subst.get(ref)
                        if target.get("abstract") == "true" and members:
                            out.extend(self.elements[m] for m in members)
                        else:
                            out.append(target)
                    else:
                        out.append(c)
                elif c.tag == XS + "group" and c.get("ref"):
                    walk(self.groups[strip_ns(c.get("ref"))])
                elif c.tag in (XS + "sequence", XS + "choice", XS + "all", XS + "group"):
                    walk(c)
                elif c.tag == XS + "complexContent":
                    for d in c:
                        if d.tag in (XS + "extension", XS + "restriction"):
                            # An empty restriction stands for its base's content (the 1.5 schema
                            # derives the instance and sampler types so).
                            if d.tag == XS + "extension" or not self.has_particle(d):
                                walk(self.types[strip_ns(d.get("base"))])
                            walk(d)
        walk(type_node)
        return out

    def has_particle(self, node):
        return any(c.tag in (XS + "sequence", XS + "choice", XS + "all", XS + "group", XS + "element")
                   for c in node)

    def enclosing_named_type(self, decl):
        node = self.parent_map.get(decl)
        while node is not None:
            if node.tag == XS + "complexType" and node.get("name"):
                return node.get("name")
            if node.tag == XS + "element" or node.tag == XS + "group":
                return None
            node = self.parent_map.get(node)
        return None


def read_types(path):
    by_name, by_ident = defaultdict(list), {}
    for line in open(path, encoding="utf-8"):
        words = line.split("#", 1)[0].split()
        if not words or words[0] != "type":
            continue
        opts = dict(w.partition("=")[::2] for w in words[2:])
        tid = 0 if opts["id"] == "none" else int(opts["id"])
        ident = opts.get("ident") or words[1]
        by_name[words[1]].append((ident, tid))
        by_ident[ident] = (words[1], tid)
    return by_name, by_ident


def derive(xsd_path, types_path, root="COLLADA"):
    rows, by_ident, problems, _, _ = derive_declarations(xsd_path, types_path, root)
    return rows, by_ident, problems


def derive_declarations(xsd_path, types_path, root="COLLADA"):
    """derive's rows, type list and problems, with the schema and the generated type of each
    declaration reached from the root (by id of the declaration node)."""
    xsd = Xsd(xsd_path)
    by_name, by_ident = read_types(types_path)
    ident_of_decl = {}
    problems = []

    def name_decl(decl, path, parent_name):
        n = decl.get("name")
        for override in NAME_OVERRIDES.get((parent_name, n), ()):
            if override in by_ident:
                return override
        key, node, tname = xsd.decl_type(decl)
        cands = []
        if tname:
            cands.append(f"{n}____{tname}")
        enc = xsd.enclosing_named_type(decl)
        if enc:
            cands.append(f"{enc}____{n}")
        for k in range(len(path), 1, -1):
            cands.append("__".join(path[-k:]))
        cands.append(n)
        for c in cands:
            if c in by_name and len(by_name[c]) == 1:
                return by_name[c][0][0]
        return None

    # Depth-first walk from the root: every declaration gets its generated type.
    rows = defaultdict(dict)      # parent id -> child name -> ident
    type_ids = {}                 # type key -> id
    visited = set()
    stack = [(xsd.elements[root], [root], None)]
    while stack:
        decl, path, parent_name = stack.pop()
        ident = ident_of_decl.get(id(decl))
        if ident is None:
            ident = name_decl(decl, path, parent_name)
            if ident is None:
                problems.append(f"no generated type for {'/'.join(path)}")
                continue
            ident_of_decl[id(decl)] = ident
        tid = by_ident[ident][1]
        key, node, tname = xsd.decl_type(decl)
        if type_ids.setdefault(key, tid) != tid:
            problems.append(f"type {key} has ids {type_ids[key]} and {tid} ({'/'.join(path)})")
        if id(decl) in visited:
            continue
        visited.add(id(decl))
        if xsd.is_open(decl):
            continue
        for child in reversed(xsd.children(node)):
            stack.append((child, path + [child.get("name")], decl.get("name")))

    # Rows: per parent declaration, its children by their declared names.
    for decl in [d for d in xsd.root.iter(XS + "element") if id(d) in ident_of_decl]:
        if xsd.is_open(decl):
            continue
        key, node, tname = xsd.decl_type(decl)
        pid = by_ident[ident_of_decl[id(decl)]][1]
        for child in xsd.children(node):
            cname = child.get("name")
            cident = ident_of_decl.get(id(child))
            if cident is None:
                problems.append(f"child {cname} of {decl.get('name')} unnamed")
                continue
            old = rows[pid].get(cname)
            if old is not None and old != cident:
                problems.append(f"parent {pid}: {cname} is {old} and {cident}")
            rows[pid][cname] = cident
    return rows, by_ident, problems, xsd, ident_of_decl


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--xsd", required=True)
    ap.add_argument("--types", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    rows, by_ident, problems = derive(args.xsd, args.types)
    for p in problems:
        print("xsd_rows:", p, file=sys.stderr)
    if problems:
        return 1
    lines = ["# Element-type resolution: parent type id, child name as declared, child type id, child type.",
             f"# Derived from {os.path.basename(args.xsd)} by tools/parsergen/xsd_rows.py; review the diff.",
             ""]
    for pid in sorted(rows):
        for cname in sorted(rows[pid], key=lambda n: (elf_hash(n), n)):
            ident = rows[pid][cname]
            lines.append(f"row {pid} {cname} {by_ident[ident][1]} {ident}")
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print(f"xsd_rows: {len(rows)} parents, {sum(len(r) for r in rows.values())} rows", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
