// The host's small value types: time and intervals, class and interface
// ids, the growable table, the bit array and wide strings. Wide text is
// UTF-16 (char16_t), as on the host's platform.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/WindowsApi.h"

using TimeValue = int;
using MCHAR = char16_t;
// Windows declares its own.
#ifndef _WIN32
using ULONG = std::uint32_t;
using DWORD_PTR = std::uintptr_t;
using TCHAR = char16_t;
#endif

constexpr TimeValue TIME_NegInfinity = INT_MIN;
constexpr TimeValue TIME_PosInfinity = INT_MAX;

// A range of ticks, ends included.
class Interval {
public:
    Interval() = default;
    Interval(TimeValue s, TimeValue e) : start_(s), end_(e) {}
    TimeValue Start() const { return start_; }
    TimeValue End() const { return end_; }
    void Set(TimeValue s, TimeValue e) { start_ = s; end_ = e; }
    void SetStart(TimeValue s) { start_ = s; }
    void SetEnd(TimeValue e) { end_ = e; }
    void SetInfinite() { Set(TIME_NegInfinity, TIME_PosInfinity); }
    // Empty has one exact form, both ends at TIME_NegInfinity, and Empty() tests for that form. A
    // reversed range such as Set(10, 5) contains no tick, yet Empty() is false for it.
    void SetEmpty() { Set(TIME_NegInfinity, TIME_NegInfinity); }
    bool Empty() const { return start_ == TIME_NegInfinity && end_ == TIME_NegInfinity; }
    bool InInterval(TimeValue t) const { return t >= start_ && t <= end_; }
    // Intersection.
    Interval& operator&=(const Interval& o)
    {
        // Takes the later start and the earlier end: [0, 100] with [50, 200] gives [50, 100].
        // FOREVER changes nothing.
        start_ = start_ > o.start_ ? start_ : o.start_;
        end_ = end_ < o.end_ ? end_ : o.end_;
        // Ranges that don't meet cross over, as [0, 10] with [20, 30] gives start 20 and end 10;
        // they are turned into the one empty form so that Empty() and operator== recognise them.
        if (start_ > end_)
            SetEmpty();
        return *this;
    }
    bool operator==(const Interval& o) const { return start_ == o.start_ && end_ == o.end_; }

private:
    TimeValue start_ = TIME_NegInfinity;
    TimeValue end_ = TIME_NegInfinity;
};

#define FOREVER Interval(TIME_NegInfinity, TIME_PosInfinity)
#define NEVER Interval(TIME_NegInfinity, TIME_NegInfinity)

// A class's identity: two 32-bit words.
class Class_ID {
public:
    Class_ID() = default;
    Class_ID(ULONG a, ULONG b) : a_(std::uint32_t(a)), b_(std::uint32_t(b)) {}
    ULONG PartA() const { return a_; }
    ULONG PartB() const { return b_; }
    void SetPartA(ULONG a) { a_ = std::uint32_t(a); }
    void SetPartB(ULONG b) { b_ = std::uint32_t(b); }
    bool operator==(const Class_ID& o) const { return a_ == o.a_ && b_ == o.b_; }
    bool operator!=(const Class_ID& o) const { return !(*this == o); }
    bool operator<(const Class_ID& o) const { return a_ < o.a_ || (a_ == o.a_ && b_ < o.b_); }

private:
    // All ones, so a default Class_ID equals none of the ids in ClassIds.h.
    std::uint32_t a_ = 0xffffffff;
    std::uint32_t b_ = 0xffffffff;
};

// An interface's identity: two 32-bit words.
class Interface_ID {
public:
    Interface_ID() = default;
    Interface_ID(ULONG a, ULONG b) : a_(std::uint32_t(a)), b_(std::uint32_t(b)) {}
    ULONG PartA() const { return a_; }
    ULONG PartB() const { return b_; }
    bool operator==(const Interface_ID& o) const { return a_ == o.a_ && b_ == o.b_; }
    bool operator!=(const Interface_ID& o) const { return !(*this == o); }
    bool operator<(const Interface_ID& o) const { return a_ < o.a_ || (a_ == o.a_ && b_ < o.b_); }

private:
    std::uint32_t a_ = 0;
    std::uint32_t b_ = 0;
};

using SClass_ID = ULONG;

