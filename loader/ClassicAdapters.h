// The adapter overrides that both COLLADA versions share: the callbacks of the element
// types that the 1.4 and the 1.5 parser name alike reach the same part-loader operations.
// Each template derives from the version's adapter base (`Base`), whose `Callbacks` is the
// version's callbacks interface; the version's adapters add the callbacks only it has.
#pragma once

#include "loader/AdapterRecords.h"
#include "loader/AnimationLoaders.h"
#include "loader/LibraryLoaders.h"
#include "loader/MeshLoader.h"
#include "loader/PartLoaders.h"

namespace Morrask {

// The attribute-data type a begin callback receives.
template <typename M>
struct CallbackArgument;
// Matches a pointer to a member function that returns bool and takes one argument, and gives back
// that argument's type just as declared. For a callback declared as bool begin_node(const X&) the
// type is const X&, so an override written with it has the very signature of the interface. The
// primary template above has no body, so a callback of another shape, say with two arguments or a
// const qualifier, stops the compile instead of giving a wrong type.
template <typename C, typename A>
struct CallbackArgument<bool (C::*)(A)> {
    using type = A;
};

// In the templates below and the classes derived from them: `Callbacks` is the version's interface.
#define MORRASK_ATTRIBUTES(element) \
    typename ::Morrask::CallbackArgument<decltype(&Callbacks::begin_##element)>::type

// Funnels the plain text elements of the asset into one loader call, data_text, with the element's
// name as the key; the unit, the up axis and the source URI have calls of their own. The keys are
// plain strings, so the compiler does not notice a misspelt one.
template <typename Base>
class AssetAdapter : public Base {
public:
    using Callbacks = typename Base::Callbacks;
    // Base and mLoader get the same object. The adapter keeps a reference and frees nothing, so
    // the loader has to outlive it; the same holds for the loaders of the adapters below.
    explicit AssetAdapter(AssetLoader& loader) : Base(loader), mLoader(loader) {}

    bool end_asset() override { return mLoader.end_asset(); }
    // Pointer and length are handed on as they came; nothing here relies on a closing null
    // character.
    bool data_author(const char* text, uint64_t length) override { return mLoader.data_text("author", text, length); }
    bool data_authoring_tool(const char* text, uint64_t length) override {
        return mLoader.data_text("authoring_tool", text, length);
    }
    bool data_comments(const char* text, uint64_t length) override {
        return mLoader.data_text("comments", text, length);
    }
    bool data_copyright(const char* text, uint64_t length) override {
        return mLoader.data_text("copyright", text, length);
    }
    // The URI is built anew from the parameter for the call, so value itself stays as it was.
    bool data_source_data(Orvane::URI value) override { return mLoader.data_source_data(Orvane::URI(value)); }
    bool data_created(const char* text, uint64_t length) override { return mLoader.data_text("created", text, length); }
    bool data_keywords(const char* text, uint64_t length) override {
        return mLoader.data_text("keywords", text, length);
    }
    bool data_modified(const char* text, uint64_t length) override {
        return mLoader.data_text("modified", text, length);
    }
    bool data_revision(const char* text, uint64_t length) override {
        return mLoader.data_text("revision", text, length);
    }
    bool data_subject(const char* text, uint64_t length) override { return mLoader.data_text("subject", text, length); }
    bool data_title(const char* text, uint64_t length) override { return mLoader.data_text("title", text, length); }
    // The records function turns the version's own attribute type into a record, so the loader's
    // signature does not depend on the version. The begin callbacks below that pass attributes on
    // follow the same pattern.
    bool begin_unit(MORRASK_ATTRIBUTES(unit) attributes) override {
        return mLoader.begin_unit(records::unitRecord(attributes));
    }
    // Both versions number the axes as the loader does.
    bool data_up_axis(uint32_t value) override { return mLoader.data_up_axis(value); }

private:
    AssetLoader& mLoader;
};

// Nodes, transformations, instances and bindings, for the visual scene and library nodes tables.
template <typename Base>
class NodeTreeAdapter : public Base {
public:
    using Callbacks = typename Base::Callbacks;
    // Takes two references because the part loader that Base needs and the object that builds the
    // node tree are separate parameters here; the overrides of this class work on nodes alone.
    NodeTreeAdapter(IFilePartLoader& loader, NodeTreeLoader& nodes) : Base(loader), mNodes(nodes) {}

    // Nodes nest, so a second begin_node can come before the first end_node. end_node is given no
    // id: it closes the node opened last, and the calls have to stay balanced.
    bool begin_node(MORRASK_ATTRIBUTES(node) attributes) override {
        return mNodes.begin_node(records::nodeRecord(attributes));
    }
    bool end_node() override { return mNodes.end_node(); }
    // createTranslate runs first, as an argument, and its result goes to beginTransformation
    // together with the sid. The other four transformations differ from this one just in the
    // create call and the data call.
    bool begin_translate(MORRASK_ATTRIBUTES(translate) attributes) override {
        return mNodes.beginTransformation(mNodes.transformationLoader().createTranslate(), records::sidRecord(attributes));
    }
    // The kind is not passed, so one endTransformation serves the five elements and depends on
    // what the begin callback left open.
    bool end_translate() override { return mNodes.endTransformation(); }
    // The numbers go straight to the transformation loader and pass by mNodes. They are meant for
    // the object that createTranslate made in the begin callback, so data without that begin has
    // no translation of its own to fill. The count is not checked here.
    bool data_translate(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_translate(values, count);
    }
    bool begin_rotate(MORRASK_ATTRIBUTES(rotate) attributes) override {
        return mNodes.beginTransformation(mNodes.transformationLoader().createRotate(), records::sidRecord(attributes));
    }
    bool end_rotate() override { return mNodes.endTransformation(); }
    bool data_rotate(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_rotate(values, count);
    }
    bool begin_scale(MORRASK_ATTRIBUTES(scale) attributes) override {
        return mNodes.beginTransformation(mNodes.transformationLoader().createScale(), records::sidRecord(attributes));
    }
    bool end_scale() override { return mNodes.endTransformation(); }
    bool data_scale(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_scale(values, count);
    }
    bool begin_skew(MORRASK_ATTRIBUTES(skew) attributes) override {
        return mNodes.beginTransformation(mNodes.transformationLoader().createSkew(), records::sidRecord(attributes));
    }
    bool end_skew() override { return mNodes.endTransformation(); }
    bool data_skew(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_skew(values, count);
    }
    // A lookat carries nine numbers (eye, point of interest, up), against three for a translate or
    // scale, four for a rotate and seven for a skew. The adapter does not compare the count with
    // these.
    bool begin_lookat(MORRASK_ATTRIBUTES(lookat) attributes) override {
        return mNodes.beginTransformation(mNodes.transformationLoader().createLookat(), records::sidRecord(attributes));
    }
    bool end_lookat() override { return mNodes.endTransformation(); }
    bool data_lookat(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_lookat(values, count);
    }
    // The instance stays open until end_instance_geometry, so that the bindings inside the element
    // can still reach it; instance_controller works the same way.
    bool begin_instance_geometry(MORRASK_ATTRIBUTES(instance_geometry) attributes) override {
        return mNodes.begin_instance_geometry(records::instanceRecord(attributes));
    }
    bool end_instance_geometry() override { return mNodes.end_instance_geometry(); }
    // Cameras and lights have no end override in this class, so what the loader needs of the
    // instance has to be taken in this one call.
    bool begin_instance_camera(MORRASK_ATTRIBUTES(instance_camera) attributes) override {
        return mNodes.begin_instance_camera(records::instanceRecord(attributes));
    }
    bool begin_instance_light(MORRASK_ATTRIBUTES(instance_light) attributes) override {
        return mNodes.begin_instance_light(records::instanceRecord(attributes));
    }
    bool begin_instance_controller(MORRASK_ATTRIBUTES(instance_controller) attributes) override {
        return mNodes.begin_instance_controller(records::instanceRecord(attributes));
    }
    bool end_instance_controller() override { return mNodes.end_instance_controller(); }
    // Uses a record of its own kind, instanceNodeRecord, where the geometry, camera, light and
    // controller instances share instanceRecord.
    bool begin_instance_node(MORRASK_ATTRIBUTES(instance_node) attributes) override {
        return mNodes.begin_instance_node(records::instanceNodeRecord(attributes));
    }
    bool begin_bind_vertex_input(MORRASK_ATTRIBUTES(bind_vertex_input) attributes) override {
        return mNodes.begin_bind_vertex_input(records::bindVertexInputRecord(attributes));
    }
    // A skeleton element stands inside an instance_controller, so this call falls between that
    // element's begin and end, and can come more than once for one controller.
    bool data_skeleton(Orvane::URI value) override { return mNodes.data_skeleton(Orvane::URI(value)); }

protected:
    // Protected, so that the version's classes can reach the node loader in the callbacks they
    // add.
    NodeTreeLoader& mNodes;
};

// Sources with float arrays, accessors and params, for the mesh, spline, animation and controller tables.
template <typename Base>
class SourceAdapter : public Base {
public:
    using Callbacks = typename Base::Callbacks;
    // The parameter is the common base of the loaders that read sources, so one adapter serves the
    // animation and the controller loader alike; their own adapters stack on top of it.
    explicit SourceAdapter(DataSourceLoader& loader) : Base(loader), mSources(loader) {}

    // The order within a source is begin_source, the array with its data, the accessor,
    // end_source. The array's begin has to reach the loader before its data, since
    // data_float_array gets numbers and a count but no id.
    bool begin_float_array(MORRASK_ATTRIBUTES(float_array) attributes) override {
        return mSources.begin_float_array(records::floatArrayRecord(attributes));
    }
    bool data_float_array(const float* values, uint64_t count) override {
        return mSources.data_float_array(values, count);
    }
    bool end_float_array() override { return mSources.end_float_array(); }
    bool begin_accessor(MORRASK_ATTRIBUTES(accessor) attributes) override {
        return mSources.begin_accessor(records::accessorRecord(attributes));
    }
    // The source element's id names the arrays read inside it; a source without id keeps none.
    bool begin_source(MORRASK_ATTRIBUTES(source) attributes) override {
        // Must happen at the start of the source: arrays that follow are filed under this id, and
        // setting it later would put them under the id of the source before.
        mSources.setCurrentSourceId(records::idOf(attributes));
        // Setting the id gives no result to report, so the callback always answers with success.
        return true;
    }
    bool end_source() override {
        // Closing marks the end of what belongs to this source. The animation loader counts closed
        // sources to tell which ones an animation holds, so a source left open would upset that
        // count.
        mSources.closeCurrentSource();
        return true;
    }

protected:
    // This is the loader itself, not a list of sources, although the loader classes use the same
    // name for the list they keep.
    DataSourceLoader& mSources;
};

// `Base` is the version's source adapter.
template <typename Base>
class MeshAdapter : public Base {
public:
    using Callbacks = typename Base::Callbacks;
    // Base gets the loader for the float arrays and accessors, mLoader is the same object under
    // its full type, so both halves of the adapter change one state.
    explicit MeshAdapter(MeshGeometryLoader& loader) : Base(loader), mLoader(loader) {}

    bool end_mesh() override { return mLoader.end_mesh(); }
    // Replaces the override of the source adapter: the mesh loader takes a whole source record
    // instead of the bare id, and setCurrentSourceId is not called from here. The end is replaced
    // as well, so that the two stay a pair.
    bool begin_source(MORRASK_ATTRIBUTES(source) attributes) override {
        return mLoader.begin_source(records::sourceRecord(attributes));
    }
    bool end_source() override { return mLoader.end_source(); }
    bool begin_vertices(MORRASK_ATTRIBUTES(vertices) attributes) override {
        // The braces fill the record by position, id first and name second; a change in the order
        // of its fields would swap the two without an error if both have the same type.
        return mLoader.begin_vertices(VerticesAttributes{records::idOf(attributes), records::nameOf(attributes)});
    }
    // The seven primitive elements share begin_primitive and differ by the kind passed. The kind
    // is given just here, so the loader has to remember it for the index data and for
    // end_primitive.
    bool begin_lines(MORRASK_ATTRIBUTES(lines) attributes) override {
        return mLoader.begin_primitive(MeshGeometryLoader::KIND_LINES, records::primitiveRecord(attributes));
    }
    bool end_lines() override { return mLoader.end_primitive(); }
    bool begin_linestrips(MORRASK_ATTRIBUTES(linestrips) attributes) override {
        return mLoader.begin_primitive(MeshGeometryLoader::KIND_LINESTRIPS, records::primitiveRecord(attributes));
    }
    bool end_linestrips() override { return mLoader.end_primitive(); }
    // Polygons give one p for each polygon, or a ph for a polygon with holes, so the ends of p
    // mark off the faces.
    bool begin_polygons(MORRASK_ATTRIBUTES(polygons) attributes) override {
        return mLoader.begin_primitive(MeshGeometryLoader::KIND_POLYGONS, records::primitiveRecord(attributes));
    }
    bool end_polygons() override { return mLoader.end_primitive(); }
    // A polylist has one p for all its faces, and vcount cuts it up: a vcount of 4 3 means that
    // the first four vertices make one face and the next three another.
    bool begin_polylist(MORRASK_ATTRIBUTES(polylist) attributes) override {
        return mLoader.begin_primitive(MeshGeometryLoader::KIND_POLYLIST, records::primitiveRecord(attributes));
    }
    bool end_polylist() override { return mLoader.end_primitive(); }
    bool begin_triangles(MORRASK_ATTRIBUTES(triangles) attributes) override {
        return mLoader.begin_primitive(MeshGeometryLoader::KIND_TRIANGLES, records::primitiveRecord(attributes));
    }
    bool end_triangles() override { return mLoader.end_primitive(); }
    // For fans and strips the end of p matters, since each p is a run of its own: two runs of five
    // vertices give three triangles each, six in all, while one run of ten would give eight.
    bool begin_trifans(MORRASK_ATTRIBUTES(trifans) attributes) override {
        return mLoader.begin_primitive(MeshGeometryLoader::KIND_TRIFANS, records::primitiveRecord(attributes));
    }
    bool end_trifans() override { return mLoader.end_primitive(); }
    bool begin_tristrips(MORRASK_ATTRIBUTES(tristrips) attributes) override {
        return mLoader.begin_primitive(MeshGeometryLoader::KIND_TRISTRIPS, records::primitiveRecord(attributes));
    }
    bool end_tristrips() override { return mLoader.end_primitive(); }
    // The attributes are not used, so the parameter has no name; its type must still be written,
    // or the method would not override the callback.
    bool begin_p(MORRASK_ATTRIBUTES(p)) override { return mLoader.begin_p(); }
    bool end_p() override { return mLoader.end_p(); }
    bool data_p(const uint64_t* values, uint64_t count) override { return mLoader.data_p(values, count); }
    bool data_vcount(const uint64_t* values, uint64_t count) override { return mLoader.data_vcount(values, count); }
    // A ph holds the outline as a p and then its holes, so begin_p and end_p also come between
    // begin_ph and end_ph.
    bool begin_ph(MORRASK_ATTRIBUTES(ph)) override { return mLoader.begin_ph(); }
    bool end_ph() override { return mLoader.end_ph(); }
    // There is no begin_h override here: a hole's indices come through data_h, and this call alone
    // tells that the hole is complete, which keeps two holes in a row apart.
    bool end_h() override { return mLoader.end_h(); }
    bool data_h(const uint64_t* values, uint64_t count) override { return mLoader.data_h(values, count); }

protected:
    MeshGeometryLoader& mLoader;
};

// Passes on a material as begin, the effect instance inside it, and end. The instance carries no
// material id, so the loader ties it to the material that is open.
template <typename Base>
class MaterialsAdapter : public Base {
public:
    using Callbacks = typename Base::Callbacks;
    explicit MaterialsAdapter(LibraryMaterialsLoader& loader) : Base(loader), mLoader(loader) {}

    bool end_library_materials() override { return mLoader.end_library_materials(); }
    bool begin_material(MORRASK_ATTRIBUTES(material) attributes) override {
        return mLoader.begin_material(records::idNameRecord(records::idOf(attributes), records::nameOf(attributes)));
    }
    bool end_material() override { return mLoader.end_material(); }
    bool begin_instance_effect(MORRASK_ATTRIBUTES(instance_effect) attributes) override {
        return mLoader.begin_instance_effect(records::instanceRecord(attributes));
    }

private:
    LibraryMaterialsLoader& mLoader;
};

// Writes three callbacks for an element with one number. MORRASK_VALUE(xfov, Loader::XFOV) makes
// begin_xfov, which passes XFOV and the sid to beginValue, data_xfov, which passes XFOV and the
// number to dataValue, and end_xfov, which calls endValue. The class must have Callbacks and a
// member mLoader. The float parameter is called number because value is a macro parameter and
// would be replaced.
#define MORRASK_VALUE(element, value)                                                      \
    bool begin_##element(MORRASK_ATTRIBUTES(element) attributes) override {                \
        return mLoader.beginValue(value, records::sidRecord(attributes));                  \
    }                                                                                      \
    bool end_##element() override { return mLoader.endValue(); }                           \
    bool data_##element(float number) override { return mLoader.dataValue(value, number); }

// The projection element comes first and picks the kind of camera; the values inside it then
// arrive by their own callbacks, tagged with what they are.
template <typename Base>
class CamerasAdapter : public Base {
public:
    using Callbacks = typename Base::Callbacks;
    using Loader = LibraryCamerasLoader;
    explicit CamerasAdapter(LibraryCamerasLoader& loader) : Base(loader), mLoader(loader) {}

