#include "exporter/ExportSession.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/Constants.h"
#include "base/FileSystem.h"
#include "base/PartFiles.h"
#include "base/StringUtils.h"
#include "base/Utils.h"
#include "exporter/AnimationExporter.h"
#include "exporter/CameraExporter.h"
#include "exporter/ControllerExporter.h"
#include "exporter/EffectExporter.h"
#include "exporter/ExportHelpers.h"
#include "exporter/GeometriesExporter.h"
#include "exporter/LightExporter.h"
#include "exporter/MaterialExporter.h"
#include "exporter/VisualSceneExporter.h"
#include "base/WindowsApi.h"
#include "writer/Asset.h"
#include "writer/VisualScenes.h"

namespace Tavrin {
namespace {

const char* const VISUAL_SCENE_ID = "MaxScene";
const char* const XREF_DOCUMENT_EXTENSION = ".dae";

// An environment variable (UTF-8), "" when unset. Taken in its wide form: the narrow
// one is in the ANSI code page, which has no form for most names and writes others as
// bytes no UTF-8 document may hold.
std::string environmentValue(const char16_t* name)
{
    std::u16string value(64, u'\0');
    for (;;) {
        const DWORD length =
            GetEnvironmentVariableW(Orvane::Win::winText(name), Orvane::Win::winText(value.data()), DWORD(value.size()));
        if (length == 0)
            return std::string();
        if (length < value.size()) {
            value.resize(length);
            return Orvane::StringUtils::wideToUtf8(value);
        }
        // Too small: `length` is the size needed, the terminator included.
        value.assign(length, u'\0');
    }
}

// A file in a folder given as a native path.
Orvane::URI inNativeFolder(const std::string& nativeFolder, const std::string& reference)
{
    return Orvane::URI(Orvane::URI(Orvane::URI::nativePathToUri(nativeFolder)), reference);
}

void removeFile(const std::string& nativePath)
{
    Orvane::Files::removeFile(nativePath);
}

// Refuses a target that the document could not take the place of, before
// anything is written: a pipe, a device or a folder there (or a link to one)
// would be replaced by a file, and Windows replaces no read-only file. A name
// the file calls refuse is refused when its part file is made, by its name.
// `given` is the target as the user or the scene names it, for the message.
void checkTarget(const std::string& outputPath, const std::string& given)
{
    if (!Orvane::Files::acceptsName(outputPath))
        return;
    if (Orvane::Utils::fileKind(outputPath) == Orvane::Utils::FileKind::OTHER)
        throw Wendric::StreamWriterException(
            1, "Could not open file \"" + given +
                   "\" for writing: it is not a regular file (a folder, a pipe or a device).");
    if (Orvane::Files::isReadOnly(outputPath))
        throw ExportWriteException(1, "Could not write file \"" + given + "\". " + Wendric::errorNumberText(EACCES));
}

}  // namespace

ExportWriteException::~ExportWriteException() = default;

const std::string& authoringTool()
{
    // Built at load by initializeExporterConstants, after the base texts.
    static const std::string text = [] {
        const char* const separator = ";  ";
        std::string tool = "Vellanor for 3ds Max";
        if (!Orvane::VERSION_TEXT.empty())
            tool.append(separator).append(Orvane::VERSION_TEXT);
        if (!Orvane::REVISION_TEXT.empty())
            tool.append(separator).append(Orvane::REVISION_TEXT);
        tool.append(separator).append(Orvane::PLATFORM_TEXT);
        tool.append(separator).append(Orvane::CONFIGURATION_TEXT);
        return tool;
    }();
    return text;
}

void initializeExporterConstants()
{
    authoringTool();
    initializeSecondsPerTick();
}

std::string ExportSession::temporaryPath(const std::string& outputPath, int attempt)
{
    return partFilePath(outputPath, attempt);
}

void ExportSession::reserveTemporaryPath(const std::string& outputPath, std::string& reserved)
{
    // The temporary name of a refused target ("keep.dae.") may well be taken: the
    // target is refused before anything is written.
    if (!Orvane::Files::acceptsName(outputPath))
        throw Wendric::StreamWriterException(
            1, "Could not open file \"" + outputPath + "\" for writing. " + Wendric::errorNumberText(EINVAL));
    errno = 0;
    const bool made = newPartFile(outputPath, reserved) != nullptr;
    const int error = errno;
    // Any other failure (a missing folder) is the writer's to report; a name too long
    // for its folder is refused here, before anything is written.
    if (made || (error != EEXIST && error != ENAMETOOLONG))
        return;
    throw Wendric::StreamWriterException(
        1, "Could not open file \"" + outputPath + "\" for writing. " + Wendric::errorNumberText(error));
}

ExportSession::ExportSession(Interface* maxInterface, const std::string& outputPath, Orvane::IDList* xrefIds,
                             bool selectedOnly)
    : mOptions(maxInterface), mSelectedOnly(selectedOnly), mMaxInterface(maxInterface),
      mOutputPath(fullNativePath(outputPath)), mGivenPath(outputPath)
{
    openWriter();
    setOutputUri();
    Orvane::URI sceneUri = fileUriOfNativePath(hostPath(maxInterface->GetCurFilePath()));
    mOwnedTree = std::make_unique<ExportNodeTree>(maxInterface->GetRootNode(), sceneUri, this, xrefIds);
    mNodeTree = mOwnedTree.get();
}

ExportSession::ExportSession(Interface* maxInterface, ExportNodeTree* tree, const std::string& outputPath,
                             const ExportOptions& options, bool selectedOnly, bool leftPartsSwept)
    : mOptions(options), mSelectedOnly(selectedOnly), mMaxInterface(maxInterface), mOutputPath(fullNativePath(outputPath)),
      mGivenPath(outputPath), mLeftPartsSwept(leftPartsSwept)
{
    openWriter();
    setOutputUri();
    mNodeTree = tree;
}

ExportSession::~ExportSession()
{
    // The library exporters of an unfinished document go before the writer.
    mEffectExporter.reset();
    mMaterialExporter.reset();
    mAnimationExporter.reset();
    mOwnedTree.reset();
    mExportedObjects.clear();
    // A document that did not take its target's place leaves nothing it made.
    if (!mCommitted)
        removeMadeFiles();
}

void ExportSession::removeMadeFiles() noexcept
{
    try {
        for (auto file = mMadeFiles.rbegin(); file != mMadeFiles.rend(); ++file)
            Orvane::Files::removeFile(*file);
        // Only an empty folder goes: another export may have put its copies there since.
        for (auto folder = mMadeFolders.rbegin(); folder != mMadeFolders.rend(); ++folder)
            Orvane::Files::removeFolder(*folder);
    } catch (const std::bad_alloc&) {
        // Left as they are: nothing more can be done without memory.
    }
    mMadeFiles.clear();
    mMadeFolders.clear();
}

ExportSession::TemporaryFile::~TemporaryFile()
{
    try {
        if (!path.empty())
            removeFile(path);
    } catch (const std::bad_alloc&) {
        // Left as it is: nothing more can be done without memory.
    }
}

void ExportSession::openWriter()
{
    const std::string& temporaryFile = mTemporary.path;
    try {
        checkTarget(mOutputPath, mGivenPath);
        // What a stopped export left beside the target goes; a running one's stays.
        if (!mLeftPartsSwept && Orvane::Files::acceptsName(mOutputPath))
            removeLeftPartFiles(mOutputPath);
        // From here on the temporary file is ours, and goes when the document does not replace the target.
        reserveTemporaryPath(mOutputPath, mTemporary.path);
        mWriter = std::make_unique<Wendric::StreamWriter>(temporaryFile);
    } catch (const Wendric::StreamWriterException& e) {
        // Name the file as the user gave it, not the temporary one.
        std::string message = e.getMessage();
        for (const std::string& named : {temporaryFile, mOutputPath}) {
            std::string quoted = "\"" + named + "\"";
            std::size_t at = named.empty() ? std::string::npos : message.find(quoted);
            if (at != std::string::npos) {
                message.replace(at, quoted.size(), "\"" + mGivenPath + "\"");
                break;
            }
        }
        throw Wendric::StreamWriterException(e.getType(), message);
    }
}

bool ExportSession::isOutputPath(const std::string& nativePath) const
{
    return Orvane::Files::sameFile(nativePath, mOutputPath);
}

std::string ExportSession::scenePath() const
{
    return mMaxInterface ? hostPath(mMaxInterface->GetCurFilePath()) : std::string();
}

void ExportSession::setOutputUri()
{
    mOutputUri = fileUriOfNativePath(mOutputPath);
}

ExportNode* ExportSession::findExportedObjectNode(const void* object, int index) const
{
    auto found = mExportedObjects.find({object, index});
    return found == mExportedObjects.end() ? nullptr : found->second;
}

void ExportSession::recordExportedObject(const void* object, int index, ExportNode* node)
{
    mExportedObjects.insert_or_assign({object, index}, node);
}

std::string ExportSession::xrefDocumentPath(const XRefEntry& entry) const
{
    return xrefDocumentPath(mOutputUri, entry);
}

std::string ExportSession::xrefDocumentPath(const Orvane::URI& outputUri, const XRefEntry& entry) const
{
    // Ids hold letters of any script: as a reference they are percent-encoded.
    std::string reference = Orvane::URI::percentEncode(entry.id) + XREF_DOCUMENT_EXTENSION;
    if (!mOptions.xrefFolder().empty())
        return inNativeFolder(mOptions.xrefFolder(), reference).toNativePath();
    return Orvane::URI(outputUri, reference).toNativePath();
}

Orvane::URI ExportSession::xrefInstanceUri(const std::string& xrefId) const
{
    std::string reference = Orvane::URI::percentEncode(xrefId) + XREF_DOCUMENT_EXTENSION;
    if (mOptions.xrefFolder().empty())
        return Orvane::URI(reference);
    // The folder's URI has no scheme, unlike the output URI: the reference
    // stays an absolute path.
    Orvane::URI uri = inNativeFolder(mOptions.xrefFolder(), reference);
    uri.makeRelativeTo(mOutputUri, true);
    return uri;
}

void ExportSession::writeDocument()
{
    // Every target is looked at before anything is written, so that one the export
    // could not replace fails it while all of them are as they were.
    std::vector<std::string> targets{mOutputPath};
    if (mOptions.includeXRefs())
        checkXRefTargets(*mNodeTree, mOutputUri, targets);
    // Complete documents wait for the others, closed: the marks keep them from other
    // exports' clean-ups, one open file a folder, however many they are.
    if (targets.size() > 1) {
        mLiveMarks = holdLiveMarks(targets);
        // What stopped exports left beside the XRef targets goes now, a folder at a time;
        // a running one's stays. The exported document's went before its part was made.
        std::vector<std::string> xrefTargets;
        for (std::size_t i = 1; i < targets.size(); ++i)
            if (Orvane::Files::acceptsName(targets[i]))
                xrefTargets.push_back(targets[i]);
        removeLeftPartFiles(xrefTargets, mLiveMarks);
    }
    std::vector<std::unique_ptr<ExportSession>> xrefs;
    writeWhole(xrefs);
    placeDocuments(xrefs);
    mLiveMarks.clear();
}

void ExportSession::checkXRefTargets(const ExportNodeTree& tree, const Orvane::URI& outputUri,
                                     std::vector<std::string>& targets) const
{
    for (const XRefEntry& entry : tree.collectXRefFiles()) {
        const std::string given = xrefDocumentPath(outputUri, entry);
        const std::string path = fullNativePath(given);
        checkTarget(path, given);
        targets.push_back(path);
        checkXRefTargets(*entry.subtree, fileUriOfNativePath(path), targets);
    }
}

void ExportSession::writeWhole(std::vector<std::unique_ptr<ExportSession>>& xrefs)
{
    Wendric::StreamWriter& writer = *mWriter;
    writer.startDocument();
    mAnimationExporter = std::make_unique<AnimationExporter>(writer, *this);
    writeAsset();
    writeEffects();
    writeMaterials();
    writeGeometries();
    writeControllers();
    writeCameras();
    writeLights();
    writeImages();
    writeVisualScene();
    if (mOptions.exportAnimations())
        mAnimationExporter->writeLibrary();
    writeScene();
    mAnimationExporter.reset();
    writer.endDocument();
    closeDocument();
    if (!mOptions.includeXRefs()) {
        warnOfUnwrittenXRefs();
        return;
    }
    // Each XRef document follows the one that refers to it, its own XRef documents after it.
    for (const XRefEntry& entry : mNodeTree->collectXRefFiles()) {
        xrefs.push_back(std::make_unique<ExportSession>(mMaxInterface, entry.subtree, xrefDocumentPath(entry),
                                                        mOptions, mSelectedOnly, true));
        xrefs.back()->writeWhole(xrefs);
        // Kept until it is put in place: what only the writing needed goes now.
        xrefs.back()->dropLibraries();
    }
}

void ExportSession::writeAsset()
{
    Wendric::Asset asset(*mWriter);
    std::string author = environmentValue(u"USERNAME");
    if (author.empty())
        author = environmentValue(u"USER");
    asset.setAuthor(author);
    asset.setAuthoringTool(authoringTool());
    const Orvane::URI& sceneUri = mNodeTree->getSceneUri();
    if (!sceneUri.getPathFile().empty())
        asset.setSourceData(sceneUri.getURIString());

    int unitType = -1;
    float scale = 1.0f;
    GetMasterUnitInfo(&unitType, &scale);
    struct Unit {
        const char* name;
        float meter;
    };
    static const Unit units[] = {{"inch", 0.0254f},       {"feet", 0.3048f}, {"mile", 1609.344f},
                                 {"millimeter", 0.001f}, {"centimeter", 0.01f}, {"meter", 1.0f},
                                 {"kilometer", 1000.0f}};
    if (unitType >= 0 && unitType < 7) {
        asset.setUnit(units[unitType].name, static_cast<double>(scale * units[unitType].meter));
    } else {
        asset.setUnit("", static_cast<double>(scale));
    }
    asset.setUpAxisType(Wendric::Asset::Z_UP);
    asset.add();
}

void ExportSession::writeEffects()
{
    mMaterialExporter = std::make_unique<MaterialExporter>(*mWriter, *this);
    mEffectExporter = std::make_unique<EffectExporter>(*mWriter, *mNodeTree, *this);
    mEffectExporter->setMaterialList(&mMaterialExporter->getMaterials());
    if (mNodeTree->getRoot())
        mEffectExporter->writeLibrary(*mNodeTree->getRoot());
    mEffectExporter->closeLibrary();
}

void ExportSession::writeMaterials()
{
    mMaterialExporter->writeLibrary(mEffectExporter->getWireColors());
}

void ExportSession::writeImages()
{
    ImageExporter images(*mWriter, mEffectExporter->getImages(), &mEffectExporter->getTextureExporter());
    images.writeLibrary();
}

void ExportSession::writeCameras()
{
    CameraExporter cameras(*mWriter, *mNodeTree, *this);
    if (ExportNode* root = mNodeTree->getRoot()) {
        if (root->getKind() == ExportNode::KIND_CAMERA)
            cameras.writeCamera(*root);
        for (const auto& child : root->getChildren())
            cameras.writeNodeCameras(*child);
    }
    cameras.closeLibrary();
}

void ExportSession::writeGeometries()
{
    GeometriesExporter geometries(*mWriter, *mNodeTree, *this);
    geometries.writeLibrary();
}

void ExportSession::writeControllers()
{
    ControllerExporter controllers(*mWriter, *mNodeTree, *this);
    if (ExportNode* root = mNodeTree->getRoot(); root && root->isExported())
        controllers.writeLibrary(*root);
    controllers.closeLibrary();
}

void ExportSession::writeLights()
{
    LightExporter lights(*mWriter, *mNodeTree, *this);
    lights.writeEnvironmentAmbientLight();
    if (ExportNode* root = mNodeTree->getRoot())
        lights.writeLights(*root);
    lights.closeLibrary();
}

void ExportSession::writeVisualScene()
{
    VisualSceneExporter visualScene(*mWriter, *mNodeTree, VISUAL_SCENE_ID, *this,
                                    &mEffectExporter->getMaterialEffects());
    visualScene.openVisualScene(VISUAL_SCENE_ID, "");
    visualScene.writeLibrary();
    if (mNodeTree->getRoot())
        visualScene.writeNode(*mNodeTree->getRoot());
    visualScene.closeLibrary();
}

void ExportSession::writeScene()
{
    Wendric::Scene scene(*mWriter, Orvane::URI("", VISUAL_SCENE_ID));
    scene.add();
}

void ExportSession::dropLibraries() noexcept
{
    mEffectExporter.reset();
    mMaterialExporter.reset();
    mExportedObjects.clear();
}

void ExportSession::closeDocument()
{
    bool flushed = mWriter->finish();
    int error = mWriter->getWriteError();
    mWriter.reset();
    if (flushed && error == 0)
        return;
    removeFile(mTemporary.path);
    mTemporary.path.clear();
    throw ExportWriteException(1, "Could not write file \"" + mGivenPath + "\". " + Wendric::errorNumberText(error));
}

void ExportSession::placeDocuments(std::vector<std::unique_ptr<ExportSession>>& xrefs)
{
    std::vector<ExportSession*> documents;
    documents.reserve(xrefs.size() + 1);
    for (const auto& xref : xrefs)
        documents.push_back(xref.get());
    documents.push_back(this);
    // Windows puts no two files in place in one step, and replaces no file another program
    // holds open, whatever it shares: every document there is moved aside first (which
    // fails where a holder does not share deleting), so that a failure past any step puts
    // back every document the user had. The XRef documents first and the exported one
    // last: until the last step the document the user had is the one in place.
    try {
        for (ExportSession* document : documents)
            document->moveAside();
        for (ExportSession* document : documents) {
            if (const int error = document->putInPlace(); error != 0)
                throw ExportWriteException(
                    1, "Could not write file \"" + document->mGivenPath + "\". " + Wendric::errorNumberText(error));
        }
    } catch (...) {
        bool restored = true;
        for (auto document = documents.rbegin(); document != documents.rend(); ++document)
            restored = (*document)->takeBack() && restored;
        // A document that could not go back leaves the new one in place, and that may
        // refer to any picture copy of the export.
        if (!restored)
            keepEveryMadeFile(xrefs);
        throw;
    }
    for (ExportSession* document : documents)
        document->mCommitted = true;
    for (ExportSession* document : documents)
        document->removeAside();
}

void ExportSession::keepEveryMadeFile(std::vector<std::unique_ptr<ExportSession>>& xrefs) noexcept
{
    for (const auto& xref : xrefs)
        xref->keepMadeFiles();
    keepMadeFiles();
}

void ExportSession::moveAside()
{
    for (int attempt = 0; attempt < Orvane::Files::PART_FILE_ATTEMPTS; ++attempt) {
        std::string aside = asideFilePath(mOutputPath, attempt);
        if (aside.empty())
            break;
        if (Orvane::Files::moveFile(mOutputPath, aside, false)) {
            mAside.swap(aside);
            return;
        }
        const int error = errno;
        // Nothing there: no document to keep.
        if (error == ENOENT)
            return;
        if (error == EEXIST)
            continue;
        if (Orvane::Files::failedOnSharing())
            throw ExportWriteException(1, "Could not write file \"" + mGivenPath +
                                              "\": another program holds it open. No document was replaced.");
        throw ExportWriteException(1, "Could not write file \"" + mGivenPath + "\". " + Wendric::errorNumberText(error));
    }
    throw ExportWriteException(1, "Could not write file \"" + mGivenPath + "\". " + Wendric::errorNumberText(EEXIST));
}

int ExportSession::putInPlace()
{
    if (Orvane::Files::moveFile(mTemporary.path, mOutputPath, true)) {
        mTemporary.path.clear();
        mInPlace = true;
        return 0;
    }
    const int error = errno;
    removeFile(mTemporary.path);
    mTemporary.path.clear();
    return error;
}

bool ExportSession::takeBack() noexcept
{
    try {
        bool back = true;
        if (mInPlace)
            back = mAside.empty() ? Orvane::Files::removeFile(mOutputPath)
                                  : Orvane::Files::moveFile(mAside, mOutputPath, true);
        else if (!mAside.empty())
            back = Orvane::Files::moveFile(mAside, mOutputPath, false);
        if (back) {
            mInPlace = false;
            mAside.clear();
        }
        return back;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void ExportSession::removeAside() noexcept
{
    try {
        if (!mAside.empty())
            Orvane::Files::removeFile(mAside);
    } catch (const std::bad_alloc&) {
        // Left as it is, the old document under a name of its own.
    }
    mAside.clear();
}

void ExportSession::warnOfUnwrittenXRefs()
{
    // The document refers to them all the same: a reader finds nothing there unless they are written.
    for (const XRefEntry& entry : mNodeTree->collectXRefFiles()) {
        std::string scene = entry.subtree ? entry.subtree->getSceneUri().toNativePath() : entry.id;
        addWarning("The XRef scene " + scene + " was not written: the document refers to it as " +
                   Orvane::URI::percentDecode(xrefInstanceUri(entry.id).getURIString()) +
                   ", which only an export with \"Include XRefs\" (the option xrefs) writes.");
    }
}

}  // namespace Tavrin
