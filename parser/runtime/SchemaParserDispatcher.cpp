/*
 * Routes XML events to the handlers of the schema type each element resolves to. elementBegin
 * works out namespace and type, finds the handlers through hash-indexed maps or a memo, lets them
 * read the attributes and begin, then pushes the element; textData and elementEnd go by the top of
 * that stack. A subtree without handlers is only counted, in skippedDepth when passed over
 * silently or in unknownDepth when offered to unknownElementHandler, until its end brings the
 * counter back to 0. Begin and end events must arrive in pairs, since the counters and the
 * namespace scopes rely on it.
 */
#include "parser/runtime/SchemaParserDispatcher.h"

#include "parser/runtime/ElementHash.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace {

// "xmlns"
constexpr uint32_t XMLNS_HASH = elementHash("xmlns");
static_assert(XMLNS_HASH == 0x007F4353);

} // namespace

// A null begin, data, validateEnd or end handler makes the dispatcher answer false and stop the
// parse, so an entry with nothing to do needs a function such as these.
bool handlerReturnTrue(SchemaParserDispatcher&) {
    return true;
}

bool handlerReturnTrue(SchemaParserDispatcher&, const void*) {
    return true;
}

bool handlerReturnTrue(SchemaParserDispatcher&, const char*, uint64_t) {
    return true;
}

bool handlerReturnTrue(SchemaParserDispatcher&, const char**&, void**, void**) {
    return true;
}

bool handlerReturnTrue(SchemaParserDispatcher&, void*) {
    return true;
}

bool validateEndPopRecord(SchemaParserDispatcher& parser) {
    if (parser.validate && parser.validationStack.top() != nullptr) {
        parser.validationStack.deallocate();
    }
    return true;
}

