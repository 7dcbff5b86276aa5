/*
 * Writes COLLADA effects for the materials met on the exported nodes, and one per wire colour for
 * geometry without a material. Multi-materials are split into their sub-materials first; what
 * remains goes either to an external effect file or into a common profile. That profile is filled
 * from the bottom up: sub-materials are merged before the material that holds them, base colours
 * first and then the maps slot by slot. Two tables span the whole run: one binds later nodes to
 * the effect a material already has, the other lets maps with the same source file share an image.
 */
#include "exporter/EffectExporter.h"

#include <cstdio>
#include <vector>

#include "base/StringUtils.h"
#include "exporter/AnimationExporter.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportNodeTree.h"
#include "exporter/ExportSession.h"
#include "exporter/HardwareShaderExporter.h"
#include "host/sdk/Node.h"
#include "hostlink/ConversionFunctor.h"
#include "hostlink/HostText.h"
#include "hostlink/MeshClasses.h"
#include "hostlink/SharedNames.h"

namespace Tavrin {
namespace {

constexpr int MAP_STATE_ON = 2;

const char* const COMMON_TECHNIQUE_SID = "common";
const std::string COLOR_NAMES[] = {"R", "G", "B", "A"};

// The position in this table is the channel's number: lookups by name return the index, and
// lookups by number use it. Reordering the names without the channel constants would send maps to
// the wrong channel.
const std::string CHANNEL_NAMES[] = {"AMBIENT",    "BUMP",       "DIFFUSE",  "DISPLACEMENT",
                                     "GLOW",       "FILTER",     "REFLECTION", "REFRACTION",
                                     "SHININESS",  "SPECULAR",   "SPECULAR-LEVEL", "TRANSPARENT"};
constexpr int CHANNEL_COUNT = 12;

// The channel of each standard map id.
const int STANDARD_MAP_CHANNELS[NTEXMAPS] = {
    EffectExporter::AMBIENT,     EffectExporter::DIFFUSE,        EffectExporter::SPECULAR,
    EffectExporter::SHININESS,   EffectExporter::SPECULAR_LEVEL, EffectExporter::GLOW,
    EffectExporter::TRANSPARENT, EffectExporter::FILTER,         EffectExporter::BUMP,
    EffectExporter::REFLECTION,  EffectExporter::REFRACTION,     EffectExporter::DISPLACEMENT,
};

// The extra element of each channel that profile_COMMON has no element for.
struct ExtraChannel {
    int channel;
    const char* element;
};
const ExtraChannel EXTRA_CHANNELS[] = {
    {EffectExporter::SPECULAR_LEVEL, "specularLevel"}, {EffectExporter::SHININESS, "gloss"},
    {EffectExporter::FILTER, "filter"},                 {EffectExporter::BUMP, BUMP_EXTRA},
    {EffectExporter::REFRACTION, "refraction"},         {EffectExporter::DISPLACEMENT, "displacement"},
};

// Shaders accepted here have their map slots found by the standard map ids; for others,
// getTextureChannel tries the slot names first. A non-zero second half of the class id rules a
// shader out before the first half is looked at.
bool isStandardShader(Shader* shader)
{
    const Class_ID id = shader->ClassID();
    if (id.PartB() != 0)
        return false;
    switch (id.PartA()) {
    case 0x37:
    case 0x38:
    case 0x39:
    case 0x2857f460:
    case 0x2857f470:
    case 0x2857f421:
        return true;
    default:
        return false;
    }
}

std::string materialName(MtlBase* material)
{
    return hostName(material->GetName().data());
}

bool isUnset(const Wendric::ColorOrTexture& channel)
{
    return !channel.isColor() && !channel.isTexture();
}

// The sampler wrap of one axis from the standard UV generator's tiling bits.
int wrapMode(int tiling, int mirrorBit, int tileBit)
{
    // Mirroring is tested first, so it wins when both bits are set; with neither bit the texture
    // is clamped at its edge. U and V pass their own bits and can end up with different modes.
    if (tiling & mirrorBit)
        return Wendric::Sampler::WRAP_MODE_MIRROR;
    if (tiling & tileBit)
        return Wendric::Sampler::WRAP_MODE_WRAP;
    return Wendric::Sampler::WRAP_MODE_CLAMP;
}

// The ParamID-based parameter block of a shader with the given id.
IParamBlock2* shaderBlock(Shader* shader, BlockID id)
{
    IParamBlock2* block = shader ? shader->GetParamBlock(0) : nullptr;
    // The id is compared because the ParamIDs used later have their meaning in that block alone; a
    // block with another id is treated as if there were none.
    return block && block->ID() == id ? block : nullptr;
}

}  // namespace

EffectExporter::EffectExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& /*nodeTree*/, ExportSession& session)
    : Wendric::LibraryEffects(streamWriter), Extra(session), mSession(session),
      mImageIds(&Orvane::StringUtils::checkID), mTextureExporter(session, mImageIds, mCopyCounter),
      mEffectIds(&Orvane::StringUtils::checkID)
{
}

