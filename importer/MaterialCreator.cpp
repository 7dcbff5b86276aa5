#include "importer/MaterialCreator.h"

#include "base/Exception.h"
#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/URI.h"
#include "base/Utils.h"
#include "base/WindowsNames.h"
#include "hostlink/DownloadImport.h"
#include "hostlink/HostText.h"
#include "hostlink/MeshClasses.h"
#include "importer/DocumentImporter.h"
#include "parser/runtime/LibxmlSaxAdapter.h"

#include "host/sdk/ImportInterface.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>
#include <cctype>

#include <cmath>

namespace Tavrin {

namespace {

// The shininess of a COLLADA common profile that gives none.
constexpr float COMMON_DEFAULT_SHININESS = 0.0f;

// The channels of an identity in mask-bit order, with their material map slots.
struct ChannelSlot {
    uint8_t bit;
    int slot;
    Daskel::ColorOrTexture Daskel::EffectCommon::*value;
};
constexpr ChannelSlot COMMON_CHANNELS[] = {
    {MaterialIdentity::AMBIENT, ID_AM, &Daskel::EffectCommon::ambient},
    {MaterialIdentity::DIFFUSE, ID_DI, &Daskel::EffectCommon::diffuse},
    {MaterialIdentity::SPECULAR, ID_SP, &Daskel::EffectCommon::specular},
    {MaterialIdentity::EMISSION, ID_SI, &Daskel::EffectCommon::emission},
    {MaterialIdentity::TRANSPARENT, ID_OP, &Daskel::EffectCommon::transparent},
};

constexpr uint8_t MASK_BITS[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};

bool validColor(const Daskel::ColorOrTexture& v)
{
    return v.type == Daskel::ColorOrTexture::COLOR && v.color.isValid();
}

Color hostColor(const Daskel::Color& c)
{
    return Color(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue));
}

int tilingOf(int32_t s, int32_t t)
{
    const int u = s == Daskel::Sampler::WRAP_MODE_WRAP ? U_WRAP : s == Daskel::Sampler::WRAP_MODE_MIRROR ? U_MIRROR : 0;
    const int v = t == Daskel::Sampler::WRAP_MODE_WRAP ? V_WRAP : t == Daskel::Sampler::WRAP_MODE_MIRROR ? V_MIRROR : 0;
    return u + v;
}

}  // namespace

uint8_t MaterialIdentity::channel(uint8_t bit) const
{
    switch (bit) {
    case AMBIENT: return ambientChannel;
    case DIFFUSE: return diffuseChannel;
    case SPECULAR: return specularChannel;
    case 0x08: return unusedChannel;
    case EMISSION: return emissionChannel;
    case TRANSPARENT: return transparentChannel;
    case BUMP: return bumpChannel;
    default: return 0;
    }
}

std::strong_ordering operator<=>(const MaterialIdentity& a, const MaterialIdentity& b)
{
    if (auto c = a.effectId <=> b.effectId; c != 0)
        return c;
    if (auto c = a.textureMask <=> b.textureMask; c != 0)
        return c;
    for (uint8_t bit : MASK_BITS)
        if ((a.textureMask & bit) != 0)
            if (auto c = a.channel(bit) <=> b.channel(bit); c != 0)
                return c;
    return std::strong_ordering::equal;
}

bool MaterialCreator::create()
{
    for (const NodeMaterialBindings& entry : documentImporter->nodeMaterialBindings)
        if (!createNodeMaterials(entry))
            return false;
    for (const auto& [clone, source] : documentImporter->clonedNodes)
        clone->SetMtl(source->GetMtl());
    showVertexColors();
    return true;
}