    bool end_library_cameras() override { return mLoader.end_library_cameras(); }
    bool begin_camera(MORRASK_ATTRIBUTES(camera) attributes) override {
        return mLoader.begin_camera(records::idNameRecord(records::idOf(attributes), records::nameOf(attributes)));
    }
    bool end_camera() override { return mLoader.end_camera(); }
    // No end override exists for either projection, so the choice made here holds until the loader
    // changes it or the camera ends.
    bool begin_perspective(MORRASK_ATTRIBUTES(perspective)) override { return mLoader.begin_perspective(); }
    bool begin_orthographic(MORRASK_ATTRIBUTES(orthographic)) override { return mLoader.begin_orthographic(); }
    // The field of view pair belongs to perspective and the magnification pair to orthographic,
    // while the aspect ratio and the clipping planes occur in both. The adapter passes them on
    // without the projection, so telling them apart by camera kind is left to the loader.
    MORRASK_VALUE(xfov, Loader::XFOV)
    MORRASK_VALUE(yfov, Loader::YFOV)
    MORRASK_VALUE(xmag, Loader::XMAG)
    MORRASK_VALUE(ymag, Loader::YMAG)
    MORRASK_VALUE(aspect_ratio, Loader::ASPECT_RATIO)
    MORRASK_VALUE(znear, Loader::ZNEAR)
    MORRASK_VALUE(zfar, Loader::ZFAR)

private:
    LibraryCamerasLoader& mLoader;
};

// The element inside the common technique sets the light's type, and the values that follow apply
// to the light that is open.
template <typename Base>
class LightsAdapter : public Base {
public:
    using Callbacks = typename Base::Callbacks;
    using Loader = LibraryLightsLoader;
    explicit LightsAdapter(LibraryLightsLoader& loader) : Base(loader), mLoader(loader) {}

