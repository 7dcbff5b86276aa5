// The Windows facts the module relies on, one row each, run through the file
// seam and the base conversions: on Windows (and Wine) and on the stand-in.
// Each row expects what Windows documents; where Wine is known to differ
// from the documentation, the row says so and expects what Wine does there.
// Every row also checks that nothing is written beside what it asks for.
#include "base/FileSystem.h"
#include "base/StringUtils.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <filesystem>
#include <stdlib.h>
#include <sys/resource.h>

#include "host/win/FileSystemMap.h"
#include "host/win/WinUser.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Files = Orvane::Files;
using Orvane::StringUtils;

namespace {

#ifdef _WIN32
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide units are UTF-16 units");
const wchar_t* win(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
wchar_t* win(char16_t* text)
{
    return reinterpret_cast<wchar_t*>(text);
}
bool onWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#else
const char16_t* win(const std::u16string& text)
{
    return text.c_str();
}
char16_t* win(char16_t* text)
{
    return text;
}
bool onWine()
{
    return false;
}
#endif

std::u16string wide(const std::string& utf8)
{
    return StringUtils::utf8ToWide(utf8);
}

std::string utf8(const std::u16string& text)
{
    return StringUtils::wideToUtf8(text);
}

std::string hex(const std::u16string& text)
{
    std::string out;
    char unit[8];
    for (char16_t c : text) {
        std::snprintf(unit, sizeof unit, "%s%04x", out.empty() ? "" : " ", unsigned(c));
        out += unit;
    }
    return out;
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char unit[8];
    for (unsigned char c : bytes) {
        std::snprintf(unit, sizeof unit, "%s%02x", out.empty() ? "" : " ", unsigned(c));
        out += unit;
    }
    return out;
}

// The Windows call itself, bypassing the seam: what the name does there.
std::string rawCreate(const std::u16string& name, DWORD disposition = CREATE_NEW)
{
    SetLastError(0);
    const HANDLE h = CreateFileW(win(name), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "error " + std::to_string(GetLastError());
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    return type == FILE_TYPE_DISK ? "file" : "device";
}

std::string rawFolder(const std::u16string& name)
{
    SetLastError(0);
    return CreateDirectoryW(win(name), nullptr) ? "made" : "error " + std::to_string(GetLastError());
}

std::string kindName(Files::Kind kind)
{
    switch (kind) {
    case Files::Kind::MISSING: return "missing";
    case Files::Kind::REGULAR: return "regular";
    case Files::Kind::FOLDER: return "folder";
    case Files::Kind::OTHER: return "other";
    }
    return "?";
}

std::string errnoName(int code)
{
    switch (code) {
    case ENOENT: return "ENOENT";
    case EACCES: return "EACCES";
    case EEXIST: return "EEXIST";
    case EINVAL: return "EINVAL";
    case ENAMETOOLONG: return "ENAMETOOLONG";
    case ENOSPC: return "ENOSPC";
    case EMFILE: return "EMFILE";
    case ENOTEMPTY: return "ENOTEMPTY";
    default: return "errno " + std::to_string(code);
    }
}

// One row's own folder, named as a Windows user names it (absolute, with a
// drive letter), and what the seam does in it.
struct Folder {
    std::string path;  // UTF-8, ends with a separator
    char16_t drive = u'C';

    std::string at(const std::string& name) const { return path + name; }
    std::u16string wat(const std::string& name) const { return wide(path + name); }
    std::u16string longForm(const std::string& name) const { return u"\\\\?\\" + wat(name); }
    // The folder without its drive: a rooted name.
    std::string rooted(const std::string& name) const { return path.substr(2) + name; }

    bool put(const std::string& name, const std::string& content) const
    {
        Files::File file = Files::openForWriting(at(name));
        return file && std::fwrite(content.data(), 1, content.size(), file.get()) == content.size();
    }
    static std::string read(const std::string& fullName)
    {
        Files::File file = Files::openForReading(fullName);
        if (!file)
            return "refused " + errnoName(errno);
        std::string text;
        char buffer[256];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
            text.append(buffer, got);
        return text;
    }
    static std::string writing(const std::string& fullName)
    {
        errno = 0;
        return Files::openForWriting(fullName, Files::Create::NEW_ONLY) ? "written" : "refused " + errnoName(errno);
    }
    // The folder's entries in byte order, a folder with a separator after it.
    std::string listing(const std::string& name = std::string()) const
    {
        std::vector<Files::Entry> entries;
        if (!Files::listFolder(at(name), entries))
            return "not listed";
        std::vector<std::string> names;
        for (const Files::Entry& e : entries)
            names.push_back(e.name + (e.folder ? "\\" : ""));
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& n : names)
            text += (text.empty() ? "" : "|") + n;
        return text;
    }
};

struct Fact {
    const char* documented;  // what Windows documents
    std::function<std::string(const Folder&)> observe;
    std::string windows;              // the documented outcome, which the stand-in follows
    std::optional<std::string> wine = std::nullopt;  // where Wine is known to differ from the documentation
};

std::string deepName(int levels, std::size_t width)
{
    std::string name;
    for (int i = 0; i < levels; ++i)
        name += (name.empty() ? "" : "\\") + std::string(width, char('a' + i));
    return name;
}

// Makes each folder of `name` in `folder` through the seam.
bool makeFolders(const Folder& folder, const std::string& name)
{
    for (std::size_t at = name.find('\\'); ; at = name.find('\\', at + 1)) {
        if (!Files::makeFolder(folder.at(name.substr(0, at))))
            return false;
        if (at == std::string::npos)
            return true;
    }
}

// The parts of an observation, in order: a braced list is evaluated left to right.
std::string all(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ";") + part;
    return text;
}

std::string flag(bool value)
{
    return value ? "1" : "0";
}

const std::vector<Fact>& facts()
{
    static const std::vector<Fact> table = {
        {"Names are compared without case; a listing gives the name as it was made",
         [](const Folder& f) {
             f.put("Scene.DAE", "x");
             return all({Folder::read(f.at("scene.dae")), kindName(Files::kindOf(f.at("SCENE.dae"))),
                         flag(Files::sameFile(f.at("\xC3\x89t\xC3\xA9\\a.png"), f.at("\xC3\xA9T\xC3\x89\\A.PNG"))),
                         f.listing()});
         },
         "x;regular;1;Scene.DAE"},
        {"Outside the long form the dots and blanks that end a name are dropped: another file is named",
         [](const Folder& f) {
             return all({rawCreate(f.wat("dot.png.")), rawCreate(f.wat("blank.png ")), f.listing()});
         },
         "file;file;blank.png|dot.png"},
        {"The long form \\\\?\\ takes such names literally and makes them",
         [](const Folder& f) {
             return all({rawCreate(f.longForm("ldot.png.")), rawCreate(f.longForm("lblank.png ")), f.listing()});
         },
         "file;file;lblank.png |ldot.png."},
        {"The seam refuses a name ending with a dot or a blank in both forms, never opening the file it would name",
         [](const Folder& f) {
             f.put("keep.png", "keep");
             rawCreate(f.longForm("keep.png."));
             return all({Folder::writing(f.at("keep.png.")), Folder::writing(f.at("keep.png ")),
                         Folder::writing(utf8(f.longForm("keep.png "))), Folder::read(f.at("keep.png.")),
                         Folder::read(utf8(f.longForm("keep.png."))), Folder::read(f.at("keep.png")), f.listing()});
         },
         "refused EINVAL;refused EINVAL;refused EINVAL;refused EINVAL;refused EINVAL;keep;keep.png|keep.png."},
        {"Reserved device names, with any extension, blanks before it and superscript digits, name devices: no file",
         [](const Folder& f) {
             for (const char* name : {"NUL.png", "nul .png", "COM\xC2\xB9.jpg", "lpt\xC2\xB2.txt", "CON", "aux.dae"})
                 rawCreate(f.wat(name), CREATE_ALWAYS);
             return f.listing();
         },
         "", std::string("COM\xC2\xB9.jpg|lpt\xC2\xB2.txt")},
        {"The seam takes a reserved device name for no file and opens none",
         [](const Folder& f) {
             std::string seen;
             for (const char* name : {"NUL.png", "nul .png", "COM1.jpg", "COM\xC2\xB9.jpg", "LPT\xC2\xB3", "CONOUT$.x"}) {
                 seen += kindName(Files::kindOf(f.at(name)));
                 seen += " " + Folder::writing(f.at(name)) + ";";
             }
             return seen + f.listing();
         },
         "other refused EINVAL;other refused EINVAL;other refused EINVAL;other refused EINVAL;"
         "other refused EINVAL;other refused EINVAL;"},
        {"<>\"|?* are in no name (ERROR_INVALID_NAME)",
         [](const Folder& f) {
             std::string seen;
             for (const char* c : {"<", ">", "\"", "|", "?", "*"}) {
                 seen += rawCreate(f.wat(std::string("a") + c + "b.png"));
                 seen += " " + Folder::writing(f.at(std::string("a") + c + "b.png")) + ";";
             }
             return seen + f.listing();
         },
         "error 123 refused EINVAL;error 123 refused EINVAL;error 123 refused EINVAL;error 123 refused EINVAL;"
         "error 123 refused EINVAL;error 123 refused EINVAL;"},
        {"A colon names a stream of the file before it: no other entry in the folder",
         [](const Folder& f) {
             f.put("scene.dae", "keep");
             rawCreate(f.wat("scene.dae:hidden"), CREATE_ALWAYS);
             return f.listing();
         },
         "scene.dae", std::string("scene.dae|scene.dae:hidden")},
        {"The seam refuses a stream name: nothing is written into or beside the file",
         [](const Folder& f) {
             f.put("scene.dae", "keep");
             return all({Folder::writing(f.at("scene.dae:hidden")), Folder::read(f.at("scene.dae:hidden")),
                         kindName(Files::kindOf(f.at("scene.dae:hidden"))), flag(Files::makeFolder(f.at("scene.dae:x"))),
                         Folder::read(f.at("scene.dae")), f.listing()});
         },
         "refused EINVAL;refused EINVAL;missing;0;keep;scene.dae"},
        {"\\\\?\\ and \\\\?\\UNC\\ are the long forms of drive and server names",
         [](const Folder& f) {
             f.put("Long.png", "L");
             return all({Folder::read(utf8(f.longForm("long.png"))),
                         flag(Files::sameFile("\\\\?\\C:\\a\\B.png", "c:\\A\\b.png")),
                         flag(Files::sameFile("\\\\?\\UNC\\srv\\sh\\a.png", "\\\\srv\\sh\\A.png")),
                         flag(Files::sameFile("\\\\?\\UNC\\srv\\sh\\a.png", "\\\\?\\srv\\sh\\a.png")),
                         kindName(Files::kindOf("\\\\?\\UNC\\nosuchserver\\share\\a.png")), f.listing()});
         },
         "L;1;1;0;missing;Long.png"},
        {"\\??\\ is the object manager's name of a drive: Windows opens \\??\\C:\\x as C:\\x. The seam refuses it,"
         " as it refuses the device namespace, and the long form with / as its plain name",
         [](const Folder& f) {
             f.put("plain.png", "P");
             return all({rawCreate(u"\\??\\" + f.wat("object.png")), Folder::read(utf8(u"\\??\\" + f.wat("plain.png"))),
                         Folder::writing(utf8(u"\\??\\" + f.wat("seam.png"))),
                         flag(Files::makeFolder(utf8(u"\\??\\" + f.wat("dir")))),
                         kindName(Files::kindOf(utf8(u"\\??\\" + f.wat("plain.png")))),
                         Folder::read(utf8(u"//?/" + f.wat("plain.png"))), f.listing()});
         },
         "file;refused EINVAL;refused EINVAL;0;missing;P;object.png|plain.png"},
        {"Drive-relative (C:name) names are in the drive's current folder, rooted (\\name) ones on the current drive,"
         " in the short and the long form",
         [](const Folder& f) {
             char16_t before[1024];
             if (GetCurrentDirectoryW(1024, win(before)) == 0 || !SetCurrentDirectoryW(win(f.wat(""))))
                 return std::string("no current folder");
             const std::string drive = utf8(std::u16string(1, f.drive)) + ":";
             const std::string deep = deepName(5, 60);
             const std::string seen = all({flag(bool(Files::openForWriting(drive + "rel.png"))),
                                           flag(bool(Files::openForWriting(f.rooted("rooted.png")))),
                                           flag(Files::makeFolder(drive + "x\\..\\dotted"))});
             for (std::size_t at = deep.find('\\'); at != std::string::npos; at = deep.find('\\', at + 1))
                 Files::makeFolder(drive + deep.substr(0, at));
             Files::makeFolder(drive + deep);
             if (Files::File file = Files::openForWriting(drive + deep + "\\deep.png"))
                 std::fputs("d", file.get());
             SetCurrentDirectoryW(win(before));
             return all({seen, Folder::read(f.at(deep + "\\deep.png")), f.listing()});
         },
         "1;1;1;d;" + std::string(60, 'a') + "\\|dotted\\|rel.png|rooted.png"},
        {"A short name of MAX_PATH (260) or more fails",
         [](const Folder& f) {
             const std::string deep = deepName(5, 50);
             makeFolders(f, deep);
             const std::string made = rawCreate(f.wat(deep + "\\f.png"));
             return all({made == "file" ? "file" : "fails", f.listing(deep)});
         },
         "fails;", std::string("file;f.png")},
        {"A short folder name leaves room for an 8.3 name: 248 units or more fail",
         [](const Folder& f) {
             const std::size_t pad = 250 - std::min<std::size_t>(f.path.size(), 40);
             const std::string made = rawFolder(f.wat(std::string(pad, 'f')));
             return all({made == "made" ? "made" : "fails", flag(Files::makeFolder(f.at(std::string(pad, 'g')))),
                         f.listing()});
         },
         "fails;1;<g>\\", std::string("made;1;<f>\\|<g>\\")},
        {"Past MAX_PATH the seam passes the long form: files and folders are made, read, listed, moved and removed",
         [](const Folder& f) {
             const std::string deep = deepName(6, 60);
             const bool made = makeFolders(f, deep);
             const bool written = f.put(deep + "\\a.png", "long");
             const bool moved = Files::moveFile(f.at(deep + "\\a.png"), f.at(deep + "\\b.png"), false);
             const std::string content = Folder::read(f.at(deep + "\\b.png"));
             const std::string listed = f.listing(deep);
             const bool removed = Files::removeFile(f.at(deep + "\\b.png")) && Files::removeFolder(f.at(deep));
             return all({flag(made) + flag(written) + flag(moved) + flag(removed), content, listed, f.listing()});
         },
         "1111;long;b.png;" + std::string(60, 'a') + "\\"},
        {"A component holds at most 255 units; a longer one is no name (not a missing file)",
         [](const Folder& f) {
             const std::string fits = Folder::writing(f.at(std::string(255, 'c')));
             errno = 0;
             const bool written = bool(Files::openForWriting(f.at(std::string(256, 'd'))));
             const int code = errno;
             return all({fits, written ? "written" : code == ENOENT ? "missing" : "refused", f.listing()});
         },
         "written;refused;<c>", std::string("written;missing;<c>")},
        {"GetVolumePathNameW gives the root of a name's volume, ending with a separator, and"
         " GetVolumeInformationW that volume's limit on a component, 255 units on NTFS",
         [](const Folder& f) {
             const std::u16string name = f.wat("x.dae");
             char16_t root[MAX_PATH + 1] = {};
             const bool found = GetVolumePathNameW(win(name), win(root), MAX_PATH + 1);
             const std::u16string given(root);
             DWORD most = 0;
             const bool told = GetVolumeInformationW(win(given), nullptr, 0, nullptr, &most, nullptr, nullptr, 0);
             return all({flag(found) + flag(!given.empty() && given.back() == u'\\') + flag(told),
                         std::to_string(most), std::to_string(Files::nameLengthLimit(f.at("x.dae"))), f.listing()});
         },
         "111;255;255;"},
        {"Sharing: a file being written is read by a reader that shares writing, never written twice,"
         " removed or replaced",
         [](const Folder& f) {
             f.put("other.txt", "other");
             Files::File writer = Files::openForWriting(f.at("s.txt"));
             if (!writer)
                 return std::string("not written");
             std::fputs("w", writer.get());
             std::fflush(writer.get());
             std::string seen = all({Files::openForWriting(f.at("s.txt")) ? "second" : "no second",
                                     Folder::read(f.at("s.txt")), flag(Files::removeFile(f.at("s.txt"))),
                                     flag(Files::moveFile(f.at("other.txt"), f.at("s.txt"), true))});
             writer.reset();
             return all({seen, Folder::read(f.at("s.txt")), flag(Files::removeFile(f.at("s.txt"))), f.listing()});
         },
         "no second;w;0;0;w;1;other.txt"},
        {"Replacing: a file open, even with every sharing, is not replaced while the open lasts (error 5); the"
         " seam's replace waits out a short one",
         [](const Folder& f) {
             f.put("a.txt", "A");
             f.put("b.txt", "B");
             HANDLE held = CreateFileW(win(f.wat("b.txt")), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
             if (held == INVALID_HANDLE_VALUE)
                 return std::string("not opened");
             const bool plain = MoveFileExW(win(f.wat("a.txt")), win(f.wat("b.txt")), MOVEFILE_REPLACE_EXISTING);
             const std::string error = plain ? "" : std::to_string(GetLastError());
             std::thread closer([held] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
                 CloseHandle(held);
             });
             const bool waited = Files::moveFile(f.at("a.txt"), f.at("b.txt"), true);
             closer.join();
             return all({flag(plain), error, flag(waited), Folder::read(f.at("b.txt")), f.listing()});
         },
         "0;5;1;A;b.txt"},
        {"A read-only file is not replaced, opened for writing or removed (error 5); the seam does not replace one",
         [](const Folder& f) {
             f.put("a.txt", "A");
             f.put("ro.txt", "R");
             const bool marked = SetFileAttributesW(win(f.wat("ro.txt")), FILE_ATTRIBUTE_READONLY);
             const DWORD attributes = GetFileAttributesW(win(f.wat("ro.txt")));
             const bool shown = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
             errno = 0;
             const bool replaced = Files::moveFile(f.at("a.txt"), f.at("ro.txt"), true);
             const int code = errno;
             SetLastError(0);
             const bool moved = MoveFileExW(win(f.wat("a.txt")), win(f.wat("ro.txt")), MOVEFILE_REPLACE_EXISTING);
             const std::string moveError = moved ? "" : std::to_string(GetLastError());
             const std::string written = rawCreate(f.wat("ro.txt"), OPEN_EXISTING);
             SetLastError(0);
             const bool removed = DeleteFileW(win(f.wat("ro.txt")));
             const std::string removeError = removed ? "" : std::to_string(GetLastError());
             const std::string content = Folder::read(f.at("ro.txt"));
             SetFileAttributesW(win(f.wat("ro.txt")), FILE_ATTRIBUTE_NORMAL);
             return all({flag(marked) + flag(shown), flag(replaced) + (replaced ? "" : errnoName(code)),
                         flag(moved) + moveError, written, flag(removed) + removeError, content, f.listing()});
         },
         "11;0EACCES;05;error 5;05;R;a.txt|ro.txt",
         // Wine running as root replaces, writes and removes it.
         std::string("11;0EACCES;1;file;1;refused ENOENT;")},
        {"Moving: a taken name is replaced only when asked and never a folder; folders move; a name's case changes",
         [](const Folder& f) {
             f.put("a.txt", "A");
             f.put("b.txt", "B");
             Files::makeFolder(f.at("d1"));
             Files::makeFolder(f.at("d2"));
             const bool kept = Files::moveFile(f.at("a.txt"), f.at("b.txt"), false);
             const int code = errno;
             return all({flag(kept) + errnoName(code), Folder::read(f.at("b.txt")),
                         flag(Files::moveFile(f.at("a.txt"), f.at("b.txt"), true)), Folder::read(f.at("b.txt")),
                         kindName(Files::kindOf(f.at("a.txt"))), flag(Files::moveFile(f.at("b.txt"), f.at("d1"), true)),
                         flag(Files::moveFile(f.at("d1"), f.at("d2"), true)),
                         flag(Files::moveFile(f.at("d1"), f.at("d3"), false)),
                         flag(Files::moveFile(f.at("b.txt"), f.at("B.TXT"), false)), f.listing()});
         },
         "0EEXIST;B;1;A;missing;0;0;1;1;B.TXT|d2\\|d3\\",
         // Wine reports the case-only rename done but keeps the old name.
         std::string("0EEXIST;B;1;A;missing;0;0;1;1;b.txt|d2\\|d3\\")},
        {"A listing holds each entry once, in no promised order",
         [](const Folder& f) {
             for (const char* name : {"b.png", "C.png", "a.png", "_x", "Z"})
                 f.put(name, "");
             std::vector<Files::Entry> entries;
             Files::listFolder(f.at(""), entries);
             return all({std::to_string(entries.size()), f.listing()});
         },
         "5;C.png|Z|_x|a.png|b.png"},
        {"The ANSI code page is 1252; its five unassigned bytes are the C1 controls; what it lacks becomes '?',"
         " never a look-alike",
         [](const Folder&) {
             return all({hex(StringUtils::ansiToWide("\x80\x81\x9f\xff")),
                         hex(StringUtils::wideToAnsi(u"\u0100\u2215\uFF0F\u0416\u20AC\u00E9")),
                         StringUtils::ansiToUtf8("caf\xE9")});
         },
         "20ac 0081 0178 00ff;3f 3f 3f 3f 80 e9;caf\xC3\xA9"},
        {"UTF-8: each invalid byte becomes U+FFFD, or the call fails with ERROR_NO_UNICODE_TRANSLATION when asked;"
         " a lone surrogate likewise; the module's conversions refuse both",
         [](const Folder&) {
             char16_t units[16];
             const int n = MultiByteToWideChar(CP_UTF8, 0, "a\xC0\xAF" "b", 4, win(units), 16);
             SetLastError(0);
             const int strict = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC0\xAF", 3, win(units), 16);
             const DWORD strictError = GetLastError();
             const std::u16string lone = {u'a', char16_t(0xD800), u'b'};
             char bytes[16];
             const int m = WideCharToMultiByte(CP_UTF8, 0, win(lone), 3, bytes, 16, nullptr, nullptr);
             SetLastError(0);
             const int strictBack = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, win(lone), 3, bytes, 16,
                                                        nullptr, nullptr);
             const DWORD strictBackError = GetLastError();
             return all({hex(std::u16string(units, std::size_t(n > 0 ? n : 0))),
                         std::to_string(strict) + " " + std::to_string(strictError),
                         hex(std::string(bytes, std::size_t(m > 0 ? m : 0))),
                         std::to_string(strictBack) + " " + std::to_string(strictBackError),
                         flag(StringUtils::tryUtf8ToWide("a\xC0\xAF").has_value()) +
                             flag(StringUtils::tryWideToUtf8(lone).has_value())});
         },
         "0061 fffd fffd 0062;0 1113;61 ef bf bd 62;0 1113;00"},
        {"For UTF-8 the default character and its flag must be null (ERROR_INVALID_PARAMETER)",
         [](const Folder&) {
             const std::u16string text = u"a";
             char bytes[4];
             BOOL used = FALSE;
             SetLastError(0);
             const int n = WideCharToMultiByte(CP_UTF8, 0, win(text), 1, bytes, 4, nullptr, &used);
             return std::to_string(n) + " " + std::to_string(GetLastError());
         },
         "0 87", std::string("1 0")},
        {"DWORD is 32 bits and size_t 64 on 64-bit Windows; the module's wide unit is 16 bits",
         [](const Folder&) {
             return std::to_string(sizeof(DWORD)) + std::to_string(sizeof(std::size_t)) +
                    std::to_string(sizeof(char16_t));
         },
         "482"},
        {"long is 32 bits and wchar_t 16 on Windows (this machine's own widths where the stand-in runs)",
         [](const Folder&) { return std::to_string(sizeof(long)) + std::to_string(sizeof(wchar_t)); },
#ifdef _WIN32
         "42"},
#else
         std::to_string(sizeof(long)) + std::to_string(sizeof(wchar_t))},
#endif
    };
    return table;
}

