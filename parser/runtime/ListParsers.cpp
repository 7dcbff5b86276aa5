/*
 * Turns whitespace-separated list text, which arrives in pieces cut anywhere, into typed items
 * delivered in blocks. A textTo function runs once per piece, and its finish function once at the
 * end of the list. A token that touches the end of a piece may go on, so it is kept in the parser
 * as pending text with a scan state, and the next piece either extends it or is joined with it.
 * Blocks and join buffers lie on the parser's attribute stack above the pending text and are
 * released from the top down. One flag in the parser limits unreadable text to one report per list
 * until the finish function clears it.
 */
#include "parser/runtime/ListParsers.h"

#include "parser/runtime/ConverterCore.h"
#include "parser/runtime/ListWindows.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

using namespace ParserConvert;

namespace {

// Bounds the text quoted in an error: of a pending token of 64 bytes, reportFailedJoin copies the
// first 20.
constexpr uint64_t EXCERPT = 20;

// How a pending token is scanned, so that a piece that only continues it can be
// appended without converting the whole token again.
enum class TokenClass { FLOAT, SIGNED, UNSIGNED, BOOL, STRING };

// Scan states of a pending token. S_UNKNOWN: not tracked, the joined token is
// converted to find out; S_STOP: the converter would stop or fail on this character.
enum : uint32_t {
    S_UNKNOWN = 0,
    S_STOP,
    S_START,
    S_SIGN,
    S_INT,
    // A dot with no digit before it, so a digit must follow. After "12." the state is S_FRAC
    // instead, where the token may already end.
    S_DOT,
    S_FRAC,
    S_E,
    S_ESIGN,
    S_EXP,
    S_N1,
    S_N2,
    S_N3,
    S_I1,
    S_I2,
    S_I3,
    S_DIGITS,
    S_TOKEN,
    S_T1,
    S_T2,
    S_T3,
    S_F1,
    S_F2,
    S_F3,
    S_F4,
    // A complete boolean: stepBool has no case for it, so one more character gives S_STOP.
    S_DONE,
};

// Follows one character of a float without computing a value. "-1.5e3" runs through S_SIGN, S_INT,
// S_FRAC, S_FRAC, S_E and S_EXP.
uint32_t stepFloat(uint32_t state, char c, bool allowWhitespace) {
    const bool digit = isDigit(c);
    switch (state) {
    case S_START:
        if (c == '+' || c == '-') {
            return S_SIGN;
        }
        // Tested in S_START only, so a sign before "NaN" stops the scan, while "-INF" is followed
        // through S_SIGN.
        if (c == 'N') {
            return S_N1;
        }
        [[fallthrough]];
    case S_SIGN:
        if (c == 'I') {
            return S_I1;
        }
        return digit ? S_INT : (c == '.' ? S_DOT : S_STOP);
    case S_INT:
        return digit ? S_INT : (c == '.' ? S_FRAC : ((c == 'e' || c == 'E') ? S_E : S_STOP));
    case S_DOT:
        return digit ? S_FRAC : S_STOP;
    case S_FRAC:
        return digit ? S_FRAC : ((c == 'e' || c == 'E') ? S_E : S_STOP);
    case S_E:
        // Only initialState allows whitespace here, for text that is already pending. In a new
        // piece it stops the scan, and the join decides what the token is.
        if (allowWhitespace && isParserWhitespace(c)) {
            return S_E;
        }
        return digit ? S_EXP : ((c == '+' || c == '-') ? S_ESIGN : S_STOP);
    case S_ESIGN:
    case S_EXP:
        return digit ? S_EXP : S_STOP;
    case S_N1:
        return c == 'a' ? S_N2 : S_STOP;
    case S_N2:
        return c == 'N' ? S_N3 : S_STOP;
    case S_I1:
        return c == 'N' ? S_I2 : S_STOP;
    case S_I2:
        return c == 'F' ? S_I3 : S_STOP;
    // Also reached from S_N3 and S_I3: after "NaN" or "INF" nothing can continue the token.
    default:
        return S_STOP;
    }
}

uint32_t stepBool(uint32_t state, char c) {
    switch (state) {
    case S_START:
        if (c == '1' || c == '0') {
            return S_DONE;
        }
        return c == 't' ? S_T1 : (c == 'f' ? S_F1 : S_STOP);
    case S_T1:
        return c == 'r' ? S_T2 : S_STOP;
    case S_T2:
        return c == 'u' ? S_T3 : S_STOP;
    case S_T3:
        return c == 'e' ? S_DONE : S_STOP;
    case S_F1:
        return c == 'a' ? S_F2 : S_STOP;
    case S_F2:
        return c == 'l' ? S_F3 : S_STOP;
    case S_F3:
        return c == 's' ? S_F4 : S_STOP;
    case S_F4:
        return c == 'e' ? S_DONE : S_STOP;
    default:
        return S_STOP;
    }
}

// Dispatches on the token class. The states only tell whether the text can go on as one token; a
// number too large for its type is not noticed here but left to the converter.
uint32_t step(TokenClass tokenClass, uint32_t state, char c, bool allowWhitespace) {
    switch (tokenClass) {
    case TokenClass::STRING:
        return isParserWhitespace(c) ? S_STOP : S_TOKEN;
    case TokenClass::BOOL:
        return stepBool(state, c);
    case TokenClass::SIGNED:
    case TokenClass::UNSIGNED:
        if (isDigit(c)) {
            return (state == S_START || state == S_SIGN || state == S_DIGITS) ? S_DIGITS : S_STOP;
        }
        // A sign counts only as the first character and only for signed items: "+5" stops an
        // unsigned token at once, and "1-" stops a signed one.
        if (tokenClass == TokenClass::SIGNED && state == S_START && (c == '+' || c == '-')) {
            return S_SIGN;
        }
        return S_STOP;
    case TokenClass::FLOAT:
        return stepFloat(state, c, allowWhitespace);
    }
    return S_STOP;
}

// State of a new pending token, from its first non-whitespace character.
__attribute__((always_inline)) inline uint32_t initialState(TokenClass tokenClass, const char* p, const char* end) {
    // The pending text keeps its leading whitespace, which would otherwise stop the scan in
    // S_START.
    while (p < end && isParserWhitespace(*p)) {
        ++p;
    }
    uint32_t state = S_START;
    for (; p < end; ++p) {
        state = step(tokenClass, state, *p, true);
        if (state == S_STOP) {
            // Not S_STOP, because this value is stored: S_UNKNOWN makes continuedState give up at
            // once, so the next piece goes through the join.
            return S_UNKNOWN;
        }
    }
    return state;
}

// The state after the piece when the converter, reading the pending token and then
// the piece, would neither stop nor fail inside the piece: the piece only continues
// the token, which may go on further. S_UNKNOWN otherwise.
uint32_t continuedState(TokenClass tokenClass, uint32_t state, const char* p, const char* end) {
    // With "12" pending, the piece "34" leaves S_DIGITS and is merely appended. The piece "34 5"
    // meets the space and gives S_UNKNOWN, so the token has to be joined and converted.
    if (state == S_UNKNOWN) {
        return S_UNKNOWN;
    }
    for (; p < end; ++p) {
        state = step(tokenClass, state, *p, false);
        if (state == S_STOP) {
            return S_UNKNOWN;
        }
    }
    return state;
}

bool hasNoWhitespace(const char* p, const char* end) {
    for (; p < end; ++p) {
        if (isParserWhitespace(*p)) {
            return false;
        }
    }
    return true;
}

// What a data handler holds on the attribute stack, from the bottom: the old pending
// text, the join buffer, the block.
struct Held {
    // Set only when pending text was there as the piece arrived; text that keepPending stores
    // later is not covered.
    bool pending = false;
    bool join = false;
    bool block = false;
};

// Frees from the top of the stack down, so the order of the three tests must stay the reverse of
// the order of allocation. Each flag is cleared with its block, so a second call does nothing.
void releaseHeld(SchemaParserDispatcher& parser, Held& held) {
    if (held.block) {
        parser.attributeStack.deallocate();
        held.block = false;
    }
    if (held.join) {
        parser.attributeStack.deallocate();
        held.join = false;
    }
    if (held.pending) {
        parser.releasePendingText();
        held.pending = false;
    }
}

// Appends the piece to the pending text, which is the top block.
bool appendToPending(SchemaParserDispatcher& parser, const char* text, uint64_t length, uint32_t state) {
    // The state is stored only after the text is in place, so the two always describe the same
    // token. False means the text could not be added and the parse has to stop.
    if (!accumulateText(parser, text, length)) {
        return false;
    }
    parser.pendingTokenState = state;
    return true;
}

// Keeps [from, end) as the new pending text when it holds a non-whitespace character;
// there is no pending text before.
__attribute__((always_inline)) inline bool keepPending(SchemaParserDispatcher& parser, const char* from, const char* end, TokenClass tokenClass) {
    const char* first = from;
    while (first < end && isParserWhitespace(*first)) {
        ++first;
    }
    // A tail of whitespace alone is dropped. Were it kept, the finish function would find pending
    // text and try to convert an item that is not there.
    if (first == end) {
        return true;
    }
    if (!accumulateText(parser, from, static_cast<uint64_t>(end - from))) {
        return false;
    }
    // Scans the stored copy, so it has to follow accumulateText, which sets both pointers.
    parser.pendingTokenState = initialState(tokenClass, parser.pendingTextBegin, parser.pendingTextEnd);
    return true;
}

// A pending token that could not be joined with the piece: the excerpt is taken before
// the release frees the pending text. True: the parse goes on.
bool reportFailedJoin(SchemaParserDispatcher& parser, Held& held, const char* pendingBegin, const char* pendingEnd) {
    const std::string excerpt(pendingBegin, static_cast<std::size_t>(std::min<uint64_t>(
                                                static_cast<uint64_t>(pendingEnd - pendingBegin), EXCERPT)));
    // Comes before the test of the flag, so that a later failure in the same list frees its blocks
    // too, although it is not reported.
    releaseHeld(parser, held);
    if (parser.listTextFailed) {
        return true;
    }
    parser.listTextFailed = true;
    // The report answers true for stop, while the handlers return true to go on; hence the
    // negation.
    return !parser.reportErrorAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, excerpt.c_str());
}

