#pragma once
// The process-wide state of the toolbar framework, held in one object that the program creates
// once (tests make their own): the live managers, the item-class registry, the live bar windows
// and the active one, the temporary items of library popups and the menu sounds. The first
// manager installs the event filters and the hint window through BarHookHost; the last removes
// them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

class TuxBarManager;
class TuxBarItem;
class BarWindowPort;
class BarPopupMenuWindows;
class TuxBarItemControl;
class TuxBarItemLink;
class BarSystemFonts;
class BarExtItemsUnit;
class BarExtControlsUnit;
class BarCalendarUnit;

// Installs and removes what every manager shares (event filters, the hint window).
class BarHookHost {
public:
    virtual ~BarHookHost() = default;
    virtual void InstallHooks() = 0;
    virtual void RemoveHooks() = 0;
};

// The menu sounds: index 0 "MenuPopup" when a menu opens, 1 "MenuCommand" when a command runs.
// This system plays none; the service only counts them.
class MenuSounds {
public:
    static constexpr const char* Names[2] = {"MenuPopup", "MenuCommand"};
    void PlayMenuSound(int Index) {
        if (Index == 0 || Index == 1) ++Played[Index];
    }
    int Played[2] = {0, 0};
};

// The one hint state of the process as the bar managers and bar windows reach it (BarHints).
class BarHintsPort {
public:
    virtual ~BarHintsPort() = default;
    // Starts (Start) or cancels a hint; Text is an explicit text, empty for the hint of the
    // manager's highlighted item.
    virtual void UpdateHint(TuxBarManager& Manager, bool Start, const std::string& Text = {}) = 0;
    // A manager or item going away: no timer may reach it afterwards.
    virtual void ManagerGoing(TuxBarManager& Manager) = 0;
    virtual void ItemGoing(TuxBarItem& Item) = 0;
};

// A temporary item of a library popup (a maximised document's system-menu item and buttons on
// the main menu bar) as the library sees it: its manager frees it once none of its links is shown.
class BarTemporaryItem {
public:
    virtual ~BarTemporaryItem() = default;
    virtual bool TemporaryItemShown() const = 0;
    // Frees the item through its manager (it leaves the library's list on the way).
    virtual void FreeTemporaryItem() = 0;
};

struct BarItemClassRecord {
    std::string ItemClass;
    std::string ControlClass;
    bool Public = false;
};

class BarLibrary {
public:
    // Registers the ten item classes of the library.
    explicit BarLibrary(BarHookHost* Hooks = nullptr);
    ~BarLibrary();
    BarLibrary(const BarLibrary&) = delete;
    BarLibrary& operator=(const BarLibrary&) = delete;

    // The form that a manager made without an owner belongs to; nullptr when there is none.
    const void* MainForm = nullptr;

    // ---- Managers, in creation order
    const std::vector<TuxBarManager*>& Managers() const { return managers_; }
    TuxBarManager* BarManagerByForm(const void* Form) const;
    // The manager an item made on Form joins: the form's own, else the first manager of the
    // list; nullptr when there is none at all.
    TuxBarManager* ManagerForNewItem(const void* Form) const;
    bool HooksInstalled() const { return hooksInstalled_; }
    // Form: the manager's window (OwnerForm).
    void AddManager(TuxBarManager& Manager, const void* Form);
    void RemoveManager(TuxBarManager& Manager);

