#include "loader/FormulaLoaders.h"

#include "loader/DocumentProcessor.h"

#include "mathml/FormulaNodeVisitor.h"
#include "mathml/FormulaNodes.h"
#include "mathml/NodeOwnership.h"
#include "parser/runtime/TextConverters.h"

#include <array>

SidrefValue::~SidrefValue() {
    FormulaOwnership::destroyChildren(arguments);
}

bool SidrefValue::accept(FormulaNodeVisitor& visitor) {
    return visitor.visitSidref(*this);
}

SidrefValue* SidrefValue::clone(int32_t) const {
    return isFormulaCall != 0 ? new SidrefValue(name, formulaId) : new SidrefValue(sidAddress);
}

namespace Morrask {

namespace {

constexpr std::array<const char*, OP_ARCCSCH - OP_POWER + 1> FUNCTION_NAMES = {
    "power",   "factorial", "abs",    "exp",    "logn",     "min",     "max",     "ceiling", "floor",   "gcd",
    "lcm",     "rem",       "root",   "log",    "sin",      "cos",     "tan",     "sec",     "cosec",   "cotan",
    "arcsin",  "arccos",    "arctan", "arcsec", "arccsc",   "arccotan", "sinh",   "cosh",    "tanh",    "sech",
    "cosech",  "cotanh",    "arcsinh", "arccosh", "arctanh", "arccotanh", "arcsech", "arccsch",
};

// The values of the constant elements, as written here and not to full precision.
constexpr double EXPONENTIALE_VALUE = 2.718281828459;
constexpr double PI_VALUE = 3.14159265358979;

ConstantNode* createConstantFromText(const std::string& text) {
    auto* node = new ConstantNode(text);
    bool failed = false;
    const double value = toDouble(text.c_str(), failed);
    if (!failed) {
        node->setValue(value);
    } else if (text == "1" || text == "true") {
        node->setValue(true);
    } else if (text == "0" || text == "false") {
        node->setValue(false);
    }
    return node;
}

}  // namespace

const char* MathFormulaLoader::functionName(int32_t code) {
    return isFunctionCode(code) ? FUNCTION_NAMES[static_cast<std::size_t>(code - OP_POWER)] : "";
}

MathFormulaLoader::OperandList::~OperandList() {
    FormulaOwnership::destroyChildren(nodes);
}

MathFormulaLoader::~MathFormulaLoader() {
    // The SID tree may point at a formula whose end never came.
    if (mCurrentFormula && mDocumentLoader != nullptr) {
        mDocumentLoader->retireFormula(std::move(mCurrentFormula));
    }
}

Daskel::UniqueId MathFormulaLoader::getExtraDataUniqueId() const {
    return mCurrentFormula ? mCurrentFormula->uniqueId : Daskel::UniqueId::INVALID;
}

void MathFormulaLoader::reset() {
    mOperandStack.clear();
    mOperatorStack.clear();
    mText.clear();
    mSepText.clear();
    mSepSeen = false;
    mPendingFormulaId = Daskel::UniqueId::INVALID;
    mFormulaCall = false;
    // Outside an apply there is no operator position.
    mOperatorSeen = true;
}

bool MathFormulaLoader::beginFormula(const FormulaAttributes& attributes) {
    // What a malformed formula before left behind belongs to no later one.
    reset();
    if (mCurrentFormula) {
        mDocumentLoader->retireFormula(std::move(mCurrentFormula));
    }
    // The destructor retires a formula whose end never came, and may not allocate.
    mDocumentLoader->keepRoomForRetiredFormulas();
    mCurrentFormula =
        std::make_unique<Daskel::Formula>(mOwner->getUniqueIdById(attributes.id, Daskel::ClassIds::FORMULA));
    const char* name = attributes.name != nullptr ? attributes.name
                       : attributes.id != nullptr ? attributes.id
                                                  : attributes.sid;
    if (name != nullptr) {
        mCurrentFormula->name = name;
    }
    if (attributes.id != nullptr) {
        mCurrentFormula->originalId = attributes.id;
    }
    SidTreeNode* node = mOwner->getFileLoader()->addToSidTree(attributes.id, attributes.sid);
    node->setTarget(static_cast<Daskel::Object*>(mCurrentFormula.get()), SID_TARGET_OBJECT);
    return true;
}

bool MathFormulaLoader::endFormula() {
    reset();
    if (mCurrentFormula) {
        mDocumentLoader->addFormula(std::move(mCurrentFormula));
    }
    mOwner->getFileLoader()->moveUpInSidTree();
    return true;
}

bool MathFormulaLoader::beginNewParam(const char* sid) {
    mInNewParam = true;
    mPendingNewParam.reset();
    mPendingSid = sid != nullptr ? sid : "";
    return true;
}

bool MathFormulaLoader::endNewParam() {
    // A newparam without a float, int or bool value leaves no entry.
    if (mPendingNewParam && mCurrentFormula) {
        mCurrentFormula->parameters.append(mPendingNewParam.release());
    }
    mPendingNewParam.reset();
    mInNewParam = false;
    mPendingSid.clear();
    return true;
}

bool MathFormulaLoader::beginValue(Daskel::FormulaParameter::ValueKind kind) {
    if (mInNewParam) {
        mPendingNewParam = std::make_unique<Daskel::FormulaParameter>(kind, mPendingSid);
    }
    return true;
}

bool MathFormulaLoader::dataFloat(float value) {
    if (mInNewParam && mPendingNewParam) {
        mPendingNewParam->kind = Daskel::FormulaParameter::FLOAT;
        mPendingNewParam->floatValue = value;
    }
    return true;
}

bool MathFormulaLoader::dataInt(int64_t value) {
    if (mInNewParam && mPendingNewParam) {
        mPendingNewParam->kind = Daskel::FormulaParameter::INTEGER;
        mPendingNewParam->intValue = lowInt32(value);
    }
    return true;
}

bool MathFormulaLoader::dataBool(bool value) {
    if (mInNewParam && mPendingNewParam) {
        mPendingNewParam->kind = Daskel::FormulaParameter::BOOLEAN;
        mPendingNewParam->intValue = value ? 1 : 0;
    }
    return true;
}

bool MathFormulaLoader::beginMath() {
    mOperandStack.emplace_back(mOperatorStack.size());
    return true;
}

bool MathFormulaLoader::endMath() {
    return endApply();
}

bool MathFormulaLoader::beginApply() {
    mOperatorSeen = false;
    mOperandStack.emplace_back(mOperatorStack.size());
    return true;
}

bool MathFormulaLoader::reportEmpty(const char* what) {
    const std::string name = mCurrentFormula ? mCurrentFormula->name : std::string();
    return !mOwner->handleLoaderError(
        ERROR_DATA_NOT_VALID, "Formula \"" + name + "\": " + what + " without operands dropped.", 0);
}

bool MathFormulaLoader::endApply() {
    mOperatorSeen = true;
    if (mOperandStack.empty()) {
        return reportEmpty("expression");
    }
    OperandList list(std::move(mOperandStack.back()));
    mOperandStack.pop_back();
    if (list.nodes.empty()) {
        // The code of an apply that holds only its operator goes with it.
        if (mOperatorStack.size() > list.operatorDepth) {
            mOperatorStack.resize(list.operatorDepth);
        }
        if (mOperandStack.empty() && mCurrentFormula && !mCurrentFormula->expressions.empty()) {
            // An apply without operator of its own gave the formula its expressions.
            return true;
        }
        return reportEmpty(mOperandStack.empty() ? "math" : "apply");
    }
    if (mOperatorStack.empty()) {
        if (mCurrentFormula) {
            mCurrentFormula->expressions.clear();
            // Room first: the list keeps owning the nodes until none can fail to move.
            mCurrentFormula->expressions.reserve(list.nodes.size());
            for (FormulaNode* node : list.nodes) {
                mCurrentFormula->expressions.append(node);
            }
            list.nodes.clear();
        }
        return true;
    }
    const int32_t code = mOperatorStack.back();
    mOperatorStack.pop_back();
    FormulaNode* node;
    if (isFunctionCode(code)) {
        node = createFunctionNode(list.nodes, code);
    } else if (code == OP_FORMULA_CALL) {
        node = createFormulaCallNode(list.nodes);
    } else if (list.nodes.size() == 1) {
        node = createUnaryNode(list.nodes, code);
    } else {
        node = createOperatorNode(list.nodes, code);
    }
    return addNode(node);
}

bool MathFormulaLoader::addNode(FormulaNode* node) {
    if (node == nullptr) {
        return true;
    }
    // Owned here until its new owner holds it, out of memory on the way included.
    struct Pending {
        FormulaNode* node;
        ~Pending() { FormulaOwnership::destroyChild(node); }
    } pending{node};
    if (mOperandStack.empty()) {
        if (mCurrentFormula) {
            mCurrentFormula->expressions.append(node);
            pending.node = nullptr;
        }
    } else {
        mOperandStack.back().nodes.push_back(node);
        pending.node = nullptr;
    }
    return true;
}

FormulaNode* MathFormulaLoader::createUnaryNode(FormulaNodeList& operands, int32_t code) {
    if ((code != OP_PLUS && code != OP_MINUS && code != OP_NOT) || operands.size() != 1) {
        return nullptr;
    }
    auto* node = new UnaryNode();
    node->setOperator(code == OP_PLUS    ? UnaryNode::PLUS
                      : code == OP_MINUS ? UnaryNode::MINUS
                                         : UnaryNode::NOT);
    node->setOperand(operands[0]);
    operands.clear();
    return node;
}

FormulaNode* MathFormulaLoader::createOperatorNode(FormulaNodeList& operands, int32_t code) {
    if (code >= OP_PLUS && code <= OP_DIVIDE) {
        return createArithmeticNode(operands, code);
    }
    if (code >= OP_AND && code <= OP_XOR) {
        return createLogicNode(operands, code);
    }
    if (code >= OP_EQ && code <= OP_GEQ) {
        return createComparisonNode(operands, code);
    }
    return nullptr;
}

FormulaNode* MathFormulaLoader::createArithmeticNode(FormulaNodeList& operands, int32_t code) {
    if (code < OP_PLUS || code > OP_DIVIDE) {
        return nullptr;
    }
    auto* node = new ArithmeticNode();
    node->setOperator(static_cast<ArithmeticNode::Operator>(code));
    for (FormulaNode* operand : operands) {
        node->addOperand(operand);
    }
    operands.clear();
    return node;
}

FormulaNode* MathFormulaLoader::createLogicNode(FormulaNodeList& operands, int32_t code) {
    if (code < OP_AND || code > OP_XOR) {
        return nullptr;
    }
    auto* node = new LogicNode();
    node->setOperator(static_cast<LogicNode::Operator>(code - OP_AND));
    for (FormulaNode* operand : operands) {
        node->addOperand(operand);
    }
    operands.clear();
    return node;
}

FormulaNode* MathFormulaLoader::createComparisonNode(FormulaNodeList& operands, int32_t code) {
    static constexpr ComparisonNode::Operator OPERATORS[] = {
        ComparisonNode::EQUAL, ComparisonNode::NOT_EQUAL, ComparisonNode::LESS,
        ComparisonNode::LESS_EQUAL, ComparisonNode::GREATER, ComparisonNode::GREATER_EQUAL,
    };
    if (operands.size() != 2 || code < OP_EQ || code > OP_GEQ) {
        return nullptr;
    }
    auto* node = new ComparisonNode();
    node->setOperator(OPERATORS[code - OP_EQ]);
    node->setLeftOperand(operands[0]);
    node->setRightOperand(operands[1]);
    operands.clear();
    return node;
}

FormulaNode* MathFormulaLoader::createFunctionNode(FormulaNodeList& operands, int32_t code) {
    if (!isFunctionCode(code)) {
        return nullptr;
    }
    auto* node = new FunctionNode(functionName(code));
    node->setParameters(operands);
    operands.clear();
    return node;
}

FormulaNode* MathFormulaLoader::createFormulaCallNode(FormulaNodeList& operands) {
    // An apply without operator of its own inside a call takes the call's code; its
    // first operand is then no call.
    if (operands.empty() || operands[0]->getType() != FormulaNode::SIDREF ||
        static_cast<SidrefValue*>(operands[0])->isFormulaCall == 0) {
        return nullptr;
    }
    auto* call = static_cast<SidrefValue*>(operands[0]);
    call->arguments.insert(call->arguments.end(), operands.begin() + 1, operands.end());
    operands.clear();
    return call;
}

bool MathFormulaLoader::beginCn() {
    mOperatorSeen = true;
    return true;
}

bool MathFormulaLoader::dataCn(const char* text, uint64_t length) {
    (mSepSeen ? mSepText : mText).append(text, length);
    return true;
}

bool MathFormulaLoader::beginSep() {
    mSepSeen = true;
    return true;
}

bool MathFormulaLoader::endCn() {
    FormulaNode* node;
    if (mSepSeen) {
        auto* quotient = new ArithmeticNode();
        quotient->setOperator(ArithmeticNode::DIVIDE);
        quotient->addOperand(createConstantFromText(mText));
        quotient->addOperand(createConstantFromText(mSepText));
        node = quotient;
    } else {
        node = createConstantFromText(mText);
    }
    addNode(node);
    mSepSeen = false;
    mText.clear();
    mSepText.clear();
    return true;
}

bool MathFormulaLoader::beginCi() {
    mOperatorSeen = true;
    return true;
}

bool MathFormulaLoader::dataCi(const char* text, uint64_t length) {
    mText.append(text, length);
    return true;
}

bool MathFormulaLoader::endCi() {
    addNode(new VariableNode(mText));
    mText.clear();
    return true;
}

bool MathFormulaLoader::beginCsymbol(const Orvane::URI& definitionUrl) {
    if (!mOperatorSeen) {
        mOperatorStack.push_back(OP_FORMULA_CALL);
        mFormulaCall = true;
        if (!definitionUrl.getURIString().empty()) {
            const Orvane::URI resolved(mOwner->getFileUri(), definitionUrl.getURIString());
            mPendingFormulaId = mDocumentLoader->getUniqueId(resolved, Daskel::ClassIds::FORMULA);
        }
    }
    mOperatorSeen = true;
    return true;
}

bool MathFormulaLoader::dataCsymbol(const char* text, uint64_t length) {
    mText.append(text, length);
    return true;
}

bool MathFormulaLoader::endCsymbol() {
    if (mFormulaCall) {
        addNode(new SidrefValue(mText, mPendingFormulaId));
    } else {
        addNode(new SidrefValue(SidAddress(mText)));
    }
    mText.clear();
    mFormulaCall = false;
    mPendingFormulaId = Daskel::UniqueId::INVALID;
    return true;
}

bool MathFormulaLoader::beginConstant(FormulaConstant constant) {
    mOperatorSeen = true;
    switch (constant) {
    case CONSTANT_EXPONENTIALE:
        addNode(new ConstantNode(EXPONENTIALE_VALUE));
        break;
    case CONSTANT_PI:
        addNode(new ConstantNode(PI_VALUE));
        break;
    case CONSTANT_TRUE:
        addNode(new ConstantNode(true));
        break;
    case CONSTANT_FALSE:
        addNode(new ConstantNode(false));
        break;
    }
    return true;
}

bool MathFormulaLoader::beginOperator(FormulaOperatorCode code) {
    mOperatorSeen = true;
    mOperatorStack.push_back(code);
    return true;
}

bool MathFormulaLoader::beginLogbase() {
    mOperatorSeen = true;
    mOperandStack.emplace_back(mOperatorStack.size());
    return true;
}

bool MathFormulaLoader::endLogbase() {
    if (mOperandStack.empty()) {
        return reportEmpty("logbase");
    }
    OperandList list(std::move(mOperandStack.back()));
    mOperandStack.pop_back();
    if (list.nodes.empty()) {
        return reportEmpty("logbase");
    }
    FormulaNode* base = list.nodes.front();
    list.nodes.erase(list.nodes.begin());
    return addNode(base);
}

// ---- Library

bool FormulaLibraryLoader::endLibraryFormulas() {
    moveUpInSidTree();
    returnParserToCaller();
    return true;
}

bool Collada15MathAdapter::begin_formula(const Collada15AttributeData_formula* attributes) {
    FormulaAttributes record;
    if (attributes != nullptr) {
        record = {attributes->id, attributes->name, attributes->sid};
    }
    return mFormulas.beginFormula(record);
}

bool Collada15MathAdapter::begin_newparam____formula_newparam_type(
    const Collada15AttributeData_newparam____formula_newparam_type* attributes) {
    return mFormulas.beginNewParam(attributes != nullptr ? attributes->sid : nullptr);
}

bool Collada15MathAdapter::begin_csymbol(const Collada15AttributeData_csymbol* attributes) {
    return mFormulas.beginCsymbol(attributes != nullptr ? attributes->definitionURL : Orvane::URI());
}

}  // namespace Morrask
