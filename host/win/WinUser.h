// Stand-in for the Windows window, dialog, message-box and file-system
// calls the module makes. Dialogs run from a script instead of a user:
// see DialogScript.h.
#pragma once

#include "host/win/WinApi.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

using HANDLE = void*;
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using LPVOID = void*;
using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;
using WORD = unsigned short;

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr WORD BN_CLICKED = 0;

constexpr int GWLP_USERDATA = -21;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;

constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_BAD_LENGTH = 24;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xffff); }
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xffff); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(lo) | (WPARAM(hi) << 16); }
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))

// Shows a message: the stand-in prints it (and records it, see
// DialogScript.h) and answers as the script says (IDOK by default).
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Runs a modal dialog: WM_INITDIALOG with `init`, then the scripted user
// actions as WM_COMMAND messages. Returns the EndDialog value, or -1 when
// the procedure is null.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM init);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
HWND GetParent(HWND window);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR text, int size);

// The temporary folder with a trailing separator (the environment variable
// TMPDIR, else "/tmp/"); 0 when it does not fit (then the needed size).
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// The file calls below take names as Windows does (WinStandIn::toLocalPath
// maps them to this machine):
// - Outside the long form a name is read as GetFullPathNameW gives it: "/"
//   and "\" both separate, "." and ".." are resolved, the dots and blanks
//   that end a component are dropped (so "a.png." names "a.png"), and a
//   drive-relative ("C:name") or rooted ("\name") name lies on the current
//   drive: drive C: while the current folder lies in the drive root (when
//   that is a folder of its own), else this machine's root.
// - A name of MAX_PATH units or more (248 for CreateDirectoryW), full as
//   above, fails with ERROR_FILENAME_EXCED_RANGE, unless it is given in the
//   long form "\\?\X:\..." (or "\\?\\..." for this machine's rooted
//   paths, "\\?\UNC\server\share\..." for a server's), which is taken
//   literally: "\" is the only separator, "/", "." and ".." are no part of
//   a name there, and a name may end with a dot or a blank.
// - Each component is found under any case of its name (each UTF-16 unit
//   upper-cased by the simple mapping, WinStandIn::upperCaseUnit) when the
//   exact name is not there, as NTFS finds it; a folder's names are indexed,
//   so that look-up costs the length of the name, not of the folder, and the
//   kernel's notes of the folder's changes keep the index true, whoever makes
//   them (a folder where they are not noted, as on a network, is read again).
// - A name with a control character or one of <>:"|?* fails with
//   ERROR_INVALID_NAME (the stand-in holds no streams); so does a unit that
//   is no character here.
// - A reserved device name in any component (CON, PRN, AUX, NUL, COM0-COM9,
//   COM and LPT with a superscript 1-3, LPT0-LPT9, CONIN$, CONOUT$, with any
//   extension and in any case) names the device outside the long form:
//   CreateFileW opens a character device, GetFileAttributesExW answers
//   FILE_ATTRIBUTE_ARCHIVE, and the calls that change the folder fail with
//   ERROR_INVALID_NAME.
// - A call that fails for what this machine's file system answers gets the
//   error Windows gives for that cause: a full disk or quota is
//   ERROR_DISK_FULL, a read-only file system ERROR_WRITE_PROTECT, too many
//   open files ERROR_TOO_MANY_OPEN_FILES, a loop of links
//   ERROR_CANT_RESOLVE_FILENAME; what Windows has no code of its own for is
//   ERROR_ACCESS_DENIED.
// Creates one folder level; fails (ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ...) for the cause, as Windows does.
BOOL CreateDirectoryW(LPCWSTR path, void* security);
// The ...A functions take and give their text in the ANSI code page
// (Windows-1252), as Windows does: a UTF-8 name names another folder there,
// and a character the code page lacks comes back as "?".
BOOL CreateDirectoryA(const char* path, void* security);
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
// A file that is not written, replaced or removed (ERROR_ACCESS_DENIED) while it has
// this attribute; here a file its owner may not write.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// A symbolic link or junction, as FindFirstFileW reports the entry itself.
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
// A file's or folder's attributes: FILE_ATTRIBUTE_DIRECTORY for a folder,
// FILE_ATTRIBUTE_NORMAL or FILE_ATTRIBUTE_READONLY for a file (FILE_ATTRIBUTE_DEVICE for a pipe or a
// device, see GetFileAttributesExW); INVALID_FILE_ATTRIBUTES when
// there is none (ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND when the
// folder it would lie in is missing or no folder).
DWORD GetFileAttributesW(LPCWSTR path);
// Sets or clears FILE_ATTRIBUTE_READONLY of a file; other attributes are not kept here.
BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes);
// Changes the process's current folder; every call that succeeds is counted
// (WinStandIn::currentFolderChanges), so a caller that moves the folder under
// everyone else's relative names shows.
BOOL SetCurrentDirectoryW(LPCWSTR path);
BOOL SetCurrentDirectoryA(const char* path);
// Renames a file; never replaces one: fails with ERROR_ALREADY_EXISTS when
// `newName` exists, as Windows does.
BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName);
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
// Renames a file or folder. Without MOVEFILE_REPLACE_EXISTING an existing
// `newName` fails (ERROR_ALREADY_EXISTS); with it a file is replaced, a folder
// or a read-only file never (ERROR_ACCESS_DENIED). A name that differs only in
// case renames.
BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags);
// Removes a file: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, or
// ERROR_ACCESS_DENIED for a folder or a read-only file.
BOOL DeleteFileW(LPCWSTR name);
// Removes an empty folder: ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file.
BOOL RemoveDirectoryW(LPCWSTR name);

struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0 };
struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x40;
// The time now, as file times count it.
void GetSystemTimeAsFileTime(FILETIME* time);
// A file's attributes, size and last write time; fails as GetFileAttributesW does. What is
// neither a file nor a folder here (a pipe, a device node) shows as
// FILE_ATTRIBUTE_DEVICE, Windows' attribute for a device.
BOOL GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, void* information);

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
// The access a rename or a delete opens its file with.
constexpr DWORD DELETE = 0x00010000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))
// Opens a file; never waits for the other end of a pipe. A folder opens only
// with FILE_FLAG_BACKUP_SEMANTICS (else ERROR_ACCESS_DENIED); CREATE_NEW fails
// with ERROR_FILE_EXISTS on an existing name; CREATE_ALWAYS and OPEN_ALWAYS
// set ERROR_ALREADY_EXISTS when the file was there; a read-only file opens
// for writing never (ERROR_ACCESS_DENIED). Sharing is enforced
// between its opens: one that reads or writes where an open of the file does
// not share that fails with ERROR_SHARING_VIOLATION, and so do an open for
// deletion (DELETE access), DeleteFileW and MoveFileExW of a file open without
// FILE_SHARE_DELETE, in this process or another; MoveFileExW's replace of a file
// open at all, in any process, fails with ERROR_ACCESS_DENIED. MoveFileExW holds its
// file open with DELETE access while it renames it, so an open that reads or
// writes without FILE_SHARE_DELETE fails the same way meanwhile, under the
// old name or the new. INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
// The same with the name in the ANSI code page.
HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;
constexpr DWORD FILE_TYPE_CHAR = 2;
constexpr DWORD FILE_TYPE_PIPE = 3;
DWORD GetFileType(HANDLE file);
BOOL CloseHandle(HANDLE object);

constexpr std::size_t MAX_PATH = 260;
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char16_t cFileName[MAX_PATH];
    char16_t cAlternateFileName[14];
};
// Lists a folder: the pattern's last component is "*" (every entry, "." and
// ".." among them) or a plain name; other wildcards are refused here
// (ERROR_INVALID_PARAMETER). ERROR_FILE_NOT_FOUND when nothing matches,
// ERROR_PATH_NOT_FOUND when the folder is missing; FindNextFileW ends with
// ERROR_NO_MORE_FILES.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found);
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found);
BOOL FindClose(HANDLE search);

// The C runtime's bridge from a Windows handle to a C stream: the descriptor
// owns the handle from then on.
constexpr int _O_RDONLY = 0x0000;
constexpr int _O_WRONLY = 0x0001;
constexpr int _O_BINARY = 0x8000;
int _open_osfhandle(std::intptr_t handle, int flags);
std::FILE* _fdopen(int descriptor, const char* mode);
int _close(int descriptor);
// The current folder as this machine names it.
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
// A variable of the process's environment (this machine's, in UTF-8), its name
// compared without regard to case: the length without the terminator, or the
// size needed (terminator included) when the buffer is too small; 0 and
// ERROR_ENVVAR_NOT_FOUND when there is none.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
// The full path of a file name: a relative name is taken in the current
// folder (joined with "\\"); a name with a drive letter or a leading
// separator is returned as it is. The length without the terminator, or the
// size needed (terminator included) when the buffer is too small; filePart,
// when given, points at the file name in the buffer.
DWORD GetFullPathNameA(const char* fileName, DWORD size, char* buffer, char** filePart);
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart);
// The root of the volume a name lies on, ending with a separator: its drive
// ("C:\", "\\?\C:\" in the long form), its server's share ("\\server\share\")
// or "\" for this machine's rooted names. Fails with ERROR_FILENAME_EXCED_RANGE
// when the buffer is too small.
BOOL GetVolumePathNameW(LPCWSTR fileName, LPWSTR volumePath, DWORD size);
// What a volume root (ending with a separator, else ERROR_INVALID_NAME) tells
// of its volume: the most a name may hold, 255 as NTFS reports it, or less
// where this machine's file system holds less; its file system "NTFS", its
// flags FILE_CASE_PRESERVED_NAMES and FILE_UNICODE_ON_DISK. Each out-value
// may be null; a text buffer too small fails with ERROR_BAD_LENGTH. This
// machine keeps names as UTF-8 and holds each one to that many bytes
// (ERROR_FILENAME_EXCED_RANGE), whatever its UTF-16 units.
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x2;
constexpr DWORD FILE_UNICODE_ON_DISK = 0x4;
BOOL GetVolumeInformationW(LPCWSTR root, LPWSTR volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                           DWORD* maximumComponentLength, DWORD* fileSystemFlags, LPWSTR fileSystemName,
                           DWORD fileSystemNameSize);
