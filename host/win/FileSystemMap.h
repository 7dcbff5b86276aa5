// Where a Windows path meets this machine's file system.
#pragma once

#include <string>
#include <string_view>

namespace WinStandIn {

// Maps a native Windows path to a path of this machine: backslashes become
// slashes and a drive letter "X:" becomes the drive root (by default "/", or
// the environment variable VELLANOR_DRIVE_ROOT). A path that has no drive
// letter keeps its form, so a Linux path comes back unchanged.
std::string toLocalPath(std::string_view nativePath);

// The folder that stands for every drive letter.
void setDriveRoot(std::string root);
const std::string& driveRoot();

}  // namespace WinStandIn
