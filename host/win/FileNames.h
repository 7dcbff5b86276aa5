// How the stand-in's file calls read a Windows name (internal to host/win).
#pragma once

#include <cstddef>
#include <sys/stat.h>
#include <string>
#include <string_view>

#include "host/win/WinApi.h"

namespace WinStandIn {

// A Windows name on this machine: the path it maps to, each component found
// under any case of its name, and the folder and last name it was given.
struct ResolvedName {
    std::string local;
    std::string parent;
    std::string leaf;
    bool device = false;  // a reserved device name outside the long form
    // What the lookup learnt on its way, so that a call does not ask again:
    // the entry itself (not followed, when it was there as written) and the
    // folder it lies in (when the entry was not).
    bool entryKnown = false;
    struct stat entry {};
    bool parentKnown = false;
    struct stat parentInfo {};
};

// ERROR_SUCCESS, or the error Windows gives for such a name (see WinUser.h).
DWORD resolveName(const char16_t* path, ResolvedName& out, std::size_t limit);

// The full name GetFullPathNameW gives: "." and ".." resolved, the dots and
// blanks that end a component dropped, a drive-relative ("C:name") or rooted
// ("\name") name on the current drive. The long form is left as it is.
std::u16string fullPathName(std::u16string_view name);

bool sameNameInAnyCase(std::u16string_view a, std::u16string_view b);

inline bool isSeparatorUnit(char16_t c, bool longForm)
{
    return c == u'\\' || (!longForm && c == u'/');
}

inline void appendName(std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += name;
}

inline std::string joined(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace WinStandIn
