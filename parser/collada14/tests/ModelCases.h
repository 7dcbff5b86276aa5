// Tables of content-model cases: a document fragment and the reports it must give, as
// "<type> <element>[ <text>]", run through the real parser.
#pragma once

#include "parser/collada14/tests/ParseHelpers.h"

#include <string>
#include <vector>

namespace collada14test {

using Reports = std::vector<std::string>;
using Case = FragmentCase;

// Runs every case inside `wrap` (a document around the fragment).
template <typename Wrap>
void expectReports(const std::vector<Case>& cases, Wrap wrap) {
    expectReportsOf<ParseRun>(cases, wrap);
}

}  // namespace collada14test
