#include "loader/FormulaLinker.h"

#include "loader/DocumentProcessor.h"
#include "loader/FormulaLoaders.h"

#include "mathml/FormulaNodes.h"

#include <memory>

namespace Morrask {

namespace {

// The id of an address that is an id alone; empty otherwise.
std::string plainName(const SidAddress& address) {
    if (!address.valid || !address.sids.empty() || address.memberSelection != SidAddress::MEMBER_SELECTION_NONE) {
        return std::string();
    }
    return address.id;
}

std::string referencedIn(const Daskel::Formula& formula) {
    return formula.name.empty() ? std::string() : "referenced in \"" + formula.name + "\" ";
}

void resolveInPlace(FormulasLinker& linker, Daskel::Formula& formula, FormulaNodeList& nodes, bool& goOn) {
    for (FormulaNode*& node : nodes) {
        node = linker.resolveNode(formula, node, goOn);
    }
}

}  // namespace

bool FormulasLinker::link() {
    for (Daskel::Formula* formula : mFormulas) {
        mCallPath.insert(formula->uniqueId);
        for (FormulaNode*& root : formula->expressions) {
            bool goOn = true;
            root = resolveNode(*formula, root, goOn);
            if (!goOn) {
                mCallPath.clear();
                return false;
            }
        }
        mCallPath.erase(formula->uniqueId);
    }
    return true;
}

FormulaNode* FormulasLinker::resolveNode(Daskel::Formula& formula, FormulaNode* node, bool& goOn) {
    if (node == nullptr) {
        return nullptr;
    }
    switch (node->getType()) {
    case FormulaNode::CONSTANT:
    case FormulaNode::VARIABLE:
        goOn = true;
        return node;
    case FormulaNode::UNARY: {
        auto& unary = static_cast<UnaryNode&>(*node);
        unary.setOperand(resolveNode(formula, unary.getOperand(), goOn));
        return node;
    }
    case FormulaNode::LOGIC:
        resolveInPlace(*this, formula, static_cast<LogicNode&>(*node).getOperands(), goOn);
        return node;
    case FormulaNode::ARITHMETIC:
        resolveInPlace(*this, formula, static_cast<ArithmeticNode&>(*node).getOperands(), goOn);
        return node;
    case FormulaNode::COMPARISON: {
        auto& comparison = static_cast<ComparisonNode&>(*node);
        comparison.setLeftOperand(resolveNode(formula, comparison.getLeftOperand(), goOn));
        comparison.setRightOperand(resolveNode(formula, comparison.getRightOperand(), goOn));
        return node;
    }
    case FormulaNode::FUNCTION:
        resolveInPlace(*this, formula, static_cast<FunctionNode&>(*node).getParameters(), goOn);
        return node;
    case FormulaNode::FRAGMENT: {
        auto& fragment = static_cast<FragmentNode&>(*node);
        fragment.setRoot(resolveNode(formula, fragment.getRoot(), goOn));
        return node;
    }
    case FormulaNode::SIDREF: {
        std::unique_ptr<SidrefValue> reference(static_cast<SidrefValue*>(node));
        return resolveParameterReference(formula, *reference, goOn);
    }
    }
    return nullptr;
}

FormulaNode* FormulasLinker::resolveParameterReference(Daskel::Formula& formula, SidrefValue& reference,
                                                       bool& goOn) {
    return reference.isFormulaCall == 1 ? resolveFormulaCall(formula, reference, goOn)
                                        : resolveSidReference(formula, reference, goOn);
}

FormulaNode* FormulasLinker::resolveFormulaCall(Daskel::Formula& formula, SidrefValue& reference, bool& goOn) {
    auto& table = mDocumentProcessor.getDocumentLoader()->formulaTable();
    const auto it = table.find(reference.formulaId);
    if (it == table.end() || it->second == nullptr) {
        report(ERROR_UNRESOLVED_FORMULA,
               "Formula with unique id\"" + reference.formulaId.toAscii() + "\" could not be found.", goOn);
        return new FragmentNode(reference.sidAddress.toString(), FragmentNode::OWNS_PARAMETERS);
    }
    Daskel::Formula& called = *it->second;
    const std::string plain = plainName(reference.sidAddress);
    const std::string name = plain.empty() ? called.name : plain;
    if (mCallPath.contains(called.uniqueId)) {
        // Walking the called formula again would never end.
        report(ERROR_UNRESOLVED_FORMULA, "Formula with unique id\"" + called.uniqueId.toAscii() + "\" calls itself.",
               goOn);
        return new FragmentNode(name, FragmentNode::OWNS_PARAMETERS);
    }
    auto fragment = std::make_unique<FragmentNode>(name, FragmentNode::OWNS_PARAMETERS);
    if (called.expressions.getCount() == 1) {
        bool calledGoOn = true;
        mCallPath.insert(called.uniqueId);
        called.expressions[0] = resolveNode(called, called.expressions[0], calledGoOn);
        mCallPath.erase(called.uniqueId);
        if (!calledGoOn) {
            return nullptr;
        }
        fragment->setRoot(called.expressions[0]);
    }
    if (reference.arguments.size() != called.parameters.getCount()) {
        report(ERROR_PARAMETER_COUNT_DOESNOT_MATCH,
               "Number of newparams in formula \"" + name + "\" " + referencedIn(formula) +
                   "does not match parameters count.",
               goOn);
        return fragment.release();
    }
    // The arguments move to the fragment; those after a stop are the reference's to delete.
    FormulaNodeList& arguments = reference.arguments;
    std::size_t bound = 0;
    while (bound < arguments.size()) {
        FormulaNode* argument = resolveNode(formula, arguments[bound], goOn);
        const Daskel::FormulaParameter* parameter = called.parameters[bound];
        fragment->addParameter(parameter != nullptr ? parameter->sid : std::string(), argument);
        ++bound;
        if (!goOn) {
            break;
        }
    }
    arguments.erase(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(bound));
    return fragment.release();
}

FormulaNode* FormulasLinker::resolveSidReference(Daskel::Formula& formula, SidrefValue& reference, bool& goOn) {
    const std::string plain = plainName(reference.sidAddress);
    bool found = false;
    if (!plain.empty()) {
        findParameterIndex(formula, plain, found);
    }
    if (found) {
        goOn = true;
        return new VariableNode(plain);
    }
    const SidTreeNode* node = mDocumentProcessor.resolveSid(reference.sidAddress);
    if (node != nullptr) {
        switch (node->getTargetKind()) {
        case SID_TARGET_OBJECT:
            if (node->getTarget() != nullptr) {
                goOn = true;
                return new VariableNode(static_cast<const Daskel::Object*>(node->getTarget())->getUniqueId().toAscii());
            }
            break;
        case SID_TARGET_INTERMEDIATE: {
            const auto* record = static_cast<const IntermediateTargetable*>(node->getTarget());
            if (record != nullptr && record->getType() == IntermediateTargetable::INSTANCE) {
                goOn = true;
                return new VariableNode(static_cast<const IntermediateInstance*>(record)->uniqueId.toAscii());
            }
            // A model, link or scene record stands for no value: unresolved.
            node = nullptr;
            break;
        }
        case SID_TARGET_NONE:
        case SID_TARGET_ANIMATABLE:
            goOn = false;
            return nullptr;
        }
    }
    if (node == nullptr) {
        report(ERROR_UNRESOLVED_PARAMETER,
               "Parameter with sid address \"" + reference.sidAddress.toString() + "\" " + referencedIn(formula) +
                   "could not be resolved.",
               goOn);
        return nullptr;
    }
    goOn = false;
    return nullptr;
}

uint64_t FormulasLinker::findParameterIndex(const Daskel::Formula& formula, const std::string& name, bool& found) {
    for (uint64_t i = 0; i < formula.parameters.getCount(); ++i) {
        const Daskel::FormulaParameter* parameter = formula.parameters[i];
        if (parameter != nullptr && parameter->sid == name) {
            found = true;
            return i;
        }
    }
    found = false;
    return 0;
}

void FormulasLinker::report(int32_t type, const std::string& message, bool& goOn) {
    goOn = !mDocumentProcessor.handleLoaderError(static_cast<LoaderErrorType>(type), message, 0);
}

// ---- Post-processing

void DocumentProcessor::writeFormulas() {
    auto& table = mDocumentLoader.formulaTable();
    // The container only lends the table's formulas to the linker and the writer.
    Daskel::Formulas formulas;
    for (auto& entry : table) {
        formulas.append(entry.second.get());
    }
    FormulasLinker(*this, formulas).link();
    mDocumentLoader.getWriter()->writeFormulas(&formulas);
    formulas.setCount(0);
    // A later load through this loader enters its formulas afresh; the SID tree may
    // still point at these.
    for (auto& entry : table) {
        mDocumentLoader.retireFormula(std::move(entry.second));
    }
    table.clear();
}

}  // namespace Morrask