// Text of a list that cannot be read, at `at` in the current piece: once per list, on the
// line where it stands (the parser's line is the piece's end). True: the parse goes on.
bool reportUnreadable(SchemaParserDispatcher& parser, const char* at, const char* end) {
    if (parser.listTextFailed) {
        return true;
    }
    parser.listTextFailed = true;
    // In the piece "1 x\n2\n3" the text fails at the x; two line breaks follow it, so the report
    // is placed two lines before the parser's own line.
    parser.reportLinesBack = at < end ? static_cast<uint64_t>(std::count(at, end, '\n')) : 0;
    const bool stop = parser.reportExcerptAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, at, end, EXCERPT);
    // Reset at once, or the next report, made for some other cause, would be moved back as well.
    parser.reportLinesBack = 0;
    return !stop;
}

// The check of the lists that take no item validator; its type alone tells listData that the
// inline readers may be used.
struct NoCheck {
    template <typename T>
    ParseErrorType operator()(const T&) const {
        return SIMPLE_TYPE_VALIDATION_OK;
    }
};

// Wraps an optional validator: null accepts every value, and noItemCheck looks at the same pointer
// to see whether items must be shown one by one.
template <typename V>
struct ValueCheck {
    ListItemValidator<V> check;
    ParseErrorType operator()(V value) const { return check != nullptr ? check(value) : SIMPLE_TYPE_VALIDATION_OK; }
};

