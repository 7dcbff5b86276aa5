// A plug-in module loaded the way the host loads one: the shared object is
// opened, its DLL entry told of the attach, and its five plug-in entry
// points resolved and asked for the classes it offers.
#pragma once

#include "host/sdk/Interface.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace StandIn {

// A module that cannot be used: the message says why (not found, entry
// points missing, ...).
class ModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One class the module offers.
struct ModuleClass {
    int index = 0;
    ClassDesc* desc = nullptr;
    std::string name;
    std::string category;
    SClass_ID superClass = 0;
    Class_ID classId;
    bool isPublic = false;
};

class PluginModule {
public:
    // Opens the module; throws ModuleError.
    explicit PluginModule(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const std::string& path() const { return path_; }
    std::string description() const { return description_; }
    unsigned long version() const { return version_; }
    bool canAutoDefer() const { return canAutoDefer_; }
    const std::vector<ModuleClass>& classes() const { return classes_; }
    // The first class of a super class (a scene exporter, ...); null when
    // the module offers none.
    const ModuleClass* findClass(SClass_ID superClass) const;
    HINSTANCE instance() const { return reinterpret_cast<HINSTANCE>(handle_); }

private:
    std::string path_;
    void* handle_ = nullptr;
    using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);
    DllMainFn dllMain_ = nullptr;
    std::string description_;
    unsigned long version_ = 0;
    bool canAutoDefer_ = false;
    std::vector<ModuleClass> classes_;
};

// Readable names of super classes and class ids.
std::string superClassName(SClass_ID id);
std::string classIdText(const Class_ID& id);

}  // namespace StandIn