EffectExporter::~EffectExporter() = default;

// ------------------------------------------------------------ node walk

void EffectExporter::writeLibrary(ExportNode& root)
{
    walkDepthFirst(root, [this](ExportNode& node) {
        if (!node.hasFlag(ExportNode::FLAG_EXPORTED) && !node.hasFlag(ExportNode::FLAG_MORPH_TARGET))
            return false;
        INode* host = node.getINode();
        if (Mtl* material = host->GetMtl())
            exportMaterial(node, material);
        else if (node.getKind() == ExportNode::KIND_GEOMETRY)
            writeColorEffect(node, host->GetWireColor());
        return true;
    });
}

bool EffectExporter::isSkippedXRef(Mtl*& material) const
{
    // The caller's pointer is replaced by the XRef's source once that is resolved, so the caller
    // goes on with the real material and its own class. After a return of true the pointer may be
    // null and must not be used.
    if (material->SuperClassID() != MATERIAL_CLASS_ID || material->ClassID() != XREFMATERIAL_CLASS_ID)
        return false;
    if (!mSession.getOptions().includeXRefs())
        return true;
    // A source that cannot be resolved has nothing to export.
    material = resolveXRefMaterial(material);
    return material == nullptr;
}

void EffectExporter::exportMaterial(ExportNode& node, Mtl* top)
{
    // Depth first in sub-material order, with a list of its own: materials may nest deep.
    std::vector<Mtl*> pending{top};
    while (!pending.empty()) {
        Mtl* material = pending.back();
        pending.pop_back();
        if (isSkippedXRef(material))
            continue;
        if (!material->IsMultiMtl()) {
            writeEffect(node, material);
            continue;
        }
        // Pushed last to first, because the list is taken from its end: sub-materials A, B, C go
        // in as C, B, A, and A comes out first. Empty slots are left out.
        for (int i = material->NumSubMtls(); i-- > 0;)
            if (Mtl* sub = material->GetSubMtl(i))
                pending.push_back(sub);
    }
}

void EffectExporter::openEffectElement(const std::string& effectId)
{
    openEffect(effectId);
    // Each effect's extra holds only what this effect writes.
    static_cast<Wendric::BaseExtraTechnique&>(*this) = Wendric::BaseExtraTechnique();
    setExtraTechnique(this);
}

void EffectExporter::closeEffectElement()
{
    addExtraTechniques(*mSW);
    closeEffect();
}

void EffectExporter::keepMaterialEffect(Mtl* material, const std::string& effectId)
{
    // A material keeps the first effect it went into: merging it into a later
    // layered effect must not rebind the nodes that use its own effect.
    mMaterialEffects.emplace(material, effectId);
}

void EffectExporter::writeEffect(ExportNode& node, Mtl* material)
{
    if (isSkippedXRef(material))
        return;
    // A material used by several nodes gets one effect, and later nodes are merely bound to it.
    // The lookup follows the XRef step, so it runs on the resolved material.
    if (auto found = mMaterialEffects.find(material); found != mMaterialEffects.end()) {
        node.addMaterialSymbol(material, found->second);
        return;
    }
    std::string name = materialName(material);
    std::string effectId = mEffectIds.addId(name);
    node.addMaterialSymbol(material, effectId);
    // Entered before the profile is built, so keepMaterialEffect finds the entry when it comes to
    // this same material and changes nothing.
    mMaterialEffects[material] = effectId;
    if (mMaterials)
        mMaterials->push_back(MaterialRecord{effectId, name});

    openEffectElement(effectId);
    auto* dx = dynamic_cast<IDxMaterial*>(material->GetInterface(IDXMATERIAL_INTERFACE));
    // The effect file name decides the branch. With one, the profile refers to that file and the
    // shader exporter takes over; without one, or for a material that has no DirectX interface,
    // colours and maps are translated into the common profile.
    std::string effectFile = dx ? hostPath(dx->GetEffectFileName().data()) : std::string();
    Wendric::EffectProfile profile(*mSW);
    if (!effectFile.empty()) {
        Orvane::URI include(Orvane::URI::nativePathToUri(effectFile));
        profile.setIncludeURI(include);
        profile.setIncludeSid(include.getPathFileBase());
        dumpParamBlocks(material);
        HwShaderExporter shader(mSession, *this);
        shader.writeShader(effectId, profile, node, material);
    } else {
        profile.setProfileType(Wendric::EffectProfile::COMMON);
        profile.setTechniqueSid(COMMON_TECHNIQUE_SID);
        addMaterialToProfile(profile, node, material, effectId, 1.0f, false);
        profile.openProfile();
        profile.addProfileElements();
        profile.closeProfile();
    }
    closeEffectElement();
}

