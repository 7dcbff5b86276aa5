// The 1.5 partial-load scope maps: table, key sets against the resolution tables, records,
// selection by object kinds, and parses through the selected maps.
#include "parser/collada15/Collada15ScopeMaps.h"
#include "parser/collada14/tests/ScopeMapsSupport.h"
#include "parser/collada15/tests/ParseHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace collada15test;
using collada14test::expectMapsHoldTheirContainment;
using collada14test::expectScopeTable;
using collada14test::ScopeTableRow;
using collada14test::typeIndexOf;
using collada14test::typeOfRecord;

namespace {

const std::string kData = std::string(VELLANOR_SOURCE_DIR) + "/parser/collada15/tests/data/";

const SchemaTables& tables() { return collada15Tables(); }

uint32_t typeIndex(const char* ident) { return typeIndexOf(tables(), ident); }

// No two 1.5 types share a hash, so a key names its type.
const SchemaTypeInfo& typeOfKey(uint32_t hash) {
    return tables().types[typeOfRecord(tables(), hash, ElementHandlerMap::ANY_TYPE_ID)];
}

std::set<std::string> typesOf(const ElementHandlerMap& map) { return collada14test::typesOf(tables(), map); }

const ElementHandlerMap& mapOf(uint32_t flag) { return collada14test::mapOf(scopeMapTable15(), flag); }

// The types of the maps of `scopeFlags` together.
std::set<std::string> typesOfFlags(uint32_t scopeFlags) {
    std::set<std::string> out;
    for (const ScopeMapEntry& entry : scopeMapTable15()) {
        if ((entry.scopeFlag & scopeFlags) != 0) {
            const std::set<std::string> types = typesOf(*entry.map);
            out.insert(types.begin(), types.end());
        }
    }
    return out;
}

class ScopeMaps15Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initScopeMapTable15(); }

    static ScopeSelectionRule rule() {
        return {scopeMapTable15(), scopeFlagsForObjectKinds15, objectKindsRequestedWith15};
    }
};

const ScopeTableRow kTable[] = {
    {0x1, buildExtraPathsScopeMap15, nullptr, 201, 201},
    {0x2, buildAnimationClipsScopeMap15, "library_animation_clips", 35, 35},
    {0x4, buildAnimationsScopeMap15, "library_animations", 41, 41},
    {0x10, buildCamerasScopeMap15, "library_cameras", 39, 39},
    {0x20, buildControllersScopeMap15, "library_controllers", 48, 48},
    {0x40, buildEffectsScopeMap15, "library_effects", 528, 528},
    {0x80, buildForceFieldsScopeMap15, "library_force_fields", 27, 27},
    {0x200, buildGeometriesScopeMap15, "library_geometries", 93, 93},
    {0x400, buildImagesScopeMap15, "library_images", 53, 53},
    {0x4000, buildLightsScopeMap15, "library_lights", 38, 38},
    {0x8000, buildMaterialsScopeMap15, "library_materials", 68, 68},
    {0x10000, buildNodesScopeMap15, "library_nodes", 45, 45},
    {0x20000, buildPhysicsMaterialsScopeMap15, "library_physics_materials", 31, 31},
    {0x40000, buildPhysicsModelsScopeMap15, "library_physics_models", 90, 90},
    {0x80000, buildPhysicsScenesScopeMap15, "library_physics_scenes", 70, 70},
    {0x100000, buildVisualScenesScopeMap15, "library_visual_scenes", 52, 52},
    {0x200000, buildSceneScopeMap15, "scene", 41, 41},
};

TEST_F(ScopeMaps15Test, TableHoldsEveryMapInFlagOrderWithItsKeyCount) {
    expectScopeTable(scopeMapTable15(), kTable);
}

TEST_F(ScopeMaps15Test, LibraryAndSceneMapsHoldExactlyWhatTheirElementReaches) {
    const std::set<std::string> shared = {
        "COLLADA", "asset", "contributor", "author", "author_email", "author_website", "authoring_tool",
        "comments", "copyright", "source_data", "coverage", "geographic_location", "altitude", "latitude",
        "longitude", "created", "keywords", "modified", "revision", "subject", "title", "unit", "up_axis", "extra",
        "technique____technique_type"};
    expectMapsHoldTheirContainment(tables(), scopeMapTable15(), kTable, [&shared](const std::set<std::string>& types) {
        EXPECT_TRUE(std::includes(types.begin(), types.end(), shared.begin(), shared.end()));
    });
}

