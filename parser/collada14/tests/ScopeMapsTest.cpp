// The partial-load scope maps: table, key sets against the resolution tables, records, selection.
#include "parser/collada14/Collada14ScopeMaps.h"
#include "parser/collada14/tests/ParseHelpers.h"
#include "parser/collada14/tests/ScopeMapsSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace collada14test;

namespace {

// Compares the handler maps built for single scopes with the full schema tables, then parses
// documents through them to see which elements begin. A row table of flags, builders and counts
// drives the structural tests, which call the shared helpers with this version's tables bound in.
// Scope flags pick maps, the picked maps are merged into one, and that merged map is handed to a
// parse whose begun types and errors are examined. The fixture fills the scope map table before
// its first test, while the selection test works on plain numbers and does without the fixture.
const std::string kData = std::string(VELLANOR_SOURCE_DIR) + "/parser/collada14/tests/data/";

const SchemaTables& tables() { return collada14Tables(); }

uint32_t typeIndex(const char* ident) { return typeIndexOf(tables(), ident); }

// The qualified call is needed: inside this namespace the plain name finds the two-argument
// function and hides the shared one. The same holds for typesOf below and for mapOf in the
// fixture.
uint32_t typeOfRecord(uint32_t hash, uint64_t typeId) { return collada14test::typeOfRecord(tables(), hash, typeId); }

std::set<std::string> typesOf(const ElementHandlerMap& map) { return collada14test::typesOf(tables(), map); }

class ScopeMapsTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests can read scopeMapTable14() in any
    // order.
    static void SetUpTestSuite() { initScopeMapTable14(); }

    // A flag without a map records a test failure and yields an empty map, so the caller goes on
    // with a valid reference.
    static const ElementHandlerMap& mapOf(uint32_t flag) { return collada14test::mapOf(scopeMapTable14(), flag); }
};

// Columns are flag, builder, scope element, distinct key hashes and records. The last two differ
// where types share a hash: library_effects has 553 records under 546 keys, because three matrix
// keys carry three types each (6 extra) and one key carries two (1 extra). Materials and visual
// scenes hold just the matrix keys, hence 92 over 86 and 114 over 108. Row order must follow the
// table, since rows are compared by index.
const ScopeTableRow kTable[] = {
    {0x1, buildExtraPathsScopeMap14, nullptr, 144, 144},
    {0x2, buildAnimationClipsScopeMap14, "library_animation_clips", 21, 21},
    {0x4, buildAnimationsScopeMap14, "library_animations", 32, 32},
    {0x10, buildCamerasScopeMap14, "library_cameras", 32, 32},
    {0x20, buildControllersScopeMap14, "library_controllers", 39, 39},
    {0x40, buildEffectsScopeMap14, "library_effects", 546, 553},
    {0x80, buildForceFieldsScopeMap14, "library_force_fields", 20, 20},
    {0x200, buildGeometriesScopeMap14, "library_geometries", 47, 47},
    {0x400, buildImagesScopeMap14, "library_images", 22, 22},
    {0x4000, buildLightsScopeMap14, "library_lights", 31, 31},
    {0x8000, buildMaterialsScopeMap14, "library_materials", 86, 92},
    {0x10000, buildNodesScopeMap14, "library_nodes", 38, 38},
    {0x20000, buildPhysicsMaterialsScopeMap14, "library_physics_materials", 24, 24},
    {0x40000, buildPhysicsModelsScopeMap14, "library_physics_models", 86, 86},
    {0x80000, buildPhysicsScenesScopeMap14, "library_physics_scenes", 66, 66},
    {0x100000, buildVisualScenesScopeMap14, "library_visual_scenes", 108, 114},
    {0x200000, buildSceneScopeMap14, "scene", 21, 21},
};

TEST_F(ScopeMapsTest, TableHoldsEveryMapInFlagOrderWithItsCounts) {
    expectScopeTable(scopeMapTable14(), kTable);
}