namespace {

// The hashes are of names, so their low bits alone would crowd: the place comes from all of them.
std::size_t indexPlace(uint32_t typeHash, std::size_t mask) {
    return static_cast<std::size_t>((uint64_t{typeHash} * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

// Puts `place` in the first empty entry of the hash's probe.
void placeInIndex(std::vector<uint32_t>& index, uint32_t typeHash, uint32_t place) {
    const std::size_t mask = index.size() - 1;
    std::size_t i = indexPlace(typeHash, mask);
    // Ends only because the callers keep at least half of the entries 0. The hash must not be in
    // the index yet, as a second place for it would never be found.
    while (index[i] != 0) {
        i = (i + 1) & mask;
    }
    index[i] = place;
}

// The place (index + 1) of the entry whose key is the hash, 0 when there is none.
template <typename Entries, typename KeyOf>
uint32_t findPlace(const std::vector<uint32_t>& index, const Entries& entries, uint32_t typeHash, KeyOf keyOf) {
    if (index.empty()) {
        return 0;
    }
    const std::size_t mask = index.size() - 1;
    for (std::size_t i = indexPlace(typeHash, mask);; i = (i + 1) & mask) {
        const uint32_t place = index[i];
        // An empty entry ends the search: nothing is removed from the index, so a hash stored
        // further along would have taken this entry.
        if (place == 0 || keyOf(entries[place - 1]) == typeHash) {
            return place;
        }
    }
}

} // namespace

const ElementHandlerMap::Slot* ElementHandlerMap::findSlot(uint32_t typeHash) const {
    const uint32_t place = findPlace(mIndex, mSlots, typeHash, [](const Slot& slot) { return slot.hash; });
    return place != 0 ? &mSlots[place - 1] : nullptr;
}

ElementHandlerMap::Slot& ElementHandlerMap::slotFor(uint32_t typeHash) {
    if (const Slot* found = findSlot(typeHash)) {
        return mSlots[static_cast<std::size_t>(found - mSlots.data())];
    }
    // Kept at most half full, counting the slot to come: 64 entries serve 32 slots, and the 33rd
    // (66 > 64) doubles the index. The mask then changes, so every slot is placed anew.
    if ((mSlots.size() + 1) * 2 > mIndex.size()) {
        std::vector<uint32_t> index(mIndex.empty() ? 64 : mIndex.size() * 2, 0);
        for (std::size_t s = 0; s < mSlots.size(); ++s) {
            placeInIndex(index, mSlots[s].hash, static_cast<uint32_t>(s + 1));
        }
        mIndex = std::move(index);
    }
    mSlots.push_back(Slot{typeHash, {}});
    placeInIndex(mIndex, typeHash, static_cast<uint32_t>(mSlots.size()));
    return mSlots.back();
}

std::vector<std::size_t> ElementHandlerMap::slotsByHash() const {
    std::vector<std::size_t> order(mSlots.size());
    for (std::size_t s = 0; s < order.size(); ++s) {
        order[s] = s;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return mSlots[a].hash < mSlots[b].hash; });
    return order;
}

ElementHandlers& ElementHandlerMap::operator[](uint32_t typeHash) {
    return forType(typeHash, ANY_TYPE_ID);
}

ElementHandlers& ElementHandlerMap::forType(uint32_t typeHash, uint64_t typeId) {
    std::vector<Record>& slot = slotFor(typeHash).records;
    for (Record& record : slot) {
        if (record.typeId == typeId) {
            return record.handlers;
        }
    }
    // This may move the hash's other records. elementBegin keeps pointers to handlers in memos and
    // stack entries, so a map in use must not gain records.
    slot.push_back(Record{typeId, ElementHandlers{}});
    return slot.back().handlers;
}

const ElementHandlers* ElementHandlerMap::find(uint32_t typeHash, uint64_t typeId) const {
    const Slot* slot = findSlot(typeHash);
    if (slot == nullptr) {
        return nullptr;
    }
    const ElementHandlers* any = nullptr;
    // An exact type id wins wherever it stands, so the search goes on past the general record:
    // with records for ANY_TYPE_ID and 7, id 7 gets its own handlers and id 9 the general ones.
    for (const Record& record : slot->records) {
        if (record.typeId == typeId) {
            return &record.handlers;
        }
        if (record.typeId == ANY_TYPE_ID) {
            any = &record.handlers;
        }
    }
    return any;
}

bool ElementHandlerMap::contains(uint32_t typeHash) const {
    return findSlot(typeHash) != nullptr;
}

std::size_t ElementHandlerMap::size() const {
    std::size_t count = 0;
    for (const Slot& slot : mSlots) {
        count += slot.records.size();
    }
    return count;
}

void ElementHandlerMap::merge(const ElementHandlerMap& other) {
    if (&other == this) {
        return;
    }
    for (const std::size_t s : other.slotsByHash()) {
        const Slot& theirs = other.mSlots[s];
        std::vector<Record>& mine = slotFor(theirs.hash).records;
        for (const Record& record : theirs.records) {
            // Records already here win; only type ids missing under the hash are copied.
            bool present = false;
            for (const Record& existing : mine) {
                present = present || existing.typeId == record.typeId;
            }
            if (!present) {
                mine.push_back(record);
            }
        }
    }
}

const uint32_t* ElementNamespaceMap::lookup(uint32_t typeHash) const {
    const uint32_t place =
        findPlace(mIndex, mEntries, typeHash, [](const Entry& entry) { return entry.first; });
    return place != 0 ? &mEntries[place - 1].second : nullptr;
}

// Adds a missing type with namespace 0, the value elementBegin uses for an element whose prefix is
// not bound. The reference must not be kept past the next added type.
uint32_t& ElementNamespaceMap::operator[](uint32_t typeHash) {
    if (const uint32_t* found = lookup(typeHash)) {
        return const_cast<uint32_t&>(*found);
    }
    if ((mEntries.size() + 1) * 2 > mIndex.size()) {
        std::vector<uint32_t> index(mIndex.empty() ? 64 : mIndex.size() * 2, 0);
        for (std::size_t e = 0; e < mEntries.size(); ++e) {
            placeInIndex(index, mEntries[e].first, static_cast<uint32_t>(e + 1));
        }
        mIndex = std::move(index);
    }
    mEntries.emplace_back(typeHash, 0);
    placeInIndex(mIndex, typeHash, static_cast<uint32_t>(mEntries.size()));
    return mEntries.back().second;
}

uint32_t ElementNamespaceMap::at(uint32_t typeHash) const {
    const uint32_t* found = lookup(typeHash);
    if (found == nullptr) {
        throw std::out_of_range("ElementNamespaceMap::at");
    }
    return *found;
}

UnknownElementHandler::~UnknownElementHandler() = default;

SchemaParserDispatcher::SchemaParserDispatcher(void* callbacks_, ParserErrorHandler* errorHandler_,
                                               uint64_t stackFrameCapacity)
    : SchemaParserRuntime(errorHandler_, stackFrameCapacity), activeHandlerMap(&ownHandlerMap),
      callbacks(callbacks_) {}

SchemaParserDispatcher::~SchemaParserDispatcher() = default;

const ElementHandlerMap& SchemaParserDispatcher::dispatchMap() const {
    return activeHandlerMap != nullptr ? *activeHandlerMap : ownHandlerMap;
}

const ElementHandlers* SchemaParserDispatcher::handlersOf(const ElementStackEntry& entry) const {
    // The handlers found at the element's begin are used to its end, so switching the active map
    // does not change those of an open element.
    return entry.handlers != nullptr ? entry.handlers : dispatchMap().find(entry.typeHash, entry.typeId);
}

void SchemaParserDispatcher::processNamespaceDeclarations(const char** attributes) {
    if (attributes == nullptr) {
        return;
    }
    // A scope starts as a copy of the enclosing bindings, so a lookup in the innermost scope is
    // enough and inner declarations override outer ones.
    NamespaceScope scope;
    if (!namespaceScopes.empty()) {
        scope.prefixNamespaces = namespaceScopes.back().prefixNamespaces;
    }
    for (const char** pair = attributes; *pair != nullptr; pair += 2) {
        const SplitElementHash name = splitElementHash(pair[0]);
        const uint32_t valueHash = elementHash(pair[1]);
        // xmlns="u" binds prefix hash 0, the one of names without a prefix; xmlns:a="u" binds the
        // hash of "a".
        if (name.prefixHash == 0 && name.localHash == XMLNS_HASH) {
            scope.prefixNamespaces[0] = valueHash;
        } else if (name.prefixHash == XMLNS_HASH) {
            scope.prefixNamespaces[name.localHash] = valueHash;
        }
    }
    if (!scope.prefixNamespaces.empty()) {
        namespaceScopes.push_back(std::move(scope));
    }
}

// Inlined into elementBegin, its one caller on every element.
__attribute__((always_inline)) inline SplitElementHash SchemaParserDispatcher::nameHashes(const char* name) {
    if (name == nullptr) {
        return splitElementHash(name);
    }
    // Names lie packed a few bytes apart: every bit of the place picks the memo.
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ULL;
    NameMemo& memo = nameMemos[static_cast<std::size_t>(mixed >> (64 - NAME_MEMO_BITS))];
    // The address alone does not prove the name, as the same place may later hold other text, so
    // the text is compared too.
    if (memo.place != name || std::strcmp(memo.text.c_str(), name) != 0) {
        memo.text = name;
        memo.hashes = splitElementHash(name);
        memo.place = name;
    }
    return memo.hashes;
}

bool SchemaParserDispatcher::elementBegin(const char* name, const char**& attributes) {
    if (skippedDepth > 0 || unknownDepth > 0) {
        // Counted even in a passed-over subtree because elementEnd takes one off at each end;
        // otherwise the scope would close too early.
        if (!namespaceScopes.empty()) {
            ++namespaceScopes.back().openElements;
        }
        if (skippedDepth > 0) {
            ++skippedDepth;
            return true;
        }
        ++unknownDepth;
        return unknownElementHandler == nullptr || unknownElementHandler->elementBegin(name, attributes);
    }

    // Comes before the prefix is looked up, since an element may use a prefix it declares itself.
    if (allowsForeignNamespace()) {
        processNamespaceDeclarations(attributes);
    }
    const SplitElementHash split = nameHashes(name);
    uint32_t elementNamespace = 0;
    if (!namespaceScopes.empty()) {
        NamespaceScope& scope = namespaceScopes.back();
        ++scope.openElements;
        const auto it = scope.prefixNamespaces.find(split.prefixHash);
        if (it != scope.prefixNamespaces.end()) {
            elementNamespace = it->second;
        }
    }

    ElementStackEntry entry;
    entry.nameHash = split.localHash;
    const ElementHandlerMap* map = &dispatchMap();
    DispatchMemo* memo = nullptr;
    const ElementHandlers* handlers = nullptr;
    bool namespaceOk = false;
    uint64_t parent = 0;
    if (elementStack.empty()) {
        // A new root drops the memos of earlier documents, whose handler pointers may no longer
        // hold.
        std::fill(std::begin(dispatchMemos), std::end(dispatchMemos), DispatchMemo{});
    } else {
        parent = elementStack.back().typeId;
        const uint64_t mixed = (parent * 0x9E3779B97F4A7C15ULL) ^ (uint64_t{split.localHash} * 0xC2B2AE3D27D4EB4FULL);
        memo = &dispatchMemos[static_cast<std::size_t>(mixed >> (64 - DISPATCH_MEMO_BITS))];
        // A hit needs the same map, parent type, name and namespace, so resolveElementType must
        // give the same answer whenever these agree. Only successful lookups are stored, which is
        // why a hit also settles namespaceOk.
        if (memo->map == map && memo->parentTypeId == parent && memo->nameHash == split.localHash &&
            memo->typeNamespace == elementNamespace) {
            entry.typeHash = memo->typeHash;
            entry.typeId = memo->typeId;
            handlers = memo->handlers;
            namespaceOk = true;
        }
    }
    if (handlers == nullptr) {
        const bool resolved = resolveElementType(entry);
        if (resolved) {
            const uint32_t* space = elementNamespaces.lookup(entry.typeHash);
            namespaceOk = space != nullptr && *space == elementNamespace;
        }
        if (resolved && namespaceOk) {
            handlers = map->find(entry.typeHash, entry.typeId);
        }
        if (handlers != nullptr && memo != nullptr) {
            *memo = DispatchMemo{map, parent, entry.typeId, handlers, split.localHash, entry.typeHash, elementNamespace};
        }
    }

    // An element in the right namespace whose name ownHandlerMap knows is passed over in silence,
    // unless any content is allowed here; the rest goes to unknownElementHandler or is reported.
    // The depth starts at 1 for the element itself: a child raises it to 2, and the two ends bring
    // it back to 0.
    if (handlers == nullptr) {
        if (allowsAnyContent(entry)) {
            unknownDepth = 1;
        } else if (namespaceOk && ownHandlerMap.contains(split.localHash)) {
            skippedDepth = 1;
            return true;
        } else {
            unknownDepth = 1;
        }
        if (unknownElementHandler != nullptr) {
            return unknownElementHandler->elementBegin(name, attributes);
        }
        // Reported at the parent: the unknown element is not pushed.
        return !reportErrorAtCurrentElement(ERROR_UNKNOWN_ELEMENT, name);
    }

    if (handlers->parseAttributes == nullptr) {
        return false;
    }
    void* attributeData = nullptr;
    void* validationData = nullptr;
    // Release comes before deallocate because it works on the block being freed. deallocate pops
    // whatever is on top, so parseAttributes and begin must leave the record there.
    const auto dropRecord = [&] {
        if (attributeData != nullptr) {
            if (handlers->releaseAttributes != nullptr) {
                handlers->releaseAttributes(*this, attributeData);
            }
            attributeStack.deallocate();
        }
    };
    bool began = false;
    // An allocation that fails while the record is filled or the element begun must not
    // leave the texts the record already holds behind.
    try {
        if (!handlers->parseAttributes(*this, attributes, &attributeData, &validationData)) {
            dropRecord();
            return false;
        }
        began = handlers->begin != nullptr && handlers->begin(*this, attributeData);
    } catch (...) {
        dropRecord();
        throw;
    }
    // The record lives only until begin returns and goes even when begin answered false.
    if (attributeData != nullptr) {
        const bool released = handlers->releaseAttributes != nullptr && handlers->releaseAttributes(*this, attributeData);
        attributeStack.deallocate();
        if (!released) {
            return false;
        }
    }
    // Pushed last, so parseAttributes and begin still find the parent on top of the stack.
    if (began) {
        entry.handlers = handlers;
        elementStack.push_back(entry);
    }
    return began;
}

bool SchemaParserDispatcher::elementEnd(const char* name) {
    // Comes before the skip checks, as elementBegin counts passed-over elements too: a root that
    // opens a scope makes the count 1, a child 2, and the root's end, reaching 0, removes the
    // scope.
    if (!namespaceScopes.empty()) {
        NamespaceScope& scope = namespaceScopes.back();
        if (scope.openElements > 0) {
            --scope.openElements;
        }
        if (scope.openElements == 0) {
            namespaceScopes.pop_back();
        }
    }
    if (skippedDepth > 0) {
        --skippedDepth;
        return true;
    }
    if (unknownDepth > 0) {
        --unknownDepth;
        return unknownElementHandler == nullptr || unknownElementHandler->elementEnd(name);
    }
    if (elementStack.empty()) {
        return false;
    }
    const ElementStackEntry entry = elementStack.back();
    const ElementHandlers* handlers = handlersOf(entry);
    const bool validated = handlers != nullptr && handlers->validateEnd != nullptr && handlers->validateEnd(*this);
    // Read from the stack, not from the copy, because validateEnd may have changed the flag; the
    // block goes even if validation failed.
    if (elementStack.back().ownsPendingBlock != 0 && attributeStack.top() != nullptr) {
        attributeStack.deallocate();
    }
    // The element leaves the stack before its end handler runs, so that handler finds the parent
    // on top.
    elementStack.pop_back();
    if (!validated) {
        return false;
    }
    return handlers->end != nullptr && handlers->end(*this);
}

bool SchemaParserDispatcher::textData(const char* text, uint64_t length) {
    if (skippedDepth > 0) {
        return true;
    }
    if (unknownDepth > 0) {
        return unknownElementHandler == nullptr || unknownElementHandler->textData(text, length);
    }
    if (elementStack.empty()) {
        return false;
    }
    const ElementHandlers* handlers = handlersOf(elementStack.back());
    // Without handlers the text is dropped, while handlers lacking a data function stop the parse.
    if (handlers == nullptr) {
        return true;
    }
    return handlers->data != nullptr && handlers->data(*this, text, length);
}
