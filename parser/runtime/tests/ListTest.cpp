// Character-data list parsers: blocks, carried tokens, checks, stops, the
// split-anywhere property and linear time for long tokens.
#include "TestVersion.h"

#include "parser/runtime/ConverterCore.h"
#include "parser/runtime/ElementHash.h"
#include "parser/runtime/ListParsers.h"
#include "parser/runtime/TextConverters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testversion;

// Items of every delivered block, as text.
using Blocks = std::vector<std::vector<std::string>>;

// The delivery callbacks are plain function pointers and can capture nothing, so they leave their
// blocks here. run() clears the list before it feeds a parser; a test that drives a parser itself
// has to do the same.
Blocks gBlocks;
// What sink() answers to the parser. It outlives a test, so a test that sets it to false must set
// it back before another list is read.
bool gDeliveryAnswer = true;

// Renders an item so that lists of different types can be compared as strings. Floats get the
// stream's default six digits, which makes 12345.678 read "12345.7"; exact values are compared as
// bits in the tests that use collectBits().
template <typename T>
std::string show(const T& value) {
    std::ostringstream out;
    // A uint8_t would be streamed as a character, so it is widened first and the byte 0xFF shows
    // as "255".
    if constexpr (std::is_same_v<T, uint8_t>) {
        out << static_cast<int>(value);
    } else if constexpr (std::is_same_v<T, ParserString>) {
        // The length decides where the string ends, so the text needs no terminating zero.
        out << std::string(value.text, value.length);
    } else {
        out << value;
    }
    return out.str();
}

// Turns the items into text during the call, so no pointer into the parser's block is kept. Each
// delivery becomes one inner vector, which lets tests see where the parser cut its blocks. The
// block is recorded before the answer is given, so a refused block shows up too.
template <typename T>
bool sink(SchemaParserDispatcher&, const T* items, uint64_t count) {
    std::vector<std::string> block;
    for (uint64_t i = 0; i < count; ++i) {
        block.push_back(show(items[i]));
    }
    gBlocks.push_back(std::move(block));
    return gDeliveryAnswer;
}

// NaN and -0 pass because neither compares less than zero; -INF is reported.
ParseErrorType noNegative(float value) {
    return value < 0 ? ERROR_VALIDATION_MIN_INCLUSIVE : SIMPLE_TYPE_VALIDATION_OK;
}
ParseErrorType atMost100(int32_t value) {
    return value > 100 ? ERROR_VALIDATION_MAX_INCLUSIVE : SIMPLE_TYPE_VALIDATION_OK;
}
// The length is tested before the first character is read, so an empty token passes.
ParseErrorType noDigitFirst(const ParserString* token) {
    return (token->length > 0 && token->text[0] >= '0' && token->text[0] <= '9') ? ERROR_VALIDATION_PATTERN
                                                                                  : SIMPLE_TYPE_VALIDATION_OK;
}
// The check made while the list is still being delivered. It can judge just the upper bound,
// because a short count may still grow.
ParseErrorType running3(const void*, uint64_t count) {
    return count > 3 ? ERROR_VALIDATION_MAX_LENGTH : SIMPLE_TYPE_VALIDATION_OK;
}
// The check made at the end of the list, when the count is final and too few items can be told as
// well.
ParseErrorType final3(const void*, uint64_t count) {
    return count < 3 ? ERROR_VALIDATION_MIN_LENGTH : (count > 3 ? ERROR_VALIDATION_MAX_LENGTH : SIMPLE_TYPE_VALIDATION_OK);
}
// The limit lies far above the lengths of the lists read with it, so a count report in those tests
// comes from the final check.
ParseErrorType runningMany(const void*, uint64_t count) {
    return count > 1000000 ? ERROR_VALIDATION_MAX_LENGTH : SIMPLE_TYPE_VALIDATION_OK;
}
// Depends on nothing but the parity of the total, so one item lost or read twice at a cut turns
// the report on or off: 8 items pass, 9 are reported.
ParseErrorType finalOdd(const void*, uint64_t count) {
    return count % 2 == 1 ? ERROR_VALIDATION_LENGTH : SIMPLE_TYPE_VALIDATION_OK;
}

// One list family: its data handler and flusher with the test's optional arguments.
struct Family {
    // Hides the item type of a list behind two std::function members, so that one run() can drive
    // floats, strings and bytes alike.
    const char* name;
    // Reads one piece of character data. The last argument is the running item count, or null for
    // a list whose count is not checked.
    std::function<bool(SchemaParserDispatcher&, const char*, uint64_t, uint64_t*)> data;
    // Called once after the last piece, to convert and deliver a token still held back from it.
    std::function<bool(SchemaParserDispatcher&, uint64_t*)> finish;
};

const std::vector<Family>& families() {
    // Built once and not changed afterwards, so the references family() returns stay valid for the
    // whole run.
    static const std::vector<Family> all = {
        {"float",
         [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t* c) {
             // The data handler gets the running count check and the flusher the final one, but
             // both get the same item check: the last token of a list may be converted in either
             // of them.
             return textToFloatList(p, t, l, &sink<float>, &runningMany, c, &noNegative);
         },
         [](SchemaParserDispatcher& p, uint64_t* c) { return finishFloatList(p, &sink<float>, &finalOdd, c, &noNegative); }},
        {"float15",
         [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t* c) {
             return textToFloatList15(p, t, l, &sink<float>, &runningMany, c);
         },
         [](SchemaParserDispatcher& p, uint64_t* c) { return finishFloatList15(p, &sink<float>, &finalOdd, c); }},
        {"int",
         [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t* c) {
             return textToIntList(p, t, l, &sink<int32_t>, &runningMany, c, &atMost100);
         },
         [](SchemaParserDispatcher& p, uint64_t* c) { return finishIntList(p, &sink<int32_t>, &finalOdd, c, &atMost100); }},
        {"long",
         [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t* c) {
             return textToLongList(p, t, l, &sink<int64_t>, &runningMany, c);
         },
         [](SchemaParserDispatcher& p, uint64_t* c) { return finishLongList(p, &sink<int64_t>, &finalOdd, c); }},
        {"ulong",
         [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t*) {
             // This list is read without count checks, so the counter is ignored and
             // Outcome::count stays 0 even when run() is asked to count. The two hex families do
             // the same.
             return textToUnsignedLongList(p, t, l, &sink<uint64_t>);
         },
         [](SchemaParserDispatcher& p, uint64_t*) { return finishUnsignedLongList(p, &sink<uint64_t>); }},
        {"bool",
         [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t* c) {
             return textToBoolList(p, t, l, &sink<bool>, &runningMany, c);
         },
         [](SchemaParserDispatcher& p, uint64_t* c) { return finishBoolList(p, &sink<bool>, &finalOdd, c); }},
        {"string",
         [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t* c) {
             return textToStringList(p, t, l, &sink<ParserString>, &runningMany, c, &noDigitFirst);
         },
         [](SchemaParserDispatcher& p, uint64_t* c) {
             return finishStringList(p, &sink<ParserString>, &finalOdd, c, &noDigitFirst);
         }},
        {"hex",
         [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t*) {
             return textToHexBinary(p, t, l, &sink<uint8_t>);
         },
         [](SchemaParserDispatcher& p, uint64_t*) { return finishHexBinary(p, &sink<uint8_t>); }},
        {"hex15",
         [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t*) {
             return textToHexBinary15(p, t, l, &sink<uint8_t>);
         },
         [](SchemaParserDispatcher& p, uint64_t*) { return finishHexBinary15(p, &sink<uint8_t>); }},
    };
    return all;
}

