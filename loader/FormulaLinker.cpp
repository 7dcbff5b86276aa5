/*
 * Replaces the references inside a load's formulas by variables or by fragments that stand for
 * called formulas, then writes the formulas. The trees are walked with an explicit stack, mSteps,
 * so nested operands and calls do not deepen the call stack; each step carries a store function
 * that puts the linked node in its place. mLinked keeps a formula from being walked twice and
 * mCallPath catches formulas that call themselves. A call runs through beginCall(),
 * calledWalked(), then bindArgument() and argumentBound() for its arguments, and ends in
 * finishCall(). writeFormulas() drives it all and empties the formula table at the end.
 */
#include "loader/FormulaLinker.h"

#include "loader/DocumentProcessor.h"
#include "loader/FormulaLoaders.h"

#include "mathml/FormulaNodes.h"

#include <memory>

namespace Morrask {

namespace {

// The id of an address that is an id alone; empty otherwise.
std::string plainName(const SidAddress& address) {
    // An address with id "ball" and no sids gives "ball"; with a sid "mass" behind the id it gives
    // an empty string, so it can never match a formula parameter.
    if (!address.valid || !address.sids.empty() || address.memberSelection != SidAddress::MEMBER_SELECTION_NONE) {
        return std::string();
    }
    return address.id;
}

std::string referencedIn(const Daskel::Formula& formula) {
    // Ends in a blank, and is empty for an unnamed formula, so it fits into the middle of a
    // message either way.
    return formula.name.empty() ? std::string() : "referenced in \"" + formula.name + "\" ";
}

}  // namespace

// A formula call under way: the reference, the fragment taking its place and how far
// the binding of its arguments got.
struct FormulasLinker::Call {
    Daskel::Formula* caller = nullptr;
    bool* callerGoOn = nullptr;
    // Null when the call came through resolveParameterReference(), whose caller keeps the
    // reference; `reference` is set in both cases.
    std::unique_ptr<SidrefValue> owned;
    SidrefValue* reference = nullptr;
    Daskel::Formula* called = nullptr;
    std::unique_ptr<FragmentNode> fragment;
    std::string name;
    // Set when the called formula has exactly one expression, whether it is walked now or was
    // linked before; only then does the fragment get a root.
    bool walksCalled = false;
    // Kept apart from the caller's flag, so that a stop inside the called formula does not
    // overwrite it. It starts as true for a formula that is already linked and gets no walk.
    bool calledGoOn = true;
    std::size_t bound = 0;
    Store store;
};

bool FormulasLinker::link() {
    for (Daskel::Formula* formula : mFormulas) {
        if (mLinked.contains(formula->uniqueId)) {
            // Linked when a call first reached it: a second walk would change nothing.
            continue;
        }
        // The formula is on the path while its own expressions are walked, which is how a direct
        // call to itself is noticed.
        mCallPath.insert(formula->uniqueId);
        for (FormulaNode*& root : formula->expressions) {
            bool goOn = true;
            FormulaNode* unlinked = root;
            // Held by the walk until it stores the linked node back.
            root = nullptr;
            root = resolveNode(*formula, unlinked, goOn);
            if (!goOn) {
                // The formula's id is still on the path here; left there, a later call to it would
                // be reported as calling itself.
                mCallPath.clear();
                return false;
            }
        }
        mCallPath.erase(formula->uniqueId);
        mLinked.insert(formula->uniqueId);
    }
    return true;
}

FormulaNode* FormulasLinker::resolveNode(Daskel::Formula& formula, FormulaNode* node, bool& goOn) {
    FormulaNode* result = nullptr;
    // The walk ends when the stack is back at this height, so steps already waiting below are left
    // alone. It also ends before `result` goes out of scope, which the store function needs.
    const std::size_t base = mSteps.size();
    mSteps.push_back(Step{Step::VISIT, &formula, &goOn, node, [&result](FormulaNode* n) { result = n; }, nullptr});
    walk(base);
    return result;
}

FormulaNode* FormulasLinker::resolveParameterReference(Daskel::Formula& formula, SidrefValue& reference,
                                                       bool& goOn) {
    if (reference.isFormulaCall != 1) {
        return resolveSidReference(formula, reference, goOn);
    }
    FormulaNode* result = nullptr;
    const std::size_t base = mSteps.size();
    // Null for `owned`: the reference stays with the caller, and finishCall() then has nothing to
    // delete.
    beginCall(formula, goOn, nullptr, reference, [&result](FormulaNode* n) { result = n; });
    walk(base);
    return result;
}

void FormulasLinker::walk(std::size_t base) {
    while (mSteps.size() > base) {
        // Moved out before the pop because the handlers push new steps, which may reallocate
        // mSteps.
        Step step = std::move(mSteps.back());
        mSteps.pop_back();
        switch (step.kind) {
        case Step::VISIT:
            visit(step);
            break;
        case Step::CALLED_WALKED:
            calledWalked(*step.call);
            break;
        case Step::BIND_ARGUMENT:
            bindArgument(*step.call);
            break;
        case Step::ARGUMENT_BOUND:
            argumentBound(*step.call);
            break;
        case Step::LEAVE_FORMULA:
            mCallPath.erase(step.formula->uniqueId);
            break;
        }
    }
    if (base == 0) {
        // Steps hold plain pointers to calls, and a goOn pointer may lead to a call's calledGoOn,
        // so finished calls are kept until the outermost walk is done.
        mCalls.clear();
    }
}

void FormulasLinker::visit(Step& step) {
    FormulaNode* node = step.node;
    // Operands are pushed last first, so that they are walked first to last.
    auto pushOperand = [&](FormulaNode* operand, Store store) {
        mSteps.push_back(Step{Step::VISIT, step.formula, step.goOn, operand, std::move(store), nullptr});
    };
    auto pushList = [&](FormulaNodeList& list) {
        for (std::size_t i = list.size(); i-- > 0;) {
            // The store function keeps the list by reference and the index, so the list must not
            // change its size until its operands have been walked.
            pushOperand(list[i], [&list, i](FormulaNode* n) { list[i] = n; });
        }
    };
    if (node == nullptr) {
        step.store(nullptr);
        return;
    }
    switch (node->getType()) {
    case FormulaNode::CONSTANT:
    case FormulaNode::VARIABLE:
        *step.goOn = true;
        step.store(node);
        return;
    case FormulaNode::UNARY: {
        auto& unary = static_cast<UnaryNode&>(*node);
        step.store(node);
        pushOperand(unary.getOperand(), [&unary](FormulaNode* n) { unary.setOperand(n); });
        return;
    }
    case FormulaNode::LOGIC:
        step.store(node);
        pushList(static_cast<LogicNode&>(*node).getOperands());
        return;
    case FormulaNode::ARITHMETIC:
        step.store(node);
        pushList(static_cast<ArithmeticNode&>(*node).getOperands());
        return;
    case FormulaNode::COMPARISON: {
        auto& comparison = static_cast<ComparisonNode&>(*node);
        step.store(node);
        pushOperand(comparison.getRightOperand(), [&comparison](FormulaNode* n) { comparison.setRightOperand(n); });
        pushOperand(comparison.getLeftOperand(), [&comparison](FormulaNode* n) { comparison.setLeftOperand(n); });
        return;
    }
    case FormulaNode::FUNCTION:
        step.store(node);
        pushList(static_cast<FunctionNode&>(*node).getParameters());
        return;
    case FormulaNode::FRAGMENT:
        // Only a call makes a fragment, and its expression is the called formula's,
        // linked in that formula's own context: walking it again from every caller
        // would only repeat that work, once per path through the calls.
        step.store(node);
        return;
    case FormulaNode::SIDREF: {
        std::unique_ptr<SidrefValue> reference(static_cast<SidrefValue*>(node));
        // Owned here now: its place holds nothing until its replacement comes, so a walk
        // cut short (out of memory) leaves no second owner.
        step.store(nullptr);
        if (reference->isFormulaCall == 1) {
            // Taken before the move: argument evaluation order is not fixed, so dereferencing
            // `reference` inside the call could meet a pointer that is already empty.
            SidrefValue& call = *reference;
            beginCall(*step.formula, *step.goOn, std::move(reference), call, std::move(step.store));
        } else {
            step.store(resolveSidReference(*step.formula, *reference, *step.goOn));
        }
        return;
    }
    }
    step.store(nullptr);
}

void FormulasLinker::beginCall(Daskel::Formula& formula, bool& goOn, std::unique_ptr<SidrefValue> owned,
                               SidrefValue& reference, Store store) {
    auto& table = mDocumentProcessor.getDocumentLoader()->formulaTable();
    const auto it = table.find(reference.formulaId);
    if (it == table.end() || it->second == nullptr) {
        report(ERROR_UNRESOLVED_FORMULA,
               "Formula with unique id\"" + reference.formulaId.toAscii() + "\" could not be found.", goOn);
        // An empty fragment named after the address takes the call's place, so a handler that
        // chooses to go on still gets a complete tree.
        store(new FragmentNode(reference.sidAddress.toString(), FragmentNode::OWNS_PARAMETERS));
        return;
    }
    Daskel::Formula& called = *it->second;
    const std::string plain = plainName(reference.sidAddress);
    std::string name = plain.empty() ? called.name : plain;
    if (mCallPath.contains(called.uniqueId)) {
        // Walking the called formula again would never end.
        report(ERROR_UNRESOLVED_FORMULA, "Formula with unique id\"" + called.uniqueId.toAscii() + "\" calls itself.",
               goOn);
        store(new FragmentNode(name, FragmentNode::OWNS_PARAMETERS));
        return;
    }
    mCalls.push_back(std::make_unique<Call>());
    Call& call = *mCalls.back();
    call.caller = &formula;
    call.callerGoOn = &goOn;
    call.owned = std::move(owned);
    call.reference = &reference;
    call.called = &called;
    call.fragment = std::make_unique<FragmentNode>(name, FragmentNode::OWNS_PARAMETERS);
    call.name = std::move(name);
    call.store = std::move(store);
    // Pushed first, so it runs last. With the two steps below the order becomes: walk the called
    // expression and everything under it, take the formula off the call path, then go on with this
    // call.
    mSteps.push_back(Step{Step::CALLED_WALKED, nullptr, nullptr, nullptr, nullptr, &call});
    // With no expression or several there is no single root to show; the fragment stays without
    // one, but the arguments are still bound.
    if (called.expressions.getCount() != 1) {
        return;
    }
    call.walksCalled = true;
    if (mLinked.contains(called.uniqueId)) {
        return;
    }
    mCallPath.insert(called.uniqueId);
    mSteps.push_back(Step{Step::LEAVE_FORMULA, &called, nullptr, nullptr, nullptr, nullptr});
    // The called expression is walked with the called formula as context, so its names are looked
    // up among its own parameters, not the caller's.
    mSteps.push_back(Step{Step::VISIT, &called, &call.calledGoOn, called.expressions[0],
                          [&called](FormulaNode* n) { called.expressions[0] = n; }, nullptr});
}

void FormulasLinker::calledWalked(Call& call) {
    Daskel::Formula& called = *call.called;
    if (call.walksCalled) {
        if (!call.calledGoOn) {
            // The caller's flag stays as it was.
            finishCall(call, nullptr);
            return;
        }
        mLinked.insert(called.uniqueId);
        // The root also stays in the called formula's expressions, so the fragments of several
        // calls point at one tree.
        call.fragment->setRoot(called.expressions[0]);
    }
    // Arguments are matched by position, so three arguments for two newparams cannot be bound. The
    // fragment then takes the call's place without any parameters.
    if (call.reference->arguments.size() != called.parameters.getCount()) {
        report(ERROR_PARAMETER_COUNT_DOESNOT_MATCH,
               "Number of newparams in formula \"" + call.name + "\" " + referencedIn(*call.caller) +
                   "does not match parameters count.",
               *call.callerGoOn);
        finishCall(call, call.fragment.release());
        return;
    }
    bindArgument(call);
}

void FormulasLinker::bindArgument(Call& call) {
    FormulaNodeList& arguments = call.reference->arguments;
    // Reached at once for a call without arguments; argumentBound() then only finishes the call.
    if (call.bound >= arguments.size()) {
        argumentBound(call);
        return;
    }
    const std::size_t k = call.bound;
    mSteps.push_back(Step{Step::ARGUMENT_BOUND, nullptr, nullptr, nullptr, nullptr, &call});
    // Arguments belong to the calling formula, so they are resolved in its context and report to
    // its flag. This step lies above ARGUMENT_BOUND and is therefore done first.
    mSteps.push_back(Step{Step::VISIT, call.caller, call.callerGoOn, arguments[k],
                          [&arguments, k](FormulaNode* n) { arguments[k] = n; }, nullptr});
}

void FormulasLinker::argumentBound(Call& call) {
    // The arguments move to the fragment; those after a stop are the reference's to delete.
    FormulaNodeList& arguments = call.reference->arguments;
    if (call.bound < arguments.size()) {
        const Daskel::FormulaParameter* parameter = call.called->parameters[call.bound];
        // The fragment's from here on, never the reference's as well.
        FormulaNode* argument = arguments[call.bound];
        arguments[call.bound] = nullptr;
        call.fragment->addParameter(parameter != nullptr ? parameter->sid : std::string(), argument);
        ++call.bound;
        // If the flag is cleared while the second of three arguments is walked, `bound` is 2: two
        // arguments are the fragment's and the third stays in the list.
        if (*call.callerGoOn && call.bound < arguments.size()) {
            bindArgument(call);
            return;
        }
    }
    // Only slots already set to null are removed here. This must come before finishCall(), which
    // may delete the reference that holds the list.
    arguments.erase(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(call.bound));
    finishCall(call, call.fragment.release());
}

void FormulasLinker::finishCall(Call& call, FormulaNode* result) {
    // Callers that keep the fragment have released it by now, so this deletes it only when the
    // result is null. After the next line `reference` may dangle, so nothing may use the call's
    // arguments any more.
    call.fragment.reset();
    call.owned.reset();
    call.store(result);
}

FormulaNode* FormulasLinker::resolveSidReference(Daskel::Formula& formula, SidrefValue& reference, bool& goOn) {
    const std::string plain = plainName(reference.sidAddress);
    bool found = false;
    if (!plain.empty()) {
        // The formula's own parameters come first and hide an object with the same id in the SID
        // tree. Only `found` matters here: the index is 0 both for the first parameter and for no
        // match.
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
                // The variable is named by the object's unique id, not by the address, so
                // different addresses of one object give the same name.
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
    // Taken when the address leads nowhere or to a record that is no instance. The other targets
    // without a value stop the walk with no message.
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
    // The handler answers true to stop, hence the negation. Any earlier value of the flag is
    // overwritten.
    goOn = !mDocumentProcessor.handleLoaderError(static_cast<LoaderErrorType>(type), message, 0);
}

// ---- Post-processing

void DocumentProcessor::writeFormulas() {
    auto& table = mDocumentLoader.formulaTable();
    // The container only lends the table's formulas to the linker and the writer.
    Daskel::Formulas formulas;
    // Given back however this ends, out of memory included: the table keeps owning them.
    struct Lent {
        Daskel::Formulas& formulas;
        // `lent` is declared after `formulas` and so destroyed before it: the container is already
        // empty when its own destructor runs.
        ~Lent() { formulas.setCount(0); }
    } lent{formulas};
    formulas.reserve(table.size());
    for (auto& entry : table) {
        formulas.append(entry.second.get());
    }
    // The result is not looked at: the formulas are written even when linking stopped early.
    FormulasLinker(*this, formulas).link();
    mDocumentLoader.getWriter()->writeFormulas(&formulas);
    // A later load through this loader enters its formulas afresh; the SID tree may
    // still point at these.
    mDocumentLoader.keepRoomForRetiredFormulas(table.size());
    // Only after linking and writing, since beginCall() finds called formulas through this same
    // table.
    for (auto& entry : table) {
        mDocumentLoader.retireFormula(std::move(entry.second));
    }
    table.clear();
}

}  // namespace Morrask
