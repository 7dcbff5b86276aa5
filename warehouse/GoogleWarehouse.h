// The model-library utility: a global utility plug-in that puts a menu item
// into the host's menus; its action opens the library's browser window,
// unpacks the picked model's archive and imports the model.
#pragma once

#include "host/sdk/Actions.h"

namespace Tavrin {

// The utility's title, on its messages and log entries.
constexpr const char16_t* kWarehouseTitle = u"Vedizo Vuzodeduz";
constexpr ActionTableId kWarehouseActionTableId = 0x7FF73CB5;
constexpr ActionContextId kWarehouseActionContextId = 0x7FF73CB5;

class GoogleWarehouse : public GUP, public InterfaceServer {
public:
    GoogleWarehouse();
    ~GoogleWarehouse() override = default;
    DWORD Start() override;
    void Stop() override;
    void DeleteThis() override;

private:
    // Start's work: the item into the first menu of the host's menu bar.
    DWORD startInMenu();

    IMenuManager* menuManager = nullptr;
    IActionManager* actionManager = nullptr;
    IMenu* targetMenu = nullptr;
    IMenuItem* menuItem = nullptr;
};

class GoogleWarehouseActionItem : public ActionItem {
public:
    int GetId() override { return 0; }
    BOOL ExecuteAction() override;
    void GetButtonText(MSTR& text) override;
    void GetMenuText(MSTR& text) override;
    void GetDescriptionText(MSTR& text) override;
    void GetCategoryText(MSTR& text) override;
    BOOL IsChecked() override { return FALSE; }
    BOOL IsItemVisible() override { return TRUE; }
    BOOL IsEnabled() override { return TRUE; }
    MaxIcon* GetIcon() override { return nullptr; }

private:
    // Each text getter's answer: the utility's title.
    static void setTitle(MSTR& text);
};

// Leaves every command to the action item itself.
class MyCallback : public ActionCallback {
public:
    BOOL ExecuteAction(int id) override;
};

ActionTable* createWarehouseActionTable();

class GoogleWarehouseDesc : public ClassDesc2 {
public:
    static const Class_ID CLASS_ID;
    int IsPublic() override { return 1; }
    void* Create(BOOL loading = FALSE) override;
    const MCHAR* ClassName() override { return u"GoogleWarehouse"; }
    SClass_ID SuperClassID() override { return GUP_CLASS_ID; }
    Class_ID ClassID() override { return CLASS_ID; }
    const MCHAR* Category() override { return u"Import"; }
    const MCHAR* InternalName() override { return u"GoogleWarehouse"; }
    HINSTANCE HInstance() override;
    int NumActionTables() override { return 1; }
    void* GetActionTable(int i) override;
};

GoogleWarehouseDesc* getGoogleWarehouseDesc();

}  // namespace Tavrin
