#!/usr/bin/env python3
"""Sets each content model of a schema description beside the complex type of the
published XSD that the same element type is declared with, and lists every difference.

  compare_models.py --data parser/collada14/schema/collada14.def --xsd collada-1.4.1.xsd \
                    --intended tools/parsergen/intended-1.4.txt

Both sides are brought to one form (children by generated element type, nested
sequences spliced, one-member groups folded into their member) before they are
compared. A difference listed in the intended file, with its reason, is printed as
such; any other difference, and any listed one that no longer occurs, fails (exit 1).
"""
from __future__ import annotations

import argparse
import os
import sys
from typing import Dict, List, Optional, Tuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from parsergen import contentmodel as cm  # noqa: E402
from parsergen import derived, loader  # noqa: E402
from parsergen.names import local_names  # noqa: E402
from xsd_rows import XS, derive_declarations, strip_ns  # noqa: E402

UNBOUNDED = cm.UNBOUNDED
WILDCARD = derived.WILDCARD

# A normalised particle: ("el", ident, min, max) or ("seq"|"choice", (items...), min, max).
Node = Tuple


def _occurs(node) -> Tuple[int, int]:
    lo = int(node.get("minOccurs", "1"))
    hi = node.get("maxOccurs", "1")
    return lo, (UNBOUNDED if hi == "unbounded" else int(hi))


def normalise(node: Node) -> Node:
    if node[0] == "el":
        return node
    kind, items, lo, hi = node
    flat: List[Node] = []
    for item in (normalise(i) for i in items):
        # A plain group of the same kind adds nothing.
        if item[0] == kind and item[2:] == (1, 1):
            flat.extend(item[1])
        else:
            flat.append(item)
    if len(flat) == 1:
        only = flat[0]
        if (lo, hi) == (1, 1):
            return only
        if only[2:] == (1, 1):
            return only[:2] + (lo, hi)
    return (kind, tuple(flat), lo, hi)


def render(node: Node, names: Dict[str, str]) -> str:
    def occ(lo, hi):
        if (lo, hi) == (1, 1):
            return ""
        if (lo, hi) == (0, 1):
            return "?"
        if (lo, hi) == (0, UNBOUNDED):
            return "*"
        if (lo, hi) == (1, UNBOUNDED):
            return "+"
        return "{%d,%s}" % (lo, "unbounded" if hi == UNBOUNDED else hi)

    if node[0] == "el":
        return names.get(node[1], node[1]) + occ(node[2], node[3])
    kind, items, lo, hi = node
    inner = (", " if kind == "seq" else " | ").join(render(i, names) for i in items)
    if kind == "seq" and (lo, hi) == (1, 1):
        return inner
    return f"( {inner} ){occ(lo, hi)}"


