#include "mathml/OperatorNodes.h"

#include "base/ConstantInit.h"
#include "mathml/FormulaNodeVisitor.h"
#include "mathml/NodeOwnership.h"
#include "mathml/OperatorSymbols.h"

#include <memory>

using FormulaOwnership::cloneChild;
using FormulaOwnership::cloneChildren;
using FormulaOwnership::destroyChild;
using FormulaOwnership::destroyChildren;
using FormulaOwnership::operatorSymbol;
using FormulaOwnership::setOperatorBySymbol;

// Constant-initialised, so they hold their texts before any code runs.
ORVANE_STRING_CONSTINIT const std::string UnaryNode::PLUS_SYMBOL = "+";
ORVANE_STRING_CONSTINIT const std::string UnaryNode::MINUS_SYMBOL = "-";
ORVANE_STRING_CONSTINIT const std::string UnaryNode::NOT_SYMBOL = "!";
ORVANE_STRING_CONSTINIT const std::string UnaryNode::ILLEGAL_SYMBOL = "ILLEGAL";

ORVANE_STRING_CONSTINIT const std::string ArithmeticNode::ADD_SYMBOL = "+";
ORVANE_STRING_CONSTINIT const std::string ArithmeticNode::SUBTRACT_SYMBOL = "-";
ORVANE_STRING_CONSTINIT const std::string ArithmeticNode::MULTIPLY_SYMBOL = "*";
ORVANE_STRING_CONSTINIT const std::string ArithmeticNode::DIVIDE_SYMBOL = "/";
ORVANE_STRING_CONSTINIT const std::string ArithmeticNode::ILLEGAL_SYMBOL = "ILLEGAL";

ORVANE_STRING_CONSTINIT const std::string LogicNode::AND_SYMBOL = "&&";
ORVANE_STRING_CONSTINIT const std::string LogicNode::OR_SYMBOL = "||";
ORVANE_STRING_CONSTINIT const std::string LogicNode::XOR_SYMBOL = "^";
ORVANE_STRING_CONSTINIT const std::string LogicNode::ILLEGAL_SYMBOL = "ILLEGAL";

ORVANE_STRING_CONSTINIT const std::string ComparisonNode::EQUAL_SYMBOL = "==";
ORVANE_STRING_CONSTINIT const std::string ComparisonNode::NOT_EQUAL_SYMBOL = "!=";
ORVANE_STRING_CONSTINIT const std::string ComparisonNode::LESS_EQUAL_SYMBOL = "<=";
ORVANE_STRING_CONSTINIT const std::string ComparisonNode::GREATER_EQUAL_SYMBOL = ">=";
ORVANE_STRING_CONSTINIT const std::string ComparisonNode::LESS_SYMBOL = "<";
ORVANE_STRING_CONSTINIT const std::string ComparisonNode::GREATER_SYMBOL = ">";
ORVANE_STRING_CONSTINIT const std::string ComparisonNode::ILLEGAL_SYMBOL = "ILLEGAL";

namespace {

// In enumeration order.
constexpr const std::string* UNARY_SYMBOLS[] = {&UnaryNode::PLUS_SYMBOL, &UnaryNode::MINUS_SYMBOL,
                                                &UnaryNode::NOT_SYMBOL};
constexpr const std::string* ARITHMETIC_SYMBOLS[] = {&ArithmeticNode::ADD_SYMBOL, &ArithmeticNode::SUBTRACT_SYMBOL,
                                                     &ArithmeticNode::MULTIPLY_SYMBOL, &ArithmeticNode::DIVIDE_SYMBOL};
constexpr const std::string* LOGIC_SYMBOLS[] = {&LogicNode::AND_SYMBOL, &LogicNode::OR_SYMBOL, &LogicNode::XOR_SYMBOL};
constexpr const std::string* COMPARISON_SYMBOLS[] = {
    &ComparisonNode::EQUAL_SYMBOL,         &ComparisonNode::NOT_EQUAL_SYMBOL, &ComparisonNode::LESS_EQUAL_SYMBOL,
    &ComparisonNode::GREATER_EQUAL_SYMBOL, &ComparisonNode::LESS_SYMBOL,      &ComparisonNode::GREATER_SYMBOL};

}  // namespace

UnaryNode::~UnaryNode() { destroyChild(mOperand); }

bool UnaryNode::accept(FormulaNodeVisitor& visitor) { return visitor.visitUnary(*this); }

UnaryNode* UnaryNode::clone(int32_t flags) const {
    auto copy = std::make_unique<UnaryNode>();
    copy->mOperator = mOperator;
    cloneChild(mOperand, flags, &copy->mOperand);
    return copy.release();
}

void UnaryNode::setOperator(const std::string& symbol) { setOperatorBySymbol(UNARY_SYMBOLS, symbol, mOperator); }

const std::string& UnaryNode::getOperatorName() const {
    return operatorSymbol(UNARY_SYMBOLS, mOperator, ILLEGAL_SYMBOL);
}

ArithmeticNode::~ArithmeticNode() { destroyChildren(mOperands); }

bool ArithmeticNode::accept(FormulaNodeVisitor& visitor) { return visitor.visitArithmetic(*this); }

ArithmeticNode* ArithmeticNode::clone(int32_t flags) const {
    auto copy = std::make_unique<ArithmeticNode>();
    copy->mOperator = mOperator;
    cloneChildren(mOperands, flags, copy->mOperands);
    return copy.release();
}

void ArithmeticNode::setOperator(const std::string& symbol) {
    setOperatorBySymbol(ARITHMETIC_SYMBOLS, symbol, mOperator);
}

const std::string& ArithmeticNode::getOperatorName() const {
    return operatorSymbol(ARITHMETIC_SYMBOLS, mOperator, ILLEGAL_SYMBOL);
}

LogicNode::~LogicNode() { destroyChildren(mOperands); }

bool LogicNode::accept(FormulaNodeVisitor& visitor) { return visitor.visitLogic(*this); }

LogicNode* LogicNode::clone(int32_t flags) const {
    auto copy = std::make_unique<LogicNode>();
    copy->mOperator = mOperator;
    cloneChildren(mOperands, flags, copy->mOperands);
    return copy.release();
}

void LogicNode::setOperator(const std::string& symbol) { setOperatorBySymbol(LOGIC_SYMBOLS, symbol, mOperator); }

std::string LogicNode::getOperatorName() const { return operatorSymbol(LOGIC_SYMBOLS, mOperator, ILLEGAL_SYMBOL); }

ComparisonNode::~ComparisonNode() {
    destroyChild(mLeft);
    destroyChild(mRight);
}

bool ComparisonNode::accept(FormulaNodeVisitor& visitor) { return visitor.visitComparison(*this); }

ComparisonNode* ComparisonNode::clone(int32_t flags) const {
    auto copy = std::make_unique<ComparisonNode>();
    copy->mOperator = mOperator;
    cloneChild(mLeft, flags, &copy->mLeft);
    cloneChild(mRight, flags, &copy->mRight);
    return copy.release();
}

void ComparisonNode::setOperator(const std::string& symbol) {
    setOperatorBySymbol(COMPARISON_SYMBOLS, symbol, mOperator);
}

const std::string& ComparisonNode::getOperatorName() const {
    return operatorSymbol(COMPARISON_SYMBOLS, mOperator, ILLEGAL_SYMBOL);
}
