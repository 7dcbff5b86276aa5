#include "framework/Scenes.h"

namespace Daskel {

VisualScene::VisualScene(const VisualScene& other) : ObjectTemplate(other), name(other.name) {
    rootNodes.cloneElements(other.rootNodes);
}

LibraryNodes::LibraryNodes(const LibraryNodes& other) {
    nodes.cloneElements(other.nodes);
}

}  // namespace Daskel
