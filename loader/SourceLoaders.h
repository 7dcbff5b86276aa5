// Sources, inputs and the loaders of the elements that carry them; the spline loader.
#pragma once

#include "loader/PartLoaders.h"

#include "framework/Geometry.h"
#include "parser/runtime/ParserTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Morrask {

// Counts from the document only reserve room. Lists whose room the rest of the document
// does not bound reserve at most this; arrays grow past it as values arrive.
inline constexpr uint64_t MAX_RESERVATION = uint64_t{1} << 20;

constexpr uint64_t cappedReservation(uint64_t count) {
    return count < MAX_RESERVATION ? count : MAX_RESERVATION;
}

enum SemanticKind : int32_t {
    SEMANTIC_UNKNOWN = -1,
    SEMANTIC_BINORMAL = 0,
    SEMANTIC_COLOR,
    SEMANTIC_CONTINUITY,
    SEMANTIC_IMAGE,
    SEMANTIC_INPUT,
    SEMANTIC_IN_TANGENT,
    SEMANTIC_INTERPOLATION,
    SEMANTIC_INV_BIND_MATRIX,
    SEMANTIC_JOINT,
    SEMANTIC_LINEAR_STEPS,
    SEMANTIC_MORPH_TARGET,
    SEMANTIC_MORPH_WEIGHT,
    SEMANTIC_NORMAL,
    SEMANTIC_OUTPUT,
    SEMANTIC_OUT_TANGENT,
    SEMANTIC_POSITION,
    SEMANTIC_TANGENT,
    SEMANTIC_TEXBINORMAL,
    SEMANTIC_TEXCOORD,
    SEMANTIC_TEXTANGENT,
    SEMANTIC_UV,
    SEMANTIC_VERTEX,
    SEMANTIC_WEIGHT,
};

// Case-insensitive, by the element hash of the upper-case name; -1 for other names.
SemanticKind semanticFromName(const char* name);

class SourceBase {
public:
    enum DataType : int32_t {
        DATA_TYPE_FLOAT = 2,
        DATA_TYPE_DOUBLE = 3,
        DATA_TYPE_INTERPOLATION = 6,
        // The names of a controller's joints or targets (a Name_array or IDREF_array), kept for
        // their accessor: the names themselves stay in the controllers loader's tables.
        DATA_TYPE_NAMES = 7,
    };

    explicit SourceBase(std::string id) : id(std::move(id)) {}
    virtual ~SourceBase() = default;
    virtual DataType getDataType() const = 0;
    // The values its array holds (floats, interpolation types or names).
    virtual uint64_t valueCount() const = 0;

    bool isLoadedFor(SemanticKind semantic) const;
    // The first load for a semantic counts: `firstValueIndex` is the number of values its
    // target held before this source's.
    void markLoadedFor(SemanticKind semantic, uint64_t firstValueIndex);
    // Where the source's values begin in the target of that semantic; 0 when not loaded for it.
    uint64_t firstValueIndexFor(SemanticKind semantic) const;

    std::string id;
    // The id of the array that holds the values; empty when it has none.
    std::string arrayId;
    uint64_t stride = 0;
    // The accessor's element count (UNCOUNTED when it gives none) and the index of its first value.
    static constexpr uint64_t UNCOUNTED = UINT64_MAX;
    uint64_t accessorCount = 0;
    uint64_t accessorOffset = 0;
    // Per semantic: one source may feed several inputs, each into its own target.
    struct Load {
        SemanticKind semantic = SEMANTIC_UNKNOWN;
        uint64_t firstValueIndex = 0;
    };
    std::vector<Load> loads;
    std::vector<std::pair<std::string, std::string>> params;
    // Its place among the closed sources of its loader.
    std::size_t order = 0;

    // The params whose values the accessor gives: a param without a name is skipped, unless
    // no param has a name (then every param counts, as tools write single values and matrices).
    std::vector<std::pair<std::string, std::string>> readParams() const;
    // Where in each element those values lie, each param spanning the values of its type; empty
    // when the accessor reads every value of the element.
    std::vector<uint64_t> readPlaces() const;
    // The values each element gives: the stride, or as many as the read places.
    uint64_t valuesPerElement() const;
    // The elements an array of `size` values holds the read places of, from the accessor's offset on.
    uint64_t heldElements(uint64_t size) const;
    // The elements the accessor reads from such an array: its count, at most the elements held.
    uint64_t accessedElements(uint64_t size) const;
    // Whether the accessor reads every value of an array of `size` values from the first, as many
    // elements as it counts: the array is taken as it stands. A source without accessor is.
    bool readsWhole(uint64_t size) const;
    bool readsWhole() const { return readsWhole(valueCount()); }
    // Where the accessor's values lie in an array of `size` values, element by element: from its
    // offset, the read places of each element the array holds them of, at most its count.
    std::vector<uint64_t> accessedIndices(uint64_t size) const;
};

class FloatSource : public SourceBase {
public:
    using SourceBase::SourceBase;
    DataType getDataType() const override { return DATA_TYPE_FLOAT; }
    uint64_t valueCount() const override { return values.getCount(); }
    Daskel::ArrayPrimitiveType<float> values;
    // The values in double, when the loader reads them so too; empty otherwise.
    std::vector<double> exactValues;
};

