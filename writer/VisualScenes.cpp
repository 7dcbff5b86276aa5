/*
 * Writes the scene part of a COLLADA document: visual scenes, their nodes with transforms, the
 * instances placed in nodes with their material bindings, and the scene element that points to a
 * visual scene. Nodes and visual scenes stay open between two calls, with a handle kept for
 * closing, so that their contents can be written in between. The other elements are opened and
 * closed within one call. Output goes straight to the stream writer, so the order of calls is the
 * order in the document.
 */
#include "writer/VisualScenes.h"

#include <cstdio>

namespace Wendric {

Node::~Node() = default;

// Leaves the element open for transforms, instances and child nodes until end() closes it.
void Node::start() {
    if (mIsInstance) {
        mNodeHandle = mSW->openElement(Pelto::PEL_ELEMENT_INSTANCE_NODE);
        if (mInstanceUrl.isValid()) {
            mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_URL, mInstanceUrl);
        } else {
            std::fputs("No node URL for the instance node!", stderr);
        }
        // An instance refers to a node defined elsewhere, so it gets no id, name, sid or type of
        // its own.
        return;
    }
    mNodeHandle = mSW->openElement(Pelto::PEL_ELEMENT_NODE);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, mId);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, mName);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SID, mSid);
    if (mType == NODE) {
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_TYPE, Pelto::PEL_NODE_TYPE_NODE);
    } else if (mType == JOINT) {
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_TYPE, Pelto::PEL_NODE_TYPE_JOINT);
    } else {
        // Another type code only leaves out the attribute; the node is still written and open.
        std::fprintf(stderr, "Not a valid node type: %d", mType);
    }
}

void Node::end() {
    // Must run while the node is the innermost open element, so child nodes have to be ended
    // first; otherwise the extra data would land inside a child.
    addExtraTechniques(*mSW);
    mSW->closeElements(mNodeHandle);
}

// COLLADA applies a node's transforms in document order, so the order of the add calls is part of
// the result: translate then rotate differs from rotate then translate.
void Node::addTranslate(const std::string& sid, double x, double y, double z) {
    mSW->openElement(Pelto::PEL_ELEMENT_TRANSLATE);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SID, sid);
    mSW->appendValues(x, y, z);
    mSW->closeElement();
}

// The axis comes first and the angle last, unconverted; COLLADA reads it in degrees, so a quarter
// turn about z is 0 0 1 90.
void Node::addRotate(const std::string& sid, double axisX, double axisY, double axisZ, double angle) {
    mSW->openElement(Pelto::PEL_ELEMENT_ROTATE);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SID, sid);
    mSW->appendValues(axisX, axisY, axisZ, angle);
    mSW->closeElement();
}

// COLLADA matrices act on column vectors and are written by rows, so the translation belongs in
// matrix[0][3], matrix[1][3] and matrix[2][3].
void Node::addMatrix(const std::string& sid, const Matrix4& matrix) {
    mSW->openElement(Pelto::PEL_ELEMENT_MATRIX);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SID, sid);
    mSW->appendValues(matrix);
    mSW->closeElement();
}

void Node::addScale(const std::string& sid, double x, double y, double z) {
    mSW->openElement(Pelto::PEL_ELEMENT_SCALE);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SID, sid);
    mSW->appendValues(x, y, z);
    mSW->closeElement();
}

void InstanceElement::add(const std::string& elementName) const {
    mSW->openElement(elementName);
    mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_URL, mUrl);
    mSW->closeElement();
}

InstanceMaterialList::~InstanceMaterialList() = default;

// Writes no enclosing element; BindMaterial::add has technique_common open around it.
void InstanceMaterialList::add() const {
    for (const InstanceMaterial& material : mMaterials) {
        mSW->openElement(Pelto::PEL_ELEMENT_INSTANCE_MATERIAL);
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SYMBOL, material.symbol);
        mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_TARGET, material.target);
        for (const BindVertexInput& input : material.bindVertexInputs) {
            mSW->openElement(Pelto::PEL_ELEMENT_BIND_VERTEX_INPUT);
            mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SEMANTIC, input.semantic);
            mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_INPUT_SEMANTIC, input.inputSemantic);
            mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_INPUT_SET, input.inputSet);
            mSW->closeElement();
        }
        mSW->closeElement();
    }
}

void BindMaterial::add() {
    // Returns before opening anything, because the schema requires at least one instance_material
    // inside technique_common.
    if (mInstanceMaterialList.empty()) return;
    mBindMaterialHandle = mSW->openElement(Pelto::PEL_ELEMENT_BIND_MATERIAL);
    mSW->openElement(Pelto::PEL_ELEMENT_TECHNIQUE_COMMON);
    mInstanceMaterialList.add();
    // One call closes both technique_common and bind_material, as the handle belongs to the outer
    // one.
    mSW->closeElements(mBindMaterialHandle);
}

void InstanceGeometry::add() {
    mSW->openElement(Pelto::PEL_ELEMENT_INSTANCE_GEOMETRY);
    mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_URL, mUrl);
    // Goes inside the instance element; without materials it writes nothing and the instance ends
    // in the short form.
    mBindMaterial.add();
    mSW->closeElement();
}

void InstanceController::add() {
    mSW->openElement(Pelto::PEL_ELEMENT_INSTANCE_CONTROLLER);
    mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_URL, mUrl);
    // The schema wants the skeleton elements before bind_material, so this loop has to stay ahead
    // of it.
    for (const Orvane::URI& skeleton : mSkeletons) {
        mSW->appendTextElement(Pelto::PEL_ELEMENT_SKELETON, skeleton.getURIString());
    }
    mBindMaterial.add();
    mSW->closeElement();
}

void Scene::add() const {
    mSW->openElement(Pelto::PEL_ELEMENT_SCENE);
    mSW->openElement(Pelto::PEL_ELEMENT_INSTANCE_VISUAL_SCENE);
    mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_URL, mVisualSceneUrl);
    mSW->closeElement();
    mSW->closeElement();
}

LibraryVisualScenes::LibraryVisualScenes(StreamWriter& streamWriter)
    : Library(streamWriter, Pelto::PEL_ELEMENT_LIBRARY_VISUAL_SCENES) {}

LibraryVisualScenes::~LibraryVisualScenes() = default;

void LibraryVisualScenes::openVisualScene(const std::string& id, const std::string& name) {
    openLibrary();
    mVisualSceneHandle = mSW->openElement(Pelto::PEL_ELEMENT_VISUAL_SCENE);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, id);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, name);
}

// Also closes nodes still open in the scene. A repeated call writes nothing, since the handle's id
// is no longer on the stack.
void LibraryVisualScenes::closeVisualScene() { mSW->closeElements(mVisualSceneHandle); }

}  // namespace Wendric
