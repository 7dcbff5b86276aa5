// The state the generated element handlers work on: element stack, attribute and
// validation stacks, pending text, the name map and the error reporters.
#pragma once

#include "parser/runtime/ParseError.h"
#include "parser/runtime/ParserStackAllocator.h"
#include "parser/runtime/ParserTypes.h"
#include "parser/runtime/SaxEventHandler.h"

#include <cstdint>
#include <deque>
#include <map>

struct ElementHandlers;

// One open dispatched element.
struct ElementStackEntry {
    // Element hash of the local name.
    uint32_t nameHash = 0;
    // Hash of the generated element-type name: the handler-map key.
    uint32_t typeHash = 0;
    // Number of the generated element type (of its schema type), set by the resolver.
    uint64_t typeId = 0;
    // 0 when pushed; when set, the element's end releases one more attribute-stack block.
    uint64_t ownsPendingBlock = 0;
    // The handlers it was dispatched to, kept for its text and end; null: look them up.
    const ElementHandlers* handlers = nullptr;
};

// Element, attribute, element-type and namespace names by their element hash; the
// names have static lifetime and are not owned.
using HashNameMap = std::map<uint32_t, const char*>;

// First level of the generated schema parsers.
class SchemaParserRuntime : public SaxEventHandler {
public:
    // The capacity of the stacks' first frame is a seam for tests.
    explicit SchemaParserRuntime(ParserErrorHandler* errorHandler,
                                 uint64_t stackFrameCapacity = ParserStackAllocator::DEFAULT_FIRST_FRAME_CAPACITY);
    ~SchemaParserRuntime() override;
    SchemaParserRuntime(const SchemaParserRuntime&) = delete;
    SchemaParserRuntime& operator=(const SchemaParserRuntime&) = delete;

    // Reports `type` for the element named by `elementHash` (0: none). True asks to
    // stop; without an error handler nothing is built and the answer is false.
    bool reportError(ParseErrorType type, uint32_t elementHash, const char* attributeName, const char* text);
    // As reportError, the attribute named by its hash (0: none).
    bool reportAttributeError(ParseErrorType type, uint32_t elementHash, uint32_t attributeHash, const char* text);
    // As reportError, for the element on top of the element stack.
    bool reportErrorAtCurrentElement(ParseErrorType type, const char* text);
    // Reports at most `maxLength` bytes of [begin, end) as the text, never reading past end.
    bool reportExcerptAtCurrentElement(ParseErrorType type, const char* begin, const char* end,
                                       uint64_t maxLength = 20);

    // Name hash of the entry below the top, 0 when fewer than two elements are open.
    uint32_t getParentElementHash() const;

    // Called when a stack cannot supply a block: reports one critical
    // "parser stack exhausted" record (once per parse) and answers false, the
    // caller's result, so the parse stops and nothing is written through a null block.
    bool failStackExhausted();
    // True once failStackExhausted has run.
    bool isStackExhausted() const { return mStackExhausted; }

    // Drops the pending text: pops its block when there is one and clears both fields.
    void releasePendingText();

    // The carry-over family: joins the pending token (from its first non-whitespace
    // character) with the head of the new piece and converts the joined token. The
    // cursor is left in the new piece just after the head characters the conversion
    // used. The join buffer stays on the attribute stack: the caller pops it. When the
    // pending text holds no non-whitespace character, the piece is converted directly
    // and no buffer is made. When no join buffer can be had, `failed` is set and
    // isStackExhausted() answers true.
    float toFloatAfterCarry(const char* pendingBegin, const char* pendingEnd, const char** cursor,
                            const char* end, bool& failed);
    // The validated hexBinary token in the join buffer; on failure the token is empty.
    ParserString hexBinaryAfterCarry(const char* pendingBegin, const char* pendingEnd, const char** cursor,
                                     const char* end, bool& failed);
    int32_t toInt32AfterCarry(const char* pendingBegin, const char* pendingEnd, const char** cursor,
                              const char* end, bool& failed);
    int64_t toInt64AfterCarry(const char* pendingBegin, const char* pendingEnd, const char** cursor,
                              const char* end, bool& failed);
    uint64_t toUint64AfterCarry(const char* pendingBegin, const char* pendingEnd, const char** cursor,
                                const char* end, bool& failed);
    bool toBoolAfterCarry(const char* pendingBegin, const char* pendingEnd, const char** cursor,
                          const char* end, bool& failed);
    // The token points into the join buffer.
    ParserString nextTokenAfterCarry(const char* pendingBegin, const char* pendingEnd, const char** cursor,
                                     const char* end, bool& failed);

    // Open dispatched elements; back() is the innermost.
    std::deque<ElementStackEntry> elementStack;
    // Attribute data, pending text and list blocks.
    ParserStackAllocator attributeStack;
    // One ValidationRecord per open element that has one.
    ParserStackAllocator validationStack;
    // The generated handlers run the schema checks while set; true from construction.
    bool validate = true;
    // Text gathered for the current element on the attribute stack; null when none.
    char* pendingTextBegin = nullptr;
    // One past its last character; meaningful only while pendingTextBegin is set.
    char* pendingTextEnd = nullptr;
    // Names for the reports.
    HashNameMap hashNameMap;

    // Scan state of a pending list token, kept by the list parsers so that a long
    // token is only appended to, never re-read, while it keeps running.
    uint32_t pendingTokenState = 0;
    // Set once the current list element has reported text it could not read: a list is
    // reported once, whatever pieces its text arrives in. Its end clears it.
    bool listTextFailed = false;
    // Lines between the reported place and the parser's, which stands at the end of the
    // current text piece; reportError names the earlier line.
    uint64_t reportLinesBack = 0;

private:
    bool mStackExhausted = false;
};
