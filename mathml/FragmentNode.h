// A formula used inside another one: the root of its expression and the
// nodes bound to its parameters. Whether the fragment owns them is in its flags.
#pragma once

#include "framework/FormulaNode.h"
#include "mathml/OperatorNodes.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class FragmentNode : public FormulaNode {
public:
    // Flag bits; other bits mean nothing.
    enum Flags : int32_t {
        OWNS_ROOT = 1,
        OWNS_PARAMETERS = 2,
    };

    using ParameterMap = std::map<std::string, FormulaNode*>;

    FragmentNode(std::string name, int32_t flags) : mName(std::move(name)), mFlags(flags) {}
    FragmentNode(const FragmentNode&) = delete;
    FragmentNode& operator=(const FragmentNode&) = delete;
    // Destroys the root with OWNS_ROOT and every parameter node with OWNS_PARAMETERS.
    ~FragmentNode() override;

    bool accept(FormulaNodeVisitor& visitor) override;
    NodeType getType() const override { return FRAGMENT; }
    // The copy's ownership follows `flags`, not the source's: without
    // OWNS_ROOT or OWNS_PARAMETERS the copy shares the source's nodes.
    FragmentNode* clone(int32_t flags) const override;

    virtual const std::string& getName() const { return mName; }
    virtual FormulaNode* getRoot() const { return mRoot; }
    // The root it replaces is the caller's to dispose of.
    virtual void setRoot(FormulaNode* root) { mRoot = root; }
    virtual int32_t getIntegerAttribute() const { return mIntegerAttribute; }
    virtual void setIntegerAttribute(int32_t value) { mIntegerAttribute = value; }
    // Every node added, in the order of addition.
    virtual const FormulaNodeList& getParameters() const { return mParameters; }
    virtual const std::vector<std::string>& getParameterNames() const { return mParameterNames; }
    // The last node added under each name.
    virtual const ParameterMap& getParameterMap() const { return mParameterMap; }
    // Appends `name` to the parameter names unless the name set holds it.
    virtual void addParameterName(const std::string& name);
    // Binds `node` to `name`; a node bound to the name before stays among the parameters.
    virtual void addParameter(const std::string& name, FormulaNode* node);

private:
    FormulaNode* mRoot = nullptr;
    ParameterMap mParameterMap;
    FormulaNodeList mParameters;
    std::vector<std::string> mParameterNames;
    std::set<std::string> mNameSet;
    std::string mName;
    int32_t mFlags;
    int32_t mIntegerAttribute = 0;
};