TEST_F(ScopeMaps15Test, EveryRecordIsTheFullMapsRecordOfACollada15Type) {
    Collada15RecordingCallbacks callbacks;
    Collada15SchemaParser parser(&callbacks, nullptr);
    buildFullHandlerMap15(parser);
    for (const ScopeMapEntry& entry : scopeMapTable15()) {
        SCOPED_TRACE(testing::Message() << "flag 0x" << std::hex << entry.scopeFlag);
        entry.map->forEach([&parser](uint32_t hash, uint64_t typeId, const ElementHandlers& record) {
            EXPECT_EQ(typeId, ElementHandlerMap::ANY_TYPE_ID);
            const ElementHandlers* full = parser.ownHandlerMap.find(hash, typeId);
            ASSERT_NE(full, nullptr) << std::hex << hash;
            EXPECT_TRUE(record.begin == full->begin && record.data == full->data && record.end == full->end &&
                        record.parseAttributes == full->parseAttributes && record.validateEnd == full->validateEnd &&
                        record.releaseAttributes == full->releaseAttributes)
                << typeOfKey(hash).ident;
            // No MathML type: every key lies in the COLLADA namespace.
            EXPECT_EQ(parser.elementNamespaces.at(hash), tables().namespaceHash)
                << typeOfKey(hash).ident;
        });
    }
}

TEST_F(ScopeMaps15Test, RootMapHoldsAssetAndOneTypeOfEveryNameOnAWayToExtra) {
    const std::set<std::string> types = typesOf(mapOf(0x1));
    // Of the names borne by several types, the one type the map holds.
    for (const char* chosen : {"profile_GLSL__technique__pass__states__alpha_func",
                               "ambient____fx_common_color_or_texture_type", "array____glsl_array_type",
                               "axis_info____kinematics_axis_info_type", "gles2_program_type____bind_uniform",
                               "profile_COMMON__technique__constant", "spline_type____control_vertices",
                               "surface_type____cylinder", "gles2_pass_type____evaluate",
                               "instance_material____instance_material_type", "newparam____fx_newparam_type",
                               "pass____gles2_pass_type", "program____gles2_program_type",
                               "sampler2D____fx_sampler2D_type", "profile_GLES2__newparam__usertype__setparam",
                               "profile_CG__technique__pass__program__shader", "rigid_body__technique_common__shape",
                               "gles2_pass_type____states", "profile_gles2_type____technique",
                               "rigid_body_type____technique_common", "profile_GLES2__newparam__usertype",
                               "value____gles_texture_pipeline_type"}) {
        EXPECT_EQ(types.count(chosen), 1u) << chosen;
    }
    for (const char* lacking : {"technique____technique_type", "profile_common_type____technique",
                                "source_type____technique_common", "optics__technique_common", "float_array",
                                "accessor", "math"}) {
        EXPECT_EQ(types.count(lacking), 0u) << lacking;
    }
    // One type per element name, and every name of a type that holds extra is there.
    std::map<std::string, int> perName;
    for (const std::string& ident : types) {
        ++perName[tables().types[typeIndex(ident.c_str())].localName];
    }
    for (const auto& [name, count] : perName) {
        EXPECT_EQ(count, 1) << name;
    }
    const uint32_t extraHash = tables().types[typeIndex("extra")].typeHash;
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        const SchemaTypeInfo& t = tables().types[i];
        const bool library = std::strncmp(t.localName, "library_", 8) == 0;
        const bool holdsExtra = t.typeId < tables().rowSetLimit &&
                                std::any_of(tables().rowSetsByParent[t.typeId].rows,
                                            tables().rowSetsByParent[t.typeId].rows +
                                                tables().rowSetsByParent[t.typeId].count,
                                            [extraHash](const ResolutionRow& r) { return r.typeHash == extraHash; });
        if (library || holdsExtra) {
            EXPECT_EQ(perName.count(t.localName), 1u) << t.ident;
        }
    }
}

