// The generated 1.5 tables: element types and ids, resolution, handler map, namespace map and name map.
#include "parser/collada15/Collada15RecordingCallbacks.h"
#include "parser/collada15/Collada15SchemaParser.h"
#include "parser/runtime/ElementHash.h"
#include "parser/runtime/TextConverters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

// Both constants are elementHash values of the namespace URIs. NameMap ties each of them to its
// URI text, so a wrong digit here fails there as well as in the namespace checks.
constexpr uint32_t kColladaNamespace = 0x0DFCCE11u;
constexpr uint32_t kMathmlNamespace = 0x0A1BB97Cu;

const SchemaTables& tables() {
    return collada15Tables();
}

// Linear search by ident, the key these tests use to name a type. A miss records a non-fatal
// failure and returns entry 0 so that the reference stays valid. The calling test then goes on
// with the data of COLLADA, so further mismatches after a "no type" message are usually just its
// consequence.
const SchemaTypeInfo& type(const char* ident) {
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        if (std::strcmp(tables().types[i].ident, ident) == 0) {
            return tables().types[i];
        }
    }
    ADD_FAILURE() << "no type " << ident;
    return tables().types[0];
}

uint32_t indexOf(const char* ident) {
    return static_cast<uint32_t>(&type(ident) - tables().types);
}

// GoogleTest builds a new fixture for each test, so handler map, name map and recorded events
// never carry over. Tests that need handlers or names fill them first. callbacks is declared
// before parser because parser is given its address, and members are destroyed in reverse order.
class Collada15TablesTest : public ::testing::Test {
protected:
    Collada15RecordingCallbacks callbacks;
    Collada15SchemaParser parser{&callbacks, nullptr};

    // Carries what resolveElementType wrote into the stack entry. The id alone does not tell which
    // type was found, since several types can share one, so the hash is returned with it.
    struct Resolved {
        bool ok;
        uint64_t typeId;
        uint32_t typeHash;
    };

    // Resolves `child` under a parent of type id `parentId` (0: empty stack).
    Resolved resolve(uint64_t parentId, const char* child) {
        setParent(parentId);
        // Only the name hash is filled in. typeHash and typeId start at 0, so any other value seen
        // afterwards was written by the resolver.
        ElementStackEntry entry{elementHash(child), 0, 0, 0};
        const bool ok = parser.resolveElementType(entry);
        return {ok, entry.typeId, entry.typeHash};
    }

    // Leaves the stack with one entry at most, however often a loop calls it. The entry holds
    // nothing but the type id, so the lookups under test must manage with the parent's id. An id
    // of 0 can stand for the empty stack because real ids start at 1, as TypeIds checks.
    void setParent(uint64_t parentId) {
        parser.elementStack.clear();
        if (parentId != 0) {
            parser.elementStack.push_back(ElementStackEntry{0, 0, parentId, 0});
        }
    }
};

