// What the host offers an importer: nodes made through the import
// interface, the class directory with its deferred classes, and the
// materials and maps an importer makes.
#pragma once

#include "host/sdk/Interface.h"
#include "host/sdk/Materials.h"
#include "host/sdk/Node.h"
#include "host/sdk/Objects.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class Scene;

// A node being imported.
class ImpNode {
public:
    explicit ImpNode(INode* node) : node_(node) {}
    virtual ~ImpNode() = default;
    ImpNode(const ImpNode&) = delete;
    ImpNode& operator=(const ImpNode&) = delete;

    virtual void Reference(Object* obj) { node_->SetObjectRef(obj); }
    // The node's transform relative to its parent.
    virtual void SetTransform(TimeValue t, Matrix3 tm);
    virtual void SetName(const MCHAR* name, BOOL /*checkUnique*/ = 1) { node_->SetName(name); }
    virtual INode* GetINode() { return node_; }

    // Whether AddNodeToScene was called for the node.
    bool addedToScene = false;

private:
    INode* node_;
};

// One plug-in class of the class directory.
class ClassEntry {
public:
    ClassEntry(SClass_ID superClass, Class_ID classId, bool loaded, bool loadable)
        : superClass_(superClass), classId_(classId), loaded_(loaded), loadable_(loadable) {}

    SClass_ID SuperClassID() const { return superClass_; }
    Class_ID ClassID() const { return classId_; }
    // The class's descriptor; loads a deferred plug-in that can be loaded.
    ClassDesc* FullCD();
    int IsLoaded() const { return loaded_ ? 1 : 0; }
    // How often FullCD was asked.
    int fullCDCalls = 0;

private:
    SClass_ID superClass_;
    Class_ID classId_;
    bool loaded_;
    bool loadable_;
};

// The classes the host knows.
class ClassDirectory {
public:
    ClassEntry* FindClassEntry(SClass_ID superClass, Class_ID classId);
    // Stand-in: declares a class. A deferred class (not loaded) creates no
    // objects until its entry is loaded; `loadable` false keeps it so.
    ClassEntry& AddClass(SClass_ID superClass, Class_ID classId, bool loaded, bool loadable = true);
    void Clear() { entries_.clear(); }

private:
    std::vector<std::unique_ptr<ClassEntry>> entries_;
};

class DllDir {
public:
    ClassDirectory& ClassDir() { return classDir_; }

private:
    ClassDirectory classDir_;
};

namespace StandIn {

// The stand-in's import interface: builds in the current scene.
class SceneImpInterface : public ImpInterface {
public:
    SceneImpInterface() = default;
    // Out of line: on Windows the nodes go back to the heap of the module that made them,
    // whatever module holds the interface.
    ~SceneImpInterface() override;

    ImpNode* CreateNode() override;
    void RedrawViews() override {}
    GenCamera* CreateCameraObject(int type) override;
    GenLight* CreateLightObject(int type) override;
    void* Create(SClass_ID sclass, Class_ID classId) override;
    int AddNodeToScene(ImpNode* node) override;
    void SetAmbient(TimeValue time, Point3 col) override;

    // The ImpNodes made, in creation order.
    std::size_t nodeCount() const { return nodes_ ? nodes_->size() : 0; }
    ImpNode& node(std::size_t i) { return nodes_->at(i); }

private:
    // Made with the first node (an interface that makes none allocates nothing); its nodes
    // stay where they were made.
    std::unique_ptr<std::deque<ImpNode>> nodes_;
};

}  // namespace StandIn

// Materials and maps with the host's defaults, in the current scene.
StdMat2* NewDefaultStdMat();
MultiMtl* NewDefaultMultiMtl();
BitmapTex* NewDefaultBitmapTex();
