#include "loader/SidTree.h"

#include "base/RegexHolder.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <unordered_map>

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

// Every node with a sid, by sid, in the order made. A look-up takes, among the nodes of
// its sid, those below the asked node and the nearest of them: as the loader makes the
// tree in document order, a subtree's nodes are one run of that order, and the nearest
// in a run comes from a tree of minima over the run's entries, built when a wide run is
// first asked for. So the tree costs memory in proportion to its nodes, and a look-up
// in proportion to the depth of the asked node, not to what lies below it.
struct SidTreeNode::Index {
    struct Entry {
        SidTreeNode* node;
        // The steps counted for the node: nodes with a sid down to its grandparent.
        uint32_t key;
    };

    static constexpr uint32_t NONE = UINT32_MAX;
    // Runs up to this length are looked through one by one.
    static constexpr std::size_t SHORT_RUN = 32;

    struct Bucket {
        std::vector<Entry> entries;
        // Over the entries, once a wide run was asked for: leaf i (at width + i) is entry
        // i, each inner node the better of its two.
        std::vector<uint32_t> minima;
        std::size_t width = 0;

        uint32_t better(uint32_t a, uint32_t b) const {
            if (a == NONE) {
                return b;
            }
            if (b == NONE) {
                return a;
            }
            // Entries stand in the order made: the lower index is the one made first.
            if (entries[b].key < entries[a].key || (entries[b].key == entries[a].key && b < a)) {
                return b;
            }
            return a;
        }

        void buildMinima() {
            std::size_t width = 1;
            while (width < entries.size()) {
                width *= 2;
            }
            std::vector<uint32_t> built(2 * width, NONE);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                built[width + i] = static_cast<uint32_t>(i);
            }
            for (std::size_t i = width; i-- > 1;) {
                built[i] = better(built[2 * i], built[2 * i + 1]);
            }
            minima = std::move(built);
            this->width = width;
        }

        // After an entry was added at the end.
        void entryAdded() {
            if (minima.empty()) {
                return;
            }
            if (entries.size() > width) {
                buildMinima();
                return;
            }
            std::size_t i = width + entries.size() - 1;
            minima[i] = static_cast<uint32_t>(entries.size() - 1);
            for (i /= 2; i >= 1; i /= 2) {
                minima[i] = better(minima[2 * i], minima[2 * i + 1]);
            }
        }

        // The best entry among [first, last), or NONE.
        uint32_t best(std::size_t first, std::size_t last) {
            uint32_t found = NONE;
            if (last - first <= SHORT_RUN) {
                for (std::size_t i = first; i < last; ++i) {
                    found = better(found, static_cast<uint32_t>(i));
                }
                return found;
            }
            if (minima.empty()) {
                buildMinima();
            }
            for (std::size_t l = first + width, r = last + width; l < r; l /= 2, r /= 2) {
                if ((l & 1) != 0) {
                    found = better(found, minima[l++]);
                }
                if ((r & 1) != 0) {
                    found = better(found, minima[--r]);
                }
            }
            return found;
        }
    };

    // The nodes below the root, in blocks that grow up to a bound: a tree of many nodes
    // takes few allocations, and is freed at once, without a walk.
    struct Room {
        struct Block {
            SidTreeNode* nodes;
            std::size_t capacity;
        };
        static constexpr std::size_t FIRST_BLOCK = 16;
        static constexpr std::size_t LARGEST_BLOCK = 1024;

        std::vector<Block> blocks;
        // Nodes made in the last block.
        std::size_t used = 0;

        Room() = default;
        Room(const Room&) = delete;
        Room& operator=(const Room&) = delete;
        ~Room() {
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                const std::size_t made = b + 1 == blocks.size() ? used : blocks[b].capacity;
                for (std::size_t i = 0; i < made; ++i) {
                    blocks[b].nodes[i].~SidTreeNode();
                }
                ::operator delete(static_cast<void*>(blocks[b].nodes));
            }
        }

        SidTreeNode* make(std::string_view sid, SidTreeNode* parent) {
            if (blocks.empty() || used == blocks.back().capacity) {
                const std::size_t capacity =
                    blocks.empty() ? FIRST_BLOCK : std::min(blocks.back().capacity * 2, LARGEST_BLOCK);
                blocks.reserve(blocks.size() + 1);
                void* bytes = ::operator new(capacity * sizeof(SidTreeNode));
                blocks.push_back({static_cast<SidTreeNode*>(bytes), capacity});
                used = 0;
            }
            SidTreeNode* node = new (blocks.back().nodes + used) SidTreeNode(std::string(sid), parent);
            ++used;
            return node;
        }
    };

    // First, so that it goes last: the buckets' keys view the sids of its nodes.
    Room room;
    // Keys view the sid of the first node of each sid, which lives as long as the index.
    std::unordered_map<std::string_view, Bucket> buckets;
    const SidTreeNode* last = nullptr;
    // Nodes made below the root so far: the order of the last one.
    uint64_t made = 0;
    // Each node was made under the last node made or one of its ancestors.
    bool inDocumentOrder = true;
};

