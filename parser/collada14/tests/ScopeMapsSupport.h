// What the scope-map tests of both versions share: the types a map holds, the types the
// resolution tables admit inside a scope element, and the checks of a scope map table.
#pragma once

#include "parser/collada14/SchemaTables.h"
#include "parser/runtime/ScopeMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace collada14test {

inline uint32_t typeIndexOf(const SchemaTables& tables, const char* ident) {
    for (uint32_t i = 0; i < tables.typeCount; ++i) {
        if (std::strcmp(tables.types[i].ident, ident) == 0) {
            return i;
        }
    }
    ADD_FAILURE() << "no type " << ident;
    return 0;
}

// The type a record of a map stands for: the one of its type id, else the only one of its
// hash; typeCount when there is none.
inline uint32_t typeOfRecord(const SchemaTables& tables, uint32_t hash, uint64_t typeId) {
    uint32_t found = tables.typeCount;
    for (uint32_t i = 0; i < tables.typeCount; ++i) {
        const SchemaTypeInfo& t = tables.types[i];
        if (t.typeHash == hash && (typeId == ElementHandlerMap::ANY_TYPE_ID || t.typeId == typeId)) {
            EXPECT_EQ(found, tables.typeCount) << "several types under 0x" << std::hex << hash;
            found = i;
        }
    }
    return found;
}

inline std::set<uint32_t> keysOf(const ElementHandlerMap& map) {
    std::set<uint32_t> keys;
    map.forEach([&keys](uint32_t hash, uint64_t, const ElementHandlers&) { keys.insert(hash); });
    return keys;
}

// Types with a record in the map, by identifier.
inline std::set<std::string> typesOf(const SchemaTables& tables, const ElementHandlerMap& map) {
    std::set<std::string> types;
    map.forEach([&types, &tables](uint32_t hash, uint64_t typeId, const ElementHandlers&) {
        const uint32_t i = typeOfRecord(tables, hash, typeId);
        if (i < tables.typeCount) {
            types.insert(tables.types[i].ident);
        }
    });
    return types;
}

// COLLADA, `scopeIdent` and every type the resolution tables admit at any depth inside it.
inline std::set<std::string> containmentOf(const SchemaTables& tables, const char* scopeIdent) {
    std::set<std::string> out = {"COLLADA", scopeIdent};
    std::vector<uint64_t> pending = {tables.types[typeIndexOf(tables, scopeIdent)].typeId};
    std::set<uint64_t> visited;
    while (!pending.empty()) {
        const uint64_t parent = pending.back();
        pending.pop_back();
        if (!visited.insert(parent).second || parent >= tables.rowSetLimit) {
            continue;
        }
        const ResolutionRowSet& set = tables.rowSetsByParent[parent];
        for (uint32_t r = 0; r < set.count; ++r) {
            out.insert(tables.types[typeOfRecord(tables, set.rows[r].typeHash, set.rows[r].typeId)].ident);
            pending.push_back(set.rows[r].typeId);
        }
    }
    return out;
}

inline const ElementHandlerMap& mapOf(std::span<const ScopeMapEntry> table, uint32_t flag) {
    for (const ScopeMapEntry& entry : table) {
        if (entry.scopeFlag == flag && entry.map != nullptr) {
            return *entry.map;
        }
    }
    ADD_FAILURE() << "no map for flag 0x" << std::hex << flag;
    static const ElementHandlerMap empty;
    return empty;
}

// One expected entry of a scope map table; scope is null for the extra-paths map.
struct ScopeTableRow {
    uint32_t flag;
    const ElementHandlerMap* (*builder)();
    const char* scope;
    size_t keys;
    size_t types;
};

// The table holds the rows' maps in their order, each built once with its key and record
// counts, and no entry for the flags of no map.
inline void expectScopeTable(std::span<const ScopeMapEntry> table, std::span<const ScopeTableRow> rows) {
    ASSERT_EQ(table.size(), rows.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const ScopeTableRow& row = rows[i];
        SCOPED_TRACE(row.scope ? row.scope : "extra paths");
        EXPECT_EQ(table[i].scopeFlag, row.flag);
        ASSERT_NE(table[i].map, nullptr);
        // Built once: a further call returns the same map, assigning nothing again.
        EXPECT_EQ(row.builder(), table[i].map);
        EXPECT_EQ(keysOf(*table[i].map).size(), row.keys);
        EXPECT_EQ(table[i].map->size(), row.types);
    }
    for (uint32_t flag : {0x8u, 0x100u, 0x800u, 0x1000u, 0x2000u}) {
        EXPECT_TRUE(std::none_of(table.begin(), table.end(),
                                 [flag](const ScopeMapEntry& e) { return e.scopeFlag == flag; }));
    }
}

// Every library and scene map of the table holds exactly what its scope element reaches;
// `more(types)` checks what else a version asks of a map's types.
template <typename More>
void expectMapsHoldTheirContainment(const SchemaTables& tables, std::span<const ScopeMapEntry> table,
                                    std::span<const ScopeTableRow> rows, More more) {
    for (const ScopeTableRow& row : rows) {
        if (row.scope == nullptr) {
            continue;
        }
        SCOPED_TRACE(row.scope);
        const std::set<std::string> types = typesOf(tables, mapOf(table, row.flag));
        EXPECT_EQ(types, containmentOf(tables, row.scope));
        more(types);
    }
}

}  // namespace collada14test