void EffectExporter::addMaterialToProfile(Wendric::EffectProfile& profile, ExportNode& node, Mtl* top,
                                          const std::string& effectId, float topWeight, bool topMerged)
{
    // Each material after its sub-materials, in their order; the materials being merged are a
    // list of their own, not a call per level, as materials may nest deep. A material merges
    // into what an earlier material of the profile wrote once any sub-material was added.
    struct Merging {
        Mtl* material;
        float weight;
        // Whether an earlier material has already gone into the profile when this one's turn
        // comes.
        bool merged;
        int count;
        IParamBlock2* layers;
        // The next sub-material to visit; the material itself is handled once this reaches count.
        int next;
    };
    auto begin = [](Mtl* material, float weight, bool merged) {
        IParamBlock2* layers = material->ClassID() == LAYERED_MTL_CLASS_ID ? material->GetParamBlock(0) : nullptr;
        return Merging{material, weight, merged, material->NumSubMtls(), layers, 0};
    };
    std::vector<Merging> pending{begin(top, topWeight, topMerged)};
    while (!pending.empty()) {
        Merging& m = pending.back();
        if (m.next < m.count) {
            int i = m.next++;
            Mtl* sub = m.material->GetSubMtl(i);
            // Outside a layered material the weight passes down unchanged. In one, an amount of 50
            // under a parent of weight 0.8 gives 0.4; a layer that is switched off gets 0 but is
            // still visited.
            float w = m.weight;
            // Each layer has its own entry of the on switch and amount tables.
            if (m.layers)
                w = m.layers->GetInt(2, 0, i) != 0 ? m.layers->GetFloat(3, 0, i) / 100.0f * m.weight : 0.0f;
            if (sub) {
                bool merged = m.merged;
                // Set before the push_back, which can move the entries and leave m dangling. The
                // first sub-material inherits the parent's old flag, while later ones and the
                // parent itself see true: with two layers and an empty profile, layer 0 sets the
                // base colours and layer 1 is blended over them.
                m.merged = true;
                pending.push_back(begin(sub, w, merged));
            }
            continue;
        }
        Mtl* material = m.material;
        float weight = m.weight;
        bool merged = m.merged;
        pending.pop_back();
        if (isStandardMaterialClass(material->ClassID()) && dynamic_cast<StdMat2*>(material))
            writeStandardMaterial(profile, node, material, effectId, weight, merged);
        else
            addGenericMaterial(profile, node, material, effectId);
    }
}

void EffectExporter::addGenericMaterial(Wendric::EffectProfile& profile, ExportNode& node, Mtl* material,
                                        const std::string& effectId)
{
    // Weight and merge state play no part for generic materials: a value goes in only where the
    // profile has none yet, so what the sub-materials set stays.
    if (profile.getShaderType() == Wendric::EffectProfile::SHADER_UNSPECIFIED)
        profile.setShaderType(material->GetShinStr(0, FALSE) > 0.2f ? Wendric::EffectProfile::SHADER_PHONG
                                                                    : Wendric::EffectProfile::SHADER_BLINN);
    if (material->GetSelfIllumColorOn(0, FALSE) && isUnset(profile.getEmission()))
        profile.setEmission(toColorOrTexture(material->GetSelfIllumColor(0, FALSE), 1.0));
    if (isUnset(profile.getAmbient()))
        profile.setAmbient(toColorOrTexture(material->GetAmbient(0, FALSE), 1.0));
    if (isUnset(profile.getDiffuse()))
        profile.setDiffuse(toColorOrTexture(material->GetDiffuse(0, FALSE), 1.0));
    // Specular colour and shininess are filled in for the phong type only. A negative shininess
    // marks one that was not set; the host's fraction 0.25 is written as 25.
    if (profile.getShaderType() == Wendric::EffectProfile::SHADER_PHONG) {
        if (isUnset(profile.getSpecular()))
            profile.setSpecular(toColorOrTexture(material->GetSpecular(0, FALSE), 1.0));
        if (profile.getShininess() < 0)
            profile.setShininess(double(material->GetShininess(0, FALSE) * 100.0f));
    }
    node.addMaterialSymbol(material, materialName(material));
    keepMaterialEffect(material, effectId);
}

