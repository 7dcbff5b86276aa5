/*
 * Builds one mesh from parser callbacks by copying or moving source values into the mesh and
 * dealing each vertex's index values out to one array per input. The first begin_p of an element
 * imports the sources its inputs name and plans where each tuple position goes. data_p and data_h
 * then feed distribute, which keeps its place in the tuple between calls because a tuple may be
 * split over two of them. end_p closes a face, strip or line set, and end_primitive cuts what is
 * incomplete, reports it and hands the primitive to the mesh. Sources of one kind share one mesh
 * array, so stored indices are shifted by where their source begins.
 */
#include "loader/MeshLoader.h"

#include "loader/DocumentProcessor.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string>

namespace Morrask {

namespace {

// Where x, y and z lie within one accessor element of a positions source.
struct PositionLayout {
    // x, y and z are slots within one element, not places in the whole array; z means something
    // only while hasZ is true.
    bool valid = false;
    uint64_t x = 0;
    uint64_t y = 1;
    bool hasZ = true;
    uint64_t z = 2;
};

// Params named X, Y (and Z) wherever they stand, else the first three values of each
// element; a missing Z reads as 0. Fewer than two coordinates give no layout.
PositionLayout positionLayout(const SourceBase& source) {
    PositionLayout layout;
    const uint64_t stride = source.stride;
    // One value cannot hold both x and y. Refusing a stride of 0 also keeps importPositions from
    // dividing by zero.
    if (stride < 2 || stride > (uint64_t{1} << 31)) {
        return layout;
    }
    auto slotOf = [&source, stride](const char* name, uint64_t& slot) {
        // Params beyond the stride lie outside the element and are not searched. Only one-letter
        // names match, in either case, and the first match wins.
        for (std::size_t i = 0; i < source.params.size() && i < stride; ++i) {
            const std::string& param = source.params[i].first;
            // toupper is undefined for negative values, which a plain char of a non-ASCII name can
            // have, hence the cast.
            if (param.size() == 1 && std::toupper(static_cast<unsigned char>(param[0])) == name[0]) {
                slot = i;
                return true;
            }
        }
        return false;
    };
    // Params X, Z, Y give x 0, z 1 and y 2. With X and Y named but no Z, hasZ is false even at
    // stride 3, and the third value is not read.
    if (slotOf("X", layout.x) && slotOf("Y", layout.y)) {
        layout.hasZ = slotOf("Z", layout.z);
    } else {
        // x is set again because slotOf may have found X before Y turned out to be missing.
        layout.x = 0;
        layout.y = 1;
        layout.z = 2;
        layout.hasZ = stride >= 3;
    }
    layout.valid = true;
    return layout;
}

}  // namespace

MeshGeometryLoader::MeshGeometryLoader(IFilePartLoader* caller, const std::string& geometryId,
                                       const std::string& geometryName)
    : DataSourceLoader(caller), mMaterialSymbols(caller->getDocumentLoader()->getMaterialSymbolTable()) {
    mMesh = std::make_unique<Daskel::Mesh>(caller->getUniqueIdOfElement(geometryId.c_str(), Daskel::ClassIds::GEOMETRY));
    mMesh->name = !geometryName.empty() ? geometryName : geometryId;
    mMesh->originalId = geometryId;
    // The counter runs over the whole document. end_mesh subtracts this starting value, so the
    // texts that failed in earlier elements are not charged to this mesh.
    mUnreadableBefore = unreadableTexts();
}

uint64_t MeshGeometryLoader::unreadableTexts() const {
    const FileLoader* fileLoader = getFileLoader();
    return fileLoader != nullptr ? fileLoader->getErrorAdapter().unreadableTexts() : 0;
}

Daskel::UniqueId MeshGeometryLoader::getExtraDataUniqueId() const {
    // An extra inside an open primitive belongs to that primitive; once it has been handed over or
    // dropped, extras belong to the mesh again.
    if (mPrimitive) {
        return mPrimitive->uniqueId;
    }
    return mMesh ? mMesh->uniqueId : Daskel::UniqueId::INVALID;
}

bool MeshGeometryLoader::begin_source(const SourceAttributes& attributes) {
    setCurrentSourceId(attributes.id);
    return true;
}

bool MeshGeometryLoader::end_source() {
    closeCurrentSource();
    return true;
}

bool MeshGeometryLoader::end_mesh() {
    if (mMesh) {
        mMesh->unreadableNumbers = unreadableTexts() - mUnreadableBefore;
    }
    // A mesh without primitives still has its vertices: a morph target needs no faces.
    if (mMesh && mMesh->primitives.getCount() == 0 && mMesh->positions.getValuesCount() == 0) {
        // Sources are otherwise imported from begin_p, so a mesh without index data has taken
        // nothing yet. The inputs of its vertices element are read directly instead.
        for (const VertexInput& input : mVertices.inputs) {
            if (input.semantic != SEMANTIC_POSITION) {
                continue;
            }
            SourceBase* source = findSourceById(sourceIdFromUri(input.sourceText.c_str()));
            if (source != nullptr && source->getDataType() == SourceBase::DATA_TYPE_FLOAT &&
                !source->isLoadedFor(SEMANTIC_POSITION)) {
                importPositions(*source);
            }
            // Only the first POSITION input counts, even when its source is missing or cannot be
            // used.
            break;
        }
    }
    returnParserToCaller();
    return true;
}

bool MeshGeometryLoader::begin_vertices(const VerticesAttributes& attributes) {
    mVertices.id = attributes.id != nullptr ? attributes.id : "";
    mVertices.name = attributes.name != nullptr ? attributes.name : "";
    return true;
}

bool MeshGeometryLoader::begin_input(const InputAttributes& attributes) {
    mCurrentVertexInput = std::make_unique<VertexInput>();
    mCurrentVertexInput->semantic = semanticFromName(attributes.semantic);
    mCurrentVertexInput->sourceText = attributes.source != nullptr ? attributes.source : "";
    mCurrentVertexInput->source = Orvane::URI(mCurrentVertexInput->sourceText);
    return true;
}

bool MeshGeometryLoader::end_input() {
    if (mCurrentVertexInput) {
        mVertices.inputs.push_back(std::move(*mCurrentVertexInput));
        mCurrentVertexInput.reset();
    }
    return true;
}

bool MeshGeometryLoader::begin_offset_input(const OffsetInputAttributes& attributes) {
    auto input = std::make_unique<OffsetInput>();
    input->semantic = semanticFromName(attributes.semantic);
    input->sourceText = attributes.source != nullptr ? attributes.source : "";
    input->source = Orvane::URI(input->sourceText);
    input->offset = attributes.offset;
    input->set = attributes.set;
    mPrimitiveInputs.addPrimitiveInput(std::move(input));
    return true;
}

Daskel::MeshPrimitive* MeshGeometryLoader::createPrimitive(int32_t kind, const char* material) {
    const Daskel::UniqueId id = createUniqueIdOfClass(Daskel::ClassIds::MESH_PRIMITIVE);
    // A new primitive may take the address of one deleted before: never trust the old arrays.
    mDestinationsPrimitive = nullptr;
    using P = Daskel::MeshPrimitive;
    switch (kind) {
    case KIND_TRIANGLES:
        mPrimitive = std::make_unique<Daskel::Triangles>(id);
        break;
    case KIND_TRISTRIPS:
        mPrimitive = std::make_unique<Daskel::MeshPrimitiveWithGroupCount>(id, P::TRIANGLE_STRIPS);
        break;
    case KIND_TRIFANS:
        mPrimitive = std::make_unique<Daskel::MeshPrimitiveWithGroupCount>(id, P::TRIANGLE_FANS);
        break;
    case KIND_POLYGONS:
        mPrimitive = std::make_unique<Daskel::MeshPrimitiveWithFaceVertexCount>(id, P::POLYGONS);
        break;
    case KIND_POLYLIST:
        mPrimitive = std::make_unique<Daskel::Polylist>(id);
        break;
    case KIND_LINESTRIPS:
        mPrimitive = std::make_unique<Daskel::MeshPrimitiveWithGroupCount>(id, P::LINE_STRIPS);
        break;
    // begin_p asks for lines with KIND_LINES, which has no case of its own; any kind not listed
    // above also becomes Lines.
    default:
        mPrimitive = std::make_unique<Daskel::Lines>(id);
        break;
    }
    if (material != nullptr) {
        mPrimitive->material = material;
        mPrimitive->materialId = static_cast<uint32_t>(mMaterialSymbols.getMaterialId(material));
    }
    return mPrimitive.get();
}

Daskel::MeshPrimitiveWithFaceVertexCount* MeshGeometryLoader::withCounts() const {
    if (!mPrimitive) {
        return nullptr;
    }
    // Lines and triangles are not of the counted class, so casting them would be undefined
    // behaviour. A new primitive type without face vertex counts must join these two cases.
    // Callers in the polygon, strip and polylist paths use the result unchecked, relying on mKind.
    switch (mPrimitive->getPrimitiveType()) {
    case Daskel::MeshPrimitive::LINES:
    case Daskel::MeshPrimitive::TRIANGLES:
        return nullptr;
    default:
        return static_cast<Daskel::MeshPrimitiveWithFaceVertexCount*>(mPrimitive.get());
    }
}

// Each array a tuple position feeds takes one index of every tuple of the p to come.
void MeshGeometryLoader::reserveIndices() {
    mIndexReservation = 0;
    if (!mPrimitive) {
        return;
    }
    uint64_t vertices = mReserveCount;
    switch (mKind) {
    case KIND_TRIANGLES:
        // The count is the document's own and may be anything; without the test a huge one would
        // wrap round to a small figure. A count of 10 triangles asks for 30 vertices.
        vertices = mReserveCount > UINT64_MAX / 3 ? UINT64_MAX : mReserveCount * 3;
        break;
    case KIND_LINES:
        vertices = mReserveCount > UINT64_MAX / 2 ? UINT64_MAX : mReserveCount * 2;
        break;
    case KIND_POLYLIST:
        // The vcount came first and tells the vertices.
        vertices = std::max(mVcountSum, mReserveCount);
        break;
    default:
        // A face or strip has a vertex at least.
        break;
    }
    // The second argument is the number of index values a vertex takes, so the reservation can be
    // judged by tuples and not by single values.
    mIndexReservation = documentReservation(vertices, mLargestOffset + 1);
    if (mIndexReservation == 0) {
        return;
    }
    Daskel::MeshPrimitive& primitive = *mPrimitive;
    const Entry* fixed[4] = {&mPositions, &mNormals, &mTangents, &mBinormals};
    Daskel::ArrayPrimitiveType<uint32_t>* arrays[4] = {&primitive.positionIndices, &primitive.normalIndices,
                                                        &primitive.tangentIndices, &primitive.binormalIndices};
    for (int k = 0; k < 4; ++k) {
        // Color and uv lists do not exist yet; createIndexLists gives them the same reservation
        // when it makes them.
        if (fixed[k]->present) {
            arrays[k]->reserve(mIndexReservation);
        }
    }
}

bool MeshGeometryLoader::begin_primitive(int32_t kind, const PrimitiveAttributes& attributes) {
    mKind = kind;
    mReserveCount = (attributes.presentAttributes & PrimitiveAttributes::COUNT_PRESENT) != 0 ? attributes.count : 0;
    if (kind == KIND_LINES) {
        // Each p of a lines element becomes a primitive of its own, created in begin_p. The
        // material is copied until then, since the attribute's text is valid only during this
        // call.
        mLinesHasMaterial = attributes.material != nullptr;
        mLinesMaterial = mLinesHasMaterial ? attributes.material : "";
        return true;
    }
    createPrimitive(kind, attributes.material);
    if (kind == KIND_POLYLIST) {
        // One vertex count a face, in the vcount to come.
        withCounts()->faceVertexCounts.reserve(documentReservation(mReserveCount));
    }
    return true;
}

void MeshGeometryLoader::importSource(const OffsetInput& input, SourceBase& source) {
    const SemanticKind semantic = input.semantic;
    const auto dataType = source.getDataType();
    // Float positions take their own path because their coordinates may have to be rearranged. A
    // position source that goes on past this test has the wrong data type and is only reported.
    if (semantic == SEMANTIC_POSITION && dataType == SourceBase::DATA_TYPE_FLOAT) {
        importPositions(source);
        return;
    }
    if (semantic == SEMANTIC_POSITION || semantic == SEMANTIC_NORMAL) {
        Daskel::MeshVertexData& target = semantic == SEMANTIC_POSITION ? mMesh->positions : mMesh->normals;
        if (dataType != SourceBase::DATA_TYPE_FLOAT) {
            // A loss of the document's data: told to the client, as the mesh's other losses.
            handleLoaderError(ERROR_DATA_NOT_VALID,
                              std::string(semantic == SEMANTIC_POSITION ? "The position source " : "The normal source ") +
                                  input.sourceText + " holds no float values. The mesh \"" + mMesh->name +
                                  "\" takes no values from it.",
                              0);
            return;
        }
        // Marked before the values go in, because the current count is where they will start. With
        // 30 values already held, the source begins at value 30, which setUpDistribution turns
        // into vertex index 10.
        source.markLoadedFor(semantic, target.getValuesCount());
        takeValues(source, target);
        return;
    }
    Daskel::MeshVertexData* target = nullptr;
    bool strideAccepted = false;
    std::string what;
    std::string allowed;
    switch (semantic) {
    case SEMANTIC_COLOR:
        target = &mMesh->colors;
        strideAccepted = source.stride == 3 || source.stride == 4;
        what = "The color source ";
        allowed = ". Dimensions between 3 (RGB) and 4 (RGBA) are allowed. ";
        break;
    case SEMANTIC_TEXCOORD:
    case SEMANTIC_UV:
        target = &mMesh->uvCoords;
        strideAccepted = source.stride >= 2 && source.stride <= 4;
        what = "The uv source ";
        allowed = ". Dimensions between 2 and 4 are allowed. ";
        break;
    case SEMANTIC_TEXTANGENT:
        target = &mMesh->tangents;
        strideAccepted = source.stride == 3;
        what = "The tangent source ";
        allowed = ". Dimensions must be 3. ";
        break;
    case SEMANTIC_TEXBINORMAL:
        target = &mMesh->binormals;
        strideAccepted = source.stride == 3;
        what = "The binormal source ";
        allowed = ". Dimensions must be 3. ";
        break;
    default:
        return;
    }
    // Marked even when the values are refused below, so that a later primitive using the same
    // source does not raise the same error again.
    source.markLoadedFor(semantic, target->getValuesCount());
    if (!strideAccepted) {
        // A loss of the document's data: the client hears of it, as of the mesh's other errors.
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          what + input.sourceText + " has a wrong dimension of " + std::to_string(source.stride) +
                              allowed + "The mesh \"" + mMesh->name + "\" takes no values from it.",
                          0);
    } else if (dataType != SourceBase::DATA_TYPE_FLOAT) {
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          what + input.sourceText + " holds no float values. The mesh \"" + mMesh->name +
                              "\" takes no values from it.",
                          0);
    } else {
        const std::span<const float> values = accessedValues(source);
        target->appendValues(values.data(), values.size(), source.id, source.stride);
    }
}

