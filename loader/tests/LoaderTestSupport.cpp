/*
 * Turns the objects a load hands to the writer into plain copies that tests can compare after the
 * load, and builds the documents that are loaded. Text from document14 or document15 goes through
 * loadText into the loader, which calls back the write methods here; each of these stores its copy
 * first and then returns record(), which notes the event and gives the answer set by the test.
 * Numeric arrays pass through floatsOf or valuesOf, so the copies hold ordinary vectors. The casts
 * to derived types are unchecked and rest on the type tag of the object or, for animations, on the
 * kind of documents the tests load.
 */
#include "LoaderTestSupport.h"

#include <filesystem>
#include <fstream>

namespace LoaderTest {

namespace {

// Doubles as floats.
std::vector<float> floatsOf(const Daskel::FloatOrDoubleArray& array) {
    // Doubles are asked for first; a null answer means the array does not hold them, and the float
    // values are tried next. An array with neither gives an empty vector, so callers need no null
    // check.
    if (const auto* doubles = array.getDoubleValues()) {
        return std::vector<float>(doubles->begin(), doubles->end());
    }
    const auto* values = array.getFloatValues();
    return values != nullptr ? std::vector<float>(values->begin(), values->end()) : std::vector<float>();
}

// Works for element types with begin() and end() on the array, such as the index and count arrays.
// The result owns its elements and does not point into the loader's array.
template <typename T>
std::vector<T> valuesOf(const Daskel::ArrayPrimitiveType<T>& array) {
    return std::vector<T>(array.begin(), array.end());
}

}  // namespace

bool RecordingWriter::writeAnimation(const Daskel::Animation* animation) {
    // The cast is not checked: the animation must be an AnimationCurve, as another kind would make
    // the reads below undefined.
    const auto& curve = static_cast<const Daskel::AnimationCurve&>(*animation);
    CurveCopy copy;
    copy.uniqueId = curve.uniqueId;
    copy.name = curve.name;
    copy.originalId = curve.originalId;
    copy.inputDimension = curve.inPhysicalDimension;
    copy.outputDimensions = valuesOf(curve.outPhysicalDimensions);
    copy.outDimension = curve.outDimension;
    copy.interpolation = curve.interpolationType;
    copy.interpolations = valuesOf(curve.interpolationTypes);
    copy.inputs = floatsOf(curve.inputValues);
    // Filled just for curves that hold doubles. An empty exactInputs beside a filled inputs thus
    // tells a test that the values were held as floats, and the doubles allow comparisons that
    // rounding to float would blur.
    if (const auto* doubles = curve.inputValues.getDoubleValues()) {
        copy.exactInputs.assign(doubles->begin(), doubles->end());
    }
    copy.outputs = floatsOf(curve.outputValues);
    copy.inTangents = floatsOf(curve.inTangentValues);
    if (const auto* doubles = curve.inTangentValues.getDoubleValues()) {
        copy.exactInTangents.assign(doubles->begin(), doubles->end());
    }
    copy.outTangents = floatsOf(curve.outTangentValues);
    curves.push_back(std::move(copy));
    return record("animation");
}

bool RecordingWriter::writeSkinControllerData(const Daskel::SkinControllerData* skin) {
    SkinDataCopy copy;
    copy.uniqueId = skin->uniqueId;
    copy.name = skin->name;
    copy.originalId = skin->originalId;
    copy.jointsCount = skin->jointsCount;
    copy.bindShape = skin->bindShapeMatrix;
    // The matrices are read by index up to getCount(), in their order in the array, so entry i of
    // the copy is matrix i of the skin.
    for (uint64_t i = 0; i < skin->inverseBindMatrices.getCount(); ++i) {
        copy.inverseBindMatrices.push_back(skin->inverseBindMatrices[i]);
    }
    copy.weights = floatsOf(skin->weights);
    copy.jointsPerVertex = valuesOf(skin->jointsPerVertex);
    copy.weightIndices = valuesOf(skin->weightIndices);
    copy.jointIndices = valuesOf(skin->jointIndices);
    skins.push_back(std::move(copy));
    return record("skin_data");
}

bool RecordingWriter::writeController(const Daskel::Controller* controller) {
    // Whatever is not a skin controller is cast to a morph controller, so a further controller
    // type would need its own branch before this else.
    if (controller->getControllerType() == Daskel::Controller::SKIN_CONTROLLER) {
        skinControllers.push_back(
            std::make_unique<Daskel::SkinController>(static_cast<const Daskel::SkinController&>(*controller)));
    } else {
        morphControllers.push_back(
            std::make_unique<Daskel::MorphController>(static_cast<const Daskel::MorphController&>(*controller)));
    }
    return record("controller");
}

bool RecordingWriter::writeGlobalAsset(const Daskel::FileInfo* asset) {
    assets.push_back(std::make_unique<Daskel::FileInfo>(*asset));
    return record("asset");
}

bool RecordingWriter::writeScene(const Daskel::Scene* scene) {
    SceneCopy copy;
    copy.uniqueId = scene->uniqueId;
    // A scene need not instantiate a visual scene. Without an instance, hasInstance stays false
    // and both ids keep their default values.
    if (scene->instanceVisualScene) {
        copy.hasInstance = true;
        copy.instanceId = scene->instanceVisualScene->uniqueId;
        copy.visualScene = scene->instanceVisualScene->targetId;
    }
    scenes.push_back(copy);
    return record("scene");
}

bool RecordingWriter::writeVisualScene(const Daskel::VisualScene* visualScene) {
    visualScenes.push_back(std::make_unique<Daskel::VisualScene>(*visualScene));
    return record("visual_scene");
}

bool RecordingWriter::writeLibraryNodes(const Daskel::LibraryNodes* nodes) {
    libraryNodes.push_back(std::make_unique<Daskel::LibraryNodes>(*nodes));
    return record("library_nodes");
}

bool RecordingWriter::writeGeometry(const Daskel::Geometry* geometry) {
    GeometryCopy copy;
    copy.uniqueId = geometry->getUniqueId();
    copy.type = geometry->getType();
    copy.name = geometry->name;
    copy.originalId = geometry->originalId;
    // The type tag chooses the cast: a mesh fills the mesh part of the copy, and anything else is
    // read as a spline and fills the other part.
    if (geometry->getType() == Daskel::Geometry::GEO_TYPE_MESH) {
        const auto& mesh = static_cast<const Daskel::Mesh&>(*geometry);
        copy.positions = floatsOf(mesh.positions);
        copy.normals = floatsOf(mesh.normals);
        copy.uvs = floatsOf(mesh.uvCoords);
        copy.colors = floatsOf(mesh.colors);
        copy.unreadableNumbers = mesh.unreadableNumbers;
        for (const Daskel::MeshPrimitive* primitive : mesh.primitives) {
            PrimitiveCopy p;
            p.type = primitive->getPrimitiveType();
            p.faceCount = primitive->faceCount;
            p.material = primitive->material;
            p.materialId = primitive->materialId;
            p.positions = valuesOf(primitive->positionIndices);
            p.normals = valuesOf(primitive->normalIndices);
            // Indices, name and stride are pushed in the same step, so entry i of the three
            // vectors describes the same uv list.
            for (const Daskel::IndexList* list : primitive->uvCoordIndices) {
                p.uvs.push_back(valuesOf(list->indices));
                p.uvNames.push_back(list->name);
                p.uvStrides.push_back(list->stride);
            }
            for (const Daskel::IndexList* list : primitive->colorIndices) {
                p.colors.push_back(valuesOf(list->indices));
            }
            // Triangles and lines have a fixed number of vertices to a face, and their type is not
            // cast to the class with counts. The test must come before the cast, because
            // static_cast would not notice a wrong type.
            if (p.type != Daskel::MeshPrimitive::TRIANGLES && p.type != Daskel::MeshPrimitive::LINES) {
                const auto& counted = static_cast<const Daskel::MeshPrimitiveWithFaceVertexCount&>(*primitive);
                p.faceVertexCounts = valuesOf(counted.faceVertexCounts);
            }
            // Strips and fans also know how many groups they hold. Polygons and polylists keep the
            // default groupCount of 0.
            if (p.type == Daskel::MeshPrimitive::LINE_STRIPS || p.type == Daskel::MeshPrimitive::TRIANGLE_STRIPS ||
                p.type == Daskel::MeshPrimitive::TRIANGLE_FANS) {
                p.groupCount = static_cast<const Daskel::MeshPrimitiveWithGroupCount&>(*primitive).groupCount;
            }
            copy.primitives.push_back(std::move(p));
        }
    } else {
        const auto& spline = static_cast<const Daskel::Spline&>(*geometry);
        copy.controlVertices = floatsOf(spline.controlVertices);
        copy.inTangents = floatsOf(spline.inTangents);
        copy.outTangents = floatsOf(spline.outTangents);
        copy.interpolations = valuesOf(spline.interpolations);
    }
    geometries.push_back(std::move(copy));
    return record("geometry");
}

std::string document14(const std::string& body, const std::string& assetTail, const std::string& assetHead) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n<asset>" +
           assetHead + "<created>2014-03-07T09:05:02Z</created><modified>2014-03-07T09:05:02Z</modified>" +
           assetTail + "</asset>\n" + body + "\n</COLLADA>\n";
}

std::string document15(const std::string& body, const std::string& assetTail, const std::string& assetHead) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\">\n<asset>" +
           assetHead + "<created>2014-03-07T09:05:02Z</created><modified>2014-03-07T09:05:02Z</modified>" +
           assetTail + "</asset>\n" + body + "\n</COLLADA>\n";
}

bool loadText(Morrask::DocumentLoader& loader, RecordingWriter& writer, const std::string& text,
              const std::string& uri) {
    // Parses straight from the string's memory with an explicit size; uri gives the document its
    // address and no file has to exist there.
    return loader.loadDocument(uri, text.data(), text.size(), &writer);
}

std::string scratchFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(VELLANOR_BINARY_DIR) / "loader-tests" / name;
    // Emptied before use, so files left by an earlier run cannot influence this one. Two tests
    // that pass the same name would wipe each other's files. Both filesystem calls throw when they
    // fail.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

void writeTextFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the bytes as they are in text; in text mode some platforms would write
    // each line break as two characters. The stream closes as the function returns, so the file is
    // complete before a test loads it.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace LoaderTest