void EffectExporter::writeColorEffect(ExportNode& node, COLORREF wireColor)
{
    bool known = false;
    // The effect is written when a colour is first met. Later nodes just take the colour, from
    // which getColorEffectId makes the same id again.
    for (COLORREF c : mWireColors)
        known = known || c == wireColor;
    if (!known) {
        openEffectElement(getColorEffectId(wireColor));
        Wendric::EffectProfile profile(*mSW);
        profile.setTechniqueSid(COMMON_TECHNIQUE_SID);
        profile.setShaderType(Wendric::EffectProfile::SHADER_PHONG);
        // A COLORREF holds red in the low byte, then green, then blue: 0x0080FF gives red 1.0,
        // green about 0.502 and blue 0, under the id ColorEffectR255G128B0.
        Wendric::Color c(double(float(wireColor & 0xff) / 255.0f), double(float((wireColor >> 8) & 0xff) / 255.0f),
                         double(float((wireColor >> 16) & 0xff) / 255.0f), 1.0);
        profile.setAmbient(Wendric::ColorOrTexture(c));
        profile.setDiffuse(Wendric::ColorOrTexture(c));
        profile.setTransparent(Wendric::ColorOrTexture(Wendric::Color::WHITE));
        profile.setTransparency(1.0);
        profile.setReflective(Wendric::ColorOrTexture(Wendric::Color::BLACK));
        profile.setSpecular(Wendric::ColorOrTexture(Wendric::Color::WHITE));
        profile.setShininess(10.0);
        profile.openProfile();
        profile.addProfileElements();
        profile.closeProfile();
        closeEffectElement();
        mWireColors.push_back(wireColor);
    }
    node.setWireColor(wireColor);
}

std::string EffectExporter::getColorEffectId(COLORREF wireColor)
{
    return "ColorEffectR" + std::to_string(wireColor & 0xff) + "G" + std::to_string((wireColor >> 8) & 0xff) + "B" +
           std::to_string((wireColor >> 16) & 0xff);
}

// A diagnostic listing on standard output that adds nothing to the document. A null block is
// skipped after its number is printed, and a parameter without an internal name is listed with an
// empty one.
void EffectExporter::dumpParamBlocks(Mtl* material)
{
    for (int b = 0; b < material->NumParamBlocks(); ++b) {
        std::printf("Param block = %i;\n", b);
        IParamBlock2* block = material->GetParamBlock(b);
        if (!block)
            continue;
        for (int i = 0; i < block->NumParams(); ++i) {
            ParamID id = block->IndextoID(i);
            ParamType2 type = block->GetParameterType(id);
            const ParamDef& definition = block->GetParamDef(id);
            std::string name = Orvane::StringUtils::wideToUtf8(
                Orvane::WideString(definition.int_name ? definition.int_name : u""));
            std::printf("\tParam name = %s; Type = %i;\n", name.c_str(), int(type));
        }
    }
    std::fflush(stdout);
}

// ------------------------------------------------------------ standard materials

Wendric::Color EffectExporter::toColor(const Color& color, double factor)
{
    // The factor goes into alpha as well: (1, 0.5, 0) at 0.5 gives (0.5, 0.25, 0, 0.5).
    return Wendric::Color(double(color.r) * factor, double(color.g) * factor, double(color.b) * factor, factor);
}

Wendric::ColorOrTexture EffectExporter::toColorOrTexture(const Color& color, double factor)
{
    return Wendric::ColorOrTexture(toColor(color, factor));
}

void EffectExporter::blendColor(const Wendric::ColorOrTexture& channel, const Color& color, double factor,
                                Wendric::ColorOrTexture& out)
{
    out = channel;
    // A channel that holds a texture, or nothing yet, is passed on unchanged, as there is no
    // colour to blend with. Otherwise the result moves from the old colour towards the new one:
    // red 0.2 and 1.0 at factor 0.25 give 0.4. Factor 0 keeps the old colour, factor 1 takes the
    // new one, and alpha stays as it was.
    if (!channel.isColor())
        return;
    const Wendric::Color& old = channel.getColor();
    out = Wendric::ColorOrTexture(Wendric::Color(old.red + (double(color.r) - old.red) * factor,
                                                 old.green + (double(color.g) - old.green) * factor,
                                                 old.blue + (double(color.b) - old.blue) * factor, old.alpha));
}