std::span<const float> MeshGeometryLoader::floatValues(const SourceBase& source) const {
    // takeValues may have moved the source's block into the mesh. It does so only into an empty
    // target, so the block begins at the target's first value and taken.count tells where it ends.
    for (const TakenBlock& taken : mTakenBlocks) {
        if (taken.source == &source) {
            const Daskel::ArrayPrimitiveType<float>* values = taken.target->getFloatValues();
            // A target that holds no floats or has become shorter than the block gives an empty
            // span, not a read past its end.
            return values != nullptr && taken.count <= values->getCount()
                       ? std::span<const float>(values->getData(), static_cast<std::size_t>(taken.count))
                       : std::span<const float>();
        }
    }
    // The cast is valid only for float sources; importSource and end_mesh test the data type
    // before they get here.
    const auto& values = static_cast<const FloatSource&>(source).values;
    return {values.getData(), static_cast<std::size_t>(values.getCount())};
}

std::span<const float> MeshGeometryLoader::accessedValues(const SourceBase& source) const {
    const std::span<const float> values = floatValues(source);
    // No element size to go by: all values are given, and the division below is avoided.
    if (source.stride == 0) {
        return values;
    }
    // The offset is held to the array's size so that the subtraction cannot wrap, and only whole
    // elements count. With 20 values, offset 2, stride 3 and a count of 10, 18 / 3 = 6 elements
    // are left, giving 18 values.
    const uint64_t offset = std::min<uint64_t>(source.accessorOffset, values.size());
    const uint64_t elements = std::min(source.accessorCount, (values.size() - offset) / source.stride);
    return values.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(elements * source.stride));
}