    bool end_library_lights() override { return mLoader.end_library_lights(); }
    bool begin_light(MORRASK_ATTRIBUTES(light) attributes) override {
        return mLoader.begin_light(records::idNameRecord(records::idOf(attributes), records::nameOf(attributes)));
    }
    bool end_light() override { return mLoader.end_light(); }
    // The callback's name holds the path of the element because ambient is also the name of an
    // effect parameter; the path keeps the two callbacks apart.
    bool begin_light__technique_common__ambient(MORRASK_ATTRIBUTES(light__technique_common__ambient)) override {
        return mLoader.beginLightType(Daskel::Light::AMBIENT_LIGHT);
    }
    bool begin_directional(MORRASK_ATTRIBUTES(directional)) override {
        return mLoader.beginLightType(Daskel::Light::DIRECTIONAL_LIGHT);
    }
    bool begin_point(MORRASK_ATTRIBUTES(point)) override { return mLoader.beginLightType(Daskel::Light::POINT_LIGHT); }
    bool begin_spot(MORRASK_ATTRIBUTES(spot)) override { return mLoader.beginLightType(Daskel::Light::SPOT_LIGHT); }
    // Attenuation occurs in point and spot lights, falloff in spot lights alone. The loader gets
    // the value's tag but not the light type again, so beginLightType has to come before these.
    MORRASK_VALUE(constant_attenuation, Loader::CONSTANT_ATTENUATION)
    MORRASK_VALUE(linear_attenuation, Loader::LINEAR_ATTENUATION)
    MORRASK_VALUE(quadratic_attenuation, Loader::QUADRATIC_ATTENUATION)
    MORRASK_VALUE(falloff_angle, Loader::FALLOFF_ANGLE)
    MORRASK_VALUE(falloff_exponent, Loader::FALLOFF_EXPONENT)

protected:
    LibraryLightsLoader& mLoader;
};

#undef MORRASK_VALUE

// Writes the begin and end of one shading parameter. endParameter takes no argument, so a texture
// read in between belongs to the parameter opened last. The macro stays defined after this header,
// and a class that uses it needs Callbacks and mLoader.
#define MORRASK_EFFECT_PARAMETER(element, parameter)                                                        \
    bool begin_##element(MORRASK_ATTRIBUTES(element)) override { return mLoader.beginParameter(parameter); } \
    bool end_##element() override { return mLoader.endParameter(); }

// A shader element gets a begin alone: it sets the shading model, and the parameters nested in it
// follow as calls of their own.
#define MORRASK_EFFECT_SHADER(element, shader) \
    bool begin_##element(MORRASK_ATTRIBUTES(element)) override { return mLoader.beginShader(shader); }

// profile_COMMON: the version's adapter adds the newparams, samplers, the colour and
// float of its names, transparent's opaque modes and the ambient of its name.
template <typename Base>
class EffectsAdapter : public Base {
public:
    using Callbacks = typename Base::Callbacks;
    using Loader = LibraryEffectsLoader;
    using Common = Daskel::EffectCommon;
    explicit EffectsAdapter(LibraryEffectsLoader& loader) : Base(loader), mLoader(loader) {}

