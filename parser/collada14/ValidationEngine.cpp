/*
 * Checks element order and counts while a document is parsed, with a record on the validation
 * stack for each open element whose check asks for one. Opening a child tests and updates its
 * parent's record on top, then pushes the child's own; closing tests that record and pops it,
 * which brings the parent's back to the top. A record is either one counter per particle or a
 * state word holding the last accepted child. Further routines end counted lists and match name
 * and regex patterns. An error handler's wish to stop comes back as false.
 */
#include "parser/collada14/ValidationEngine.h"

#include "base/StringUtils.h"

// Has to precede pcre2.h: it picks the 8-bit library, whose match-data type the header declares by
// name.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// True means the handler wants to stop, so callers turn it into false.
bool report(SchemaParserRuntime& parser, ParseErrorType type, uint32_t nameHash, const char* prefix,
            const char* name) {
    if (prefix == nullptr) {
        return parser.reportError(type, nameHash, nullptr, nullptr);
    }
    const std::string text = std::string(prefix) + name;
    return parser.reportError(type, nameHash, nullptr, text.c_str());
}

// Steps of a counter-record parent; false when asked to stop.
bool openCounter(SchemaParserRuntime& parser, uint32_t nameHash, const CounterModel& model, uint32_t k,
                 uint64_t* counters) {
    const CounterParticle& self = model.particles[k];
    bool unbounded = self.maxOccurs == OCCURS_UNBOUNDED;
    if (model.isChoice) {
        // In a single choice another alternative's nonzero counter is a conflict, while repeats of
        // the same particle still face maxOccurs below.
        if (!model.choiceRepeated) {
            for (uint32_t m = 0; m < model.count; ++m) {
                if (m != k && counters[m] != 0 &&
                    report(parser, ERROR_VALIDATION_CHOICE_SIBLING_ALREADY_PRESENT, nameHash, "sibling: ",
                           model.particles[m].name)) {
                    return false;
                }
            }
        } else {
            // A repeated choice may return to a particle in later rounds, so its count over the
            // whole element has no upper bound.
            unbounded = true;
        }
    } else {
        // Stops at the nearest required particle before k, since that one had its own predecessors
        // tested when it opened. With minOccurs a 1, b 0, c 1, opening a following d tests c
        // alone.
        for (uint32_t p = k; p-- > 0;) {
            if (model.particles[p].minOccurs >= 1) {
                if (counters[p] < model.particles[p].minOccurs &&
                    report(parser, ERROR_VALIDATION_SEQUENCE_PREVIOUS_SIBLING_NOT_PRESENT, nameHash, "sibling: ",
                           model.particles[p].name)) {
                    return false;
                }
                break;
            }
        }
        for (uint32_t n = k + 1; n < model.count; ++n) {
            if (counters[n] != 0 &&
                report(parser, ERROR_VALIDATION_SEQUENCE_NEXT_SIBLING_ALREADY_PRESENT, nameHash, "sibling: ",
                       model.particles[n].name)) {
                return false;
            }
        }
    }
    if (!unbounded && counters[k] >= self.maxOccurs &&
        report(parser, ERROR_VALIDATION_MAX_OCCURS_EXCEEDED, nameHash, nullptr, nullptr)) {
        return false;
    }
    // Counts the child even after a report the handler let pass, so later siblings and the close
    // check see it.
    ++counters[k];
    return true;
}

// The two steps every element's open and close checks take, inlined there: the calls cost
// about as much as the steps.
__attribute__((always_inline)) inline bool hashesContain(const uint32_t* sorted, uint32_t count, uint64_t word) {
    // Without this test the narrowing cast below would let 0x100000005 match the hash 5.
    if (word > UINT32_MAX) {
        return false;
    }
    const uint32_t* end = sorted + count;
    const uint32_t* it = std::lower_bound(sorted, end, static_cast<uint32_t>(word));
    return it != end && *it == word;
}

__attribute__((always_inline)) inline bool pushRecord(SchemaParserRuntime& parser, uint32_t words, bool state) {
    void* block = parser.validationStack.allocate(uint64_t{words} * sizeof(uint64_t));
    if (block == nullptr) {
        return parser.failStackExhausted();
    }
    auto* record = static_cast<uint64_t*>(block);
    std::fill(record, record + words, uint64_t{0});
    if (state) {
        record[0] = ValidationStartState;
    }
    return true;
}

}  // namespace

bool sortedHashesContain(const uint32_t* sorted, uint32_t count, uint64_t word) {
    return hashesContain(sorted, count, word);
}

bool pushValidationRecord(SchemaParserRuntime& parser, uint32_t words, bool state) {
    return pushRecord(parser, words, state);
}

