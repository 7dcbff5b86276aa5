// Links the formulas of a load once every document is read: parameter references
// become variables, formula calls fragments that share the called formula's expression.
#pragma once

#include "framework/Kinematics.h"

#include <cstdint>
#include <set>
#include <string>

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
    FormulaNode* resolveFormulaCall(Daskel::Formula& formula, SidrefValue& reference, bool& goOn);
    FormulaNode* resolveSidReference(Daskel::Formula& formula, SidrefValue& reference, bool& goOn);
    // Raises a loader error; the walk goes on unless the client asks to stop.
    void report(int32_t type, const std::string& message, bool& goOn);

    DocumentProcessor& mDocumentProcessor;
    Daskel::Formulas& mFormulas;
    // The formulas whose expressions are being walked, outermost first: a call of one
    // of them would walk it again without end.
    std::set<Daskel::UniqueId> mCallPath;
};

}  // namespace Morrask