// This version asks nothing more of a map's types, so the lambda is empty. The extra-paths row has
// a null scope and is skipped here; its content has a test of its own.
TEST_F(ScopeMapsTest, ScopeMapsHoldExactlyTheContainmentOfTheirScope) {
    expectMapsHoldTheirContainment(tables(), scopeMapTable14(), kTable, [](const std::set<std::string>&) {});
}

// Compares all six handler pointers of a record with those of the type it stands for, so a record
// filed under the wrong type id fails even when its key is right.
TEST_F(ScopeMapsTest, EveryRecordIsTheOwnRecordOfItsType) {
    std::set<uint32_t> union_;
    for (const ScopeMapEntry& entry : scopeMapTable14()) {
        entry.map->forEach([&union_](uint32_t hash, uint64_t typeId, const ElementHandlers& record) {
            union_.insert(hash);
            const uint32_t i = typeOfRecord(hash, typeId);
            // ASSERT leaves just the lambda, not the test: this record is skipped before its index
            // is used, and the walk goes on with the next one.
            ASSERT_LT(i, tables().typeCount);
            const ElementHandlers& own = collada14Handlers(i);
            EXPECT_TRUE(record.begin == own.begin && record.data == own.data && record.end == own.end &&
                        record.parseAttributes == own.parseAttributes && record.validateEnd == own.validateEnd &&
                        record.releaseAttributes == own.releaseAttributes)
                << tables().types[i].ident;
        });
    }
    // Every key of the full map but the two no document reaches.
    std::set<uint32_t> full;
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        full.insert(tables().types[i].typeHash);
    }
    full.erase(tables().types[typeIndex("fx_profile_abstract")].typeHash);
    full.erase(tables().types[typeIndex("size____float3")].typeHash);
    // The union collects hashes, not types, so a shared key counts once: 720 distinct hashes less
    // the two erased above give 718.
    EXPECT_EQ(union_.size(), 718u);
    EXPECT_EQ(union_, full);
}