void EffectExporter::blendChannel(Wendric::EffectProfile& profile, int channel, const Color& color, double factor)
{
    // The cases hand the channel's sid back with the blended value, so an animation registered for
    // it still finds its target. Channels without a case are left alone.
    Wendric::ColorOrTexture blended;
    switch (channel) {
    case AMBIENT:
        blendColor(profile.getAmbient(), color, factor, blended);
        profile.setAmbient(blended, profile.getAmbientSid());
        break;
    case DIFFUSE:
        blendColor(profile.getDiffuse(), color, factor, blended);
        profile.setDiffuse(blended, profile.getDiffuseSid());
        break;
    case SPECULAR:
        blendColor(profile.getSpecular(), color, factor, blended);
        profile.setSpecular(blended, profile.getSpecularSid());
        break;
    default:
        break;
    }
}

bool EffectExporter::registerParameter(IParamBlock2* block, ParamID id, const std::string& effectId,
                                       const std::string& sid, bool colorNames, std::optional<float> scale)
{
    if (!mAnimationExporter || !block)
        return false;
    std::optional<ScaleConversionFunctor> functor;
    if (scale)
        functor.emplace(*scale);
    return mAnimationExporter->addAnimatedParameter2(block, id, effectId, sid, colorNames ? COLOR_NAMES : nullptr,
                                                     functor ? &*functor : nullptr);
}

