// library_effects: one effect per host material that a node uses, one colour
// effect per wire colour of a geometry node without material, and the
// images their textures use.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/IDList.h"
#include "base/URI.h"
#include "exporter/EffectTextureExporter.h"
#include "exporter/Extra.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Materials.h"
#include "writer/Effects.h"

namespace Tavrin {

class AnimationExporter;
class ExportNode;
class ExportNodeTree;
class ExportSession;

// An effect written for a host material: the effect id and the material's name.
struct MaterialRecord {
    std::string effectId;
    std::string materialName;
};

// The image of one bitmap file: its id and the URI written into it.
struct ImageRecord {
    std::string imageId;
    Orvane::URI imageUri;
};

class EffectExporter : public Wendric::LibraryEffects, public Extra, public Wendric::BaseExtraTechnique {
public:
    // Where a texture map contributes.
    enum TextureChannel : int {
        AMBIENT = 0,
        BUMP = 1,
        DIFFUSE = 2,
        DISPLACEMENT = 3,
        GLOW = 4,
        FILTER = 5,
        REFLECTION = 6,
        REFRACTION = 7,
        SHININESS = 8,
        SPECULAR = 9,
        SPECULAR_LEVEL = 10,
        TRANSPARENT = 11,
        NO_CHANNEL = 13,
    };
    // Animated values go to the session's animation exporter.
    EffectExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree, ExportSession& session);
    ~EffectExporter() override;

    // Where the material records go (the material exporter's list).
    void setMaterialList(std::vector<MaterialRecord>* materials) { mMaterials = materials; }

    // The effects of `node` and its sub-tree.
    void writeLibrary(ExportNode& node);
    // One material of a node: its sub-materials, or its effect.
    void exportMaterial(ExportNode& node, Mtl* material);
    void writeEffect(ExportNode& node, Mtl* material);
    // Adds a material, its sub-materials first, to a profile.
    void addMaterialToProfile(Wendric::EffectProfile& profile, ExportNode& node, Mtl* material,
                              const std::string& effectId, float weight, bool merged);
    // The generic colours of a material that is not a standard material.
    void addGenericMaterial(Wendric::EffectProfile& profile, ExportNode& node, Mtl* material,
                            const std::string& effectId);
    void writeColorEffect(ExportNode& node, COLORREF wireColor);
    // "ColorEffectR<r>G<g>B<b>" of a wire colour.
    static std::string getColorEffectId(COLORREF wireColor);
    // Prints the material's parameter blocks to standard output.
    static void dumpParamBlocks(Mtl* material);

    // A standard material's shading model, colours, extras and map slots.
    void writeStandardMaterial(Wendric::EffectProfile& profile, ExportNode& node, Mtl* material,
                               const std::string& effectId, float weight, bool merged);
    static Wendric::Color toColor(const Color& color, double factor);
    static Wendric::ColorOrTexture toColorOrTexture(const Color& color, double factor);
    // Moves a colour channel towards `color` by `factor`; textures stay.
    static void blendColor(const Wendric::ColorOrTexture& channel, const Color& color, double factor,
                           Wendric::ColorOrTexture& out);
    // The channel of a material's map slot; NO_CHANNEL when it has none.
    static int getTextureChannel(Mtl* material, int slot);
    static int getTextureChannelByName(const std::string& name);
    static const std::string& getTextureChannelName(int channel);

    // A texture map in a channel, and its sub-maps.
    void addTextureChannel(Mtl* material, int channel, Texmap* map, Wendric::EffectProfile& profile, float weight);
    // One map's own texture in a channel, without its sub-maps; `weight` takes the map's output amount.
    void addTexture(int channel, Texmap* map, Wendric::EffectProfile& profile, float& weight);
    // The image id of a bitmap texture; "" for other maps.
    std::string getTextureImageId(Texmap* map, std::string& fileName);
    std::string writeBitmapTexture(BitmapInfo& bitmap, std::string& fileName);
    // "CHANNEL" followed by a map channel.
    static std::string getTexcoordSetName(int mapChannel);
    static Wendric::EffectProfile::AttributeList getBumpTypeAttribute();

    // What the next libraries read.
    const std::vector<COLORREF>& getWireColors() const { return mWireColors; }
    const std::map<Mtl*, std::string>& getMaterialEffects() const { return mMaterialEffects; }
    const std::map<std::string, ImageRecord>& getImages() const { return mImages; }
    EffectTextureExporter& getTextureExporter() { return mTextureExporter; }
    ExportSession& getSession() { return mSession; }
    AnimationExporter* getAnimationExporter() const { return mAnimationExporter; }

private:
    bool registerParameter(IParamBlock2* block, ParamID id, const std::string& effectId, const std::string& sid,
                           bool colorNames, std::optional<float> scale);
    void keepMaterialEffect(Mtl* material, const std::string& effectId);
    void openEffectElement(const std::string& effectId);
    void closeEffectElement();
    bool isSkippedXRef(Mtl*& material) const;
    void setChannel(Wendric::EffectProfile& profile, int channel, const Wendric::ColorOrTexture& value);
    void blendChannel(Wendric::EffectProfile& profile, int channel, const Color& color, double factor);

    std::vector<COLORREF> mWireColors;
    ExportSession& mSession;
    Orvane::IDList mImageIds;
    int mCopyCounter = 0;
    EffectTextureExporter mTextureExporter;
    std::vector<MaterialRecord>* mMaterials = nullptr;
    std::map<Mtl*, std::string> mMaterialEffects;
    std::map<std::string, ImageRecord> mImages;
    Orvane::IDList mEffectIds;
};

}  // namespace Tavrin