bool MaterialCreator::createNodeMaterials(const NodeMaterialBindings& entry)
{
    const std::vector<Daskel::MaterialBinding>& bindings = entry.bindings;
    if (bindings.empty())
        return true;
    INode* node = entry.node;
    const Daskel::UniqueId objectId = getInstantiatedObjectId(node);
    if (bindings.size() == 1) {
        if (const Daskel::Effect* effect = getBindingEffect(bindings.front(), node))
            node->SetMtl(getMaterial(*effect, bindings.front(), objectId));
        return true;
    }
    MultiMtl* multi = NewDefaultMultiMtl();
    // One more than the largest material id, so unsorted bindings still fit.
    uint32_t count = 0;
    for (const Daskel::MaterialBinding& b : bindings)
        count = std::max(count, b.materialId + 1);
    multi->SetNumSubMtls(static_cast<int>(std::min<uint32_t>(count, 0xFFFF + 1)));
    // Named as the document names what the node instances, and each slot by its symbol.
    const std::string instanced = instancedObjectName(objectId);
    multi->SetName(instanced.empty() ? MSTR(std::u16string(node->GetName()) + u"-MultiMaterial")
                                     : MSTR(utf8ToWideString(instanced)));
    for (const Daskel::MaterialBinding& b : bindings) {
        const Daskel::Effect* effect = getBindingEffect(b, node);
        if (b.materialId > 0xFFFF)
            continue;
        multi->SetSubMtlAndName(static_cast<int>(b.materialId),
                                effect != nullptr ? getMaterial(*effect, b, objectId) : nullptr,
                                MSTR(utf8ToWideString(b.name)));
    }
    node->SetMtl(multi);
    return true;
}

const Daskel::Effect* MaterialCreator::getBindingEffect(const Daskel::MaterialBinding& binding, INode* node) const
{
    if (binding.material.classId == 0)
        return nullptr;
    auto material = documentImporter->materials.find(binding.material);
    if (material == documentImporter->materials.end()) {
        warnBrokenReference(u"Node \"" + std::u16string(node && node->GetName() ? node->GetName() : u"") +
                                u"\" (material symbol \"" + utf8ToWideString(binding.name) + u"\")",
                            u"material", binding.material);
        return nullptr;
    }
    if (material->second.instantiatedEffect.classId == 0)
        return nullptr;
    const Daskel::Effect* effect = findEffect(material->second.instantiatedEffect);
    if (effect == nullptr)
        warnBrokenReference(u"Material \"" + utf8ToWideString(material->second.name) + u"\"", u"effect",
                            material->second.instantiatedEffect);
    return effect;
}

Mtl* MaterialCreator::getMaterial(const Daskel::Effect& effect, const Daskel::MaterialBinding& binding,
                                  const Daskel::UniqueId& objectId)
{
    const std::map<uint64_t, int32_t>& setChannels = documentImporter->textureSetChannels[objectId];
    auto bump = documentImporter->bumpParameters.find(effect.getUniqueId());
    const MaterialIdentity identity = makeMaterialIdentity(
        effect, binding, setChannels, bump == documentImporter->bumpParameters.end() ? nullptr : &bump->second);
    if (auto found = createdMaterials.find(identity); found != createdMaterials.end())
        return found->second;
    Mtl* material = createMaterial(effect, identity);
    createdMaterials.emplace(identity, material);
    return material;
}

