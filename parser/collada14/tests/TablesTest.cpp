// The generated tables: element types, resolution, handler map, namespace map and name map.
#include "parser/collada14/Collada14SchemaParser.h"
#include "parser/runtime/ElementHash.h"
#include "parser/runtime/TextConverters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// Pins the generated schema tables to known counts and sample rows, and checks that the parser
// reads them as intended. Tests of element lookup put one fake parent on the parser's stack and
// ask what a child name means there, so they need no document. Other tests fill the parser's
// handler, namespace and name maps from the tables and compare the entries with their source.
// Types are found by identifier, by name hash or by type id, and since neither hash nor id is
// unique, several checks use two of them together.
const SchemaTables& tables() {
    return collada14Tables();
}

// A miss gives -1 instead of a test failure; TellingRowsResolve asserts on that before it uses the
// index.
int indexOf(const char* ident) {
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        if (std::strcmp(tables().types[i].ident, ident) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Resolves `child` under a parent of type id `parentId` (0: empty stack).
struct Resolved {
    bool ok;
    uint64_t typeId;
    uint32_t typeHash;
};

// Starts from a cleared stack, so calls do not affect one another. The parent entry carries just
// its type id, and the child entry just the hash of the name as a document writes it; a successful
// lookup fills in the child's type id and type hash.
Resolved resolve(Collada14SchemaParser& parser, uint64_t parentId, const char* child) {
    parser.elementStack.clear();
    if (parentId != 0) {
        parser.elementStack.push_back(ElementStackEntry{0, 0, parentId, 0});
    }
    ElementStackEntry entry{elementHash(child), 0, 0, 0};
    const bool ok = parser.resolveElementType(entry);
    return {ok, entry.typeId, entry.typeHash};
}

// gtest builds a new fixture object for each test, so the stack and the maps one test fills are
// not seen by the next.
class TablesTest : public ::testing::Test {
protected:
    // Declared before the parser, which is given its address, so it is built first and destroyed
    // last.
    Collada14Callbacks callbacks;
    Collada14SchemaParser parser{&callbacks, nullptr};
};

// The three totals differ on purpose: 727 types have 726 distinct names, so one name belongs to
// two types, and those names have 720 hashes, so six more types clash by hash alone. The four
// shared keys account for the difference: 2 + 2 + 2 + 1 = 7.
TEST_F(TablesTest, ElementTypesAndSharedHashes) {
    ASSERT_EQ(tables().typeCount, 727u);
    EXPECT_EQ(Collada14TypeCount, 727u);
    std::map<uint32_t, std::vector<std::string>> byHash;
    std::set<std::string> names;
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        const SchemaTypeInfo& t = tables().types[i];
        EXPECT_EQ(t.typeHash, elementHash(t.name)) << t.name;
        byHash[t.typeHash].emplace_back(t.ident);
        names.insert(t.name);
    }
    EXPECT_EQ(names.size(), 726u);
    // The size is taken before the lookups below, because operator[] adds an empty entry for an
    // absent key.
    EXPECT_EQ(byHash.size(), 720u);
    using V = std::vector<std::string>;
    // Identifiers stand in table order, so a reordered type table fails here even if the groups
    // stay the same.
    EXPECT_EQ(byHash[0x08753302], (V{"float2x2____float2x2", "float3x2____float3x2", "float4x2____float4x2"}));
    EXPECT_EQ(byHash[0x0F753303], (V{"float3x3____float3x3", "float2x3____float2x3", "float4x3____float4x3"}));
    EXPECT_EQ(byHash[0x0A753304], (V{"float4x4____float4x4", "float2x4____float2x4", "float3x4____float3x4"}));
    EXPECT_EQ(byHash[0x000056B2], (V{"texcombiner__RGB", "blend_equation_separate__RGB"}));
    EXPECT_STREQ(tables().types[0].name, "COLLADA");
    EXPECT_EQ(tables().types[0].typeHash, 0x084105C1u);

    std::map<ContentKind, int> kinds;
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        ++kinds[tables().types[i].content];
    }
    // The four counts add up to 727, which leaves no type with another content kind.
    EXPECT_EQ(kinds[ContentKind::None], 445);
    EXPECT_EQ(kinds[ContentKind::Text], 22);
    EXPECT_EQ(kinds[ContentKind::List], 167);
    EXPECT_EQ(kinds[ContentKind::Value], 93);
}

