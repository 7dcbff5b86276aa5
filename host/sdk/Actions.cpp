/*
 * Keeps the host's action tables, contexts and menus, and runs commands through them. A command
 * goes from the action manager to the table with the given id, then to that table's callback and,
 * if the callback declines, to the matching item. Tables own their items and callback, while menus
 * hold plain pointers to items that the menu manager owns. Both managers are single shared objects
 * reached through the global getters, so state added by one caller is seen by the others until it
 * is cleared or reset.
 */
#include "host/sdk/Actions.h"

ActionTable::ActionTable(ActionTableId id, ActionContextId contextId, const MSTR& name)
    : id_(id), context_(contextId), name_(name)
{
}

ActionTable::~ActionTable()
{
    // Items go through DeleteThis, which is virtual, so an item class can choose its own way of
    // being released.
    for (ActionItem* item : items_)
        item->DeleteThis();
}

void ActionTable::AppendOperation(ActionItem* item)
{
    if (item)
        items_.push_back(item);
}

ActionItem* ActionTable::GetAction(int commandId) const
{
    // With duplicate ids the item appended first wins.
    for (ActionItem* item : items_)
        if (item->GetId() == commandId)
            return item;
    return nullptr;
}

void ActionTable::SetCallback(ActionCallback* callback)
{
    callback_.reset(callback);
}

void IActionManager::AddTable(ActionTable* table)
{
    if (table)
        tables_.emplace_back(table);
}

ActionTable* IActionManager::FindTable(ActionTableId id) const
{
    for (const auto& t : tables_)
        if (t->GetId() == id)
            return t.get();
    return nullptr;
}

BOOL IActionManager::RegisterActionContext(ActionContextId id, const MCHAR* name)
{
    // A second registration of an id is refused and the first name stays.
    for (const auto& c : contexts_)
        if (c.first == id)
            return FALSE;
    contexts_.emplace_back(id, MSTR(name));
    return TRUE;
}

MSTR IActionManager::ActionContextName(ActionContextId id) const
{
    for (const auto& c : contexts_)
        if (c.first == id)
            return c.second;
    return MSTR();
}

BOOL IActionManager::ExecuteAction(ActionTableId id, int commandId)
{
    ActionTable* t = FindTable(id);
    if (!t)
        return FALSE;
    // A callback that returns FALSE passes the command on to the item; TRUE ends it here.
    if (t->GetCallback() && t->GetCallback()->ExecuteAction(commandId))
        return TRUE;
    ActionItem* item = t->GetAction(commandId);
    return item ? item->ExecuteAction() : FALSE;
}

void IActionManager::Clear()
{
    tables_.clear();
    contexts_.clear();
}

IMenuItem* IMenu::GetItem(int i) const
{
    return i >= 0 && i < NumItems() ? items_[std::size_t(i)] : nullptr;
}

void IMenu::AddItem(IMenuItem* item, int position)
{
    if (!item)
        return;
    // In a menu of 3 items, position 1 inserts before the second, while -1 and 3 both append.
    if (position < 0 || position >= NumItems())
        items_.push_back(item);
    else
        items_.insert(items_.begin() + position, item);
}

void IMenu::RemoveItem(int position)
{
    if (position >= 0 && position < NumItems())
        items_.erase(items_.begin() + position);
}

IMenuManager::IMenuManager()
{
    Reset();
}

void IMenuManager::Reset()
{
    // Pointers to items and menus handed out earlier die here, and registered_ is emptied with
    // them so that it keeps none.
    items_.clear();
    menus_.clear();
    registered_.clear();
    updates_ = 0;
    mainMenu_ = NewMenu(u"Main Menu Bar");
    const char16_t* const fileItems[] = {u"&New", u"&Reset", u"&Open...", u"&Save", u"Save &As...",
                                         u"&Import...", u"&Export...", u"E&xit"};
    const char16_t* const topMenus[] = {u"&File", u"&Edit", u"&Tools", u"&Help"};
    for (const char16_t* title : topMenus) {
        IMenuItem* top = NewItem();
        top->SetTitle(title);
        IMenu* sub = NewMenu(title);
        top->SetSubMenu(sub);
        mainMenu_->AddItem(top);
        // Comparing pointers is enough, as title is a copy of an element of topMenus. Only the
        // first menu gets items.
        if (title == topMenus[0])
            for (const char16_t* f : fileItems) {
                IMenuItem* i = NewItem();
                i->SetTitle(f);
                sub->AddItem(i);
            }
    }
}

BOOL IMenuManager::RegisterMenu(IMenu* menu, DWORD /*flags*/)
{
    if (!menu)
        return FALSE;
    for (IMenu* m : registered_)
        if (m == menu)
            return TRUE;
    registered_.push_back(menu);
    return TRUE;
}

IMenuItem* IMenuManager::NewItem()
{
    // Each item is allocated on its own, so its address stays the same when the vector grows.
    items_.push_back(std::make_unique<IMenuItem>());
    return items_.back().get();
}

IMenu* IMenuManager::NewMenu(const MCHAR* title)
{
    menus_.push_back(std::make_unique<IMenu>(title));
    return menus_.back().get();
}

IActionManager* GetActionManager()
{
    static IActionManager manager;
    return &manager;
}

IMenuManager* GetMenuManager()
{
    static IMenuManager manager;
    return &manager;
}

IMenuItem* GetIMenuItem()
{
    return GetMenuManager()->NewItem();
}

IMenu* GetIMenu()
{
    return GetMenuManager()->NewMenu(u"");
}
