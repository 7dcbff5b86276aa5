// The images of the textures that hardware-shader effects use, their URIs
// and their copies next to the document.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/IDList.h"
#include "base/URI.h"
#include "base/WindowsApi.h"
#include "writer/Images.h"

namespace Tavrin {

class ExportSession;

// The native path of the copy of `fileName` in the session's image folder,
// numbered with `counter` (which then grows), and "_" after it when it would
// end as a part file's name does; "" when the file name would leave that
// folder.
std::string imageCopyPath(const ExportSession& session, int& counter, const std::string& fileName);

// How copying one picture to its place went: copied, the place taken by a
// file that is there already (never replaced), or failed.
enum class ImageFileCopy { COPIED, TAKEN, FAILED };

// Copies `source` to `target` (native paths) unless a file is already there,
// creating the target's folder (one level) when it is missing. The copy
// appears under `target` whole or not at all, so exports that copy into one
// folder at once never read each other's half-made copies.
ImageFileCopy copyImageFile(const std::string& source, const std::string& target);

// How placing a document's copy of an image went; NAME_TOO_LONG: the copy's
// name is longer than its folder's names may be.
enum class ImageCopyResult { PLACED, MISSING_SOURCE, SOURCE_NOT_A_FILE, NOT_PLACEABLE, NAME_TOO_LONG, COPY_FAILED };

// Places the copy of `source` (native path in UTF-8, file name
// `fileName`) in the session's image folder under the next numbered name that
// is free or already holds the same bytes, so a copy never holds another
// file's picture; `target` is its path when the result is PLACED. The copy
// and the folder it makes are recorded with the session as made by it.
ImageCopyResult placeImageCopy(ExportSession& session, int& counter, const std::string& source,
                               const std::string& fileName, std::string& target);

// One record per image file of the hardware-shader textures.
class EffectTextureExporter {
public:
    // Ids come from `imageIds`, which the effect textures share, so that every
    // image id of the document is unique; copies are numbered with `copyCounter`.
    EffectTextureExporter(ExportSession& session, Orvane::IDList& imageIds, int& copyCounter);
    virtual ~EffectTextureExporter();
    EffectTextureExporter(const EffectTextureExporter&) = delete;
    EffectTextureExporter& operator=(const EffectTextureExporter&) = delete;

    // The image record of a texture file, recorded (and copied when the
    // options ask for it) on first use.
    const Wendric::Image& copyTextureImage(const std::string& name, const std::string& imageId,
                                           const Orvane::URI& sourceUri);
    // The URI written for the image of `sourceUri` (or of `copyTarget` when
    // copies are made); false when a relative form was asked for and none exists.
    bool getImageURI(const Orvane::URI& subject, Orvane::URI& imageUri) const;
    // The image id recorded for a source file, or "".
    std::string findImageId(const Orvane::URI& sourceUri) const;
    // A new image id for a source file with the base name `baseName`.
    std::string addImageId(const Orvane::URI& sourceUri, const std::string& baseName);

    // Places the document's copy of `source` (native path in UTF-8)
    // and sets `copyUri` to it; a missing source or a failed copy is logged
    // and gives false, `copyUri` left as it was. Both texture roads copy here.
    bool copyImage(const std::string& source, Orvane::URI& copyUri);

    // The records by the native path of their source file.
    const std::map<std::string, std::unique_ptr<Wendric::Image>>& getImages() const { return mImages; }

    // An entry of this type (SYSLOG_ERROR, SYSLOG_WARN) in the host's log, shown in a box.
    void logEntry(DWORD type, const std::string& title, const std::string& text) const;
    // An error entry in the host's log, shown in a box.
    void logError(const std::string& title, const std::string& text) const;

    // The title of the entries about texture files.
    static constexpr const char* TITLE_IMAGE_PROBLEM = "Image export problem";

private:
    Orvane::IDList& mImageIds;
    ExportSession& mSession;
    int& mCopyCounter;
    std::map<std::string, std::unique_ptr<Wendric::Image>> mImages;
    // What each record's URI was made from: its copy, or its source.
    std::map<std::string, Orvane::URI> mSubjects;
    // Image ids by the native path of their source file.
    std::map<std::string, std::string> mImageNames;
};

}  // namespace Tavrin