    bool end_library_effects() override { return mLoader.end_library_effects(); }
    bool begin_effect(MORRASK_ATTRIBUTES(effect) attributes) override {
        return mLoader.begin_effect(records::idNameRecord(records::idOf(attributes), records::nameOf(attributes)));
    }
    bool end_effect() override { return mLoader.end_effect(); }
    // Of the profile's attributes just the id is passed on.
    bool begin_profile_COMMON(MORRASK_ATTRIBUTES(profile_COMMON) attributes) override {
        return mLoader.begin_profile_COMMON(ProfileCommonAttributes{records::idOf(attributes)});
    }
    bool end_profile_COMMON() override { return mLoader.end_profile_COMMON(); }
    MORRASK_EFFECT_SHADER(profile_COMMON__technique__constant, Common::SHADER_CONSTANT)
    MORRASK_EFFECT_SHADER(lambert, Common::SHADER_LAMBERT)
    MORRASK_EFFECT_SHADER(phong, Common::SHADER_PHONG)
    MORRASK_EFFECT_SHADER(blinn, Common::SHADER_BLINN)
    MORRASK_EFFECT_PARAMETER(emission, Loader::EMISSION)
    MORRASK_EFFECT_PARAMETER(diffuse, Loader::DIFFUSE)
    MORRASK_EFFECT_PARAMETER(specular, Loader::SPECULAR)
    MORRASK_EFFECT_PARAMETER(shininess, Loader::SHININESS)
    MORRASK_EFFECT_PARAMETER(reflective, Loader::REFLECTIVE)
    MORRASK_EFFECT_PARAMETER(reflectivity, Loader::REFLECTIVITY)
    MORRASK_EFFECT_PARAMETER(transparency, Loader::TRANSPARENCY)
    MORRASK_EFFECT_PARAMETER(index_of_refraction, Loader::INDEX_OF_REFRACTION)
    bool end_transparent() override { return mLoader.endParameter(); }
    // The texture record does not say which parameter it is for; the begin callback of the
    // surrounding parameter must have run before.
    bool begin_texture(MORRASK_ATTRIBUTES(texture) attributes) override {
        return mLoader.begin_texture(records::textureRecord(attributes));
    }

protected:
    LibraryEffectsLoader& mLoader;
};

#undef MORRASK_EFFECT_SHADER

// `Base` is the version's source adapter; the version adds the sampler inputs.
template <typename Base>
class AnimationsAdapter : public Base {
public:
    using Callbacks = typename Base::Callbacks;
    explicit AnimationsAdapter(LibraryAnimationsLoader& loader) : Base(loader), mLoader(loader) {}