void EffectExporter::writeStandardMaterial(Wendric::EffectProfile& profile, ExportNode& node, Mtl* material,
                                           const std::string& effectId, float w, bool merged)
{
    static const ExtraParameter SHADER_TABLE[] = {
        {4, 3, "ambient_diffuse_texture_lock"}, {4, 4, "ambient_diffuse_lock"}, {4, 5, "diffuse_specular_lock"},
        {4, 6, "use_self_illum_color"},         {6, 7, "self_illumination"},    {6, 9, "specular_level"},
        {0, 11, "soften"},
    };
    static const ExtraParameter EXTENDED_SHADER_TABLE[] = {
        {1, 0, "opacity_type"},         {2, 2, "filter_color"},
        {15, 3, "filtert_map"},         {1, 4, "falloff_type"},
        {6, 5, "falloff"},              {0, 6, "index_of_refraction"},
        {0, 7, "wire_size"},            {1, 8, "wire_units"},
        {4, 9, "apply_reflection_dimming"}, {0, 10, "dim_level"},
        {0, 11, "reflection_level"},
    };
    auto* standard = static_cast<StdMat2*>(material);
    const TimeValue t = mSession.getOptions().animationStart();
    node.addMaterialSymbol(material, materialName(material));
    keepMaterialEffect(material, effectId);

    Shader* shader = standard->GetShader();
    // The first material to reach the profile fixes the shader type, the base colours and the
    // extra parameters; merged ones act through the loop over the map slots further down. Without
    // a shader the id is taken as 0 and the type is phong.
    if (!merged) {
        ULONG first = shader ? shader->ClassID().PartA() : 0;
        bool blinn = first == 0x38 || first == 0x39 || first == 0x2857f421;
        profile.setShaderType(blinn ? Wendric::EffectProfile::SHADER_BLINN : Wendric::EffectProfile::SHADER_PHONG);
    }
    IParamBlock2* block = shaderBlock(shader, 0);
    IParamBlock2* extended = material->GetParamBlockByID(4);

    if (!merged && shader) {
        auto sidIf = [](bool registered, const char* sid) { return registered ? std::string(sid) : std::string(); };
        // The colour and its animation are scaled by the same w; a weight on one of them alone
        // would make the colour jump as soon as the animation plays.
        profile.setAmbient(toColorOrTexture(shader->GetAmbientClr(t), w),
                           sidIf(registerParameter(block, 0, effectId, "ambient", true, w), "ambient"));
        profile.setDiffuse(toColorOrTexture(shader->GetDiffuseClr(t), w),
                           sidIf(registerParameter(block, 1, effectId, "diffuse", true, w), "diffuse"));
        profile.setTransparent(Wendric::ColorOrTexture(Wendric::Color::WHITE));
        profile.setTransparency(double(standard->GetOpacity(t) * w));
        profile.setReflective(Wendric::ColorOrTexture(Wendric::Color::BLACK));
        profile.setSpecular(toColorOrTexture(shader->GetSpecularClr(t), w),
                            sidIf(registerParameter(block, 2, effectId, "specular", true, w), "specular"));
        // Glossiness is ParamID 10 of the shader block (11 is soften). The host keeps it as a fraction; the
        // document carries it in percent, as its animation and the generic materials' shininess do and as the
        // import reads it back.
        profile.setShininess(double(shader->GetGlossiness(t) * w * 100.0f),
                             sidIf(registerParameter(block, 10, effectId, "shininess", false, 100.0f), "shininess"));
        // With the self-illumination colour switched on, the weight w applies. Otherwise the value
        // goes in at full weight, and its animation is registered without a scale to match.
        if (shader->IsSelfIllumClrOn())
            profile.setEmission(toColorOrTexture(shader->GetSelfIllumClr(t), w),
                                sidIf(registerParameter(block, 8, effectId, "emission", true, w), "emission"));
        else
            profile.setEmission(
                toColorOrTexture(shader->GetSelfIllumClr(t), 1.0),
                sidIf(registerParameter(block, 8, effectId, "emission", true, std::nullopt), "emission"));
        writeParamList("shader", SHADER_TABLE, int(std::size(SHADER_TABLE)), block, effectId);
        writeParamList("extended_shader", EXTENDED_SHADER_TABLE, int(std::size(EXTENDED_SHADER_TABLE)), extended,
                       effectId);
    }

    int slots = material->NumSubTexmaps();
    for (int i = 0; i < slots; ++i) {
        int channel = getTextureChannel(material, i);
        if (channel == NO_CHANNEL)
            continue;
        Texmap* map = material->GetSubTexmap(i);
        if (channel == TRANSPARENT) {
            // The opaque mode is set even if the slot is off or empty. It is A_ONE unless the slot
            // holds a bitmap whose GetAlphaAsMono answers 0, which gives RGB_ZERO.
            int opaque = Wendric::EffectProfile::A_ONE;
            if (map && map->GetInterface(BITMAPTEX_INTERFACE))
                if (auto* bitmap = dynamic_cast<BitmapTex*>(map); bitmap && bitmap->GetAlphaAsMono(TRUE) == 0)
                    opaque = Wendric::EffectProfile::RGB_ZERO;
            profile.setOpaque(opaque);
        }
        bool on = standard->GetMapState(i) == MAP_STATE_ON;
        float amount = on ? standard->GetTexmapAmt(i, 0) : 0.0f;
        // An active map takes its share away from the plain colour. With w = 0.5 and a map amount
        // of 0.4, the colour blends in at 0.3 and the map gets 0.2; with the map off, the colour
        // gets the full 0.5.
        double colorFactor = on ? double((1.0f - amount) * w) : double(w);
        switch (channel) {
        case AMBIENT: blendChannel(profile, channel, standard->GetAmbient(t), colorFactor); break;
        case DIFFUSE: blendChannel(profile, channel, standard->GetDiffuse(t), colorFactor); break;
        case SPECULAR: blendChannel(profile, channel, standard->GetSpecular(t), colorFactor); break;
        default: break;
        }
        // Comes after the colour step, because blendColor no longer changes a channel once it
        // holds a texture.
        if (on)
            addTextureChannel(material, channel, map, profile, amount * w);
    }
}

int EffectExporter::getTextureChannelByName(const std::string& name)
{
    for (int c = 0; c < CHANNEL_COUNT; ++c)
        if (CHANNEL_NAMES[c] == name)
            return c;
    return NO_CHANNEL;
}

const std::string& EffectExporter::getTextureChannelName(int channel)
{
    static const std::string none;
    return channel >= 0 && channel < CHANNEL_COUNT ? CHANNEL_NAMES[channel] : none;
}

int EffectExporter::getTextureChannel(Mtl* material, int slot)
{
    auto* standard = dynamic_cast<StdMat2*>(material);
    Shader* shader = standard ? standard->GetShader() : nullptr;
    // For shaders outside the standard set, the slot's name is tried first. Spaces are dropped and
    // the letters a to z capitalised to suit the name table, so "Bump" finds BUMP. A name that is
    // not recognised falls through to the standard ids.
    if (shader && !isStandardShader(shader)) {
        std::string name;
        for (char c : hostName(material->GetSubTexmapSlotName(slot).data()))
            if (c != ' ')
                name += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        if (name == "BASE")
            return DIFFUSE;
        if (name == "GLOSS")
            return SPECULAR;
        if (int channel = getTextureChannelByName(name); !name.empty() && channel != NO_CHANNEL)
            return channel;
    }
    if (!standard)
        return NO_CHANNEL;
    // The host turns a standard id into a slot, so the search runs backwards: the id whose slot
    // matches gives the channel. For a slot that no id leads to, the result is NO_CHANNEL, and
    // writeStandardMaterial passes over it.
    for (int id = 0; id < NTEXMAPS; ++id)
        if (standard->StdIDToChannel(id) == slot)
            return STANDARD_MAP_CHANNELS[id];
    return NO_CHANNEL;
}

