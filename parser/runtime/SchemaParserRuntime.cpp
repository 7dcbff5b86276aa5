/*
 * Gives the generated element handlers two services: turning a fault into a record for the error
 * handler, and converting a token that was split between two text pieces. The reporters narrow
 * down to reportError, which adds the names and the position. The typed carry-over methods share
 * one template, carryOver, and differ in the converter they pass to it. Join buffers and pending
 * text lie on attributeStack, which is popped from the top, so blocks must be released in the
 * reverse order of their allocation. When a join buffer cannot be had, failStackExhausted records
 * it and the conversion fails.
 */
#include "parser/runtime/SchemaParserRuntime.h"

#include "parser/runtime/ConverterCore.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace ParserConvert;

namespace {

// The name recorded for a hash, or null.
const char* nameOf(const HashNameMap& names, uint32_t hash) {
    // A lookup with find adds no entry; an unknown hash gives null, and the report then goes out
    // without a name.
    const auto it = names.find(hash);
    return it != names.end() ? it->second : nullptr;
}

} // namespace

SchemaParserRuntime::SchemaParserRuntime(ParserErrorHandler* errorHandler_, uint64_t stackFrameCapacity)
    : attributeStack(stackFrameCapacity), validationStack(stackFrameCapacity) {
    // errorHandler is a member of the base class, so it is assigned here and cannot stand in the
    // initializer list.
    errorHandler = errorHandler_;
}

SchemaParserRuntime::~SchemaParserRuntime() = default;

bool SchemaParserRuntime::reportError(ParseErrorType type, uint32_t elementHash, const char* attributeName,
                                      const char* text) {
    if (errorHandler == nullptr) {
        return false;
    }
    uint64_t line = 0;
    uint64_t column = 0;
    if (saxParser != nullptr) {
        column = static_cast<uint64_t>(saxParser->getColumn());
        line = static_cast<uint64_t>(saxParser->getLine());
        line = line > reportLinesBack ? line - reportLinesBack : std::min<uint64_t>(line, 1);
    }
    const char* elementName = elementHash != 0 ? nameOf(hashNameMap, elementHash) : nullptr;
    const ParseErrorRecord record(0, type, elementName, attributeName, line, column, text != nullptr ? text : "");
    return errorHandler->handleError(record);
}

bool SchemaParserRuntime::reportAttributeError(ParseErrorType type, uint32_t elementHash, uint32_t attributeHash,
                                               const char* text) {
    const char* attributeName = attributeHash != 0 ? nameOf(hashNameMap, attributeHash) : nullptr;
    return reportError(type, elementHash, attributeName, text);
}

bool SchemaParserRuntime::reportErrorAtCurrentElement(ParseErrorType type, const char* text) {
    // With no element open the hash is 0, which the reporters take as "no name".
    const uint32_t elementHash = elementStack.empty() ? 0 : elementStack.back().nameHash;
    return reportAttributeError(type, elementHash, 0, text);
}

bool SchemaParserRuntime::reportExcerptAtCurrentElement(ParseErrorType type, const char* begin, const char* end,
                                                        uint64_t maxLength) {
    // The range need not end in a null character, so the excerpt is copied into a string that
    // supplies one. A null or empty range reports an empty text.
    std::string excerpt;
    if (begin != nullptr && end > begin) {
        excerpt.assign(begin, static_cast<std::size_t>(std::min<uint64_t>(static_cast<uint64_t>(end - begin), maxLength)));
    }
    return reportErrorAtCurrentElement(type, excerpt.c_str());
}

uint32_t SchemaParserRuntime::getParentElementHash() const {
    if (elementStack.size() < 2) {
        return 0;
    }
    return elementStack[elementStack.size() - 2].nameHash;
}

bool SchemaParserRuntime::failStackExhausted() {
    if (!mStackExhausted) {
        // Set before the handler is called and not reset here, so later failures return false
        // without a second record.
        mStackExhausted = true;
        if (errorHandler != nullptr) {
            uint64_t line = 0;
            uint64_t column = 0;
            if (saxParser != nullptr) {
                line = static_cast<uint64_t>(saxParser->getLine());
                column = static_cast<uint64_t>(saxParser->getColumn());
            }
            const char* elementName =
                !elementStack.empty() ? nameOf(hashNameMap, elementStack.back().nameHash) : nullptr;
            const ParseErrorRecord record(1, ERROR_XML_PARSER_ERROR, elementName, nullptr, line, column,
                                          "parser stack exhausted");
            // The handler's answer is ignored: running out of stack stops the parse whatever it
            // says.
            errorHandler->handleError(record);
        }
    }
    return false;
}

void SchemaParserRuntime::releasePendingText() {
    if (pendingTextBegin != nullptr) {
        // deallocate takes no block, so the pending text must be on top: a join buffer made after
        // it has to be popped first.
        attributeStack.deallocate();
    }
    pendingTextBegin = nullptr;
    pendingTextEnd = nullptr;
    pendingTokenState = 0;
}

