// Text and file names on their way between the module and the host: the host
// speaks wide text (UTF-16), the module UTF-8.
#pragma once

#include <optional>
#include <string>

namespace Tavrin {

// Each byte up to the first NUL widened to the wide character of the same code
// value: for the module's own ASCII texts.
std::u16string toWideString(const std::string& text);

// Well-formed UTF-8 as wide text, the conversion of every file name
// (Orvane::Files::wideName); nothing when it is not UTF-8 or holds a NUL,
// which would cut a file name short. For callers that decide what such text
// means.
std::optional<std::u16string> utf8ToWideExactly(const std::string& text);

// Wide text as UTF-8 (Orvane::Files::utf8Name); nothing when it holds a unit
// that is no character (a lone surrogate) or a NUL.
std::optional<std::string> wideToUtf8Exactly(const std::u16string& text);

// A document's text (names, messages that quote it) as wide text, up to its
// first NUL: UTF-8 when it is, else text of the ANSI code page (1252), which is
// what older tools write. Every text the module shows the host takes this road.
std::u16string utf8ToWideString(const std::string& text);

// Wide text as UTF-8 with each lone surrogate shown as U+FFFD: a name the user
// gave is kept whole even where one unit is no character.
std::string utf8WithStrayUnitsShown(const std::u16string& text);

// A host name (wide text) as a document's UTF-8, as utf8WithStrayUnitsShown.
// Null gives "".
std::string hostName(const char16_t* text);
std::string hostName(const std::u16string& text);

// A host file name (wide text) as the module's native path: UTF-8, which keeps
// every character, so the file functions open the very file the host named.
// Null gives "". Throws Orvane::Exception type 4, naming the file, when the
// name holds a unit that is no character (a lone surrogate): no narrow name
// stands for it, and no other file may be opened in its place.
std::string nativeFileName(const char16_t* name);

// A native path (UTF-8) as the host's wide text. Throws Orvane::Exception
// type 3, naming the file, when it is not UTF-8 or holds a NUL: widened byte
// by byte, or cut at the NUL, it would name another file.
std::u16string hostFileName(const std::string& nativePath);

// The native path of the file `fileName` inside the plug-in configuration
// folder `folder` (the host's wide text), whether or not the folder ends with
// a separator; an empty or null folder gives the bare file name. Throws as
// nativeFileName does.
std::string pluginConfigFilePath(const char16_t* folder, const std::string& fileName);

}  // namespace Tavrin
