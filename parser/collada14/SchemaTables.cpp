/*
 * Answers the parser's schema questions from constant tables, with the top of the element stack as
 * the parent. Child names resolve in two steps: the parent's type id indexes a row set, then a
 * binary search finds the name hash. The same parent id serves the open-content and
 * foreign-namespace tests, so the type id resolved for an element also steers the lookups of its
 * children.
 */
#include "parser/collada14/SchemaTables.h"

#include "parser/runtime/ElementHash.h"

#include <algorithm>

const ResolutionRow* findResolutionRow(const SchemaTables& tables, uint64_t parentTypeId, uint32_t nameHash) {
    if (parentTypeId >= tables.rowSetLimit) {
        return nullptr;
    }
    const ResolutionRowSet& set = tables.rowSetsByParent[parentTypeId];
    const ResolutionRow* end = set.rows + set.count;
    const ResolutionRow* row = std::lower_bound(
        set.rows, end, nameHash, [](const ResolutionRow& r, uint32_t hash) { return r.nameHash < hash; });
    // The search stops at the first hash not below the wanted one: with rows 10 and 30, asking for
    // 20 lands on 30, hence the equality test.
    return row != end && row->nameHash == nameHash ? row : nullptr;
}

bool resolveWithTables(const SchemaTables& tables, const std::deque<ElementStackEntry>& stack,
                       ElementStackEntry& entry) {
    if (stack.empty()) {
        // A name other than the root's leaves entry untouched.
        if (entry.nameHash != tables.rootNameHash) {
            return false;
        }
        entry.typeHash = tables.rootNameHash;
        entry.typeId = tables.rootTypeId;
        return true;
    }
    const ResolutionRow* row = findResolutionRow(tables, stack.back().typeId, entry.nameHash);
    if (row == nullptr) {
        return false;
    }
    entry.typeHash = row->typeHash;
    entry.typeId = row->typeId;
    return true;
}

bool allowsAnyContentWithTables(const SchemaTables& tables, const std::deque<ElementStackEntry>& stack,
                                const ElementStackEntry& entry) {
    if (stack.empty()) {
        return false;
    }
    const OpenContentEntry key{entry.nameHash, stack.back().typeId};
    const OpenContentEntry* end = tables.openContent + tables.openContentCount;
    const OpenContentEntry* found =
        std::lower_bound(tables.openContent, end, key, [](const OpenContentEntry& a, const OpenContentEntry& b) {
            // Must be the order the table is sorted in; one name can be open under several
            // parents, so the parent id breaks ties.
            return a.nameHash != b.nameHash ? a.nameHash < b.nameHash : a.parentTypeId < b.parentTypeId;
        });
    return found != end && found->nameHash == key.nameHash && found->parentTypeId == key.parentTypeId;
}

bool allowsForeignNamespaceWithTables(const SchemaTables& tables, const std::deque<ElementStackEntry>& stack) {
    if (stack.empty()) {
        return true;
    }
    const uint64_t parent = stack.back().typeId;
    const uint64_t* end = tables.foreignNamespaceParents + tables.foreignNamespaceCount;
    return std::find(tables.foreignNamespaceParents, end, parent) != end;
}

void fillNameMapWithTables(const SchemaTables& tables, HashNameMap& map) {
    for (uint32_t i = 0; i < tables.nameCount; ++i) {
        map[elementHash(tables.names[i])] = tables.names[i];
    }
}
