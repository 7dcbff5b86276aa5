/*
 * Walks the containers of a RecordingWriter in a fixed order of kinds and turns what they hold
 * into indented text lines. dumpObjects drives the walk and hands the larger objects to a helper
 * for their kind. The helpers append to one shared Dump, which holds the lines and the current
 * indentation, while small formatters such as id, list and color return text that is spliced into
 * a line. dumpDocument puts a load in front of this: file to string, string through a fresh loader
 * into a writer, writer to lines. Nothing is sorted, so two dumps are equal only if objects of a
 * kind came in the same order.
 */
#include "ObjectDump.h"

#include "framework/Node.h"

#include <fstream>
#include <sstream>

namespace LoaderTest {

namespace {

// The indentation is state carried through the recursion of dumpNode, so each indent must be
// paired with an outdent on the way back. mIndent is unsigned: one outdent too many would wrap it
// to a huge count of spaces.
class Dump {
public:
    template <typename... T>
    void line(const T&... parts) {
        // A fresh stream for each line keeps format state from leaking between lines. The parts
        // are written back to back with no separator, so callers pass their own spaces: with
        // mIndent at 2, the parts "translate ", 1, ' ', 0, ' ', 0 give "  translate 1 0 0".
        std::ostringstream out;
        // Nine significant digits tell two different floats apart, where the default six could
        // print neighbours alike; 0.1f comes out as 0.100000001.
        out.precision(9);
        (out << ... << parts);
        lines.push_back(std::string(mIndent, ' ') + out.str());
    }
    void indent() { mIndent += 2; }
    void outdent() { mIndent -= 2; }

