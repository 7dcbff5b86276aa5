/*
 * Collects the value arrays of a document's sources, works out which of their values an accessor
 * selects, and hands these to the framework's arrays. A source starts with its id; its float array
 * then creates the current source, the accessor and params say how to read it, and closing it
 * files it in a table for look-ups by id. Inputs tie a semantic to a source by reference text, so
 * they are resolved once the sources are closed. The spline loader shows the whole path: it
 * gathers sources, inputs and interpolation names, and fills its spline when the element ends.
 */
#include "loader/SourceLoaders.h"

#include "loader/DocumentProcessor.h"

#include "parser/runtime/ElementHash.h"
#include "parser/runtime/TextConverters.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Morrask {

namespace {

// A name's place here is its SemanticKind value, so the order must match the enum: POSITION is
// entry 15 and SEMANTIC_POSITION is 15. A name put into only one of the two shifts the kinds after
// it.
constexpr std::array<const char*, 23> SEMANTIC_NAMES = {
    "BINORMAL",      "COLOR",         "CONTINUITY", "IMAGE",    "INPUT",      "IN_TANGENT",  "INTERPOLATION",
    "INV_BIND_MATRIX", "JOINT",       "LINEAR_STEPS", "MORPH_TARGET", "MORPH_WEIGHT", "NORMAL", "OUTPUT",
    "OUT_TANGENT",   "POSITION",      "TANGENT",    "TEXBINORMAL", "TEXCOORD", "TEXTANGENT", "UV",
    "VERTEX",        "WEIGHT",
};

}  // namespace

SemanticKind semanticFromName(const char* name) {
    if (name == nullptr) {
        return SEMANTIC_UNKNOWN;
    }
    uint32_t hash = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        const char c = *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
        hash = elementHashStep(hash, c);
    }
    for (std::size_t i = 0; i < SEMANTIC_NAMES.size(); ++i) {
        if (hash == elementHash(SEMANTIC_NAMES[i])) {
            return static_cast<SemanticKind>(i);
        }
    }
    return SEMANTIC_UNKNOWN;
}

// ---- Sources

bool SourceBase::isLoadedFor(SemanticKind semantic) const {
    return std::any_of(loads.begin(), loads.end(), [semantic](const Load& load) { return load.semantic == semantic; });
}

void SourceBase::markLoadedFor(SemanticKind semantic, uint64_t firstValueIndex) {
    if (!isLoadedFor(semantic)) {
        loads.push_back(Load{semantic, firstValueIndex});
    }
}

// 0 is also the answer for a source whose values begin its target; isLoadedFor tells the two cases
// apart.
uint64_t SourceBase::firstValueIndexFor(SemanticKind semantic) const {
    for (const Load& load : loads) {
        if (load.semantic == semantic) {
            return load.firstValueIndex;
        }
    }
    return 0;
}

namespace {

// The values a param of this type spans: a floatN or floatNxM (N, M of 1 to 4) its N or N x M, any other one.
uint64_t valuesOfType(const std::string& type) {
    // The scan stops at the first digit, so `at` is the length of the text before it: 5 for
    // "float4x4", and the whole length for "float", which has no digit and so spans 1.
    std::size_t at = 0;
    while (at < type.size() && (type[at] < '0' || type[at] > '9')) {
        ++at;
    }
    const auto digit = [&type](std::size_t i) { return i < type.size() && type[i] >= '1' && type[i] <= '4'; };
    if (type.compare(0, at, "float") != 0 || !digit(at)) {
        return 1;
    }
    const uint64_t n = static_cast<uint64_t>(type[at] - '0');
    if (at + 1 == type.size()) {
        return n;
    }
    // "float4x4" has 5 + 3 characters and gives 4 x 4 = 16. Other endings, as in "float3x" or
    // "float4x4x4", fall through to 1.
    if (at + 3 == type.size() && type[at + 1] == 'x' && digit(at + 2)) {
        return n * static_cast<uint64_t>(type[at + 2] - '0');
    }
    return 1;
}

bool anyNamed(const std::vector<std::pair<std::string, std::string>>& params) {
    return std::any_of(params.begin(), params.end(), [](const auto& param) { return !param.first.empty(); });
}

}  // namespace

std::vector<std::pair<std::string, std::string>> SourceBase::readParams() const {
    if (!anyNamed(params)) {
        return params;
    }
    std::vector<std::pair<std::string, std::string>> named;
    std::copy_if(params.begin(), params.end(), std::back_inserter(named),
                 [](const auto& param) { return !param.first.empty(); });
    return named;
}

