// Base of formula expression-tree nodes; the formula model adds the node classes and their operations.
#pragma once

// A node of a formula expression tree; deleting it deletes the operand nodes it owns.
class FormulaNode {
public:
    virtual ~FormulaNode() = default;

protected:
    FormulaNode() = default;
    FormulaNode(const FormulaNode&) = default;
    FormulaNode& operator=(const FormulaNode&) = default;
};
