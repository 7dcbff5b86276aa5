#include "exporter/ExportHelpers.h"

#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "exporter/ExportSession.h"
#include "base/WindowsApi.h"
#include "hostlink/HostText.h"

namespace Tavrin {

std::string hostPath(const char16_t* text)
{
    try {
        return nativeFileName(text);
    } catch (const Orvane::Exception& e) {
        throw ExportWriteException(e.getType(), e.getMessage());
    }
}

Orvane::URI fileUriOfNativePath(const std::string& utf8Path)
{
    Orvane::URI uri(Orvane::URI::nativePathToUri(utf8Path));
    if (uri.getScheme().empty())
        uri.set(Orvane::URI::SCHEME_FILE, uri.getAuthority(), uri.getPath(), uri.getQuery(), uri.getFragment());
    return uri;
}

std::string fullNativePath(const std::string& path)
{
    // Asked in wide text: the narrow functions would take the path in the code page.
    const std::optional<std::u16string> given = utf8ToWideExactly(path);
    // Windows' full form drops the dots and blanks that end a name, which would name
    // another file: a name the file calls refuse stays as given, for them to refuse.
    if (!given || !Orvane::Files::acceptsName(path))
        return path;
    const std::u16string& wide = *given;
    DWORD size = GetFullPathNameW(Orvane::Win::winText(wide.c_str()), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    Orvane::WideString full(size, u'\0');
    DWORD length = GetFullPathNameW(Orvane::Win::winText(wide.c_str()), size, Orvane::Win::winText(full.data()), nullptr);
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return Orvane::StringUtils::wideToUtf8(full);
}

std::string sceneFilePath(const std::string& path, const std::string& sceneFile)
{
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    const bool rooted = !path.empty() && (path[0] == '\\' || path[0] == '/');
    if (path.empty() || drive || rooted)
        return path;
    const std::size_t folderEnd = sceneFile.find_last_of("/\\");
    if (folderEnd != std::string::npos)
        return sceneFile.substr(0, folderEnd + 1) + path;
    return fullNativePath(path);
}

Orvane::URI fragment(const std::string& id)
{
    return Orvane::URI("", id);
}

}  // namespace Tavrin