std::vector<uint64_t> SourceBase::readPlaces() const {
    std::vector<uint64_t> places;
    if (!anyNamed(params)) {
        return places;
    }
    // `at` advances over every param, since one without a name still takes up its span. With
    // stride 3 and the float params X, unnamed, Z the places are 0 and 2.
    uint64_t at = 0;
    bool skips = false;
    for (const auto& [name, type] : params) {
        const uint64_t span = valuesOfType(type);
        for (uint64_t i = 0; i < span && at < stride; ++i, ++at) {
            if (!name.empty()) {
                places.push_back(at);
            }
        }
        // Named params may also stop short of the stride: X and Y with stride 3 leave `at` at 2,
        // so the places 0 and 1 are kept though no param was skipped.
        skips = skips || name.empty();
    }
    // Named params that cover the element whole read it whole.
    if (!skips && at == stride) {
        places.clear();
    }
    return places;
}

uint64_t SourceBase::valuesPerElement() const {
    const std::vector<uint64_t> places = readPlaces();
    return places.empty() ? stride : places.size();
}

uint64_t SourceBase::heldElements(uint64_t size) const {
    // Stride 0 means that no accessor set one, and it would divide by zero below. A negative
    // stride has been widened to a huge number by begin_accessor and holds no elements.
    if (stride == 0 || stride > uint64_t(INT32_MAX)) {
        return 0;
    }
    const std::vector<uint64_t> places = readPlaces();
    // An element is held once its last read value is in the array, even if the values after that
    // are missing. For 8 values, stride 3 and offset 0, reading places 0 and 1 gives (8 - 0 - 1 -
    // 1) / 3 + 1 = 3 elements, while reading whole elements gives (8 - 0 - 2 - 1) / 3 + 1 = 2.
    const uint64_t last = places.empty() ? stride - 1 : places.back();
    // Testing the offset first keeps the unsigned subtractions from wrapping, here and in the
    // division below.
    if (accessorOffset >= size || last >= size - accessorOffset) {
        return 0;
    }
    return (size - accessorOffset - last - 1) / stride + 1;
}

uint64_t SourceBase::accessedElements(uint64_t size) const {
    // UNCOUNTED is the largest uint64_t, so an accessor without a count gets all the elements
    // held.
    return std::min(accessorCount, heldElements(size));
}

// True only if accessedIndices would give the same values in the same order. With stride 3 and 12
// values a count of 4 or more qualifies; a count of 3 does not, nor do 13 values, whose last one
// belongs to no whole element.
bool SourceBase::readsWhole(uint64_t size) const {
    if (stride == 0) {
        return true;
    }
    // An accessor counting fewer elements than the array holds reads only those.
    return accessorOffset == 0 && readPlaces().empty() && size % stride == 0 && accessorCount >= size / stride;
}

std::vector<uint64_t> SourceBase::accessedIndices(uint64_t size) const {
    std::vector<uint64_t> indices;
    const uint64_t count = accessedElements(size);
    // Leaving here also bounds the fill below: an element read whole is held only if its stride
    // fits in the array, so that loop never runs past the array's size.
    if (count == 0) {
        return indices;
    }
    std::vector<uint64_t> places = readPlaces();
    if (places.empty()) {
        for (uint64_t i = 0; i < stride; ++i) {
            places.push_back(i);
        }
    }
    indices.reserve(count * places.size());
    // With offset 1, stride 3, places 0 and 2 and two elements this gives 1, 3, 4 and 6.
    // heldElements has made sure that the last index is below `size`, so the callers index without
    // a check.
    for (uint64_t e = 0; e < count; ++e) {
        for (const uint64_t place : places) {
            indices.push_back(accessorOffset + e * stride + place);
        }
    }
    return indices;
}

uint64_t DataSourceLoader::documentReservation(uint64_t values, uint64_t stride) const {
    const FileLoader* fileLoader = getFileLoader();
    const SaxParser* saxParser = fileLoader != nullptr ? fileLoader->getSaxParser() : nullptr;
    const uint64_t bytes = saxParser != nullptr ? saxParser->getBytesToCome() : UINT64_MAX;
    if (bytes == UINT64_MAX) {
        return cappedReservation(values);
    }
    // The last value needs no blank after it.
    const uint64_t room = (bytes / 2 + 1) / std::max<uint64_t>(stride, 1);
    // With 11 bytes to come there is room for 11 / 2 + 1 = 6 values, as in "1 2 3 4 5 6"; a stride
    // of 3 leaves 2.
    return std::min(values, room);
}

