// The part loaders of the animation and controller libraries.
#pragma once

#include "loader/SidTree.h"
#include "loader/SourceLoaders.h"

#include "framework/Animation.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Morrask {

// The names of a Name_array inside an animation source, as interpolation types.
class InterpolationSource : public SourceBase {
public:
    using SourceBase::SourceBase;
    DataType getDataType() const override { return DATA_TYPE_INTERPOLATION; }
    uint64_t valueCount() const override { return interpolationTypes.size(); }
    void appendName(const ParserString& name);
    void appendType(int32_t type);
    // The names the accessor gives, when it does not read them whole.
    InterpolationSource accessed() const;

    std::vector<int32_t> interpolationTypes;
    int32_t commonType = Daskel::AnimationCurve::INTERPOLATION_UNKNOWN;
    bool tangentsWanted = false;
    // The first name that is no known interpolation; empty while there is none.
    std::string unknownName;
};

// The accessor of a controller source of names (joints, targets), and how many names its array
// holds; the names go to the loader's tables.
class NameSource : public SourceBase {
public:
    using SourceBase::SourceBase;
    DataType getDataType() const override { return DATA_TYPE_NAMES; }
    uint64_t valueCount() const override { return names; }
    // The names the accessor gives of `list`, the names of its array: the list itself when it
    // reads them whole.
    std::vector<std::string> accessed(const std::vector<std::string>& list) const;

    uint64_t names = 0;
};

// The animation class that a source's params give (0 when they match no pattern).
uint32_t animationClassOfParams(const std::vector<std::pair<std::string, std::string>>& params);

// The animation class of a channel: the target's member decides the component it drives;
// a target of a whole value keeps a class of that many values (the params' one when it
// fits, else one from the output's values per key).
uint32_t channelAnimationClass(const SidAddress& target, uint32_t paramsClass, uint64_t dimension);

class LibraryAnimationsLoader : public DataSourceLoader {
public:
    // Key times and the times of tangent points are read in double: a float cannot tell frames apart
    // on a long timeline.
    explicit LibraryAnimationsLoader(IFilePartLoader* caller) : DataSourceLoader(caller) { mReadsExactValues = true; }

    Daskel::UniqueId getExtraDataUniqueId() const override;
    bool begin_animation(const AnimationAttributes& attributes);
    bool end_animation();
    bool begin_sampler(const SamplerAttributes& attributes);
    // Counts a sampler whose behaviour before or after its keys the curve cannot keep.
    void noteSamplerBehaviours(const SamplerAttributes& attributes);
    // Tells of an interpolation source of one kind shorter than the curve's keys.
    void reportShortInterpolations();
    bool end_sampler();
    bool begin_sampler_input(const InputAttributes& attributes);
    bool begin_channel(const ChannelAttributes& attributes);
    bool begin_name_array(const NameArrayAttributes& attributes);
    bool data_name_array(const ParserString* values, uint64_t count);
    bool end_library_animations();

private:
    // The source a sampler input names: of several of that id, the one among the sources of
    // the sampler's animation (else of an animation that holds it); else the first, and the id
    // is named once.
    SourceBase* findSamplerSource(const std::string& id);

    struct SamplerEntry {
        Daskel::UniqueId curve;
        uint32_t animationClass = 0;
        // Values per key of the sampler's output.
        uint64_t dimension = 0;
    };

    std::string mAnimationId;
    std::string mAnimationName;
    // The names of the animations that hold the one being read, outermost first.
    std::vector<std::string> mEnclosingNames;
    // For each animation being read, outermost first: how many sources were closed before it.
    std::vector<std::size_t> mAnimationSources;
    // The shared source ids a sampler could not tell apart, each named once.
    std::set<std::string> mAmbiguousSourceIds;
    uint64_t mLostBehaviours = 0;
    std::string mFirstLostBehaviour;
    uint64_t mGeneratedIds = 0;
    std::unique_ptr<Daskel::AnimationCurve> mCurve;
    std::map<std::string, SamplerEntry> mSamplers;
    SamplerEntry* mCurrentSampler = nullptr;
    bool mTangentsWanted = true;
    // How many names the curve's interpolation source holds.
    uint64_t mInterpolationNames = 0;
};

class LibraryControllersLoader : public DataSourceLoader {
public:
    using DataSourceLoader::DataSourceLoader;
    ~LibraryControllersLoader() override;

    Daskel::UniqueId getExtraDataUniqueId() const override;
    bool end_library_controllers();
    bool begin_controller(const ControllerAttributes& attributes);
    bool end_controller();
    bool begin_skin(const SkinAttributes& attributes);
    bool end_skin();
    bool begin_morph(const MorphAttributes& attributes);
    bool end_morph();
    bool end_vertex_weights();
    bool begin_offset_input(const OffsetInputAttributes& attributes);
    bool data_vcount(const uint64_t* values, uint64_t count);
    bool data_v(const int64_t* values, uint64_t count);
    bool begin_name_array(const NameArrayAttributes& attributes);
    bool data_name_array(const ParserString* values, uint64_t count);
    bool begin_idref_array(const NameArrayAttributes& attributes);
    bool data_idref_array(const ParserString* values, uint64_t count) { return data_name_array(values, count); }
    bool end_bind_shape_matrix();
    bool data_bind_shape_matrix(const float* values, uint64_t count);
    bool begin_input(const InputAttributes& attributes);

private:
    enum Kind : int32_t { KIND_NONE = 0, KIND_SKIN = 1, KIND_MORPH = 2 };
    using NameTable = std::map<std::string, std::vector<std::string>>;

    bool joints(const std::string& sourceId);
    void inverseBindMatrices(const std::string& sourceId);
    bool morphTargets(const std::string& sourceId);
    void beginNameList(NameTable& table, const NameArrayAttributes& attributes);
    void morphWeights(const std::string& sourceId);
    // The names of the list under `sourceId` that its source's accessor gives; none, and told as the
    // `semantic` source of that `controller` kind, when it gives several an element.
    std::vector<std::string> accessedNames(const std::string& sourceId, const std::vector<std::string>& names,
                                           const char* semantic, const char* controller);
    // Ends a skin or morph: the per-element tables and ids start afresh.
    void endSkinOrMorph();
    // The source of the id among the skin's or morph's own, the last of that id; else the
    // library's first of it.
    SourceBase* ownSource(const std::string& id) const;

    std::string mControllerId;
    std::string mControllerName;
    std::string mControllerOriginalId;
    Kind mKind = KIND_NONE;
    std::unique_ptr<Daskel::SkinControllerData> mSkin;
    std::unique_ptr<Daskel::MorphController> mMorph;
    SidTreeNode* mMorphWeightsNode = nullptr;
    Daskel::UniqueId mSourceGeometry;
    // The skin's or morph's own sources are those from this place of `mSources` on.
    std::size_t mOwnSourcesFrom = 0;
    NameTable mNameArrays;
    NameTable mIdrefArrays;
    // The ids of the name lists the open skin or morph began.
    std::set<std::string> mOwnNameLists;
    std::vector<std::string>* mNameList = nullptr;
    uint64_t mJointOffset = 0;
    uint64_t mWeightOffset = 0;
    uint64_t mLargestOffset = 0;
    uint64_t mPosition = 0;
    Orvane::Math::Matrix4 mBindShape;
    uint64_t mBindShapeIndex = 0;
};

}  // namespace Morrask