void MeshGeometryLoader::takeValues(SourceBase& source, Daskel::MeshVertexData& target) {
    const std::span<const float> values = accessedValues(source);
    // A block can be moved only once; a source already listed has its values in the mesh and must
    // be copied from there.
    const bool own = std::none_of(mTakenBlocks.begin(), mTakenBlocks.end(),
                                  [&source](const TakenBlock& taken) { return taken.source == &source; });
    // A move takes the source's whole array, so the accessor must cover all of it. It is also
    // limited to an empty target, because floatValues looks for the block at the target's start.
    if (target.getValuesCount() == 0 && own && values.size() == floatValues(source).size()) {
        // The block moves, nothing is copied; later inputs of the source read it where it went.
        mTakenBlocks.push_back(TakenBlock{&source, &target, values.size()});
        moveSourceValues(source, target);
    } else {
        // The qualified name selects the base class's append, which takes bare values without the
        // source name and stride that colors and uvs pass.
        target.Daskel::FloatOrDoubleArray::appendValues(values.data(), values.size());
    }
}

// The mesh keeps three coordinates per position, whatever layout the accessor gives them.
void MeshGeometryLoader::importPositions(SourceBase& source) {
    Daskel::MeshVertexData& target = mMesh->positions;
    // Marked ahead of the layout test, so a source without a usable layout is reported once and
    // not again for each primitive that names it.
    source.markLoadedFor(SEMANTIC_POSITION, target.getValuesCount());
    const PositionLayout layout = positionLayout(source);
    if (!layout.valid) {
        mSkipped = true;
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          "The positions source " + source.id + " of mesh " + mMesh->originalId +
                              " gives no two or three coordinates per vertex: the mesh is skipped.",
                          0);
        return;
    }
    // Plain x, y, z triples from the array's start already have the form the mesh keeps and need
    // no repacking.
    if (source.stride == 3 && source.accessorOffset == 0 && layout.x == 0 && layout.y == 1 && layout.hasZ &&
        layout.z == 2) {
        takeValues(source, target);
        return;
    }
    // Only whole elements that lie inside the array are read.
    const std::span<const float> values = floatValues(source);
    const uint64_t size = values.size();
    // The highest slot read in an element. An element counts as complete when this slot lies
    // inside the array, even if later slots of its stride do not.
    const uint64_t last = std::max({layout.x, layout.y, layout.hasZ ? layout.z : 0});
    const uint64_t offset = source.accessorOffset;
    uint64_t count = 0;
    // The first test must come first: it keeps size - offset from wrapping in the second.
    if (offset < size && last < size - offset) {
        // With 11 values, offset 0, stride 4 and last 2 this gives (11 - 0 - 2 - 1) / 4 + 1 = 3
        // elements, starting at 0, 4 and 8. The third lacks its fourth value, which is not read.
        count = std::min(source.accessorCount, (size - offset - last - 1) / source.stride + 1);
    }
    std::vector<float> packed;
    packed.reserve(static_cast<std::size_t>(count * 3));
    const float* data = values.data();
    for (uint64_t i = 0; i < count; ++i) {
        const float* element = data + offset + i * source.stride;
        packed.push_back(element[layout.x]);
        packed.push_back(element[layout.y]);
        packed.push_back(layout.hasZ ? element[layout.z] : 0.0f);
    }
    if (!packed.empty()) {
        target.Daskel::FloatOrDoubleArray::appendValues(packed.data(), packed.size());
    }
}