// Pins the order and the make-up of the catalogue. Types 785 to 930 are 930 - 785 + 1 = 146 MathML
// types, and the other 974 - 146 = 828 belong to COLLADA. Inserting or moving a type shifts the
// block and the positions checked further down.
TEST_F(Collada15TablesTest, CatalogueOrderNamespacesAndContent) {
    // Fatal on a mismatch, because the positions below index entries up to 973 and must not run
    // past a shorter table.
    ASSERT_EQ(tables().typeCount, 974u);
    EXPECT_EQ(Collada15TypeCount, 974u);
    std::set<uint32_t> hashes;
    std::map<uint32_t, int> namespaces;
    std::map<ContentKind, int> kinds;
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        const SchemaTypeInfo& t = tables().types[i];
        EXPECT_EQ(t.typeHash, elementHash(t.name)) << t.name;
        hashes.insert(t.typeHash);
        ++namespaces[t.namespaceHash];
        ++kinds[t.content];
        // The MathML types are the block from math to sep.
        EXPECT_EQ(t.namespaceHash, i >= 785 && i <= 930 ? kMathmlNamespace : kColladaNamespace) << t.name;
    }
    // As many different hashes as types means no two collide. The handler map and the namespace
    // map are keyed by this hash, so a collision would cost one type its record.
    EXPECT_EQ(hashes.size(), 974u);
    EXPECT_EQ(namespaces[kColladaNamespace], 828);
    EXPECT_EQ(namespaces[kMathmlNamespace], 146);
    EXPECT_EQ(kinds[ContentKind::Text], 24);
    EXPECT_EQ(kinds[ContentKind::Value], 70);
    EXPECT_EQ(kinds[ContentKind::List], 130);
    // Begin and end of every type, data of those with text content.
    EXPECT_EQ(2 * 974 + kinds[ContentKind::Text] + kinds[ContentKind::Value] + kinds[ContentKind::List], 2172);

    const std::pair<uint32_t, const char*> positions[] = {
        {0, "COLLADA"}, {2, "contributor"}, {28, "token_array"}, {199, "profile_BRIDGE"},
        {784, "technique_common____formula_technique_type"}, {785, "math"}, {930, "sep"},
        {931, "library_articulated_systems"}, {973, "value____common_float_or_param_type"},
    };
    for (const auto& [position, ident] : positions) {
        EXPECT_STREQ(tables().types[position].ident, ident);
    }
    // Written as literals so that a change in the hash itself is noticed, which comparing
    // elementHash with itself would miss. A one-letter name hashes to its character code. For
    // short names each step shifts by four bits and adds the next character: "sep" goes 0x73, then
    // 0x730 + 0x65 = 0x795, then 0x7950 + 0x70 = 0x79C0.
    const std::pair<const char*, uint32_t> keys[] = {
        {"COLLADA", 0x084105C1u}, {"asset", 0x0068A9C4u}, {"p", 0x70u}, {"h", 0x68u}, {"v", 0x76u},
        {"math", 0x000738A8u}, {"sep", 0x79C0u}, {"int____int_type____mathml", 0x01EE106Cu},
        {"value____common_float_or_param_type", 0x070F08A5u},
    };
    for (const auto& [ident, key] : keys) {
        EXPECT_EQ(type(ident).typeHash, key) << ident;
    }
    // int and matrix exist in both namespaces. Their types are hashed by the longer type name, not
    // by the element name, which keeps the two apart.
    EXPECT_NE(type("int____int_type").typeHash, type("int____int_type____mathml").typeHash);
    EXPECT_NE(type("matrix____matrix_type").typeHash, type("matrix____matrix_type____mathml").typeHash);
}

// Type ids are coarser than type hashes: 974 types share 743 ids. 54 ids serve 285 types and the
// remaining 689 serve one each, and 689 + 285 = 974.
TEST_F(Collada15TablesTest, TypeIds) {
    std::map<uint64_t, std::set<uint32_t>> namespacesById;
    std::map<uint64_t, int> typesById;
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        const SchemaTypeInfo& t = tables().types[i];
        ASSERT_GE(t.typeId, 1u) << t.name;
        ASSERT_LE(t.typeId, 743u) << t.name;
        namespacesById[t.typeId].insert(t.namespaceHash);
        ++typesById[t.typeId];
    }
    // Together with the range of 1 to 743 asserted in the loop, 743 different ids mean that the
    // numbering has no gaps.
    EXPECT_EQ(namespacesById.size(), 743u);
    int mathml = 0;
    int shared = 0;
    int sharing = 0;
    for (const auto& [id, spaces] : namespacesById) {
        // An id must stay within one namespace. ResolutionTableFigures relies on this when it maps
        // each id to a single namespace hash.
        EXPECT_EQ(spaces.size(), 1u) << "id " << id << " mixes the namespaces";
        mathml += spaces.count(kMathmlNamespace) != 0 ? 1 : 0;
        if (typesById[id] > 1) {
            ++shared;
            sharing += typesById[id];
        }
    }
    EXPECT_EQ(mathml, 67);
    EXPECT_EQ(shared, 54);
    EXPECT_EQ(sharing, 285);
    EXPECT_EQ(typesById[43], 15);
    EXPECT_EQ(typesById[37], 22);
    EXPECT_EQ(typesById[19], 21);
    // diffuse and specular both have 34, while the int and matrix types of the two namespaces have
    // different ids: 624 against 625, and 541 against 540.
    const std::pair<const char*, uint64_t> ids[] = {
        {"COLLADA", 481}, {"extra", 8}, {"asset", 575}, {"technique____technique_type", 619}, {"math", 563},
        {"semantics", 245}, {"int____int_type____mathml", 624}, {"int____int_type", 625},
        {"matrix____matrix_type____mathml", 541}, {"matrix____matrix_type", 540}, {"transparent", 251},
        {"diffuse", 34}, {"specular", 34}, {"plus", 37}, {"eq", 129}, {"bool4x1", 4}, {"xfov", 19},
        {"profile_GLES__technique__pass__states__stencil_op__zfail", 24}, {"color_target", 486},
        {"depth_target", 735}, {"stencil_target", 44},
    };
    for (const auto& [ident, id] : ids) {
        EXPECT_EQ(type(ident).typeId, id) << ident;
    }
}

