/*
 * Turns the parser's callbacks for the camera, light, image, material and effect libraries into
 * framework objects. A begin callback creates the object, data callbacks fill it and the end
 * callback hands it on: images and materials go straight to the writer, while cameras, lights and
 * effects are queued on the document loader. Elements that can be addressed push a node on the SID
 * tree, and their end callback must pop it, or later elements land at the wrong depth. Effects
 * need more state: samplers, surfaces and transparency inputs are gathered while a profile is open
 * and are resolved only when it ends, since they may refer to each other by sid.
 */
#include "loader/LibraryLoaders.h"

#include "loader/DocumentProcessor.h"
#include "loader/SidTree.h"

namespace Morrask {

namespace {

// Turns an absent attribute into an empty string, because building a std::string from a null
// pointer is undefined.
std::string textOf(const char* text) {
    return text != nullptr ? text : "";
}

// The name attribute, else the id, else empty.
std::string nameOrId(const char* name, const char* id) {
    // Only a null name falls back to the id; a name that is present but empty is kept as empty.
    return name != nullptr ? name : textOf(id);
}

// A value element's SID tree node (its sid, or an empty one) becomes current; it targets the value when there is one.
void addValueNode(PartLoaderBase& loader, const SidAttributes& attributes, Daskel::Animatable* value) {
    // The node is added even when there is no value to target, because the matching end callback
    // moves up unconditionally.
    SidTreeNode* node = loader.addToSidTree(nullptr, attributes.sid != nullptr ? attributes.sid : "");
    if (node != nullptr && value != nullptr) {
        node->setTarget(value, SID_TARGET_ANIMATABLE);
    }
}

}  // namespace

// ---- Cameras

Daskel::UniqueId LibraryCamerasLoader::getExtraDataUniqueId() const {
    // Outside a camera element there is no object for extra data to belong to, so the id is
    // INVALID.
    return mCamera ? mCamera->uniqueId : Daskel::UniqueId::INVALID;
}

bool LibraryCamerasLoader::end_library_cameras() {
    moveUpInSidTree();
    returnParserToCaller();
    return true;
}

bool LibraryCamerasLoader::begin_camera(const CameraAttributes& attributes) {
    mCamera = std::make_unique<Daskel::Camera>(getUniqueIdOfElement(attributes.id, Daskel::ClassIds::CAMERA));
    mCamera->name = nameOrId(attributes.name, attributes.id);
    mCamera->originalId = textOf(attributes.id);
    // The node is remembered so that end_camera can clear the targets below it if the camera is
    // dropped.
    mCameraNode = addToSidTree(attributes.id, nullptr);
    return true;
}

// Chooses the description type from which values carried data, then queues or drops the camera.
// With xfov and aspect_ratio it is ASPECTRATIO_AND_X, with yfov alone SINGLE_Y. If x, y and the
// aspect ratio are all given, or neither x nor y, it stays UNDEFINED.
bool LibraryCamerasLoader::end_camera() {
    if (mCamera) {
        using D = Daskel::Camera;
        D::DescriptionType type = D::UNDEFINED;
        if (mXGiven && !mYGiven) {
            type = mAspectRatioGiven ? D::ASPECTRATIO_AND_X : D::SINGLE_X;
        } else if (!mXGiven && mYGiven) {
            type = mAspectRatioGiven ? D::ASPECTRATIO_AND_Y : D::SINGLE_Y;
        } else if (mXGiven && mYGiven && !mAspectRatioGiven) {
            type = D::X_AND_Y;
        }
        mCamera->descriptionType = type;
        if (wantsKind(ObjectKinds::CAMERA)) {
            // Moving the unique_ptr keeps the camera at its address, so the SID targets that point
            // at its fields still hold.
            getDocumentLoader()->pendingCameras().push_back(std::move(mCamera));
        } else {
            // The camera is destroyed just below, so targets into its fields have to be cleared
            // first or they would dangle.
            clearSidTargets(mCameraNode);
        }
    }
    mCamera.reset();
    mCameraNode = nullptr;
    // The flags belong to one camera; left set, they would change the description type of the next
    // one.
    mXGiven = mYGiven = mAspectRatioGiven = false;
    moveUpInSidTree();
    return true;
}

bool LibraryCamerasLoader::begin_perspective() {
    if (mCamera) {
        mCamera->cameraType = Daskel::Camera::PERSPECTIVE;
    }
    return true;
}

bool LibraryCamerasLoader::begin_orthographic() {
    if (mCamera) {
        mCamera->cameraType = Daskel::Camera::ORTHOGRAPHIC;
    }
    return true;
}

// Maps an element to the camera field that stores it. Perspective and orthographic cameras share
// the fields: xfov and xmag both land in x, yfov and ymag both in y, and cameraType tells which
// meaning applies. Null when no camera is open.
Daskel::AnimatableFloat* LibraryCamerasLoader::field(Value value) const {
    if (!mCamera) {
        return nullptr;
    }
    switch (value) {
    case XFOV:
    case XMAG:
        return &mCamera->x;
    case YFOV:
    case YMAG:
        return &mCamera->y;
    case ASPECT_RATIO:
        return &mCamera->aspectRatio;
    case ZNEAR:
        return &mCamera->nearClippingPlane;
    case ZFAR:
        return &mCamera->farClippingPlane;
    }
    return nullptr;
}

bool LibraryCamerasLoader::beginValue(Value value, const SidAttributes& attributes) {
    addValueNode(*this, attributes, field(value));
    return true;
}

bool LibraryCamerasLoader::endValue() {
    moveUpInSidTree();
    return true;
}

bool LibraryCamerasLoader::dataValue(Value value, float number) {
    Daskel::AnimatableFloat* target = field(value);
    if (target == nullptr) {
        return true;
    }
    target->value = static_cast<double>(number);
    // The flags are raised by data and not by the begin callback, so an element without a number
    // does not count as given.
    mXGiven = mXGiven || value == XFOV || value == XMAG;
    mYGiven = mYGiven || value == YFOV || value == YMAG;
    mAspectRatioGiven = mAspectRatioGiven || value == ASPECT_RATIO;
    return true;
}

// ---- Lights

Daskel::UniqueId LibraryLightsLoader::getExtraDataUniqueId() const {
    return mLight ? mLight->uniqueId : Daskel::UniqueId::INVALID;
}

bool LibraryLightsLoader::end_library_lights() {
    moveUpInSidTree();
    returnParserToCaller();
    return true;
}

bool LibraryLightsLoader::begin_light(const LightAttributes& attributes) {
    mLight = std::make_unique<Daskel::Light>(getUniqueIdOfElement(attributes.id, Daskel::ClassIds::LIGHT));
    mLight->name = nameOrId(attributes.name, attributes.id);
    mLight->originalId = textOf(attributes.id);
    mLightNode = addToSidTree(attributes.id, nullptr);
    return true;
}

// Same hand-over as for cameras: a wanted light is moved to the queue at an unchanged address, and
// an unwanted one has its SID targets cleared before it is destroyed. The pop may come first
// because clearing goes through the saved node, not the current position.
bool LibraryLightsLoader::end_light() {
    moveUpInSidTree();
    if (mLight) {
        if (wantsKind(ObjectKinds::LIGHT)) {
            getDocumentLoader()->pendingLights().push_back(std::move(mLight));
        } else {
            clearSidTargets(mLightNode);
        }
    }
    mLight.reset();
    mLightNode = nullptr;
    return true;
}

bool LibraryLightsLoader::beginLightType(Daskel::Light::LightType type) {
    if (mLight) {
        mLight->lightType = type;
    }
    return true;
}

bool LibraryLightsLoader::begin_color(const SidAttributes& attributes) {
    addValueNode(*this, attributes, mLight ? &mLight->color : nullptr);
    return true;
}

bool LibraryLightsLoader::end_color() {
    if (mLight) {
        // Only red, green and blue are read for a light, so alpha is set here, even when the
        // element held no numbers.
        mLight->color.alpha = 1.0;
    }
    // The next colour must start again at red.
    mColorComponents = 0;
    moveUpInSidTree();
    return true;
}

// The numbers of one colour may arrive over several calls, so the position is kept in
// mColorComponents rather than in i. For example, a call with two values fills red and green, and
// a following call with one value fills blue.
bool LibraryLightsLoader::data_color(const float* values, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i, ++mColorComponents) {
        // Surplus values are still counted but not stored, which also keeps the index into the
        // three-entry array within bounds.
        if (!mLight || mColorComponents > 2) {
            continue;
        }
        double* component[] = {&mLight->color.red, &mLight->color.green, &mLight->color.blue};
        *component[mColorComponents] = static_cast<double>(values[i]);
    }
    return true;
}

