// Unpacks a downloaded model archive: its COLLADA document and its pictures,
// below the output folder, keeping the archive's relative paths so the
// document's image references resolve wherever the pictures lie.
// What it writes is bounded (see `UnpackLimits`) and checked: entries are
// read by their place in the archive's directory, each against its declared
// size and CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/FileSystem.h"

struct zzip_disk;

struct UnpackLimits {
    std::uint64_t totalBytes = std::uint64_t(1) << 30;  // all files of one archive
    std::uint64_t entryBytes = std::uint64_t(1) << 29;  // one file
    std::uint32_t entryCount = 10000;                   // entries the archive may hold
};

// The entries that are a model's document, in the order they are tried: the
// first that unpacks whole is the model.
inline constexpr const char* kDocumentEntries[] = {"models/model.dae", "models/warehouse_model.dae"};

class KmzUnpacker {
public:
    explicit KmzUnpacker(UnpackLimits limits = {}) : limits_(limits) {}
    virtual ~KmzUnpacker() = default;

    // Archive and folder as native paths (UTF-8); the folder ends with a
    // path separator. False when the archive cannot be opened, is refused
    // whole (over a limit, zip64, a name that repeats, in any case) or
    // cannot be unpacked for want of room on the disk: then nothing of it is
    // left below the folder.
    bool unpackKmz(const std::string& archive, const std::string& folder);
    // The written document; empty when none was written whole.
    std::string getModelPath() const { return modelPath; }
    // The document's entry name; empty when none was written whole.
    const std::string& getModelEntry() const { return modelEntry_; }
    // The document entries the archive holds, in the order they are tried.
    const std::vector<std::string>& getDocumentEntries() const { return documents_; }
    // Why the archive was refused, or why no document was written (each
    // document's cause once).
    const std::string& getLastError() const { return lastError; }
    // Whether the file was a zip archive at all.
    bool wasOpened() const { return opened_; }

    // An entry that was taken but left out: refused, or not written whole.
    struct Report {
        std::string name;   // printable (printableEntryName)
        std::string cause;
    };
    const std::vector<Report>& getLeftOut() const { return reports_; }
    // The same, one "name: cause" line each.
    std::vector<std::string> getEntryReports() const;
    // Entries neither document nor picture (folder entries aside): not unpacked.
    std::size_t getSkippedCount() const { return skipped_; }
    // The files written, as native paths.
    const std::vector<std::string>& getWrittenFiles() const { return written_; }
    // The pictures written whole (every file unpacked but the document), as
    // native paths: those a model may keep once it is imported.
    const std::vector<std::string>& getPictureFiles() const { return pictures_; }

    // Removes the files and folders this run made, as a refused archive's
    // are, but for the files whose comparable forms `keep` holds and the
    // folders they lie in: a call for each file and folder it removes, none
    // for one it keeps. The folders of the output folder's own level that
    // stay, as native paths.
    std::vector<std::string> removeWritten(const std::set<std::u16string>& keep = {});

    // One entry of the archive's directory, as the directory states it; the
    // name decoded to UTF-8.
    struct Entry {
        std::string name;
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint64_t packedSize = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
    };

private:
    // Writes one entry below `folder`; the written file's path, or empty
    // (with `error` set) when it could not be written whole.
    std::string extractZipEntry(const Entry& entry, const std::string& folder, std::string& error);
    bool readDirectory(std::vector<Entry>& entries);
    // Makes the folders of entry `name` below the output folder that this run
    // has not made yet, and leaves `at_` at the folder that holds its file.
    bool makeFolders(const std::string& name, std::string& error);
    // Notes a failed create or write; true when the disk is full, which ends the unpack.
    bool noRoom(int error);

    std::string lastError;
    std::string modelPath;
    // The output folder of this run.
    std::string folder_;
    std::string modelEntry_;
    std::vector<std::string> documents_;
    UnpackLimits limits_;
    bool opened_ = false;
    bool overLimit_ = false;
    bool diskFull_ = false;
    std::uint64_t totalWritten_ = 0;
    std::size_t skipped_ = 0;
    std::vector<Report> reports_;
    zzip_disk* disk_ = nullptr;
    // Files and folders this run made, to undo and to tell ours from others'.
    std::vector<std::string> written_;
    // The folder each of them lies in.
    std::vector<std::size_t> writtenIn_;
    std::vector<std::string> pictures_;
    // The folders the taken entries need, as a tree: each by its parent (0 the
    // output folder) and its name as Windows compares names (images\ and
    // Images\ are one), so that a folder is found by one look-up of its own
    // name, never by its whole path. Ids count from 1.
    struct Folder {
        std::size_t parent = 0;
        std::size_t depth = 1;
        std::string name;  // as the first entry that needs it writes it
        bool made = false;
    };
    std::vector<Folder> folders_;
    std::map<std::pair<std::size_t, std::u16string>, std::size_t> folderIds_;
    // The folders this run made, in the order made.
    std::vector<std::size_t> madeFolders_;
    // The id of folder `name` in `parent`, added when it is new.
    std::size_t folderId(std::size_t parent, std::string_view name);
    // The path of folder `id`.
    std::string folderPath(std::size_t id) const;
    // The file calls' name of the folder `atId_` (0 the output folder), moved
    // a part at a time from folder to folder, so that each call looks at the
    // parts it has not seen; nothing when the output folder is refused.
    std::optional<Orvane::Files::CheckedPath> at_;
    std::size_t atId_ = 0;
    // Moves `at_` to folder `id`; false when there is no `at_`.
    bool moveTo(std::size_t id);
};

// An archive entry that stays inside the folder it is written to and makes
// a valid Windows file name: UTF-8, no "..", no drive, no leading separator,
// no backslash, no control character, none of <>:"|?*, no part that ends
// with a dot or a blank and none that names a device (CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM0-9, LPT0-9, COM and LPT with a superscript 1, 2 or 3;
// in any case, with any extension).
bool isSafeEntryName(const std::string& name);

// Whether the entry's extension is a picture's (jpg, jpeg, png, tga, bmp,
// tif, tiff, dds, gif; in any case).
bool isPictureEntry(const std::string& name);

// An entry name as stored (`utf8Flag`: general purpose bit 11) in UTF-8: a
// flagged name is UTF-8 as it is; another is taken as UTF-8 when it is valid
// UTF-8, else as code page 437.
std::string decodeEntryName(const std::string& stored, bool utf8Flag);

// `name` for a message: every non-printable character escaped (a byte that
// is no UTF-8 as \xNN, control and invisible format characters as \xNN or
// \uNNNN), and a long name shortened in its middle.
std::string printableEntryName(const std::string& name);