// Measures the table that leads from a parent's type id and a child name to the child's type.
// Pairs are counted once per parent, even where parents share rows: 300 + 25 = 325 parents use
// only 242 different row arrays.
TEST_F(Collada15TablesTest, ResolutionTableFigures) {
    std::map<uint32_t, int> parentsByNamespace;
    std::map<uint32_t, int> pairsByNamespace;
    std::set<const ResolutionRow*> sets;
    std::set<uint32_t> childNames;
    std::set<uint32_t> childTypes;
    int withExtra = 0;
    int withAsset = 0;
    std::map<uint64_t, uint32_t> namespaceOfId;
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        // Types that share an id overwrite each other here, which does no harm because they have
        // the same namespace.
        namespaceOfId[tables().types[i].typeId] = tables().types[i].namespaceHash;
    }
    for (uint64_t id = 0; id < tables().rowSetLimit; ++id) {
        const ResolutionRowSet& set = tables().rowSetsByParent[id];
        // The table is indexed directly by type id, so ids without child elements have an empty
        // set. That holds for 743 - 325 = 418 of the ids in use.
        if (set.count == 0) {
            continue;
        }
        // Ids 0 to 4 must have no rows. COLLADA under an empty stack, which TellingRowsResolve
        // expects to succeed, is therefore not found through a row set for id 0.
        EXPECT_GE(id, 5u);
        EXPECT_LE(id, 743u);
        ++parentsByNamespace[namespaceOfId[id]];
        pairsByNamespace[namespaceOfId[id]] += static_cast<int>(set.count);
        // Collects the address of the rows, not their content, so parents pointing at the same
        // array count once.
        sets.insert(set.rows);
        for (uint32_t k = 0; k < set.count; ++k) {
            if (k > 0) {
                // Strictly rising hashes keep the rows sorted and also rule out duplicates, so a
                // child name has at most one type under a given parent.
                EXPECT_LT(set.rows[k - 1].nameHash, set.rows[k].nameHash) << "parent " << id;
            }
            childNames.insert(set.rows[k].nameHash);
            childTypes.insert(set.rows[k].typeHash);
            withExtra += set.rows[k].nameHash == elementHash("extra") ? 1 : 0;
            withAsset += set.rows[k].nameHash == elementHash("asset") ? 1 : 0;
        }
    }
    EXPECT_EQ(parentsByNamespace[kColladaNamespace], 300);
    EXPECT_EQ(parentsByNamespace[kMathmlNamespace], 25);
    EXPECT_EQ(pairsByNamespace[kColladaNamespace], 2020);
    EXPECT_EQ(pairsByNamespace[kMathmlNamespace], 3203);
    EXPECT_EQ(sets.size(), 242u);
    // 704 names stand against 973 child types, so a name alone cannot select a type and the parent
    // has to be part of the lookup.
    EXPECT_EQ(childNames.size(), 704u);
    // One less than the catalogue. The next check names the type left out: COLLADA is the child of
    // no other type.
    EXPECT_EQ(childTypes.size(), 973u);
    EXPECT_EQ(childTypes.count(type("COLLADA").typeHash), 0u);
    EXPECT_EQ(withExtra, 146);
    EXPECT_EQ(withAsset, 54);
}

// One expected lookup: the parent's type id (0 for an empty stack), the child's element name, and
// the id and ident of the type it must lead to.
struct TellingRow {
    uint64_t parent;
    const char* child;
    uint64_t id;
    const char* type;
};