// Serves both beginValue, which makes the field the SID target, and dataValue, which writes it, so
// an animation drives the same field the number was read into.
Daskel::AnimatableFloat* LibraryLightsLoader::field(Value value) const {
    if (!mLight) {
        return nullptr;
    }
    switch (value) {
    case CONSTANT_ATTENUATION:
        return &mLight->constantAttenuation;
    case LINEAR_ATTENUATION:
        return &mLight->linearAttenuation;
    case QUADRATIC_ATTENUATION:
        return &mLight->quadraticAttenuation;
    case FALLOFF_ANGLE:
        return &mLight->fallOffAngle;
    case FALLOFF_EXPONENT:
        return &mLight->fallOffExponent;
    }
    return nullptr;
}

bool LibraryLightsLoader::beginValue(Value value, const SidAttributes& attributes) {
    addValueNode(*this, attributes, field(value));
    return true;
}

bool LibraryLightsLoader::endValue() {
    moveUpInSidTree();
    return true;
}

bool LibraryLightsLoader::dataValue(Value value, float number) {
    if (Daskel::AnimatableFloat* target = field(value)) {
        target->value = static_cast<double>(number);
    }
    return true;
}

// ---- Images

Daskel::UniqueId LibraryImagesLoader::getExtraDataUniqueId() const {
    return mImage ? mImage->uniqueId : Daskel::UniqueId::INVALID;
}

