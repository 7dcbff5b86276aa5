// The host's core interface, the plug-in registration bases (class
// descriptors, scene export and import), the log, the instance manager and
// the custom controls of option dialogs.
#pragma once

#include "host/sdk/Animatable.h"
#include "host/sdk/Node.h"
#include "base/WindowsApi.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Scene;
class Interface;
class IActionManager;
class IMenuManager;

// The host's heap: objects handed to the host are made and freed with it.
class MaxHeapOperators {
public:
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* p) { ::operator delete(p); }
};

// ------------------------------------------------------------ log

constexpr DWORD SYSLOG_ERROR = 0x00000001;
constexpr DWORD SYSLOG_WARN = 0x00000002;
constexpr DWORD SYSLOG_INFO = 0x00000004;
constexpr DWORD SYSLOG_DEBUG = 0x00000008;
constexpr DWORD NO_DIALOG = 0;
constexpr DWORD DISPLAY_DIALOG = 1;

// The host's system log.
class LogSys {
public:
    // Formats like the host: %s takes wide text (const MCHAR*), %hs narrow
    // text, %d/%i int, %u unsigned, %f/%g double, %% a percent sign.
    void LogEntry(DWORD type, DWORD dialogue, const MCHAR* title, const MCHAR* format, ...);
    struct Entry {
        DWORD type = 0;
        DWORD dialogue = 0;
        std::u16string title;
        std::u16string text;
    };
    const std::vector<Entry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    // Called for each new entry (the host program prints them).
    std::function<void(const Entry&)> onEntry;

private:
    std::vector<Entry> entries_;
};

// ------------------------------------------------------------ plug-in bases

class ClassDesc {
public:
    virtual ~ClassDesc() = default;
    virtual int IsPublic() = 0;
    virtual void* Create(BOOL loading = 0) = 0;
    virtual int BeginCreate(Interface* /*i*/) { return 0; }
    virtual int EndCreate(Interface* /*i*/) { return 0; }
    virtual const MCHAR* ClassName() = 0;
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const MCHAR* Category() = 0;
    virtual BOOL OkToCreate(Interface* /*i*/) { return 1; }
    virtual BOOL HasClassParams() { return 0; }
    virtual void EditClassParams(HWND /*parent*/) {}
    virtual void EndEditClassParams() {}
    virtual void ResetClassParams(BOOL /*fileReset*/ = 0) {}
    virtual int NumActionTables() { return 0; }
    virtual void* GetActionTable(int /*i*/) { return nullptr; }
    virtual const MCHAR* InternalName() { return nullptr; }
    virtual HINSTANCE HInstance() { return nullptr; }
};

class ClassDesc2 : public ClassDesc {
};

// What the host hands an exporter beside the core interface (unused).
class ExpInterface {
public:
    virtual ~ExpInterface() = default;
};

// Options bit of DoExport: export the selected nodes only.
constexpr DWORD SCENE_EXPORT_SELECTED = 1;

class SceneExport : public MaxHeapOperators {
public:
    virtual ~SceneExport() = default;
    virtual int ExtCount() = 0;
    virtual const MCHAR* Ext(int n) = 0;
    virtual const MCHAR* LongDesc() = 0;
    virtual const MCHAR* ShortDesc() = 0;
    virtual const MCHAR* AuthorName() = 0;
    virtual const MCHAR* CopyrightMessage() = 0;
    virtual const MCHAR* OtherMessage1() = 0;
    virtual const MCHAR* OtherMessage2() = 0;
    virtual unsigned int Version() = 0;
    virtual void ShowAbout(HWND hWnd) = 0;
    virtual int DoExport(const MCHAR* name, ExpInterface* ei, Interface* i, BOOL suppressPrompts = 0,
                         DWORD options = 0) = 0;
    virtual BOOL SupportsOptions(int /*ext*/, DWORD /*options*/) { return 0; }
};

class ImpNode;
class GenCamera;
class GenLight;
class Object;

// Light types of ImpInterface::CreateLightObject.
constexpr int OMNI_LIGHT = 0;
constexpr int TSPOT_LIGHT = 1;
constexpr int DIR_LIGHT = 2;
constexpr int FSPOT_LIGHT = 3;
constexpr int TDIR_LIGHT = 4;
// Camera types of ImpInterface::CreateCameraObject.
constexpr int FREE_CAMERA = 0;
constexpr int TARGETED_CAMERA = 1;

