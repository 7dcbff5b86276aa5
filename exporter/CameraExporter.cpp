/*
 * Writes the scene's cameras into the COLLADA camera library. writeNodeCameras walks the node tree
 * and hands camera nodes to writeCamera, which picks an orthographic or perspective optic,
 * registers animated parameters with the animation exporter and adds target and multi-pass effect
 * data as extra parameters. A camera object shared by several nodes is written once, which the
 * session's record of exported objects ensures. The id from getCameraId ties the camera element to
 * its animations.
 */
#include "exporter/CameraExporter.h"

#include <cmath>
#include <memory>

#include "base/StringUtils.h"
#include "exporter/AnimationExporter.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportNodeTree.h"
#include "exporter/ExportSession.h"
#include "host/sdk/Node.h"
#include "host/sdk/Objects.h"
#include "hostlink/HostText.h"

namespace Tavrin {
namespace {

// The row count is passed by hand as 9 to writeParamList in writeCamera, so a row added or removed
// here needs that number changed as well.
const ExtraParameter MOTION_BLUR_PARAMETERS[] = {
    {0, 0, "display_passes"},     {0, 1, "total_passes"},    {1, 2, "duration"},
    {1, 3, "bias"},               {1, 4, "normalized_weights"}, {1, 5, "dither_strength"},
    {1, 6, "tile_size"},          {1, 7, "disable_filtering"}, {1, 8, "disable_antialiasing"},
};

// Its 12 rows are likewise counted by hand at the writeParamList call.
const ExtraParameter DEPTH_OF_FIELD_PARAMETERS[] = {
    {0, 0, "use_target_dist"},     {0, 1, "focal_depth"},        {1, 2, "display_passes"},
    {1, 3, "total_passes"},        {1, 4, "sample_radius"},      {1, 5, "sample_bias"},
    {1, 6, "normalized_weights"},  {1, 7, "dither_strength"},    {1, 8, "tile_size"},
    {1, 9, "disable_filtering"},   {1, 10, "disable_antialiasing"}, {1, 11, "use_original_location"},
};

// Indexes into the camera's parameter block, used for both the value and its animation, so the two
// must stay in step.
constexpr int FOV_PARAMETER = 0;
constexpr int NEAR_PARAMETER = 2;
constexpr int FAR_PARAMETER = 3;

bool isColorType(int type)
{
    return type == TYPE_RGBA || type == TYPE_COLOR;
}

}  // namespace

// Returns a heap copy with the same distance, which the caller must delete.
ConversionFunctor* CameraExporter::ConversionInverseOrthoFOVFunctor::clone() const
{
    return new ConversionInverseOrthoFOVFunctor(mDistance);
}

// Turns a field of view in radians into half the view width at the stored distance. For a 90
// degree view, about 1.5708, the tangent of half the angle is 1, so a distance of 100 gives a
// magnification of 100.
float CameraExporter::ConversionInverseOrthoFOVFunctor::operator()(float value) const
{
    // Rounded from double: C runtimes' single-precision tangents differ in the last place.
    return static_cast<float>(std::tan(static_cast<double>(value * 0.5f))) * mDistance;
}

CameraExporter::CameraExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree,
                               ExportSession& session)
    : Wendric::LibraryCameras(streamWriter), Extra(session), mNodeTree(nodeTree), mSession(session),
      mAnimations(session.getAnimationExporter())
{
}

CameraExporter::~CameraExporter() = default;

// A node with the id "node1" gets the camera id "node1-camera", which keeps the two ids apart
// within one document.
std::string CameraExporter::getCameraId(const ExportNode& node)
{
    return node.getId() + "-camera";
}

void CameraExporter::writeNodeCameras(ExportNode& root)
{
    walkDepthFirst(root, [this](ExportNode& node) {
        if (node.getKind() == ExportNode::KIND_CAMERA)
            writeCamera(node);
        // Returned even when writeCamera skipped the node, so a skipped camera is not signalled to
        // the walk.
        return true;
    });
}

