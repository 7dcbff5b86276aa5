/*
 * Writes the scene's ambient light and one light element for each distinct, enabled light object
 * in the node tree. For each light node, writeLight classifies the host object, picks the
 * parameter block that fits its class, registers colour animation, sets colour and attenuation,
 * and adds host-specific values as extra parameters. Standard lights and skylights follow separate
 * branches because they keep their values in different kinds of block. The light being built is
 * shared with writeParamList and writeLightExtra through the extra technique pointer, which is set
 * before they run and cleared before the light is destroyed. Finished objects are recorded in the
 * session, so a second node with the same object writes nothing.
 */
#include "exporter/LightExporter.h"

#include <cstdio>
#include <memory>

#include "base/StringUtils.h"
#include "exporter/AnimationExporter.h"
#include "exporter/EffectExporter.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportNodeTree.h"
#include "exporter/ExportSession.h"
#include "exporter/VisualSceneExporter.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Node.h"
#include "host/sdk/Objects.h"
#include "hostlink/HostText.h"
#include "hostlink/SharedNames.h"

namespace Tavrin {
namespace {

const char* const MAX_LIGHT = "max_light";
const char* const SHADOW_ATTRIBUTES = "shadow_attributes";

// writeLight passes the row count as a literal 8, so adding or removing a row means changing that
// call too. Colour and colour map are absent here because writeLight handles them itself, as the
// light's colour and as an image reference.
const ExtraParameter SKYLIGHT_PARAMETERS[] = {
    {0, 1, SKYLIGHT_COLOR_MAP_AMOUNT}, {4, 3, SKYLIGHT_COLOR_MAP_ON}, {1, 4, SKYLIGHT_RAYS_PER_SAMPLE},
    {0, 7, SKYLIGHT_MODE},             {0, 10, SKYLIGHT_MULTIPLIER}, {0, 11, SKYLIGHT_RAY_BIAS},
    {4, 12, SKYLIGHT_CAST_SHADOWS},    {4, 13, SKYLIGHT_INTENSITY_ON},
};

constexpr int COLOR_PARAMETER = 0;
// A colour's output parameters: named, so a reader can tell which component each value animates.
const std::string COLOR_CHANNELS[] = {"R", "G", "B", "A"};
// These are positions in the host's parameter blocks, and they depend on the light class: spot and
// omni lights keep their decay type at different indices, so one cannot be used for the other.
constexpr int SPOT_DECAY_PARAMETER = 8;
constexpr int OMNI_DECAY_PARAMETER = 11;
constexpr int SHADOW_PROJECTION_PARAMETER = 14;
constexpr int SKYLIGHT_MAP_PARAMETER = 2;

enum class LightClass { NONE, OMNI, SPOT, DIRECTIONAL, SKYLIGHT };

// Just the first half of the class id is compared. An id not listed yields NONE, and writeLight
// then skips the object even though its node counts as a light.
LightClass classify(const Class_ID& cid)
{
    switch (cid.PartA()) {
    case 0x1011:
        return LightClass::OMNI;
    case 0x1012:
    case 0x1014:
        return LightClass::SPOT;
    case 0x1013:
    case 0x1015:
        return LightClass::DIRECTIONAL;
    case 0x7BF61478:
        return LightClass::SKYLIGHT;
    default:
        return LightClass::NONE;
    }
}

// Constant, linear or quadratic attenuation by the host's decay type.
void setAttenuation(Wendric::Light& light, int decayType)
{
    // COLLADA divides intensity by constant + linear·d + quadratic·d². Clearing the constant
    // leaves 1/4 at distance 4 for inverse decay and 1/16 for inverse square; a constant of 1 left
    // in place would give 1/5 and 1/17. Any other decay type means no falloff.
    if (decayType == DECAY_INV) {
        light.setConstantAttenuation(0.0f);
        light.setLinearAttenuation(1.0f);
    } else if (decayType == DECAY_INVSQ) {
        light.setConstantAttenuation(0.0f);
        light.setQuadraticAttenuation(1.0f);
    } else {
        light.setConstantAttenuation(1.0f);
    }
}

}  // namespace


std::string toTextFloat(float value)
{
    char text[32];
    // %g keeps up to six significant digits and drops trailing zeros, so 1.0 gives "1" and 0.25
    // gives "0.25". The longest such text is far below 32 characters.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The animation exporter is fetched from the session once, here. It may be null, in which case
// colours are written without animation.
LightExporter::LightExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree, ExportSession& session)
    : Wendric::LibraryLights(streamWriter), Extra(session), mNodeTree(nodeTree), mSession(session),
      mAnimations(session.getAnimationExporter())
{
}

LightExporter::~LightExporter() = default;

void LightExporter::writeEnvironmentAmbientLight()
{
    // GetAmbient needs an interval to narrow; its result is not used, as the ambient colour is
    // read for time 0 alone.
    Interval valid = FOREVER;
    Point3 ambient = mSession.getMaxInterface()->GetAmbient(0, valid);
    Wendric::Color color(ambient.x, ambient.y, ambient.z, 1.0);
    Wendric::AmbientLight light(*mSW, ENVIRONMENT_AMBIENT_LIGHT, ENVIRONMENT_AMBIENT_LIGHT);
    light.setColor(color);
    addLight(light);
}

std::string LightExporter::getLightId(const ExportNode& node)
{
    // The id comes from the node, not from the light object. When several nodes share an object,
    // the element carries the id of the node that was written first.
    return node.getId() + "-light";
}

std::string LightExporter::getBitmapImageId(Texmap* map) const
{
    // The effect exporter's image records: the image is then written with the
    // effects' images, after the lights.
    EffectExporter* effects = mSession.getEffectExporter();
    // An empty result means there is no image to refer to; callers then leave the parameter out
    // instead of writing a bare "#".
    if (!map || !effects)
        return std::string();
    std::string fileName;
    return effects->getTextureImageId(map, fileName);
}

void LightExporter::writeLights(ExportNode& root)
{
    walkDepthFirst(root, [this](ExportNode& node) {
        if (node.getKind() == ExportNode::KIND_LIGHT)
            writeLight(node);
        return true;
    });
}

void LightExporter::writeLight(ExportNode& node)
{
    if (!node.isExported())
        return;
    INode* host = node.getINode();
    Object* object = host->GetObjectRef();
    // An object already recorded was written for another node, so an instance ends here.
    if (!object || mSession.findExportedObjectNode(object, 0))
        return;
    LightClass lightClass = classify(object->ClassID());
    if (lightClass == LightClass::NONE)
        return;
    // Standard lights are read through the GenLight interface; a skylight needs just its parameter
    // block, so a failed cast is fatal for the former only.
    auto* standard = dynamic_cast<GenLight*>(object);
    bool skylight = lightClass == LightClass::SKYLIGHT;
    if (!skylight && !standard)
        return;
    IParamBlock2* skyBlock = skylight ? object->GetParamBlock(0) : nullptr;
    // Standard lights use the older block type, reached through the parameter array, hence the two
    // calls. Past the next test exactly one of skyBlock and block is set, matching `skylight`.
    IParamBlock* block = !skylight && object->GetParamBlock() ? object->GetParamBlock()->GetParamBlock() : nullptr;
    if (!skyBlock && !block)
        return;
    // A light that is switched off is not written: nothing may refer to it.
    if (standard && standard->GetUseLight() != 1)
        return;

    std::string id = getLightId(node);
    std::string name = Orvane::StringUtils::checkNCName(hostName(host->GetName()));
    std::unique_ptr<Wendric::Light> light;
    switch (lightClass) {
    case LightClass::SPOT:
        light = std::make_unique<Wendric::SpotLight>(*mSW, id, name);
        break;
    case LightClass::DIRECTIONAL:
        light = std::make_unique<Wendric::DirectionalLight>(*mSW, id, name);
        break;
    // Omni lights and skylights both become point lights. What tells a skylight apart is its own
    // set of extra parameters.
    default:
        light = std::make_unique<Wendric::PointLight>(*mSW, id, name);
        break;
    }

    TimeValue start = mOptions->animationStart();
    // Registration precedes setColor because its result, whether the colour is animated, is passed
    // along with the static colour. The colour itself is sampled at time 0, the decay type below
    // at the animation start.
    bool animatedColor = false;
    Color color;
    if (skylight) {
        animatedColor = mAnimations && mAnimations->addAnimatedParameter2(skyBlock, COLOR_PARAMETER, id, "color",
                                                                          COLOR_CHANNELS, nullptr);
        color = skyBlock->GetColor(COLOR_PARAMETER, 0, 0);
    } else {
        animatedColor =
            mAnimations && mAnimations->addAnimatedParameter(block, COLOR_PARAMETER, id, "color", nullptr, COLOR_CHANNELS);
        color = block->GetColor(COLOR_PARAMETER, 0);
    }
    light->setColor(Wendric::Color(color.r, color.g, color.b, 1.0), animatedColor);

    // Directional lights match no branch here and keep the attenuation their constructor gave
    // them.
    if (lightClass == LightClass::SPOT)
        setAttenuation(*light, block->GetInt(SPOT_DECAY_PARAMETER, start));
    else if (lightClass == LightClass::OMNI)
        setAttenuation(*light, block->GetInt(OMNI_DECAY_PARAMETER, start));
    else if (skylight)
        light->setConstantAttenuation(1.0f);

    // writeParamList and writeLightExtra are not handed the light; they add to whatever is set
    // here, so this has to precede both.
    setExtraTechnique(light.get());
    if (skylight) {
        writeParamList(SKYLIGHT_EXTRA, SKYLIGHT_PARAMETERS, 8, skyBlock, id);
        std::string imageId = getBitmapImageId(skyBlock->GetTexmap(SKYLIGHT_MAP_PARAMETER, start, 0));
        if (!imageId.empty())
            light->addExtraTechniqueChildParameter(PROFILE, SKYLIGHT_EXTRA, "color_map", "#" + imageId);
    } else {
        // The dereference holds because anything but a skylight was turned away above when the
        // cast failed.
        GenLight& gen = *standard;
        Interval valid = FOREVER;
        if (lightClass != LightClass::OMNI)
            light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "overshoot", gen.GetOvershoot() != 0);
        light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "affect_specular",
                                               static_cast<int32_t>(gen.GetAffectSpecular()));
        light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "affect_diffuse",
                                               static_cast<int32_t>(gen.GetAffectDiffuse()));
        light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "decay_type",
                                               static_cast<int32_t>(gen.GetDecayType()));
        light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "multiplier", gen.GetIntensity(0, valid));
        light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "decay_radius", gen.GetDecayRadius(0));
        light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "use_near_attenuation", gen.GetUseAttenNear() != 0);
        light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "use_far_attenuation", gen.GetUseAtten() != 0);
        light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "attenuation_near_start",
                                               gen.GetAtten(0, ATTEN1_START));
        light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "attenuation_near_end", gen.GetAtten(0, ATTEN1_END));
        light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "attenuation_far_start",
                                               gen.GetAtten(0, ATTEN_START));
        light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "attenuation_far_end", gen.GetAtten(0, ATTEN_END));
        if (lightClass == LightClass::SPOT) {
            light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "decay_falloff", gen.GetFallsize(0, valid));
            light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "hotspot_beam", gen.GetHotspot(0, valid));
        }
        writeLightExtra(gen);
        // A map can stay assigned while projection is switched off, so both the switch and the map
        // are checked.
        if (gen.GetProjector() && gen.GetProjMap()) {
            std::string imageId = getBitmapImageId(gen.GetProjMap());
            if (!imageId.empty())
                light->addExtraTechniqueChildParameter(PROFILE, MAX_LIGHT, "light_map", "#" + imageId);
        }
    }
    // The light is handed over only after its last extra parameter has been added.
    addLight(*light);
    // The light is a local that is destroyed on return, so the pointer must not outlive it.
    setExtraTechnique(nullptr);
    // Recording comes last, so an object that was refused above is not marked as written.
    mSession.recordExportedObject(object, 0, &node);
}

