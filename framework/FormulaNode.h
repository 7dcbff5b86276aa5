// Base of formula expression-tree nodes. The data model holds formula trees
// through this class alone; the node classes and the visitor live in mathml/,
// which builds on the data model, so the holders need no link to it.
#pragma once

#include <cstdint>

class FormulaNodeVisitor;

// A node of a formula expression tree; deleting it deletes the nodes it owns.
class FormulaNode {
public:
    // The class of a node.
    enum NodeType : int32_t {
        CONSTANT = 0,
        UNARY = 1,
        VARIABLE = 2,
        LOGIC = 3,
        COMPARISON = 4,
        ARITHMETIC = 5,
        FUNCTION = 6,
        FRAGMENT = 7,
        // The loader's parameter reference, replaced when formulas are linked.
        SIDREF = 8,
    };

    virtual ~FormulaNode() = default;

    // Calls the visitor's operation for this node's class and passes its answer
    // back; the children are the visitor's business.
    virtual bool accept(FormulaNodeVisitor& visitor) = 0;
    virtual NodeType getType() const = 0;
    // A new copy of this node and its subtree. Only fragments read the flags,
    // which pass unchanged to every level of the copy.
    virtual FormulaNode* clone(int32_t flags) const = 0;

protected:
    FormulaNode() = default;
    FormulaNode(const FormulaNode&) = default;
    FormulaNode& operator=(const FormulaNode&) = default;
};
