// Builds framework objects as the document loader delivers them, replays
// them through a scripted loader into a document importer, and gives the
// stand-in scene that results.
#pragma once

#include <gtest/gtest.h>

#include "framework/Effects.h"
#include "framework/FileInfo.h"
#include "framework/Geometry.h"
#include "framework/Node.h"
#include "framework/Scenes.h"
#include "framework/Transformation.h"
#include "importer/DocumentImporter.h"
#include "importer/LoaderInterfaces.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ImportTest {

using Daskel::UniqueId;
using P = Daskel::MeshPrimitive;

inline UniqueId id(Daskel::ClassId classId, uint64_t objectId)
{
    return UniqueId(classId, objectId, 0);
}

// What a scripted load sees: which load it is (0 the first), the registered
// extra-data handlers and the import's error handler.
struct Load {
    int number = 0;
    std::vector<Morrask::IExtraDataCallbackHandler*>& extra;
    Morrask::IErrorHandler* errors;
};
// One load of a document, written to the writer. False fails the load.
using DocumentScript = std::function<bool(Daskel::IWriter& writer, const Load& load)>;

// A loader that plays a script instead of parsing a file.
class ScriptedLoader : public Tavrin::ImportLoader {
public:
    ScriptedLoader(DocumentScript script, Morrask::IErrorHandler* errors) : script_(std::move(script)), errors_(errors) {}
    void registerExtraDataCallbackHandler(Morrask::IExtraDataCallbackHandler* handler) override
    {
        handlers_.push_back(handler);
    }
    bool loadDocument(const std::string&, Daskel::IWriter* writer) override
    {
        writer->start();
        bool ok = script_(*writer, Load{load_++, handlers_, errors_});
        writer->finish();
        return ok;
    }
private:
    DocumentScript script_;
    Morrask::IErrorHandler* errors_;
    std::vector<Morrask::IExtraDataCallbackHandler*> handlers_;
    int load_ = 0;
};

// A loading error of a severity.
class TestError : public Morrask::IError {
public:
    explicit TestError(int severity) : severity_(severity) {}
    int32_t getErrorClass() const override { return 1; }
    int32_t getSeverity() const override { return severity_; }
    std::string getFullErrorMessage() const override { return "test error"; }

private:
    int severity_;
};

// Builders of the framework objects.
std::unique_ptr<Daskel::FileInfo> asset(double metres = 1.0, Daskel::FileInfo::UpAxis up = Daskel::FileInfo::Z_UP);
std::unique_ptr<Daskel::Node> node(uint64_t objectId, const std::string& name);
void translate(Daskel::Node& n, double x, double y, double z);
Daskel::InstanceGeometry& instanceGeometry(Daskel::Node& n, const UniqueId& target);
void instanceLight(Daskel::Node& n, const UniqueId& target);
void instanceCamera(Daskel::Node& n, const UniqueId& target);
void instanceNode(Daskel::Node& n, const UniqueId& target);
Daskel::Node& child(Daskel::Node& parent, std::unique_ptr<Daskel::Node> c);
std::unique_ptr<Daskel::VisualScene> visualScene(uint64_t objectId, std::vector<std::unique_ptr<Daskel::Node>> roots);
// A material binding: symbol number, material, then (texture map id, set) pairs.
Daskel::MaterialBinding& bind(Daskel::InstanceGeometry& g, uint32_t materialId, const UniqueId& material,
                              std::initializer_list<std::pair<uint32_t, uint64_t>> texcoords = {});

// A mesh as the loader delivers it.
class MeshBuilder {
public:
    MeshBuilder(uint64_t objectId, const std::string& name);
    MeshBuilder& positions(std::vector<float> values);
    MeshBuilder& normals(std::vector<float> values);
    MeshBuilder& uvSet(std::vector<float> values, uint64_t stride);
    MeshBuilder& colorSet(std::vector<float> values, uint64_t stride);
    // A primitive; counts are the face vertex counts of polygons, polylists, fans and strips.
    Daskel::MeshPrimitive& primitive(Daskel::MeshPrimitive::PrimitiveType type, std::vector<uint32_t> positions,
                                     std::vector<int32_t> counts = {}, uint32_t materialId = 0);
    // Index lists; indices are relative to the whole block, as the loader gives them.
    static void normals(Daskel::MeshPrimitive& p, std::vector<uint32_t> indices);
    static void uvList(Daskel::MeshPrimitive& p, uint64_t set, uint64_t initialIndex, std::vector<uint32_t> indices);
    static void colorList(Daskel::MeshPrimitive& p, uint64_t set, uint64_t initialIndex, std::vector<uint32_t> indices);
    const Daskel::Mesh& mesh() const { return *mesh_; }
    std::unique_ptr<Daskel::Mesh> take() { return std::move(mesh_); }

private:
    std::unique_ptr<Daskel::Mesh> mesh_;
    uint64_t primitives_ = 0;
};

// A common-profile effect: shader kind and the colours given, -1 components leave a slot unspecified.
std::unique_ptr<Daskel::Effect> effect(uint64_t objectId, const std::string& name, Daskel::EffectCommon::ShaderType kind);
Daskel::Sampler& sampler(Daskel::EffectCommon& common, const UniqueId& image);
void setColor(Daskel::ColorOrTexture& slot, double r, double g, double b, double a = 1.0);
void setTexture(Daskel::ColorOrTexture& slot, uint64_t samplerIndex, uint32_t textureMapId);

// A fresh stand-in scene and an import interface for one test.
class ImportTestBase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a whole import of a scripted document; its result.
    bool importDocument(DocumentScript script);
    // A document importer for driving writes by hand (no loads).
    Tavrin::DocumentImporter& importer();

    // Compares the scene's dump with a golden dump of importer/tests/data; on a
    // difference the dump is written beside the build.
    void expectGoldenScene(const std::string& file);

    // Nodes of the scene by name (the first one), and its root's children.
    INode* findNode(const std::u16string& name);
    Scene& scene() { return CurrentScene(); }

    StandIn::SceneImpInterface imp;
    std::unique_ptr<Tavrin::DocumentImporter> direct;
    // The importer that the last importDocument ran, kept for inspection.
    std::unique_ptr<Tavrin::DocumentImporter> last;
};

}  // namespace ImportTest
