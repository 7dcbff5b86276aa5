#include "loader/Collada14Loaders.h"

#include "loader/Collada14LibraryAdapters.h"
#include "loader/Collada15Loaders.h"

#include "loader/AdapterRecords.h"
#include "loader/DocumentProcessor.h"
#include "loader/MeshLoader.h"

namespace Morrask {

using namespace records;

// ---- Root loader

template <typename Loader, typename Adapter, typename... Args>
Loader* Collada14RootLoader::startPartLoader(Args... args) {
    mFileLoader.setPartLoader(nullptr);
    // Owned here until the file loader holds it, out of memory on the way included.
    auto owned = std::make_unique<Loader>(&mFileLoader, args...);
    Loader* loader = owned.get();
    auto* adapter = new Adapter(*loader);
    loader->setAdapter(adapter);
    mFileLoader.setPartLoader(owned.release());
    mFileLoader.setCallbacks14(adapter);
    return loader;
}

bool Collada14RootLoader::begin_asset(MORRASK_ATTRIBUTES14(asset)) {
    // Only the document's own asset describes the document.
    if (!mFileLoader.isAtRootLevel()) {
        return true;
    }
    startPartLoader<AssetLoader, Collada14AssetAdapter>();
    return true;
}

bool Collada14RootLoader::begin_scene(MORRASK_ATTRIBUTES14(scene)) {
    startPartLoader<SceneLoader, Collada14SceneAdapter>();
    return true;
}

bool Collada14RootLoader::begin_visual_scene(MORRASK_ATTRIBUTES14(visual_scene) attributes) {
    startPartLoader<VisualSceneLoader, Collada14VisualSceneAdapter>(idOf(attributes));
    mFileLoader.addToSidTree(idOf(attributes), nullptr);
    return true;
}

bool Collada14RootLoader::begin_geometry(MORRASK_ATTRIBUTES14(geometry) attributes) {
    startPartLoader<GeometryLoader, Collada14GeometryAdapter>(idOf(attributes), nameOf(attributes));
    mFileLoader.addToSidTree(idOf(attributes), nullptr);
    return true;
}

bool Collada14RootLoader::begin_library_nodes(MORRASK_ATTRIBUTES14(library_nodes) attributes) {
    startPartLoader<LibraryNodesLoader, Collada14LibraryNodesAdapter>();
    mFileLoader.addToSidTree(idOf(attributes), nullptr);
    return true;
}

#define MORRASK_LIBRARY_BEGIN14(element, Loader, Adapter)                                   \
    bool Collada14RootLoader::begin_##element(MORRASK_ATTRIBUTES14(element) attributes) {     \
        startPartLoader<Loader, Adapter>();                                                   \
        mFileLoader.addToSidTree(idOf(attributes), nullptr);                                  \
        return true;                                                                          \
    }
MORRASK_LIBRARY_BEGIN14(library_materials, LibraryMaterialsLoader, Collada14MaterialsAdapter)
MORRASK_LIBRARY_BEGIN14(library_effects, LibraryEffectsLoader, Collada14EffectsAdapter)
MORRASK_LIBRARY_BEGIN14(library_images, LibraryImagesLoader, Collada14ImagesAdapter)
MORRASK_LIBRARY_BEGIN14(library_cameras, LibraryCamerasLoader, Collada14CamerasAdapter)
MORRASK_LIBRARY_BEGIN14(library_lights, LibraryLightsLoader, Collada14LightsAdapter)
MORRASK_LIBRARY_BEGIN14(library_animations, LibraryAnimationsLoader, Collada14AnimationsAdapter)
MORRASK_LIBRARY_BEGIN14(library_controllers, LibraryControllersLoader, Collada14ControllersAdapter)
#undef MORRASK_LIBRARY_BEGIN14

bool Collada14RootLoader::begin_technique(MORRASK_ATTRIBUTES14(technique) attributes) {
    return beginRootTechnique(*this, techniqueRecord(attributes));
}

bool Collada14RootLoader::end_technique() {
    return mFileLoader.endTechnique();
}

// ---- Adapters

