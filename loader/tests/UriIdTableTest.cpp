// The table of ids by URI key: many keys over two documents, through its growth, and an
// entry taken back.
#include "loader/UriIdTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Morrask::UriIdTable;

TEST(UriIdTable, FindsEveryKeyThroughGrowthAndTakesBackTheLast) {
    UriIdTable table;
    EXPECT_EQ(table.find(0, "#a"), nullptr);
    std::vector<const UriIdTable::Entry*> entries;
    // Long rests too, and the same rest under both documents.
    for (uint32_t i = 0; i < 5000; ++i) {
        const std::string rest = "#n" + std::to_string(i) + (i % 7 == 0 ? std::string(40, 'x') : "");
        for (uint32_t document = 0; document < 2; ++document) {
            const auto [entry, added] = table.findOrAdd(document, rest);
            ASSERT_TRUE(added);
            entry->id = Daskel::UniqueId(1, i, document);
            entries.push_back(entry);
        }
    }
    for (uint32_t i = 0; i < 5000; ++i) {
        const std::string rest = "#n" + std::to_string(i) + (i % 7 == 0 ? std::string(40, 'x') : "");
        for (uint32_t document = 0; document < 2; ++document) {
            const UriIdTable::Entry* found = table.find(document, rest);
            // Entries stay where they were made.
            ASSERT_EQ(found, entries[i * 2 + document]);
            EXPECT_EQ(found->id, Daskel::UniqueId(1, i, document));
            EXPECT_EQ(found->rest, rest);
            EXPECT_FALSE(table.findOrAdd(document, rest).second);
        }
    }
    EXPECT_EQ(table.find(2, "#n1"), nullptr);
    EXPECT_EQ(table.find(0, ""), nullptr);

    ASSERT_TRUE(table.findOrAdd(0, "").second);
    table.removeLast();
    EXPECT_EQ(table.find(0, ""), nullptr);
    std::size_t count = 0;
    table.forEach([&](const UriIdTable::Entry&) { ++count; });
    EXPECT_EQ(count, 10000u);
    EXPECT_TRUE(table.findOrAdd(0, "").second);
    EXPECT_EQ(table.find(0, "#n4999")->id, Daskel::UniqueId(1, 4999, 0));
}

// A table whose every entry was taken back still has its slots: a new key goes where a
// look-up finds it.
TEST(UriIdTable, AddsAgainAfterEverythingWasTakenBack) {
    UriIdTable table;
    ASSERT_TRUE(table.findOrAdd(0, "#a").second);
    table.removeLast();
    for (const char* rest : {"#b", "#c", "#d"}) {
        const auto [entry, added] = table.findOrAdd(0, rest);
        ASSERT_TRUE(added);
        EXPECT_EQ(table.find(0, rest), entry);
        EXPECT_FALSE(table.findOrAdd(0, rest).second);
    }
    EXPECT_EQ(table.find(0, "#a"), nullptr);
}
