// Helpers of the writer tests: a scratch folder, whole-file reads and documents written through a callback.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "writer/Pelto.h"
#include "writer/StreamWriter.h"

namespace WriterTest {

// A fresh file name in the test scratch folder; tests run in parallel processes.
inline std::string scratchPath(const std::string& stem) {
    static std::atomic<int> counter{0};
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "writer_tests";
    std::filesystem::create_directories(folder);
    return (folder / (stem + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".dae")).string();
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bytes a writer leaves after `body` ran and the writer was destroyed.
inline std::string written(const std::function<void(Wendric::StreamWriter&)>& body) {
    Wendric::initWriterConstants();
    const std::string path = scratchPath("doc");
    {
        Wendric::StreamWriter writer(path);
        body(writer);
    }
    std::string text = readFile(path);
    std::filesystem::remove(path);
    return text;
}

// Fixture that builds the writer constants first, as the module's load-time initialisation does.
class WriterFixture : public ::testing::Test {
protected:
    void SetUp() override { Wendric::initWriterConstants(); }
};

}  // namespace WriterTest
