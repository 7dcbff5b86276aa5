#include "base/StringUtils.h"

#include "base/Exception.h"
#include "base/WindowsApi.h"

#include <libxml/chvalid.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Orvane {
namespace {

// Continuation bytes that follow a lead byte, by the lead byte's value.
constexpr int trailingBytesFor(unsigned char lead)
{
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// Subtracted after accumulating a sequence, to remove the lead and continuation marks.
constexpr std::uint32_t kOffsetsFromUtf8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                               0x03C82080UL, 0xFA082080UL, 0x82082080UL};

// Lead-byte marks by sequence length.
constexpr unsigned char kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

constexpr std::uint32_t kMaxBmp = 0xFFFF;
constexpr std::uint32_t kMaxLegalUtf32 = 0x10FFFF;
constexpr std::uint32_t kSurrogateHighStart = 0xD800;
constexpr std::uint32_t kSurrogateHighEnd = 0xDBFF;
constexpr std::uint32_t kSurrogateLowStart = 0xDC00;
constexpr std::uint32_t kSurrogateLowEnd = 0xDFFF;

// The character classes of XML names, as the schema validator checks an
// xs:NCName or xs:ID: letters of every script or "_" first, then also digits,
// ".", "-", combining marks and extenders.
bool isNameStart(std::uint32_t c)
{
    return c == '_' || xmlIsBaseChar(c) || xmlIsIdeographic(c);
}

bool isNameTail(std::uint32_t c)
{
    return isNameStart(c) || c == '-' || c == '.' || xmlIsDigit(c) || xmlIsCombining(c) || xmlIsExtender(c);
}

// The code point of the well-formed UTF-8 sequence at `at`, and its length;
// length 0 when the bytes there are no such sequence.
std::uint32_t codePointAt(std::string_view text, std::size_t at, int& length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const int wanted = trailingBytesFor(bytes[0]) + 1;
    length = 0;
    if (wanted > 4 || at + std::size_t(wanted) > text.size() || !StringUtils::isLegalUtf8(bytes, wanted))
        return 0;
    std::uint32_t c = 0;
    for (int i = 0; i < wanted; ++i)
        c = (c << 6) + bytes[i];
    length = wanted;
    return c - kOffsetsFromUtf8[wanted - 1];
}

// The ASCII part of the same classes, tested without decoding: most names are ASCII only.
bool isAsciiNameStart(unsigned char c)
{
    const unsigned char lower = c | 0x20;
    return (lower >= 'a' && lower <= 'z') || c == '_';
}

bool isAsciiNameTail(unsigned char c)
{
    return isAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// isAsciiNameTail, and ':', by byte; false from 0x80 on.
constexpr auto kAsciiNameTail = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x80; ++c) {
        const int lower = c | 0x20;
        table[std::size_t(c)] = (lower >= 'a' && lower <= 'z') || c == '_' || (c >= '0' && c <= '9') || c == '-' ||
                                c == '.' || c == ':';
    }
    return table;
}();

// The end of the run of name characters that starts at `at`: the first a name
// start unless `anyFirst`, colons taken when `colons`. `at` when there is none.
std::size_t nameRunEnd(std::string_view text, std::size_t at, bool colons, bool anyFirst)
{
    std::size_t i = at;
    while (i < text.size()) {
        const bool first = i == at && !anyFirst;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (!((first ? isAsciiNameStart(byte) : isAsciiNameTail(byte)) || (colons && byte == ':')))
                break;
            ++i;
            // The ASCII tail of the run, the most of any name, without the first's test.
            while (i < text.size() && kAsciiNameTail[static_cast<unsigned char>(text[i])] &&
                   (colons || text[i] != ':'))
                ++i;
            continue;
        }
        int length = 0;
        const std::uint32_t c = codePointAt(text, i, length);
        if (length == 0 || !(first ? isNameStart(c) : isNameTail(c)))
            break;
        i += std::size_t(length);
    }
    return i;
}

// From `at` to the end: one or more "/" and NCName, then at most two "(" digits ")".
// A "." and an NCName after the last step are name characters of that step.
bool isSidPath(std::string_view text, std::size_t at)
{
    bool steps = false;
    while (at < text.size() && text[at] == '/') {
        const std::size_t end = nameRunEnd(text, at + 1, false, false);
        if (end == at + 1)
            return false;
        at = end;
        steps = true;
    }
    if (!steps)
        return false;
    for (int groups = 0; at < text.size(); ++groups) {
        if (groups == 2 || text[at] != '(')
            return false;
        std::size_t digit = at + 1;
        while (digit < text.size() && text[digit] >= '0' && text[digit] <= '9')
            ++digit;
        if (digit == at + 1 || digit == text.size() || text[digit] != ')')
            return false;
        at = digit + 1;
    }
    return true;
}

}  // namespace