// Shows that the parent decides the type. "int" gives type id 624 under parent 119 but 625 under
// annotate, and "matrix" gives 541 under 119 but 540 under node. The reverse occurs too:
// alpha_func leads to one and the same type under 525 and 528.
TEST_F(Collada15TablesTest, TellingRowsResolve) {
    // A literal id pins the number itself. Where the id comes from type(), the row only checks
    // that resolver and catalogue agree.
    const TellingRow rows[] = {
        {0, "COLLADA", 481, "COLLADA"},
        {481, "asset", 575, "asset"},
        {8, "asset", 575, "asset"},
        {8, "technique", 619, "technique____technique_type"},
        {684, "math", 563, "math"},
        {563, "apply", 119, "apply"},
        {119, "plus", 37, "plus"},
        {119, "int", 624, "int____int_type____mathml"},
        {119, "matrix", 541, "matrix____matrix_type____mathml"},
        {119, "max", 37, "max____Arith_type"},
        {119, "image", type("image____Functions_type").typeId, "image____Functions_type"},
        {119, "mode", type("mode____mode_type").typeId, "mode____mode_type"},
        {245, "annotation_xml", 513, "annotation_xml"},
        {245, "annotation", type("annotation").typeId, "annotation"},
        {539, "sep", type("sep").typeId, "sep"},
        {298, "piece", type("piece").typeId, "piece"},
        {298, "otherwise", type("otherwise").typeId, "otherwise"},
        {541, "matrixrow", 558, "matrixrow"},
        {type("annotate").typeId, "int", 625, "int____int_type"},
        {type("node").typeId, "matrix", 540, "matrix____matrix_type"},
        {34, "color", type("fx_common_color_or_texture_type____color").typeId,
         "fx_common_color_or_texture_type____color"},
        {34, "param", type("fx_common_color_or_texture_type____param").typeId,
         "fx_common_color_or_texture_type____param"},
        {251, "texture", type("texture").typeId, "texture"},
        {525, "alpha_func", 384, "profile_GLSL__technique__pass__states__alpha_func"},
        {528, "alpha_func", 384, "profile_GLSL__technique__pass__states__alpha_func"},
        {422, "ref", 89, "ref____anyURI"},
        {425, "hex", 555, "library_images__image__init_from__hex"},
        {373, "usertype", 672, "profile_GLES2__newparam__usertype"},
        {373, "array", type("profile_GLES2__newparam__usertype__setparam__array").typeId,
         "profile_GLES2__newparam__usertype__setparam__array"},
        {373, "param", 174, "profile_GLES2__technique__pass__program__bind_uniform__param"},
        {142, "RGB", 256, "rgb"},
    };
    for (const TellingRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.parent) + " " + row.child);
        const Resolved r = resolve(row.parent, row.child);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.typeId, row.id);
        // Needed besides the id: "plus" and "max" under 119 both have id 37, so only the hash
        // shows that the right one was found.
        EXPECT_EQ(r.typeHash, type(row.type).typeHash);
        EXPECT_EQ(type(row.type).typeId, row.id);
    }
    // A root written with a prefix is hashed by its local name, so it resolves the same.
    EXPECT_TRUE(resolve(0, "COLLADA").ok);
}

// The misses cover different reasons: wrong case ("collada"), a hyphen where the table has an
// underscore ("annotation-xml"), a child known only under other parents, parents without rows (1
// and 4), and ids beyond the highest one, 743. The last must end in a plain failure.
TEST_F(Collada15TablesTest, NamesThatDoNotResolve) {
    const std::pair<uint64_t, const char*> misses[] = {
        {0, "asset"}, {0, "collada"}, {481, "COLLADA"}, {8, "param"}, {619, "param"}, {619, "technique"},
        {323, "anything"}, {513, "apply"}, {684, "apply"}, {245, "annotation-xml"}, {116, "sep"}, {298, "apply"},
        {541, "apply"}, {19, "x"}, {1, "extra"}, {4, "extra"}, {744, "extra"}, {999, "asset"},
    };
    for (const auto& [parent, child] : misses) {
        setParent(parent);
        ElementStackEntry entry{elementHash(child), 0, 0, 0};
        EXPECT_FALSE(parser.resolveElementType(entry)) << parent << " " << child;
        // A failed lookup must leave both fields at 0, so that no half-filled entry can pass for a
        // resolved one.
        EXPECT_EQ(entry.typeHash, 0u);
        EXPECT_EQ(entry.typeId, 0u);
    }
}

