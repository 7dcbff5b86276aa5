// The numbers of one float list in double precision, read from its text the way the
// schema parser reads the list in single precision: key times need more digits than a
// float holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Morrask {

class ExactNumbers {
public:
    // Starts on the text of a new list, with room for `expected` numbers; what an earlier list
    // left is dropped.
    void start(uint64_t expected = 0);
    bool isActive() const { return mActive; }
    // One piece of the list's text, as the schema parser receives it.
    void addText(const char* text, uint64_t length);
    // Ends the list: its numbers in double, or none when they are not the floats the
    // parser delivered (text the parser refused leaves its list short).
    std::vector<double> finish(const float* delivered, uint64_t count);

private:
    // Converts [p, end); a number that runs into the end waits for the next piece unless this
    // is the last. Answers where the text that waits begins.
    const char* convert(const char* p, const char* end, bool last);

    bool mActive = false;
    bool mFailed = false;
    std::string mPending;
    // The single-precision readings, by count and a hash of their bits: what the parser must
    // have delivered.
    uint64_t mSingles = 0;
    uint64_t mSinglesHash = 0;
    std::vector<double> mDoubles;
};

}  // namespace Morrask