struct StringCheck {
    StringItemValidator check;
    ParseErrorType operator()(const ParserString& value) const {
        return check != nullptr ? check(&value) : SIMPLE_TYPE_VALIDATION_OK;
    }
};

// Counts and checks a block, then delivers it. False: stop (everything released).
template <typename T>
bool countAndDeliver(SchemaParserDispatcher& parser, Held& held, const T* items, uint64_t n,
                     ListDelivery<T> deliver, ListChunkValidator countCheck, uint64_t* count, const char* piece,
                     const char* end) {
    // The total is kept only when there is both a check and a counter; otherwise `*count` stays as
    // it was.
    if (countCheck != nullptr && count != nullptr) {
        *count += n;
        // The check gets the total of the list so far, not the size of this block, so it can
        // refuse a list that is too long before its end has arrived.
        const ParseErrorType result = countCheck(nullptr, *count);
        // The block is dropped only if the report asks to stop. Otherwise it is delivered like any
        // other, in spite of the failed check.
        if (result != SIMPLE_TYPE_VALIDATION_OK &&
            parser.reportExcerptAtCurrentElement(result, piece, end, EXCERPT)) {
            releaseHeld(parser, held);
            return false;
        }
    }
    // A data callback's false stops the parse like any other answer.
    if (deliver != nullptr && !deliver(parser, items, n)) {
        releaseHeld(parser, held);
        return false;
    }
    return true;
}

