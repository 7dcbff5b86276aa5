// The scene-import object the host runs on a document.
#pragma once

#include "host/sdk/Interface.h"

namespace Tavrin {

class ColladaImporter : public SceneImport {
public:
    ~ColladaImporter() override = default;
    int ExtCount() override;
    const MCHAR* Ext(int n) override;
    const MCHAR* LongDesc() override;
    const MCHAR* ShortDesc() override;
    const MCHAR* AuthorName() override;
    const MCHAR* CopyrightMessage() override;
    const MCHAR* OtherMessage1() override;
    const MCHAR* OtherMessage2() override;
    unsigned int Version() override;
    void ShowAbout(HWND hWnd) override;
    // Imports the document into the scene; always 1 (a failed import keeps what it made).
    int DoImport(const MCHAR* name, ImpInterface* ii, Interface* i, BOOL suppressPrompts = 0) override;
    int ZoomExtents() override;
};

}  // namespace Tavrin
