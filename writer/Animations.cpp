/*
 * Writes the animation library element by element. openAnimation leaves its element open, so
 * samplers and channels added afterwards through the same writer land inside it, while those two
 * close what they open.
 */
#include "writer/Animations.h"

namespace Wendric {

LibraryAnimations::LibraryAnimations(StreamWriter& streamWriter)
    : Library(streamWriter, Pelto::PEL_ELEMENT_LIBRARY_ANIMATIONS) {}

LibraryAnimations::~LibraryAnimations() = default;

void LibraryAnimations::openAnimation(const std::string& id, const std::string& name) {
    openLibrary();
    auto animation = std::make_unique<OpenAnimation>();
    animation->streamWriter = mSW;
    animation->handle = mSW->openElement(Pelto::PEL_ELEMENT_ANIMATION);
    // Attributes have to follow directly on openElement, before any child or text is written.
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, id);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, name);
    mOpenAnimations.push_back(std::move(animation));
}

const std::string& LibraryAnimations::getInterpolationTypeName(int32_t type) {
    switch (type) {
        case LINEAR: return NAME_LINEAR;
        case BEZIER: return NAME_BEZIER;
        case CARDINAL: return NAME_CARDINAL;
        case HERMITE: return NAME_HERMITE;
        case BSPLINE: return NAME_BSPLINE;
        case STEP: return NAME_STEP;
        // Code 5 gives NAME_STEP, while 6 or -1 lands here. NAME_TCB has no code, so this method
        // does not return it.
        default: return Pelto::PEL_HEADER_EMPTY;
    }
}

void AnimationSampler::add() const {
    mSW->openElement(Pelto::PEL_ELEMENT_SAMPLER);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, mId);
    mInputs.add();
    mSW->closeElement();
}

void AnimationChannel::add() const {
    mSW->openElement(Pelto::PEL_ELEMENT_CHANNEL);
    mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_SOURCE, mSource);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_TARGET, mTarget);
    mSW->closeElement();
}

}  // namespace Wendric
