// The settings files behind this machine's links, a file whose reading fails, and a
// disk that fills: made with this machine's own calls.
#include "plugin/tests/SettingsFiles.h"

#include <csignal>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using PluginTest::SettingsFiles;

// The same save, with no file of this process able to grow past a few bytes.
std::string savedOptionsOnAFullDisk()
{
    // The limit covers every file the process writes, so it is in force only around the save. The
    // file the row wrote beforehand is already 23 bytes long, more than the 16 allowed here.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. An unprivileged process may raise it again up to the
    // untouched hard limit, which the restoring call below relies on.
    small.rlim_cur = 16;
    // By default SIGXFSZ ends the process at a write past the limit. Ignoring it before the limit
    // is set makes the write fail with EFBIG instead, the "File too large" the log is expected to
    // quote.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    Tavrin::ExportOptions options(GetCOREInterface());
    options.setAnimationEnd(77);
    options.saveIni();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return "saved";
}

TEST_F(SettingsFiles, LinksReadErrorsAndAFullDiskAreTold)
{
    check({
        {"options: a loop of links",
         [&] {
             // Two links that name each other never lead to a file, so the name is present in the
             // folder but cannot be opened.
             fs::create_symlink(options().string() + ".other", options());
             fs::create_symlink(options(), options().string() + ".other");
         },
         loadedOptions, defaultOptions,
         {u"The options file C:\\plugcfg\\Vellanor.ini could not be read (Permission denied): the default options are "
          u"used."}},
        {"options: a read error", [&] { fs::create_symlink("/proc/self/mem", options()); }, loadedOptions,
         defaultOptions,
         {u"The options file C:\\plugcfg\\Vellanor.ini could not be read (Input/output error): the default options "
          u"are used."}},
        {"options: saved on a full disk, which keeps the options saved before",
         [&] { write(options(), "[Vellanor]\r\nanimEnd=5\r\n"); },
         [&] {
             // Held in a local so that the save comes before the load, as the operands of + have
             // no fixed order of evaluation. Reading 5 and not 77 shows that the earlier file
             // survived.
             const std::string saved = savedOptionsOnAFullDisk();
             return saved + ": " + loadedOptions() + " in " + plugcfgFiles();
         },
         "saved: animEnd 5, normals 1 in Vellanor.ini",
         {u"The options could not be saved to C:\\plugcfg\\Vellanor.ini (File too large): the next export starts "
          u"from the options saved before."}},
        {"library: a loop of links",
         [&] {
             fs::create_symlink(library().string() + ".other", library());
             fs::create_symlink(library(), library().string() + ".other");
         },
         librarySettings, defaultLibrary,
         {u"The settings file C:\\plugcfg\\VellanorWarehouse.ini could not be read (Permission denied): the default "
          u"settings are used."}},
        {"library: a read error", [&] { fs::create_symlink("/proc/self/mem", library()); }, librarySettings,
         defaultLibrary,
         {u"The settings file C:\\plugcfg\\VellanorWarehouse.ini could not be read (Input/output error): the "
          u"default settings are used."}},
    });
}

}  // namespace