// ------------------------------------------------------------ textures and images

void EffectExporter::setChannel(Wendric::EffectProfile& profile, int channel, const Wendric::ColorOrTexture& value)
{
    switch (channel) {
    case AMBIENT: profile.setAmbient(value); break;
    case DIFFUSE: profile.setDiffuse(value); break;
    case SPECULAR: profile.setSpecular(value); break;
    case GLOW: profile.setEmission(value); break;
    case TRANSPARENT: profile.setTransparent(value); break;
    case REFLECTION: profile.setReflective(value); break;
    default:
        for (const ExtraChannel& extra : EXTRA_CHANNELS) {
            if (extra.channel != channel)
                continue;
            // The extra's profile and element name are set on the texture inside the value, and
            // the value is const, so a copy is changed. This branch expects a texture, which is
            // what addTexture passes.
            Wendric::ColorOrTexture copy = value;
            copy.getTexture().setProfileName(Extra::PROFILE);
            copy.getTexture().setChildElementName(extra.element);
            profile.addExtraColorOrTexture(copy, channel == BUMP ? getBumpTypeAttribute()
                                                                 : Wendric::EffectProfile::AttributeList());
        }
        break;
    }
}

void EffectExporter::addTextureChannel(Mtl* material, int channel, Texmap* top, Wendric::EffectProfile& profile,
                                       float topWeight)
{
    // Each map before its sub-maps, in their order; the maps being read are a list of their
    // own, not a call per level, as maps may nest deep.
    struct Reading {
        Texmap* map;
        float w;
        int subMaps;
        IParamBlock2* mixBlock;
        int next;
    };
    std::vector<Reading> pending;
    auto begin = [&](Texmap* map, float w) {
        if (!map)
            return;
        // addTexture takes w by reference and may scale it, so it has to run before the entry is
        // stored: a weight of 0.8 with an output amount of 0.5 is stored as 0.4, and sub-maps
        // start from that.
        addTexture(channel, map, profile, w);
        bool mix = map->ClassID() == MIX_CLASS_ID;
        pending.push_back(Reading{map, w, map->NumSubTexmaps(), mix ? map->GetParamBlockByID(0) : nullptr, 0});
    };
    begin(top, topWeight);
    while (!pending.empty()) {
        Reading& r = pending.back();
        if (r.next >= r.subMaps) {
            pending.pop_back();
            continue;
        }
        int j = r.next++;
        Texmap* sub = r.map->GetSubTexmap(j);
        float wj = r.w;
        Color color;
        // In a Mix the first input keeps the map's weight and the second is scaled by the mix
        // amount: 0.25 in a map of weight 0.8 gives 0.2. The third sub-map gets weight 0, and no
        // colour stands in for it when it is empty.
        if (r.mixBlock) {
            if (j == 0) {
                color = r.mixBlock->GetColor(4, 0, 0);
            } else if (j == 1) {
                wj = r.mixBlock->GetFloat(0, 0, 0) * r.w;
                color = r.mixBlock->GetColor(5, 0, 0);
            } else if (j == 2) {
                wj = 0.0f;
            }
        }
        if (!sub) {
            if (r.mixBlock && j < 2 && wj > 0.0f)
                blendChannel(profile, channel, color, double(wj));
            continue;
        }
        if (!r.map->SubTexmapOn(j))
            wj = 0.0f;
        // This call can grow the list and move its entries, so r must not be used after it.
        begin(sub, wj);
    }
}

