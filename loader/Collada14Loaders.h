// The COLLADA 1.4 side of the loader: the root loader that starts the part loaders,
// and the adapters that turn the 1.4 parser's callbacks into their operations.
#pragma once

#include "loader/LoaderComponent.h"
#include "loader/PartLoaders.h"
#include "loader/SourceLoaders.h"

#include "parser/collada14/Collada14Callbacks.h"

#include <type_traits>

namespace Morrask {

// The attribute-data type a 1.4 begin callback receives.
template <typename M>
struct CallbackArgument;
template <typename C, typename A>
struct CallbackArgument<bool (C::*)(A)> {
    using type = A;
};

#define MORRASK_ATTRIBUTES14(element) ::Morrask::CallbackArgument<decltype(&Collada14Callbacks::begin_##element)>::type

class Collada14RootLoader : public Collada14Callbacks, public LoaderAdapter, public ILoaderComponent {
public:
    explicit Collada14RootLoader(FileLoader& fileLoader) : mFileLoader(fileLoader) {}

    int32_t getColladaVersion() const override { return 1; }
    Collada14Callbacks* getCallbacks14() override { return this; }
    FileLoader* getFileLoader() override { return &mFileLoader; }
    const FileLoader* getFileLoader() const override { return &mFileLoader; }

    bool begin_asset(MORRASK_ATTRIBUTES14(asset) attributes) override;
    bool begin_scene(MORRASK_ATTRIBUTES14(scene) attributes) override;
    bool begin_visual_scene(MORRASK_ATTRIBUTES14(visual_scene) attributes) override;
    bool begin_geometry(MORRASK_ATTRIBUTES14(geometry) attributes) override;
    bool begin_library_nodes(MORRASK_ATTRIBUTES14(library_nodes) attributes) override;
    bool begin_library_materials(MORRASK_ATTRIBUTES14(library_materials) attributes) override;
    bool begin_library_effects(MORRASK_ATTRIBUTES14(library_effects) attributes) override;
    bool begin_library_images(MORRASK_ATTRIBUTES14(library_images) attributes) override;
    bool begin_library_cameras(MORRASK_ATTRIBUTES14(library_cameras) attributes) override;
    bool begin_library_lights(MORRASK_ATTRIBUTES14(library_lights) attributes) override;
    bool begin_library_animations(MORRASK_ATTRIBUTES14(library_animations) attributes) override;
    bool begin_library_controllers(MORRASK_ATTRIBUTES14(library_controllers) attributes) override;
    bool begin_technique(MORRASK_ATTRIBUTES14(technique) attributes) override;
    bool end_technique() override;

private:
    // Replaces the file loader's part loader and hands it the parser.
    template <typename Loader, typename Adapter>
    Loader* startPartLoader(Loader* loader);

    FileLoader& mFileLoader;
};

class Collada14LoaderAdapter : public Collada14Callbacks, public LoaderAdapter {
public:
    explicit Collada14LoaderAdapter(IFilePartLoader& target) : mTarget(target) {}

    int32_t getColladaVersion() const override { return 1; }
    Collada14Callbacks* getCallbacks14() override { return this; }

    bool begin_technique(MORRASK_ATTRIBUTES14(technique) attributes) override;
    bool end_technique() override { return mTarget.endTechnique(); }

protected:
    IFilePartLoader& mTarget;
};

class Collada14AssetAdapter : public Collada14LoaderAdapter {
public:
    explicit Collada14AssetAdapter(AssetLoader& loader) : Collada14LoaderAdapter(loader), mLoader(loader) {}

    bool end_asset() override { return mLoader.end_asset(); }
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
    bool begin_unit(MORRASK_ATTRIBUTES14(unit) attributes) override;
    bool data_up_axis(uint32_t value) override { return mLoader.data_up_axis(value); }

private:
    AssetLoader& mLoader;
};

class Collada14SceneAdapter : public Collada14LoaderAdapter {
public:
    explicit Collada14SceneAdapter(SceneLoader& loader) : Collada14LoaderAdapter(loader), mLoader(loader) {}

    bool end_scene() override { return mLoader.end_scene(); }
    bool begin_instance_visual_scene(MORRASK_ATTRIBUTES14(instance_visual_scene) attributes) override;

private:
    SceneLoader& mLoader;
};

// Nodes, transformations, instances and bindings, for the visual scene and library nodes tables.
class Collada14NodeTreeAdapter : public Collada14LoaderAdapter {
public:
    Collada14NodeTreeAdapter(IFilePartLoader& loader, NodeTreeLoader& nodes)
        : Collada14LoaderAdapter(loader), mNodes(nodes) {}

