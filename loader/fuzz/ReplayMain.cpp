// Runs the fuzz target without libFuzzer: over every file named (folders are walked),
// as libFuzzer does over a corpus with -runs=0. With "--mutate SECONDS" it then keeps
// feeding it mutated copies of those files (byte changes, cuts, repeated pieces),
// from a fixed seed, until the time is up.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Reads the inputs into memory first, then runs them through the fuzz target in argument order,
// and last runs mutated copies while time remains. The copies are made from the strings held in
// memory, so collecting has to be over before the first run. One random engine is passed by
// reference from main to mutate, so a single sequence drives both the choice of an input and the
// edits made to it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

// A file found in a folder comes back through here as a path of its own, so the reading is written
// once. An empty file adds an empty string, which is run like other inputs.
void collect(const std::filesystem::path& path, std::vector<std::string>& inputs) {
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            if (entry.is_regular_file()) {
                collect(entry.path(), inputs);
            }
        }
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    inputs.push_back(text.str());
}

void run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

std::string mutate(const std::string& input, std::mt19937_64& random) {
    static const char* const pieces[] = {"<", ">", "/", "\"", "#", "&amp;", "count=\"4000000000\"", "stride=\"0\"",
                                         "<node>", "</node>", "<p>", "1 2 3", "-1", "1e39", "NaN", "<extra>",
                                         "<technique profile=\"X\">", "xmlns=\"urn:x\"", "url=\"#\"", "\xff"};
    std::string text = input;
    const int edits = 1 + static_cast<int>(random() % 8);
    // An erase or a cut at 0 can leave no text, and the modulo below would then divide by zero.
    for (int i = 0; i < edits && !text.empty(); ++i) {
        const std::size_t at = random() % text.size();
        switch (random() % 5) {
        case 0:
            text[at] = static_cast<char>(random());
            break;
        case 1:
            // Takes out 0 to 63 bytes; erase stops by itself at the end of the text.
            text.erase(at, random() % 64);
            break;
        case 2:
            text.insert(at, pieces[random() % (sizeof pieces / sizeof pieces[0])]);
            break;
        case 3:
            // substr makes a copy first, so the text can be inserted into itself.
            text.insert(at, text.substr(random() % text.size(), random() % 256));
            break;
        default:
            text.resize(at);
            break;
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mutate") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            collect(argv[i], inputs);
        }
    }
    if (inputs.empty()) {
        // Shared by the replays of both fuzz targets.
        std::fprintf(stderr, "usage: %s [--mutate SECONDS] <file or folder>...\n", argv[0]);
        return 2;
    }
    for (const std::string& input : inputs) {
        run(input);
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    if (seconds > 0) {
        std::mt19937_64 random(20141107);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        uint64_t runs = 0;
        // The clock is read between runs, so a long run can pass the end time.
        while (std::chrono::steady_clock::now() < end) {
            run(mutate(inputs[random() % inputs.size()], random));
            ++runs;
        }
        std::printf("mutated runs %llu\n", static_cast<unsigned long long>(runs));
    }
    return 0;
}
