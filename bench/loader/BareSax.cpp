// bare_sax FILE: one libxml2 SAX pass over a file with handlers that only count, as the
// loader benchmark's bare run does; the floor a whole-process load is compared with.
#include "bench/common/BareSax.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    baresax::Counts counts;
    const bool wellFormed = baresax::parseFile(argv[1], &counts);
    std::printf("elements %llu characters %llu\n", static_cast<unsigned long long>(counts.elements),
                static_cast<unsigned long long>(counts.characters));
    return wellFormed ? 0 : 1;
}
