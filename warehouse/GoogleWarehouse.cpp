#include "warehouse/GoogleWarehouse.h"

#include "base/Exception.h"
#include "base/StringUtils.h"
#include "hostlink/Barrier.h"
#include "hostlink/DownloadImport.h"
#include "hostlink/HostText.h"
#include "hostlink/Module.h"
#include "warehouse/KmzUnpacker.h"
#include "warehouse/WarehouseBrowser.h"
#include "warehouse/WarehouseSettings.h"

#include "base/FileSystem.h"
#include "base/WindowsNames.h"
#include "base/WindowsApi.h"

#include "host/sdk/ClassIds.h"
#include "host/sdk/Materials.h"
#include "host/sdk/Node.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Tavrin {
namespace {

constexpr const char16_t* kTitle = kWarehouseTitle;
constexpr int kMenuPosition = 29;
// A Windows path and its terminating zero.
constexpr std::size_t kPathChars = 261;

// One message box for a model that cannot be imported, or came incomplete.
void tellUser(const std::u16string& text)
{
    showMessage(GetCOREInterface()->GetMAXHWnd(), text.c_str(), kTitle, MB_OK);
}

}  // namespace

const Class_ID GoogleWarehouseDesc::CLASS_ID(0x23C83F50, 0x6BC428F4);

void* GoogleWarehouseDesc::Create(BOOL)
{
    return hostQuery<void*>(nullptr, [] { return new GoogleWarehouse(); }, kTitle);
}

HINSTANCE GoogleWarehouseDesc::HInstance()
{
    return getModuleInstance();
}

void* GoogleWarehouseDesc::GetActionTable(int)
{
    return hostQuery<void*>(nullptr, [] { return createWarehouseActionTable(); }, kTitle);
}

GoogleWarehouseDesc* getGoogleWarehouseDesc()
{
    static GoogleWarehouseDesc descriptor;
    return &descriptor;
}

ActionTable* createWarehouseActionTable()
{
    auto table = std::make_unique<ActionTable>(kWarehouseActionTableId, kWarehouseActionContextId, MSTR(kTitle));
    // Given to the table only once it holds it.
    auto item = std::make_unique<GoogleWarehouseActionItem>();
    table->AppendOperation(item.get());
    item.release();
    GetCOREInterface()->GetActionManager()->RegisterActionContext(kWarehouseActionContextId, kTitle);
    return table.release();
}

BOOL MyCallback::ExecuteAction(int)
{
    return FALSE;
}

GoogleWarehouse::GoogleWarehouse()
{
    Interface* core = GetCOREInterface();
    menuManager = core->GetMenuManager();
    actionManager = core->GetActionManager();
    if (menuManager)
        if (IMenu* bar = menuManager->GetMainMenuBar())
            if (IMenuItem* first = bar->GetItem(0))
                targetMenu = first->GetSubMenu();
}

DWORD GoogleWarehouse::Start()
{
    return hostQuery<DWORD>(GUPRESULT_ABORT, [this] { return startInMenu(); }, kTitle);
}

DWORD GoogleWarehouse::startInMenu()
{
    if (!menuItem)
        menuItem = GetIMenuItem();
    if (!menuItem || !targetMenu)
        return GUPRESULT_ABORT;
    // The host keeps its menus between runs: drop the items of earlier runs.
    for (int i = targetMenu->NumItems() - 1; i >= 0; --i)
        if (targetMenu->GetItem(i)->GetTitle() == MSTR(kTitle))
            targetMenu->RemoveItem(i);
    ActionTable* table = actionManager ? actionManager->FindTable(kWarehouseActionTableId) : nullptr;
    ActionItem* action = nullptr;
    if (table) {
        table->SetCallback(new MyCallback());
        action = table->GetAction(0);
    }
    menuItem->SetTitle(kTitle);
    menuItem->SetActionItem(action);
    menuItem->SetVisible(true);
    menuItem->SetUseCustomTitle(true);
    targetMenu->AddItem(menuItem, kMenuPosition);
    menuManager->RegisterMenu(targetMenu, 0);
    menuManager->UpdateMenuBar();
    return GUPRESULT_KEEP;
}

