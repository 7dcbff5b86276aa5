#include "exporter/ExportHelpers.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "base/FileSystem.h"
#include "base/PartFiles.h"
#include "base/StringUtils.h"
#include "exporter/ExportSession.h"
#include "base/WindowsApi.h"
#include "hostlink/HostText.h"

namespace Tavrin {

std::string hostPath(const char16_t* text)
{
    std::string path;
    try {
        path = nativeFileName(text);
    } catch (const Orvane::Exception& e) {
        throw ExportWriteException(e.getType(), e.getMessage());
    }
    // A long form that stands for no plain name would be referred to as no file, or as another.
    if (!Orvane::Files::plainName(path))
        throw ExportWriteException(1, "The file name \"" + path + "\" " + Orvane::Files::refusalOf(path));
    return path;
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

// How long a part file nothing holds is left unwritten before it counts as left over.
constexpr std::uint64_t PART_FILE_QUIET_SECONDS = 60;

// Where the name of the file `path` starts.
std::size_t leafStart(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? 0 : cut + 1;
}

// The folders of `targets` (with their separators, or ""), each once by the rule for
// the same file, with the names of the targets that lie in it.
struct TargetFolder {
    std::string folder;
    std::vector<std::string> leaves;
};
std::vector<TargetFolder> foldersOf(const std::vector<std::string>& targets)
{
    std::vector<TargetFolder> folders;
    std::vector<std::u16string> compared;
    for (const std::string& target : targets) {
        const std::size_t leafAt = leafStart(target);
        std::string folder = target.substr(0, leafAt);
        const std::u16string form = Orvane::Files::comparableForm(folder.empty() ? std::string(".") : folder);
        const auto found = std::find(compared.begin(), compared.end(), form);
        const std::size_t at = static_cast<std::size_t>(found - compared.begin());
        if (at == compared.size()) {
            compared.push_back(form);
            folders.push_back({std::move(folder), {}});
        }
        folders[at].leaves.push_back(target.substr(leafAt));
    }
    return folders;
}

// The part file's path of `target` for `attempt` in a folder of names of at
// most `limit` units; "" when none fits.
std::string partPathWithin(const std::string& target, int attempt, std::size_t limit)
{
    const std::size_t leaf = leafStart(target);
    const std::string name = Orvane::Files::partFileName(std::string_view(target).substr(leaf), attempt, limit);
    return name.empty() ? std::string() : target.substr(0, leaf) + name;
}

// Whether the file at `path` is quiet: written last long enough ago.
bool isQuiet(const std::string& path)
{
    return Orvane::Files::secondsSinceWritten(path).value_or(0) >= PART_FILE_QUIET_SECONDS;
}

// Removes the entries of `folder` (with its separator, or "") that `isLeftPart`
// takes for part files, unless a writer holds them or wrote them lately, or a
// running export's mark is there (one not in `ownMarks`).
template <typename IsLeftPart>
void removeQuietPartFiles(const std::string& folder, IsLeftPart isLeftPart,
                          const std::vector<LiveMark>& ownMarks = {})
{
    std::vector<Orvane::Files::Entry> entries;
    if (!Orvane::Files::listFolder(folder.empty() ? std::string(".") : folder, entries))
        return;
    std::vector<std::string> left;
    bool running = false;
    for (const Orvane::Files::Entry& entry : entries) {
        if (entry.folder || entry.link)
            continue;
        const std::string path = folder + entry.name;
        if (Orvane::Files::isLiveMarkName(entry.name)) {
            if (std::any_of(ownMarks.begin(), ownMarks.end(),
                            [&](const LiveMark& own) { return Orvane::Files::sameFile(own.path, path); }))
                continue;
            // Windows removes no mark its export holds; one made lately may be about to be held.
            if (!isQuiet(path) || !Orvane::Files::removeFile(path))
                running = true;
            continue;
        }
        // A writer holds its file from a moment after making it until a moment before
        // putting it in place: one written lately may be in either moment.
        if (isLeftPart(entry.name) && isQuiet(path))
            left.push_back(path);
    }
    if (running)
        return;
    for (const std::string& path : left)
        Orvane::Files::removeFile(path);
}

}  // namespace

bool nameFitsItsFolder(const std::string& path)
{
    return Orvane::Files::nameFits(std::string_view(path).substr(leafStart(path)),
                                   Orvane::Files::nameLengthLimit(path));
}

std::string partFilePath(const std::string& target, int attempt)
{
    return partPathWithin(target, attempt, Orvane::Files::nameLengthLimit(target));
}

Orvane::Files::File newPartFile(const std::string& target, std::string& path)
{
    const std::size_t limit = Orvane::Files::nameLengthLimit(target);
    if (!Orvane::Files::nameFits(std::string_view(target).substr(leafStart(target)), limit)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    // Several writers may write to one target at once: each takes the first
    // name it can make as a new file, which no other writer then gets.
    for (int attempt = 0; attempt < Orvane::Files::PART_FILE_ATTEMPTS; ++attempt) {
        std::string candidate = partPathWithin(target, attempt, limit);
        if (candidate.empty()) {
            errno = ENAMETOOLONG;
            return nullptr;
        }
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
    removeLeftPartFiles(std::vector<std::string>{target}, {});
}

void removeLeftPartFiles(const std::vector<std::string>& targets, const std::vector<LiveMark>& ownMarks)
{
    // One listing a folder, however many of the targets lie in it.
    for (TargetFolder& folder : foldersOf(targets)) {
        std::vector<std::string>& leaves = folder.leaves;
        const std::size_t limit = Orvane::Files::nameLengthLimit(folder.folder + leaves.front());
        // A name too long for its folder has no part files: the shortened names are others'.
        leaves.erase(std::remove_if(leaves.begin(), leaves.end(),
                                    [&](const std::string& leaf) {
                                        return leaf.empty() || !Orvane::Files::nameFits(leaf, limit);
                                    }),
                     leaves.end());
        if (leaves.empty())
            continue;
        removeQuietPartFiles(folder.folder, [&](const std::string& name) {
            return Orvane::Files::isPartFileName(name) &&
                   std::any_of(leaves.begin(), leaves.end(), [&](const std::string& leaf) {
                       return Orvane::Files::isPartFileNameOf(name, leaf, limit);
                   });
        }, ownMarks);
    }
}

LiveMark::~LiveMark()
{
    if (path.empty())
        return;
    file.reset();
    try {
        Orvane::Files::removeFile(path);
    } catch (const std::bad_alloc&) {
        // Left as it is: another export's clean-up takes it once it is quiet.
    }
}

std::vector<LiveMark> holdLiveMarks(const std::vector<std::string>& targets)
{
    std::vector<LiveMark> marks;
    for (const TargetFolder& folder : foldersOf(targets)) {
        for (int attempt = 0; attempt < Orvane::Files::PART_FILE_ATTEMPTS; ++attempt) {
            std::string candidate = folder.folder + Orvane::Files::liveMarkName(attempt);
            errno = 0;
            // Held without sharing its removal from the moment it is made.
            Orvane::Files::File file = Orvane::Files::openForWriting(candidate, Orvane::Files::Create::NEW_ONLY);
            if (file) {
                // Held by its mark before anything else can fail, so that it never stays behind.
                LiveMark mark;
                mark.file = std::move(file);
                mark.path.swap(candidate);
                marks.push_back(std::move(mark));
                break;
            }
            // Without a mark (a folder that takes no new file) no document is written there either.
            if (errno != EEXIST)
                break;
        }
    }
    return marks;
}

std::string asideFilePath(const std::string& target, int attempt)
{
    const std::size_t leaf = leafStart(target);
    const std::string name = Orvane::Files::asideFileName(std::string_view(target).substr(leaf), attempt,
                                                          Orvane::Files::nameLengthLimit(target));
    return name.empty() ? std::string() : target.substr(0, leaf) + name;
}

void removeLeftCopyPartFiles(const std::string& folder)
{
    // A copy's name is its number, "_" and the picture's name; a part name,
    // shortened or not, keeps the number and the "_".
    removeQuietPartFiles(folder, [](const std::string& name) {
        const std::size_t digits = name.find_first_not_of("0123456789");
        return digits != 0 && digits != std::string::npos && name[digits] == '_' &&
               Orvane::Files::isPartFileName(name);
    });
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