class XsdModels:
    """The content model of every XSD declaration reached from the root, by generated type."""

    def __init__(self, xsd_path: str, types_path: str):
        _, _, problems, self.xsd, self.ident_of_decl = derive_declarations(xsd_path, types_path)
        if problems:
            raise SystemExit("compare_models: " + "; ".join(problems))
        self.decl_of_ident = {}
        for decl in self.xsd.root.iter(XS + "element"):
            ident = self.ident_of_decl.get(id(decl))
            if ident is not None:
                self.decl_of_ident.setdefault(ident, decl)

    def model(self, ident: str) -> Optional[Node]:
        decl = self.decl_of_ident.get(ident)
        if decl is None:
            return None
        _, node, _ = self.xsd.decl_type(decl)
        if node is None or node.tag != XS + "complexType":
            return None
        items = self._particles(node)
        return normalise(("seq", tuple(items), 1, 1))

    def _particles(self, node) -> List[Node]:
        out: List[Node] = []
        for c in node:
            tag = c.tag[len(XS):] if c.tag.startswith(XS) else c.tag
            if tag == "element":
                lo, hi = _occurs(c)
                if c.get("ref"):
                    ref = strip_ns(c.get("ref"))
                    target = self.xsd.elements.get(ref)
                    # An abstract head stands for its substitution group, as in our models;
                    # an imported element (MathML's math) for itself.
                    if target is None or target.get("abstract") == "true":
                        ident = ref
                    else:
                        ident = self.ident_of_decl.get(id(target), ref)
                else:
                    ident = self.ident_of_decl.get(id(c), c.get("name"))
                out.append(("el", ident, lo, hi))
            elif tag == "any":
                lo, hi = _occurs(c)
                out.append(("el", WILDCARD, lo, hi))
            elif tag in ("sequence", "choice", "all"):
                lo, hi = _occurs(c)
                out.append(("choice" if tag == "choice" else "seq", tuple(self._particles(c)), lo, hi))
            elif tag == "group" and c.get("ref"):
                lo, hi = _occurs(c)
                out.append(("seq", tuple(self._particles(self.xsd.groups[strip_ns(c.get("ref"))])), lo, hi))
            elif tag == "complexContent":
                for d in c:
                    if d.tag == XS + "extension":
                        out.extend(self._particles(self.xsd.types[strip_ns(d.get("base"))]))
                        out.extend(self._particles(d))
                    elif d.tag == XS + "restriction":
                        own = self._particles(d)
                        # An empty restriction (the 1.5 instance and sampler types) keeps its base's content.
                        out.extend(own if own else self._particles(self.xsd.types[strip_ns(d.get("base"))]))
        return out


def our_model(schema, vals, ident: str) -> Node:
    v = vals[ident]

    def convert(node) -> Node:
        if isinstance(node, cm.Particle):
            child = derived.resolve_child(schema, v, node.name)
            return ("el", WILDCARD if child is None else child.ident, node.min, node.max)
        return (node.kind, tuple(convert(i) for i in node.items), node.min, node.max)

    return normalise(("seq", (convert(v.tree),), 1, 1))


def read_intended(path: str) -> Dict[str, str]:
    """type -> reason; one '<type>: <reason>' per line, '#' comments."""
    out = {}
    if path:
        for number, line in enumerate(open(path, encoding="utf-8"), 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            ident, sep, reason = line.partition(":")
            if not sep or not reason.strip():
                raise SystemExit(f"{path}:{number}: expected '<type>: <reason>'")
            out[ident.strip()] = reason.strip()
    return out


def compare(data: str, xsd_path: str, intended_path: str) -> Tuple[List[str], bool]:
    schema = loader.load(data)
    types_path = os.path.join(os.path.dirname(os.path.abspath(data)), "types.def")
    xsd = XsdModels(xsd_path, types_path)
    vals = derived.validations(schema)
    intended = read_intended(intended_path)
    names = local_names(schema)
    lines, ok, seen = [], True, set()
    for ident in vals:
        # Types of an imported namespace (MathML in 1.5) have their complex types elsewhere.
        if vals[ident].type.namespace:
            continue
        ours, theirs = our_model(schema, vals, ident), xsd.model(ident)
        if ours == theirs:
            continue
        if theirs is None:
            text = f"{ident}: no complex type in the schema"
        else:
            text = f"{ident}:\n    ours   {render(ours, names)}\n    schema {render(theirs, names)}"
        if ident in intended:
            seen.add(ident)
            lines.append(f"intended {text}\n    why    {intended[ident]}")
        else:
            lines.append(f"DIFFERENT {text}")
            ok = False
    for ident in sorted(set(intended) - seen):
        lines.append(f"{ident}: listed as intended but the models agree or it has none")
        ok = False
    lines.append(f"{len(vals)} models, {len(seen)} intended differences, {'ok' if ok else 'FAILED'}")
    return lines, ok


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--data", required=True)
    ap.add_argument("--xsd", required=True)
    ap.add_argument("--intended", default="")
    args = ap.parse_args()
    lines, ok = compare(args.data, args.xsd, args.intended)
    print("\n".join(lines))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