const Family& family(const std::string& name) {
    for (const Family& f : families()) {
        if (name == f.name) {
            return f;
        }
    }
    // A misspelt name fails the test with an exception instead of quietly reading some other list.
    throw std::runtime_error("no family " + name);
}

struct Outcome {
    Blocks blocks;
    std::vector<int32_t> reportTypes;
    std::vector<std::string> reportTexts;
    // One answer for each data call made, then the flusher's if it was reached. A false one is
    // therefore the last.
    std::vector<bool> answers;
    uint64_t count = 0;
    // True when nothing is left on the parser's attribute stack and no pending text remains; it is
    // also set for a stopped parse, where it proves nothing.
    bool stackBalanced = false;

    // Joins the blocks into one list. Block borders move with the cuts between pieces while the
    // items must not, so tests of random cuts compare this form.
    std::vector<std::string> items() const {
        std::vector<std::string> all;
        for (const auto& block : blocks) {
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }
};

// Feeds the pieces to one list element of the test parser, then its flusher.
Outcome run(const Family& f, const std::vector<std::string>& pieces, bool stop = false, bool counting = false) {
    // One MiB, far more than the pieces fed through here need, so that running out of stack does
    // not disturb the results.
    const uint64_t frame = 1u << 20;
    RecordingCallbacks callbacks;
    RecordingErrorHandler errors;
    errors.stop = stop;
    TestParser parser(&callbacks, &errors, frame);
    parser.hashNameMap[elementHash("list")] = "list";
    // Reports take their element from the top of the stack, so an entry has to be there before the
    // first piece is read.
    parser.elementStack.push_back(ElementStackEntry{elementHash("list"), 0, 99, 0});
    gBlocks.clear();
    Outcome out;
    for (const std::string& piece : pieces) {
        // A null counter switches the count checks off. Without that, finalOdd would report a list
        // such as "1 2 3" in tests that are about something else.
        out.answers.push_back(f.data(parser, piece.data(), piece.size(), counting ? &out.count : nullptr));
        if (!out.answers.back()) {
            break;
        }
    }
    // The flusher is skipped after a false answer. When nothing stops the parse, the answers
    // number one more than the pieces, and an empty list of pieces still gets its flusher call.
    if (out.answers.empty() || out.answers.back()) {
        out.answers.push_back(f.finish(parser, counting ? &out.count : nullptr));
    }
    out.blocks = gBlocks;
    for (const auto& record : errors.records) {
        out.reportTypes.push_back(record.type);
        out.reportTexts.push_back(record.text);
    }
    // Read after the flusher, since a token held back between two pieces normally keeps both of
    // these in use.
    out.stackBalanced = parser.attributeStack.top() == nullptr && parser.pendingTextBegin == nullptr;
    if (!out.answers.back()) {
        out.stackBalanced = true;  // a stopped parse may leave its blocks to the parser
    }
    return out;
}

using Items = std::vector<std::string>;

TEST(ListParsers, BlocksAndPendingTokens) {
    const Family& floats = family("float15");
    // The last token might go on in the next piece, so "3" is held back and comes from the flusher
    // in a block of its own.
    Outcome one = run(floats, {"1 2 3"});
    EXPECT_EQ(one.blocks, (Blocks{{"1", "2"}, {"3"}}));

    // The pending "1." is joined with the "5" that opens the next piece, and the joined item is
    // delivered by itself before the rest of that piece is read.
    Outcome cut = run(floats, {"1.", "5 2"});
    EXPECT_EQ(cut.blocks, (Blocks{{"1.5"}, {"2"}}));

    // The numbers 0 to 2499 in one piece. A block takes at most 1000 items, so the 2499 finished
    // ones arrive as 1000, 1000 and 499, and the last waits for the flusher.
    std::string many;
    for (int i = 0; i < 2500; ++i) {
        many += (i ? " " : "") + std::to_string(i);
    }
    Outcome big = run(floats, {many});
    ASSERT_EQ(big.blocks.size(), 4u);
    EXPECT_EQ(big.blocks[0].size(), 1000u);
    EXPECT_EQ(big.blocks[1].size(), 1000u);
    EXPECT_EQ(big.blocks[2].size(), 499u);
    EXPECT_EQ(big.blocks[3], Items{"2499"});

    // The blank ends the second number, so nothing is pending and the flusher delivers no empty
    // block.
    Outcome trailing = run(floats, {"1 2 "});
    EXPECT_EQ(trailing.blocks, (Blocks{{"1", "2"}}));

    // An empty piece neither ends a pending token nor adds to it: "1" and "2" still join to 12,
    // and the blank before 3 is what ends it.
    Outcome empty = run(floats, {"1", "", "2", "", " 3"});
    EXPECT_EQ(empty.items(), (Items{"12", "3"}));
    int index = 0;
    for (const Outcome* o : {&one, &cut, &big, &trailing, &empty}) {
        EXPECT_TRUE(o->reportTypes.empty()) << index;
        EXPECT_TRUE(o->stackBalanced) << index++;
    }
}

TEST(ListParsers, CountChecksRunAtDeliveryAndAtTheEnd) {
    auto float3 = Family{"float3",
                         [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t* c) {
                             return textToFloatList(p, t, l, &sink<float>, &running3, c);
                         },
                         [](SchemaParserDispatcher& p, uint64_t* c) { return finishFloatList(p, &sink<float>, &final3, c); }};
    // The data handler delivers three items, which running3 accepts. The fourth comes from the
    // flusher, so the final check reports the excess, and its text is empty because nothing
    // follows the last item.
    Outcome pending = run(float3, {"1 2 3 4"}, false, true);
    EXPECT_EQ(pending.blocks, (Blocks{{"1", "2", "3"}, {"4"}}));
    EXPECT_EQ(pending.reportTypes, std::vector<int32_t>{ERROR_VALIDATION_MAX_LENGTH});
    EXPECT_EQ(pending.reportTexts, std::vector<std::string>{""});
    EXPECT_EQ(pending.count, 4u);

    // With the blank at the end, all four items go out from the data handler. This time running3
    // reports, quoting the piece, and the flusher adds no second report for the same excess.
    Outcome blank = run(float3, {"1 2 3 4 "}, false, true);
    EXPECT_EQ(blank.blocks, (Blocks{{"1", "2", "3", "4"}}));
    EXPECT_EQ(blank.reportTypes, std::vector<int32_t>{ERROR_VALIDATION_MAX_LENGTH});
    EXPECT_EQ(blank.reportTexts, std::vector<std::string>{"1 2 3 4 "});

    Outcome exact = run(float3, {"1 2 3"}, false, true);
    EXPECT_TRUE(exact.reportTypes.empty());
    EXPECT_EQ(exact.count, 3u);

    // Two items pass the running check, and it takes the final one to find that the list is too
    // short.
    Outcome few = run(float3, {"1 2"}, false, true);
    EXPECT_EQ(few.reportTypes, std::vector<int32_t>{ERROR_VALIDATION_MIN_LENGTH});
}

TEST(ListParsers, BadTokensDropTheRestOfThePiece) {
    // The failed "x" costs the whole piece: the 3 after it is skipped, and the 1 already converted
    // goes too because its block was not yet delivered. The next piece is read as usual.
    Outcome bad = run(family("float15"), {"1 x 3", "4 5"});
    EXPECT_EQ(bad.reportTypes, std::vector<int32_t>{ERROR_TEXTDATA_PARSING_FAILED});
    EXPECT_EQ(bad.reportTexts, std::vector<std::string>{"x 3"});
    EXPECT_EQ(bad.blocks, (Blocks{{"4"}, {"5"}}));
    EXPECT_TRUE(bad.stackBalanced);

    // A lone "-" at the end of a piece may be the start of a number, so it is held back rather
    // than reported. It fails once "-x" is joined. The report quotes the pending text with the
    // blank it began at, and the 2 is dropped with the rest of its piece.
    Outcome joined = run(family("long"), {"1 -", "x 2"});
    EXPECT_EQ(joined.reportTypes, std::vector<int32_t>{ERROR_TEXTDATA_PARSING_FAILED});
    EXPECT_EQ(joined.reportTexts, std::vector<std::string>{" -"});
    EXPECT_EQ(joined.items(), (Items{"1"}));

    // An unfinished token at the end of the list is dropped in silence: the flusher finds just a
    // sign, and neither a report nor an item comes of it. The cut "tru" below behaves the same
    // way.
    Outcome sign = run(family("float15"), {"1 2 -"});
    EXPECT_TRUE(sign.reportTypes.empty());
    EXPECT_EQ(sign.items(), (Items{"1", "2"}));

    Outcome cutWord = run(family("bool"), {"1 tru"});
    EXPECT_TRUE(cutWord.reportTypes.empty());
    EXPECT_EQ(cutWord.items(), (Items{"1"}));

    // A report quotes at most 20 characters of the text, here the sign and 19 digits. The minus
    // itself is the failure, as the unsigned list takes no sign.
    Outcome excerpt = run(family("ulong"), {"1 2 3 -12345678901234567890123"});
    EXPECT_EQ(excerpt.reportTexts, std::vector<std::string>{"-1234567890123456789"});
}

TEST(ListParsers, BoolsAndStrings) {
    EXPECT_EQ(run(family("bool"), {"1 0 true false"}).items(), (Items{"1", "0", "1", "0"}));
    // A bool ends as soon as its word is complete, with no blank needed, so "10" is two items.
    EXPECT_EQ(run(family("bool"), {"10"}).items(), (Items{"1", "0"}));
    const std::string token(700, 'w');
    // The 700 characters come in three parts with an empty piece among them, so the token has to
    // stay pending through several calls before the blank ends it.
    Outcome longToken = run(family("string"), {"a " + token.substr(0, 300), token.substr(300, 300), "",
                                               token.substr(600) + " b"});
    EXPECT_EQ(longToken.items(), (Items{"a", token, "b"}));
    // An item check that fails reports the item but keeps it, and reading goes on. That differs
    // from a token that cannot be converted, which costs its piece.
    Outcome checked = run(family("string"), {"ok 1bad fine"});
    EXPECT_EQ(checked.items(), (Items{"ok", "1bad", "fine"}));
    EXPECT_EQ(checked.reportTypes, std::vector<int32_t>{ERROR_VALIDATION_PATTERN});
    EXPECT_EQ(checked.reportTexts, std::vector<std::string>{" 1bad fine"});
}

// An item check's report quotes from where that item's conversion began: the piece
// from the remembered position, the pending text from its start for a joined item,
// and the pending text after the item in the flusher.
TEST(ListParsers, ItemChecksQuoteFromWhereTheItemBegan) {
    struct Case {
        const char* family;
        std::vector<std::string> pieces;
        Items items;
        std::vector<std::string> texts;
    };
    // In "5 101" the 101 is converted in the flusher, where no text follows it, so the quote is
    // empty. With " 7" as a second piece it is converted while the two are joined, and the quote
    // is the pending " 101".
    const Case cases[] = {
        {"float", {"1 -2 3"}, {"1", "-2", "3"}, {" -2 3"}},
        {"int", {"5 101", " 7"}, {"5", "101", "7"}, {" 101"}},
        {"int", {"5 101"}, {"5", "101"}, {""}},
        {"string", {"ok 1b", "ad x"}, {"ok", "1bad", "x"}, {" 1b"}},
        {"string", {"ok 9x"}, {"ok", "9x"}, {""}},
        {"float", {"2 -", "4.5 6"}, {"2", "-4.5", "6"}, {" -"}},
    };
    for (const Case& c : cases) {
        const Outcome out = run(family(c.family), c.pieces);
        EXPECT_EQ(out.items(), c.items) << c.family << " " << c.pieces[0];
        EXPECT_EQ(out.reportTexts, c.texts) << c.family << " " << c.pieces[0];
        // The items here break a check but are well formed, so none of them may be taken for a
        // conversion failure.
        for (int32_t type : out.reportTypes) {
            EXPECT_NE(type, ERROR_TEXTDATA_PARSING_FAILED);
        }
        EXPECT_TRUE(out.stackBalanced);
    }
}

TEST(ListParsers, HexBinary) {
    // Two digits make a byte and blanks may stand between bytes, so FF, 00 and a1 give 255, 0 and
    // 161. Either letter case is read.
    EXPECT_EQ(run(family("hex"), {"FF00 a1"}).items(), (Items{"255", "0", "161"}));
    // A single digit left at the end is reported, unlike the lone sign that a number list lets go.
    Outcome odd = run(family("hex"), {"F"});
    EXPECT_EQ(odd.reportTypes, std::vector<int32_t>{ERROR_TEXTDATA_PARSING_FAILED});
    // AB is read as a byte, then C meets a blank where its second digit belongs. The quote starts
    // at that digit, not at the start of the run.
    Outcome oddInside = run(family("hex"), {"ABC 00"});
    EXPECT_EQ(oddInside.reportTexts, std::vector<std::string>{"C 00"});
    Outcome bad = run(family("hex15"), {"00 GG 11"});
    EXPECT_EQ(bad.reportTexts, std::vector<std::string>{"GG 11"});
    EXPECT_TRUE(bad.items().empty());

    std::string digits;
    // The digits hold no blank, so the ten pieces of 300 form one token that is carried to the
    // end. The flusher then splits its 1500 bytes into blocks of 1000 and 500.
    for (int i = 0; i < 3000; ++i) {
        digits += "0123456789abcdef"[i % 16];
    }
    std::vector<std::string> pieces;
    for (size_t at = 0; at < digits.size(); at += 300) {
        pieces.push_back(digits.substr(at, 300));
    }
    Outcome image = run(family("hex"), pieces);
    ASSERT_EQ(image.blocks.size(), 2u);
    EXPECT_EQ(image.blocks[0].size(), 1000u);
    EXPECT_EQ(image.blocks[1].size(), 500u);
    EXPECT_EQ(image.blocks[0][0], "1");
    // The last byte is made of digits 2998 and 2999, which are 6 and 7 in the repeating pattern of
    // sixteen.
    EXPECT_EQ(image.blocks[1][499], std::to_string(0x67));
    // A cut odd token is carried, whatever its digits.
    EXPECT_EQ(run(family("hex"), {"A", "BC", "D"}).items(), (Items{"171", "205"}));
}

TEST(ListParsers, StopAnswersEndTheHandler) {
    // The report for -2 is answered with stop, so -3 is not looked at, the 1 converted before it
    // is not delivered, and run() does not call the flusher.
    Outcome stopped = run(family("float"), {"1 -2 -3 4"}, true);
    EXPECT_EQ(stopped.reportTypes, std::vector<int32_t>{ERROR_VALIDATION_MIN_INCLUSIVE});
    EXPECT_EQ(stopped.answers, std::vector<bool>{false});
    EXPECT_TRUE(stopped.blocks.empty());

    // A data callback answering false stops the parse too.
    gDeliveryAnswer = false;
    // Items 1 to 3 are delivered at the end of the piece and refused. sink() has stored them by
    // then, so one block is recorded although the handler answers false.
    Outcome refused = run(family("long"), {"1 2 3 4"});
    gDeliveryAnswer = true;
    EXPECT_EQ(refused.answers, std::vector<bool>{false});
    EXPECT_EQ(refused.blocks.size(), 1u);

    gDeliveryAnswer = false;
    Outcome refusedAtEnd = run(family("hex"), {"00 11"});
    gDeliveryAnswer = true;
    EXPECT_EQ(refusedAtEnd.answers, (std::vector<bool>{false}));

    // The flusher's delivery of the last token can be refused as well.
    gDeliveryAnswer = false;
    // With no blank in the piece the whole token is held back. The data call answers true, and the
    // refusal comes from the flusher's delivery.
    Outcome refusedByFlusher = run(family("hex"), {"0011"});
    gDeliveryAnswer = true;
    EXPECT_EQ(refusedByFlusher.answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(refusedByFlusher.items(), (Items{"0", "17"}));
}

TEST(ListParsers, ThroughTheDispatcher) {
    RecordingCallbacks callbacks;
    RecordingErrorHandler errors;
    TestParser parser(&callbacks, &errors);
    // The same lists read as elements of a document, where the flusher runs at the end tag: its
    // delivery comes before the "end" event of the element.
    EXPECT_TRUE(parseText(parser, "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\">"
                                  "<float_array>1 2.5\n-3</float_array><p>1 2 3</p>"
                                  "<name_array>a b 9c</name_array><data>00ff</data></COLLADA>"));
    const std::vector<std::string> expected = {
        "begin COLLADA", "begin float_array", "data float_array [1 2.5]", "data float_array [-3]",
        "end float_array", "begin p", "data p [1 2]", "data p [3]", "end p", "begin name_array",
        "data name_array [a b]", "data name_array [9c]", "end name_array", "begin data", "data data [0 255]",
        "end data", "end COLLADA"};
    EXPECT_EQ(callbacks.events, expected);
    // The refused "9c" is still among the delivered data. The error handler let the parse go on,
    // so the report stands beside the item and does not replace it.
    ASSERT_EQ(errors.records.size(), 1u);
    EXPECT_EQ(errors.records[0].element, "name_array");
    EXPECT_EQ(errors.records[0].type, ERROR_VALIDATION_PATTERN);
    EXPECT_EQ(parser.attributeStack.top(), nullptr);
}

// Cutting a valid list anywhere gives the same items and the same reports as one piece.
TEST(ListParsers, SplitAnywhereGivesTheSameResult) {
    struct Case {
        const char* family;
        const char* text;
    };
    // The texts are chosen so that a cut can fall in awkward places: after an exponent marker,
    // between a sign and its number, inside "true", between the digits of a byte and within a run
    // of blanks.
    const Case cases[] = {
        {"float", " 1.5 -2.25e1\t3.0E-2 NaN -INF +INF .5 7. 0 12345.678 -0.001e+3 \n 42"},
        {"float15", "1e5 2E-3 -0 +4.5 6"},
        {"int", "1 -2 +3 400 -2147483648 0 99 \r\n 17"},
        {"long", "9223372036854775807 -9223372036854775808 0 +12 -7 123456789012"},
        {"ulong", "0 1 18446744073709551615 42 7 100000 "},
        {"bool", "1 0 true false 10 truefalse 1"},
        {"string", "alpha beta\tgamma 1bad delta  epsilon 2x"},
        {"hex", "FF00 a1B2 00 0102030405"},
        {"hex15", " 0a0B0c 7f"},
    };
    for (const Case& c : cases) {
        const Family& f = family(c.family);
        const std::string text = c.text;
        // Counting is on, so finalOdd takes part for the families that have count checks, and a
        // lost item would show in the reports as well.
        const Outcome whole = run(f, {text}, false, true);
        ASSERT_FALSE(whole.items().empty()) << c.family;
        // The cuts at 0 and at text.size() are meant: they feed an empty piece before or after the
        // whole text.
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            const Outcome split = run(f, {text.substr(0, cut), text.substr(cut)}, false, true);
            // Blocks and report texts are left out of the comparison because both depend on where
            // a piece ends: a joined item is delivered by itself, and a quote stops with the text
            // it is taken from.
            EXPECT_EQ(split.items(), whole.items()) << c.family << " cut at " << cut;
            EXPECT_EQ(split.reportTypes, whole.reportTypes) << c.family << " cut at " << cut;
            EXPECT_EQ(split.count, whole.count) << c.family << " cut at " << cut;
            EXPECT_TRUE(split.stackBalanced) << c.family << " cut at " << cut;
        }
        // Every piece of one character.
        std::vector<std::string> singles;
        // Here a token of several characters is pending over many calls, so text must be added to
        // it repeatedly and not just joined once.
        for (char ch : text) {
            singles.emplace_back(1, ch);
        }
        const Outcome split = run(f, singles, false, true);
        EXPECT_EQ(split.items(), whole.items()) << c.family << " in single characters";
        EXPECT_EQ(split.reportTypes, whole.reportTypes) << c.family << " in single characters";
    }
}

// Running out of stack reports one critical record and stops.
TEST(ListParsers, StackExhaustionStopsWithOneCriticalRecord) {
    RecordingCallbacks callbacks;
    RecordingErrorHandler errors;
    TestParser parser(&callbacks, &errors, 64);  // frame 11 holds 128 KiB
    parser.elementStack.push_back(ElementStackEntry{elementHash("data"), 0, T_DATA, 0});
    // Hex digits without a blank form a single token that goes on growing, so the pieces pile up
    // on the stack instead of being converted.
    const std::string piece(1000, 'a');
    bool answer = true;
    int pieces = 0;
    // The bound on the pieces ends the loop even if the handler keeps answering true.
    while (answer && pieces < 1000) {
        answer = textToHexBinary(parser, piece.data(), piece.size(), &sink<uint8_t>);
        ++pieces;
    }
    EXPECT_FALSE(answer);
    // 128 KiB hold about 131 pieces of 1000 characters, so the stack has to give out well before
    // 200.
    EXPECT_LT(pieces, 200);
    ASSERT_EQ(errors.records.size(), 1u);
    EXPECT_EQ(errors.records[0].severity, 1);
    EXPECT_EQ(errors.records[0].type, ERROR_XML_PARSER_ERROR);
    EXPECT_EQ(errors.records[0].element, "data");
    EXPECT_EQ(errors.records[0].text, "parser stack exhausted");
    EXPECT_TRUE(parser.isStackExhausted());

    // accumulateText and later failures report nothing more.
    EXPECT_FALSE(accumulateText(parser, piece.data(), 200000));
    EXPECT_EQ(errors.records.size(), 1u);

    // Through a whole parse: the adapter stops at the first exhaustion.
    RecordingCallbacks docCallbacks;
    RecordingErrorHandler docErrors;
    TestParser small(&docCallbacks, &docErrors, 64);
    std::string document = "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\"><scale>";
    // One scalar value of 300000 digits, more than twice what the largest frame takes, so the text
    // of a plain element exhausts the stack just as a list does.
    document += std::string(300000, '1');
    document += "</scale><flag>1</flag></COLLADA>";
    // The answer is true although the parse was cut short, so a caller learns of the exhaustion
    // from the record.
    EXPECT_TRUE(parseText(small, document));
    ASSERT_EQ(docErrors.records.size(), 1u);
    // rfind() with position 0 compares the start of the message. The column and the text after it
    // are left open.
    EXPECT_EQ(docErrors.records[0].message.rfind("Critical error: ERROR_XML_PARSER_ERROR Element: scale, Line: 1", 0),
              0u)
        << docErrors.records[0].message;
    // There is no "end scale" and no "begin flag", which shows that the parse stopped inside the
    // element and did not resume at the next one.
    EXPECT_EQ(docCallbacks.events, (std::vector<std::string>{"begin COLLADA", "begin scale"}));
}

// A long token that keeps running costs linear time: pieces are appended, not re-read.
// A token far longer than a piece is joined once, not re-read at each piece (the
// benchmark BM_LongHexToken measures how its time grows).
TEST(ListParsers, LongTokensArriveWhole) {
    struct Case {
        const char* family;
        char fill;
        const char* head;
    };
    const Case cases[] = {{"hex", 'a', ""}, {"ulong", '1', ""}, {"float15", '0', "1."}, {"string", 'z', ""}};
    for (const Case& c : cases) {
        RecordingCallbacks callbacks;
        callbacks.summarize = true;
        RecordingErrorHandler errors;
        TestParser parser(&callbacks, &errors);
        parser.elementStack.push_back(ElementStackEntry{elementHash("data"), 0, T_DATA, 0});
        const Family& f = family(c.family);
        const std::string piece(300, c.fill);
        const uint64_t total = 8u << 20;
        // The count stays null on purpose: a long number is one item, and finalOdd would report
        // that as an odd count.
        uint64_t* count = nullptr;
        // The head makes the float's zeros fraction digits behind "1.". For the other families it
        // is empty, so their first piece has no characters.
        ASSERT_TRUE(f.data(parser, c.head, std::strlen(c.head), count));
        // 8388608 characters in pieces of 300 take 27963 calls, which send 8388900 characters, or
        // 4194450 bytes when read as hex.
        for (uint64_t sent = 0; sent < total; sent += piece.size()) {
            ASSERT_TRUE(f.data(parser, piece.data(), piece.size(), count));
        }
        gBlocks.clear();
        ASSERT_TRUE(f.finish(parser, count));
        EXPECT_TRUE(errors.records.empty()) << c.family;
        EXPECT_EQ(parser.attributeStack.top(), nullptr);
        // A hex token becomes millions of items and arrives in many blocks, so its bytes are
        // summed. In the other families the token is one item in one block.
        if (std::strcmp(c.family, "hex") == 0) {
            uint64_t bytes = 0;
            for (const auto& block : gBlocks) {
                bytes += block.size();
            }
            EXPECT_GT(bytes, 4000000u);
        } else {
            EXPECT_EQ(gBlocks.size(), 1u) << c.family;
        }
        gBlocks.clear();
    }
}

// The float rule written out plainly: every digit into a double, powf called for every
// number. The reference the converters' fast forms must match bit for bit; `token` is
// a whole number the grammar accepts.
float ruleValue(const std::string& token) {
    // NaN is unequal to itself and has many bit patterns, so the rule fixes a single one that can
    // be compared as bits.
    if (token == "NaN") {
        return std::bit_cast<float>(uint32_t{0x7FC00000});
    }
    std::size_t i = 0;
    float sign = 1.0f;
    if (token[i] == '-' || token[i] == '+') {
        sign = token[i] == '-' ? -1.0f : 1.0f;
        ++i;
    }
    if (token.compare(i, std::string::npos, "INF") == 0) {
        return sign * std::numeric_limits<float>::infinity();
    }
    auto digit = [&](std::size_t at) { return at < token.size() && token[at] >= '0' && token[at] <= '9'; };
    double m = 0.0;
    // The exponent is unsigned so that it may wrap. A fraction digit takes one from 0 and leaves
    // 0xFFFFFFFF, which reads as -1 once it is cast to int32_t at the end.
    uint32_t e = 0;
    for (; digit(i); ++i) {
        m = m * 10.0 + (token[i] - '0');
    }
    if (i < token.size() && token[i] == '.') {
        for (++i; digit(i); ++i) {
            m = m * 10.0 + (token[i] - '0');
            --e;
        }
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        uint32_t exponentSign = 1;
        if (token[i] == '-' || token[i] == '+') {
            // All bits set is -1 modulo 2^32, so the multiplication below subtracts the exponent
            // without any signed overflow.
            exponentSign = token[i] == '-' ? ~uint32_t{0} : 1;
            ++i;
        }
        uint32_t x = 0;
        for (; digit(i); ++i) {
            // Wraps at 2^32 as well: "1e4294967296" has the exponent 0 and gives 1, and
            // "5e-4294967297" has the exponent -1 and gives 0.5.
            x = x * 10u + static_cast<uint32_t>(token[i] - '0');
        }
        e += exponentSign * x;
    }
    // Zero has to leave before the power is taken. In "0e39" powf gives infinity, and infinity
    // times zero would be NaN. Multiplying by the sign keeps "-0" negative.
    if (m == 0.0) {
        return 0.0f * sign;
    }
    // The power and the narrowed digits are floats, each rounded before they are multiplied. The
    // order and the types of this expression decide the last bit of the result.
    return std::pow(10.0f, static_cast<float>(static_cast<int32_t>(e))) * static_cast<float>(m) * sign;
}

// Numbers of every shape the grammar takes: signs, leading zeros, up to 20 integer and
// fraction digits (past the 15 an integer holds exactly), exponents at and past the
// float range and the 32-bit wrap, and the named values.
std::vector<std::string> floatTokens() {
    std::vector<std::string> tokens = {
        "0", "-0", "+0", "0.0", "-0.000", "00000000000000000000", "0.15", "-0.15", "1", "1.", ".5", "-.5", "+.5",
        "5.", "0.1", "0.2", "0.3", "3.40282347E+38", "3.40282357E+38", "1E-45", "1e-46", "1.17549435e-38",
        "999999999999999", "9999999999999999", "99999999999999999999", "0.000000000000001", "1.00000000000000000001",
        "123456789012345", "1234567890123456", "12345678.1234567", "12345678.12345678", "0000000000000000001.5",
        "1e38", "1e39", "-1e39", "1e-64", "1e-65", "1e64", "1e65", "0e39", "-0E+50", "0e-60", "1e2147483647",
        "1e-2147483648", "1e4294967295", "1e4294967296", "5e-4294967297", "1.5E+3", "1.5e-3", "-1.5e-3", "INF",
        "-INF", "+INF", "NaN", "-757.992", "810.84", "-1.23456e-05", "100", "7",
    };
    // The seed is fixed, so a failing token turns up again in the next run.
    std::mt19937 random(1234);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto digits = [&](int count) {
        std::string text;
        for (int k = 0; k < count; ++k) {
            text += static_cast<char>('0' + pick(10));
        }
        return text;
    };
    const char* exponents[] = {"0", "7", "38", "39", "45", "46", "64", "65", "00012", "2147483647", "2147483648",
                               "4294967296"};
    for (int n = 0; n < 60000; ++n) {
        std::string token = pick(3) == 0 ? "-" : (pick(8) == 0 ? "+" : "");
        if (pick(5) == 0) {
            token += std::string(static_cast<std::size_t>(pick(4)), '0');
        }
        // Mostly the shapes of real documents, now and then very long runs.
        const int integerDigits = pick(4) == 0 ? pick(21) : pick(5);
        const int fractionDigits = pick(4) == 0 ? pick(21) : pick(8);
        token += digits(integerDigits);
        if (fractionDigits > 0 || pick(10) == 0) {
            token += "." + digits(fractionDigits);
        }
        // With no digit the token would be a bare sign or point, which the grammar refuses. One
        // digit makes it a number, also behind a point already added.
        if (integerDigits + fractionDigits == 0) {
            token += digits(1);
        }
        if (pick(6) == 0) {
            token += pick(2) == 0 ? "e" : "E";
            token += pick(2) == 0 ? "-" : (pick(2) == 0 ? "+" : "");
            token += pick(2) == 0 ? exponents[pick(12)] : digits(1 + pick(2));
        }
        tokens.push_back(token);
    }
    return tokens;
}

// Floats are kept as bit patterns, so that -0 differs from +0 and NaN can equal itself. A test
// must clear the list before each run it wants to look at.
std::vector<uint32_t> gBits;

bool collectBits(SchemaParserDispatcher&, const float* items, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        gBits.push_back(std::bit_cast<uint32_t>(items[i]));
    }
    return true;
}

