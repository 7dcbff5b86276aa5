// The part loaders: each turns one element of a document (and its content) into
// framework objects, fed by a version adapter.
#pragma once

#include "loader/DocumentLoader.h"
#include "loader/LoaderComponent.h"
#include "loader/LoaderRecords.h"

#include "framework/FileInfo.h"
#include "framework/Geometry.h"
#include "framework/Node.h"
#include "framework/Scenes.h"
#include "framework/Transformation.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>

namespace Morrask {

// A 32-bit integer of a record takes the low 32 bits of the parsed value, read as signed.
constexpr int32_t lowInt32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Base of every part loader: owns its adapter and sub-loader, asks its caller the rest.
class PartLoaderBase : public IFilePartLoader {
public:
    explicit PartLoaderBase(IFilePartLoader* caller) : mCaller(caller) {}

    // The file and document loaders and the file's URI are the caller's, which asks its own
    // caller in turn: each is asked once, when first wanted (not while the caller may still be
    // under construction), and kept, rather than asked again up the chain at every element.
    FileLoader* getFileLoader() override { return fileLoader(); }
    const FileLoader* getFileLoader() const override { return fileLoader(); }
    DocumentLoader* getDocumentLoader() override { return documentLoader(); }
    const DocumentLoader* getDocumentLoader() const override { return documentLoader(); }
    void setCallbacks15(Collada15Callbacks* callbacks) override { mCaller->setCallbacks15(callbacks); }
    void setCallbacks14(Collada14Callbacks* callbacks) override { mCaller->setCallbacks14(callbacks); }
    const Orvane::URI& getFileUri() const override {
        if (mFileUri == nullptr) {
            mFileUri = &mCaller->getFileUri();
        }
        return *mFileUri;
    }

    // The caller's feeder receives the following events again.
    void returnParserToCaller();
    // The SID tree node of the element that ends is left.
    void moveUpInSidTree();
    SidTreeNode* addToSidTree(const char* id, const char* sid);
    bool wantsKind(ObjectKindFlags kind) const;
    Daskel::IWriter* writer() const;

protected:
    IFilePartLoader* mCaller;

private:
    // A caller without a file loader (none is kept then) is asked each time.
    FileLoader* fileLoader() const {
        if (mFileLoader == nullptr) {
            mFileLoader = mCaller->getFileLoader();
        }
        return mFileLoader;
    }
    DocumentLoader* documentLoader() const {
        if (mDocumentLoader == nullptr) {
            mDocumentLoader = mCaller->getDocumentLoader();
        }
        return mDocumentLoader;
    }
    mutable FileLoader* mFileLoader = nullptr;
    mutable DocumentLoader* mDocumentLoader = nullptr;
    mutable const Orvane::URI* mFileUri = nullptr;
};

class AssetLoader : public PartLoaderBase {
public:
    explicit AssetLoader(IFilePartLoader* caller);

    bool end_asset();
    bool data_text(const char* name, const char* text, uint64_t length);
    bool data_source_data(Orvane::URI value);
    bool begin_unit(const UnitAttributes& attributes);
    bool data_up_axis(uint32_t value);

    const Daskel::FileInfo* getFileInfo() const { return mFileInfo.get(); }

private:
    // The unit's metres from its meter value as written; metres, with an error naming the
    // value, for one that is no finite positive number.
    double unitMetres(const UnitAttributes& attributes);

    std::unique_ptr<Daskel::FileInfo> mFileInfo;
};

class SceneLoader : public PartLoaderBase {
public:
    explicit SceneLoader(IFilePartLoader* caller);

    Daskel::UniqueId getExtraDataUniqueId() const override {
        return mScene ? mScene->uniqueId : Daskel::UniqueId::INVALID;
    }
    bool begin_instance_visual_scene(const InstanceAttributes& attributes);
    // The kinematics instance of COLLADA 1.5 documents.
    bool begin_instance_kinematics_scene(const InstanceAttributes& attributes);
    bool end_instance_kinematics_scene();
    bool end_bind_kinematics_model();
    bool begin_bind_joint_axis(const BindJointAxisAttributes& attributes);
    bool end_bind_joint_axis();
    bool end_axis();
    bool end_value();
    bool data_param(const char* text, uint64_t length);
    bool end_scene();

    // The scene being read; null after its end.
    const Daskel::Scene* getScene() const { return mScene.get(); }

private:
    std::unique_ptr<Daskel::Scene> mScene;
    std::set<Daskel::UniqueId> mBoundModels;
    std::unique_ptr<InstanceKinematicsSceneData> mInstanceKinematicsScene;
    std::unique_ptr<BindJointAxisData> mBindJointAxis;
    std::string mParameterText;
};

// Creates transformations with their defaults and stores the numbers as they arrive.
class TransformationLoader {
public:
    Daskel::Transformation* createMatrix();
    Daskel::Transformation* createTranslate();
    Daskel::Transformation* createRotate();
    Daskel::Transformation* createScale();
    Daskel::Transformation* createLookat();
    Daskel::Transformation* createSkew();
    bool data_translate(const float* values, uint64_t count);
    bool data_rotate(const float* values, uint64_t count);
    bool data_matrix(const float* values, uint64_t count);
    bool data_scale(const float* values, uint64_t count);
    bool data_lookat(const float* values, uint64_t count);
    bool data_skew(const float* values, uint64_t count);

