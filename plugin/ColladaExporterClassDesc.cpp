/*
 * Answers the host's questions about the scene exporter with fixed names and ids, and creates
 * exporters on request.
 */
#include "plugin/ColladaExporterClassDesc.h"

#include "exporter/COLLADAExporter.h"
#include "hostlink/Barrier.h"
#include "hostlink/Module.h"

namespace Tavrin {

const Class_ID ColladaExporterClassDesc::CLASS_ID(0x7d656d57, 0x6f963848);

int ColladaExporterClassDesc::IsPublic()
{
    return TRUE;
}

void* ColladaExporterClassDesc::Create(BOOL)
{
    // Each call makes a new exporter and gives out the raw pointer without keeping it; null is the
    // fallback handed to hostQuery.
    return hostQuery<void*>(nullptr, [] { return new COLLADAExporter(); });
}

const MCHAR* ColladaExporterClassDesc::ClassName()
{
    return u"VellanorExporter";
}

SClass_ID ColladaExporterClassDesc::SuperClassID()
{
    return SCENE_EXPORT_CLASS_ID;
}

Class_ID ColladaExporterClassDesc::ClassID()
{
    return CLASS_ID;
}

const MCHAR* ColladaExporterClassDesc::Category()
{
    return u"Export";
}

const MCHAR* ColladaExporterClassDesc::InternalName()
{
    return u"VellanorExporter";
}

HINSTANCE ColladaExporterClassDesc::HInstance()
{
    return getModuleInstance();
}

ColladaExporterClassDesc* getColladaExporterDesc()
{
    // Constructed on the first call; later callers get the same address.
    static ColladaExporterClassDesc descriptor;
    return &descriptor;
}

}  // namespace Tavrin
