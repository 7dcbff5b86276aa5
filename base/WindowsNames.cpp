#include "base/WindowsNames.h"

#include <algorithm>

namespace Orvane::WindowsNames {
namespace {

char16_t asciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// Whether `name` is `upper` in any case of its ASCII letters.
bool isNamed(std::u16string_view name, std::u16string_view upper)
{
    return name.size() == upper.size() &&
           std::equal(name.begin(), name.end(), upper.begin(), [](char16_t c, char16_t d) { return asciiUpper(c) == d; });
}

// The plain name of a long form's rest (what follows "\\?\"), read with
// `separators` as its separators: only a drive's and a share's, and only
// where the plain form names the same file. The long form takes "/", "." and
// ".." as they are, and no empty part, where the plain form reads them as
// separators and steps.
std::optional<std::u16string> plainOfLongForm(std::u16string_view rest, bool eitherSeparator)
{
    const auto separator = [&](char16_t c) { return c == u'\\' || (eitherSeparator && c == u'/'); };
    std::u16string plain;
    std::size_t rootParts = 0;  // the server and the share of a share's name
    if (rest.size() >= 3 && isDriveLetter(rest[0]) && rest[1] == u':' && separator(rest[2])) {
        plain = rest.substr(0, 2);
        plain += u'\\';
        rest.remove_prefix(3);
    } else if (rest.size() >= 4 && isNamed(rest.substr(0, 3), u"UNC") && separator(rest[3])) {
        plain = u"\\\\";
        rest.remove_prefix(4);
        rootParts = 2;
    } else {
        return std::nullopt;
    }
    std::size_t parts = 0;
    for (std::size_t at = 0; at <= rest.size(); ++parts) {
        std::size_t end = at;
        while (end < rest.size() && !separator(rest[end]))
            ++end;
        const std::u16string_view part = rest.substr(at, end - at);
        at = end + 1;
        // A name may end with its separator (a folder), past a share's root.
        if (part.empty() && (at <= rest.size() || parts < rootParts))
            return std::nullopt;
        if (part == u"." || part == u".." || part.find(u'/') != std::u16string_view::npos || !isAcceptedPart(part))
            return std::nullopt;
        plain += part;
        if (end < rest.size())
            plain += u'\\';
    }
    if (parts < rootParts)
        return std::nullopt;
    return plain;
}

}  // namespace

bool isSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

bool isDriveLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDeviceName(std::u16string_view part)
{
    std::u16string_view base = part.substr(0, part.find(u'.'));
    while (!base.empty() && base.back() == u' ')
        base.remove_suffix(1);
    // Most names are no device by their length alone.
    if (base.size() < 3 || base.size() > 7)
        return false;
    for (std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
        if (isNamed(base, device))
            return true;
    if (base.size() == 4 && (isNamed(base.substr(0, 3), u"COM") || isNamed(base.substr(0, 3), u"LPT"))) {
        const char16_t n = base[3];
        return (n >= u'0' && n <= u'9') || n == u'\u00B9' || n == u'\u00B2' || n == u'\u00B3';
    }
    return false;
}

bool isAcceptedPart(std::u16string_view part)
{
    return part.empty() || part == u"." || part == u".." ||
           (part.back() != u'.' && part.back() != u' ' && !isDeviceName(part));
}

Form formOf(std::u16string_view path)
{
    if (path.substr(0, 4) == u"\\??\\")
        return Form::OBJECT;
    if (path.size() < 3 || !isSeparator(path[0]) || !isSeparator(path[1]) || (path[2] != u'.' && path[2] != u'?') ||
        (path.size() > 3 && !isSeparator(path[3])))
        return Form::PLAIN;
    if (path.size() == 3 || path[2] == u'.')
        return Form::DEVICE;
    return path.substr(0, 4) == u"\\\\?\\" ? Form::LONG : Form::LONG_SLASH;
}

std::optional<std::u16string> plainForm(std::u16string_view path)
{
    switch (formOf(path)) {
    case Form::PLAIN:
        return std::u16string(path);
    case Form::LONG:
        return plainOfLongForm(path.substr(4), false);
    case Form::LONG_SLASH:
        // Windows reads this form with both separators.
        return plainOfLongForm(path.substr(4), true);
    case Form::DEVICE:
    case Form::OBJECT:
        break;
    }
    return std::nullopt;
}

bool isAcceptedName(std::u16string_view path)
{
    if (path.empty() || path.find(u'\0') != std::u16string_view::npos)
        return false;
    const std::optional<std::u16string> plain = plainForm(path);
    if (!plain)
        return false;
    const std::u16string_view rest = *plain;
    // A colon past a drive's names a stream of another file.
    const std::size_t colon = rest.find(u':', rest.size() >= 2 && isDriveLetter(rest[0]) && rest[1] == u':' ? 2 : 0);
    if (colon != std::u16string_view::npos)
        return false;
    std::size_t at = 0;
    while (at <= rest.size()) {
        std::size_t end = at;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        if (!isAcceptedPart(rest.substr(at, end - at)))
            return false;
        at = end + 1;
    }
    return true;
}

bool endsInSeparator(std::u16string_view path)
{
    return !path.empty() && isSeparator(path.back());
}

const char* refusalOf(std::u16string_view path)
{
    if (plainForm(path))
        return nullptr;
    switch (formOf(path)) {
    case Form::DEVICE:
        return "is refused: a name in the device namespace (\\\\.\\...) names a device, not a file";
    case Form::OBJECT:
        return "is refused: a name in the object manager's namespace (\\??\\...) is no file name taken here";
    default:
        return LONG_FORM_REFUSED;
    }
}

bool isLocalHost(std::string_view authority)
{
    constexpr std::string_view local = "localhost";
    return authority.size() == local.size() &&
           std::equal(authority.begin(), authority.end(), local.begin(), [](char c, char d) {
               return (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) == d;
           });
}

}  // namespace Orvane::WindowsNames
