"""Runs the expect lines of a schema description before anything is written."""
from __future__ import annotations

from collections import defaultdict
from typing import List

from . import derived, mathml, scopemaps
from .hashing import elf_hash
from .model import Schema


class CheckError(Exception):
    pass


def _num(word: str) -> int:
    return int(word, 0)


def run(schema: Schema) -> List[str]:
    """All failed expectations as 'file:line: message' texts."""
    failures: List[str] = []
    types = schema.types
    by_hash = defaultdict(list)
    for t in types:
        by_hash[t.hash].append(t)
    rows = schema.all_rows()
    inserts = derived.name_inserts(schema)
    sets, _ = derived.row_sets(schema)
    produced = {r.child.ident for r in rows} | {schema.root}
    math = mathml.build(schema)

    def fail(where, msg):
        failures.append(f"{where}: {msg}")

    cached = {}

    def validations():
        if "vals" not in cached:
            cached["vals"] = derived.validations(schema)
        return cached["vals"]

    def count(subject, args):
        if subject == "types":
            return len(types)
        if subject == "distinct-names":
            return len({t.name for t in types})
        if subject == "distinct-hashes":
            return len(by_hash)
        if subject == "callbacks":
            return 1 + len(derived.callback_slots(schema))
        if subject == "data-operations":
            return sum(1 for t in types if t.has_data)
        if subject == "content":
            return sum(1 for t in types if t.content == args[0] or t.content_group == args[0])
        if subject == "validate-end":
            return sum(1 for t in types if derived.validate_end_kind(schema, validations(), t) == args[0])
        if subject == "release":
            return sum(1 for t in types if t.release)
        if subject == "enumerations":
            return len(schema.enums)
        if subject == "uri-records":
            return sum(1 for attrs in schema.attributes.values() if any(a.kind == "uri" for a in attrs))
        if subject == "attribute-records":
            return sum(1 for t in types if t.ident in schema.attributes or t.ident in schema.collect_all)
        if subject == "parents":
            return len(schema.rows)
        if subject == "rows":
            return len(rows)
        if subject == "row-sets":
            return len(sets)
        if subject == "name-inserts":
            return len(inserts)
        if subject == "name-keys":
            return len({i.hash for i in inserts})
        if subject == "namespace-types":
            uri = schema.type_namespaces.get(args[0], "") if args else ""
            return sum(1 for t in types if t.namespace == uri)
        if subject == "child-names":
            return len({r.child_name for r in rows})
        if subject == "child-types":
            return len({r.child.ident for r in rows})
        if subject == "parents-of":
            return sum(1 for pid in schema.rows if any(r.child_name == args[0] for r in schema.rows[pid]))
        if subject == "close":
            return sum(1 for t in types if t.close == args[0])
        if subject == "record-types":
            return len(schema.records.get(args[0], []))
        if subject.startswith("mathml-"):
            return mathml.expectation(math, subject)
        if subject == "multi-target-names":
            targets = defaultdict(set)
            for r in rows:
                key = r.child_name.lower() if args and args[0] == "folded" else r.child_name
                targets[key].add(r.child.ident)
            return sum(1 for v in targets.values() if len(v) > 1)
        return None

    for words, where in schema.expects:
        subject, args = words[0], words[1:]
        try:
            if subject == "row":
                pid, cname, cid, cident = _num(args[0]), args[1], _num(args[2]), args[3]
                match = [r for r in schema.rows.get(pid, []) if r.child_name == cname]
                if not match or match[0].child.type_id != cid or match[0].child.ident != cident:
                    got = f"{match[0].child.type_id} {match[0].child.ident}" if match else "no row"
                    fail(where, f"row {pid} {cname}: expected {cid} {cident}, got {got}")
            elif subject == "no-row":
                pid, cname = _num(args[0]), args[1]
                if any(r.child_name == cname for r in schema.rows.get(pid, [])):
                    fail(where, f"unexpected row {pid} {cname}")
            elif subject == "hash":
                if elf_hash(args[0]) != _num(args[1]):
                    fail(where, f"hash of {args[0]} is 0x{elf_hash(args[0]):08X}")
            elif subject == "shared-hash":
                h = _num(args[0])
                names = [t.name for t in by_hash.get(h, [])]
                if names != args[1:]:
                    fail(where, f"types of hash {args[0]}: {' '.join(names) or 'none'}")
            elif subject == "record-words":
                v = validations().get(args[0])
                words = mathml.record_words(math, args[0])
                if words is None:
                    words = v.words if v else (1 if schema.checks and args[0] in schema.checks.lengths else 0)
                if words != _num(args[1]):
                    fail(where, f"record of {args[0]}: {words} words, expected {args[1]}")
            elif subject.startswith("scope-"):
                failure = scopemaps.check(schema, subject, args)
                if failure:
                    fail(where, failure)
            elif subject == "unproduced":
                missing = sorted(t.ident for t in types if t.ident not in produced)
                if missing != sorted(args):
                    fail(where, f"types no row produces: {' '.join(missing) or 'none'}")
            else:
                value = count(subject, args[:-1])
                if value is None:
                    fail(where, f"unknown expectation '{subject}'")
                elif value != _num(args[-1]):
                    fail(where, f"{' '.join(words[:-1])}: expected {args[-1]}, got {value}")
        except (IndexError, ValueError):
            fail(where, f"malformed expectation '{' '.join(words)}'")
    # Invariants that hold for every schema description.
    _check_models_name_their_rows(schema, validations(), fail)
    for t in types:
        if t.type_id == 0 and t.ident in produced:
            fail(t.where, f"{t.ident} is produced by a row but has no id")
    for pid in schema.rows:
        if not any(t.type_id == pid for t in types):
            fail("rows", f"parent id {pid} belongs to no type")
    # Reports name an attribute through the name map: every declared attribute must be in it.
    texts = {i.text for i in inserts}
    for attrs in schema.attributes.values():
        for a in attrs:
            if a.name not in texts:
                fail(a.where, f"attribute name {a.name} is not in the name map")
    return failures


def _check_models_name_their_rows(schema: Schema, vals, fail) -> None:
    """A model names every child that its parent's rows give, so each child's open check has a
    case for every modelled parent (a substitution head stands for its members)."""
    subs = schema.checks.substitutions if schema.checks else {}
    for ident, v in vals.items():
        named = set()
        stack = [v.tree]
        while stack:
            node = stack.pop()
            if hasattr(node, "items"):
                stack.extend(node.items)
                continue
            child = derived.resolve_child(schema, v, node.name)
            if child is not None:
                named.add(child.ident)
                named.update(subs.get(child.ident, ()))
        for r in schema.rows.get(v.type.type_id, []):
            if r.child.ident not in named:
                fail(v.type.where, f"the model of {ident} does not name its child {r.child_name}")
