/*
 * Turns the primitives of one mesh into a single host object, a triangle mesh or a polygon mesh,
 * and files it under the geometry's id. Before anything is built, the texture and colour sets are
 * located, each face is tested, and map channels are handed out to the sets that usable primitives
 * refer to. The builders then walk the surviving faces through shared templates that number them
 * the same way for positions, normals and maps. That common numbering, held in keptFaces and
 * keptCounts, is what keeps the separate face tables of the host object in step. Faces left out
 * are counted on the way and reported at the end.
 */
#include "importer/GeometryImporter.h"

#include "hostlink/HostText.h"
#include "importer/DocumentImporter.h"
#include "importer/FloatOrDoubleValues.h"

#include "base/StringUtils.h"

#include "host/sdk/Interface.h"
#include "host/sdk/Objects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Tavrin {

namespace {

using Primitive = Daskel::MeshPrimitive;

constexpr int32_t MAX_CHANNEL = 99;

// The range test relies on the face kinds standing together in the enumeration, from POLYGONS to
// TRIANGLE_STRIPS. Null and line primitives fail it.
bool isFaceKind(const Primitive* p)
{
    return p != nullptr && p->getPrimitiveType() >= Primitive::POLYGONS &&
           p->getPrimitiveType() <= Primitive::TRIANGLE_STRIPS;
}

bool hasCounts(const Primitive& p)
{
    return p.getPrimitiveType() != Primitive::TRIANGLES;
}

// The cast is valid just for face kinds that carry counts, so a caller has to rule out line
// primitives first. Plain triangles get an empty list instead of a cast.
const Daskel::ArrayPrimitiveType<int32_t>& faceCounts(const Primitive& p)
{
    static const Daskel::ArrayPrimitiveType<int32_t> none;
    return hasCounts(p) ? static_cast<const Daskel::MeshPrimitiveWithFaceVertexCount&>(p).faceVertexCounts : none;
}

// Calls face(corners...) for each triangle of a primitive, in the host's order, with
// positions into its index lists.
template <typename Face>
void eachTriangle(const Primitive& p, Face face)
{
    const uint64_t n = p.positionIndices.getCount();
    // A run of 5 corners starting at 0 gives the fan 0 1 2, 0 2 3, 0 3 4 and the strip 0 1 2, 2 1
    // 3, 2 3 4. Every second strip triangle swaps its first two corners so that all of them wind
    // the same way.
    switch (p.getPrimitiveType()) {
    case Primitive::TRIANGLES:
        for (uint64_t i = 0; i + 2 < n; i += 3)
            face(i, i + 1, i + 2);
        break;
    case Primitive::TRIANGLE_FANS:
    case Primitive::TRIANGLE_STRIPS: {
        const bool strip = p.getPrimitiveType() == Primitive::TRIANGLE_STRIPS;
        uint64_t s = 0;
        for (int32_t c : faceCounts(p)) {
            for (uint64_t k = s + 2; k < s + uint64_t(c < 0 ? 0 : c); ++k) {
                if (!strip)
                    face(s, k - 1, k);
                else if ((k - s) % 2 == 0)
                    face(k - 2, k - 1, k);
                else
                    face(k - 1, k - 2, k);
            }
            // A run too short for a triangle still moves the start on, or the runs after it would
            // read the wrong corners.
            s += uint64_t(c < 0 ? 0 : c);
        }
        break;
    }
    default:
        break;
    }
}

// Calls polygon(offset, corners) for each face of a polygon primitive; holes are dropped.
template <typename Polygon>
void eachPolygon(const Primitive& p, Polygon polygon)
{
    uint64_t offset = 0;
    for (int32_t c : faceCounts(p)) {
        // A negative count is a hole whose corners still take up room in the index lists. Counts
        // 4, -3, 5 give polygons at offset 0 with 4 corners and at offset 7 with 5. The widening
        // to 64 bits lets the lowest 32-bit value be negated.
        const uint64_t size = uint64_t(std::llabs(int64_t(c)));
        if (c > 0)
            polygon(offset, size);
        offset += size;
    }
}

// Calls corners(list of positions) for every face of any kind.
template <typename Corners>
void eachFace(const Primitive& p, Corners corners)
{
    // The order of calls made here is the face order that keptFaces is indexed by, so it has to be
    // the same on each walk. The list passed to the callback is reused for the next face; a
    // callback must not hold on to it.
    if (p.getPrimitiveType() == Primitive::POLYGONS || p.getPrimitiveType() == Primitive::POLYLIST) {
        std::vector<uint64_t> at;
        eachPolygon(p, [&](uint64_t offset, uint64_t size) {
            at.resize(size);
            for (uint64_t i = 0; i < size; ++i)
                at[i] = offset + i;
            corners(at);
        });
    } else {
        std::vector<uint64_t> at(3);
        eachTriangle(p, [&](uint64_t a, uint64_t b, uint64_t c) {
            at[0] = a;
            at[1] = b;
            at[2] = c;
            corners(at);
        });
    }
}

// A texture-coordinate set fills its channel, a colour set only channel 0.
bool getsVertices(const GeometryImporter::SetKey& key, int32_t channel)
{
    return key.first >= 0 || channel == 0;
}

// Whether check(list, is colour) holds for every colour and texture list of the primitive.
template <typename Check>
bool mapListsPass(const Primitive& p, Check check)
{
    // Null lists are handed to the check as well, so each check has to deal with them itself.
    for (const Daskel::IndexList* list : p.colorIndices)
        if (!check(list, true))
            return false;
    for (const Daskel::IndexList* list : p.uvCoordIndices)
        if (!check(list, false))
            return false;
    return true;
}

MtlID faceMaterial(const Primitive& p)
{
    // Material ids are cut to their low 16 bits: 65537 becomes 1.
    return MtlID(p.materialId & 0xFFFF);
}

}  // namespace

