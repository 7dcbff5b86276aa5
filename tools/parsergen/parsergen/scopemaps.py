"""Partial-load scope maps: which element types each scope's handler map holds.

Description lines (any file of the description):
  scope-map <flag> <builder> <scope element type>|extra-paths
                             one map, in table order; a scope map holds the root type, the
                             scope element and every type the resolution admits inside it;
                             the extra-paths map holds the head element with its content
                             (not what an extra inside it holds) and one type of every element
                             name from which `extra` is reached
  scope-head <type>          the head element of the extra-paths map (asset)
  scope-name <name> <type>   the type the extra-paths map holds for a name of several types
  scope-select <kind> <flag>... [unless-requested]
                             the scope flags a partial load of an object kind selects; with
                             unless-requested only while that kind was not requested before
  scope-also-requests <kind> <kinds>
                             kinds a load of <kind> marks as requested as well
Expectations (expect lines):
  expect scope-keys <flag> <n>          distinct keys of a map
  expect scope-types <flag> <n>         element types (records) of a map
  expect scope-union <n> [<flag>...]    distinct keys of the maps of the flags together (all maps
                                        when none is given)
  expect scope-holds <flag> <type>...   types with a record in the map
  expect scope-lacks <flag> <type>...   types without one
  expect scope-key <flag> <hash> <type>...
                                        the types holding records under one key, by name
  expect scope-reach <type> <n>         types at or below a type (itself included)
  expect scope-child <parent> <child> <n> <alone>
                                        of a child type of a parent type: the types at or below
                                        it, and how many of those lie below no other child
A scope map holds no type of another namespace (MathML); a description whose scopes reach
one stops the generator.
"""
from __future__ import annotations

from dataclasses import dataclass
from typing import Dict, List, Optional, Set, Tuple

from .loader import DefError
from .model import ElementType, Schema
from .names import version_suffix

EXTRA_PATHS = "extra-paths"
ALL_KINDS = 0xFFFF


@dataclass(frozen=True)
class ScopeMap:
    flag: int
    builder: str
    scope: str                       # scope element ident, or EXTRA_PATHS
    types: Tuple[ElementType, ...]   # in schema order
    where: str

    @property
    def keys(self) -> Set[int]:
        return {t.hash for t in self.types}


@dataclass(frozen=True)
class Selection:
    kind: int
    flags: int
    unless_requested: bool


@dataclass(frozen=True)
class ScopeMaps:
    maps: Tuple[ScopeMap, ...]
    selections: Tuple[Selection, ...]
    also_requests: Tuple[Tuple[int, int], ...]

    def by_flag(self, flag: int) -> Optional[ScopeMap]:
        for m in self.maps:
            if m.flag == flag:
                return m
        return None


def _int(word: str, where: str) -> int:
    try:
        return int(word, 0)
    except ValueError:
        raise DefError(f"{where}: expected a number, got '{word}'") from None


def _closure(schema: Schema, start: ElementType, avoid: str = "") -> Dict[str, ElementType]:
    """`start` and every type the resolution admits at any depth inside it, other than
    through children named `avoid`."""
    seen = {start.ident: start}
    pending = [start]
    while pending:
        t = pending.pop()
        for r in schema.rows.get(t.type_id, []):
            if r.child.ident not in seen and r.child_name != avoid:
                seen[r.child.ident] = r.child
                pending.append(r.child)
    return seen


def _names_reaching(schema: Schema, target: str) -> Tuple[Set[str], Dict[str, Set[str]]]:
    """Element names from which `target` is reached by names (the types of a name merged),
    and the types of every name; types of another namespace (MathML) take no part."""
    root = schema.type_by_ident(schema.root)
    types_of: Dict[str, Set[str]] = {root.name: {root.ident}}
    for r in schema.all_rows():
        if not r.child.namespace:
            types_of.setdefault(r.child_name, set()).add(r.child.ident)
    names_of: Dict[str, Set[str]] = {}
    for name, idents in types_of.items():
        for ident in idents:
            names_of.setdefault(ident, set()).add(name)
    ids = {}
    for t in schema.types:
        ids.setdefault(t.type_id, []).append(t.ident)
    before: Dict[str, Set[str]] = {}
    for pid, rows in schema.rows.items():
        parent_names = {n for ident in ids.get(pid, []) for n in names_of.get(ident, ())}
        for r in rows:
            before.setdefault(r.child_name, set()).update(parent_names)
    reached = {target}
    pending = [target]
    while pending:
        for name in before.get(pending.pop(), ()):
            if name not in reached:
                reached.add(name)
                pending.append(name)
    return reached, types_of


