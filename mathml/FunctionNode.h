// A named function applied to an ordered list of parameters.
#pragma once

#include "mathml/OperatorNodes.h"

#include <string>

class FunctionNode : public FormulaNode {
public:
    // `name` is one of the function-node names of MathML.h.
    explicit FunctionNode(std::string name) : mName(std::move(name)) {}
    FunctionNode(const FunctionNode&) = delete;
    FunctionNode& operator=(const FunctionNode&) = delete;
    // Destroys every parameter.
    ~FunctionNode() override;

    bool accept(FormulaNodeVisitor& visitor) override;
    NodeType getType() const override { return FUNCTION; }
    FunctionNode* clone(int32_t flags) const override;

    virtual const std::string& getName() const { return mName; }
    // The node's own sequence; entries may be replaced in place.
    virtual FormulaNodeList& getParameters() { return mParameters; }
    virtual const FormulaNodeList& getParameters() const { return mParameters; }
    // Makes a copy of `parameters` the parameter sequence and takes ownership
    // of its nodes. Parameters that the new sequence no longer holds are
    // destroyed, so nothing is lost track of.
    virtual void setParameters(const FormulaNodeList& parameters);
    // Appends `parameter` and takes ownership of it.
    virtual void addParameter(FormulaNode* parameter) { mParameters.push_back(parameter); }

private:
    std::string mName;
    FormulaNodeList mParameters;
};
