/*
 * Writes the nodes of a visual scene: transform, object instance, external scene references,
 * children and extras. writeNode() walks the tree, and startNode() leaves each element open so
 * that the children written next are nested inside it. Instances refer by id to objects written
 * elsewhere; the session tells under which node an object was written, so nodes sharing an object
 * share the id. writeTransform() also registers animations, whose targets are the element ids and
 * sids written here.
 */
#include "exporter/VisualSceneExporter.h"

#include <cmath>
#include <memory>
#include <vector>

#include "base/Math.h"
#include "base/StringUtils.h"
#include "exporter/AnimationExporter.h"
#include "exporter/CameraExporter.h"
#include "exporter/ControllerList.h"
#include "exporter/EffectExporter.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportNodeTree.h"
#include "exporter/ExportSession.h"
#include "exporter/GeometriesExporter.h"
#include "exporter/LightExporter.h"
#include "exporter/MaterialExporter.h"
#include "hostlink/ConversionFunctor.h"
#include "hostlink/HostText.h"
#include "hostlink/MeshClasses.h"
#include "hostlink/SharedNames.h"

namespace Tavrin {
namespace {

// The first limit serves for distances, scale factors and angles in radians, the second only for
// telling whether a rotation axis is there at all.
constexpr float VALUE_TOLERANCE = 1e-4f;
constexpr float AXIS_TOLERANCE = 1e-6f;


// Each sid goes both to the animation exporter and onto the transform element. The two have to
// agree, or an animation would target an element that does not exist.
const char* const SID_TRANSLATION = "translation";
const char* const SID_SCALE = "scale";
const char* const SID_MATRIX = "matrix";
const char* const SID_ROTATION_X = "rotationX";
const char* const SID_ROTATION_Y = "rotationY";
const char* const SID_ROTATION_Z = "rotationZ";
const char* const SID_SCALE_AXIS = "ScaleAxisRotation";
const char* const SID_INVERSE_SCALE_AXIS = "InverseScaleAxisRotation";

bool differsFromOrigin(const Point3& p, float tolerance)
{
    return std::fabs(p.x) > tolerance || std::fabs(p.y) > tolerance || std::fabs(p.z) > tolerance;
}

bool isUnitScale(const Point3& k)
{
    return std::fabs(k.x - 1.0f) <= VALUE_TOLERANCE && std::fabs(k.y - 1.0f) <= VALUE_TOLERANCE &&
           std::fabs(k.z - 1.0f) <= VALUE_TOLERANCE;
}

}  // namespace

const std::string VisualSceneExporter::NODE_EXTRA_PROFILE = "Vellanor";

// Host matrices keep an axis or the translation in each row, document matrices in each column, so
// this transposes. A translation of (5, 6, 7) in host row 3 ends up as the last column, above the
// fixed 1 of the bottom row.
void toDocumentMatrix(const Matrix3& m, Wendric::Matrix4& out)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r)
            out[r][c] = m.GetRow(c)[r];
        out[3][c] = c == 3 ? 1.0 : 0.0;
    }
}

// Element ids, skeleton roots, animation targets and external scene fragments all come from here,
// so a change to the prefix reaches them together.
std::string nodeElementId(const ExportNode& node)
{
    return "node-" + node.getId();
}

VisualSceneExporter::VisualSceneExporter(Wendric::StreamWriter& streamWriter, ExportNodeTree& nodeTree,
                                         const std::string& visualSceneId, ExportSession& session,
                                         const std::map<Mtl*, std::string>* effects)
    : Wendric::LibraryVisualScenes(streamWriter), mNodeTree(nodeTree), mEffects(effects),
      mVisualSceneId(visualSceneId), mSession(session)
{
}

