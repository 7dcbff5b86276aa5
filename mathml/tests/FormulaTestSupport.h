// Test nodes of the formula model tests: a leaf that counts its copies and destructions.
#pragma once

#include "mathml/FormulaNodes.h"

#include <cstdint>

namespace FormulaTest {

struct Tally {
    int destroyed = 0;
    int cloned = 0;
};

// A leaf standing in for any node a client adds; its copies share its tally.
class CountingNode : public FormulaNode {
public:
    CountingNode(Tally* tally, int id = 0) : mTally(tally), mId(id) {}
    ~CountingNode() override { ++mTally->destroyed; }

    bool accept(FormulaNodeVisitor&) override { return false; }
    NodeType getType() const override { return SIDREF; }
    CountingNode* clone(int32_t) const override {
        ++mTally->cloned;
        return new CountingNode(mTally, mId);
    }
    int id() const { return mId; }

private:
    Tally* mTally;
    int mId;
};

}  // namespace FormulaTest