namespace {

// Joins the pending token with the head of the new piece plus one blank, converts the
// joined token and moves the caller's cursor into the new piece.
template <typename T, typename Convert>
T carryOver(SchemaParserRuntime& runtime, const char* pendingBegin, const char* pendingEnd, const char** cursor,
            const char* end, bool& failed, Convert convert) {
    const char* first = pendingBegin;
    // Leading blanks are dropped, so that the joined token starts at its first real character.
    while (first != nullptr && first < pendingEnd && isParserWhitespace(*first)) {
        ++first;
    }
    if (first == nullptr || first >= pendingEnd) {
        // Nothing is carried over, so the converter runs on the piece itself and the cursor goes
        // wherever it stopped. No block was allocated, so the caller has none to pop for this
        // call.
        const char* local = *cursor;
        T value = convert(local, end, failed);
        *cursor = local;
        return value;
    }
    const char* head = *cursor;
    const char* headEnd = head;
    // The head is what precedes the first blank. It is empty when the piece starts with a blank,
    // meaning the pending token was already complete, and it is the whole piece when that has no
    // blank.
    while (headEnd < end && !isParserWhitespace(*headEnd)) {
        ++headEnd;
    }
    const uint64_t pendingCount = static_cast<uint64_t>(pendingEnd - first);
    const uint64_t headCount = static_cast<uint64_t>(headEnd - head);
    auto* buffer = static_cast<char*>(runtime.attributeStack.allocate(pendingCount + headCount + 1));
    // On this path the cursor stays where it was and no block is left behind.
    if (buffer == nullptr) {
        runtime.failStackExhausted();
        failed = true;
        return T{};
    }
    std::memcpy(buffer, first, pendingCount);
    if (headCount > 0) {
        std::memcpy(buffer + pendingCount, head, headCount);
    }
    // The blank ends the token inside the buffer, so the converter meets a delimiter before the
    // end of its range.
    buffer[pendingCount + headCount] = ' ';
    const char* local = buffer;
    T value = convert(local, buffer + pendingCount + headCount + 1, failed);
    // Pending "1.2" and piece "5 3" make "1.25 ". A converter that stops after 4 characters has
    // used 4 - 3 = 1 of the piece, so the cursor lands after "5". Had it also taken the added
    // blank, 5 - 3 = 2 would be cut to the head's length, 1. If it stops within the pending part,
    // the cursor stays at the start of the piece.
    const uint64_t consumed = static_cast<uint64_t>(local - buffer);
    // Never before the start of the piece and never beyond its head.
    const uint64_t intoPiece = consumed > pendingCount ? consumed - pendingCount : 0;
    *cursor = head + std::min(intoPiece, headCount);
    return value;
}

} // namespace

float SchemaParserRuntime::toFloatAfterCarry(const char* pendingBegin, const char* pendingEnd, const char** cursor,
                                             const char* end, bool& failed) {
    return carryOver<float>(*this, pendingBegin, pendingEnd, cursor, end, failed, floatInRange);
}

ParserString SchemaParserRuntime::hexBinaryAfterCarry(const char* pendingBegin, const char* pendingEnd,
                                                      const char** cursor, const char* end, bool& failed) {
    return carryOver<ParserString>(*this, pendingBegin, pendingEnd, cursor, end, failed,
                                   [](const char*& p, const char* e, bool& f) {
                                       // Adapts the converter, which takes the address of the
                                       // cursor, to the reference that carryOver passes.
                                       return toHexBinaryTokenFromRange(&p, e, f);
                                   });
}

int32_t SchemaParserRuntime::toInt32AfterCarry(const char* pendingBegin, const char* pendingEnd, const char** cursor,
                                               const char* end, bool& failed) {
    return carryOver<int32_t>(*this, pendingBegin, pendingEnd, cursor, end, failed, int32InRange);
}

int64_t SchemaParserRuntime::toInt64AfterCarry(const char* pendingBegin, const char* pendingEnd, const char** cursor,
                                               const char* end, bool& failed) {
    return carryOver<int64_t>(*this, pendingBegin, pendingEnd, cursor, end, failed, int64InRange);
}

uint64_t SchemaParserRuntime::toUint64AfterCarry(const char* pendingBegin, const char* pendingEnd,
                                                 const char** cursor, const char* end, bool& failed) {
    return carryOver<uint64_t>(*this, pendingBegin, pendingEnd, cursor, end, failed, uint64InRange);
}

bool SchemaParserRuntime::toBoolAfterCarry(const char* pendingBegin, const char* pendingEnd, const char** cursor,
                                           const char* end, bool& failed) {
    return carryOver<bool>(*this, pendingBegin, pendingEnd, cursor, end, failed, boolInRange);
}

ParserString SchemaParserRuntime::nextTokenAfterCarry(const char* pendingBegin, const char* pendingEnd,
                                                      const char** cursor, const char* end, bool& failed) {
    // The returned token points into the join buffer, so it must be used or copied before the
    // caller pops that block.
    return carryOver<ParserString>(*this, pendingBegin, pendingEnd, cursor, end, failed, tokenInRange);
}