void VisualSceneExporter::writeBindMaterial(Wendric::InstanceMaterialList& list, const ExportNode& node)
{
    const auto& symbols = node.getMaterialSymbols();
    // A node without host materials is bound to the material of its wire colour, through each of
    // its colour symbols or, if it has none, through one default symbol.
    if (symbols.empty()) {
        Orvane::URI colorMaterial =
            fragment(MaterialExporter::getMaterialId(EffectExporter::getColorEffectId(node.getWireColor())));
        const auto& colorSymbols = node.getColorSymbols();
        if (colorSymbols.empty())
            list.push_back(Wendric::InstanceMaterial("ColorMaterial", colorMaterial));
        for (const std::string& symbol : colorSymbols)
            list.push_back(Wendric::InstanceMaterial(symbol, colorMaterial));
        return;
    }
    for (const auto& [material, symbol] : symbols) {
        if (!symbol.used)
            continue;
        if (!mEffects)
            continue;
        auto effect = mEffects->find(material);
        // A material for which no effect is recorded is left out, as an instance would point at a
        // material that is not in the document.
        if (effect == mEffects->end())
            continue;
        Wendric::InstanceMaterial instance(symbol.symbol,
                                           Orvane::URI("", MaterialExporter::getMaterialId(effect->second)));
        if (isStandardMaterialClass(material->ClassID())) {
            auto* standard = dynamic_cast<StdMat2*>(material);
            for (int i = 0; standard && i < standard->NumSubTexmaps(); ++i) {
                if (standard->GetMapState(i) != 2)
                    continue;
                Texmap* map = standard->GetSubTexmap(i);
                int channel = map ? map->GetMapChannel() : 0;
                // Host map channels count from 1 and input sets from 0: channel 1 becomes set 0,
                // channel 2 set 1.
                instance.bindVertexInputs.push_back(
                    {EffectExporter::getTexcoordSetName(channel), Wendric::Pelto::PEL_SEMANTIC_TEXCOORD,
                     int32_t(channel - 1)});
            }
        }
        list.push_back(instance);
    }
}

VisualSceneExporter::~VisualSceneExporter() = default;

void VisualSceneExporter::writeLibrary()
{
    // The ambient light belongs to no host node, so it gets a node here. The reference uses the
    // same shared name as the node itself.
    Wendric::Node node(*mSW);
    node.setNodeName(ENVIRONMENT_AMBIENT_LIGHT);
    node.setType(Wendric::Node::NODE);
    node.start();
    Wendric::InstanceElement light(*mSW, Orvane::URI("", ENVIRONMENT_AMBIENT_LIGHT));
    light.add(Wendric::Pelto::PEL_ELEMENT_INSTANCE_LIGHT);
    node.end();
}

void VisualSceneExporter::writeNode(const ExportNode& exportNode)
{
    // The nodes whose children are being written, outermost first: a list of its own,
    // not a call per level, as scenes nest deeper than any stack.
    struct Open {
        const ExportNode* node;
        std::unique_ptr<Wendric::Node> writer;  // null for the scene root, which has no element
        std::size_t nextChild;
    };
    std::vector<Open> open;
    // Children are reached only through an entry on this list, so a node that is not exported
    // takes its whole subtree with it.
    auto begin = [this, &open](const ExportNode& node) {
        if (node.isExported())
            open.push_back(Open{&node, startNode(node), 0});
    };
    begin(exportNode);
    while (!open.empty()) {
        Open& top = open.back();
        const auto& children = top.node->getChildren();
        if (top.nextChild < children.size()) {
            // Adding an entry may move the list and leave `top` dangling. The child counter is
            // therefore advanced before the call, and the loop starts over without touching `top`
            // again.
            begin(*children[top.nextChild++]);
            continue;
        }
        // Reached once all children are written. For A with child B the order is start A, start B,
        // extras and end of B, extras and end of A.
        if (top.writer) {
            writeNodeExtras(*top.node, *top.writer);
            top.writer->end();
        }
        open.pop_back();
    }
}

