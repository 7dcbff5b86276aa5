// Morphs: the Morpher over the morph's source object, one channel per
// target, and the channel weights or their animation.
#pragma once

#include "framework/Animation.h"
#include "importer/AnimationImporter.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class IDerivedObject;
class MorphR3;
class morphChannel;

namespace Tavrin {

class MorphControllerCreator : public AnimationCreator {
public:
    using AnimationCreator::AnimationCreator;

    // Every morph that a node instances or a skin or morph uses, each built once; true.
    bool create();
    // After the second load: one warning for each shown morph over a skin whose Skin it did not get.
    void reportMissingSkins() const;
    // Once the nodes have their animation: the offsets of each Morpher over a Skin turned from the
    // document's axes into the frame of its node at time 0, a node of another frame getting
    // Morphers of its own; a node whose turn or scale is animated is told once per morph.
    void placeOffsetsOverSkins();

private:
    // The controller and the morphs below it that are not built yet, innermost first.
    bool build(const Daskel::UniqueId& id);
    bool createMorph(const Daskel::MorphController& controller);
    // Whether the morph takes over the stack of its source, `object`: the stack of a morph
    // that nothing but this morph uses. That morph's entry then leaves the objects.
    bool takesOverSource(const Daskel::MorphController& controller, Object* object) const;
    // What the Morpher goes on; null (reported) when there is none.
    Object* sourceObject(const Daskel::MorphController& controller);
    // The skin the morph, or the innermost morph below it, stands on; null when none.
    const Daskel::SkinController* skinBelow(const Daskel::MorphController& controller) const;
    // The first skin controller of the skin data; null when none.
    const Daskel::SkinController* skinOfData(const Daskel::UniqueId& id) const;
    // The target's shape: the points of its mesh object, or the positions of a mesh without
    // faces; false when it has neither.
    bool targetPoints(const Daskel::UniqueId& targetId, std::vector<Point3>& points, std::string& name) const;
    // The channel takes the target's shape, as absolute points (a RELATIVE target's added to
    // the base); false when the vertex counts differ.
    // `unsound` counts the vertices whose position is no finite number: they keep the base's.
    bool fillChannel(morphChannel* channel, const std::vector<Point3>& points, const std::string& name, bool relative,
                     uint64_t& unsound);

    // A Morpher's offsets and shapes turned by `turn` (row vectors).
    static void turnOffsets(MorphR3& morpher, const Matrix3& turn);
    // The Skin at `at` of `stack` replaced by a copy of its bones, base and weights for node `to`,
    // as the original holds them for node `from`; false (the stack unchanged) when none could be made.
    bool skinCopy(int at, INode* from, INode* to, IDerivedObject& stack);
    // A Morpher like `original`, its weights and their animation copied; null when none could be made.
    MorphR3* morpherCopy(const MorphR3& original);
    // The morph's name; empty when the importer holds no morph of the id.
    std::string morphName(const Daskel::UniqueId& id) const;

    IDerivedObject* derivedObject = nullptr;
    MorphR3* morpher = nullptr;
    std::set<Daskel::UniqueId> built;
    // Per id, how many times the document's skins and morphs name it as source or target.
    std::map<Daskel::UniqueId, uint64_t> uses;
    // Per morph walked by skinBelow: what the innermost morph below it stands on; none where
    // the chain meets itself.
    mutable std::map<Daskel::UniqueId, std::optional<Daskel::UniqueId>> chainEnds;
};

}  // namespace Tavrin
