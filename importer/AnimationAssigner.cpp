/*
 * Binds the curves read from the document to the host's transform, material and light controllers,
 * and records for the final warnings what became of each binding it handles. A node's curves are
 * either put straight into the parts of its transform controller, taken as one matrix controller,
 * or composed and sampled into a new transform controller. Colours get a new three-part controller
 * that takes the red, green and blue curves. On one value the earlier channel wins. The importer's
 * maps of animation lists, controllers and host objects must be filled before the assigning
 * starts, and reportLostChannels reads the recorded fates, so it comes last.
 */
#include "importer/AnimationAssigner.h"

#include "hostlink/HostText.h"
#include "importer/DocumentImporter.h"

#include "base/StringUtils.h"
#include "framework/Transformation.h"

#include "host/sdk/ImportObjects.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Materials.h"
#include "host/sdk/Node.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace Tavrin {

namespace {

using Binding = Daskel::AnimationBinding;

// Completes the warning that names a channel another channel on the same value wins over.
const char16_t* const EARLIER_CHANNEL = u" is not imported: an earlier channel animates the same value.";
// Completes the warning that names a channel of a colour's alpha.
const char16_t* const ALPHA_CHANNEL = u" is not imported: the import takes no animation of a colour's alpha.";
// It begins with a colon and not with "is not imported", since the channel it names is taken in
// part.
const char16_t* const ALPHA_PART =
    u": the import takes no animation of a colour's alpha; its red, green and blue are imported.";

// Whether a float controller's value differs between its keys: an alpha that stays put (other tools
// write RGBA curves with alpha 1) loses nothing when it is not imported.
bool keysVary(Control* control)
{
    IKeyControl* keys = GetKeyControlInterface(control);
    if (control == nullptr || keys == nullptr || keys->GetNumKeys() < 2)
        return false;
    // The buffer is made of max_align_t so that a key of whatever type the controller uses is
    // aligned in it. The division rounds down and the 1 makes up for it: with elements of 16
    // bytes, a key of 20 bytes gets 20 / 16 + 1 = 2 elements, 32 bytes.
    std::vector<std::max_align_t> key(static_cast<std::size_t>(keys->GetKeySize()) / sizeof(std::max_align_t) + 1);
    auto valueAt = [&](int i) {
        // Of the key only the time is read, which every key type has in its IKey base; the value
        // comes from the controller, so this works for linear and Bezier keys alike.
        keys->GetKey(i, reinterpret_cast<IKey*>(key.data()));
        float value = 0;
        Interval valid;
        control->GetValue(reinterpret_cast<IKey*>(key.data())->time, &value, valid);
        return value;
    };
    const float first = valueAt(0);
    for (int i = 1; i < keys->GetNumKeys(); ++i)
        if (valueAt(i) != first)
            return true;
    return false;
}

// Fills the wanted slots with the controllers in order, unless an earlier channel holds one of them.
// What then completes the warning that names the binding's channel: EARLIER_CHANNEL, else `loss` (null
// when the binding is taken whole).
const char16_t* takeSlots(Control** slots, std::initializer_list<int> wanted, const std::vector<Control*>& controllers,
                          const char16_t* loss)
{
    // All wanted slots are checked before one is written, so a channel is taken whole or not at
    // all: with X already driven, a later XYZ channel does not get Y and Z either.
    for (int slot : wanted)
        if (slots[slot])
            return EARLIER_CHANNEL;
    // The controllers must be at least as many as the wanted slots; the callers check their count
    // first.
    std::size_t k = 0;
    for (int slot : wanted)
        slots[slot] = controllers[k++];
    // A result that is not null can thus also come from a channel whose slots were filled: `loss`
    // is handed back for the warning, and the controllers stay in place.
    return loss;
}

// The index a binding selects: the member's component, or the one index of a selection by index.
int componentOf(const Daskel::AnimationBinding& binding, int32_t first, int count)
{
    // The index is compared as an unsigned 64-bit number before it is narrowed, so a huge one
    // gives -1 and does not wrap into the range.
    if (binding.animationClass == Binding::ARRAY_ELEMENT_1D)
        return binding.firstIndex < uint64_t(count) ? int(binding.firstIndex) : -1;
    // Relies on the members' constants following one another from `first`: with `first` X, the
    // class Z gives 2; with `first` R, the class A gives 3.
    const int component = binding.animationClass - first;
    return component >= 0 && component < count ? component : -1;
}

bool isAxis(const Daskel::Rotate& r, double x, double y, double z)
{
    // The comparison is exact: a slightly tilted axis or a reversed one such as (0, 0, -1) is no
    // host axis, and a node with such a turning element is sampled instead.
    return r.axis[0] == x && r.axis[1] == y && r.axis[2] == z;
}

bool equalsNoCase(const std::string& a, const char* b)
{
    const std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               // The casts are needed because tolower is undefined for a negative char, which a
               // byte of a UTF-8 name can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

AnimationAssigner::AnimationAssigner(DocumentImporter* documentImporter, const MaterialCreator& materialCreator)
    : AnimationCreator(documentImporter), materialCreator(materialCreator)
{
}

const std::vector<Control*>* AnimationAssigner::controllersOf(const Daskel::UniqueId& animation) const
{
    // Null means that the animation gave no controllers; an entry that is found may still be an
    // empty list, so callers check the count as well.
    auto it = documentImporter->animationControllers.find(animation);
    return it == documentImporter->animationControllers.end() ? nullptr : &it->second;
}

const Daskel::AnimationList* AnimationAssigner::listOf(const Daskel::UniqueId& listId) const
{
    // A class id of 0 marks a value without an animation list. The list returned otherwise still
    // belongs to the importer.
    if (listId.classId == 0)
        return nullptr;
    auto it = documentImporter->animationLists.find(listId);
    return it == documentImporter->animationLists.end() ? nullptr : it->second.get();
}

bool AnimationAssigner::assignAnimations()
{
    // Only nodes with an animated transform have anything to assign; they are taken in id
    // order, which decides the order of the warnings.
    std::vector<std::pair<Daskel::UniqueId, const Daskel::Node*>> animated;
    for (const auto& [id, node] : documentImporter->frameworkNodes)
        if (node != nullptr && std::ranges::any_of(std::as_const(*node).transformations(), [](const Daskel::Transformation* t) {
                return t != nullptr && t->animationList.classId != 0;
            }))
            animated.emplace_back(id, node);
    std::ranges::sort(animated, {}, &std::pair<Daskel::UniqueId, const Daskel::Node*>::first);
    for (const auto& [id, node] : animated) {
        auto host = documentImporter->maxNodes.find(id);
        // A node the scene does not show loses its animation with itself: nothing more to tell.
        if (host == documentImporter->maxNodes.end() || host->second == nullptr) {
            // Its channels are settled here, since a binding without a fate would be reported as
            // lost later.
            settleChannels(std::as_const(*node).transformations());
            continue;
        }
        // A node's keys are in its own document's units.
        documentImporter->useDocument(id.fileId);
        // The result does not matter here: whatever way the node's animation takes, the walk goes
        // on to the next node.
        assignNodeAnimation(*node, host->second);
    }
    // The loop leaves the last node's document in use. The opened one is put back, so that later
    // conversions do not use the units of another document.
    documentImporter->useDocument(DocumentImporter::OPENED_DOCUMENT);
    for (const Daskel::UniqueId& listId : documentImporter->animationListsNotShown)
        if (const Daskel::AnimationList* list = listOf(listId))
            for (uint64_t b = 0; b < list->bindings.getCount(); ++b)
                settleBinding(list->getUniqueId(), b);
    return true;
}

bool AnimationAssigner::assignNodeAnimation(const Daskel::Node& node, INode* hostNode)
{
    const auto& transformations = node.transformations();
    bool animated = false;
    for (uint64_t i = 0; i < transformations.getCount(); ++i)
        animated = animated || (transformations[i] && transformations[i]->animationList.classId != 0);
    if (!animated)
        return true;
    // Slots 0 to 2 are the position's X, Y and Z, slots 3 to 5 the rotations about Z, Y and X, and
    // slots 8 to 10 the scale's X, Y and Z. Slots 6 and 7 stay empty here. A null slot means that
    // no curve drives the part.
    Slots slots = {};
    collectedFates.clear();
    // The whole stack, static elements too, must fit for the channels to drive the parts of the host's
    // transform; otherwise the node's transform is sampled.
    const bool fits = stackFits(transformations) && collectTransformControllers(transformations, slots);
    // Slots and fates collected up to a misfit are dropped together. The matrix way and the
    // sampling record fates of their own, so applying the collected ones as well would mix two
    // accounts of the same bindings.
    if (!fits) {
        if (!assignMatrixAnimation(node, hostNode))
            sampleNodeAnimation(node, hostNode);
        return true;
    }
    // Only now is it certain that the collected controllers are used, so their fates are recorded
    // here and not while collecting. An empty text stands for a binding that was taken.
    for (const auto& [list, index, loss] : collectedFates)
        loss.empty() ? settleBinding(list, index) : loseBinding(list, index, loss);
    Control* transform = hostNode->GetTMController();
    if (transform == nullptr)
        return true;
    // Works on the rotation controller the node already has, and touches just the angles whose
    // slots are empty; the curves for the others are put in further down.
    setStaticRotations(transformations, transform->GetRotationController(), slots);
    if (slots[0] || slots[1] || slots[2]) {
        Control* position = transform->GetPositionController();
        // A position without X, Y and Z parts becomes a Position XYZ at the same place.
        if (position == nullptr || position->NumSubs() < 3) {
            auto* xyz = static_cast<Control*>(
                documentImporter->createHostObject(CTRL_POSITION_CLASS_ID, IPOS_CONTROL_CLASS_ID));
            if (xyz != nullptr) {
                // The value at time 0 is carried over before the curves go in: with a curve on X
                // alone, Y and Z would otherwise fall back to the new controller's own values.
                if (position != nullptr) {
                    Point3 at;
                    Interval valid;
                    position->GetValue(0, &at, valid);
                    xyz->SetValue(0, &at);
                }
                transform->SetPositionController(xyz);
                position = xyz;
            }
        }
        // Curves keep the document's units until here: a translation is a length.
        if (position != nullptr)
            for (int i = 0; i < 3; ++i)
                if (slots[i])
                    position->AssignController(
                        cloneWithConversion(slots[i], documentImporter->conversions.unitConversion.get(),
                                            u"Node \"" + std::u16string(hostNode->GetName()) + u"\", its position"),
                        i);
    }
    // Index 5 - i turns the order round: i = 0, the X part, takes slot 5, and i = 2, the Z part,
    // takes slot 3. Angles go through the angle conversion, not through the one for lengths.
    if (Control* rotation = transform->GetRotationController(); rotation && (slots[3] || slots[4] || slots[5])) {
        // Slots hold Z, Y, X; sub-animations are X, Y, Z.
        for (int i = 0; i < 3; ++i)
            if (slots[5 - i])
                rotation->AssignController(
                    cloneWithConversion(slots[5 - i], documentImporter->conversions.angleConversion.get()), i);
    }
    // Without a scale curve the controller's present scale stays as it is; with at least one, a
    // new Scale XYZ replaces it, and its three parts must all be given.
    if (slots[8] || slots[9] || slots[10]) {
        auto* scale = static_cast<Control*>(documentImporter->createHostObject(CTRL_SCALE_CLASS_ID, SCALE_XYZ_CLASS_ID));
        if (scale != nullptr) {
            // Axes without a curve keep the document's static scale.
            const Daskel::Scale* staticScale = animatedScale(transformations);
            const double factors[3] = {staticScale ? staticScale->x : 1.0, staticScale ? staticScale->y : 1.0,
                                       staticScale ? staticScale->z : 1.0};
            for (int i = 0; i < 3; ++i) {
                if (slots[8 + i]) {
                    // A scale is a plain factor, so no conversion is passed.
                    scale->AssignController(cloneWithConversion(slots[8 + i], nullptr), i);
                } else if (auto* fixed = static_cast<Control*>(
                               documentImporter->createHostObject(CTRL_FLOAT_CLASS_ID, LININTERP_FLOAT_CLASS_ID))) {
                    float value = static_cast<float>(factors[i]);
                    // For a static scale of (2, 3, 4) with a curve on Y alone, X gets a fixed 2
                    // and Z a fixed 4.
                    fixed->SetValue(0, &value, 1, CTRL_ABSOLUTE);
                    scale->AssignController(fixed, i);
                }
            }
            transform->SetScaleController(scale);
        }
    }
    return true;
}

const Daskel::Scale* AnimationAssigner::animatedScale(
    const Daskel::PointerArray<Daskel::Transformation>& transformations) const
{
    for (uint64_t i = 0; i < transformations.getCount(); ++i) {
        const Daskel::Transformation* t = transformations[i];
        // Asking for a list passes over a neutral static scale, which may stand beside the
        // animated one. A second animated scale cannot occur here: stackFits refuses two elements
        // with the same place.
        if (t != nullptr && t->getTransformationType() == Daskel::Transformation::SCALE && listOf(t->animationList))
            return static_cast<const Daskel::Scale*>(t);
    }
    return nullptr;
}

namespace {

// A static element that changes nothing (a zero translation or angle, a unit scale).
bool isNeutral(const Daskel::Transformation& t)
{
    // A rotation has four values, the axis and then the angle, hence v[3]. All comparisons are
    // exact, so a turn by 360 degrees is not neutral. A type without a case here counts as
    // changing something.
    const std::vector<double> v = Daskel::transformationValues(t);
    switch (t.getTransformationType()) {
    case Daskel::Transformation::TRANSLATE: return v[0] == 0 && v[1] == 0 && v[2] == 0;
    case Daskel::Transformation::SCALE: return v[0] == 1 && v[1] == 1 && v[2] == 1;
    case Daskel::Transformation::ROTATE: return v[3] == 0;
    case Daskel::Transformation::MATRIX:
        return v == std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    default: return false;
    }
}

// The element's place in the host's transform stack (translation, then rotations about Z, Y and X, then
// scale), which is also the slot its channels drive; -1 for an element with no place.
int stackSlot(const Daskel::Transformation& t)
{
    switch (t.getTransformationType()) {
    // Translation and scale stand for three slots each and give the last of them. For them the
    // number serves the order alone, while a rotation's number is the very slot its curve goes
    // into.
    case Daskel::Transformation::TRANSLATE: return 2;
    case Daskel::Transformation::ROTATE: {
        const auto& r = static_cast<const Daskel::Rotate&>(t);
        return isAxis(r, 1, 0, 0) ? 5 : isAxis(r, 0, 1, 0) ? 4 : isAxis(r, 0, 0, 1) ? 3 : -1;
    }
    case Daskel::Transformation::SCALE: return 10;
    default: return -1;
    }
}

}  // namespace

bool AnimationAssigner::stackFits(const Daskel::PointerArray<Daskel::Transformation>& transformations) const
{
    // Places must rise strictly. Translate, rotate Z, rotate X, scale gives 2, 3, 5, 10 and fits;
    // rotate X before rotate Z gives 5, 3 and does not, nor do two translations in a row. Starting
    // at -1 also refuses an element without a place, since -1 is not above -1.
    int state = -1;
    for (uint64_t i = 0; i < transformations.getCount(); ++i) {
        const Daskel::Transformation* t = transformations[i];
        // An element with an animation list counts even when its static values are neutral,
        // because its curve will move it away from them.
        if (t == nullptr || (listOf(t->animationList) == nullptr && isNeutral(*t)))
            continue;
        const int slot = stackSlot(*t);
        if (slot <= state)
            return false;
        state = slot;
    }
    return true;
}

void AnimationAssigner::setStaticRotations(const Daskel::PointerArray<Daskel::Transformation>& transformations,
                                           Control* rotation, const Slots& slots) const
{
    // Each angle that no curve drives takes its own element's value (the decomposition of the whole
    // static matrix may give other, equivalent angles, wrong beside an animated one).
    if (rotation == nullptr || rotation->NumSubs() != 3)
        return;
    // An axis without an element of its own is set to 0, which also clears what a decomposition
    // may have put there.
    float angles[3] = {0.0f, 0.0f, 0.0f};
    for (uint64_t i = 0; i < transformations.getCount(); ++i) {
        const Daskel::Transformation* t = transformations[i];
        if (t == nullptr || t->getTransformationType() != Daskel::Transformation::ROTATE)
            continue;
        const auto& r = static_cast<const Daskel::Rotate&>(*t);
        const int slot = stackSlot(r);
        // In a stack that fits, a rotation about another axis can only be one by a zero angle
        // without a list; it has no part to set.
        if (slot >= 0) {
            const ConversionFunctor* degrees = documentImporter->conversions.angleConversion.get();
            // Slot 5, the X rotation, goes to index 0 and slot 3, the Z rotation, to index 2, the
            // order of the host's parts. The angle is converted here because the value is written
            // straight into the host's controller.
            angles[5 - slot] = degrees ? (*degrees)(float(r.angle)) : float(r.angle);
        }
    }
    for (int i = 0; i < 3; ++i)
        if (slots[5 - i] == nullptr)
            if (auto* sub = dynamic_cast<Control*>(rotation->SubAnim(i)); sub && !sub->IsAnimated())
                sub->SetValue(0, &angles[i], 1, CTRL_ABSOLUTE);
}

// Handles the stacks the host's transform cannot hold part by part: at each sample time the
// curves' values replace the static ones, all elements are composed into one matrix, and the
// matrices become the linear keys of a new controller. On false the node keeps the transform
// controller it had.
bool AnimationAssigner::sampleNodeAnimation(const Daskel::Node& node, INode* hostNode)
{
    // The curves that drive each element's values, the first channel on a value winning.
    struct Driven {
        // An index into both the node's transformations and `values`; `component` then selects one
        // number inside that element.
        uint64_t element;
        std::size_t component;
        Control* controller;
    };
    std::vector<Driven> driven;
    std::set<std::pair<uint64_t, std::size_t>> taken;
    std::vector<std::vector<double>> values;
    const auto& transformations = node.transformations();
    for (uint64_t i = 0; i < transformations.getCount(); ++i) {
        const Daskel::Transformation* t = transformations[i];
        // A null element still adds an empty entry, so that the indexes of `values` and of the
        // transformations stay the same.
        values.push_back(t ? Daskel::transformationValues(*t) : std::vector<double>{});
        // A lookat or skew has no values to compose here.
        if (t != nullptr && values.back().empty()) {
            reportStatic(node);
            return false;
        }
        const Daskel::AnimationList* list = t ? listOf(t->animationList) : nullptr;
        if (list == nullptr)
            continue;
        for (uint64_t b = 0; b < list->bindings.getCount(); ++b) {
            const Daskel::AnimationBinding& binding = list->bindings[b];
            const auto* controllers = controllersOf(binding.animation);
            const std::size_t count = controllers ? controllers->size() : 0;
            // The channel is lost when earlier ones drive every value it would.
            bool drives = false, overruled = false;
            // Unlike takeSlots, this takes a channel in part: after a channel on X, a channel on
            // XYZ still drives Y and Z and counts as taken. An index outside the element's values,
            // or a missing or non-float controller, is passed over without marking the binding.
            auto drive = [&](std::size_t component, std::size_t index) {
                if (component >= values.back().size() || index >= count || (*controllers)[index] == nullptr ||
                    (*controllers)[index]->SuperClassID() != CTRL_FLOAT_CLASS_ID)
                    return;
                if (taken.insert({i, component}).second) {
                    driven.push_back({i, component, (*controllers)[index]});
                    drives = true;
                } else {
                    overruled = true;
                }
            };
            switch (binding.animationClass) {
            case Binding::XYZ:
            case Binding::RGB:
                // With fewer than three controllers the loop does not run at all, so a channel
                // with an incomplete set drives nothing.
                for (std::size_t c = 0; c < 3 && count >= 3; ++c)
                    drive(c, c);
                break;
            // A channel on one member has its curve in the first controller, whichever component
            // it drives.
            case Binding::X:
            case Binding::Y:
            case Binding::Z: drive(std::size_t(binding.animationClass - Binding::X), 0); break;
            // The angle is the fourth value of a rotation. On a translation, which has three,
            // drive refuses the index.
            case Binding::ANGLE: drive(3, 0); break;
            case Binding::RGBA:
            case Binding::AXIS_ANGLE:
                for (std::size_t c = 0; c < 4 && count >= 4; ++c)
                    drive(c, c);
                break;
            case Binding::ARRAY_ELEMENT_1D: drive(std::size_t(binding.firstIndex), 0); break;
            // (i)(j) of a matrix is column i of row j: its value i + 4j as written.
            case Binding::ARRAY_ELEMENT_2D:
                // For (3)(1) the value is 3 + 4 * 1 = 7, the last one of the second row. Both
                // indexes must be below 4: (4)(0) would otherwise reach value 4, which belongs to
                // the next row.
                if (t->getTransformationType() == Daskel::Transformation::MATRIX && binding.firstIndex < 4 &&
                    binding.secondIndex < 4)
                    drive(std::size_t(binding.firstIndex + 4 * binding.secondIndex), 0);
                break;
            default: break;
            }
            // A binding that neither drives nor is overruled gets no fate here, and
            // reportLostChannels then finds the reason by itself.
            if (drives)
                settleBinding(list->getUniqueId(), b);
            else if (overruled)
                loseBinding(list->getUniqueId(), b, EARLIER_CHANNEL);
        }
    }
    if (driven.empty()) {
        reportStatic(node);
        return false;
    }
    // Every key of the curves and every frame from the first key to the last (at most 10,000 samples).
    std::set<TimeValue> ticks;
    for (const Driven& d : driven)
        if (IKeyControl* keys = GetKeyControlInterface(d.controller))
            for (int k = 0; k < keys->GetNumKeys(); ++k) {
                IBezFloatKey bezier;
                ILinFloatKey linear;
                // GetKey fills a key of the controller's own type, so the struct passed must match
                // the controller's class.
                if (d.controller->ClassID() == LININTERP_FLOAT_CLASS_ID) {
                    keys->GetKey(k, &linear);
                    ticks.insert(linear.time);
                } else {
                    keys->GetKey(k, &bezier);
                    ticks.insert(bezier.time);
                }
            }
    if (ticks.empty())
        return false;
    const TimeValue first = *ticks.begin(), last = *ticks.rbegin();
    // Both ends become doubles before the subtraction, so a very long range cannot overflow the
    // integer time. At 30 frames a second a frame has 160 ticks: keys from 0 to 4800 span 30
    // frames.
    const double frames = (double(last) - double(first)) / GetTicksPerFrame();
    // The frames are added to the key times because the new keys are linear: between two distant
    // keys a turning element would otherwise move on a straight line instead of an arc.
    for (TimeValue t : framesBetween(first, last, frameStride(frames, 10000.0)))
        ticks.insert(t);
    std::vector<TransformSample> samples;
    for (TimeValue t : ticks) {
        // Every sample starts from the static values, so a component without a curve keeps its
        // own.
        std::vector<std::vector<double>> at = values;
        for (const Driven& d : driven) {
            float value = 0.0f;
            Interval valid;
            d.controller->GetValue(t, &value, valid);
            at[d.element][d.component] = value;
        }
        Matrix3 tm;
        // The curves are read in the document's units and the whole matrix is converted once after
        // composing. Converting the curves beforehand would apply the units twice.
        convertMatrix(tm, Daskel::composeTransformations(transformations, at));
        // A sample past the float range in host units is left out.
        if (isFinite(tm))
            samples.push_back({t, tm, BEZKEY_LINEAR, BEZKEY_LINEAR});
    }
    auto* transform = static_cast<Control*>(documentImporter->createHostObject(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID));
    if (transform == nullptr)
        return false;
    setTransformSamples(transform, samples);
    // The controller gets its keys before it is put on the node and on the instances that share
    // the old one.
    replaceTransformController(hostNode, transform);
    return true;
}

void AnimationAssigner::replaceTransformController(INode* hostNode, Control* controller)
{
    // Instances of the node share its transform controller: each takes the new one.
    Control* replaced = hostNode->GetTMController();
    // The old controller is fetched before this line, since it is the key under which the sharing
    // clones are found.
    hostNode->SetTMController(controller);
    if (replaced == nullptr)
        return;
    // The index from controller to clones is built at the first replacement and kept up to date
    // below, which saves a walk over all clones for every node.
    if (!clonesIndexed) {
        for (const auto& [clone, source] : documentImporter->clonedNodes)
            if (clone != nullptr && clone->GetTMController() != nullptr)
                clonesByController[clone->GetTMController()].push_back(clone);
        clonesIndexed = true;
    }
    const auto sharing = clonesByController.find(replaced);
    if (sharing == clonesByController.end())
        return;
    // The list is moved out first: erasing the entry would destroy it while it is still needed.
    std::vector<INode*> clones = std::move(sharing->second);
    clonesByController.erase(sharing);
    for (INode* clone : clones)
        clone->SetTMController(controller);
    // The clones are added to what is already there: when two nodes are bound to the same matrix
    // animation, both bring the same controller, and the clones of both must stay listed under it.
    std::vector<INode*>& now = clonesByController[controller];
    now.insert(now.end(), clones.begin(), clones.end());
}

void AnimationAssigner::reportStatic(const Daskel::Node& node)
{
    logWarning(u"Node \"" + utf8ToWideString(node.name) +
               u"\": its animated transformations cannot be sampled; it keeps its static transform.");
    // One warning speaks for the whole node; settling its channels keeps them from being named
    // again one by one.
    settleChannels(node.transformations());
}

void AnimationAssigner::settleChannels(const Daskel::PointerArray<Daskel::Transformation>& transformations)
{
    // Elements that are null or have no animation list are passed over.
    for (const Daskel::Transformation* t : transformations)
        if (const Daskel::AnimationList* list = t ? listOf(t->animationList) : nullptr)
            for (uint64_t b = 0; b < list->bindings.getCount(); ++b)
                settleBinding(list->getUniqueId(), b);
}

bool AnimationAssigner::collectTransformControllers(const Daskel::PointerArray<Daskel::Transformation>& transformations,
                                                    Slots& slots)
{
    // The stack's order has been checked: here only the bindings can still make the channels unusable.
    bool fits = true;
    // A misfit does not end the walk. On false the slots may be partly filled, and the caller must
    // not use them.
    for (uint64_t i = 0; i < transformations.getCount(); ++i) {
        const Daskel::Transformation* t = transformations[i];
        if (t == nullptr)
            continue;
        const Daskel::AnimationList* list = listOf(t->animationList);
        if (list == nullptr)
            continue;
        switch (t->getTransformationType()) {
        case Daskel::Transformation::TRANSLATE:
        case Daskel::Transformation::SCALE: {
            const bool translate = t->getTransformationType() == Daskel::Transformation::TRANSLATE;
            const int first = translate ? 0 : 8;
            // The list is tried on a copy, so that one that fails halfway leaves `slots` without
            // its curves.
            Slots taken;
            std::copy(std::begin(slots), std::end(slots), std::begin(taken));
            if (!collectVectorControllers(*list, first, first + 1, first + 2, taken)) {
                fits = false;
                break;
            }
            std::copy(std::begin(taken), std::end(taken), std::begin(slots));
            break;
        }
        case Daskel::Transformation::ROTATE: {
            // The slot is used as an index without a check: stackFits must have passed before, as
            // it refuses an animated rotation about any axis other than X, Y or Z.
            const int slot = stackSlot(*t);
            if (list->bindings.getCount() == 0)
                break;
            // The angle: its member, or index 3 after the axis. Of two animations on one rotation the
            // first is kept.
            const Daskel::AnimationBinding& binding = list->bindings[0];
            // An animated axis has no counterpart in the host's three angles, so such a rotation
            // makes the node fall back to sampling.
            if (binding.animationClass != Binding::ANGLE &&
                !(binding.animationClass == Binding::ARRAY_ELEMENT_1D && binding.firstIndex == 3)) {
                fits = false;
                break;
            }
            const auto* controllers = controllersOf(binding.animation);
            if (controllers && !controllers->empty()) {
                slots[slot] = controllers->front();
                collectedFates.emplace_back(list->getUniqueId(), 0, std::u16string());
            }
            for (uint64_t b = 1; b < list->bindings.getCount(); ++b)
                collectedFates.emplace_back(list->getUniqueId(), b, EARLIER_CHANNEL);
            break;
        }
        default: break;
        }
    }
    return fits;
}

bool AnimationAssigner::collectVectorControllers(const Daskel::AnimationList& list, int a, int b, int c, Slots& slots)
{
    // Puts the curves of a translation or a scale into the slots a, b and c for X, Y and Z. False
    // means that a binding drives something other than these components, and the whole node is
    // then sampled.
    for (uint64_t i = 0; i < list.bindings.getCount(); ++i) {
        const Daskel::AnimationBinding& binding = list.bindings[i];
        const auto* controllers = controllersOf(binding.animation);
        const std::size_t count = controllers ? controllers->size() : 0;
        // A component an earlier channel drives keeps that channel.
        auto take = [&](std::initializer_list<int> wanted) {
            // The controllers are not null here: the callers of this lambda have found a count
            // above 0. No loss is passed, so the one possible warning is that of an earlier
            // channel.
            const char16_t* loss = takeSlots(slots, wanted, *controllers, nullptr);
            collectedFates.emplace_back(list.getUniqueId(), i, loss ? loss : u"");
        };
        switch (binding.animationClass) {
        case Binding::XYZ:
        case Binding::RGB:
            // A channel with fewer than three curves is passed over without a fate and does not
            // make the stack unfit.
            if (count >= 3)
                take({a, b, c});
            break;
        case Binding::X:
        case Binding::Y:
        case Binding::Z:
        case Binding::ARRAY_ELEMENT_1D: {
            // An index of 3 or more gives -1, for a vector has three components.
            const int component = componentOf(binding, Binding::X, 3);
            if (component < 0)
                return false;
            if (count > 0)
                take({component == 0 ? a : component == 1 ? b : c});
            break;
        }
        default: return false;
        }
    }
    return true;
}

bool AnimationAssigner::assignMatrixAnimation(const Daskel::Node& node, INode* hostNode)
{
    // A matrix controller can replace the transform only when the matrix is the node's whole
    // stack; beside another element it would drop that element, so those nodes are sampled. Up to
    // the last check below nothing is changed or recorded, which lets the caller go on to sampling
    // after a false.
    if (node.transformations().getCount() != 1 || node.transformations()[0] == nullptr ||
        node.transformations()[0]->getTransformationType() != Daskel::Transformation::MATRIX)
        return false;
    const Daskel::AnimationList* list = findAnimationList(node.transformations()[0]);
    if (list == nullptr || list->bindings.getCount() == 0 || list->bindings[0].animationClass != Binding::MATRIX4X4)
        return false;
    const auto* controllers = controllersOf(list->bindings[0].animation);
    if (controllers == nullptr || controllers->size() != 1 || controllers->front() == nullptr)
        return false;
    // Of two channels on the matrix the first is kept.
    settleBinding(list->getUniqueId(), 0);
    for (uint64_t b = 1; b < list->bindings.getCount(); ++b)
        loseBinding(list->getUniqueId(), b, EARLIER_CHANNEL);
    // SuspendAnimate keeps the host's present animate state and ResumeAnimate brings it back, so
    // the two must stay paired around the change.
    SuspendAnimate();
    AnimateOn();
    // The controller goes in as it is, neither cloned nor converted, so two nodes bound to one
    // animation share it.
    replaceTransformController(hostNode, controllers->front());
    // The stand-in host node reads its transform from the controller: nothing to invalidate.
    ResumeAnimate();
    return true;
}

bool AnimationAssigner::assignMaterialAnimations()
{
    // A material that cannot take curves answers true and is passed over, so it does not stop the
    // ones after it.
    for (const auto& [identity, material] : materialCreator.createdMaterials)
        if (!assignEffectColorAnimations(identity, material))
            return false;
    return true;
}

bool AnimationAssigner::assignEffectColorAnimations(const MaterialIdentity& identity, Mtl* material)
{
    const Daskel::Effect* effect = findEffect(identity.effectId);
    // The cast gives null for a null material and for one of another class; both are left alone.
    auto* standard = dynamic_cast<StdMat2*>(material);
    if (effect == nullptr || effect->commonEffects.getCount() == 0 || effect->commonEffects[0] == nullptr ||
        standard == nullptr || standard->GetShader() == nullptr)
        return true;
    const Daskel::EffectCommon& profile = *effect->commonEffects[0];
    IParamBlock2* block = standard->GetShader()->GetParamBlock(0);
    if (block == nullptr)
        return true;
    const auto shader = profile.shaderType;
    // The numbers are parameter ids in the shader's block: 1 takes the diffuse colour, 8 the
    // emission, 0 the ambient and 2 the specular colour.
    assignShaderColorAnimation(block, 1, profile.diffuse);
    assignShaderColorAnimation(block, 8, profile.emission);
    // A constant shader gets no ambient curve, and only Blinn and Phong get a specular one. A
    // channel on a colour left out here stays without a fate and is named by reportLostChannels.
    if (shader != Daskel::EffectCommon::SHADER_CONSTANT)
        assignShaderColorAnimation(block, 0, profile.ambient);
    if (shader == Daskel::EffectCommon::SHADER_BLINN || shader == Daskel::EffectCommon::SHADER_PHONG)
        assignShaderColorAnimation(block, 2, profile.specular);
    return true;
}

bool AnimationAssigner::assignShaderColorAnimation(IParamBlock2* block, ParamID parameter,
                                                   const Daskel::ColorOrTexture& value)
{
    // A value given by a texture has no colour to animate.
    if (!value.isColor() || !value.color.isValid())
        return true;
    const Daskel::AnimationList* list = listOf(value.color.animationList);
    if (list == nullptr)
        return true;
    // A controller is assigned by sub-animation number, which is not the parameter id, so the
    // block is asked for it.
    assignColorController(block, block->GetAnimNum(parameter, 0), *list);
    return true;
}

bool AnimationAssigner::assignColorController(Animatable* target, int subAnim, const Daskel::AnimationList& list)
{
    return assignColour(target, subAnim, list, true);
}

bool AnimationAssigner::assignRgbColorController(Animatable* target, int subAnim, const Daskel::AnimationList& list)
{
    // For colours without an alpha, such as a light's: an RGBA channel then needs just three
    // curves, and a channel on the alpha alone is reported as lost.
    return assignColour(target, subAnim, list, false);
}

bool AnimationAssigner::assignColour(Animatable* target, int subAnim, const Daskel::AnimationList& list, bool withAlpha)
{
    // What was collected before a binding of another class stopped the walk is used; alpha never is.
    ColorSlots slots = {};
    collectColorControllers(list, slots, withAlpha);
    // Nothing to animate: the colour keeps its value.
    if (!slots[0] && !slots[1] && !slots[2])
        return true;
    // Made only once a curve is known to exist, so a colour without one keeps the controller it
    // has.
    auto* color = static_cast<Control*>(documentImporter->createHostObject(CTRL_POINT3_CLASS_ID, POINT3_XYZ_CLASS_ID));
    if (color == nullptr)
        return true;
    // Components without a curve keep the colour's value.
    Point3 value;
    // The static colour has to be read before the new controller is assigned to the target, and
    // set before the curves go in. With a curve on red alone, green and blue then keep their
    // values.
    if (staticColour(target, subAnim, value))
        color->SetValue(0, &value);
    for (int i = 0; i < 3; ++i)
        if (slots[i])
            color->AssignController(slots[i], i);
    // Assigned last, when the new controller is complete.
    target->AssignController(color, subAnim);
    return true;
}

bool AnimationAssigner::staticColour(Animatable* target, int subAnim, Point3& value)
{
    Interval valid;
    // In the older block the sub-animation number is passed as the parameter's index. The newer
    // one is addressed by parameter id, so its parameters are searched for the one with this
    // number.
    if (auto* block = dynamic_cast<IParamBlock*>(target))
        return block->GetValue(subAnim, 0, value, valid) != 0;
    if (auto* block = dynamic_cast<IParamBlock2*>(target))
        for (int i = 0; i < block->NumParams(); ++i)
            if (const ParamID id = block->IndextoID(i); block->GetAnimNum(id, 0) == subAnim)
                return block->GetValue(id, 0, value, valid) != 0;
    // On false the caller sets no value, and parts without a curve have what the new controller
    // starts with.
    return false;
}

bool AnimationAssigner::collectColorControllers(const Daskel::AnimationList& list, ColorSlots& slots, bool withAlpha)
{
    for (uint64_t i = 0; i < list.bindings.getCount(); ++i) {
        const Daskel::AnimationBinding& binding = list.bindings[i];
        const auto* controllers = controllersOf(binding.animation);
        const std::size_t count = controllers ? controllers->size() : 0;
        // An alpha slot is filled but never used: `loss` completes the warning of a channel that drives one.
        auto take = [&](std::initializer_list<int> wanted, const char16_t* loss) {
            // A constant alpha gives no `loss`, so its channel is settled silently. A loss text
            // does not undo the slots: an RGBA channel whose alpha goes from 1 to 0 still delivers
            // its three colours and is named for the alpha alone.
            if (const char16_t* lost = takeSlots(slots, wanted, *controllers, loss))
                loseBinding(list.getUniqueId(), i, lost);
            else
                settleBinding(list.getUniqueId(), i);
        };
        switch (binding.animationClass) {
        case Binding::RGB:
        case Binding::XYZ:
            if (count >= 3)
                take({0, 1, 2}, nullptr);
            break;
        // Both cases check the count before take reads the controllers, and keysVary may look at
        // the fourth only when there are four.
        case Binding::RGBA:
            // A light's colour written with an alpha, which it does not have, gives its red, green and blue.
            if (withAlpha ? count >= 4 : count >= 3)
                withAlpha ? take({0, 1, 2, 3}, keysVary((*controllers)[3]) ? ALPHA_PART : nullptr)
                          : take({0, 1, 2}, nullptr);
            break;
        case Binding::R:
        case Binding::G:
        case Binding::B:
        case Binding::A:
        case Binding::ARRAY_ELEMENT_1D: {
            // R, G, B and A give 0 to 3. An index of 4 or more gives -1 and ends the walk; what
            // the slots hold by then stays.
            const int slot = componentOf(binding, Binding::R, 4);
            if (slot < 0)
                return false;
            if (slot == 3 && !withAlpha) {
                loseBinding(list.getUniqueId(), i, ALPHA_CHANNEL);
                return false;
            }
            if (count > 0)
                take({slot}, slot == 3 && keysVary((*controllers)[0]) ? ALPHA_CHANNEL : nullptr);
            break;
        }
        default: return false;
        }
    }
    return true;
}

bool AnimationAssigner::assignLightAnimations(const Daskel::Light& light)
{
    auto object = documentImporter->maxObjects.find(light.getUniqueId());
    // A light may have no host object or one of another class; there is then no light colour to
    // animate.
    if (object == documentImporter->maxObjects.end() || object->second == nullptr ||
        object->second->SuperClassID() != LIGHT_CLASS_ID)
        return true;
    const Daskel::AnimationList* list = listOf(light.color.animationList);
    if (list == nullptr)
        return true;
    int index = 0;
    // The search gives the object that owns the colour and its number there, which is what
    // assigning a controller needs.
    if (Animatable* owner = findColorSubAnim(object->second, index))
        assignRgbColorController(owner, index, *list);
    return true;
}

void AnimationAssigner::reportLostChannels() const
{
    // Must run after all assigning: a binding without a fate is taken here as one that nothing
    // used.
    for (const Daskel::AnimationChannel& channel : documentImporter->animationChannels) {
        const std::u16string name = u"Animation channel \"" + utf8ToWideString(channel.target) + u"\"";
        // An invalid list id means that the channel's target was not found in the document.
        if (!channel.animationList.isValid()) {
            warnOnce(name + u" is not imported: its target resolves to no value.");
            continue;
        }
        const auto fate = documentImporter->bindingFates.find({channel.animationList, channel.binding});
        if (fate != documentImporter->bindingFates.end()) {
            // An empty fate belongs to a binding that was taken or needs no mention; any other
            // text completes the warning after the channel's name.
            if (!fate->second.empty())
                warnOnce(name + fate->second);
            continue;
        }
        // Nothing took the binding: its curve did not come in, or the import animates no such value.
        const Daskel::AnimationList* list = listOf(channel.animationList);
        // The binding's number is checked against the list before it is used. This tells a curve
        // that exists but has no use in the import from a sampler that gave none.
        const bool curve = list != nullptr && channel.binding < list->bindings.getCount() &&
                           controllersOf(list->bindings[channel.binding].animation) != nullptr;
        warnOnce(name + (curve ? u" is not imported: the import takes no animation of the value it targets, which "
                                 u"keeps its static value."
                               : u" is not imported: its sampler gives no curve."));
    }
}

Animatable* AnimationAssigner::findColorSubAnim(Animatable* root, int& index)
{
    // A stack of its own instead of recursion: the part pushed last is searched first, so of two
    // parts that each own a colour, the later one is found.
    std::vector<Animatable*> stack{root};
    // An animatable reached twice (shared, or in a cycle) is searched once.
    std::set<Animatable*> seen;
    while (!stack.empty()) {
        Animatable* entry = stack.back();
        stack.pop_back();
        if (entry == nullptr || !seen.insert(entry).second)
            continue;
        for (int j = 0; j < entry->NumSubs(); ++j) {
            // A colour that is not animated yet has no controller: its owner still takes one.
            MSTR name = entry->SubAnimName(j);
            // The whole name must match apart from case: "color" is taken, "Shadow Color" is not.
            if (equalsNoCase(Orvane::StringUtils::wideToUtf8(Orvane::WideString(name.data())), "Color")) {
                // `index` is written on a hit alone and is meaningful only when the result is not
                // null.
                index = j;
                return entry;
            }
            if (Animatable* sub = entry->SubAnim(j))
                stack.push_back(sub);
        }
    }
    return nullptr;
}

}  // namespace Tavrin