bool LibraryImagesLoader::end_library_images() {
    moveUpInSidTree();
    returnParserToCaller();
    return true;
}

// No SID node is added for an image, so end_image has none to leave.
bool LibraryImagesLoader::begin_image(const ImageAttributes& attributes) {
    mImage = std::make_unique<Daskel::Image>(getUniqueIdOfElement(attributes.id, Daskel::ClassIds::IMAGE));
    mImage->name = nameOrId(attributes.name, attributes.id);
    mImage->originalId = textOf(attributes.id);
    if (attributes.format != nullptr) {
        mImage->format = attributes.format;
    }
    // Height and width are copied only when their presence bit is set; otherwise the image keeps
    // the values it was constructed with.
    if ((attributes.presentAttributes & ImageAttributes::HEIGHT_PRESENT) != 0) {
        mImage->height = static_cast<uint32_t>(attributes.height);
    }
    if ((attributes.presentAttributes & ImageAttributes::WIDTH_PRESENT) != 0) {
        mImage->width = static_cast<uint32_t>(attributes.width);
    }
    mImage->depth = static_cast<uint32_t>(attributes.depth);
    return true;
}

bool LibraryImagesLoader::end_image() {
    bool result = true;
    if (mImage && wantsKind(ObjectKinds::IMAGE)) {
        // Images are written at once instead of queued, and the writer's result is returned so
        // that a failed write reaches the parser.
        result = writer()->writeImage(mImage.get());
    }
    mImage.reset();
    return result;
}

bool LibraryImagesLoader::begin_init_from() {
    if (mImage) {
        mImage->sourceKind = Daskel::Image::SOURCE_KIND_URI;
    }
    return true;
}

bool LibraryImagesLoader::data_init_from(Orvane::URI value) {
    if (mImage) {
        mImage->imageURI = std::move(value);
    }
    return true;
}

// ---- Materials

Daskel::UniqueId LibraryMaterialsLoader::getExtraDataUniqueId() const {
    return mMaterial ? mMaterial->uniqueId : Daskel::UniqueId::INVALID;
}

bool LibraryMaterialsLoader::begin_material(const MaterialAttributes& attributes) {
    mMaterial = std::make_unique<Daskel::Material>(getUniqueIdOfElement(attributes.id, Daskel::ClassIds::MATERIAL));
    mMaterial->name = nameOrId(attributes.name, attributes.id);
    mMaterial->originalId = textOf(attributes.id);
    return true;
}

bool LibraryMaterialsLoader::begin_instance_effect(const InstanceAttributes& attributes) {
    if (mMaterial) {
        // The reference is resolved against the URI of the current file, so that a relative or
        // fragment-only URL yields the id of the effect it means there.
        const Orvane::URI url(getFileUri(), attributes.url.getURIString());
        mMaterial->instantiatedEffect = getDocumentLoader()->getUniqueId(url, Daskel::ClassIds::EFFECT);
    }
    return true;
}

// Like an image, a material has no SID node here and is written at its end. A kind that is not
// wanted is dropped and still reports success.
bool LibraryMaterialsLoader::end_material() {
    bool result = true;
    if (mMaterial && wantsKind(ObjectKinds::MATERIAL)) {
        result = writer()->writeMaterial(mMaterial.get());
    }
    mMaterial.reset();
    return result;
}

bool LibraryMaterialsLoader::end_library_materials() {
    moveUpInSidTree();
    returnParserToCaller();
    return true;
}

// ---- Effects

LibraryEffectsLoader::LibraryEffectsLoader(IFilePartLoader* caller)
    : PartLoaderBase(caller), mImages(std::make_unique<LibraryImagesLoader>(this)) {}