def derive(schema: Schema) -> ScopeMaps:
    """The scope maps of the description, derived once; raises DefError on a bad line."""
    cached = getattr(schema, "_scope_maps", None)
    if cached is None:
        cached = _derive(schema)
        schema._scope_maps = cached
    return cached


def _derive(schema: Schema) -> ScopeMaps:
    idents = {t.ident: t for t in schema.types}
    heads: List[str] = []
    chosen: Dict[str, Tuple[str, str]] = {}
    entries: List[Tuple[int, str, str, str]] = []
    selections: List[Selection] = []
    also: List[Tuple[int, int]] = []

    def known(ident: str, where: str) -> ElementType:
        if ident not in idents:
            raise DefError(f"{where}: unknown type '{ident}'")
        return idents[ident]

    for keyword, w, where in schema.scope_lines:
        if keyword == "scope-map":
            if len(w) != 3 or not w[1].isidentifier():
                raise DefError(f"{where}: scope-map takes a flag, a builder and a scope type or {EXTRA_PATHS}")
            flag = _int(w[0], where)
            if flag == 0 or flag & (flag - 1):
                raise DefError(f"{where}: scope flag {w[0]} is not a single bit")
            if entries and flag <= entries[-1][0]:
                raise DefError(f"{where}: scope flags must ascend")
            if w[2] != EXTRA_PATHS:
                known(w[2], where)
            entries.append((flag, w[1], w[2], where))
        elif keyword == "scope-head":
            if len(w) != 1:
                raise DefError(f"{where}: scope-head takes one type")
            known(w[0], where)
            heads.append(w[0])
        elif keyword == "scope-name":
            if len(w) != 2:
                raise DefError(f"{where}: scope-name takes an element name and a type")
            known(w[1], where)
            if w[0] in chosen:
                raise DefError(f"{where}: name {w[0]} already given at {chosen[w[0]][1]}")
            chosen[w[0]] = (w[1], where)
        elif keyword == "scope-select":
            unless = bool(w) and w[-1] == "unless-requested"
            numbers = w[:-1] if unless else w
            if len(numbers) < 2:
                raise DefError(f"{where}: scope-select takes a kind and its scope flags")
            flags = 0
            for x in numbers[1:]:
                flags |= _int(x, where)
            selections.append(Selection(_int(numbers[0], where), flags, unless))
        elif keyword == "scope-also-requests":
            if len(w) != 2:
                raise DefError(f"{where}: scope-also-requests takes a kind and the kinds it adds")
            also.append((_int(w[0], where), _int(w[1], where)))
        else:
            raise DefError(f"{where}: unknown keyword '{keyword}'")

    root = idents[schema.root]
    maps = []
    for flag, builder, scope, where in entries:
        if scope == EXTRA_PATHS:
            held: Dict[str, ElementType] = {}
            # The head's content, not what its own extra holds; the extras come with the names.
            for head in heads:
                held.update(_closure(schema, idents[head], avoid="extra"))
            reached, types_of = _names_reaching(schema, "extra")
            for name in sorted(reached):
                options = types_of[name]
                if len(options) == 1:
                    ident = next(iter(options))
                    if name in chosen:
                        raise DefError(f"{chosen[name][1]}: {name} names one type only; no choice to make")
                elif name in chosen:
                    ident = chosen[name][0]
                    if ident not in options:
                        raise DefError(f"{chosen[name][1]}: {ident} is no type of the name {name}")
                else:
                    raise DefError(f"{where}: the name {name} has types {', '.join(sorted(options))}; "
                                   "give the one held with scope-name")
                held[ident] = idents[ident]
            unused = sorted(set(chosen) - reached)
            if unused:
                raise DefError(f"{chosen[unused[0]][1]}: {unused[0]} does not reach extra")
        else:
            held = _closure(schema, idents[scope])
            held[root.ident] = root
        foreign = sorted(t.ident for t in held.values() if t.namespace)
        if foreign:
            raise DefError(f"{where}: the scope reaches {foreign[0]} of another namespace")
        types = tuple(sorted(held.values(), key=lambda t: t.order))
        maps.append(ScopeMap(flag, builder, scope, types, where))
    return ScopeMaps(tuple(maps), tuple(selections), tuple(also))


