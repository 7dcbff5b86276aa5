// A tiny plug-in module for the host program's tests: an exporter that
// lists the nodes it would export (with an options dialog of one check box)
// and an importer that adds one node.
#include "host/sdk/Scene.h"
#include "host/win/DialogScript.h"

#include <cstdio>
#include <string>

namespace {

HINSTANCE moduleInstance = nullptr;
// The entry points in the order the host asked for them.
std::string entryCalls;

// Read while the module loads, as the real exporter does.
const float secondsPerTick = 1.0f / float(GetFrameRate() * GetTicksPerFrame());

constexpr int kDialog = 101;
constexpr int kTransforms = 1002;

std::string narrow(const MCHAR* s)
{
    return WinStandIn::narrow(s ? s : u"");
}

struct Options {
    bool transforms = true;
};

INT_PTR optionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    auto* o = reinterpret_cast<Options*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    if (!o)
        return FALSE;
    if (message == WM_INITDIALOG) {
        CheckDlgButton(dialog, kTransforms, o->transforms ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDOK:
            o->transforms = IsDlgButtonChecked(dialog, kTransforms) == BST_CHECKED;
            EndDialog(dialog, 1);
            break;
        case IDCANCEL: EndDialog(dialog, 0); break;
        default: break;
        }
    }
    return FALSE;
}

void list(std::FILE* f, INode* n, bool selectedOnly, bool transforms, int depth)
{
    if (!n->IsRootNode() && (!selectedOnly || n->Selected())) {
        std::fprintf(f, "%*s%s", depth * 2, "", narrow(n->GetName()).c_str());
        if (transforms) {
            Point3 t = n->GetNodeTM(0).GetTrans();
            std::fprintf(f, " at %g %g %g", t.x, t.y, t.z);
        }
        std::fprintf(f, "\n");
    }
    for (int i = 0; i < n->NumberOfChildren(); ++i)
        list(f, n->GetChildNode(i), selectedOnly, transforms, depth + 1);
}

// What the exporter and the importer say of their one format.
template <typename Base>
class NodeListFormat : public Base {
public:
    int ExtCount() override { return 1; }
    const MCHAR* Ext(int) override { return u"txt"; }
    const MCHAR* LongDesc() override { return u"Node list"; }
    const MCHAR* ShortDesc() override { return u"Node list"; }
    const MCHAR* AuthorName() override { return u"Tests"; }
    const MCHAR* CopyrightMessage() override { return u""; }
    const MCHAR* OtherMessage1() override { return u""; }
    const MCHAR* OtherMessage2() override { return u""; }
    unsigned int Version() override { return 100; }
    void ShowAbout(HWND) override {}
};

class TestExporter : public NodeListFormat<SceneExport> {
public:
    int DoExport(const MCHAR* name, ExpInterface*, Interface* core, BOOL suppressPrompts, DWORD options) override
    {
        core->ProgressStart(u"Listing nodes...", 1, nullptr, nullptr);
        Options o;
        if (!suppressPrompts && DialogBoxParamW(moduleInstance, MAKEINTRESOURCEW(kDialog), core->GetMAXHWnd(),
                                                optionsProc, reinterpret_cast<LPARAM>(&o)) != 1) {
            core->ProgressEnd();
            return 1;
        }
        std::string path = narrow(name);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            MessageBoxW(nullptr, u"Could not open the output file.", u"Node list", MB_OK);
            core->ProgressEnd();
            return 0;
        }
        std::fprintf(f, "seconds per tick %g\n", double(secondsPerTick));
        if (std::string config = narrow(core->GetDir(APP_PLUGCFG_DIR)); !config.empty())
            std::fprintf(f, "config %s\n", config.c_str());
        list(f, core->GetRootNode(), (options & SCENE_EXPORT_SELECTED) != 0, o.transforms, -1);
        std::fclose(f);
        // Told as the real exporter tells an empty selection: a box, or a logged warning.
        if (core->GetRootNode()->NumberOfChildren() == 0) {
            if (suppressPrompts)
                core->Log()->LogEntry(SYSLOG_WARN, DISPLAY_DIALOG, u"Node list", u"the scene has %d nodes", 0);
            else
                MessageBoxW(nullptr, u"The scene has no nodes.", u"Node list", MB_OK);
        }
        core->ProgressUpdate(100);
        core->ProgressEnd();
        return 1;
    }
};

class TestImporter : public NodeListFormat<SceneImport> {
public:
    int DoImport(const MCHAR* name, ImpInterface*, Interface* core, BOOL) override
    {
        std::FILE* f = std::fopen(narrow(name).c_str(), "rb");
        if (!f) {
            core->Log()->LogEntry(SYSLOG_ERROR, DISPLAY_DIALOG, u"Node list", u"cannot open %s", name);
            return 0;
        }
        std::fclose(f);
        core->GetScene().createNode(u"Imported");
        return 1;
    }
};

template <typename T, SClass_ID S>
class Desc : public ClassDesc2 {
public:
    Desc(const MCHAR* name, Class_ID id) : name_(name), id_(id) {}
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return new T(); }
    const MCHAR* ClassName() override { return name_; }
    SClass_ID SuperClassID() override { return S; }
    Class_ID ClassID() override { return id_; }
    const MCHAR* Category() override { return u"Tests"; }
    HINSTANCE HInstance() override { return moduleInstance; }

private:
    const MCHAR* name_;
    Class_ID id_;
};

}  // namespace

extern "C" {

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == 1) {
        entryCalls = "attach ";
        moduleInstance = instance;
        WinStandIn::DialogTemplate t;
        t.caption = u"Node list";
        t.controls = {{kTransforms, WinStandIn::ControlKind::CheckBox, u"Transforms", true},
                      {IDOK, WinStandIn::ControlKind::Button, u"OK", true},
                      {IDCANCEL, WinStandIn::ControlKind::Button, u"Cancel", true}};
        WinStandIn::registerDialogTemplate(instance, kDialog, t);
    }
    return TRUE;
}

const MCHAR* TestPluginEntryCalls()
{
    static std::u16string text;
    text = std::u16string(entryCalls.begin(), entryCalls.end());
    return text.c_str();
}

const MCHAR* LibDescription()
{
    entryCalls += "description ";
    return u"Test module";
}

int LibNumberClasses()
{
    entryCalls += "classes ";
    return 2;
}

ClassDesc* LibClassDesc(int i)
{
    entryCalls += "desc" + std::to_string(i) + " ";
    static Desc<TestExporter, SCENE_EXPORT_CLASS_ID> exporter(u"TestExporter", Class_ID(0x1234, 0x5678));
    static Desc<TestImporter, SCENE_IMPORT_CLASS_ID> importer(u"TestImporter", Class_ID(0x4321, 0x8765));
    return i == 0 ? static_cast<ClassDesc*>(&exporter) : i == 1 ? static_cast<ClassDesc*>(&importer) : nullptr;
}

ULONG LibVersion()
{
    entryCalls += "version ";
    return 0x42682C00;
}

ULONG CanAutoDefer()
{
    entryCalls += "defer ";
    return 0;
}
}