// An effect still open (the parse stopped inside it) leaves nothing addressable.
LibraryEffectsLoader::~LibraryEffectsLoader() {
    // mEffectNode keeps its value after end_effect, so it is used only while mEffect still owns an
    // effect; otherwise null is passed.
    clearSidTargets(mEffect ? mEffectNode : nullptr);
}

Daskel::UniqueId LibraryEffectsLoader::getExtraDataUniqueId() const {
    // A sampler is nested inside the effect, so while one is open extra data belongs to it.
    // getExtraDataObject must test in the same order, or the id and the object would describe
    // different things.
    if (mSampler) {
        return mSampler->uniqueId;
    }
    return mEffect ? mEffect->uniqueId : Daskel::UniqueId::INVALID;
}

Daskel::Object* LibraryEffectsLoader::getExtraDataObject() const {
    if (mSampler) {
        return mSampler.get();
    }
    return mEffect.get();
}

bool LibraryEffectsLoader::begin_effect(const EffectAttributes& attributes) {
    mEffect = std::make_unique<Daskel::Effect>(getUniqueIdOfElement(attributes.id, Daskel::ClassIds::EFFECT));
    mEffect->name = nameOrId(attributes.name, attributes.id);
    mEffect->originalId = textOf(attributes.id);
    mEffectNode = addToSidTree(attributes.id, nullptr);
    return true;
}

bool LibraryEffectsLoader::end_effect() {
    if (mEffect) {
        // Effects are queued without a wantsKind test, so their SID targets are left in place
        // here.
        getDocumentLoader()->pendingEffects().push_back(std::move(mEffect));
    }
    mEffect.reset();
    // mCommon points into the effect that was just handed over, so it must not outlive this
    // element.
    mCommon = nullptr;
    // Samplers and surfaces declared directly in the effect are visible to all its profiles, which
    // is why they are cleared here and not at the end of a profile.
    mEffectSamplers.clear();
    mEffectSurfaces.clear();
    moveUpInSidTree();
    return true;
}

bool LibraryEffectsLoader::begin_newparam(const SidAttributes& attributes) {
    if (attributes.sid != nullptr) {
        mNewparamSid = attributes.sid;
    }
    return true;
}

bool LibraryEffectsLoader::begin_newparam_cg(const SidAttributes& attributes) {
    addToSidTree(nullptr, attributes.sid);
    return true;
}

// The node that the begin added is left here; without it every later element sits one level deeper.
bool LibraryEffectsLoader::end_newparam_cg() {
    moveUpInSidTree();
    return true;
}

bool LibraryEffectsLoader::begin_profile_COMMON(const ProfileCommonAttributes& attributes) {
    // Without an effect neither mCommon is set nor a node added; end_profile_COMMON returns early
    // on a null mCommon, so the tree stays balanced.
    if (!mEffect) {
        return true;
    }
    auto* common = new Daskel::EffectCommon();
    // The effect holds the profile from here on; mCommon is a plain pointer used to fill it.
    mEffect->commonEffects.append(common);
    mCommon = common;
    if (attributes.id != nullptr) {
        common->profileId = attributes.id;
    }
    addToSidTree(attributes.id, nullptr);
    return true;
}

bool LibraryEffectsLoader::begin_newparam_common(const SidAttributes& attributes) {
    return begin_newparam(attributes);
}

bool LibraryEffectsLoader::end_newparam_common() {
    mNewparamSid.clear();
    return true;
}

bool LibraryEffectsLoader::begin_surface(const SurfaceAttributes& attributes) {
    mSurfaceType = attributes.type;
    // A surface without init_from names no image.
    mSurfaceImage = Daskel::UniqueId::INVALID;
    mInitFromText.clear();
    return true;
}

bool LibraryEffectsLoader::data_init_from(const char* text, uint64_t length) {
    // The text may come in pieces, so it is collected and turned into an image id only at
    // end_init_from.
    mInitFromText.append(text, length);
    return true;
}

bool LibraryEffectsLoader::end_init_from() {
    mSurfaceImage = getUniqueIdById(mInitFromText.c_str(), Daskel::ClassIds::IMAGE);
    return true;
}

bool LibraryEffectsLoader::begin_surface_init_all(const char* ref) {
    if (ref != nullptr) {
        mSurfaceImage = getUniqueIdById(ref, Daskel::ClassIds::IMAGE);
    }
    return true;
}

