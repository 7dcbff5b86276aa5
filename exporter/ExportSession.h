// The state of writing one COLLADA document, and the order of its parts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "base/FileSystem.h"
#include "base/IDList.h"
#include "base/URI.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportNodeTree.h"
#include "exporter/ExportOptions.h"
#include "host/sdk/Interface.h"
#include "writer/StreamWriter.h"

namespace Tavrin {

class AnimationExporter;
class EffectExporter;
class MaterialExporter;

// A document that could not be written completely; the target was left as it was.
class ExportWriteException : public Orvane::Exception {
public:
    using Orvane::Exception::Exception;
    ~ExportWriteException() override;
};

// One export document: options, writer, output URI, node tree and the record
// of host objects already written. The document goes to a temporary file in
// the target's folder and replaces the target only once it is complete, and
// with XRef export only once every XRef document is complete too.
class ExportSession {
public:
    // The main document at `outputPath` (UTF-8); `xrefIds` is the
    // exporter's id list for XRef scenes. Throws Wendric::StreamWriterException
    // when the output cannot be created.
    ExportSession(Interface* maxInterface, const std::string& outputPath, Orvane::IDList* xrefIds,
                  bool selectedOnly);
    // The document of an XRef scene over `tree` (owned by the parent tree), with a copy of `options`;
    // `leftPartsSwept` when its export removed the part files left beside its target already.
    ExportSession(Interface* maxInterface, ExportNodeTree* tree, const std::string& outputPath,
                  const ExportOptions& options, bool selectedOnly, bool leftPartsSwept = false);
    // A document that was not completed leaves the target untouched.
    ~ExportSession();
    ExportSession(const ExportSession&) = delete;
    ExportSession& operator=(const ExportSession&) = delete;

    // Looks at every target (this document's XRef documents', and theirs),
    // writes the whole document in the document order, then the XRef
    // documents when asked to, each to its temporary file; once all are
    // complete, moves every document there aside, puts the XRef documents in
    // place and this one last, and removes what was moved aside. Throws
    // ExportWriteException when a document could not be written completely or
    // a target cannot take its document (one another program holds open among
    // them); then every document moved aside is back and no target was replaced.
    void writeDocument();

    // The node under whose ids `object` (with `index`) was written, or null.
    ExportNode* findExportedObjectNode(const void* object, int index) const;
    // Records `node` for `object` and `index`; the last record for a key wins.
    void recordExportedObject(const void* object, int index, ExportNode* node);

    // Native path of the document of an XRef entry.
    std::string xrefDocumentPath(const XRefEntry& entry) const;
    // The same for the document whose output URI is `outputUri`.
    std::string xrefDocumentPath(const Orvane::URI& outputUri, const XRefEntry& entry) const;
    // The URI by which the visual scene refers to the document of an XRef scene.
    Orvane::URI xrefInstanceUri(const std::string& xrefId) const;

    ExportOptions& getOptions() { return mOptions; }
    const ExportOptions& getOptions() const { return mOptions; }
    bool isSelectedOnly() const { return mSelectedOnly; }
    Interface* getMaxInterface() const { return mMaxInterface; }
    Wendric::StreamWriter& getWriter() { return *mWriter; }
    const Orvane::URI& getOutputUri() const { return mOutputUri; }
    ExportNodeTree& getNodeTree() { return *mNodeTree; }
    // Collects the animated values while the document is written; null outside writeDocument.
    AnimationExporter* getAnimationExporter() const { return mAnimationExporter.get(); }
    // Native path of the document this session writes.
    const std::string& getOutputPath() const { return mOutputPath; }
    // True when `nativePath` names the document this session writes (letter case aside).
    bool isOutputPath(const std::string& nativePath) const;
    // The native path of the scene's file; "" for a scene never saved.
    std::string scenePath() const;
    // What the user is told after the export (as warnings), in order.
    void addWarning(const std::string& text) { mWarnings.push_back(text); }
    const std::vector<std::string>& getWarnings() const { return mWarnings; }
    // The effects of this document, once they are written; null before.
    EffectExporter* getEffectExporter() const { return mEffectExporter.get(); }
    // True once the document is complete and in place.
    bool isCommitted() const { return mCommitted; }
    // A file or folder this export made for its document (a picture's copy,
    // the image folder): unless the document takes its target's place, it goes
    // again with the session, the files first and the folders only when empty.
    void recordMadeFile(const std::string& nativePath) { mMadeFiles.push_back(nativePath); }
    // The file last recorded was not made after all.
    void forgetLastMadeFile() noexcept { mMadeFiles.pop_back(); }
    void recordMadeFolder(const std::string& nativePath) { mMadeFolders.push_back(nativePath); }
    // True the first time only: what stopped exports left in the image folder is
    // looked for once a document.
    bool takeImageFolderSweep() { return !std::exchange(mImageFolderSwept, true); }

