/*
 * Writes image elements, and materials that point to effects by URL. An image is written whole by
 * one call, while a material is built in steps: openMaterial, addInstanceEffect, closeMaterial,
 * with the handle from the first step used by the last.
 */
#include "writer/Images.h"

namespace Wendric {

LibraryImages::LibraryImages(StreamWriter& streamWriter) : Library(streamWriter, Pelto::PEL_ELEMENT_LIBRARY_IMAGES) {}

LibraryImages::~LibraryImages() = default;

Image::~Image() = default;

// Does not open the image library itself, so openLibrary has to come first for the element to land
// inside it.
void Image::add(StreamWriter& sw) const {
    sw.openElement(Pelto::PEL_ELEMENT_IMAGE);
    sw.appendAttribute(Pelto::PEL_ATTRIBUTE_ID, mId);
    sw.appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, mName);
    sw.appendTextElement(Pelto::PEL_ELEMENT_INIT_FROM, mFile.getURIString());
    addExtraTechniques(sw);
    sw.closeElement();
}

LibraryMaterials::LibraryMaterials(StreamWriter& streamWriter)
    : Library(streamWriter, Pelto::PEL_ELEMENT_LIBRARY_MATERIALS) {}

LibraryMaterials::~LibraryMaterials() = default;

void LibraryMaterials::openMaterial(const std::string& id, const std::string& name) {
    openLibrary();
    mCurrentMaterialHandle = mSW->openElement(Pelto::PEL_ELEMENT_MATERIAL);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, id);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, name);
}

void LibraryMaterials::addInstanceEffect(const Orvane::URI& effectUrl) {
    mSW->openElement(Pelto::PEL_ELEMENT_INSTANCE_EFFECT);
    mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_URL, effectUrl);
    // Ends only instance_effect; the material stays open until closeMaterial.
    mSW->closeElement();
}

void LibraryMaterials::closeMaterial() { mSW->closeElements(mCurrentMaterialHandle); }

}  // namespace Wendric
