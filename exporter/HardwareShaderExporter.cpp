/*
 * Turns a material's first parameter block into the content of a CG effect profile. writeShader
 * drives it: it stores the profile, registers animated floats, binds the material symbol to the
 * node, then has writeProfile open the profile, write one parameter per block entry and add a stub
 * technique. Bitmaps take a longer path, in which the file path is resolved to a URI, registered
 * with the texture exporter and referred to by a sampler. The profile pointer is shared state that
 * writeProfile and addSamplerImage dereference without a test, so writeShader has to run first.
 */
#include "exporter/HardwareShaderExporter.h"

#include "base/StringUtils.h"
#include "exporter/AnimationExporter.h"
#include "exporter/EffectExporter.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportNodeTree.h"
#include "exporter/ExportSession.h"
#include "host/sdk/Interface.h"
#include "hostlink/HostText.h"
#include "writer/Samplers.h"

namespace Tavrin {
namespace {

const char* const DEFAULT_TECHNIQUE_SID = "default";

// Both the animation targets and the written parameters take their name from here. The two must
// agree, or an animation would point at a parameter that does not exist. int_name is the internal
// name, not the localized one.
std::string parameterName(IParamBlock2& block, ParamID id)
{
    return hostName(block.GetParamDef(id).int_name);
}

}  // namespace

HwShaderExporter::HwShaderExporter(ExportSession& session, EffectExporter& effects)
    : mSession(session), mEffects(effects)
{
}

HwShaderExporter::~HwShaderExporter() = default;

void HwShaderExporter::writeShader(const std::string& effectId, Wendric::EffectProfile& profile, ExportNode& node,
                                   Mtl* material)
{
    // The profile is borrowed, not owned. It has to stay alive through writeProfile, because the
    // image lookup also reads the include URI from it.
    mProfile = &profile;
    registerAnimatedParameters(effectId, material);
    node.addMaterialSymbol(material, hostName(material->GetName().data()));
    writeProfile(material);
}

void HwShaderExporter::registerAnimatedParameters(const std::string& effectId, Mtl* material)
{
    // This is the same block 0 that writeParameters reads, so a registered target has a written
    // counterpart.
    IParamBlock2* block = material->GetParamBlock(0);
    AnimationExporter* animations = mEffects.getAnimationExporter();
    if (!block || !animations)
        return;
    for (int i = 0; i < block->NumParams(); ++i) {
        ParamID id = block->IndextoID(i);
        // Just plain floats are registered. Controllers on colours, points or integers are passed
        // over, and those parameters are written with their static value alone.
        if (block->GetParameterType(id) != TYPE_FLOAT)
            continue;
        if (Control* controller = block->GetController(id, 0))
            animations->addAnimatedIndexedFloat(controller, effectId, parameterName(*block, id), 0, nullptr);
    }
}

void HwShaderExporter::writeProfile(Mtl* material)
{
    mProfile->setProfileType(Wendric::EffectProfile::CG);
    mProfile->openProfile();
    mProfile->addProfileElements();
    writeParameters(material);
    // The schema asks for a technique with a pass; the effect file holds the
    // real ones, so an empty one stands for them.
    Wendric::StreamWriter& writer = mSession.getWriter();
    // The handle stands for the technique element. Closing by that handle also closes the pass
    // opened inside it, so the pass needs no close of its own.
    Wendric::OpenElementHandle technique = writer.openElement(Wendric::Pelto::PEL_ELEMENT_TECHNIQUE);
    writer.appendAttribute(Wendric::Pelto::PEL_ATTRIBUTE_SID, DEFAULT_TECHNIQUE_SID);
    writer.openElement(Wendric::Pelto::PEL_ELEMENT_PASS);
    writer.closeElements(technique);
    mProfile->closeProfile();
}

void HwShaderExporter::logWarning(const std::string& text) const
{
    // Without a host interface the message is dropped.
    if (Interface* core = mSession.getMaxInterface()) {
        core->Log()->LogEntry(SYSLOG_WARN, DISPLAY_DIALOG, u"Parameter export problem", u"%s",
                              utf8ToWideString(text).c_str());
    }
}

void HwShaderExporter::writeParameters(Mtl* material)
{
    // A shader without parameter block has no parameters to write.
    IParamBlock2* block = material->GetParamBlock(0);
    if (!block)
        return;
    // Parameters are visited by index but read by id. The two can differ, so IndextoID has to come
    // first.
    for (int i = 0; i < block->NumParams(); ++i) {
        ParamID id = block->IndextoID(i);
        ParamType2 type = block->GetParameterType(id);
        std::string name = parameterName(*block, id);
        switch (type) {
        case TYPE_FLOAT: {
            float value = block->GetFloat(id, 0, 0);
            writeFloatValues(name, Wendric::ValueType::FLOAT, &value, 1);
            break;
        }
        case TYPE_INT:
            writeIntValue(name, Wendric::ValueType::INT, block->GetInt(id, 0, 0));
            break;
        case TYPE_RGBA:
        case TYPE_FRGBA: {
            // The host colour has three components; the fourth is opaque, or
            // the alpha of a colour that carries one.
            AColor c = block->GetAColor(id, 0, 0);
            // A TYPE_RGBA colour (0.2, 0.4, 0.6) becomes 0.2 0.4 0.6 1, while a TYPE_FRGBA one
            // with alpha 0.5 keeps 0.5 as its fourth value.
            float values[4] = {c.r, c.g, c.b, type == TYPE_FRGBA ? c.a : 1.0f};
            writeFloatValues(name, Wendric::ValueType::FLOAT4, values, 4);
            break;
        }
        case TYPE_POINT3: {
            Point3 p = block->GetPoint3(id, 0, 0);
            float values[3] = {p.x, p.y, p.z};
            writeFloatValues(name, Wendric::ValueType::FLOAT3, values, 3);
            break;
        }
        case TYPE_BOOL:
            // The host stores a boolean as an integer, hence GetInt; just the declared value type
            // differs from the TYPE_INT case.
            writeIntValue(name, Wendric::ValueType::BOOL, block->GetInt(id, 0, 0));
            break;
        case TYPE_STRING:
            writeStringParameter(name, hostName(block->GetStr(id, 0, 0)));
            break;
        case TYPE_BITMAP:
            writeSamplerParameter(name, block->GetBitmap(id, 0, 0));
            break;
        case TYPE_POINT4: {
            Point4 p = block->GetPoint4(id, 0, 0);
            float values[4] = {p.x, p.y, p.z, p.w};
            writeFloatValues(name, Wendric::ValueType::FLOAT4, values, 4);
            break;
        }
        default:
            // An unknown type costs that one parameter: it is reported by name and the loop goes
            // on with the next.
            logWarning("Unsupported parameter type (" + std::to_string(int(type)) + ") for parameter " + name + "\n");
            break;
        }
    }
}

void HwShaderExporter::writeFloatValues(const std::string& name, int32_t valueType, const float* values, int count)
{
    Wendric::NewParam param(mSession.getWriter(), valueType);
    param.openParam(name);
    // The span is only a view, so `values` must hold at least `count` floats until the call
    // returns.
    param.appendParamValues(std::span<const float>(values, std::size_t(count)));
    param.closeParam();
}

void HwShaderExporter::writeIntValue(const std::string& name, int32_t valueType, int value)
{
    Wendric::NewParam param(mSession.getWriter(), valueType);
    param.openParam(name);
    param.appendParamValues(int32_t(value));
    param.closeParam();
}

void HwShaderExporter::writeStringParameter(const std::string& name, const std::string& text)
{
    Wendric::NewParam param(mSession.getWriter(), Wendric::ValueType::VALUE_TYPE_UNSPECIFIED);
    param.openParam(name);
    param.appendParamValues(text);
    param.closeParam();
}

void HwShaderExporter::writeSamplerParameter(const std::string& name, PBBitmap* bitmap)
{
    // For a parameter "diffuse" the sampler is named "diffuseSampler" and the plain "diffuse" goes
    // in as the last argument.
    Wendric::Sampler sampler(Wendric::Sampler::SAMPLER_TYPE_2D, name + "Sampler", name);
    // Type 2 with the wraps and mipmap level of type 0: none written.
    sampler.setWrapS(Wendric::Sampler::WRAP_MODE_UNSPECIFIED);
    sampler.setWrapT(Wendric::Sampler::WRAP_MODE_UNSPECIFIED);
    sampler.setWrapP(Wendric::Sampler::WRAP_MODE_UNSPECIFIED);
    sampler.setMipmapMaxlevel(0);
    if (bitmap)
        addSamplerImage(bitmap, sampler);
    // This runs even when there is no bitmap or addSamplerImage gave up early, so the parameter is
    // still declared, just without an image.
    sampler.addNewParams(mSession.getWriter());
}

void HwShaderExporter::addSamplerImage(PBBitmap* bitmap, Wendric::Sampler& sampler)
{
    std::string file;
    try {
        file = hostPath(bitmap->name.data());
    } catch (const ExportWriteException& e) {
        // Refused rather than taken for another file.
        mEffects.getTextureExporter().logError(EffectTextureExporter::TITLE_IMAGE_PROBLEM, e.getMessage() + "\n");
        return;
    }
    if (file.empty())
        return;
    // A file name relative to the effect file is found next to it.
    Orvane::URI uri(Orvane::URI(mProfile->getIncludeURI()), Orvane::URI::nativePathToUri(file));
    if (!uri.isValid())
        return;
    // Still relative (so is the effect file's name): taken where the scene lies.
    if (uri.getScheme().empty())
        uri = fileUriOfNativePath(
            sceneFilePath(uri.toNativePath(), mSession.scenePath()));
    EffectTextureExporter& textures = mEffects.getTextureExporter();
    // Named by the file's own characters, not by their percent-encoding.
    const std::string base = Orvane::URI::percentDecode(uri.getPathFileBase());
    // The lookup comes before the registration so that a file used by several samplers keeps one
    // image id.
    std::string id = textures.findImageId(uri);
    if (id.empty())
        id = textures.addImageId(uri, base);
    // The id is taken from the image that copyTextureImage returns, not from the local `id`.
    sampler.setImageId(textures.copyTextureImage(base, id, uri).getImageId());
}

}  // namespace Tavrin