uint64_t GeometryImporter::getTriangleCount(const Primitive& p)
{
    switch (p.getPrimitiveType()) {
    case Primitive::TRIANGLES:
        return p.positionIndices.getCount() / 3;
    case Primitive::TRIANGLE_FANS:
    case Primitive::TRIANGLE_STRIPS: {
        uint64_t count = 0;
        // A run of c corners makes c - 2 triangles, so runs of 5 and 4 count 3 + 2 = 5. Runs below
        // 3 add nothing, and without the test the unsigned subtraction would wrap.
        for (int32_t c : faceCounts(p))
            if (c > 2)
                count += uint64_t(c) - 2;
        return count;
    }
    default:
        return 0;
    }
}

// An index list names its set by the index its first element has in the whole block. If the first
// set holds 4 elements, the second starts at 4, so a list with initialIndex 4 is at position 1.
// False means that no set starts there.
bool GeometryImporter::setPosition(const Daskel::IndexList& list, bool color, uint64_t& position) const
{
    const auto& starts = color ? colorSetStarts : textureSetStarts;
    auto it = starts.find(list.initialIndex);
    if (it == starts.end())
        return false;
    position = it->second;
    return true;
}

int32_t GeometryImporter::listChannel(const Daskel::IndexList& list, bool color) const
{
    uint64_t position = 0;
    if (!setPosition(list, color, position))
        return -1;
    const int32_t set = static_cast<int32_t>(list.setIndex);
    // Colour sets are keyed by the complement of their number, so colour set 0 is -1 and colour
    // set 1 is -2. They cannot collide with texture sets of the same number, and the sign tells
    // the two kinds apart.
    auto it = channelTable.find({color ? ~set : set, position});
    return it == channelTable.end() ? -1 : it->second;
}

// Decides on the whole primitive, before its faces are looked at one by one. What passes
// guarantees that every corner position the face walks produce lies inside positionIndices, which
// faceInRange and the builders rely on when they index it.
bool GeometryImporter::isUsable(const Primitive* p) const
{
    if (!isFaceKind(p))
        return false;
    const uint64_t n = p->positionIndices.getCount();
    if (p->getPrimitiveType() == Primitive::TRIANGLES) {
        if (n % 3 != 0)
            return false;
    } else {
        // The counts must fit the index lists; fans and strips have no holes.
        uint64_t corners = 0;
        for (int32_t c : faceCounts(*p)) {
            if (c < 0 && p->getPrimitiveType() != Primitive::POLYGONS && p->getPrimitiveType() != Primitive::POLYLIST)
                return false;
            corners += uint64_t(std::llabs(int64_t(c)));
            // Testing after each addition ends the walk at the first count that overruns the list.
            // A sum below n passes, and the indices left over are not used.
            if (corners > n)
                return false;
        }
    }
    return true;
}

bool GeometryImporter::faceInRange(const Primitive& p, const std::vector<uint64_t>& at) const
{
    // A normal or map list counts just when it is as long as the position list. A list of another
    // length is not written by the builders, so it costs no face here either.
    const uint64_t n = p.positionIndices.getCount();
    const uint64_t positions = FloatOrDoubleValues(mesh.positions).size() / 3;
    for (uint64_t k : at)
        if (p.positionIndices[k] >= positions)
            return false;
    if (p.normalIndices.getCount() == n) {
        const uint64_t normals = FloatOrDoubleValues(mesh.normals).size() / 3;
        for (uint64_t k : at)
            if (p.normalIndices[k] >= normals)
                return false;
    }
    // Map corners lie inside their own set: never below its start, never past its end.
    auto mapCornersFit = [&](const Daskel::IndexList* list, bool color) {
        if (list == nullptr || list->indices.getCount() != n)
            return true;
        const Daskel::MeshVertexData& block = color ? mesh.colors : mesh.uvCoords;
        uint64_t position = 0;
        // A list without a set gets no channel later, so its indices do not matter.
        if (!setPosition(*list, color, position) || position >= block.inputInfos.getCount())
            return true;
        const auto* info = block.inputInfos[position];
        const uint64_t count = info != nullptr && info->stride != 0 ? info->length / info->stride : 0;
        for (uint64_t k : at) {
            const uint32_t i = list->indices[k];
            // The lower bound is tested first because the subtraction is unsigned and would wrap.
            // With initialIndex 4 and 4 elements, indices 4 to 7 pass, and 3 and 8 fail.
            if (i < list->initialIndex || i - list->initialIndex >= count)
                return false;
        }
        return true;
    };
    return mapListsPass(p, mapCornersFit);
}