// Files the surface under the sid of the enclosing newparam. An open profile, seen from mCommon,
// decides whether it goes to the profile's table or the effect's. A second surface with the same
// sid in the same table is ignored, because emplace keeps the first.
bool LibraryEffectsLoader::end_surface() {
    auto& surfaces = mCommon != nullptr ? mProfileSurfaces : mEffectSurfaces;
    surfaces.emplace(mNewparamSid, SurfaceRecord{mSurfaceType, mSurfaceImage});
    mInitFromText.clear();
    return true;
}

bool LibraryEffectsLoader::begin_sampler2D() {
    mSampler = std::make_unique<Daskel::Sampler>(createUniqueIdOfClass(Daskel::ClassIds::SAMPLER));
    mSampler->samplerType = Daskel::Sampler::SAMPLER_TYPE_2D;
    return true;
}

// Completes the sampler with its wrap modes and files it with the sid of its surface. The surface
// is looked up by that sid only at the end of the profile.
bool LibraryEffectsLoader::end_sampler2D() {
    if (mSampler) {
        mSampler->wrapS = mWrapS;
        mSampler->wrapT = mWrapT;
        auto& samplers = mCommon != nullptr ? mProfileSamplers : mEffectSamplers;
        samplers.emplace(mNewparamSid, SamplerRecord{std::move(mSampler), mSamplerSource});
    }
    mSampler.reset();
    mSamplerSource.clear();
    // Resets to the default that applies when a sampler has no wrap elements; otherwise the next
    // sampler would inherit these modes.
    mWrapS = mWrapT = Daskel::Sampler::WRAP_MODE_WRAP;
    return true;
}

bool LibraryEffectsLoader::data_minfilter(uint32_t value) {
    if (mSampler) {
        // NONE and the values outside the enumeration give NONE; the others shift by one.
        mSampler->minFilter = value == 0 || value == 7 || value == 8 ? Daskel::Sampler::SAMPLER_FILTER_NONE
                              : value <= 6                          ? static_cast<int32_t>(value) + 1
                                                                    : Daskel::Sampler::SAMPLER_FILTER_UNSPECIFIED;
    }
    return true;
}

bool LibraryEffectsLoader::data_source(const char* text, uint64_t length) {
    mSamplerSource.append(text, length);
    return true;
}

namespace {

// Version-independent wrap value to the framework's; MIRROR_ONCE and unknown literals change nothing.
void setWrap(int32_t& wrap, uint32_t value) {
    switch (value) {
    case 0:
        wrap = Daskel::Sampler::WRAP_MODE_NONE;
        break;
    case 1:
        wrap = Daskel::Sampler::WRAP_MODE_WRAP;
        break;
    case 2:
        wrap = Daskel::Sampler::WRAP_MODE_MIRROR;
        break;
    case 4:
        wrap = Daskel::Sampler::WRAP_MODE_CLAMP;
        break;
    case 5:
        wrap = Daskel::Sampler::WRAP_MODE_BORDER;
        break;
    case 7:
        wrap = Daskel::Sampler::WRAP_MODE_UNSPECIFIED;
        break;
    default:
        break;
    }
}

}  // namespace

bool LibraryEffectsLoader::data_wrap_s(uint32_t value) {
    setWrap(mWrapS, value);
    return true;
}

bool LibraryEffectsLoader::data_wrap_t(uint32_t value) {
    setWrap(mWrapT, value);
    return true;
}

bool LibraryEffectsLoader::begin_profile_COMMON_technique(const EffectTechniqueAttributes& attributes) {
    addToSidTree(attributes.id, attributes.sid);
    return true;
}

bool LibraryEffectsLoader::end_profile_COMMON_technique() {
    moveUpInSidTree();
    return true;
}

bool LibraryEffectsLoader::beginShader(Daskel::EffectCommon::ShaderType type) {
    if (mCommon != nullptr) {
        mCommon->shaderType = type;
    }
    return true;
}

// Records which shader parameter is open. The colour, float and texture callbacks carry no such
// information and find their target through mParameter.
bool LibraryEffectsLoader::beginParameter(Parameter parameter) {
    mParameter = parameter;
    return true;
}

bool LibraryEffectsLoader::begin_transparent(const TransparentAttributes& attributes) {
    mParameter = TRANSPARENT;
    switch (attributes.opaque) {
    case TransparentAttributes::A_ONE:
        mOpaque = OPAQUE_A_ONE;
        break;
    case TransparentAttributes::A_ZERO:
        mOpaque = OPAQUE_A_ZERO;
        break;
    case TransparentAttributes::RGB_ONE:
        mOpaque = OPAQUE_RGB_ONE;
        break;
    case TransparentAttributes::RGB_ZERO:
        mOpaque = OPAQUE_RGB_ZERO;
        break;
    default:
        // An opaque mode not handled above is later computed the same way as A_ONE.
        mOpaque = OPAQUE_UNSPECIFIED;
        break;
    }
    return true;
}