// Bytes of the digit pairs of [p, tokenEnd) into the block, each full block delivered.
// False: stop (everything released).
bool emitHexBytes(SchemaParserDispatcher& parser, Held& held, uint8_t* block, uint64_t& n, const char* p,
                  const char* tokenEnd, ListDelivery<uint8_t> deliver) {
    // Takes two digits a step: "3C" gives 0x3 and 0xC, which join to 0x3C. The digits must have
    // been checked before, since nothing is tested here.
    for (; p + 1 < tokenEnd; p += 2) {
        block[n++] = static_cast<uint8_t>((hexValue(p[0]) << 4) | hexValue(p[1]));
        // `n` belongs to the caller, so several tokens share one block, and what is left in it
        // after the last token is the caller's to deliver.
        if (n == LIST_BLOCK_ITEMS) {
            if (!countAndDeliver<uint8_t>(parser, held, block, n, deliver, nullptr, nullptr, nullptr, nullptr)) {
                return false;
            }
            n = 0;
        }
    }
    return true;
}

// Whether a list's items go unchecked, so that the inline readers may fill whole blocks.
constexpr bool noItemCheck(const NoCheck&) {
    return true;
}
// There is no overload for StringCheck: listData asks only inside its `if constexpr` for unsigned
// and float items, which string lists never compile.
template <typename V>
bool noItemCheck(const ValueCheck<V>& check) {
    return check.check == nullptr;
}