// Call it after faceInRange has accepted the face: the position and normal flags are read here
// without a bounds check.
bool GeometryImporter::faceSound(const Primitive& p, const std::vector<uint64_t>& at) const
{
    const uint64_t n = p.positionIndices.getCount();
    for (uint64_t k : at)
        if (unsoundPositions[p.positionIndices[k]])
            return false;
    if (p.normalIndices.getCount() == n)
        for (uint64_t k : at)
            if (unsoundNormals[p.normalIndices[k]])
                return false;
    auto mapCornersSound = [&](const Daskel::IndexList* list, bool color) {
        uint64_t position = 0;
        if (list == nullptr || list->indices.getCount() != n || !setPosition(*list, color, position))
            return true;
        const std::vector<bool>& unsound = (color ? unsoundColorElements : unsoundTextureElements)[position];
        for (uint64_t k : at) {
            const uint64_t e = list->indices[k] - list->initialIndex;
            // The flags can be fewer than the elements the set claims, since fillMapVertices cuts
            // a set short when the block runs out of values. An index past them counts as sound.
            if (e < unsound.size() && unsound[e])
                return false;
        }
        return true;
    };
    return mapListsPass(p, mapCornersSound);
}

// Marks every position, normal and map element with a component that is NaN or infinite. Positions
// are tested after scaling to host units, so a number that is finite in the document but overflows
// a float when scaled is marked too. Texture and colour elements share the third counter.
void GeometryImporter::findUnsoundValues()
{
    auto finite = [](const Point3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    const uint64_t positions = FloatOrDoubleValues(mesh.positions).size() / 3;
    unsoundPositions.assign(positions, false);
    for (uint64_t i = 0; i < positions; ++i)
        if (!finite(position(i))) {
            unsoundPositions[i] = true;
            ++unsoundCounts[0];
        }
    const uint64_t normals = FloatOrDoubleValues(mesh.normals).size() / 3;
    unsoundNormals.assign(normals, false);
    for (uint64_t j = 0; j < normals; ++j)
        if (!finite(normal(j))) {
            unsoundNormals[j] = true;
            ++unsoundCounts[1];
        }
    auto sets = [&](const Daskel::MeshVertexData& block, std::vector<std::vector<bool>>& unsound) {
        unsound.assign(block.inputInfos.getCount(), {});
        for (uint64_t position = 0; position < block.inputInfos.getCount(); ++position) {
            std::vector<Point3> elements;
            // The raw values are asked for here; with soundOnly set, the bad ones would be zeroed
            // before they could be found.
            fillMapVertices(elements, block, position, false);
            unsound[position].assign(elements.size(), false);
            for (std::size_t e = 0; e < elements.size(); ++e)
                if (!finite(elements[e])) {
                    unsound[position][e] = true;
                    ++unsoundCounts[2];
                }
        }
    };
    sets(mesh.uvCoords, unsoundTextureElements);
    sets(mesh.colors, unsoundColorElements);
}

// Fills the three tables the builders work from: a kept flag for each face walked, the number of
// kept faces, and whether the primitive is used at all. It needs colorSetStarts and
// textureSetStarts, so assignMapChannels calls it once those are filled.
void GeometryImporter::checkPrimitives()
{
    usable.assign(mesh.primitives.getCount(), false);
    keptFaces.assign(mesh.primitives.getCount(), {});
    keptCounts.assign(mesh.primitives.getCount(), 0);
    droppedFaces = 0;
    shortFaces = 0;
    unsoundFaces = 0;
    findUnsoundValues();
    for (uint64_t i = 0; i < mesh.primitives.getCount(); ++i) {
        if (!isUsable(mesh.primitives[i]))
            continue;
        // An index out of range, a corner short of a polygon or a value that is no number drops its face alone.
        const Primitive& p = *mesh.primitives[i];
        std::vector<bool>& kept = keptFaces[i];
        eachFace(p, [&](const std::vector<uint64_t>& at) {
            bool keep = false;
            // The order of the tests matters: a face is counted under the first reason that
            // applies, and faceSound may only see indices that faceInRange has accepted.
            if (at.size() < 3)
                ++shortFaces;
            else if (!faceInRange(p, at))
                ++droppedFaces;
            else if (!faceSound(p, at))
                ++unsoundFaces;
            else
                keep = true;
            // Dropped faces get an entry too, so that the flag at place k belongs to the k-th face
            // of any later walk.
            kept.push_back(keep);
        });
        keptCounts[i] = static_cast<uint64_t>(std::count(kept.begin(), kept.end(), true));
        // A primitive whose faces were all dropped is treated as unusable, so its lists claim no
        // map channels.
        usable[i] = keptCounts[i] > 0;
    }
}

bool GeometryImporter::import()
{
    uint64_t polygons = 0;
    uint64_t polylists = 0;
    uint64_t lineElements = 0;
    for (const Primitive* p : mesh.primitives) {
        if (p == nullptr)
            continue;
        switch (p->getPrimitiveType()) {
        case Primitive::LINES:
        case Primitive::LINE_STRIPS: ++lineElements; break;
        case Primitive::POLYGONS: polygons += p->faceCount; break;
        case Primitive::POLYLIST: polylists += p->faceCount; break;
        case Primitive::TRIANGLES:
        case Primitive::TRIANGLE_FANS:
        case Primitive::TRIANGLE_STRIPS: triangleCount += p->faceCount; break;
        default: break;
        }
    }
    // Set starts first: the primitive checks need them.
    assignMapChannels();
    bool created = false;
    // One polygon or polylist face is enough to choose the polygon mesh, which then takes the
    // usable triangles, fans and strips of the mesh as well. A mesh without faces of any kind gets
    // no host object.
    if (polygons > 0 || polylists > 0)
        created = importPolygonMesh();
    else if (triangleCount != 0)
        created = importTriangleMesh();
    if (droppedFaces > 0)
        reportDroppedFaces();
    reportUnsoundFaces();
    // The host meshes have no lines: say so rather than leave an empty node unexplained.
    if (lineElements > 0)
        logWarning(u"Mesh \"" + utf8ToWideString(mesh.name.empty() ? mesh.originalId : mesh.name) + u"\": " +
                   Orvane::StringUtils::utf8ToWide(std::to_string(lineElements)) +
                   u" lines or linestrips element(s) not imported: the host's meshes hold no lines.");
    // hasVertexColors is set while the map lists are written, so it can be read only after the
    // build.
    if (created && hasVertexColors)
        documentImporter->vertexColorGeometries.push_back(mesh.getUniqueId());
    // The result is true even when no object was made; what was left out is told through the log.
    return true;
}

// Locates the sets, has the primitives checked, and gives each set in use a map channel from 0 to
// MAX_CHANNEL. Sets first get the channel their number asks for, as far as it is free; the rest
// then take the lowest free one.
void GeometryImporter::assignMapChannels()
{
    channelTable.clear();
    textureSetStarts.clear();
    colorSetStarts.clear();
    highestChannel = 0;
    if (mesh.getType() != Daskel::Geometry::GEO_TYPE_MESH)
        return;
    auto starts = [](const Daskel::MeshVertexData& block, std::map<uint64_t, uint64_t>& out) {
        uint64_t start = 0;
        for (uint64_t i = 0; i < block.inputInfos.getCount(); ++i) {
            const auto* info = block.inputInfos[i];
            // The key is the running number of elements, the value the place of the set in the
            // block. Sets of 8 values with stride 2 and 9 values with stride 3 start at 0 and 4.
            out[start] = i;
            if (info != nullptr && info->stride != 0)
                start += info->length / info->stride;
        }
    };
    starts(mesh.colors, colorSetStarts);
    starts(mesh.uvCoords, textureSetStarts);
    checkPrimitives();

    // The table is shifted by 2, so channel 0 is entry 2 and MAX_CHANNEL is entry 101, the last
    // one.
    bool taken[MAX_CHANNEL + 3] = {};
    auto take = [&](const SetKey& key, int32_t channel) {
        channelTable[key] = channel;
        taken[channel + 2] = true;
        if (channel > highestChannel)
            highestChannel = channel;
    };
    // Each list of usable primitives, colour lists first: (key, preferred channel).
    std::vector<std::pair<SetKey, int32_t>> lists;
    for (uint64_t i = 0; i < mesh.primitives.getCount(); ++i) {
        if (!usable[i])
            continue;
        const Primitive* p = mesh.primitives[i];
        uint64_t position = 0;
        for (const Daskel::IndexList* list : p->colorIndices)
            if (list != nullptr && setPosition(*list, true, position)) {
                const int32_t set = static_cast<int32_t>(list->setIndex);
                // Colour sets 0 and 1 both ask for channel 0. They are listed before the texture
                // sets of their primitive, and the earlier entry wins a contested channel.
                lists.push_back({{~set, position}, set == 1 ? 0 : set});
            }
        for (const Daskel::IndexList* list : p->uvCoordIndices)
            if (list != nullptr && setPosition(*list, false, position)) {
                const int32_t set = static_cast<int32_t>(list->setIndex);
                // Texture sets 0 and 1 both ask for channel 1. If set 0 is listed first it gets 1,
                // and set 1 gets 2 in the second round when that is free.
                lists.push_back({{set, position}, set == 0 ? 1 : set});
            }
    }
    for (const auto& [key, preferred] : lists)
        if (!channelTable.contains(key) && preferred >= 0 && preferred <= MAX_CHANNEL && !taken[preferred + 2])
            take(key, preferred);
    for (const auto& [key, preferred] : lists) {
        if (channelTable.contains(key))
            continue;
        // The search starts at 1 and texture sets do not ask for 0 either, so channel 0 can go
        // only to a colour set.
        int32_t channel = 1;
        while (channel <= MAX_CHANNEL && taken[channel + 2])
            ++channel;
        // With all channels gone the remaining sets stay out of the table; listChannel then gives
        // -1 and their lists are not written.
        if (channel > MAX_CHANNEL)
            break;
        take(key, channel);
    }
    // Records which channel each texture set number ended up in, for steps that know just the
    // number. Colour sets are left out. Two sets with the same number share one entry, and the one
    // walked later fills it.
    std::map<uint64_t, int32_t>& setChannels = documentImporter->textureSetChannels[mesh.getUniqueId()];
    for (const auto& [key, channel] : channelTable)
        if (key.first >= 0)
            setChannels[uint64_t(key.first)] = channel;
}

// Copies one set into map vertices of three components. Components the stride does not have stay
// 0, and a fourth is ignored. A stride above 4 gives the right number of vertices, all of them
// zero.
void GeometryImporter::fillMapVertices(std::vector<Point3>& vertices, const Daskel::MeshVertexData& block,
                                       uint64_t position, bool soundOnly) const
{
    const FloatOrDoubleValues values(block);
    uint64_t first = 0;
    // Lengths count single values, not elements, so their sum is the place in the value array
    // where this set begins.
    for (uint64_t i = 0; i < position; ++i)
        first += block.inputInfos[i] != nullptr ? block.inputInfos[i]->length : 0;
    const auto* info = block.inputInfos[position];
    const uint64_t stride = info != nullptr ? info->stride : 0;
    uint64_t count = stride != 0 ? info->length / stride : 0;
    // A set that claims more values than the block holds keeps the elements it has.
    if (first > values.size())
        count = 0;
    else if (stride != 0 && count > (values.size() - first) / stride)
        count = (values.size() - first) / stride;
    if (count > uint64_t(INT_MAX))
        count = 0;
    vertices.assign(count, Point3(0.0f, 0.0f, 0.0f));
    if (stride < 1 || stride > 4)
        return;
    for (uint64_t e = 0; e < count; ++e) {
        const uint64_t at = first + e * stride;
        Point3& v = vertices[e];
        v.x = values.at(at);
        if (stride >= 2)
            v.y = values.at(at + 1);
        if (stride >= 3)
            v.z = values.at(at + 2);
    }
    // What is no number is left out: no kept face uses it.
    if (soundOnly)
        for (Point3& v : vertices)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                v = Point3(0.0f, 0.0f, 0.0f);
}

uint64_t GeometryImporter::usableFaceCount() const
{
    uint64_t faces = 0;
    for (uint64_t i = 0; i < mesh.primitives.getCount(); ++i)
        if (usable[i])
            faces += keptCounts[i];
    return faces;
}

// Hands each usable primitive the host number of its first kept face. With kept counts 3, 0 and 2
// the first starts at 0, the second is skipped and the third starts at 3. Every writer of faces
// counts on from this start, which makes face n the same face in the mesh, its normals and its
// maps.
template <typename Visit>
void GeometryImporter::eachUsablePrimitive(Visit visit) const
{
    uint64_t start = 0;
    for (uint64_t i = 0; i < mesh.primitives.getCount(); ++i) {
        if (!usable[i])
            continue;
        const Primitive& p = *mesh.primitives[i];
        visit(i, p, start);
        start += keptCounts[i];
    }
}

template <typename Corners>
void GeometryImporter::eachKeptFace(uint64_t primitive, Corners corners) const
{
    const std::vector<bool>& kept = keptFaces[primitive];
    std::size_t face = 0;
    eachFace(*mesh.primitives[primitive], [&](const std::vector<uint64_t>& at) {
        if (face < kept.size() && kept[face])
            corners(at);
        // The counter moves on for dropped faces as well, in step with the flags checkPrimitives
        // stored.
        ++face;
    });
}

// Gives each kept face that has normals together with its host face number. Faces passed over
// leave a gap in those numbers, which the triangle mesh fills with flat normals.
template <typename Face>
void GeometryImporter::eachNormalFace(Face face) const
{
    eachUsablePrimitive([&](uint64_t i, const Primitive& p, uint64_t start) {
        // A normal list of another length than the positions' gives its faces no normals.
        if (p.normalIndices.getCount() != p.positionIndices.getCount())
            return;
        uint64_t counter = start;
        eachKeptFace(i, [&](const std::vector<uint64_t>& at) { face(p, at, counter++); });
    });
}

// Calls write for each map list that has a channel and is as long as the position list. A colour
// set that got another channel than 0 is passed over, in agreement with getsVertices, which gives
// such a channel no vertices.
template <typename Write>
void GeometryImporter::eachMapList(Write write)
{
    eachUsablePrimitive([&](uint64_t i, const Primitive& p, uint64_t start) {
        for (const Daskel::IndexList* list : p.uvCoordIndices) {
            const int32_t channel = list != nullptr ? listChannel(*list, false) : -1;
            if (channel >= 0 && list->indices.getCount() == p.positionIndices.getCount())
                write(i, p, *list, channel, start, false);
        }
        for (const Daskel::IndexList* list : p.colorIndices) {
            const int32_t channel = list != nullptr ? listChannel(*list, true) : -1;
            if (channel == 0 && list->indices.getCount() == p.positionIndices.getCount()) {
                write(i, p, *list, 0, start, true);
                hasVertexColors = true;
            }
        }
    });
}

// The callback returns the host's own vertex list for a channel, and the set is written straight
// into it. That channel has to exist by then.
template <typename Vertices>
void GeometryImporter::fillChannels(Vertices vertices) const
{
    for (const auto& [key, channel] : channelTable)
        if (getsVertices(key, channel))
            fillMapVertices(vertices(channel), key.first >= 0 ? mesh.uvCoords : mesh.colors, key.second);
}

bool GeometryImporter::hasNormalFaces() const
{
    // The first kept face of a primitive whose normals fit answers: no walk over the faces.
    bool any = false;
    eachUsablePrimitive([&](uint64_t i, const Primitive& p, uint64_t) {
        const std::vector<bool>& kept = keptFaces[i];
        any = any || (p.normalIndices.getCount() == p.positionIndices.getCount() &&
                      std::find(kept.begin(), kept.end(), true) != kept.end());
    });
    return any;
}

// The host takes its counts as int, so this has to pass before the builders convert theirs. Zero
// faces pass, and an object with vertices alone is made.
bool GeometryImporter::countsFit(uint64_t faces) const
{
    return FloatOrDoubleValues(mesh.positions).size() / 3 <= uint64_t(INT_MAX) && faces <= uint64_t(INT_MAX) &&
           FloatOrDoubleValues(mesh.normals).size() / 3 <= uint64_t(INT_MAX);
}

// A bad vertex is put at the origin rather than removed, because removing it would shift the
// numbers of all vertices after it. No kept face refers to it.
Point3 GeometryImporter::soundPosition(uint64_t i) const
{
    return i < unsoundPositions.size() && unsoundPositions[i] ? Point3(0.0f, 0.0f, 0.0f) : position(i);
}

Point3 GeometryImporter::soundNormal(uint64_t j) const
{
    return j < unsoundNormals.size() && unsoundNormals[j] ? Point3(0.0f, 0.0f, 1.0f) : normal(j);
}

Point3 GeometryImporter::position(uint64_t i) const
{
    const FloatOrDoubleValues values(mesh.positions);
    const float scale = documentImporter->unitScale;
    return Point3(values.at(3 * i) * scale, values.at(3 * i + 1) * scale, values.at(3 * i + 2) * scale);
}

// Normals are directions, so they are brought to unit length and not scaled by the unit.
Point3 GeometryImporter::normal(uint64_t j) const
{
    const FloatOrDoubleValues values(mesh.normals);
    return Point3(values.at(3 * j), values.at(3 * j + 1), values.at(3 * j + 2)).Normalize();
}

// Builds in a fixed order: vertices, faces, normals, then maps. The flat normals read the vertices
// and faces set before them, and the map face tables are sized by the same face count.
bool GeometryImporter::importTriangleMesh()
{
    const uint64_t faces = usableFaceCount();
    if (!countsFit(faces))
        return false;
    TriObject* object = CreateNewTriObject();
    Mesh& m = object->GetMesh();
    const int vertexCount = int(FloatOrDoubleValues(mesh.positions).size() / 3);
    m.setNumVerts(vertexCount, FALSE, TRUE);
    for (int i = 0; i < vertexCount; ++i)
        m.verts[std::size_t(i)] = soundPosition(uint64_t(i));
    m.setNumFaces(int(faces), FALSE, TRUE);
    eachUsablePrimitive([&](uint64_t i, const Primitive& p, uint64_t start) {
        uint64_t face = start;
        eachKeptFace(i, [&](const std::vector<uint64_t>& at) {
            Face& f = m.faces[face++];
            f.setVerts(int(p.positionIndices[at[0]]), int(p.positionIndices[at[1]]), int(p.positionIndices[at[2]]));
            f.setEdgeVisFlags(1, 1, 1);
            // Material 0 is not written, so the face keeps the id it was created with.
            if (faceMaterial(p) != 0)
                f.setMatID(faceMaterial(p));
        });
    });

    const int normalCount = int(FloatOrDoubleValues(mesh.normals).size() / 3);
    if (normalCount > 0 && hasNormalFaces()) {
        // A face the document gives no normals (its primitive has none, or names no source for them)
        // takes its own flat normal, as the host gives a face without smoothing groups: each face
        // of a triangle mesh's normals names normals.
        std::vector<bool> given(std::size_t(faces), false);
        eachNormalFace([&](const Primitive&, const std::vector<uint64_t>&, uint64_t face) { given[face] = true; });
        // The flat normals are appended after those of the document. With 10 normals and faces 4
        // and 7 lacking theirs, room is made for 12; face 4 uses normal 10 and face 7 uses 11.
        const int flat = int(std::count(given.begin(), given.end(), false));
        m.SpecifyNormals();
        MeshNormalSpec* spec = m.GetSpecifiedNormals();
        spec->ClearNormals();
        spec->SetNumFaces(int(faces));
        spec->SetNumNormals(normalCount + flat);
        for (int j = 0; j < normalCount; ++j) {
            spec->Normal(j) = soundNormal(uint64_t(j));
            spec->SetNormalExplicit(j, true);
        }
        eachNormalFace([&](const Primitive& p, const std::vector<uint64_t>& at, uint64_t face) {
            MeshNormalFace& nf = spec->Face(int(face));
            for (int k = 0; k < 3; ++k) {
                nf.SetNormalID(k, int(p.normalIndices[at[std::size_t(k)]]));
                nf.SetSpecified(k);
            }
        });
        int next = normalCount;
        for (std::size_t f = 0; f < given.size(); ++f) {
            if (given[f])
                continue;
            const Face& face = m.faces[f];
            const Point3 a = m.verts[face.v[0]], b = m.verts[face.v[1]], c = m.verts[face.v[2]];
            Point3 n = CrossProd(b - a, c - a);
            const float length = n.Length();
            // A face without area has a cross product of length 0, and dividing by that would give
            // NaN. Such a face, or one whose product overflows, gets the Z axis instead.
            n = length > 0.0f && std::isfinite(length) ? n / length : Point3(0.0f, 0.0f, 1.0f);
            spec->Normal(next) = n;
            MeshNormalFace& nf = spec->Face(int(f));
            for (int k = 0; k < 3; ++k)
                nf.SetNormalID(k, next);
            ++next;
        }
    }

    m.setNumMaps(highestChannel + 1, FALSE);
    // Every channel up to the highest gets a face table, gaps included, with all corners at map
    // vertex 0. Faces that no list writes therefore hold a defined index.
    for (int32_t channel = 0; channel <= highestChannel; ++channel) {
        MeshMap& map = m.Map(channel);
        map.setNumFaces(int(faces), FALSE, 0);
        for (TVFace& tf : map.tf)
            tf.setTVerts(0, 0, 0);
    }
    for (const auto& [key, channel] : channelTable)
        m.setMapSupport(channel, TRUE);
    fillChannels([&m](int32_t channel) -> std::vector<Point3>& { return m.Map(channel).tv; });
    eachMapList([&](uint64_t i, const Primitive&, const Daskel::IndexList& list, int32_t channel, uint64_t start,
                    bool) {
        uint64_t counter = start;
        TVFace* tf = m.Map(channel).tf.data();
        // Indices in the document count through the whole block, while the host counts within a
        // channel. With initialIndex 4 the corners 4 6 7 become 0 2 3. faceInRange has made sure
        // that none lies below the base.
        const uint32_t base = uint32_t(list.initialIndex);
        eachKeptFace(i, [&](const std::vector<uint64_t>& at) {
            tf[counter++].setTVerts(int(list.indices[at[0]] - base), int(list.indices[at[1]] - base),
                                    int(list.indices[at[2]] - base));
        });
    });
    m.InvalidateGeomCache();
    m.InvalidateTopologyCache();
    registerObject(object);
    return true;
}

// Follows the steps of importTriangleMesh for faces of any number of corners; triangles, fans and
// strips among the primitives become three-cornered polygons. Faces without normals in the
// document get none added here.
bool GeometryImporter::importPolygonMesh()
{
    const uint64_t faces = usableFaceCount();
    if (!countsFit(faces))
        return false;
    PolyObject* object = CreateEditablePolyObject();
    MNMesh& m = object->GetMesh();
    const int vertexCount = int(FloatOrDoubleValues(mesh.positions).size() / 3);
    m.setNumVerts(vertexCount);
    for (int i = 0; i < vertexCount; ++i)
        m.P(i) = soundPosition(uint64_t(i));
    m.setNumFaces(int(faces));
    std::vector<int> corners;
    // Fills the shared corner buffer with one face's indices, less the base. The contents last
    // until the next call, so each face is written before the next is gathered.
    auto gather = [&corners](const Daskel::ArrayPrimitiveType<uint32_t>& indices, const std::vector<uint64_t>& at,
                             uint32_t base) {
        corners.resize(at.size());
        for (std::size_t k = 0; k < at.size(); ++k)
            corners[k] = int(indices[at[k]] - base);
    };
    eachUsablePrimitive([&](uint64_t i, const Primitive& p, uint64_t start) {
        uint64_t face = start;
        eachKeptFace(i, [&](const std::vector<uint64_t>& at) {
            gather(p.positionIndices, at, 0);
            MNFace* f = m.F(int(face++));
            f->MakePoly(int(corners.size()), corners.data());
            if (faceMaterial(p) != 0)
                f->SetMatID(faceMaterial(p));
        });
    });

    const int normalCount = int(FloatOrDoubleValues(mesh.normals).size() / 3);
    if (normalCount > 0 && hasNormalFaces()) {
        m.SpecifyNormals();
        MNNormalSpec* spec = m.GetSpecifiedNormals();
        spec->ClearNormals();
        spec->SetNumFaces(int(faces));
        spec->SetNumNormals(normalCount);
        for (int j = 0; j < normalCount; ++j)
            spec->Normal(j) = soundNormal(uint64_t(j));
        eachNormalFace([&](const Primitive& p, const std::vector<uint64_t>& at, uint64_t face) {
            MNNormalFace& nf = spec->Face(int(face));
            // The degree comes first, since it sets how many corners the normal face has to take
            // the ids.
            nf.SetDegree(int(at.size()));
            for (std::size_t k = 0; k < at.size(); ++k) {
                nf.SetNormalID(int(k), int(p.normalIndices[at[k]]));
                nf.SetSpecified(int(k));
            }
        });
        spec->CheckNormals();
    }

    // Only the channels that get a set are made: the host's map initialisation copies the
    // positions, which a channel the document does not have would keep.
    m.SetMapNum(highestChannel + 1);
    // This covers every channel eachMapList writes to: all texture channels, and channel 0 for
    // colours. A colour set on another channel has no map made for it.
    for (const auto& [key, channel] : channelTable)
        if (getsVertices(key, channel))
            m.InitMap(channel);
    fillChannels([&m](int32_t channel) -> std::vector<Point3>& { return m.M(channel)->v; });
    // The initialised faces index the positions, past a map that holds only its set: a face
    // no list writes takes map vertex 0 at every corner, as on the triangle mesh.
    for (const auto& [key, channel] : channelTable)
        if (getsVertices(key, channel)) {
            MNMap* map = m.M(channel);
            // This has to run between the map initialisation and the writing of the lists: later
            // it would wipe the indices the document gives.
            for (int f = 0; f < map->FNum(); ++f) {
                MNMapFace* face = map->F(f);
                for (int k = 0; k < face->deg; ++k)
                    face->tv[std::size_t(k)] = 0;
            }
        }
    eachMapList([&](uint64_t i, const Primitive&, const Daskel::IndexList& list, int32_t channel, uint64_t start,
                    bool color) {
        uint64_t counter = start;
        MNMap* map = m.M(channel);
        eachKeptFace(i, [&](const std::vector<uint64_t>& at) {
            gather(list.indices, at, uint32_t(list.initialIndex));
            map->F(int(counter++))->MakePoly(int(corners.size()), corners.data());
        });
        if (color)
            m.SetDisplayVertexColors(0);
    });
    m.InvalidateGeomCache();
    registerObject(object);
    return true;
}

void GeometryImporter::reportDroppedFaces() const
{
    // The count is capped at the largest unsigned value instead of wrapping to a small number.
    const unsigned count = unsigned(droppedFaces > UINT_MAX ? UINT_MAX : droppedFaces);
    // Numbers that could not be read leave their lists short, and the indices into them past their ends.
    const std::u16string cause = mesh.unreadableNumbers > 0 ? u", as numbers of the mesh could not be read." : u".";
    logEntry(SYSLOG_ERROR, u"Mesh \"" + utf8ToWideString(mesh.name) + u"\": " + utf8ToWideString(std::to_string(count)) +
                               u" face(s) dropped: a position, normal or texture coordinate index out of range" +
                               cause);
}

// Called for every mesh; each of the two warnings is given just when it has something to tell. Bad
// values are reported even if no face uses them, and the face count is then 0.
void GeometryImporter::reportUnsoundFaces() const
{
    const std::u16string where = u"Mesh \"" + utf8ToWideString(mesh.name.empty() ? mesh.originalId : mesh.name) + u"\": ";
    auto counted = [](uint64_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (shortFaces > 0)
        warnOnce(where + utf8ToWideString(counted(shortFaces, "face", "faces")) +
                 u" of fewer than three corners left out: a polygon has three at least.");
    const char* kinds[3][2] = {{"position", "positions"}, {"normal", "normals"},
                               {"texture coordinate or colour", "texture coordinates or colours"}};
    // Builds a list of the kinds that occur, such as 2 positions, 1 normal.
    std::string values;
    for (int k = 0; k < 3; ++k)
        if (unsoundCounts[k] > 0)
            values += (values.empty() ? "" : ", ") + counted(unsoundCounts[k], kinds[k][0], kinds[k][1]);
    if (!values.empty())
        warnOnce(where + u"values that are no finite numbers (NaN, infinite, or past the float range in host units) "
                         u"are left out: " +
                 utf8ToWideString(values) + u", with " + utf8ToWideString(counted(unsoundFaces, "face", "faces")) +
                 (unsoundFaces == 1 ? u" that uses them." : u" that use them."));
}

// Makes the finished object known by the geometry's id. It comes last in both builders, so a mesh
// refused by countsFit leaves no entry. A mesh without a name gets no object name.
void GeometryImporter::registerObject(Object* object)
{
    documentImporter->maxObjects[mesh.getUniqueId()] = object;
    if (!mesh.name.empty())
        addObjectName(object, mesh.name);
}

}  // namespace Tavrin
