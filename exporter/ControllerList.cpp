/*
 * Finds the skin and morph modifiers at the top of a node's stack. The build step follows the
 * object references down through nested derived objects and stops at the first modifier of another
 * kind, since what lies below belongs to the base object. getBaseObject then evaluates the stack
 * beneath the last controller found, so it gives a result only after a build that found one.
 */
#include "exporter/ControllerList.h"

#include <algorithm>

#include "exporter/ExportNodeTree.h"

namespace Tavrin {
bool isDerivedObject(Object* object)
{
    SClass_ID superClass = object->SuperClassID();
    if (superClass != GEN_DERIVOB_CLASS_ID && superClass != DERIVOB_CLASS_ID && superClass != WSM_DERIVOB_CLASS_ID)
        return false;
    // An XRef object reports the super class of its source.
    return object->GetInterface(IID_XREF_OBJECT) == nullptr;
}

Controller::~Controller() = default;

ControllerList::~ControllerList() = default;

bool isSkinModifier(Modifier* modifier)
{
    if (!modifier)
        return false;
    Class_ID classId = modifier->ClassID();
    if (classId == PHYSIQUE_CLASS_ID)
        return true;
    if (classId != SKIN_CLASSID)
        return false;
    // A Skin without bones does not count, so build stops there as at another kind of modifier.
    auto* skin = static_cast<ISkin*>(modifier->GetInterface(I_SKIN));
    return skin && skin->GetNumBones() > 0;
}

void ControllerList::build(const ExportNode& node)
{
    Object* object = node.getINode() ? node.getINode()->GetObjectRef() : nullptr;
    if (node.hasFlag(ExportNode::FLAG_XREF_OBJECT))
        object = resolveXRefObject(object);
    while (object && isDerivedObject(object)) {
        auto* derived = static_cast<IDerivedObject*>(object);
        for (int i = 0; i < derived->NumModifiers(); ++i) {
            Modifier* modifier = derived->GetModifier(i);
            if (isSkinModifier(modifier))
                mControllers.push_back(std::make_unique<SkinController>(derived, i));
            else if (modifier && modifier->ClassID() == MORPHER_CLASS_ID)
                mControllers.push_back(std::make_unique<MorphController>(derived, i));
            else
                return;
        }
        object = derived->GetObjRef();
    }
}

Object* ControllerList::getBaseObject() const
{
    if (mControllers.empty())
        return nullptr;
    const Controller& lowest = *mControllers.back();
    IDerivedObject* derived = lowest.getDerivedObject();
    // With nothing below the modifier in its derived object, the referenced object is the base.
    // Otherwise evaluation starts one index further down: a lowest controller at index 1 of 4
    // gives an Eval from 2, with modifiers 2 and 3 applied.
    if (lowest.getModifierIndex() >= derived->NumModifiers() - 1)
        return derived->GetObjRef();
    return derived->Eval(0, lowest.getModifierIndex() + 1).obj;
}

void ControllerList::addSkeletonRoot(ExportNode* root)
{
    if (std::find(mSkeletonRoots.begin(), mSkeletonRoots.end(), root) == mSkeletonRoots.end())
        mSkeletonRoots.push_back(root);
}

}  // namespace Tavrin