// What the host hands an importer to create nodes and objects
// (host/sdk/ImportInterface.h has the stand-in's own).
class ImpInterface {
public:
    virtual ~ImpInterface() = default;
    // A new node outside the scene; the interface keeps the ImpNode.
    virtual ImpNode* CreateNode() = 0;
    virtual void RedrawViews() = 0;
    virtual GenCamera* CreateCameraObject(int type) = 0;
    virtual GenLight* CreateLightObject(int type) = 0;
    // An object of a plug-in class; null when the class cannot be created
    // (unknown, or deferred and not loaded yet).
    virtual void* Create(SClass_ID sclass, Class_ID classId) = 0;
    virtual int AddNodeToScene(ImpNode* node) = 0;
    virtual void SetAmbient(TimeValue time, Point3 col) = 0;
};

class SceneImport : public MaxHeapOperators {
public:
    virtual ~SceneImport() = default;
    virtual int ExtCount() = 0;
    virtual const MCHAR* Ext(int n) = 0;
    virtual const MCHAR* LongDesc() = 0;
    virtual const MCHAR* ShortDesc() = 0;
    virtual const MCHAR* AuthorName() = 0;
    virtual const MCHAR* CopyrightMessage() = 0;
    virtual const MCHAR* OtherMessage1() = 0;
    virtual const MCHAR* OtherMessage2() = 0;
    virtual unsigned int Version() = 0;
    virtual void ShowAbout(HWND hWnd) = 0;
    virtual int DoImport(const MCHAR* name, ImpInterface* ii, Interface* i, BOOL suppressPrompts = 0) = 0;
    virtual int ZoomExtents() { return 1; }
};

// ------------------------------------------------------------ core interface

// Directories of GetDir.
constexpr int APP_PLUGCFG_DIR = 9;
constexpr int APP_TEMP_DIR = 13;

// Unit types of GetMasterUnitInfo.
constexpr int UNITS_INCHES = 0;
constexpr int UNITS_FEET = 1;
constexpr int UNITS_MILES = 2;
constexpr int UNITS_MILLIMETERS = 3;
constexpr int UNITS_CENTIMETERS = 4;
constexpr int UNITS_METERS = 5;
constexpr int UNITS_KILOMETERS = 6;

// The host's time base.
constexpr int TIME_TICKSPERSEC = 4800;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

// An interface of the core asked for by id.
class FPInterface : public BaseInterface {
};

// Nodes that share one object.
class IInstanceMgr : public FPInterface {
public:
    Interface_ID GetID() override { return INSTANCE_MGR_INTERFACE; }
    // The nodes whose object is the node's object, in scene order, the node
    // itself included; returns their number.
    virtual unsigned long GetInstances(INode& node, INodeTab& nodes) = 0;
    static IInstanceMgr* GetInstanceMgr();
};

// The core interface: the scene and the host's services.
class Interface {
public:
    explicit Interface(Scene& scene);
    virtual ~Interface();

    // The progress display (printed by the host program when it listens).
    BOOL ProgressStart(const MCHAR* title, BOOL dispBar, LPTHREAD_START_ROUTINE fn, LPVOID arg);
    void ProgressUpdate(int pct, BOOL showPct = 1, const MCHAR* title = nullptr);
    void ProgressEnd();
    BOOL GetCancel() { return 0; }
    struct ProgressEvent {
        enum Kind { Start, Update, End } kind;
        std::u16string title;
        int percent = 0;
    };
    const std::vector<ProgressEvent>& ProgressEvents() const { return progress_; }
    // Forgets the events so far (a program that runs many operations in one process).
    void ClearProgressEvents() { progress_.clear(); }
    std::function<void(const ProgressEvent&)> onProgress;

