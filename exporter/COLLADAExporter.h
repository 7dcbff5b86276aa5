// The scene-export plug-in object: its texts and the export operation.
#pragma once

#include <string>

#include "base/IDList.h"
#include "host/sdk/Interface.h"

namespace Tavrin {

// Exports the scene, or the selected nodes, as a COLLADA 1.4.1 document.
class COLLADAExporter : public SceneExport {
public:
    COLLADAExporter();
    ~COLLADAExporter() override;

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
    // Runs the export; 0 when it failed. Problems go to a message box, or to
    // the host's log when prompts are suppressed.
    int DoExport(const MCHAR* name, ExpInterface* ei, Interface* i, BOOL suppressPrompts = FALSE,
                 DWORD options = 0) override;
    BOOL SupportsOptions(int ext, DWORD options) override;

private:
    // The export itself; what it throws is told by DoExport's barrier.
    // `progress` is set while the host's progress display runs.
    int exportScene(const MCHAR* name, Interface* maxInterface, BOOL suppressPrompts, DWORD options, bool& progress);

    // Ids given to XRef scenes; kept across the exports of this object.
    Orvane::IDList mXRefIds;
};

}  // namespace Tavrin