void LightExporter::writeLightExtra(GenLight& light)
{
    // Without shadows nothing below is written, and that includes the light's include or exclude
    // list.
    if (!mExtraTechnique || !light.GetShadow())
        return;
    // The value's type is left open so that strings and integers each reach the matching overload.
    auto add = [this](const char* name, const auto& value) {
        mExtraTechnique->addExtraTechniqueChildParameter(PROFILE, SHADOW_ATTRIBUTES, name, value);
    };
    if (light.GetShadowType() == 0) {
        add("type", "type_map");
        ShadowType* generator = light.GetShadowGenerator();
        // A missing generator gives size 0. A shadow type other than 0 or 1 writes neither type
        // nor size.
        add("size", static_cast<int32_t>(generator ? generator->GetMapSize(0) : 0));
    } else if (light.GetShadowType() == 1) {
        add("type", "type_raytrace");
    }

    ExclList* list = light.GetExclList();
    if (list && list->Count() > 0) {
        std::string nodes;
        for (int i = 0; i < list->Count(); ++i) {
            INode* member = (*list)[i];
            // Null entries and nodes without an export node are left out. A list of A, a null
            // entry and B gives "#A #B", with each node's element id in place of the letter.
            ExportNode* exportNode = member ? mNodeTree.findExportNode(member) : nullptr;
            if (!exportNode)
                continue;
            if (!nodes.empty())
                nodes += " ";
            nodes += "#" + nodeElementId(*exportNode);
        }
        add("affect_list_nodes", nodes);
        // The flag marks an include list. An exclude list is announced by a parameter of value 1,
        // an include list by that parameter's absence.
        if (!list->TestFlag(NT_INCLUDE))
            add("affect_list_is_exclusive", int32_t{1});
        if (list->TestFlag(NT_AFFECTILLUM))
            add("affect_is_illuminated", int32_t{1});
        if (list->TestFlag(NT_AFFECTSHADOWCAST))
            add("affect_casts_shadows", int32_t{1});
    }

    if (Texmap* projection = light.GetShadowProjMap()) {
        // A light without a block counts as having the parameter at 0 and takes the colour branch.
        IParamBlock* block = light.GetParamBlock() ? light.GetParamBlock()->GetParamBlock() : nullptr;
        if (block && block->GetInt(SHADOW_PROJECTION_PARAMETER, 0) != 0) {
            std::string imageId = getBitmapImageId(projection);
            if (!imageId.empty())
                add("proj_image", "#" + imageId);
        } else {
            Point3 shadow = light.GetShadColor(mOptions->animationStart());
            // The three components go out as one string, so (0, 0, 0.5) is written as "0 0 0.5".
            add("shadow_color", toTextFloat(shadow.x) + " " + toTextFloat(shadow.y) + " " + toTextFloat(shadow.z));
            add("shadow_color_mult", light.GetShadMult(0));
        }
        add("light_affects_shadow", static_cast<int32_t>(light.GetLightAffectsShadow()));
    }
}

}  // namespace Tavrin
