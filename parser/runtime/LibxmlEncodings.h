// Character encodings libxml2 lacks where it has no iconv (the Windows build): there
// it reads only UTF-8, UTF-16, ASCII and ISO-8859-1 to -16 itself, so the single-byte
// code pages documents come in are given to it as encoding handlers.
#pragma once

#include <cstdint>
#include <string_view>

// How libxml2 reads a document on from an XML declaration that names this encoding (in any
// case). The same in every build: read are the encodings libxml2 reads where it has no iconv
// (UTF-8, UTF-16, ASCII, ISO-8859-1 to -16) and windows-1252, by the names it knows them by
// there. Any other name is NOT_READ, also where iconv would read it: the start-tag scanner
// cannot see the tags of some (UTF-7, EBCDIC), and the Windows build refuses them all.
enum class DeclaredUnits : uint8_t {
    NOT_READ,
    // UTF-8 and UTF-16 by those names: libxml2 reads on as the document's first bytes show.
    AS_STARTED,
    // From the end of the name on, a byte at a time, or in UTF-16 units of that order.
    BYTES,
    UTF16_LITTLE,
    UTF16_BIG,
};
DeclaredUnits declaredUnits(std::string_view name);

// Registers windows-1252 (also named cp1252) with libxml2; later calls do nothing.
// The SAX adapter calls it before each parse where libxml2 has no iconv (Windows);
// elsewhere iconv reads these pages.
void registerLibxmlEncodings();

// The handler's conversions, in libxml2's form: they convert what fits, set *inLength
// to the bytes read and *outLength to the bytes written, and return the bytes written,
// or -2 at a byte (or character) the code page lacks, *inLength then stopping before it.
int windows1252ToUtf8(unsigned char* out, int* outLength, const unsigned char* in, int* inLength);
int utf8ToWindows1252(unsigned char* out, int* outLength, const unsigned char* in, int* inLength);