bool StringUtils::isNCName(std::string_view text)
{
    return !text.empty() && nameRunEnd(text, 0, false, false) == text.size();
}

bool StringUtils::isXmlName(std::string_view text)
{
    return !text.empty() && nameRunEnd(text, 0, true, false) == text.size();
}

bool StringUtils::isNmToken(std::string_view text)
{
    return !text.empty() && nameRunEnd(text, 0, true, true) == text.size();
}

bool StringUtils::isSidRef(std::string_view text)
{
    if (text.empty())
        return false;
    const std::size_t name = nameRunEnd(text, 0, false, false);
    if (name > 0 && isSidPath(text, name))
        return true;
    // Else the first step is any one character but a line break.
    int length = 0;
    codePointAt(text, 0, length);
    return length > 0 && text[0] != '\n' && text[0] != '\r' && isSidPath(text, std::size_t(length));
}

std::string StringUtils::translateToXML(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"': result += "&quot;"; break;
        case '&': result += "&amp;"; break;
        case '\'': result += "&apos;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        default: result += c; break;
        }
    }
    return result;
}

std::string StringUtils::escapeXml(const std::string& text)
{
    return translateToXML(text);
}

std::string StringUtils::checkNCName(const std::string& ncName)
{
    if (ncName.empty())
        return "_";
    std::string result;
    result.reserve(ncName.size());
    for (std::size_t at = 0; at < ncName.size();) {
        int length = 0;
        const std::uint32_t c = codePointAt(ncName, at, length);
        const bool kept = length > 0 && (result.empty() ? isNameStart(c) : isNameTail(c));
        if (kept) {
            result.append(ncName, at, std::size_t(length));
        } else {
            // One "_" per character; a byte that starts no character counts as one.
            result += '_';
        }
        at += std::size_t(length > 0 ? length : 1);
    }
    return result;
}

std::string StringUtils::checkID(const std::string& id)
{
    return checkNCName(id);
}

std::string StringUtils::replaceDotsWithUnderscores(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c == '.')
            c = '_';
    return result;
}

void StringUtils::replaceAll(std::string& text, const std::string& find, const std::string& replacement)
{
    if (find.empty())
        return;
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size()))
        text.replace(at, find.size(), replacement);
}

bool StringUtils::isLegalUtf8(const unsigned char* source, int length)
{
    if (length < 1 || length > 4)
        return false;
    const unsigned char lead = source[0];
    // Checked from the last byte back, as each length includes the shorter ones.
    if (length == 4 && (source[3] < 0x80 || source[3] > 0xBF))
        return false;
    if (length >= 3 && (source[2] < 0x80 || source[2] > 0xBF))
        return false;
    if (length >= 2) {
        const unsigned char second = source[1];
        if (second > 0xBF)
            return false;
        switch (lead) {
        case 0xE0: if (second < 0xA0) return false; break;  // overlong three-byte form
        case 0xED: if (second > 0x9F) return false; break;  // encoded surrogate
        case 0xF0: if (second < 0x90) return false; break;  // overlong four-byte form
        case 0xF4: if (second > 0x8F) return false; break;  // above U+10FFFF
        default: if (second < 0x80) return false; break;
        }
    }
    if (lead >= 0x80 && lead < 0xC2)
        return false;
    if (lead > 0xF4)
        return false;
    return true;
}

StringUtils::UtfResult StringUtils::convertUtf8ToUtf16(const unsigned char*& sourceStart,
                                                        const unsigned char* sourceEnd, char16_t*& targetStart,
                                                        char16_t* targetEnd)
{
    UtfResult result = UTF_OK;
    const unsigned char* source = sourceStart;
    char16_t* target = targetStart;
    while (source < sourceEnd) {
        const int extraBytes = trailingBytesFor(*source);
        if (extraBytes >= sourceEnd - source) {
            result = UTF_SOURCE_TRUNCATED;
            break;
        }
        if (!isLegalUtf8(source, extraBytes + 1)) {
            result = UTF_SOURCE_ILLEGAL;
            break;
        }
        const unsigned char* const characterStart = source;
        std::uint32_t ch = 0;
        for (int k = 0; k <= extraBytes; ++k) {
            ch += *source++;
            if (k < extraBytes)
                ch <<= 6;
        }
        ch -= kOffsetsFromUtf8[extraBytes];

        if (target >= targetEnd) {
            source = characterStart;
            result = UTF_TARGET_FULL;
            break;
        }
        if (ch <= kMaxBmp) {
            if (ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd) {
                source = characterStart;
                result = UTF_SOURCE_ILLEGAL;
                break;
            }
            *target++ = static_cast<char16_t>(ch);
        } else if (ch > kMaxLegalUtf32) {
            source = characterStart;
            result = UTF_SOURCE_ILLEGAL;
            break;
        } else {
            if (targetEnd - target < 2) {
                source = characterStart;
                result = UTF_TARGET_FULL;
                break;
            }
            ch -= 0x10000;
            *target++ = static_cast<char16_t>((ch >> 10) + kSurrogateHighStart);
            *target++ = static_cast<char16_t>((ch & 0x3FF) + kSurrogateLowStart);
        }
    }
    sourceStart = source;
    targetStart = target;
    return result;
}