TEST_F(ScopeMaps15Test, SelectionMergesTheMapsOfTheKindsAndMarksThemLoaded) {
    struct Case {
        uint32_t kinds;
        uint32_t loaded;
        uint32_t scopeFlags;  // 0: nothing installed
        uint32_t loadedAfter;
    };
    const Case cases[] = {
        {0x1, 0, 0x1, 0x1},
        {0x2, 0, 0x200000, 0x2},
        {0x4, 0, 0x100000 | 0x4, 0x4},
        {0x8, 0, 0x10000 | 0x4, 0x8},
        {0x10, 0, 0x200, 0x10},
        {0x20, 0, 0x8000, 0x20},
        {0x40, 0, 0x40 | 0x4, 0x40},
        {0x80, 0, 0x10, 0x80},
        {0x100, 0, 0x400, 0x100},
        {0x200, 0, 0x4000, 0x200},
        {0x400, 0, 0x4, 0x400},
        {0x800, 0, 0x4 | 0x40 | 0x10000 | 0x100000, 0x800 | 0x4 | 0x8 | 0x40},
        {0x1000, 0, 0x20, 0x1000},
        {0x2000, 0x10, 0x20 | 0x10000 | 0x100000, 0x2000 | 0x4 | 0x8 | 0x10},
        {0x210, 0, 0x4000 | 0x200, 0x210},
        // Visual scenes, library nodes and effects select nothing once loaded; animation lists
        // select their maps all the same.
        {0x4, 0x4, 0, 0x4},
        {0x8, 0x8, 0, 0x8},
        {0x40, 0x40, 0, 0x40},
        {0x44, 0x40, 0x100000 | 0x4, 0x44},
        {0x800, 0x4C, 0x4 | 0x40 | 0x10000 | 0x100000, 0x84C},
        // Kinds without a map: nothing installed, the kinds marked all the same.
        {0x4000, 0, 0, 0x4000},
        {0x8000, 0, 0, 0x8000},
        {0xC000, 0x1, 0, 0xC001},
        // Every kind: the full map serves and nothing is marked.
        {0xFFFF, 0, 0, 0},
        {0xFFFF, 0x4, 0, 0x4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kinds 0x" << std::hex << c.kinds << ", loaded 0x" << c.loaded);
        ElementHandlerMap selection;
        uint32_t loaded = c.loaded;
        selectScopeMaps(rule(), c.kinds, loaded, selection);
        EXPECT_EQ(loaded, c.loadedAfter);
        EXPECT_EQ(typesOf(selection), typesOfFlags(c.scopeFlags));
    }
    // The four maps of an animation list share COLLADA, asset and extra: each once.
    ElementHandlerMap selection;
    uint32_t loaded = 0;
    selectScopeMaps(rule(), 0x800, loaded, selection);
    EXPECT_EQ(selection.size(), 571u);
    for (const char* ident : {"COLLADA", "asset", "extra"}) {
        const uint32_t hash = tables().types[typeIndex(ident)].typeHash;
        EXPECT_EQ(selection.find(hash, ElementHandlerMap::ANY_TYPE_ID)->begin,
                  mapOf(0x4).find(hash, ElementHandlerMap::ANY_TYPE_ID)->begin);
    }
}

// Full parse events of a document reduced to what a parse through `map` may dispatch: the
// elements whose type and ancestors' types all have a record there.
std::vector<std::string> dispatchableIn(const ParseRun& full, const ElementHandlerMap& map) {
    std::vector<std::string> out;
    std::vector<bool> inside;
    for (const auto& e : full.callbacks.events) {
        if (e.kind == 'b') {
            const SchemaTypeInfo& t = tables().types[e.typeIndex];
            const bool dispatched = (inside.empty() || inside.back()) && map.contains(t.typeHash);
            inside.push_back(dispatched);
            if (dispatched) {
                out.emplace_back(t.ident);
            }
        } else if (e.kind == 'e') {
            inside.pop_back();
        }
    }
    return out;
}

bool isSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    auto at = whole.begin();
    for (const std::string& name : part) {
        at = std::find(at, whole.end(), name);
        if (at == whole.end()) {
            return false;
        }
        ++at;
    }
    return true;
}

ParseRun parseThrough(const std::string& file, const ElementHandlerMap& map) {
    ElementHandlerMap active = map;
    ParseRun run;
    run.parse(kData + file, true, true, &active);
    return run;
}

