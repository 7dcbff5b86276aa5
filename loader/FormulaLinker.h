// Links the formulas of a load once every document is read: parameter references
// become variables, formula calls fragments that share the called formula's expression.
#pragma once

#include "framework/Kinematics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class SidrefValue;

namespace Morrask {

class DocumentProcessor;

class FormulasLinker {
public:
    FormulasLinker(DocumentProcessor& documentProcessor, Daskel::Formulas& formulas)
        : mDocumentProcessor(documentProcessor), mFormulas(formulas) {}
    FormulasLinker(const FormulasLinker&) = delete;
    FormulasLinker& operator=(const FormulasLinker&) = delete;
    virtual ~FormulasLinker() = default;

    // False when a reference ended the walk early (the client asked to stop, or an
    // address reached something that is no value).
    bool link();
    // What takes the node's place: the node itself, a new node or none.
    FormulaNode* resolveNode(Daskel::Formula& formula, FormulaNode* node, bool& goOn);
    FormulaNode* resolveParameterReference(Daskel::Formula& formula, SidrefValue& reference, bool& goOn);
    static uint64_t findParameterIndex(const Daskel::Formula& formula, const std::string& name, bool& found);

private:
    // Where a replacement goes: a root, an operand or a parameter slot.
    using Store = std::function<void(FormulaNode*)>;
    struct Call;
    // One piece of the walk. Call chains and trees are as deep as a document makes
    // them, so the walk keeps its own list of pending steps instead of recursing.
    struct Step {
        enum Kind { VISIT, CALLED_WALKED, BIND_ARGUMENT, ARGUMENT_BOUND, LEAVE_FORMULA } kind;
        Daskel::Formula* formula = nullptr;
        bool* goOn = nullptr;
        FormulaNode* node = nullptr;
        Store store;
        Call* call = nullptr;
    };

    // Runs the steps pushed since `base` was the size of the list.
    void walk(std::size_t base);
    void visit(Step& step);
    void beginCall(Daskel::Formula& formula, bool& goOn, std::unique_ptr<SidrefValue> owned, SidrefValue& reference,
                   Store store);
    void calledWalked(Call& call);
    void bindArgument(Call& call);
    void argumentBound(Call& call);
    void finishCall(Call& call, FormulaNode* result);
    FormulaNode* resolveSidReference(Daskel::Formula& formula, SidrefValue& reference, bool& goOn);
    // Raises a loader error; the walk goes on unless the client asks to stop.
    void report(int32_t type, const std::string& message, bool& goOn);

    DocumentProcessor& mDocumentProcessor;
    Daskel::Formulas& mFormulas;
    // The formulas whose expressions are being walked, outermost first: a call of one
    // of them would walk it again without end.
    std::set<Daskel::UniqueId> mCallPath;
    // Formulas whose one expression was walked to its end: a later call shares it as it is.
    std::set<Daskel::UniqueId> mLinked;
    std::vector<Step> mSteps;
    std::vector<std::unique_ptr<Call>> mCalls;
};

}  // namespace Morrask
