/*
 * Turns the text of a list attribute into an array by running one shared loop, which skips
 * whitespace, converts an item at the cursor, checks it and appends it to a block on the parser's
 * attribute stack. The public functions differ in the converter they pass in and in where a failed
 * item is quoted from; the string form also passes a check. Nothing demands whitespace between
 * items, so the converter alone decides where one ends: the bool text "10" gives true, then false.
 */
#include "parser/runtime/AttributeLists.h"

#include "parser/runtime/ConverterCore.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace ParserConvert;

namespace {

constexpr std::size_t EXCERPT = 20;

// No item check: number and bool lists.
struct NoItemCheck {
    template <typename T>
    ParseErrorType operator()(const T&) const {
        return SIMPLE_TYPE_VALIDATION_OK;
    }
};

// `convert` reads one item at p (the first non-whitespace character), leaves p where
// it stopped and answers the value; `failPosition` is where a report starts quoting.
// `check` judges each converted item; a report of it quotes from where the search began.
template <typename T, typename Convert, typename Check = NoItemCheck>
bool attributeList(SchemaParserDispatcher& parser, const char* value, ParserArray<T>& target, uint32_t elementHash,
                   uint32_t attributeHash, Convert convert, Check check = {}) {
    // Room for one item is taken before any text is read, so an empty, blank or null value still
    // yields a block, with count 0.
    auto* block = static_cast<T*>(parser.attributeStack.allocate(sizeof(T)));
    if (block == nullptr) {
        target = ParserArray<T>{};
        return parser.failStackExhausted();
    }
    uint64_t capacity = 1;
    uint64_t count = 0;
    const char* p = value != nullptr ? value : "";
    for (;;) {
        // Kept from before the whitespace is skipped, so a quote from here includes the blanks
        // ahead of the item.
        const char* searchStart = p;
        p = skipWhitespace(p, NulEnd{});
        if (*p == '\0') {
            target = ParserArray<T>{block, static_cast<std::size_t>(count)};
            return true;
        }
        bool failed = false;
        const char* failPosition = p;
        const T item = convert(p, searchStart, failed, failPosition);
        if (failed) {
            // The cursor on the NUL is what tells a cut item from a bad one: "1 2 -" read as
            // integers gives 1 and 2 and no report.
            if (*p == '\0') {
                // The value ends inside an item: that partial item is dropped.
                target = ParserArray<T>{block, static_cast<std::size_t>(count)};
                return true;
            }
            // The array is emptied along with the pop, so a later release finds null data and does
            // not pop a second time.
            target = ParserArray<T>{};
            parser.attributeStack.deallocate();
            const std::string excerpt(failPosition, std::min(std::strlen(failPosition), EXCERPT));
            // A true answer from the report means stop, hence the negation; otherwise parsing goes
            // on with the empty array.
            return !parser.reportAttributeError(ERROR_ATTRIBUTE_PARSING_FAILED, elementHash, attributeHash,
                                                excerpt.c_str());
        }
        const ParseErrorType result = check(item);
        // An item that fails the check is still stored when the report lets parsing continue.
        if (result != SIMPLE_TYPE_VALIDATION_OK &&
            parser.reportAttributeError(result, elementHash, attributeHash, searchStart)) {
            parser.attributeStack.deallocate();
            target = ParserArray<T>{};
            return false;
        }
        // A full block doubles at once, so its size runs 1, 2, 4, 8... items.
        block[count++] = item;
        // Growing right after the write keeps count below capacity at the top of the loop, so the
        // next write always has room. Four items therefore end in a block for eight.
        if (count == capacity) {
            auto* grown = static_cast<T*>(parser.attributeStack.growTop(capacity * sizeof(T)));
            if (grown == nullptr) {
                target = ParserArray<T>{};
                parser.attributeStack.deallocate();
                return parser.failStackExhausted();
            }
            block = grown;
            capacity *= 2;
        }
    }
}

} // namespace

bool attributeToBoolList(SchemaParserDispatcher& parser, const char* value, ParserArray<bool>& target,
                         uint32_t elementHash, uint32_t attributeHash) {
    return attributeList<bool>(parser, value, target, elementHash, attributeHash,
                               [](const char*& p, const char* searchStart, bool& failed, const char*& failPosition) {
                                   // Saved now because readBool moves the cursor, and the choice
                                   // of quote below depends on this character.
                                   const char first = *p;
                                   const bool result = readBool(p, NulEnd{}, failed);
                                   if (failed) {
                                       // An unknown first character is quoted from where the search began.
                                       failPosition =
                                           (first == '1' || first == '0' || first == 't' || first == 'f') ? p
                                                                                                          : searchStart;
                                       // With "1 x" the quote is " x"; with "trx" it is "x", the
                                       // character that broke the word.
                                       if (failPosition == searchStart && *p != '\0') {
                                           p = searchStart;
                                       }
                                   }
                                   return result;
                               });
}

bool attributeToFloatList(SchemaParserDispatcher& parser, const char* value, ParserArray<float>& target,
                          uint32_t elementHash, uint32_t attributeHash) {
    return attributeList<float>(parser, value, target, elementHash, attributeHash,
                                [](const char*& p, const char*, bool& failed, const char*& failPosition) {
                                    const float result = readFloat(p, NulEnd{}, failed);
                                    // The quote starts where the number grammar stopped: "1.5x"
                                    // stores 1.5, then fails on "x".
                                    failPosition = p;
                                    return result;
                                });
}

bool attributeToIntList(SchemaParserDispatcher& parser, const char* value, ParserArray<int64_t>& target,
                        uint32_t elementHash, uint32_t attributeHash) {
    return attributeList<int64_t>(parser, value, target, elementHash, attributeHash,
                                  [](const char*& p, const char*, bool& failed, const char*& failPosition) {
                                      // Digits accumulate modulo 2^64 and overflow is not
                                      // reported, so 18446744073709551615 becomes -1.
                                      const auto result =
                                          static_cast<int64_t>(readInteger<uint64_t, true>(p, NulEnd{}, failed));
                                      failPosition = p;
                                      return result;
                                  });
}

bool attributeToStringList(SchemaParserDispatcher& parser, const char* value, ParserArray<ParserString>& target,
                           StringItemValidator itemCheck, uint32_t elementHash, uint32_t attributeHash) {
    return attributeList<ParserString>(
        parser, value, target, elementHash, attributeHash,
        [](const char*& p, const char*, bool& failed, const char*&) { return readToken(p, NulEnd{}, failed); },
        [itemCheck](const ParserString& token) {
            return itemCheck != nullptr ? itemCheck(&token) : SIMPLE_TYPE_VALIDATION_OK;
        });
}
