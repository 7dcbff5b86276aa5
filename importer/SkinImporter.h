// Skins of the second load: the Skin modifier over the skin's source object,
// its bones with their bind transforms, and the vertex weights.
#pragma once

#include "framework/Animation.h"
#include "importer/ImporterBase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class IDerivedObject;
class ISkinImportData;

namespace Tavrin {

class SkinControllerDataImporter : public ImporterBase {
public:
    SkinControllerDataImporter(DocumentImporter* documentImporter, const Daskel::SkinControllerData& skinControllerData);

    // Every skin controller over the data; true.
    bool import();

private:
    // What of a skin does not come in as the document has it.
    struct Losses {
        // The joints without a node, named up to ten.
        std::string unbound;
        uint64_t unboundCount = 0;
        uint64_t lostToUnbound = 0;
        uint64_t bindShapeShares = 0;
        uint64_t onlyBindShape = 0;
        // The joints whose inverse bind matrix cannot be inverted, named up to ten.
        std::string singular;
        uint64_t singularCount = 0;
        // Vertices that lost a weight that is no finite number.
        uint64_t unsoundWeights = 0;
    };

    // Whether the bind shape and every inverse bind matrix are finite; one warning when not.
    bool bindDataSound(const Daskel::SkinControllerData& data) const;
    // Whether the matrix has an inverse of finite numbers.
    static bool invertible(const Matrix3& matrix);
    bool createSkin(const Daskel::SkinController& controller, const Daskel::SkinControllerData& data);
    // The Skin below the Morphers of the shown morphs that stand on this skin's mesh, each node
    // with the joints its instance binds (`firstSkin`'s where it names none).
    void skinMorphs(const Daskel::SkinController& firstSkin, const Daskel::SkinControllerData& data);
    // A Skin of the controller for the nodes, put into the stack `stack` gives at the position it
    // gives (0: on top); false when no Skin could be made, the nodes left as they were.
    bool buildSkin(const Daskel::SkinController& controller, const Daskel::SkinControllerData& data,
                   const std::vector<INode*>& nodes, const std::function<std::pair<IDerivedObject*, int>()>& stack);
    // The host node of each joint, null where it has none; the others become bones.
    std::vector<INode*> bindJoints(const Daskel::SkinController& controller, const Daskel::SkinControllerData& data,
                                   ISkinImportData& import, Losses& losses) const;
    void addVertexWeights(const Daskel::SkinControllerData& data, const std::vector<INode*>& jointNodes,
                          ISkinImportData& import, INode* node, Losses& losses) const;
    void reportLosses(const Daskel::SkinControllerData& data, const Losses& losses) const;

    const Daskel::SkinControllerData& skinControllerData;
    IDerivedObject* derivedObject = nullptr;
};

// Bones whose inverse bind matrix cannot be inverted are bound where their joints stand at
// time 0, in the axes the other bones' bind data keeps: the document's, without the turn of
// its up axis at the top of the host's nodes.
class StandingBones : public ImporterBase {
public:
    using ImporterBase::ImporterBase;
    Matrix3 poseAtTimeZero(INode* bone) const;
    // Once the joints have their animation.
    void bindAtTimeZero() const;
};

// The nodes of a skin that was left out (by the loader, or as it was built) show its mesh
// without it, as long as it has one.
class SkinsLeftOut : public ImporterBase {
public:
    using ImporterBase::ImporterBase;
    void showTheirMeshes() const;
};

}  // namespace Tavrin
