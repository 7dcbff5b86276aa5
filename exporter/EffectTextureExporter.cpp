#include "exporter/EffectTextureExporter.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "base/FileSystem.h"
#include "base/PartFiles.h"
#include "base/StringUtils.h"
#include "base/Utils.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportSession.h"
#include "host/sdk/Interface.h"
#include "base/WindowsApi.h"
#include "hostlink/HostText.h"

namespace Tavrin {
namespace {

const char* const TITLE_ERROR = "Error";

std::size_t lastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

// The folder part of a native path, with its last separator; "" when it has none.
std::string nativeFolder(const std::string& path)
{
    std::size_t at = lastSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// A native path as Windows compares names.
std::u16string comparablePath(const std::string& path)
{
    return Orvane::Files::comparableForm(path);
}

// Whether something lies under the name. Asked by its attributes, never by reading:
// a file another export has just moved there is still held by that move (for deleting)
// a moment longer, and an open that does not share deleting is refused meanwhile.
bool nameTaken(const std::string& path)
{
    return Orvane::Files::kindOf(path) != Orvane::Files::Kind::MISSING;
}

// Whether the file under `candidate` holds the picture `source`. A copy another export has
// just moved there refuses a reading open while the move still holds it: the look is tried
// again for about a second before a file there that cannot be read counts as another.
bool holdsPicture(const std::string& source, const std::string& candidate)
{
    for (int attempt = 1;; ++attempt) {
        if (Orvane::Utils::sameContents(source, candidate))
            return true;
        if (attempt == 20 || Orvane::Files::kindOf(candidate) != Orvane::Files::Kind::REGULAR ||
            Orvane::Files::openForReading(candidate) != nullptr)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt));
    }
}

// Names tried for the partial copy of one picture.
constexpr int COPY_ATTEMPTS = 1000;

// A file name that stays inside the folder it is put in.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

// True when `source` (native path) lies in the session's image folder.
bool liesInImageFolder(const ExportSession& session, const std::string& source)
{
    const std::string& folder = session.getOptions().imageFolder();
    if (!isPlainFileName(folder))
        return false;
    const std::u16string here = comparablePath(nativeFolder(source));
    return !here.empty() && here == comparablePath(nativeFolder(session.getOutputPath()) + folder + "\\");
}

}  // namespace

std::string imageCopyPath(const ExportSession& session, int& counter, const std::string& fileName)
{
    const std::string& folder = session.getOptions().imageFolder();
    if (!isPlainFileName(fileName) || !isPlainFileName(folder))
        return std::string();
    std::string name = std::to_string(counter++) + "_" + fileName;
    // A copy named as a part file would go with the next export's clean-up.
    if (Orvane::Files::isPartFileName(name))
        name += "_";
    return nativeFolder(session.getOutputPath()) + folder + "\\" + name;
}

ImageFileCopy copyImageFile(const std::string& source, const std::string& target)
{
    if (nameTaken(target))
        return ImageFileCopy::TAKEN;
    // A folder that is there already, made by another export perhaps, is no failure.
    if (!Orvane::Files::makeFolder(nativeFolder(target)))
        return ImageFileCopy::FAILED;
    // The copy is made under a name of its own and appears whole under the
    // target's, so an export that finds the target reads a complete picture.
    for (int attempt = 0; attempt < COPY_ATTEMPTS; ++attempt) {
        const std::string part = ExportSession::temporaryPath(target, attempt);
        if (part.empty())
            return ImageFileCopy::FAILED;
        if (!Orvane::Utils::copyFile(source, part)) {
            // Another export's copy under this name: the next one. Asked in this order, since that
            // copy leaves the name only once it lies under the target's. Asked without reading it:
            // Windows moves no file another program has open for its data.
            if (nameTaken(part))
                continue;
            if (nameTaken(target))
                return ImageFileCopy::TAKEN;
            return ImageFileCopy::FAILED;
        }
        // Never replaces: a copy another export put there first is taken as it is.
        bool moved = false;
        try {
            moved = Orvane::Files::moveFile(part, target, false);
        } catch (...) {
            // Memory ran out: the part goes all the same.
            Orvane::Files::removeFile(part);
            throw;
        }
        if (moved)
            return ImageFileCopy::COPIED;
        const bool taken = errno == EEXIST;
        Orvane::Files::removeFile(part);
        return taken ? ImageFileCopy::TAKEN : ImageFileCopy::FAILED;
    }
    return ImageFileCopy::FAILED;
}

