#pragma once
// Menu merging of MDI windows: the frame's manager shows the active child's main menu links on
// its own main menu bar while the child is maximised (always, with AlwaysMerge), hides the
// child's own main menu bar meanwhile, and puts the maximised child's system menu in front as
// its first entry. The windows and bars are reached through the ports below.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bars/BarSubItems.h"

namespace qv {

class TuxBarManager;
class TuxBarItem;
class TuxBar;

// The first entry of the frame's main menu while a child window is maximised: the child's small
// icon, opening the child's system menu (rebuilt each time it opens).
class TSystemMenuSubItem : public TCustomuxBarSubItem {
public:
    explicit TSystemMenuSubItem(TuxBarManager& Manager) : TCustomuxBarSubItem(Manager, "TSystemMenuSubItem") {}
    bool CanCustomizeLinks() const override { return false; }
    // The window whose system menu the entry shows.
    const void* MenuWindow = nullptr;
    // The window's small icon, drawn in place of a caption.
    BarGlyph Icon;
    // Fills the item's links from the window's system menu (each time its menu opens).
    std::function<void(TSystemMenuSubItem&)> OnBuildMenu;
    // Runs the menu's default command (a double click on the icon).
    std::function<void()> OnDefaultCommand;
};

// A main menu bar as merging sees it: an ordered list of links to items.
class MergeMenuBarPort {
public:
    virtual ~MergeMenuBarPort() = default;
    virtual int LinkCount() const = 0;
    virtual TuxBarItem& LinkItem(int Index) const = 0;
    // Appends a link that takes the item and per-link settings of Source's link.
    virtual void AddLinkFrom(const MergeMenuBarPort& Source, int SourceIndex) = 0;
    virtual void InsertLink(int Index, TuxBarItem& Item) = 0;
    virtual void DeleteLink(int Index) = 0;
    virtual bool Visible() const = 0;
    // Shows or hides the bar; the child window keeps its place meanwhile.
    virtual void SetVisible(bool Value) = 0;
    virtual bool LockUpdate() const = 0;
    virtual void SetLockUpdate(bool Value) = 0;
    // The bar's window is laid out again (when it has one).
    virtual void Relayout() = 0;
};

// A toolbar (the main menu bar) as merging edits it.
class TuxBarMergePort : public MergeMenuBarPort {
public:
    explicit TuxBarMergePort(TuxBar& Bar) : bar_(&Bar) {}
    TuxBar& Bar() const { return *bar_; }
    int LinkCount() const override;
    TuxBarItem& LinkItem(int Index) const override;
    void AddLinkFrom(const MergeMenuBarPort& Source, int SourceIndex) override;
    void InsertLink(int Index, TuxBarItem& Item) override;
    void DeleteLink(int Index) override;
    bool Visible() const override;
    void SetVisible(bool Value) override;
    bool LockUpdate() const override;
    void SetLockUpdate(bool Value) override;
    void Relayout() override;

private:
    TuxBar* bar_;
};

class MdiMergeEnvironment {
public:
    virtual ~MdiMergeEnvironment() = default;
    // The active child window of the frame, nullptr for none.
    virtual const void* ActiveChild() const = 0;
    virtual bool IsMaximized(const void* Child) const = 0;
    virtual bool HasSystemMenu(const void* Child) const = 0;
    virtual MergeMenuBarPort* MainMenuBar(TuxBarManager& Manager) = 0;
};

// One entry of a window's system menu.
struct SystemMenuEntry {
    std::string Text;  // "Caption\tShortcut"
    int Id = 0;
    bool Separator = false;
    bool Checked = false;
    bool Disabled = false;
    bool Default = false;
    std::vector<SystemMenuEntry> SubMenu;
};

// An item built for a system-menu entry, with its links.
struct SystemMenuNode {
    TuxBarItem* Item = nullptr;
    int Tag = 0;             // the command id sent to the window
    bool Checked = false;    // shown pressed
    bool BeginGroup = false; // a separator stood before it
    std::vector<SystemMenuNode> Links;  // a sub-menu's entries
};

// Items for a system menu, made as temporary items of Manager ("TuxBarSubItem" for a sub-menu,
// "TuxBarButton" otherwise, caption and shortcut from the text, enabled unless disabled).
std::vector<SystemMenuNode> BuildSystemMenu(TuxBarManager& Manager, const std::vector<SystemMenuEntry>& Entries);
// Puts the built items into Links (in place of what was there): buttons run Run(Tag) when
// clicked, checked entries show pressed, sub-menus get their own links.
void FillSystemMenu(TuxBarItemLinks& Links, const std::vector<SystemMenuNode>& Nodes, const std::function<void(int)>& Run);
// The command a double click on the system-menu icon runs: the menu's default entry.
std::optional<int> SystemMenuDefaultCommand(const std::vector<SystemMenuEntry>& Entries);

class MdiMerger {
public:
    MdiMerger(TuxBarManager& Frame, MdiMergeEnvironment& Environment) : frame_(&Frame), env_(&Environment) {}

    // After a child window was activated, destroyed or changed its state.
    void CheckMDIMerging();
    void MergeChild(const void* Child, bool Merge, bool OnlySystemMenu, bool KeepLocked);
    // After the frame's main menu bar took its links anew (a stored layout was read into it):
    // the system-menu entry and the child's links that merging had added went with the old
    // links, so the active child is merged again, and the child's own bar keeps its state.
    void MenuBarRebuilt();

    // Replaces the copying of the child's links (AddItems True on merging, False after unmerging).
    std::function<void(TuxBarManager& Frame, TuxBarManager& Child, bool AddItems)> OnMenuMerge;
    // Raised when the system-menu entry of a maximised child was made (to give it its window's
    // icon and menu).
    std::function<void(TSystemMenuSubItem&)> OnSystemMenuItem;

    // The window whose system menu the first entry shows, nullptr when there is none.
    const void* SystemMenuWindow() const { return systemMenuWindow_; }
    bool ChildMaximized() const { return childMaximized_; }

private:
    TuxBarManager* frame_;
    MdiMergeEnvironment* env_;
    const void* lastChild_ = nullptr;
    const void* mergedChild_ = nullptr;  // the child whose menu bar was hidden by merging
    const void* systemMenuWindow_ = nullptr;
    bool childMaximized_ = false;
    bool savedChildMenuVisible_ = false;
    bool savedLock_ = false;
};

}  // namespace qv
