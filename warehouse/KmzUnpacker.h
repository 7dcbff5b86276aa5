// Unpacks a downloaded model archive: its COLLADA document into "models"
// and its textures into "images", below the output folder, keeping the
// archive's relative paths so the document's image references resolve.
// What it writes is bounded (see `UnpackLimits`) and checked: entries are
// read by their place in the archive's directory, each against its declared
// size and CRC-32.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct zzip_disk;

struct UnpackLimits {
    std::uint64_t totalBytes = std::uint64_t(1) << 30;  // all files of one archive
    std::uint64_t entryBytes = std::uint64_t(1) << 29;  // one file
    std::uint32_t entryCount = 10000;                   // entries the archive may hold
};

class KmzUnpacker {
public:
    explicit KmzUnpacker(UnpackLimits limits = {}) : limits_(limits) {}
    virtual ~KmzUnpacker() = default;

    // Archive and folder as native paths (UTF-8); the folder ends with a
    // path separator. False when the archive cannot be opened, or is refused
    // whole (over a limit, zip64, a name that repeats): then nothing of it
    // is left below the folder.
    bool unpackKmz(const std::string& archive, const std::string& folder);
    // The written document; empty when none was written whole.
    std::string getModelPath() const { return modelPath; }
    // Why the archive was refused, or why its document was not written.
    const std::string& getLastError() const { return lastError; }
    // Whether the file was a zip archive at all.
    bool wasOpened() const { return opened_; }
    // One line per entry that was refused or could not be written.
    const std::vector<std::string>& getEntryReports() const { return reports_; }

    // One entry of the archive's directory, as the directory states it.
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
    bool makeFolders(const std::string& folder, const std::string& name, std::string& error);
    void removeWritten();

    std::string lastError;
    std::string modelPath;
    UnpackLimits limits_;
    bool opened_ = false;
    bool overLimit_ = false;
    std::uint64_t totalWritten_ = 0;
    std::vector<std::string> reports_;
    zzip_disk* disk_ = nullptr;
    // Files and folders this run made, to undo and to tell ours from others'.
    std::vector<std::string> written_;
    std::vector<std::string> madeFolders_;
    std::set<std::string> ownFolders_;
};

// An archive entry that stays inside the folder it is written to and makes
// a valid Windows file name: no "..", no drive, no leading separator, no
// backslash, no control character and none of <>:"|?*.
bool isSafeEntryName(const std::string& name);

// `name` for a message: control characters as \xNN.
std::string printableEntryName(const std::string& name);
