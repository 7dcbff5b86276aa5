// The operator nodes of a formula tree: unary, arithmetic, logic and
// comparison. Each keeps its operator as a value of its own enumeration and
// names it by symbol; any value outside the enumeration is named "ILLEGAL".
#pragma once

#include "framework/FormulaNode.h"

#include <cstdint>
#include <string>
#include <vector>

// Operands and parameters, in order; entries are owned by the node holding the sequence.
using FormulaNodeList = std::vector<FormulaNode*>;

// One operand under +, - or !.
class UnaryNode : public FormulaNode {
public:
    enum Operator : int32_t {
        PLUS = 0,
        MINUS = 1,
        NOT = 2,
    };

    static const std::string PLUS_SYMBOL;
    static const std::string MINUS_SYMBOL;
    static const std::string NOT_SYMBOL;
    static const std::string ILLEGAL_SYMBOL;

    UnaryNode() = default;
    UnaryNode(const UnaryNode&) = delete;
    UnaryNode& operator=(const UnaryNode&) = delete;
    // Destroys the operand.
    ~UnaryNode() override;

    bool accept(FormulaNodeVisitor& visitor) override;
    NodeType getType() const override { return UNARY; }
    UnaryNode* clone(int32_t flags) const override;

    virtual Operator getOperator() const { return mOperator; }
    // The operator whose symbol equals `symbol`; any other text changes nothing.
    virtual void setOperator(const std::string& symbol);
    // Stored unchecked.
    virtual void setOperator(Operator op) { mOperator = op; }
    virtual const std::string& getOperatorName() const;
    virtual FormulaNode* getOperand() const { return mOperand; }
    // Takes ownership of `operand`; the node it replaces is the caller's to dispose of.
    virtual void setOperand(FormulaNode* operand) { mOperand = operand; }

private:
    FormulaNode* mOperand = nullptr;
    Operator mOperator = PLUS;
};

// An arithmetic operation over an ordered list of operands.
class ArithmeticNode : public FormulaNode {
public:
    enum Operator : int32_t {
        ADD = 0,
        SUBTRACT = 1,
        MULTIPLY = 2,
        DIVIDE = 3,
    };

    static const std::string ADD_SYMBOL;
    static const std::string SUBTRACT_SYMBOL;
    static const std::string MULTIPLY_SYMBOL;
    static const std::string DIVIDE_SYMBOL;
    static const std::string ILLEGAL_SYMBOL;

    ArithmeticNode() = default;
    ArithmeticNode(const ArithmeticNode&) = delete;
    ArithmeticNode& operator=(const ArithmeticNode&) = delete;
    // Destroys every operand.
    ~ArithmeticNode() override;

    bool accept(FormulaNodeVisitor& visitor) override;
    NodeType getType() const override { return ARITHMETIC; }
    ArithmeticNode* clone(int32_t flags) const override;

    virtual Operator getOperator() const { return mOperator; }
    virtual void setOperator(const std::string& symbol);
    virtual void setOperator(Operator op) { mOperator = op; }
    virtual const std::string& getOperatorName() const;
    // The node's own sequence; entries may be replaced in place.
    virtual FormulaNodeList& getOperands() { return mOperands; }
    virtual const FormulaNodeList& getOperands() const { return mOperands; }
    // Appends `operand` and takes ownership of it.
    virtual void addOperand(FormulaNode* operand) { mOperands.push_back(operand); }

private:
    FormulaNodeList mOperands;
    Operator mOperator = ADD;
};

// A logic operation over an ordered list of operands.
class LogicNode : public FormulaNode {
public:
    enum Operator : int32_t {
        AND = 0,
        OR = 1,
        XOR = 2,
    };

    static const std::string AND_SYMBOL;
    static const std::string OR_SYMBOL;
    static const std::string XOR_SYMBOL;
    static const std::string ILLEGAL_SYMBOL;

    LogicNode() = default;
    LogicNode(const LogicNode&) = delete;
    LogicNode& operator=(const LogicNode&) = delete;
    // Destroys every operand.
    ~LogicNode() override;

    bool accept(FormulaNodeVisitor& visitor) override;
    NodeType getType() const override { return LOGIC; }
    LogicNode* clone(int32_t flags) const override;

    virtual Operator getOperator() const { return mOperator; }
    virtual void setOperator(const std::string& symbol);
    virtual void setOperator(Operator op) { mOperator = op; }
    // A copy of the symbol.
    virtual std::string getOperatorName() const;
    virtual FormulaNodeList& getOperands() { return mOperands; }
    virtual const FormulaNodeList& getOperands() const { return mOperands; }
    virtual void addOperand(FormulaNode* operand) { mOperands.push_back(operand); }

private:
    FormulaNodeList mOperands;
    Operator mOperator = AND;
};

// A relation between a left and a right operand.
class ComparisonNode : public FormulaNode {
public:
    enum Operator : int32_t {
        EQUAL = 0,
        NOT_EQUAL = 1,
        LESS_EQUAL = 2,
        GREATER_EQUAL = 3,
        LESS = 4,
        GREATER = 5,
    };

    static const std::string EQUAL_SYMBOL;
    static const std::string NOT_EQUAL_SYMBOL;
    static const std::string LESS_EQUAL_SYMBOL;
    static const std::string GREATER_EQUAL_SYMBOL;
    static const std::string LESS_SYMBOL;
    static const std::string GREATER_SYMBOL;
    static const std::string ILLEGAL_SYMBOL;

    ComparisonNode() = default;
    ComparisonNode(const ComparisonNode&) = delete;
    ComparisonNode& operator=(const ComparisonNode&) = delete;
    // Destroys both operands.
    ~ComparisonNode() override;

    bool accept(FormulaNodeVisitor& visitor) override;
    NodeType getType() const override { return COMPARISON; }
    ComparisonNode* clone(int32_t flags) const override;

    virtual Operator getOperator() const { return mOperator; }
    virtual void setOperator(const std::string& symbol);
    virtual void setOperator(Operator op) { mOperator = op; }
    virtual const std::string& getOperatorName() const;
    virtual FormulaNode* getLeftOperand() const { return mLeft; }
    // Takes ownership; the node it replaces is the caller's to dispose of.
    virtual void setLeftOperand(FormulaNode* operand) { mLeft = operand; }
    virtual FormulaNode* getRightOperand() const { return mRight; }
    virtual void setRightOperand(FormulaNode* operand) { mRight = operand; }

private:
    FormulaNode* mLeft = nullptr;
    FormulaNode* mRight = nullptr;
    Operator mOperator = EQUAL;
};
