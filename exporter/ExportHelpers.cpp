#include "exporter/ExportHelpers.h"

#include <cerrno>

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

namespace {

const char* const PART_SUFFIX = ".vellanor-part";
// Part names tried beside one target before a writer gives up.
constexpr int PART_ATTEMPTS = 1000;
// How long a part file nothing holds is left unwritten before it counts as left over.
constexpr std::uint64_t PART_FILE_QUIET_SECONDS = 60;

// Whether `name` (a folder's entry, in any case) is a part name of the file `leaf`.
bool isPartName(const std::string& name, const std::string& leaf)
{
    const std::u16string entry = Orvane::Files::comparableForm(name);
    const std::u16string base = Orvane::Files::comparableForm(leaf);
    const std::u16string suffix = Orvane::Files::comparableForm(std::string(PART_SUFFIX));
    if (entry.size() < base.size() + suffix.size() || entry.compare(0, base.size(), base) != 0 ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    // ".N" between them, N from 1 to the last attempt, as partFilePath writes it.
    const std::u16string number = entry.substr(base.size(), entry.size() - base.size() - suffix.size());
    if (number.empty())
        return true;
    if (number.size() < 2 || number.size() > 4 || number[0] != u'.' || number[1] == u'0')
        return false;
    for (std::size_t i = 1; i < number.size(); ++i)
        if (number[i] < u'0' || number[i] > u'9')
            return false;
    return true;
}

}  // namespace

std::string partFilePath(const std::string& target, int attempt)
{
    if (attempt == 0)
        return target + PART_SUFFIX;
    return target + "." + std::to_string(attempt) + PART_SUFFIX;
}

Orvane::Files::File newPartFile(const std::string& target, std::string& path)
{
    // Several writers may write to one target at once: each takes the first
    // name it can make as a new file, which no other writer then gets.
    for (int attempt = 0; attempt < PART_ATTEMPTS; ++attempt) {
        std::string candidate = partFilePath(target, attempt);
        errno = 0;
        Orvane::Files::File file = Orvane::Files::openForWriting(candidate, Orvane::Files::Create::NEW_ONLY);
        // Any other failure (a missing folder) ends the search.
        if (file || errno != EEXIST) {
            // Handed over without allocating: a file made is owned at once.
            path.swap(candidate);
            return file;
        }
    }
    errno = EEXIST;
    return nullptr;
}

void removeLeftPartFiles(const std::string& target)
{
    const std::size_t cut = target.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string(".") : target.substr(0, cut + 1);
    const std::string leaf = cut == std::string::npos ? target : target.substr(cut + 1);
    std::vector<Orvane::Files::Entry> entries;
    if (leaf.empty() || !Orvane::Files::listFolder(folder, entries))
        return;
    const std::string prefix = cut == std::string::npos ? std::string() : folder;
    for (const Orvane::Files::Entry& entry : entries) {
        if (entry.folder || entry.link || !isPartName(entry.name, leaf))
            continue;
        // A writer holds its file from a moment after making it until a moment before
        // putting it in place: one written lately may be in either moment.
        const std::string path = prefix + entry.name;
        if (Orvane::Files::secondsSinceWritten(path).value_or(0) >= PART_FILE_QUIET_SECONDS)
            Orvane::Files::removeFile(path);
    }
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