// Covers two separate questions. allowsAnyContent depends on the child's name as well as its
// parent: "technique" is accepted under 8 but not under source. allowsForeignNamespace takes no
// argument and answers from the stack alone.
TEST_F(Collada15TablesTest, AnyContentAndForeignNamespaces) {
    const struct {
        const char* child;
        uint64_t parent;
        bool any;
    } anyCases[] = {
        {"unnormalized", 259, true}, {"unnormalized", type("create_3d").typeId, false}, {"technique", 8, true},
        {"technique", type("source").typeId, false}, {"annotation_xml", 245, true}, {"annotation_xml", 0, false},
        {"asset", 8, false},
    };
    for (const auto& c : anyCases) {
        setParent(c.parent);
        // The entry is passed unresolved, so the answer has to come from its name hash and the
        // parent on the stack.
        ElementStackEntry entry{elementHash(c.child), 0, 0, 0};
        EXPECT_EQ(parser.allowsAnyContent(entry), c.any) << c.child << " under " << c.parent;
    }
    // Accepting foreign elements does not make names resolvable: 684 answers true here, yet
    // "apply" under 684 is among the misses of NamesThatDoNotResolve. Type 8 answers false, while
    // its child technique, id 619, answers true.
    const std::pair<uint64_t, bool> foreign[] = {
        {0, true}, {619, true}, {323, true}, {513, true}, {684, true}, {8, false}, {563, false}, {481, false},
    };
    for (const auto& [parent, answer] : foreign) {
        setParent(parent);
        EXPECT_EQ(parser.allowsForeignNamespace(), answer) << parent;
    }
}

