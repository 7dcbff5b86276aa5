// Host materials for the material bindings of the created nodes: standard
// materials with bitmap textures, multi/sub materials for several bindings.
#pragma once

#include "base/URI.h"
#include "framework/Effects.h"
#include "framework/Instances.h"
#include "importer/ImporterBase.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

class Mtl;
class StdMat2;
class BitmapTex;

namespace Tavrin {

struct BumpParameters;
struct NodeMaterialBindings;

// What makes two bound materials the same host material.
struct MaterialIdentity {
    Daskel::UniqueId effectId;
    uint8_t textureMask = 0;
    uint8_t ambientChannel = 0;
    uint8_t diffuseChannel = 0;
    uint8_t specularChannel = 0;
    uint8_t unusedChannel = 0;
    uint8_t emissionChannel = 0;
    uint8_t transparentChannel = 0;
    uint8_t bumpChannel = 0;

    // Mask bits of the texture channels.
    static constexpr uint8_t AMBIENT = 0x01;
    static constexpr uint8_t DIFFUSE = 0x02;
    static constexpr uint8_t SPECULAR = 0x04;
    static constexpr uint8_t EMISSION = 0x10;
    static constexpr uint8_t TRANSPARENT = 0x20;
    static constexpr uint8_t BUMP = 0x40;

    // The channel byte of a mask bit.
    uint8_t channel(uint8_t bit) const;
    // Effect, mask, then the channels whose bits are set.
    friend std::strong_ordering operator<=>(const MaterialIdentity& a, const MaterialIdentity& b);
    friend bool operator==(const MaterialIdentity& a, const MaterialIdentity& b) { return (a <=> b) == 0; }
};

class MaterialCreator : public ImporterBase {
public:
    using ImporterBase::ImporterBase;
    // Every node's material, the clones' and the vertex-colour display; true.
    bool create();

    // One material per identity asked for; null for an effect without a common profile.
    std::map<MaterialIdentity, Mtl*> createdMaterials;
    // The pictures named that are not there to read, warned of once each.
    std::set<std::u16string> unreadablePictures;

private:
    bool createNodeMaterials(const NodeMaterialBindings& entry);
    // The effect of the binding's material; a material or effect the document does not hold is warned of.
    const Daskel::Effect* getBindingEffect(const Daskel::MaterialBinding& binding, INode* node) const;
    Mtl* getMaterial(const Daskel::Effect& effect, const Daskel::MaterialBinding& binding,
                     const Daskel::UniqueId& objectId);
    MaterialIdentity makeMaterialIdentity(const Daskel::Effect& effect, const Daskel::MaterialBinding& binding,
                                          const std::map<uint64_t, int32_t>& setChannels,
                                          const BumpParameters* bump) const;
    Mtl* createMaterial(const Daskel::Effect& effect, const MaterialIdentity& identity);
    StdMat2* createStandardMaterial(const Daskel::EffectCommon& common, const std::string& name,
                                    const MaterialIdentity& identity, const Daskel::TextureAttributes* bump);
    // The bitmap of a sampler's image; none (with a warning) for an image without a file or
    // one the document does not hold.
    // A picture's reference resolved against its document; a Windows path (drive, share, long
    // form, rooted, relative with a backslash), file: with a relative path and a file URI whose
    // authority names no server name the file Windows would open from the document's folder.
    // Nothing for a name that Windows' name rules refuse (Orvane::WindowsNames::plainForm).
    static std::optional<Orvane::URI> resolvePictureReference(const Orvane::URI& document, const Orvane::URI& reference);
    BitmapTex* createBitmapTexture(const Daskel::EffectCommon& common, uint64_t samplerIndex,
                                   const std::string& effectName);
    void setTextureMap(StdMat2* material, int slot, BitmapTex* texture);
    void showVertexColors();
    // The bump texture record of an effect, when its bump parameters name one.
    const Daskel::TextureAttributes* bumpTexture(const Daskel::Effect& effect, const BumpParameters* bump) const;
};

}  // namespace Tavrin