    bool end_library_animations() override { return mLoader.end_library_animations(); }
    // Animations can nest, and the loader keeps the names and source counts of the outer ones in
    // lists. Every begin therefore needs its end, or later animations would be read as inner ones.
    bool begin_animation(MORRASK_ATTRIBUTES(animation) attributes) override {
        return mLoader.begin_animation(records::idNameRecord(records::idOf(attributes), records::nameOf(attributes)));
    }
    bool end_animation() override { return mLoader.end_animation(); }
    // The begin must reach the loader ahead of the names, because data_Name_array brings values
    // and a count but not the array they belong to.
    bool begin_Name_array(MORRASK_ATTRIBUTES(Name_array) attributes) override {
        return mLoader.begin_name_array(records::nameArrayRecord(attributes));
    }
    bool data_Name_array(const ParserString* values, uint64_t count) override {
        return mLoader.data_name_array(values, count);
    }
    // The sampler's inputs come between this call and end_sampler, and name sources by id, so
    // those sources have to be read and closed by then.
    bool begin_sampler(MORRASK_ATTRIBUTES(sampler) attributes) override {
        return mLoader.begin_sampler(records::samplerRecord(attributes));
    }
    bool end_sampler() override { return mLoader.end_sampler(); }
    // No end override goes with a channel here, so it is dealt with whole in this call.
    bool begin_channel(MORRASK_ATTRIBUTES(channel) attributes) override {
        return mLoader.begin_channel(records::channelRecord(attributes));
    }

protected:
    // A sampler's input without semantic is passed over.
    bool samplerInput(const InputAttributes& record) {
        // The test is for a null pointer, so an empty semantic still goes to the loader. Passing
        // over counts as success, and the rest of the sampler is read as usual. The method is no
        // callback: the version's class builds the record and calls it.
        return record.semantic != nullptr ? mLoader.begin_sampler_input(record) : true;
    }