StringUtils::UtfResult StringUtils::convertUtf16ToUtf8(const char16_t*& sourceStart, const char16_t* sourceEnd,
                                                        unsigned char*& targetStart, unsigned char* targetEnd)
{
    UtfResult result = UTF_OK;
    const char16_t* source = sourceStart;
    unsigned char* target = targetStart;
    while (source < sourceEnd) {
        const char16_t* const characterStart = source;
        std::uint32_t ch = *source++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd) {
            if (source >= sourceEnd) {
                source = characterStart;
                result = UTF_SOURCE_TRUNCATED;
                break;
            }
            const std::uint32_t low = *source;
            if (low < kSurrogateLowStart || low > kSurrogateLowEnd) {
                source = characterStart;
                result = UTF_SOURCE_ILLEGAL;
                break;
            }
            ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
            ++source;
        } else if (ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd) {
            source = characterStart;
            result = UTF_SOURCE_ILLEGAL;
            break;
        }

        int bytesToWrite = 4;
        if (ch < 0x80)
            bytesToWrite = 1;
        else if (ch < 0x800)
            bytesToWrite = 2;
        else if (ch < 0x10000)
            bytesToWrite = 3;
        if (targetEnd - target < bytesToWrite) {
            source = characterStart;
            result = UTF_TARGET_FULL;
            break;
        }
        target += bytesToWrite;
        unsigned char* out = target;
        for (int k = bytesToWrite; k > 1; --k) {
            *--out = static_cast<unsigned char>((ch | 0x80) & 0xBF);
            ch >>= 6;
        }
        *--out = static_cast<unsigned char>(ch | kFirstByteMark[bytesToWrite]);
    }
    sourceStart = source;
    targetStart = target;
    return result;
}

std::optional<WideString> StringUtils::tryUtf8ToWide(std::string_view utf8)
{
    const std::size_t n = utf8.size();
    // A sequence of k bytes never yields more than k units.
    std::vector<char16_t> buffer(n + 1);
    const auto* source = reinterpret_cast<const unsigned char*>(utf8.data());
    char16_t* target = buffer.data();
    if (convertUtf8ToUtf16(source, source + n, target, buffer.data() + n) != UTF_OK)
        return std::nullopt;
    return WideString(buffer.data(), target);
}

std::optional<std::string> StringUtils::tryWideToUtf8(std::u16string_view wide)
{
    const std::size_t n = wide.size();
    std::vector<unsigned char> buffer(4 * n + 1);
    const char16_t* source = wide.data();
    unsigned char* target = buffer.data();
    if (convertUtf16ToUtf8(source, source + n, target, buffer.data() + 4 * n) != UTF_OK)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(target - buffer.data()));
}

WideString StringUtils::utf8ToWide(const std::string& utf8)
{
    if (std::optional<WideString> wide = tryUtf8ToWide(utf8))
        return *std::move(wide);
    throw Exception(3, "Could not convert from UTF8 to wide string.");
}

std::string StringUtils::wideToUtf8(const WideString& wide)
{
    if (std::optional<std::string> utf8 = tryWideToUtf8(wide))
        return *std::move(utf8);
    throw Exception(4, "Could not convert from wide string to UTF8.");
}

WideString StringUtils::ansiToWide(const std::string& ansi)
{
    std::vector<char16_t> buffer(ansi.size() + 1);
    int written = 0;
    if (!ansi.empty())
        written = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                      Orvane::Win::winText(buffer.data()), static_cast<int>(buffer.size()));
    buffer[static_cast<std::size_t>(written)] = 0;
    return WideString(buffer.data());
}

std::string StringUtils::wideToAnsi(const WideString& wide)
{
    // No best fit: Windows would write "A" for "Ā" and "/" for "∕" otherwise.
    const LPCWSTR text = Orvane::Win::winText(wide.c_str());
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, buffer.data(), size, nullptr, nullptr);
    return std::string(buffer.data());
}

std::string StringUtils::ansiToUtf8(const std::string& ansi)
{
    return wideToUtf8(ansiToWide(ansi));
}

std::string StringUtils::utf8ToAnsi(const char* utf8, bool convert)
{
    if (!utf8)
        return std::string();
    if (!convert)
        return std::string(utf8);
    return wideToAnsi(utf8ToWide(utf8));
}

}  // namespace Orvane
