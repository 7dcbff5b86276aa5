// Scoped-identifier addresses ("node1/rotateX.ANGLE", "geom/matrix(1)(2)") and the
// tree of every element with an id or sid that they are resolved against.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Morrask {

class SidAddress {
public:
    enum MemberSelection : int32_t {
        MEMBER_SELECTION_NONE = 0,
        MEMBER_SELECTION_NAME = 1,
        MEMBER_SELECTION_ONE_INDEX = 2,
        MEMBER_SELECTION_TWO_INDICES = 3,
    };

    SidAddress() = default;
    // Parses an address text.
    explicit SidAddress(const std::string& text);
    SidAddress(std::string id, std::vector<std::string> sids, MemberSelection selection, std::string memberName,
               uint32_t firstIndex, uint32_t secondIndex, bool valid)
        : id(std::move(id)), sids(std::move(sids)), memberSelection(selection), memberName(std::move(memberName)),
          firstIndex(firstIndex), secondIndex(secondIndex), valid(valid) {}
    SidAddress(const SidAddress&) = default;
    SidAddress& operator=(const SidAddress&) = default;
    virtual ~SidAddress() = default;

    // The address text again; empty when not valid.
    std::string toString() const;

    std::string id;
    std::vector<std::string> sids;
    MemberSelection memberSelection = MEMBER_SELECTION_NONE;
    std::string memberName;
    uint32_t firstIndex = 0;
    uint32_t secondIndex = 0;
    bool valid = false;
};

enum SidTargetKind : int32_t {
    SID_TARGET_NONE = 0,
    SID_TARGET_OBJECT = 1,
    SID_TARGET_ANIMATABLE = 2,
    SID_TARGET_INTERMEDIATE = 3,
};

class SidTreeNode {
public:
    // Without a parent the node is the root of a tree of its own; the root makes every other
    // node of its tree (createChild) and frees them all with itself.
    SidTreeNode(std::string sid, SidTreeNode* parent);
    SidTreeNode(const SidTreeNode&) = delete;
    SidTreeNode& operator=(const SidTreeNode&) = delete;
    ~SidTreeNode();

    // A new child, the last of this node's children.
    SidTreeNode* createChild(std::string_view sid);
    // The descendant with that sid nearest to this node, or null. Nearness counts a step
    // for every node with a sid above the descendant's parent, up to this node and with
    // it; among equals the one made first.
    SidTreeNode* findChildBySid(const std::string& sid) const;

    const std::string& getSid() const { return mSid; }
    SidTreeNode* getParent() const { return mParent; }
    // The children in the order made: the first, then each one's next sibling.
    SidTreeNode* getFirstChild() const { return mFirstChild; }
    SidTreeNode* getNextSibling() const { return mNextSibling; }

    // The target's type follows the kind: Daskel::Object (1), Daskel::Animatable (2),
    // Morrask::IntermediateTargetable (3).
    void setTarget(void* target, SidTargetKind kind) {
        mTarget = target;
        mTargetKind = kind;
    }
    void* getTarget() const { return mTarget; }
    SidTargetKind getTargetKind() const { return mTargetKind; }
    // Nodes made later in the same tree have larger values.
    uint64_t getOrder() const { return mOrder; }

private:
    // The tree's nodes by sid, and the room of its nodes, kept by the root.
    struct Index;

    // The order of the first node made after this node's subtree, while the tree is made
    // in document order; the largest value while the subtree is still open.
    uint64_t subtreeEnd() const;
    bool isAncestorOf(const SidTreeNode* node) const;

    std::string mSid;
    SidTreeNode* mParent;
    Index* mIndex;
    SidTreeNode* mFirstChild = nullptr;
    SidTreeNode* mLastChild = nullptr;
    SidTreeNode* mNextSibling = nullptr;
    void* mTarget = nullptr;
    uint64_t mOrder;
    // Nodes with a sid from the root down to this one, both included.
    uint32_t mSidCount;
    SidTargetKind mTargetKind = SID_TARGET_NONE;
};

// Forgets the targets of a node and its subtree, for objects freed before post-processing.
void clearSidTargets(SidTreeNode* node);

}  // namespace Morrask
