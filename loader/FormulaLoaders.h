// The formulas of COLLADA 1.5 documents: the loader that builds formula trees from
// their MathML, the node that stands for a csymbol until the formulas are linked,
// the part loader of library_formulas and the adapter that feeds it.
#pragma once

#include "loader/Collada15Loaders.h"
#include "loader/PartLoaders.h"
#include "loader/SidTree.h"

#include "framework/Kinematics.h"
#include "mathml/OperatorNodes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A csymbol of a formula: a parameter named by SID address, or (in an apply's
// operator position) a call of another formula with the call's arguments. The
// formulas linker replaces every one it reaches.
class SidrefValue : public FormulaNode {
public:
    explicit SidrefValue(Morrask::SidAddress address) : sidAddress(std::move(address)) {}
    SidrefValue(std::string name, const Daskel::UniqueId& formulaId)
        : name(std::move(name)), formulaId(formulaId), isFormulaCall(1) {}
    SidrefValue(const SidrefValue&) = delete;
    SidrefValue& operator=(const SidrefValue&) = delete;
    // Destroys the arguments still held; the linker takes them out before.
    ~SidrefValue() override;

    bool accept(FormulaNodeVisitor& visitor) override;
    NodeType getType() const override { return SIDREF; }
    // Without the arguments.
    SidrefValue* clone(int32_t flags) const override;

    Morrask::SidAddress sidAddress;
    std::string name;
    Daskel::UniqueId formulaId;
    int32_t isFormulaCall = 0;
    FormulaNodeList arguments;
};

namespace Morrask {

struct FormulaAttributes {
    const char* id = nullptr;
    const char* name = nullptr;
    const char* sid = nullptr;
};

// What an operator, function or csymbol in the operator position of an apply makes
// of the apply's operands.
enum FormulaOperatorCode : int32_t {
    OP_PLUS = 0,
    OP_MINUS = 1,
    OP_TIMES = 2,
    OP_DIVIDE = 3,
    OP_NOT = 4,
    OP_AND = 5,
    OP_OR = 6,
    OP_XOR = 7,
    OP_EQ = 8,
    OP_NEQ = 9,
    OP_LT = 10,
    OP_LEQ = 11,
    OP_GT = 12,
    OP_GEQ = 13,
    OP_POWER = 14,
    OP_FACTORIAL,
    OP_ABS,
    OP_EXP,
    OP_LN,
    OP_MIN,
    OP_MAX,
    OP_CEILING,
    OP_FLOOR,
    OP_GCD,
    OP_LCM,
    OP_REM,
    OP_ROOT,
    OP_LOG,
    OP_SIN,
    OP_COS,
    OP_TAN,
    OP_SEC,
    OP_CSC,
    OP_COT,
    OP_ARCSIN,
    OP_ARCCOS,
    OP_ARCTAN,
    OP_ARCSEC,
    OP_ARCCSC,
    OP_ARCCOT,
    OP_SINH,
    OP_COSH,
    OP_TANH,
    OP_SECH,
    OP_CSCH,
    OP_COTH,
    OP_ARCSINH,
    OP_ARCCOSH,
    OP_ARCTANH,
    OP_ARCCOTH,
    OP_ARCSECH,
    OP_ARCCSCH = 51,
    OP_FORMULA_CALL = 52,
};

// The constants that exponentiale, pi, true and false stand for.
enum FormulaConstant : int32_t { CONSTANT_EXPONENTIALE, CONSTANT_PI, CONSTANT_TRUE, CONSTANT_FALSE };

// Builds one formula at a time: operand lists and operator codes on two stacks, every
// apply combined into one node when it ends. Contained by the part loaders that read
// formulas, which make themselves its owner.
class MathFormulaLoader {
public:
    MathFormulaLoader() = default;
    MathFormulaLoader(const MathFormulaLoader&) = delete;
    MathFormulaLoader& operator=(const MathFormulaLoader&) = delete;
    // An unfinished formula and the nodes still on the stacks go too.
    virtual ~MathFormulaLoader();

    // The owner's document loader is taken now: the destructor runs when the owner
    // is already half destroyed.
    void setOwner(IFilePartLoader* owner) {
        mOwner = owner;
        mDocumentLoader = owner->getDocumentLoader();
    }
    virtual Daskel::UniqueId getExtraDataUniqueId() const;

