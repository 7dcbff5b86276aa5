"""Reads the line-oriented schema description (.def files) into the model.

Grammar: one fact per line, '#' at the start of a line or after a blank starts a
comment, words are separated by blanks.
  parser <Prefix>                       namespace <uri>
  root <type> <id>                      include <relative file>
  type <name> id=<n|none> content=<kind> [ident=<c++ suffix>] [enum=<table>] [check=<name>] [release]
       [end|pop] [ns=<alias>]           (end/pop: the validateEnd the type list gives; ns: a type-namespace)
  type-namespace <alias> <uri>          (the namespace of the types that name the alias)
  enum <table> <literal>...             (literals in the order of their values)
  attr <type> <name> <kind> [required] [default=<text>] [enum=<table>] [check=<name>] [length=<N>] [field=<name>]
       [min-inclusive=<x>] [max-inclusive=<x>] [max-exclusive=<x>]
                                        (quotes allowed: default="0 0 1"; bounds tested after the conversion)
  state <type> <value kind> [default=<text>] [enum=<table>] [length=<N>] [range=<lo>,<hi>] [param=plain]
        [index=required|optional [index-below=<N>]]
                                        (a render state: attributes value, param and index)
  attributes <type> skip-namespace-declarations [segment-prefix]|collect-all [field=<name>]
                                        (collect-all: every attribute as a name and value pair, unchecked)
  record <name> attr <attr name> <kind> [options]
  record <name> attributes <flag>...    (a record layout that several types share: its attributes and the
                                         flags collect-unknown, uri-reports-rest, skip-namespace-declarations,
                                         segment-prefix; collect-unknown keeps undeclared attributes as pairs)
  record-of <name> <type>...            (the types with that layout)
  handler-gaps                          (emit <prefix>HandlerGaps, the placeholders left per type)
  custom <type> <slot>...               (handlers written by hand: parseAttributes checkOpen checkClose
                                         validateEnd data releaseAttributes)
  row <parent id> <child name> <child id> <child ident>
  name namespace|attribute|element <text>
  open-content <child name> <parent id>...
  foreign-namespace <id>...
  model <type ident> counter|state : <content model>
  end-untested <type ident>...          (a type listed pop whose model has an end test: popped untested)
  group <name> : <content model>       (a named part of models, written %<name> in later models and groups)
  expect <what> <args>...
  scope-...                             (partial-load scope maps, see scopemaps.py)
  mathml-...                            (the MathML holder-class matrix, see mathml.py)
  list-parser <list kind> <parser> <flusher>
                                        (the runtime's list parser of a kind, where it is not the default)
  length <type> <N> | length <type> at-least <N> [running=<check>]
                                        (list-count record of a list type)
  length-family <N>...                  (checkListLength_<N> and checkListLengthStream_<N>)
  pattern <name> [item] <PCRE pattern>  (checkSimpleType_<name>; item: also checkListItem_<name>)
  name-pattern <name> [item] <form>    (checkSimpleType_<name> of an XML name class form: NCName, Name, NMTOKEN
                                        or SIDREF, matched over UTF-8; item: also checkListItem_<name>)
  value-check <name> <argument type> <engine function>
  item-check <list type> <check>       (each item: checkListItem_<check> of a pattern, or a rule)
  value-item <type> <value-check name>  (the check of the one number of a float or int value type)
  substitution <head type> <member type>...
Errors carry file:line.
"""
from __future__ import annotations

import os
import re
import shlex
from typing import Dict, List

from .hashing import elf_hash
from .model import (ATTRIBUTE_KINDS, CONTENT_KINDS, STRING_KINDS, Attribute, ContentModel, ElementType, Enumeration,
                    ListLength, Row, Schema, ValueChecks)


# A '#' inside a word (a pattern such as ^(#(.*))$) is no comment.
_COMMENT = re.compile(r"(?:^|(?<=\s))#")


# The forms of name-pattern, as NamePattern of the validation engine names them.
NAME_FORMS = ("NCName", "Name", "NMTOKEN", "SIDREF")


class DefError(Exception):
    pass