bool LibraryEffectsLoader::endParameter() {
    mParameter = NO_PARAMETER;
    return true;
}

// Null when no profile is open or the current parameter holds only a number, such as shininess;
// callers then skip the value.
Daskel::ColorOrTexture* LibraryEffectsLoader::currentColorOrTexture() const {
    if (mCommon == nullptr) {
        return nullptr;
    }
    switch (mParameter) {
    case EMISSION:
        return &mCommon->emission;
    case AMBIENT:
        return &mCommon->ambient;
    case DIFFUSE:
        return &mCommon->diffuse;
    case SPECULAR:
        return &mCommon->specular;
    case REFLECTIVE:
        return &mCommon->reflective;
    case TRANSPARENT:
        return &mCommon->transparent;
    default:
        return nullptr;
    }
}

bool LibraryEffectsLoader::begin_color(const SidAttributes& attributes) {
    SidTreeNode* node = addToSidTree(nullptr, attributes.sid);
    // The transparent colour is computed at the profile's end into the profile's own colour,
    // which therefore is what an animation of this element drives.
    if (Daskel::ColorOrTexture* target = currentColorOrTexture(); node != nullptr && target != nullptr) {
        node->setTarget(static_cast<Daskel::Animatable*>(&target->color), SID_TARGET_ANIMATABLE);
    }
    return true;
}

bool LibraryEffectsLoader::end_color() {
    mColorComponents = 0;
    moveUpInSidTree();
    return true;
}

// Stores up to four components, counting across calls as the light colour does. A transparent
// colour goes to mTransparentRead instead of the profile, because its final value also depends on
// the transparency, which may be read later.
bool LibraryEffectsLoader::data_color(const float* values, uint64_t count) {
    Daskel::ColorOrTexture* target = currentColorOrTexture();
    if (target == nullptr) {
        return true;
    }
    Daskel::Color& color = mParameter == TRANSPARENT ? mTransparentRead : target->color;
    if (mParameter == TRANSPARENT) {
        mTransparentColorRead = true;
    } else {
        target->type = Daskel::ColorOrTexture::COLOR;
    }
    double* component[] = {&color.red, &color.green, &color.blue, &color.alpha};
    for (uint64_t i = 0; i < count; ++i, ++mColorComponents) {
        if (mColorComponents < 4) {
            *component[mColorComponents] = static_cast<double>(values[i]);
        }
    }
    return true;
}

bool LibraryEffectsLoader::begin_float(const SidAttributes& attributes) {
    Daskel::FloatOrParam* target = nullptr;
    if (mCommon != nullptr) {
        switch (mParameter) {
        case SHININESS:
            target = &mCommon->shininess;
            break;
        case REFLECTIVITY:
            target = &mCommon->reflectivity;
            break;
        case TRANSPARENCY:
            target = &mCommon->transparency;
            break;
        case INDEX_OF_REFRACTION:
            target = &mCommon->indexOfRefraction;
            break;
        default:
            break;
        }
    }
    // The node is added whatever the parameter is, since end_float pops one every time.
    SidTreeNode* node = addToSidTree(nullptr, attributes.sid);
    if (node != nullptr && target != nullptr) {
        node->setTarget(static_cast<Daskel::Animatable*>(target), SID_TARGET_ANIMATABLE);
    }
    return true;
}

bool LibraryEffectsLoader::end_float() {
    moveUpInSidTree();
    return true;
}

bool LibraryEffectsLoader::data_float(float value) {
    if (mCommon == nullptr) {
        return true;
    }
    switch (mParameter) {
    case SHININESS:
        mCommon->shininess = value;
        break;
    case REFLECTIVITY:
        mCommon->reflectivity = value;
        break;
    case INDEX_OF_REFRACTION:
        mCommon->indexOfRefraction = value;
        break;
    case TRANSPARENCY:
        // The profile keeps the value; the transparent colour is computed from it at the end.
        mTransparency = value;
        mCommon->transparency = value;
        break;
    default:
        break;
    }
    return true;
}

// Looks in the profile before the effect, so a profile's sampler hides one of the same sid
// declared in the effect. findSurface follows the same order.
const LibraryEffectsLoader::SamplerRecord* LibraryEffectsLoader::findSampler(const std::string& sid) const {
    if (auto it = mProfileSamplers.find(sid); it != mProfileSamplers.end()) {
        return &it->second;
    }
    if (auto it = mEffectSamplers.find(sid); it != mEffectSamplers.end()) {
        return &it->second;
    }
    return nullptr;
}