TEST(ListParsers, FloatsFollowTheRuleBitForBit) {
    const std::vector<std::string> tokens = floatTokens();
    std::vector<uint32_t> expected;
    for (const std::string& token : tokens) {
        expected.push_back(std::bit_cast<uint32_t>(ruleValue(token)));
        // The single converter, cursor after the whole token.
        const char* at = token.data();
        // Starts as true, so the assertion below also proves that the converter clears the flag on
        // success.
        bool failed = true;
        const float single = toFloatFromRange(&at, token.data() + token.size(), failed);
        ASSERT_FALSE(failed) << token;
        EXPECT_EQ(at, token.data() + token.size()) << token;
        EXPECT_EQ(std::bit_cast<uint32_t>(single), expected.back()) << token;
    }
    // Pinned: the rule is not correctly rounded.
    EXPECT_EQ(std::bit_cast<uint32_t>(ruleValue("0.15")), 0x3E199999u);
    EXPECT_EQ(std::bit_cast<uint32_t>(ruleValue("-757.992")), 0xC43D7F7Eu);

    // Through the list parser, in pieces cut anywhere and in pieces of the size the
    // SAX layer delivers, with every kind of whitespace between the numbers.
    std::mt19937 random(99);
    const char* blanks[] = {" ", " ", " ", "\n", "\t", "\r\n", "   "};
    std::string text;
    for (const std::string& token : tokens) {
        text += token;
        text += blanks[random() % 7];
    }
    const Family bits{"bits",
                      [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t*) {
                          return textToFloatList(p, t, l, &collectBits);
                      },
                      [](SchemaParserDispatcher& p, uint64_t*) { return finishFloatList(p, &collectBits); }};
    // Pieces of up to 40 characters cut many numbers apart and use the joining path often. Pieces
    // of up to 4000 leave long stretches to the fast one.
    for (const uint64_t largest : {uint64_t{40}, uint64_t{4000}}) {
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t size = std::min<std::size_t>(1 + random() % largest, text.size() - at);
            pieces.push_back(text.substr(at, size));
            at += size;
        }
        gBits.clear();
        const Outcome out = run(bits, pieces);
        EXPECT_TRUE(out.reportTypes.empty());
        ASSERT_EQ(gBits.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(gBits[i], expected[i]) << tokens[i] << " in pieces of up to " << largest;
        }
    }
}

