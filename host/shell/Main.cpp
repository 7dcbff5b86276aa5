// The stand-in host program: loads a plug-in module as the host does and
// runs its exporter, its importer and its menu actions on scene files.
#include "host/sdk/Actions.h"
#include "host/sdk/ImportInterface.h"
#include "host/sdk/SceneFile.h"
#include "host/sdk/Scene.h"
#include "host/shell/PluginModule.h"
#ifndef _WIN32
#include "host/win/DialogScript.h"
#include "host/win/Windows.h"
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Written out with fputs, not as a format, so percent signs need no doubling. The raw string ends
// at the first closing bracket directly followed by a double quote, so the text must not contain
// that pair. Options and commands are described here and handled in parse() and main(), which have
// to be changed together.
const char* const kUsage = R"(usage: standin-host [--module PLUGIN] COMMAND ...

The stand-in host: loads a plug-in module the way the host application
does (LibDescription, LibNumberClasses, LibClassDesc, LibVersion,
CanAutoDefer) and runs its scene exporter and importer on the stand-in's
JSON scene files (format: docs/host.md).

commands:
  list                      the module's description and classes
  export SCENE.json OUT.dae export the scene with the module's exporter
      --selected            export the selected nodes only (options bit 0)
      --silent              suppress prompts: no options dialog
      --dialog ACTION       a user action in the options dialog, in order:
                            ok, cancel, check:C, uncheck:C, click:C,
                            set:C=N (C: a control id or its text);
                            without actions the dialog is accepted with OK
  import IN.dae [--scene SCENE.json] [--dump OUT.json]
                            import into the scene (empty without --scene)
                            with the module's importer; --dump writes the
                            resulting scene
  menu                      the main menu after the plug-ins started
  pick MENU/ITEM [--scene SCENE.json] [--dump OUT.json] [--browse ACTION]...
                            choose a menu item (titles without their "&"),
                            e.g. "File/Vedizo Vuzodeduz"; --browse gives the
                            user's actions in the windows it opens, in
                            order: link:N, link:TEXT (the N-th link of the
                            page, or the link of that text, once the page
                            has loaded), back, forward,
                            home, click:C, close, quit:N (the host posts
                            a quit of code N); the user closes the window
                            when the actions are done
  dump SCENE.json [OUT.json]
                            load a scene file and write it back in
                            canonical form (to standard output without OUT)

options:
  --module PLUGIN           the plug-in module (default: the environment
                            variable VELLANOR_PLUGIN, else the module in
                            the build's plug-in folder, found from this
                            program's own location)
  --plugcfg DIR             the host's plug-in configuration folder (where
                            plug-ins keep their options; default: the
                            scene's "pluginConfigDir", else the environment
                            variable VELLANOR_PLUGCFG)
  --help                    this text

The host's progress display, message boxes and log entries appear on
standard error. Exit status: 0 done; 1 the plug-in reported a failure
(export and import: the operation answered 0, whatever it showed or
logged; pick: the action answered failure, it showed a message box or
logged an error, or a --browse action could not be carried out, such as
a link on a page that could not be loaded); 2 bad command line, scene
file or module.
)";

// One flat set for all commands: parse() fills it without asking which command an option belongs
// to, and each command reads the fields it needs and checks the number of its positional arguments
// itself.
struct Args {
    std::string module;
    std::string command;
    std::vector<std::string> positional;
    bool selected = false;
    bool silent = false;
#ifndef _WIN32
    std::vector<WinStandIn::DialogAction> dialog;
    std::vector<std::string> browse;
#endif
    // The --scene option, read by import and pick. For export and dump the scene file is a
    // positional argument instead.
    std::string scene;
    std::string dumpTo;
    // From --plugcfg, and from the environment.
    std::string plugcfg;
    // Kept apart from the option's value because the scene file's own setting ranks between the
    // two; merging them here would lose that order.
    std::string plugcfgEnv;
};

// Ends the program with status 2. As it does not return, callers may go on as if the checked
// condition held, for instance using a parsed action right after the test for it.
[[noreturn]] void usageError(const std::string& message)
{
    std::fprintf(stderr, "standin-host: %s\n(standin-host --help explains the commands)\n", message.c_str());
    std::exit(2);
}

