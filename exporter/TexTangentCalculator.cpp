/*
 * Computes a tangent and a binormal for each distinct combination of vertex, normal and texture
 * vertex. calculate() derives one direction per face, bends it to each corner's normal and lets
 * addTangent() sum it into the entry for that corner. finish() then turns the sums into averages
 * and adds the binormals. mEntries owns the entries, while mEntryMap only points at them for
 * lookup.
 */
#include "exporter/TexTangentCalculator.h"

#include <cmath>

namespace Tavrin {
namespace {

// The single-precision 0.0001 below which texture coordinates give no direction.
constexpr double DETERMINANT_TOLERANCE = double(0.0001f);

Vector3 widen(const Point3& p)
{
    return {double(p.x), double(p.y), double(p.z)};
}

Vector3 subtract(const Vector3& a, const Vector3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double dot(const Vector3& a, const Vector3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

IMeshAccess::~IMeshAccess() = default;

int32_t MeshAccess::getFaceVertexIndex(int32_t face, int32_t corner) const
{
    // at() checks the face number, but the corner is not checked and must be 0 to 2.
    return int32_t(mMesh.faces.at(std::size_t(face)).v[corner]);
}

Vector3 MeshAccess::getVertex(int32_t vertex) const
{
    return widen(mMesh.verts.at(std::size_t(vertex)));
}

int32_t MeshAccess::getFaceNormalIndex(int32_t face, int32_t corner) const
{
    return mNormals.GetNormalIndex(face, corner);
}

Vector3 MeshAccess::getNormal(int32_t normal) const
{
    return widen(mNormals.Normal(normal));
}

int32_t MeshAccess::getFaceTexCoordIndex(int32_t face, int32_t corner) const
{
    return int32_t(mMap.tf.at(std::size_t(face)).t[corner]);
}

Vector3 MeshAccess::getTexCoord(int32_t texCoord) const
{
    // The list may be the replacement given to the constructor, so the channel's face indices must
    // fit it as well.
    return widen(mTexCoords.at(std::size_t(texCoord)));
}

double normalizeVector(Vector3& v)
{
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 1e-8) {
        double inverse = 1.0 / length;
        for (double& c : v)
            c *= inverse;
    }
    return length;
}

TexTangentCalculator::~TexTangentCalculator() = default;

void TexTangentCalculator::calculate()
{
    mEntries.clear();
    mEntryMap.clear();
    int32_t faces = mAccess.getFaceCount();
    mCornerIndices.reserve(std::size_t(faces) * 3);
    for (int32_t f = 0; f < faces; ++f) {
        int32_t vertex[3], texCoord[3], normal[3];
        Vector3 p[3], s[3], n[3];
        for (int32_t k = 0; k < 3; ++k) {
            vertex[k] = mAccess.getFaceVertexIndex(f, k);
            p[k] = mAccess.getVertex(vertex[k]);
            texCoord[k] = mAccess.getFaceTexCoordIndex(f, k);
            s[k] = mAccess.getTexCoord(texCoord[k]);
        }
        Vector3 e1 = subtract(p[1], p[0]);
        Vector3 e2 = subtract(p[2], p[0]);
        double ds1 = s[1][0] - s[0][0], dt1 = s[1][1] - s[0][1];
        double ds2 = s[2][0] - s[0][0], dt2 = s[2][1] - s[0][1];
        // Twice the signed area of the triangle in texture space. Near zero the coordinates give
        // no direction, and the first edge stands in as the tangent.
        double det = ds1 * dt2 - ds2 * dt1;
        Vector3 t = e1;
        if (!(det > -DETERMINANT_TOLERANCE && det < DETERMINANT_TOLERANCE)) {
            double inverse = 1.0 / det;
            // Solves the two edge equations for the direction in which the first texture
            // coordinate grows. For coordinates (0,0), (1,0), (0,1) the determinant is 1 and the
            // result is e1; with (-1,0) as the second it is -1 and the result is -e1.
            for (int c = 0; c < 3; ++c)
                t[c] = (dt2 * e1[c] - dt1 * e2[c]) * inverse;
        }
        normalizeVector(t);
        for (int32_t k = 0; k < 3; ++k) {
            normal[k] = mAccess.getFaceNormalIndex(f, k);
            n[k] = mAccess.getNormal(normal[k]);
        }
        for (int32_t k = 0; k < 3; ++k) {
            double along = dot(n[k], t);
            // Takes out the part along the normal, which must have unit length. With normal
            // (0,0,1), (0.6,0,0.8) becomes (0.6,0,0); it is not normalised again.
            Vector3 tk{t[0] - n[k][0] * along, t[1] - n[k][1] * along, t[2] - n[k][2] * along};
            mCornerIndices.push_back(addTangent(vertex[k], normal[k], texCoord[k], tk));
        }
    }
    finish();
}

int32_t TexTangentCalculator::addTangent(int32_t vertex, int32_t normal, int32_t texCoord, const Vector3& tangent)
{
    auto [at, inserted] = mEntryMap.try_emplace(Key{vertex, normal, texCoord}, nullptr);
    if (!inserted) {
        TangentEntry& entry = *at->second;
        for (int c = 0; c < 3; ++c)
            entry.tangent[c] += tangent[c];
        ++entry.count;
        return entry.index;
    }
    auto entry = std::make_unique<TangentEntry>();
    entry->tangent = tangent;
    entry->count = 1;
    entry->index = mNextIndex++;
    // The plain pointer stays valid after the move and when mEntries grows, as the entry itself
    // stays where it is on the heap.
    at->second = entry.get();
    mEntries.push_back(std::move(entry));
    return at->second->index;
}

void TexTangentCalculator::finish()
{
    for (auto& [key, entry] : mEntryMap) {
        double inverse = 1.0 / entry->count;
        Vector3& t = entry->tangent;
        for (double& c : t)
            c *= inverse;
        Vector3 n = mAccess.getNormal(std::get<1>(key));
        // The normal index is part of the key, so all corners of an entry share this normal.
        // Tangent (1,0,0) and normal (0,0,1) give binormal (0,-1,0).
        entry->binormal = {t[1] * n[2] - t[2] * n[1], t[2] * n[0] - t[0] * n[2], t[0] * n[1] - t[1] * n[0]};
        normalizeVector(entry->binormal);
    }
}

void TexTangentCalculator::releaseEntries()
{
    mEntryMap.clear();
    mEntries.clear();
}

}  // namespace Tavrin
