// The class descriptor through which the host creates the scene exporter.
#pragma once

#include "host/sdk/Interface.h"

namespace Tavrin {

// Describes Tavrin::COLLADAExporter to the host.
class ColladaExporterClassDesc : public ClassDesc2 {
public:
    // The exporter's class id.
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

// The one exporter descriptor, built on the first request.
ColladaExporterClassDesc* getColladaExporterDesc();

}  // namespace Tavrin
