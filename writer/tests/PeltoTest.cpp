/*
 * Checks the table of constant texts behind Pelto, and the constants of several writer classes.
 * Pelto.def is included twice with different meanings of PELTO: once to count names by prefix,
 * once to build a row for each constant. The tests thus follow the list itself, while fixed totals
 * and a few spelled-out texts catch changes to it.
 */
#include "writer/Pelto.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>

#include "writer/Animations.h"
#include "writer/Controllers.h"
#include "writer/Effects.h"
#include "writer/Geometries.h"
#include "writer/Images.h"
#include "writer/Samplers.h"
#include "writer/tests/WriterTestSupport.h"

namespace {

using Wendric::Pelto;

// Adds nothing to the fixture; it gives these tests their own suite name.
class PeltoTest : public WriterTest::WriterFixture {};

// Counts the members of each group by their name prefix.
int countGroup(const char* prefix) {
    // Each entry of the list becomes one addition below. Searching backwards from position 0 can
    // match only at the start, so SURFACE_TYPE_1D is not counted under "FACE_".
    int count = 0;
#define PELTO(name, text) count += std::string(#name).rfind(prefix, 0) == 0 ? 1 : 0;
#include "writer/Pelto.def"
#undef PELTO
    return count;
}

TEST_F(PeltoTest, GroupsHoldTheirCounts) {
    // The group counts below add up to this total, and no prefix begins another, so a name outside
    // the groups would show. A new entry changes this number, its group's count and the row count
    // in the next test.
    EXPECT_EQ(static_cast<int>(Wendric::PeltoId::COUNT), 464);
    EXPECT_EQ(countGroup("HEADER_"), 10);
    EXPECT_EQ(countGroup("ELEMENT_"), 186);
    EXPECT_EQ(countGroup("ATTRIBUTE_"), 38);
    EXPECT_EQ(countGroup("SEMANTIC_"), 21);
    EXPECT_EQ(countGroup("UP_AXIS_"), 3);
    EXPECT_EQ(countGroup("NODE_TYPE_"), 2);
    EXPECT_EQ(countGroup("VALUE_TYPE_"), 26);
    EXPECT_EQ(countGroup("FILTER_"), 7);
    EXPECT_EQ(countGroup("FORMAT_HINT_"), 19);
    EXPECT_EQ(countGroup("WRAP_"), 5);
    EXPECT_EQ(countGroup("SURFACE_TYPE_"), 8);
    EXPECT_EQ(countGroup("OPAQUE_"), 4);
    EXPECT_EQ(countGroup("FACE_"), 6);
    EXPECT_EQ(countGroup("MODIFIER_"), 7);
    EXPECT_EQ(countGroup("FUNC_"), 8);
    EXPECT_EQ(countGroup("ANNOTATION_"), 2);
    EXPECT_EQ(countGroup("STAGE_"), 4);
    EXPECT_EQ(countGroup("RENDER_STATE_"), 108);
}

// One row per constant, so the checks below are one loop instead of 464 copies.
struct PeltoRow {
    const char* member;
    const char* text;
    // A pointer, so that a row can check which object Pelto::get returns and not just its text.
    const std::string* constant;
    Wendric::PeltoId id;
};

TEST_F(PeltoTest, EveryConstantHoldsTheTextOfItsName) {
    const PeltoRow kPeltoRows[] = {
#define PELTO(name, text) {#name, text, &Pelto::PEL_##name, Wendric::PeltoId::name},
#include "writer/Pelto.def"
#undef PELTO
    };
    ASSERT_EQ(std::size(kPeltoRows), 464u);
    for (const PeltoRow& row : kPeltoRows) {
        const std::string member = row.member;
        EXPECT_EQ(*row.constant, row.text) << member;
        // Compares addresses: get must hand out the constant itself, not an equal copy.
        EXPECT_EQ(&Pelto::get(row.id), row.constant) << member;
        // The member name is the group word and the text upper-cased, non-alphanumerics as "_".
        if (member.rfind("HEADER_", 0) == 0)
            continue;
        // For example, "xsi:schemaLocation" becomes XSI_SCHEMALOCATION, the tail of
        // ATTRIBUTE_XSI_SCHEMALOCATION. Header texts are skipped because they do not follow this:
        // "1.4.1" would give 1_4_1, but the name ends in 141.
        std::string upper;
        for (const char c : std::string(row.text))
            upper += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c)) : '_';
        // The size test must come first, since the unsigned subtraction would wrap for a text
        // longer than the name.
        EXPECT_TRUE(member.size() >= upper.size() &&
                    member.compare(member.size() - upper.size(), upper.size(), upper) == 0)
            << member;
    }
}

