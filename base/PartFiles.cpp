#include "base/PartFiles.h"

#include <algorithm>

#include "base/FileSystem.h"
#include "base/WindowsApi.h"

namespace Orvane::Files {
namespace {

// A volume served from a system that keeps names as UTF-8 (a share, Wine's
// drives) reports its limit in UTF-16 units and yet holds each name to 255
// bytes: a part name, whose length is ours to choose, keeps within both.
constexpr std::size_t UTF8_NAME_BYTES = 255;

bool continuesCharacter(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The units of one character of `bytes` bytes of UTF-8: one beyond the basic
// plane is a surrogate pair.
std::size_t unitsOfCharacter(std::size_t bytes)
{
    if (Win::NAMES_COUNTED_IN_UTF8)
        return bytes;
    return bytes == 4 ? 2 : 1;
}

}  // namespace

std::size_t nameLength(std::string_view name)
{
    std::size_t units = 0;
    for (std::size_t at = 0; at < name.size();) {
        std::size_t next = at + 1;
        while (next < name.size() && continuesCharacter(name[next]))
            ++next;
        units += unitsOfCharacter(next - at);
        at = next;
    }
    return units;
}

bool nameFits(std::string_view name, std::size_t limit)
{
    return nameLength(name) <= limit;
}

namespace {

// `leaf`, shortened to leave room, and then ".N" for `attempt` past 0 and `suffix`.
std::string nameWithSuffix(std::string_view leaf, int attempt, std::size_t limit, std::string_view suffix)
{
    std::string tail = attempt == 0 ? std::string() : "." + std::to_string(attempt);
    tail += suffix;
    // As much of the leaf as fits before the tail (ASCII: a unit a byte), a
    // whole character at a time, so no sequence or surrogate pair is split.
    std::size_t units = 0;
    std::size_t kept = 0;
    while (kept < leaf.size()) {
        std::size_t next = kept + 1;
        while (next < leaf.size() && continuesCharacter(leaf[next]))
            ++next;
        const std::size_t more = unitsOfCharacter(next - kept);
        if (units + more + tail.size() > limit || next + tail.size() > UTF8_NAME_BYTES)
            break;
        units += more;
        kept = next;
    }
    if (kept == 0)
        return std::string();
    return std::string(leaf.substr(0, kept)) + tail;
}

bool endsWith(std::string_view name, std::string_view suffix)
{
    // Most names end in ASCII, which compares by its letters alone; a folder's clean-up
    // asks this of each entry, for each target.
    if (name.size() >= suffix.size()) {
        const std::string_view tail = name.substr(name.size() - suffix.size());
        if (std::all_of(tail.begin(), tail.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
            return name.size() > suffix.size() &&
                   std::equal(tail.begin(), tail.end(), suffix.begin(),
                              [&](char a, char b) { return upper(a) == upper(b); });
        }
    }
    const std::u16string entry = comparableForm(name);
    const std::u16string end = comparableForm(suffix);
    return entry.size() > end.size() && entry.compare(entry.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string partFileName(std::string_view leaf, int attempt, std::size_t limit)
{
    return nameWithSuffix(leaf, attempt, limit, PART_FILE_SUFFIX);
}

std::string asideFileName(std::string_view leaf, int attempt, std::size_t limit)
{
    return nameWithSuffix(leaf, attempt, limit, ASIDE_FILE_SUFFIX);
}

std::string liveMarkName(int attempt)
{
    return nameWithSuffix("export", attempt, 255, LIVE_MARK_SUFFIX);
}

bool isLiveMarkName(std::string_view name)
{
    return endsWith(name, LIVE_MARK_SUFFIX);
}

bool isPartFileName(std::string_view name)
{
    return endsWith(name, PART_FILE_SUFFIX);
}

bool isPartFileNameOf(std::string_view name, std::string_view leaf, std::size_t limit)
{
    if (!isPartFileName(name))
        return false;
    const std::u16string entry = comparableForm(name);
    const auto givenFor = [&](int attempt) {
        const std::string expected = partFileName(leaf, attempt, limit);
        return !expected.empty() && comparableForm(expected) == entry;
    };
    if (givenFor(0))
        return true;
    // ".N" before the suffix, N from 1 to the last attempt, as partFileName writes it.
    const std::string_view rest = name.substr(0, name.size() - PART_FILE_SUFFIX.size());
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view number = rest.substr(dot + 1);
    if (number.empty() || number.size() > 3 || number[0] == '0' ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return givenFor(std::stoi(std::string(number)));
}

}  // namespace Orvane::Files
