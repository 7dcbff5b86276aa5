// How formula nodes destroy and copy the children they own. Both walk the
// tree through a work list instead of the call stack, so the depth of a tree
// costs heap, not stack.
#pragma once

#include "framework/FormulaNode.h"

#include <cstdint>
#include <vector>

namespace FormulaOwnership {

// Destroys an owned child; none is skipped. The grandchildren are destroyed
// after the child, from the work list of the outermost destruction.
void destroyChild(FormulaNode* node) noexcept;
void destroyChildren(const std::vector<FormulaNode*>& nodes) noexcept;

// Stores in *slot, and in *second when given, a clone of `source` made with
// `flags`, or none when there is no source. Inside an outer copy the clone is
// queued and the slot filled before the outermost clone returns; slots must
// therefore not move until then (size sequences before filling them).
void cloneChild(const FormulaNode* source, int32_t flags, FormulaNode** slot, FormulaNode** second = nullptr);
// The sequence of clones of `sources`, absent entries kept absent.
void cloneChildren(const std::vector<FormulaNode*>& sources, int32_t flags, std::vector<FormulaNode*>& copies);

}  // namespace FormulaOwnership