bool Collada14LoaderAdapter::begin_technique(MORRASK_ATTRIBUTES14(technique) attributes) {
    return mTarget.beginTechnique(techniqueRecord(attributes));
}

bool Collada14SceneAdapter::begin_instance_visual_scene(MORRASK_ATTRIBUTES14(instance_visual_scene) attributes) {
    return mLoader.begin_instance_visual_scene(instanceRecord(attributes));
}

bool Collada14NodeTreeAdapter::begin_matrix(MORRASK_ATTRIBUTES14(matrix) attributes) {
    return mNodes.beginTransformation(mNodes.transformationLoader().createMatrix(), sidRecord(attributes));
}

bool Collada14NodeTreeAdapter::begin_instance_material(MORRASK_ATTRIBUTES14(instance_material) attributes) {
    return mNodes.begin_instance_material(instanceMaterialRecord(attributes));
}

bool Collada14GeometryAdapter::begin_spline(MORRASK_ATTRIBUTES14(spline) attributes) {
    return mLoader.begin_spline(splineRecord(attributes));
}

bool Collada14SourceAdapter::begin_param(MORRASK_ATTRIBUTES14(param) attributes) {
    return mSources.begin_param(paramRecord(attributes));
}

bool Collada14MeshAdapter::begin_input____InputLocal(MORRASK_ATTRIBUTES14(input____InputLocal) attributes) {
    return mLoader.begin_input(inputRecord(attributes));
}

bool Collada14MeshAdapter::begin_input____InputLocalOffset(
    MORRASK_ATTRIBUTES14(input____InputLocalOffset) attributes) {
    return mLoader.begin_offset_input(offsetInputRecord(attributes));
}

bool Collada14SplineAdapter::begin_source(MORRASK_ATTRIBUTES14(source) attributes) {
    return mLoader.begin_source(sourceRecord(attributes));
}

bool Collada14SplineAdapter::begin_input____InputLocal(MORRASK_ATTRIBUTES14(input____InputLocal) attributes) {
    return mLoader.begin_input(inputRecord(attributes));
}

// ---- Material, effect, image, camera and light adapters

bool Collada14ImagesAdapter::begin_image(MORRASK_ATTRIBUTES14(image) attributes) {
    return mLoader.begin_image(imageRecord(attributes));
}

bool Collada14LightsAdapter::begin_color____TargetableFloat3(MORRASK_ATTRIBUTES14(color____TargetableFloat3) attributes) {
    return mLoader.begin_color(sidRecord(attributes));
}

bool Collada14EffectsAdapter::begin_newparam____fx_newparam_common(
    MORRASK_ATTRIBUTES14(newparam____fx_newparam_common) attributes) {
    return mLoader.begin_newparam(sidRecord(attributes));
}

bool Collada14EffectsAdapter::begin_newparam____cg_newparam(MORRASK_ATTRIBUTES14(newparam____cg_newparam) attributes) {
    return mLoader.begin_newparam_cg(sidRecord(attributes));
}

bool Collada14EffectsAdapter::begin_newparam____common_newparam_type(
    MORRASK_ATTRIBUTES14(newparam____common_newparam_type) attributes) {
    return mLoader.begin_newparam_common(sidRecord(attributes));
}

bool Collada14EffectsAdapter::begin_image(MORRASK_ATTRIBUTES14(image) attributes) {
    return mLoader.images().begin_image(imageRecord(attributes));
}

bool Collada14EffectsAdapter::begin_fx_surface_init_planar_common____all(
    MORRASK_ATTRIBUTES14(fx_surface_init_planar_common____all) attributes) {
    return mLoader.begin_surface_init_all(attributes != nullptr ? attributes->ref : nullptr);
}

bool Collada14EffectsAdapter::begin_fx_surface_init_cube_common____all(
    MORRASK_ATTRIBUTES14(fx_surface_init_cube_common____all) attributes) {
    return mLoader.begin_surface_init_all(attributes != nullptr ? attributes->ref : nullptr);
}

bool Collada14EffectsAdapter::begin_fx_surface_init_volume_common____all(
    MORRASK_ATTRIBUTES14(fx_surface_init_volume_common____all) attributes) {
    return mLoader.begin_surface_init_all(attributes != nullptr ? attributes->ref : nullptr);
}