// Looks at the four keys that stand for more than one type. A map must hold either every type
// listed for a key or no record of that key, which is why maps outside the list are checked as
// well.
TEST_F(ScopeMapsTest, SharedKeysKeepARecordPerTypeWhereverTheyStand) {
    struct Case {
        uint32_t key;
        std::vector<const char*> types;
        std::vector<uint32_t> maps;
    };
    const Case cases[] = {
        {0x08753302, {"float2x2____float2x2", "float3x2____float3x2", "float4x2____float4x2"}, {0x40, 0x8000, 0x100000}},
        {0x0F753303, {"float2x3____float2x3", "float3x3____float3x3", "float4x3____float4x3"}, {0x40, 0x8000, 0x100000}},
        {0x0A753304, {"float2x4____float2x4", "float3x4____float3x4", "float4x4____float4x4"}, {0x40, 0x8000, 0x100000}},
        {0x000056B2, {"texcombiner__RGB", "blend_equation_separate__RGB"}, {0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << c.key);
        for (const ScopeMapEntry& entry : scopeMapTable14()) {
            const bool holds = std::find(c.maps.begin(), c.maps.end(), entry.scopeFlag) != c.maps.end();
            EXPECT_EQ(entry.map->contains(c.key), holds) << "flag 0x" << std::hex << entry.scopeFlag;
            if (!holds) {
                continue;
            }
            for (const char* ident : c.types) {
                const uint32_t i = typeIndex(ident);
                EXPECT_EQ(tables().types[i].typeHash, c.key);
                // The type id is what tells the records of one key apart; the hash alone would fit
                // two or three of them.
                const ElementHandlers* record = entry.map->find(c.key, tables().types[i].typeId);
                ASSERT_NE(record, nullptr) << ident;
                EXPECT_EQ(record->validateEnd, collada14Handlers(i).validateEnd) << ident;
                EXPECT_EQ(record->parseAttributes, collada14Handlers(i).parseAttributes) << ident;
            }
        }
    }
}

// Where several types share a local name, one stands for them. Of the types a document writes as
// technique, profile_GLES__technique is held, while technique, profile_CG__technique and
// profile_COMMON__technique are not.
TEST_F(ScopeMapsTest, ExtraPathsMapHoldsOneTypePerNameThatReachesExtra) {
    const std::set<std::string> types = typesOf(mapOf(0x1));
    for (const char* held : {"asset", "author", "up_axis", "extra", "COLLADA", "library_effects", "library_nodes",
                             "texcombiner", "texenv", "source", "profile_GLES__technique__pass__alpha_func",
                             "profile_GLES__technique", "value____gl_sampler1D", "instance_effect__setparam"}) {
        EXPECT_EQ(types.count(held), 1u) << held;
    }
    for (const char* lacking : {"technique", "float_array", "channel", "optics__technique_common",
                                "bind_shape_matrix", "profile_CG__technique", "profile_COMMON__technique",
                                "newparam____cg_newparam", "source____NCName"}) {
        EXPECT_EQ(types.count(lacking), 0u) << lacking;
    }
    // One type per local name, but for asset's content, which has a name of its own each.
    std::map<std::string, int> perName;
    for (const std::string& ident : types) {
        ++perName[tables().types[typeIndex(ident.c_str())].localName];
    }
    for (const auto& [name, count] : perName) {
        EXPECT_EQ(count, 1) << name;
    }
}

// Object kinds and scope flags are separate numberings: kind 0x200 selects flag 0x4000 (lights),
// while flag 0x200 is the geometries map. Kinds combine by union, so 0x210 gives 0x4000 | 0x200 =
// 0x4200. Kind 0x800 brings in kinds 0x4, 0x8 and 0x40, so it selects 0x100004 | 0x10004 | 0x44 =
// 0x110044 and reports 0x84C as requested.
TEST(ScopeSelectionTest, ObjectKindsSelectTheirScopes) {
    struct Case {
        uint32_t kinds;
        uint32_t requested;
        uint32_t flags;
        uint32_t requestedAfter;
    };
    const Case cases[] = {
        {0x1, 0, 0x1, 0x1},
        {0x2, 0, 0x200000, 0x2},
        {0x4, 0, 0x100004, 0x4},
        {0x4, 0x4, 0, 0x4},
        {0x8, 0, 0x10004, 0x8},
        {0x8, 0x8, 0, 0x8},
        {0x10, 0, 0x200, 0x10},
        {0x20, 0, 0x8000, 0x20},
        {0x40, 0, 0x44, 0x40},
        {0x40, 0x40, 0, 0x40},
        {0x80, 0, 0x10, 0x80},
        {0x100, 0, 0x400, 0x100},
        {0x200, 0, 0x4000, 0x200},
        {0x400, 0, 0x4, 0x400},
        {0x800, 0, 0x110044, 0x84C},
        // Already requested kinds do not hold back the animation lists.
        {0x800, 0x4C, 0x110044, 0x84C},
        {0x1000, 0, 0x20, 0x1000},
        {0x2000, 0, 0x110020, 0x200C},
        {0x4000, 0, 0, 0x4000},
        {0x8000, 0, 0, 0x8000},
        {0x210, 0, 0x4200, 0x210},
        // Every kind: the full map serves, nothing is selected.
        {0xFFFF, 0, 0, 0xFFFF},
        {0x1FFFF, 0, 0, 0x1FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kinds 0x" << std::hex << c.kinds << ", requested 0x" << c.requested);
        // Earlier requests matter to the flags alone. The second function takes just the new
        // kinds, so its result does not carry over what was requested before.
        EXPECT_EQ(scopeFlagsForObjectKinds14(c.kinds, c.requested), c.flags);
        EXPECT_EQ(objectKindsRequestedWith14(c.kinds), c.requestedAfter);
    }
}

// The two maps overlap almost wholly, which makes a record added twice show up. By the counts in
// kTable the result is 114 visual-scenes records plus library_nodes, 115 in all.
TEST_F(ScopeMapsTest, MergingKeepsTheRecordsOfEverySelectedMapOnce) {
    ElementHandlerMap merged;
    mergeScopeMaps(scopeMapTable14(), 0x100000 | 0x10000, merged);
    // The nodes map lies inside the visual-scenes map but for library_nodes.
    std::set<std::string> expected = typesOf(mapOf(0x100000));
    expected.insert("library_nodes");
    EXPECT_EQ(typesOf(merged), expected);
    // The set of identifiers would hide a duplicate record, so the number of records is compared
    // too.
    EXPECT_EQ(merged.size(), expected.size());
    // Flags without an entry add nothing.
    ElementHandlerMap none;
    mergeScopeMaps(scopeMapTable14(), 0x8 | 0x100 | 0x800 | 0x1000 | 0x2000, none);
    EXPECT_TRUE(none.empty());
}

// The types begun by a parse of `file` through the merged maps of `scopeFlags`.
ParseRun partialParse(const std::string& file, uint32_t scopeFlags) {
    ElementHandlerMap merged;
    mergeScopeMaps(scopeMapTable14(), scopeFlags, merged);
    ParseRun run;
    runParse(run, kData + file, true, true, &merged);
    return run;
}

// Begun types are compared in document order with repeats, hence the four light entries in the
// first case. The last case selects a scope that contributes no elements from its file: the root
// and asset still begin, and the parse must succeed without errors, so skipped libraries are not
// reported.
TEST_F(ScopeMapsTest, APartialParseRunsOnlyTheSelectedScopes) {
    struct Case {
        const char* file;
        uint32_t flags;
        std::vector<std::string> begun;
    };
    const Case cases[] = {
        {"scene.dae", 0x4000,
         {"COLLADA", "asset", "created", "modified", "library_lights", "light", "light__technique_common",
          "light__technique_common__ambient", "color____TargetableFloat3", "light", "light__technique_common",
          "directional", "color____TargetableFloat3", "light", "light__technique_common", "point",
          "color____TargetableFloat3", "constant_attenuation", "linear_attenuation", "quadratic_attenuation", "light",
          "light__technique_common", "spot", "color____TargetableFloat3", "falloff_angle", "falloff_exponent", "technique"}},
        {"scene.dae", 0x200000,
         {"COLLADA", "asset", "created", "modified", "scene", "instance_physics_scene", "instance_visual_scene"}},
        {"physics.dae", 0x200, {"COLLADA", "asset", "created", "modified"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ParseRun run = partialParse(c.file, c.flags);
        EXPECT_TRUE(run.parsed);
        EXPECT_TRUE(run.stackEmpty);
        // The streamed message is evaluated only when the check fails, so messages[0] is not read
        // from an empty list.
        EXPECT_TRUE(run.errors.types.empty()) << run.errors.messages[0];
        EXPECT_EQ(run.begunTypes(), c.begun);
    }
}

// Each file is parsed twice, once without a scope map as the reference and once through the
// effects map (0x40), the one map that holds all four shared keys.
TEST_F(ScopeMapsTest, APartialParseRunsTheOwnRecordOfEveryTypeOfASharedKey) {
    for (const char* file : {"shared_x2.dae", "shared_x3.dae", "shared_x4.dae", "shared_rgb.dae"}) {
        SCOPED_TRACE(file);
        ParseRun full;
        runParse(full, kData + file, true);
        const ParseRun partial = partialParse(file, 0x40);
        // The effects map alone delivers what the full map does, with no length report.
        EXPECT_TRUE(partial.parsed);
        EXPECT_TRUE(partial.errors.types.empty()) << partial.errors.messages[0];
        // As the partial run has just been found free of errors, equality also requires the full
        // run to report none.
        EXPECT_EQ(partial.errors.types, full.errors.types);
        EXPECT_EQ(partial.begunTypes(), full.begunTypes());
        EXPECT_EQ(partial.callbacks.events.size(), full.callbacks.events.size());
    }
}

}  // namespace