    bool begin_node(MORRASK_ATTRIBUTES14(node) attributes) override;
    bool end_node() override { return mNodes.end_node(); }
    bool begin_translate(MORRASK_ATTRIBUTES14(translate) attributes) override;
    bool end_translate() override { return mNodes.endTransformation(); }
    bool data_translate(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_translate(values, count);
    }
    bool begin_rotate(MORRASK_ATTRIBUTES14(rotate) attributes) override;
    bool end_rotate() override { return mNodes.endTransformation(); }
    bool data_rotate(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_rotate(values, count);
    }
    bool begin_matrix(MORRASK_ATTRIBUTES14(matrix) attributes) override;
    bool end_matrix() override { return mNodes.endTransformation(); }
    bool data_matrix(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_matrix(values, count);
    }
    bool begin_scale(MORRASK_ATTRIBUTES14(scale) attributes) override;
    bool end_scale() override { return mNodes.endTransformation(); }
    bool data_scale(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_scale(values, count);
    }
    bool begin_skew(MORRASK_ATTRIBUTES14(skew) attributes) override;
    bool end_skew() override { return mNodes.endTransformation(); }
    bool data_skew(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_skew(values, count);
    }
    bool begin_lookat(MORRASK_ATTRIBUTES14(lookat) attributes) override;
    bool end_lookat() override { return mNodes.endTransformation(); }
    bool data_lookat(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_lookat(values, count);
    }
    bool begin_instance_geometry(MORRASK_ATTRIBUTES14(instance_geometry) attributes) override;
    bool end_instance_geometry() override { return mNodes.end_instance_geometry(); }
    bool begin_instance_camera(MORRASK_ATTRIBUTES14(instance_camera) attributes) override;
    bool begin_instance_light(MORRASK_ATTRIBUTES14(instance_light) attributes) override;
    bool begin_instance_controller(MORRASK_ATTRIBUTES14(instance_controller) attributes) override;
    bool end_instance_controller() override { return mNodes.end_instance_controller(); }
    bool begin_instance_node(MORRASK_ATTRIBUTES14(instance_node) attributes) override;
    bool begin_instance_material(MORRASK_ATTRIBUTES14(instance_material) attributes) override;
    bool end_instance_material() override { return mNodes.end_instance_material(); }
    bool begin_bind_vertex_input(MORRASK_ATTRIBUTES14(bind_vertex_input) attributes) override;
    bool data_skeleton(Orvane::URI value) override { return mNodes.data_skeleton(Orvane::URI(value)); }

private:
    NodeTreeLoader& mNodes;
};

class Collada14VisualSceneAdapter : public Collada14NodeTreeAdapter {
public:
    explicit Collada14VisualSceneAdapter(VisualSceneLoader& loader)
        : Collada14NodeTreeAdapter(loader, loader), mLoader(loader) {}
    bool end_visual_scene() override { return mLoader.end_visual_scene(); }

private:
    VisualSceneLoader& mLoader;
};

class Collada14LibraryNodesAdapter : public Collada14NodeTreeAdapter {
public:
    explicit Collada14LibraryNodesAdapter(LibraryNodesLoader& loader)
        : Collada14NodeTreeAdapter(loader, loader), mLoader(loader) {}
    bool end_library_nodes() override { return mLoader.end_library_nodes(); }

private:
    LibraryNodesLoader& mLoader;
};

class Collada14GeometryAdapter : public Collada14LoaderAdapter {
public:
    explicit Collada14GeometryAdapter(GeometryLoader& loader) : Collada14LoaderAdapter(loader), mLoader(loader) {}
    bool end_geometry() override { return mLoader.end_geometry(); }
    bool begin_mesh(MORRASK_ATTRIBUTES14(mesh)) override { return mLoader.begin_mesh(); }
    bool begin_spline(MORRASK_ATTRIBUTES14(spline) attributes) override;

private:
    GeometryLoader& mLoader;
};

// Sources with float arrays, accessors and params, for the mesh and spline tables.
class Collada14SourceAdapter : public Collada14LoaderAdapter {
public:
    explicit Collada14SourceAdapter(DataSourceLoader& loader) : Collada14LoaderAdapter(loader), mSources(loader) {}

