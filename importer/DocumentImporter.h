// The import of one document: the writer the loader delivers to, the two
// loads, and the tables every import step reads and fills.
#pragma once

#include "framework/Animation.h"
#include "framework/CameraLight.h"
#include "framework/Effects.h"
#include "framework/FileInfo.h"
#include "framework/IWriter.h"
#include "framework/Instances.h"
#include "framework/Node.h"
#include "framework/NodeTrees.h"
#include "framework/Scenes.h"
#include "framework/UniqueId.h"
#include "hostlink/ConversionFunctor.h"
#include "importer/ExtraDataHandler.h"
#include "importer/LoaderInterfaces.h"

#include "host/sdk/ImportInterface.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <memory_resource>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class IDerivedObject;
class ISkinImportData;

namespace Daskel {
class SkinController;
class MorphController;
}  // namespace Daskel

namespace Tavrin {

// Elements of one document whose numbers the parser could not all read.
struct UnreadableNumbers {
    std::string document;
    uint64_t count = 0;
    // The first of them.
    uint64_t line = 0;
    std::string text;
};

// Data of a document that the loader left out and told of (a loader error that is not critical).
struct LoaderLoss {
    std::string document;
    uint64_t line = 0;
    std::string message;
};

// The error handler given to the loader: remembers a critical error.
class MorraskErrorHandler : public Morrask::IErrorHandler {
public:
    ~MorraskErrorHandler() override = default;
    // True (stop) for a critical error.
    bool handleError(const Morrask::IError* error) override;
    // The message of the first critical error, else of the last error; empty when none was reported.
    std::string message() const { return criticalMessage.empty() ? lastMessage : criticalMessage; }

    bool criticalErrorSeen = false;
    std::string criticalMessage;
    std::string lastMessage;
    // The loader's messages of documents it did not read, being outside the
    // folder the import may read from.
    std::vector<std::string> unreadDocuments;
    // Documents referred to that could not be read, with the reason.
    std::vector<std::string> unreadableDocuments;
    // The loader's messages of units it read as metres, not being numbers of metres.
    std::vector<std::string> unreadUnits;
    // Per document, in the order met; gathered while `countUnreadable` holds (the first load).
    std::vector<UnreadableNumbers> unreadableNumbers;
    bool countUnreadable = true;
    // The data the first load left out, in the order told; the second load tells it again.
    std::vector<LoaderLoss> losses;
    bool collectLosses = true;
    // The loader that reports, which names the document it reads; may be null.
    const ImportLoader* loader = nullptr;
};

// The four conversions an animation import reads, in this order.
struct ConversionFunctors {
    std::unique_ptr<ScaleConversionFunctor> unitConversion;
    std::unique_ptr<ScaleConversionFunctor> inverseUnitConversion;
    std::unique_ptr<ScaleConversionFunctor> angleConversion;
    std::unique_ptr<ScaleConversionFunctor> timeConversion;
};

// A host node with copies of the material bindings of the instance it stands for.
struct NodeMaterialBindings {
    INode* node = nullptr;
    std::vector<Daskel::MaterialBinding> bindings;
};

// What one document's asset says: it applies to that document's own content.
struct DocumentSettings {
    // Document lengths to host lengths.
    float unitScale = 1.0f;
    int32_t upAxis = Daskel::FileInfo::DEFAULT_UP_AXIS;
    // Angles of animations in degrees.
    bool degrees = false;
    // The absolute URI of the document, against which its relative references resolve.
    Orvane::URI uri;
    // False for a document that has no asset, which is in metres and Y up.
    bool fromAsset = false;
};

// A stack of Morphers over a Skin and the nodes of the morph that shows it.
struct MorphsOverSkin {
    Daskel::UniqueId morph;
    IDerivedObject* stack = nullptr;
    // The Morphers are the modifiers above this index, the Skin's.
    int skinAt = 0;
    std::vector<INode*> nodes;
};

// A mesh that made no host object (it has no faces): its positions in host units, for morph targets.
struct PointGeometry {
    std::string name;
    std::vector<Point3> points;
};

// The import of one document into the host scene.
class DocumentImporter : public Daskel::IWriter {
public:
    DocumentImporter(Interface* maxInterface, ImpInterface* importInterface, const std::string& fileName);
    ~DocumentImporter() override;
    DocumentImporter(const DocumentImporter&) = delete;
    DocumentImporter& operator=(const DocumentImporter&) = delete;

