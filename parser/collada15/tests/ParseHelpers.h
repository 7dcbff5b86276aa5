// Runs the generated 1.5 parser over a document into recording callbacks.
#pragma once

#include "parser/collada14/tests/ParseRun.h"
#include "parser/collada15/Collada15RecordingCallbacks.h"
#include "parser/collada15/Collada15SchemaParser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace collada15test {

using collada14test::HandlerReports;
using collada14test::RecordingErrors;
using collada14test::RecordingUnknown;
using collada14test::expectSchemaValidRun;

// Binds the shared parse-run and session templates to the 1.5 parser by naming its parser,
// callback and recording types, its map builders and its schema tables. Tests build text with
// document() and hand it to runParse(), then read the results from the run.
struct Collada15Version {
    using Parser = Collada15SchemaParser;
    using Callbacks = Collada15Callbacks;
    using Recording = Collada15RecordingCallbacks;
    static void buildMaps(Parser& parser) {
        buildFullHandlerMap15(parser);
        fillNameMap15(parser);
    }
    static const SchemaTables& tables() { return collada15Tables(); }
};

using ParseRun = collada14test::BasicParseRun<Collada15Version>;
using ParserSession = collada14test::BasicParserSession<Collada15Version>;

inline void runParse(ParseRun& run, const std::string& textOrPath, bool fromFile) {
    run.parse(textOrPath, fromFile);
}

// Root elements outside this namespace are not recognized by the parser.
inline const char* const kNamespace = "http://www.collada.org/2008/03/COLLADASchema";

// A document of `body` inside a root with an asset.
inline std::string document(const std::string& body) {
    // Starts from a std::string because two char pointers cannot be added. The body is inserted
    // unescaped after the asset, so it must be well-formed XML.
    return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.5.0\"><asset><created>x</created>"
           "<modified>y</modified></asset>" + body + "</COLLADA>";
}

}  // namespace collada15test
