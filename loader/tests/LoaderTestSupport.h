// A writer that records what the loader hands it, an error handler that records
// every error, and helpers that load documents from text.
#pragma once

#include "loader/DocumentLoader.h"
#include "loader/ExtraDataDispatcher.h"

#include "framework/Animation.h"
#include "framework/CameraLight.h"
#include "framework/Effects.h"
#include "framework/FileInfo.h"
#include "framework/Geometry.h"
#include "framework/Scenes.h"

#include <memory>
#include <string>
#include <vector>

namespace LoaderTest {

// The part of a mesh primitive the tests compare.
struct PrimitiveCopy {
    // One of the Daskel::MeshPrimitive type constants; it decides which of the fields below are
    // filled.
    int32_t type = 0;
    uint64_t faceCount = 0;
    std::string material;
    // 0 when the primitive names no material; the symbols of a mesh count from 1.
    uint32_t materialId = 0;
    std::vector<uint32_t> positions;
    std::vector<uint32_t> normals;
    // One list for each uv input, in the order of the primitive's lists; uvNames and uvStrides run
    // parallel to it.
    std::vector<std::vector<uint32_t>> uvs;
    std::vector<std::string> uvNames;
    std::vector<uint64_t> uvStrides;
    std::vector<std::vector<uint32_t>> colors;
    // Vertices of each face, strip or fan, empty for triangles and lines. In polygons a negative
    // count is a hole: 4, -3 is a quad with a triangular hole.
    std::vector<int32_t> faceVertexCounts;
    // Strips or fans kept; stays 0 for the other primitive types.
    uint64_t groupCount = 0;
};

// Serves meshes and splines alike. The type tells which part was filled; the fields of the other
// kind stay empty.
struct GeometryCopy {
    Daskel::UniqueId uniqueId;
    int32_t type = 0;
    std::string name;
    std::string originalId;
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<float> colors;
    std::vector<PrimitiveCopy> primitives;
    // Mesh only: how many unreadable numbers the loader noted for this mesh, 0 when it read them
    // all.
    uint64_t unreadableNumbers = 0;
    // From here on the fields belong to splines.
    std::vector<float> controlVertices;
    std::vector<float> inTangents;
    // The in-tangents when the curve holds them in double.
    std::vector<double> exactInTangents;
    std::vector<float> outTangents;
    std::vector<int32_t> interpolations;
};

// A flat copy of an animation curve. The float vectors are filled whichever precision the curve
// holds, the exact ones just when it holds doubles.
struct CurveCopy {
    Daskel::UniqueId uniqueId;
    std::string name;
    std::string originalId;
    int32_t inputDimension = 0;
    std::vector<int32_t> outputDimensions;
    uint64_t outDimension = 0;
    int32_t interpolation = 0;
    std::vector<int32_t> interpolations;
    std::vector<float> inputs;
    // The inputs when the curve holds them in double.
    std::vector<double> exactInputs;
    std::vector<float> outputs;
    std::vector<float> inTangents;
    // The in-tangents when the curve holds them in double.
    std::vector<double> exactInTangents;
    std::vector<float> outTangents;
};

// The index arrays are kept as the loader delivers them, so a test can check the jointsPerVertex
// counts against the weight and joint indices that follow from them.
struct SkinDataCopy {
    Daskel::UniqueId uniqueId;
    std::string name;
    std::string originalId;
    uint64_t jointsCount = 0;
    Orvane::Math::Matrix4 bindShape;
    std::vector<Orvane::Math::Matrix4> inverseBindMatrices;
    std::vector<float> weights;
    std::vector<uint32_t> jointsPerVertex;
    std::vector<uint32_t> weightIndices;
    std::vector<int32_t> jointIndices;
};

// instanceId and visualScene mean something just when hasInstance is true; visualScene is the id
// of the instance's target.
struct SceneCopy {
    Daskel::UniqueId uniqueId;
    bool hasInstance = false;
    Daskel::UniqueId instanceId;
    Daskel::UniqueId visualScene;
};

// Keeps what it is given as copies, so a test can inspect the results when the load is over. The
// write methods answer with the answer field, which lets a test play a writer that refuses; the
// order of the calls is kept in events.
class RecordingWriter : public Daskel::IWriter {
public:
    // cancel, start and finish return nothing, so the answer field has no effect on them. The
    // message is joined to the event name, and a test can compare reason and order together.
    void cancel(const std::string& errorMessage) override { events.push_back("cancel:" + errorMessage); }
    void start() override { events.push_back("start"); }
    void finish() override { events.push_back("finish"); }
    bool writeGlobalAsset(const Daskel::FileInfo* asset) override;
    bool writeScene(const Daskel::Scene* scene) override;
    bool writeVisualScene(const Daskel::VisualScene* visualScene) override;
    bool writeLibraryNodes(const Daskel::LibraryNodes* libraryNodes) override;
    bool writeGeometry(const Daskel::Geometry* geometry) override;
    bool writeMaterial(const Daskel::Material* material) override {
        materials.push_back(std::make_unique<Daskel::Material>(*material));
        return record("material");
    }
    bool writeEffect(const Daskel::Effect* effect) override {
        effects.push_back(std::make_unique<Daskel::Effect>(*effect));
        return record("effect");
    }
    bool writeCamera(const Daskel::Camera* camera) override {
        cameras.push_back(std::make_unique<Daskel::Camera>(*camera));
        return record("camera");
    }
    bool writeImage(const Daskel::Image* image) override {
        images.push_back(std::make_unique<Daskel::Image>(*image));
        return record("image");
    }
    bool writeLight(const Daskel::Light* light) override {
        lights.push_back(std::make_unique<Daskel::Light>(*light));
        return record("light");
    }
    bool writeAnimation(const Daskel::Animation* animation) override;
    bool writeAnimationList(const Daskel::AnimationList* list) override {
        animationLists.push_back(std::make_unique<Daskel::AnimationList>(*list));
        return record("animation_list");
    }
    bool writeSkinControllerData(const Daskel::SkinControllerData* skin) override;
    bool writeController(const Daskel::Controller* controller) override;
    // Every load writes its formulas, none or some: counted, not among the events.
    bool writeFormulas(const Daskel::Formulas*) override {
        ++formulaWrites;
        return answer;
    }
    // Notes just the event; the scene itself is not kept.
    bool writeKinematicsScene(const Daskel::KinematicsScene*) override { return record("kinematics_scene"); }

