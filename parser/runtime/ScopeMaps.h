// Partial-load scope maps: handler maps of one scope each (the document root, a
// library element or the scene), from which a load that asks for some object kinds
// only merges the handler map of its parse.
#pragma once

#include "parser/runtime/SchemaParserDispatcher.h"

#include <cstdint>
#include <span>

// One entry of a scope map table: a single-bit scope flag and the scope's map,
// which the entry does not own.
struct ScopeMapEntry {
    uint32_t scopeFlag;
    const ElementHandlerMap* map;
};

// Adds to `merged`, in table order, the records of every map whose flag is in
// `scopeFlags`; a record already present is kept. Entries without a map add nothing.
inline void mergeScopeMaps(std::span<const ScopeMapEntry> table, uint32_t scopeFlags, ElementHandlerMap& merged) {
    for (const ScopeMapEntry& entry : table) {
        if ((entry.scopeFlag & scopeFlags) != 0 && entry.map != nullptr) {
            merged.merge(*entry.map);
        }
    }
}
