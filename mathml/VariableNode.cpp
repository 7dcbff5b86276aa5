#include "mathml/VariableNode.h"

#include "mathml/ConstantNode.h"
#include "mathml/FormulaNodeVisitor.h"
#include "mathml/NodeOwnership.h"

#include <memory>

VariableNode::~VariableNode() { FormulaOwnership::destroyChild(mValue); }

bool VariableNode::accept(FormulaNodeVisitor& visitor) { return visitor.visitVariable(*this); }

VariableNode* VariableNode::clone(int32_t flags) const {
    auto copy = std::make_unique<VariableNode>(mName);
    FormulaOwnership::cloneChild(mValue, flags, &copy->mValue);
    return copy.release();
}

void VariableNode::setValue(bool value) { replaceValue(new ConstantNode(value)); }

void VariableNode::setValue(double value) { replaceValue(new ConstantNode(value)); }

void VariableNode::setValue(int value) { replaceValue(new ConstantNode(value)); }

void VariableNode::setValue(long value) {
    // Held as an int constant, so a value beyond the int range saturates.
    replaceValue(new ConstantNode(FormulaText::toInt32(static_cast<double>(value))));
}

void VariableNode::replaceValue(FormulaNode* constant) {
    FormulaNode* replaced = mValue;
    setValue(constant);
    // Nobody else holds the replaced value once a plain value takes its place.
    if (replaced != getValue()) {
        FormulaOwnership::destroyChild(replaced);
    }
}