// Returns the element still open, to be ended by the caller after the children, or null for a
// scene root that has no element.
std::unique_ptr<Wendric::Node> VisualSceneExporter::startNode(const ExportNode& exportNode)
{
    INode* host = exportNode.getINode();
    // An XRef scene's root is written as a node of its own: the instance_node
    // of the document that holds the XRef points at it.
    bool isRoot = host->IsRootNode() != 0 && !(mNodeTree.isXRefScene() && &exportNode == mNodeTree.getRoot());
    std::unique_ptr<Wendric::Node> node;

    if (!isRoot) {
        node = std::make_unique<Wendric::Node>(*mSW);
        node->setNodeId(nodeElementId(exportNode));
        node->setNodeSid(exportNode.getSid());
        node->setNodeName(Orvane::StringUtils::checkNCName(hostName(host->GetName())));
        node->setType(exportNode.hasFlag(ExportNode::FLAG_JOINT) ? Wendric::Node::JOINT : Wendric::Node::NODE);
        node->start();
        writeTransform(exportNode, *node);

        // A moved pivot moves the object only: the instance goes into a node of its own.
        bool offsetNode = false;
        Wendric::Node offset(*mSW);
        int kind = exportNode.getKind();
        // Bones and helpers get no instance from writeInstance(), so a pivot node would hold
        // nothing.
        if (kind != ExportNode::KIND_BONE && kind != ExportNode::KIND_HELPER) {
            Matrix3 m(true);
            // The object is scaled, then turned, then moved. Moving it earlier would scale and
            // turn the offset as well.
            ApplyScaling(m, host->GetObjOffsetScale());
            RotateMatrix(m, host->GetObjOffsetRot());
            m.Translate(host->GetObjOffsetPos());
            m.ValidateFlags();
            // The flags are recomputed just above, as they are tested here instead of the values.
            // MAT_IDENT combines several bits, and only when all are set may the extra node be
            // left out.
            if ((m.GetIdentFlags() & MAT_IDENT) != MAT_IDENT) {
                offsetNode = true;
                offset.setType(Wendric::Node::NODE);
                offset.start();
                Wendric::Matrix4 matrix;
                toDocumentMatrix(m, matrix);
                offset.addMatrix(Wendric::EMPTY_TEXT, matrix);
            }
        }
        writeInstance(exportNode);
        // Closed before the children are written, so that the pivot offset does not move them.
        if (offsetNode)
            offset.end();
    }

    // Also called for a scene root without an element, as external scenes can be attached there
    // too.
    writeXRefInstances(exportNode, isRoot);
    return node;
}

void VisualSceneExporter::writeInstance(const ExportNode& exportNode)
{
    INode* host = exportNode.getINode();
    switch (exportNode.getKind()) {
    case ExportNode::KIND_GEOMETRY:
        if (ControllerList* controllers = exportNode.getControllerList(); controllers && !controllers->empty()) {
            // Only the first controller of the list is looked up and instanced. If its object was
            // not written, the node keeps its transform and children but gets no instance.
            ExportNode* written = mSession.findExportedObjectNode(controllers->at(0).getDerivedObject(), 0);
            if (!written)
                return;
            Wendric::InstanceController instance(*mSW, Orvane::URI("", written->getControllerId()));
            // The roots tell a reader of the document under which nodes to look for the joints of
            // the skin.
            for (ExportNode* root : controllers->getSkeletonRoots())
                instance.skeletonList().push_back(Orvane::URI("", nodeElementId(*root)));
            writeBindMaterial(instance.getBindMaterial().getInstanceMaterialList(), exportNode);
            instance.add();
            return;
        }
        // Geometry without controllers is instanced like a spline, except that materials are bound
        // only for geometry.
        [[fallthrough]];
    case ExportNode::KIND_SPLINE: {
        ExportNode* written = mSession.findExportedObjectNode(exportNode.getExportObject(), 0);
        if (!written)
            return;
        Wendric::InstanceGeometry instance(*mSW, Orvane::URI("", GeometriesExporter::getGeometryId(*written)));
        if (exportNode.getKind() == ExportNode::KIND_GEOMETRY)
            writeBindMaterial(instance.getBindMaterial().getInstanceMaterialList(), exportNode);
        instance.add();
        return;
    }
    case ExportNode::KIND_CAMERA: {
        ExportNode* written = mSession.findExportedObjectNode(host->GetObjectRef(), 0);
        if (!written)
            return;
        Wendric::InstanceElement instance(*mSW, Orvane::URI("", CameraExporter::getCameraId(*written)));
        instance.add(Wendric::Pelto::PEL_ELEMENT_INSTANCE_CAMERA);
        return;
    }
    case ExportNode::KIND_LIGHT: {
        // The id comes from the node under which the light was written, not from this one. If
        // lights A and B share one object and it was written under A, both instances refer to A's
        // light.
        ExportNode* written = mSession.findExportedObjectNode(host->GetObjectRef(), 0);
        if (!written)
            return;
        Wendric::InstanceElement instance(*mSW, Orvane::URI("", LightExporter::getLightId(*written)));
        instance.add(Wendric::Pelto::PEL_ELEMENT_INSTANCE_LIGHT);
        return;
    }
    // Other kinds, such as bones and helpers, have only their transform and extras.
    default:
        return;
    }
}