// Reads one piece in three steps: settle the pending token, convert tokens until one touches the
// end, keep that one as the new pending text. `convert` moves its first argument past what it
// read, and `carry` does the same with the cursor for a token split over two pieces. False stops
// the parse; true also follows unreadable text, unless its report asked to stop.
template <typename T, TokenClass Class, typename Convert, typename Check>
bool listData(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<T> deliver,
              ListChunkValidator countCheck, uint64_t* count, Check itemCheck, Convert convert,
              T (SchemaParserRuntime::*carry)(const char*, const char*, const char**, const char*, bool&)) {
    // An empty piece neither ends a pending token nor changes its state.
    if (length == 0) {
        return true;
    }
    const char* const end = text + length;
    const char* cursor = text;
    Held held;
    held.pending = parser.pendingTextBegin != nullptr;
    T joined{};
    bool haveJoined = false;

    if (held.pending) {
        // A piece that only continues the token is appended: the token is judged when
        // it is complete, and a long one is never read again.
        const uint32_t continued = continuedState(Class, parser.pendingTokenState, text, end);
        if (continued != S_UNKNOWN) {
            // Nothing has been allocated yet, so the pending text is still the top block, as
            // appending needs.
            return appendToPending(parser, text, length, continued);
        }
        const char* pendingBegin = parser.pendingTextBegin;
        const char* pendingEnd = parser.pendingTextEnd;
        bool failed = false;
        joined = (parser.*carry)(pendingBegin, pendingEnd, &cursor, end, failed);
        // Tested before the join buffer is marked as held: from there on releaseHeld counts on
        // that buffer being on the stack.
        if (parser.isStackExhausted()) {
            return false;
        }
        held.join = true;
        if (failed) {
            return reportFailedJoin(parser, held, pendingBegin, pendingEnd);
        }
        if (cursor == end) {
            // The whole piece continues the token, which may go on in the next piece.
            parser.attributeStack.deallocate();
            // The join buffer lay above the pending text and had to go first, as only the top
            // block can grow. The value just joined is thrown away, because the next piece may
            // change it.
            held.join = false;
            return appendToPending(parser, text, length, S_UNKNOWN);
        }
        // A joined item is checked here because it does not pass through the token loop. The
        // excerpt shows only the part that was pending.
        const ParseErrorType result = itemCheck(joined);
        if (result != SIMPLE_TYPE_VALIDATION_OK &&
            parser.reportExcerptAtCurrentElement(result, pendingBegin, pendingEnd, EXCERPT)) {
            releaseHeld(parser, held);
            return false;
        }
        // A flag of its own, since the value cannot tell: zero, false or an empty item may be a
        // real result.
        haveJoined = true;
    }

    // Allocated above the join buffer, which therefore stays in place until the joined item has
    // been delivered.
    auto* block = static_cast<T*>(parser.attributeStack.allocate(LIST_BLOCK_ITEMS * sizeof(T)));
    if (block == nullptr) {
        return parser.failStackExhausted();
    }
    held.block = true;
    uint64_t n = 0;
    if (haveJoined) {
        // The joined item stands first in the text, so it takes the first place in the block.
        block[n++] = joined;
    }
    const char* remembered = cursor;
    // A window reader that stops short saw what it does not read in its window: the token
    // loop reads past that window before the reader is asked again.
    [[maybe_unused]] const char* windowAgain = cursor;
    for (;;) {
        if constexpr (Class == TokenClass::UNSIGNED || Class == TokenClass::FLOAT) {
            // The window reader fills the block without calling the item check, so it may run only
            // where there is none.
            if (noItemCheck(itemCheck) && cursor >= windowAgain) {
                readListWindows(cursor, end, block, n);
                // A full block is delivered and the reader asked again at once, without a token
                // from the loop below. On a block that is not full, the loop goes on from where
                // the reader left the cursor.
                if (n == LIST_BLOCK_ITEMS) {
                    if (!countAndDeliver<T>(parser, held, block, n, deliver, countCheck, count, text, end)) {
                        return false;
                    }
                    n = 0;
                    continue;
                }
                windowAgain = cursor + ListWindows::WINDOW;
            }
        }
        // Marks where the current token begins, with the whitespace before it. If the token
        // touches the end, the text from here on becomes the pending text.
        remembered = cursor;
        const char* at = cursor;
        bool failed = false;
        const T value = convert(at, end, failed);
        // Tested before `failed`, because a cut token such as "-" or "tru" may fail now and be
        // complete later. Of "1 2 34" only 1 and 2 go into the block; if "5 6" follows, the next
        // item is 345.
        if (at == end) {
            // The last token may continue in the next piece.
            break;
        }
        if (failed) {
            // Items converted since the last delivery go with the block, undelivered, and the rest
            // of the piece is not read.
            releaseHeld(parser, held);
            return reportUnreadable(parser, at, end);
        }
        cursor = at;
        const ParseErrorType result = itemCheck(value);
        // If the report lets the parse go on, the refused value is still put into the block and
        // delivered.
        if (result != SIMPLE_TYPE_VALIDATION_OK &&
            parser.reportExcerptAtCurrentElement(result, remembered, end, EXCERPT)) {
            releaseHeld(parser, held);
            return false;
        }
        block[n++] = value;
        if (n == LIST_BLOCK_ITEMS) {
            if (!countAndDeliver<T>(parser, held, block, n, deliver, countCheck, count, text, end)) {
                return false;
            }
            n = 0;
        }
    }
    // Every piece delivers what it has converted, so no item waits in a block between calls; only
    // the text of the last token does.
    if (n > 0 && !countAndDeliver<T>(parser, held, block, n, deliver, countCheck, count, text, end)) {
        return false;
    }
    // The old pending text has to be gone before keepPending runs, or the new token would be
    // appended to it.
    releaseHeld(parser, held);
    return keepPending(parser, remembered, end, Class);
}