Args parse(int argc, char** argv)
{
    Args a;
    // The environment is read before the arguments, so a --module option simply overwrites it.
    if (const char* env = std::getenv("VELLANOR_PLUGIN"))
        a.module = env;
    if (const char* env = std::getenv("VELLANOR_PLUGCFG"))
        a.plugcfgEnv = env;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        // Takes the next argument as the option's value and moves the loop index past it, so the
        // value is not looked at as an option: in "--dump -x" the file name is "-x". An option at
        // the very end of the line is a usage error.
        auto value = [&](const char* what) {
            if (i + 1 >= argc)
                usageError(s + " needs " + what);
            return std::string(argv[++i]);
        };
        // Acts as soon as it is reached, so it works without a command, but a bad argument further
        // left is reported first.
        if (s == "--help" || s == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (s == "--module") {
            a.module = value("a module path");
        } else if (s == "--selected") {
            a.selected = true;
        } else if (s == "--silent") {
            a.silent = true;
#ifdef _WIN32
        } else if (s == "--dialog" || s == "--browse") {
            // Windows' dialogs and windows wait for a real user.
            usageError(s + " plays a user for the stand-in's dialogs and windows, which the Windows build has not");
#else
        } else if (s == "--dialog") {
            std::string error;
            // Parsed here, so a mistyped action ends the run before a module is loaded. The parsed
            // actions keep their order on the command line, which is the order the dialog script
            // plays them in.
            auto action = WinStandIn::parseDialogAction(value("an action"), error);
            if (!action)
                usageError(error);
            a.dialog.push_back(*action);
        } else if (s == "--browse") {
            std::string action = value("an action");
            std::string error;
            // Parsed only to refuse a bad action early; the result is dropped and the text itself
            // is stored, as setWindowScript() takes the strings.
            if (!WinStandIn::parseWindowAction(action, error))
                usageError(error);
            a.browse.push_back(action);
#endif
        } else if (s == "--scene") {
            a.scene = value("a scene file");
        } else if (s == "--plugcfg") {
            a.plugcfg = value("a folder");
        } else if (s == "--dump") {
            // The file is not opened until the command has run, so a name that cannot be written
            // shows up only then, with status 2.
            a.dumpTo = value("a file name");
        } else if (s.size() > 1 && s[0] == '-') {
            // The length test lets a lone "-" through as an ordinary word. This branch has to stay
            // behind all known options, or it would refuse them.
            usageError("unknown option " + s);
        } else if (a.command.empty()) {
            // The first bare word is the command and later ones are its arguments, so options may
            // stand before, between or after them.
            a.command = s;
        } else {
            a.positional.push_back(s);
        }
    }
    if (a.command.empty())
        usageError("no command given");
    return a;
}

std::string printable(const std::u16string& s)
{
    return utf16ToUtf8(s);
}

// A file name from the command line as the host's wide text. Names here are
// UTF-8; one that is not would be widened into another file's name.
std::u16string fileNameArgument(const std::string& name)
{
    std::u16string wide = utf8ToUtf16(name);
    // Compares the name with its own conversion there and back: only a name that returns byte for
    // byte is accepted, so the plug-in gets the file the user typed.
    if (utf16ToUtf8(wide) != name)
        usageError("the file name \"" + name + "\" is not UTF-8 text");
    return wide;
}

// The message boxes shown so far: the stand-in records them; on Windows a
// box is the user's, and the host reads what it is told from its log.
std::size_t messageBoxesShown()
{
#ifdef _WIN32
    // With a constant count, Displays::failed() rests on logged errors alone in this build.
    return 0;
#else
    return WinStandIn::messageBoxes().size();
#endif
}

// Prints the host's displays while a plug-in runs, and counts what a menu
// action showed as failures.
struct Displays {
    int errors = 0;
    // Taken before the constructor's body runs, as the baseline for failed(). If two boxes were
    // shown while the plug-ins started and a third during the action, 3 > 2 counts as a failure;
    // with no third box, the first two do not.
    std::size_t messagesBefore = messageBoxesShown();

