// Every 1.5 element type has its handlers: a validation record of its own where it keeps
// one, an open check, and an attribute record unless its declaration has no attributes.
#include "parser/collada15/Collada15SchemaParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

TEST(Collada15HandlerGaps, NoTypeIsLeftToThePlaceholders) {
    // Still open, each with what is missing:
    // - unnormalized keeps a record of two zero words that nothing reads; the scheme's
    //   placeholder pushes one word, so only the record's size and name differ.
    const std::map<std::string, uint32_t> stillOpen = {{"unnormalized", kGapValidation}};
    const SchemaTables& tables = collada15Tables();
    ASSERT_EQ(tables.typeCount, 974u);
    for (uint32_t i = 0; i < tables.typeCount; ++i) {
        const auto open = stillOpen.find(tables.types[i].ident);
        const uint32_t allowed = open == stillOpen.end() ? 0 : open->second;
        EXPECT_EQ(collada15HandlerGaps(i) & ~allowed, 0u) << tables.types[i].ident;
    }
    // An allowed gap that closes leaves its entry behind: drop it.
    for (const auto& [ident, gaps] : stillOpen) {
        bool found = false;
        for (uint32_t i = 0; i < tables.typeCount; ++i) {
            if (ident == tables.types[i].ident) {
                found = true;
                EXPECT_EQ(collada15HandlerGaps(i), gaps) << ident << " has closed a gap";
            }
        }
        EXPECT_TRUE(found) << ident;
    }
}

}  // namespace
