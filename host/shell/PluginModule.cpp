#include "host/shell/PluginModule.h"

#include <cstdio>
#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace StandIn {
namespace {

#ifdef _WIN32
// Windows' loader: it calls the module's DllMain itself.
void* openModule(const std::string& path, std::string& why)
{
    const std::u16string wide = utf8ToUtf16(path);
    HMODULE module = LoadLibraryW(Orvane::Win::winText(wide.c_str()));
    if (!module)
        why = "error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* findSymbol(void* handle, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
}

void closeModule(void* handle)
{
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
}
#else
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;

void* openModule(const std::string& path, std::string& why)
{
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        why = error ? error : "unknown reason";
    }
    return handle;
}

void* findSymbol(void* handle, const char* name)
{
    return dlsym(handle, name);
}

void closeModule(void* handle)
{
    dlclose(handle);
}
#endif

const char* const kEntryPoints[] = {"LibDescription", "LibNumberClasses", "LibClassDesc", "LibVersion",
                                    "CanAutoDefer"};

using LibDescriptionFn = const MCHAR* (*)();
using LibNumberClassesFn = int (*)();
using LibClassDescFn = ClassDesc* (*)(int);
using LibVersionFn = ULONG (*)();
using CanAutoDeferFn = ULONG (*)();

template <typename Fn>
Fn symbol(void* handle, const char* name)
{
    return reinterpret_cast<Fn>(findSymbol(handle, name));
}

std::string text(const MCHAR* s)
{
    return s ? utf16ToUtf8(s) : std::string();
}

}  // namespace

PluginModule::PluginModule(const std::string& path) : path_(path)
{
    std::string why;
    handle_ = openModule(path, why);
    if (!handle_)
        throw ModuleError(path + ": cannot load the module: " + why);
    std::string missing;
    for (const char* name : kEntryPoints)
        if (!findSymbol(handle_, name))
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty()) {
        closeModule(handle_);
        handle_ = nullptr;
        throw ModuleError(path + ": not a plug-in module: the entry point" +
                          (missing.find(',') == std::string::npos ? " " : "s ") + missing +
                          (missing.find(',') == std::string::npos ? " is" : " are") + " missing");
    }
    // The system loader's part: tell the DLL entry (when there is one).
    dllMain_ = symbol<DllMainFn>(handle_, "DllMain");
    if (dllMain_)
        dllMain_(instance(), DLL_PROCESS_ATTACH, nullptr);

    // The host's order: the classes first, then the description, the
    // version and the deferral question.
    int count = symbol<LibNumberClassesFn>(handle_, "LibNumberClasses")();
    auto classDesc = symbol<LibClassDescFn>(handle_, "LibClassDesc");
    if (count < 0)
        count = 0;
    for (int i = 0; i < count; ++i) {
        ClassDesc* d = classDesc(i);
        if (!d) {
            std::fprintf(stderr, "[host] %s: class %d of %d has no descriptor; skipped\n", path.c_str(), i, count);
            continue;
        }
        ModuleClass c;
        c.index = i;
        c.desc = d;
        c.name = text(d->ClassName());
        c.category = text(d->Category());
        c.superClass = d->SuperClassID();
        c.classId = d->ClassID();
        c.isPublic = d->IsPublic() != 0;
        classes_.push_back(c);
    }
    description_ = text(symbol<LibDescriptionFn>(handle_, "LibDescription")());
    version_ = symbol<LibVersionFn>(handle_, "LibVersion")();
    canAutoDefer_ = symbol<CanAutoDeferFn>(handle_, "CanAutoDefer")() != 0;
}

PluginModule::~PluginModule()
{
    if (!handle_)
        return;
    if (dllMain_)
        dllMain_(instance(), DLL_PROCESS_DETACH, nullptr);
    closeModule(handle_);
}

const ModuleClass* PluginModule::findClass(SClass_ID superClass) const
{
    for (const ModuleClass& c : classes_)
        if (c.superClass == superClass)
            return &c;
    return nullptr;
}

std::string superClassName(SClass_ID id)
{
    switch (id) {
    case SCENE_EXPORT_CLASS_ID: return "scene exporter";
    case SCENE_IMPORT_CLASS_ID: return "scene importer";
    case GUP_CLASS_ID: return "global utility";
    default: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "super class 0x%lX", static_cast<unsigned long>(id));
        return buf;
    }
    }
}

std::string classIdText(const Class_ID& id)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "(0x%08lx, 0x%08lx)", static_cast<unsigned long>(id.PartA()),
                  static_cast<unsigned long>(id.PartB()));
    return buf;
}

}  // namespace StandIn
