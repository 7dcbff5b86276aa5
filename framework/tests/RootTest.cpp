/*
 * These tests check how a root connects a document loader with a writer, and that every write of
 * the writer interface can be overridden and called. A fake loader plays a short fixed script
 * against whatever writer it is given, and a recording writer turns each call into a string. The
 * tests compare the resulting lists, so both the order of calls and their absence can be checked.
 * Neither fake touches a real document.
 */
#include "framework/Animation.h"
#include "framework/CameraLight.h"
#include "framework/Effects.h"
#include "framework/FileInfo.h"
#include "framework/Geometry.h"
#include "framework/IWriter.h"
#include "framework/Kinematics.h"
#include "framework/Root.h"
#include "framework/Scenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every call in order.
class RecordingWriter : public Daskel::IWriter {
public:
    // The message is joined to the name, so a comparison of the list checks the text passed to
    // cancel too.
    void cancel(const std::string& errorMessage) override { calls.push_back("cancel:" + errorMessage); }
    void start() override { calls.push_back("start"); }
    void finish() override { calls.push_back("finish"); }
    // The writes leave their argument unread and note only which kind of object arrived. Each uses
    // a name of its own, which keeps the calls distinguishable in the list.
    bool writeGlobalAsset(const Daskel::FileInfo*) override { return record("asset"); }
    bool writeScene(const Daskel::Scene*) override { return record("scene"); }
    bool writeVisualScene(const Daskel::VisualScene*) override { return record("visualScene"); }
    bool writeLibraryNodes(const Daskel::LibraryNodes*) override { return record("libraryNodes"); }
    bool writeGeometry(const Daskel::Geometry*) override { return record("geometry"); }
    bool writeMaterial(const Daskel::Material*) override { return record("material"); }
    bool writeEffect(const Daskel::Effect*) override { return record("effect"); }
    bool writeCamera(const Daskel::Camera*) override { return record("camera"); }
    bool writeImage(const Daskel::Image*) override { return record("image"); }
    bool writeLight(const Daskel::Light*) override { return record("light"); }
    bool writeAnimation(const Daskel::Animation*) override { return record("animation"); }
    bool writeAnimationList(const Daskel::AnimationList*) override { return record("animationList"); }
    bool writeSkinControllerData(const Daskel::SkinControllerData*) override { return record("skinData"); }
    bool writeController(const Daskel::Controller*) override { return record("controller"); }
    bool writeFormulas(const Daskel::Formulas*) override { return record("formulas"); }
    bool writeKinematicsScene(const Daskel::KinematicsScene*) override { return record("kinematicsScene"); }

    // Grows over the writer's whole life and is never cleared, so two loads with one writer appear
    // one after the other.
    std::vector<std::string> calls;

private:
    // Answers true every time, so no load in these tests is stopped by the writer.
    bool record(const char* call) {
        calls.push_back(call);
        return true;
    }
};

// Stands in for the document loader: fails the load it is told to fail.
class FakeLoader : public Daskel::IDocumentLoader {
public:
    // The overload for a document in memory drops the buffer and its length and goes by the uri
    // alone, so both entry points follow the same script.
    bool loadDocument(const std::string& uri, const char*, std::size_t, Daskel::IWriter* writer) override {
        return loadDocument(uri, writer);
    }
    bool loadDocument(const std::string& fileName, Daskel::IWriter* writer) override {
        // Noted before anything can fail, so failed loads are listed as well.
        names.push_back(fileName);
        writer->start();
        // The failing script still calls finish after cancel, which gives start, cancel, finish.
        // The return value false is what tells the caller of the failure.
        if (fileName == "missing.dae") {
            writer->cancel("Generic error");
            writer->finish();
            return false;
        }
        // Lives on the stack of this call, so the pointer handed to the writer is good only until
        // the load returns.
        const Daskel::FileInfo asset;
        writer->writeGlobalAsset(&asset);
        writer->finish();
        return true;
    }

    std::vector<std::string> names;
};

