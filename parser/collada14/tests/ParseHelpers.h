// Runs the generated 1.4 parser over a document into recording callbacks.
#pragma once

#include "parser/collada14/Collada14RecordingCallbacks.h"
#include "parser/collada14/Collada14SchemaParser.h"
#include "parser/collada14/tests/ParseRun.h"

#include <cstdint>
#include <string>
#include <vector>

namespace collada14test {

// Binds the version-neutral harness to the 1.4 parser: the struct supplies the types, map builders
// and tables that BasicParseRun and BasicParserSession expect of their Version parameter. A test
// wraps its fragment with document and passes the text to runParse, which records into a run owned
// by the caller.
struct Collada14Version {
    using Parser = Collada14SchemaParser;
    using Callbacks = Collada14Callbacks;
    using Recording = Collada14RecordingCallbacks;
    static void buildMaps(Parser& parser) {
        buildFullHandlerMap14(parser);
        fillNameMap14(parser);
    }
    static const SchemaTables& tables() { return collada14Tables(); }
};

using ParseRun = BasicParseRun<Collada14Version>;

using ParserSession = BasicParserSession<Collada14Version>;

inline void runParse(ParseRun& run, const std::string& textOrPath, bool fromFile, bool withUnknownHandler = true,
                     ElementHandlerMap* activeMap = nullptr) {
    // Nothing in the run is reset first, so a second parse would add to the first one's records;
    // use a fresh run for each.
    run.parse(textOrPath, fromFile, withUnknownHandler, activeMap);
}

inline const char* const kNamespace = "http://www.collada.org/2005/11/COLLADASchema";

// A document of `body` inside a root with an asset.
inline std::string document(const std::string& body) {
    // The asset stands first and is complete, so that it adds no report; its two texts still reach
    // the callbacks as data.
    return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.4.1\"><asset><created>x</created>"
           "<modified>y</modified></asset>" + body + "</COLLADA>";
}

// `item` written `n` times.
inline std::string repeated(const std::string& item, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += item;
    }
    return out;
}

}  // namespace collada14test