void VisualSceneExporter::writeXRefInstances(const ExportNode& exportNode, bool isRoot)
{
    std::vector<XRefEntry> entries = mNodeTree.xrefsAttachedTo(exportNode.getINode());
    if (entries.empty())
        return;
    Wendric::Node holder(*mSW);
    // The scene root has no element that could hold the references, so they get a node of their
    // own. For other nodes they land in the element that startNode() has just opened.
    if (isRoot) {
        holder.setNodeName("XRefs");
        holder.setType(Wendric::Node::NODE);
        holder.start();
    }
    for (const XRefEntry& entry : entries) {
        Orvane::URI uri = mSession.xrefInstanceUri(entry.id);
        const ExportNode* subtreeRoot = entry.subtree ? entry.subtree->getRoot() : nullptr;
        // The fragment names the root node of the external scene, which is why startNode() gives
        // such a root an element. Without a loaded subtree it stays empty and only the rest of the
        // address is used.
        std::string fragment = subtreeRoot ? nodeElementId(*subtreeRoot) : std::string();
        uri.set(uri.getScheme(), uri.getAuthority(), uri.getPath(), uri.getQuery(), fragment);
        Wendric::InstanceElement instance(*mSW, uri);
        instance.add(Wendric::Pelto::PEL_ELEMENT_INSTANCE_NODE);
    }
    if (isRoot)
        holder.end();
}

