/*
 * Builds popup contents as plain entry structs and carries out the clicks on them, so the window
 * code needs no knowledge of bars or links. Tags and Source pointers tie an entry to its target:
 * they refer to live bars and links, so entries must be rebuilt once those change. Edits go
 * straight to the link or bar, and the manager is then marked modified in most cases. The placing
 * of the quick-customise popup and its delayed closing are handled here as well.
 */
#include "bars/CustomizingPopups.h"

#include "bars/BarButtons.h"
#include "bars/BarItemLinks.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Customizing.h"
#include "bars/MdiMerging.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv {

// ---------------------------------------------------------------- toolbars popup

std::vector<BarPopupEntry> CustomizeEntry(const TuxBarManager& Manager, bool BeginGroup, bool DialogOpen) {
    // The result is a list of none or one, which lets callers append it in a loop without a
    // separate test for CanCustomize.
    if (!Manager.CanCustomize) return {};
    BarPopupEntry e;
    e.Caption = ResText(Res::BarCustomizeEntry);
    e.Tag = kCustomizeEntryTag;
    e.BeginGroup = BeginGroup;
    e.Enabled = !DialogOpen;
    return {e};
}

std::vector<BarPopupEntry> ToolbarsPopupEntries(const TuxBarManager& Manager, const CustomizingBars& Bars,
                                                bool DialogOpen) {
    std::vector<BarPopupEntry> entries;
    for (int i = 0; i < Manager.BarCount(); ++i) {
        const TuxBar& bar = Manager.Bar(i);
        if (!Bars.CanClose(bar) || Bars.Hidden(bar)) continue;
        BarPopupEntry e;
        e.EntryKind = BarPopupEntry::Kind::Checked;
        e.Caption = bar.Caption();
        // Tag is the manager's index, not the row: with bars 0, 1 and 2 and bar 1 hidden, the tags
        // are 0 and 2. ToolbarsPopupClick relies on this.
        e.Tag = i;
        e.Down = bar.Visible();
        entries.push_back(std::move(e));
    }
    for (BarPopupEntry& e : CustomizeEntry(Manager, true, DialogOpen)) entries.push_back(std::move(e));
    return entries;
}

void ToolbarsPopupClick(BarCustomizing& Customizing, TuxBarManager& Manager, int Tag) {
    if (Tag == kCustomizeEntryTag) {
        Customizing.SetCustomizing(Manager, true);
        return;
    }
    // Other tags out of range do nothing. Whether the user may close the bar is not asked again
    // here, since ToolbarsPopupEntries offers only bars that pass that test.
    if (Tag >= 0 && Tag < Manager.BarCount()) {
        TuxBar& bar = Manager.Bar(Tag);
        bar.SetVisible(!bar.Visible());
        Manager.MarkModified();
    }
}

// ---------------------------------------------------------------- customising popup

