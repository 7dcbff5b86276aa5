// The mesh loader: a mesh's sources into its vertex data, and the indices of its
// primitives distributed over their index lists by input offset.
#pragma once

#include "loader/SourceLoaders.h"

#include "framework/Geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Morrask {

class MeshGeometryLoader : public DataSourceLoader {
public:
    MeshGeometryLoader(IFilePartLoader* caller, const std::string& geometryId, const std::string& geometryName);

    Daskel::UniqueId getExtraDataUniqueId() const override;

    bool begin_source(const SourceAttributes& attributes);
    bool end_source();
    bool end_mesh();
    bool begin_vertices(const VerticesAttributes& attributes);
    bool begin_input(const InputAttributes& attributes);
    bool end_input();
    bool begin_offset_input(const OffsetInputAttributes& attributes);
    // Every primitive element; `kind` is the element's primitive kind.
    bool begin_primitive(int32_t kind, const PrimitiveAttributes& attributes);
    bool end_primitive();
    bool begin_p();
    bool end_p();
    bool data_p(const uint64_t* values, uint64_t count);
    bool data_vcount(const uint64_t* values, uint64_t count);
    bool begin_ph();
    bool end_ph();
    bool end_h();
    bool data_h(const uint64_t* values, uint64_t count);

    // Null when the mesh is skipped (its positions cannot be read).
    Daskel::Mesh* getMesh() const { return mSkipped ? nullptr : mMesh.get(); }

    enum PrimitiveKind : int32_t {
        KIND_NONE = 0,
        KIND_TRIANGLES = 1,
        KIND_TRISTRIPS = 2,
        KIND_TRIFANS = 3,
        KIND_POLYGONS = 4,
        KIND_POLYGON_HOLES = 5,
        KIND_POLYLIST = 6,
        KIND_LINESTRIPS = 7,
        KIND_LINES = 8,
    };

private:
    struct Entry {
        bool present = false;
        uint64_t offset = 0;
        uint64_t firstIndex = 0;
    };
    struct ListEntry {
        std::string name;
        uint64_t offset = 0;
        uint64_t stride = 0;
        uint64_t set = 0;
        uint64_t firstIndex = 0;
    };

    // One index array fed by a tuple position: the value plus the first index is appended.
    struct Destination {
        enum Kind : int32_t { POSITIONS, NORMALS, TANGENTS, BINORMALS, COLORS, UVS };
        uint64_t offset = 0;
        uint64_t firstIndex = 0;
        Kind kind = POSITIONS;
        // Entry of the colour or uv list.
        std::size_t entry = 0;
        Daskel::ArrayPrimitiveType<uint32_t>* indices = nullptr;
    };
    // The destinations [begin, end) of one tuple position that feeds any.
    struct DestinationRow {
        uint64_t offset = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
        bool feedsColors = false;
        bool feedsUvs = false;
    };

    Daskel::MeshPrimitive* createPrimitive(int32_t kind, const char* material);
    void importSources();
    void importSource(const OffsetInput& input, SourceBase& source);
    void importPositions(SourceBase& source);
    // A float source's values, wherever its block is now.
    std::span<const float> floatValues(const SourceBase& source) const;
    // The values of the whole elements its accessor counts, from the accessor's offset: the values
    // as they stand for a source without accessor.
    std::span<const float> accessedValues(const SourceBase& source) const;
    // Positions and normals: an empty target takes the source's own block over when the accessor
    // reads it whole, else the values it reads are appended.
    void takeValues(SourceBase& source, Daskel::MeshVertexData& target);
    void setUpDistribution();
    void buildDestinations();
    void resolveDestinations();
    void createIndexLists(const std::vector<ListEntry>& entries, Daskel::PointerArray<Daskel::IndexList>& lists);
    void distribute(const uint64_t* values, uint64_t count);
    void closeGroup(uint64_t minimumVertices, uint64_t faceReduction);
    void dropLastIndices(uint64_t vertices);
    // A vertex whose values stop short of the primitive's inputs is left out: the indices
    // it gave the arrays come off again, and the next p starts a vertex of its own.
    void cutPartialVertex();
    // A polylist keeps the faces of its vcount whose vertices it holds, and no vertex past them.
    bool keepWholePolylistFaces();
    // The loader error that names what the ending primitive left out, when anything.
    void reportIndexLosses();
    void resetPrimitive(bool keepInputs);
    Daskel::MeshPrimitiveWithFaceVertexCount* withCounts() const;
    // The texts of the file the parser could not read so far.
    uint64_t unreadableTexts() const;
    void reserveIndices();

    // A source's block that a target of the mesh took over: its values stand at the target's start.
    struct TakenBlock {
        const SourceBase* source = nullptr;
        const Daskel::MeshVertexData* target = nullptr;
        uint64_t count = 0;
    };

    std::unique_ptr<Daskel::Mesh> mMesh;
    std::vector<TakenBlock> mTakenBlocks;
    MaterialSymbolTable& mMaterialSymbols;
    VertexInputList mVertices;
    std::unique_ptr<VertexInput> mCurrentVertexInput;
    PrimitiveInputList mPrimitiveInputs{mVertices};
    int32_t mKind = KIND_NONE;
    std::unique_ptr<Daskel::MeshPrimitive> mPrimitive;
    uint64_t mTuplePosition = 0;
    uint64_t mLargestOffset = 0;
    uint64_t mVertexCount = 0;
    uint64_t mGroupStart = 0;
    uint64_t mVcountSum = 0;
    uint64_t mFaceCount = 0;
    uint64_t mPCount = 0;
    bool mSkipHoles = true;
    Entry mPositions;
    Entry mNormals;
    Entry mTangents;
    Entry mBinormals;
    std::vector<ListEntry> mColorEntries;
    std::vector<ListEntry> mUvEntries;
    // The entries above by tuple position, built with them; rows in ascending offset.
    std::vector<Destination> mDestinations;
    std::vector<DestinationRow> mDestinationRows;
    // The first row whose offset is not below the tuple position.
    std::size_t mNextRow = 0;
    // The primitive whose arrays the destinations point at; null when they must be looked up again.
    const Daskel::MeshPrimitive* mDestinationsPrimitive = nullptr;
    // The colour or uv lists are still to be created by the first index that reaches one.
    bool mColorListsPending = false;
    bool mUvListsPending = false;
    std::string mLinesMaterial;
    bool mLinesHasMaterial = false;
    uint64_t mReserveCount = 0;
    // Room reserved for each index array of the primitive that its p fills.
    uint64_t mIndexReservation = 0;
    bool mSkipped = false;
    uint64_t mUnreadableBefore = 0;
    // What the current primitive's index lists hold that makes no whole face.
    struct IndexLosses {
        // Values of vertices cut short.
        uint64_t partialValues = 0;
        // Vertices past the last whole triangle, or past the faces a polylist's vcount gives.
        uint64_t extraVertices = 0;
        // Polylist faces whose vertices the p does not hold.
        uint64_t lostFaces = 0;
        // Strips or fans too short for a face.
        uint64_t shortGroups = 0;
    };
    IndexLosses mLosses;
};

}  // namespace Morrask