MaterialIdentity MaterialCreator::makeMaterialIdentity(const Daskel::Effect& effect,
                                                       const Daskel::MaterialBinding& binding,
                                                       const std::map<uint64_t, int32_t>& setChannels,
                                                       const BumpParameters* bump) const
{
    auto channelOf = [&](int64_t textureMapId) -> uint8_t {
        const Daskel::TextureCoordinateBinding* found = nullptr;
        for (const Daskel::TextureCoordinateBinding& t : binding.textureCoordinateBindings)
            if (int64_t(t.textureMapId) == textureMapId) {
                found = &t;
                break;
            }
        if (found == nullptr || setChannels.empty())
            return 1;
        auto it = setChannels.find(found->setIndex);
        return static_cast<uint8_t>(it != setChannels.end() ? it->second : setChannels.begin()->second);
    };
    MaterialIdentity identity;
    identity.effectId = effect.getUniqueId();
    if (!effect.commonEffects.empty() && effect.commonEffects[0] != nullptr) {
        const Daskel::EffectCommon& common = *effect.commonEffects[0];
        for (const ChannelSlot& c : COMMON_CHANNELS) {
            const Daskel::ColorOrTexture& value = common.*c.value;
            if (value.type != Daskel::ColorOrTexture::TEXTURE)
                continue;
            identity.textureMask |= c.bit;
            const uint8_t channel = channelOf(value.texture.textureMapId);
            switch (c.bit) {
            case MaterialIdentity::AMBIENT: identity.ambientChannel = channel; break;
            case MaterialIdentity::DIFFUSE: identity.diffuseChannel = channel; break;
            case MaterialIdentity::SPECULAR: identity.specularChannel = channel; break;
            case MaterialIdentity::EMISSION: identity.emissionChannel = channel; break;
            default: identity.transparentChannel = channel; break;
            }
        }
    }
    if (const Daskel::TextureAttributes* record = bumpTexture(effect, bump);
        record != nullptr && record->textureMapId != -1) {
        identity.textureMask |= MaterialIdentity::BUMP;
        identity.bumpChannel = channelOf(record->textureMapId);
    }
    return identity;
}

const Daskel::TextureAttributes* MaterialCreator::bumpTexture(const Daskel::Effect& effect,
                                                              const BumpParameters* bump) const
{
    if (bump == nullptr || bump->bumpType != 1 || !bump->textureIndex)
        return nullptr;
    const uint64_t index = *bump->textureIndex;
    return index < effect.extraTextureAttributes.getCount() ? effect.extraTextureAttributes[index] : nullptr;
}

Mtl* MaterialCreator::createMaterial(const Daskel::Effect& effect, const MaterialIdentity& identity)
{
    if (effect.commonEffects.empty() || effect.commonEffects[0] == nullptr)
        return nullptr;
    auto bump = documentImporter->bumpParameters.find(effect.getUniqueId());
    StdMat2* material = createStandardMaterial(
        *effect.commonEffects[0], effect.name, identity,
        bumpTexture(effect, bump == documentImporter->bumpParameters.end() ? nullptr : &bump->second));
    // The name the user gave the material in the other tool: that of the effect's first material.
    auto named = documentImporter->effectMaterialNames.find(effect.getUniqueId());
    if (named != documentImporter->effectMaterialNames.end())
        material->SetName(utf8ToWideString(named->second));
    return material;
}