template <typename T, typename Convert, typename Check>
bool listFinish(SchemaParserDispatcher& parser, ListDelivery<T> deliver, ListChunkValidator countCheck,
                uint64_t* count, Check itemCheck, Convert convert) {
    // The list ends here: the next one is reported on its own.
    const bool reported = parser.listTextFailed;
    // Cleared before the early return below, so that a list ending in whitespace also leaves a
    // clean flag for the next one.
    parser.listTextFailed = false;
    if (parser.pendingTextBegin == nullptr) {
        // Without pending text there is no last item, and the count is not checked once more:
        // countAndDeliver did that with each block.
        return true;
    }
    const char* const end = parser.pendingTextEnd;
    const char* at = parser.pendingTextBegin;
    bool failed = false;
    // Here reaching the end does not mean that the token is cut, since no more text can follow;
    // the result is final.
    const T value = convert(at, end, failed);
    if (failed) {
        // A cut item at the very end (a lone sign, 'tru') is dropped silently.
        if (at != end && !reported &&
            parser.reportExcerptAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, at, end, EXCERPT)) {
            parser.releasePendingText();
            return false;
        }
    } else {
        // The converter has moved `at` past the token, so this excerpt begins behind the item.
        const ParseErrorType result = itemCheck(value);
        if (result != SIMPLE_TYPE_VALIDATION_OK && parser.reportExcerptAtCurrentElement(result, at, end, EXCERPT)) {
            parser.releasePendingText();
            return false;
        }
    }
    if (countCheck != nullptr && count != nullptr) {
        // An item that failed is not counted, yet the total is checked all the same, so a list
        // with too few items is noticed even when its last one was unreadable.
        if (!failed) {
            ++*count;
        }
        const ParseErrorType result = countCheck(nullptr, *count);
        if (result != SIMPLE_TYPE_VALIDATION_OK && parser.reportExcerptAtCurrentElement(result, at, end, EXCERPT)) {
            parser.releasePendingText();
            return false;
        }
    }
    if (!failed && deliver != nullptr) {
        // Delivered before the release: a string item points into the pending text.
        const T single = value;
        if (!deliver(parser, &single, 1)) {
            parser.releasePendingText();
            return false;
        }
    }
    parser.releasePendingText();
    return true;
}

// hexBinary: tokens are judged only when complete; a token cut by the piece's end is
// carried over whatever its digits.
bool hexData(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<uint8_t> deliver) {
    if (length == 0) {
        return true;
    }
    const char* const end = text + length;
    const char* cursor = text;
    Held held;
    held.pending = parser.pendingTextBegin != nullptr;
    ParserString joined;
    if (held.pending) {
        // An embedded image is one long token: its pieces are only appended.
        if (hasNoWhitespace(text, end)) {
            // Wrong digits are appended too and found once the token is complete. The scan state
            // is not used for hex text, as the test for whitespace takes its place.
            return appendToPending(parser, text, length, S_UNKNOWN);
        }
        const char* pendingBegin = parser.pendingTextBegin;
        const char* pendingEnd = parser.pendingTextEnd;
        bool failed = false;
        // The piece is known to hold whitespace, so the token ends inside it, and the case of a
        // token that goes on, which listData handles after its join, does not arise.
        joined = parser.hexBinaryAfterCarry(pendingBegin, pendingEnd, &cursor, end, failed);
        if (parser.isStackExhausted()) {
            return false;
        }
        held.join = true;
        if (failed) {
            return reportFailedJoin(parser, held, pendingBegin, pendingEnd);
        }
    }
    auto* block = static_cast<uint8_t*>(parser.attributeStack.allocate(LIST_BLOCK_ITEMS));
    if (block == nullptr) {
        return parser.failStackExhausted();
    }
    held.block = true;
    uint64_t n = 0;
    // A null text means that nothing was joined. The joined bytes go into the block first, ahead
    // of those from the rest of the piece.
    if (joined.text != nullptr &&
        !emitHexBytes(parser, held, block, n, joined.text, joined.text + joined.length, deliver)) {
        return false;
    }
    const char* remembered = cursor;
    for (;;) {
        remembered = cursor;
        const char* p = cursor;
        while (p < end && isParserWhitespace(*p)) {
            ++p;
        }
        if (p == end) {
            break;
        }
        const char* tokenBegin = p;
        while (p < end && !isParserWhitespace(*p)) {
            ++p;
        }
        // A token that touches the end is left unjudged: its odd digit may find its partner in the
        // next piece.
        if (p == end) {
            break;
        }
        // All digits are checked before the first byte is written, so a bad token adds nothing to
        // the block.
        for (const char* q = tokenBegin; q < p; ++q) {
            if (!isHexDigit(*q)) {
                releaseHeld(parser, held);
                return reportUnreadable(parser, q, end);
            }
        }
        if ((p - tokenBegin) % 2 != 0) {
            releaseHeld(parser, held);
            // The report points at the digit without a partner: for "ABC" that is the C.
            return reportUnreadable(parser, p - 1, end);
        }
        if (!emitHexBytes(parser, held, block, n, tokenBegin, p, deliver)) {
            return false;
        }
        cursor = p;
    }
    if (n > 0 && !countAndDeliver<uint8_t>(parser, held, block, n, deliver, nullptr, nullptr, nullptr, nullptr)) {
        return false;
    }
    releaseHeld(parser, held);
    return keepPending(parser, remembered, end, TokenClass::STRING);
}

