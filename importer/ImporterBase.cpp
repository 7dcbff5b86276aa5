/*
 * Gives the import classes their shared access to the document importer's tables and to the host's
 * log. Each importer object holds only a pointer to the document importer, so what one records
 * here, such as the nodes of an object or the name of a host object, another can look up later.
 * Lookups go through find and answer a missing key with an empty or invalid value, leaving the
 * tables unchanged. Warnings all pass through logEntry, and two sets in the document importer stop
 * repeats across every importer object. The remaining functions convert matrices and inspect or
 * rebuild modifier stacks.
 */
#include "importer/ImporterBase.h"

#include "importer/DocumentImporter.h"

#include "base/StringUtils.h"
#include "hostlink/HostText.h"
#include "hostlink/MeshClasses.h"

#include "host/sdk/Interface.h"
#include "host/sdk/Objects.h"

#include <cmath>

namespace Tavrin {

void ImporterBase::addInstancingNode(const Daskel::UniqueId& objectId, INode* node)
{
    // The first node of an object creates its list; later ones are appended, so the list keeps the
    // order of the calls.
    documentImporter->instancingNodes[objectId].push_back(node);
}

// Appends to `nodes` without clearing it, so a caller can gather the nodes of several objects in
// one vector.
void ImporterBase::getInstancingNodes(const Daskel::UniqueId& objectId, std::vector<INode*>& nodes) const
{
    auto found = documentImporter->instancingNodes.find(objectId);
    if (found != documentImporter->instancingNodes.end())
        nodes.insert(nodes.end(), found->second.begin(), found->second.end());
}

std::vector<Daskel::MaterialBinding>& ImporterBase::addNodeMaterialBindings(INode* node)
{
    documentImporter->nodeMaterialBindings.push_back({node, {}});
    // The reference points into the shared list itself. Fill it before adding another node's
    // entry, which may move the earlier ones.
    return documentImporter->nodeMaterialBindings.back().bindings;
}

void ImporterBase::addClonedNode(INode* clone, INode* source)
{
    // MaterialCreator::create walks these pairs in order and copies each source's material to its
    // clone. When a clone is itself the source of another, its own pair must therefore come first.
    documentImporter->clonedNodes.emplace_back(clone, source);
}

void ImporterBase::addObjectName(Object* object, const std::string& name)
{
    // The first name given to an object stays: try_emplace leaves an existing entry as it is.
    documentImporter->objectNames.try_emplace(object, name);
}

std::string ImporterBase::getObjectName(Object* object) const
{
    auto it = documentImporter->objectNames.find(object);
    return it == documentImporter->objectNames.end() ? std::string() : it->second;
}

// Prefers the name recorded for the host object made from the id. A missing or null object, or one
// with an empty name, falls through to the name held for a controller of that id.
std::string ImporterBase::instancedObjectName(const Daskel::UniqueId& id) const
{
    auto object = documentImporter->maxObjects.find(id);
    if (object != documentImporter->maxObjects.end() && object->second != nullptr)
        if (std::string name = getObjectName(object->second); !name.empty())
            return name;
    auto controller = documentImporter->heldControllers.find(id);
    return controller != documentImporter->heldControllers.end() ? controller->second : std::string();
}

void ImporterBase::addAnimationController(const Daskel::UniqueId& animationId, Control* controller)
{
    documentImporter->animationControllers[animationId].push_back(controller);
}

Daskel::UniqueId ImporterBase::getInstantiatedObjectId(INode* node) const
{
    auto it = documentImporter->instantiatedObjectIds.find(node);
    return it == documentImporter->instantiatedObjectIds.end() ? Daskel::UniqueId::INVALID : it->second;
}

// The result points into the effects table, which keeps ownership; null means that the id is
// unknown.
const Daskel::Effect* ImporterBase::findEffect(const Daskel::UniqueId& effectId) const
{
    auto it = documentImporter->effects.find(effectId);
    return it == documentImporter->effects.end() ? nullptr : &it->second;
}

Daskel::AnimationList* ImporterBase::findAnimationList(const Daskel::Animatable* animatable) const
{
    // A class id of 0 marks an animatable that refers to no animation list, so there is nothing to
    // look up.
    if (animatable == nullptr || animatable->animationList.classId == 0)
        return nullptr;
    auto it = documentImporter->animationLists.find(animatable->animationList);
    return it == documentImporter->animationLists.end() ? nullptr : it->second.get();
}

void ImporterBase::addSkinController(const Daskel::UniqueId& skinDataId, const Daskel::SkinController* controller)
{
    documentImporter->skinControllersByData.emplace(skinDataId, controller);
}

void ImporterBase::setSkyLightParameters(const Daskel::UniqueId& lightId, const SkyLightParameters& parameters)
{
    // A second call for the same light replaces the earlier parameters.
    documentImporter->skyLightParameters[lightId] = parameters;
}

bool ImporterBase::isDerivedObject(Object* object)
{
    // The host reports one class id for both kinds of derived object.
    return object != nullptr && object->ClassID() == DERIVOB_CLASS_ID_VALUE;
}

bool ImporterBase::standsOnMesh(Object* object)
{
    Object* base = object;
    // Derived objects can be stacked on one another, so the walk goes on until it meets an object
    // of another superclass. A chain that ends in null counts as no mesh.
    while (base != nullptr && base->SuperClassID() == GEN_DERIVOB_CLASS_ID)
        base = static_cast<IDerivedObject*>(base)->GetObjRef();
    return base != nullptr && (isPolygonMeshClass(base->ClassID()) || isTriangleMeshClass(base->ClassID()));
}

void ImporterBase::logEntry(DWORD type, const std::u16string& text) const
{
    Interface* core = documentImporter->maxInterface ? documentImporter->maxInterface : GetCOREInterface();
    // The text is passed as an argument to "%s" and not as the format, so a percent sign in a
    // document's name is printed as it stands.
    core->Log()->LogEntry(type, NO_DIALOG, u"COLLADA import", u"%s", text.c_str());
}

void ImporterBase::logWarning(const std::u16string& text) const
{
    logEntry(SYSLOG_WARN, text);
}

void ImporterBase::warnOnce(const std::u16string& text) const
{
    // The whole text is the key: insert reports true only the first time, and a message that
    // differs in one name is logged separately.
    if (documentImporter->referenceWarnings.insert(text).second)
        logWarning(text);
}

void ImporterBase::warnBrokenReference(const std::u16string& referrer, const std::u16string& kind,
                                       const Daskel::UniqueId& missing) const
{
    // Naming the missing object walks the loader's ids: only for a reference not yet warned of.
    if (!documentImporter->brokenReferences.emplace(referrer, kind, missing).second)
        return;
    const std::string uri = documentImporter->activeLoader ? documentImporter->activeLoader->referenceOf(missing)
                                                           : std::string();
    // A document left unread is warned of once, as itself.
    if (!uri.empty() && documentImporter->activeLoader->isUnreadDocument(uri))
        return;
    std::u16string text = referrer + u" refers to the " + kind;
    if (!uri.empty())
        text += u" \"" + utf8ToWideString(uri) + u"\"";
    text += u", which the document does not hold.";
    // The check above tells missing ids apart, this one tells texts apart. Two missing geometries
    // of one node whose URIs are unknown produce the same sentence, which is logged once.
    warnOnce(text);
}

// Row i of the source becomes column i of the host matrix, whose fourth row holds the translation.
// Only that fourth component is a length, so only it is scaled: with a unit scale of 2.54, an x
// translation of 10 becomes 25.4 while the rotation part stays as it is.
void ImporterBase::convertMatrix(Matrix3& result, const Orvane::Math::Matrix4& matrix) const
{
    const float scale = documentImporter->unitScale;
    for (int i = 0; i < 3; ++i)
        result.SetColumn(i, Point4(static_cast<float>(matrix.get(i, 0)), static_cast<float>(matrix.get(i, 1)),
                                   static_cast<float>(matrix.get(i, 2)), static_cast<float>(matrix.get(i, 3)) * scale));
}

bool ImporterBase::isFinite(const Matrix3& matrix)
{
    // Matrix3 has four rows of three values, the last being the translation.
    for (int r = 0; r < 4; ++r)
        if (!std::isfinite(matrix[r].x) || !std::isfinite(matrix[r].y) || !std::isfinite(matrix[r].z))
            return false;
    return true;
}

IDerivedObject* ImporterBase::derivedObjectCopy(Object* object)
{
    if (!isDerivedObject(object))
        return CreateDerivedObject(object);
    Object* base = object;
    while (base != nullptr && base->SuperClassID() == GEN_DERIVOB_CLASS_ID)
        base = static_cast<IDerivedObject*>(base)->GetObjRef();
    IDerivedObject* result = CreateDerivedObject(base);
    auto* derived = static_cast<IDerivedObject*>(object);
    // The new stack refers to the same modifier instances, not to copies, so a later change to one
    // shows in both stacks. Passing the current count as the position appends: modifiers 0, 1 and
    // 2 land at 0, 1 and 2.
    for (int i = 0; i < derived->NumModifiers(); ++i)
        result->AddModifier(derived->GetModifier(i), nullptr, result->NumModifiers());
    return result;
}

void ImporterBase::logImportWarning(const std::string& message) const
{
    logWarning(utf8ToWideString(message));
}

}  // namespace Tavrin