// Row sets are indexed directly by the parent's type id. Parents may share one row array: 202
// parents use 169 distinct arrays, so the 2279 rows count a shared array once for each parent that
// uses it.
TEST_F(TablesTest, ResolutionTableCounts) {
    uint64_t parents = 0;
    uint64_t rows = 0;
    std::set<const ResolutionRow*> sets;
    for (uint64_t id = 0; id < tables().rowSetLimit; ++id) {
        const ResolutionRowSet& set = tables().rowSetsByParent[id];
        if (set.count != 0) {
            ++parents;
            rows += set.count;
            sets.insert(set.rows);
            for (uint32_t i = 1; i < set.count; ++i) {
                // Strictly rising hashes keep a parent's rows ordered and rule out two rows for
                // the same child name.
                EXPECT_LT(set.rows[i - 1].nameHash, set.rows[i].nameHash) << "parent " << id;
            }
        }
    }
    EXPECT_EQ(parents, 202u);
    EXPECT_EQ(rows, 2279u);
    EXPECT_EQ(sets.size(), 169u);
    // These ids have a slot within the limit but no rows, so no child resolves under them. Id 316,
    // the open technique element, is one of them.
    for (uint64_t id : {1u, 2u, 3u, 4u, 21u, 316u, 331u, 619u, 620u, 629u}) {
        EXPECT_EQ(tables().rowSetsByParent[id].count, 0u) << id;
    }
}

// One expected lookup: parent type id, child name as written in a document, then the id and
// identifier of the resulting type. Ids may be shared, as instance_light and instance_node both
// have 52, so the identifier is needed to check the type hash.
struct TellingRow {
    uint64_t parent;
    const char* child;
    uint64_t id;
    const char* type;
};

