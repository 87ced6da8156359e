/*
 * Builds bar items from a window's system menu and merges the main menu of an MDI child into that
 * of its frame. CheckMDIMerging compares the active child and its maximised state with those of
 * the last call and lets MergeChild add or take away links through the ports. MergeChild depends
 * on savedLock_, so its callers store the bar's lock state there first and put it back when they
 * finish. Separately, BuildSystemMenu turns entries into a tree of nodes, which FillSystemMenu
 * then turns into links with click handlers.
 */
#include "bars/MdiMerging.h"

#include "bars/BarLibrary.h"
#include "bars/BarButtons.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"

namespace qv {

namespace {
// Must equal the class name that the TSystemMenuSubItem constructor passes to its base, since
// MergeChild recognises the front entry by it.
constexpr const char* kSystemMenuClass = "TSystemMenuSubItem";
}

// A separator yields no node; it marks the next real entry as the start of a group. Thus an entry,
// two separators and another entry give two nodes, the second with BeginGroup, while a separator
// at the end has no effect. Sub-menus are built by recursion.
std::vector<SystemMenuNode> BuildSystemMenu(TuxBarManager& Manager, const std::vector<SystemMenuEntry>& Entries) {
    std::vector<SystemMenuNode> out;
    bool beginGroup = false;
    for (const SystemMenuEntry& e : Entries) {
        if (e.Separator) {
            beginGroup = true;
            continue;
        }
        const auto parts = SplitMenuText(e.Text);
        const bool sub = !e.SubMenu.empty();
        TuxBarItem& item = sub ? static_cast<TuxBarItem&>(Manager.Add<TuxBarSubItem>({}, 0))
                               : static_cast<TuxBarItem&>(Manager.Add<TuxBarButton>({}, 0));
        Manager.Library().AddTemporaryItem(item);
        item.SetCaption(parts.Caption);
        item.SetEnabled(!e.Disabled);
        item.SetShortCut(TextToShortCut(parts.ShortCutText));
        // A sub-menu carries tag 0 and is not shown as checked, since it opens rather than sends a
        // command.
        SystemMenuNode node{&item, sub ? 0 : e.Id, !sub && e.Checked, beginGroup, {}};
        if (sub) node.Links = BuildSystemMenu(Manager, e.SubMenu);
        out.push_back(std::move(node));
        beginGroup = false;
    }
    return out;
}

void FillSystemMenu(TuxBarItemLinks& Links, const std::vector<SystemMenuNode>& Nodes, const std::function<void(int)>& Run) {
    Links.Clear();
    for (const SystemMenuNode& node : Nodes) {
        TuxBarItemLink& link = Links.Add();
        link.SetItem(node.Item);
        link.SetBeginGroup(node.BeginGroup);
        if (auto* sub = dynamic_cast<TCustomuxBarSubItem*>(node.Item)) {
            FillSystemMenu(sub->ItemLinks(), node.Links, Run);
        } else if (auto* button = dynamic_cast<TuxBarButton*>(node.Item)) {
            if (node.Checked) {
                button->SetButtonStyle(bsChecked);
                button->SetDown(true);
            }
            // Run and the tag are captured by value, so the handler stays usable after the nodes
            // and the caller's function are gone.
            button->OnClick.Run = [Run, tag = node.Tag](void*) { Run(tag); };
        }
    }
}

int TuxBarMergePort::LinkCount() const { return bar_->ItemLinks().Count(); }

TuxBarItem& TuxBarMergePort::LinkItem(int Index) const { return *bar_->ItemLinks()[Index]->Item(); }

// Per-link settings can be copied from another toolbar port. From any other kind of port just the
// item is known, so a plain link to it is appended.
void TuxBarMergePort::AddLinkFrom(const MergeMenuBarPort& Source, int SourceIndex) {
    const auto* other = dynamic_cast<const TuxBarMergePort*>(&Source);
    if (other == nullptr) {
        InsertLink(LinkCount(), Source.LinkItem(SourceIndex));
        return;
    }
    const TuxBarItemLink& source = *other->bar_->ItemLinks()[SourceIndex];
    TuxBarItemLink& link = bar_->ItemLinks().Add();
    link.Assign(source);
    // The copy takes the effective separator, which the first link of the child's bar never shows;
    // behind the frame's menus that link keeps the separator it was given.
    if (source.RawBeginGroup()) link.SetBeginGroup(true);
}

// The new link is appended and then moved. An Index equal to the count before the call therefore
// leaves it last.
void TuxBarMergePort::InsertLink(int Index, TuxBarItem& Item) {
    TuxBarItemLink& link = bar_->ItemLinks().Add();
    link.SetItem(&Item);
    link.SetIndex(Index);
}

void TuxBarMergePort::DeleteLink(int Index) { bar_->ItemLinks().Delete(Index); }
bool TuxBarMergePort::Visible() const { return bar_->Visible(); }
void TuxBarMergePort::SetVisible(bool Value) { bar_->SetVisible(Value); }
bool TuxBarMergePort::LockUpdate() const { return bar_->LockUpdate(); }
void TuxBarMergePort::SetLockUpdate(bool Value) { bar_->SetLockUpdate(Value); }

void TuxBarMergePort::Relayout() {
    if (TuxBarWindow* window = bar_->Control(); window != nullptr && !bar_->LockUpdate()) window->Rebuild();
}

// The first default entry that is not a separator wins; sub-menus are not searched.
std::optional<int> SystemMenuDefaultCommand(const std::vector<SystemMenuEntry>& Entries) {
    for (const SystemMenuEntry& e : Entries)
        if (e.Default && !e.Separator) return e.Id;
    return std::nullopt;
}

// When the child is the same, a merge or unmerge follows a change of its maximised state. When the
// child changed, the old one is unmerged before the new one is merged.
void MdiMerger::CheckMDIMerging() {
    const void* active = env_->ActiveChild();
    const bool wasMaximized = childMaximized_;
    childMaximized_ = active != nullptr && env_->IsMaximized(active);
    MergeMenuBarPort* bar = env_->MainMenuBar(*frame_);
    // MergeChild reads savedLock_ to restore the bar between its steps, so it has to be set before
    // the first call.
    savedLock_ = bar != nullptr && bar->LockUpdate();
    struct Restore {
        MergeMenuBarPort* bar;
        bool lock;
        ~Restore() {
            if (bar != nullptr) bar->SetLockUpdate(lock);
        }
    } restore{bar, savedLock_};
    if (active == lastChild_) {
        // With AlwaysMerge the child's links are already on the bar whatever its state, so just
        // the system-menu entry comes or goes.
        if (childMaximized_ != wasMaximized) MergeChild(active, childMaximized_, frame_->AlwaysMerge, false);
    } else {
        // The bar stays locked after the unmerge, so it is not shown without either child's links.
        // A null child makes MergeChild return at once.
        MergeChild(lastChild_, false, false, true);
        MergeChild(active, true, false, false);
    }
    if (childMaximized_ != wasMaximized && bar != nullptr) bar->Relayout();
    lastChild_ = active;
}

void MdiMerger::MenuBarRebuilt() {
    MergeMenuBarPort* bar = env_->MainMenuBar(*frame_);
    if (bar == nullptr) return;
    const bool lock = bar->LockUpdate();
    {
        // This block must end before CheckMDIMerging, which reads the lock afresh. The unmerge
        // leaves the bar locked, and that state would otherwise be taken for the original one.
        struct Restore {
            MergeMenuBarPort* bar;
            bool lock;
            ~Restore() { bar->SetLockUpdate(lock); }
        } restore{bar, lock};
        savedLock_ = lock;
        // Whatever of the old merge is left goes (the system-menu entry kept in front, merged
        // links), and the child's own bar gets its visibility back, as on an unmerge.
        MergeChild(lastChild_, false, false, true);
    }
    // Forgetting the last child makes CheckMDIMerging treat the active one as new and merge it in
    // full.
    lastChild_ = nullptr;
    systemMenuWindow_ = nullptr;
    childMaximized_ = false;
    CheckMDIMerging();
}

// Handles the system-menu entry first and the child's links second. OnlySystemMenu stops after the
// first part; KeepLocked leaves the bar locked after the links are removed.
void MdiMerger::MergeChild(const void* Child, bool Merge, bool OnlySystemMenu, bool KeepLocked) {
    MergeMenuBarPort* bar = env_->MainMenuBar(*frame_);
    if (bar == nullptr || Child == nullptr) return;
    BarLibrary& lib = frame_->Library();

    if (Merge && env_->IsMaximized(Child) && env_->HasSystemMenu(Child)) {
        bar->SetLockUpdate(true);
        // The sweep comes before the new item is registered, because that item has no link until
        // InsertLink below.
        lib.FreeUnusedTemporaryItems();
        auto& item = frame_->Add<TSystemMenuSubItem>({}, 0);
        item.MenuWindow = Child;
        lib.AddTemporaryItem(item);
        // Called before the link goes in, so the entry already has its icon and menu when the bar
        // receives it.
        if (OnSystemMenuItem) OnSystemMenuItem(item);
        bar->InsertLink(0, item);
        systemMenuWindow_ = Child;
    } else if (!Merge && bar->LinkCount() > 0 && bar->LinkItem(0).ClassName() == kSystemMenuClass) {
        bar->SetLockUpdate(true);
        // The link goes before the sweep, since the item counts as in use while a link refers to
        // it.
        bar->DeleteLink(0);
        lib.FreeUnusedTemporaryItems();
        systemMenuWindow_ = nullptr;
    }
    if (OnlySystemMenu) return;

    TuxBarManager* child = lib.BarManagerByForm(Child);
    MergeMenuBarPort* childBar = child != nullptr ? env_->MainMenuBar(*child) : nullptr;
    // A child without a manager or main menu bar still gets its system-menu entry above; there is
    // nothing more to merge.
    if (childBar == nullptr) return;

    if (Merge) {
        if (frame_->AlwaysMerge || env_->IsMaximized(Child)) {
            // Must be read before the bar is hidden below, as this is the value an unmerge gives
            // back.
            savedChildMenuVisible_ = childBar->Visible();
            if (OnMenuMerge) {
                OnMenuMerge(*frame_, *child, true);
            } else {
                bar->SetLockUpdate(true);
                for (int i = 0; i < childBar->LinkCount(); ++i) bar->AddLinkFrom(*childBar, i);
                bar->SetLockUpdate(savedLock_);
            }
            childBar->SetVisible(false);
            mergedChild_ = Child;
        }
        return;
    }

    bar->SetLockUpdate(true);
    // Runs backwards because each deletion shifts the links behind it. A link belongs to the child
    // when its item has the child's manager.
    for (int i = bar->LinkCount(); i-- > 0;)
        if (&bar->LinkItem(i).Manager() == child) bar->DeleteLink(i);
    if (!KeepLocked) bar->SetLockUpdate(savedLock_);
    if (OnMenuMerge) OnMenuMerge(*frame_, *child, false);
    // Only the child that merging hid gets its former visibility back; another child's bar
    // keeps the visibility its user gave it.
    if (mergedChild_ == Child) {
        if (!frame_->AlwaysMerge && !childBar->Visible()) childBar->SetVisible(savedChildMenuVisible_);
        mergedChild_ = nullptr;
    }
}

}  // namespace qv