void MeshGeometryLoader::importSources() {
    for (const auto& input : mPrimitiveInputs.inputs()) {
        switch (input->semantic) {
        case SEMANTIC_POSITION:
        case SEMANTIC_NORMAL:
        case SEMANTIC_COLOR:
        case SEMANTIC_TEXCOORD:
        case SEMANTIC_UV:
        case SEMANTIC_TEXTANGENT:
        case SEMANTIC_TEXBINORMAL:
            break;
        default:
            continue;
        }
        SourceBase* source = findSourceById(sourceIdFromUri(input->sourceText.c_str()));
        // Loading is tracked per semantic, so primitives that share a source import it once for
        // each use, while a source serving two semantics goes into both arrays.
        if (source != nullptr && !source->isLoadedFor(input->semantic)) {
            importSource(*input, *source);
        }
    }
}

void MeshGeometryLoader::setUpDistribution() {
    mTuplePosition = 0;
    mPositions = mNormals = mTangents = mBinormals = Entry{};
    mColorEntries.clear();
    mUvEntries.clear();
    // This offset sets the tuple's width for distribute. It is taken over all inputs, so those
    // whose values are not kept still take up their place.
    mLargestOffset = mPrimitiveInputs.largestOffset();

    const OffsetInput* position = nullptr;
    const OffsetInput* firstOf[3] = {nullptr, nullptr, nullptr};
    // For these four semantics the first input wins and repeats are ignored; colors and uvs are
    // collected further down, where several sets are allowed.
    for (const auto& input : mPrimitiveInputs.inputs()) {
        if (input->semantic == SEMANTIC_POSITION && position == nullptr) {
            position = input.get();
        } else if (input->semantic == SEMANTIC_NORMAL && firstOf[0] == nullptr) {
            firstOf[0] = input.get();
        } else if (input->semantic == SEMANTIC_TEXTANGENT && firstOf[1] == nullptr) {
            firstOf[1] = input.get();
        } else if (input->semantic == SEMANTIC_TEXBINORMAL && firstOf[2] == nullptr) {
            firstOf[2] = input.get();
        }
    }
    if (position == nullptr) {
        handleLoaderError(ERROR_DATA_NOT_VALID, "No positions, can't import!", 1);
    } else if (SourceBase* source = findSourceById(sourceIdFromUri(position->sourceText.c_str()));
               source == nullptr) {
        handleLoaderError(ERROR_DATA_NOT_VALID, "Positions sourceBase is null.", 1);
    } else {
        // Positions are held three to a vertex once imported; a source that gives none was
        // reported when it was imported, and its mesh is skipped.
        if (positionLayout(*source).valid) {
            // The start is turned from values into vertices. If 300 values came before this
            // source, firstIndex is 100 and index 4 of the document is stored as 104.
            mPositions = Entry{true, position->offset, source->firstValueIndexFor(SEMANTIC_POSITION) / 3};
        }
    }
    Entry* entries[3] = {&mNormals, &mTangents, &mBinormals};
    for (int i = 0; i < 3; ++i) {
        if (firstOf[i] == nullptr) {
            continue;
        }
        SourceBase* source = findSourceById(sourceIdFromUri(firstOf[i]->sourceText.c_str()));
        if (source == nullptr && i == 0) {
            handleLoaderError(ERROR_DATA_NOT_VALID,
                              "The NORMAL input's source \"" + firstOf[i]->sourceText +
                                  "\" names no source of the mesh: its faces get no normals from the document.",
                              0);
        }
        // Indices count triples here, so a source of another stride gets no entry and its tuple
        // position feeds nothing.
        if (source != nullptr && source->stride == 3) {
            *entries[i] = Entry{true, firstOf[i]->offset, source->firstValueIndexFor(firstOf[i]->semantic) / 3};
        }
    }
    bool colorsBroken = false;
    bool uvsBroken = false;
    for (const auto& input : mPrimitiveInputs.inputs()) {
        const bool color = input->semantic == SEMANTIC_COLOR;
        const bool uv = input->semantic == SEMANTIC_TEXCOORD || input->semantic == SEMANTIC_UV;
        // After one source that cannot be found, the remaining inputs of that kind are passed
        // over, which also limits the error to one per kind. Entries collected before it stay.
        if ((!color && !uv) || (color && colorsBroken) || (uv && uvsBroken)) {
            continue;
        }
        SourceBase* source = findSourceById(sourceIdFromUri(input->sourceText.c_str()));
        if (source == nullptr) {
            handleLoaderError(ERROR_DATA_NOT_VALID, "SourceBase of tex coords with semantic TEXCOORD not valid!", 0);
            (color ? colorsBroken : uvsBroken) = true;
            continue;
        }
        // Such a source has no elements to index, and the division below would fail on it.
        if (source->stride == 0) {
            continue;
        }
        // The start is counted in elements of the source's own stride: 120 values before a uv
        // source of stride 2 give 60.
        ListEntry entry{source->id, input->offset, source->stride, input->set,
                        source->firstValueIndexFor(input->semantic) / source->stride};
        (color ? mColorEntries : mUvEntries).push_back(std::move(entry));
    }
}

