"""Naming rules of the generated C++, kept in one place."""
from __future__ import annotations

from typing import Dict

from .model import ElementType, Schema

# C++ value type of the data operation of each content kind.
LIST_ITEM = {
    "list:float32": "float", "list:int32": "int32_t", "list:int64": "int64_t", "list:uint64": "uint64_t",
    "list:bool": "bool", "list:token": "ParserString", "list:hex": "uint8_t",
}
VALUE_TYPE = {
    "value:float32": "float", "value:bool": "bool", "value:int8": "int8_t", "value:uint8": "uint8_t",
    "value:int32": "int32_t", "value:uint32": "uint32_t", "value:int64": "int64_t",
    "value:uri": "Orvane::URI", "value:file-uri": "Orvane::URI", "value:enum": "uint32_t",
    "value:gles_enumeration": "EnumerationUnionValue", "value:gl_enumeration": "EnumerationUnionValue",
}
TEXT_VALUES = ("value:ncname", "value:nmtoken", "value:string")


def data_params(t: ElementType) -> str:
    """Parameter list of Callbacks::data_<type>."""
    if t.content == "text" or t.content in TEXT_VALUES:
        return "const char* text, uint64_t length"
    if t.content in LIST_ITEM:
        return f"const {LIST_ITEM[t.content]}* values, uint64_t count"
    return f"{VALUE_TYPE[t.content]} value"


def local_names(schema: Schema) -> Dict[str, str]:
    """Local element name of every type: as rows declare it, else from its generated name."""
    out: Dict[str, str] = {schema.root: schema.root}
    for r in schema.all_rows():
        out.setdefault(r.child.ident, r.child_name)
    for t in schema.types:
        if t.ident not in out:
            n = t.name
            out[t.ident] = n.split("____")[0] if "____" in n else n.rsplit("__", 1)[-1]
    return out


def callbacks_class(schema: Schema) -> str:
    return f"{schema.prefix}Callbacks"


def parser_class(schema: Schema) -> str:
    return f"{schema.prefix}SchemaParser"


def version_suffix(schema: Schema) -> str:
    """"14" of Collada14: the suffix of the table functions (buildFullHandlerMap14)."""
    digits = "".join(ch for ch in schema.prefix if ch.isdigit())
    return digits or schema.prefix