void GoogleWarehouse::Stop() {}

void GoogleWarehouse::DeleteThis()
{
    delete this;
}

void GoogleWarehouseActionItem::setTitle(MSTR& text)
{
    // Left as it was when even the title cannot be had.
    hostQuery(false, [&text] {
        text = kTitle;
        return true;
    }, kTitle);
}

void GoogleWarehouseActionItem::GetButtonText(MSTR& text)
{
    setTitle(text);
}

void GoogleWarehouseActionItem::GetMenuText(MSTR& text)
{
    setTitle(text);
}

void GoogleWarehouseActionItem::GetDescriptionText(MSTR& text)
{
    setTitle(text);
}

void GoogleWarehouseActionItem::GetCategoryText(MSTR& text)
{
    setTitle(text);
}

namespace {

namespace files = Orvane::Files;

constexpr const char* kDownloadFolderPrefix = "vellanor-";
constexpr std::size_t kDownloadFolderDigits = 8;

std::u16string number(std::size_t n)
{
    return utf8ToWideString(std::to_string(n));
}

// The system's temporary folder, made when it is missing. Empty, with
// `problem` set, when no download can go there.
std::u16string temporaryFolder(std::u16string& problem)
{
    std::vector<char16_t> buffer(kPathChars);
    DWORD n = GetTempPathW(DWORD(buffer.size()), Orvane::Win::winText(buffer.data()));
    if (n == 0) {
        problem = u"No model can be downloaded: the system names no temporary folder.";
        return {};
    }
    if (n >= buffer.size()) {
        // Asked again at the size it needs, only to name it.
        buffer.resize(n);
        n = GetTempPathW(DWORD(buffer.size()), Orvane::Win::winText(buffer.data()));
        problem = u"No model can be downloaded: the temporary folder " +
                  std::u16string(buffer.data(), n < buffer.size() ? n : 0) +
                  u" has a path longer than Windows allows (" + number(n) + u" characters, at most " +
                  number(kPathChars - 1) + u").";
        return {};
    }
    const std::u16string temp(buffer.data(), n);
    std::u16string bare = temp;
    while (bare.size() > 1 && (bare.back() == u'\\' || bare.back() == u'/'))
        bare.pop_back();
    // A name Windows' rules refuse is told as refused, not as a folder that could not be made.
    if (const char* refusal = Orvane::WindowsNames::refusalOf(bare)) {
        problem = u"No model can be downloaded: the temporary folder " + temp + u" " + utf8ToWideString(refusal) + u".";
        return {};
    }
    const files::Kind kind = files::kindOf(std::u16string_view(bare));
    if (kind == files::Kind::FOLDER)
        return temp;
    if (kind != files::Kind::MISSING) {
        problem = u"No model can be downloaded: the temporary folder " + temp + u" is a file, not a folder.";
        return {};
    }
    if (files::makeFolder(std::u16string_view(bare)))
        return temp;
    const DWORD error = GetLastError();
    problem = u"No model can be downloaded: the temporary folder " + temp +
              (error == ERROR_PATH_NOT_FOUND
                   ? std::u16string(u" does not exist, nor does the folder it would be made in.")
                   : u" does not exist and could not be made (Windows error " + number(error) + u").");
    return {};
}

bool isDownloadFolderName(const std::string& name)
{
    const std::size_t prefix = std::char_traits<char>::length(kDownloadFolderPrefix);
    if (name.size() != prefix + kDownloadFolderDigits || name.compare(0, prefix, kDownloadFolderPrefix) != 0)
        return false;
    return std::all_of(name.begin() + std::ptrdiff_t(prefix), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The mark a download holds beside its folder while it runs: the folder's
// name and this. It lies in the temporary folder, where no archive entry
// lands, so no model names it.
constexpr std::string_view kDownloadMarkSuffix = ".lock";
// What a mark holds once its download's clean-up is done: a host stopped
// between letting go of the mark and removing it leaves a finished download.
constexpr char kMarkEnded = 'e';
// A host writes its mark last a moment before letting go of it: one written
// in the last minute is never taken for a dead download's.
constexpr std::uint64_t kMarkQuietSeconds = 60;

// The download folder's name a mark's name is of; empty when it is none.
std::string markedFolderName(const std::string& name)
{
    if (name.size() <= kDownloadMarkSuffix.size() ||
        name.compare(name.size() - kDownloadMarkSuffix.size(), kDownloadMarkSuffix.size(), kDownloadMarkSuffix) != 0)
        return {};
    std::string folder = name.substr(0, name.size() - kDownloadMarkSuffix.size());
    return isDownloadFolderName(folder) ? folder : std::string();
}

// A running download's mark: made before its folder and held open, its
// removal not shared, until the download's clean-up is done, so Windows
// refuses to remove it while its host runs, whichever host asks. A host
// stopped meanwhile lets go of it and leaves it: the next download then
// removes it and the folder beside it.
struct DownloadMark {
    std::u16string path;
    files::File held;

    // Once the clean-up is done: the folder keeps only what the scene
    // uses, and the mark goes.
    void end()
    {
        if (!held)
            return;
        std::fputc(kMarkEnded, held.get());
        std::fflush(held.get());
        held.reset();
        // Held a moment longer by a program that looks at new files, perhaps.
        for (int attempt = 1; !files::removeFile(std::u16string_view(path)) && attempt < 20; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt));
    }
};

// A folder's path and an entry's name in it.
std::string inFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder + name : folder + "\\" + name;
}

// What a walk of a tree does with an entry.
enum class Next { ENTER, GO_ON, STOP };

// Walks the tree below `folder` depth first, a folder's files before its
// folders, never through a link (a link is an entry of its own). Each folder
// is listed once and each entry named by the part it adds to its folder's
// name, so a deep tree costs each of its names once. `visit` is told each
// entry (its native path, its name as the file calls take it, the entry) and
// answers what to do; `leave` each folder the walk went into, once what it
// holds is done. True when `visit` stopped the walk.
template <class Visit, class Leave>
bool walkTree(const std::string& folder, Visit visit, Leave leave)
{
    std::optional<files::CheckedPath> path = files::CheckedPath::of(folder);
    if (!path)
        return false;
    struct Level {
        std::vector<files::Entry> entries;
        std::size_t next = 0;
        std::size_t nativeSize = 0;  // the folder's native path's
    };
    std::string native = folder;
    std::vector<Level> levels;
    auto enter = [&] {
        Level level;
        level.nativeSize = native.size();
        files::listFolder(*path, level.entries);
        std::stable_partition(level.entries.begin(), level.entries.end(),
                              [](const files::Entry& e) { return !e.folder || e.link; });
        levels.push_back(std::move(level));
    };
    enter();
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            levels.pop_back();
            if (!levels.empty()) {
                leave(native, *path);
                path->drop();
                native.resize(levels.back().nativeSize);
            }
            continue;
        }
        const files::Entry& e = level.entries[level.next++];
        native.resize(level.nativeSize);
        if (!native.empty() && native.back() != '\\' && native.back() != '/')
            native += '\\';
        native += e.name;
        if (!path->add(e.name)) {
            native.resize(level.nativeSize);
            continue;
        }
        const Next next = visit(std::as_const(native), std::as_const(*path), e);
        if (next == Next::ENTER && e.folder && !e.link) {
            enter();
            continue;
        }
        path->drop();
        native.resize(level.nativeSize);
        if (next == Next::STOP)
            return true;
    }
    return false;
}