// Takes the id left by setCurrentSourceId, which must therefore run first. The new source replaces
// the current one. The returned pointer does not own it and stays valid after closeCurrentSource,
// which moves only the owner.
FloatSource* DataSourceLoader::createFloatSource(uint64_t count, const char* arrayId) {
    auto source = std::make_unique<FloatSource>(mCurrentSourceId);
    source->values.allocMemory(documentReservation(count), Daskel::ArrayFlags::OWNS_MEMORY);
    FloatSource* created = source.get();
    mCurrentSource = std::move(source);
    if (arrayId != nullptr) {
        mCurrentArrayId = arrayId;
        created->arrayId = arrayId;
    }
    return created;
}

bool DataSourceLoader::begin_float_array(const FloatArrayAttributes& attributes) {
    if (createFloatSource(attributes.count, attributes.id) == nullptr) {
        return false;
    }
    if (FileLoader* fileLoader = mReadsExactValues ? getFileLoader() : nullptr) {
        fileLoader->getExactNumbers().start(documentReservation(attributes.count));
    }
    return true;
}

bool DataSourceLoader::end_float_array() {
    FileLoader* fileLoader = getFileLoader();
    if (fileLoader == nullptr || !fileLoader->getExactNumbers().isActive()) {
        return true;
    }
    ExactNumbers& exact = fileLoader->getExactNumbers();
    if (mCurrentSource && mCurrentSource->getDataType() == SourceBase::DATA_TYPE_FLOAT) {
        auto& source = static_cast<FloatSource&>(*mCurrentSource);
        source.exactValues = exact.finish(source.values.getData(), source.values.getCount());
    } else {
        // finish is called even when no float source can take the numbers, so that a started
        // reading does not stay open into the next array.
        exact.finish(nullptr, 0);
    }
    return true;
}

bool DataSourceLoader::data_float_array(const float* values, uint64_t count) {
    if (mCurrentSource && mCurrentSource->getDataType() == SourceBase::DATA_TYPE_FLOAT) {
        static_cast<FloatSource&>(*mCurrentSource).values.appendValues(values, count);
    }
    return true;
}

bool DataSourceLoader::begin_accessor(const AccessorAttributes& attributes) {
    // The accessor describes the source its array created; without one it is ignored. A stride
    // whose low 32 bits read as -1 widens to the largest uint64_t, which heldElements and
    // reportShortArray treat as unusable.
    if (mCurrentSource) {
        // Taken as a signed 32-bit value and widened.
        mCurrentSource->stride =
            static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(attributes.stride))));
        // A document that leaves the count out is read as far as its array goes, as it was written.
        mCurrentSource->accessorCount = (attributes.presentAttributes & AccessorAttributes::COUNT_PRESENT) != 0
                                            ? attributes.count
                                            : SourceBase::UNCOUNTED;
        mCurrentSource->accessorOffset = attributes.offset;
    }
    return true;
}

void DataSourceLoader::reportShortArray(const SourceBase& source) {
    const auto type = source.getDataType();
    if ((type != SourceBase::DATA_TYPE_FLOAT && type != SourceBase::DATA_TYPE_NAMES) || source.stride == 0 ||
        source.stride > uint64_t(INT32_MAX)) {
        return;
    }
    const uint64_t values = source.valueCount();
    // The elements read are those whose read values the array holds, from the offset on.
    const uint64_t held = source.heldElements(values);
    // With stride 3, 12 values and offset 0 the array holds 4 elements: a count of 4 passes and 5
    // is reported. UNCOUNTED is above any held number, so it needs its own test.
    if (source.accessorCount <= held || source.accessorCount == SourceBase::UNCOUNTED) {
        return;
    }
    // A count the array cannot hold is a fault of the document the user hears of: only what
    // the array holds is read.
    handleLoaderError(ERROR_DATA_NOT_VALID,
                      "The source \"" + source.id + "\" counts " + std::to_string(source.accessorCount) +
                          " element(s) of " + std::to_string(source.stride) + " value(s), but its array holds " +
                          std::to_string(values) + " value(s): only the " + std::to_string(held) +
                          " whole element(s) it holds are read.",
                      0);
}

