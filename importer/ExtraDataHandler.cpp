/*
 * A small state machine over the element events of one extra. parseElement decides whether the
 * extra is wanted and notes the object it belongs to; elementBegin then opens a skylight, bump or
 * channel-name section, textData gathers characters, and elementEnd converts a value or closes the
 * section. Finished results are stored under the noted object id, so parseElement has to run
 * before the element events of its extra. All sections share one text buffer, which is emptied at
 * every element end.
 */
#include "importer/ExtraDataHandler.h"

#include "hostlink/SharedNames.h"

#include "framework/Effects.h"
#include "importer/DocumentImporter.h"
#include "parser/runtime/ElementHash.h"
#include "parser/runtime/TextConverters.h"

#include <cstring>

namespace Tavrin {

namespace {

static_assert(ExtraDataHandler::LIGHT_HASH == elementHash("light"));
static_assert(ExtraDataHandler::MORPH_HASH == elementHash("morph"));

// The collected text holds the indentation before an element's own text; a boolean
// is read without it, or no indented document would keep its booleans.
std::string trimmed(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isParserWhitespace(text[first]))
        ++first;
    while (last > first && isParserWhitespace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Text that does not convert leaves the field as it was, so a bad boolean keeps the value it had
// before.
void readBool(const std::string& text, bool& field)
{
    bool failed = false;
    const bool value = toBool(trimmed(text).c_str(), failed);
    if (!failed)
        field = value;
}

void readFloat(const std::string& text, float& field)
{
    bool failed = false;
    const float value = toFloat(text.c_str(), failed);
    if (!failed)
        field = value;
}

}  // namespace

// Reading stops at the first character that is no digit: 12abc gives 12, while blank text or a
// sign followed by a letter gives nothing. A sign with nothing after it gives 0. The minus is
// applied by subtracting from zero in unsigned arithmetic: -20 becomes 4294967276, which converts
// to -20. Too many digits wrap, so 4294967297 gives 1.
std::optional<int32_t> parseRaysPerSample(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && isParserWhitespace(text[i]))
        ++i;
    if (i == text.size())
        return std::nullopt;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
        if (i == text.size())
            return 0;
    }
    if (text[i] < '0' || text[i] > '9')
        return std::nullopt;
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

bool ExtraDataHandler::parseElement(const char* profileName, const uint32_t& elementHash,
                                    const Daskel::UniqueId& uniqueId, Daskel::Object* frameworkObject)
{
    objectId = uniqueId;
    // The object is kept only when its id is the one the extra is for; otherwise it is null, and a
    // bump texture then gets neither a record nor an index.
    object = frameworkObject != nullptr && frameworkObject->getUniqueId() == uniqueId ? frameworkObject : nullptr;
    holderHash = elementHash;
    const bool taken = (elementHash == LIGHT_HASH || elementHash == TECHNIQUE_HASH || elementHash == MORPH_HASH) &&
                       profileName != nullptr && std::strcmp(profileName, HOST_EXTRA_PROFILE) == 0;
    // Each load reads the names afresh: the second load does not add to the first's.
    if (taken && elementHash == MORPH_HASH)
        documentImporter->morphChannelNames[uniqueId].clear();
    return taken;
}

// Appends, so text that comes in several calls is joined until an element ends.
bool ExtraDataHandler::textData(const char* data, uint64_t length)
{
    if (data != nullptr)
        text.append(data, static_cast<std::size_t>(length));
    return true;
}

bool ExtraDataHandler::elementBegin(const char* elementName, const char** attributes)
{
    const std::string name = elementName != nullptr ? elementName : "";
    auto eachAttribute = [attributes](auto&& visit) {
        if (attributes == nullptr)
            return;
        for (const char** a = attributes; a[0] != nullptr; a += 2)
            visit(a[0], a[1]);
    };
    if (state == OUTSIDE && holderHash == MORPH_HASH && name == MORPH_CHANNEL_NAME) {
        // A name is the element's text exactly, blanks and all.
        state = IN_CHANNEL_NAME;
        text.clear();
    } else if (state == OUTSIDE && name == SKYLIGHT_EXTRA) {
        state = IN_SKYLIGHT;
        // Starting from the defaults keeps an earlier light's values out of this one and covers
        // child elements that are absent.
        skyLight = SkyLightParameters();
    } else if (state == OUTSIDE && name == BUMP_EXTRA) {
        const char* type = nullptr;
        eachAttribute([&type](const char* n, const char* v) {
            if (type == nullptr && v != nullptr && std::strcmp(n, BUMP_TYPE) == 0)
                type = v;
        });
        // The first type attribute with a value decides. For any type but the height field the
        // state stays OUTSIDE, so the texture inside and the end of the bump have no effect and
        // nothing is stored.
        bump.bumpType = type != nullptr && std::strcmp(type, BUMP_TYPE_HEIGHTFIELD) == 0 ? 1 : 0;
        if (bump.bumpType == 1) {
            state = IN_BUMP;
            bump.textureIndex.reset();
        }
    } else if (state == IN_BUMP && name == "texture") {
        bump.textureIndex.reset();
        Daskel::TextureAttributes* record = nullptr;
        if (object != nullptr && object->getUniqueId().classId == Daskel::ClassIds::EFFECT) {
            auto* effect = static_cast<Daskel::Effect*>(object);
            // The count is read before the record is added, which makes it the index of the new
            // record: with two records present it is 2, and the call below adds the third. With
            // several textures in one bump the last index wins.
            bump.textureIndex = effect->extraTextureAttributes.getCount();
            record = effect->createExtraTextureAttributes();
        }
        eachAttribute([record](const char* n, const char* v) {
            if (record == nullptr || v == nullptr)
                return;
            if (std::strcmp(n, "texture") == 0)
                record->textureSampler = v;
            else if (std::strcmp(n, "texcoord") == 0)
                record->texCoord = v;
        });
    }
    return true;
}

bool ExtraDataHandler::elementEnd(const char* elementName)
{
    const std::string name = elementName != nullptr ? elementName : "";
    if (state == IN_SKYLIGHT) {
        if (name == SKYLIGHT_EXTRA) {
            state = OUTSIDE;
            setSkyLightParameters(objectId, skyLight);
        } else if (name == SKYLIGHT_CAST_SHADOWS) {
            readBool(text, skyLight.castShadows);
        } else if (name == SKYLIGHT_COLOR_MAP_ON) {
            readBool(text, skyLight.colorMapOn);
        } else if (name == SKYLIGHT_INTENSITY_ON) {
            readBool(text, skyLight.intensityOn);
        } else if (name == SKYLIGHT_COLOR_MAP_AMOUNT) {
            readFloat(text, skyLight.colorMapAmount);
        } else if (name == SKYLIGHT_MODE) {
            readFloat(text, skyLight.mode);
        } else if (name == SKYLIGHT_MULTIPLIER) {
            readFloat(text, skyLight.multiplier);
        } else if (name == SKYLIGHT_RAY_BIAS) {
            readFloat(text, skyLight.rayBias);
        } else if (name == SKYLIGHT_RAYS_PER_SAMPLE) {
            if (auto value = parseRaysPerSample(text))
                skyLight.raysPerSample = *value;
        }
    } else if (state == IN_CHANNEL_NAME && name == MORPH_CHANNEL_NAME) {
        state = OUTSIDE;
        // An empty element still adds an empty name, which keeps the later names at their places.
        documentImporter->morphChannelNames[objectId].push_back(text);
    } else if (state == IN_BUMP && name == BUMP_EXTRA) {
        state = OUTSIDE;
        BumpParameters& entry = documentImporter->bumpParameters[objectId];
        entry.bumpType = bump.bumpType;
        // Without a texture the entry keeps whatever index it already had for this object.
        if (bump.bumpType != 0 && bump.textureIndex)
            entry.textureIndex = bump.textureIndex;
    }
    // This runs at every element end, whatever the state, so one element's text does not reach the
    // next.
    text.clear();
    return true;
}

}  // namespace Tavrin
