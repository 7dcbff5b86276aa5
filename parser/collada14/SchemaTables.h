// Constant tables of a generated schema parser: element types, element-type
// resolution, open content and name-map texts. The generator emits one instance
// per COLLADA version; the lookups below read it.
#pragma once

#include "parser/runtime/SchemaParserRuntime.h"

#include <cstdint>
#include <deque>

// What the data handler of a type does with character content.
enum class ContentKind : uint8_t {
    None,
    Text,
    List,
    Value,
};

// One generated element type, in schema order.
struct SchemaTypeInfo {
    // Generated element-type name (two types may share it).
    const char* name;
    // Unique C++ identifier suffix of its operations.
    const char* ident;
    // Local element name in documents.
    const char* localName;
    uint32_t typeHash;
    uint32_t typeId;
    ContentKind content;
    // Element hash of the type's namespace URI.
    uint32_t namespaceHash;
};

// One allowed child of a parent type: the child's local-name hash and what it resolves to.
struct ResolutionRow {
    uint32_t nameHash;
    uint32_t typeHash;
    uint64_t typeId;
};

// The rows of one parent type, sorted by nameHash; parents of identical content share one set.
struct ResolutionRowSet {
    const ResolutionRow* rows;
    uint32_t count;
};

// A child name whose content the schema leaves open under one parent type.
struct OpenContentEntry {
    uint32_t nameHash;
    uint64_t parentTypeId;
};

struct SchemaTables {
    const SchemaTypeInfo* types;
    uint32_t typeCount;
    // Indexed by parent type id, below rowSetLimit; empty sets for ids without rows.
    const ResolutionRowSet* rowSetsByParent;
    uint64_t rowSetLimit;
    // The one element that resolves on an empty stack.
    uint32_t rootNameHash;
    uint64_t rootTypeId;
    // Sorted by nameHash, then parent id.
    const OpenContentEntry* openContent;
    uint32_t openContentCount;
    // Parent type ids whose children read their own namespace declarations.
    const uint64_t* foreignNamespaceParents;
    uint32_t foreignNamespaceCount;
    // Name-map texts in insert order.
    const char* const* names;
    uint32_t nameCount;
    // Element hash of the parser's own namespace (MathML types carry theirs in their SchemaTypeInfo).
    uint32_t namespaceHash;
};

// The row for a child of `parentTypeId` named by `nameHash`, or null.
const ResolutionRow* findResolutionRow(const SchemaTables& tables, uint64_t parentTypeId, uint32_t nameHash);

// The resolver, open-content and foreign-namespace answers over the element stack.
bool resolveWithTables(const SchemaTables& tables, const std::deque<ElementStackEntry>& stack,
                       ElementStackEntry& entry);
bool allowsAnyContentWithTables(const SchemaTables& tables, const std::deque<ElementStackEntry>& stack,
                                const ElementStackEntry& entry);
bool allowsForeignNamespaceWithTables(const SchemaTables& tables, const std::deque<ElementStackEntry>& stack);

// Inserts every name text under its hash, in table order (a later text replaces an earlier one).
void fillNameMapWithTables(const SchemaTables& tables, HashNameMap& map);
