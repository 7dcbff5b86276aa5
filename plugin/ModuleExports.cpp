#include "plugin/ModuleExports.h"

#include "exporter/ExportSession.h"
#include "mathml/MathML.h"
#include "parser/collada14/Collada14ScopeMaps.h"
#include "parser/collada15/Collada15ScopeMaps.h"
#include "plugin/ColladaExporterClassDesc.h"
#include "plugin/ColladaImporterClassDesc.h"
#include "plugin/Plugin.h"
#include "warehouse/GoogleWarehouse.h"
#include "writer/Pelto.h"

extern "C" {

const MCHAR* LibDescription()
{
    Tavrin::initializeModule();
    return Tavrin::moduleDescription().c_str();
}

int LibNumberClasses()
{
    Tavrin::initializeModule();
    return 3;
}

ClassDesc* LibClassDesc(int i)
{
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
}

ULONG LibVersion()
{
    Tavrin::initializeModule();
    return 0x42682C00;
}

ULONG CanAutoDefer()
{
    Tavrin::initializeModule();
    return 0;
}

}  // extern "C"

namespace Tavrin {

void initializeModule()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    Wendric::initWriterConstants();
    initializePluginConstants();
    initializeExporterConstants();
    MathML::initMathMLConstants();
    initScopeMapTable14();
    initScopeMapTable15();
}

}  // namespace Tavrin
