// Where a Windows path meets this machine's file system.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace WinStandIn {

// Maps a native Windows path to a path of this machine: backslashes become
// slashes and a drive letter "X:" becomes the drive root (by default "/", or
// the environment variable VELLANOR_DRIVE_ROOT). A path that has no drive
// letter keeps its form, so a Linux path comes back unchanged. The module's
// narrow paths are UTF-8 (a wide name's lossless form), which is also how
// this machine names its files, so the bytes pass through as they are.
std::string toLocalPath(std::string_view nativePath);

// The same for a wide path, the host's and Windows' own form of a file name:
// its characters become this machine's names (UTF-8) without loss. False,
// with `local` cleared, when the text holds a unit that is no character (a
// lone surrogate): no name here stands for it, and no other file may be
// opened in its place.
bool toLocalPath(std::u16string_view nativePath, std::string& local);

// The simple upper-case mapping of one UTF-16 unit, as NTFS compares names
// (a surrogate is itself): no locale, no full folding.
char16_t upperCaseUnit(char16_t unit);

// How many times SetCurrentDirectory changed the process's current folder.
unsigned long currentFolderChanges();

// The wide file calls made since the last clearing, each by its name: what a
// piece of work costs in Windows' calls. Each call counts itself.
std::map<std::string, unsigned long> fileCallCounts();
void clearFileCallCounts();
void countFileCall(const char* name);

// Called by MoveFileExW once a file's name has moved, while the rename still
// holds the file open; tests open it there. Nothing clears it but another call.
void setRenameHook(std::function<void()> hook);

// The folder that stands for every drive letter.
void setDriveRoot(std::string root);
const std::string& driveRoot();

}  // namespace WinStandIn
