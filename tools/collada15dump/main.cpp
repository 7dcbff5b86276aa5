// collada15dump: a COLLADA 1.5 document through the generated parser, errors listed
// (see DumpMain.h for the output and the exit status).
#include "parser/collada15/Collada15CallLog.h"
#include "parser/collada15/Collada15RecordingCallbacks.h"
#include "parser/collada15/Collada15SchemaParser.h"
#include "tools/collada14dump/DumpMain.h"

namespace {

struct Collada15 {
    using Parser = Collada15SchemaParser;
    using Callbacks = Collada15Callbacks;
    using Recording = Collada15RecordingCallbacks;
    using CallLog = Collada15CallLog;
    static void buildMaps(Parser& parser) {
        buildFullHandlerMap15(parser);
        fillNameMap15(parser);
    }
};

}  // namespace

int main(int argc, char** argv) {
    return colladadump::dumpMain<Collada15>(argc, argv, "collada15dump");
}