    Displays()
    {
        Interface* core = GetCOREInterface();
        core->onProgress = [](const Interface::ProgressEvent& e) {
            if (e.kind == Interface::ProgressEvent::Start)
                std::fprintf(stderr, "[progress] %s\n", printable(e.title).c_str());
            else if (e.kind == Interface::ProgressEvent::Update)
                std::fprintf(stderr, "[progress] %d%%%s%s\n", e.percent, e.title.empty() ? "" : " ",
                             printable(e.title).c_str());
            else
                std::fprintf(stderr, "[progress] done\n");
        };
        // Captures this to count errors, so the object must stay where it was built; a copy would
        // have its own count that the callback does not reach.
        core->Log()->onEntry = [this](const LogSys::Entry& e) {
            // Entries that are neither errors nor warnings are all printed as "info", and only
            // errors are counted.
            const char* kind = e.type == SYSLOG_ERROR ? "error" : e.type == SYSLOG_WARN ? "warning" : "info";
            if (e.type == SYSLOG_ERROR)
                ++errors;
            std::fprintf(stderr, "[log %s] %s: %s\n", kind, printable(e.title).c_str(), printable(e.text).c_str());
        };
    }
    ~Displays()
    {
        // The log belongs to the host and outlives this object, so an entry made later would
        // otherwise be counted through a dangling pointer.
        GetCOREInterface()->onProgress = nullptr;
        GetCOREInterface()->Log()->onEntry = nullptr;
    }
    // Used by pick alone; export and import go by the plug-in's own answer.
    bool failed() const { return errors > 0 || messageBoxesShown() > messagesBefore; }
};

// The option beats the scene file, which beats the environment.
void setPlugcfg(const Args& a)
{
    // Has to run after the scene was loaded or cleared, because it looks at the folder the scene
    // already has. With a folder in the scene and one in the environment, the scene's stays;
    // adding --plugcfg replaces it.
    Scene& scene = CurrentScene();
    if (!a.plugcfg.empty())
        scene.pluginConfigDir = utf8ToUtf16(a.plugcfg);
    else if (scene.pluginConfigDir.isNull() && !a.plugcfgEnv.empty())
        scene.pluginConfigDir = utf8ToUtf16(a.plugcfgEnv);
}

// As a host finds its plug-ins: in its plug-in folder, which sits at a fixed
// place beside the program (here: where the build puts the module).
std::string defaultModulePath()
{
#ifdef _WIN32
    // Room for the longest path Windows handles, so that one call is enough.
    std::u16string name(32768, u'\0');
    const DWORD length = GetModuleFileNameW(nullptr, Orvane::Win::winText(name.data()), DWORD(name.size()));
    // Zero means the call failed, and a length equal to the buffer's means the path was cut off.
    // Both give an empty result, which openModule() turns into a usage error.
    if (length == 0 || length >= name.size())
        return {};
    // Drops the unused zeros behind the name, which would otherwise become part of the path.
    name.resize(length);
    const std::filesystem::path self = std::filesystem::u8path(utf16ToUtf8(name));
#else
    std::error_code error;
    // The link leads to the running program's file whatever the working directory or the name it
    // was started by. The overload with an error code does not throw, so a system without this
    // link gives an empty path.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
#endif
    // The folder is taken relative to the program's own, and any ".." steps are folded in the text
    // alone, without asking the file system.
    return (self.parent_path() / VELLANOR_PLUGIN_FOLDER / VELLANOR_PLUGIN_FILE).lexically_normal().string();
}

// Gives back a loaded module or ends the program with status 2, so main() need not test the
// pointer.
std::unique_ptr<StandIn::PluginModule> openModule(const Args& a)
{
    std::string path = a.module;
    // Empty only when neither --module nor the environment named a module. Only the default path
    // is tested for existence here; a path the user gave goes straight to the loader, whose error
    // is printed below.
    if (path.empty()) {
        path = defaultModulePath();
        if (path.empty() || !std::filesystem::exists(path))
            usageError("no plug-in module: looked for " + (path.empty() ? std::string(VELLANOR_PLUGIN_FILE) : path) +
                       "; give --module PLUGIN or set VELLANOR_PLUGIN");
    }
    // A bare name would be looked for along the system's search path.
#ifdef _WIN32
    if (path.find_first_of("/\\") == std::string::npos)
        path = ".\\" + path;
#else
    // For example, "plugin.so" becomes "./plugin.so", while "build/plugin.so" is left alone.
    if (path.find('/') == std::string::npos)
        path = "./" + path;
#endif
    try {
        return std::make_unique<StandIn::PluginModule>(path);
    } catch (const StandIn::ModuleError& e) {
        std::fprintf(stderr, "standin-host: %s\n", e.what());
        std::exit(2);
    }
}

