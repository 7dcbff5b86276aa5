#include "loader/SidTree.h"

#include "base/RegexHolder.h"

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

SidTreeNode::~SidTreeNode() {
    std::vector<std::unique_ptr<SidTreeNode>> pending = std::move(mChildren);
    while (!pending.empty()) {
        std::unique_ptr<SidTreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->mChildren) {
            pending.push_back(std::move(child));
        }
        node->mChildren.clear();
    }
}

void clearSidTargets(SidTreeNode* node) {
    std::vector<SidTreeNode*> pending;
    if (node != nullptr) {
        pending.push_back(node);
    }
    while (!pending.empty()) {
        SidTreeNode* next = pending.back();
        pending.pop_back();
        next->setTarget(nullptr, SID_TARGET_NONE);
        for (const auto& child : next->getChildren()) {
            pending.push_back(child.get());
        }
    }
}

}  // namespace Morrask
