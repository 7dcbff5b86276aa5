// Unpacks a downloaded model archive: its COLLADA document into "models"
// and its textures into "images", below the output folder, keeping the
// archive's relative paths so the document's image references resolve.
#pragma once

#include <string>

struct zzip_dir;
struct zzip_dirent;

class KmzUnpacker {
public:
    virtual ~KmzUnpacker() = default;

    // Archive and folder as native paths (UTF-8); the folder ends with a
    // path separator. False only when the archive cannot be opened.
    bool unpackKmz(const std::string& archive, const std::string& folder);
    // The written document; empty when none was written whole.
    std::string getModelPath() const { return modelPath; }
    const std::string& getLastError() const { return lastError; }

private:
    std::string lastError;
    std::string modelPath;
};

// Writes one entry below `folder`; the written file's path, or empty (with
// `error` set) when it could not be written whole.
std::string extractZipEntry(zzip_dir* archive, const zzip_dirent& entry, const std::string& folder,
                            std::string& error);

// An archive entry that stays inside the folder it is written to: no "..",
// no drive, no leading separator, no backslash.
bool isSafeEntryName(const std::string& name);