bool isFolder(const files::Entry& e)
{
    return e.folder && !e.link;
}

// Removes `folder` and what it holds, but for the files whose comparable
// forms `keep` holds (and the folders they lie in), and the folders `skip`
// names with all they hold. A link is removed, never what it leads to.
void removeFolderTree(const std::string& folder, const std::set<std::u16string>& keep = {},
                      const std::set<std::u16string>& skip = {})
{
    walkTree(
        folder,
        [&](const std::string& native, const files::CheckedPath& path, const files::Entry& e) {
            if (isFolder(e))
                return !skip.empty() && skip.count(files::comparableForm(native)) ? Next::GO_ON : Next::ENTER;
            if ((keep.empty() || !keep.count(files::comparableForm(native))) && !files::removeFile(path))
                files::removeFolder(path);  // a link to a folder
            return Next::GO_ON;
        },
        // Fails while it keeps a picture.
        [](const std::string&, const files::CheckedPath& path) { files::removeFolder(path); });
    std::string bare = folder;
    while (bare.size() > 1 && (bare.back() == '\\' || bare.back() == '/'))
        bare.pop_back();
    files::removeFolder(bare);
}

// Removes the folders of downloads a stopped host left behind: those whose
// mark is still there, held by no host and not ended. A folder without a
// mark is a finished download's, which keeps the pictures its model uses
// (whatever their names), and stays; so does anything that is not a folder
// of ours (a link in its place included).
void removeInterruptedDownloads(const std::u16string& temp)
{
    const std::optional<std::string> folder = files::utf8Name(temp);
    std::vector<files::Entry> entries;
    if (!folder || !files::listFolder(*folder, entries))
        return;
    for (const files::Entry& e : entries) {
        const std::string name = markedFolderName(e.name);
        if (name.empty() || e.folder || e.link)
            continue;
        const std::string mark = inFolder(*folder, e.name);
        // Read before it is removed, and closed first, as a reader holds it
        // too: its host may end the download and let go of it meanwhile.
        files::File reading = files::openForReading(mark);
        if (!reading)
            continue;
        const bool ended = std::fgetc(reading.get()) == kMarkEnded;
        reading.reset();
        if (files::secondsSinceWritten(mark).value_or(0) < kMarkQuietSeconds || !files::removeFile(mark) || ended)
            continue;
        const auto download = std::find_if(entries.begin(), entries.end(),
                                           [&](const files::Entry& d) { return d.name == name; });
        if (download != entries.end() && isFolder(*download))
            removeFolderTree(inFolder(*folder, name));
    }
}

