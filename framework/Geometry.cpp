#include "framework/Geometry.h"

#include <memory>

namespace Daskel {

MeshVertexData::~MeshVertexData() {
    // The descriptions are freed whatever their array's flags say.
    inputInfos.setFlags(inputInfos.getFlags() | ArrayFlags::OWNS_MEMORY);
}

namespace {

// The values go first: a list of the other precision takes neither them nor their description.
template <typename V>
bool appendSource(MeshVertexData& data, const V* values, uint64_t count, const std::string& sourceId,
                  uint64_t stride) {
    if (!data.FloatOrDoubleArray::appendValues(values, count)) {
        return false;
    }
    auto info = std::make_unique<MeshVertexData::InputInfos>(sourceId, stride, count);
    data.inputInfos.append(info.get());
    info.release();
    return true;
}

}  // namespace

bool MeshVertexData::appendValues(const float* values, uint64_t count, const std::string& sourceId, uint64_t stride) {
    return appendSource(*this, values, count, sourceId, stride);
}

bool MeshVertexData::appendValues(const double* values, uint64_t count, const std::string& sourceId,
                                  uint64_t stride) {
    return appendSource(*this, values, count, sourceId, stride);
}

}  // namespace Daskel