// Returns only with a loaded scene; a bad file ends the program with status 2. The plug-in
// configuration folder is settled last, since the scene just read may bring its own.
void loadScene(const std::string& file, const Args& a)
{
    try {
        loadSceneFile(file, CurrentScene());
    } catch (const SceneFileError& e) {
        std::fprintf(stderr, "standin-host: %s\n", e.what());
        std::exit(2);
    }
    setPlugcfg(a);
}

// Writes the scene in canonical form; false, said on standard error, when
// the file cannot be written.
bool writeDump(const std::string& file)
{
    // Unlike loadScene() this reports by its result, so the caller can return and main() still
    // clears the scene and stops the plug-ins.
    try {
        dumpSceneFile(CurrentScene(), file);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "standin-host: %s\n", e.what());
        return false;
    }
}

// Prints what the module object already holds. By the time it runs main() has started the
// plug-ins, so messages from their start-up may come first, on standard error.
int list(const StandIn::PluginModule& m)
{
    std::printf("%s\n", m.path().c_str());
    std::printf("  description: %s\n", m.description().c_str());
    std::printf("  version: 0x%08lX\n", m.version());
    std::printf("  can auto-defer: %s\n", m.canAutoDefer() ? "yes" : "no");
    std::printf("  classes: %zu\n", m.classes().size());
    for (const StandIn::ModuleClass& c : m.classes())
        std::printf("  %d: %s \"%s\" class id %s category \"%s\"%s\n", c.index,
                    StandIn::superClassName(c.superClass).c_str(), c.name.c_str(), StandIn::classIdText(c.classId).c_str(),
                    c.category.c_str(), c.isPublic ? "" : " (not public)");
    return 0;
}

int exportScene(const StandIn::PluginModule& m, const Args& a)
{
    if (a.positional.size() != 2)
        usageError("export needs SCENE.json and OUT.dae");
    // The cast below relies on this super class: Create() gives an untyped result, and only a
    // scene exporter class may be treated as SceneExport.
    const StandIn::ModuleClass* c = m.findClass(SCENE_EXPORT_CLASS_ID);
    if (!c) {
        std::fprintf(stderr, "standin-host: %s offers no scene exporter\n", m.path().c_str());
        return 2;
    }
    // The scene is loaded before the exporter is created, so an exporter that looks at the scene
    // while being made finds it filled.
    loadScene(a.positional[0], a);
    auto* exporter = static_cast<SceneExport*>(c->desc->Create(0));
    if (!exporter) {
        std::fprintf(stderr, "standin-host: the exporter \"%s\" could not be created\n", c->name.c_str());
        return 1;
    }
#ifndef _WIN32
    // Must be set before DoExport(), since the options dialog opens and closes inside that call.
    WinStandIn::setDialogScript(a.dialog);
#endif
    Displays displays;
    std::u16string out = fileNameArgument(a.positional[1]);
    // The fourth argument suppresses prompts and the last carries the option bits, of which this
    // host sets only the one for the selection.
    int ok = exporter->DoExport(out.c_str(), nullptr, GetCOREInterface(), a.silent ? 1 : 0,
                                a.selected ? SCENE_EXPORT_SELECTED : 0);
    // Deleted while the module is still loaded, as the destructor is the module's code.
    delete exporter;
#ifndef _WIN32
    // Shows how the dialog ended, which helps to tell a cancelled export from one that failed. A
    // silent run is left out because it asks for no dialog.
    if (const auto& d = WinStandIn::lastDialog(); d && !a.silent)
        std::fprintf(stderr, "[dialog] %d closed with %ld\n", d->resourceId, long(d->result));
#endif
    // The host goes by the exporter's answer: a box or a logged error beside a
    // success is what the user was told, not a failed export.
    if (!ok) {
        std::fprintf(stderr, "standin-host: the export reported failure\n");
        return 1;
    }
    return 0;
}

