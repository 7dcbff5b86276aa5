// Text of the large documents the benchmarks generate: a temporary file and the
// number runs of a mesh, written in chunks so memory stays small.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace benchtext {

// A new empty temporary file named after `pattern` (ending in XXXXXX and then `suffixLength`
// characters); its path. Exits when none can be made.
inline std::string temporaryFile(std::string pattern, int suffixLength = 0) {
    const int fd = mkstemps(pattern.data(), suffixLength);
    if (fd < 0) {
        std::perror("mkstemps");
        std::exit(1);
    }
    close(fd);
    return pattern;
}

// Three values to a line, flushed to the file every 60 KB.
class RunWriter {
public:
    explicit RunWriter(std::FILE* file) : mFile(file) {}
    ~RunWriter() { flush(); }
    void value(const char* text, std::size_t length) {
        mLine.append(text, length);
        mLine += (++mCount % 3 == 0) ? '\n' : ' ';
        if (mLine.size() > 60000) {
            flush();
        }
    }
    void flush() {
        std::fwrite(mLine.data(), 1, mLine.size(), mFile);
        mLine.clear();
    }

private:
    std::FILE* mFile;
    std::string mLine;
    uint64_t mCount = 0;
};

// `count` random coordinates in [-1000, 1000], each as "%.6g".
inline void writeCoordinates(std::FILE* file, uint64_t count, std::mt19937& random) {
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    RunWriter out(file);
    char buffer[64];
    for (uint64_t i = 0; i < count; ++i) {
        const int n = std::snprintf(buffer, sizeof buffer, "%.6g", static_cast<double>(coordinate(random)));
        out.value(buffer, static_cast<std::size_t>(n));
    }
}

// The indices 0 .. count-1.
inline void writeIndices(std::FILE* file, uint64_t count) {
    RunWriter out(file);
    for (uint64_t i = 0; i < count; ++i) {
        const std::string text = std::to_string(i);
        out.value(text.data(), text.size());
    }
}

}  // namespace benchtext