TEST_F(Collada15TablesTest, HandlerMapRecords) {
    buildFullHandlerMap15(parser);
    EXPECT_EQ(parser.ownHandlerMap.size(), 974u);
    EXPECT_EQ(parser.elementNamespaces.size(), 974u);
    // The casts choose the handlerReturnTrue with the wanted signature, so that each slot is
    // compared with the right function address.
    const auto returnTrueData = static_cast<DataHandler>(&handlerReturnTrue);
    const auto returnTrueEnd = static_cast<ValidateEndHandler>(&handlerReturnTrue);
    const auto returnTrueRelease = static_cast<ReleaseAttributesHandler>(&handlerReturnTrue);
    int dataTrue = 0;
    int dataAccumulate = 0;
    int endTrue = 0;
    int endPop = 0;
    int releaseTrue = 0;
    parser.ownHandlerMap.forEach([&](uint32_t, uint64_t, const ElementHandlers& h) {
        EXPECT_TRUE(h.begin && h.data && h.end && h.parseAttributes && h.validateEnd && h.releaseAttributes);
        dataTrue += h.data == returnTrueData ? 1 : 0;
        dataAccumulate += h.data == &accumulateText ? 1 : 0;
        endTrue += h.validateEnd == returnTrueEnd ? 1 : 0;
        endPop += h.validateEnd == &validateEndPopRecord ? 1 : 0;
        releaseTrue += h.releaseAttributes == returnTrueRelease ? 1 : 0;
    });
    // The data handlers follow the content kinds. 974 - 224 = 750 types ignore text, the 70 Value
    // types accumulate it, and the remaining 154 = 24 Text + 130 List types have handlers of their
    // own.
    EXPECT_EQ(dataTrue, 750);
    EXPECT_EQ(dataAccumulate, 70);
    EXPECT_EQ(endTrue, 413);
    EXPECT_EQ(endPop, 78);
    // What the totals leave over are types with handlers of their own: 974 - 413 - 78 = 483 for
    // validateEnd and 974 - 747 = 227 for releaseAttributes.
    EXPECT_EQ(releaseTrue, 747);

    const std::pair<uint32_t, uint32_t> namespaces[] = {
        {0x738A8u, kMathmlNamespace}, {0x79C0u, kMathmlNamespace}, {0x084105C1u, kColladaNamespace},
        {type("formula").typeHash, kColladaNamespace},
        {type("library_articulated_systems").typeHash, kColladaNamespace},
    };
    for (const auto& [key, space] : namespaces) {
        EXPECT_EQ(parser.elementNamespaces.at(key), space);
    }
    for (uint32_t key : {0x70u, 0x68u, 0x76u}) {
        const ElementHandlers* h = parser.ownHandlerMap.find(key, ElementHandlerMap::ANY_TYPE_ID);
        ASSERT_NE(h, nullptr);
        EXPECT_NE(h->data, returnTrueData);
        EXPECT_NE(h->data, &accumulateText);
    }
    // The map is keyed by type hash, and no type is called plain "technique". An element must
    // therefore be resolved first, and its typeHash, not its name hash, used for the lookup.
    EXPECT_EQ(parser.ownHandlerMap.find(elementHash("technique"), ElementHandlerMap::ANY_TYPE_ID), nullptr);
    const ElementHandlers* annotation = parser.ownHandlerMap.find(type("annotation").typeHash, 0);
    ASSERT_NE(annotation, nullptr);
    EXPECT_NE(annotation->data, returnTrueData);
    EXPECT_EQ(annotation->validateEnd, &validateEndPopRecord);
    const ElementHandlers* annotationXml = parser.ownHandlerMap.find(type("annotation_xml").typeHash, 0);
    ASSERT_NE(annotationXml, nullptr);
    EXPECT_EQ(annotationXml->data, returnTrueData);
    // These types have the return-true handler in all three slots at once, which the totals above
    // cannot show because they count each slot separately.
    for (const char* ident :
         {"unit", "input____input_local_type", "input____input_local_offset_type", "channel", "connect_param", "sep"}) {
        const ElementHandlers* h = parser.ownHandlerMap.find(type(ident).typeHash, 0);
        ASSERT_NE(h, nullptr) << ident;
        EXPECT_EQ(h->data, returnTrueData) << ident;
        EXPECT_EQ(h->validateEnd, returnTrueEnd) << ident;
        EXPECT_EQ(h->releaseAttributes, returnTrueRelease) << ident;
    }
}

// Adds whole records to the totals of HandlerMapRecords, where two swapped handlers would cancel
// out. For example, author_email accumulates its text and validates it in its own end handler,
// while author forwards its text and has nothing to validate at the end.
TEST_F(Collada15TablesTest, WorkedRecords) {
    buildFullHandlerMap15(parser);
    const auto returnTrueData = static_cast<DataHandler>(&handlerReturnTrue);
    const auto returnTrueEnd = static_cast<ValidateEndHandler>(&handlerReturnTrue);
    const auto returnTrueRelease = static_cast<ReleaseAttributesHandler>(&handlerReturnTrue);
    // data: t handlerReturnTrue, a accumulateText, o its own (forwarder or list handler);
    // validateEnd: t, p validateEndPopRecord, o its own; release: t or o.
    const struct {
        const char* ident;
        char data;
        char validateEnd;
        char release;
    } records[] = {
        {"COLLADA", 't', 'o', 'o'}, {"contributor", 't', 'p', 't'}, {"author", 'o', 't', 't'},
        {"author_email", 'a', 'o', 't'}, {"token_array", 'o', 'o', 't'}, {"math", 't', 'o', 'o'},
        {"cn", 'o', 'o', 'o'}, {"value____common_float_or_param_type", 't', 'o', 't'},
        {"unnormalized", 'o', 'p', 'o'}, {"annotation", 'o', 'p', 'o'}, {"profile_BRIDGE", 't', 'p', 'o'},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.ident);
        const ElementHandlers* h = parser.ownHandlerMap.find(type(r.ident).typeHash, 0);
        ASSERT_NE(h, nullptr);
        // Anything that matches neither known address becomes 'o', so this shows that a type has
        // its own handler but not that it is the right one.
        EXPECT_EQ(h->data == returnTrueData ? 't' : h->data == &accumulateText ? 'a' : 'o', r.data);
        EXPECT_EQ(h->validateEnd == returnTrueEnd ? 't' : h->validateEnd == &validateEndPopRecord ? 'p' : 'o',
                  r.validateEnd);
        EXPECT_EQ(h->releaseAttributes == returnTrueRelease ? 't' : 'o', r.release);
        // The std::string on one side makes == compare text. Two const char pointers would be
        // compared by address.
        EXPECT_EQ(parser.elementNamespaces.at(type(r.ident).typeHash),
                  r.ident == std::string("math") || r.ident == std::string("cn") ||
                          r.ident == std::string("annotation")
                      ? kMathmlNamespace
                      : kColladaNamespace);
    }
}

