/*
 * Turns the leading token of a text range into its element hash, the one form in which the tables
 * hold their literals.
 */
#include "parser/collada14/EnumerationTables.h"

#include "parser/runtime/ElementHash.h"
#include "parser/runtime/TextConverters.h"

uint32_t firstTokenHash(const char* begin, const char* end) {
    if (begin == nullptr) {
        return 0;
    }
    while (begin != end && isParserWhitespace(*begin)) {
        ++begin;
    }
    uint32_t h = 0;
    for (; begin != end && !isParserWhitespace(*begin); ++begin) {
        h = elementHashStep(h, *begin);
    }
    return h;
}