int importScene(const StandIn::PluginModule& m, const Args& a)
{
    if (a.positional.size() != 1)
        usageError("import needs IN.dae");
    const StandIn::ModuleClass* c = m.findClass(SCENE_IMPORT_CLASS_ID);
    if (!c) {
        std::fprintf(stderr, "standin-host: %s offers no scene importer\n", m.path().c_str());
        return 2;
    }
    // With --scene the import adds to that scene; otherwise it starts from an empty one. Both ways
    // end in setPlugcfg(), so the importer finds its configuration folder before it is created.
    if (!a.scene.empty()) {
        loadScene(a.scene, a);
    } else {
        CurrentScene().clear();
        setPlugcfg(a);
    }
    auto* importer = static_cast<SceneImport*>(c->desc->Create(0));
    if (!importer) {
        std::fprintf(stderr, "standin-host: the importer \"%s\" could not be created\n", c->name.c_str());
        return 1;
    }
    Displays displays;
    std::u16string in = fileNameArgument(a.positional[0]);
    StandIn::SceneImpInterface importInterface;
    // The final 1 suppresses prompts: import has no option for playing a user in a dialog. The
    // import interface is a local that must live until this call returns.
    int ok = importer->DoImport(in.c_str(), &importInterface, GetCOREInterface(), 1);
    delete importer;
    // Written before the answer is looked at, so a failed import still leaves a dump of what it
    // did to the scene. If the dump cannot be written, status 2 takes precedence over the import's
    // own failure.
    if (!a.dumpTo.empty() && !writeDump(a.dumpTo))
        return 2;
    if (!ok) {
        std::fprintf(stderr, "standin-host: the import reported failure\n");
        return 1;
    }
    return 0;
}

// The host's import-from-file service: the module's importer of that class.
BOOL importFromFile(const StandIn::PluginModule& m, const Interface::ImportRequest& r)
{
    for (const StandIn::ModuleClass& c : m.classes()) {
        // A request without a class id takes the first importer in the module's order; one with an
        // id skips importers of other classes. The first match settles the answer, and no later
        // class is tried if it cannot be created or fails.
        if (c.superClass != SCENE_IMPORT_CLASS_ID || (r.hasClassId && !(c.classId == r.classId)))
            continue;
        auto* importer = static_cast<SceneImport*>(c.desc->Create(0));
        if (!importer)
            return FALSE;
        std::fprintf(stderr, "[host] importing %s\n", utf16ToUtf8(r.name).c_str());
        StandIn::SceneImpInterface importInterface;
        // Runs on the current scene without clearing it, and with the prompts the plug-in asked
        // for. The caller's Displays, if one exists, also shows and counts what this nested import
        // logs.
        int ok = importer->DoImport(r.name.c_str(), &importInterface, GetCOREInterface(), r.suppressPrompts ? 1 : 0);
        delete importer;
        return ok ? TRUE : FALSE;
    }
    std::fprintf(stderr, "[host] no importer for %s\n", utf16ToUtf8(r.name).c_str());
    return FALSE;
}