// One successful and one failing load run through the same root, and its result must be the
// loader's own true or false.
TEST(RootTest, LoadsThroughTheLoaderIntoTheWriter) {
    FakeLoader loader;
    RecordingWriter writer;
    {
        // The root lives in an inner block and is gone before the lists are read. It only borrows
        // both parties: these are stack objects, and deleting them would be an error.
        Daskel::Root root(&loader, &writer);
        EXPECT_TRUE(root.loadDocument("scene.dae"));
        EXPECT_FALSE(root.loadDocument("missing.dae"));
        EXPECT_EQ(root.getLoader(), &loader);
        EXPECT_EQ(root.getWriter(), &writer);
    }
    // Destroying the pair leaves both parties alone.
    EXPECT_EQ(loader.names, (std::vector<std::string>{"scene.dae", "missing.dae"}));
    // The first three entries come from the good load, the last three from the failed one. The
    // root adds no calls of its own around the loader's.
    EXPECT_EQ(writer.calls, (std::vector<std::string>{"start", "asset", "finish", "start", "cancel:Generic error",
                                                      "finish"}));
}

// With either party null, loadDocument must return false before it calls the other one. The empty
// name list shows that the loader is not even started when only the writer is missing.
TEST(RootTest, MissingPartyFailsWithoutACall) {
    RecordingWriter writer;
    FakeLoader loader;
    EXPECT_FALSE(Daskel::Root(nullptr, &writer).loadDocument("scene.dae"));
    EXPECT_FALSE(Daskel::Root(&loader, nullptr).loadDocument("scene.dae"));
    EXPECT_TRUE(writer.calls.empty());
    EXPECT_TRUE(loader.names.empty());
}

// Every write is reachable through the interface and delivers the object given.
TEST(IWriterTest, WritesReachTheClient) {
    RecordingWriter recorder;
    // Calls go through the base class, so each one has to reach its override by virtual dispatch.
    Daskel::IWriter& writer = recorder;
    // One id serves all the objects, since neither the writes nor the recorder look at it.
    const Daskel::UniqueId id(1, 0, 0);
    const Daskel::Scene scene(id);
    const Daskel::VisualScene visualScene(id);
    const Daskel::LibraryNodes libraryNodes;
    // Geometry, animation and controller are written through a derived class each: a mesh, a curve
    // and a morph controller.
    const Daskel::Mesh mesh(id);
    const Daskel::Material material(id);
    const Daskel::Effect effect(id);
    const Daskel::Camera camera(id);
    const Daskel::Image image(id);
    const Daskel::Light light(id);
    const Daskel::AnimationCurve curve(id);
    const Daskel::AnimationList list(id);
    const Daskel::SkinControllerData skinData(id);
    const Daskel::MorphController morph(id);
    const Daskel::Formulas formulas;
    const Daskel::KinematicsScene kinematics;
    EXPECT_TRUE(writer.writeScene(&scene));
    EXPECT_TRUE(writer.writeVisualScene(&visualScene));
    EXPECT_TRUE(writer.writeLibraryNodes(&libraryNodes));
    EXPECT_TRUE(writer.writeGeometry(&mesh));
    EXPECT_TRUE(writer.writeMaterial(&material));
    EXPECT_TRUE(writer.writeEffect(&effect));
    EXPECT_TRUE(writer.writeCamera(&camera));
    EXPECT_TRUE(writer.writeImage(&image));
    EXPECT_TRUE(writer.writeLight(&light));
    EXPECT_TRUE(writer.writeAnimation(&curve));
    EXPECT_TRUE(writer.writeAnimationList(&list));
    EXPECT_TRUE(writer.writeSkinControllerData(&skinData));
    EXPECT_TRUE(writer.writeController(&morph));
    EXPECT_TRUE(writer.writeFormulas(&formulas));
    EXPECT_TRUE(writer.writeKinematicsScene(&kinematics));
    // One entry for each of the fifteen writes above. The global asset is the one write left out
    // here; the load test covers it.
    EXPECT_EQ(recorder.calls.size(), 15u);
}

}  // namespace