void VisualSceneExporter::writeTransform(const ExportNode& exportNode, Wendric::Node& node)
{
    INode* host = exportNode.getINode();
    const ExportOptions& options = mSession.getOptions();
    // The static transform is the pose at the start of the animation range, so it agrees with the
    // values read from the controllers at the same time further down.
    Matrix3 m = localTransform(host, options.animationStart());

    Control* controller = host->GetTMController();
    AnimationExporter* animations = mSession.getAnimationExporter();
    std::string elementId = nodeElementId(exportNode);
    // The transform is split into translation, rotation and scale only if its controller can be
    // animated part by part. Baking, another class of transform controller or a special controller
    // inside it calls for one whole matrix.
    bool matrixForm = options.bakeMatrices() || (controller && controller->ClassID() != PRS_CONTROL_CLASS_ID) ||
                      AnimationExporter::containsSpecialController(controller);
    if (matrixForm) {
        Wendric::Matrix4 matrix;
        toDocumentMatrix(m, matrix);
        // Asked before the matrix is written, because the answer decides which sid the element
        // gets. The same order holds for translation and scale below.
        bool animated = animations && animations->addAnimatedTransformation(host, elementId);
        node.addMatrix(animated ? SID_MATRIX : Wendric::EMPTY_TEXT, matrix);
        return;
    }

    AffineParts parts;
    decomp_affine(m, &parts);
    // The factor f is the sign of the determinant, 1 or -1. A mirrored node with k of (1, 1, 1)
    // and f of -1 gets a scale of (-1, -1, -1).
    Point3 k = parts.k * parts.f;

    Control* position = controller ? controller->GetPositionController() : nullptr;
    // An animated translation is written even at zero, since its animation needs an element to
    // target. An unanimated one near zero is left out.
    if (animations && animations->addAnimatedPoint3(position, elementId, SID_TRANSLATION))
        node.addTranslate(SID_TRANSLATION, parts.t.x, parts.t.y, parts.t.z);
    else if (differsFromOrigin(parts.t, VALUE_TOLERANCE))
        node.addTranslate(Wendric::EMPTY_TEXT, parts.t.x, parts.t.y, parts.t.z);

    Control* rotation = controller ? controller->GetRotationController() : nullptr;
    if (rotation && rotation->IsAnimated()) {
        Quat q;
        Interval valid = FOREVER;
        rotation->GetValue(options.animationStart(), &q, valid, CTRL_ABSOLUTE);
        float angles[3] = {0, 0, 0};
        QuatToEuler(q, angles, EULERTYPE_XYZ);
        struct Axis {
            int component;
            const char* sid;
            int kind;
            Control* controller;
            double x, y, z;
        };
        // The last rotation written acts first on a point, so Z, Y, X in the document means a turn
        // about X, then Y, then Z. This matches the XYZ angles taken from the quaternion, and the
        // order of the rows must stay as it is.
        const Axis axes[] = {
            {2, SID_ROTATION_Z, Animation::ROTATION_Z, rotation->GetZController(), 0.0, 0.0, 1.0},
            {1, SID_ROTATION_Y, Animation::ROTATION_Y, rotation->GetYController(), 0.0, 1.0, 0.0},
            {0, SID_ROTATION_X, Animation::ROTATION_X, rotation->GetXController(), 1.0, 0.0, 0.0},
        };
        for (const Axis& axis : axes) {
            // An axis without a controller of its own is sampled from the whole rotation
            // controller; the kind in the record then tells which angle is meant.
            Control* axisController = axis.controller ? axis.controller : rotation;
            Animation record(axisController, elementId, axis.sid, angleParameterNames(), axis.kind,
                             &degreesFunctor());
            bool animated = animations && axisController->IsAnimated() && animations->isAnimated(record);
            if (animated)
                animations->addAnimation(record);
            // All three rotations are written even if only one is animated, since only together do
            // they give the pose.
            node.addRotate(animated ? axis.sid : Wendric::EMPTY_TEXT, axis.x, axis.y, axis.z,
                           angles[axis.component] * Orvane::Math::RADIANS_TO_DEGREES);
        }
    } else {
        Matrix3 rotationMatrix;
        parts.q.MakeMatrix(rotationMatrix);
        AngAxis axisAngle(rotationMatrix);
        // A rotation without an axis, or below 0.0001 radians (about 0.006 degrees), is left out.
        // The host counts axis angles in the opposite sense to the document, hence the minus sign.
        if (differsFromOrigin(axisAngle.axis, AXIS_TOLERANCE) && std::fabs(axisAngle.angle) >= VALUE_TOLERANCE)
            node.addRotate(Wendric::EMPTY_TEXT, axisAngle.axis.x, axisAngle.axis.y, axisAngle.axis.z,
                           -axisAngle.angle * Orvane::Math::RADIANS_TO_DEGREES);
    }

    Control* scale = controller ? controller->GetScaleController() : nullptr;
    bool scaleAnimated = animations && animations->addAnimatedPoint3(scale, elementId, SID_SCALE);
    // An unanimated scale of 1 does nothing, and the two axis rotations around it would cancel
    // out, so all three are left out.
    if (!scaleAnimated && isUnitScale(k))
        return;
    Quat orientation = parts.u;
    if (scaleAnimated) {
        // The keys scale about the controller's own axes; the matrix has none
        // where the scale is uniform (at a uniform first key above all).
        ScaleValue value;
        Interval valid = FOREVER;
        scale->GetValue(options.animationStart(), &value, valid, CTRL_ABSOLUTE);
        // A mirroring scale stays with the matrix's sign.
        if (value.s.x > 0.0f && value.s.y > 0.0f && value.s.z > 0.0f) {
            // Axes and factors are replaced together, because the factors are only meaningful
            // along the axes they were read with.
            orientation = value.q;
            k = value.s;
        }
    }
    AngAxis scaleAxis(orientation);
    bool rotated = std::fabs(scaleAxis.angle) >= VALUE_TOLERANCE;
    // `animations` is not null here, as scaleAnimated can be true only when it was there to be
    // asked.
    bool axisAnimated = scaleAnimated && animations->addAnimatedAngleAxis(scale, elementId, SID_INVERSE_SCALE_AXIS,
                                                                          Animation::INVERSE_SCALE_ROTATION_AXIS,
                                                                          true);
    // The scale stands between two opposite rotations that turn its axes into place and back. A
    // host angle of 30 degrees gives -30 here and 30 after the scale.
    if (axisAnimated || rotated)
        node.addRotate(axisAnimated ? SID_INVERSE_SCALE_AXIS : Wendric::EMPTY_TEXT, scaleAxis.axis.x,
                       scaleAxis.axis.y, scaleAxis.axis.z, -scaleAxis.angle * Orvane::Math::RADIANS_TO_DEGREES);
    node.addScale(scaleAnimated ? SID_SCALE : Wendric::EMPTY_TEXT, k.x, k.y, k.z);
    // The closing rotation has to be written in exactly the cases in which the opening one was, or
    // the node would stay turned by the scale axes.
    if (axisAnimated) {
        node.addRotate(SID_SCALE_AXIS, scaleAxis.axis.x, scaleAxis.axis.y, scaleAxis.axis.z,
                       scaleAxis.angle * Orvane::Math::RADIANS_TO_DEGREES);
        // The result is not needed: the first registration has already decided that both rotations
        // carry a sid.
        animations->addAnimatedAngleAxis(scale, elementId, SID_SCALE_AXIS, Animation::SCALE_ROTATION_AXIS, false);
    } else if (rotated) {
        node.addRotate(Wendric::EMPTY_TEXT, scaleAxis.axis.x, scaleAxis.axis.y, scaleAxis.axis.z,
                       scaleAxis.angle * Orvane::Math::RADIANS_TO_DEGREES);
    }
}

