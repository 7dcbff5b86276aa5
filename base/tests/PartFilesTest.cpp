#include "base/PartFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "base/WindowsApi.h"

namespace Files = Orvane::Files;

namespace {

const std::string SUFFIX(Files::PART_FILE_SUFFIX);

std::string times(int count, const std::string& text)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// Part names beside targets whose names reach the limit: shortened at the end of
// the name, by whole characters, to the volume's units and to 255 bytes of UTF-8.
TEST(PartFiles, PartNamesAreShortenedToTheLimitByWholeCharacters)
{
    const std::string e = "\u00E9";  // two bytes, one unit
    const std::string smile = "\U0001F600";  // four bytes, a surrogate pair
    const bool bytes = Orvane::Win::NAMES_COUNTED_IN_UTF8;
    const struct Row {
        std::string leaf;
        int attempt;
        std::size_t limit;
        std::string expected;
    } rows[] = {
        {std::string(241, 'a'), 0, 255, std::string(241, 'a') + SUFFIX},
        {std::string(242, 'a'), 0, 255, std::string(241, 'a') + SUFFIX},
        {std::string(255, 'a'), 0, 255, std::string(241, 'a') + SUFFIX},
        {std::string(255, 'a'), 7, 255, std::string(239, 'a') + ".7" + SUFFIX},
        {std::string(255, 'a'), 999, 255, std::string(237, 'a') + ".999" + SUFFIX},
        {"scene.dae", 2, 255, "scene.dae.2" + SUFFIX},
        // 244 bytes, 124 units: 255 bytes hold 120 of the letters and the dot.
        {times(120, e) + ".dae", 0, 255, times(120, e) + "." + SUFFIX},
        // Neither half of the pair after the 240 letters fits.
        {std::string(240, 'a') + smile + "b.dae", 0, 255, std::string(240, 'a') + SUFFIX},
        {std::string(239, 'a') + smile + "b.dae", 0, 255, std::string(239, 'a') + SUFFIX},
        // A volume of 100 units: 64 units are 124 bytes.
        {times(60, e) + ".dae", 0, 100, bytes ? times(43, e) + SUFFIX : times(60, e) + ".dae" + SUFFIX},
        {times(60, smile) + ".dae", 0, 100, bytes ? times(21, smile) + SUFFIX : times(43, smile) + SUFFIX},
        // Not one character of the name left: no part name.
        {"a.dae", 0, 14, ""},
        {"a.dae", 0, 15, "a" + SUFFIX},
        {smile, 0, 15, ""},
        {"", 0, 255, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.leaf + " " + std::to_string(row.attempt) + " " + std::to_string(row.limit));
        const std::string name = Files::partFileName(row.leaf, row.attempt, row.limit);
        EXPECT_EQ(name, row.expected);
        if (name.empty())
            continue;
        EXPECT_LE(Files::nameLength(name), row.limit);
        EXPECT_LE(name.size(), 255u);
        EXPECT_TRUE(Files::isPartFileNameOf(name, row.leaf, row.limit));
        EXPECT_TRUE(Files::isPartFileName(name));
    }
}

// A name's length in the units of the file calls.
TEST(PartFiles, NamesAreCountedInTheUnitsOfTheFileCalls)
{
    const std::string name = "a\u00E9\u738B\U0001F600";
    EXPECT_EQ(Files::nameLength(name), Orvane::Win::NAMES_COUNTED_IN_UTF8 ? 10u : 5u);
    EXPECT_TRUE(Files::nameFits(std::string(255, 'a'), 255));
    EXPECT_FALSE(Files::nameFits(std::string(256, 'a'), 255));
}

// The clean-up's test: the part names of one target, shortened or not, in any
// case, and nothing else.
TEST(PartFiles, PartNamesOfATargetAreToldFromOtherNames)
{
    const std::string longLeaf = std::string(250, 's') + ".dae";
    const struct Row {
        std::string name;
        std::string leaf;
        bool ofLeaf;
        bool aPart;
    } rows[] = {
        {"scene.dae" + SUFFIX, "scene.dae", true, true},
        {"SCENE.DAE.3.VELLANOR-PART", "scene.dae", true, true},
        {"scene.dae.999" + SUFFIX, "scene.dae", true, true},
        {"scene.dae.01" + SUFFIX, "scene.dae", false, true},
        {"scene.dae.1000" + SUFFIX, "scene.dae", false, true},
        {"scene.dae.x" + SUFFIX, "scene.dae", false, true},
        {"other.dae" + SUFFIX, "scene.dae", false, true},
        {"scene.dae", "scene.dae", false, false},
        {"scene.dae" + SUFFIX + ".txt", "scene.dae", false, false},
        {SUFFIX, "scene.dae", false, false},
        {std::string(241, 's') + SUFFIX, longLeaf, true, true},
        {std::string(239, 's') + ".5" + SUFFIX, longLeaf, true, true},
        {std::string(240, 's') + SUFFIX, longLeaf, false, true},
        {longLeaf + SUFFIX, longLeaf, false, true},
        {"models/model.dae" + SUFFIX, "x", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Files::isPartFileNameOf(row.name, row.leaf, 255), row.ofLeaf);
        EXPECT_EQ(Files::isPartFileName(row.name), row.aPart);
    }
}

}  // namespace
