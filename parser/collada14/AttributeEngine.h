// Table-driven attribute parsing: the generator emits one AttributeTable per element
// type with attributes, and one struct whose fields the table's offsets address.
#pragma once

#include "parser/collada14/EnumerationTables.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <cstdint>
#include <limits>

// The bound of an attribute that has none.
inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

enum class AttributeKind : uint8_t {
    String,
    Uri,
    Uint64,
    Uint32,
    Int64,
    Int32,
    Int16,
    Uint8,
    Float,
    Bool,
    Enum,
    FloatList,
    BoolList,
    IntList,
    StringList,
};

// One attribute of an element type, in schema order.
struct AttributeField {
    // Element hash of the whole attribute name ("xml:base" hashed as one name).
    uint32_t nameHash;
    AttributeKind kind;
    // Byte offset of the field in the record.
    uint32_t offset;
    // Bit in the presence mask (the record's first field), or -1.
    int8_t bit;
    bool required;
    // Enumerations: the table and its row count.
    const EnumHashEntry* enumTable;
    uint32_t enumRows;
    // Lists with a schema default: its text, parsed when the attribute is absent.
    const char* listDefault;
    // Strings: the value's check while validating (23 accepts), or null.
    ParseErrorType (*check)(const char* text, uint64_t length);
    // String lists: the check of every item while validating, or null.
    StringItemValidator itemCheck;
    // Number and bool lists of a fixed length (0: any). Such a list counts as given
    // even when an item fails: it is then empty and too short.
    uint32_t listLength = 0;
    // Numbers: bounds tested while validating after the conversion, also a failed one.
    double minInclusive = -kUnbounded;
    double maxInclusive = kUnbounded;
    double maxExclusive = kUnbounded;
    // String lists: the fewest items the list may hold (0: any).
    uint32_t listMinLength = 0;
};

struct AttributeTable {
    // Element hash of the element's local name, for the reports.
    uint32_t elementHash;
    const AttributeField* fields;
    uint32_t count;
    // The root ignores namespace declarations ("xmlns", "xmlns:...").
    bool skipNamespaceDeclarations;
    // The prefix of a name with several colons is the segment before the last one
    // ("a:xmlns:b" declares), not everything before it.
    bool prefixIsLastSegment;
    // Byte offset of a ParserArray<const char*> that keeps every undeclared attribute as
    // name and value, in document order, in one block of its own; -1: they are reported.
    int32_t unknownOffset = -1;
    // A URI that fails is reported with what is left of its value after the blanks.
    bool uriReportsRest = false;
    // Whether a field has a list default or is required: only then are the fields looked
    // at again after the attributes.
    bool hasDefaultsOrRequired = true;
};

// Walks the attribute array into `record` (already holding the type's defaults),
// then fills list defaults and reports absent required attributes. False: stop.
bool parseAttributeTable(SchemaParserDispatcher& parser, const char** attributes, const AttributeTable& table,
                         void* record);
// Keeps every attribute as two entries (name, value) of one growing block on the
// attribute stack; nothing is converted or reported. False: no room on the stack.
bool collectAttributePairs(SchemaParserDispatcher& parser, const char** attributes, ParserArray<const char*>& pairs);
// Pops the list blocks the record owns (and the block of its undeclared attributes).
void releaseAttributeLists(SchemaParserDispatcher& parser, const AttributeTable& table, void* record);
