// Binds the imported key controllers to node transforms, material colours
// and light colours, once every host object exists.
#pragma once

#include "importer/AnimationImporter.h"
#include "importer/MaterialCreator.h"

#include "framework/Animation.h"
#include "framework/CameraLight.h"
#include "framework/Effects.h"
#include "framework/Node.h"

#include "host/sdk/Animatable.h"

#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

class Mtl;

namespace Tavrin {

class AnimationAssigner : public AnimationCreator {
public:
    AnimationAssigner(DocumentImporter* documentImporter, const MaterialCreator& materialCreator);

    // Every node's transform animation; true.
    bool assignAnimations();
    // The colour animations of every created material; true.
    bool assignMaterialAnimations();
    // The colour animation of one light; true.
    bool assignLightAnimations(const Daskel::Light& light);
    // Once every assignment ran: one warning for each channel of the document that the import lost,
    // as far as it was not told already.
    void reportLostChannels() const;

    // The animatable (searched depth first from `root`) owning a sub-animation
    // named "Color" in any letter case, and its index; null when none.
    static Animatable* findColorSubAnim(Animatable* root, int& index);

private:
    using Slots = Control* [12];
    using ColorSlots = Control* [4];

    bool assignNodeAnimation(const Daskel::Node& node, INode* hostNode);
    // Fills the slots of the animated transformations that fit the position-rotation-scale pattern; false when
    // any does not.
    bool collectTransformControllers(const Daskel::PointerArray<Daskel::Transformation>& transformations, Slots& slots);
    // The scale whose curves fill the scale slots (the first animated one); null when none.
    const Daskel::Scale* animatedScale(const Daskel::PointerArray<Daskel::Transformation>& transformations) const;
    bool collectVectorControllers(const Daskel::AnimationList& list, int a, int b, int c, Slots& slots);
    bool assignMatrixAnimation(const Daskel::Node& node, INode* hostNode);
    // Logs that the node's animation could not be sampled, which tells of all its channels.
    void reportStatic(const Daskel::Node& node);
    // Every channel on the transformations needs no word of its own.
    void settleChannels(const Daskel::PointerArray<Daskel::Transformation>& transformations);
    // Whether the whole stack (static elements that change nothing aside) is a translate, rotations about
    // Z, Y and X, and a scale, in this order.
    bool stackFits(const Daskel::PointerArray<Daskel::Transformation>& transformations) const;
    void setStaticRotations(const Daskel::PointerArray<Daskel::Transformation>& transformations, Control* rotation,
                            const Slots& slots) const;
    // The node's transform sampled from its stack with the animated values in place: every key and every
    // frame a key. False when nothing could be sampled (the node keeps its static transform).
    bool sampleNodeAnimation(const Daskel::Node& node, INode* hostNode);
    // Replaces the node's transform controller, and that of every instance sharing it.
    void replaceTransformController(INode* hostNode, Control* controller);
    bool assignEffectColorAnimations(const MaterialIdentity& identity, Mtl* material);
    bool assignShaderColorAnimation(IParamBlock2* block, ParamID parameter, const Daskel::ColorOrTexture& value);
    bool assignColorController(Animatable* target, int subAnim, const Daskel::AnimationList& list);
    bool assignRgbColorController(Animatable* target, int subAnim, const Daskel::AnimationList& list);
    // The colour controller of both: with alpha bindings (RGBA, A) accepted or refused.
    bool assignColour(Animatable* target, int subAnim, const Daskel::AnimationList& list, bool withAlpha);
    bool collectColorControllers(const Daskel::AnimationList& list, ColorSlots& slots, bool withAlpha);
    // The colour sub-animation's value at time 0 in a parameter block; false for other targets.
    static bool staticColour(Animatable* target, int subAnim, Point3& value);
    // The controllers recorded for an animation; null when it made none.
    const std::vector<Control*>* controllersOf(const Daskel::UniqueId& animation) const;
    const Daskel::AnimationList* listOf(const Daskel::UniqueId& listId) const;

    const MaterialCreator& materialCreator;
    // What collecting a node's controllers makes of its bindings (list, place, loss as for
    // loseBinding, empty when taken): theirs only when the node's channels drive its parts.
    std::vector<std::tuple<Daskel::UniqueId, uint64_t, std::u16string>> collectedFates;
    // The clones of nodes by the transform controller they share, made when a controller is
    // first replaced: a scene may hold many clones and many animated nodes.
    std::unordered_map<Control*, std::vector<INode*>> clonesByController;
    bool clonesIndexed = false;
};

}  // namespace Tavrin
