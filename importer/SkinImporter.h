// Skins of the second load: the Skin modifier over the skin's source object,
// its bones with their bind transforms, and the vertex weights.
#pragma once

#include "framework/Animation.h"
#include "importer/ImporterBase.h"

class IDerivedObject;

namespace Tavrin {

class SkinControllerDataImporter : public ImporterBase {
public:
    SkinControllerDataImporter(DocumentImporter* documentImporter, const Daskel::SkinControllerData& skinControllerData);

    // Every skin controller over the data; true.
    bool import();

private:
    bool createSkin(const Daskel::SkinController& controller, const Daskel::SkinControllerData& data);

    const Daskel::SkinControllerData& skinControllerData;
    IDerivedObject* derivedObject = nullptr;
};

}  // namespace Tavrin