TEST_F(ScopeMaps15Test, APartialParseDispatchesWhatItsMapsHoldAsAFullParseDoes) {
    for (const char* file : {"scopemaps.dae", "core.dae", "effects.dae", "physics.dae", "mathml.dae"}) {
        ParseRun full;
        full.parse(kData + file, true);
        ASSERT_TRUE(full.parsed) << file;
        for (const ScopeTableRow& row : kTable) {
            SCOPED_TRACE(testing::Message() << file << ", flag 0x" << std::hex << row.flag);
            const ParseRun partial = parseThrough(file, mapOf(row.flag));
            EXPECT_TRUE(partial.parsed);
            EXPECT_TRUE(partial.stackEmpty);
            EXPECT_EQ(partial.nestingFault(), "");
            // Nothing the full parse does not report, but through the root map, which holds elements
            // without the content their models ask for (an extra without its technique).
            if (row.scope != nullptr) {
                EXPECT_TRUE(isSubsequence(partial.errors.briefs, full.errors.briefs));
                // What the map lacks is passed over silently: the handler gets open content only.
                EXPECT_TRUE(isSubsequence(partial.unknown.names, full.unknown.names));
            }
            EXPECT_EQ(partial.begunTypes(), dispatchableIn(full, mapOf(row.flag)));
        }
    }
}

TEST_F(ScopeMaps15Test, APartialParseHandsOpenContentToTheUnknownElementHandler) {
    const std::vector<std::string> asset = {"COLLADA", "asset", "contributor", "author", "coverage",
                                            "geographic_location", "longitude", "latitude", "altitude",
                                            "created", "keywords", "modified", "revision", "subject", "title",
                                            "unit", "up_axis"};
    auto with = [&asset](const std::vector<std::string>& tail) {
        std::vector<std::string> out = asset;
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    // The lights map: the techniques of the light, of its extra and of the root's extra are
    // dispatched and their content goes to the handler; the other libraries are passed over.
    const ParseRun lights = parseThrough("scopemaps.dae", mapOf(0x4000));
    EXPECT_TRUE(lights.parsed);
    EXPECT_TRUE(lights.errors.types.empty()) << lights.errors.messages[0];
    EXPECT_EQ(lights.begunTypes(),
              with({"library_lights", "light", "light_type____technique_common", "spot",
                    "color____targetable_float3_type", "falloff_angle", "technique____technique_type", "extra", "asset",
                    "created", "modified", "technique____technique_type", "extra", "technique____technique_type"}));
    EXPECT_EQ(lights.unknown.names, (std::vector<std::string>{"glow", "soft", "note", "deep"}));

    // The root map: every library element and the elements on the ways to an extra; a technique,
    // whose bare name is no key, goes to the handler with its content, and so does the content of
    // a type the map lacks under a name of no key (an optics technique_common).
    const ParseRun root = parseThrough("scopemaps.dae", mapOf(0x1));
    EXPECT_TRUE(root.parsed);
    EXPECT_EQ(root.begunTypes(),
              with({"library_cameras", "camera", "optics", "imager", "camera", "optics", "library_lights", "light",
                    "extra", "asset", "created", "modified", "library_geometries", "geometry", "mesh", "source",
                    "vertices", "polygons", "library_images", "image____image_type", "create_cube", "library_effects",
                    "effect", "profile_COMMON", "library_materials", "material", "instance_effect",
                    "library_force_fields", "force_field", "library_nodes", "node", "instance_controller",
                    "bind_material", "extra", "node", "instance_node", "library_visual_scenes", "visual_scene",
                    "node", "instance_camera", "evaluate_scene", "render", "scene", "instance_visual_scene",
                    "extra"}));
    ASSERT_GE(root.unknown.names.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(root.unknown.names.begin(), root.unknown.names.begin() + 8),
              (std::vector<std::string>{"technique_common", "perspective", "yfov", "aspect_ratio", "znear", "zfar",
                                        "technique", "exposure"}));
    EXPECT_EQ(std::count(root.unknown.names.begin(), root.unknown.names.end(), "technique"), 9);
    // The map holds parents without the content their models ask for: each dispatched extra,
    // for one, misses the technique it holds.
    EXPECT_EQ(std::count(root.errors.briefs.begin(), root.errors.briefs.end(), "8 extra child: technique"), 3);
}

}  // namespace
