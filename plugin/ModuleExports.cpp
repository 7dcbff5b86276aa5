#include "plugin/ModuleExports.h"

#include "exporter/ExportSession.h"
#include "hostlink/Barrier.h"
#include "mathml/MathML.h"
#include "parser/collada14/Collada14ScopeMaps.h"
#include "parser/collada15/Collada15ScopeMaps.h"
#include "plugin/ColladaExporterClassDesc.h"
#include "plugin/ColladaImporterClassDesc.h"
#include "plugin/Plugin.h"
#include "warehouse/GoogleWarehouse.h"
#include "writer/Pelto.h"

extern "C" {

// Each export builds the module's load-time tables on its first call; a
// failure there is told in the host's log, and the export answers as a
// module with nothing to offer would.
const MCHAR* LibDescription()
{
    return Tavrin::hostQuery<const MCHAR*>(u"", [] {
        Tavrin::initializeModule();
        return Tavrin::moduleDescription().c_str();
    });
}

int LibNumberClasses()
{
    return Tavrin::hostQuery(0, [] {
        Tavrin::initializeModule();
        return 3;
    });
}

ClassDesc* LibClassDesc(int i)
{
    return Tavrin::hostQuery<ClassDesc*>(nullptr, [i]() -> ClassDesc* {
        Tavrin::initializeModule();
        switch (i) {
        case 0:
            return Tavrin::getColladaExporterDesc();
        case 1:
            return Tavrin::getColladaImporterDesc();
        case 2:
            return Tavrin::getGoogleWarehouseDesc();
        default:
            return nullptr;
        }
    });
}

// 0 names no version the host takes: a module whose tables could not be
// built is not loaded.
ULONG LibVersion()
{
    return Tavrin::hostQuery<ULONG>(0, [] {
        Tavrin::initializeModule();
        return ULONG(0x42682C00);
    });
}

ULONG CanAutoDefer()
{
    return Tavrin::hostQuery<ULONG>(0, [] {
        Tavrin::initializeModule();
        return ULONG(0);
    });
}

}  // extern "C"

namespace Tavrin {

void initializeModule()
{
    // Done only once it is whole: each step starts again where a failed call
    // left it.
    static bool initialized = false;
    if (initialized)
        return;
    Wendric::initWriterConstants();
    initializePluginConstants();
    initializeExporterConstants();
    MathML::initMathMLConstants();
    initScopeMapTable14();
    initScopeMapTable15();
    initialized = true;
}

}  // namespace Tavrin