// Forms near the common one: the inline reader and the single converter agree on value,
// failure and cursor, also where a number ends on a character other than whitespace, and
// where the range ends soon after it (a short list, a list's last items).
TEST(ListParsers, FloatFormsNearThePlainOneAgree) {
    const char* heads[] = {"1.5abc", "1..2", "-.e5", "12e", "12E7", "1.5e 3", "0x10", "--1", "+-1", "1,5", "-",
                           ".", "-.", "5.e2", "1.2.3", "7-2", "1\x01", "12\xc3\xa9", "9999999999999999.5",
                           "0.12345678901234567", "NaNx", "-NaN", "INFx", "Inf", "\f1", "1.5\f", "1", "-0",
                           "1.", ".5", "+7.25", "123456789012345", "1234567890123456", "0.000001", "1 2"};
    // The first tail gives a reader that looks ahead plenty of room after the number; the others
    // end the range at once or very soon.
    const char* tails[] = {" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "", " ", " 3", "\n"};
    for (const char* head : heads) {
        for (const char* tail : tails) {
            const std::string text = std::string(head) + tail;
            const char* end = text.data() + text.size();
            const char* inlineAt = text.data();
            const char* singleAt = text.data();
            bool inlineFailed = false;
            bool singleFailed = false;
            const float inlineValue = ParserConvert::floatInRange(inlineAt, end, inlineFailed);
            const float singleValue = toFloatFromRange(&singleAt, end, singleFailed);
            EXPECT_EQ(inlineFailed, singleFailed) << text;
            EXPECT_EQ(inlineAt, singleAt) << text;
            // After a failure the value means nothing and is not compared, but the failure flag
            // and the cursor must agree in either case.
            if (!singleFailed) {
                EXPECT_EQ(std::bit_cast<uint32_t>(inlineValue), std::bit_cast<uint32_t>(singleValue)) << text;
            }
        }
    }
}

// Cuts the text into pieces of 1 to `largest` characters. None of them is empty, and joined in
// order they give the text again.
std::vector<std::string> randomPieces(const std::string& text, std::mt19937& random, std::size_t largest) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t size = std::min<std::size_t>(1 + random() % largest, text.size() - at);
        pieces.push_back(text.substr(at, size));
        at += size;
    }
    return pieces;
}

