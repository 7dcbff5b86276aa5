/*
 * Serves the host's core interface over one current scene: log, progress, instances, scene
 * settings, units and the spinner controls of dialogs. A scene and its interface are built
 * together on first use, and the free functions reach the scene through that interface, so
 * replacing its scene redirects them too. Log entries, progress events and import requests are
 * stored before their callback runs, so the record is there even with no listener. A spinner is
 * split in two: a wrapper object per window in one map, and its values in a store tied to the
 * window, which outlives the wrapper.
 */
#include "host/sdk/Interface.h"
#include "host/sdk/Actions.h"
#include "host/sdk/Scene.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>

// ---------------------------------------------------------------- log

void LogSys::LogEntry(DWORD type, DWORD dialogue, const MCHAR* title, const MCHAR* format, ...)
{
    std::u16string out;
    va_list ap;
    va_start(ap, format);
    // A null format counts as empty text, so the entry is still stored.
    for (const MCHAR* p = format ? format : u""; *p; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == 0)
            break;
        // Flags, width and precision are accepted and ignored, except the
        // precision of %f.
        std::string spec = "%";
        // The gathered characters reach snprintf for f, g and e alone: %.2f keeps its precision,
        // while %05d of 7 prints 7.
        while (*p && std::u16string_view(u"-+ #0123456789.").find(*p) != std::u16string_view::npos)
            spec += char(*p++);
        bool narrowText = false;
        // An h makes %s read narrow text. An l is just skipped, so %ls reads wide text as %s does.
        if (*p == u'h') {
            narrowText = true;
            ++p;
        } else if (*p == u'l') {
            ++p;
        }
        // snprintf cuts a number at 63 characters, so a large width cannot overrun this buffer.
        char buf[64];
        switch (*p) {
        case u's':
            if (narrowText) {
                const char* s = va_arg(ap, const char*);
                out += utf8ToUtf16(s ? s : "(null)");
            } else {
                const MCHAR* s = va_arg(ap, const MCHAR*);
                out += s ? s : u"(null)";
            }
            break;
        case u'd':
        case u'i':
            std::snprintf(buf, sizeof buf, "%d", va_arg(ap, int));
            out += utf8ToUtf16(buf);
            break;
        case u'u':
            std::snprintf(buf, sizeof buf, "%u", va_arg(ap, unsigned));
            out += utf8ToUtf16(buf);
            break;
        case u'x':
            std::snprintf(buf, sizeof buf, "%x", va_arg(ap, unsigned));
            out += utf8ToUtf16(buf);
            break;
        case u'f':
        case u'g':
        case u'e':
            spec += char(*p);
            // A float passed through the variable arguments arrives as a double, so one read
            // serves both.
            std::snprintf(buf, sizeof buf, spec.c_str(), va_arg(ap, double));
            out += utf8ToUtf16(buf);
            break;
        case u'%':
            out += u'%';
            break;
        default:
            out += u'%';
            out += *p;
            break;
        }
    }
    va_end(ap);
    Entry e{type, dialogue, title ? title : u"", std::move(out)};
    entries_.push_back(e);
    // The callback gets a reference into entries_, so it must not log or clear entries while it
    // still uses it.
    if (onEntry)
        onEntry(entries_.back());
}

// ---------------------------------------------------------------- instances

namespace {

class InstanceMgr : public IInstanceMgr {
public:
    unsigned long GetInstances(INode& node, INodeTab& nodes) override
    {
        // Emptied before the object test, so a node without an object gives an empty list and 0,
        // not the other nodes that lack one.
        nodes.ZeroCount();
        Object* obj = node.GetObjectRef();
        if (!obj)
            return 0;
        for (INode* n : CurrentScene().allNodes())
            if (n->GetObjectRef() == obj)
                nodes.Append(1, &n);
        return static_cast<unsigned long>(nodes.Count());
    }
};

InstanceMgr& instanceMgr()
{
    static InstanceMgr mgr;
    return mgr;
}

}  // namespace

IInstanceMgr* IInstanceMgr::GetInstanceMgr()
{
    return &instanceMgr();
}

// ---------------------------------------------------------------- Interface

Interface::Interface(Scene& scene) : scene_(&scene) {}
Interface::~Interface() = default;

// Nothing is run here: the thread routine and its argument are ignored, and the caller does its
// work between start and end.
BOOL Interface::ProgressStart(const MCHAR* title, BOOL, LPTHREAD_START_ROUTINE, LPVOID)
{
    progress_.push_back({ProgressEvent::Start, title ? title : u"", 0});
    if (onProgress)
        onProgress(progress_.back());
    return 1;
}

void Interface::ProgressUpdate(int pct, BOOL, const MCHAR* title)
{
    progress_.push_back({ProgressEvent::Update, title ? title : u"", pct});
    if (onProgress)
        onProgress(progress_.back());
}

void Interface::ProgressEnd()
{
    // The end is recorded as 100 percent whatever the last update said.
    progress_.push_back({ProgressEvent::End, u"", 100});
    if (onProgress)
        onProgress(progress_.back());
}