StdMat2* MaterialCreator::createStandardMaterial(const Daskel::EffectCommon& common, const std::string& name,
                                                 const MaterialIdentity& identity,
                                                 const Daskel::TextureAttributes* bump)
{
    StdMat2* material = NewDefaultStdMat();
    const int32_t kind = common.shaderType;
    if (kind == Daskel::EffectCommon::SHADER_BLINN) {
        material->SwitchShader(BLINNShaderClassID);
    } else if (kind == Daskel::EffectCommon::SHADER_CONSTANT) {
        material->SetFaceted(1);
        material->SwitchShader(BLINNShaderClassID);
    } else {
        material->SwitchShader(PHONGShaderClassID);
    }
    Shader* shader = material->GetShader();
    material->SetName(utf8ToWideString(name));
    // A colour that is no number is left out as one outside 0 to 1 is, but not without a word.
    for (const Daskel::ColorOrTexture* value :
         {&common.emission, &common.ambient, &common.diffuse, &common.specular, &common.reflective, &common.transparent}) {
        const Daskel::Color& c = value->color;
        if (value->type == Daskel::ColorOrTexture::COLOR &&
            !(std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.alpha))) {
            warnOnce(u"Effect \"" + utf8ToWideString(name) +
                     u"\": a colour that is no finite number (NaN or infinite) is left out.");
            break;
        }
    }
    if (validColor(common.diffuse))
        material->SetDiffuse(hostColor(common.diffuse.color), 0);
    if (validColor(common.emission)) {
        material->SetSelfIllumColorOn(1);
        material->SetSelfIllumColor(hostColor(common.emission.color), 0);
    } else {
        material->SetSelfIllumColorOn(0);
        material->SetSelfIllum(0.0f, 0);
    }
    float opacity = 1.0f;
    if (validColor(common.transparent)) {
        const Daskel::Color& t = common.transparent.color;
        opacity = static_cast<float>(t.red + t.green + t.blue) / 3.0f;
    }
    if (documentImporter->invertTransparency)
        opacity = 1.0f - opacity;
    material->SetOpacity(common.transparent.type == Daskel::ColorOrTexture::TEXTURE ? 0.0f : opacity, 0);
    const bool flat = kind == Daskel::EffectCommon::SHADER_CONSTANT || kind == Daskel::EffectCommon::SHADER_UNKNOWN;
    if (!flat) {
        shader->SetLockAD(0);
        shader->SetLockADTex(0);
        material->LockAmbDiffTex(0);
        material->SyncADTexLock(0);
        if (validColor(common.ambient))
            material->SetAmbient(hostColor(common.ambient.color), 0);
    } else if (validColor(common.diffuse)) {
        material->SetSpecular(hostColor(common.diffuse.color), 0);
    }
    // A shading model without shininess (the loader's -1) takes the default.
    float shininess = common.shininess.type == Daskel::FloatOrParam::FLOAT ? common.shininess.floatValue : 1.0f;
    if (shininess < 0.0f)
        shininess = COMMON_DEFAULT_SHININESS;
    if (kind == Daskel::EffectCommon::SHADER_BLINN || kind == Daskel::EffectCommon::SHADER_PHONG) {
        if (validColor(common.specular))
            material->SetSpecular(hostColor(common.specular.color), 0);
        material->SetShininess(hundredthFunctor()(shininess), 0);
        material->SetShinStr(hundredthFunctor()(shininess), 0);
    }
    const bool standardClass = isStandardMaterialClass(material->ClassID());
    for (const ChannelSlot& c : COMMON_CHANNELS) {
        const Daskel::ColorOrTexture& value = common.*c.value;
        if (value.type != Daskel::ColorOrTexture::TEXTURE)
            continue;
        BitmapTex* texture = createBitmapTexture(common, value.texture.samplerId, name);
        if (texture == nullptr)
            continue;
        texture->SetMapChannel(identity.channel(c.bit));
        if (c.slot == ID_DI) {
            setTextureMap(material, c.slot, texture);
        } else {
            material->SetSubTexmap(c.slot, texture);
            if (standardClass)
                material->SetTexmapAmt(c.slot, 1.0f, 0);
        }
    }
    if (bump != nullptr && bump->samplerId != -1) {
        if (BitmapTex* texture = createBitmapTexture(common, uint64_t(bump->samplerId), name)) {
            texture->SetMapChannel(identity.bumpChannel);
            setTextureMap(material, ID_BU, texture);
        }
    }
    return material;
}

namespace {

// Whether a file URI's authority can name a server: some tools write a relative or a drive
// path straight after "file://" (file://..\tex\a.png, file://./a.png, file://C:\a.png), which
// leaves the path in the authority.
bool namesAServer(const std::string& authority)
{
    if (authority.find('\\') != std::string::npos ||
        authority.find_first_not_of('.') == std::string::npos)
        return false;
    const bool drive = authority.size() == 2 && authority[1] == ':' &&
                       std::isalpha(static_cast<unsigned char>(authority[0])) != 0;
    return !drive;
}

bool startsWithDrive(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])) != 0;
}