void VisualSceneExporter::writeNodeExtras(const ExportNode& exportNode, Wendric::Node& node)
{
    INode* host = exportNode.getINode();
    node.addExtraTechniqueParameter(NODE_EXTRA_PROFILE, "cast_shadows", host->CastShadows() > 0);
    node.addExtraTechniqueParameter(NODE_EXTRA_PROFILE, "receive_shadows", host->RcvShadows() > 0);
    // The visibilities are written as integers, unlike the two shadow switches above, which become
    // booleans.
    node.addExtraTechniqueParameter(NODE_EXTRA_PROFILE, "primary_visibility",
                                    static_cast<int32_t>(host->GetPrimaryVisibility()));
    node.addExtraTechniqueParameter(NODE_EXTRA_PROFILE, "secondary_visibility",
                                    static_cast<int32_t>(host->GetSecondaryVisibility()));
    if (mSession.getOptions().exportUserDefinedProperties()) {
        MSTR buffer;
        host->GetUserPropBuffer(buffer);
        // The parameter appears only if the option is on and the node has property text, so an
        // empty buffer leaves no trace in the document.
        if (!buffer.isNull()) {
            std::string text = hostName(buffer.data());
            node.addExtraTechniqueParameter(NODE_EXTRA_PROFILE, "user_properties", text);
        }
    }
}

}  // namespace Tavrin
