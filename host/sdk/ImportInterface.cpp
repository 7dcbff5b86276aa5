/*
 * Builds scene content on request from an importer: nodes, cameras, lights, materials, modifiers
 * and controllers are made in CurrentScene(), which must therefore be the target scene before the
 * first call. CreateNode wraps each new INode in an ImpNode that the interface keeps, while Create
 * consults the process-wide class directory before making an object. A class entered there as
 * deferred yields null until ClassEntry::FullCD has marked it loaded.
 */
#include "host/sdk/ImportInterface.h"

#include "host/sdk/ImportObjects.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <string>

void ImpNode::SetTransform(TimeValue t, Matrix3 tm)
{
    // `tm` is relative to the parent, so it is multiplied by the parent's transform at `t`; the
    // parent has to be linked and placed beforehand.
    node_->SetNodeTM(t, tm * node_->GetParentTM(t));
}

ClassDesc* ClassEntry::FullCD()
{
    ++fullCDCalls;
    if (!loaded_ && loadable_)
        loaded_ = true;
    // The stand-in's classes have no descriptors of their own.
    return nullptr;
}

ClassEntry* ClassDirectory::FindClassEntry(SClass_ID superClass, Class_ID classId)
{
    for (auto& e : entries_)
        if (e->SuperClassID() == superClass && e->ClassID() == classId)
            return e.get();
    return nullptr;
}

ClassEntry& ClassDirectory::AddClass(SClass_ID superClass, Class_ID classId, bool loaded, bool loadable)
{
    // A known class has its entry overwritten in place: pointers to it stay valid, but its loaded
    // state and fullCDCalls start afresh.
    if (ClassEntry* e = FindClassEntry(superClass, classId)) {
        *e = ClassEntry(superClass, classId, loaded, loadable);
        return *e;
    }
    entries_.push_back(std::make_unique<ClassEntry>(superClass, classId, loaded, loadable));
    return *entries_.back();
}

DllDir& Interface::GetDllDir()
{
    static DllDir dir;
    return dir;
}

namespace StandIn {

SceneImpInterface::~SceneImpInterface() = default;

ImpNode* SceneImpInterface::CreateNode()
{
    Scene& scene = CurrentScene();
    INode* n = scene.create<INode>();
    n->SetTMController(scene.createDefaultPRS());
    if (!nodes_)
        nodes_ = std::make_unique<std::deque<ImpNode>>();
    // A deque doesn't move its elements when it grows at the end, so ImpNode pointers handed out
    // earlier remain valid.
    return &nodes_->emplace_back(n);
}

GenCamera* SceneImpInterface::CreateCameraObject(int type)
{
    const char* kind = type == TARGETED_CAMERA ? "target" : "free";
    return static_cast<GenCamera*>(
        makeSceneObject(CurrentScene(), std::string(R"({"type": "camera", "kind": ")") + kind + "\"}"));
}

GenLight* SceneImpInterface::CreateLightObject(int type)
{
    // Indexed by `type`, so the order has to follow the host's light type numbers; 1 gives
    // targetSpot.
    static const char* const kinds[] = {"omni", "targetSpot", "freeDirect", "freeSpot", "targetDirect"};
    if (type < 0 || type > TDIR_LIGHT)
        return nullptr;
    return static_cast<GenLight*>(
        makeSceneObject(CurrentScene(), std::string(R"({"type": "light", "kind": ")") + kinds[type] + "\"}"));
}

void* SceneImpInterface::Create(SClass_ID sclass, Class_ID classId)
{
    // A deferred class makes nothing until its plug-in is loaded.
    if (ClassEntry* e = GetCOREInterface()->GetDllDir().ClassDir().FindClassEntry(sclass, classId))
        if (!e->IsLoaded())
            return nullptr;
    // A class with no directory entry gets this far too; being unknown there does not block it.
    Scene& scene = CurrentScene();
    if (sclass == HELPER_CLASS_ID && (classId == DUMMY_CLASS_ID || classId == POINTHELP_CLASS_ID))
        return scene.create<HelperObject>(classId);
    if (sclass == LIGHT_CLASS_ID && classId == SKY_LIGHT_CLASS_ID)
        return makeSceneObject(scene, R"({"type": "light", "kind": "skylight"})");
    return CreateImportObject(scene, sclass, classId);
}

int SceneImpInterface::AddNodeToScene(ImpNode* node)
{
    if (!node)
        return 0;
    node->addedToScene = true;
    return 1;
}

void SceneImpInterface::SetAmbient(TimeValue time, Point3 col)
{
    GetCOREInterface()->SetAmbient(time, col);
}

}  // namespace StandIn

StdMat2* NewDefaultStdMat()
{
    return CurrentScene().create<StdMat2>();
}

MultiMtl* NewDefaultMultiMtl()
{
    return CurrentScene().create<MultiMtl>();
}

BitmapTex* NewDefaultBitmapTex()
{
    return CurrentScene().create<BitmapTex>();
}
