// The frame of library_controllers: skin and morph controllers.
#pragma once

#include <string>

#include "base/URI.h"
#include "writer/Geometries.h"
#include "writer/LibraryBase.h"

namespace Wendric {

// The controller library; ids of its sources are formed with the suffixes below.
class LibraryControllers : public Library {
public:
    static const std::string& SUFFIX_ARRAY;
    static const std::string& SUFFIX_BIND_POSES;
    static const std::string& SUFFIX_JOINTS;
    static const std::string& SUFFIX_MORPH;
    static const std::string& SUFFIX_MORPH_WEIGHTS;
    static const std::string& SUFFIX_SKIN;
    static const std::string& SUFFIX_TARGETS;
    static const std::string& SUFFIX_WEIGHTS;
    static const std::string& METHOD_NORMALIZED;
    static const std::string& METHOD_RELATIVE;

    // The library over one stream writer; nothing is written until the first controller.
    explicit LibraryControllers(StreamWriter& streamWriter);
    ~LibraryControllers() override;

    // Opens a controller element (opening the library first when needed).
    void openController(const std::string& id, const std::string& name = EMPTY_TEXT);
    // Opens skin with the URI of the skinned geometry (always written).
    void openSkin(const Orvane::URI& source);
    void addBindShapeMatrix(const Matrix4& matrix);
    void closeSkin();
    // Opens morph with the URI of the base geometry (always written) and the method (omitted when empty).
    void openMorph(const Orvane::URI& source, const std::string& method);
    void closeMorph();
    void closeController();

protected:
    OpenElementHandle mCurrentControllerHandle;
    OpenElementHandle mCurrentSkinHandle;
    OpenElementHandle mCurrentMorphHandle;
};

// The vertex_weights of a skin: count = vertices of the skinned mesh, inputs = joint and weight.
class VertexWeightsElement : public PrimitivesBase {
public:
    // Empty vertex weights over the writer.
    explicit VertexWeightsElement(StreamWriter& streamWriter)
        : PrimitivesBase(streamWriter, Pelto::PEL_ELEMENT_VERTEX_WEIGHTS) {}
};

}  // namespace Wendric