    virtual bool beginFormula(const FormulaAttributes& attributes);
    virtual bool endFormula();
    virtual bool beginNewParam(const char* sid);
    virtual bool endNewParam();
    virtual bool beginValue(Daskel::FormulaParameter::ValueKind kind);
    virtual bool dataFloat(float value);
    virtual bool dataInt(int64_t value);
    virtual bool dataBool(bool value);
    virtual bool beginMath();
    virtual bool endMath();
    virtual bool beginApply();
    virtual bool endApply();
    virtual bool beginCn();
    virtual bool endCn();
    virtual bool dataCn(const char* text, uint64_t length);
    virtual bool beginSep();
    virtual bool beginCi();
    virtual bool endCi();
    virtual bool dataCi(const char* text, uint64_t length);
    virtual bool beginCsymbol(const Orvane::URI& definitionUrl);
    virtual bool endCsymbol();
    virtual bool dataCsymbol(const char* text, uint64_t length);
    virtual bool beginConstant(FormulaConstant constant);
    // An operator or function element in the operator position.
    virtual bool beginOperator(FormulaOperatorCode code);
    virtual bool beginLogbase();
    virtual bool endLogbase();

    // The node builders; each takes the nodes of `operands` or leaves them all there.
    virtual FormulaNode* createUnaryNode(FormulaNodeList& operands, int32_t code);
    virtual FormulaNode* createOperatorNode(FormulaNodeList& operands, int32_t code);
    virtual FormulaNode* createArithmeticNode(FormulaNodeList& operands, int32_t code);
    virtual FormulaNode* createLogicNode(FormulaNodeList& operands, int32_t code);
    virtual FormulaNode* createComparisonNode(FormulaNodeList& operands, int32_t code);
    virtual FormulaNode* createFunctionNode(FormulaNodeList& operands, int32_t code);
    virtual FormulaNode* createFormulaCallNode(FormulaNodeList& operands);
    static bool isFunctionCode(int32_t code) { return code >= OP_POWER && code <= OP_ARCCSCH; }
    virtual bool addNode(FormulaNode* node);

    // The function name that a function code gives its node.
    static const char* functionName(int32_t code);

private:
    // An operand list whose nodes are the list's until they are taken out.
    struct OperandList {
        explicit OperandList(std::size_t operatorDepth) : operatorDepth(operatorDepth) {}
        OperandList(OperandList&& other) noexcept : nodes(std::move(other.nodes)), operatorDepth(other.operatorDepth) {
            other.nodes.clear();
        }
        OperandList& operator=(OperandList&&) = delete;
        ~OperandList();
        FormulaNodeList nodes;
        // The operator stack's size when the list opened.
        std::size_t operatorDepth;
    };

    // Empties both stacks (deleting their nodes), the texts and the flags.
    void reset();
    // An empty expression: reported, dropped; the load goes on.
    bool reportEmpty(const char* what);

    IFilePartLoader* mOwner = nullptr;
    DocumentLoader* mDocumentLoader = nullptr;
    std::unique_ptr<Daskel::Formula> mCurrentFormula;
    std::vector<OperandList> mOperandStack;
    std::vector<int32_t> mOperatorStack;
    std::string mText;
    std::string mSepText;
    bool mSepSeen = false;
    Daskel::UniqueId mPendingFormulaId;
    bool mFormulaCall = false;
    bool mOperatorSeen = false;
    bool mInNewParam = false;
    std::unique_ptr<Daskel::FormulaParameter> mPendingNewParam;
    std::string mPendingSid;
};

class FormulaLibraryLoader : public PartLoaderBase, public MathFormulaLoader {
public:
    explicit FormulaLibraryLoader(IFilePartLoader* caller) : PartLoaderBase(caller) { setOwner(this); }

    bool endLibraryFormulas();
};

// Routes the formula and MathML callbacks to a formula loader; shared by every part
// loader that reads formulas.
class Collada15MathAdapter : public Collada15LoaderAdapter {
public:
    Collada15MathAdapter(IFilePartLoader& target, MathFormulaLoader& formulas)
        : Collada15LoaderAdapter(target), mFormulas(formulas) {}

