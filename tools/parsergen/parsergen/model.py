"""The typed, immutable model every emitter reads. No I/O here."""
from __future__ import annotations

from dataclasses import dataclass, field
from typing import Dict, List, Optional, Tuple

from .hashing import elf_hash

# Content kinds: what the data handler of a type does with character content.
CONTENT_KINDS = (
    "none", "text",
    "list:float32", "list:int32", "list:int64", "list:uint64", "list:bool", "list:token", "list:hex",
    "value:float32", "value:bool", "value:int8", "value:uint8", "value:int32", "value:uint32",
    "value:int64", "value:uri", "value:file-uri", "value:enum", "value:ncname", "value:nmtoken", "value:string",
    "value:gles_enumeration", "value:gl_enumeration",
)


@dataclass(frozen=True)
class ElementType:
    order: int            # position in schema order, from 0
    name: str             # generated element-type name (not unique: RGB)
    ident: str            # C++ identifier suffix, unique
    type_id: int          # schema type id, 0 when no element resolves to it
    content: str          # one of CONTENT_KINDS
    release: bool         # the attribute struct owns a URI or a list
    where: str            # file:line of its definition
    enum: str = ""        # enumeration table of a value:enum type
    check: str = ""       # pattern check of a text value (checkSimpleType_<check>)
    close: str = ""       # validateEnd given by the type list: end (its own) or pop; "" derives it
    namespace: str = ""   # namespace URI when it is not the parser's

    @property
    def hash(self) -> int:
        return elf_hash(self.name)

    @property
    def content_group(self) -> str:
        """none, text, list or value."""
        return self.content.split(":", 1)[0]

    @property
    def has_data(self) -> bool:
        return self.content != "none"


@dataclass(frozen=True)
class Row:
    parent_id: int
    child_name: str       # local name as the schema declares it
    child: ElementType

    @property
    def child_hash(self) -> int:
        return elf_hash(self.child_name)


@dataclass(frozen=True)
class ContentModel:
    """A validation model of one parent type (later issues add them)."""
    type_ident: str
    record: str           # counter | state
    expression: str
    where: str


@dataclass(frozen=True)
class ListLength:
    """A list-count record: the length a list type's text must have."""
    type_ident: str
    length: int
    exact: bool               # exactly `length` items, else at least
    running: str              # running check of an at-least list (checkSimpleType_<running>), or ""
    where: str


@dataclass
class ValueChecks:
    """Value checks of the validation areas and the lists they count."""
    lengths: Dict[str, ListLength] = field(default_factory=dict)        # by type ident
    family: Tuple[int, ...] = ()                                        # N of checkListLength_<N>
    patterns: Dict[str, Tuple[str, bool]] = field(default_factory=dict)  # name -> (pattern, list item check)
    # Patterns of the XML name classes, matched by hand: name -> NamePattern form.
    name_forms: Dict[str, str] = field(default_factory=dict)
    # Hand-written rules: name -> (argument type, engine function).
    rules: Dict[str, Tuple[str, str]] = field(default_factory=dict)
    # Item checks of list types: type ident -> check name (a pattern with item, or a rule).
    items: Dict[str, str] = field(default_factory=dict)
    # Substitution groups: head type ident -> member type idents that fill its particle.
    substitutions: Dict[str, Tuple[str, ...]] = field(default_factory=dict)


@dataclass(frozen=True)
class Enumeration:
    """Literals in the order of their values (the first is 0)."""
    name: str
    literals: Tuple[str, ...]
    where: str


# Attribute kinds: the field each gets and whether its absence needs a presence bit.
ATTRIBUTE_KINDS = {
    "string": "const char*", "id": "const char*", "idref": "const char*", "token": "const char*",
    "ncname": "const char*", "name": "const char*", "nmtoken": "const char*", "urifragment": "const char*",
    "uri": "Orvane::URI", "uint64": "uint64_t", "uint32": "uint32_t", "int64": "int64_t", "int32": "int32_t", "int16": "int16_t",
    "uint8": "uint8_t", "float": "float", "bool": "bool", "enum": "uint32_t",
    "list:float": "ParserArray<float>", "list:bool": "ParserArray<bool>", "list:int": "ParserArray<int64_t>",
    "list:string": "ParserArray<ParserString>",
}
CPP_KEYWORDS = ("operator", "class", "default", "delete", "new", "template", "typename", "union")
STRING_KINDS = ("string", "id", "idref", "token", "ncname", "name", "nmtoken", "urifragment")


