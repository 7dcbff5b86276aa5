#include "loader/ExactNumbers.h"

#include "parser/runtime/TextConverters.h"

#include <cstring>

namespace Morrask {

void ExactNumbers::start() {
    mActive = true;
    mFailed = false;
    mPending.clear();
    mSingles.clear();
    mDoubles.clear();
}

void ExactNumbers::addText(const char* text, uint64_t length) {
    if (!mActive || mFailed || text == nullptr || length == 0) {
        return;
    }
    mPending.append(text, static_cast<std::size_t>(length));
    convert(false);
}

void ExactNumbers::convert(bool last) {
    const char* const begin = mPending.data();
    const char* const end = begin + mPending.size();
    const char* p = begin;
    while (p < end) {
        const char* at = p;
        bool failed = false;
        float single = 0.0f;
        const double value = toDoubleFromRange(&at, end, failed, &single);
        if (at == end && !last) {
            break;
        }
        if (failed) {
            // Only blanks left, or a number cut by the list's end, which the parser drops as well.
            mFailed = at != end;
            p = end;
            break;
        }
        mSingles.push_back(single);
        mDoubles.push_back(value);
        p = at;
    }
    mPending.erase(0, static_cast<std::size_t>(p - begin));
}

std::vector<double> ExactNumbers::finish(const float* delivered, uint64_t count) {
    if (!mActive) {
        return {};
    }
    mActive = false;
    if (!mFailed) {
        convert(true);
    }
    std::vector<double> doubles;
    // Bit for bit: a NaN is the same NaN.
    if (!mFailed && count == mSingles.size() &&
        (count == 0 || std::memcmp(delivered, mSingles.data(), static_cast<std::size_t>(count) * sizeof(float)) == 0)) {
        doubles.swap(mDoubles);
    }
    mPending.clear();
    mSingles = {};
    mDoubles = {};
    return doubles;
}

}  // namespace Morrask
