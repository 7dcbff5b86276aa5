/*
 * Holds a formula's root and its named parameters, each owned or borrowed as its own flag bit
 * says. The parameters sit in a vector, which the destructor goes by, and in a map by name, from
 * which an owning clone is made.
 */
#include "mathml/FragmentNode.h"

#include "mathml/FormulaNodeVisitor.h"
#include "mathml/NodeOwnership.h"

#include <memory>

FragmentNode::~FragmentNode() {
    if ((mFlags & OWNS_ROOT) != 0) {
        FormulaOwnership::destroyChild(mRoot);
    }
    if ((mFlags & OWNS_PARAMETERS) != 0) {
        FormulaOwnership::destroyChildren(mParameters);
    }
}

bool FragmentNode::accept(FormulaNodeVisitor& visitor) { return visitor.visitFragment(*this); }

FragmentNode* FragmentNode::clone(int32_t flags) const {
    // The flags that choose what is cloned are also handed to the copy. Whatever is not cloned is
    // shared with this node and must outlive the copy's use of it.
    auto copy = std::make_unique<FragmentNode>(mName, flags);
    copy->mIntegerAttribute = mIntegerAttribute;
    if ((flags & OWNS_ROOT) != 0) {
        FormulaOwnership::cloneChild(mRoot, flags, &copy->mRoot);
    } else {
        copy->mRoot = mRoot;
    }
    if ((flags & OWNS_PARAMETERS) != 0) {
        // One clone per name, in name order; both slots exist before any is filled.
        copy->mParameters.assign(mParameterMap.size(), nullptr);
        size_t i = 0;
        for (const auto& [name, node] : mParameterMap) {
            FormulaNode** mapSlot = &copy->mParameterMap.emplace(name, nullptr).first->second;
            FormulaOwnership::cloneChild(node, flags, &copy->mParameters[i++], mapSlot);
        }
    } else {
        copy->mParameterMap = mParameterMap;
        copy->mParameters = mParameters;
    }
    copy->mParameterNames = mParameterNames;
    copy->mNameSet = mNameSet;
    return copy.release();
}

void FragmentNode::addParameterName(const std::string& name) {
    if (mNameSet.count(name) == 0) {
        mParameterNames.push_back(name);
    }
}

// A repeated name replaces the map entry while the vector keeps both nodes, so the destructor
// still reaches the earlier one.
void FragmentNode::addParameter(const std::string& name, FormulaNode* node) {
    mParameterMap[name] = node;
    mParameters.push_back(node);
    addParameterName(name);
}
