// The window readers of the index and float lists: whole windows of 64 bytes
// classified from SSE2 bit masks and their common forms converted at once. Internal
// to the runtime's list parsers: each reader stops where the token loop must read on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ParserConvert::ListWindows {

// Bytes the token loop reads past a window where a reader stopped short before it
// asks the reader again.
inline constexpr std::ptrdiff_t WINDOW = 64;

// Index lists are mostly runs of a few digits between blanks: a window of nothing else is
// read at once, its runs found from bit masks, until the block of LIST_BLOCK_ITEMS is full.
// Stops, with the cursor after the last run read, at a window holding anything else, a run
// of more than eight digits or one that may go on past the window.
void readIndexWindows(const char*& cursor, const char* end, uint64_t* block, uint64_t& count);

// Float lists are mostly plain numbers between blanks: a window of nothing but digits,
// points, signs and blanks is read at once, until the block is full. Stops, with the cursor
// after the last number read, at a window holding anything else, a number of another form
// (a sign inside, two points, more than eight digits on a side or fifteen in all) or one
// that may go on past the window; the token loop reads on from there, to the same values.
void readFloatWindows(const char*& cursor, const char* end, float* block, uint64_t& count);

}  // namespace ParserConvert::ListWindows

namespace ParserConvert {

// The reader for the block's item type.
inline void readListWindows(const char*& cursor, const char* end, uint64_t* block, uint64_t& count) {
    ListWindows::readIndexWindows(cursor, end, block, count);
}
inline void readListWindows(const char*& cursor, const char* end, float* block, uint64_t& count) {
    ListWindows::readFloatWindows(cursor, end, block, count);
}

}  // namespace ParserConvert
