"""Facts derived once from the model; the emitters and checks only read these."""
from __future__ import annotations

from collections import OrderedDict
from dataclasses import dataclass
from typing import Dict, List, Tuple

from . import contentmodel as cm
from .hashing import elf_hash
from .model import ElementType, Row, Schema


@dataclass(frozen=True)
class NameInsert:
    group: str
    text: str

    @property
    def hash(self) -> int:
        return elf_hash(self.text)


def _fold_key(text: str):
    # Byte order with lower-case letters folded to upper case ("_" after every letter);
    # names equal once folded keep a fixed order by their own bytes.
    return text.upper().encode("utf-8"), text.encode("utf-8")


def name_inserts(schema: Schema) -> List[NameInsert]:
    """The name map's inserts in their order: namespaces, attributes, then element names."""
    out = [NameInsert(g, t) for g, t in schema.names if g == "namespace"]
    out += [NameInsert(g, t) for g, t in schema.names if g == "attribute"]
    elements = {t.name for t in schema.types} | {t for g, t in schema.names if g == "element"}
    out += [NameInsert("element", t) for t in sorted(elements, key=_fold_key)]
    return out


def row_sets(schema: Schema) -> Tuple[List[Tuple[Row, ...]], Dict[int, int]]:
    """Distinct row sets (each sorted by child hash) and the set index of every parent id."""
    sets: "OrderedDict[tuple, int]" = OrderedDict()
    index: Dict[int, int] = {}
    for pid in sorted(schema.rows):
        rows = tuple(sorted(schema.rows[pid], key=lambda r: (r.child_hash, r.child_name)))
        key = tuple((r.child_name, r.child.ident) for r in rows)
        if key not in sets:
            sets[key] = len(sets)
        index[pid] = sets[key]
    distinct: List[Tuple[Row, ...]] = [()] * len(sets)
    for pid, i in index.items():
        distinct[i] = tuple(sorted(schema.rows[pid], key=lambda r: (r.child_hash, r.child_name)))
    return distinct, index


def callback_slots(schema: Schema) -> List[Tuple[str, ElementType]]:
    """Operations of the callbacks interface in slot order (after the destructor)."""
    out = []
    for t in schema.types:
        out.append(("begin", t))
        out.append(("end", t))
        if t.has_data:
            out.append(("data", t))
    return out


@dataclass(frozen=True)
class Validation:
    """The content model of one parent type, with what its checks need."""
    type: ElementType
    record: str                       # counter | state
    tree: cm.Node
    words: int                        # record size in 64-bit words
    counter: cm.CounterModel = None
    sets: cm.StateSets = None


def validations(schema: Schema) -> Dict[str, Validation]:
    out: Dict[str, Validation] = {}
    for m in schema.models:
        t = schema.type_by_ident(m.type_ident)
        try:
            tree = cm.parse(m.expression)
            if m.record == "counter":
                c = cm.counter_model(tree)
                v = Validation(t, "counter", tree, len(c.particles), counter=c)
            else:
                s = cm.state_sets(tree)
                v = Validation(t, "state", tree, 1 + len(s.names), sets=s)
        except cm.ModelError as e:
            raise cm.ModelError(f"{m.where}: {e}") from None
        if t.ident in out:
            raise cm.ModelError(f"{m.where}: second model for {t.ident}")
        # Checks branch on the parent's type id, so types of one id need one model.
        for other in out.values():
            if other.type.type_id == t.type_id and (other.record, other.tree) != (v.record, v.tree):
                raise cm.ModelError(f"{m.where}: {t.ident} shares type id {t.type_id} with {other.type.ident} "
                                    "but not its model")
        out[t.ident] = v
    return out


# A wildcard particle of a model: its children go to the unknown-element handler.
WILDCARD = "any"


def resolve_child(schema: Schema, parent: Validation, written: str) -> ElementType:
    """The element type a child written in a model stands for under that parent (None for a wildcard)."""
    if written == WILDCARD:
        return None
    for r in schema.rows.get(parent.type.type_id, []):
        if r.child_name == written or r.child.ident == written or r.child.name == written:
            return r.child
    # The head of a substitution group stands for its members; no row produces it.
    if schema.checks and written in schema.checks.substitutions:
        return schema.type_by_ident(written)
    raise cm.ModelError(f"{parent.type.ident}: no child '{written}' under type id {parent.type.type_id}")


def validate_end_kind(schema: Schema, vals: Dict[str, Validation], t: ElementType) -> str:
    """own (a close check or text to finish), pop (a record without a test) or true."""
    if t.close:
        # The type list fixes it; a model that says otherwise is a fault of the description.
        kind = {"end": "own", "pop": "pop"}[t.close]
        v = vals.get(t.ident)
        if (v is not None and t.content_group not in ("list", "value") and _model_end(v) != kind
                and t.ident not in schema.untested_ends):
            raise cm.ModelError(f"{t.where}: {t.ident} is listed with {t.close}, its model needs "
                                f"{'end' if _model_end(v) == 'own' else 'pop'}")
        return kind
    if t.content_group in ("list", "value") or "validateEnd" in schema.custom.get(t.ident, ()):
        return "own"
    v = vals.get(t.ident)
    if v is None:
        return "true"
    return _model_end(v)


def _model_end(v: Validation) -> str:
    """pop for a record with nothing to test at the end, else own."""
    if v.record == "counter" and not v.counter.choice_required and all(p.min == 0 for p in v.counter.particles):
        return "pop"
    return "own"
