// Writes a grid document of the loader benchmark to a file, for timing whole processes
// (a load against a bare SAX pass) outside the benchmark: grid_document PATH [COLUMNS ROWS [four]].
// Two triangles a grid cell; without a size it is the benchmark's grid of 1000 by 1000 cells
// with POSITION and TEXCOORD at offsets 0 and 1 (6,000,000 indices to each).
#include "bench/common/GridDocument.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s PATH [COLUMNS ROWS [four]]\n", argv[0]);
        return 2;
    }
    benchtext::GridShape shape{1000, 1000, false};
    if (argc >= 4) {
        shape.columns = std::strtoull(argv[2], nullptr, 10);
        shape.rows = std::strtoull(argv[3], nullptr, 10);
    }
    if (argc == 5) {
        shape.fourOffsets = std::strcmp(argv[4], "four") == 0;
    }
    if (shape.columns == 0 || shape.rows == 0) {
        std::fprintf(stderr, "%s: the grid needs at least one column and one row\n", argv[0]);
        return 2;
    }
    const uint64_t size = benchtext::writeGridDocument(argv[1], shape);
    std::printf("%s: %llu bytes, %llu triangles, %llu float values, %llu indices\n", argv[1],
                static_cast<unsigned long long>(size), static_cast<unsigned long long>(shape.triangles()),
                static_cast<unsigned long long>(shape.floatValues()),
                static_cast<unsigned long long>(shape.indexValues()));
    return 0;
}