    // ---- Item-class registry
    void RegisterBarItem(std::string_view ItemClass, std::string_view ControlClass, bool Public);
    // An item class registered when it is first looked up: Registrar registers its record (and
    // what else it needs), once. Unregistering the class forgets a registrar that has not run.
    using ItemClassRegistrar = std::function<void(BarLibrary&)>;
    void RegisterBarItemOnDemand(std::string_view ItemClass, ItemClassRegistrar Registrar);
    void UnregisterBarItem(std::string_view ItemClass);
    // The public classes, those waiting to be registered included (listing them registers them).
    int PublicItemClassCount();
    // The item class of the N-th public record; empty for N out of range.
    std::string PublicItemClass(int N);
    // The control class for an item of exactly this class (no inheritance); empty for none. A
    // class waiting to be registered is registered now.
    std::string ControlClassFor(std::string_view ItemClass);
    // The classes registered so far (not those still waiting).
    const std::vector<BarItemClassRecord>& ItemClasses() const { return itemClasses_; }
    bool ItemClassWaiting(std::string_view ItemClass) const;
    // Makes the item control of a control class for a link shown in a bar window (the bar
    // windows register their makers; none registered: the link gets no control).
    using ItemControlMaker = std::function<std::unique_ptr<TuxBarItemControl>(TuxBarItemLink&)>;
    void RegisterControlMaker(std::string_view ControlClass, ItemControlMaker Maker);
    bool HasControlMaker(std::string_view ControlClass) const;
    std::unique_ptr<TuxBarItemControl> CreateItemControl(std::string_view ControlClass, TuxBarItemLink& Link) const;

    // ---- Bar windows
    void AddBarControl(BarWindowPort* Control);
    void RemoveBarControl(BarWindowPort* Control);
    // Control exists: checked before touching a window that a message may have destroyed.
    bool IsBarControlAlive(const BarWindowPort* Control) const;
    BarWindowPort* ActiveBarWindow = nullptr;
    BarWindowPort* GetActiveBarWindow() const;
    // Every bar window that exists, in the order they were made.
    const std::vector<BarWindowPort*>& BarControls() const { return liveBars_; }

    // ---- Shortcuts held by items of any manager (merged menus show other managers' items)
    void CountShortCut(int ShortCut, int Delta);
    bool AnyItemHasShortCut(int ShortCut) const { return shortCuts_.count(ShortCut) > 0; }

    // ---- Temporary items of library popups
    void AddTemporaryItem(BarTemporaryItem& Item);
    // Frees, last first, every temporary item none of whose links is shown.
    void FreeUnusedTemporaryItems();
    const std::vector<BarTemporaryItem*>& TemporaryItems() const { return temporary_; }
    // An item going away leaves the list.
    void ForgetItem(const BarTemporaryItem& Item);

    MenuSounds Sounds;
    // The one hint state of the process, when it exists (set by BarHints).
    BarHintsPort* Hints = nullptr;
    // The system's menu and icon-title fonts (not owned); nullptr: a fixed plain font.
    BarSystemFonts* SystemFonts = nullptr;
    // Where help requests of the bars go, as classic help commands (the program's help entry);
    // nothing without one.
    std::function<void(int Command, std::int64_t Data)> HelpCommand;
    // The popup-menu windows of the program (set by the bar windows, cleared before they go;
    // nullptr: menus do not open).
    BarPopupMenuWindows* PopupMenuWindows = nullptr;
    // The extended items' shared objects while they are started (set by BarExtItemsUnit).
    BarExtItemsUnit* ExtItems = nullptr;
    // The services of the tree-view and image combos, spin edits, progress and container items
    // while their unit lives (set by BarExtControlsUnit).
    BarExtControlsUnit* ExtControls = nullptr;
    // The calendar items' shared locale and dialogs while started (set by BarCalendarUnit).
    BarCalendarUnit* Calendar = nullptr;

private:
    BarHookHost* hooks_;
    bool hooksInstalled_ = false;
    std::vector<TuxBarManager*> managers_;
    std::vector<const void*> managerForms_;  // each manager's window, in the same order
    std::vector<BarItemClassRecord> itemClasses_;
    // In the order they were given; a registrar leaves the list before it runs.
    std::vector<std::pair<std::string, ItemClassRegistrar>> onDemand_;
    bool RegisterWaiting(std::string_view ItemClass);
    std::vector<BarWindowPort*> liveBars_;
    std::vector<BarTemporaryItem*> temporary_;
    std::unordered_map<int, int> shortCuts_;
    std::unordered_map<std::string, ItemControlMaker> controlMakers_;
};

}  // namespace qv
