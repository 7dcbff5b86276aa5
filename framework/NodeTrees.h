// The owner of a load's node trees: the visual scenes and libraries of nodes that a client
// keeps after the load, and that the loader reads while it resolves what points into them.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

namespace Daskel {

class LibraryNodes;
class VisualScene;

// Trees go in whole and come out only when the store is destroyed: whoever reads them through
// the pointers it hands out borrows them, and none of those frees or replaces a tree. A client
// that keeps the trees gives its store to the loader it creates, so that the store outlives
// the loader and every table of it that points into a tree.
class NodeTrees {
public:
    NodeTrees();
    NodeTrees(const NodeTrees&) = delete;
    NodeTrees& operator=(const NodeTrees&) = delete;
    ~NodeTrees();

    VisualScene* keep(std::unique_ptr<VisualScene> visualScene);
    LibraryNodes* keep(std::unique_ptr<LibraryNodes> libraryNodes);
    // Whether the tree is one this store holds.
    bool holds(const void* tree) const { return mHeld.contains(tree); }

private:
    std::vector<std::unique_ptr<VisualScene>> mVisualScenes;
    std::vector<std::unique_ptr<LibraryNodes>> mLibraryNodes;
    std::unordered_set<const void*> mHeld;
};

}  // namespace Daskel
