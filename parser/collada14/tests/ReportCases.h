// Tables of content-model cases for either parser version: a document fragment and the
// reports it must give, as "<type> <element>[ <text>]", run through the real parser.
#pragma once

#include "parser/collada14/tests/ParseRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace collada14test {

using Reports = std::vector<std::string>;

struct Case {
    std::string body;
    Reports reports;
};

// Runs every case inside `wrap` (a document around the fragment) with a parse run of `Run`;
// `more(run, case)` checks what else a case of its own kind asks of the run.
template <typename Run, typename CaseOf, typename Wrap, typename More>
void expectReportsOf(const std::vector<CaseOf>& cases, Wrap wrap, More more) {
    for (const CaseOf& c : cases) {
        SCOPED_TRACE(c.body);
        Run run;
        run.parse(wrap(c.body), false);
        EXPECT_TRUE(run.parsed);
        EXPECT_EQ(run.errors.briefs, c.reports);
        EXPECT_TRUE(run.stackEmpty);
        more(run, c);
    }
}

template <typename Run, typename Wrap>
void expectReportsOf(const std::vector<Case>& cases, Wrap wrap) {
    expectReportsOf<Run>(cases, wrap, [](const Run&, const Case&) {});
}

}  // namespace collada14test