std::vector<BarPopupEntry> CustomizingPopupEntries(const TuxBarItemLink& Link) {
    using K = BarPopupEntry::Kind;
    // Indexed by CustomizingPopupTag, so this order and the enum's must change together.
    const Res captions[8] = {Res::BarPopupReset,         Res::BarPopupDelete,         Res::BarPopupName,
                             Res::BarPopupDefaultStyle,  Res::BarPopupTextOnlyAlways, Res::BarPopupTextOnlyInMenus,
                             Res::BarPopupImageAndText,  Res::BarPopupBeginGroup};
    std::vector<BarPopupEntry> entries(8);
    for (int tag = 0; tag < 8; ++tag) {
        BarPopupEntry& e = entries[static_cast<std::size_t>(tag)];
        e.Caption = ResText(captions[tag]);
        e.Tag = tag;
        // Tags 0 and 1 become buttons, 2 the edit, and 3 to 7 checked entries.
        e.EntryKind = tag == cpName ? K::Edit : tag >= cpDefaultStyle ? K::Checked : K::Button;
        // One shared group index makes the four styles exclude each other; "Begin a Group" stays
        // at 0 and toggles alone.
        if (tag >= cpDefaultStyle && tag <= cpImageAndText) e.GroupIndex = -1000;
        e.BeginGroup = tag == cpName || tag == cpDefaultStyle || tag == cpBeginGroup;
    }
    entries[cpName].Text = Link.Caption();
    const auto* button = dynamic_cast<const TuxBarButton*>(Link.Item());
    const bool styles = button != nullptr && button->CanChangePaintStyle();
    for (int tag = cpDefaultStyle; tag <= cpImageAndText; ++tag) entries[static_cast<std::size_t>(tag)].Enabled = styles;
    // The style's value is an offset from cpDefaultStyle: value 2 puts entry 5 down, and a click
    // on tag 5 gives 5 - 3 = 2 again. TuxBarPaintStyle must therefore keep the order of these
    // tags.
    entries[static_cast<std::size_t>(styles ? int(cpDefaultStyle) + int(Link.PaintStyle()) : int(cpDefaultStyle))].Down = true;
    // The first link has nothing before it to be separated from.
    entries[cpBeginGroup].Enabled = Link.Index() > 0;
    entries[cpBeginGroup].Down = Link.BeginGroup();
    return entries;
}

bool CustomizingPopupClick(TuxBarItemLink& Link, int Tag) {
    switch (Tag) {
        case cpReset:
            Link.SetUserDefine(0);
            break;
        case cpDelete:
            Link.Collection().Delete(Link.Index());
            // Leaves at once, because the code after the switch would reach the manager through
            // the freed link.
            return false;
        case cpDefaultStyle:
        case cpTextOnlyAlways:
        case cpTextOnlyInMenus:
        case cpImageAndText:
            Link.SetUserPaintStyle(static_cast<TuxBarPaintStyle>(Tag - cpDefaultStyle));
            break;
        case cpBeginGroup:
            Link.SetBeginGroup(!Link.RawBeginGroup());
            break;
        // The name entry lands here too; its text arrives through CustomizingPopupNameChanged
        // instead.
        default:
            return true;
    }
    Link.BarManager().MarkModified();
    return true;
}

bool CustomizingPopupNameChanged(TuxBarItemLink& Link, const std::string& Text) {
    if (Text.empty()) {
        ShowError(ResText(Res::BarCommandNameBlank));
        return false;
    }
    Link.SetUserCaption(Text);
    Link.BarManager().MarkModified();
    return true;
}

// ---------------------------------------------------------------- quick customise

std::vector<TuxBarItemLink*> QuickCustomizeOverflow(const TuxBar& Bar) {
    std::vector<TuxBarItemLink*> out;
    const TuxBarItemLinks& links = Bar.ItemLinks();
    for (int i = 0; i < links.VisibleCount(); ++i) {
        TuxBarItemLink* l = links.VisibleItems(i);
        const TRect& r = l->ItemRect;
        const bool emptyRect = r.Right <= r.Left || r.Bottom <= r.Top;
        // Either sign is enough. The rectangles come from the bar's last layout, so the answer is
        // only as current as that layout.
        if (l->ShownIndex() < 0 || emptyRect) out.push_back(l);
    }
    return out;
}

BarPopupEntry AddRemoveButtonsEntry(const TuxBar& Bar, const CustomizingBars& Bars) {
    BarPopupEntry e;
    e.Caption = ResText(Res::BarAddOrRemoveButtons);
    e.BeginGroup = true;
    e.Enabled = Bars.AllowQuickCustomizing(Bar);
    return e;
}

