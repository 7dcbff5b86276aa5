#include "framework/NodeTrees.h"

#include "framework/Scenes.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Daskel {

namespace {

template <typename Tree>
Tree* keepIn(std::vector<std::unique_ptr<Tree>>& trees, std::unordered_set<const void*>& held,
             std::unique_ptr<Tree> tree) {
    Tree* kept = tree.get();
    if (kept == nullptr) {
        return nullptr;
    }
    // Room first, so that the tree is listed as held only where it will be kept; the room
    // doubles, so that many trees cost what they hold.
    if (trees.size() == trees.capacity()) {
        trees.reserve(std::max<std::size_t>(8, 2 * trees.capacity()));
    }
    held.insert(kept);
    trees.push_back(std::move(tree));
    return kept;
}

}  // namespace

NodeTrees::NodeTrees() = default;

NodeTrees::~NodeTrees() = default;

VisualScene* NodeTrees::keep(std::unique_ptr<VisualScene> visualScene) {
    return keepIn(mVisualScenes, mHeld, std::move(visualScene));
}

LibraryNodes* NodeTrees::keep(std::unique_ptr<LibraryNodes> libraryNodes) {
    return keepIn(mLibraryNodes, mHeld, std::move(libraryNodes));
}

}  // namespace Daskel