bool MeshGeometryLoader::begin_p() {
    // resetPrimitive leaves KIND_NONE behind, so a p outside an open primitive element is refused.
    if (mKind == KIND_NONE) {
        return false;
    }
    if (mKind == KIND_LINES) {
        createPrimitive(KIND_LINES, mLinesHasMaterial ? mLinesMaterial.c_str() : nullptr);
    }
    // Polygons and strips set this up at their first p and keep it for the rest. Lines need it
    // each time because each p has a new primitive. The order matters: setUpDistribution reads
    // where importSources put the values, buildDestinations reads its entries, and reserveIndices
    // its largest offset.
    if (mKind == KIND_TRIANGLES || mKind == KIND_LINES || mPCount == 0) {
        importSources();
        setUpDistribution();
        buildDestinations();
        reserveIndices();
    }
    return true;
}

void MeshGeometryLoader::buildDestinations() {
    mDestinations.clear();
    mDestinationRows.clear();
    const Entry* fixed[4] = {&mPositions, &mNormals, &mTangents, &mBinormals};
    for (int k = 0; k < 4; ++k) {
        if (fixed[k]->present) {
            Destination destination;
            destination.offset = fixed[k]->offset;
            destination.firstIndex = fixed[k]->firstIndex;
            // The cast works only while the first four values of Destination::Kind stand in the
            // order of the array above.
            destination.kind = static_cast<Destination::Kind>(k);
            mDestinations.push_back(destination);
        }
    }
    for (int k = 0; k < 2; ++k) {
        const std::vector<ListEntry>& entries = k == 0 ? mColorEntries : mUvEntries;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            Destination destination;
            destination.offset = entries[e].offset;
            destination.firstIndex = entries[e].firstIndex;
            destination.kind = k == 0 ? Destination::COLORS : Destination::UVS;
            // Remembers the list's number, since the sort below changes the order of the
            // destinations.
            destination.entry = e;
            mDestinations.push_back(destination);
        }
    }
    // Sorting brings inputs of equal offset together, so that one index value can be handed to all
    // of them as a single run.
    std::stable_sort(mDestinations.begin(), mDestinations.end(),
                     [](const Destination& a, const Destination& b) { return a.offset < b.offset; });
    // With positions at offset 0 and normals and uvs both at 1, the rows are offset 0 with
    // destinations 0 to 1 and offset 1 with 1 to 3, the end being exclusive.
    for (std::size_t d = 0; d < mDestinations.size(); ++d) {
        if (mDestinationRows.empty() || mDestinationRows.back().offset != mDestinations[d].offset) {
            DestinationRow row;
            row.offset = mDestinations[d].offset;
            row.begin = d;
            mDestinationRows.push_back(row);
        }
        DestinationRow& row = mDestinationRows.back();
        row.end = d + 1;
        row.feedsColors = row.feedsColors || mDestinations[d].kind == Destination::COLORS;
        row.feedsUvs = row.feedsUvs || mDestinations[d].kind == Destination::UVS;
    }
    mNextRow = 0;
    // The destinations have no array pointers yet; null here makes distribute look them up at the
    // next data.
    mDestinationsPrimitive = nullptr;
}