bool isFileScheme(const std::string& scheme)
{
    return scheme.size() == 4 && std::equal(scheme.begin(), scheme.end(), "file", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Whether a path starts as a long form or a name of another namespace does, in either separator.
bool startsNamespaced(const std::string& path)
{
    const std::optional<std::u16string> wide = Orvane::Files::wideName(path);
    return wide && Orvane::WindowsNames::formOf(*wide) != Orvane::WindowsNames::Form::PLAIN;
}

// The Windows name a picture reference is read as when it starts as a long form does: a path,
// or the path of a file URI without a server, decoded.
std::string windowsNameOf(const std::string& written)
{
    if (!isFileScheme(written.substr(0, 4)) || written.size() < 5 || written[4] != ':')
        return written;
    return Orvane::URI::percentDecode(written.substr(written.compare(5, 2, "//") == 0 ? 7 : 5));
}

// A path's root (a drive "C:", a share "//server/share", or none) and the rest, from its "/".
std::pair<std::string, std::string> splitRoot(const std::string& path)
{
    if (path.rfind("//", 0) == 0) {
        std::size_t end = path.find('/', 2);
        if (end != std::string::npos)
            end = path.find('/', end + 1);
        return end == std::string::npos ? std::pair(path, std::string()) : std::pair(path.substr(0, end), path.substr(end));
    }
    if (startsWithDrive(path))
        return {path.substr(0, 2), path.substr(2)};
    return {std::string(), path};
}

// The text as a URI path that reads back as these very bytes: nothing in it is an escape,
// a query or a fragment.
std::string literally(const std::string& path)
{
    std::string escaped;
    for (char c : path)
        escaped += c == '%' ? std::string("%25") : c == '#' ? std::string("%23") : c == '?' ? std::string("%3F") : std::string(1, c);
    return Orvane::URI::percentEncode(escaped);
}

// A root and a path below it as a file URI that reads back as these bytes.
Orvane::URI fileUri(const std::string& root, const std::string& rest)
{
    if (root.rfind("//", 0) == 0)
        return Orvane::URI("file:" + literally(root + rest));
    return Orvane::URI("file://" + literally((root.empty() ? "" : "/" + root) + rest));
}

bool namesRegularFile(const Orvane::URI& file)
{
    return Orvane::Utils::fileKind(file.toNativePath(Orvane::URI::WINDOWS)) == Orvane::Utils::FileKind::REGULAR;
}

// The file a Windows path names when the document's folder is the current one: a drive or a
// share path, the long forms of both, a path rooted on the document's drive or share, a path on
// a drive without its root, or one relative to the document's folder; "\" and "/" alike.
// A rooted path that names no file names the file below the document's folder where there is
// one: some tools write a path relative to the document with a leading "\" ("\..\tex\a.png").
// Nothing for a long form, a device's or another namespace's name that Windows reads as no
// file of a drive or a share.
std::optional<Orvane::URI> windowsFile(const Orvane::URI& document, std::string path)
{
    std::optional<std::string> plain = Orvane::Files::plainName(path);
    if (!plain)
        return std::nullopt;
    path = *std::move(plain);
    std::replace(path.begin(), path.end(), '\\', '/');
    // The document's own root and folder, from its URI.
    std::string documentPath = document.getPath();
    if (!document.getAuthority().empty())
        documentPath = "//" + document.getAuthority() + documentPath;
    else if (documentPath.size() >= 3 && documentPath[0] == '/' && startsWithDrive(documentPath.substr(1)))
        documentPath.erase(0, 1);
    auto [documentRoot, documentRest] = splitRoot(documentPath);
    const std::string folder = documentRest.substr(0, documentRest.rfind('/') + 1);
    std::string root, rest;
    if (path.rfind("//", 0) == 0 || (startsWithDrive(path) && path.size() > 2 && path[2] == '/')) {
        std::tie(root, rest) = splitRoot(path);
    } else if (startsWithDrive(path)) {
        // A drive without its root: the document's folder when it lies on that drive.
        const bool same = documentRoot.size() == 2 && std::tolower(static_cast<unsigned char>(documentRoot[0])) ==
                                                            std::tolower(static_cast<unsigned char>(path[0]));
        root = path.substr(0, 2);
        rest = (same ? folder : std::string("/")) + path.substr(2);
    } else if (path.rfind('/', 0) == 0) {
        root = documentRoot;
        rest = path;
        Orvane::URI::normalizePath(rest);
        const Orvane::URI rooted = fileUri(root, rest);
        if (namesRegularFile(rooted))
            return rooted;
        std::string below = folder + path.substr(1);
        Orvane::URI::normalizePath(below);
        const Orvane::URI fromFolder = fileUri(root, below);
        return namesRegularFile(fromFolder) ? fromFolder : rooted;
    } else {
        root = documentRoot;
        rest = folder + path;
    }
    // Dots resolve below the root, as Windows resolves them: never past a drive or a share.
    Orvane::URI::normalizePath(rest);
    return fileUri(root, rest);
}

}  // namespace

std::optional<Orvane::URI> MaterialCreator::resolvePictureReference(const Orvane::URI& document,
                                                                    const Orvane::URI& reference)
{
    const std::string& written = reference.getInputURIString().empty() ? reference.getURIString()
                                                                          : reference.getInputURIString();
    const std::string& scheme = reference.getScheme();
    const bool file = isFileScheme(scheme);
    // Windows paths as tools write them, taken as the file names they are; a long form's "?"
    // starts no query, in a path or in a file URI without a server.
    if ((written.find('\\') != std::string::npos && scheme.empty()) || (scheme.empty() && startsNamespaced(written)))
        return windowsFile(document, written);
    if (file && written.size() > 7 && written.compare(5, 2, "//") == 0 && startsNamespaced(windowsNameOf(written)))
        return windowsFile(document, windowsNameOf(written));
    if (startsWithDrive(written) || (written.rfind('/', 0) == 0 && written.rfind("//", 0) != 0))
        return windowsFile(document, written);
    if (file && reference.getAuthority().empty() && written.size() > 5 && written[5] != '/')
        // file: with a path that is no absolute one (file:..\tex\a.png, file:C:\a.png).
        return windowsFile(document, Orvane::URI::percentDecode(written.substr(5)));
    if (!file || reference.getAuthority().empty() || namesAServer(reference.getAuthority()))
        return Orvane::URI(document, reference.getURIString());
    return windowsFile(document, reference.getAuthority() + reference.getPath());
}

void MaterialCreator::setTextureMap(StdMat2* material, int slot, BitmapTex* texture)
{
    if (material == nullptr)
        return;
    material->SetSubTexmap(slot, texture);
    if (slot == ID_DI) {
        material->SetActiveTexmap(texture);
        material->SetMtlFlag(MTL_TEX_DISPLAY_ENABLED, 1);
    }
    if (isStandardMaterialClass(material->ClassID()))
        material->SetTexmapAmt(slot, 1.0f, 0);
}

BitmapTex* MaterialCreator::createBitmapTexture(const Daskel::EffectCommon& common, uint64_t samplerIndex,
                                                const std::string& effectName)
{
    if (samplerIndex >= common.samplers.getCount() || common.samplers[samplerIndex] == nullptr)
        return nullptr;
    const Daskel::Sampler& sampler = *common.samplers[samplerIndex];
    auto image = documentImporter->images.find(sampler.sourceImage);
    if (image == documentImporter->images.end()) {
        if (sampler.sourceImage.isValid())
            warnBrokenReference(u"Effect \"" + utf8ToWideString(effectName) + u"\"", u"image", sampler.sourceImage);
        return nullptr;
    }
    const std::u16string imageName =
        u"Image \"" + utf8ToWideString(image->second.name.empty() ? image->second.originalId : image->second.name) +
        u"\"";
    // An empty file name would resolve to the document itself.
    if (image->second.imageURI.getURIString().empty()) {
        warnOnce(imageName + u" names no file: no bitmap is made for it.");
        return nullptr;
    }
    // A relative file name is relative to the document that holds the image.
    const std::optional<Orvane::URI> resolvedName =
        resolvePictureReference(documentImporter->documentSettings(image->first.fileId).uri, image->second.imageURI);
    const Orvane::URI resolved = resolvedName.value_or(Orvane::URI());
    std::string native = resolved.toNativePath(Orvane::URI::WINDOWS);
    // A name Windows would read as no file of a drive or a share is never read as another's.
    const char* refusal = resolvedName ? Orvane::Files::refusalOf(native) : nullptr;
    if (!resolvedName || refusal) {
        const Orvane::URI& reference = image->second.imageURI;
        const std::string& written =
            reference.getInputURIString().empty() ? reference.getURIString() : reference.getInputURIString();
        if (!refusal)
            refusal = Orvane::Files::refusalOf(windowsNameOf(written));
        warnOnce(imageName + u" names \"" + utf8ToWideString(resolvedName ? native : written) + u"\", which " +
                 utf8ToWideString(refusal ? refusal : Orvane::Files::LONG_FORM_REFUSED) + u": no bitmap is made for it.");
        return nullptr;
    }
    if (std::optional<std::string> plain = Orvane::Files::plainName(native))
        native = *std::move(plain);
    // Another scheme's reference names no file to read.
    if (native.empty()) {
        const Orvane::URI& reference = image->second.imageURI;
        warnOnce(imageName + u" names \"" +
                 utf8ToWideString(reference.getInputURIString().empty() ? reference.getURIString()
                                                                        : reference.getInputURIString()) +
                 u"\", which names no file: no bitmap is made for it.");
        return nullptr;
    }
    // A downloaded model's pictures come from its download only: a bitmap
    // elsewhere would be read, or a server asked, when the scene renders.
    if (const std::string& folder = downloadFolder(); !folder.empty()) {
        if (!LibxmlSaxAdapter::liesInsideFolder(resolved, folder)) {
            const std::u16string text = imageName + u" names " + utf8ToWideString(resolved.getURIString()) +
                                        u", outside the downloaded model's folder: no bitmap is made for it.";
            warnOnce(text);
            noteRefusedReference(text);
            return nullptr;
        }
    }
    std::u16string path;
    try {
        path = hostFileName(native);
    } catch (const Orvane::Exception& e) {
        // Refused rather than widened into another file's name.
        logEntry(SYSLOG_ERROR, utf8ToWideString(e.getMessage()));
        return nullptr;
    }
    // The bitmap keeps the name whether or not the picture is there; the user hears of it once.
    if (const auto kind = Orvane::Utils::fileKind(native); kind != Orvane::Utils::FileKind::REGULAR &&
                                                             unreadablePictures.insert(path).second)
        logWarning(imageName + u" names the picture " + path +
                   (kind == Orvane::Utils::FileKind::MISSING ? u", which does not exist" : u", which is no regular file") +
                   u": its bitmap shows nothing.");
    BitmapTex* texture = NewDefaultBitmapTex();
    texture->SetMapName(path.c_str());
    texture->LoadMapFiles(0);
    if (auto* uv = dynamic_cast<StdUVGen*>(texture->GetTheUVGen()))
        uv->SetTextureTiling(tilingOf(sampler.wrapS, sampler.wrapT));
    return texture;
}

void MaterialCreator::showVertexColors()
{
    for (const Daskel::UniqueId& id : documentImporter->vertexColorGeometries) {
        std::vector<INode*> nodes;
        getInstancingNodes(id, nodes);
        for (INode* node : nodes) {
            node->SetCVertMode(1);
            node->SetShadeCVerts(1);
        }
    }
}

}  // namespace Tavrin
