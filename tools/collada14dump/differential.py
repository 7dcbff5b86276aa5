#!/usr/bin/env python3
"""Differential test of the content checks against the published schema (xmllint as oracle).

  differential.py [--version 1.5] --xmllint xmllint --xsd collada-1.4.1.xsd --dump collada14dump \
                  [--emulator RUNNER] --work DIR doc.dae...

RUNNER, when given, runs the dump program (Wine for the Windows build's).

Every document must pass xmllint and give no report from our checks but those the checks
are specified to give valid content (MathML), which its mutants may give too. Then mutants of
them (a child dropped, a child doubled, two siblings swapped, a child moved after the
last extra, a bad enumeration or pattern value) go to both. Where the verdicts differ,
the mutant must fall in one of the known classes below, each with its reason; any other
disagreement fails the test. Deterministic: no randomness, one mutant per kind and
(parent, child) pair.
"""
from __future__ import annotations

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# Known classes of disagreement: (class, reason, test over (mutation, xmllint messages)) where
# the schema rejects alone, (class, reason, test over our reports) where we report alone.
MISSED_14 = [
    ("identity", "ID uniqueness is no part of the content checks",
     lambda m, x: all("xs:ID'" in e for e in x)),
    ("attribute", "attribute values and required attributes are checked by the attribute handlers, not here",
     lambda m, x: all("attribute" in e for e in x)),
    ("idref-items", "the items of an IDREF_array are counted, not matched (any item passes)",
     lambda m, x: m.startswith("value IDREF_array")),
    ("text-value", "the NCName text of simple-content elements is checked by the element handlers",
     lambda m, x: m.startswith("value") and all("is not a valid value" in e for e in x)),
]
STRICTER_14 = [
    ("profile-order", "xmllint accepts a newparam between two profiles of an effect, which the schema's "
     "sequence forbids (its automaton for the repeated substitution group)",
     lambda r: all("sibling: fx_profile_abstract" in e for e in r)),
    ("order-required", "a cube primary needs its six order children (the schema makes them optional)",
     lambda r: all("child: order" in e or "Element: order" in e for e in r)),
]
MISSED_15 = MISSED_14
STRICTER_15 = [
    ("one-transformation", "a mass frame, an attachment_end and the frames hold one transformation, "
     "the frames but frame_origin and the attachment_end at least one",
     lambda r: all(re.search(r"Element: (rotate|translate|frame_tip|frame_tcp|frame_object|attachment_end|"
                             r"mass_frame)\b", e) for e in r)),
]

# Reports the checks give valid content as specified, pinned by the parser's own tests: a
# document may give these, and its mutants are judged on what they report beyond them.
MATHML = "{http://www.w3.org/1998/Math/MathML}"
MATHML_SPECIFIED = ("mathml-specified", "the MathML checks report some valid formulas (annotation_xml, "
                    "matrix rows, containers whose children record nothing in them), as specified",
                    lambda e, mathml: any(f"Element: {n}," in e for n in mathml))

VERSIONS = {
    "1.4": dict(ns="http://www.collada.org/2005/11/COLLADASchema", skipped={"init_as_target", "init_as_null"},
                enum_text={"up_axis", "wrap_s", "wrap_t", "wrap_p", "minfilter", "magfilter", "mipfilter",
                           "modifier", "channels", "range", "precision", "option", "order"},
                ncname_text={"semantic", "layer", "Name_array", "IDREF_array"},
                missed=MISSED_14, stricter=STRICTER_14, specified=[]),
    # The shader profiles and the MathML of formulas are other areas' checks.
    "1.5": dict(ns="http://www.collada.org/2008/03/COLLADASchema",
                skipped={"profile_GLES2", "profile_GLSL", "profile_CG", "profile_GLES", "math", "unnormalized"},
                enum_text={"up_axis", "wrap_s", "wrap_t", "wrap_p", "minfilter", "magfilter", "mipfilter",
                           "modifier"},
                ncname_text={"semantic", "layer", "Name_array", "IDREF_array"},
                missed=MISSED_15, stricter=STRICTER_15, specified=[MATHML_SPECIFIED]),
}
NS = Q = ""
SKIPPED, ENUM_TEXT, NCNAME_TEXT, MISSED, STRICTER, SPECIFIED = set(), set(), set(), [], [], []