void MeshGeometryLoader::resolveDestinations() {
    Daskel::MeshPrimitive& primitive = *mPrimitive;
    // True while lists are still to be made. With no entries of the kind the flag is false at once
    // and does not hold up the whole-tuple path.
    mColorListsPending = primitive.colorIndices.getCount() < mColorEntries.size();
    mUvListsPending = primitive.uvCoordIndices.getCount() < mUvEntries.size();
    for (Destination& destination : mDestinations) {
        switch (destination.kind) {
        case Destination::POSITIONS:
            destination.indices = &primitive.positionIndices;
            break;
        case Destination::NORMALS:
            destination.indices = &primitive.normalIndices;
            break;
        case Destination::TANGENTS:
            destination.indices = &primitive.tangentIndices;
            break;
        case Destination::BINORMALS:
            destination.indices = &primitive.binormalIndices;
            break;
        case Destination::COLORS:
        case Destination::UVS: {
            auto& lists = destination.kind == Destination::COLORS ? primitive.colorIndices : primitive.uvCoordIndices;
            // A list not created yet is reached only after its creation looks the arrays up again.
            destination.indices = destination.entry < lists.getCount() ? &lists[destination.entry]->indices : nullptr;
            break;
        }
        }
    }
    // Records whose arrays the pointers belong to. distribute compares it with the current
    // primitive, and cutPartialVertex touches no array when they differ.
    mDestinationsPrimitive = mPrimitive.get();
}

void MeshGeometryLoader::createIndexLists(const std::vector<ListEntry>& entries,
                                          Daskel::PointerArray<Daskel::IndexList>& lists) {
    // Starts from the lists that exist, so a second call adds none, and keeps list n matched to
    // entry n, which destination.entry relies on.
    while (lists.getCount() < entries.size()) {
        const ListEntry& source = entries[lists.getCount()];
        auto* list = new Daskel::IndexList();
        list->name = source.name;
        list->stride = source.stride;
        list->setIndex = source.set;
        list->initialIndex = source.firstIndex;
        list->indices.reserve(mIndexReservation);
        lists.append(list);
    }
}

// Tuples wider than this go value by value.
constexpr uint64_t WHOLE_TUPLE_WIDTH = 64;

void MeshGeometryLoader::distribute(const uint64_t* values, uint64_t count) {
    if (!mPrimitive) {
        return;
    }
    if (mDestinationsPrimitive != mPrimitive.get()) {
        resolveDestinations();
    }
    const std::size_t rows = mDestinationRows.size();
    const uint64_t largest = mLargestOffset;
    const uint64_t width = largest + 1;
    // Position and row are carried over from the last call, which may have stopped in the middle
    // of a tuple.
    uint64_t p = mTuplePosition;
    std::size_t r = mNextRow;
    uint64_t i = 0;
    while (i < count) {
        // Whole blocks need a start at a tuple boundary and arrays that exist: the pointers of
        // lists still to be made are null. A primitive with colors or uvs therefore sends its
        // first tuple through the slower path, which creates them.
        if (p == 0 && largest < WHOLE_TUPLE_WIDTH && count - i >= width && !mColorListsPending &&
            !mUvListsPending) {
            // Whole tuples: each array takes its column of the block at once.
            const uint64_t tuples = (count - i) / width;
            // With 20 values and a width of 3, 6 tuples use up 18 values. The last 2 go through
            // the value-by-value path and leave the position at 2 for the next call.
            for (const Destination& destination : mDestinations) {
                Daskel::ArrayPrimitiveType<uint32_t>& indices = *destination.indices;
                const uint64_t filled = indices.getCount();
                // The values are written past the current count, so the space has to be there
                // first and the count may be raised only afterwards.
                indices.reserve(filled + tuples);
                uint32_t* out = indices.getData() + filled;
                const uint64_t* in = values + i + destination.offset;
                const uint64_t first = destination.firstIndex;
                for (uint64_t t = 0; t < tuples; ++t) {
                    out[t] = static_cast<uint32_t>(in[t * width] + first);
                }
                indices.setCount(filled + tuples);
            }
            i += tuples * width;
            mVertexCount += tuples;
            continue;
        }
        // Rows are sorted by offset, so only the next one needs comparing; a position without a
        // row feeds nothing.
        if (r < rows && mDestinationRows[r].offset == p) {
            const DestinationRow& row = mDestinationRows[r];
            if ((row.feedsColors && mColorListsPending) || (row.feedsUvs && mUvListsPending)) {
                // The lists of a kind come into being with the first index of that kind.
                if (row.feedsColors) {
                    createIndexLists(mColorEntries, mPrimitive->colorIndices);
                }
                if (row.feedsUvs) {
                    createIndexLists(mUvEntries, mPrimitive->uvCoordIndices);
                }
                // Fetches the pointers of the new lists, which the append below would otherwise
                // find null, and clears the pending flags.
                resolveDestinations();
            }
            const uint64_t v = values[i];
            for (std::size_t d = row.begin; d < row.end; ++d) {
                mDestinations[d].indices->append(static_cast<uint32_t>(v + mDestinations[d].firstIndex));
            }
            ++r;
        }
        // The last position of the tuple completes a vertex; a vertex cut short is thus not in
        // mVertexCount.
        if (p >= largest) {
            p = 0;
            r = 0;
            ++mVertexCount;
            ++i;
        } else {
            // Positions that feed nothing are passed over together.
            const uint64_t next = r < rows && mDestinationRows[r].offset < largest ? mDestinationRows[r].offset : largest;
            // Limited by the data left as well as by the next row. At position 1 with the next row
            // at 4 and two values left, the step is 2. The row just served has been passed, so
            // next lies beyond p and the loop moves on by at least one value.
            const uint64_t step = std::min(next - p, count - i);
            p += step;
            i += step;
        }
    }
    mTuplePosition = p;
    mNextRow = r;
}

bool MeshGeometryLoader::data_p(const uint64_t* values, uint64_t count) {
    distribute(values, count);
    return true;
}

bool MeshGeometryLoader::data_h(const uint64_t* values, uint64_t count) {
    // Holes of a face whose outline gave no vertices have nothing to cut and are ignored.
    if (!mSkipHoles) {
        distribute(values, count);
    }
    return true;
}