// A fresh folder for the table: a temporary folder on Windows, drive C: of
// the stand-in otherwise.
class WindowsFacts : public testing::Test {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        char16_t temp[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, win(temp));
        ASSERT_GT(n, 0u);
        top = utf8(std::u16string(temp, n)) + "facts-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount64());
        ASSERT_EQ(Files::kindOf(top), Files::Kind::MISSING);
        ASSERT_TRUE(Files::makeFolder(top));
        top += "\\";
        drive = temp[0];
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "windows-facts-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        local = pattern;
        savedRoot = WinStandIn::driveRoot();
        WinStandIn::setDriveRoot(local);
        top = "C:\\facts\\";
        ASSERT_TRUE(Files::makeFolder(top));
#endif
    }
    void TearDown() override
    {
#ifdef _WIN32
        removeTree(u"\\\\?\\" + wide(top.substr(0, top.size() - 1)));
#else
        WinStandIn::setDriveRoot(savedRoot);
        std::error_code ignored;
        std::filesystem::remove_all(local, ignored);
#endif
    }
#ifdef _WIN32
    // Whatever a row left, dotted names and streams made into files by Wine included.
    static void removeTree(const std::u16string& folder)
    {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(win(folder + u"\\*"), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
                if (name == u"." || name == u"..")
                    continue;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(folder + u"\\" + name);
                else
                    DeleteFileW(win(folder + u"\\" + name));
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(win(folder));
    }
#else
    std::string local;
    std::string savedRoot;
#endif
    std::string top;
    char16_t drive = u'C';
};

