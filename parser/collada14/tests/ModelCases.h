// Tables of content-model cases of the 1.4 parser: a document fragment and the reports it
// must give, as "<type> <element>[ <text>]", run through the real parser.
#pragma once

#include "parser/collada14/tests/ParseHelpers.h"
#include "parser/collada14/tests/ReportCases.h"

#include <string>
#include <vector>

namespace collada14test {

// Runs every case inside `wrap` (a document around the fragment).
template <typename Wrap>
void expectReports(const std::vector<Case>& cases, Wrap wrap) {
    expectReportsOf<ParseRun>(cases, wrap);
}

}  // namespace collada14test