    std::vector<std::string> lines;

private:
    std::size_t mIndent = 0;
};

std::string id(const Daskel::UniqueId& uniqueId) {
    return uniqueId.toAscii();
}

// Puts a space before each value, not between them: 0, 1, 2 give " 0 1 2" and an empty container
// gives an empty string. Labels spliced in front of a list therefore end without a space.
template <typename C>
std::string list(const C& values) {
    std::ostringstream out;
    // Set again here because the values become text in this stream; the precision of the stream in
    // Dump::line does not reach them.
    out.precision(9);
    for (const auto& value : values) {
        out << ' ' << value;
    }
    return out.str();
}

// The stream keeps its default of six significant digits, so 0.8f shows as 0.8 here.
std::string color(const Daskel::Color& c) {
    std::ostringstream out;
    out << c.red << ' ' << c.green << ' ' << c.blue << ' ' << c.alpha << " sid=" << c.sid;
    return out.str();
}

// Prints the color and the texture whatever the type says, so a difference in the half that the
// type does not select shows up in a comparison too.
std::string colorOrTexture(const Daskel::ColorOrTexture& value) {
    std::ostringstream out;
    out << "type=" << value.type << " color=" << color(value.color) << " texture=" << value.texture.samplerId << '/'
        << value.texture.textureMapId << '/' << value.texture.texcoord;
    return out.str();
}

// As with colorOrTexture, both the number and the parameter name are printed whichever one the
// type selects.
std::string floatOrParam(const Daskel::FloatOrParam& value) {
    std::ostringstream out;
    out << "type=" << value.type << " value=" << value.floatValue << " param=" << value.param.value;
    return out.str();
}

// The type tag alone decides the cast. static_cast checks nothing at run time, so each case must
// name the class that belongs to its tag. There is no default: a type not listed here would leave
// just its animation list line.
void dumpTransformation(Dump& dump, const Daskel::Transformation& t) {
    using T = Daskel::Transformation;
    switch (t.getTransformationType()) {
        case T::MATRIX:
            dump.line("matrix", list(static_cast<const Daskel::Matrix&>(t).matrix.values));
            break;
        case T::TRANSLATE: {
            const auto& v = static_cast<const Daskel::Translate&>(t);
            dump.line("translate ", v.x, ' ', v.y, ' ', v.z);
            break;
        }
        case T::ROTATE: {
            const auto& v = static_cast<const Daskel::Rotate&>(t);
            // The axis comes from list and brings its own leading space, while the angle needs
            // one: a quarter turn about z reads "rotate 0 0 1 90".
            dump.line("rotate", list(v.axis), ' ', v.angle);
            break;
        }
        case T::SCALE: {
            const auto& v = static_cast<const Daskel::Scale&>(t);
            dump.line("scale ", v.x, ' ', v.y, ' ', v.z);
            break;
        }
        case T::LOOKAT: {
            const auto& v = static_cast<const Daskel::Lookat&>(t);
            dump.line("lookat", list(v.eye), list(v.interest), list(v.up));
            break;
        }
        case T::SKEW: {
            const auto& v = static_cast<const Daskel::Skew&>(t);
            dump.line("skew ", v.angle, list(v.rotateAxis), list(v.translateAxis));
            break;
        }
    }
    // Written after the switch for each type of transformation. The id matches the one on an
    // animation_list line further down the dump, which is how an animated transformation can be
    // followed to its bindings.
    dump.line("  animation list ", id(t.animationList));
}

// A template because instance geometries and instance controllers are separate types that both
// offer materialBindings. Each texture coordinate binding is indented under the material it
// belongs to, so a binding moved to another material changes the dump.
template <typename Instance>
void dumpBindings(Dump& dump, const Instance& instance) {
    for (uint64_t i = 0; i < instance.materialBindings.getCount(); ++i) {
        const Daskel::MaterialBinding& binding = instance.materialBindings[i];
        dump.line("  material ", binding.materialId, ' ', id(binding.material), ' ', binding.name);
        for (uint64_t j = 0; j < binding.textureCoordinateBindings.getCount(); ++j) {
            const Daskel::TextureCoordinateBinding& coordinates = binding.textureCoordinateBindings[j];
            dump.line("    texcoord ", coordinates.setIndex, ' ', coordinates.textureMapId, ' ',
                      coordinates.semantic);
        }
    }
}

// Goes depth first: the node's line, its transformations, its instances grouped by kind, then its
// children. The contents sit two spaces deeper than the node's own line, so a root node of a scene
// starts at column 2 and its child at column 4; a child hung under the wrong parent is seen by its
// indentation.
void dumpNode(Dump& dump, const Daskel::Node& node) {
    dump.line("node ", id(node.uniqueId), " id=", node.originalId, " name=", node.name, " sid=", node.sid,
              " type=", node.type);
    dump.indent();
    // Kept in stored order, since transformations do not commute: a translate before a rotate
    // places the node elsewhere than the same two swapped.
    for (const Daskel::Transformation* t : node.transformations()) {
        dumpTransformation(dump, *t);
    }
    for (const auto* instance : node.instanceGeometries()) {
        dump.line("instance_geometry ", id(instance->uniqueId), ' ', id(instance->targetId), ' ', instance->name);
        dumpBindings(dump, *instance);
    }
    for (const auto* instance : node.instanceControllers()) {
        dump.line("instance_controller ", id(instance->uniqueId), ' ', id(instance->targetId), ' ', instance->name);
        dumpBindings(dump, *instance);
    }
    // Prints the id of the target and does not descend into it. A subtree instanced from several
    // nodes is thus dumped at its own place and not once more for each instance.
    for (const auto* instance : node.instanceNodes()) {
        dump.line("instance_node ", id(instance->uniqueId), ' ', id(instance->targetId), ' ', instance->name);
    }
    for (const auto* instance : node.instanceCameras()) {
        dump.line("instance_camera ", id(instance->uniqueId), ' ', id(instance->targetId), ' ', instance->name);
    }
    for (const auto* instance : node.instanceLights()) {
        dump.line("instance_light ", id(instance->uniqueId), ' ', id(instance->targetId), ' ', instance->name);
    }
    for (const Daskel::Node* child : node.childNodes()) {
        dumpNode(dump, *child);
    }
    dump.outdent();
}

void dumpAsset(Dump& dump, const Daskel::FileInfo& asset) {
    dump.line("asset unit=", asset.unit.linearUnitName, ' ', asset.unit.linearUnitMeter, " up=", asset.upAxis);
    for (const Daskel::FileInfo::ValuePair* pair : asset.valuePairs) {
        dump.line("  ", pair->name, '=', pair->value);
    }
}

// One line for each array, so that a failed comparison points at the array that differs and not at
// the whole mesh.
void dumpGeometry(Dump& dump, const GeometryCopy& g) {
    dump.line("geometry ", id(g.uniqueId), " type=", g.type, " name=", g.name, " id=", g.originalId);
    dump.line("  positions", list(g.positions));
    dump.line("  normals", list(g.normals));
    dump.line("  uvs", list(g.uvs));
    dump.line("  colors", list(g.colors));
    for (const PrimitiveCopy& p : g.primitives) {
        dump.line("  primitive type=", p.type, " faces=", p.faceCount, " material=", p.material, '/', p.materialId,
                  " groups=", p.groupCount);
        dump.line("    positions", list(p.positions));
        dump.line("    normals", list(p.normals));
        // uvs, uvNames and uvStrides are read as parallel arrays: entry i of each describes the
        // same set of coordinates, and the names and strides must be at least as many as the uvs.
        for (std::size_t i = 0; i < p.uvs.size(); ++i) {
            dump.line("    uv ", p.uvNames[i], ' ', p.uvStrides[i], list(p.uvs[i]));
        }
        for (const auto& colors : p.colors) {
            dump.line("    colors", list(colors));
        }
        dump.line("    vertex counts", list(p.faceVertexCounts));
    }
    // Written for each geometry, of whatever type. When the four lists are empty it shrinks to "
    // spline in out interpolations", so stray spline data on a mesh would be seen.
    dump.line("  spline", list(g.controlVertices), " in", list(g.inTangents), " out", list(g.outTangents),
              " interpolations", list(g.interpolations));
}

// Lists each common profile with all its shading channels, whatever the shader type, so a channel
// filled in by one load and left at its default by another makes a difference.
void dumpEffect(Dump& dump, const Daskel::Effect& effect) {
    dump.line("effect ", id(effect.uniqueId), " id=", effect.originalId, " name=", effect.name,
              " standard=", color(effect.standardColor));
    for (const Daskel::EffectCommon* common : effect.commonEffects) {
        dump.line("  common profile=", common->profileId, " shader=", common->shaderType);
        dump.line("    emission ", colorOrTexture(common->emission));
        dump.line("    ambient ", colorOrTexture(common->ambient));
        dump.line("    diffuse ", colorOrTexture(common->diffuse));
        dump.line("    specular ", colorOrTexture(common->specular));
        dump.line("    shininess ", floatOrParam(common->shininess));
        dump.line("    reflective ", colorOrTexture(common->reflective));
        dump.line("    reflectivity ", floatOrParam(common->reflectivity));
        dump.line("    transparent ", colorOrTexture(common->transparent));
        dump.line("    transparency ", floatOrParam(common->transparency));
        dump.line("    index_of_refraction ", floatOrParam(common->indexOfRefraction));
        // The image is given by id, which can be matched against the image lines of the dump to
        // follow a texture to its file.
        for (const Daskel::Sampler* sampler : common->samplers) {
            dump.line("    sampler ", id(sampler->uniqueId), " type=", sampler->samplerType, " image=",
                      id(sampler->sourceImage), " wrap=", sampler->wrapS, ' ', sampler->wrapT, ' ', sampler->wrapP,
                      " filter=", sampler->minFilter, ' ', sampler->magFilter, ' ', sampler->mipFilter);
        }
    }
    for (const Daskel::TextureAttributes* attributes : effect.extraTextureAttributes) {
        dump.line("  texture attributes ", attributes->samplerId, ' ', attributes->textureMapId, ' ',
                  attributes->textureSampler, ' ', attributes->texCoord);
    }
}

}  // namespace

// The kinds follow one another in the order of the blocks below, which is not the order in which
// the loader wrote them. The order of the writes is kept by the events line at the top.
std::vector<std::string> dumpObjects(const RecordingWriter& writer) {
    Dump dump;
    dump.line("events", list(writer.events));
    for (const auto& asset : writer.assets) {
        dumpAsset(dump, *asset);
    }
    // hasInstance prints as 1 or 0, and both ids are printed in either case.
    for (const SceneCopy& scene : writer.scenes) {
        dump.line("scene ", id(scene.uniqueId), ' ', scene.hasInstance, ' ', id(scene.instanceId), ' ',
                  id(scene.visualScene));
    }
    for (const auto& scene : writer.visualScenes) {
        dump.line("visual_scene ", id(scene->uniqueId), " name=", scene->name);
        dump.indent();
        for (const Daskel::Node* node : scene->rootNodes) {
            dumpNode(dump, *node);
        }
        dump.outdent();
    }
    // The library's line carries no id, so libraries are told apart by their position and by the
    // nodes indented beneath them.
    for (const auto& nodes : writer.libraryNodes) {
        dump.line("library_nodes");
        dump.indent();
        for (const Daskel::Node* node : nodes->nodes) {
            dumpNode(dump, *node);
        }
        dump.outdent();
    }
    for (const GeometryCopy& geometry : writer.geometries) {
        dumpGeometry(dump, geometry);
    }
    for (const auto& material : writer.materials) {
        dump.line("material ", id(material->uniqueId), " id=", material->originalId, " name=", material->name,
                  " effect=", id(material->instantiatedEffect));
    }
    for (const auto& effect : writer.effects) {
        dumpEffect(dump, *effect);
    }
    for (const auto& camera : writer.cameras) {
        dump.line("camera ", id(camera->uniqueId), " id=", camera->originalId, " name=", camera->name, " type=",
                  camera->cameraType, '/', camera->descriptionType, " x=", camera->x.value, " y=", camera->y.value,
                  " aspect=", camera->aspectRatio.value, " near=", camera->nearClippingPlane.value,
                  " far=", camera->farClippingPlane.value, " animated=", id(camera->y.animationList));
    }
    for (const auto& light : writer.lights) {
        dump.line("light ", id(light->uniqueId), " id=", light->originalId, " name=", light->name, " type=",
                  light->lightType, " color=", color(light->color), " attenuation=", light->constantAttenuation.value,
                  ' ', light->linearAttenuation.value, ' ', light->quadraticAttenuation.value,
                  " falloff=", light->fallOffAngle.value, ' ', light->fallOffExponent.value);
    }
    for (const auto& image : writer.images) {
        dump.line("image ", id(image->uniqueId), " id=", image->originalId, " name=", image->name,
                  " source=", image->sourceKind, " uri=", image->imageURI.getURIString());
        dump.line("  format=", image->format, " size=", image->width, 'x', image->height, 'x', image->depth);
    }
    for (const CurveCopy& curve : writer.curves) {
        dump.line("curve ", id(curve.uniqueId), " id=", curve.originalId, " name=", curve.name,
                  " dimensions=", curve.inputDimension, list(curve.outputDimensions), " out=", curve.outDimension,
                  " interpolation=", curve.interpolation, list(curve.interpolations));
        // The in and out tangents follow one another under a single label, each list bringing its
        // own spaces.
        dump.line("  in", list(curve.inputs), " out", list(curve.outputs), " tangents", list(curve.inTangents),
                  list(curve.outTangents));
    }
    for (const auto& animationList : writer.animationLists) {
        dump.line("animation_list ", id(animationList->uniqueId));
        for (const Daskel::AnimationBinding& binding : animationList->bindings) {
            dump.line("  binding ", id(binding.animation), ' ', binding.animationClass, ' ', binding.firstIndex);
        }
    }
    // Skin data and skin controllers are recorded apart and dumped apart. The data= id on a skin
    // line is the one to look up among the skin_data lines.
    for (const SkinDataCopy& skin : writer.skins) {
        dump.line("skin_data ", id(skin.uniqueId), " id=", skin.originalId, " name=", skin.name,
                  " joints=", skin.jointsCount, " bind", list(skin.bindShape.values));
        for (const auto& matrix : skin.inverseBindMatrices) {
            dump.line("  inverse bind", list(matrix.values));
        }
        dump.line("  weights", list(skin.weights), " per vertex", list(skin.jointsPerVertex), " indices",
                  list(skin.weightIndices), list(skin.jointIndices));
    }
    for (const auto& controller : writer.skinControllers) {
        dump.line("skin ", id(controller->uniqueId), " data=", id(controller->skinControllerData), " source=",
                  id(controller->source));
        for (uint64_t i = 0; i < controller->joints.getCount(); ++i) {
            dump.line("  joint ", id(controller->joints[i]));
        }
    }
    for (const auto& controller : writer.morphControllers) {
        dump.line("morph ", id(controller->uniqueId), " id=", controller->originalId, " name=", controller->name,
                  " source=", id(controller->source));
        for (uint64_t i = 0; i < controller->morphTargets.getCount(); ++i) {
            dump.line("  target ", id(controller->morphTargets[i]));
        }
    }
    return dump.lines;
}

// The document is read into memory and loaded as text under one fixed URI, so the name and folder
// of the file do not enter the load and files from different places can be compared. A path that
// cannot be opened leaves the text empty, and the loader is then handed an empty document.
std::vector<std::string> dumpDocument(const std::string& path, int32_t* errorCount) {
    // Binary mode hands the loader the bytes as stored; text mode would translate line ends on
    // Windows.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    RecordingWriter writer;
    loadText(loader, writer, text.str(), "file:///virtual/twin.dae");
    // Callers that pass null want the dump alone. The count takes in each report the handler
    // recorded, whatever its severity.
    if (errorCount != nullptr) {
        *errorCount = static_cast<int32_t>(errors.errors.size());
    }
    return dumpObjects(writer);
}

}  // namespace LoaderTest
