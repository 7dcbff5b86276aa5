/*
 * Translates windows-1252 to and from UTF-8 for libxml2 and tells from a declared encoding name
 * how a document is read on. Both converters go through a code point and share one table: a byte
 * indexes it, a character is searched for in it, so the two directions agree. Each counts a
 * character as read only once it is converted whole, so a call that runs out of room or input can
 * be resumed at the first unread byte. The name lookup shares no state with them.
 */
#include "parser/runtime/LibxmlEncodings.h"

#include <libxml/encoding.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

// Windows-1252 from 0x80 to 0x9F; 0 marks the five bytes the code page leaves
// unassigned, which iconv refuses too. The rest is ISO-8859-1.
constexpr uint16_t HIGH_CONTROLS[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Byte 0x80 gives 0x20AC, and 0xE9 stays 0xE9. Zero comes back for an unassigned byte as well as
// for byte 0, so the caller has to look at the byte to tell them apart.
uint32_t fromWindows1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? HIGH_CONTROLS[byte - 0x80] : byte;
}

// -1 when the code page has no such character.
int toWindows1252(uint32_t c) {
    // 0x80 to 0x9F must not pass through here: as code points they are control characters the
    // table does not hold, so they end at -1. Zero does return here, so the table's empty entries
    // never match in the search below.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    for (int i = 0; i < 32; ++i) {
        if (HIGH_CONTROLS[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

// In capitals, as libxml2 compares them: its own handlers' names, the ones it takes for them
// and the code page the adapter registers, with its alias. ISO-8859-12 was never assigned.
constexpr struct {
    std::string_view name;
    DeclaredUnits units;
} READ_ENCODINGS[] = {
    {"UTF-8", DeclaredUnits::AS_STARTED},       {"UTF8", DeclaredUnits::AS_STARTED},
    {"UTF-16", DeclaredUnits::AS_STARTED},      {"UTF16", DeclaredUnits::AS_STARTED},
    {"UTF-16LE", DeclaredUnits::UTF16_LITTLE},  {"UTF-16BE", DeclaredUnits::UTF16_BIG},
    {"ASCII", DeclaredUnits::BYTES},            {"US-ASCII", DeclaredUnits::BYTES},
    {"ISO-8859-1", DeclaredUnits::BYTES},       {"ISO-8859-2", DeclaredUnits::BYTES},
    {"ISO-8859-3", DeclaredUnits::BYTES},       {"ISO-8859-4", DeclaredUnits::BYTES},
    {"ISO-8859-5", DeclaredUnits::BYTES},       {"ISO-8859-6", DeclaredUnits::BYTES},
    {"ISO-8859-7", DeclaredUnits::BYTES},       {"ISO-8859-8", DeclaredUnits::BYTES},
    {"ISO-8859-9", DeclaredUnits::BYTES},       {"ISO-8859-10", DeclaredUnits::BYTES},
    {"ISO-8859-11", DeclaredUnits::BYTES},      {"ISO-8859-13", DeclaredUnits::BYTES},
    {"ISO-8859-14", DeclaredUnits::BYTES},      {"ISO-8859-15", DeclaredUnits::BYTES},
    {"ISO-8859-16", DeclaredUnits::BYTES},      {"ISO-LATIN-1", DeclaredUnits::BYTES},
    {"ISO-LATIN-2", DeclaredUnits::BYTES},      {"WINDOWS-1252", DeclaredUnits::BYTES},
    {"CP1252", DeclaredUnits::BYTES},
};

int finish(int* outLength, int written, int* inLength, int read, int result) {
    *outLength = written;
    *inLength = read;
    return result;
}

}  // namespace

DeclaredUnits declaredUnits(std::string_view name) {
    const auto capital = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (const auto& read : READ_ENCODINGS) {
        // The sizes are compared first because std::equal reads as many characters of `name` as
        // the entry has.
        if (read.name.size() == name.size() &&
            std::equal(read.name.begin(), read.name.end(), name.begin(), [&](char a, char b) { return a == capital(b); })) {
            return read.units;
        }
    }
    return DeclaredUnits::NOT_READ;
}

int windows1252ToUtf8(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
    int read = 0;
    int written = 0;
    while (read < *inLength) {
        const uint32_t c = fromWindows1252(in[read]);
        if (c == 0 && in[read] != 0) {
            return finish(outLength, written, inLength, read, -2);
        }
        // The largest value in the table is 0x2122, so three bytes are enough for every character.
        const int size = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        // A character is written whole or not at all: with two bytes of room left, one of three
        // bytes waits for the next call.
        if (written + size > *outLength) {
            break;
        }
        if (size == 1) {
            out[written++] = static_cast<unsigned char>(c);
        } else if (size == 2) {
            out[written++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            out[written++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            // 0x20AC is written as 0xE2 0x82 0xAC.
            out[written++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            out[written++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            out[written++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        ++read;
    }
    return finish(outLength, written, inLength, read, written);
}

int utf8ToWindows1252(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
    int read = 0;
    int written = 0;
    while (read < *inLength && written < *outLength) {
        const unsigned char lead = in[read];
        const int size = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (size == 0) {
            return finish(outLength, written, inLength, read, -2);
        }
        if (read + size > *inLength) {
            break;  // the rest of the character comes with the next call
        }
        // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. 0xE2 0x82 0xAC thus builds 0x2, 0x82, 0x20AC, which becomes byte 0x80.
        uint32_t c = size == 1 ? lead : lead & (0x7F >> size);
        for (int i = 1; i < size; ++i) {
            if ((in[read + i] & 0xC0) != 0x80) {
                return finish(outLength, written, inLength, read, -2);
            }
            c = (c << 6) | (in[read + i] & 0x3F);
        }
        const int byte = toWindows1252(c);
        if (byte < 0) {
            return finish(outLength, written, inLength, read, -2);
        }
        out[written++] = static_cast<unsigned char>(byte);
        read += size;
    }
    return finish(outLength, written, inLength, read, written);
}

void registerLibxmlEncodings() {
    // Tried again after a failed allocation. libxml2 keeps the handler until it cleans
    // up, which the module never asks for.
    static bool handler = false;
    // Kept apart from `handler`, so a failed alias is tried again without registering a second
    // handler.
    static bool alias = false;
    if (!handler) {
        handler = xmlNewCharEncodingHandler("WINDOWS-1252", windows1252ToUtf8, utf8ToWindows1252) != nullptr;
    }
    if (handler && !alias) {
        alias = xmlAddEncodingAlias("WINDOWS-1252", "CP1252") == 0;
    }
}