def check(schema: Schema, subject: str, args: List[str]) -> Optional[str]:
    """The failure of one scope expectation, or None."""
    maps = derive(schema)
    if subject == "scope-union":
        flags = [int(x, 0) for x in args[1:]]
        chosen = [m for m in maps.maps if not flags or m.flag in flags]
        if len(chosen) != (len(flags) or len(maps.maps)):
            return f"scope-union: no scope map of some flag of {' '.join(args[1:])}"
        got = len(set().union(*(m.keys for m in chosen)))
        return None if got == int(args[0], 0) else f"{' '.join([subject] + args[1:])}: expected {args[0]}, got {got}"
    if subject in ("scope-reach", "scope-child"):
        return _check_reach(schema, subject, args)
    m = maps.by_flag(int(args[0], 0))
    if m is None:
        return f"{subject}: no scope map of flag {args[0]}"
    held = {t.ident for t in m.types}
    if subject == "scope-keys":
        got = len(m.keys)
    elif subject == "scope-types":
        got = len(m.types)
    elif subject == "scope-holds":
        missing = [x for x in args[1:] if x not in held]
        return f"{subject} {args[0]}: lacks {' '.join(missing)}" if missing else None
    elif subject == "scope-lacks":
        present = [x for x in args[1:] if x in held]
        return f"{subject} {args[0]}: holds {' '.join(present)}" if present else None
    elif subject == "scope-key":
        names = [t.name for t in m.types if t.hash == int(args[1], 0)]
        return None if names == args[2:] else f"{subject} {args[0]} {args[1]}: held by {' '.join(names) or 'none'}"
    else:
        return f"unknown expectation '{subject}'"
    return None if got == int(args[1], 0) else f"{subject} {args[0]}: expected {args[1]}, got {got}"


def _check_reach(schema: Schema, subject: str, args: List[str]) -> Optional[str]:
    start = schema.type_by_ident(args[0])
    if start is None:
        return f"{subject}: unknown type '{args[0]}'"
    if subject == "scope-reach":
        got = len(_closure(schema, start))
        return None if got == int(args[1], 0) else f"{subject} {args[0]}: expected {args[1]}, got {got}"
    below = {r.child.ident: set(_closure(schema, r.child)) for r in schema.rows.get(start.type_id, [])}
    if args[1] not in below:
        return f"{subject} {args[0]}: no child type {args[1]}"
    own = below.pop(args[1])
    got = (len(own), len(own - set().union(*below.values())))
    want = (int(args[2], 0), int(args[3], 0))
    return None if got == want else f"{subject} {args[0]} {args[1]}: expected {want[0]} {want[1]}, got {got[0]} {got[1]}"


def _items(m: ScopeMap) -> str:
    return f"k{m.builder[0].upper()}{m.builder[1:]}"