bool runOpenCheck(SchemaParserRuntime& parser, const OpenCheck& check) {
    // Stays null when the parent has no branch for this type, and the parent's record is then left
    // alone.
    const OpenBranch* branch = nullptr;
    if (check.branchCount != 0 && !parser.elementStack.empty()) {
        const uint64_t parent = parser.elementStack.back().typeId;
        const OpenBranch* end = check.branches + check.branchCount;
        const OpenBranch* it = std::lower_bound(check.branches, end, parent, [](const OpenBranch& b, uint64_t id) {
            return b.parentTypeId < id;
        });
        if (it != end && it->parentTypeId == parent) {
            branch = it;
        }
    }
    // The parent's record is on top; an empty validation stack gets no test.
    auto* record = static_cast<uint64_t*>(parser.validationStack.top());
    if (branch != nullptr && record != nullptr) {
        if (branch->counter != nullptr) {
            if (!openCounter(parser, check.nameHash, *branch->counter, branch->particle, record)) {
                return false;
            }
        } else if ((record[0] == ValidationStartState && branch->acceptsStart) ||
                   hashesContain(branch->accepted, branch->acceptedCount, record[0])) {
            // The state moves on just for an accepted child; after a tolerated error the next
            // sibling is tested against the last accepted one.
            record[0] = check.nameHash;
        } else if (parser.reportError(ERROR_VALIDATION_UNEXPECTED_ELEMENT, check.nameHash, nullptr, nullptr)) {
            return false;
        }
    }
    // Comes last, as the push covers the parent's record that the test above needs on top.
    return check.recordWords == 0 || pushRecord(parser, check.recordWords, check.recordIsState);
}

bool runCloseCheck(SchemaParserRuntime& parser, uint32_t nameHash, const CloseCheck& check) {
    if (!parser.validate) {
        return true;
    }
    auto* record = static_cast<uint64_t*>(parser.validationStack.top());
    if (record == nullptr) {
        return true;
    }
    if (check.counter != nullptr) {
        const CounterModel& model = *check.counter;
        bool anyPresent = false;
        for (uint32_t p = 0; p < model.count; ++p) {
            const CounterParticle& particle = model.particles[p];
            anyPresent = anyPresent || record[p] != 0;
            // An unused alternative of a choice is no failure here. With minOccurs 3, a choice
            // count of 2 is reported and 0 is not; in a sequence both are.
            const bool missing = model.isChoice ? (particle.minOccurs > 1 && record[p] != 0 &&
                                                   record[p] < particle.minOccurs)
                                                : record[p] < particle.minOccurs;
            if (missing &&
                report(parser, ERROR_VALIDATION_MIN_OCCURS_UNMATCHED, nameHash, "child: ", particle.name)) {
                return false;
            }
        }
        if (model.isChoice && model.choiceRequired && !anyPresent &&
            parser.reportError(ERROR_VALIDATION_CHOICE_NO_CHILD_PRESENT, nameHash, nullptr, nullptr)) {
            return false;
        }
    } else {
        // A word still at the start state means no child was accepted, so finalStart decides in
        // place of the list of finals.
        const bool final = record[0] == ValidationStartState
                               ? check.finalStart
                               : hashesContain(check.finals, check.finalCount, record[0]);
        if (!final && parser.reportError(ERROR_VALIDATION_UNEXPECTED_CLOSING_TAG, nameHash, nullptr, nullptr)) {
            return false;
        }
    }
    parser.validationStack.deallocate();
    return true;
}

bool endCountedList(SchemaParserRuntime& parser, bool flushed, ListChunkValidator finalCheck, uint32_t nameHash) {
    const uint64_t* count = listCountRecord(parser);
    if (count == nullptr) {
        return flushed;
    }
    // Runs before the pop because count points into the record.
    const ParseErrorType result = finalCheck(nullptr, *count);
    parser.validationStack.deallocate();
    // A stop answered to the flusher ends the element without a further report.
    if (!flushed) {
        return false;
    }
    return result == SIMPLE_TYPE_VALIDATION_OK || !parser.reportError(result, nameHash, nullptr, nullptr);
}

ParseErrorType matchNamePattern(NamePattern form, const char* text, uint64_t length) {
    if (text == nullptr) {
        return ERROR_VALIDATION_PATTERN;
    }
    std::string_view value(text, static_cast<std::size_t>(length));
    // Tests for empty first, as back() needs a character. "abc\n" is matched as "abc", and a lone
    // line feed becomes empty.
    if (!value.empty() && value.back() == '\n') {
        value.remove_suffix(1);
    }
    bool valid = false;
    switch (form) {
    case NamePattern::NCName: valid = Orvane::StringUtils::isNCName(value); break;
    case NamePattern::Name: valid = Orvane::StringUtils::isXmlName(value); break;
    case NamePattern::NMTOKEN: valid = Orvane::StringUtils::isNmToken(value); break;
    case NamePattern::SIDREF: valid = Orvane::StringUtils::isSidRef(value); break;
    }
    return valid ? SIMPLE_TYPE_VALIDATION_OK : ERROR_VALIDATION_PATTERN;
}

PatternCheck::PatternCheck(const char* pattern) : mHolder(pattern) {
    // A pattern that failed to compile leaves mData null, which match() tests.
    if (mHolder.getPattern() != nullptr) {
        mData = pcre2_match_data_create_from_pattern(mHolder.getPattern(), nullptr);
    }
}

PatternCheck::~PatternCheck() {
    // mHolder is destroyed after this body, and PCRE2 accepts a null block here.
    pcre2_match_data_free(mData);
}

ParseErrorType PatternCheck::match(const char* text, uint64_t length) const {
    if (mData == nullptr) {
        return ERROR_VALIDATION_PATTERN;
    }
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text != nullptr ? text : "");
    // Null text counts as the empty string. A mismatch and a PCRE2 error both give a negative
    // code, so either one fails the check.
    const int rc = pcre2_match(mHolder.getPattern(), subject, text != nullptr ? length : 0, 0, 0, mData, nullptr);
    return rc >= 0 ? SIMPLE_TYPE_VALIDATION_OK : ERROR_VALIDATION_PATTERN;
}
