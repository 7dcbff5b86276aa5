/*
 * Runs both settings files through tables of rows, each giving a setup, a read, the text expected
 * from it and the exact log entries. The fixture's check makes the folder anew and resets the
 * configured path before each row, so a row that redirects the path does not affect the next. It
 * clears the log between setup and read, so only messages from the read, or from a save made
 * within it, count. An empty list of messages therefore asserts silence. The first test uses
 * ordinary paths, the second the long form of Windows paths.
 */
#include "plugin/tests/SettingsFiles.h"

#include "base/FileSystem.h"

#include <chrono>

namespace {

using PluginTest::SettingsFiles;

TEST_F(SettingsFiles, WhatEachFileReadsAndWhatItTells)
{
    // Has no trailing separator, so each row can append its own tail, for a folder as well as for
    // a file name in an expected message.
    const std::u16string plugcfg = folder_.wide("plugcfg");
    // The two files settle repeated keys differently: animEnd=5 then animEnd=7 reads as 7, while
    // host=first:81 stays ahead of the later HOST=second:82. A missing file or folder is not
    // reported on reading, which is why the save into the absent folder expects one message, from
    // the save, and none from the load after it.
    check({
        {"options: no file", [] {}, loadedOptions, defaultOptions, {}},
        {"options: the last of a repeated key", [&] { write(options(), "animEnd=5\r\nanimEnd=7\r\nnormals=0\r\n"); },
         loadedOptions, "animEnd 7, normals 0", {}},
        {"options: a name Windows refuses", [&] { CurrentScene().pluginConfigDir = plugcfg + u"\\a|b\\"; },
         loadedOptions, defaultOptions,
         {u"The options file " + plugcfg + u"\\a|b\\Vellanor.ini could not be read (Invalid argument): the default "
          u"options are used."}},
        {"options: a device's name", [&] { CurrentScene().pluginConfigDir = plugcfg + u"\\CON\\"; },
         loadedOptions, defaultOptions,
         {u"The options file " + plugcfg + u"\\CON\\Vellanor.ini is not a regular file: the default options are "
          u"used."}},
        {"options: saved whole", [] {}, savedOptions, "animEnd 77, normals 1", {}},
        {"options: saved into a folder that is not there",
         [&] { CurrentScene().pluginConfigDir = folder_.wide("gone\\"); }, savedOptions, defaultOptions,
         {u"The options could not be saved to " + folder_.wide("gone\\Vellanor.ini") +
          u" (No such file or directory): the next export starts from the options saved before."}},
        {"options: saved over a read-only file, which is kept", [&] { write(options(), "animEnd=5\r\n"); },
         [&] { return optionsAfterASaveOverAReadOnlyFile(); }, "animEnd 5, normals 1 in Vellanor.ini",
         {u"The options could not be saved to " + plugcfg +
          u"\\Vellanor.ini (Permission denied): the next export starts from the options saved before."}},
        {"options: saved past the part files stopped saves left",
         [&] {
             // Three different values tell the sources apart: 5 is the old file, 6 the leftover
             // parts and 77 the new save. Reading 77 with Vellanor.ini alone in the folder shows
             // that the save got past both parts and that neither remains.
             write(options(), "animEnd=5\r\n");
             const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
             for (const char* part : {".vellanor-part", ".2.vellanor-part"}) {
                 write(options().string() + part, "animEnd=6");
                 // Must follow the write, which would set the time back to now. The parts then
                 // carry an age of one hour, as leftovers of earlier saves.
                 std::filesystem::last_write_time(options().string() + part, anHourAgo);
             }
         },
         [&] { return optionsAfterASave(); }, "animEnd 77, normals 1 in Vellanor.ini", {}},
        {"library: the first of a repeated key",
         [&] { write(library(), "[VellanorWarehouse]\r\nhost=first:81\r\nHOST=second:82\r\nstallSeconds=5\r\n"); },
         librarySettings, "first:81, stall 5", {}},
    });
}

// The settings folder in Windows' long form is its plain folder: both files are read and
// saved there. A long form that stands for no plain folder keeps its name for the file
// calls, which refuse it, never for a server's name or another folder.
TEST_F(SettingsFiles, ALongFormFolderIsItsPlainFolder)
{
    const std::u16string longForm = u"\\\\?\\" + folder_.wide("plugcfg\\");
    // The expected messages take the refusal's wording from the constant that the file code
    // exposes, so the two cannot drift apart. Widening it character by character is right for
    // ASCII text only.
    const std::string refusedText = Orvane::Files::LONG_FORM_REFUSED;
    const std::u16string refused(refusedText.begin(), refusedText.end());
    check({
        {"options: read from the long form",
         [&] {
             // options() builds its path from the test folder and not from pluginConfigDir, so the
             // file lands in the plain folder whichever form is configured afterwards.
             write(options(), "animEnd=5\r\nnormals=0\r\n");
             CurrentScene().pluginConfigDir = longForm;
         },
         loadedOptions, "animEnd 5, normals 0", {}},
        {"options: saved into the long form", [&] { CurrentScene().pluginConfigDir = longForm; },
         [&] { return optionsAfterASave(); }, "animEnd 77, normals 1 in Vellanor.ini", {}},
        {"options: the long form without its separator",
         [&] {
             write(options(), "animEnd=6\r\n");
             // Drops the closing separator, so the file name can no longer simply be appended to
             // the folder. Reading 6 shows that the file inside the folder is still found.
             CurrentScene().pluginConfigDir = longForm.substr(0, longForm.size() - 1);
         },
         loadedOptions, "animEnd 6, normals 1", {}},
        {"options: a long form relative to nothing", [&] {
             // The file in the real folder is a decoy: falling back to that folder would read 5
             // instead of the default 2147483647.
             write(options(), "animEnd=5\r\n");
             CurrentScene().pluginConfigDir = u"\\\\?\\plugcfg\\";
         },
         loadedOptions, defaultOptions,
         {u"The options file \\\\?\\plugcfg\\Vellanor.ini " + refused + u": the default options are used."}},
        {"options: a long form with a step up", [&] {
             write(options(), "animEnd=5\r\n");
             // Resolved, the step up would lead back to plugcfg and its animEnd=5. The defaults
             // expected here show that the path is refused as written instead.
             CurrentScene().pluginConfigDir = u"\\\\?\\" + folder_.wide("plugcfg\\..\\plugcfg\\");
         },
         loadedOptions, defaultOptions,
         {u"The options file \\\\?\\" + folder_.wide("plugcfg\\..\\plugcfg\\Vellanor.ini") + u" " + refused +
          u": the default options are used."}},
        {"options: saved into a long form relative to nothing",
         [&] { CurrentScene().pluginConfigDir = u"\\\\?\\plugcfg\\"; }, savedOptions, defaultOptions,
         {u"The options could not be saved to \\\\?\\plugcfg\\Vellanor.ini, which " + refused +
          u": the next export starts from the options saved before.",
          u"The options file \\\\?\\plugcfg\\Vellanor.ini " + refused + u": the default options are used."}},
        {"library: a long form relative to nothing",
         [&] {
             // Also a decoy: long:81 would show up if the refused path were replaced by the plain
             // folder.
             write(library(), "[VellanorWarehouse]\r\nhost=long:81\r\n");
             CurrentScene().pluginConfigDir = u"\\\\?\\plugcfg\\";
         },
         librarySettings, defaultLibrary,
         {u"The settings file \\\\?\\plugcfg\\VellanorWarehouse.ini " + refused +
          u": the default settings are used."}},
        {"library: read from the long form",
         [&] {
             write(library(), "[VellanorWarehouse]\r\nhost=long:81\r\nstallSeconds=5\r\n");
             CurrentScene().pluginConfigDir = longForm;
         },
         librarySettings, "long:81, stall 5", {}},
    });
}

}  // namespace