    // Both loads and every creation step; true when all succeeded without a critical error.
    bool import();
    // After import: true when nothing of the document reached the scene (the file could not be read, or
    // the load stopped before the scene graph was built); `loadFailure` then holds the loader's message.
    bool nothingImported() const { return nothingLoaded; }
    const std::string& loadFailure() const { return failureMessage; }

    void cancel(const std::string& errorMessage) override;
    void start() override;
    void finish() override;
    bool writeGlobalAsset(const Daskel::FileInfo* asset) override;
    bool writeScene(const Daskel::Scene* scene) override;
    bool writeVisualScene(const Daskel::VisualScene* visualScene) override;
    bool writeLibraryNodes(const Daskel::LibraryNodes* libraryNodes) override;
    bool writeGeometry(const Daskel::Geometry* geometry) override;
    bool writeMaterial(const Daskel::Material* material) override;
    bool writeEffect(const Daskel::Effect* effect) override;
    bool writeCamera(const Daskel::Camera* camera) override;
    bool writeImage(const Daskel::Image* image) override;
    bool writeLight(const Daskel::Light* light) override;
    bool writeAnimation(const Daskel::Animation* animation) override;
    bool writeAnimationList(const Daskel::AnimationList* animationList) override;
    bool writeSkinControllerData(const Daskel::SkinControllerData* skinControllerData) override;
    bool writeController(const Daskel::Controller* controller) override;
    bool writeFormulas(const Daskel::Formulas* formulas) override;
    bool writeKinematicsScene(const Daskel::KinematicsScene* kinematicsScene) override;

    // Adds an ambient light's colour to the running mean.
    void addAmbientColor(const Daskel::Color& color);
    // The nodes of the chosen visual scene; true.
    bool createSceneGraph();
    // Forgets the kept scene nodes that have no host node and none below them.
    void forgetNodesNotShown();
    // The kinds of element whose ids the import keeps by, for the warning on an id that more
    // than one element of a kind has.
    enum class IdKind {
        VISUAL_SCENE,
        NODE,
        GEOMETRY,
        SKIN,
        MORPH,
        ANIMATION,
        EFFECT,
        MATERIAL,
        IMAGE,
        CAMERA,
        LIGHT,
        COUNT
    };
    // One warning for each id that more than one element of the kind has, saying which of them
    // the import takes.
    void noteRepeatedId(IdKind kind, const Daskel::UniqueId& id);
    // An object of a host plug-in class, loading a deferred plug-in first; null when none.
    void* createHostObject(SClass_ID superClassId, Class_ID classId);
    // Puts the settings of a document in force: the unit scale, up axis and conversions that
    // the import steps read. The ids of a document's elements carry its file id.
    void useDocument(uint32_t fileId);
    // The settings of a document; one without asset is in metres.
    const DocumentSettings& documentSettings(uint32_t fileId);

    // The file id of the document the user opened, in the first load.
    static constexpr uint32_t OPENED_DOCUMENT = 0;

