/*
 * Answers the host's questions about the scene importer with fixed names and ids, and creates
 * importers on request.
 */
#include "plugin/ColladaImporterClassDesc.h"

#include "hostlink/Barrier.h"
#include "hostlink/Module.h"
#include "importer/ColladaImporter.h"

namespace Tavrin {

// Takes both halves from IMPORTER_CLASS_ID, so a change made there carries over to ClassID().
const Class_ID ColladaImporterClassDesc::CLASS_ID(IMPORTER_CLASS_ID.a, IMPORTER_CLASS_ID.b);

int ColladaImporterClassDesc::IsPublic()
{
    return TRUE;
}

void* ColladaImporterClassDesc::Create(BOOL)
{
    // The new importer is not kept here; null is the fallback handed to hostQuery.
    return hostQuery<void*>(nullptr, [] { return new ColladaImporter(); });
}

const MCHAR* ColladaImporterClassDesc::ClassName()
{
    return u"VellanorImporter";
}

SClass_ID ColladaImporterClassDesc::SuperClassID()
{
    return SCENE_IMPORT_CLASS_ID;
}

Class_ID ColladaImporterClassDesc::ClassID()
{
    return CLASS_ID;
}

const MCHAR* ColladaImporterClassDesc::Category()
{
    return u"Import";
}

const MCHAR* ColladaImporterClassDesc::InternalName()
{
    return u"VellanorImporter";
}

HINSTANCE ColladaImporterClassDesc::HInstance()
{
    return getModuleInstance();
}

ColladaImporterClassDesc* getColladaImporterDesc()
{
    // A function-local static, so every caller shares one descriptor.
    static ColladaImporterClassDesc descriptor;
    return &descriptor;
}

}  // namespace Tavrin