// Why a file or folder of the download could not be made, as the unpacking
// tells it: a full disk, or what failed and why.
std::u16string cannotMake(const std::string& what, int code)
{
    return utf8ToWideString(files::failureCause(what, code));
}

// A new folder of its own below `temp` for one download, and its mark
// beside it, made first and held: made here, so no one else made them first
// (and no link stands in their place). Empty, with `problem` set, when none
// can be made.
std::u16string makeDownloadFolder(const std::u16string& temp, DownloadMark& mark, std::u16string& problem)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%08x", kDownloadFolderPrefix, unsigned(random()));
        const std::u16string folder = temp + utf8ToWideString(name);
        // The temporary folder is the user's own: what is not there now is
        // made by this call alone.
        if (files::kindOf(std::u16string_view(folder)) != files::Kind::MISSING)
            continue;
        const std::string markName = name + std::string(kDownloadMarkSuffix);
        const std::u16string markPath = temp + utf8ToWideString(markName);
        errno = 0;
        files::File held = files::openForWriting(std::u16string_view(markPath), files::Create::NEW_ONLY);
        if (!held) {
            if (errno == EEXIST)
                continue;
            const int code = errno;
            problem = cannotMake("its mark " + markName + " could not be created", code);
            return {};
        }
        errno = 0;
        if (files::makeFolder(std::u16string_view(folder))) {
            mark.path = markPath;
            mark.held = std::move(held);
            return folder + u"\\";
        }
        const int code = errno;
        problem = cannotMake(std::string("the folder ") + name + " could not be made", code);
        held.reset();
        files::removeFile(std::u16string_view(markPath));
        return {};
    }
    problem = u"every name tried was taken";
    return {};
}