def emit(schema: Schema, banner: str, header_dir: str) -> Dict[str, str]:
    """<Prefix>ScopeMaps.h and .cpp: the builders, the table, its initialiser and the selection rule."""
    maps = derive(schema)
    prefix, v = schema.prefix, version_suffix(schema)
    lower = prefix[0].lower() + prefix[1:]
    hashes: Dict[int, int] = {}
    for t in schema.types:
        hashes[t.hash] = hashes.get(t.hash, 0) + 1
    n = len(maps.maps)
    h = [banner, "#pragma once", "", '#include "parser/runtime/ScopeMaps.h"', "", "#include <cstdint>",
         "#include <span>", "",
         f"// The {n} partial-load scope maps of the {prefix} parser, each built once on its first call.",
         "// Types that share a key keep a record each, as in the full handler map."]
    h += [f"const ElementHandlerMap* {m.builder}();" for m in maps.maps]
    h += ["", "// Builds every scope map in table order and stores it in its table entry. The module's",
          "// load-time initialisation calls it once, before the loader copies the table.",
          f"void initScopeMapTable{v}();",
          f"// The {n} entries in ascending flag order; a map is null until initScopeMapTable{v} has run.",
          f"std::span<const ScopeMapEntry> scopeMapTable{v}();", "",
          "// The scope flags that a partial load of `objectKinds` selects, given the kinds already",
          "// requested; 0 when every kind is asked for (the full map serves then).",
          f"uint32_t scopeFlagsForObjectKinds{v}(uint32_t objectKinds, uint32_t requestedKinds);",
          "// `objectKinds` with the kinds a load of them requests as well.",
          f"uint32_t objectKindsRequestedWith{v}(uint32_t objectKinds);", ""]
    c = [banner, f'#include "{header_dir}/{prefix}ScopeMaps.h"', f'#include "{header_dir}/{prefix}SchemaParser.h"',
         "", "#include <array>", "#include <cstddef>", "", "namespace {", ""]
    helpers = [
         "// One record to assign: a type by its index in schema order, and whether its key is shared.",
         "struct ScopeMapItem {", "    uint16_t typeIndex;", "    bool sharedKey;", "};", "",
         "[[maybe_unused]] void fillScopeMap(ElementHandlerMap& map, std::span<const ScopeMapItem> items) {",
         f"    const SchemaTables& tables = {lower}Tables();",
         "    for (const ScopeMapItem& item : items) {",
         "        const SchemaTypeInfo& type = tables.types[item.typeIndex];",
         "        ElementHandlers& record = item.sharedKey ? map.forType(type.typeHash, type.typeId) : map[type.typeHash];",
         f"        record = {lower}Handlers(item.typeIndex);", "    }", "}", "",
         "// The map of one item list, filled on the first call; destroyed at unload after the maps built later.",
         "template <const auto& items>", "const ElementHandlerMap* builtScopeMap() {",
         "    static ElementHandlerMap map;", "    static bool filled = false;", "    if (!filled) {",
         "        fillScopeMap(map, items);", "        filled = true;", "    }", "    return &map;", "}", ""]
    if maps.maps:
        c += helpers
    for m in maps.maps:
        items = [f"{{{t.order}, {'true' if hashes[t.hash] > 1 else 'false'}}}" for t in m.types]
        c.append(f"// {m.flag:#x}: {len(m.keys)} keys, {len(m.types)} types.")
        c.append(f"constexpr ScopeMapItem {_items(m)}[] = {{")
        for k in range(0, len(items), 8):
            c.append("    " + ", ".join(items[k:k + 8]) + ",")
        c += ["};", ""]
    c += [f"std::array<ScopeMapEntry, {n}> gTable = {{{{"]
    c += [f"    {{{m.flag:#x}u, nullptr}}," for m in maps.maps]
    c += ["}};", "", "}  // namespace", ""]
    for m in maps.maps:
        c.append(f"const ElementHandlerMap* {m.builder}() {{ return builtScopeMap<{_items(m)}>(); }}")
    c.append("")
    c += [f"void initScopeMapTable{v}() {{"]
    c += [f"    gTable[{i}].map = {m.builder}();" for i, m in enumerate(maps.maps)]
    c += ["}", "",
          f"std::span<const ScopeMapEntry> scopeMapTable{v}() {{", "    return gTable;", "}", "",
          f"uint32_t scopeFlagsForObjectKinds{v}(uint32_t objectKinds, uint32_t requestedKinds) {{",
          f"    if ((objectKinds & {ALL_KINDS:#x}u) == {ALL_KINDS:#x}u) {{", "        return 0;", "    }",
          "    uint32_t flags = 0;"]
    for s in maps.selections:
        cond = f"(objectKinds & {s.kind:#x}u) != 0"
        if s.unless_requested:
            cond += f" && (requestedKinds & {s.kind:#x}u) == 0"
        c += [f"    if ({cond}) {{", f"        flags |= {s.flags:#x}u;", "    }"]
    c += ["    return flags;", "}", "", f"uint32_t objectKindsRequestedWith{v}(uint32_t objectKinds) {{",
          "    uint32_t kinds = objectKinds;"]
    for kind, adds in maps.also_requests:
        c += [f"    if ((objectKinds & {kind:#x}u) != 0) {{", f"        kinds |= {adds:#x}u;", "    }"]
    c += ["    return kinds;", "}", ""]
    return {f"{prefix}ScopeMaps.h": "\n".join(h), f"{prefix}ScopeMaps.cpp": "\n".join(c)}