void EffectExporter::addTexture(int channel, Texmap* map, Wendric::EffectProfile& profile, float& w)
{
    // A bitmap's output amount scales the weight the caller goes on with. The IDtoIndex test keeps
    // the weight as it is when the block lacks the parameter.
    if (map->GetInterface(BITMAPTEX_INTERFACE)) {
        auto* bitmap = dynamic_cast<BitmapTex*>(map);
        TextureOutput* output = bitmap ? bitmap->GetTexout() : nullptr;
        IParamBlock2* block = output ? output->GetParamBlockByID(0) : nullptr;
        if (block) {
            ParamID id = channel == SHININESS ? 3 : 2;
            if (block->IDtoIndex(id) >= 0)
                w *= block->GetFloat(id, 0, 0);
        }
    }
    std::string fileName;
    std::string imageId = getTextureImageId(map, fileName);
    // Maps that are not bitmaps end here without a texture; addTextureChannel still goes through
    // their sub-maps, which is how a bitmap inside a Mix reaches the profile.
    if (imageId.empty())
        return;
    Wendric::Texture texture(imageId, getTexcoordSetName(map->GetMapChannel()));
    Wendric::Sampler sampler(Wendric::Sampler::SAMPLER_TYPE_2D, imageId + Wendric::Sampler::SUFFIX_SAMPLER,
                             imageId + Wendric::Sampler::SUFFIX_SURFACE);
    sampler.setImageId(imageId);
    UVGen* generator = map->GetTheUVGen();
    // The cast below is unchecked, so the generator's class is tested first. With another
    // generator, or none, the sampler keeps its default wrap modes.
    if (generator && generator->ClassID().PartA() == STDUV_CLASS_ID.PartA()) {
        int tiling = static_cast<StdUVGen*>(generator)->GetTextureTiling();
        sampler.setWrapS(wrapMode(tiling, U_MIRROR, U_WRAP));
        sampler.setWrapT(wrapMode(tiling, V_MIRROR, V_WRAP));
    }
    texture.setSampler(sampler);
    setChannel(profile, channel, Wendric::ColorOrTexture(texture));
}

std::string EffectExporter::getTextureImageId(Texmap* map, std::string& fileName)
{
    if (!map || map->ClassID() != BMTEX_CLASS_ID)
        return std::string();
    auto* bitmap = dynamic_cast<BitmapTex*>(map);
    if (!bitmap)
        return std::string();
    BitmapInfo info(bitmap->GetMapName());
    return writeBitmapTexture(info, fileName);
}

std::string EffectExporter::writeBitmapTexture(BitmapInfo& bitmap, std::string& fileName)
{
    std::string name;
    std::string file;
    try {
        name = hostPath(bitmap.Name());
        if (name.empty() || name == "none")
            return std::string();
        // The path that is found goes into the same BitmapInfo, so the name has to be read again
        // afterwards.
        BMMGetFullFilename(&bitmap);
        file = sceneFilePath(hostPath(bitmap.Name()), mSession.scenePath());
    } catch (const ExportWriteException& e) {
        // Refused rather than taken for another file; the rest of the scene goes on.
        mTextureExporter.logError(EffectTextureExporter::TITLE_IMAGE_PROBLEM, e.getMessage() + "\n");
        return std::string();
    }
    fileName = file;

    Orvane::URI source = fileUriOfNativePath(file);
    // The table is keyed by the source file, not by the copy or the relative URI, so maps with the
    // same picture share one image id and the picture is not copied again.
    if (auto found = mImages.find(source.getURIString()); found != mImages.end())
        return found->second.imageId;

    // Either kind of slash ends the directory part, as host paths may use both. For maps/brick.png
    // the base is brick.png, and the dot becomes an underscore before the name goes to addId.
    std::size_t separator = file.find_last_of("/\\");
    std::string base = separator == std::string::npos ? file : file.substr(separator + 1);
    std::string imageId =
        mImageIds.addId(Orvane::StringUtils::replaceDotsWithUnderscores(
            Orvane::StringUtils::checkID(base)));

    const ExportOptions& options = mSession.getOptions();
    // Without a copy that holds the picture the source itself is referred to.
    Orvane::URI subject = source;
    if (options.copyImages())
        mTextureExporter.copyImage(file, subject);
    Orvane::URI imageUri = subject;
    if (options.relativePaths()) {
        bool success = false;
        imageUri = subject.getRelativeTo(mSession.getOutputUri(), success, true);
    }
    mImages[source.getURIString()] = ImageRecord{imageId, imageUri};
    return imageId;
}

std::string EffectExporter::getTexcoordSetName(int mapChannel)
{
    // Map channel 1 gives "CHANNEL1". The bind_vertex_input of a material instance has to use the
    // same semantic, or the texture is left without its coordinates.
    return "CHANNEL" + std::to_string(mapChannel);
}

Wendric::EffectProfile::AttributeList EffectExporter::getBumpTypeAttribute()
{
    return {{BUMP_TYPE, BUMP_TYPE_HEIGHTFIELD}};
}

}  // namespace Tavrin