// The bitmap files the scene's materials name, by the one rule for the
// same file.
std::set<std::u16string> sceneBitmapFiles()
{
    std::set<std::u16string> files;
    std::vector<INode*> nodes{GetCOREInterface()->GetRootNode()};
    std::vector<MtlBase*> materials;
    std::set<MtlBase*> seen;
    auto visit = [&](MtlBase* m) {
        if (m && seen.insert(m).second)
            materials.push_back(m);
    };
    while (!nodes.empty()) {
        INode* node = nodes.back();
        nodes.pop_back();
        if (!node)
            continue;
        visit(node->GetMtl());
        for (int i = 0; i < node->NumberOfChildren(); ++i)
            nodes.push_back(node->GetChildNode(i));
    }
    while (!materials.empty()) {
        MtlBase* m = materials.back();
        materials.pop_back();
        for (int i = 0; i < m->NumSubTexmaps(); ++i)
            visit(m->GetSubTexmap(i));
        if (auto* mtl = dynamic_cast<Mtl*>(m))
            for (int i = 0; i < mtl->NumSubMtls(); ++i)
                visit(mtl->GetSubMtl(i));
        if (m->GetInterface(BITMAPTEX_INTERFACE))
            if (auto* bitmap = dynamic_cast<BitmapTex*>(m); bitmap && bitmap->GetMapName())
                // A name with no lossless form names none of our files.
                if (std::u16string same = files::comparableForm(std::u16string_view(bitmap->GetMapName()));
                    !same.empty())
                    files.insert(std::move(same));
    }
    return files;
}

// What the end of a download removes: its folder, but for the pictures
// that the scene names of the model the import read.
struct DownloadCleanup {
    std::string folder;
    KmzUnpacker* unpacker = nullptr;
    bool imported = false;
    std::string archive;
};

// Removes the download's folder, but for the pictures the scene's bitmaps
// name: the imported model renders with them. A bitmap that names the
// archive or the document names a file that goes now: it is told. What the
// unpacker wrote goes by its own account, a call a file or folder.
void removeDownload(const DownloadCleanup& cleanup)
{
    std::set<std::u16string> keep;
    if (cleanup.unpacker && cleanup.imported) {
        const std::set<std::u16string> named = sceneBitmapFiles();
        for (const std::string& picture : cleanup.unpacker->getPictureFiles())
            if (std::u16string same = files::comparableForm(picture); named.count(same))
                keep.insert(std::move(same));
        for (const std::string& gone : {cleanup.archive, cleanup.unpacker->getModelPath()})
            if (!gone.empty() && named.count(files::comparableForm(gone)))
                GetCOREInterface()->Log()->LogEntry(
                    SYSLOG_WARN, NO_DIALOG, kTitle, u"%s",
                    (u"A bitmap of the imported model names " + hostFileName(gone) +
                     u", which goes with the download: the bitmap shows no picture.")
                        .c_str());
    }
    std::set<std::u16string> staying;
    if (cleanup.unpacker)
        for (const std::string& f : cleanup.unpacker->removeWritten(keep))
            staying.insert(files::comparableForm(f));
    removeFolderTree(cleanup.folder, keep, staying);
}