def use_version(version):
    global NS, Q, SKIPPED, ENUM_TEXT, NCNAME_TEXT, MISSED, STRICTER, SPECIFIED
    v = VERSIONS[version]
    NS, SKIPPED, ENUM_TEXT, NCNAME_TEXT = v["ns"], v["skipped"], v["enum_text"], v["ncname_text"]
    Q = "{" + NS + "}"
    MISSED, STRICTER, SPECIFIED = v["missed"], v["stricter"], v["specified"]


def report_key(line):
    """A report without its place, which a mutation moves."""
    return re.sub(r", Line: \d+, Column: \d+", "", line)


def beyond(reports, allowed):
    """The reports left once each allowed one is taken away (as a multiset)."""
    left = list(allowed)
    out = []
    for r in reports:
        k = report_key(r)
        if k in left:
            left.remove(k)
        else:
            out.append(r)
    return out


def xmllint_verdicts(xmllint, xsd, paths):
    """path -> (valid, [error messages]) for each path, in batches."""
    out = {}
    for i in range(0, len(paths), 300):
        batch = paths[i:i + 300]
        proc = subprocess.run([xmllint, "--noout", "--nonet", "--schema", xsd] + batch,
                              capture_output=True, text=True)
        errors = {p: [] for p in batch}
        valid = {}
        for line in proc.stderr.splitlines():
            m = re.match(r"^(.*?) (validates|fails to validate)$", line)
            if m and m.group(1) in errors:
                valid[m.group(1)] = m.group(2) == "validates"
                continue
            for p in batch:
                if line.startswith(p + ":"):
                    errors[p].append(line[len(p) + 1:])
                    break
        for p in batch:
            out[p] = (valid.get(p, False), errors[p])
    return out


def our_reports(dump, paths):
    """path -> the report lines of our checks, for a batch of documents in one run (dump: the
    command, a list)."""
    proc = subprocess.run(dump + paths, capture_output=True, text=True)
    # One document has no "document" line before its own.
    out = {paths[0]: []} if len(paths) == 1 else {}
    current = out.get(paths[0])
    for line in proc.stdout.splitlines():
        if len(paths) > 1 and line.startswith("document ") and line[len("document "):] in paths:
            current = out.setdefault(line[len("document "):], [])
        elif current is not None and not line.startswith("elements "):
            current.append(line)
    return {p: out.get(p, ["no output"]) for p in paths}


def local(tag):
    return tag[len(Q):] if isinstance(tag, str) and tag.startswith(Q) else None


def parents(root):
    """Elements whose element children the checks see, in document order."""
    def walk(e):
        name = local(e.tag)
        if name is None or name in SKIPPED or (name == "technique" and e.get("profile") is not None):
            return
        yield e
        for c in e:
            yield from walk(c)
    yield from walk(root)


def mutants(path, seen):
    """(description, text) of the mutants of one document; `seen` holds the (kind, parent,
    child) keys mutated so far, in any document."""
    ET.register_namespace("", NS)
    tree = ET.parse(path)
    root = tree.getroot()
    out = []

    def emit(kind, parent, child, apply, undo):
        key = (kind, local(parent.tag), local(child.tag))
        if key in seen:
            return
        seen.add(key)
        apply()
        out.append((f"{kind} {local(child.tag)} in {local(parent.tag)} ({os.path.basename(path)})",
                    ET.tostring(root, encoding="unicode")))
        undo()

    for p in list(parents(root)):
        kids = [c for c in p if local(c.tag)]
        for i, c in enumerate(kids):
            idx = list(p).index(c)
            emit("drop", p, c, lambda: p.remove(c), lambda: p.insert(idx, c))
            twin = ET.fromstring(ET.tostring(c))
            emit("double", p, c, lambda: p.insert(idx + 1, twin), lambda: p.remove(twin))
            if i + 1 < len(kids) and kids[i + 1].tag != c.tag:
                n = kids[i + 1]

                def swap(a=c, b=n):
                    ia, ib = list(p).index(a), list(p).index(b)
                    p.remove(b)
                    p.insert(ia, b)
                emit("swap", p, c, swap, lambda a=c, b=n: swap(b, a))
            extras = [e for e in kids if local(e.tag) == "extra"]
            if extras and local(c.tag) != "extra" and list(p).index(c) < list(p).index(extras[-1]):
                def move(a=c, last=extras[-1]):
                    p.remove(a)
                    p.insert(list(p).index(last) + 1, a)
                emit("after-extra", p, c, move, lambda a=c, at=idx: (p.remove(a), p.insert(at, a)))
            if not list(c) and local(c.tag) in ENUM_TEXT | NCNAME_TEXT and (c.text or "").strip():
                old = c.text
                bad = "BOGUS_VALUE" if local(c.tag) in ENUM_TEXT else "1bad"

                def set_text(e=c, t=bad):
                    e.text = t
                emit("value", p, c, set_text, lambda e=c, t=old: set_text(e, t))
    return out