bool DataSourceLoader::begin_param(const ParamAttributes& attributes) {
    // A missing name is kept as an empty string and the param is not dropped: readPlaces needs its
    // type to know how many values to step over.
    if (mCurrentSource) {
        mCurrentSource->params.emplace_back(attributes.name != nullptr ? attributes.name : "",
                                            attributes.type != nullptr ? attributes.type : "");
    }
    return true;
}

namespace {

// Whether the params are (X, Y) pairs, as tangent points are written: their X is a time.
bool namesTimePairs(const std::vector<std::pair<std::string, std::string>>& params) {
    // An empty list would pass the loop below unchecked, and an odd one would be read past its end
    // at i + 1.
    if (params.empty() || params.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < params.size(); i += 2) {
        if (params[i].first != "X" || params[i + 1].first != "Y") {
            return false;
        }
    }
    return true;
}

}  // namespace

void DataSourceLoader::closeCurrentSource() {
    if (mCurrentSource) {
        // Only times are read in double, key times and tangent points': another list of several values
        // per element keeps its floats.
        const SourceBase& source = *mCurrentSource;
        // With stride 1 the doubles stay. Beyond that they stay for a single read value, or for X
        // and Y pairs in which each param spans one value: X and Y of type float give 2 values for
        // 2 params. X, Y, Z is no list of pairs and loses them.
        if (source.getDataType() == SourceBase::DATA_TYPE_FLOAT && source.stride > 1) {
            const uint64_t values = source.valuesPerElement();
            const auto read = source.readParams();
            if (values != 1 && (values != read.size() || !namesTimePairs(read))) {
                static_cast<FloatSource&>(*mCurrentSource).exactValues = {};
            }
        }
        reportShortArray(*mCurrentSource);
        // Room first, so that the source is in the table only once it is kept.
        if (mSources.size() == mSources.capacity()) {
            mSources.reserve(std::max<std::size_t>(16, mSources.size() * 2));
        }
        SourceBase* closed = mCurrentSource.get();
        closed->order = mSources.size();
        // The key is a view of the source's own id text. The source keeps its address when
        // mSources grows, so the view holds as long as the source lives and its id is not changed.
        const auto [first, fresh] = mSourcesById.try_emplace(std::string_view(closed->id), closed);
        // The id table keeps the first source. At the first duplicate the shared list is started
        // with that one, so three sources "a" end up there as first, second, third.
        if (!fresh) {
            std::vector<SourceBase*>& shared = mSharedSourceIds[first->first];
            if (shared.empty()) {
                shared.push_back(first->second);
            }
            shared.push_back(closed);
        }
        mSources.push_back(std::move(mCurrentSource));
    }
    // Cleared even when no source was open, so that the next source cannot take over an old id.
    mCurrentSourceId.clear();
    mCurrentArrayId.clear();
}

SourceBase* DataSourceLoader::findSourceById(const std::string& id) const {
    const auto found = mSourcesById.find(std::string_view(id));
    return found != mSourcesById.end() ? found->second : nullptr;
}

const std::vector<SourceBase*>* DataSourceLoader::sourcesSharingId(const std::string& id) const {
    const auto found = mSharedSourceIds.find(std::string_view(id));
    return found != mSharedSourceIds.end() ? &found->second : nullptr;
}

// " #pos x" gives "pos": leading blanks and one '#' are skipped, and the id ends at the next
// blank. Text before a '#', as in "file#pos", stays part of the result. Null gives an empty id.
std::string DataSourceLoader::sourceIdFromUri(const char* text) {
    if (text == nullptr) {
        return std::string();
    }
    const char* p = text;
    while (*p != '\0' && isParserWhitespace(*p)) {
        ++p;
    }
    if (*p == '#') {
        ++p;
    }
    const char* end = p;
    while (*end != '\0' && !isParserWhitespace(*end)) {
        ++end;
    }
    return std::string(p, end);
}

bool DataSourceLoader::copyFloatSourceIfEmpty(const SourceBase& source, Daskel::FloatOrDoubleArray& array) {
    if (source.getDataType() != SourceBase::DATA_TYPE_FLOAT || array.getValuesCount() != 0) {
        return false;
    }
    const auto& values = static_cast<const FloatSource&>(source).values;
    array.appendValues(values.getData(), values.getCount());
    return true;
}

