// Windows' rules for file names, by the names alone: which name Windows reads
// as which file, and which it reads as no file of a drive or a share (a
// device, a volume, another namespace). Every road that takes a file name asks
// these rules: the file calls, the host's names, the pictures a document
// names, the unpacker and the comparisons. Nothing here looks at a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Orvane::WindowsNames {

bool isSeparator(char16_t c);
bool isDriveLetter(char16_t c);

// Windows reads the part before its first dot (blanks at its end aside) as a
// device: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (and
// superscript 1 to 3), in any case.
bool isDeviceName(std::u16string_view part);
// One part of a name (no separator in it) that Windows reads as itself:
// neither a device's nor one ending in a dot or a blank, which Windows drops.
// An empty part, "." and ".." pass: they are steps, not names.
bool isAcceptedPart(std::u16string_view part);

// How Windows reads the start of a name.
enum class Form {
    PLAIN,      // a drive's, a share's, a rooted or a relative name
    LONG,       // "\\?\": the rest taken as it is
    LONG_SLASH, // "\\?\" with a "/" for a separator ("//?/"), which Windows reads
                // with both separators
    DEVICE,     // "\\.\" in either separator, "\\." or "\\?" alone: the device namespace
    OBJECT,     // "\??\": the object manager's own names
};
Form formOf(std::u16string_view path);

// The plain name a name stands for: a drive's ("\\?\X:\..." is "X:\...") or a
// share's ("\\?\UNC\server\share\...", "UNC" in any case, is
// "\\server\share\..."), in either separator; a plain name is itself. Nothing
// for every other long form (one relative to nothing, a volume's
// "\\?\Volume{...}", "\\?\GLOBALROOT"), for the device namespace, for "\??\"
// and for a long form whose plain name would name another file: a "/" in the
// "\\?\" form, an empty, "." or ".." part, a part ending in a dot or a blank
// or a device name.
std::optional<std::u16string> plainForm(std::u16string_view path);

// Whether a name is one Windows reads as the file it names: false for an
// empty name, a NUL, a name plainForm refuses, a colon past a drive's (a
// stream of another file) and a part isAcceptedPart refuses.
bool isAcceptedName(std::u16string_view path);

// Whether the name ends in a separator: Windows makes no file of such a name.
bool endsInSeparator(std::u16string_view path);

// What a message says after a name that plainForm refuses, by its form;
// nullptr for a name it takes.
const char* refusalOf(std::u16string_view path);
inline constexpr const char* LONG_FORM_REFUSED =
    "is refused: a long-form name (\\\\?\\) is read only as a drive's (\\\\?\\X:\\...) or a share's "
    "(\\\\?\\UNC\\server\\share\\...), and only where its plain name names the same file";
// What a message says after a file's name that ends in a separator.
inline constexpr const char* ENDS_IN_SEPARATOR_REFUSED =
    "is refused: it ends in a separator, and Windows makes no file of such a name";

// Whether a file URI's authority names this machine ("localhost" in any case
// of its ASCII letters), which is no server.
bool isLocalHost(std::string_view authority);

}  // namespace Orvane::WindowsNames
