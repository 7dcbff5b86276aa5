#include "parser/collada14/EnumerationTables.h"

#include "parser/runtime/ElementHash.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

uint32_t firstTokenHash(const char* begin, const char* end) {
    if (begin == nullptr) {
        return 0;
    }
    while (begin != end && isBlank(*begin)) {
        ++begin;
    }
    uint32_t h = 0;
    for (; begin != end && !isBlank(*begin); ++begin) {
        h = elementHashStep(h, *begin);
    }
    return h;
}
