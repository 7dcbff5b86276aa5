// A text dump of everything a load handed the recording writer, one line per fact, so
// that two loads can be compared line by line.
#pragma once

#include "LoaderTestSupport.h"

#include <string>
#include <vector>

namespace LoaderTest {

std::vector<std::string> dumpObjects(const RecordingWriter& writer);

// Loads the document at `path` (a file of the test data) into a fresh document loader.
std::vector<std::string> dumpDocument(const std::string& path, int32_t* errorCount = nullptr);

}  // namespace LoaderTest
