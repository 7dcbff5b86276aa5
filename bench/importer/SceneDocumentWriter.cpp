// Writes a document of the document-cost benchmark to a file, for running the stand-in host
// program on it as a user does: scene_document animations|hierarchy|empty|tree|skin|scenes|libraries COUNT PATH.
#include "bench/common/SceneDocuments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* const shapes[] = {"animations", "hierarchy", "empty", "tree", "skin", "scenes", "libraries"};
    int shape = -1;
    for (int i = 0; argc == 4 && i < 7; ++i) {
        if (std::strcmp(argv[1], shapes[i]) == 0) {
            shape = i;
        }
    }
    const unsigned long long count = argc == 4 ? std::strtoull(argv[2], nullptr, 10) : 0;
    if (shape < 0 || count == 0) {
        std::fprintf(stderr, "usage: %s animations|hierarchy|empty|tree|skin|scenes|libraries COUNT PATH\n", argv[0]);
        return 2;
    }
    const uint64_t size = benchtext::writeSceneDocument(argv[3], static_cast<benchtext::SceneShape>(shape), count);
    std::printf("%s: %llu bytes\n", argv[3], static_cast<unsigned long long>(size));
    return 0;
}
