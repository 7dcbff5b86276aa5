/*
 * Writes a material element for each effect and an image element for each recorded picture.
 * Materials for wire colours are derived from the colours alone; the others come from the list
 * behind getMaterials(), which must be filled before writeLibrary() runs. Material ids are always
 * made from effect ids by getMaterialId(), so a scene node can refer to a material knowing only
 * its effect.
 */
#include "exporter/MaterialExporter.h"

#include "base/StringUtils.h"

namespace Tavrin {
namespace {

void writeMaterial(MaterialExporter& library, const std::string& effectId, const std::string& name)
{
    library.openMaterial(MaterialExporter::getMaterialId(effectId), name);
    library.addInstanceEffect(Orvane::URI("", effectId));
    library.closeMaterial();
}

}  // namespace

MaterialExporter::MaterialExporter(Wendric::StreamWriter& streamWriter, ExportSession& /*session*/)
    : Wendric::LibraryMaterials(streamWriter)
{
}

MaterialExporter::~MaterialExporter() = default;

std::string MaterialExporter::getMaterialId(const std::string& effectId)
{
    return effectId + "-material";
}

void MaterialExporter::writeLibrary(const std::vector<COLORREF>& wireColors)
{
    for (COLORREF color : wireColors) {
        std::string effectId = EffectExporter::getColorEffectId(color);
        // A wire colour has no host material to take a name from, so the id serves as the name
        // too.
        writeMaterial(*this, effectId, getMaterialId(effectId));
    }
    for (const MaterialRecord& record : mMaterials)
        writeMaterial(*this, record.effectId, Orvane::StringUtils::checkNCName(record.materialName));
    closeLibrary();
}

Mtl* MaterialExporter::getSubMaterialById(Mtl* material, int materialId)
{
    if (!material || !material->IsMultiMtl())
        return nullptr;
    IParamBlock2* block = material->GetParamBlockByID(0);
    if (!block)
        return material->GetSubMtl(materialId);
    // The id is matched against the id stored for each slot, not the slot number: with ids 5 and 9
    // in slots 0 and 1, id 9 gives slot 1. An empty slot is passed over, so a later slot with the
    // same id can still match.
    for (int i = 0; i < material->NumSubMtls(); ++i)
        if (block->GetInt(3, 0, i) == materialId && material->GetSubMtl(i))
            return material->GetSubMtl(i);
    return nullptr;
}

ImageExporter::ImageExporter(Wendric::StreamWriter& streamWriter, const std::map<std::string, ImageRecord>& images,
                             const EffectTextureExporter* shaderImages)
    : Wendric::LibraryImages(streamWriter), mImages(images), mShaderImages(shaderImages)
{
}

ImageExporter::~ImageExporter() = default;

void ImageExporter::writeLibrary()
{
    for (const auto& [source, record] : mImages) {
        openLibrary();
        Wendric::Image(record.imageUri, record.imageId).add(*mSW);
    }
    // The surfaces of the hardware shaders refer to these.
    if (mShaderImages)
        for (const auto& [source, image] : mShaderImages->getImages()) {
            openLibrary();
            image->add(*mSW);
        }
    closeLibrary();
}

}  // namespace Tavrin
