/*
 * Owns the scene's objects in one pool and hands out bare pointers to them. What create makes or
 * adopt takes in goes to the end of the pool and leaves it through release, clear or the
 * destructor; after that, pointers to it are dead. The node tree hangs from root_, which sits in
 * the pool like the rest, and ids_ names objects by address.
 */
#include "host/sdk/Scene.h"

#include <algorithm>

Scene::Scene()
{
    clear();
}

// Also run by the constructor, so a root exists from the start. The old root is freed with the
// rest, so a root pointer taken earlier is dead afterwards.
void Scene::clear()
{
    while (!pool_.empty())
        pool_.pop_back();
    ids_.clear();
    frameRate = 30;
    ticksPerFrame = 160;
    animRange = Interval(0, 100 * 160);
    unitType = UNITS_INCHES;
    unitScale = 1.0f;
    ambient = Point3(0.0f, 0.0f, 0.0f);
    ambientControl = nullptr;
    filePath = MSTR();
    fileName = MSTR();
    pluginConfigDir = MSTR();
    bitmapPaths.clear();
    auto r = std::make_unique<INode>();
    root_ = r.get();
    root_->SetRoot(true);
    root_->SetName(u"Scene Root");
    adopt(std::move(r));
}

Scene::~Scene()
{
    // Free in reverse order of making, so later objects (which may refer to
    // earlier ones) go first.
    while (!pool_.empty())
        pool_.pop_back();
}

void Scene::adopt(std::unique_ptr<Animatable> object)
{
    if (!object)
        return;
    object->SetOwnerScene(this);
    pool_.push_back(std::move(object));
}

bool Scene::release(Animatable* object)
{
    auto it = std::find_if(pool_.begin(), pool_.end(), [&](const auto& p) { return p.get() == object; });
    if (it == pool_.end())
        return false;
    // The id goes with the object; otherwise a new object at the same address would inherit it.
    ids_.erase(object);
    pool_.erase(it);
    return true;
}

bool Scene::owns(Animatable* object) const
{
    return std::any_of(pool_.begin(), pool_.end(), [&](const auto& p) { return p.get() == object; });
}

PRSControl* Scene::createDefaultPRS()
{
    auto* prs = create<PRSControl>();
    auto* pos = create<BezierPoint3Control>(HYBRIDINTERP_POSITION_CLASS_ID, CTRL_POSITION_CLASS_ID);
    auto* rot = create<XYZControl>(EULER_CONTROL_CLASS_ID, CTRL_ROTATION_CLASS_ID, 3);
    for (int i = 0; i < 3; ++i)
        rot->AssignController(create<BezierFloatControl>(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID), i);
    auto* scl = create<BezierScaleControl>(HYBRIDINTERP_SCALE_CLASS_ID, CTRL_SCALE_CLASS_ID);
    scl->Default() = ScaleValue(Point3(1.0f, 1.0f, 1.0f));
    prs->SetPositionController(pos);
    prs->SetRotationController(rot);
    prs->SetScaleController(scl);
    return prs;
}

INode* Scene::createNode(const std::u16string& name, INode* parent)
{
    INode* n = create<INode>();
    n->SetName(name.c_str());
    n->SetTMController(createDefaultPRS());
    (parent ? parent : root_)->AttachChild(n, 0);
    return n;
}

std::vector<INode*> Scene::allNodes()
{
    std::vector<INode*> out;
    std::vector<INode*> stack{root_};
    while (!stack.empty()) {
        INode* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        // Pushed last to first, so the first child is popped first.
        for (int i = n->NumberOfChildren() - 1; i >= 0; --i)
            stack.push_back(n->GetChildNode(i));
    }
    return out;
}

INode* Scene::findNode(const std::u16string& name)
{
    // When names repeat, the first in depth-first order wins.
    for (INode* n : allNodes())
        if (!n->IsRootNode() && name == n->GetName())
            return n;
    return nullptr;
}

void Scene::deleteNode(INode* node)
{
    if (!node || node == root_)
        return;
    INode* parent = node->GetParentNode() ? node->GetParentNode() : root_;
    // The loop relies on AttachChild taking the child out of this node's list; index 0 then names
    // the next one.
    while (node->NumberOfChildren() > 0)
        parent->AttachChild(node->GetChildNode(0), 1);
    node->Detach(0, 0);
    release(node);
}

std::string Scene::idOf(Animatable* a) const
{
    auto it = ids_.find(a);
    return it == ids_.end() ? std::string() : it->second;
}
