// File helpers and shared constant texts of the base libraries.
#pragma once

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

    // True when the native path names a file that can be opened for reading
    // (a folder is no file, as on Windows).
    static bool fileExists(const std::string& path);

    // True when the native path names the native folder or something below
    // it, by their names alone ("." and ".." resolved, either separator): a
    // file that is only reached through "..", or lies elsewhere, is not
    // inside. No file is looked at.
    static bool isInsideFolder(const std::string& path, const std::string& folder);

    // True when both native paths name files that can be read and hold the
    // same bytes. Never throws.
    static bool sameContents(const std::string& first, const std::string& second);
};

}  // namespace Orvane
