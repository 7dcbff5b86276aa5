// The MathML checks of the 1.5 parser: one open routine and one close routine over the
// generated holder-class matrix. A MathML element is judged by the type of the element
// that holds it and by the last child that holder accepted, the state word (word 0) of
// the holder's record.
#pragma once

#include "parser/runtime/SchemaParserRuntime.h"

#include <cstdint>

// A set of state words: the start state, the content set and further names.
struct MathStateSet {
    bool start;
    bool content;
    // Sorted element hashes of further local names.
    const uint32_t* names;
    uint32_t nameCount;
};

// A holder type and its column in the matrix.
struct MathHolder {
    uint64_t typeId;
    uint32_t column;
};

// What every MathML check shares.
struct MathVocabulary {
    // Sorted element hashes of the content set.
    const uint32_t* content;
    uint32_t contentCount;
    // Sorted by type id.
    const MathHolder* holders;
    uint32_t holderCount;
};

// The open check of one MathML element type.
struct MathOpenCheck {
    // Element hash of the local name: the new state word and the reported element.
    uint32_t nameHash;
    // The state words that admit the element, by holder column (null: not examined there);
    // null when the holder's type is not read.
    const MathStateSet* const* byHolder;
    // Without columns: the set tested against the record on top, whatever holds the element.
    const MathStateSet* anyHolder;
    // Word 0 of the record on top counts the element instead; a second one draws 7.
    bool countsInHolder;
    // Words of the element's own record (0: none) and whether it is a state record.
    uint32_t recordWords;
    bool recordIsState;
};

// The close check of a MathML type with a record.
struct MathCloseCheck {
    // The states in which the element may end; null for a count record.
    const MathStateSet* finals;
    // Count record: the text of the 8 drawn while word 0 is 0.
    const char* missingText;
};

bool mathStateIn(const MathVocabulary& vocabulary, const MathStateSet& set, uint64_t word);
// Tests and records the element in its holder's record, then pushes its own record.
// False when the error handler asked to stop, or when a record it relies on is missing.
bool runMathOpenCheck(SchemaParserRuntime& parser, const MathVocabulary& vocabulary, const MathOpenCheck& check);
// Tests the element's own record, then pops it; false when asked to stop (record kept).
bool runMathCloseCheck(SchemaParserRuntime& parser, const MathVocabulary& vocabulary, uint32_t nameHash,
                       const MathCloseCheck& check);