// Ends a hex list: whatever is pending is now a complete token, so a wrong or missing digit can be
// judged.
bool hexFinish(SchemaParserDispatcher& parser, ListDelivery<uint8_t> deliver) {
    const bool reported = parser.listTextFailed;
    parser.listTextFailed = false;
    if (parser.pendingTextBegin == nullptr) {
        return true;
    }
    const char* const end = parser.pendingTextEnd;
    const char* at = parser.pendingTextBegin;
    bool failed = false;
    const ParserString token = toHexBinaryTokenFromRange(&at, end, failed);
    if (failed) {
        // Reported before the release, because the excerpt is read from the pending text.
        const bool stop = at != end && !reported &&
                          parser.reportExcerptAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, at, end, EXCERPT);
        parser.releasePendingText();
        return !stop;
    }
    auto* block = static_cast<uint8_t*>(parser.attributeStack.allocate(LIST_BLOCK_ITEMS));
    if (block == nullptr) {
        return parser.failStackExhausted();
    }
    // The block above the pending text; both go on every path.
    Held held;
    // Set by hand, since no join takes place here; emitHexBytes and countAndDeliver need both
    // flags to release everything when they stop.
    held.pending = true;
    held.block = true;
    uint64_t n = 0;
    if (!emitHexBytes(parser, held, block, n, token.text, token.text + token.length, deliver)) {
        return false;
    }
    if (n > 0 && !countAndDeliver<uint8_t>(parser, held, block, n, deliver, nullptr, nullptr, nullptr, nullptr)) {
        return false;
    }
    releaseHeld(parser, held);
    return true;
}

} // namespace

// With a null `itemCheck` the window reader does most of the work; with a validator each item goes
// through floatInRange and the check.
bool textToFloatList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<float> deliver,
                     ListChunkValidator countCheck, uint64_t* count, FloatItemValidator itemCheck) {
    return listData<float, TokenClass::FLOAT>(parser, text, length, deliver, countCheck, count,
                                              ValueCheck<float>{itemCheck}, floatInRange,
                                              &SchemaParserRuntime::toFloatAfterCarry);
}

bool finishFloatList(SchemaParserDispatcher& parser, ListDelivery<float> deliver, ListChunkValidator countCheck,
                     uint64_t* count, FloatItemValidator itemCheck) {
    return listFinish<float>(parser, deliver, countCheck, count, ValueCheck<float>{itemCheck}, floatInRange);
}

// Passes NoCheck, so the window reader is open to it on every call.
bool textToFloatList15(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                       ListDelivery<float> deliver, ListChunkValidator countCheck, uint64_t* count) {
    return listData<float, TokenClass::FLOAT>(parser, text, length, deliver, countCheck, count, NoCheck{},
                                              floatInRange, &SchemaParserRuntime::toFloatAfterCarry);
}

bool finishFloatList15(SchemaParserDispatcher& parser, ListDelivery<float> deliver, ListChunkValidator countCheck,
                       uint64_t* count) {
    return listFinish<float>(parser, deliver, countCheck, count, NoCheck{}, floatInRange);
}

