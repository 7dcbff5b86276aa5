/*
 * Reads a float list's text a second time in double precision and hands the doubles out only when
 * this reading matches what the parser delivered. start() opens a list, addText() converts each
 * piece and holds an unfinished tail in mPending, and finish() converts that tail as the last
 * text. The count and bit hash of the float readings decide whether the doubles or an empty list
 * come back.
 */
#include "loader/ExactNumbers.h"

#include "parser/runtime/TextConverters.h"

#include <cstring>

namespace Morrask {

namespace {

constexpr uint64_t HASH_START = 14695981039346656037ull;

uint64_t hashStep(uint64_t hash, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (hash ^ bits) * 1099511628211ull;
}

}  // namespace

void ExactNumbers::start(uint64_t expected) {
    mActive = true;
    mFailed = false;
    mPending.clear();
    mSingles = 0;
    mSinglesHash = HASH_START;
    mDoubles.clear();
    mDoubles.reserve(static_cast<std::size_t>(expected));
}

void ExactNumbers::addText(const char* text, uint64_t length) {
    if (!mActive || mFailed || text == nullptr || length == 0) {
        return;
    }
    if (mPending.empty()) {
        // Most pieces start afresh: read in place, keep only what may go on in the next.
        const char* const end = text + length;
        const char* rest = convert(text, end, false);
        mPending.assign(rest, end);
        return;
    }
    mPending.append(text, static_cast<std::size_t>(length));
    const char* rest = convert(mPending.data(), mPending.data() + mPending.size(), false);
    // `rest` points into mPending, so its offset is worked out before erase() moves the
    // characters.
    mPending.erase(0, static_cast<std::size_t>(rest - mPending.data()));
}

const char* ExactNumbers::convert(const char* p, const char* end, bool last) {
    while (p < end) {
        const char* at = p;
        bool failed = false;
        float single = 0.0f;
        const double value = toDoubleFromRange(&at, end, failed, &single);
        // A number touching the end may go on in the next piece: after "1.2" a piece "5" makes it
        // 1.25, so nothing is counted yet and its text waits.
        if (at == end && !last) {
            return p;
        }
        if (failed) {
            // Only blanks left, or a number cut by the list's end, which the parser drops as well.
            mFailed = at != end;
            return end;
        }
        ++mSingles;
        mSinglesHash = hashStep(mSinglesHash, single);
        mDoubles.push_back(value);
        p = at;
    }
    return end;
}

std::vector<double> ExactNumbers::finish(const float* delivered, uint64_t count) {
    if (!mActive) {
        return {};
    }
    mActive = false;
    if (!mFailed) {
        // No more text can follow, so a number that ends the list, such as a final "2.5", is
        // counted now.
        convert(mPending.data(), mPending.data() + mPending.size(), true);
    }
    // Bit for bit: a NaN is the same NaN.
    uint64_t hash = HASH_START;
    for (uint64_t i = 0; i < count; ++i) {
        hash = hashStep(hash, delivered[i]);
    }
    std::vector<double> doubles;
    if (!mFailed && count == mSingles && hash == mSinglesHash) {
        doubles.swap(mDoubles);
    }
    mPending.clear();
    mDoubles = {};
    return doubles;
}

}  // namespace Morrask