// Base of the loaders whose elements hold sources.
class DataSourceLoader : public PartLoaderBase {
public:
    using PartLoaderBase::PartLoaderBase;

    bool begin_float_array(const FloatArrayAttributes& attributes);
    bool data_float_array(const float* values, uint64_t count);
    bool end_float_array();
    bool begin_accessor(const AccessorAttributes& attributes);
    bool begin_param(const ParamAttributes& attributes);

    FloatSource* createFloatSource(uint64_t count, const char* arrayId);
    // Room for `values` values that a count of the document announces, bounded by what the
    // rest of the document can hold: a value takes two bytes at least, a digit and a blank,
    // and a list that takes one value of every `stride` gets that share of them. A truthful
    // count is reserved whole; a hostile one cannot reserve more than the document can fill.
    uint64_t documentReservation(uint64_t values, uint64_t stride = 1) const;
    void closeCurrentSource();
    // Tells of an accessor that counts more elements than its float or name array holds.
    void reportShortArray(const SourceBase& source);
    SourceBase* findSourceById(const std::string& id) const;
    static std::string sourceIdFromUri(const char* text);
    // Copies a float source's values into the array while it is empty; false otherwise.
    static bool copyFloatSourceIfEmpty(const SourceBase& source, Daskel::FloatOrDoubleArray& array);
    // The same with the values in double where the source has them so.
    static bool copyExactSourceIfEmpty(const SourceBase& source, Daskel::FloatOrDoubleArray& array);
    // Moves a float source's block into the array (nothing copied); false for other data types.
    static bool moveSourceValues(SourceBase& source, Daskel::FloatOrDoubleArray& array);
    // copyFloatSourceIfEmpty (or copyExactSourceIfEmpty) of the values the accessor gives: from its
    // offset, the read places of each element the array holds, at most its count.
    static bool copyAccessedValuesIfEmpty(const SourceBase& source, Daskel::FloatOrDoubleArray& array, bool exact);
    // The values the accessor gives in place of the array's: moved when it reads the array whole
    // (moveSourceValues), else copied; false for a source of no floats.
    static bool takeAccessedValues(SourceBase& source, Daskel::FloatOrDoubleArray& array);
    // The closed sources that share this id with others, in order; null for an id of one source.
    const std::vector<SourceBase*>* sourcesSharingId(const std::string& id) const;

    void setCurrentSourceId(const char* id) { mCurrentSourceId = id != nullptr ? id : ""; }

protected:
    // Single-value sources and (X, Y) pairs read in double as well (key times, tangent points), for
    // copyExactSourceIfEmpty.
    bool mReadsExactValues = false;
    std::vector<std::unique_ptr<SourceBase>> mSources;
    // The first closed source of each id, keyed by that source's own id text: a library
    // may hold tens of thousands of sources.
    std::unordered_map<std::string_view, SourceBase*> mSourcesById;
    // Every closed source of an id that several sources share (documents merged by hand).
    std::unordered_map<std::string_view, std::vector<SourceBase*>> mSharedSourceIds;
    std::unique_ptr<SourceBase> mCurrentSource;
    std::string mCurrentSourceId;
    std::string mCurrentArrayId;
};

struct VertexInput {
    SemanticKind semantic = SEMANTIC_UNKNOWN;
    Orvane::URI source;
    // The text as written (the source reference).
    std::string sourceText;
};

struct OffsetInput : VertexInput {
    uint64_t offset = 0;
    uint64_t set = 0;
};

struct VertexInputList {
    std::string id;
    std::string name;
    std::vector<VertexInput> inputs;
};

// The inputs of one primitive; a VERTEX input stands for the inputs of the vertices element.
class PrimitiveInputList {
public:
    explicit PrimitiveInputList(const VertexInputList& vertices) : mVertices(vertices) {}
    void addPrimitiveInput(std::unique_ptr<OffsetInput> input);
    void clear();
    const std::vector<std::unique_ptr<OffsetInput>>& inputs() const { return mInputs; }
    uint64_t largestOffset() const { return mLargestOffset; }

private:
    std::vector<std::unique_ptr<OffsetInput>> mInputs;
    uint64_t mLargestOffset = 0;
    const VertexInputList& mVertices;
};

class SplineGeometryLoader : public DataSourceLoader {
public:
    SplineGeometryLoader(IFilePartLoader* caller, const std::string& geometryId, const std::string& geometryName);

    Daskel::UniqueId getExtraDataUniqueId() const override;
    bool begin_source(const SourceAttributes& attributes);
    bool end_source();
    bool end_spline();
    bool begin_input(const InputAttributes& attributes);
    bool end_input();
    bool data_name_array(const ParserString* values, uint64_t count);

    Daskel::Spline* getSpline() const { return mSpline.get(); }

private:
    void importInto(SemanticKind semantic, Daskel::FloatOrDoubleArray& array);

    std::unique_ptr<Daskel::Spline> mSpline;
    VertexInputList mControlVertices;
    std::unique_ptr<VertexInput> mCurrentInput;
    std::vector<std::string> mInterpolationNames;
};

}  // namespace Morrask
