/*
 * Writes cameras and lights as library entries. The library method opens the library and the
 * entry's element, writes id and name, lets the optic or light write its own part inside
 * technique_common, and finishes with the extra techniques. Optics and lights hold their own
 * writer pointer, so they have to be built on the same writer as the library for their elements to
 * nest in the entry. The entry is closed at the end, but the library stays open for the next one.
 */
#include "writer/CamerasLights.h"

#include <cmath>

namespace Wendric {

namespace {

// Optics and lights write their settings alike: one float, the sid omitted when empty.
void writeFloatElement(StreamWriter& sw, const std::string& elementName, float value, const std::string& sid) {
    sw.openElement(elementName);
    sw.appendAttribute(Pelto::PEL_ATTRIBUTE_SID, sid);
    sw.appendValues(value);
    sw.closeElement();
}

}  // namespace

BaseOptic::~BaseOptic() = default;

void BaseOptic::addFloatElement(const std::string& elementName, float value, const std::string& sid) const {
    writeFloatElement(*mSW, elementName, value, sid);
}

void PerspectiveOptic::add() const {
    mSW->openElement(Pelto::PEL_ELEMENT_PERSPECTIVE);
    // Optional settings carry a flag rather than a special value, so a field of view of 0 is still
    // written once its flag is set. The near and far planes have no flag and are written every
    // time.
    if (mHasXFov) addFloatElement(Pelto::PEL_ELEMENT_XFOV, mXFov, mXFovSid);
    if (mHasYFov) addFloatElement(Pelto::PEL_ELEMENT_YFOV, mYFov, mYFovSid);
    if (mHasAspectRatio) addFloatElement(Pelto::PEL_ELEMENT_ASPECT_RATIO, mAspectRatio, EMPTY_TEXT);
    addFloatElement(Pelto::PEL_ELEMENT_ZNEAR, mZNear, mZNearSid);
    addFloatElement(Pelto::PEL_ELEMENT_ZFAR, mZFar, mZFarSid);
    mSW->closeElement();
}

void OrthographicOptic::add() const {
    mSW->openElement(Pelto::PEL_ELEMENT_ORTHOGRAPHIC);
    if (mHasXMag) addFloatElement(Pelto::PEL_ELEMENT_XMAG, mXMag, mXMagSid);
    if (mHasYMag) addFloatElement(Pelto::PEL_ELEMENT_YMAG, mYMag, EMPTY_TEXT);
    if (mHasAspectRatio) addFloatElement(Pelto::PEL_ELEMENT_ASPECT_RATIO, mAspectRatio, EMPTY_TEXT);
    addFloatElement(Pelto::PEL_ELEMENT_ZNEAR, mZNear, mZNearSid);
    addFloatElement(Pelto::PEL_ELEMENT_ZFAR, mZFar, mZFarSid);
    mSW->closeElement();
}

Camera::~Camera() = default;

LibraryCameras::LibraryCameras(StreamWriter& streamWriter)
    : Library(streamWriter, Pelto::PEL_ELEMENT_LIBRARY_CAMERAS) {}

LibraryCameras::~LibraryCameras() = default;

void LibraryCameras::addCamera(const Camera& camera) {
    openLibrary();
    mSW->openElement(Pelto::PEL_ELEMENT_CAMERA);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, camera.getCameraId());
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, camera.getCameraName());
    mSW->openElement(Pelto::PEL_ELEMENT_OPTICS);
    mSW->openElement(Pelto::PEL_ELEMENT_TECHNIQUE_COMMON);
    // A camera without an optic still gets its optics and technique_common elements, with nothing
    // inside.
    if (camera.getOptic() != nullptr) camera.getOptic()->add();
    mSW->closeElement();
    mSW->closeElement();
    // Both inner elements are closed by now, so the extra techniques become direct children of the
    // camera, beside optics.
    camera.addExtraTechniques(*mSW);
    mSW->closeElement();
}

Light::~Light() = default;

void Light::setColor(const Color& color, bool useDefaultSid, const std::string& sid) {
    mColor = color;
    // With the default, the sid is the element name itself and the `sid` argument is ignored.
    mColorSid = useDefaultSid ? Pelto::PEL_ELEMENT_COLOR : sid;
}

void Light::addColor(bool withSid) const {
    mSW->openElement(Pelto::PEL_ELEMENT_COLOR);
    if (withSid) mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SID, mColorSid);
    mSW->appendValues(mColor.red, mColor.green, mColor.blue);
    mSW->closeElement();
}

void Light::addFloatElement(const std::string& elementName, float value, const std::string& sid) const {
    writeFloatElement(*mSW, elementName, value, sid);
}

void Light::addAttenuations() const {
    addFloatElement(Pelto::PEL_ELEMENT_CONSTANT_ATTENUATION, mConstantAttenuation, mConstantAttenuationSid);
    addFloatElement(Pelto::PEL_ELEMENT_LINEAR_ATTENUATION, mLinearAttenuation, mLinearAttenuationSid);
    addFloatElement(Pelto::PEL_ELEMENT_QUADRATIC_ATTENUATION, mQuadraticAttenuation, mQuadraticAttenuationSid);
}

void AmbientLight::addTypeSpecificInfos() const {
    mSW->openElement(Pelto::PEL_ELEMENT_AMBIENT);
    // The ambient colour goes out without its sid, even if setColor stored one.
    addColor(false);
    mSW->closeElement();
}

void DirectionalLight::addTypeSpecificInfos() const {
    mSW->openElement(Pelto::PEL_ELEMENT_DIRECTIONAL);
    addColor(true);
    mSW->closeElement();
}

void PointLight::addTypeSpecificInfos() const {
    mSW->openElement(Pelto::PEL_ELEMENT_POINT);
    addColor(true);
    addAttenuations();
    mSW->closeElement();
}

void SpotLight::addTypeSpecificInfos() const {
    mSW->openElement(Pelto::PEL_ELEMENT_SPOT);
    addColor(true);
    addAttenuations();
    // Left out when within 0.0001 of 180: 45 is written, 180 is not. The negated comparison also
    // lets NaN through to the output, where a plain `>=` would drop it.
    if (!(std::fabs(mFallOffAngle - 180.0f) < 0.0001f)) {
        addFloatElement(Pelto::PEL_ELEMENT_FALLOFF_ANGLE, mFallOffAngle, mFallOffAngleSid);
    }
    // The same test around 0, so an exponent of 0 leaves no element.
    if (!(std::fabs(mFallOffExponent) < 0.0001f)) {
        addFloatElement(Pelto::PEL_ELEMENT_FALLOFF_EXPONENT, mFallOffExponent, mFallOffExponentSid);
    }
    mSW->closeElement();
}

LibraryLights::LibraryLights(StreamWriter& streamWriter) : Library(streamWriter, Pelto::PEL_ELEMENT_LIBRARY_LIGHTS) {}

LibraryLights::~LibraryLights() = default;

void LibraryLights::addLight(const Light& light) {
    openLibrary();
    mSW->openElement(Pelto::PEL_ELEMENT_LIGHT);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, light.getLightId());
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, light.getLightName());
    mSW->openElement(Pelto::PEL_ELEMENT_TECHNIQUE_COMMON);
    // Unlike a camera, a light has no optics layer: technique_common sits directly under it and
    // holds the element of its kind.
    light.addTypeSpecificInfos();
    mSW->closeElement();
    light.addExtraTechniques(*mSW);
    mSW->closeElement();
}

}  // namespace Wendric
