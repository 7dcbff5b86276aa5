// Whole 1.5 documents through LibxmlSaxAdapter and the generated parser.
#include "parser/collada15/tests/ParseHelpers.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace collada15test;

namespace {

// Parses whole documents, some read from the data directory and some built in the tests, and
// checks what the parser began, what it left unknown and what it reported. The data files go
// through a parameterized test that compares their reports with an expected list, then three of
// them are parsed again to look for particular generated types. The inline documents probe
// namespace handling for MathML and for the root element. Each parse gets a fresh ParseRun, so
// nothing recorded for one document shows up in the next.
const std::string kData = std::string(VELLANOR_SOURCE_DIR) + "/parser/collada15/tests/data/";

// libxml2 stores names as unsigned xmlChar, hence the cast for the C string functions. The pointer
// belongs to the tree, so it must not outlive the document.
const char* nameOf(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

// The parents whose content the schema leaves open: a technique outside the profiles, the
// content of unnormalized and of annotation_xml.
bool isOpenContentParent(const xmlNode* node) {
    // libxml2 keeps the prefix out of the node name, so these comparisons see local names.
    const char* name = nameOf(node);
    if (std::strcmp(name, "unnormalized") == 0 || std::strcmp(name, "annotation_xml") == 0) {
        return true;
    }
    // The parent decides: a technique under extra is open, one under profile_GLSL is not. The 8 is
    // the length of "profile_", so the test covers every name with that prefix, and the null check
    // has to come before nameOf reads the parent.
    return std::strcmp(name, "technique") == 0 && node->parent != nullptr &&
           std::strncmp(nameOf(node->parent), "profile_", 8) != 0;
}

class SchemaValidDocuments : public ::testing::TestWithParam<const char*> {};

// The MathML checks report valid formulas: containers whose children record nothing in
// them (a ci, a cn, an apply under most holders), a second matrix row, an annotation after
// an apply and every annotation_xml.
const std::vector<std::string> kMathmlReports = {
    "14 piece", "14 bvar", "14 lowlimit", "14 uplimit", "14 otherwise", "14 matrixrow", "7 matrixrow",
    "14 matrixrow", "13 annotation", "13 annotation_xml", "8 annotation_xml child: ", "14 semantics",
    "14 interval", "14 logbase", "14 degree", "14 vector", "14 bvar", "14 condition", "14 degree",
    "14 momentabout", "14 bvar", "14 bvar", "14 domainofapplication", "14 bvar"};

TEST_P(SchemaValidDocuments, EveryElementReachesItsGeneratedType) {
    // GetParam() is a const char*, so it is turned into a std::string to compare text instead of
    // addresses.
    const bool formulas = std::string(GetParam()) == "mathml.dae";
    // Apart from mathml.dae the expected list is empty, so any new report for those files has to
    // be explained here or fixed in the document.
    expectSchemaValidRun<ParseRun>(kData + GetParam(), isOpenContentParent,
                                   formulas ? kMathmlReports : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Documents, SchemaValidDocuments,
                         ::testing::Values("core.dae", "mathml.dae", "effects.dae", "physics.dae", "libraries.dae"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter name, so the extension is cut: in "core.dae" the dot is
                             // at index 4, which leaves "core". File names must differ before the
                             // first dot, or the test names collide.
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// One element name can stand for several types. In physics.dae, limits has to appear both as
// limits____joint_limits_type and as limits____kinematics_limits_type, which a lookup by name
// alone could not deliver.
TEST(Collada15Documents, NamesSharedByManyTypesResolveByTheirParents) {
    const struct {
        const char* file;
        std::vector<std::string> types;
    } cases[] = {
        {"effects.dae",
         {"profile_GLSL__technique__pass__states__alpha_func",
          "profile_GLSL__technique__pass__states__alpha_func__func",
          "fx_colortarget_type____param", "profile_GLES2__technique__pass__program__bind_uniform__param",
          "profile_GLES2__technique__pass__states__stencil_op__zfail", "cg_pass_type____states",
          "profile_GLSL__technique__pass__states__stencil_op__zfail", "rgb",
          "argument____gles_texcombiner_argument_rgb_type", "profile_BRIDGE"}},
        {"physics.dae",
         {"rigid_body__technique_common__mass_frame", "limits____joint_limits_type", "min____minmax_type",
          "limits____kinematics_limits_type", "min____common_float_or_param_type", "axis____axis_type",
          "axis____common_sidref_or_param_type", "value____common_float_or_param_type",
          "min____targetable_float3_type"}},
        {"core.dae", {"sampler2D____fx_sampler2D_type", "param____param_type", "param____common_param_type",
                      "fx_common_color_or_texture_type____color", "color____targetable_float3_type",
                      "technique____technique_type", "input____input_local_offset_type", "matrix____matrix_type"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ParseRun run;
        // The last argument says that the text is a path, not the document itself.
        runParse(run, kData + c.file, true);
        const std::vector<std::string> begun = run.begunTypes();
        for (const std::string& type : c.types) {
            // Only presence is checked, not order or number, so a data file can grow without
            // touching these lists. EXPECT lets the loop go on and name every missing type.
            EXPECT_NE(std::find(begun.begin(), begun.end(), type), begun.end()) << type;
        }
    }
}

// Puts the math directly inside the formula's technique_common, the element the dispatch test
// searches for. The surrounding document sets the COLLADA namespace as default, so a math element
// without its own xmlns falls into that one.
std::string formula(const std::string& math) {
    return document("<library_formulas><formula><target><float>1</float></target><technique_common>" + math +
                    "</technique_common></formula></library_formulas>");
}

TEST(Collada15Dispatch, MathmlEntersOnlyThroughItsNamespace) {
    const struct {
        const char* math;
        std::vector<std::string> types;
        // Local names in document order, repeats included: the last case expects b twice, once
        // from each annotation element.
        std::vector<std::string> unknown;
    } cases[] = {
        {"<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><apply><plus/><ci>x</ci><cn>1</cn></apply></math>",
         {"math", "apply", "plus", "ci", "cn"}, {}},
        // A prefix counts by the namespace it is bound to; the types are found by the local name.
        {"<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:apply><m:int/><m:ci>x</m:ci></m:apply>"
         "</m:math>",
         {"math", "apply", "int____int_type____mathml", "ci"}, {}},
        // math in the COLLADA namespace is no MathML.
        {"<math><apply/></math>", {}, {"math", "apply"}},
        // annotation-xml with the hyphen is not the parser's annotation_xml.
        {"<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><ci>x</ci><annotation-xml><b/>"
         "</annotation-xml><annotation_xml><b/></annotation_xml></semantics></math>",
         {"math", "semantics", "ci", "annotation_xml"}, {"annotation-xml", "b", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.math);
        ParseRun run;
        runParse(run, formula(c.math), false);
        // Unknown elements must not fail the parse or leave the parser stack unbalanced, so both
        // checks apply to every case.
        EXPECT_TRUE(run.parsed);
        EXPECT_TRUE(run.stackEmpty);
        std::vector<std::string> types = run.begunTypes();
        // Types begun before this one come from the wrapper document and are not part of the case.
        const auto first = std::find(types.begin(), types.end(), "technique_common____formula_technique_type");
        // Must be an ASSERT, because first + 1 below is invalid when the search ends at end(). A
        // failure here also skips the remaining cases.
        ASSERT_NE(first, types.end());
        // Compares the whole tail in order, so an extra type begun inside or after the formula
        // fails the case too.
        EXPECT_EQ(std::vector<std::string>(first + 1, types.end()), c.types);
        EXPECT_EQ(run.unknown.names, c.unknown);
    }
}

TEST(Collada15Dispatch, RootMustBeColladaInItsNamespace) {
    const char* const documents[] = {
        "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\"/>",
        "<collada xmlns=\"http://www.collada.org/2008/03/COLLADASchema\"/>",
    };
    for (const char* text : documents) {
        ParseRun run;
        runParse(run, text, false);
        // The first document has the right name in another namespace, the second the right
        // namespace with a lower-case name. Neither may begin a single element.
        EXPECT_TRUE(run.begunNames().empty()) << text;
    }
    ParseRun prefixed;
    runParse(prefixed, "<c:COLLADA xmlns:c=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\">"
                       "<c:asset><c:created>x</c:created><c:modified>y</c:modified></c:asset></c:COLLADA>",
             false);
    EXPECT_TRUE(prefixed.parsed);
    // The names are recorded without the c: prefix, which shows that elements match by namespace
    // and local name.
    EXPECT_EQ(prefixed.begunNames(), (std::vector<std::string>{"COLLADA", "asset", "created", "modified"}));
}

}  // namespace