def _int(word: str, where: str) -> int:
    try:
        value = int(word, 0)
    except ValueError:
        raise DefError(f"{where}: expected a number, got '{word}'") from None
    if value < 0:
        raise DefError(f"{where}: negative number '{word}'")
    return value


def _options(words: List[str], where: str) -> Dict[str, str]:
    opts: Dict[str, str] = {}
    for w in words:
        key, sep, value = w.partition("=")
        if key in opts:
            raise DefError(f"{where}: option '{key}' given twice")
        opts[key] = value if sep else ""
    return opts


def _quoted_words(line: str, skip: int, where: str) -> List[str]:
    """The words of a line after its first `skip` words, quotes allowed (default="0 0 1")."""
    try:
        return shlex.split(line.split(None, skip)[skip])
    except ValueError as e:
        raise DefError(f"{where}: {e}") from None


class _Reader:
    def __init__(self, root_dir: str):
        self.root_dir = root_dir
        self.schema = Schema()
        self.idents: Dict[str, ElementType] = {}
        self.pending_rows: List[tuple] = []
        self.schema.checks = ValueChecks()
        self.check_where: Dict[str, str] = {}
        self.groups: Dict[str, str] = {}
        self.records: Dict[str, tuple] = {}

    def read(self, path: str) -> None:
        rel = os.path.relpath(path, self.root_dir)
        if rel in self.schema.sources:
            raise DefError(f"{rel}: included twice")
        self.schema.sources.append(rel)
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        for number, raw in enumerate(lines, 1):
            where = f"{rel}:{number}"
            line = _COMMENT.split(raw, 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0].startswith("scope-"):
                self.schema.scope_lines.append((words[0], words[1:], where))
                continue
            if words[0].startswith("mathml-"):
                self.schema.mathml_lines.append((words[0], words[1:], where))
                continue
            handler = getattr(self, "kw_" + words[0].replace("-", "_"), None)
            if handler is None:
                raise DefError(f"{where}: unknown keyword '{words[0]}'")
            handler(words[1:], where, os.path.dirname(path), line)

    def kw_parser(self, w, where, base, line):
        if len(w) != 1 or not w[0].isidentifier():
            raise DefError(f"{where}: parser takes one identifier")
        self.schema.prefix = w[0]

    def kw_namespace(self, w, where, base, line):
        if len(w) != 1:
            raise DefError(f"{where}: namespace takes one URI")
        self.schema.namespace = w[0]

    def kw_type_namespace(self, w, where, base, line):
        if len(w) != 2 or not w[0].isidentifier():
            raise DefError(f"{where}: type-namespace takes an alias and a URI")
        self.schema.type_namespaces[w[0]] = w[1]

    def kw_root(self, w, where, base, line):
        if len(w) != 2:
            raise DefError(f"{where}: root takes a type and its id")
        self.schema.root, self.schema.root_id = w[0], _int(w[1], where)

    def kw_include(self, w, where, base, line):
        if len(w) != 1:
            raise DefError(f"{where}: include takes one file")
        self.read(os.path.join(base, w[0]))

    def kw_type(self, w, where, base, line):
        if not w:
            raise DefError(f"{where}: type without a name")
        name, opts = w[0], _options(w[1:], where)
        unknown = set(opts) - {"id", "content", "ident", "release", "enum", "check", "end", "pop", "ns"}
        if unknown:
            raise DefError(f"{where}: unknown option '{sorted(unknown)[0]}'")
        if "id" not in opts or "content" not in opts:
            raise DefError(f"{where}: type {name} needs id= and content=")
        type_id = 0 if opts["id"] == "none" else _int(opts["id"], where)
        if opts["content"] not in CONTENT_KINDS:
            raise DefError(f"{where}: unknown content kind '{opts['content']}'")
        ident = opts.get("ident") or name
        if not ident.isidentifier():
            raise DefError(f"{where}: '{ident}' is no C++ identifier")
        if ident in self.idents:
            raise DefError(f"{where}: type {ident} already defined at {self.idents[ident].where}")
        if (opts["content"] == "value:enum") != bool(opts.get("enum")):
            raise DefError(f"{where}: enum= is given exactly for content=value:enum")
        if opts.get("check") and opts["content"] not in ("value:ncname", "value:nmtoken", "value:string"):
            raise DefError(f"{where}: check= is for text values (value:ncname, value:nmtoken, value:string)")
        if "end" in opts and "pop" in opts:
            raise DefError(f"{where}: a type takes end or pop, not both")
        if opts.get("ns") and opts["ns"] not in self.schema.type_namespaces:
            raise DefError(f"{where}: unknown type-namespace '{opts['ns']}'")
        close = "end" if "end" in opts else "pop" if "pop" in opts else ""
        t = ElementType(len(self.schema.types), name, ident, type_id, opts["content"], "release" in opts, where,
                        opts.get("enum", ""), opts.get("check", ""), close,
                        self.schema.type_namespaces.get(opts.get("ns", ""), ""))
        self.schema.types.append(t)
        self.idents[ident] = t

    def kw_row(self, w, where, base, line):
        if len(w) != 4:
            raise DefError(f"{where}: row takes parent id, child name, child id, child type")
        self.pending_rows.append((_int(w[0], where), w[1], _int(w[2], where), w[3], where))

    def kw_name(self, w, where, base, line):
        if len(w) != 2 or w[0] not in ("namespace", "attribute", "element"):
            raise DefError(f"{where}: name takes namespace|attribute|element and a text")
        self.schema.names.append((w[0], w[1]))

    def kw_open_content(self, w, where, base, line):
        if len(w) < 2:
            raise DefError(f"{where}: open-content takes a child name and parent ids")
        self.schema.open_content.append((w[0], tuple(_int(x, where) for x in w[1:])))

    def kw_foreign_namespace(self, w, where, base, line):
        self.schema.foreign_namespace_ids += tuple(_int(x, where) for x in w)

    def kw_model(self, w, where, base, line):
        head, sep, expr = line[len("model"):].partition(":")
        parts = head.split()
        if not sep or len(parts) != 2 or parts[1] not in ("counter", "state"):
            raise DefError(f"{where}: model takes '<type> counter|state : <content model>'")
        self.schema.models.append(ContentModel(parts[0], parts[1], self._expand_groups(expr.strip(), where), where))

    def kw_end_untested(self, w, where, base, line):
        if not w:
            raise DefError(f"{where}: end-untested takes type names")
        for ident in w:
            t = self.idents.get(ident)
            if t is None or t.close != "pop":
                raise DefError(f"{where}: end-untested names '{ident}', which is no type listed with pop")
        self.schema.untested_ends += tuple(w)

    # Named model parts: the long choices (value types, render states) are written once.
    _GROUP_REF = re.compile(r"%([A-Za-z_][A-Za-z0-9_]*)")

    def kw_group(self, w, where, base, line):
        head, sep, expr = line[len("group"):].partition(":")
        name = head.strip()
        if not sep or not name.isidentifier() or not expr.strip():
            raise DefError(f"{where}: group takes '<name> : <content model>'")
        if name in self.groups:
            raise DefError(f"{where}: group {name} given twice")
        self.groups[name] = self._expand_groups(expr.strip(), where)

    def _expand_groups(self, expr: str, where: str) -> str:
        def one(m):
            if m.group(1) not in self.groups:
                raise DefError(f"{where}: unknown group '%{m.group(1)}'")
            return f"( {self.groups[m.group(1)]} )"
        return self._GROUP_REF.sub(one, expr)

    def kw_enum(self, w, where, base, line):
        if len(w) < 2 or not w[0].isidentifier():
            raise DefError(f"{where}: enum takes a table name and its literals")
        if w[0] in self.schema.enums:
            raise DefError(f"{where}: enum {w[0]} already defined at {self.schema.enums[w[0]].where}")
        hashes = {}
        for lit in w[1:]:
            h = elf_hash(lit)
            if h == 0 or h in hashes:
                raise DefError(f"{where}: literal '{lit}' hashes like '{hashes.get(h, '')}' or to 0")
            hashes[h] = lit
        self.schema.enums[w[0]] = Enumeration(w[0], tuple(w[1:]), where)

    def kw_attr(self, w, where, base, line):
        words = _quoted_words(line, 1, where)
        if len(words) < 3:
            raise DefError(f"{where}: attr takes a type, a name and a kind")
        ident, name, kind = words[:3]
        self._add_attribute(ident, name, kind, _options(words[3:], where), where)

    BOUND_OPTIONS = ("min-inclusive", "max-inclusive", "max-exclusive")
    RECORD_FLAGS = ("collect-unknown", "uri-reports-rest", "skip-namespace-declarations", "segment-prefix")

    def kw_record(self, w, where, base, line):
        if len(w) < 2 or w[1] not in ("attr", "attributes"):
            raise DefError(f"{where}: record takes a name, then attr <name> <kind> ... or attributes <flag>...")
        attrs, flags = self.records.setdefault(w[0], ([], []))
        if w[1] == "attributes":
            if not w[2:] or set(w[2:]) - set(self.RECORD_FLAGS):
                raise DefError(f"{where}: record flags are {', '.join(self.RECORD_FLAGS)}")
            flags += w[2:]
            return
        words = _quoted_words(line, 3, where)
        if len(words) < 2:
            raise DefError(f"{where}: record attr takes a name and a kind")
        attrs.append((words[0], words[1], _options(words[2:], where), where))

    def kw_handler_gaps(self, w, where, base, line):
        if w:
            raise DefError(f"{where}: handler-gaps takes nothing")
        self.schema.handler_gaps = True

    def kw_no_attributes(self, w, where, base, line):
        if not w:
            raise DefError(f"{where}: no-attributes takes one or more types")
        self.schema.no_attributes += tuple(w)
        for ident in w:
            self.check_where.setdefault("no-attributes " + ident, where)

    def kw_record_of(self, w, where, base, line):
        if len(w) < 2 or w[0] not in self.records:
            raise DefError(f"{where}: record-of takes a record defined before and its types")
        attrs, flags = self.records[w[0]]
        self.schema.records.setdefault(w[0], []).extend(w[1:])
        for ident in w[1:]:
            for name, kind, opts, at in attrs:
                self._add_attribute(ident, name, kind, dict(opts), at)
            s = self.schema
            if "collect-unknown" in flags:
                s.collect_unknown += (ident,)
            if "uri-reports-rest" in flags:
                s.uri_reports_rest += (ident,)
            if "skip-namespace-declarations" in flags:
                s.skip_namespace_declarations += (ident,)
            if "segment-prefix" in flags:
                s.segment_prefix += (ident,)

    def _add_attribute(self, ident, name, kind, opts, where):
        allowed = {"required", "default", "enum", "check", "length", "min-length", "field"}
        allowed |= set(self.BOUND_OPTIONS)
        if set(opts) - allowed:
            raise DefError(f"{where}: unknown option '{sorted(set(opts) - allowed)[0]}'")
        if "length" in opts and (not kind.startswith("list:") or kind == "list:string"):
            raise DefError(f"{where}: length= is for number and bool lists")
        if "min-length" in opts and kind != "list:string":
            raise DefError(f"{where}: min-length= is for string lists")
        bounds = {k: opts[k] for k in self.BOUND_OPTIONS if k in opts}
        if bounds and kind not in ("float", "uint64", "uint32", "int64", "int32", "int16", "uint8"):
            raise DefError(f"{where}: bounds are for numbers")
        for text in bounds.values():
            try:
                float(text)
            except ValueError:
                raise DefError(f"{where}: bound '{text}' is no number") from None
        if opts.get("check") and kind not in STRING_KINDS + ("list:string",):
            raise DefError(f"{where}: check= is for string attributes and string lists")
        if kind not in ATTRIBUTE_KINDS:
            raise DefError(f"{where}: unknown attribute kind '{kind}'")
        if (kind == "enum") != bool(opts.get("enum")):
            raise DefError(f"{where}: enum= is given exactly for kind enum")
        if "field" in opts and not re.fullmatch(r"[A-Za-z_]\w*", opts["field"]):
            raise DefError(f"{where}: field= names a C++ field")
        attrs = self.schema.attributes.setdefault(ident, [])
        if any(a.name == name for a in attrs):
            raise DefError(f"{where}: attribute {name} of {ident} given twice")
        attrs.append(Attribute(ident, name, kind, "required" in opts, opts.get("default"), opts.get("enum", ""),
                               where, opts.get("check", ""),
                               _int(opts["length"], where) if "length" in opts else None,
                               bounds.get("min-inclusive"), bounds.get("max-inclusive"), bounds.get("max-exclusive"),
                               _int(opts["min-length"], where) if "min-length" in opts else None,
                               opts.get("field") or None))

    # The render-state family: `value` of the state's kind, `param` naming a parameter
    # that supplies it instead, and `index` on the states that address a light or plane.
    STATE_KINDS = ("enum", "float", "int64", "uint8", "bool", "string", "list:float", "list:bool", "list:int")

    def kw_state(self, w, where, base, line):
        words = _quoted_words(line, 1, where)
        if len(words) < 2 or words[1] not in self.STATE_KINDS:
            raise DefError(f"{where}: state takes a type and a value kind of {', '.join(self.STATE_KINDS)}")
        ident, kind = words[:2]
        opts = _options(words[2:], where)
        index = opts.pop("index", None)
        below = opts.pop("index-below", None)
        if index not in (None, "required", "optional") or (below is not None and index is None):
            raise DefError(f"{where}: index=required|optional, index-below=<N> only with an index")
        lo, _, hi = opts.pop("range", "").partition(",")
        if lo:
            opts["min-inclusive"], opts["max-inclusive"] = lo, hi
        param = opts.pop("param", "checked")
        if param not in ("checked", "plain"):
            raise DefError(f"{where}: param=plain stores the param name without its NCName check")
        self._add_attribute(ident, "value", kind, opts, where)
        self._add_attribute(ident, "param", "ncname", {"check": "NCName"} if param == "checked" else {}, where)
        if index is not None:
            iopts = {"required": ""} if index == "required" else {}
            if below is not None:
                iopts["max-exclusive"] = below
            self._add_attribute(ident, "index", "uint64", iopts, where)

    def kw_attributes(self, w, where, base, line):
        segment = len(w) == 3 and w[1] == "skip-namespace-declarations" and w[2] == "segment-prefix"
        named = len(w) == 3 and w[1] == "collect-all" and re.fullmatch(r"field=[A-Za-z_]\w*", w[2]) is not None
        if not (segment or named) and (len(w) != 2 or w[1] not in ("skip-namespace-declarations", "collect-all")):
            raise DefError(f"{where}: attributes takes a type and skip-namespace-declarations [segment-prefix] "
                           "or collect-all [field=<name>]")
        if segment:
            self.schema.segment_prefix += (w[0],)
        if named:
            self.schema.collect_fields[w[0]] = w[2][len("field="):]
        if w[1] == "collect-all":
            self.schema.collect_all += (w[0],)
        else:
            self.schema.skip_namespace_declarations += (w[0],)

    def kw_value_item(self, w, where, base, line):
        if len(w) != 2:
            raise DefError(f"{where}: value-item takes a type and a value-check name")
        if w[0] in self.schema.value_items:
            raise DefError(f"{where}: value-item of {w[0]} given twice")
        self.schema.value_items[w[0]] = w[1]
        self.check_where["value-item " + w[0]] = where

    def kw_list_parser(self, w, where, base, line):
        if len(w) != 3 or not w[0].startswith("list:") or w[0] not in CONTENT_KINDS:
            raise DefError(f"{where}: list-parser takes a list kind, a parser and a flusher")
        self.schema.list_parsers[w[0]] = (w[1], w[2])

    CUSTOM_SLOTS = ("parseAttributes", "checkOpen", "checkClose", "validateEnd", "data", "releaseAttributes")

    def kw_custom(self, w, where, base, line):
        if len(w) < 2 or any(x not in self.CUSTOM_SLOTS for x in w[1:]):
            raise DefError(f"{where}: custom takes a type and slots of {', '.join(self.CUSTOM_SLOTS)}")
        self.schema.custom[w[0]] = tuple(sorted(set(self.schema.custom.get(w[0], ()) + tuple(w[1:]))))
        self.custom_where = getattr(self, "custom_where", {})
        self.custom_where[w[0]] = where

    def kw_expect(self, w, where, base, line):
        if not w:
            raise DefError(f"{where}: expect without a subject")
        self.schema.expects.append((w, where))

    # Validation data: list lengths, value checks and substitution groups.
    def kw_length(self, w, where, base, line):
        exact = len(w) == 2
        if not (exact or (len(w) in (3, 4) and w[1] == "at-least")):
            raise DefError(f"{where}: length takes '<type> <N>' or '<type> at-least <N> [running=<check>]'")
        running = ""
        if len(w) == 4:
            key, _, running = w[3].partition("=")
            if key != "running" or not running.isidentifier():
                raise DefError(f"{where}: expected running=<check>")
        lengths = self.schema.checks.lengths
        if w[0] in lengths:
            raise DefError(f"{where}: length of {w[0]} already given at {lengths[w[0]].where}")
        lengths[w[0]] = ListLength(w[0], _int(w[-1] if exact else w[2], where), exact, running, where)

    def kw_length_family(self, w, where, base, line):
        self.schema.checks.family = tuple(sorted(set(self.schema.checks.family) | {_int(x, where) for x in w}))

    def _check_name(self, name, where):
        if not name.isidentifier():
            raise DefError(f"{where}: '{name}' is no check name")
        if name in self.check_where:
            raise DefError(f"{where}: check {name} already defined at {self.check_where[name]}")
        self.check_where[name] = where

    def kw_pattern(self, w, where, base, line):
        item = len(w) >= 2 and w[1] == "item"
        if len(w) != 2 + item:
            raise DefError(f"{where}: pattern takes a name, [item] and one pattern without blanks")
        self._check_name(w[0], where)
        self.schema.checks.patterns[w[0]] = (w[-1], item)

    def kw_name_pattern(self, w, where, base, line):
        item = len(w) >= 2 and w[1] == "item"
        if len(w) != 2 + item or w[-1] not in NAME_FORMS:
            raise DefError(f"{where}: name-pattern takes a name, [item] and one of {', '.join(NAME_FORMS)}")
        self._check_name(w[0], where)
        self.schema.checks.patterns[w[0]] = ("", item)
        self.schema.checks.name_forms[w[0]] = w[-1]

    def kw_value_check(self, w, where, base, line):
        if len(w) != 3 or not w[2].isidentifier():
            raise DefError(f"{where}: value-check takes a name, an argument type and an engine function")
        self._check_name(w[0], where)
        self.schema.checks.rules[w[0]] = (w[1], w[2])

    def kw_item_check(self, w, where, base, line):
        if len(w) != 2:
            raise DefError(f"{where}: item-check takes a list type and a check")
        if w[0] in self.schema.checks.items:
            raise DefError(f"{where}: item check of {w[0]} given twice")
        self.schema.checks.items[w[0]] = w[1]
        self.check_where["item " + w[0]] = where

    def kw_substitution(self, w, where, base, line):
        if len(w) < 2:
            raise DefError(f"{where}: substitution takes a head type and its members")
        if w[0] in self.schema.checks.substitutions:
            raise DefError(f"{where}: substitution group of {w[0]} given twice")
        self.schema.checks.substitutions[w[0]] = tuple(w[1:])
        self.check_where["substitution " + w[0]] = where

    def _finish_checks(self) -> None:
        c = self.schema.checks
        for ident, length in c.lengths.items():
            t = self.idents.get(ident)
            if t is None or t.content_group != "list" or t.content == "list:hex":
                raise DefError(f"{length.where}: length of '{ident}', which is no list type")
            if length.exact and length.length not in c.family:
                raise DefError(f"{length.where}: length {length.length} is not in the length family")
            if length.running and length.running not in c.rules:
                raise DefError(f"{length.where}: unknown running check '{length.running}'")
        item_kinds = {"list:token": "pattern", "list:float32": "float", "list:int32": "int32_t"}
        for ident, check in c.items.items():
            t, where = self.idents.get(ident), self.check_where["item " + ident]
            kind = item_kinds.get(t.content) if t else None
            if kind is None:
                raise DefError(f"{where}: '{ident}' is no list type with item checks")
            fits = (c.patterns.get(check, ("", False))[1] if kind == "pattern"
                    else c.rules.get(check, ("", ""))[0] == kind)
            if not fits:
                raise DefError(f"{where}: no {kind} item check '{check}'")
        # A number content's rule must take the content's item type.
        # Lists take their item checks from item-check lines.
        item_types = {"value:float32": "float", "value:int32": "int32_t"}
        for ident, check in self.schema.value_items.items():
            t, where = self.idents.get(ident), self.check_where["value-item " + ident]
            if t is None or t.content not in item_types:
                raise DefError(f"{where}: value-item of '{ident}', which has no float or int value")
            if c.rules.get(check, ("",))[0] != item_types[t.content]:
                raise DefError(f"{where}: '{check}' is no value-check of {item_types[t.content]}")
        for head, members in c.substitutions.items():
            for ident in (head,) + members:
                if ident not in self.idents:
                    raise DefError(f"{self.check_where['substitution ' + head]}: unknown type '{ident}'")

    def finish(self) -> Schema:
        s = self.schema
        if not s.prefix or not s.namespace or not s.root:
            raise DefError("schema description lacks parser, namespace or root")
        root = self.idents.get(s.root)
        if root is None or root.type_id != s.root_id:
            raise DefError(f"root {s.root} is no type with id {s.root_id}")
        seen = {}
        for pid, cname, cid, cident, where in self.pending_rows:
            child = self.idents.get(cident)
            if child is None:
                raise DefError(f"{where}: unknown child type '{cident}'")
            if child.type_id != cid:
                raise DefError(f"{where}: {cident} has id {child.type_id}, not {cid}")
            key = (pid, cname)
            if key in seen:
                raise DefError(f"{where}: row {pid} {cname} already given at {seen[key]}")
            seen[key] = where
            s.rows.setdefault(pid, []).append(Row(pid, cname, child))
        for t in s.types:
            if t.enum and t.enum not in s.enums:
                raise DefError(f"{t.where}: unknown enumeration '{t.enum}'")
        for ident, attrs in s.attributes.items():
            t = self.idents.get(ident)
            if t is None:
                raise DefError(f"{attrs[0].where}: attributes of unknown type '{ident}'")
            for a in attrs:
                if a.enum and a.enum not in s.enums:
                    raise DefError(f"{a.where}: unknown enumeration '{a.enum}'")
                if a.kind == "enum" and a.default is not None and a.default not in s.enums[a.enum].literals:
                    raise DefError(f"{a.where}: default '{a.default}' is no literal of {a.enum}")
            owns = any(a.kind == "uri" or a.is_list for a in attrs) or ident in s.collect_unknown
            if owns != t.release:
                raise DefError(f"{t.where}: release must be given exactly when the attributes hold a URI or a list")
            if sum(1 for a in attrs if a.needs_bit) > 32:
                raise DefError(f"{attrs[0].where}: more than 32 presence bits")
        for ident in s.custom:
            if ident not in self.idents:
                raise DefError(f"{self.custom_where[ident]}: custom handlers of unknown type '{ident}'")
        for ident in s.collect_all:
            t = self.idents.get(ident)
            if t is None or not t.release or ident in s.attributes:
                raise DefError(f"collect-all type '{ident}' must exist, own its array (release) and declare no attr")
        for ident in s.no_attributes:
            if ident not in self.idents or ident in s.attributes or ident in s.collect_all:
                raise DefError(f"{self.check_where['no-attributes ' + ident]}: no-attributes type '{ident}' "
                               "must exist and declare no attributes")
        for ident in s.skip_namespace_declarations:
            if ident not in self.idents:
                raise DefError(f"attributes of unknown type '{ident}'")
        for m in s.models:
            if m.type_ident not in self.idents:
                raise DefError(f"{m.where}: model of unknown type '{m.type_ident}'")
        self._finish_checks()
        return s


def load(path: str, root_dir: str = None) -> Schema:
    """Load a schema description and everything it includes."""
    reader = _Reader(root_dir or os.path.dirname(os.path.abspath(path)))
    reader.read(os.path.abspath(path))
    return reader.finish()