bool Collada14EffectsAdapter::begin_surface____fx_surface_common(
    MORRASK_ATTRIBUTES14(surface____fx_surface_common) attributes) {
    SurfaceAttributes record;
    if constexpr (hasData<MORRASK_ATTRIBUTES14(surface____fx_surface_common)>) {
        if (attributes != nullptr) {
            record.type = attributes->type;
        }
    }
    return mLoader.begin_surface(record);
}

namespace {

// 1.4 wrap literals (NONE, WRAP, MIRROR, CLAMP, BORDER, then the values outside the
// enumeration) in the version-independent numbering, which keeps 3 for MIRROR_ONCE.
constexpr uint32_t wrapValue14(uint32_t value) {
    return value <= 2 ? value : value + 1;
}

}  // namespace

bool Collada14EffectsAdapter::data_wrap_s____fx_sampler_wrap_common(uint32_t value) {
    return mLoader.data_wrap_s(wrapValue14(value));
}

bool Collada14EffectsAdapter::data_wrap_t____fx_sampler_wrap_common(uint32_t value) {
    return mLoader.data_wrap_t(wrapValue14(value));
}

bool Collada14EffectsAdapter::begin_profile_COMMON__technique(
    MORRASK_ATTRIBUTES14(profile_COMMON__technique) attributes) {
    return mLoader.begin_profile_COMMON_technique(effectTechniqueRecord(attributes));
}

bool Collada14EffectsAdapter::begin_transparent(MORRASK_ATTRIBUTES14(transparent) attributes) {
    TransparentAttributes record;
    if constexpr (hasData<MORRASK_ATTRIBUTES14(transparent)>) {
        if (attributes != nullptr) {
            // 1.4 knows A_ONE (0) and RGB_ZERO (1); the values outside the enumeration follow.
            const uint32_t opaque = attributes->opaque;
            record.opaque = opaque == 0 ? TransparentAttributes::A_ONE
                            : opaque == 1 ? TransparentAttributes::RGB_ZERO
                                          : opaque + 2;
        }
    }
    return mLoader.begin_transparent(record);
}

bool Collada14EffectsAdapter::begin_common_color_or_texture_type____color(
    MORRASK_ATTRIBUTES14(common_color_or_texture_type____color) attributes) {
    return mLoader.begin_color(sidRecord(attributes));
}

bool Collada14EffectsAdapter::begin_common_float_or_param_type____float(
    MORRASK_ATTRIBUTES14(common_float_or_param_type____float) attributes) {
    return mLoader.begin_float(sidRecord(attributes));
}

// ---- Geometry sub-loaders (the adapter kind follows the document's version)

bool GeometryLoader::begin_mesh() {
    const int32_t version = getAdapter() != nullptr ? getAdapter()->getColladaVersion() : 0;
    if (version != 1 && version != 2) {
        return false;
    }
    mMeshLoader = nullptr;
    mSplineLoader = nullptr;
    auto* loader = new MeshGeometryLoader(this, mId, mName);
    setSubLoader(loader);
    mMeshLoader = loader;
    if (version == 1) {
        auto* adapter = new Collada14MeshAdapter(*loader);
        loader->setAdapter(adapter);
        setCallbacks14(adapter);
    } else {
        auto* adapter = new Collada15MeshAdapter(*loader);
        loader->setAdapter(adapter);
        setCallbacks15(adapter);
    }
    return true;
}

bool GeometryLoader::begin_spline(const SplineAttributes&) {
    if (getAdapter() == nullptr || getAdapter()->getColladaVersion() != 1) {
        return false;
    }
    mMeshLoader = nullptr;
    mSplineLoader = nullptr;
    auto* loader = new SplineGeometryLoader(this, mId, mName);
    setSubLoader(loader);
    mSplineLoader = loader;
    auto* adapter = new Collada14SplineAdapter(*loader);
    loader->setAdapter(adapter);
    setCallbacks14(adapter);
    return true;
}

}  // namespace Morrask
