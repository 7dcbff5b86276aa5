#include "host/win/WinApi.h"

#include <cstddef>
#include <string>

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

// Windows-1252 from 0x80 to 0x9F; the five unassigned bytes map to the C1
// control of the same value, as Windows does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t cp1252ToWide(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

// Returns -1 when the code page has no such character.
int wideToCp1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c)
            return 0x80 + i;
    return -1;
}

int fail(DWORD error)
{
    lastError = error;
    return 0;
}

// Output collector that counts when there is no buffer and fails when full.
template <typename Unit>
struct Output {
    Unit* data;
    int size;
    int used = 0;
    bool overflow = false;

    void put(Unit u)
    {
        if (size == 0) {
            ++used;
            return;
        }
        if (used >= size) {
            overflow = true;
            return;
        }
        data[used++] = u;
    }
};

// Decodes one UTF-8 sequence at text[i]; returns the code point or -1 when it
// is malformed (overlong, surrogate, above U+10FFFF, truncated), consuming the
// longest invalid prefix as one error.
long decodeUtf8(const unsigned char* text, std::size_t length, std::size_t& i)
{
    unsigned char b = text[i++];
    if (b < 0x80)
        return b;
    int extra;
    long cp;
    long min;
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1; cp = b & 0x1F; min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2; cp = b & 0x0F; min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3; cp = b & 0x07; min = 0x10000;
    } else {
        return -1;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= length || (text[i] & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (text[i++] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return cp;
}

}  // namespace

DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD error)
{
    lastError = error;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length,
                        char16_t* wide, int wideSize)
{
    if (!text || length == 0 || length < -1 || wideSize < 0 || (wideSize > 0 && !wide))
        return fail(ERROR_INVALID_PARAMETER);
    if (codePage != CP_ACP && codePage != CP_UTF8)
        return fail(ERROR_INVALID_PARAMETER);
    std::size_t n = length == -1 ? std::char_traits<char>::length(text) + 1 : std::size_t(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    Output<char16_t> out{wide, wideSize};
    if (codePage == CP_ACP) {
        for (std::size_t i = 0; i < n; ++i)
            out.put(cp1252ToWide(bytes[i]));
    } else {
        for (std::size_t i = 0; i < n;) {
            long cp = decodeUtf8(bytes, n, i);
            if (cp < 0) {
                if (flags & MB_ERR_INVALID_CHARS)
                    return fail(ERROR_NO_UNICODE_TRANSLATION);
                cp = 0xFFFD;
            }
            if (cp >= 0x10000) {
                cp -= 0x10000;
                out.put(char16_t(0xD800 + (cp >> 10)));
                out.put(char16_t(0xDC00 + (cp & 0x3FF)));
            } else {
                out.put(char16_t(cp));
            }
        }
    }
    if (out.overflow)
        return fail(ERROR_INSUFFICIENT_BUFFER);
    return out.used;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* wide, int length,
                        char* text, int textSize, const char* defaultChar, BOOL* usedDefault)
{
    if (!wide || length == 0 || length < -1 || textSize < 0 || (textSize > 0 && !text))
        return fail(ERROR_INVALID_PARAMETER);
    if (codePage != CP_ACP && codePage != CP_UTF8)
        return fail(ERROR_INVALID_PARAMETER);
    // The default character is meaningless for UTF-8, as on Windows.
    if (codePage == CP_UTF8 && (defaultChar || usedDefault))
        return fail(ERROR_INVALID_PARAMETER);
    std::size_t n = length == -1 ? std::char_traits<char16_t>::length(wide) + 1 : std::size_t(length);
    Output<char> out{text, textSize};
    if (usedDefault)
        *usedDefault = FALSE;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (codePage == CP_UTF8 && (flags & WC_ERR_INVALID_CHARS))
                return fail(ERROR_NO_UNICODE_TRANSLATION);
            cp = 0xFFFD;  // a lone surrogate
        }
        if (codePage == CP_ACP) {
            int byte = cp < 0x10000 ? wideToCp1252(char16_t(cp)) : -1;
            if (byte < 0) {
                out.put(defaultChar ? *defaultChar : '?');
                if (usedDefault)
                    *usedDefault = TRUE;
            } else {
                out.put(char(byte));
            }
        } else if (cp < 0x80) {
            out.put(char(cp));
        } else if (cp < 0x800) {
            out.put(char(0xC0 | (cp >> 6)));
            out.put(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.put(char(0xE0 | (cp >> 12)));
            out.put(char(0x80 | ((cp >> 6) & 0x3F)));
            out.put(char(0x80 | (cp & 0x3F)));
        } else {
            out.put(char(0xF0 | (cp >> 18)));
            out.put(char(0x80 | ((cp >> 12) & 0x3F)));
            out.put(char(0x80 | ((cp >> 6) & 0x3F)));
            out.put(char(0x80 | (cp & 0x3F)));
        }
    }
    if (out.overflow)
        return fail(ERROR_INSUFFICIENT_BUFFER);
    return out.used;
}
