// The base of every piece of import work: a short-lived object with the
// document importer whose tables it reads and fills.
#pragma once

#include "framework/Animatable.h"
#include "framework/UniqueId.h"

#include "framework/Matrix4.h"
#include "host/sdk/Animatable.h"
#include "host/sdk/Maths.h"

#include <string>
#include <vector>

class IDerivedObject;
class INode;
class Object;
class Control;

namespace Daskel {
class AnimationList;
class Effect;
class MaterialBinding;
class SkinController;
}  // namespace Daskel

namespace Tavrin {

class DocumentImporter;
struct SkyLightParameters;

class ImporterBase {
public:
    explicit ImporterBase(DocumentImporter* documentImporter) : documentImporter(documentImporter) {}
    virtual ~ImporterBase() = default;
    ImporterBase(const ImporterBase&) = delete;
    ImporterBase& operator=(const ImporterBase&) = delete;

protected:
    void addInstancingNode(const Daskel::UniqueId& objectId, INode* node);
    void getInstancingNodes(const Daskel::UniqueId& objectId, std::vector<INode*>& nodes) const;
    // A new entry at the end of the node material bindings; the caller fills the bindings.
    std::vector<Daskel::MaterialBinding>& addNodeMaterialBindings(INode* node);
    void addClonedNode(INode* clone, INode* source);
    void addObjectName(Object* object, const std::string& name);
    std::string getObjectName(Object* object) const;
    // The name the document gives what an instance instantiates (a geometry, controller, camera
    // or light); empty when it has none.
    std::string instancedObjectName(const Daskel::UniqueId& id) const;
    void addAnimationController(const Daskel::UniqueId& animationId, Control* controller);
    Daskel::UniqueId getInstantiatedObjectId(INode* node) const;
    const Daskel::Effect* findEffect(const Daskel::UniqueId& effectId) const;
    Daskel::AnimationList* findAnimationList(const Daskel::Animatable* animatable) const;
    void addSkinController(const Daskel::UniqueId& skinDataId, const Daskel::SkinController* controller);
    void setSkyLightParameters(const Daskel::UniqueId& lightId, const SkyLightParameters& parameters);
    // True for the host's derived objects (of object-space and world-space modifiers alike).
    static bool isDerivedObject(Object* object);
    // Whether the object, below any modifiers, is a triangle or polygon mesh.
    static bool standsOnMesh(Object* object);
    // One entry of the given type in the host's log, under the import's title.
    void logEntry(DWORD type, const std::u16string& text) const;
    // One warning in the host's log, under the import's title: what the import could not take.
    void logWarning(const std::u16string& text) const;
    // The warning, unless the same text was warned of before in this import.
    void warnOnce(const std::u16string& text) const;
    // Warns once of a reference to an object the document does not hold: `referrer` (such
    // as u"Node \"Box\"") refers to the `kind` (such as u"geometry") of the missing id.
    void warnBrokenReference(const std::u16string& referrer, const std::u16string& kind,
                             const Daskel::UniqueId& missing) const;
    // The transpose of the matrix's upper 3x4 block, the translation scaled by the unit scale.
    void convertMatrix(Matrix3& result, const Orvane::Math::Matrix4& matrix) const;
    // Whether every value of the matrix is a finite number.
    static bool isFinite(const Matrix3& matrix);
    // A new derived object over the object's base object, with the modifiers of the object when it
    // is a derived object itself (appended in order, so the stack keeps its order).
    static IDerivedObject* derivedObjectCopy(Object* object);
    // A warning in the host's log: part of the document did not come in as it stands.
    void logImportWarning(const std::string& message) const;

    DocumentImporter* documentImporter;
};

}  // namespace Tavrin