// Calls the handlers and reads back what was recorded, which catches a record that forwards to
// another type's operation; comparing addresses would not. Calls alternate, so type i leaves its
// begin at 2 * i and its end at 2 * i + 1. The last type, 973, fills events 1946 and 1947.
TEST_F(Collada15TablesTest, BeginAndEndReachTheirOwnOperations) {
    buildFullHandlerMap15(parser);
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        const ElementHandlers* h = parser.ownHandlerMap.find(tables().types[i].typeHash, 0);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(h->begin(parser, nullptr));
        ASSERT_TRUE(h->end(parser));
    }
    // Fatal on a mismatch, because the loop below indexes events by computed position.
    ASSERT_EQ(callbacks.events.size(), 2u * 974u);
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        EXPECT_EQ(callbacks.events[2 * i].kind, 'b');
        EXPECT_EQ(callbacks.events[2 * i].typeIndex, i);
        EXPECT_EQ(callbacks.events[2 * i + 1].kind, 'e');
        EXPECT_EQ(callbacks.events[2 * i + 1].typeIndex, i);
    }
    EXPECT_EQ(indexOf("value____common_float_or_param_type"), 973u);
}

TEST_F(Collada15TablesTest, NameMap) {
    fillNameMap15(parser);
    // The map ends up with 1231 - 1206 = 25 fewer entries than the name table, so the two numbers
    // are pinned separately and are not meant to be equal.
    EXPECT_EQ(parser.hashNameMap.size(), 1206u);
    EXPECT_EQ(tables().nameCount, 1231u);
    const std::pair<uint32_t, const char*> names[] = {
        {0x68u, "h"}, {0x70u, "p"}, {0x76u, "v"}, {0x04008F65u, "xml:base"},
        {kColladaNamespace, "http://www.collada.org/2008/03/COLLADASchema"},
        {kMathmlNamespace, "http://www.w3.org/1998/Math/MathML"}, {0x0988791u, "http://www.w3.org/2001/XMLSchema"},
        {0x0920A2B5u, "http://www.w3.org/XML/1998/namespace"}, {0x094FB2BBu, "http://www.w3.org/1999/xlink"},
        {elementHash("axis"), "axis"}, {elementHash("blend_func"), "blend_func"},
        {elementHash("platforms"), "platforms"}, {elementHash("annotation_xml"), "annotation_xml"},
    };
    for (const auto& [key, text] : names) {
        // Fatal on a miss, because at() on the next line would throw for an absent key.
        ASSERT_EQ(parser.hashNameMap.count(key), 1u) << text;
        EXPECT_STREQ(parser.hashNameMap.at(key), text);
    }
    // "xml:base" is entered under its full prefixed name only; the bare local name must not
    // appear.
    EXPECT_EQ(parser.hashNameMap.count(elementHash("base")), 0u);
    // Rehashing each text proves that no name sits under a foreign key. Keys stay below
    // 0x10000000, leaving the top four bits clear, and 0 is excluded because it is the typeHash of
    // an unresolved entry.
    for (const auto& [key, text] : parser.hashNameMap) {
        EXPECT_NE(key, 0u);
        EXPECT_LT(key, 0x10000000u);
        EXPECT_EQ(elementHash(text), key) << text;
    }
    // Every handler-map key has its name.
    for (uint32_t i = 0; i < tables().typeCount; ++i) {
        EXPECT_EQ(parser.hashNameMap.count(tables().types[i].typeHash), 1u) << tables().types[i].name;
    }
}

}  // namespace
