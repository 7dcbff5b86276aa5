// deepdoc: writes a document whose depth only its references decide, for trying the
// tools and the host program on it.
//   deepdoc formulas COUNT OUT.dae    COLLADA 1.5, COUNT formulas each calling the next
//   deepdoc nodes COUNT OUT.dae       COLLADA 1.4.1, COUNT library nodes each instancing the next
#include "loader/tests/DeepDocuments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "formulas") != 0 && std::strcmp(argv[1], "nodes") != 0)) {
        std::fprintf(stderr, "usage: deepdoc formulas|nodes COUNT OUT.dae\n");
        return 2;
    }
    const int count = std::atoi(argv[2]);
    if (count < 1) {
        std::fprintf(stderr, "deepdoc: COUNT is a number from 1\n");
        return 2;
    }
    const std::string text = std::strcmp(argv[1], "formulas") == 0 ? DeepDocuments::chainedFormulas(count)
                                                                   : DeepDocuments::chainedInstanceNodes(count);
    std::ofstream out(argv[3], std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "deepdoc: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
