// The leaf of a formula tree that names a variable, optionally with a value node.
#pragma once

#include "framework/FormulaNode.h"

#include <cstdint>
#include <string>

class VariableNode : public FormulaNode {
public:
    explicit VariableNode(std::string name) : mName(std::move(name)) {}
    VariableNode(const VariableNode&) = delete;
    VariableNode& operator=(const VariableNode&) = delete;
    // Destroys the value.
    ~VariableNode() override;

    bool accept(FormulaNodeVisitor& visitor) override;
    NodeType getType() const override { return VARIABLE; }
    VariableNode* clone(int32_t flags) const override;

    virtual const std::string& getName() const { return mName; }
    virtual FormulaNode* getValue() const { return mValue; }
    // A new constant holding the value replaces the value, which is destroyed.
    virtual void setValue(bool value);
    virtual void setValue(double value);
    virtual void setValue(int value);
    virtual void setValue(long value);
    // Takes ownership of `value` (or none); the node it replaces is the
    // caller's to dispose of.
    virtual void setValue(FormulaNode* value) { mValue = value; }

private:
    // Installs `constant` through the virtual setter and destroys the value it replaces.
    void replaceValue(FormulaNode* constant);

    std::string mName;
    FormulaNode* mValue = nullptr;
};
