#include "warehouse/GoogleWarehouse.h"

#include "base/Exception.h"
#include "base/StringUtils.h"
#include "hostlink/HostText.h"
#include "hostlink/Module.h"
#include "warehouse/KmzUnpacker.h"
#include "warehouse/WarehouseBrowser.h"
#include "warehouse/WarehouseSettings.h"

#include "host/win/FileSystemMap.h"
#include "host/win/WinUser.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace Tavrin {
namespace {

constexpr const char16_t* kTitle = u"Vedizo Vuzodeduz";
constexpr int kMenuPosition = 29;
// A Windows path and its terminating zero.
constexpr std::size_t kPathChars = 261;

// One message box for a model that cannot be imported, or came incomplete.
void tellUser(const std::u16string& text)
{
    MessageBoxW(GetCOREInterface()->GetMAXHWnd(), text.c_str(), kTitle, MB_OK);
}

}  // namespace

const Class_ID GoogleWarehouseDesc::CLASS_ID(0x23C83F50, 0x6BC428F4);

void* GoogleWarehouseDesc::Create(BOOL)
{
    return new GoogleWarehouse();
}

HINSTANCE GoogleWarehouseDesc::HInstance()
{
    return getModuleInstance();
}

void* GoogleWarehouseDesc::GetActionTable(int)
{
    return createWarehouseActionTable();
}

GoogleWarehouseDesc* getGoogleWarehouseDesc()
{
    static GoogleWarehouseDesc descriptor;
    return &descriptor;
}

ActionTable* createWarehouseActionTable()
{
    auto* table = new ActionTable(kWarehouseActionTableId, kWarehouseActionContextId, MSTR(kTitle));
    table->AppendOperation(new GoogleWarehouseActionItem());
    GetCOREInterface()->GetActionManager()->RegisterActionContext(kWarehouseActionContextId, kTitle);
    return table;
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

void GoogleWarehouseActionItem::GetButtonText(MSTR& text)
{
    text = kTitle;
}

void GoogleWarehouseActionItem::GetMenuText(MSTR& text)
{
    text = kTitle;
}

void GoogleWarehouseActionItem::GetDescriptionText(MSTR& text)
{
    text = kTitle;
}

void GoogleWarehouseActionItem::GetCategoryText(MSTR& text)
{
    text = kTitle;
}

// A new folder of its own below `temp` for one download: made here, so no
// one else made it first (and no link stands in its place). Empty when none
// can be made.
namespace {
std::u16string makeDownloadFolder(const std::u16string& temp)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "vellanor-%08x", unsigned(random()));
        const std::u16string folder = temp + Orvane::StringUtils::ansiToWide(name);
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder + u"\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

// Downloads the model the user picks into `folder`, unpacks and imports it; the folder
// goes with all it holds at the end.
void downloadAndImport(WarehouseBrowser& browser, const std::u16string& folder)
{
    const std::string nativeFolder = nativeFileName(folder.c_str());
    struct Cleanup {
        std::string local;
        ~Cleanup()
        {
            std::error_code ignored;
            std::filesystem::remove_all(local, ignored);
        }
    } cleanup{WinStandIn::toLocalPath(nativeFolder)};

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
    const WarehouseLimits& limits = browser.limits;
    KmzUnpacker unpacker(UnpackLimits{limits.unpackBytes, limits.entryBytes, limits.entryCount});
    const bool unpacked = unpacker.unpackKmz(nativeFileName(archive.c_str()), nativeFolder);
    const std::u16string error = utf8ToWideString(unpacker.getLastError());
    if (!unpacked) {
        if (!unpacker.wasOpened())
            tellUser(u"The downloaded file " + archive + u" is not a model archive: " + error + u".");
        else
            tellUser(u"The model archive " + archive + u" could not be unpacked: " + error + u".");
        return;
    }
    std::u16string skipped;
    for (const std::string& report : unpacker.getEntryReports())
        skipped += u"\n" + utf8ToWideString(report);
    const std::string document = unpacker.getModelPath();
    // Nothing written whole in this run: nothing to import.
    if (document.empty()) {
        std::u16string text = u"The model archive " + archive + u" holds no COLLADA document.";
        if (!error.empty())
            text += u" " + error;
        tellUser(text + skipped);
        return;
    }
    // The module's own scene importer imports the unpacked model.
    Class_ID importer(IMPORTER_CLASS_ID.a, IMPORTER_CLASS_ID.b);
    GetCOREInterface()->ImportFromFile(hostFileName(document).c_str(), TRUE, &importer);
    if (!skipped.empty())
        tellUser(u"Some files of the model archive " + archive + u" were not unpacked:" + skipped);
}
}  // namespace

BOOL GoogleWarehouseActionItem::ExecuteAction()
{
    WarehouseBrowser browser;
    std::vector<char16_t> buffer(kPathChars);
    DWORD n = GetTempPathW(DWORD(buffer.size()), buffer.data());
    if (n == 0 || n >= buffer.size())
        return TRUE;
    const std::u16string temp(buffer.data(), n);

    // Make sure the folder exists, leaving the current directory as it was.
    std::vector<char16_t> here(kPathChars);
    DWORD hereLength = GetCurrentDirectoryW(DWORD(here.size()), here.data());
    bool entered = SetCurrentDirectoryW(temp.c_str()) ||
                   (CreateDirectoryW(temp.c_str(), nullptr) && SetCurrentDirectoryW(temp.c_str()));
    if (hereLength > 0 && hereLength < here.size())
        SetCurrentDirectoryW(here.data());
    if (!entered)
        return TRUE;

    // Each download comes into a folder of its own, which goes with all it
    // holds (the archive too) once the model is imported or has failed.
    const std::u16string folder = makeDownloadFolder(temp);
    if (folder.empty()) {
        tellUser(u"No folder for the download could be made in " + temp + u".");
        return TRUE;
    }
    // A name with no lossless native form is told, never taken for another.
    try {
        downloadAndImport(browser, folder);
    } catch (const Orvane::Exception& e) {
        tellUser(utf8ToWideString(e.getMessage()));
    }
    return TRUE;
}

}  // namespace Tavrin
