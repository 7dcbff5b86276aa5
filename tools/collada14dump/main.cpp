// collada14dump: a COLLADA 1.4 document through the generated parser, errors listed
// (see DumpMain.h for the output and the exit status).
#include "parser/collada14/Collada14CallLog.h"
#include "parser/collada14/Collada14RecordingCallbacks.h"
#include "parser/collada14/Collada14SchemaParser.h"
#include "tools/collada14dump/DumpMain.h"

namespace {

struct Collada14 {
    using Parser = Collada14SchemaParser;
    using Callbacks = Collada14Callbacks;
    using Recording = Collada14RecordingCallbacks;
    using CallLog = Collada14CallLog;
    static void buildMaps(Parser& parser) {
        buildFullHandlerMap14(parser);
        fillNameMap14(parser);
    }
};

}  // namespace

int main(int argc, char** argv) {
    return colladadump::dumpMain<Collada14>(argc, argv, "collada14dump");
}