    // The temporary file beside `outputPath` that a document is written to
    // first: `attempt` 0 is the first name tried, then 1 and up; "" when no
    // temporary name fits the folder.
    static std::string temporaryPath(const std::string& outputPath, int attempt = 0);
    // Puts in `reserved` the first temporary name beside `outputPath` that
    // could be created as a new file (it now exists, empty), with nothing
    // between the file's making and its naming that can fail; throws
    // StreamWriterException when every name is taken, or when the target's
    // name is too long for its folder.
    static void reserveTemporaryPath(const std::string& outputPath, std::string& reserved);

private:
    void openWriter();
    void setOutputUri();
    void writeAsset();
    void writeCameras();
    void writeEffects();
    void writeMaterials();
    void writeImages();
    void writeGeometries();
    void writeControllers();
    void writeLights();
    void writeVisualScene();
    void writeScene();
    // Refuses the targets of the XRef documents of `tree` and below, whose
    // referring document's output URI is `outputUri`, as openWriter refuses its own.
    // Appends their full paths to `targets`.
    void checkXRefTargets(const ExportNodeTree& tree, const Orvane::URI& outputUri,
                          std::vector<std::string>& targets) const;
    // The document to its temporary file, then its XRef documents (appended to
    // `xrefs` in the order they are written); none is put in place.
    void writeWhole(std::vector<std::unique_ptr<ExportSession>>& xrefs);
    // One warning per XRef scene that an export without XRefs leaves unwritten.
    void warnOfUnwrittenXRefs();
    // Closes the complete temporary file; throws when it is not whole.
    void closeDocument();
    // Puts the XRef documents and then this one in place of their targets, or none.
    void placeDocuments(std::vector<std::unique_ptr<ExportSession>>& xrefs);
    // Moves the document at the target, if any, aside (asideFilePath); throws
    // ExportWriteException, naming the target, when it cannot be moved.
    void moveAside();
    // Moves the temporary file onto the target; the error number, 0 when it moved.
    // A temporary file that did not move is removed.
    int putInPlace();
    // Undoes moveAside and putInPlace: the document moved aside back in its place, or
    // no document where there was none; false when that could not be done.
    bool takeBack() noexcept;
    // Removes the document moved aside, once every document of the export is in place.
    void removeAside() noexcept;
    // Once a document is in place, no session removes what it made: a document in
    // place may refer to any picture copy of the export.
    void keepEveryMadeFile(std::vector<std::unique_ptr<ExportSession>>& xrefs) noexcept;
    // The library exporters and the record of written objects, once the document is written.
    void dropLibraries() noexcept;
    // What recordMadeFile and recordMadeFolder named stays, whatever happens.
    void keepMadeFiles() noexcept
    {
        mMadeFiles.clear();
        mMadeFolders.clear();
    }
    // Removes what recordMadeFile and recordMadeFolder name, the latest first.
    void removeMadeFiles() noexcept;

    // Removes the temporary file of a document that was not put in place;
    // outlives the writer, which closes the file first.
    struct TemporaryFile {
        std::string path;
        TemporaryFile() = default;
        TemporaryFile(const TemporaryFile&) = delete;
        TemporaryFile& operator=(const TemporaryFile&) = delete;
        ~TemporaryFile();
    };

    std::unique_ptr<AnimationExporter> mAnimationExporter;
    ExportOptions mOptions;
    bool mSelectedOnly;
    Interface* mMaxInterface;
    std::string mOutputPath;
    // The path as the session was given it, for messages.
    std::string mGivenPath;
    std::vector<std::string> mWarnings;
    TemporaryFile mTemporary;
    // Where the document that was at the target is while the export puts its own in place.
    std::string mAside;
    bool mInPlace = false;
    // The main document's marks, held.
    std::vector<LiveMark> mLiveMarks;
    bool mLeftPartsSwept = false;
    std::unique_ptr<Wendric::StreamWriter> mWriter;
    Orvane::URI mOutputUri;
    // The main document's tree; an XRef document uses its parent's.
    std::unique_ptr<ExportNodeTree> mOwnedTree;
    ExportNodeTree* mNodeTree = nullptr;
    std::map<std::pair<const void*, int>, ExportNode*> mExportedObjects;
    bool mCommitted = false;
    std::vector<std::string> mMadeFiles;
    std::vector<std::string> mMadeFolders;
    bool mImageFolderSwept = false;
    std::unique_ptr<MaterialExporter> mMaterialExporter;
    std::unique_ptr<EffectExporter> mEffectExporter;
};

// "Vellanor for 3ds Max" with the build texts, each after ";  ".
const std::string& authoringTool();

// Builds the exporter's load-time texts in their fixed order.
void initializeExporterConstants();

}  // namespace Tavrin