def classify(table, *args):
    for name, reason, test in table:
        if test(*args):
            return name, reason
    return None, None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--xmllint", required=True)
    ap.add_argument("--xsd", required=True)
    ap.add_argument("--dump", required=True)
    ap.add_argument("--emulator", default="")
    ap.add_argument("--work", required=True)
    ap.add_argument("--version", choices=sorted(VERSIONS), default="1.4")
    ap.add_argument("documents", nargs="+")
    args = ap.parse_args()
    dump = ([args.emulator] if args.emulator else []) + [args.dump]
    use_version(args.version)
    os.makedirs(args.work, exist_ok=True)
    failures = []

    verdicts = xmllint_verdicts(args.xmllint, args.xsd, args.documents)
    specified = {}
    for doc in args.documents:
        if not verdicts[doc][0]:
            failures.append(f"{doc}: the schema rejects it: {verdicts[doc][1][:1]}")
        reports = our_reports(dump, [doc])[doc]
        mathml = {e.tag[len(MATHML):] for e in ET.parse(doc).iter() if str(e.tag).startswith(MATHML)}
        unexplained = [r for r in reports if not any(test(r, mathml) for _, _, test in SPECIFIED)]
        if unexplained:
            failures.append(f"{doc}: reports {unexplained[:3]}")
        specified[os.path.basename(doc)] = [report_key(r) for r in reports]

    cases, seen = [], set()
    for doc in args.documents:
        cases += mutants(doc, seen)
    paths = []
    for n, (what, text) in enumerate(cases):
        path = os.path.join(args.work, f"mutant{n:04d}.dae")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        paths.append(path)
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        # At most 500 documents a run, and a command line Windows takes (32767 characters).
        batches, size = [[]], 0
        for path in paths:
            if len(batches[-1]) == 500 or size + len(path) + 3 > 30000:
                batches.append([])
                size = 0
            batches[-1].append(path)
            size += len(path) + 3
        theirs = [pool.submit(xmllint_verdicts, args.xmllint, args.xsd, b) for b in batches]
        mine = [pool.submit(our_reports, dump, b) for b in batches]
        verdicts, reported = {}, {}
        for t, m in zip(theirs, mine):
            verdicts.update(t.result())
            reported.update(m.result())
    ours = [beyond(reported[p], specified.get(re.search(r"\(([^()]*)\)$", what).group(1), []))
            for (what, _), p in zip(cases, paths)]
    counts = {}
    agree = 0
    for (what, _), path, reports in zip(cases, paths, ours):
        valid, messages = verdicts[path]
        if valid != (not reports):
            if valid:
                name, reason = classify(STRICTER, reports)
            else:
                name, reason = classify(MISSED, what, messages)
            if name is None:
                failures.append(f"{what}: schema {'accepts' if valid else 'rejects'} "
                                f"{messages[:2]}, ours {reports[:3]}")
                continue
            counts.setdefault((name, reason, "ours report" if valid else "schema rejects"), []).append(what)
        else:
            agree += 1
    print(f"{len(cases)} mutants, {agree} with the same verdict")
    for (name, reason, side), whats in sorted(counts.items()):
        print(f"{len(whats):5d} {side} only: {name}: {reason}")
        for w in whats[:3]:
            print(f"        e.g. {w}")
    for f in failures:
        print("FAILED", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
