#include "mathml/NodeOwnership.h"

#include <cstddef>

namespace FormulaOwnership {

namespace {

// Nodes waiting for their destructor while an outer destruction runs.
struct Teardown {
    std::vector<FormulaNode*> pending;
    bool draining = false;
};

struct CopyTask {
    const FormulaNode* source;
    int32_t flags;
    FormulaNode** slot;
    FormulaNode** second;
};

// Children waiting to be cloned while an outer copy runs.
struct Copying {
    std::vector<CopyTask> pending;
    bool draining = false;
};

thread_local Teardown tTeardown;
thread_local Copying tCopying;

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
    Teardown& teardown = tTeardown;
    if (teardown.draining) {
        try {
            teardown.pending.push_back(node);
        } catch (...) {
            // No memory for the list: destroy this subtree the recursive way.
            delete node;
        }
        return;
    }
    teardown.draining = true;
    delete node;
    while (!teardown.pending.empty()) {
        FormulaNode* next = teardown.pending.back();
        teardown.pending.pop_back();
        delete next;
    }
    teardown.draining = false;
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
    Copying& copying = tCopying;
    if (copying.draining) {
        copying.pending.push_back({source, flags, slot, second});
        return;
    }
    copying.draining = true;
    try {
        place({source, flags, slot, second});
        while (!copying.pending.empty()) {
            const CopyTask task = copying.pending.back();
            copying.pending.pop_back();
            place(task);
        }
    } catch (...) {
        // The copies made so far hang in their parents, which the callers release.
        copying.pending.clear();
        copying.draining = false;
        throw;
    }
    copying.draining = false;
}

void cloneChildren(const std::vector<FormulaNode*>& sources, int32_t flags, std::vector<FormulaNode*>& copies) {
    copies.assign(sources.size(), nullptr);
    for (size_t i = 0; i < sources.size(); ++i) {
        cloneChild(sources[i], flags, &copies[i]);
    }
}

}  // namespace FormulaOwnership
