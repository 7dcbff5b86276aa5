// Stand-in for the Windows window, dialog, message-box and file-system
// calls the module makes. Dialogs run from a script instead of a user:
// see DialogScript.h.
#pragma once

#include "host/win/WinApi.h"

#include <cstdint>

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
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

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
// Creates one folder level; fails (ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND)
// as Windows does. Windows paths are mapped with WinStandIn::toLocalPath; a
// wide name that has no lossless form there fails with ERROR_INVALID_NAME.
BOOL CreateDirectoryW(LPCWSTR path, void* security);
// The ...A functions take and give their text in the ANSI code page
// (Windows-1252), as Windows does: a UTF-8 name names another folder there,
// and a character the code page lacks comes back as "?".
BOOL CreateDirectoryA(const char* path, void* security);
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// A file's or folder's attributes: FILE_ATTRIBUTE_DIRECTORY for a folder,
// FILE_ATTRIBUTE_NORMAL for any other file; INVALID_FILE_ATTRIBUTES when
// there is none (ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND when the
// folder it would lie in is missing or no folder).
DWORD GetFileAttributesW(LPCWSTR path);
// Changes the process's current folder; every call that succeeds is counted
// (WinStandIn::currentFolderChanges), so a caller that moves the folder under
// everyone else's relative names shows.
BOOL SetCurrentDirectoryW(LPCWSTR path);
BOOL SetCurrentDirectoryA(const char* path);
// Renames a file; never replaces one: fails with ERROR_ALREADY_EXISTS when
// `newName` exists, as Windows does.
BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName);
// The current folder as this machine names it.
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
// The full path of a file name: a relative name is taken in the current
// folder (joined with "\\"); a name with a drive letter or a leading
// separator is returned as it is. The length without the terminator, or the
// size needed (terminator included) when the buffer is too small; filePart,
// when given, points at the file name in the buffer.
DWORD GetFullPathNameA(const char* fileName, DWORD size, char* buffer, char** filePart);
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart);
