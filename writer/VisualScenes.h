// The scene graph: visual scenes, nodes with transformations and instances,
// material bindings and the scene element.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/URI.h"
#include "writer/LibraryBase.h"

namespace Wendric {

// A node or joint element with its transformations, instances, children and extras.
class Node : public ElementWriter, public BaseExtraTechnique {
public:
    // Node type codes written as the type attribute.
    enum NodeType : int32_t { NODE = 1, JOINT = 2 };

    // A node of type 0 (no type written) without id, name or sid.
    explicit Node(StreamWriter& streamWriter) : ElementWriter(streamWriter) {}
    ~Node() override;

    // Set before start; an instance node writes only its url.
    void setType(int32_t type) { mType = type; }
    void setNodeId(const std::string& id) { mId = id; }
    void setNodeName(const std::string& name) { mName = name; }
    void setNodeSid(const std::string& sid) { mSid = sid; }
    // Turns the node into an instance_node of that URL.
    void setNodeURL(const Orvane::URI& url) { mInstanceUrl = url; }
    void setIsInstanceNode(bool isInstance) { mIsInstance = isInstance; }

    // Writes the start tag; the element stays open for the node's content.
    void start();
    // Writes the node's extras and closes the node with everything still open inside it.
    void end();

    // Transformations, each one element; an empty sid is not written.
    void addTranslate(const std::string& sid, double x, double y, double z);
    // Axis, then the angle in degrees.
    void addRotate(const std::string& sid, double axisX, double axisY, double axisZ, double angle);
    void addMatrix(const std::string& sid, const Matrix4& matrix);
    void addScale(const std::string& sid, double x, double y, double z);

private:
    OpenElementHandle mNodeHandle;
    int32_t mType = 0;
    std::string mId;
    std::string mName;
    std::string mSid;
    Orvane::URI mInstanceUrl;
    bool mIsInstance = false;
};

// instance_camera, instance_light or instance_node: only a url.
class InstanceElement {
public:
    InstanceElement(StreamWriter& streamWriter, const Orvane::URI& url) : mSW(&streamWriter), mUrl(url) {}
    // Writes the element of that name.
    void add(const std::string& elementName) const;

private:
    StreamWriter* mSW;
    Orvane::URI mUrl;
};

// One bind_vertex_input of an instance material.
struct BindVertexInput {
    std::string semantic;
    std::string inputSemantic;
    int32_t inputSet = 0;
};

// One instance_material: the symbol of the primitives and the material it stands for.
struct InstanceMaterial {
    InstanceMaterial(const std::string& materialSymbol, const Orvane::URI& materialTarget)
        : symbol(materialSymbol), target(materialTarget) {}

    std::vector<BindVertexInput> bindVertexInputs;
    std::string symbol;
    Orvane::URI target;
};

// Instance materials written in the order added.
class InstanceMaterialList : public ElementWriter {
public:
    // An empty list over the writer.
    explicit InstanceMaterialList(StreamWriter& streamWriter) : ElementWriter(streamWriter) {}
    ~InstanceMaterialList() override;

    // Appends a copy of the record.
    void push_back(const InstanceMaterial& material) { mMaterials.push_back(material); }
    bool empty() const { return mMaterials.empty(); }
    // Writes every instance_material element.
    void add() const;

private:
    std::vector<InstanceMaterial> mMaterials;
};

// bind_material with its common technique; nothing when it holds no material.
class BindMaterial {
public:
    // A binding without materials.
    explicit BindMaterial(StreamWriter& streamWriter) : mSW(&streamWriter), mInstanceMaterialList(streamWriter) {}

    InstanceMaterialList& getInstanceMaterialList() { return mInstanceMaterialList; }
    // Writes bind_material with its technique_common; nothing without materials.
    void add();

private:
    StreamWriter* mSW;
    OpenElementHandle mBindMaterialHandle;
    InstanceMaterialList mInstanceMaterialList;
};

// instance_geometry with its material binding.
class InstanceGeometry {
public:
    InstanceGeometry(StreamWriter& streamWriter, const Orvane::URI& url)
        : mSW(&streamWriter), mBindMaterial(streamWriter), mUrl(url) {}

    BindMaterial& getBindMaterial() { return mBindMaterial; }
    // Writes the instance with its binding.
    void add();

private:
    StreamWriter* mSW;
    BindMaterial mBindMaterial;
    Orvane::URI mUrl;
};

// instance_controller with its skeletons and material binding.
class InstanceController {
public:
    InstanceController(StreamWriter& streamWriter, const Orvane::URI& url)
        : mSW(&streamWriter), mBindMaterial(streamWriter), mUrl(url) {}

    BindMaterial& getBindMaterial() { return mBindMaterial; }
    // Skeleton roots, written in the order added.
    std::vector<Orvane::URI>& skeletonList() { return mSkeletons; }
    // Writes the instance, its skeletons and its binding.
    void add();

private:
    StreamWriter* mSW;
    BindMaterial mBindMaterial;
    Orvane::URI mUrl;
    std::vector<Orvane::URI> mSkeletons;
};

// The scene element naming the visual scene to show.
class Scene {
public:
    Scene(StreamWriter& streamWriter, const Orvane::URI& visualSceneUrl)
        : mSW(&streamWriter), mVisualSceneUrl(visualSceneUrl) {}
    // Writes scene with its instance_visual_scene.
    void add() const;

private:
    StreamWriter* mSW;
    Orvane::URI mVisualSceneUrl;
};

// The visual scene library.
class LibraryVisualScenes : public Library {
public:
    // The library over one stream writer; nothing is written until the first visual scene.
    explicit LibraryVisualScenes(StreamWriter& streamWriter);
    ~LibraryVisualScenes() override;

    // Opens a visual_scene (opening the library first when needed).
    void openVisualScene(const std::string& id, const std::string& name = EMPTY_TEXT);
    void closeVisualScene();

protected:
    OpenElementHandle mVisualSceneHandle;
};

}  // namespace Wendric