// Signed items never use the window reader, with or without a validator; each is converted by
// int32InRange.
bool textToIntList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<int32_t> deliver,
                   ListChunkValidator countCheck, uint64_t* count, IntItemValidator itemCheck) {
    return listData<int32_t, TokenClass::SIGNED>(parser, text, length, deliver, countCheck, count,
                                                 ValueCheck<int32_t>{itemCheck}, int32InRange,
                                                 &SchemaParserRuntime::toInt32AfterCarry);
}

bool finishIntList(SchemaParserDispatcher& parser, ListDelivery<int32_t> deliver, ListChunkValidator countCheck,
                   uint64_t* count, IntItemValidator itemCheck) {
    return listFinish<int32_t>(parser, deliver, countCheck, count, ValueCheck<int32_t>{itemCheck}, int32InRange);
}

bool textToLongList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<int64_t> deliver,
                    ListChunkValidator countCheck, uint64_t* count) {
    return listData<int64_t, TokenClass::SIGNED>(parser, text, length, deliver, countCheck, count, NoCheck{},
                                                 int64InRange, &SchemaParserRuntime::toInt64AfterCarry);
}

bool finishLongList(SchemaParserDispatcher& parser, ListDelivery<int64_t> deliver, ListChunkValidator countCheck,
                    uint64_t* count) {
    return listFinish<int64_t>(parser, deliver, countCheck, count, NoCheck{}, int64InRange);
}

bool textToUnsignedLongList(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                            ListDelivery<uint64_t> deliver, ListChunkValidator countCheck, uint64_t* count) {
    return listData<uint64_t, TokenClass::UNSIGNED>(parser, text, length, deliver, countCheck, count, NoCheck{},
                                                    uint64InRange, &SchemaParserRuntime::toUint64AfterCarry);
}

bool finishUnsignedLongList(SchemaParserDispatcher& parser, ListDelivery<uint64_t> deliver,
                            ListChunkValidator countCheck, uint64_t* count) {
    return listFinish<uint64_t>(parser, deliver, countCheck, count, NoCheck{}, uint64InRange);
}

// Booleans are tracked letter by letter, so "tr" followed by "ue" is appended and judged as one
// token.
bool textToBoolList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<bool> deliver,
                    ListChunkValidator countCheck, uint64_t* count) {
    return listData<bool, TokenClass::BOOL>(parser, text, length, deliver, countCheck, count, NoCheck{},
                                            boolInRange, &SchemaParserRuntime::toBoolAfterCarry);
}

bool finishBoolList(SchemaParserDispatcher& parser, ListDelivery<bool> deliver, ListChunkValidator countCheck,
                    uint64_t* count) {
    return listFinish<bool>(parser, deliver, countCheck, count, NoCheck{}, boolInRange);
}

bool textToStringList(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                      ListDelivery<ParserString> deliver, ListChunkValidator countCheck, uint64_t* count,
                      StringItemValidator itemCheck) {
    return listData<ParserString, TokenClass::STRING>(parser, text, length, deliver, countCheck, count,
                                                      StringCheck{itemCheck}, tokenInRange,
                                                      &SchemaParserRuntime::nextTokenAfterCarry);
}

// The item passed to `deliver` points into the pending text, which is released before this
// returns, so a receiver that keeps the string has to copy it.
bool finishStringList(SchemaParserDispatcher& parser, ListDelivery<ParserString> deliver,
                      ListChunkValidator countCheck, uint64_t* count, StringItemValidator itemCheck) {
    return listFinish<ParserString>(parser, deliver, countCheck, count, StringCheck{itemCheck}, tokenInRange);
}

bool textToHexBinary(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                     ListDelivery<uint8_t> deliver) {
    return hexData(parser, text, length, deliver);
}

// Has to be called after the last piece, even if nothing was delivered: otherwise the pending
// token and the failure flag would carry over into the next list.
bool finishHexBinary(SchemaParserDispatcher& parser, ListDelivery<uint8_t> deliver) {
    return hexFinish(parser, deliver);
}

// Runs the same code as textToHexBinary, since hex data takes no validator that one of them could
// leave out.
bool textToHexBinary15(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                       ListDelivery<uint8_t> deliver) {
    return hexData(parser, text, length, deliver);
}

bool finishHexBinary15(SchemaParserDispatcher& parser, ListDelivery<uint8_t> deliver) {
    return hexFinish(parser, deliver);
}