    // The tables, in this order; the steps of the import fill and read them.
    Interface* maxInterface;
    ImpInterface* importInterface;
    std::string fileName;
    Daskel::Color ambientColor;
    uint64_t ambientColorCount = 0;
    Object* dummyObject = nullptr;
    // The ids of the tables of one entry per node: one multiply mixes the three parts, and
    // nothing walks these tables in the order it gives.
    struct NodeIdHash {
        std::size_t operator()(const Daskel::UniqueId& id) const noexcept
        {
            const uint64_t mixed =
                (id.objectId ^ (static_cast<uint64_t>(id.classId) << 40) ^ (static_cast<uint64_t>(id.fileId) << 20)) *
                0x9E3779B97F4A7C15ULL;
            return static_cast<std::size_t>(mixed ^ (mixed >> 32));
        }
    };
    // The tables of one entry per node grow with the import and are freed at once with it.
    std::pmr::monotonic_buffer_resource nodeTablesMemory;
    // The host nodes of each instanced object, in the order they were made.
    std::pmr::unordered_map<Daskel::UniqueId, std::pmr::vector<INode*>, NodeIdHash> instancingNodes{
        &nodeTablesMemory};
    std::map<Daskel::UniqueId, Object*> maxObjects;
    std::pmr::unordered_map<Daskel::UniqueId, INode*, NodeIdHash> maxNodes{&nodeTablesMemory};
    std::pmr::unordered_map<INode*, Daskel::UniqueId> instantiatedObjectIds{&nodeTablesMemory};
    // Unordered: whoever walks it in id order sorts it first.
    std::pmr::unordered_map<Daskel::UniqueId, const Daskel::Node*, NodeIdHash> frameworkNodes{&nodeTablesMemory};
    // The animation lists of the transformations of scene nodes that the scene does not
    // show (the node bound left them out): their channels end with them.
    std::vector<Daskel::UniqueId> animationListsNotShown;
    // The one owner of the node trees of the import, freed with it: the loader makes its trees
    // into it and reads them while it resolves, the import reads them until its end, and
    // neither frees one. The tables below and `frameworkNodes` borrow from it.
    Daskel::NodeTrees nodeTrees;
    std::vector<const Daskel::LibraryNodes*> libraryNodes;
    // A later scene of an id takes the place of the earlier, whose tree stays in `nodeTrees`.
    std::map<Daskel::UniqueId, const Daskel::VisualScene*> visualScenes;
    std::map<Daskel::UniqueId, Daskel::Material> materials;
    std::map<Daskel::UniqueId, Daskel::Effect> effects;
    std::map<Daskel::UniqueId, Daskel::Image> images;
    std::list<NodeMaterialBindings> nodeMaterialBindings;
    std::map<Daskel::UniqueId, std::map<uint64_t, int32_t>> textureSetChannels;
    std::vector<std::pair<INode*, INode*>> clonedNodes;
    std::map<Object*, std::string> objectNames;
    std::vector<Daskel::UniqueId> vertexColorGeometries;
    std::map<Daskel::UniqueId, std::vector<Control*>> animationControllers;
    std::map<Daskel::UniqueId, std::unique_ptr<Daskel::AnimationList>> animationLists;
    std::multimap<Daskel::UniqueId, const Daskel::SkinController*> skinControllersByData;
    std::map<Daskel::UniqueId, std::unique_ptr<Daskel::MorphController>> morphControllers;
    std::map<Daskel::UniqueId, INode*> skinSourceNodes;
    std::map<Daskel::UniqueId, std::unique_ptr<Daskel::SkinController>> skinControllers;
    // Shown morphs that stand on a skin's mesh, by morph: the skin data whose Skin the second
    // load puts below their Morphers. What is left after it did not get its Skin.
    std::map<Daskel::UniqueId, Daskel::UniqueId> morphsAwaitingSkins;
    // The bones of inverse bind matrices that cannot be inverted, bound where their joints stand
    // at time 0 once the joints have their animation.
    std::vector<std::pair<ISkinImportData*, INode*>> bonesBoundAtTimeZero;
    // The up axis of the document whose visual scene the host's nodes stand in.
    int32_t sceneUpAxis = Daskel::FileInfo::Z_UP;
    // The skin controller each node's instance of a morph over a skin binds, by node.
    std::unordered_map<INode*, Daskel::UniqueId> nodeSkinControllers;
    // Stacks that got their Skin below their Morphers, whose offsets go into their nodes' frames
    // once the nodes have their animation.
    std::vector<MorphsOverSkin> morphsOverSkins;
    std::vector<Daskel::Light> lights;
    // The place in `lights` of the first light of each unique id.
    std::map<Daskel::UniqueId, std::size_t> lightPlaces;
    // The settings in force, of the document whose content is being imported (see useDocument).
    float unitScale = 1.0f;
    int32_t upAxis = Daskel::FileInfo::DEFAULT_UP_AXIS;
    ConversionFunctors conversions;
    int32_t pass = 0;
    bool invertTransparency = false;
    std::unique_ptr<ExtraDataHandler> extraDataHandler;
    std::map<Daskel::UniqueId, SkyLightParameters> skyLightParameters;
    Daskel::UniqueId visualSceneId;
    std::map<Daskel::UniqueId, BumpParameters> bumpParameters;
    // The channel names a morph's extra holds, in the order of its targets.
    std::map<Daskel::UniqueId, std::vector<std::string>> morphChannelNames;
    // Every geometry the document holds, meshes or not: a reference to another is broken.
    std::set<Daskel::UniqueId> heldGeometries;
    // The loader of the running import, to name broken references; null outside import().
    const ImportLoader* activeLoader = nullptr;
    // The warnings given so far: each broken reference is reported once, whatever the passes.
    std::set<std::u16string> referenceWarnings;
    // The broken references warned of so far (referrer, kind, missing id), checked before the
    // missing object is named.
    std::set<std::tuple<std::u16string, std::u16string, Daskel::UniqueId>> brokenReferences;
    std::map<Daskel::UniqueId, PointGeometry> pointGeometries;
    // The vertices of meshes with host objects whose positions are no finite numbers in host
    // units (the mesh holds them at its origin): a morph target leaves them at the base.
    std::map<Daskel::UniqueId, std::vector<std::size_t>> unsoundPositions;
    // The animation channels of the first load, and what the import made of their bindings by
    // list and place: nothing to tell (empty), or how the warning that names the channel goes on.
    std::vector<Daskel::AnimationChannel> animationChannels;
    std::map<std::pair<Daskel::UniqueId, uint64_t>, std::u16string> bindingFates;
    // Every controller the document holds, with its name: an instance of another is broken.
    std::map<Daskel::UniqueId, std::string> heldControllers;
    // Each document's settings, by file id, and the document whose settings are in force.
    std::map<uint32_t, DocumentSettings> documents;
    uint32_t documentInForce = OPENED_DOCUMENT;
    // The name of the first material of the document that instances each effect.
    std::map<Daskel::UniqueId, std::string> effectMaterialNames;
    // The cameras and animations written, to know an id met again.
    std::unordered_set<Daskel::UniqueId, Daskel::UniqueIdHash> camerasSeen;
    std::unordered_set<Daskel::UniqueId, Daskel::UniqueIdHash> animationsSeen;
    // The earlier skin controller data of each repeated id, which the second load passes by:
    // the loader gives the skin the joints and source of the last.
    std::map<Daskel::UniqueId, uint64_t> skinDataPassedBy;
    // By kind, the ids warned of as repeated.
    using IdSet = std::unordered_set<Daskel::UniqueId, Daskel::UniqueIdHash>;
    std::array<IdSet, static_cast<std::size_t>(IdKind::COUNT)> repeatedIds;

private:
    // A document's settings from its asset, or the defaults without one.
    DocumentSettings settingsFrom(const Daskel::FileInfo* asset) const;
    void applySettings(const DocumentSettings& settings);
    // The host object made for a framework object, with the object's name when it has one.
    void recordObject(const Daskel::UniqueId& id, Object* object, const std::string& name);
    // After the first load: whether the loader delivered no asset and no object.
    bool receivedNothing() const;
    // The import stopped before any node was made; the loader's message.
    bool failBeforeScene(const MorraskErrorHandler& errorHandler);

    bool nothingLoaded = false;
    std::string failureMessage;
};

// The up-axis matrix of a document up axis (column vectors).
Orvane::Math::Matrix4 upAxisMatrix(int32_t upAxis);
// The turn (column vectors) that takes content of a document of up axis `inner` into the axes of
// a document of up axis `outer`, under whose nodes it stands.
Orvane::Math::Matrix4 upAxisTurn(int32_t outer, int32_t inner);
// Metres per host system unit, as the host reports its unit.
float hostUnitInMeters(int unitType, float unitScale);

}  // namespace Tavrin