bool MeshGeometryLoader::data_vcount(const uint64_t* values, uint64_t count) {
    Daskel::MeshPrimitiveWithFaceVertexCount* primitive = withCounts();
    for (uint64_t i = 0; i < count; ++i) {
        if (primitive != nullptr) {
            primitive->faceVertexCounts.append(static_cast<int32_t>(values[i]));
        }
        // Used in reserveIndices for the reservation only; which faces really have their vertices
        // is settled in keepWholePolylistFaces.
        mVcountSum += values[i];
    }
    return true;
}

void MeshGeometryLoader::dropLastIndices(uint64_t vertices) {
    auto shorten = [vertices](auto& indices) {
        // Arrays of inputs the primitive does not have are empty, so the count stops at 0 and does
        // not wrap. mVertexCount is left alone: it tells the vertices read, not those kept.
        indices.setCount(indices.getCount() > vertices ? indices.getCount() - vertices : 0);
    };
    // Each array holds one index per vertex for its input.
    shorten(mPrimitive->positionIndices);
    shorten(mPrimitive->normalIndices);
    shorten(mPrimitive->tangentIndices);
    shorten(mPrimitive->binormalIndices);
    for (auto* list : mPrimitive->colorIndices) {
        shorten(list->indices);
    }
    for (auto* list : mPrimitive->uvCoordIndices) {
        shorten(list->indices);
    }
}

void MeshGeometryLoader::closeGroup(uint64_t minimumVertices, uint64_t faceReduction) {
    const uint64_t vertices = mVertexCount - mGroupStart;
    // Moved on before the returns below, so the next group is measured from its own first vertex
    // even if this one is dropped.
    mGroupStart = mVertexCount;
    if (vertices == 0) {
        return;
    }
    auto* primitive = static_cast<Daskel::MeshPrimitiveWithGroupCount*>(withCounts());
    // The vertex counts alone tell which indices belong to which group. Indices of a group without
    // a count would shift all groups after it, so they are removed.
    if (vertices < minimumVertices) {
        dropLastIndices(vertices);
        ++mLosses.shortGroups;
        return;
    }
    primitive->faceVertexCounts.append(static_cast<int32_t>(vertices));
    ++primitive->groupCount;
    // A strip of 5 vertices with a reduction of 2 makes 3 triangles, a line strip of 5 with 1
    // makes 4 segments. The minimum exceeds the reduction in both uses, so this cannot wrap.
    mFaceCount += vertices - faceReduction;
}

bool MeshGeometryLoader::end_p() {
    if (mKind == KIND_NONE) {
        return false;
    }
    ++mPCount;
    if (!mPrimitive) {
        return true;
    }
    // Comes before a group is closed because dropLastIndices removes whole vertices: an index of a
    // partial one would put the arrays out of step.
    cutPartialVertex();
    const uint64_t vertices = mVertexCount - mGroupStart;
    switch (mKind) {
    case KIND_POLYGONS:
        if (vertices > 0) {
            withCounts()->faceVertexCounts.append(static_cast<int32_t>(vertices));
            ++mFaceCount;
        }
        mGroupStart = mVertexCount;
        break;
    case KIND_POLYGON_HOLES:
        // The outline of a polygon with holes. When it is empty, the h elements that follow are
        // skipped by data_h.
        if (vertices == 0) {
            mSkipHoles = true;
        } else {
            withCounts()->faceVertexCounts.append(static_cast<int32_t>(vertices));
            ++mFaceCount;
            mSkipHoles = false;
        }
        mGroupStart = mVertexCount;
        break;
    case KIND_TRISTRIPS:
    case KIND_TRIFANS:
        closeGroup(3, 2);
        break;
    case KIND_LINESTRIPS:
        closeGroup(2, 1);
        break;
    case KIND_LINES:
        if (mVertexCount >= 2) {
            mPrimitive->faceCount = mVertexCount / 2;
            mMesh->primitives.append(mPrimitive.release());
        }
        mPrimitive.reset();
        // The inputs are kept because further p of the same lines element use them. The reset also
        // sets KIND_NONE, so the kind is put back afterwards; otherwise the next begin_p would
        // refuse.
        resetPrimitive(true);
        mKind = KIND_LINES;
        break;
    // Triangles and polylists gather all their vertices first and are divided into faces in
    // end_primitive.
    default:
        break;
    }
    return true;
}

bool MeshGeometryLoader::begin_ph() {
    // Holes stay off until end_p has seen an outline with vertices.
    mSkipHoles = true;
    mKind = KIND_POLYGON_HOLES;
    return true;
}

bool MeshGeometryLoader::end_h() {
    if (mPrimitive) {
        cutPartialVertex();
    }
    const uint64_t vertices = mVertexCount - mGroupStart;
    if (vertices > 0 && withCounts() != nullptr) {
        // A negative count marks a hole of the face before it: an outline of 8 with a hole of 4 is
        // stored as 8, -4. Holes do not raise mFaceCount. A skipped hole gave no vertices and adds
        // no count.
        withCounts()->faceVertexCounts.append(-static_cast<int32_t>(vertices));
        mGroupStart = mVertexCount;
    }
    return true;
}

bool MeshGeometryLoader::end_ph() {
    // The p inside was counted too, so a ph adds two. begin_p only asks whether the count is 0.
    ++mPCount;
    // The element goes on as polygons, and without this a plain p after it would be taken for an
    // outline with holes.
    mKind = KIND_POLYGONS;
    return true;
}

