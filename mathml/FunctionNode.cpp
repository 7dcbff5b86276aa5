#include "mathml/FunctionNode.h"

#include "mathml/FormulaNodeVisitor.h"
#include "mathml/NodeOwnership.h"

#include <algorithm>
#include <functional>
#include <memory>

FunctionNode::~FunctionNode() { FormulaOwnership::destroyChildren(mParameters); }

bool FunctionNode::accept(FormulaNodeVisitor& visitor) { return visitor.visitFunction(*this); }

FunctionNode* FunctionNode::clone(int32_t flags) const {
    auto copy = std::make_unique<FunctionNode>(mName);
    FormulaOwnership::cloneChildren(mParameters, flags, copy->mParameters);
    return copy.release();
}

void FunctionNode::setParameters(const FormulaNodeList& parameters) {
    // Copied first: `parameters` may be this node's own sequence.
    FormulaNodeList replaced(parameters);
    mParameters.swap(replaced);
    if (replaced.empty()) {
        return;
    }
    FormulaNodeList kept(mParameters);
    std::sort(kept.begin(), kept.end(), std::less<FormulaNode*>());
    for (FormulaNode* node : replaced) {
        if (!std::binary_search(kept.begin(), kept.end(), node, std::less<FormulaNode*>())) {
            FormulaOwnership::destroyChild(node);
        }
    }
}
