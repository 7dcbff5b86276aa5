// Second level of the generated schema parsers: turns SAX events into calls of the
// generated element handlers, found through handler maps keyed by element-type hash.
#pragma once

#include "parser/runtime/ElementHash.h"
#include "parser/runtime/SchemaParserRuntime.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

class SchemaParserDispatcher;

// After the attributes were parsed; the attribute data may be null.
using BeginHandler = bool (*)(SchemaParserDispatcher& parser, const void* attributeData);
// For each piece of the element's text.
using DataHandler = bool (*)(SchemaParserDispatcher& parser, const char* text, uint64_t length);
// After the element was closed and popped.
using EndHandler = bool (*)(SchemaParserDispatcher& parser);
// First, when the element opens: the attribute array as elementBegin received it, the
// attribute data out (stays null for types without), and validation data out (unused).
using ParseAttributesHandler = bool (*)(SchemaParserDispatcher& parser, const char**& attributes,
                                        void** attributeData, void** validationData);
// When the element closes, while it is still on the element stack.
using ValidateEndHandler = bool (*)(SchemaParserDispatcher& parser);
// Right after begin, when there is attribute data.
using ReleaseAttributesHandler = bool (*)(SchemaParserDispatcher& parser, void* attributeData);

// The six handlers of one generated element type; every answer false stops the parse.
// A field with nothing to do holds handlerReturnTrue; an empty (null) field stops the parse.
struct ElementHandlers {
    BeginHandler begin = nullptr;
    DataHandler data = nullptr;
    EndHandler end = nullptr;
    ParseAttributesHandler parseAttributes = nullptr;
    ValidateEndHandler validateEnd = nullptr;
    ReleaseAttributesHandler releaseAttributes = nullptr;
};

// The shared handler that ignores its arguments and answers true, one overload per field.
bool handlerReturnTrue(SchemaParserDispatcher& parser);
bool handlerReturnTrue(SchemaParserDispatcher& parser, const void* attributeData);
bool handlerReturnTrue(SchemaParserDispatcher& parser, const char* text, uint64_t length);
bool handlerReturnTrue(SchemaParserDispatcher& parser, const char**& attributes, void** attributeData,
                       void** validationData);
bool handlerReturnTrue(SchemaParserDispatcher& parser, void* attributeData);

// The validateEnd of types whose record needs no test at the end: pops the top
// validation record while `validate` is set; always true.
bool validateEndPopRecord(SchemaParserDispatcher& parser);

// Map from an element-type hash to its handlers. Types whose names share a hash keep one
// record each, told apart by typeId. Every element looks its handlers up at least twice,
// so the hashes are found through a flat index rather than a tree.
class ElementHandlerMap {
public:
    // typeId of a record that serves every type under its hash.
    static constexpr uint64_t ANY_TYPE_ID = ~uint64_t{0};

    // The record under `typeHash` that serves any typeId; inserted empty when missing.
    ElementHandlers& operator[](uint32_t typeHash);
    // The record of one type among those sharing `typeHash`; inserted empty when missing.
    ElementHandlers& forType(uint32_t typeHash, uint64_t typeId);
    // The record for a resolved element: the one of its typeId, else the one serving
    // any typeId under the hash; null when there is none.
    const ElementHandlers* find(uint32_t typeHash, uint64_t typeId) const;
    // True when any record is stored under `typeHash`.
    bool contains(uint32_t typeHash) const;
    // Number of records (a hash with several types counts each).
    std::size_t size() const;
    bool empty() const { return mSlots.empty(); }
    void clear() {
        mSlots.clear();
        mIndex.clear();
    }
    // Adds the records of `other` that are missing here; present ones are kept.
    void merge(const ElementHandlerMap& other);
    // Calls f(typeHash, typeId, handlers) for every record, by ascending hash.
    template <typename F>
    void forEach(F&& f) const {
        for (const std::size_t s : slotsByHash()) {
            for (const Record& record : mSlots[s].records) {
                f(mSlots[s].hash, record.typeId, record.handlers);
            }
        }
    }

private:
    struct Record {
        uint64_t typeId = ANY_TYPE_ID;
        ElementHandlers handlers;
    };
    struct Slot {
        uint32_t hash = 0;
        std::vector<Record> records;
    };
    // The slot of the hash; null when there is none.
    const Slot* findSlot(uint32_t typeHash) const;
    // The slot of the hash, made empty when missing.
    Slot& slotFor(uint32_t typeHash);
    std::vector<std::size_t> slotsByHash() const;

    // In the order made.
    std::vector<Slot> mSlots;
    // Open addressing, linear probes, at most half full: 0 is empty, else a slot's place + 1.
    std::vector<uint32_t> mIndex;
};

// Element-type hash to the element hash of its namespace URI; asked for every element,
// so found through a flat index like the handler map's.
class ElementNamespaceMap {
public:
    using Entry = std::pair<uint32_t, uint32_t>;