    bool begin_formula(const Collada15AttributeData_formula* attributes) override;
    bool end_formula() override { return mFormulas.endFormula(); }
    bool begin_newparam____formula_newparam_type(
        const Collada15AttributeData_newparam____formula_newparam_type* attributes) override;
    bool end_newparam____formula_newparam_type() override { return mFormulas.endNewParam(); }
    bool begin_float____float_type(const void*) override {
        return mFormulas.beginValue(Daskel::FormulaParameter::FLOAT);
    }
    bool data_float____float_type(float value) override { return mFormulas.dataFloat(value); }
    bool begin_int____int_type(const void*) override { return mFormulas.beginValue(Daskel::FormulaParameter::INTEGER); }
    bool data_int____int_type(int64_t value) override { return mFormulas.dataInt(value); }
    bool begin_bool(const void*) override { return mFormulas.beginValue(Daskel::FormulaParameter::BOOLEAN); }
    bool data_bool(bool value) override { return mFormulas.dataBool(value); }
    bool begin_math(const Collada15AttributeData_math*) override { return mFormulas.beginMath(); }
    bool end_math() override { return mFormulas.endMath(); }
    bool begin_apply(const Collada15AttributeData_apply*) override { return mFormulas.beginApply(); }
    bool end_apply() override { return mFormulas.endApply(); }
    bool begin_cn(const Collada15AttributeData_cn*) override { return mFormulas.beginCn(); }
    bool end_cn() override { return mFormulas.endCn(); }
    bool data_cn(const char* text, uint64_t length) override { return mFormulas.dataCn(text, length); }
    bool begin_sep(const void*) override { return mFormulas.beginSep(); }
    bool begin_ci(const Collada15AttributeData_ci*) override { return mFormulas.beginCi(); }
    bool end_ci() override { return mFormulas.endCi(); }
    bool data_ci(const char* text, uint64_t length) override { return mFormulas.dataCi(text, length); }
    bool begin_csymbol(const Collada15AttributeData_csymbol* attributes) override;
    bool end_csymbol() override { return mFormulas.endCsymbol(); }
    bool data_csymbol(const char* text, uint64_t length) override { return mFormulas.dataCsymbol(text, length); }
    bool begin_logbase(const Collada15AttributeData_logbase*) override { return mFormulas.beginLogbase(); }
    bool end_logbase() override { return mFormulas.endLogbase(); }

#define MORRASK_MATH_CONSTANT(element, constant)                                                   \
    bool begin_##element(const Collada15AttributeData_##element*) override {                       \
        return mFormulas.beginConstant(constant);                                                  \
    }
    MORRASK_MATH_CONSTANT(exponentiale, CONSTANT_EXPONENTIALE)
    MORRASK_MATH_CONSTANT(pi, CONSTANT_PI)
    MORRASK_MATH_CONSTANT(true, CONSTANT_TRUE)
    MORRASK_MATH_CONSTANT(false, CONSTANT_FALSE)
#undef MORRASK_MATH_CONSTANT

#define MORRASK_MATH_OPERATOR(element, code)                                                       \
    bool begin_##element(const Collada15AttributeData_##element*) override {                       \
        return mFormulas.beginOperator(code);                                                      \
    }
    MORRASK_MATH_OPERATOR(plus, OP_PLUS)
    MORRASK_MATH_OPERATOR(sum, OP_PLUS)
    MORRASK_MATH_OPERATOR(minus, OP_MINUS)
    MORRASK_MATH_OPERATOR(times, OP_TIMES)
    MORRASK_MATH_OPERATOR(product, OP_TIMES)
    MORRASK_MATH_OPERATOR(quotient, OP_DIVIDE)
    MORRASK_MATH_OPERATOR(divide, OP_DIVIDE)
    // Alternative tokens of C++, so not through the macro.
    bool begin_not(const Collada15AttributeData_not*) override { return mFormulas.beginOperator(OP_NOT); }
    bool begin_and(const Collada15AttributeData_and*) override { return mFormulas.beginOperator(OP_AND); }
    bool begin_or(const Collada15AttributeData_or*) override { return mFormulas.beginOperator(OP_OR); }
    bool begin_xor(const Collada15AttributeData_xor*) override { return mFormulas.beginOperator(OP_XOR); }
    MORRASK_MATH_OPERATOR(eq, OP_EQ)
    MORRASK_MATH_OPERATOR(equivalent, OP_EQ)
    MORRASK_MATH_OPERATOR(neq, OP_NEQ)
    MORRASK_MATH_OPERATOR(lt, OP_LT)
    MORRASK_MATH_OPERATOR(leq, OP_LEQ)
    MORRASK_MATH_OPERATOR(gt, OP_GT)
    MORRASK_MATH_OPERATOR(geq, OP_GEQ)
    MORRASK_MATH_OPERATOR(power, OP_POWER)
    MORRASK_MATH_OPERATOR(factorial, OP_FACTORIAL)
    MORRASK_MATH_OPERATOR(abs, OP_ABS)
    MORRASK_MATH_OPERATOR(exp, OP_EXP)
    MORRASK_MATH_OPERATOR(ln, OP_LN)
    MORRASK_MATH_OPERATOR(min____Arith_type, OP_MIN)
    MORRASK_MATH_OPERATOR(max____Arith_type, OP_MAX)
    MORRASK_MATH_OPERATOR(ceiling, OP_CEILING)
    MORRASK_MATH_OPERATOR(floor, OP_FLOOR)
    MORRASK_MATH_OPERATOR(gcd, OP_GCD)
    MORRASK_MATH_OPERATOR(lcm, OP_LCM)
    MORRASK_MATH_OPERATOR(rem, OP_REM)
    MORRASK_MATH_OPERATOR(root, OP_ROOT)
    MORRASK_MATH_OPERATOR(log, OP_LOG)
    MORRASK_MATH_OPERATOR(sin, OP_SIN)
    MORRASK_MATH_OPERATOR(cos, OP_COS)
    MORRASK_MATH_OPERATOR(tan, OP_TAN)
    MORRASK_MATH_OPERATOR(sec, OP_SEC)
    MORRASK_MATH_OPERATOR(csc, OP_CSC)
    MORRASK_MATH_OPERATOR(cot, OP_COT)
    MORRASK_MATH_OPERATOR(arcsin, OP_ARCSIN)
    MORRASK_MATH_OPERATOR(arccos, OP_ARCCOS)
    MORRASK_MATH_OPERATOR(arctan, OP_ARCTAN)
    MORRASK_MATH_OPERATOR(arcsec, OP_ARCSEC)
    MORRASK_MATH_OPERATOR(arccsc, OP_ARCCSC)
    MORRASK_MATH_OPERATOR(arccot, OP_ARCCOT)
    MORRASK_MATH_OPERATOR(sinh, OP_SINH)
    MORRASK_MATH_OPERATOR(cosh, OP_COSH)
    MORRASK_MATH_OPERATOR(tanh, OP_TANH)
    MORRASK_MATH_OPERATOR(sech, OP_SECH)
    MORRASK_MATH_OPERATOR(csch, OP_CSCH)
    MORRASK_MATH_OPERATOR(coth, OP_COTH)
    MORRASK_MATH_OPERATOR(arcsinh, OP_ARCSINH)
    MORRASK_MATH_OPERATOR(arccosh, OP_ARCCOSH)
    MORRASK_MATH_OPERATOR(arctanh, OP_ARCTANH)
    MORRASK_MATH_OPERATOR(arccoth, OP_ARCCOTH)
    MORRASK_MATH_OPERATOR(arcsech, OP_ARCSECH)
    MORRASK_MATH_OPERATOR(arccsch, OP_ARCCSCH)
#undef MORRASK_MATH_OPERATOR

private:
    MathFormulaLoader& mFormulas;
};

class Collada15FormulasAdapter : public Collada15MathAdapter {
public:
    explicit Collada15FormulasAdapter(FormulaLibraryLoader& loader)
        : Collada15MathAdapter(loader, loader), mLoader(loader) {}

    bool end_library_formulas() override { return mLoader.endLibraryFormulas(); }
    // The techniques of formulas and of the library's extras are offered to no handler.
    bool begin_technique____technique_type(const Collada15AttributeData_technique____technique_type*) override {
        return true;
    }
    bool end_technique____technique_type() override { return true; }

private:
    FormulaLibraryLoader& mLoader;
};

}  // namespace Morrask
