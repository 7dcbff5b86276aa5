#include "loader/SidTree.h"

#include "base/RegexHolder.h"

#include <algorithm>
#include <atomic>

namespace Morrask {

namespace {

// Decimal digits as a 32-bit value; longer numbers wrap as the unsigned type does.
uint32_t parseIndex(std::string_view digits) {
    uint32_t value = 0;
    for (char c : digits) {
        value = value * 10u + static_cast<uint32_t>(c - '0');
    }
    return value;
}

}  // namespace

uint64_t SidTreeNode::nextOrder() {
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

SidAddress::SidAddress(const std::string& text) {
    bool idTaken = false;
    std::string lastSegment;
    const std::size_t lastSlash = text.rfind('/');
    if (lastSlash != std::string::npos && lastSlash != 0) {
        std::size_t start = 0;
        bool first = true;
        while (start <= lastSlash) {
            const std::size_t slash = text.find('/', start);
            std::string segment = text.substr(start, slash - start);
            if (first) {
                if (segment.empty() || segment[0] != '.') {
                    id = std::move(segment);
                }
                idTaken = true;
                first = false;
            } else {
                sids.push_back(std::move(segment));
            }
            start = slash + 1;
        }
        lastSegment = text.substr(lastSlash + 1);
    } else {
        lastSegment = lastSlash == 0 ? text.substr(1) : text;
    }

    auto takeName = [&](std::string_view name) {
        if (idTaken) {
            sids.emplace_back(name);
        } else if (name.empty() || name[0] != '.') {
            id = std::string(name);
        }
    };

    static const Orvane::RegexHolder memberPattern("(.+)\\.(.+)");
    static const Orvane::RegexHolder indexPattern("([^(]+)(?:\\(([0-9]+)\\))?(?:\\(([0-9]+)\\))?");
    Orvane::RegexGroups groups;
    if (memberPattern.match(lastSegment, groups) == Orvane::RegexResult::Match) {
        takeName(*groups[1]);
        memberName = std::string(*groups[2]);
        memberSelection = MEMBER_SELECTION_NAME;
        valid = true;
        return;
    }
    if (indexPattern.match(lastSegment, groups) != Orvane::RegexResult::Match) {
        return;
    }
    takeName(*groups[1]);
    if (groups.size() > 2 && groups[2]) {
        memberSelection = MEMBER_SELECTION_ONE_INDEX;
        firstIndex = parseIndex(*groups[2]);
        if (groups.size() > 3 && groups[3]) {
            memberSelection = MEMBER_SELECTION_TWO_INDICES;
            secondIndex = parseIndex(*groups[3]);
        }
    }
    valid = true;
}

std::string SidAddress::toString() const {
    if (!valid) {
        return std::string();
    }
    std::string text = id;
    for (const std::string& sid : sids) {
        text += '/';
        text += sid;
    }
    switch (memberSelection) {
    case MEMBER_SELECTION_NAME:
        text += '.';
        text += memberName;
        break;
    case MEMBER_SELECTION_ONE_INDEX:
        text += '(' + std::to_string(firstIndex) + ')';
        break;
    case MEMBER_SELECTION_TWO_INDICES:
        text += '(' + std::to_string(firstIndex) + ")(" + std::to_string(secondIndex) + ')';
        break;
    default:
        break;
    }
    return text;
}

SidTreeNode* SidTreeNode::createChild(const std::string& sid) {
    mChildren.push_back(std::make_unique<SidTreeNode>(sid, this));
    SidTreeNode* child = mChildren.back().get();
    if (sid.empty()) {
        return child;
    }
    mDescendants.emplace(std::make_pair(sid, uint64_t{0}), child);
    uint64_t depth = 0;
    for (SidTreeNode* ancestor = mParent; ancestor != nullptr; ancestor = ancestor->mParent) {
        if (!ancestor->mSid.empty()) {
            ++depth;
        }
        ancestor->mDescendants.emplace(std::make_pair(sid, depth), child);
    }
    return child;
}

SidTreeNode* SidTreeNode::findChildBySid(const std::string& sid) const {
    const auto it = mDescendants.lower_bound(std::make_pair(sid, uint64_t{0}));
    if (it == mDescendants.end() || it->first.first != sid) {
        return nullptr;
    }
    return it->second;
}

// Runs while an exception unwinds too (out of memory among them), so it takes nothing
// from the allocator: leaves go first, found through the parent links, one level at a time.
SidTreeNode::~SidTreeNode() {
    SidTreeNode* node = this;
    while (true) {
        if (!node->mChildren.empty()) {
            node = node->mChildren.back().get();
            continue;
        }
        if (node == this) {
            break;
        }
        SidTreeNode* parent = node->mParent;
        // A leaf: its own destructor finds nothing to do.
        parent->mChildren.pop_back();
        node = parent;
    }
}

// Destructors call this while an exception unwinds: a walk through the parent links
// needs no list of its own.
void clearSidTargets(SidTreeNode* node) {
    if (node == nullptr) {
        return;
    }
    SidTreeNode* next = node;
    while (true) {
        next->setTarget(nullptr, SID_TARGET_NONE);
        if (!next->getChildren().empty()) {
            next = next->getChildren().front().get();
            continue;
        }
        // Up to the nearest node with a later sibling, never past the start. Siblings
        // stand in the order they were made.
        while (next != node) {
            SidTreeNode* parent = next->getParent();
            const auto& siblings = parent->getChildren();
            const auto after = std::upper_bound(
                siblings.begin(), siblings.end(), next->getOrder(),
                [](uint64_t order, const std::unique_ptr<SidTreeNode>& sibling) { return order < sibling->getOrder(); });
            if (after != siblings.end()) {
                next = after->get();
                break;
            }
            next = parent;
        }
        if (next == node) {
            return;
        }
    }
}

}  // namespace Morrask
