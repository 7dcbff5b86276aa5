// colladaload: loads a document through the document loader into a counting writer;
// prints every error as one line, one line per object kind with its count, and
// "objects N errors M". Exit status 0 when the load finished, 1 when it failed, was
// cancelled or a critical error was reported, 2 on wrong usage; --help prints the usage.
#include "loader/DocumentLoader.h"
#include "tools/OneLine.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Takes the place of a real writer: it looks at none of the objects it is handed, only adds one to
// the tally of their kind, and returns true for each.
class CountingWriter : public Daskel::IWriter {
public:
    // The values index both counts and NAMES, so a new kind goes before KIND_COUNT, which sizes
    // the two arrays, and needs its name at the same position.
    enum Kind {
        GLOBAL_ASSET,
        SCENE,
        VISUAL_SCENE,
        LIBRARY_NODES,
        GEOMETRY,
        MATERIAL,
        EFFECT,
        CAMERA,
        IMAGE,
        LIGHT,
        ANIMATION,
        ANIMATION_LIST,
        SKIN_CONTROLLER_DATA,
        CONTROLLER,
        FORMULAS,
        KINEMATICS_SCENE,
        KIND_COUNT,
    };
    // Must stay in the order of Kind. A name too many does not compile, but one too few leaves a
    // null pointer at the end, which main would pass to printf.
    static constexpr std::array<const char*, KIND_COUNT> NAMES = {
        "global_asset", "scene", "visual_scene", "library_nodes", "geometry", "material",
        "effect", "camera", "image", "light", "animation", "animation_list",
        "skin_controller_data", "controller", "formulas", "kinematics_scene"};

    // The message is dropped. Only the flag is kept, and main turns it into exit status 1 even if
    // the load itself returns true.
    void cancel(const std::string&) override { cancelled = true; }
    void start() override {}
    void finish() override {}
    bool writeGlobalAsset(const Daskel::FileInfo*) override { return count(GLOBAL_ASSET); }
    bool writeScene(const Daskel::Scene*) override { return count(SCENE); }
    bool writeVisualScene(const Daskel::VisualScene*) override { return count(VISUAL_SCENE); }
    bool writeLibraryNodes(const Daskel::LibraryNodes*) override { return count(LIBRARY_NODES); }
    bool writeGeometry(const Daskel::Geometry*) override { return count(GEOMETRY); }
    bool writeMaterial(const Daskel::Material*) override { return count(MATERIAL); }
    bool writeEffect(const Daskel::Effect*) override { return count(EFFECT); }
    bool writeCamera(const Daskel::Camera*) override { return count(CAMERA); }
    bool writeImage(const Daskel::Image*) override { return count(IMAGE); }
    bool writeLight(const Daskel::Light*) override { return count(LIGHT); }
    bool writeAnimation(const Daskel::Animation*) override { return count(ANIMATION); }
    bool writeAnimationList(const Daskel::AnimationList*) override { return count(ANIMATION_LIST); }
    bool writeSkinControllerData(const Daskel::SkinControllerData*) override { return count(SKIN_CONTROLLER_DATA); }
    bool writeController(const Daskel::Controller*) override { return count(CONTROLLER); }
    bool writeFormulas(const Daskel::Formulas*) override { return count(FORMULAS); }
    bool writeKinematicsScene(const Daskel::KinematicsScene*) override { return count(KINEMATICS_SCENE); }

    std::array<uint64_t, KIND_COUNT> counts{};
    bool cancelled = false;

private:
    // Kind is an unscoped enum, so it converts to the array index by itself. KIND_COUNT must not
    // be passed, as it lies one past the last element.
    bool count(Kind kind) {
        ++counts[kind];
        return true;
    }
};

class PrintingErrors : public Morrask::IErrorHandler {
public:
    bool handleError(const Morrask::IError* error) override {
        colladatools::printOneLine(error->getFullErrorMessage());
        ++count;
        // Severity 1 marks the run as failed, and no later error clears the flag. Errors of other
        // severities are printed and counted but leave the exit status alone.
        if (error->getSeverity() == 1) critical = true;
        return false;
    }
    uint64_t count = 0;
    bool critical = false;
};

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: colladaload <document.dae>\n"
                 "Loads the document, and every local document it refers to, through the document\n"
                 "loader; prints every error as one line, one line per object kind with its count,\n"
                 "and \"objects N errors M\".\n"
                 "  --help  print this text\n"
                 "A critical error reported fails the load.\n"
                 "Exit status: 0 the load finished, 1 it failed or was cancelled, 2 wrong usage.\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Help is recognised only as the sole argument; with a second argument the call counts as
    // wrong usage.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        printUsage(stdout);
        return 0;
    }
    // The count is tested first, so argv[1] is read only when it exists. A lone "-" passes as a
    // document name, since only a dash followed by more characters is taken for an option.
    if (argc != 2 || (argv[1][0] == '-' && argv[1][1] != '\0')) {
        if (argc == 2) {
            std::fprintf(stderr, "colladaload: unknown option %s\n", argv[1]);
        }
        printUsage(stderr);
        return 2;
    }
    // Declared before the loader, which holds its address, so it is destroyed after it.
    PrintingErrors errors;
    CountingWriter writer;
    Morrask::DocumentLoader loader(&errors);
    const bool loaded = loader.loadDocument(argv[1], &writer);
    uint64_t objects = 0;
    // Runs after a failed load too, listing what was written up to then. Kinds that never occurred
    // are printed with 0, so the report has the same lines for every document.
    for (std::size_t i = 0; i < CountingWriter::KIND_COUNT; ++i) {
        std::printf("%s %llu\n", CountingWriter::NAMES[i], static_cast<unsigned long long>(writer.counts[i]));
        objects += writer.counts[i];
    }
    std::printf("objects %llu errors %llu\n", static_cast<unsigned long long>(objects),
                static_cast<unsigned long long>(errors.count));
    // All three conditions are needed for status 0. A finished load with three errors, none of
    // severity 1, still gives 0, while a single critical one gives 1.
    return loaded && !writer.cancelled && !errors.critical ? 0 : 1;
}
