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

// The scope-map selection of one parser version: its table and its generated rule, which
// gives the scope flags of some object kinds (given the kinds already loaded) and the kinds
// a load of them marks as loaded.
struct ScopeSelectionRule {
    std::span<const ScopeMapEntry> table;
    uint32_t (*scopeFlagsFor)(uint32_t objectKinds, uint32_t loadedKinds);
    uint32_t (*kindsRequestedWith)(uint32_t objectKinds);
};

// The object kinds of a load of everything: the full handler map serves it.
inline constexpr uint32_t ALL_OBJECT_KINDS = 0xFFFF;

// Fills `selection` with the merged scope maps that `objectKinds` select and marks them loaded.
// A load of every kind selects nothing and leaves `loadedKinds` as it is; an empty selection
// means the parse keeps the full map.
inline void selectScopeMaps(const ScopeSelectionRule& rule, uint32_t objectKinds, uint32_t& loadedKinds,
                            ElementHandlerMap& selection) {
    if ((objectKinds & ALL_OBJECT_KINDS) == ALL_OBJECT_KINDS) {
        return;
    }
    selection.clear();
    mergeScopeMaps(rule.table, rule.scopeFlagsFor(objectKinds, loadedKinds), selection);
    loadedKinds |= rule.kindsRequestedWith(objectKinds);
}
