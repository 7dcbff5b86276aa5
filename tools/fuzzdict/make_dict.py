#!/usr/bin/env python3
"""Writes a libFuzzer dictionary of the element and attribute names that the given
schemas declare: each element as the start of its start tag and as its end tag, each attribute with "=".
Arguments ending in ".dict" are dictionaries whose entries follow those names as they stand."""
import re
import sys


def main():
    if len(sys.argv) < 3:
        sys.stderr.write("usage: make_dict.py OUT.dict SCHEMA.xsd... [MORE.dict...]\n")
        return 2
    elements = set()
    attributes = set()
    extra = []
    for schema in sys.argv[2:]:
        if schema.endswith(".dict"):
            with open(schema, encoding="ascii") as f:
                extra.extend(line.rstrip("\n") for line in f if line.strip() and not line.startswith("#"))
            continue
        with open(schema, encoding="utf-8") as f:
            text = f.read()
        elements.update(re.findall(r'<xs:element\s+name="([A-Za-z_][\w.-]*)"', text))
        attributes.update(re.findall(r'<xs:attribute\s+name="([A-Za-z_][\w.-]*)"', text))
    lines = []
    for name in sorted(elements):
        lines.append('"<%s"' % name)
        lines.append('"</%s>"' % name)
    for name in sorted(attributes):
        lines.append('" %s=\\""' % name)
    lines.extend(extra)
    with open(sys.argv[1], "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