Interval Interface::GetAnimRange()
{
    return scene_->animRange;
}

void Interface::SetAnimRange(Interval range)
{
    scene_->animRange = range;
}

const MSTR& Interface::GetCurFilePath()
{
    return scene_->filePath;
}

const MSTR& Interface::GetCurFileName()
{
    return scene_->fileName;
}

INode* Interface::GetRootNode()
{
    return scene_->root();
}

const MCHAR* Interface::GetDir(int which)
{
    if (which == APP_PLUGCFG_DIR)
        return scene_->pluginConfigDir.data();
    if (which == APP_TEMP_DIR) {
        char16_t buf[4096];
        // On success the count leaves out the terminator; a path too long for the buffer gives the
        // size needed instead. So 4096 or more means buf holds no path, and the result is empty.
        DWORD n = GetTempPathW(4096, Orvane::Win::winText(buf));
        // Kept in a member because the caller gets a bare pointer; the next request for the temp
        // folder replaces the text behind it.
        dir_ = n < 4096 ? MSTR(std::u16string(buf, n)) : MSTR();
        return dir_.data();
    }
    return u"";
}

int Interface::GetFrameRate()
{
    return scene_->frameRate;
}

int Interface::GetTicksPerFrame()
{
    return scene_->ticksPerFrame;
}

Point3 Interface::GetAmbient(TimeValue t, Interval& valid)
{
    // The stored colour does not change over time, so it is valid forever; with a controller,
    // GetValue gets the interval as well.
    valid = FOREVER;
    if (scene_->ambientControl) {
        Point3 p;
        scene_->ambientControl->GetValue(t, &p, valid);
        return p;
    }
    return scene_->ambient;
}

void Interface::SetAmbient(TimeValue, Point3 col)
{
    scene_->ambient = col;
}

INode* Interface::GetINodeByName(const MCHAR* name)
{
    return scene_->findNode(name ? name : u"");
}

INode* Interface::CreateObjectNode(Object* obj)
{
    INode* n = scene_->createNode(u"", nullptr);
    n->SetObjectRef(obj);
    return n;
}

void Interface::DeleteNode(INode* node, BOOL, BOOL)
{
    scene_->deleteNode(node);
}

FPInterface* Interface::GetInterface(Interface_ID id)
{
    if (id == INSTANCE_MGR_INTERFACE)
        return &instanceMgr();
    return nullptr;
}

namespace {

// The scene is declared first, so it is built before the interface that points to it and destroyed
// after it.
struct Core {
    Scene scene;
    Interface core{scene};
};

Core& core()
{
    // Built on first use, so the module's load-time code can use it.
    static Core c;
    return c;
}

}  // namespace

IActionManager* Interface::GetActionManager()
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::GetActionManager();
}

IMenuManager* Interface::GetMenuManager()
{
    return ::GetMenuManager();
}

BOOL Interface::ImportFromFile(const MCHAR* name, BOOL suppressPrompts, Class_ID* importerId)
{
    ImportRequest r;
    r.name = name ? name : u"";
    r.suppressPrompts = suppressPrompts != FALSE;
    r.hasClassId = importerId != nullptr;
    if (importerId)
        r.classId = *importerId;
    // Recorded before the service is asked, so a request shows up even when no service is set and
    // the result is FALSE. The service gets the local r, which stays valid if a nested import
    // grows the list.
    imports_.push_back(r);
    return importService ? importService(r) : FALSE;
}

Interface* GetCOREInterface()
{
    return &core().core;
}

FPInterface* GetCOREInterface(Interface_ID id)
{
    return GetCOREInterface()->GetInterface(id);
}

Scene& CurrentScene()
{
    return GetCOREInterface()->GetScene();
}

int GetFrameRate()
{
    return GetCOREInterface()->GetFrameRate();
}

int GetTicksPerFrame()
{
    return GetCOREInterface()->GetTicksPerFrame();
}

// Either pointer may be null when the caller wants just the other value.
void GetMasterUnitInfo(int* type, float* scale)
{
    if (type)
        *type = CurrentScene().unitType;
    if (scale)
        *scale = CurrentScene().unitScale;
}

double GetMasterScale(int type)
{
    // Indexed by the UNITS_ constants, inches to kilometers; other types count as meters. With
    // type 1 and a unit scale of 2 the result is 0.3048 * 2 = 0.6096.
    static const double meters[] = {0.0254, 0.3048, 1609.344, 0.001, 0.01, 1.0, 1000.0};
    double unit = type >= 0 && type <= 6 ? meters[type] : 1.0;
    return unit * double(CurrentScene().unitScale);
}

// ---------------------------------------------------------------- spinners