void MeshGeometryLoader::resetPrimitive(bool keepInputs) {
    mSkipHoles = true;
    mVertexCount = 0;
    mGroupStart = 0;
    mVcountSum = 0;
    mFaceCount = 0;
    mPCount = 0;
    mIndexReservation = 0;
    mTuplePosition = 0;
    mNextRow = 0;
    mPrimitive.reset();
    mDestinationsPrimitive = nullptr;
    mLosses = IndexLosses{};
    // Inputs belong to the whole element, so they are dropped only when the element ends.
    if (!keepInputs) {
        mPrimitiveInputs.clear();
    }
    mKind = KIND_NONE;
}

void MeshGeometryLoader::cutPartialVertex() {
    // The pointers are used only if they belong to the current primitive; they are not looked up
    // anew after a change of primitive until data arrives.
    if (mTuplePosition != 0 && mDestinationsPrimitive == mPrimitive.get()) {
        mLosses.partialValues += mTuplePosition;
        // Every array a position before the cut feeds took one index of the partial vertex.
        for (const Destination& destination : mDestinations) {
            // Seven values at a width of 3 leave the position at 1: the arrays fed from offset 0
            // lose one index, those from 1 and 2 got none and stay as they are.
            if (destination.offset < mTuplePosition && destination.indices != nullptr &&
                destination.indices->getCount() > 0) {
                destination.indices->setCount(destination.indices->getCount() - 1);
            }
        }
    }
    // The next p must start on a whole vertex; a position left over would hand its values to the
    // wrong inputs.
    mTuplePosition = 0;
    mNextRow = 0;
}

bool MeshGeometryLoader::keepWholePolylistFaces() {
    Daskel::ArrayPrimitiveType<int32_t>& counts = withCounts()->faceVertexCounts;
    // The faces whose vertices all came, in order; the first that lacks any ends them.
    uint64_t faces = 0;
    uint64_t corners = 0;
    for (const int32_t count : counts) {
        // corners does not pass mVertexCount, so the subtraction cannot wrap. A vcount of 4 3 4
        // with 8 vertices keeps two faces with 7 corners and loses the third.
        if (count < 0 || static_cast<uint64_t>(count) > mVertexCount - corners) {
            break;
        }
        corners += static_cast<uint64_t>(count);
        ++faces;
    }
    mLosses.lostFaces += counts.getCount() - faces;
    if (mVertexCount > corners) {
        // Past the last whole face: the vertices of a face cut short, or more than the vcount gives.
        if (faces == counts.getCount()) {
            mLosses.extraVertices += mVertexCount - corners;
        }
        dropLastIndices(mVertexCount - corners);
    }
    // The counts are cut along with the indices, so that they again add up to the vertices kept.
    counts.setCount(faces);
    // False when no face has a vertex, even if the vcount held zeros; end_primitive then drops the
    // primitive.
    return corners != 0;
}

void MeshGeometryLoader::reportIndexLosses() {
    const IndexLosses& l = mLosses;
    // Lines make no faces: a client that takes no lines says so of the whole element.
    if (mKind == KIND_LINESTRIPS ||
        (l.partialValues == 0 && l.extraVertices == 0 && l.lostFaces == 0 && l.shortGroups == 0)) {
        return;
    }
    const char* element = "polygons";
    switch (mKind) {
    case KIND_TRIANGLES: element = "triangles"; break;
    case KIND_TRISTRIPS: element = "tristrips"; break;
    case KIND_TRIFANS: element = "trifans"; break;
    case KIND_POLYLIST: element = "polylist"; break;
    default: break;
    }
    auto counted = [](uint64_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    // One part for each kind of loss, joined below as "a", "a and b" or "a, b and c".
    std::vector<std::string> parts;
    if (l.partialValues != 0) {
        parts.push_back(counted(l.partialValues, "index value", "index values") + " of vertices cut short (a vertex takes " +
                        std::to_string(mLargestOffset + 1) + ")");
    }
    if (l.extraVertices != 0) {
        parts.push_back(counted(l.extraVertices, "vertex", "vertices") +
                        (mKind == KIND_TRIANGLES ? " past its last whole triangle" : " past the faces of its vcount"));
    }
    if (l.lostFaces != 0) {
        parts.push_back(counted(l.lostFaces, "face", "faces") + " of its vcount whose vertices it does not hold");
    }
    if (l.shortGroups != 0) {
        parts.push_back(counted(l.shortGroups, "strip or fan", "strips or fans") + " of fewer than three vertices");
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    handleLoaderError(ERROR_DATA_NOT_VALID,
                      "Mesh \"" + mMesh->name + "\": left out of a " + element + " element: " + text +
                          ". Its whole faces are kept.",
                      0);
}

bool MeshGeometryLoader::end_primitive() {
    // Lines were handed to the mesh one by one in end_p, so only the element's state is left to
    // clear.
    if (mKind == KIND_LINES || !mPrimitive) {
        resetPrimitive(false);
        return true;
    }
    bool keep = false;
    switch (mKind) {
    case KIND_TRIANGLES:
        // 11 vertices make 3 triangles; the 2 left over are removed from the arrays and counted as
        // extra.
        mFaceCount = mVertexCount / 3;
        keep = mFaceCount != 0;
        // The vertices past the last whole triangle make none.
        if (const uint64_t extra = mVertexCount % 3; extra != 0) {
            dropLastIndices(extra);
            mLosses.extraVertices += extra;
        }
        break;
    case KIND_POLYLIST:
        keep = keepWholePolylistFaces();
        mFaceCount = withCounts()->faceVertexCounts.getCount();
        break;
    default:
        // end_p and closeGroup have counted these faces as they closed.
        keep = mFaceCount != 0;
        break;
    }
    // Has to run before resetPrimitive, which clears the losses and the kind it reads.
    reportIndexLosses();
    if (keep) {
        mPrimitive->faceCount = mFaceCount;
        // The pointer is released to the mesh's list; a primitive that is not kept is deleted by
        // the reset below.
        mMesh->primitives.append(mPrimitive.release());
    }
    resetPrimitive(false);
    return true;
}

}  // namespace Morrask