// The host's growable table of plain values.
template <typename T>
class Tab {
public:
    int Count() const { return int(items_.size()); }
    // Resizes; new entries are value-initialised.
    int SetCount(int n, bool /*resize*/ = true)
    {
        // A negative count is treated as zero. Growing keeps the present entries; shrinking drops
        // them from the end.
        items_.resize(n < 0 ? 0 : std::size_t(n));
        return Count();
    }
    void ZeroCount() { items_.clear(); }
    // Appends `n` items; returns the index of the first.
    int Append(int n, const T* items, int /*extra*/ = 0)
    {
        // `items` must not point into this table, because push_back may move its storage during
        // the loop. With `n` zero or less nothing is added and the present count comes back.
        int at = Count();
        for (int i = 0; i < n; ++i)
            items_.push_back(items[i]);
        return at;
    }
    int Insert(int at, int n, const T* items)
    {
        // `at` must lie in 0..Count(); unlike in the index operators this is not checked. Count()
        // itself appends.
        items_.insert(items_.begin() + at, items, items + n);
        return at;
    }
    int Delete(int start, int n)
    {
        items_.erase(items_.begin() + start, items_.begin() + start + n);
        return Count();
    }
    // A negative index becomes a huge size_t, so it fails the same bounds check as one past the
    // end and throws std::out_of_range.
    T& operator[](int i) { return items_.at(std::size_t(i)); }
    const T& operator[](int i) const { return items_.at(std::size_t(i)); }
    // The pointer holds until the table next changes size. On an empty table Addr(0) throws and
    // doesn't give null.
    T* Addr(int i) { return &items_.at(std::size_t(i)); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T> items_;
};

// A fixed-size set of bits.
class BitArray {
public:
    BitArray() = default;
    explicit BitArray(int n) { SetSize(n); }
    void SetSize(int n, int save = 0)
    {
        // By default a resize clears every bit, even when the size stays the same; a non-zero
        // `save` keeps the old bits and adds new ones as false.
        if (!save)
            bits_.assign(n < 0 ? 0 : std::size_t(n), false);
        else
            bits_.resize(n < 0 ? 0 : std::size_t(n), false);
    }
    int GetSize() const { return int(bits_.size()); }
    void Set(int i) { bits_.at(std::size_t(i)) = true; }
    void Set(int i, int v) { bits_.at(std::size_t(i)) = v != 0; }
    void Clear(int i) { bits_.at(std::size_t(i)) = false; }
    void SetAll() { bits_.assign(bits_.size(), true); }
    void ClearAll() { bits_.assign(bits_.size(), false); }
    int operator[](int i) const { return bits_.at(std::size_t(i)) ? 1 : 0; }
    int NumberSet() const
    {
        int n = 0;
        for (bool b : bits_)
            n += b ? 1 : 0;
        return n;
    }
    // Tells whether no bit is set, whatever the size: a BitArray of 8 clear bits is empty while
    // GetSize() gives 8.
    bool IsEmpty() const { return NumberSet() == 0; }

private:
    std::vector<bool> bits_;
};

// The host's wide string.
class WStr {
public:
    WStr() = default;
    // Takes null as the empty string, so isNull() can't tell the two apart.
    WStr(const char16_t* s) : s_(s ? s : u"") {}
    WStr(std::u16string s) : s_(std::move(s)) {}
    const char16_t* data() const { return s_.c_str(); }
    operator const char16_t*() const { return s_.c_str(); }
    int Length() const { return int(s_.size()); }
    int length() const { return int(s_.size()); }
    bool isNull() const { return s_.empty(); }
    const std::u16string& str() const { return s_; }
    bool operator==(const WStr& o) const { return s_ == o.s_; }
    bool operator<(const WStr& o) const { return s_ < o.s_; }
    WStr& operator+=(const WStr& o)
    {
        s_ += o.s_;
        return *this;
    }
    // Only the "%s" conversion, which is all plug-ins here use.
    void printf(const char16_t* format, const char16_t* text)
    {
        // The old text goes first, so neither `format` nor `text` may point into this string.
        s_.clear();
        for (const char16_t* p = format ? format : u""; *p; ++p) {
            // Looking one ahead stays within the text, since at worst p[1] is the terminator.
            // "Bone %s" with "Arm" gives "Bone Arm"; each further %s gets the same text, and other
            // sequences such as %d or %% are copied as they stand.
            if (p[0] == u'%' && p[1] == u's') {
                s_ += text ? text : u"";
                ++p;
            } else {
                s_ += *p;
            }
        }
    }

private:
    std::u16string s_;
};
using MSTR = WStr;
using TSTR = WStr;

// UTF-8 and UTF-16 conversions for the stand-in's own use (scene files,
// messages); invalid input is replaced by U+FFFD.
std::u16string utf8ToUtf16(const std::string& s);
std::string utf16ToUtf8(const std::u16string& s);
