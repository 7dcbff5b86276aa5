// The COLLADA 1.4 side of the loader: the root loader that starts the part loaders,
// and the adapters that turn the 1.4 parser's callbacks into their operations.
#pragma once

#include "loader/ClassicAdapters.h"
#include "loader/LoaderComponent.h"
#include "loader/PartLoaders.h"
#include "loader/SourceLoaders.h"

#include "parser/collada14/Collada14Callbacks.h"

namespace Morrask {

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
    // Replaces the file loader's part loader by a new Loader made from `args` (the old
    // one is gone first) and hands it the parser.
    template <typename Loader, typename Adapter, typename... Args>
    Loader* startPartLoader(Args... args);

    FileLoader& mFileLoader;
};

class Collada14LoaderAdapter : public Collada14Callbacks, public LoaderAdapter {
public:
    using Callbacks = Collada14Callbacks;
    explicit Collada14LoaderAdapter(IFilePartLoader& target) : mTarget(target) {}

    int32_t getColladaVersion() const override { return 1; }
    Collada14Callbacks* getCallbacks14() override { return this; }

    bool begin_technique(MORRASK_ATTRIBUTES14(technique) attributes) override;
    bool end_technique() override { return mTarget.endTechnique(); }

protected:
    IFilePartLoader& mTarget;
};

using Collada14AssetAdapter = AssetAdapter<Collada14LoaderAdapter>;

class Collada14SceneAdapter : public Collada14LoaderAdapter {
public:
    explicit Collada14SceneAdapter(SceneLoader& loader) : Collada14LoaderAdapter(loader), mLoader(loader) {}

    bool end_scene() override { return mLoader.end_scene(); }
    bool begin_instance_visual_scene(MORRASK_ATTRIBUTES14(instance_visual_scene) attributes) override;

private:
    SceneLoader& mLoader;
};

// The matrix and instance_material of their 1.4 names.
class Collada14NodeTreeAdapter : public NodeTreeAdapter<Collada14LoaderAdapter> {
public:
    using NodeTreeAdapter::NodeTreeAdapter;

    bool begin_matrix(MORRASK_ATTRIBUTES14(matrix) attributes) override;
    bool end_matrix() override { return mNodes.endTransformation(); }
    bool data_matrix(const float* values, uint64_t count) override {
        return mNodes.transformationLoader().data_matrix(values, count);
    }
    bool begin_instance_material(MORRASK_ATTRIBUTES14(instance_material) attributes) override;
    bool end_instance_material() override { return mNodes.end_instance_material(); }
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

class Collada14SourceAdapter : public SourceAdapter<Collada14LoaderAdapter> {
public:
    using SourceAdapter::SourceAdapter;
    bool begin_param(MORRASK_ATTRIBUTES14(param) attributes) override;
};

class Collada14MeshAdapter : public MeshAdapter<Collada14SourceAdapter> {
public:
    using MeshAdapter::MeshAdapter;

    bool begin_input____InputLocal(MORRASK_ATTRIBUTES14(input____InputLocal) attributes) override;
    bool end_input____InputLocal() override { return mLoader.end_input(); }
    bool begin_input____InputLocalOffset(MORRASK_ATTRIBUTES14(input____InputLocalOffset) attributes) override;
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
