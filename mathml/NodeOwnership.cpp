#include "mathml/NodeOwnership.h"

#include <cstddef>

namespace FormulaOwnership {

namespace {

struct CopyTask {
    const FormulaNode* source;
    int32_t flags;
    FormulaNode** slot;
    FormulaNode** second;
};

// The work lists of the outermost destruction and copy running on this thread. They
// live in that call's frame; only plain pointers are thread-local, so nothing here
// depends on the order in which thread-local and static objects are destroyed.
thread_local std::vector<FormulaNode*>* tPendingDestruction = nullptr;
thread_local std::vector<CopyTask>* tPendingCopies = nullptr;

void place(const CopyTask& task) {
    FormulaNode* copy = task.source->clone(task.flags);
    *task.slot = copy;
    if (task.second != nullptr) {
        *task.second = copy;
    }
}

}  // namespace

void destroyChild(FormulaNode* node) noexcept {
    if (node == nullptr) {
        return;
    }
    if (tPendingDestruction != nullptr) {
        try {
            tPendingDestruction->push_back(node);
        } catch (...) {
            // No memory for the list: destroy this subtree the recursive way.
            delete node;
        }
        return;
    }
    std::vector<FormulaNode*> pending;
    tPendingDestruction = &pending;
    delete node;
    while (!pending.empty()) {
        FormulaNode* next = pending.back();
        pending.pop_back();
        delete next;
    }
    tPendingDestruction = nullptr;
}

void destroyChildren(const std::vector<FormulaNode*>& nodes) noexcept {
    for (FormulaNode* node : nodes) {
        destroyChild(node);
    }
}

void cloneChild(const FormulaNode* source, int32_t flags, FormulaNode** slot, FormulaNode** second) {
    *slot = nullptr;
    if (second != nullptr) {
        *second = nullptr;
    }
    if (source == nullptr) {
        return;
    }
    if (tPendingCopies != nullptr) {
        tPendingCopies->push_back({source, flags, slot, second});
        return;
    }
    std::vector<CopyTask> pending;
    tPendingCopies = &pending;
    try {
        place({source, flags, slot, second});
        while (!pending.empty()) {
            const CopyTask task = pending.back();
            pending.pop_back();
            place(task);
        }
    } catch (...) {
        // The copies made so far hang in their parents, which the callers release.
        tPendingCopies = nullptr;
        throw;
    }
    tPendingCopies = nullptr;
}

void cloneChildren(const std::vector<FormulaNode*>& sources, int32_t flags, std::vector<FormulaNode*>& copies) {
    copies.assign(sources.size(), nullptr);
    for (size_t i = 0; i < sources.size(); ++i) {
        cloneChild(sources[i], flags, &copies[i]);
    }
}

}  // namespace FormulaOwnership