SidTreeNode::SidTreeNode(std::string sid, SidTreeNode* parent)
    : mSid(std::move(sid)), mParent(parent), mIndex(parent != nullptr ? parent->mIndex : nullptr),
      mOrder(parent != nullptr ? ++parent->mIndex->made : 0),
      mSidCount((parent != nullptr ? parent->mSidCount : 0) + (mSid.empty() ? 0 : 1)) {
    if (parent == nullptr) {
        mIndex = new Index;
    }
}

SidTreeNode* SidTreeNode::createChild(std::string_view sid) {
    Index& index = *mIndex;
    SidTreeNode* child = index.room.make(sid, this);
    if (mLastChild != nullptr) {
        mLastChild->mNextSibling = child;
    } else {
        mFirstChild = child;
    }
    mLastChild = child;
    // The walk passes nodes the new child leaves behind for good: over a whole tree made
    // in document order it passes each node once.
    if (index.inDocumentOrder && index.last != nullptr) {
        const SidTreeNode* node = index.last;
        while (node != nullptr && node != this) {
            node = node->mParent;
        }
        index.inDocumentOrder = node != nullptr;
    }
    index.last = child;
    if (sid.empty()) {
        return child;
    }
    auto bucket = index.buckets.find(sid);
    if (bucket == index.buckets.end()) {
        bucket = index.buckets.try_emplace(std::string_view(child->mSid)).first;
    }
    bucket->second.entries.push_back({child, mParent != nullptr ? mParent->mSidCount : 0});
    bucket->second.entryAdded();
    return child;
}

uint64_t SidTreeNode::subtreeEnd() const {
    for (const SidTreeNode* node = this; node->mParent != nullptr; node = node->mParent) {
        if (node->mNextSibling != nullptr) {
            return node->mNextSibling->mOrder;
        }
    }
    return UINT64_MAX;
}

bool SidTreeNode::isAncestorOf(const SidTreeNode* node) const {
    for (node = node->mParent; node != nullptr; node = node->mParent) {
        if (node == this) {
            return true;
        }
    }
    return false;
}

SidTreeNode* SidTreeNode::findChildBySid(const std::string& sid) const {
    if (sid.empty() || mIndex == nullptr) {
        return nullptr;
    }
    const auto found = mIndex->buckets.find(std::string_view(sid));
    if (found == mIndex->buckets.end()) {
        return nullptr;
    }
    Index::Bucket& bucket = found->second;
    const auto& entries = bucket.entries;
    if (!mIndex->inDocumentOrder) {
        // Only where nodes were made under earlier ones: a walk over them all.
        uint32_t best = Index::NONE;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (isAncestorOf(entries[i].node)) {
                best = bucket.better(best, static_cast<uint32_t>(i));
            }
        }
        return best != Index::NONE ? entries[best].node : nullptr;
    }
    auto byOrder = [](const Index::Entry& entry, uint64_t order) { return entry.node->mOrder < order; };
    const auto first = std::lower_bound(entries.begin(), entries.end(), mOrder + 1, byOrder);
    const auto last = std::lower_bound(first, entries.end(), subtreeEnd(), byOrder);
    const uint32_t best = bucket.best(static_cast<std::size_t>(first - entries.begin()),
                                      static_cast<std::size_t>(last - entries.begin()));
    return best != Index::NONE ? entries[best].node : nullptr;
}

// The root frees every node of its tree with its index, taking nothing from the allocator
// (it also runs while an exception unwinds); the other nodes own nothing but their sid.
SidTreeNode::~SidTreeNode() {
    if (mParent == nullptr) {
        delete mIndex;
    }
}

// Destructors call this while an exception unwinds: a walk through the links needs no
// list of its own.
void clearSidTargets(SidTreeNode* node) {
    if (node == nullptr) {
        return;
    }
    SidTreeNode* next = node;
    while (true) {
        next->setTarget(nullptr, SID_TARGET_NONE);
        if (next->getFirstChild() != nullptr) {
            next = next->getFirstChild();
            continue;
        }
        // Up to the nearest node with a later sibling, never past the start.
        while (next != node) {
            if (next->getNextSibling() != nullptr) {
                next = next->getNextSibling();
                break;
            }
            next = next->getParent();
        }
        if (next == node) {
            return;
        }
    }
}

}  // namespace Morrask
