// Character encodings libxml2 lacks where it has no iconv (the Windows build): there
// it reads only UTF-8, UTF-16, ASCII and ISO-8859-1 to -16 itself, so the single-byte
// code pages documents come in are given to it as encoding handlers.
#pragma once

#include <string_view>

// Whether documents are read in the encoding of this name (as an XML declaration gives it,
// in any case): the same in every build, those libxml2 reads where it has no iconv (UTF-8,
// UTF-16, ASCII, ISO-8859-1 to -16) and windows-1252, by the names it knows them by there.
// Where it has iconv libxml2 would read others too, whose tags the start-tag scanner cannot
// see (UTF-7, EBCDIC) or which the Windows build refuses.
bool isReadEncoding(std::string_view name);

// Registers windows-1252 (also named cp1252) with libxml2; later calls do nothing.
// The SAX adapter calls it before each parse where libxml2 has no iconv (Windows);
// elsewhere iconv reads these pages.
void registerLibxmlEncodings();

// The handler's conversions, in libxml2's form: they convert what fits, set *inLength
// to the bytes read and *outLength to the bytes written, and return the bytes written,
// or -2 at a byte (or character) the code page lacks, *inLength then stopping before it.
int windows1252ToUtf8(unsigned char* out, int* outLength, const unsigned char* in, int* inLength);
int utf8ToWindows1252(unsigned char* out, int* outLength, const unsigned char* in, int* inLength);