// One line per cause of the entries left out, a cause that repeats counted.
std::u16string leftOutSummary(const std::vector<KmzUnpacker::Report>& reports)
{
    std::vector<std::pair<const KmzUnpacker::Report*, std::size_t>> causes;
    for (const KmzUnpacker::Report& r : reports) {
        auto same = std::find_if(causes.begin(), causes.end(), [&](const auto& c) { return c.first->cause == r.cause; });
        if (same == causes.end())
            causes.emplace_back(&r, 1);
        else
            ++same->second;
    }
    std::u16string text;
    for (const auto& [report, count] : causes)
        text += u"\n" + (count == 1 ? utf8ToWideString(report->name) : number(count) + u" files") + u": " +
                utf8ToWideString(report->cause);
    return text;
}

// What the box that ends a download that imported says, and the host's log
// entries for what was left out of the model; empty when all came in.
std::u16string importedModelNotes(const KmzUnpacker& unpacker, const std::u16string& archive)
{
    LogSys* log = GetCOREInterface()->Log();
    if (unpacker.getSkippedCount() > 0)
        log->LogEntry(SYSLOG_INFO, NO_DIALOG, kTitle, u"%s",
                      (archive + u": " + number(unpacker.getSkippedCount()) +
                       u" entries are neither a COLLADA document nor a picture and were not unpacked.")
                          .c_str());
    std::u16string text;
    const std::vector<std::string>& documents = unpacker.getDocumentEntries();
    if (documents.size() > 1) {
        std::u16string names;
        for (const std::string& d : documents)
            names += (names.empty() ? u"" : u", ") + utf8ToWideString(d);
        text = u"The model archive " + archive + u" holds " + number(documents.size()) + u" COLLADA documents (" +
               names + u"): " + utf8ToWideString(unpacker.getModelEntry()) + u" was imported.";
    }
    const std::vector<KmzUnpacker::Report>& leftOut = unpacker.getLeftOut();
    if (!leftOut.empty()) {
        for (const KmzUnpacker::Report& r : leftOut)
            log->LogEntry(SYSLOG_WARN, NO_DIALOG, kTitle, u"%s",
                          (archive + u": " + utf8ToWideString(r.name) + u" was left out of the model: " +
                           utf8ToWideString(r.cause))
                              .c_str());
        if (!text.empty())
            text += u"\n";
        text += number(leftOut.size()) + (leftOut.size() == 1 ? u" file" : u" files") + u" of the model archive " +
                archive + (leftOut.size() == 1 ? u" was" : u" were") +
                u" left out of the model (the host's log names each):" + leftOutSummary(leftOut);
    }
    return text;
}

