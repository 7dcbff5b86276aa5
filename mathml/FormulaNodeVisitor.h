// The interface through which a client walks a formula tree: one operation
// per node class. The model calls none of them itself; accept passes their
// answer back unchanged.
#pragma once

class SidrefValue;
class VariableNode;
class UnaryNode;
class FunctionNode;
class ConstantNode;
class LogicNode;
class FragmentNode;
class ComparisonNode;
class ArithmeticNode;

class FormulaNodeVisitor {
public:
    virtual ~FormulaNodeVisitor() = default;

    // The loader's parameter reference node.
    virtual bool visitSidref(SidrefValue& node) = 0;
    virtual bool visitVariable(VariableNode& node) = 0;
    virtual bool visitUnary(UnaryNode& node) = 0;
    virtual bool visitFunction(FunctionNode& node) = 0;
    virtual bool visitConstant(ConstantNode& node) = 0;
    virtual bool visitLogic(LogicNode& node) = 0;
    virtual bool visitFragment(FragmentNode& node) = 0;
    virtual bool visitComparison(ComparisonNode& node) = 0;
    virtual bool visitArithmetic(ArithmeticNode& node) = 0;

protected:
    FormulaNodeVisitor() = default;
    FormulaNodeVisitor(const FormulaNodeVisitor&) = default;
    FormulaNodeVisitor& operator=(const FormulaNodeVisitor&) = default;
};