TEST_F(TablesTest, TellingRowsResolve) {
    // The same child name leads to different types by parent: technique gives 316 under 515, 317
    // under 534 and 319 under 393. Spelling and case are part of the name. The
    // light_linear_attenutation row differs from light_linear_attenuation and has its own id, 340
    // against 507, so it must stay as it is. Likewise the operand is written rgb under 333 but RGB
    // under 104.
    const TellingRow rows[] = {
        {0, "COLLADA", 188, "COLLADA"},
        {188, "asset", 22, "asset"},
        {188, "library_effects", 494, "library_effects"},
        {188, "scene", 193, "scene"},
        {188, "extra", 515, "extra"},
        {515, "technique", 316, "technique"},
        {81, "technique", 316, "technique"},
        {81, "technique_common", 555, "light__technique_common"},
        {534, "technique", 317, "profile_CG__technique"},
        {460, "technique", 318, "profile_COMMON__technique"},
        {393, "technique", 319, "profile_GLES__technique"},
        {286, "technique", 320, "profile_GLSL__technique"},
        {317, "pass", 300, "profile_CG__technique__pass"},
        {319, "pass", 301, "profile_GLES__technique__pass"},
        {320, "pass", 302, "profile_GLSL__technique__pass"},
        {300, "alpha_func", 422, "profile_GLSL__technique__pass__alpha_func"},
        {302, "alpha_func", 422, "profile_GLSL__technique__pass__alpha_func"},
        {301, "alpha_func", 423, "profile_GLES__technique__pass__alpha_func"},
        {422, "func", 579, "profile_GLSL__technique__pass__alpha_func__func"},
        {530, "func", 581, "profile_GLSL__technique__pass__stencil_func__func"},
        {300, "light_linear_attenuation", 507, "light_linear_attenuation"},
        {301, "light_linear_attenutation", 340, "light_linear_attenutation"},
        {300, "shader", 180, "profile_CG__technique__pass__shader"},
        {302, "shader", 181, "profile_GLSL__technique__pass__shader"},
        {180, "bind", 143, "profile_CG__technique__pass__shader__bind"},
        {116, "bind", 142, "instance_material__bind"},
        {300, "gl_hook_abstract", 21, "gl_hook_abstract"},
        {302, "gl_hook_abstract", 21, "gl_hook_abstract"},
        {333, "rgb", 29, "blend_equation_separate__RGB"},
        {333, "alpha", 98, "blend_equation_separate__alpha"},
        {104, "RGB", 161, "texcombiner__RGB"},
        {104, "alpha", 99, "alpha____gles_texcombiner_commandAlpha_type"},
        {72, "float", 9, "common_float_or_param_type____float"},
        {39, "float", 10, "float____cg_float"},
        {126, "float", 11, "float____float"},
        {41, "float", 12, "float____glsl_float"},
        {487, "newparam", 149, "newparam____fx_newparam_common"},
        {487, "profile_CG", 534, "profile_CG"},
        {460, "newparam", 148, "newparam____common_newparam_type"},
        {534, "newparam", 147, "newparam____cg_newparam"},
        {393, "newparam", 150, "newparam____gles_newparam"},
        {286, "newparam", 151, "newparam____glsl_newparam"},
        {149, "surface", 497, "surface____fx_surface_common"},
        {147, "surface", 496, "surface____cg_surface_type"},
        {60, "surface", 117, "surface____NCName"},
        {497, "init_as_null", 21, "init_as_null"},
        {496, "init_as_null", 21, "init_as_null"},
        {498, "init_as_null", 21, "init_as_null"},
        {149, "float2x2", 233, "float2x2____float2x2"},
        {149, "float3x2", 153, "float3x2____float3x2"},
        {576, "bind_shape_matrix", 404, "bind_shape_matrix"},
        {23, "source", 130, "source"},
        {55, "source", 117, "source____NCName"},
        {86, "input", 441, "input____InputLocal"},
        {38, "input", 442, "input____InputLocalOffset"},
        {406, "param", 364, "param"},
        {5, "param", 367, "common_color_or_texture_type____param"},
        {540, "ph", 197, "ph"},
        {87, "instance_light", 52, "instance_light"},
        {87, "instance_node", 52, "instance_node"},
        {22, "title", 18, "title"},
        {497, "size", 277, "size____int3"},
    };
    for (const TellingRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.parent) + " " + row.child);
        const Resolved r = resolve(parser, row.parent, row.child);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.typeId, row.id);
        const int index = indexOf(row.type);
        ASSERT_GE(index, 0);
        EXPECT_EQ(r.typeHash, tables().types[index].typeHash);
        // Ties the row to the type table as well, so a wrong identifier in the list cannot pass on
        // a matching hash.
        EXPECT_EQ(tables().types[index].typeId, row.id);
    }
    // Under parent 149 the names float2x2, float3x2 and float4x2 yield one type hash, 0x08753302,
    // and are told apart by their ids 233, 153 and 396.
    EXPECT_EQ(resolve(parser, 149, "float3x2").typeHash, 0x08753302u);
    EXPECT_EQ(resolve(parser, 149, "float4x2").typeId, 396u);
}

// Covers a name in the wrong case, known elements under the wrong parent, and parents with an
// empty row set such as 316, 21, 331 and 629.
TEST_F(TablesTest, NamesThatDoNotResolve) {
    const std::pair<uint64_t, const char*> misses[] = {
        {0, "collada"}, {0, "asset"}, {22, "asset"}, {188, "COLLADA"}, {333, "RGB"}, {316, "anything"},
        {316, "technique"}, {21, "x"}, {331, "size"}, {629, "x"}, {999, "asset"},
    };
    for (const auto& [parent, child] : misses) {
        ElementStackEntry entry{elementHash(child), 0, 0, 0};
        parser.elementStack.clear();
        if (parent != 0) {
            parser.elementStack.push_back(ElementStackEntry{0, 0, parent, 0});
        }
        EXPECT_FALSE(parser.resolveElementType(entry)) << parent << " " << child;
        // A failed lookup must leave both fields at zero, so that no type is taken from an
        // unresolved entry.
        EXPECT_EQ(entry.typeHash, 0u);
        EXPECT_EQ(entry.typeId, 0u);
    }
}