// Text of float lists: the plain numbers of real documents, often with runs of eight and
// more digits, leading and trailing points, signs, exponents (with a blank after the
// marker too), the named values, and, when `failures` is true, every way a number fails
// or stops early; between blanks of every kind, now and then with no blank at all.
std::string floatListText(std::mt19937& random, std::size_t tokens, bool failures) {
    const char* named[] = {"INF", "-INF", "+INF", "NaN"};
    const char* stoppers[] = {"-NaN", "+NaN", "Inf", "inf", "INFINITY", "NaNx", "INFx", "x", "--1", "+-2", ".",
                              "-", "-.", "e5", "E", "\f", "\x80", "\xff", "\xc3\xa9", "\x01", "1,5", "1.5abc",
                              "0x10", "1e", "1e+", "1e-x", "1.5e", "7e 8", "7e\t-8", "2E +x", "12.5.6"};
    const char* joiners[] = {"-", "+", ".", "e", "E"};
    const char* blanks[] = {" ", " ", " ", "\n", "\t", "\r\n", "   ", " \n\t"};
    // With one generator behind every choice, the text depends on the seed and on the calls made
    // before, so adding or removing a draw changes all later texts.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    auto digits = [&](std::size_t count) {
        std::string text;
        for (std::size_t k = 0; k < count; ++k) {
            text += static_cast<char>('0' + pick(10));
        }
        return text;
    };
    std::string text;
    for (std::size_t t = 0; t < tokens; ++t) {
        const std::size_t shape = pick(50);
        // One token in fifty is a named value, and one in fifty a stopper when failures are
        // wanted. Without them that second share falls through to an ordinary number.
        if (shape == 0) {
            text += named[pick(std::size(named))];
        } else if (shape == 1 && failures) {
            text += stoppers[pick(std::size(stoppers))];
        } else {
            text += pick(3) == 0 ? "-" : (pick(10) == 0 ? "+" : "");
            if (pick(12) == 0) {
                text += std::string(1 + pick(3), '0');
            }
            // Mostly one to four digits, then a point and up to seven; runs of eight and
            // more, past the plain form, now and then.
            const std::size_t integerDigits = pick(6) == 0 ? pick(18) : pick(5);
            const std::size_t fractionDigits = pick(6) == 0 ? pick(18) : pick(8);
            text += digits(integerDigits);
            if (fractionDigits > 0 || pick(8) == 0) {
                text += ".";
                text += digits(fractionDigits);
            }
            if (integerDigits + fractionDigits == 0) {
                text += digits(1);
            }
            if (pick(10) == 0) {
                text += pick(2) == 0 ? "e" : "E";
                text += pick(3) == 0 ? "-" : (pick(3) == 0 ? "+" : "");
                text += digits(1 + pick(3));
            }
        }
        if (failures && pick(80) == 0) {
            // No blank: the next number starts where this one stops.
            text += joiners[pick(std::size(joiners))];
            // Leaving out the blank gives text like "12-5", which reads as 12 and then -5, or
            // "12e" running into the digits of the next number.
            continue;
        }
        text += blanks[pick(std::size(blanks))];
    }
    return text;
}

