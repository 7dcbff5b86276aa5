"""MathML checks: a holder-class matrix over the MathML element types, run by the
hand-written routines of MathValidation.h instead of one check per type.

Description lines (any file of the description):
  mathml-holders <type>...          the holder types, one column each, in column order
  mathml-class <letter> <state>...  what a holder's state word may hold under a cell letter
  mathml-content <name>...          the content set (local names; several lines add up)
  mathml-check <type> <parent test> [state=<N>|words=<N>] [close=<states>|close=count:<child>]
      parent test: holders=<cells>  one letter (or '-': not examined) per holder column, '/' groups
                   parent=<states>  the top record is tested whatever the parent is
                   counted          word 0 of the top record counts the element; a second draws 7
      state=<N>: pushes a state record of N words; words=<N>: a zeroed record of N words
      close=<states>: the final states of the own record; close=count:<child>: 8 "child: <child>"
                   while word 0 is 0
  A <states> list joins with '+': start, content, or local names of MathML types.
Expectations:
  expect mathml-checks <n>          types with a check line
  expect mathml-content <n>         names of the content set
"""
from __future__ import annotations

from dataclasses import dataclass
from typing import Dict, List, Optional, Tuple

from .hashing import elf_hash
from .loader import DefError
from .model import ElementType, Schema
from .names import local_names

START, CONTENT = "start", "content"


@dataclass(frozen=True)
class StateSet:
    start: bool
    content: bool
    names: Tuple[str, ...]     # further local names, sorted


@dataclass(frozen=True)
class MathCheck:
    type: ElementType
    columns: Optional[Tuple[Optional[StateSet], ...]]   # by holder column; None: the parent is not read
    any_parent: Optional[StateSet]                      # tested whatever the parent (with columns None)
    counted: bool
    words: int
    state: bool
    finals: Optional[StateSet]
    count_child: Optional[str]                          # close by count: the child name of the 8
    where: str

    @property
    def has_close(self) -> bool:
        return self.finals is not None or self.count_child is not None


@dataclass(frozen=True)
class MathTables:
    holders: Tuple[ElementType, ...]
    content: Tuple[str, ...]
    checks: Dict[str, MathCheck]


def _states(text: str, local_of: Dict[str, ElementType], where: str) -> StateSet:
    parts = text.split("+") if text else []
    names = []
    for p in parts:
        if p not in (START, CONTENT) and p not in local_of:
            raise DefError(f"{where}: '{p}' is no MathML state")
        if p not in (START, CONTENT):
            names.append(p)
    return StateSet(START in parts, CONTENT in parts, tuple(sorted(set(names))))


def build(schema: Schema) -> Optional[MathTables]:
    """The MathML tables, or None when the description has no mathml lines."""
    lines = schema.mathml_lines
    if not lines:
        return None
    uri = schema.type_namespaces.get("mathml", "")
    local = local_names(schema)
    math_types = [t for t in schema.types if uri and t.namespace == uri]
    by_ident = {t.ident: t for t in math_types}
    local_of = {local[t.ident]: t for t in math_types}
    holders: List[ElementType] = []
    classes: Dict[str, str] = {}
    content: List[str] = []
    checks: Dict[str, MathCheck] = {}
    pending = []
    for keyword, w, where in lines:
        if keyword == "mathml-holders":
            for ident in w:
                if ident not in by_ident:
                    raise DefError(f"{where}: '{ident}' is no MathML type")
                holders.append(by_ident[ident])
        elif keyword == "mathml-class":
            if len(w) < 2 or len(w[0]) != 1 or w[0] == "-" or w[0] in classes:
                raise DefError(f"{where}: mathml-class takes a new letter and its states")
            classes[w[0]] = "+".join(w[1:])
        elif keyword == "mathml-content":
            for name in w:
                if name not in local_of or name in content:
                    raise DefError(f"{where}: '{name}' is no MathML name or given twice")
                content.append(name)
        elif keyword == "mathml-check":
            pending.append((w, where))
        else:
            raise DefError(f"{where}: unknown keyword '{keyword}'")
    ids = [h.type_id for h in holders]
    if len(set(ids)) != len(ids):
        raise DefError("mathml-holders: two holders share a type id")
    for w, where in pending:
        if not w or w[0] not in by_ident:
            raise DefError(f"{where}: mathml-check of no MathML type")
        t = by_ident[w[0]]
        if t.ident in checks:
            raise DefError(f"{where}: second mathml-check of {t.ident}")
        opts = {}
        for word in w[1:]:
            key, sep, value = word.partition("=")
            if key in opts:
                raise DefError(f"{where}: option '{key}' given twice")
            opts[key] = value if sep else None
        unknown = set(opts) - {"holders", "parent", "counted", "state", "words", "close"}
        if unknown or sum(k in opts for k in ("holders", "parent", "counted")) != 1 or \
                ("state" in opts and "words" in opts):
            raise DefError(f"{where}: mathml-check takes one of holders=, parent=, counted, and state= or words=")
        columns = None
        if "holders" in opts:
            cells = opts["holders"].replace("/", "")
            if len(cells) != len(holders) or any(c != "-" and c not in classes for c in cells):
                raise DefError(f"{where}: holders= needs {len(holders)} cells of {'-' + ''.join(classes)}")
            columns = tuple(None if c == "-" else _states(classes[c], local_of, where) for c in cells)
        words = int(opts.get("state") or opts.get("words") or 0)
        close, finals, count_child = opts.get("close"), None, None
        if close is not None and close.startswith("count:"):
            count_child = close[len("count:"):]
        elif close is not None:
            finals = _states(close, local_of, where)
        check = MathCheck(t, columns, _states(opts["parent"], local_of, where) if "parent" in opts else None,
                          "counted" in opts, words, "state" in opts, finals, count_child, where)
        # The type list fixes each validateEnd: a close check is its own, a record without one pops.
        expected = "end" if check.has_close else ("pop" if words else "")
        if t.close != expected:
            raise DefError(f"{where}: {t.ident} is listed with '{t.close or 'no end'}', its check needs "
                           f"'{expected or 'no end'}'")
        if check.has_close and not words:
            raise DefError(f"{where}: {t.ident} has a close check but no record")
        checks[t.ident] = check
    return MathTables(tuple(holders), tuple(content), checks)