// Whether open content is allowed depends on the pair of parent and child, not on the resolved
// type: init_as_null resolves to id 21 under 496, 497 and 498, yet of these just 497 allows it.
TEST_F(TablesTest, OpenContentAndForeignNamespaces) {
    auto anyContent = [&](uint64_t parent, const char* child) {
        parser.elementStack.clear();
        if (parent != 0) {
            parser.elementStack.push_back(ElementStackEntry{0, 0, parent, 0});
        }
        // The child entry has no type id or hash yet; its name hash and the parent on the stack
        // are enough for the answer.
        return parser.allowsAnyContent(ElementStackEntry{elementHash(child), 0, 0, 0});
    };
    for (uint64_t parent : {19u, 81u, 92u, 130u, 179u, 201u, 230u, 505u, 515u, 532u, 562u, 596u}) {
        EXPECT_TRUE(anyContent(parent, "technique")) << parent;
        // Open content does not replace normal resolution: technique still resolves to its own
        // type, 316, under each of these parents.
        EXPECT_EQ(resolve(parser, parent, "technique").typeId, 316u) << parent;
    }
    EXPECT_FALSE(anyContent(534, "technique"));
    EXPECT_TRUE(anyContent(497, "init_as_null"));
    EXPECT_TRUE(anyContent(497, "init_as_target"));
    EXPECT_FALSE(anyContent(498, "init_as_null"));
    EXPECT_FALSE(anyContent(496, "init_as_target"));
    EXPECT_TRUE(anyContent(302, "gl_hook_abstract"));
    EXPECT_FALSE(anyContent(300, "gl_hook_abstract"));
    EXPECT_TRUE(anyContent(487, "fx_profile_abstract"));
    EXPECT_FALSE(anyContent(0, "technique"));

    // Takes no child, since the question concerns the element now open on the stack, or the
    // document root when the stack is empty.
    auto foreign = [&](uint64_t parent) {
        parser.elementStack.clear();
        if (parent != 0) {
            parser.elementStack.push_back(ElementStackEntry{0, 0, parent, 0});
        }
        return parser.allowsForeignNamespace();
    };
    EXPECT_TRUE(foreign(0));
    EXPECT_TRUE(foreign(316));
    EXPECT_TRUE(foreign(21));
    EXPECT_FALSE(foreign(515));  // the technique element itself, under extra
    EXPECT_FALSE(foreign(188));  // asset under the root
}

// Handlers are keyed by hash and type id, namespaces by hash alone, so the first map has 727
// entries and the second 720.
TEST_F(TablesTest, FullHandlerMapAndNamespaceMap) {
    buildFullHandlerMap14(parser);
    EXPECT_EQ(parser.ownHandlerMap.size(), 727u);
    EXPECT_EQ(parser.elementNamespaces.size(), 720u);
    for (const auto& [hash, ns] : parser.elementNamespaces) {
        // This is the hash of the COLLADA schema namespace, whose text the name map test looks up.
        EXPECT_EQ(ns, 0x0D2CBC11u);
    }
    // Every record is complete, and every type reaches its own record.
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        const SchemaTypeInfo& t = tables().types[i];
        const ElementHandlers* found = parser.ownHandlerMap.find(t.typeHash, t.typeId);
        ASSERT_NE(found, nullptr) << t.ident;
        const ElementHandlers& own = collada14Handlers(i);
        EXPECT_EQ(found->begin, own.begin) << t.ident;
        EXPECT_EQ(found->parseAttributes, own.parseAttributes) << t.ident;
        // No slot may be null: a type with nothing to do in a step carries handlerReturnTrue
        // there, as the sample records below show.
        EXPECT_TRUE(own.begin && own.data && own.end && own.parseAttributes && own.validateEnd &&
                    own.releaseAttributes)
            << t.ident;
    }
    // Types sharing a hash keep distinct records.
    const ElementHandlers* f22 = parser.ownHandlerMap.find(0x08753302, 233);
    const ElementHandlers* f42 = parser.ownHandlerMap.find(0x08753302, 396);
    EXPECT_NE(f22->data, f42->data);
    EXPECT_NE(parser.ownHandlerMap.find(0x000056B2, 161)->parseAttributes,
              parser.ownHandlerMap.find(0x000056B2, 29)->parseAttributes);

    // Telling records.
    const auto rec = [&](const char* ident) { return collada14Handlers(static_cast<uint32_t>(indexOf(ident))); };
    // Each constant gives handlerReturnTrue the pointer type of its slot, so the comparisons below
    // are made between like types.
    const DataHandler noData = &handlerReturnTrue;
    const ValidateEndHandler noEnd = &handlerReturnTrue;
    const ReleaseAttributesHandler noRelease = &handlerReturnTrue;
    EXPECT_EQ(rec("COLLADA").data, noData);
    EXPECT_EQ(rec("COLLADA").validateEnd, &Collada14SchemaParser::validateEnd_COLLADA);
    EXPECT_EQ(rec("COLLADA").releaseAttributes, &Collada14SchemaParser::releaseAttributes_COLLADA);
    EXPECT_EQ(rec("author").validateEnd, noEnd);
    EXPECT_NE(rec("author").data, noData);
    EXPECT_EQ(rec("source_data").data, &accumulateText);
    EXPECT_EQ(rec("source_data").validateEnd, &Collada14SchemaParser::validateEnd_source_data);
    EXPECT_EQ(rec("unit").data, noData);
    EXPECT_EQ(rec("unit").validateEnd, noEnd);
    EXPECT_EQ(rec("unit").releaseAttributes, noRelease);
    EXPECT_EQ(rec("up_axis").data, &accumulateText);
    EXPECT_EQ(rec("IDREF_array").data, &Collada14SchemaParser::data_IDREF_array);
    EXPECT_EQ(rec("float_array").data, &Collada14SchemaParser::data_float_array);
    EXPECT_EQ(rec("float_array").validateEnd, &Collada14SchemaParser::validateEnd_float_array);
    EXPECT_EQ(rec("accessor").releaseAttributes, &Collada14SchemaParser::releaseAttributes_accessor);
    int releases = 0;
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        releases += collada14Handlers(i).releaseAttributes != noRelease;
    }
    // The comparison adds 1 for each type with a release step of its own: 73 of the 727.
    EXPECT_EQ(releases, 73);
}

