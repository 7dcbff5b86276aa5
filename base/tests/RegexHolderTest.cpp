/*
 * Exercises a lazily compiled regular expression wrapper through what callers can observe: the
 * shared compile counter, the pattern pointer, and the result and groups of a match. The counter
 * belongs to the whole test process, so the tests read it first and compare against that reading.
 * The later tests pin down failed patterns, absent groups and byte-wise matching.
 */
#include "base/RegexHolder.h"

#include <gtest/gtest.h>

#include <string>

using Orvane::RegexGroups;
using Orvane::RegexHolder;
using Orvane::RegexResult;

namespace {

// Same shape as the holders of the library: compiled on the first call.
bool looksLikeSid(std::string_view text)
{
    static const RegexHolder holder("^[A-Za-z_][A-Za-z0-9_.-]*$");
    return holder.matches(text);
}

}  // namespace

TEST(BaseRegexHolder, CountsEachCompilation)
{
    const auto before = RegexHolder::compileCount();
    {
        const RegexHolder a("a+");
        // An unbalanced pattern fails to compile but still counts, hence two.
        const RegexHolder b("(");
        EXPECT_EQ(RegexHolder::compileCount(), before + 2);
    }
    EXPECT_EQ(RegexHolder::compileCount(), before + 2);
}

TEST(BaseRegexHolder, FunctionLocalHolderCompilesOnFirstUseOnly)
{
    // The difference of one needs looksLikeSid to be still uncalled in this process.
    const auto before = RegexHolder::compileCount();
    EXPECT_TRUE(looksLikeSid("joint_1"));
    const auto afterFirst = RegexHolder::compileCount();
    EXPECT_EQ(afterFirst - before, 1u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(looksLikeSid(std::to_string(i)), false);
    EXPECT_EQ(RegexHolder::compileCount(), afterFirst);
}

TEST(BaseRegexHolder, FailedPatternStaysNullAndReportsErrors)
{
    const RegexHolder holder("(unclosed");
    EXPECT_TRUE(holder.isCompiled());
    EXPECT_EQ(holder.getPattern(), nullptr);
    // Starts non-empty so that the check below proves a failed match clears old groups.
    RegexGroups groups{std::string_view("stale")};
    EXPECT_EQ(holder.match("unclosed", groups), RegexResult::Error);
    EXPECT_TRUE(groups.empty());
    EXPECT_FALSE(holder.matches("unclosed"));
}

TEST(BaseRegexHolder, ReportsWhichGroupsTookPart)
{
    const RegexHolder holder("(a)?(b)(c)?");
    ASSERT_NE(holder.getPattern(), nullptr);
    RegexGroups groups;
    ASSERT_EQ(holder.match("xbz", groups), RegexResult::Match);
    // The whole match plus three groups; the size stays 4 although no "a" or "c" stands next to
    // the "b" of "xbz".
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0], "b");
    EXPECT_FALSE(groups[1].has_value());
    EXPECT_EQ(groups[2], "b");
    EXPECT_FALSE(groups[3].has_value());

    EXPECT_EQ(holder.match("xyz", groups), RegexResult::NoMatch);
    EXPECT_TRUE(groups.empty());

    // An empty group that took part is not the same as one that did not.
    const RegexHolder optional("(x*)(y)?");
    ASSERT_EQ(optional.match("", groups), RegexResult::Match);
    EXPECT_EQ(groups[1], "");
    EXPECT_FALSE(groups[2].has_value());
}

TEST(BaseRegexHolder, MatchesBytesWithDefaultSemantics)
{
    const RegexHolder dot("^a.b$");
    EXPECT_FALSE(dot.matches("a\xC3\xA9" "b"));  // one UTF-8 letter is two bytes, "." takes one
    EXPECT_TRUE(dot.matches("a\xFF" "b"));
    EXPECT_FALSE(dot.matches("a\nb"));
    // The explicit length carries the NUL into the view; a plain literal would end after "a".
    EXPECT_TRUE(dot.matches(std::string_view("a\0b", 3)));

    const RegexHolder negated("^a[^?#]b$");
    EXPECT_TRUE(negated.matches("a\nb"));
    EXPECT_FALSE(negated.matches("a#b"));
}