// The inline float reader against the single converter at every place of every piece, the
// piece's end as the range's end: value bits, failure and cursor.
TEST(ListParsers, FloatReaderAgreesWithTheSingleConverterEverywhere) {
    std::mt19937 random(5151);
    const std::string text = floatListText(random, 5000, true);
    uint64_t plainReads = 0;
    for (const std::size_t largest : {std::size_t{24}, std::size_t{60}, std::size_t{4000}}) {
        std::size_t begin = 0;
        for (const std::string& piece : randomPieces(text, random, largest)) {
            // The range points into the whole text and not into the copied piece, so the bytes
            // after `end` are real text. A reader that looked past the end would pick up digits of
            // the next piece and differ from the other one.
            const char* base = text.data() + begin;
            const char* end = base + piece.size();
            // Starting at every character also begins inside numbers, blanks and broken tokens.
            // The last start is the empty range at `end`.
            for (const char* start = base; start <= end; ++start) {
                const char* inlineAt = start;
                const char* singleAt = start;
                bool inlineFailed = false;
                bool singleFailed = false;
                const float inlineValue = ParserConvert::floatInRange(inlineAt, end, inlineFailed);
                const float singleValue = toFloatFromRange(&singleAt, end, singleFailed);
                const std::string where(start, static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - start, 24)));
                ASSERT_EQ(inlineFailed, singleFailed) << where;
                ASSERT_EQ(inlineAt, singleAt) << where;
                if (!singleFailed) {
                    ASSERT_EQ(std::bit_cast<uint32_t>(inlineValue), std::bit_cast<uint32_t>(singleValue)) << where;
                }
                // Counts the successful reads with enough room left for the plain form. The bound
                // after the loops keeps the test from passing when nearly all reads take the slow
                // path.
                plainReads += (!singleFailed && end - start >= ParserConvert::PLAIN_FLOAT_SPAN) ? 1 : 0;
            }
            begin += piece.size();
        }
    }
    EXPECT_GT(plainReads, 30000u);
}