// The map is keyed by hash, so names with the same hash leave one entry, and it ends up smaller
// than the name table: 920 against 942.
TEST_F(TablesTest, NameMap) {
    fillNameMap14(parser);
    EXPECT_EQ(parser.hashNameMap.size(), 920u);
    EXPECT_EQ(tables().nameCount, 942u);
    // Reports on the rgb operand of blend_equation_separate name it as documents write it.
    EXPECT_STREQ(parser.hashNameMap.at(elementHash("rgb")), "rgb");
    EXPECT_STREQ(parser.hashNameMap.at(0x04008F65), "xml:base");
    EXPECT_STREQ(parser.hashNameMap.at(0x0D2CBC11), "http://www.collada.org/2005/11/COLLADASchema");
    EXPECT_STREQ(parser.hashNameMap.at(0x00988791), "http://www.w3.org/2001/XMLSchema");
    EXPECT_STREQ(parser.hashNameMap.at(0x0920A2B5), "http://www.w3.org/XML/1998/namespace");
    EXPECT_STREQ(parser.hashNameMap.at(elementHash("source")), "source");
    // Three type names have this hash and the float4x2 one is kept. A lookup by hash alone
    // therefore gives this text for float2x2 and float3x2 too. The next two keys behave the same
    // way.
    EXPECT_STREQ(parser.hashNameMap.at(0x08753302), "float4x2____float4x2");
    EXPECT_STREQ(parser.hashNameMap.at(0x0F753303), "float4x3____float4x3");
    EXPECT_STREQ(parser.hashNameMap.at(0x0A753304), "float4x4____float4x4");
    for (const auto& [hash, text] : parser.hashNameMap) {
        // Each text must hash back to its own key, which catches a name stored under another
        // name's hash.
        EXPECT_EQ(elementHash(text), hash) << text;
    }
    // Both forms are needed, as the full type name and the local name can hash differently:
    // float3x2 is looked up by its local name but resolves to the hash of its longer type name.
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        EXPECT_EQ(parser.hashNameMap.count(elementHash(tables().types[i].name)), 1u) << tables().types[i].name;
        EXPECT_EQ(parser.hashNameMap.count(elementHash(tables().types[i].localName)), 1u)
            << tables().types[i].localName;
    }
    // Zero is what a failed lookup leaves as the type hash, so it must not lead to a name.
    EXPECT_EQ(parser.hashNameMap.count(0), 0u);
}

}  // namespace
