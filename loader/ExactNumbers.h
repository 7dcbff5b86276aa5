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
    // Starts on the text of a new list; what an earlier list left is dropped.
    void start();
    bool isActive() const { return mActive; }
    // One piece of the list's text, as the schema parser receives it.
    void addText(const char* text, uint64_t length);
    // Ends the list: its numbers in double, or none when they are not the floats the
    // parser delivered (text the parser refused leaves its list short).
    std::vector<double> finish(const float* delivered, uint64_t count);

private:
    // Converts the pending text; a number that runs into its end waits for the next piece
    // unless this is the last.
    void convert(bool last);

    bool mActive = false;
    bool mFailed = false;
    std::string mPending;
    std::vector<float> mSingles;
    std::vector<double> mDoubles;
};

}  // namespace Morrask