std::vector<QuickCustomizeEntry> AddRemoveMenu(const TuxBar& Bar, const CustomizingBars& Bars, bool ManagerCanReset,
                                               bool DialogOpen) {
    using K = QuickCustomizeEntry::Kind;
    std::vector<QuickCustomizeEntry> out;
    const TuxBarItemLinks& links = Bar.ItemLinks();
    for (int i = 0; i < links.Count(); ++i) {
        TuxBarItemLink* l = links[i];
        // Tests the item's visibility, not the link's: a link the user has hidden keeps its entry,
        // unchecked, and can be brought back. Links that have an OwnerLink are left out.
        if (l->Item() == nullptr || !l->Item()->ActuallyVisible() || l->OwnerLink != nullptr) continue;
        // The system menu of a maximised document is no command of the bar: it has no entry.
        if (dynamic_cast<const TSystemMenuSubItem*>(l->Item()) != nullptr) continue;
        QuickCustomizeEntry e;
        e.Source = l;
        e.Caption = l->Caption();
        e.Checked = l->Visible();
        out.push_back(std::move(e));
    }
    const bool reset = ManagerCanReset && Bars.CanReset(Bar);
    if (reset) {
        QuickCustomizeEntry e;
        e.EntryKind = K::ResetToolbar;
        e.Caption = ResText(Res::BarResetToolbar);
        e.BeginGroup = true;
        out.push_back(std::move(e));
    }
    // The separator goes on whichever entry comes first after the checks, so "Customize" begins
    // the group only when reset is absent.
    for (const BarPopupEntry& c : CustomizeEntry(Bar.Manager(), !reset, DialogOpen)) {
        QuickCustomizeEntry e;
        e.EntryKind = K::Customize;
        e.Caption = c.Caption;
        e.BeginGroup = c.BeginGroup;
        e.Enabled = c.Enabled;
        out.push_back(std::move(e));
    }
    return out;
}

void ToggleQuickEntry(TuxBarItemLink& Source) {
    Source.SetVisible(!Source.Visible());
    Source.BarManager().MarkModified();
}

TRect PlaceQuickPopup(TRect Mark, int Width, int Height, int FrameX, int FrameY, QuickPopupOwner Owner,
                      TRect Area) {
    // The frame lies on both sides: Width 100 with FrameX 3 makes 106.
    const int w = Width + 2 * FrameX;
    const int h = Height + 2 * FrameY;
    int x = 0, y = 0;
    if (Owner.Vertical) {
        x = Mark.Right;
        y = Mark.Top;
        if (x + w > Area.Right) x = Mark.Left - w;
        if (y < Area.Top) y = Area.Top;
        // Runs after the top check, so for a popup taller than the area the bottom edge wins and
        // the top may stick out.
        if (y + h > Area.Bottom) y = Area.Bottom - h;
    } else {
        if (Owner.FloatingFlat) {
            x = Mark.Left;
        } else {
            x = Mark.Right - w;
        }
        y = Mark.Bottom;
        if (x < Area.Left) x = Area.Left;
        if (x + w > Area.Right) x = Area.Right - w;
        // Flips above the mark: with Mark.Top 700, Mark.Bottom 720, h 206 and Area.Bottom 768, 926
        // is too low and y becomes 494.
        if (y + h > Area.Bottom) y = Mark.Top - h;
    }
    return {x, y, x + w, y + h};
}

void QuickCloseTimer::OtherBarSelected(bool PopupInMenuMode) {
    // While a timer runs, further selections do not restart it, so the delay counts from the first
    // one.
    if (PopupInMenuMode || id_ != 0) return;
    id_ = timers_->StartTimer(kQuickCloseMilliseconds, [this] {
        // Cleared before the callbacks, so Running is already false inside them and a Stop from
        // there does not touch the fired timer.
        id_ = 0;
        // A failure while closing leaves the popup open, and the user is told why. A defect goes
        // on to the error handler.
        try {
            // The selection is judged now, not when the timer started; if it has returned to the
            // popup meanwhile, the popup stays open. Nothing reads a member after close_ returns.
            if (outside_ && outside_() && close_) close_();
        } catch (const Exception& e) {
            ShowError(e.what());
        }
    });
}

// May be called repeatedly. The destructor needs it because the pending callback holds this
// object's address.
void QuickCloseTimer::Stop() {
    if (id_ != 0) timers_->StopTimer(id_);
    id_ = 0;
}

}  // namespace qv