    // The namespace of `typeHash`, inserted as 0 when missing. The reference lasts until
    // the next insertion.
    uint32_t& operator[](uint32_t typeHash);
    // The namespace of `typeHash`; throws std::out_of_range when missing.
    uint32_t at(uint32_t typeHash) const;
    // The namespace of `typeHash`, or null.
    const uint32_t* lookup(uint32_t typeHash) const;
    std::size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    void clear() {
        mEntries.clear();
        mIndex.clear();
    }
    // (type hash, namespace hash) in the order inserted.
    std::vector<Entry>::const_iterator begin() const { return mEntries.begin(); }
    std::vector<Entry>::const_iterator end() const { return mEntries.end(); }

private:
    std::vector<Entry> mEntries;
    // Open addressing, linear probes, at most half full: 0 is empty, else an entry's place + 1.
    std::vector<uint32_t> mIndex;
};

// One level of namespace declarations.
struct NamespaceScope {
    // Prefix hash (0: default namespace) to namespace hash.
    std::map<uint32_t, uint32_t> prefixNamespaces;
    // Open elements counted in this scope.
    uint64_t openElements = 0;
};

// Receiver of the subtrees the parser does not dispatch (the loader's extra-data dispatcher).
class UnknownElementHandler {
public:
    virtual ~UnknownElementHandler();
    // Gets the array pointer itself, not a reference to it.
    virtual bool elementBegin(const char* name, const char** attributes) = 0;
    virtual bool elementEnd(const char* name) = 0;
    virtual bool textData(const char* text, uint64_t length) = 0;
};

// Dispatches every element through the ElementHandlers of its generated type; the
// version class supplies the resolver and its tables.
class SchemaParserDispatcher : public SchemaParserRuntime {
public:
    // `callbacks` is the version's callbacks object (Collada14Callbacks, ...); not owned.
    SchemaParserDispatcher(void* callbacks, ParserErrorHandler* errorHandler,
                           uint64_t stackFrameCapacity = ParserStackAllocator::DEFAULT_FIRST_FRAME_CAPACITY);
    ~SchemaParserDispatcher() override;

    bool elementBegin(const char* name, const char**& attributes) override;
    bool elementEnd(const char* name) override;
    bool textData(const char* text, uint64_t length) override;

    // Writes typeHash and typeId of `entry` (nameHash set) when an element of that
    // name is allowed under the top of the element stack; on an empty stack only the root.
    virtual bool resolveElementType(ElementStackEntry& entry) = 0;
    // True when the parent type accepts arbitrary content under the entry's name.
    virtual bool allowsAnyContent(const ElementStackEntry& entry) = 0;
    // True when the namespace declarations of the element being opened must be read.
    virtual bool allowsForeignNamespace() = 0;

    // Reads "xmlns" and "xmlns:prefix" pairs into a new scope copied from the top one.
    void processNamespaceDeclarations(const char** attributes);
    // The map used for dispatch (the active one, or the own map).
    const ElementHandlerMap& dispatchMap() const;
    // The handlers of an open element: those it was dispatched to, else its type's in the map.
    const ElementHandlers* handlersOf(const ElementStackEntry& entry) const;

    // The full map of the version; owned.
    ElementHandlerMap ownHandlerMap;
    // Map used for dispatch: ownHandlerMap, or a reduced scope map the loader owns; null means ownHandlerMap.
    ElementHandlerMap* activeHandlerMap;
    // The callbacks object; only the forwarders use it.
    void* callbacks;
    // Not owned; null after construction.
    UnknownElementHandler* unknownElementHandler = nullptr;
    std::deque<NamespaceScope> namespaceScopes;
    ElementNamespaceMap elementNamespaces;
    // Depth inside a subtree skipped silently, or 0.
    uint64_t skippedDepth = 0;
    // Depth inside a subtree handed to the unknown-element handler, or 0.
    uint64_t unknownDepth = 0;

private:
    // The hashes of an element name: a document has few names, each met many times, and
    // its parser hands them over in the same few places. A name found by its place is taken
    // only when its text is the same.
    SplitElementHash nameHashes(const char* name);
    struct NameMemo {
        const char* place = nullptr;
        std::string text;
        SplitElementHash hashes;
    };
    static constexpr unsigned NAME_MEMO_BITS = 6;
    NameMemo nameMemos[std::size_t{1} << NAME_MEMO_BITS];

    // An element's type, its namespace and its handlers follow from its parent's type and
    // its name alone, and a document repeats a few such pairs: each pair's last dispatch is
    // kept. Cleared at every root element, so a map changed between documents is seen.
    struct DispatchMemo {
        const ElementHandlerMap* map = nullptr;
        uint64_t parentTypeId = 0;
        uint64_t typeId = 0;
        const ElementHandlers* handlers = nullptr;
        uint32_t nameHash = 0;
        uint32_t typeHash = 0;
        uint32_t typeNamespace = 0;
    };
    static constexpr unsigned DISPATCH_MEMO_BITS = 6;
    DispatchMemo dispatchMemos[std::size_t{1} << DISPATCH_MEMO_BITS];
};