// Reports nothing, so the checked list below can differ from the unchecked one just by the way it
// is read.
ParseErrorType acceptEveryFloat(float) {
    return SIMPLE_TYPE_VALIDATION_OK;
}

std::vector<uint64_t> gFloatBlockSizes;

// Notes the size of the block before passing it on, so that block borders can be compared along
// with the values.
bool collectFloatBlocks(SchemaParserDispatcher& parser, const float* items, uint64_t count) {
    gFloatBlockSizes.push_back(count);
    return collectBits(parser, items, count);
}

// Whole float lists in random pieces. Without failures the items are, bit for bit, what the
// single converter reads walking the whole text. With failures the unchecked list (whose
// plain numbers go straight into its blocks) gives the values, blocks, reports and answers
// of the list read item by item, as a list with an item check is.
TEST(ListParsers, FloatListsMatchTheUnchangedReaderInRandomPieces) {
    const Family unchecked{"float15",
                           [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t* c) {
                               return textToFloatList15(p, t, l, &collectFloatBlocks, &runningMany, c);
                           },
                           [](SchemaParserDispatcher& p, uint64_t* c) {
                               return finishFloatList15(p, &collectFloatBlocks, &finalOdd, c);
                           }};
    const Family itemByItem{"float",
                            [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t* c) {
                                return textToFloatList(p, t, l, &collectFloatBlocks, &runningMany, c, &acceptEveryFloat);
                            },
                            [](SchemaParserDispatcher& p, uint64_t* c) {
                                return finishFloatList(p, &collectFloatBlocks, &finalOdd, c, &acceptEveryFloat);
                            }};
    std::mt19937 random(8080);
    for (int round = 0; round < 10; ++round) {
        const bool failures = round % 2 == 1;
        const std::string text = floatListText(random, 3000, failures);
        std::vector<uint32_t> walked;
        // The walk over the uncut text gives the expected values without any list parser. It is
        // left out when failures are wanted, since it would end at the first bad token.
        if (!failures) {
            const char* at = text.data();
            const char* const end = text.data() + text.size();
            for (;;) {
                bool failed = false;
                const float value = toFloatFromRange(&at, end, failed);
                if (failed) {
                    break;
                }
                walked.push_back(std::bit_cast<uint32_t>(value));
            }
            // The walk ends on a failure, which has to be the end of the text. If anything but
            // whitespace were left, `walked` would be too short to compare with.
            ASSERT_EQ(ParserConvert::skipWhitespace(at, ParserConvert::RangeEnd{end}), end) << "round " << round;
        }
        for (const std::size_t largest : {std::size_t{19}, std::size_t{50}, std::size_t{700}, std::size_t{5000}}) {
            const std::vector<std::string> pieces = randomPieces(text, random, largest);
            gBits.clear();
            gFloatBlockSizes.clear();
            const Outcome got = run(unchecked, pieces, false, true);
            // Saved before the second run, because both lists deliver into the same globals.
            const std::vector<uint32_t> gotBits = gBits;
            const std::vector<uint64_t> gotBlocks = gFloatBlockSizes;
            gBits.clear();
            gFloatBlockSizes.clear();
            const Outcome want = run(itemByItem, pieces, false, true);
            ASSERT_EQ(gotBits, gBits) << "round " << round << ", pieces of up to " << largest;
            ASSERT_EQ(gotBlocks, gFloatBlockSizes);
            ASSERT_EQ(got.reportTypes, want.reportTypes);
            ASSERT_EQ(got.reportTexts, want.reportTexts);
            ASSERT_EQ(got.answers, want.answers);
            ASSERT_EQ(got.count, want.count);
            EXPECT_TRUE(got.stackBalanced);
            if (!failures) {
                ASSERT_EQ(gotBits, walked) << "round " << round << ", pieces of up to " << largest;
                // finalOdd reports an odd count.
                ASSERT_LE(got.reportTypes.size(), 1u);
            } else {
                // Makes sure that the broken texts really broke something, as two lists without
                // reports would agree too easily.
                ASSERT_FALSE(got.reportTypes.empty());
            }
        }
    }
}

