/*
 * Checks math elements as they open and close, using the first word of the record on top of the
 * parser's validation stack. That word holds either the state, which is the hash of the last
 * accepted child, or a count of children. The open check tests a child against its holder's record
 * and then pushes the child's own; the close check tests that record and removes it.
 */
#include "parser/collada15/MathValidation.h"

#include "parser/collada14/ValidationEngine.h"

#include <algorithm>

namespace {

// The set that admits the element under the holder on top; null when it is not examined.
const MathStateSet* admitting(const SchemaParserRuntime& parser, const MathVocabulary& vocabulary,
                              const MathOpenCheck& check) {
    if (check.byHolder == nullptr) {
        return check.anyHolder;
    }
    if (parser.elementStack.empty()) {
        return nullptr;
    }
    const uint64_t holder = parser.elementStack.back().typeId;
    const MathHolder* end = vocabulary.holders + vocabulary.holderCount;
    // The binary search needs the holders sorted by ascending typeId. A holder that is not in the
    // table gives null, and its state word is then left alone.
    const MathHolder* it = std::lower_bound(vocabulary.holders, end, holder,
                                            [](const MathHolder& h, uint64_t id) { return h.typeId < id; });
    return it != end && it->typeId == holder ? check.byHolder[it->column] : nullptr;
}

}  // namespace

bool mathStateIn(const MathVocabulary& vocabulary, const MathStateSet& set, uint64_t word) {
    if (word == ValidationStartState) {
        return set.start;
    }
    // The shared content names count only for sets that ask for them; the set's own names are
    // searched in either case.
    return (set.content && sortedHashesContain(vocabulary.content, vocabulary.contentCount, word)) ||
           sortedHashesContain(set.names, set.nameCount, word);
}

bool runMathOpenCheck(SchemaParserRuntime& parser, const MathVocabulary& vocabulary, const MathOpenCheck& check) {
    const MathStateSet* admits = check.countsInHolder ? nullptr : admitting(parser, vocabulary, check);
    if (admits != nullptr || check.countsInHolder) {
        auto* holder = static_cast<uint64_t*>(parser.validationStack.top());
        if (holder == nullptr) {
            // Every holder pushes its record before its children begin.
            return parser.failStackExhausted();
        }
        if (check.countsInHolder) {
            // The first child finds 0 and raises it to 1; a second finds 1 and is reported. A true
            // answer from reportError means stop, and the count then stays as it was.
            if (holder[0] >= 1 &&
                parser.reportError(ERROR_VALIDATION_MAX_OCCURS_EXCEEDED, check.nameHash, nullptr, nullptr)) {
                return false;
            }
            ++holder[0];
        } else if (mathStateIn(vocabulary, *admits, holder[0])) {
            // Only an accepted child becomes the state. After a report that lets parsing go on,
            // the next child is tested against the old state.
            holder[0] = check.nameHash;
        } else if (parser.reportError(ERROR_VALIDATION_UNEXPECTED_ELEMENT, check.nameHash, nullptr, nullptr)) {
            return false;
        }
    }
    // The push comes last, because until then the top record must be the holder's.
    return check.recordWords == 0 || pushValidationRecord(parser, check.recordWords, check.recordIsState);
}

bool runMathCloseCheck(SchemaParserRuntime& parser, const MathVocabulary& vocabulary, uint32_t nameHash,
                       const MathCloseCheck& check) {
    if (!parser.validate) {
        return true;
    }
    const auto* own = static_cast<const uint64_t*>(parser.validationStack.top());
    if (own == nullptr) {
        return parser.failStackExhausted();
    }
    // With a set of finals word 0 is read as a state, otherwise as a count that must not be 0.
    if (check.finals != nullptr) {
        if (!mathStateIn(vocabulary, *check.finals, own[0]) &&
            parser.reportError(ERROR_VALIDATION_UNEXPECTED_CLOSING_TAG, nameHash, nullptr, nullptr)) {
            return false;
        }
    } else if (own[0] == 0 &&
               parser.reportError(ERROR_VALIDATION_MIN_OCCURS_UNMATCHED, nameHash, nullptr, check.missingText)) {
        return false;
    }
    // Reached only when no report was answered with stop, so a stopped close leaves the record on
    // the stack.
    parser.validationStack.deallocate();
    return true;
}