    // The transformation being read; handed on (and released here) when its element ends.
    Daskel::Transformation* releaseTransformation();
    Daskel::Transformation* current() const { return mCurrent.get(); }

private:
    template <typename T>
    T* create();
    std::unique_ptr<Daskel::Transformation> mCurrent;
    uint64_t mValueCount = 0;
};

struct MaterialBindingLess {
    bool operator()(const Daskel::MaterialBinding& a, const Daskel::MaterialBinding& b) const {
        return a.materialId < b.materialId;
    }
};

struct TextureCoordinateBindingLess {
    bool operator()(const Daskel::TextureCoordinateBinding& a, const Daskel::TextureCoordinateBinding& b) const {
        return a.textureMapId != b.textureMapId ? a.textureMapId < b.textureMapId : a.setIndex < b.setIndex;
    }
};

// Builds node trees: nodes, transformations, instances and material bindings.
class NodeTreeLoader {
public:
    virtual ~NodeTreeLoader() = default;

    virtual bool begin_node(const NodeAttributes& attributes);
    virtual bool end_node();
    bool beginTransformation(Daskel::Transformation* transformation, const SidAttributes& attributes);
    bool endTransformation();
    TransformationLoader& transformationLoader() { return mTransformationLoader; }
    bool begin_instance_geometry(const InstanceAttributes& attributes);
    bool end_instance_geometry() { return endBindingInstance(); }
    bool begin_instance_material(const InstanceMaterialAttributes& attributes);
    bool end_instance_material();
    bool begin_bind_vertex_input(const BindVertexInputAttributes& attributes);
    bool begin_instance_node(const InstanceNodeAttributes& attributes);
    bool begin_instance_camera(const InstanceAttributes& attributes);
    bool begin_instance_light(const InstanceAttributes& attributes);
    bool begin_instance_controller(const InstanceAttributes& attributes);
    bool end_instance_controller() { return endBindingInstance(); }
    bool data_skeleton(Orvane::URI value);
    // Receives each root node at its begin.
    virtual void handleRootNode(Daskel::Node* node) = 0;
    // Frees the last root node received, with its subtree.
    virtual void releaseLastRootNode() = 0;

protected:
    Daskel::UniqueId resolveInstanceTarget(const Orvane::URI& url, Daskel::ClassId classId);
    bool endBindingInstance();
    Daskel::Node* backNode() const { return mNodeStack.empty() ? nullptr : mNodeStack.back(); }
    Daskel::UniqueId currentBindingInstanceId() const;
    // Whether the load asks for anything that the finished trees are kept for.
    bool keepsNodeTrees() const;
    // For a scene or library freed unfinished: nothing that post-processing reaches may
    // point into its nodes, transformations or instance controllers.
    void forgetUnfinishedNodes();
    static void releaseLast(Daskel::PointerArray<Daskel::Node>& nodes) {
        if (nodes.getCount() != 0) {
            const uint64_t last = nodes.getCount() - 1;
            delete nodes[last];
            nodes.setCount(last);
        }
    }

    PartLoaderBase* mOwner = nullptr;
    std::deque<Daskel::Node*> mNodeStack;
    Daskel::InstanceGeometry* mInstanceGeometry = nullptr;
    Daskel::InstanceController* mInstanceController = nullptr;
    std::unique_ptr<Daskel::MaterialBinding> mMaterialBinding;
    TransformationLoader mTransformationLoader;
    std::set<Daskel::MaterialBinding, MaterialBindingLess> mMaterialBindings;
    std::set<Daskel::TextureCoordinateBinding, TextureCoordinateBindingLess> mTextureCoordinateBindings;
    MaterialSymbolTable* mMaterialSymbols = nullptr;
    std::vector<Orvane::URI>* mSkeletons = nullptr;
    std::vector<SidTreeNode*> mRootSidNodes;
    SidTreeNode* mTransformationSidNode = nullptr;
    std::vector<const Daskel::InstanceController*> mInstanceControllers;
    // The last reference into the document resolved, and its id.
    std::string mLastTargetText;
    Daskel::UniqueId mLastTargetId;
};

class VisualSceneLoader : public PartLoaderBase, public NodeTreeLoader {
public:
    VisualSceneLoader(IFilePartLoader* caller, const char* id);
    ~VisualSceneLoader() override {
        if (mVisualScene) {
            forgetUnfinishedNodes();
        }
    }

    Daskel::UniqueId getExtraDataUniqueId() const override;
    bool end_visual_scene();
    void handleRootNode(Daskel::Node* node) override { mVisualScene->rootNodes.append(node); }
    void releaseLastRootNode() override { releaseLast(mVisualScene->rootNodes); }

private:
    std::unique_ptr<Daskel::VisualScene> mVisualScene;
};

class LibraryNodesLoader : public PartLoaderBase, public NodeTreeLoader {
public:
    explicit LibraryNodesLoader(IFilePartLoader* caller);
    ~LibraryNodesLoader() override {
        if (mLibraryNodes) {
            forgetUnfinishedNodes();
        }
    }

    Daskel::UniqueId getExtraDataUniqueId() const override;
    bool end_library_nodes();
    void handleRootNode(Daskel::Node* node) override { mLibraryNodes->nodes.append(node); }
    void releaseLastRootNode() override { releaseLast(mLibraryNodes->nodes); }

private:
    std::unique_ptr<Daskel::LibraryNodes> mLibraryNodes;
};

class MeshGeometryLoader;
class SplineGeometryLoader;

class GeometryLoader : public PartLoaderBase {
public:
    GeometryLoader(IFilePartLoader* caller, const char* id, const char* name);

    Daskel::UniqueId getExtraDataUniqueId() const override;
    bool begin_mesh();
    bool begin_spline(const SplineAttributes& attributes);
    bool end_geometry();

private:
    std::string mId;
    std::string mName;
    MeshGeometryLoader* mMeshLoader = nullptr;
    SplineGeometryLoader* mSplineLoader = nullptr;
};

}  // namespace Morrask
