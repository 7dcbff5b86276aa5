// The skinning and morphing modifiers at the top of a node's modifier stack.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/sdk/Interface.h"

namespace Tavrin {

class ExportNode;

// One skinning or morphing modifier on a node.
class Controller {
public:
    // What the modifier does.
    enum Kind : int { SKIN = 0, MORPH = 1 };

    Controller(IDerivedObject* derivedObject, int modifierIndex, int kind)
        : mDerivedObject(derivedObject), mModifierIndex(modifierIndex), mKind(kind) {}
    virtual ~Controller();

    // The derived object that holds the modifier.
    IDerivedObject* getDerivedObject() const { return mDerivedObject; }
    // The modifier's index in that derived object (0 is the top).
    int getModifierIndex() const { return mModifierIndex; }
    int getKind() const { return mKind; }
    Modifier* getModifier() const { return mDerivedObject->GetModifier(mModifierIndex); }

private:
    IDerivedObject* mDerivedObject;
    int mModifierIndex;
    int mKind;
};

// A Skin or Physique modifier.
class SkinController : public Controller {
public:
    SkinController(IDerivedObject* derivedObject, int modifierIndex) : Controller(derivedObject, modifierIndex, SKIN) {}
};

// A morpher modifier.
class MorphController : public Controller {
public:
    MorphController(IDerivedObject* derivedObject, int modifierIndex)
        : Controller(derivedObject, modifierIndex, MORPH) {}
};

// The controllers of one node, from the top modifier of the top derived object downwards.
class ControllerList {
public:
    ControllerList() = default;
    virtual ~ControllerList();
    ControllerList(const ControllerList&) = delete;
    ControllerList& operator=(const ControllerList&) = delete;

    // Collects the node's skinning and morphing modifiers down to the first other modifier.
    void build(const ExportNode& node);
    // The object below the lowest controller (with the modifiers below it applied); null for an empty list.
    Object* getBaseObject() const;

    std::size_t size() const { return mControllers.size(); }
    bool empty() const { return mControllers.empty(); }
    Controller& at(std::size_t i) const { return *mControllers.at(i); }

    // The roots of the skins' joint hierarchies, each once, in the order added.
    const std::vector<ExportNode*>& getSkeletonRoots() const { return mSkeletonRoots; }
    void addSkeletonRoot(ExportNode* root);

private:
    std::vector<std::unique_ptr<Controller>> mControllers;
    std::vector<ExportNode*> mSkeletonRoots;
};

// True for the three kinds of derived object (a modifier stack on an object);
// false for an XRef object whose source is one.
bool isDerivedObject(Object* object);

// True for a Skin modifier whose skin has bones, and for a Physique modifier.
bool isSkinModifier(Modifier* modifier);

}  // namespace Tavrin
