// Tables of content-model cases of the 1.5 parser and the fragments they are built from.
#pragma once

#include "parser/collada14/tests/ReportCases.h"
#include "parser/collada15/tests/ParseHelpers.h"

#include <string>
#include <vector>

namespace collada15test {

using collada14test::Case;
using collada14test::Reports;

// Runs every case inside `wrap` (a document around the fragment).
template <typename Wrap>
void expectReports(const std::vector<Case>& cases, Wrap wrap) {
    collada14test::expectReportsOf<ParseRun>(cases, wrap);
}

// `body` inside `<library>` of a document with an asset.
inline std::string inLibrary(const std::string& library, const std::string& body) {
    return document("<" + library + ">" + body + "</" + library + ">");
}

// Fragments that recur.
inline const std::string kTechnique = "<technique profile=\"p\"/>";
inline const std::string kExtra = "<extra>" + kTechnique + "</extra>";
inline const std::string kInput = "<input semantic=\"POSITION\" source=\"#s\"/>";
inline const std::string kOffsetInput = "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>";

inline std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

}  // namespace collada15test
