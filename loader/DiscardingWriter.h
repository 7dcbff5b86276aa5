// A writer that accepts every object and keeps nothing; the base of the writers of
// the diagnostic programs, the fuzz target and the benchmarks.
#pragma once

#include "framework/IWriter.h"

#include <string>

namespace Morrask {

// Each write method returns true without looking at its argument, so this writer gives the loader
// no cause to stop and the whole load is carried out. The class has no state, which lets one
// object serve several loads. A derived writer overrides just the objects it wants to see.
class DiscardingWriter : public Daskel::IWriter {
public:
    // The reason for a failed load is dropped as well; a caller who needs it has to use the result
    // of loadDocument or an error handler.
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

}  // namespace Morrask
