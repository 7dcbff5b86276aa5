#!/usr/bin/env python3
"""Prints a first draft of `model` lines for parent types that have none yet, taken
from the complex types of the published XSD, for review against the intended models:

  draft_models.py --data parser/collada15/schema/collada15.def --xsd collada-1.5.xsd \
                  [--types lookat node ...]

A flat sequence or a single choice becomes a counter record, anything nested a state
record. Children are written by local name; a child whose local name resolves to
another type under that parent is written as its type name in backticks. Run by hand,
never by the build: the description keeps what review made of the draft.
"""
from __future__ import annotations

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_models import XsdModels, render  # noqa: E402
from parsergen import contentmodel as cm  # noqa: E402
from parsergen import derived, loader  # noqa: E402
from parsergen.names import local_names  # noqa: E402


def record_kind(text: str) -> str:
    try:
        cm.counter_model(cm.parse(text))
        return "counter"
    except cm.ModelError:
        return "state"


def drafts(data: str, xsd_path: str, wanted):
    schema = loader.load(data)
    types_path = os.path.join(os.path.dirname(os.path.abspath(data)), "types.def")
    xsd = XsdModels(xsd_path, types_path)
    have = set(derived.validations(schema))
    names = local_names(schema)
    out = []
    for t in schema.types:
        if t.type_id not in schema.rows or t.ident in have or (wanted and t.ident not in wanted):
            continue
        node = xsd.model(t.ident)
        if node is None:
            out.append(f"# {t.ident}: no complex type in the schema")
            continue
        # A child is written by its local name only where that name finds it under this parent.
        spelled = {}
        for r in schema.rows[t.type_id]:
            spelled[r.child.ident] = r.child_name if names.get(r.child.ident) == r.child_name \
                else f"`{r.child.ident}`"
        text = render(node, {**names, **spelled})
        if text.startswith("( ") and text.endswith(" )"):
            pass
        out.append(f"model {t.ident} {record_kind(text)} : {text}")
    return out


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--data", required=True)
    ap.add_argument("--xsd", required=True)
    ap.add_argument("--types", nargs="*", default=[])
    args = ap.parse_args()
    print("\n".join(drafts(args.data, args.xsd, set(args.types))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