TEST_F(WindowsFacts, EachFactHoldsThroughTheSeam)
{
    const bool wine = onWine();
    const std::vector<Fact>& table = facts();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Fact& fact = table[i];
        Folder folder{top + "r" + std::to_string(i) + "\\", drive};
        ASSERT_TRUE(Files::makeFolder(folder.path)) << folder.path;
        const bool asWine = wine && fact.wine.has_value();
        std::string expected = asWine ? *fact.wine : fact.windows;
        std::string observed = fact.observe(folder);
        // Long runs of one letter are shown as <letter>.
        for (std::string* text : {&expected, &observed})
            for (char c = 'a'; c <= 'z'; ++c) {
                const std::string run(200, c);
                for (std::size_t at; (at = text->find(run)) != std::string::npos;) {
                    std::size_t end = at;
                    while (end < text->size() && (*text)[end] == c)
                        ++end;
                    text->replace(at, end - at, std::string("<") + c + ">");
                }
            }
        EXPECT_EQ(observed, expected) << fact.documented
                                      << (asWine ? " (Wine is known to differ from the documentation here)" : "");
    }
}

// A file opened past what the C runtime holds (Wine's 512 streams) or this machine's
// descriptors is refused as too many open files, never with no cause.
TEST_F(WindowsFacts, FilesOpenedPastTheLimitAreToldAsTooManyOpenFiles)
{
#ifndef _WIN32
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &small), 0);
#endif
    Folder folder{top};
    ASSERT_TRUE(folder.put("held.txt", "held"));
    std::vector<Files::File> open;
    int error = 0;
    for (int i = 0; i < 4000; ++i) {
        errno = 0;
        Files::File file = Files::openForReading(folder.at("held.txt"));
        if (!file) {
            error = errno;
            break;
        }
        open.push_back(std::move(file));
    }
    const std::size_t held = open.size();
    open.clear();
