"""Content-model notation and the state sets that follow from it.

Notation: "a, b" sequence; "( a | b )" choice (an alternative may be a sequence);
suffixes ? * + {m,n} (n may be 'unbounded') on names and parenthesised groups;
a name may be written as a generated type name in backticks.

For a state record the accepted set of a child and the final set of the model
follow from the positions of the model (Glushkov): first, last, nullable and
follow, merged by name.  START stands for the start state of a record.
"""
from __future__ import annotations

import re
from dataclasses import dataclass
from typing import Dict, FrozenSet, List, Set, Tuple, Union

UNBOUNDED = -1
START = "<start>"


class ModelError(Exception):
    pass


@dataclass(frozen=True)
class Particle:
    name: str          # as written (local name or backticked type name)
    min: int
    max: int           # UNBOUNDED for no limit
    position: int


@dataclass(frozen=True)
class Group:
    kind: str          # "seq" or "choice"
    items: Tuple["Node", ...]
    min: int
    max: int


Node = Union[Particle, Group]

_TOKEN = re.compile(r"\s*(`[^`]+`|[A-Za-z_][A-Za-z0-9_.\-]*|\{\s*\d+\s*,\s*(?:\d+|unbounded)\s*\}|[(),|?*+])")


def _tokens(text: str) -> List[str]:
    out, pos = [], 0
    text = text.rstrip()
    while pos < len(text):
        m = _TOKEN.match(text, pos)
        if not m:
            raise ModelError(f"unexpected '{text[pos:].strip()[:10]}' at column {pos + 1}")
        out.append(m.group(1))
        pos = m.end()
    return out


class _Parser:
    def __init__(self, text: str):
        self.toks = _tokens(text)
        self.i = 0
        self.positions = 0

    def peek(self):
        return self.toks[self.i] if self.i < len(self.toks) else None

    def take(self):
        t = self.peek()
        self.i += 1
        return t

    def occurrence(self) -> Tuple[int, int]:
        t = self.peek()
        if t == "?":
            self.take(); return 0, 1
        if t == "*":
            self.take(); return 0, UNBOUNDED
        if t == "+":
            self.take(); return 1, UNBOUNDED
        if t and t.startswith("{"):
            self.take()
            lo, hi = [x.strip() for x in t[1:-1].split(",")]
            lo_v, hi_v = int(lo), (UNBOUNDED if hi == "unbounded" else int(hi))
            if hi_v != UNBOUNDED and hi_v < lo_v:
                raise ModelError(f"bad range {t}")
            return lo_v, hi_v
        return 1, 1

    def sequence(self) -> Node:
        items = [self.term()]
        while self.peek() == ",":
            self.take()
            items.append(self.term())
        return items[0] if len(items) == 1 else Group("seq", tuple(items), 1, 1)

    def alternatives(self) -> Node:
        alts = [self.sequence()]
        while self.peek() == "|":
            self.take()
            alts.append(self.sequence())
        return alts[0] if len(alts) == 1 else Group("choice", tuple(alts), 1, 1)

    def term(self) -> Node:
        t = self.take()
        if t is None:
            raise ModelError("model ends early")
        if t == "(":
            inner = self.alternatives()
            if self.take() != ")":
                raise ModelError("missing ')'")
            lo, hi = self.occurrence()
            if isinstance(inner, Particle):
                # "( a )" is a choice of one: a counter record reports it empty with 12.
                inner = Group("choice", (inner,), 1, 1)
            return Group(inner.kind, inner.items, lo, hi)
        if t in (",", "|", ")", "?", "*", "+") or t.startswith("{"):
            raise ModelError(f"unexpected '{t}'")
        lo, hi = self.occurrence()
        p = Particle(t.strip("`"), lo, hi, self.positions)
        self.positions += 1
        return p


def parse(text: str) -> Node:
    """Parse a content model; raises ModelError on bad notation."""
    p = _Parser(text)
    node = p.alternatives()
    if p.peek() is not None:
        raise ModelError(f"unexpected '{p.peek()}'")
    return node


def particles(node: Node) -> List[Particle]:
    if isinstance(node, Particle):
        return [node]
    out: List[Particle] = []
    for item in node.items:
        out.extend(particles(item))
    return out


def _analyse(node: Node, follow: Dict[int, Set[int]]):
    """(nullable, first, last) of node; fills follow."""
    if isinstance(node, Particle):
        nullable, first, last = node.min == 0, {node.position}, {node.position}
        if node.max == UNBOUNDED or node.max > 1:
            follow[node.position].add(node.position)
        return nullable, first, last
    parts = [_analyse(item, follow) for item in node.items]
    if node.kind == "choice":
        nullable = any(p[0] for p in parts)
        first = set().union(*(p[1] for p in parts))
        last = set().union(*(p[2] for p in parts))
    else:
        nullable, first, last = True, set(), set()
        for n, f, l in parts:
            for q in last:
                follow[q] |= f
            if nullable:
                first |= f
            last = (last | l) if n else set(l)
            nullable = nullable and n
    if node.min == 0:
        nullable = True
    if node.max == UNBOUNDED or node.max > 1:
        for q in last:
            follow[q] |= first
    return nullable, first, last


@dataclass(frozen=True)
class StateSets:
    accepted: Dict[str, FrozenSet[str]]   # child name -> names (and START) it may follow
    final: FrozenSet[str]
    names: Tuple[str, ...]                # distinct child names, first appearance order


def state_sets(node: Node) -> StateSets:
    ps = particles(node)
    follow: Dict[int, Set[int]] = {p.position: set() for p in ps}
    nullable, first, last = _analyse(node, follow)
    name_of = {p.position: p.name for p in ps}
    names: List[str] = []
    for p in ps:
        if p.name not in names:
            names.append(p.name)
    accepted: Dict[str, Set[str]] = {n: set() for n in names}
    for q in first:
        accepted[name_of[q]].add(START)
    for q, nexts in follow.items():
        for r in nexts:
            accepted[name_of[r]].add(name_of[q])
    final = {name_of[q] for q in last}
    if nullable:
        final.add(START)
    return StateSets({n: frozenset(s) for n, s in accepted.items()}, frozenset(final), tuple(names))


@dataclass(frozen=True)
class CounterModel:
    """A single sequence or a single choice of particles, one counter each."""
    kind: str                     # "seq" or "choice"
    particles: Tuple[Particle, ...]
    choice_required: bool
    choice_repeated: bool


def counter_model(node: Node) -> CounterModel:
    """The counter form of a flat model; ModelError when a group nests."""
    if isinstance(node, Particle):
        return CounterModel("seq", (node,), False, False)
    for item in node.items:
        if not isinstance(item, Particle):
            raise ModelError("a counter record needs a flat sequence or choice")
    if node.kind == "choice":
        return CounterModel("choice", tuple(node.items), node.min >= 1,
                            node.max == UNBOUNDED or node.max > 1)
    if node.min != 1 or node.max != 1:
        raise ModelError("a repeated sequence needs a state record")
    return CounterModel("seq", tuple(node.items), False, False)
