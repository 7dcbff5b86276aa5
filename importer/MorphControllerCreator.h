// Morphs: the Morpher over the morph's source object, one channel per
// target, and the channel weights or their animation.
#pragma once

#include "framework/Animation.h"
#include "importer/AnimationImporter.h"

#include <set>

class IDerivedObject;
class MorphR3;
class morphChannel;

namespace Tavrin {

class MorphControllerCreator : public AnimationCreator {
public:
    using AnimationCreator::AnimationCreator;

    // Every morph that a node instances or a skin uses, each built once; true.
    bool create();

private:
    bool createMorph(const Daskel::MorphController& controller);
    // False when the channel or object is null or the vertex counts differ.
    bool fillChannel(morphChannel* channel, Object* target);

    IDerivedObject* derivedObject = nullptr;
    MorphR3* morpher = nullptr;
    std::set<Daskel::UniqueId> built;
};

}  // namespace Tavrin
