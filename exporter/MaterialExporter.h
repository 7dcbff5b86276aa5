// library_materials: one material per effect written, each instancing its effect.
#pragma once

#include <string>
#include <vector>

#include "exporter/EffectExporter.h"
#include "writer/Images.h"

namespace Tavrin {

class ExportSession;

class MaterialExporter : public Wendric::LibraryMaterials {
public:
    MaterialExporter(Wendric::StreamWriter& streamWriter, ExportSession& session);
    ~MaterialExporter() override;

    // The colour materials of `wireColors`, then the materials of the host's materials.
    void writeLibrary(const std::vector<COLORREF>& wireColors);
    // The effect exporter appends to this list while it writes the effects.
    std::vector<MaterialRecord>& getMaterials() { return mMaterials; }

    // The effect id followed by "-material".
    static std::string getMaterialId(const std::string& effectId);
    // The sub-material of a multi-material that carries a material id, or null.
    static Mtl* getSubMaterialById(Mtl* material, int materialId);

private:
    std::vector<MaterialRecord> mMaterials;
};

// library_images: the images of the effects' bitmap textures, then those of
// the hardware-shader textures.
class ImageExporter : public Wendric::LibraryImages {
public:
    ImageExporter(Wendric::StreamWriter& streamWriter, const std::map<std::string, ImageRecord>& images,
                  const EffectTextureExporter* shaderImages = nullptr);
    ~ImageExporter() override;

    void writeLibrary();

private:
    const std::map<std::string, ImageRecord>& mImages;
    const EffectTextureExporter* mShaderImages;
};

}  // namespace Tavrin