// Finds the sampler for a texture reference. If none has that sid, the text is taken as an image
// id and a wrapping 2D sampler is made for it. That sampler is cached, so further uses in the
// profile share it. The result is null only for an empty sid that no sampler carries.
const LibraryEffectsLoader::SamplerRecord* LibraryEffectsLoader::samplerOrImage(const std::string& sid) {
    if (const SamplerRecord* record = findSampler(sid)) {
        return record;
    }
    if (sid.empty()) {
        return nullptr;
    }
    auto [it, inserted] = mImageSamplers.try_emplace(sid);
    if (inserted) {
        auto sampler = std::make_unique<Daskel::Sampler>(createUniqueIdOfClass(Daskel::ClassIds::SAMPLER));
        sampler->samplerType = Daskel::Sampler::SAMPLER_TYPE_2D;
        sampler->wrapS = sampler->wrapT = Daskel::Sampler::WRAP_MODE_WRAP;
        sampler->sourceImage =
            getDocumentLoader()->getUniqueId(Orvane::URI(getFileUri(), "#" + sid), Daskel::ClassIds::IMAGE);
        it->second.sampler = std::move(sampler);
    }
    return &it->second;
}

const LibraryEffectsLoader::SurfaceRecord* LibraryEffectsLoader::findSurface(const std::string& sid) const {
    if (auto it = mProfileSurfaces.find(sid); it != mProfileSurfaces.end()) {
        return &it->second;
    }
    if (auto it = mEffectSurfaces.find(sid); it != mEffectSurfaces.end()) {
        return &it->second;
    }
    return nullptr;
}

// Numbers the textures of a profile in order of first use: if "a", "b" and "a" are requested, they
// get 0, 1 and 0. The number is the slot end_profile_COMMON fills in the profile's sampler list.
uint64_t LibraryEffectsLoader::samplerIndex(const std::string& sid) {
    auto [it, inserted] = mTextureTable.emplace(sid, mTextureCounter);
    if (inserted) {
        ++mTextureCounter;
    }
    return it->second;
}

// True means that loading is to stop, so callers negate it to get a callback's result.
bool LibraryEffectsLoader::reportUnresolvedTexture(const std::string& sid) {
    std::string message = "Texture with sid \"" + sid + "\" not found";
    if (mEffect) {
        message += " in effect with id \"" + mEffect->originalId + "\"";
    }
    message += ".";
    return handleLoaderError(ERROR_UNRESOLVED_REFERENCE, message, 0);
}

bool LibraryEffectsLoader::begin_texture(const EffectTextureAttributes& attributes) {
    Daskel::ColorOrTexture* target = currentColorOrTexture();
    if (target == nullptr) {
        return true;
    }
    const std::string sid = textOf(attributes.texture);
    // This check comes before the target is changed, so an unresolved reference leaves the
    // parameter as it was.
    if (samplerOrImage(sid) == nullptr) {
        return !reportUnresolvedTexture(sid);
    }
    target->type = Daskel::ColorOrTexture::TEXTURE;
    target->texture = Daskel::Texture(createUniqueIdOfClass(Daskel::ClassIds::TEXTURE));
    target->texture.samplerId = samplerIndex(sid);
    if (attributes.texcoord != nullptr) {
        target->texture.texcoord = attributes.texcoord;
        target->texture.textureMapId = getDocumentLoader()->getTextureMapId(attributes.texcoord);
    }
    return true;
}

bool LibraryEffectsLoader::begin_instance_image(const InstanceAttributes& attributes) {
    if (mSampler && (attributes.presentAttributes & InstanceAttributes::URL_PRESENT) != 0) {
        const Orvane::URI url(getFileUri(), attributes.url.getURIString());
        // A sampler that gets its image here needs no surface; end_profile_COMMON looks for one
        // only when sourceImage is not valid.
        mSampler->sourceImage = getDocumentLoader()->getUniqueId(url, Daskel::ClassIds::IMAGE);
    }
    return true;
}