    // Called as the last step of a write, after the copy is stored, so even a write that answers
    // false leaves its copy behind.
    bool record(const std::string& event) {
        events.push_back(event);
        return answer;
    }

    // Names in call order, for comparing a whole load at once. Formulas are missing from it and
    // counted in formulaWrites.
    std::vector<std::string> events;
    int32_t formulaWrites = 0;
    // Copies behind unique_ptr keep their address when the vector grows, so a pointer a test takes
    // to one stays valid as long as the writer lives.
    std::vector<std::unique_ptr<Daskel::FileInfo>> assets;
    std::vector<SceneCopy> scenes;
    std::vector<std::unique_ptr<Daskel::VisualScene>> visualScenes;
    std::vector<std::unique_ptr<Daskel::LibraryNodes>> libraryNodes;
    std::vector<GeometryCopy> geometries;
    std::vector<std::unique_ptr<Daskel::Material>> materials;
    std::vector<std::unique_ptr<Daskel::Effect>> effects;
    std::vector<std::unique_ptr<Daskel::Camera>> cameras;
    std::vector<std::unique_ptr<Daskel::Image>> images;
    std::vector<std::unique_ptr<Daskel::Light>> lights;
    std::vector<CurveCopy> curves;
    std::vector<std::unique_ptr<Daskel::AnimationList>> animationLists;
    std::vector<SkinDataCopy> skins;
    std::vector<std::unique_ptr<Daskel::SkinController>> skinControllers;
    std::vector<std::unique_ptr<Daskel::MorphController>> morphControllers;
    // What every write answers.
    bool answer = true;
};

// Values read out of an error during the call, so nothing depends on how long the error object
// lives.
struct RecordedError {
    int32_t errorClass = 0;
    int32_t severity = 0;
    std::string message;
};

// Answers stop to each error: false lets the loader go on, true asks it to end. The error is
// recorded before the answer, so the one that ends a load is in the list as well.
class RecordingErrors : public Morrask::IErrorHandler {
public:
    bool handleError(const Morrask::IError* error) override {
        errors.push_back({error->getErrorClass(), error->getSeverity(), error->getFullErrorMessage()});
        return stop;
    }
    std::vector<RecordedError> errors;
    bool stop = false;
};

// Records the techniques offered to it and the content of those it accepts.
class RecordingExtraHandler : public Morrask::IExtraDataCallbackHandler {
public:
    // Takes the profile whose techniques parseElement accepts; the others are refused but still
    // recorded as offers.
    explicit RecordingExtraHandler(std::string accepted) : mAccepted(std::move(accepted)) {}
    // The attributes are ignored, so events show the bare element name.
    bool elementBegin(const char* name, const char**) override {
        events.push_back(std::string("<") + name);
        return true;
    }
    bool elementEnd(const char* name) override {
        events.push_back(std::string("</") + name);
        return true;
    }
    bool textData(const char* text, uint64_t length) override {
        // The text comes with a length, so the piece is built from both and no terminator is
        // relied on.
        const std::string piece(text, length);
        // Pieces of nothing but spaces, line breaks and tabs are dropped, which keeps the
        // indentation of a test document out of events. Text that arrives in several calls gives
        // several events; they are not joined.
        if (piece.find_first_not_of(" \n\t") != std::string::npos) {
            events.push_back(piece);
        }
        return true;
    }
    bool parseElement(const char* profile, const uint32_t& elementHash, const Daskel::UniqueId& uniqueId,
                      Daskel::Object* object) override {
        // Recorded before the decision, so offers also lists refused techniques. Of the object
        // just its presence is kept.
        offers.push_back({profile, elementHash, uniqueId, object != nullptr});
        // Compares the characters, not the addresses, because mAccepted is a std::string.
        return profile == mAccepted;
    }
    struct Offer {
        std::string profile;
        uint32_t elementHash;
        Daskel::UniqueId uniqueId;
        bool hasObject;
    };
    std::vector<Offer> offers;
    std::vector<std::string> events;

private:
    std::string mAccepted;
};

// A COLLADA 1.4.1 document around `body` (the children of COLLADA after its asset);
// `assetHead` goes before the asset's created element, `assetTail` after its modified.
std::string document14(const std::string& body, const std::string& assetTail = std::string(),
                       const std::string& assetHead = std::string());

// The same for COLLADA 1.5.0.
std::string document15(const std::string& body, const std::string& assetTail = std::string(),
                       const std::string& assetHead = std::string());

// Loads `text` as the document at `uri`.
bool loadText(Morrask::DocumentLoader& loader, RecordingWriter& writer, const std::string& text,
              const std::string& uri = "file:///virtual/doc.dae");

// A folder under the build tree for documents written by one test.
std::string scratchFolder(const std::string& name);
void writeTextFile(const std::string& path, const std::string& text);

}  // namespace LoaderTest
