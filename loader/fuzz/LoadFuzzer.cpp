// libFuzzer target: one buffer through the whole load road (parser, part loaders,
// post-processing) into a writer that keeps nothing.
#include "loader/DiscardingWriter.h"
#include "loader/DocumentLoader.h"

#include <cstddef>
#include <cstdint>

namespace {

class QuietErrors : public Morrask::IErrorHandler {
public:
    bool handleError(const Morrask::IError* error) override {
        // Build every message: its text is part of what is tested.
        return error->getFullErrorMessage().empty();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    QuietErrors errors;
    Morrask::DiscardingWriter writer;
    Morrask::DocumentLoader loader(&errors);
    // A scheme without local files: references never reach the file system.
    loader.loadDocument("fuzz:input.dae", reinterpret_cast<const char*>(data), size, &writer);
    // A second load through the same loader, as the importer does.
    loader.loadDocument("fuzz:input.dae", reinterpret_cast<const char*>(data), size, &writer);
    return 0;
}
