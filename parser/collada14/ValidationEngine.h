// Table-driven open and close checks of the content models: the generator emits
// one OpenCheck per element type and one CloseCheck per parent type with a
// record; these routines run them on the parser's validation stack.
#pragma once

#include "base/RegexHolder.h"
#include "parser/runtime/SchemaParserRuntime.h"

#include <cstdint>

struct pcre2_real_match_data_8;

// maxOccurs of a particle without limit.
inline constexpr uint32_t OCCURS_UNBOUNDED = UINT32_MAX;

// One counted particle of a flat model, in schema order.
struct CounterParticle {
    uint32_t nameHash;
    // Local name, for the "sibling: " and "child: " texts.
    const char* name;
    uint32_t minOccurs;
    uint32_t maxOccurs;
};

// A single sequence (isChoice false) or a single choice of particles; one 64-bit counter each.
struct CounterModel {
    const CounterParticle* particles;
    uint32_t count;
    bool isChoice;
    bool choiceRequired;
    bool choiceRepeated;
};

// The test of one child under one parent type.
struct OpenBranch {
    uint64_t parentTypeId;
    // Counter-record parent: its model and the child's particle; null for a state-record parent.
    const CounterModel* counter;
    uint32_t particle;
    // State-record parent: sorted name hashes after which the child may come.
    const uint32_t* accepted;
    uint32_t acceptedCount;
    // The child may come first.
    bool acceptsStart;
};

// The open check of one element type: the branches of its parents and its own record.
struct OpenCheck {
    // Element hash of the child's local name: reports and the new state word.
    uint32_t nameHash;
    // Sorted by parentTypeId.
    const OpenBranch* branches;
    uint32_t branchCount;
    // Words of the child's own record (0: none).
    uint32_t recordWords;
    bool recordIsState;
};

// The close check of a parent type.
struct CloseCheck {
    // Counter record: its model; null for a state record.
    const CounterModel* counter;
    // State record: sorted name hashes that may come last.
    const uint32_t* finals;
    uint32_t finalCount;
    // An element without children may end here.
    bool finalStart;
};

// Whether a sorted array of name hashes holds a state word; a word with high bits set
// matches nothing.
bool sortedHashesContain(const uint32_t* sorted, uint32_t count, uint64_t word);
// Runs the test against the parent's record and pushes the child's own record.
// False when the error handler asked to stop (or no record could be pushed).
bool runOpenCheck(SchemaParserRuntime& parser, const OpenCheck& check);
// Tests the element's own record, then pops it. False when asked to stop (record kept).
bool runCloseCheck(SchemaParserRuntime& parser, uint32_t nameHash, const CloseCheck& check);
// Pushes a zeroed record of `words` words; a state record starts at ValidationStartState.
bool pushValidationRecord(SchemaParserRuntime& parser, uint32_t words, bool state);

// The list-count record on top of the validation stack: the running item count of
// the list element being parsed.
inline uint64_t* listCountRecord(SchemaParserRuntime& parser) {
    return static_cast<uint64_t*>(parser.validationStack.top());
}
// End of a list with a list-count record, after its flusher answered `flushed`: tests
// the count with `finalCheck`, pops the record and reports a failure for the element.
// False when the flusher or the error handler asked to stop.
bool endCountedList(SchemaParserRuntime& parser, bool flushed, ListChunkValidator finalCheck, uint32_t nameHash);

// The rules of the value checks; the generated checks of the parser call them.
// Running check of a list of n items: too many only.
constexpr ParseErrorType listLengthRunning(uint64_t count, uint64_t n) {
    return count > n ? ERROR_VALIDATION_MAX_LENGTH : SIMPLE_TYPE_VALIDATION_OK;
}
// Final check of a list of n items.
constexpr ParseErrorType listLengthFinal(uint64_t count, uint64_t n) {
    return count < n ? ERROR_VALIDATION_MIN_LENGTH : listLengthRunning(count, n);
}
constexpr ParseErrorType listMinLength(uint64_t count, uint64_t n) {
    return count < n ? ERROR_VALIDATION_MIN_LENGTH : SIMPLE_TYPE_VALIDATION_OK;
}
// Fixed-point values lie in [-2, 2]; a NaN is neither above nor below.
constexpr ParseErrorType fixedValueRange(float value) {
    return value > 2.0f ? ERROR_VALIDATION_MAX_INCLUSIVE
                        : (value < -2.0f ? ERROR_VALIDATION_MIN_INCLUSIVE : SIMPLE_TYPE_VALIDATION_OK);
}
// Every 32-bit value is an xs:int.
constexpr ParseErrorType acceptAnyInt(int32_t) {
    return SIMPLE_TYPE_VALIDATION_OK;
}
// A running count without an upper bound.
constexpr ParseErrorType acceptAnyCount(const void*, uint64_t) {
    return SIMPLE_TYPE_VALIDATION_OK;
}

// The pattern facets written with the XML name classes, matched as characters of
// those classes over UTF-8 text.
enum class NamePattern {
    NCName,   // xs:NCName and the types restricting it
    Name,     // xs:Name
    NMTOKEN,  // xs:NMTOKEN
    SIDREF,   // scoped id references
};

// 23 when the text is of the form, else ERROR_VALIDATION_PATTERN. One final line
// feed is allowed, as the anchored patterns allowed it; an empty or null text fails.
ParseErrorType matchNamePattern(NamePattern form, const char* text, uint64_t length);

// One pattern check: the pattern compiled once and a match block of its own, so a
// match allocates nothing. Meant for a function-local static; not for concurrent use.
class PatternCheck {
public:
    explicit PatternCheck(const char* pattern);
    PatternCheck(const PatternCheck&) = delete;
    PatternCheck& operator=(const PatternCheck&) = delete;
    ~PatternCheck();

    // 23 when the whole text matches (the pattern anchors), else ERROR_VALIDATION_PATTERN;
    // a pattern that failed to compile matches nothing.
    ParseErrorType match(const char* text, uint64_t length) const;

private:
    Orvane::RegexHolder mHolder;
    pcre2_real_match_data_8* mData = nullptr;
};