// Text of unsigned lists: digit runs of every length the reader meets (up to 25 digits,
// past the 2^64 wrap), leading zeros, and now and then signs and bytes that are no
// digits, between blanks of every kind; no signs when `signs` is false.
std::string unsignedListText(std::mt19937& random, std::size_t tokens, bool signs) {
    const char* specials[] = {"18446744073709551615", "18446744073709551616", "18446744073709551617",
                              "99999999999999999999", "9999999999999999999", "10000000000000000000",
                              "0000000000000000000000007", "12345678", "1234567", "0", "00"};
    const char* oddities[] = {"x", ".", "e", "\x01", "\xc3\xa9", "\x80", "\xff", "\f", ",", "0x1F", "1.5", "7e3"};
    const char* signed_[] = {"+", "-", "+-", "--"};
    const char* blanks[] = {" ", " ", " ", "\n", "\t", "\r\n", "   ", " \n\t"};
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::string text;
    for (std::size_t t = 0; t < tokens; ++t) {
        // The oddities, signs and specials are followed directly by the digits drawn below, so a
        // special usually ends up longer than it is written here.
        const std::size_t shape = pick(40);
        if (shape == 0) {
            text += oddities[pick(std::size(oddities))];
        } else if (shape == 1 && signs) {
            text += signed_[pick(std::size(signed_))];
        } else if (shape < 5) {
            text += specials[pick(std::size(specials))];
        }
        // Mostly the six or seven digits of real index lists.
        const std::size_t digits = pick(5) == 0 ? pick(26) : 1 + pick(7);
        for (std::size_t k = 0; k < digits; ++k) {
            text += static_cast<char>('0' + pick(10));
        }
        if (pick(60) == 0) {
            text += oddities[pick(std::size(oddities))];
        }
        text += blanks[pick(std::size(blanks))];
    }
    return text;
}


// The inline reader against the single converter at every place of every piece, the piece's
// end as the range's end: value, failure and cursor, signs and foreign bytes included.
TEST(ListParsers, UnsignedReaderAgreesWithTheSingleConverterEverywhere) {
    std::mt19937 random(4242);
    const std::string text = unsignedListText(random, 6000, true);
    uint64_t plainReads = 0;
    for (const std::size_t largest : {std::size_t{24}, std::size_t{60}, std::size_t{4000}}) {
        std::size_t begin = 0;
        for (const std::string& piece : randomPieces(text, random, largest)) {
            const char* base = text.data() + begin;
            const char* end = base + piece.size();
            for (const char* start = base; start <= end; ++start) {
                const char* inlineAt = start;
                const char* singleAt = start;
                bool inlineFailed = false;
                bool singleFailed = false;
                // Both readers get the same start and end and a cursor of their own, so a
                // difference in how far they move is seen even where the values agree.
                const uint64_t inlineValue = ParserConvert::uint64InRange(inlineAt, end, inlineFailed);
                const uint64_t singleValue = toUint64FromRange(&singleAt, end, singleFailed);
                const std::string where(start, static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - start, 24)));
                ASSERT_EQ(inlineFailed, singleFailed) << where;
                ASSERT_EQ(inlineAt, singleAt) << where;
                if (!singleFailed) {
                    ASSERT_EQ(inlineValue, singleValue) << where;
                }
                plainReads += (!singleFailed && end - start >= ParserConvert::PLAIN_UNSIGNED_SPAN) ? 1 : 0;
            }
            begin += piece.size();
        }
    }
    EXPECT_GT(plainReads, 30000u);
}

std::vector<uint64_t> gUnsigned;
std::vector<uint64_t> gBlockSizes;

bool collectUnsigned(SchemaParserDispatcher&, const uint64_t* items, uint64_t count) {
    gUnsigned.insert(gUnsigned.end(), items, items + count);
    gBlockSizes.push_back(count);
    return true;
}

// The cast keeps the bits, so a value above the signed range, which the signed list holds as a
// negative number, equals the one collectUnsigned() stores.
bool collectLong(SchemaParserDispatcher&, const int64_t* items, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        gUnsigned.push_back(static_cast<uint64_t>(items[i]));
    }
    gBlockSizes.push_back(count);
    return true;
}

// Whole lists in random pieces: without signs the 64-bit signed list reads every text to the
// same bits with the reader the unsigned list had, so its values, block sizes, reports and
// answers are what the unsigned list must give, whether read by windows, inline or by the
// unchanged reader.
TEST(ListParsers, UnsignedListsMatchTheUnchangedReaderInRandomPieces) {
    const Family unsignedList{"ulong",
                              [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t*) {
                                  return textToUnsignedLongList(p, t, l, &collectUnsigned);
                              },
                              [](SchemaParserDispatcher& p, uint64_t*) {
                                  return finishUnsignedLongList(p, &collectUnsigned);
                              }};
    const Family reference{"long",
                           [](SchemaParserDispatcher& p, const char* t, uint64_t l, uint64_t*) {
                               return textToLongList(p, t, l, &collectLong);
                           },
                           [](SchemaParserDispatcher& p, uint64_t*) { return finishLongList(p, &collectLong); }};
    std::mt19937 random(777);
    for (int round = 0; round < 12; ++round) {
        // Signs stay out because the lists treat them differently: the signed one reads "-7", the
        // unsigned one reports it.
        const std::string text = unsignedListText(random, 3000, false);
        for (const std::size_t largest : {std::size_t{19}, std::size_t{50}, std::size_t{700}, std::size_t{5000}}) {
            const std::vector<std::string> pieces = randomPieces(text, random, largest);
            gUnsigned.clear();
            gBlockSizes.clear();
            const Outcome got = run(unsignedList, pieces);
            const std::vector<uint64_t> gotValues = gUnsigned;
            const std::vector<uint64_t> gotBlocks = gBlockSizes;
            gUnsigned.clear();
            gBlockSizes.clear();
            const Outcome want = run(reference, pieces);
            ASSERT_EQ(gotValues, gUnsigned) << "round " << round << ", pieces of up to " << largest;
            ASSERT_EQ(gotBlocks, gBlockSizes);
            ASSERT_EQ(got.reportTypes, want.reportTypes);
            ASSERT_EQ(got.reportTexts, want.reportTexts);
            ASSERT_EQ(got.answers, want.answers);
            EXPECT_TRUE(got.stackBalanced);
        }
    }
    // The limits, read inline (a long piece) and cut anywhere.
    const std::string limits = "18446744073709551615 18446744073709551616 18446744073709551617 "
                               "99999999999999999999 0000000000000000000000007 4294967296 12345678 7 ";
    // A value too large wraps modulo 2^64 and is no error: 2^64 itself gives 0, and
    // 99999999999999999999 less five times 2^64 gives 7766279631452241919. Leading zeros do not
    // count towards the length.
    const std::vector<uint64_t> expected = {UINT64_MAX, 0, 1, 7766279631452241919ull,
                                            7, 4294967296ull, 12345678, 7};
    // With at most 3 characters to a piece the long numbers are joined from many parts, and the
    // wrap has to come out the same as in long pieces.
    for (const std::size_t largest : {limits.size(), std::size_t{3}}) {
        gUnsigned.clear();
        const Outcome out = run(unsignedList, randomPieces(limits, random, largest));
        EXPECT_TRUE(out.reportTypes.empty());
        EXPECT_EQ(gUnsigned, expected);
    }
}

} // namespace
