// Images (file references) and materials (references to effects).
#pragma once

#include <string>

#include "base/URI.h"
#include "writer/LibraryBase.h"

namespace Wendric {

// The image library; the image exporter opens it before each image.
class LibraryImages : public Library {
public:
    // The library over one stream writer.
    explicit LibraryImages(StreamWriter& streamWriter);
    ~LibraryImages() override;
};

// One image element: a file reference and extras.
class Image : public BaseExtraTechnique {
public:
    Image(const Orvane::URI& file, const std::string& id, const std::string& name = EMPTY_TEXT)
        : mFile(file), mId(id), mName(name) {}
    ~Image() override;

    // The file and the id of the image.
    const Orvane::URI& getFile() const { return mFile; }
    const std::string& getImageId() const { return mId; }
    // Writes the image element at the writer's position.
    void add(StreamWriter& streamWriter) const;

private:
    Orvane::URI mFile;
    std::string mId;
    std::string mName;
};

// The material library.
class LibraryMaterials : public Library, public BaseExtraTechnique {
public:
    static const std::string& SUFFIX_MATERIAL;

    // The library over one stream writer; nothing is written until the first material.
    explicit LibraryMaterials(StreamWriter& streamWriter);
    ~LibraryMaterials() override;

    // Opens a material element (opening the library first when needed).
    void openMaterial(const std::string& id, const std::string& name = EMPTY_TEXT);
    // instance_effect with the effect URL (always written).
    void addInstanceEffect(const Orvane::URI& effectUrl);
    void closeMaterial();

protected:
    OpenElementHandle mCurrentMaterialHandle;
};

}  // namespace Wendric