// Downloads the model the user picks into `folder`, unpacks and imports it;
// `unpackerSlot` gets the unpacker once the window has read the limits.
void fetchAndImport(WarehouseBrowser& browser, const std::u16string& folder, std::optional<KmzUnpacker>& unpackerSlot,
                    DownloadCleanup& cleanup)
{
    const std::string& nativeFolder = cleanup.folder;
    const std::u16string archive = runBrowserWindow(folder, GetCOREInterface()->GetMAXHWnd());
    if (archive.empty()) {
        // A model was picked but its archive did not arrive whole.
        if (browser.downloadPath != folder && !browser.downloaded && !browser.downloadCancelled) {
            std::u16string text = u"The model could not be downloaded to " + browser.downloadPath;
            if (!browser.downloadError.empty())
                text += u": " + browser.downloadError;
            tellUser(text + u".");
        }
        return;
    }
    cleanup.archive = nativeFileName(archive.c_str());
    // The limits of this run, read when the window opened.
    const WarehouseLimits& limits = browser.limits;
    KmzUnpacker& unpacker = unpackerSlot.emplace(UnpackLimits{limits.unpackBytes, limits.entryBytes, limits.entryCount});
    cleanup.unpacker = &unpacker;
    const bool unpacked = unpacker.unpackKmz(nativeFileName(archive.c_str()), nativeFolder);
    const std::u16string error = utf8ToWideString(unpacker.getLastError());
    if (!unpacked) {
        if (!unpacker.wasOpened())
            tellUser(u"The downloaded file " + archive + u" is not a model archive: " + error + u".");
        else
            tellUser(u"The model archive " + archive + u" could not be unpacked: " + error + u".");
        return;
    }
    const std::string document = unpacker.getModelPath();
    // Nothing written whole in this run: nothing to import.
    if (document.empty()) {
        if (unpacker.getDocumentEntries().empty())
            tellUser(u"The model archive " + archive + u" holds no COLLADA document.");
        else
            tellUser(u"The model archive " + archive + u" holds no COLLADA document that could be unpacked: " +
                     error + u".");
        return;
    }
    // The module's own scene importer imports the unpacked model.
    Class_ID importer(IMPORTER_CLASS_ID.a, IMPORTER_CLASS_ID.b);
    const std::u16string hostDocument = hostFileName(document);
    cleanup.imported = true;
    bool imported = false;
    std::u16string cause;
    std::size_t refused = 0;
    {
        // The import reads nothing outside the download.
        DownloadImport confined(nativeFolder);
        imported = GetCOREInterface()->ImportFromFile(hostDocument.c_str(), TRUE, &importer) != FALSE;
        cause = importFailure();
        refused = refusedReferences();
    }
    if (!imported) {
        tellUser(u"The model could not be imported from " + hostDocument + (cause.empty() ? u"" : u": " + cause) +
                 (cause.empty() || cause.back() != u'.' ? u"." : u""));
        return;
    }
    std::u16string notes = importedModelNotes(unpacker, archive);
    if (refused > 0)
        notes += (notes.empty() ? u"" : u"\n") + number(refused) +
                 (refused == 1 ? u" reference of the model's document to a file outside its download was"
                               : u" references of the model's document to files outside its download were") +
                 u" left out (the host's log names each).";
    if (!notes.empty())
        tellUser(notes);
}

// The same, and the folder goes at the end, but for the pictures the
// imported model uses. The clean-up walks folders and the scene, which may
// throw, so it is a step of its own on every way out (an exception's too),
// never a destructor's work.
void downloadAndImport(WarehouseBrowser& browser, const std::u16string& folder, DownloadMark& mark)
{
    // It outlives the import: the clean-up asks it what it wrote.
    std::optional<KmzUnpacker> unpacker;
    DownloadCleanup cleanup{nativeFileName(folder.c_str()), nullptr, false, {}};
    try {
        fetchAndImport(browser, folder, unpacker, cleanup);
    } catch (...) {
        removeDownload(cleanup);
        mark.end();
        throw;
    }
    removeDownload(cleanup);
    mark.end();
}

}  // namespace

BOOL GoogleWarehouseActionItem::ExecuteAction()
{
    // A name with no lossless native form is told, never taken for another;
    // anything else that breaks the action off is told once, the same way.
    return hostEntry<BOOL>(
        FALSE, LastResort{nullptr, FALSE, nullptr, kTitle},
        [&]() -> BOOL {
            WarehouseBrowser browser;
            std::u16string problem;
            const std::u16string temp = temporaryFolder(problem);
            if (temp.empty()) {
                tellUser(problem);
                return TRUE;
            }
            removeInterruptedDownloads(temp);
            // Each download comes into a folder of its own, which goes with all
            // it holds (the archive too) once the model is imported or has
            // failed, but for the pictures the imported model uses.
            DownloadMark mark;
            std::u16string cause;
            const std::u16string folder = makeDownloadFolder(temp, mark, cause);
            if (folder.empty()) {
                tellUser(u"No folder for the download could be made in " + temp + u": " + cause + u".");
                return TRUE;
            }
            downloadAndImport(browser, folder, mark);
            return TRUE;
        },
        [&](const std::exception_ptr& failure) {
            tellUser(isModuleFailure(failure) ? failureCause(failure) : std::u16string(FATAL_ERROR_TEXT));
        });
}

}  // namespace Tavrin
