// The class descriptor through which the host creates the scene importer.
#pragma once

#include "host/sdk/Interface.h"

namespace Tavrin {

// Describes Tavrin::ColladaImporter to the host.
class ColladaImporterClassDesc : public ClassDesc2 {
public:
    // The importer's class id.
    static const Class_ID CLASS_ID;

    int IsPublic() override;
    void* Create(BOOL loading = FALSE) override;
    const MCHAR* ClassName() override;
    SClass_ID SuperClassID() override;
    Class_ID ClassID() override;
    const MCHAR* Category() override;
    const MCHAR* InternalName() override;
    HINSTANCE HInstance() override;
};

// The one importer descriptor, built on the first request.
ColladaImporterClassDesc* getColladaImporterDesc();

}  // namespace Tavrin
