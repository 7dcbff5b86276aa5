// Tables of content-model cases: a document fragment and the reports it must give, as
// "<type> <element>[ <text>]", run through the real parser.
#pragma once

#include "parser/collada14/tests/ParseHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace collada14test {

using Reports = std::vector<std::string>;

struct Case {
    std::string body;
    Reports reports;
};

// Runs every case inside `wrap` (a document around the fragment).
template <typename Wrap>
void expectReports(const std::vector<Case>& cases, Wrap wrap) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ParseRun run;
        runParse(run, wrap(c.body), false);
        EXPECT_TRUE(run.parsed);
        EXPECT_EQ(run.errors.briefs, c.reports);
        EXPECT_TRUE(run.stackEmpty);
    }
}

}  // namespace collada14test