ImageCopyResult placeImageCopy(ExportSession& session, int& counter, const std::string& source,
                               const std::string& fileName, std::string& target)
{
    target.clear();
    if (!Orvane::Utils::fileExists(source))
        return Orvane::Utils::fileKind(source) == Orvane::Utils::FileKind::OTHER
                   ? ImageCopyResult::SOURCE_NOT_A_FILE
                   : ImageCopyResult::MISSING_SOURCE;
    // A picture in the folder the copies go to (an imported copy of an earlier export) is one already.
    if (liesInImageFolder(session, source)) {
        target = source;
        return ImageCopyResult::PLACED;
    }
    // What stopped exports left half-copied in the folder goes; a running one's stays.
    const std::string& imageFolder = session.getOptions().imageFolder();
    if (isPlainFileName(imageFolder) && session.takeImageFolderSweep())
        removeLeftCopyPartFiles(nativeFolder(session.getOutputPath()) + imageFolder + "\\");
    for (;;) {
        std::string candidate = imageCopyPath(session, counter, fileName);
        if (candidate.empty())
            return ImageCopyResult::NOT_PLACEABLE;
        // Refused before anything is made: no later number makes the name shorter.
        if (!nameFitsItsFolder(candidate))
            return ImageCopyResult::NAME_TOO_LONG;
        // A copy in place from an earlier export is used only when it holds this picture.
        const bool wasThere = Orvane::Utils::fileExists(candidate);
        if (wasThere && !Orvane::Utils::sameContents(source, candidate))
            continue;
        // What this export makes goes again when its document is not written: the folder
        // when the copy made it, and the copy, but never a picture that was there before.
        // Each is recorded before it is made, so that nothing made is left unrecorded when
        // memory runs out; a folder that was not made is no folder to remove.
        std::string folder = nativeFolder(candidate);
        if (!folder.empty())
            folder.pop_back();
        if (Orvane::Files::kindOf(folder) == Orvane::Files::Kind::MISSING)
            session.recordMadeFolder(folder);
        if (!wasThere)
            session.recordMadeFile(candidate);
        const ImageFileCopy copied = copyImageFile(source, candidate);
        if (!wasThere && copied != ImageFileCopy::COPIED)
            session.forgetLastMadeFile();
        switch (copied) {
        case ImageFileCopy::FAILED:
            return ImageCopyResult::COPY_FAILED;
        case ImageFileCopy::TAKEN:
            // Another export placed a picture there just now: the same number is judged again.
            if (!holdsPicture(source, candidate))
                continue;
            target = candidate;
            return ImageCopyResult::PLACED;
        case ImageFileCopy::COPIED:
            target = candidate;
            return ImageCopyResult::PLACED;
        }
    }
}

EffectTextureExporter::EffectTextureExporter(ExportSession& session, Orvane::IDList& imageIds, int& copyCounter)
    : mImageIds(imageIds), mSession(session), mCopyCounter(copyCounter)
{
}

EffectTextureExporter::~EffectTextureExporter() = default;

void EffectTextureExporter::logEntry(DWORD type, const std::string& title, const std::string& text) const
{
    Interface* core = mSession.getMaxInterface();
    if (!core)
        return;
    core->Log()->LogEntry(type, DISPLAY_DIALOG, utf8ToWideString(title).c_str(), u"%s", utf8ToWideString(text).c_str());
}

void EffectTextureExporter::logError(const std::string& title, const std::string& text) const
{
    logEntry(SYSLOG_ERROR, title, text);
}

bool EffectTextureExporter::getImageURI(const Orvane::URI& subject, Orvane::URI& imageUri) const
{
    const ExportOptions& options = mSession.getOptions();
    if (!options.relativePaths()) {
        imageUri = subject;
        return true;
    }
    const Orvane::URI& base = mSession.getOutputUri();
    bool success = false;
    imageUri = subject.getRelativeTo(base, success, false);
    if (!success) {
        logError(TITLE_ERROR, "Not able to generate a relative path from " + subject.getURIString() + " to " +
                                  base.getURIString() + ". An absolute path will be written! \n");
        imageUri = subject;
    }
    return success;
}

std::string EffectTextureExporter::findImageId(const Orvane::URI& sourceUri) const
{
    auto found = mImageNames.find(sourceUri.toNativePath());
    return found == mImageNames.end() ? std::string() : found->second;
}

std::string EffectTextureExporter::addImageId(const Orvane::URI& sourceUri, const std::string& baseName)
{
    std::string id = mImageIds.addId(baseName);
    mImageNames[sourceUri.toNativePath()] = id;
    return id;
}

bool EffectTextureExporter::copyImage(const std::string& source, Orvane::URI& copyUri)
{
    std::string target;
    switch (placeImageCopy(mSession, mCopyCounter, source, source.substr(lastSeparator(source) + 1), target)) {
    case ImageCopyResult::PLACED:
        copyUri = fileUriOfNativePath(target);
        return true;
    case ImageCopyResult::MISSING_SOURCE:
        // The document still refers to the source: the export goes on whole.
        logEntry(SYSLOG_WARN, TITLE_IMAGE_PROBLEM, "The source texture file doesn't exist! Filename = " + source);
        break;
    case ImageCopyResult::SOURCE_NOT_A_FILE:
        logEntry(SYSLOG_WARN, TITLE_IMAGE_PROBLEM,
                 "The source texture file is not a regular file! Filename = " + source);
        break;
    case ImageCopyResult::NOT_PLACEABLE:
        logError(TITLE_IMAGE_PROBLEM, "Could not copy file " + source + "\n");
        break;
    case ImageCopyResult::NAME_TOO_LONG:
        logError(TITLE_IMAGE_PROBLEM, "Could not copy file " + source + ": the name of its copy is too long.\n");
        break;
    case ImageCopyResult::COPY_FAILED:
        logError(TITLE_IMAGE_PROBLEM, "Could not successful create directory and copy file: " + source +
                                          "\nCould not copy file " + source + "\n");
        break;
    }
    return false;
}

const Wendric::Image& EffectTextureExporter::copyTextureImage(const std::string& name, const std::string& imageId,
                                                              const Orvane::URI& sourceUri)
{
    // Records are kept by their source, so files of one name in different
    // folders stay apart.
    std::string key = sourceUri.toNativePath();
    auto found = mImages.find(key);
    if (found != mImages.end()) {
        // An impossible relative form is reported on every use.
        Orvane::URI imageUri;
        getImageURI(mSubjects[key], imageUri);
        return *found->second;
    }

    // Without a copy that holds the picture the source itself is referred to.
    Orvane::URI subject = sourceUri;
    if (mSession.getOptions().copyImages())
        copyImage(key, subject);
    Orvane::URI imageUri;
    getImageURI(subject, imageUri);
    mSubjects[key] = subject;
    auto record = std::make_unique<Wendric::Image>(imageUri, imageId, name);
    return *(mImages[key] = std::move(record));
}

}  // namespace Tavrin