// What the host does with plug-ins at start-up: takes every action table
// a class offers and starts the global utilities.
class StartedPlugins {
public:
    // Two passes over the classes: the action tables of all of them are registered before the
    // first utility starts, so a utility building menus in Start() can find any table, whatever
    // the order of the classes.
    explicit StartedPlugins(const StandIn::PluginModule& m)
    {
        for (const StandIn::ModuleClass& c : m.classes()) {
            for (int i = 0; i < c.desc->NumActionTables(); ++i)
                GetActionManager()->AddTable(static_cast<ActionTable*>(c.desc->GetActionTable(i)));
        }
        for (const StandIn::ModuleClass& c : m.classes()) {
            if (c.superClass != GUP_CLASS_ID)
                continue;
            auto* gup = static_cast<GUP*>(c.desc->Create(0));
            if (!gup)
                continue;
            // Only a utility that asks to be kept is remembered for Stop() at the end. One with
            // another answer is deleted at once and not stopped, and the run goes on without it.
            DWORD result = gup->Start();
            if (result == GUPRESULT_KEEP) {
                started_.push_back(gup);
            } else {
                std::fprintf(stderr, "[host] global utility \"%s\" did not start (%lu)\n", c.name.c_str(),
                             static_cast<unsigned long>(result));
                gup->DeleteThis();
            }
        }
        // Holds a reference to the module, so the module must outlive this object. It is installed
        // after the utilities have started and so is not there during their Start().
        GetCOREInterface()->importService = [&m](const Interface::ImportRequest& r) { return importFromFile(m, r); };
    }
    // Before the module goes: its objects live in its code.
    ~StartedPlugins()
    {
        // The service goes first, so a utility that is being stopped cannot begin an import any
        // more.
        GetCOREInterface()->importService = nullptr;
        for (GUP* gup : started_) {
            // Each utility is stopped before it deletes itself, in the order they were started.
            gup->Stop();
            gup->DeleteThis();
        }
        // Menus go before the tables, because menu items point at action items that the tables
        // hold.
        GetMenuManager()->Reset();
        GetActionManager()->Clear();
    }

private:
    std::vector<GUP*> started_;
};

std::string plainTitle(const MSTR& title)
{
    // Each "&" is removed, so "&File" becomes "File". Working on bytes is enough, as no byte of a
    // longer UTF-8 character equals "&". The menu command prints titles this way and pick compares
    // them this way, so its output can be typed back.
    std::string t = utf16ToUtf8(title.str());
    t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
    return t;
}

// The table and command of an action item.
bool findAction(ActionItem* item, ActionTableId& table)
{
    // Compares pointers rather than command ids, so equal command numbers in two tables are not
    // mixed up. The table argument is written only when the item is found.
    IActionManager* am = GetActionManager();
    for (int i = 0; i < am->NumActionTables(); ++i) {
        ActionTable* t = am->GetTable(i);
        for (int k = 0; k < t->Count(); ++k)
            if ((*t)[k] == item) {
                table = t->GetId();
                return true;
            }
    }
    return false;
}

int menu()
{
    IMenu* bar = GetMenuManager()->GetMainMenuBar();
    for (int i = 0; i < bar->NumItems(); ++i) {
        IMenuItem* top = bar->GetItem(i);
        std::printf("%s\n", plainTitle(top->GetTitle()).c_str());
        IMenu* sub = top->GetSubMenu();
        // The test of sub lets a top entry without a submenu print just its own title. Deeper
        // submenus are not opened: only the bar and one level below it are shown, which is also as
        // far as pick searches.
        for (int k = 0; sub && k < sub->NumItems(); ++k) {
            IMenuItem* item = sub->GetItem(k);
            ActionTableId table = 0;
            std::printf("  %s", plainTitle(item->GetTitle()).c_str());
            // An item with no action, or with an action that no registered table holds, is printed
            // by title alone; pick refuses such an item.
            if (item->GetActionItem() && findAction(item->GetActionItem(), table))
                std::printf("  (action table 0x%08X command %d)", unsigned(table), item->GetActionItem()->GetId());
            std::printf("\n");
        }
    }
    return 0;
}

