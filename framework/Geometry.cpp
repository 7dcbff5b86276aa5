#include "framework/Geometry.h"

#include <memory>

namespace Daskel {

MeshVertexData::~MeshVertexData() {
    // The descriptions are freed whatever their array's flags say.
    inputInfos.setFlags(inputInfos.getFlags() | ArrayFlags::OWNS_MEMORY);
}

bool MeshVertexData::appendValues(const float* values, uint64_t count, const std::string& sourceId, uint64_t stride) {
    if (!FloatOrDoubleArray::appendValues(values, count)) {
        return false;
    }
    auto info = std::make_unique<InputInfos>(sourceId, stride, count);
    inputInfos.append(info.get());
    info.release();
    return true;
}

bool MeshVertexData::appendValues(const double* values, uint64_t count, const std::string& sourceId,
                                  uint64_t stride) {
    if (!FloatOrDoubleArray::appendValues(values, count)) {
        return false;
    }
    auto info = std::make_unique<InputInfos>(sourceId, stride, count);
    inputInfos.append(info.get());
    info.release();
    return true;
}

}  // namespace Daskel