    bool begin_float_array(MORRASK_ATTRIBUTES14(float_array) attributes) override;
    bool data_float_array(const float* values, uint64_t count) override {
        return mSources.data_float_array(values, count);
    }
    bool begin_accessor(MORRASK_ATTRIBUTES14(accessor) attributes) override;
    bool begin_param(MORRASK_ATTRIBUTES14(param) attributes) override;
    // The source element's id names the arrays read inside it.
    bool begin_source(MORRASK_ATTRIBUTES14(source) attributes) override;
    bool end_source() override {
        mSources.closeCurrentSource();
        return true;
    }

private:
    DataSourceLoader& mSources;
};

class Collada14MeshAdapter : public Collada14SourceAdapter {
public:
    explicit Collada14MeshAdapter(MeshGeometryLoader& loader) : Collada14SourceAdapter(loader), mLoader(loader) {}

    bool end_mesh() override { return mLoader.end_mesh(); }
    bool begin_source(MORRASK_ATTRIBUTES14(source) attributes) override;
    bool end_source() override { return mLoader.end_source(); }
    bool begin_vertices(MORRASK_ATTRIBUTES14(vertices) attributes) override;
    bool begin_input____InputLocal(MORRASK_ATTRIBUTES14(input____InputLocal) attributes) override;
    bool end_input____InputLocal() override { return mLoader.end_input(); }
    bool begin_input____InputLocalOffset(MORRASK_ATTRIBUTES14(input____InputLocalOffset) attributes) override;
    bool begin_lines(MORRASK_ATTRIBUTES14(lines) attributes) override;
    bool end_lines() override { return mLoader.end_primitive(); }
    bool begin_linestrips(MORRASK_ATTRIBUTES14(linestrips) attributes) override;
    bool end_linestrips() override { return mLoader.end_primitive(); }
    bool begin_polygons(MORRASK_ATTRIBUTES14(polygons) attributes) override;
    bool end_polygons() override { return mLoader.end_primitive(); }
    bool begin_polylist(MORRASK_ATTRIBUTES14(polylist) attributes) override;
    bool end_polylist() override { return mLoader.end_primitive(); }
    bool begin_triangles(MORRASK_ATTRIBUTES14(triangles) attributes) override;
    bool end_triangles() override { return mLoader.end_primitive(); }
    bool begin_trifans(MORRASK_ATTRIBUTES14(trifans) attributes) override;
    bool end_trifans() override { return mLoader.end_primitive(); }
    bool begin_tristrips(MORRASK_ATTRIBUTES14(tristrips) attributes) override;
    bool end_tristrips() override { return mLoader.end_primitive(); }
    bool begin_p(MORRASK_ATTRIBUTES14(p)) override { return mLoader.begin_p(); }
    bool end_p() override { return mLoader.end_p(); }
    bool data_p(const uint64_t* values, uint64_t count) override { return mLoader.data_p(values, count); }
    bool data_vcount(const uint64_t* values, uint64_t count) override { return mLoader.data_vcount(values, count); }
    bool begin_ph(MORRASK_ATTRIBUTES14(ph)) override { return mLoader.begin_ph(); }
    bool end_ph() override { return mLoader.end_ph(); }
    bool end_h() override { return mLoader.end_h(); }
    bool data_h(const uint64_t* values, uint64_t count) override { return mLoader.data_h(values, count); }

private:
    MeshGeometryLoader& mLoader;
};

class Collada14SplineAdapter : public Collada14SourceAdapter {
public:
    explicit Collada14SplineAdapter(SplineGeometryLoader& loader) : Collada14SourceAdapter(loader), mLoader(loader) {}

    bool end_spline() override { return mLoader.end_spline(); }
    bool begin_source(MORRASK_ATTRIBUTES14(source) attributes) override;
    bool end_source() override { return mLoader.end_source(); }
    bool begin_input____InputLocal(MORRASK_ATTRIBUTES14(input____InputLocal) attributes) override;
    bool end_input____InputLocal() override { return mLoader.end_input(); }
    bool data_Name_array(const ParserString* values, uint64_t count) override {
        return mLoader.data_name_array(values, count);
    }

private:
    SplineGeometryLoader& mLoader;
};

}  // namespace Morrask