int pick(const Args& a)
{
    if (a.positional.size() != 1 || a.positional[0].find('/') == std::string::npos)
        usageError("pick needs MENU/ITEM");
    const std::string& path = a.positional[0];
    // Split at the first slash, so an item title may hold further ones: "File/A/B" looks for item
    // "A/B" in menu "File". A menu whose own title has a slash cannot be named.
    std::string menuTitle = path.substr(0, path.find('/'));
    std::string itemTitle = path.substr(path.find('/') + 1);
    if (!a.scene.empty()) {
        loadScene(a.scene, a);
    } else {
        CurrentScene().clear();
        setPlugcfg(a);
    }
    IMenu* bar = GetMenuManager()->GetMainMenuBar();
    IMenuItem* chosen = nullptr;
    // Both loops stop at the first match. A menu with the right title but without the item does
    // not end the search, so a second menu of the same title is looked through as well.
    for (int i = 0; i < bar->NumItems() && !chosen; ++i) {
        IMenuItem* top = bar->GetItem(i);
        if (plainTitle(top->GetTitle()) != menuTitle || !top->GetSubMenu())
            continue;
        for (int k = 0; k < top->GetSubMenu()->NumItems() && !chosen; ++k)
            if (plainTitle(top->GetSubMenu()->GetItem(k)->GetTitle()) == itemTitle)
                chosen = top->GetSubMenu()->GetItem(k);
    }
    ActionTableId table = 0;
    // The action manager runs a command by table id and command id, but the menu item gives only
    // its action, so the table has to be looked up first.
    if (!chosen || !chosen->GetActionItem() || !findAction(chosen->GetActionItem(), table)) {
        std::fprintf(stderr, "standin-host: no menu item \"%s\" with an action\n", path.c_str());
        return 2;
    }
#ifndef _WIN32
    // Given before the action runs, because the windows it opens play the script while
    // ExecuteAction() is under way.
    WinStandIn::setWindowScript(a.browse);
#endif
    // Made just before the action, so boxes and errors from the plug-ins' start-up or from loading
    // the scene do not count against it.
    Displays displays;
    BOOL ok = GetActionManager()->ExecuteAction(table, chosen->GetActionItem()->GetId());
    bool scriptDone = true;
#ifndef _WIN32
    for (const std::string& p : WinStandIn::windowProblems())
        std::fprintf(stderr, "[window] %s\n", p.c_str());
    // Window problems are only printed. What decides the status is whether an action of the script
    // could not be carried out.
    scriptDone = WinStandIn::scriptProblems().empty();
#endif
    // As with import, the dump is written whatever the action answered, so the scene after a
    // failure can be looked at.
    if (!a.dumpTo.empty() && !writeDump(a.dumpTo))
        return 2;
    if (!ok) {
        std::fprintf(stderr, "standin-host: the action reported failure\n");
        return 1;
    }
    // The user's actions are what the run was asked to do: one that could not be done fails it.
    if (!scriptDone) {
        std::fprintf(stderr, "standin-host: not every --browse action could be carried out\n");
        return 1;
    }
    // Stricter than export and import: an action that answers success still gives status 1 if it
    // showed a message box or logged an error.
    return displays.failed() ? 1 : 0;
}

int dump(const Args& a)
{
    if (a.positional.empty() || a.positional.size() > 2)
        usageError("dump needs SCENE.json [OUT.json]");
    loadScene(a.positional[0], a);
    if (a.positional.size() == 1) {
        // Nothing else goes to standard output here, so it can be piped or redirected as a scene
        // file.
        std::fputs(dumpScene(CurrentScene()).c_str(), stdout);
        return 0;
    }
    return writeDump(a.positional[1]) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv)
{
    Args a = parse(argc, argv);
#ifdef _WIN32
    // The host's own controls, which the plug-ins' dialog resources name.
    if (!RegisterHostControls(GetModuleHandleW(nullptr))) {
        std::fprintf(stderr, "standin-host: the host's controls could not be registered\n");
        return 2;
    }
#endif
    // Handled before a module is looked for, so scene files can be rewritten where no plug-in has
    // been built.
    if (a.command == "dump")
        return dump(a);
    // Refused before the module is loaded. The chain below relies on this list: its last branch
    // takes whatever is left as import, so a new command needs an entry here and a branch there.
    if (a.command != "list" && a.command != "export" && a.command != "import" && a.command != "menu" &&
        a.command != "pick")
        usageError("unknown command \"" + a.command + "\"");
    // The host loads its plug-ins at start-up, before any scene: a module
    // that reads the frame rate while loading sees the host's default.
    auto module = openModule(a);
    int status = 0;
    {
        // The inner block makes this object end before the module, which stays loaded until main()
        // returns.
        StartedPlugins plugins(*module);
        if (a.command == "list")
            status = list(*module);
        else if (a.command == "export")
            status = exportScene(*module, a);
        else if (a.command == "menu")
            status = menu();
        else if (a.command == "pick")
            status = pick(a);
        else
            status = importScene(*module, a);
        // Emptied while the plug-ins still run and the module is loaded, since the scene may hold
        // objects whose code is in the module. The status is only returned after the block, so
        // this happens for failed commands too.
        CurrentScene().clear();
    }
    return status;
}
