// Stand-in for the host's action system, menus and global utility plug-ins.
// The host keeps one action manager and one menu manager; its main menu
// bar starts with the usual top-level menus, and plug-ins insert items.
#pragma once

#include "host/sdk/Containers.h"
#include "host/sdk/Interface.h"

#include <memory>
#include <vector>

using ActionTableId = int;
using ActionContextId = int;
class MaxIcon;

class ActionItem : public MaxHeapOperators {
public:
    virtual ~ActionItem() = default;
    virtual int GetId() = 0;
    virtual BOOL ExecuteAction() = 0;
    virtual void GetButtonText(MSTR& text) = 0;
    virtual void GetMenuText(MSTR& text) = 0;
    virtual void GetDescriptionText(MSTR& text) = 0;
    virtual void GetCategoryText(MSTR& text) = 0;
    virtual BOOL IsChecked() { return FALSE; }
    virtual BOOL IsItemVisible() { return TRUE; }
    virtual BOOL IsEnabled() { return TRUE; }
    virtual MaxIcon* GetIcon() { return nullptr; }
    virtual void DeleteThis() { delete this; }
};

class ActionCallback : public MaxHeapOperators {
public:
    virtual ~ActionCallback() = default;
    // TRUE when the callback handled the command itself.
    virtual BOOL ExecuteAction(int /*id*/) { return FALSE; }
};

class ActionTable : public MaxHeapOperators {
public:
    ActionTable(ActionTableId id, ActionContextId contextId, const MSTR& name);
    virtual ~ActionTable();
    ActionTableId GetId() const { return id_; }
    ActionContextId GetContextId() const { return context_; }
    const MSTR& GetName() const { return name_; }
    void AppendOperation(ActionItem* item);
    int Count() const { return int(items_.size()); }
    ActionItem* operator[](int i) const { return items_[std::size_t(i)]; }
    ActionItem* GetAction(int commandId) const;
    // The table owns the callback it is given.
    void SetCallback(ActionCallback* callback);
    ActionCallback* GetCallback() const { return callback_.get(); }

private:
    ActionTableId id_;
    ActionContextId context_;
    MSTR name_;
    std::vector<ActionItem*> items_;
    std::unique_ptr<ActionCallback> callback_;
};

class IActionManager {
public:
    // Takes ownership of a plug-in's table (the host does this at start-up
    // for every table a class descriptor offers).
    void AddTable(ActionTable* table);
    ActionTable* FindTable(ActionTableId id) const;
    int NumActionTables() const { return int(tables_.size()); }
    ActionTable* GetTable(int i) const { return tables_[std::size_t(i)].get(); }
    BOOL RegisterActionContext(ActionContextId id, const MCHAR* name);
    // The context's name, empty when not registered.
    MSTR ActionContextName(ActionContextId id) const;
    // As the host runs an action: the table's callback first, then the item.
    BOOL ExecuteAction(ActionTableId table, int commandId);
    void Clear();

private:
    std::vector<std::unique_ptr<ActionTable>> tables_;
    std::vector<std::pair<ActionContextId, MSTR>> contexts_;
};

class IMenu;

class IMenuItem : public MaxHeapOperators {
public:
    void SetTitle(const MCHAR* title) { title_ = title; }
    const MSTR& GetTitle() const { return title_; }
    void SetActionItem(ActionItem* item) { action_ = item; }
    ActionItem* GetActionItem() const { return action_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool GetVisible() const { return visible_; }
    void SetUseCustomTitle(bool use) { customTitle_ = use; }
    bool GetUseCustomTitle() const { return customTitle_; }
    void SetSubMenu(IMenu* menu) { subMenu_ = menu; }
    IMenu* GetSubMenu() const { return subMenu_; }

private:
    MSTR title_;
    ActionItem* action_ = nullptr;
    bool visible_ = true;
    bool customTitle_ = false;
    IMenu* subMenu_ = nullptr;
};

class IMenu : public MaxHeapOperators {
public:
    explicit IMenu(const MCHAR* title = u"") : title_(title) {}
    const MSTR& GetTitle() const { return title_; }
    int NumItems() const { return int(items_.size()); }
    IMenuItem* GetItem(int i) const;
    // Inserts at `position`; -1 or a position past the end appends.
    void AddItem(IMenuItem* item, int position = -1);
    void RemoveItem(int position);

private:
    MSTR title_;
    std::vector<IMenuItem*> items_;
};

class IMenuManager {
public:
    IMenuManager();
    IMenu* GetMainMenuBar() { return mainMenu_; }
    BOOL RegisterMenu(IMenu* menu, DWORD flags = 0);
    void UpdateMenuBar() { ++updates_; }
    int MenuBarUpdates() const { return updates_; }
    // Items and menus belong to the manager once made through it.
    IMenuItem* NewItem();
    IMenu* NewMenu(const MCHAR* title);
    // Back to the start-up menus (the host's own items only).
    void Reset();

private:
    std::vector<std::unique_ptr<IMenuItem>> items_;
    std::vector<std::unique_ptr<IMenu>> menus_;
    std::vector<IMenu*> registered_;
    IMenu* mainMenu_ = nullptr;
    int updates_ = 0;
};

// New menu items and menus, owned by the host's menu manager.
IMenuItem* GetIMenuItem();
IMenu* GetIMenu();

// The host's action and menu managers.
IActionManager* GetActionManager();
IMenuManager* GetMenuManager();

// A global utility plug-in, started with the host.
class GUP : public MaxHeapOperators {
public:
    virtual ~GUP() = default;
    virtual DWORD Start() = 0;
    virtual void Stop() = 0;
    virtual void DeleteThis() { delete this; }
    Interface* Max() { return GetCOREInterface(); }
    HWND MaxWnd() { return GetCOREInterface()->GetMAXHWnd(); }
};
constexpr DWORD GUPRESULT_KEEP = 0x00;
constexpr DWORD GUPRESULT_NOKEEP = 0x01;
constexpr DWORD GUPRESULT_ABORT = 0x03;

class InterfaceServer {
public:
    virtual ~InterfaceServer() = default;
};