bool DataSourceLoader::copyExactSourceIfEmpty(const SourceBase& source, Daskel::FloatOrDoubleArray& array) {
    if (source.getDataType() != SourceBase::DATA_TYPE_FLOAT || array.getValuesCount() != 0) {
        return false;
    }
    const auto& floats = static_cast<const FloatSource&>(source);
    // The doubles replace the floats only if there is one for each; otherwise, as when
    // closeCurrentSource has dropped them, the floats are copied.
    if (floats.exactValues.empty() || floats.exactValues.size() != floats.values.getCount()) {
        return copyFloatSourceIfEmpty(source, array);
    }
    array.appendValues(floats.exactValues.data(), floats.exactValues.size());
    return true;
}

bool DataSourceLoader::copyAccessedValuesIfEmpty(const SourceBase& source, Daskel::FloatOrDoubleArray& array,
                                                 bool exact) {
    if (source.getDataType() != SourceBase::DATA_TYPE_FLOAT || array.getValuesCount() != 0) {
        return false;
    }
    if (source.readsWhole()) {
        return exact ? copyExactSourceIfEmpty(source, array) : copyFloatSourceIfEmpty(source, array);
    }
    const auto& floats = static_cast<const FloatSource&>(source);
    const std::vector<uint64_t> indices = source.accessedIndices(floats.values.getCount());
    // The indices were worked out from the number of floats, so they fit the doubles only when
    // both lists have the same length.
    if (exact && !floats.exactValues.empty() && floats.exactValues.size() == floats.values.getCount()) {
        std::vector<double> values;
        values.reserve(indices.size());
        for (const uint64_t i : indices) {
            values.push_back(floats.exactValues[i]);
        }
        array.appendValues(values.data(), values.size());
    } else {
        std::vector<float> values;
        values.reserve(indices.size());
        for (const uint64_t i : indices) {
            values.push_back(floats.values[i]);
        }
        array.appendValues(values.data(), values.size());
    }
    return true;
}

// Replaces what the array held, where the copy methods leave a filled array alone. A whole read
// moves the floats out of the source; a partial one copies them and leaves the source as it was.
bool DataSourceLoader::takeAccessedValues(SourceBase& source, Daskel::FloatOrDoubleArray& array) {
    if (source.getDataType() != SourceBase::DATA_TYPE_FLOAT) {
        return false;
    }
    if (source.readsWhole()) {
        return moveSourceValues(source, array);
    }
    const auto& floats = static_cast<const FloatSource&>(source).values;
    const std::vector<uint64_t> indices = source.accessedIndices(floats.getCount());
    std::vector<float> values;
    values.reserve(indices.size());
    for (const uint64_t i : indices) {
        values.push_back(floats[i]);
    }
    array.setType(Daskel::FloatOrDoubleArray::DATA_TYPE_FLOAT);
    array.getFloatValues()->setCount(0);
    array.appendValues(values.data(), values.size());
    return true;
}

bool DataSourceLoader::moveSourceValues(SourceBase& source, Daskel::FloatOrDoubleArray& array) {
    if (source.getDataType() != SourceBase::DATA_TYPE_FLOAT) {
        return false;
    }
    array.setType(Daskel::FloatOrDoubleArray::DATA_TYPE_FLOAT);
    Daskel::ArrayPrimitiveType<float>& target = *array.getFloatValues();
    // Emptied before the swap, so that the source receives an empty list and not the array's old
    // values. Its valueCount is 0 from then on, so whatever needs the source's count must read it
    // earlier.
    target.setCount(0);
    target.swap(static_cast<FloatSource&>(source).values);
    return true;
}

// ---- Primitive inputs

void PrimitiveInputList::addPrimitiveInput(std::unique_ptr<OffsetInput> input) {
    if (!input) {
        return;
    }
    // Taken before the VERTEX test, so the offset of a VERTEX input counts even if the vertices
    // element has no inputs.
    mLargestOffset = std::max(mLargestOffset, input->offset);
    if (input->semantic != SEMANTIC_VERTEX) {
        mInputs.push_back(std::move(input));
        return;
    }
    // The vertices inputs are copied now, so they must be complete by this call. A VERTEX input at
    // offset 0 that stands for POSITION and NORMAL becomes two inputs, both at offset 0 and with
    // the same set.
    for (const VertexInput& vertexInput : mVertices.inputs) {
        auto copy = std::make_unique<OffsetInput>();
        static_cast<VertexInput&>(*copy) = vertexInput;
        copy->offset = input->offset;
        copy->set = input->set;
        mInputs.push_back(std::move(copy));
    }
}