namespace {

// Owns the wrappers. Each is allocated on its own, so a pointer from GetISpinner holds until
// ReleaseISpinner, however the map grows.
std::map<HWND, std::unique_ptr<ISpinnerControl>>& spinners()
{
    static std::map<HWND, std::unique_ptr<ISpinnerControl>> s;
    return s;
}

#ifdef _WIN32
// What a spinner window of the host's class holds, for as long as it lives.
struct SpinnerValues {
    int intValue = 0;
    float floatValue = 0;
    int minValue = 0;
    int maxValue = 0;
    // Tells limits of 0 to 0 from none set; without it GetIVal would clamp each fresh spinner to
    // 0.
    bool hasLimits = false;
};

std::map<HWND, SpinnerValues>& spinnerWindows()
{
    static std::map<HWND, SpinnerValues> windows;
    return windows;
}

LRESULT CALLBACK spinnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The entry is made while the window is being created, so values can be set as soon as its
    // handle is known. Both messages still go on to DefWindowProcW; a zero answer to WM_NCCREATE
    // would cancel the window.
    if (message == WM_NCCREATE)
        spinnerWindows()[window];
    else if (message == WM_NCDESTROY)
        spinnerWindows().erase(window);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Null for a window that is not a live spinner; the methods below then do nothing or return 0.
SpinnerValues* controlValues(HWND window)
{
    auto found = spinnerWindows().find(window);
    return found == spinnerWindows().end() ? nullptr : &found->second;
}
#else
WinStandIn::ControlState* controlValues(HWND window)
{
    return WinStandIn::controlState(window);
}
#endif

}  // namespace

#ifdef _WIN32
bool RegisterHostControls(HINSTANCE instance)
{
    WNDCLASSEXW spinner{};
    spinner.cbSize = sizeof spinner;
    // Global: a plug-in's dialog names them from its own module.
    spinner.style = CS_GLOBALCLASS;
    spinner.lpfnWndProc = spinnerProc;
    spinner.hInstance = instance;
    spinner.lpszClassName = Orvane::Win::winText(HOST_SPINNER_CLASS);
    WNDCLASSEXW edit{};
    edit.cbSize = sizeof edit;
    edit.style = CS_GLOBALCLASS;
    edit.lpfnWndProc = DefWindowProcW;
    edit.hInstance = instance;
    edit.lpszClassName = Orvane::Win::winText(HOST_EDIT_CLASS);
    // A class that is already registered counts as success, so a repeated call still returns true.
    const auto registered = [](const WNDCLASSEXW& c) {
        return RegisterClassExW(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    };
    return registered(spinner) && registered(edit);
}
#endif

void ISpinnerControl::LinkToEdit(HWND edit, int type)
{
    edit_ = edit;
    type_ = type;
}

// With limitCurValue the stored integer is pulled in at once: 50 with limits 0 to 10 becomes 10.
// Without it the stored value stays and GetIVal clamps what it returns.
void ISpinnerControl::SetLimits(int min, int max, BOOL limitCurValue)
{
    if (auto* s = controlValues(window_)) {
        s->minValue = min;
        s->maxValue = max;
        s->hasLimits = true;
        if (limitCurValue)
            s->intValue = std::clamp(s->intValue, min, max);
    }
}

void ISpinnerControl::SetLimits(float min, float max, BOOL limitCurValue)
{
    SetLimits(int(min), int(max), limitCurValue);
}

void ISpinnerControl::SetValue(int v, int)
{
    if (auto* s = controlValues(window_)) {
        s->intValue = v;
        s->floatValue = float(v);
    }
}

// Both forms are kept: 2.7 reads back as 2.7 from GetFVal and as 2 from GetIVal, since the
// conversion cuts toward zero.
void ISpinnerControl::SetValue(float v, int)
{
    if (auto* s = controlValues(window_)) {
        s->floatValue = v;
        s->intValue = int(v);
    }
}

int ISpinnerControl::GetIVal()
{
    auto* s = controlValues(window_);
    if (!s)
        return 0;
    // A user cannot leave a value outside the limits.
    if (s->hasLimits && s->minValue <= s->maxValue)
        return std::clamp(s->intValue, s->minValue, s->maxValue);
    return s->intValue;
}

float ISpinnerControl::GetFVal()
{
    auto* s = controlValues(window_);
    return s ? s->floatValue : 0.0f;
}

void ISpinnerControl::Enable(BOOL on)
{
    EnableWindow(window_, on);
    if (edit_)
        EnableWindow(edit_, on);
}

BOOL ISpinnerControl::IsEnabled()
{
    return IsWindowEnabled(window_);
}

ISpinnerControl* GetISpinner(HWND spinner)
{
    if (!controlValues(spinner))
        return nullptr;
    // Creates an empty slot on the first request; later requests for the window return the same
    // wrapper.
    auto& s = spinners()[spinner];
    if (!s) {
        s = std::make_unique<ISpinnerControl>(spinner);
#ifndef _WIN32
        controlValues(spinner)->kind = WinStandIn::ControlKind::Spinner;
#endif
    }
    return s.get();
}

void ReleaseISpinner(ISpinnerControl* spinner)
{
    if (!spinner)
        return;
    // Destroys the wrapper, so the pointer is dead afterwards and its link to an edit is lost. The
    // values stay with the window, and a new GetISpinner finds them again.
    spinners().erase(spinner->Window());
}

void CenterWindow(HWND, HWND) {}