// Combines the transparent colour, the transparency and the opaque mode into one colour. It must
// run after the whole profile is read, because those elements may come in either order. A texture
// is left untouched.
void LibraryEffectsLoader::resolveTransparency() {
    Daskel::ColorOrTexture& transparent = mCommon->transparent;
    if (transparent.isTexture()) {
        return;
    }
    const double t = static_cast<double>(mTransparency);
    const Daskel::Color& c = mTransparentRead;
    double r, g, b, a;
    if (mTransparentColorRead && c.isValid()) {
        // The RGB modes need one alpha from three channels and take the luminance, whose weights
        // add up to 1. With RGB_ONE, t = 0.5 and pure red, the result is (0.5, 0, 0) with alpha
        // about 0.106; RGB_ZERO gives (0.5, 1, 1) with alpha about 0.894.
        const double luminance = 0.212671 * c.red + 0.71516 * c.green + 0.072169 * c.blue;
        switch (mOpaque) {
        case OPAQUE_A_ZERO:
            // The ZERO modes invert the product: t = 0.25 and alpha 1 give 0.75 in all four
            // components.
            r = g = b = a = 1.0 - t * c.alpha;
            break;
        case OPAQUE_RGB_ZERO:
            r = 1.0 - t * c.red;
            g = 1.0 - t * c.green;
            b = 1.0 - t * c.blue;
            a = 1.0 - t * luminance;
            break;
        case OPAQUE_RGB_ONE:
            r = t * c.red;
            g = t * c.green;
            b = t * c.blue;
            a = t * luminance;
            break;
        default:
            r = g = b = a = t * c.alpha;
            break;
        }
    } else if (mOpaque == OPAQUE_RGB_ZERO || mOpaque == OPAQUE_A_ZERO) {
        // With no usable colour the transparency alone decides: 0.25 becomes 0.75 for the ZERO
        // modes and stays 0.25 for the others.
        r = g = b = a = static_cast<double>(1.0f - mTransparency);
    } else {
        r = g = b = a = t;
    }
    transparent.type = Daskel::ColorOrTexture::COLOR;
    transparent.color.set(r, g, b, a, std::string());
}

void LibraryEffectsLoader::clearTransparencyInputs() {
    mTransparentRead = Daskel::Color();
    mTransparentColorRead = false;
    // A transparency of 1 is the neutral factor for a following profile that gives none.
    mTransparency = 1.0f;
    mOpaque = OPAQUE_UNSPECIFIED;
}

bool LibraryEffectsLoader::end_profile_COMMON() {
    if (mCommon == nullptr) {
        return true;
    }
    // The inputs are read here and reset right after, so this order matters; otherwise the
    // defaults would be used.
    resolveTransparency();
    clearTransparencyInputs();

    bool stop = false;
    // Textures named in extra data are numbered before the sampler list is sized, because they can
    // add entries to mTextureTable.
    for (uint64_t i = 0; i < mEffect->extraTextureAttributes.getCount(); ++i) {
        Daskel::TextureAttributes* record = mEffect->extraTextureAttributes[i];
        if (samplerOrImage(record->textureSampler) == nullptr) {
            // The report is the left operand, so each missing texture is reported even after a
            // stop has been requested.
            stop = reportUnresolvedTexture(record->textureSampler) || stop;
            continue;
        }
        record->samplerId = static_cast<int64_t>(samplerIndex(record->textureSampler));
        if (!record->texCoord.empty()) {
            record->textureMapId = getDocumentLoader()->getTextureMapId(record->texCoord);
        }
    }

    bool result = !stop;
    mCommon->samplers.clear();
    // The table is walked in its own order, not by index, so all slots are created first and then
    // filled by index.
    for (uint64_t i = 0; i < mTextureTable.size(); ++i) {
        mCommon->samplers.append(nullptr);
    }
    for (const auto& [sid, index] : mTextureTable) {
        const SamplerRecord* record = samplerOrImage(sid);
        if (record == nullptr) {
            if (handleLoaderError(ERROR_UNRESOLVED_REFERENCE, "No sampler for texture \"" + sid + "\" defined!", 0)) {
                result = false;
                break;
            }
            continue;
        }
        // The profile gets its own copy, because a sampler declared in the effect may be used
        // again by another profile.
        auto copy = std::make_unique<Daskel::Sampler>(*record->sampler);
        if (!copy->sourceImage.isValid()) {
            const SurfaceRecord* surface = findSurface(record->source);
            if (surface == nullptr) {
                // The slot stays null instead of being removed, so that the samplerId values
                // already given out still match their positions.
                continue;
            }
            copy->sourceImage = surface->image;
        }
        mCommon->samplers[index] = copy.release();
    }

    // This runs after a stop request too, since the loop above breaks rather than returns. The
    // next profile starts with only the effect's samplers and surfaces, and its texture numbers
    // begin at 0 again.
    mProfileSamplers.clear();
    mImageSamplers.clear();
    mProfileSurfaces.clear();
    mTextureTable.clear();
    mTextureCounter = 0;
    mCommon = nullptr;
    moveUpInSidTree();
    return result;
}

bool LibraryEffectsLoader::end_library_effects() {
    moveUpInSidTree();
    returnParserToCaller();
    return true;
}

}  // namespace Morrask
