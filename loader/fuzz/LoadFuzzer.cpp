// libFuzzer target: one buffer through the whole load road (parser, part loaders,
// post-processing) into a writer that keeps nothing.
#include "loader/DocumentLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class DiscardingWriter : public Daskel::IWriter {
public:
    void cancel(const std::string&) override {}
    void start() override {}
    void finish() override {}
    bool writeGlobalAsset(const Daskel::FileInfo*) override { return true; }
    bool writeScene(const Daskel::Scene*) override { return true; }
    bool writeVisualScene(const Daskel::VisualScene*) override { return true; }
    bool writeLibraryNodes(const Daskel::LibraryNodes*) override { return true; }
    bool writeGeometry(const Daskel::Geometry*) override { return true; }
    bool writeMaterial(const Daskel::Material*) override { return true; }
    bool writeEffect(const Daskel::Effect*) override { return true; }
    bool writeCamera(const Daskel::Camera*) override { return true; }
    bool writeImage(const Daskel::Image*) override { return true; }
    bool writeLight(const Daskel::Light*) override { return true; }
    bool writeAnimation(const Daskel::Animation*) override { return true; }
    bool writeAnimationList(const Daskel::AnimationList*) override { return true; }
    bool writeSkinControllerData(const Daskel::SkinControllerData*) override { return true; }
    bool writeController(const Daskel::Controller*) override { return true; }
    bool writeFormulas(const Daskel::Formulas*) override { return true; }
    bool writeKinematicsScene(const Daskel::KinematicsScene*) override { return true; }
};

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
    DiscardingWriter writer;
    Morrask::DocumentLoader loader(&errors);
    // A scheme without local files: references never reach the file system.
    loader.loadDocument("fuzz:input.dae", reinterpret_cast<const char*>(data), size, &writer);
    // A second load through the same loader, as the importer does.
    loader.loadDocument("fuzz:input.dae", reinterpret_cast<const char*>(data), size, &writer);
    return 0;
}