void PrimitiveInputList::clear() {
    mInputs.clear();
    mInputs.shrink_to_fit();
    mLargestOffset = 0;
}

// ---- Spline

SplineGeometryLoader::SplineGeometryLoader(IFilePartLoader* caller, const std::string& geometryId,
                                           const std::string& geometryName)
    : DataSourceLoader(caller) {
    mSpline = std::make_unique<Daskel::Spline>(caller->getUniqueIdOfElement(geometryId.c_str(), Daskel::ClassIds::GEOMETRY));
    mSpline->name = !geometryName.empty() ? geometryName : geometryId;
    mSpline->originalId = geometryId;
}

Daskel::UniqueId SplineGeometryLoader::getExtraDataUniqueId() const {
    return mSpline ? mSpline->uniqueId : Daskel::UniqueId::INVALID;
}

bool SplineGeometryLoader::begin_source(const SourceAttributes& attributes) {
    setCurrentSourceId(attributes.id);
    return true;
}

bool SplineGeometryLoader::end_source() {
    closeCurrentSource();
    return true;
}

bool SplineGeometryLoader::begin_input(const InputAttributes& attributes) {
    mCurrentInput = std::make_unique<VertexInput>();
    mCurrentInput->semantic = semanticFromName(attributes.semantic);
    // The text is kept beside the URI because importInto finds the source by the text.
    mCurrentInput->sourceText = attributes.source != nullptr ? attributes.source : "";
    mCurrentInput->source = Orvane::URI(mCurrentInput->sourceText);
    return true;
}

bool SplineGeometryLoader::end_input() {
    if (mCurrentInput) {
        mControlVertices.inputs.push_back(std::move(*mCurrentInput));
        mCurrentInput.reset();
    }
    return true;
}

bool SplineGeometryLoader::data_name_array(const ParserString* values, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        mInterpolationNames.emplace_back(values[i].text, values[i].length);
    }
    return true;
}

void SplineGeometryLoader::importInto(SemanticKind semantic, Daskel::FloatOrDoubleArray& array) {
    // The first input of the semantic is used and later ones are passed over. With no such input,
    // or with a source that is not found, the array stays as it is and no error is raised.
    const VertexInput* input = nullptr;
    for (const VertexInput& candidate : mControlVertices.inputs) {
        if (candidate.semantic == semantic) {
            input = &candidate;
            break;
        }
    }
    SourceBase* source = input != nullptr ? findSourceById(sourceIdFromUri(input->sourceText.c_str())) : nullptr;
    if (source == nullptr) {
        return;
    }
    if (source->getDataType() != SourceBase::DATA_TYPE_FLOAT) {
        // A loss of the document's data: told to the client, as the mesh loader tells its own.
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          "The source " + input->sourceText + " holds no float values. The spline \"" +
                              mSpline->name + "\" takes no values from it.",
                          0);
        return;
    }
    const uint64_t firstValueIndex = array.getValuesCount();
    if (array.getValuesCount() == 0) {
        moveSourceValues(*source, array);
    } else {
        const auto& values = static_cast<FloatSource&>(*source).values;
        array.appendValues(values.getData(), values.getCount());
    }
    source->markLoadedFor(SEMANTIC_POSITION, firstValueIndex);
}

bool SplineGeometryLoader::end_spline() {
    if (mSpline) {
        // The import waits for the end of the spline because sources can be found by id only after
        // end_source has closed them.
        importInto(SEMANTIC_POSITION, mSpline->controlVertices);
        importInto(SEMANTIC_OUT_TANGENT, mSpline->outTangents);
        importInto(SEMANTIC_IN_TANGENT, mSpline->inTangents);
        for (const std::string& name : mInterpolationNames) {
            if (name == "LINEAR") {
                mSpline->interpolations.append(Daskel::Spline::LINEAR);
            } else if (name == "BEZIER") {
                mSpline->interpolations.append(Daskel::Spline::BEZIER);
            } else {
                handleLoaderError(ERROR_DATA_NOT_VALID,
                                  "The spline \"" + mSpline->name + "\" has the unknown interpolation \"" + name +
                                      "\"; it and the interpolations after it are left out.",
                                  0);
                // Stopping keeps the entries in step with the document: of LINEAR, FOO, BEZIER
                // only LINEAR is taken, as skipping FOO would put BEZIER in its place.
                break;
            }
        }
    }
    returnParserToCaller();
    return true;
}

}  // namespace Morrask