TEST_F(PeltoTest, TextsThatMustNotGoWrong) {
    // The loop above takes its expected texts from Pelto.def, so these are written out a second
    // time to be independent of it.
    EXPECT_EQ(Pelto::PEL_HEADER_XML_DECLARATION, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    EXPECT_EQ(Pelto::PEL_HEADER_XML_DECLARATION.size(), 38u);
    EXPECT_EQ(Pelto::PEL_HEADER_NAMESPACE_141, "http://www.collada.org/2005/11/COLLADASchema");
    EXPECT_EQ(Pelto::PEL_HEADER_VERSION_141, "1.4.1");
    EXPECT_EQ(Pelto::PEL_HEADER_EMPTY, "");
    EXPECT_EQ(Pelto::PEL_ATTRIBUTE_XMLNS_XSI, "xmlns:xsi");
    EXPECT_EQ(Pelto::PEL_ATTRIBUTE_XSI_SCHEMALOCATION, "xsi:schemaLocation");
    // Mixed case needs its own check: "name_array" would upper-case to the same member name and
    // pass the loop.
    EXPECT_EQ(Pelto::PEL_ELEMENT_NAME_ARRAY, "Name_array");
    EXPECT_EQ(Pelto::PEL_ELEMENT_IDREF_ARRAY, "IDREF_array");
    EXPECT_EQ(Pelto::PEL_VALUE_TYPE_FLOAT4X4, "float4x4");
    EXPECT_EQ(Pelto::PEL_SURFACE_TYPE_1D, "1D");
    EXPECT_EQ(Wendric::EMPTY_TEXT, "");
    EXPECT_EQ(Wendric::StreamWriter::INDENT_CHUNK, std::string(1000, ' '));
}

TEST_F(PeltoTest, ClassConstants) {
    EXPECT_EQ(Wendric::LibraryAnimations::NAME_TCB, "TCB");
    EXPECT_EQ(Wendric::LibraryAnimations::SUFFIX_INTERPOLATION, "-interpolation");
    EXPECT_EQ(Wendric::LibraryAnimations::SUFFIX_SAMPLER, "-sampler");
    EXPECT_EQ(Wendric::LibraryControllers::SUFFIX_BIND_POSES, "-bind_poses");
    EXPECT_EQ(Wendric::LibraryControllers::METHOD_NORMALIZED, "NORMALIZED");
    EXPECT_EQ(Wendric::LibraryControllers::METHOD_RELATIVE, "RELATIVE");
    EXPECT_EQ(Wendric::Sampler::SUFFIX_SURFACE, "-surface");
    EXPECT_EQ(Wendric::LibraryGeometries::PREFIX_GEOMETRY, "geom-");
    EXPECT_EQ(Wendric::LibraryGeometries::SUFFIX_TEXBINORMALS, "-texbinormals");
    EXPECT_EQ(Wendric::LibraryMaterials::SUFFIX_MATERIAL, "-material");
    EXPECT_EQ(Wendric::EffectProfile::DEFAULT_TECHNIQUE_SID, "common");
    EXPECT_EQ(Wendric::Color::WHITE.red, 1.0);
    EXPECT_EQ(Wendric::Color::WHITE.alpha, 1.0);
    EXPECT_EQ(Wendric::Color::BLACK.blue, 0.0);
    EXPECT_EQ(Wendric::Color::BLACK.alpha, 1.0);
}

TEST_F(PeltoTest, InitialisingTwiceChangesNothing) {
    const std::string* address = &Pelto::PEL_ELEMENT_COLLADA;
    // Pointers and references to the constants are handed out, so a repeated call must leave both
    // their place and their text alone.
    Wendric::initWriterConstants();
    EXPECT_EQ(&Pelto::PEL_ELEMENT_COLLADA, address);
    EXPECT_EQ(Pelto::PEL_ELEMENT_COLLADA, "COLLADA");
}

}  // namespace
