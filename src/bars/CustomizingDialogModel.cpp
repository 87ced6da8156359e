/*
 * Turns the state of the manager and its bars into the lists, button states and texts a dialog
 * displays, and applies the user's choices back to the manager. Nothing is cached between calls:
 * the functions read the objects passed in, so a list must be fetched again after bars are added,
 * deleted or hidden. Toggling, deleting and resetting answer whether the change went ahead.
 * ConfirmToolbarName belongs before AddNewToolbar, which takes the caption without checking it.
 */
#include "bars/CustomizingDialogModel.h"

#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Customizing.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv {

namespace {

// Replaces the first "%s" only and does not scan Value again, so a caption that itself contains
// "%s" goes in as typed. A text without the mark comes back unchanged.
std::string Filled(Res Id, const std::string& Value) {
    std::string text = ResText(Id);
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, Value);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- toolbars page

std::vector<TuxBar*> ListedToolbars(const TuxBarManager& Manager, const CustomizingBars& Bars) {
    std::vector<TuxBar*> out;
    for (int i = 0; i < Manager.BarCount(); ++i)
        if (!Bars.Hidden(Manager.Bar(i))) out.push_back(&Manager.Bar(i));
    return out;
}

// The result is a position in Listed, not a manager index; the two differ as soon as
// ListedToolbars has skipped a hidden bar.
int FirstSelectedToolbar(const std::vector<TuxBar*>& Listed) {
    for (std::size_t i = 0; i < Listed.size(); ++i)
        if (Listed[i]->Visible()) return static_cast<int>(i);
    return -1;
}

ToolbarButtons ToolbarButtonsFor(const TuxBar* Selected, const CustomizingBars& Bars) {
    if (Selected == nullptr) return {};
    ToolbarButtons b;
    b.Rename = !Bars.LoadedFromForm(*Selected);
    // Builds on Rename, so a bar loaded from the form cannot be deleted even when the user may
    // close it.
    b.Delete = b.Rename && Bars.CanClose(*Selected);
    b.Reset = Bars.CanReset(*Selected);
    return b;
}

bool ToggleToolbar(TuxBar& Bar, const CustomizingBars& Bars) {
    if (!Bars.CanClose(Bar)) return false;
    Bar.SetVisible(!Bar.Visible());
    Bar.Manager().MarkModified();
    return true;
}

std::string MakeUniqueBarName(const TuxBarManager& Manager, std::string_view Prefix) {
    // Compares Name, not Caption. With prefix "Custom " and bars named "Custom 1" and "Custom 3",
    // n = 1 is taken and "Custom 2" is returned. The bars are finite, so a free number turns up.
    for (int n = 1;; ++n) {
        std::string name = std::string(Prefix) + std::to_string(n);
        bool taken = false;
        for (int i = 0; i < Manager.BarCount() && !taken; ++i) taken = Manager.Bar(i).Name == name;
        if (!taken) return name;
    }
}

BarPoint NewToolbarPlace(const TRect& Dialog, const TRect& WorkArea) {
    BarPoint p{Dialog.Left - 50, Dialog.Top};
    // A dialog at Left 30 gives X = -20; with a work area starting at 0 and the dialog's Right at
    // 430, X becomes 440.
    if (p.X < WorkArea.Left) p.X = Dialog.Right + 10;
    if (p.Y < WorkArea.Top) p.Y = WorkArea.Top + 10;
    return p;
}

TuxBar& AddNewToolbar(TuxBarManager& Manager, CustomizingBars& Bars, const std::string& Caption, BarPoint Place) {
    TuxBar& bar = Manager.AddBar(MakeUniqueBarName(Manager, ResText(Res::BarCustomPrefix)));
    bar.SetCaption(Caption);
    // The place is set first, so the bar already has it when it becomes visible.
    Bars.SetFloatingPlace(bar, Place.X, Place.Y);
    bar.SetVisible(true);
    Manager.MarkModified();
    return bar;
}

bool AskDeleteToolbar(TuxBarManager& Manager, TuxBar& Bar) {
    Message q;
    q.kind = MsgKind::Warning;
    q.text = Filled(Res::BarAskDeleteToolbar, Bar.Caption());
    q.buttons = mbOK | mbCancel;
    q.defaultButton = mbOK;
    if (GetNotifier().Ask(q) != mbOK) return false;
    // The question has already copied the caption text; after a true answer the caller must no
    // longer use Bar.
    Manager.DeleteBar(Bar);
    Manager.MarkModified();
    return true;
}

bool AskResetToolbar(TuxBar& Bar, CustomizingBars& Bars) {
    Message q;
    q.kind = MsgKind::Warning;
    q.text = Filled(Res::BarAskResetToolbar, Bar.Caption());
    q.buttons = mbOK | mbCancel;
    q.defaultButton = mbOK;
    if (GetNotifier().Ask(q) != mbOK) return false;
    Bars.Reset(Bar);
    return true;
}

// Keeps the position, so the entry that moved up is selected. Removing index 2 of three leaves
// Count 2 and selects 1, the new last entry; an emptied list gives -1.
int SelectionAfterRemoval(int Index, int Count) {
    if (Count <= 0) return -1;
    return Index < Count ? Index : Count - 1;
}

// ---------------------------------------------------------------- name dialog

std::string ToolbarNameDialogCaption(ToolbarNameMode Mode) {
    return ResText(Mode == ToolbarNameMode::NewToolbar ? Res::BarCustomPrefix : Res::BarRenameToolbar);
}

bool ToolbarNameAcceptable(const std::string& Text) { return !Text.empty(); }

TuxBar* FindBarByCaption(const TuxBarManager& Manager, const std::string& Text) {
    for (int i = 0; i < Manager.BarCount(); ++i)
        if (Manager.Bar(i).Caption() == Text) return &Manager.Bar(i);
    return nullptr;
}

bool ConfirmToolbarName(const TuxBarManager& Manager, const std::string& Text, const TuxBar* Renaming) {
    if (!ToolbarNameAcceptable(Text)) return false;
    const TuxBar* found = FindBarByCaption(Manager, Text);
    // A bar being renamed may keep its own caption. For a new toolbar Renaming is null, so a match
    // with an existing bar is refused.
    if (found != nullptr && found != Renaming) {
        ShowError(Filled(Res::BarToolbarExists, Text));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- commands page

std::vector<int> ListedCategories(const TuxBarManager& Manager) {
    std::vector<int> out;
    for (int i = 0; i < Manager.Categories().Count(); ++i)
        if (Manager.GetCategoryVisible(i)) out.push_back(i);
    return out;
}

std::vector<TuxBarItem*> ListedCommands(const TuxBarManager& Manager, int Category) {
    std::vector<TuxBarItem*> out = Manager.GetVisibleItemsByCategory(Category);
    // Items that only borrow a place in a bar (the control container) are not commands.
    std::erase_if(out, [](const TuxBarItem* Item) { return Item->HideInCommandList(); });
    return out;
}

std::string CommandListText(const TuxBarItem& Item) {
    std::string text = StripAccelerators(Item.Caption());
    const auto* container = dynamic_cast<const TCustomuxBarContainerItem*>(&Item);
    // The parentheses go on after the accelerators are stripped: "&Windows" is listed as
    // "(Windows)" when the container expands in place.
    if (container != nullptr && container->ExpandsInPlace()) return "(" + text + ")";
    return text;
}

// ---------------------------------------------------------------- options page

CustomizingOptionsState ReadCustomizingOptions(const TuxBarManager& M) {
    CustomizingOptionsState s;
    s.Enhanced = M.Style() != bmsStandard;
    s.MenusShowRecentItemsFirst = M.MenusShowRecentItemsFirst;
    s.ShowFullMenusAfterDelay = M.ShowFullMenusAfterDelay;
    s.ShowFullMenusAfterDelayEnabled = M.MenusShowRecentItemsFirst;
    s.LargeIcons = M.LargeIcons();
    s.ShowHint = M.ShowHint;
    s.ShowShortCutInHint = M.ShowShortCutInHint;
    // Off only when Enhanced is set and ShowHint is not; in the standard style ShowHint has no
    // influence.
    s.ShowShortCutInHintEnabled = !s.Enhanced || M.ShowHint;
    s.MenuAnimations = static_cast<int>(M.MenuAnimations);
    return s;
}

void WriteCustomizingOption(TuxBarManager& M, CustomizingOption Option, int Value) {
    const bool on = Value != 0;
    switch (Option) {
        case CustomizingOption::MenusShowRecentItemsFirst: M.MenusShowRecentItemsFirst = on; break;
        case CustomizingOption::ShowFullMenusAfterDelay: M.ShowFullMenusAfterDelay = on; break;
        case CustomizingOption::LargeIcons: M.SetLargeIcons(on); break;
        case CustomizingOption::ShowHint: M.ShowHint = on; break;
        case CustomizingOption::ShowShortCutInHint: M.ShowShortCutInHint = on; break;
        case CustomizingOption::MenuAnimations:
            // The range check comes before the cast, so a value outside maNone to maSlide leaves
            // the setting as it was.
            if (Value >= maNone && Value <= maSlide) M.MenuAnimations = static_cast<TuxBarMenuAnimations>(Value);
            break;
    }
}

std::vector<std::string> MenuAnimationTexts() {
    // The order must match TuxBarMenuAnimations, because the state holds the enum value as a row
    // index and WriteCustomizingOption casts that number back.
    return {ResText(Res::BarAnimationNone), ResText(Res::BarAnimationRandom), ResText(Res::BarAnimationUnfold),
            ResText(Res::BarAnimationSlide)};
}

}  // namespace qv