void CameraExporter::writeCamera(ExportNode& node)
{
    if (!node.isExported())
        return;
    INode* host = node.getINode();
    Object* object = host->GetObjectRef();
    auto* camera = dynamic_cast<GenCamera*>(object);
    // Drops objects that are not cameras, and cameras already written for another node that shares
    // the same object.
    if (!camera || mSession.findExportedObjectNode(object, 0))
        return;
    IParamBlock* block = object->GetParamBlock() ? object->GetParamBlock()->GetParamBlock() : nullptr;
    if (!block)
        return;
    // Recorded once the camera is sure to be written, so that no instance points at a missing camera.
    mSession.recordExportedObject(object, 0, &node);

    std::string id = getCameraId(node);
    TimeValue start = mOptions->animationStart();
    // Only the first part of the class id is compared. Other camera types get a null target, which
    // selects the camera's own target distance below and leaves out the target parameter.
    INode* target = object->ClassID().PartA() == LOOKAT_CAM_CLASS_ID.PartA() ? host->GetTarget() : nullptr;
    Control* fovController = block->GetController(FOV_PARAMETER);
    bool fovAnimated = fovController && fovController->IsAnimated();

    std::unique_ptr<Wendric::BaseOptic> optic;
    if (camera->IsOrtho()) {
        optic = std::make_unique<Wendric::OrthographicOptic>(*mSW);
        float distance = 0.0f;
        if (target) {
            // The distance is measured once, at the animation start, and that one factor serves
            // the static value and the animated ones. An offset of (3, 4, 12) gives 13.
            Point3 offset = target->GetNodeTM(start).GetTrans() - host->GetNodeTM(start).GetTrans();
            distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        } else {
            distance = camera->GetTDist(start);
        }
        ConversionInverseOrthoFOVFunctor functor(distance);
        std::string sid;
        if (fovAnimated) {
            // The sid names the element that an animation addresses, so it stays empty for a field
            // of view that is not animated.
            sid = "xmag";
            int type = block->GetParameterType(FOV_PARAMETER);
            if (mAnimations && type == TYPE_FLOAT)
                mAnimations->addAnimatedFloat(fovController, id, sid, nullptr, &functor);
            else if (mAnimations && isColorType(type))
                mAnimations->addAnimatedColor(fovController, id, sid, nullptr, &functor);
        }
        // The static value goes through the same functor as the animation, so both are in the same
        // unit.
        optic->setXMag(functor(block->GetFloat(FOV_PARAMETER, 0)), sid);
    } else {
        optic = std::make_unique<Wendric::PerspectiveOptic>(*mSW);
        std::string sid;
        if (fovAnimated) {
            sid = "xfov";
            if (mAnimations)
                mAnimations->addAnimatedParameter(block, FOV_PARAMETER, id, sid, &degreesFunctor());
        }
        optic->setXFov(degreesFunctor()(block->GetFloat(FOV_PARAMETER, 0)), sid);
    }
    // The sid is written only if the animation exporter exists and accepted the parameter;
    // otherwise the value stands without one.
    bool nearAnimated = mAnimations && mAnimations->addAnimatedParameter(block, NEAR_PARAMETER, id, "znear", nullptr);
    optic->setZNear(block->GetFloat(NEAR_PARAMETER, 0), nearAnimated ? "znear" : "");
    bool farAnimated = mAnimations && mAnimations->addAnimatedParameter(block, FAR_PARAMETER, id, "zfar", nullptr);
    optic->setZFar(block->GetFloat(FAR_PARAMETER, 0), farAnimated ? "zfar" : "");

    std::string name = Orvane::StringUtils::checkNCName(hostName(host->GetName()));
    // The element receives a raw pointer to the optic, so the optic must outlive it; being
    // declared earlier, it is destroyed later.
    Wendric::Camera element(*mSW, optic.get(), id, name);
    // Makes this element the receiver of the extra parameters that writeParamList adds, so it must
    // come before those calls.
    setExtraTechnique(&element);

    if (target) {
        // A target outside the export tree gets no link, because there would be no node id to
        // refer to.
        if (ExportNode* targetNode = mNodeTree.findExportNode(target))
            element.addExtraTechniqueParameter(PROFILE, "target", "#" + targetNode->getId());
    }
    // Needed only as an argument of the query below; the interval is not read afterwards.
    Interval valid = FOREVER;
    IMultiPassCameraEffect* effect = camera->GetIMultiPassCameraEffect();
    if (camera->GetMultiPassEffectEnabled(0, valid) && effect) {
        IParamBlock2* effectBlock = effect->GetParamBlock(0);
        if (effect->ClassID() == MOTION_BLUR_CLASS_ID && effectBlock) {
            writeParamList("motion_blur", MOTION_BLUR_PARAMETERS, 9, effectBlock, id);
        } else if (effect->ClassID() == DEPTH_OF_FIELD_CLASS_ID && effectBlock) {
            writeParamList("depth_of_field", DEPTH_OF_FIELD_PARAMETERS, 12, effectBlock, id);
            element.addExtraTechniqueParameter(PROFILE, "target_distance", camera->GetTDist(0));
        }
    }
    // Comes after the extra parameters have been attached, so that they are part of what is added.
    addCamera(element);
    // The element is a local variable, so the pointer to it is cleared before it goes out of
    // scope.
    setExtraTechnique(nullptr);
}

}  // namespace Tavrin