    Interval GetAnimRange();
    void SetAnimRange(Interval range);
    TimeValue GetTime() { return 0; }
    const MSTR& GetCurFilePath();
    const MSTR& GetCurFileName();
    INode* GetRootNode();
    const MCHAR* GetDir(int which);
    HWND GetMAXHWnd() { return nullptr; }
    int GetFrameRate();
    int GetTicksPerFrame();
    // The scene's ambient light colour.
    Point3 GetAmbient(TimeValue t, Interval& valid);
    void SetAmbient(TimeValue t, Point3 col);
    LogSys* Log() { return &log_; }
    // The plug-in classes the host knows (host/sdk/ImportInterface.h).
    class DllDir& GetDllDir();
    // Width over height of the render output (640 by 480 unless set).
    float GetRendImageAspect() { return rendImageAspect_; }
    void SetRendImageAspect(float aspect) { rendImageAspect_ = aspect; }
    INode* GetINodeByName(const MCHAR* name);

    // A new node (child of the root) around an object.
    INode* CreateObjectNode(Object* obj);
    // Unlinks a node and frees it (its children move to its parent).
    void DeleteNode(INode* node, BOOL redraw = 1, BOOL overrideSlaves = 0);
    // Core interfaces by id (the instance manager).
    FPInterface* GetInterface(Interface_ID id);

    IActionManager* GetActionManager();
    IMenuManager* GetMenuManager();
    // Imports a file with the importer of that class (any importer for the
    // file when null). The host program provides the service.
    BOOL ImportFromFile(const MCHAR* name, BOOL suppressPrompts = FALSE, Class_ID* importerId = nullptr);
    struct ImportRequest {
        std::u16string name;
        bool suppressPrompts = false;
        bool hasClassId = false;
        Class_ID classId;
    };
    const std::vector<ImportRequest>& ImportRequests() const { return imports_; }
    void ClearImportRequests() { imports_.clear(); }
    std::function<BOOL(const ImportRequest&)> importService;

    Scene& GetScene() { return *scene_; }
    // Replaces the scene (the host program loads a scene file).
    void SetScene(Scene& scene) { scene_ = &scene; }

private:
    Scene* scene_;
    LogSys log_;
    std::vector<ProgressEvent> progress_;
    std::vector<ImportRequest> imports_;
    MSTR dir_;
    float rendImageAspect_ = 640.0f / 480.0f;
};

// The core interface. Usable from the moment the module is loaded (its
// static initialisation included): an empty scene at 30 frames per second
// and 160 ticks per frame.
Interface* GetCOREInterface();
FPInterface* GetCOREInterface(Interface_ID id);

int GetFrameRate();
int GetTicksPerFrame();
void GetMasterUnitInfo(int* type, float* scale);
// Meters per system unit.
double GetMasterScale(int type);

// ------------------------------------------------------------ custom controls

constexpr int EDITTYPE_INT = 1;
constexpr int EDITTYPE_FLOAT = 2;
constexpr int EDITTYPE_UNIVERSE = 3;
constexpr int EDITTYPE_POS_INT = 4;
constexpr int EDITTYPE_POS_FLOAT = 5;
constexpr int EDITTYPE_TIME = 6;

// The host's spinner control of an options dialog.
class ISpinnerControl {
public:
    explicit ISpinnerControl(HWND window) : window_(window) {}
    void LinkToEdit(HWND edit, int type);
    void SetLimits(int min, int max, BOOL limitCurValue = 1);
    void SetLimits(float min, float max, BOOL limitCurValue = 1);
    void SetScale(float s) { scale_ = s; }
    void SetValue(int v, int notify);
    void SetValue(float v, int notify);
    int GetIVal();
    float GetFVal();
    void Enable(BOOL on = 1);
    void Disable() { Enable(0); }
    BOOL IsEnabled();
    HWND Window() { return window_; }
    HWND Edit() { return edit_; }
    int EditType() { return type_; }

private:
    HWND window_;
    HWND edit_ = nullptr;
    int type_ = EDITTYPE_INT;
    float scale_ = 1;
};

ISpinnerControl* GetISpinner(HWND spinner);
#ifdef _WIN32
// The window classes of the host's custom controls that dialog resources name.
inline constexpr char16_t HOST_SPINNER_CLASS[] = u"SpinnerControl";
inline constexpr char16_t HOST_EDIT_CLASS[] = u"CustEdit";
// Registers them for `instance` (the host program's); true when both are there.
bool RegisterHostControls(HINSTANCE instance);
#endif
void ReleaseISpinner(ISpinnerControl* spinner);
// Centres a dialog over its parent (nothing to do without a screen).
void CenterWindow(HWND child, HWND parent);