@dataclass(frozen=True)
class Attribute:
    type_ident: str
    name: str                 # as written ("xml:base")
    kind: str                 # key of ATTRIBUTE_KINDS
    required: bool
    default: Optional[str]    # schema default text
    enum: str                 # table of an enum attribute
    where: str
    check: str = ""           # value check: Collada14SchemaParser::checkSimpleType_<check>
    length: Optional[int] = None          # a list of exactly this many items
    min_inclusive: Optional[str] = None   # numeric bounds, tested after the conversion
    max_inclusive: Optional[str] = None
    max_exclusive: Optional[str] = None
    min_length: Optional[int] = None      # string lists: the fewest items
    field_name: Optional[str] = None      # the record's field where it is not named after the attribute

    @property
    def field(self) -> str:
        # A name that is a C++ keyword ("operator") gets a trailing underscore; class, the
        # MathML attribute, keeps the field name of its records.
        if self.field_name:
            return self.field_name
        if self.name == "class":
            return "_class"
        name = self.name.replace(":", "_")
        return name + "_" if name in CPP_KEYWORDS else name

    @property
    def is_list(self) -> bool:
        return self.kind.startswith("list:")

    @property
    def needs_bit(self) -> bool:
        if self.kind == "uri" or self.is_list:
            return True
        return self.kind not in STRING_KINDS and self.kind != "enum" and self.default is None


@dataclass
class Schema:
    prefix: str = ""
    namespace: str = ""
    # Namespaces of types outside the parser's own: alias -> URI.
    type_namespaces: Dict[str, str] = field(default_factory=dict)
    root: str = ""
    root_id: int = 0
    types: List[ElementType] = field(default_factory=list)
    rows: Dict[int, List[Row]] = field(default_factory=dict)
    names: List[Tuple[str, str]] = field(default_factory=list)   # (group, text) in insert order
    open_content: List[Tuple[str, Tuple[int, ...]]] = field(default_factory=list)
    foreign_namespace_ids: Tuple[int, ...] = ()
    # Types whose validateEnd, as the type list gives it (pop), skips their model's end test.
    untested_ends: Tuple[str, ...] = ()
    models: List[ContentModel] = field(default_factory=list)
    enums: Dict[str, Enumeration] = field(default_factory=dict)
    attributes: Dict[str, List[Attribute]] = field(default_factory=dict)   # by type ident, schema order
    skip_namespace_declarations: Tuple[str, ...] = ()
    # Of those, the types whose prefix of a many-colon name is the segment before the last colon.
    segment_prefix: Tuple[str, ...] = ()
    # Types whose record holds every attribute as name and value pairs, nothing checked.
    collect_all: Tuple[str, ...] = ()
    # Types whose record keeps its undeclared attributes as pairs (unknownAttributes)
    # instead of reporting them.
    collect_unknown: Tuple[str, ...] = ()
    # Types that report a failed URI with what is left of the value after its blanks.
    uri_reports_rest: Tuple[str, ...] = ()
    # Emit <prefix>HandlerGaps: which handlers of each type are still the scheme's placeholders.
    handler_gaps: bool = False
    # Types whose schema declaration has no attributes: no record is their complete handler.
    no_attributes: Tuple[str, ...] = ()
    # Shared record layouts: name -> the types given it, in order.
    records: Dict[str, List[str]] = field(default_factory=dict)
    # The array field of such a record where it is not "attributes": ident -> field.
    collect_fields: Dict[str, str] = field(default_factory=dict)

    def collect_field(self, ident: str) -> str:
        return self.collect_fields.get(ident, "attributes")
    # Handlers written by hand for a type: ident -> slots (parseAttributes, checkOpen, ...).
    custom: Dict[str, Tuple[str, ...]] = field(default_factory=dict)
    # Rule checks (value-check lines) of every number of a type's content: ident -> check.
    value_items: Dict[str, str] = field(default_factory=dict)
    # List parser and flusher by list content kind, where the parser uses its own.
    list_parsers: Dict[str, Tuple[str, str]] = field(default_factory=dict)
    expects: List[Tuple[List[str], str]] = field(default_factory=list)
    # scope-* lines, read by scopemaps.py: (keyword, words, file:line).
    scope_lines: List[Tuple[str, List[str], str]] = field(default_factory=list)
    # mathml-* lines, read by mathml.py: (keyword, words, file:line).
    mathml_lines: List[Tuple[str, List[str], str]] = field(default_factory=list)
    # Validation data besides the models (see ValueChecks).
    checks: "ValueChecks" = None
    sources: List[str] = field(default_factory=list)             # files read, in order

    def type_by_ident(self, ident: str) -> Optional[ElementType]:
        for t in self.types:
            if t.ident == ident:
                return t
        return None

    def all_rows(self) -> List[Row]:
        return [r for pid in sorted(self.rows) for r in self.rows[pid]]