def record_words(tables: Optional[MathTables], ident: str) -> Optional[int]:
    if tables is None or ident not in tables.checks:
        return None
    return tables.checks[ident].words


def expectation(tables: Optional[MathTables], subject: str) -> Optional[int]:
    if subject == "mathml-checks":
        return len(tables.checks) if tables else 0
    if subject == "mathml-content":
        return len(tables.content) if tables else 0
    return None


def _hashes(names) -> str:
    return ", ".join(f"0x{elf_hash(n):08X}u" for n in names)


def emit(tables: MathTables, local: Dict[str, str]) -> Tuple[List[str], List[str]]:
    """(header lines, source lines inside the validation namespace) of the MathML tables."""
    h = ["extern const MathVocabulary kMathVocabulary;"]
    c = ["namespace {", "",
         f"const uint32_t kMathContent[] = {{{_hashes(sorted(tables.content, key=elf_hash))}}};",
         "const MathHolder kMathHolders[] = {"]
    c += [f"    {{{t.type_id}, {k}}},  // {local[t.ident]}"
          for k, t in sorted(enumerate(tables.holders), key=lambda kt: kt[1].type_id)]
    c += ["};", ""]
    sets: Dict[StateSet, str] = {}
    columns: Dict[tuple, str] = {}

    def set_name(s: StateSet) -> str:
        if s not in sets:
            sets[s] = f"kMathStates{len(sets)}"
            names = sorted(s.names, key=elf_hash)
            if names:
                c.append(f"const uint32_t {sets[s]}Names[] = {{{_hashes(names)}}};")
            c.append(f"const MathStateSet {sets[s]} = {{{str(s.start).lower()}, {str(s.content).lower()}, "
                     f"{sets[s] + 'Names' if names else 'nullptr'}, {len(names)}}};")
        return sets[s]

    def column_name(cols) -> str:
        if cols not in columns:
            names = [f"&{set_name(x)}" if x else "nullptr" for x in cols]
            columns[cols] = f"kMathColumns{len(columns)}"
            c.append(f"const MathStateSet* const {columns[cols]}[] = {{{', '.join(names)}}};")
        return columns[cols]

    body = []
    for ident, m in tables.checks.items():
        cols = column_name(m.columns) if m.columns else "nullptr"
        anyp = f"&{set_name(m.any_parent)}" if m.any_parent else "nullptr"
        h.append(f"extern const MathOpenCheck kMathOpen_{ident};")
        body.append(f"const MathOpenCheck kMathOpen_{ident} = {{0x{elf_hash(local[ident]):08X}u, {cols}, {anyp}, "
                    f"{str(m.counted).lower()}, {m.words}, {str(m.state).lower()}}};")
        if m.has_close:
            h.append(f"extern const MathCloseCheck kMathClose_{ident};")
            fin = f"&{set_name(m.finals)}" if m.finals else "nullptr"
            text = f'"child: {m.count_child}"' if m.count_child is not None else "nullptr"
            body.append(f"const MathCloseCheck kMathClose_{ident} = {{{fin}, {text}}};")
    c += ["", "}  // namespace", "",
          f"const MathVocabulary kMathVocabulary = {{kMathContent, {len(tables.content)}, kMathHolders, "
          f"{len(tables.holders)}}};", ""] + body + [""]
    return h, c
