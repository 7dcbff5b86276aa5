// File helpers and shared constant texts of the base libraries.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace Orvane {

// Static helpers; never instantiated.
class Utils {
public:
    Utils() = delete;

    // An empty text to pass by reference where no value is meant.
    static const std::string EMPTY_STRING;
    // The forward slash "/".
    static constexpr std::string_view SLASH = "/";
    // The backslash "\".
    static constexpr std::string_view BACKSLASH = "\\";

    // Copies the file `source` to `destination` byte for byte (native paths in
    // UTF-8). False when the two names together exceed 4086 bytes or
    // the copy fails; an existing destination is not replaced. Never throws.
    static bool copyFile(const std::string& source, const std::string& destination);

    // True when the native path names a regular file that can be opened for
    // reading (a folder is no file, as on Windows; nor is a pipe or a device).
    static bool fileExists(const std::string& path);

    // True when the native path names the native folder or something below
    // it, by their names alone, as Orvane::Files::isInsideFolder compares them
    // (case as NTFS has it, "." and ".." resolved, either separator): a file
    // that is only reached through "..", or lies elsewhere, is not inside. No
    // file is looked at.
    static bool isInsideFolder(const std::string& path, const std::string& folder);

    // What a native path names, links followed (a folder is OTHER); through
    // the file seam (base/FileSystem.h), as every helper here.
    enum class FileKind { MISSING, REGULAR, OTHER };
    static FileKind fileKind(const std::string& path);
    // The same; kept for callers that once passed this machine's paths.
    static FileKind localFileKind(const std::string& path);

    // Opens a native path only when it names a regular file (for writing also
    // when nothing is there yet), else null: a pipe, a device or a folder is
    // never opened. `write` creates or empties the file, else it is opened for
    // reading. The stream is binary; the caller closes it.
    static std::FILE* openRegularFile(const std::string& path, bool write = false);

    // True when both native paths name files that can be read and hold the
    // same bytes. Never throws.
    static bool sameContents(const std::string& first, const std::string& second);
};

}  // namespace Orvane