    LibraryAnimationsLoader& mLoader;
};

// `Base` is the version's source adapter; the version adds the inputs.
template <typename Base>
class ControllersAdapter : public Base {
public:
    using Callbacks = typename Base::Callbacks;
    explicit ControllersAdapter(LibraryControllersLoader& loader) : Base(loader), mLoader(loader) {}

    bool end_library_controllers() override { return mLoader.end_library_controllers(); }
    // A controller wraps one skin or one morph, whose begin and end fall between this call and
    // end_controller, so the id and name passed here must be kept until then.
    bool begin_controller(MORRASK_ATTRIBUTES(controller) attributes) override {
        return mLoader.begin_controller(records::idNameRecord(records::idOf(attributes), records::nameOf(attributes)));
    }
    bool end_controller() override { return mLoader.end_controller(); }
    bool begin_skin(MORRASK_ATTRIBUTES(skin) attributes) override {
        return mLoader.begin_skin(records::skinRecord(attributes));
    }
    bool end_skin() override { return mLoader.end_skin(); }
    bool begin_morph(MORRASK_ATTRIBUTES(morph) attributes) override {
        return mLoader.begin_morph(records::morphRecord(attributes));
    }
    bool end_morph() override { return mLoader.end_morph(); }
    bool end_bind_shape_matrix() override { return mLoader.end_bind_shape_matrix(); }
    // The loader keeps its place in the matrix between calls, so the sixteen numbers may come in
    // pieces; end_bind_shape_matrix tells that no more follow.
    bool data_bind_shape_matrix(const float* values, uint64_t count) override {
        return mLoader.data_bind_shape_matrix(values, count);
    }
    bool end_vertex_weights() override { return mLoader.end_vertex_weights(); }
    // Gives the number of influences of each vertex. A vcount of 2 1 with a joint and a weight
    // index per influence takes (2 + 1) * 2 = 6 numbers from v.
    bool data_vcount(const uint64_t* values, uint64_t count) override { return mLoader.data_vcount(values, count); }
    // Signed, unlike the indices of a mesh, because a joint index of -1 is allowed and stands for
    // the bind shape.
    bool data_v(const int64_t* values, uint64_t count) override { return mLoader.data_v(values, count); }
    bool begin_Name_array(MORRASK_ATTRIBUTES(Name_array) attributes) override {
        return mLoader.begin_name_array(records::nameArrayRecord(attributes));
    }
    bool data_Name_array(const ParserString* values, uint64_t count) override {
        return mLoader.data_name_array(values, count);
    }
    // Has a begin of its own, so that names and id references go to separate tables. The data
    // callback does not make that difference: the loader sends both through data_name_array, and
    // the begin called last decides where the values land.
    bool begin_IDREF_array(MORRASK_ATTRIBUTES(IDREF_array) attributes) override {
        return mLoader.begin_idref_array(records::nameArrayRecord(attributes));
    }
    bool data_IDREF_array(const ParserString* values, uint64_t count) override {
        return mLoader.data_idref_array(values, count);
    }

protected:
    // An input of joints or targets without semantic is passed over.
    bool controllerInput(const InputAttributes& record) {
        // Joints, targets and their like reach the loader through one begin_input. A null semantic
        // is dropped here and reported as success, so begin_input can count on a semantic that is
        // not null when it is called from here.
        return record.semantic != nullptr ? mLoader.begin_input(record) : true;
    }

    LibraryControllersLoader& mLoader;
};

}  // namespace Morrask