#ifndef _WIN32
    setrlimit(RLIMIT_NOFILE, &saved);
#endif
    EXPECT_LT(held, 4000u);
    EXPECT_EQ(errnoName(error), errnoName(EMFILE)) << held << " files open";
}

// The causes Windows gives a failed file call, as the seam tells them in errno
// and the C runtime in words: a full disk (a create or a write on a full
// volume, or a full quota) is no refusal.
TEST(WindowsErrors, EachIsReadAsItsCause)
{
    const struct {
        DWORD error;
        int code;
        const char* told;
    } rows[] = {
        {ERROR_FILE_NOT_FOUND, ENOENT, "No such file or directory"},
        {ERROR_PATH_NOT_FOUND, ENOENT, "No such file or directory"},
        {ERROR_TOO_MANY_OPEN_FILES, EMFILE, "Too many open files"},
        {ERROR_ACCESS_DENIED, EACCES, "Permission denied"},
        {ERROR_WRITE_PROTECT, EACCES, "Permission denied"},
        {ERROR_SHARING_VIOLATION, EACCES, "Permission denied"},
        {ERROR_HANDLE_DISK_FULL, ENOSPC, "No space left on device"},
        {ERROR_FILE_EXISTS, EEXIST, "File exists"},
        {ERROR_INVALID_PARAMETER, EINVAL, "Invalid argument"},
        {ERROR_DISK_FULL, ENOSPC, "No space left on device"},
        {ERROR_INVALID_NAME, EINVAL, "Invalid argument"},
        {ERROR_DIR_NOT_EMPTY, ENOTEMPTY, nullptr},
        {ERROR_ALREADY_EXISTS, EEXIST, "File exists"},
        {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        const int code = Files::errnoOfWindowsError(row.error);
        EXPECT_EQ(errnoName(code), errnoName(row.code));
        if (row.told) {
            EXPECT_STREQ(std::strerror(code), row.told);
        }
        EXPECT_EQ(Files::isDiskFull(code), row.code == ENOSPC);
    }
}

}  // namespace
