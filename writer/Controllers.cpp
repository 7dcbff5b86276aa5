/*
 * Writes the frames of controller, skin and morph elements onto the stream. Each open method
 * stores the handle of its element and the matching close method hands it back to the writer, so a
 * controller is opened first, then its skin or morph, and they are closed in reverse order.
 */
#include "writer/Controllers.h"

namespace Wendric {

LibraryControllers::LibraryControllers(StreamWriter& streamWriter)
    : Library(streamWriter, Pelto::PEL_ELEMENT_LIBRARY_CONTROLLERS) {}

LibraryControllers::~LibraryControllers() = default;

void LibraryControllers::openController(const std::string& id, const std::string& name) {
    openLibrary();
    // Only one handle is kept per kind of element, so close a controller before opening the next,
    // or its handle is overwritten.
    mCurrentControllerHandle = mSW->openElement(Pelto::PEL_ELEMENT_CONTROLLER);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, id);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, name);
}

void LibraryControllers::openSkin(const Orvane::URI& source) {
    mCurrentSkinHandle = mSW->openElement(Pelto::PEL_ELEMENT_SKIN);
    mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_SOURCE, source);
}

void LibraryControllers::addBindShapeMatrix(const Matrix4& matrix) {
    mSW->openElement(Pelto::PEL_ELEMENT_BIND_SHAPE_MATRIX);
    mSW->appendValues(matrix);
    mSW->closeElement();
}

void LibraryControllers::closeSkin() { mSW->closeElements(mCurrentSkinHandle); }

void LibraryControllers::openMorph(const Orvane::URI& source, const std::string& method) {
    mCurrentMorphHandle = mSW->openElement(Pelto::PEL_ELEMENT_MORPH);
    mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_SOURCE, source);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_METHOD, method);
}

void LibraryControllers::closeMorph() { mSW->closeElements(mCurrentMorphHandle); }

void LibraryControllers::closeController() { mSW->closeElements(mCurrentControllerHandle); }

}  // namespace Wendric
