#pragma once
// Customising mode of a bar manager and the drag of commands while it lasts: a command dragged
// from the customising dialog onto a bar or menu adds a link there, a link dragged within or
// between bars moves (with Ctrl: copies), a link dropped outside every bar goes, a link dragged a
// little along its bar switches the group separator before it, and a command dropped onto a
// category moves into that category. The windows report what lies under the cursor; the drag
// decides the cursor, where the drop mark stands, and what a drop changes in the links.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

class BarLibrary;
class TuxBar;
class TuxBarItem;
class TuxBarItemLink;
class TuxBarItemLinks;
class TuxBarManager;

// What the customising rules read of a toolbar beyond its caption, visibility and main-menu
// flag. The defaults answer for a plain toolbar that the user may close, customise and that was
// not part of the designed definition.
class CustomizingBars {
public:
    virtual ~CustomizingBars() = default;
    virtual bool Hidden(const TuxBar&) const { return false; }
    virtual bool AllowClose(const TuxBar&) const { return true; }
    // Its window may be listed (the quick-customise popup's own bar may not).
    virtual bool WindowListable(const TuxBar&) const { return true; }
    virtual bool LoadedFromForm(const TuxBar&) const { return false; }
    virtual bool AllowReset(const TuxBar&) const { return true; }
    virtual bool AllowCustomizing(const TuxBar&) const { return true; }
    virtual bool AllowQuickCustomizing(const TuxBar&) const { return true; }
    // A new toolbar floats at this place.
    virtual void SetFloatingPlace(TuxBar&, int /*Left*/, int /*Top*/) {}
    // Restores the bar's links from the designed definition.
    virtual void Reset(TuxBar&) {}

    // The user may show and hide the bar.
    bool CanClose(const TuxBar& Bar) const;
    // The bar came with the designed definition and may be reset.
    bool CanReset(const TuxBar& Bar) const { return LoadedFromForm(Bar) && AllowReset(Bar); }
};

// The values each bar holds itself (the program's bars): hidden, closable, predefined and
// resettable, customisable; a new toolbar floats at the given place; Reset restores the designed
// bar.
class CustomizingBarFields : public CustomizingBars {
public:
    bool Hidden(const TuxBar& B) const override;
    bool AllowClose(const TuxBar& B) const override;
    bool LoadedFromForm(const TuxBar& B) const override;
    bool AllowReset(const TuxBar& B) const override;
    bool AllowCustomizing(const TuxBar& B) const override;
    bool AllowQuickCustomizing(const TuxBar& B) const override;
    void SetFloatingPlace(TuxBar& Bar, int Left, int Top) override;
    void Reset(TuxBar& Bar) override;
};

// Keeps the per-bar values in a table of its own (each bar starts with the defaults above).
class CustomizingBarTable : public CustomizingBars {
public:
    struct Values {
        bool Hidden = false, AllowClose = true, WindowListable = true, LoadedFromForm = false;
        bool AllowReset = true, AllowCustomizing = true, AllowQuickCustomizing = true;
        int FloatLeft = 0, FloatTop = 0;
        bool Floating = false;
    };
    Values& Of(const TuxBar& Bar) { return values_[&Bar]; }
    Values ValuesOf(const TuxBar& Bar) const;
    // Every bar the manager has now came with the designed definition.
    void MarkLoadedFromForm(const TuxBarManager& Manager);
    std::function<void(TuxBar&)> OnReset;

    bool Hidden(const TuxBar& B) const override { return ValuesOf(B).Hidden; }
    bool AllowClose(const TuxBar& B) const override { return ValuesOf(B).AllowClose; }
    bool WindowListable(const TuxBar& B) const override { return ValuesOf(B).WindowListable; }
    bool LoadedFromForm(const TuxBar& B) const override { return ValuesOf(B).LoadedFromForm; }
    bool AllowReset(const TuxBar& B) const override { return ValuesOf(B).AllowReset; }
    bool AllowCustomizing(const TuxBar& B) const override { return ValuesOf(B).AllowCustomizing; }
    bool AllowQuickCustomizing(const TuxBar& B) const override { return ValuesOf(B).AllowQuickCustomizing; }
    void SetFloatingPlace(TuxBar& Bar, int Left, int Top) override;
    void Reset(TuxBar& Bar) override {
        if (OnReset) OnReset(Bar);
    }

private:
    std::map<const TuxBar*, Values> values_;
};

// ---- Customising mode

// The windows' side of customising mode (the Qt layer; tests record).
class CustomizingHost {
public:
    virtual ~CustomizingHost() = default;
    // Every bar window of Manager closes its open menus and drops its item controls.
    virtual void CloseBarWindows(TuxBarManager&) {}
    // The customising dialog for Manager is made and shown (not modal), or closed and freed.
    virtual void CreateDialog(TuxBarManager&) {}
    virtual void DestroyDialog() {}
    // Every bar window of Manager recreates its controls and is laid out again.
    virtual void UpdateBarWindows(TuxBarManager&) {}
};

// The one customising dialog of the program and the mode of the manager it serves. While the
// dialog is open the managers' windows take no input except on their bar windows (see
// BarInputRouter::WhileCustomizing).
class BarCustomizing {
public:
    BarCustomizing(BarLibrary& Library, CustomizingHost& Host) : library_(&Library), host_(&Host) {}

    // Enters or leaves customising mode: nothing when On equals the manager's IsCustomizing, or
    // when entering while a dialog is open. Every link collection of the manager rebuilds its
    // lists (in customising mode every link with an item counts) and the dialog opens or closes.
    void SetCustomizing(TuxBarManager& Manager, bool On);
    bool DialogExists() const { return dialogManager_ != nullptr; }
    TuxBarManager* DialogManager() const { return dialogManager_; }
    // The user closed the dialog (close button, close box, Esc): customising mode ends once.
    void DialogClosed();

    std::function<void(TuxBarManager&)> OnShowCustomizingForm, OnHideCustomizingForm;

private:
    void ShowDialog(TuxBarManager& Manager, bool Show);

    BarLibrary* library_;
    CustomizingHost* host_;
    TuxBarManager* dialogManager_ = nullptr;
    bool destroying_ = false;
};

// Rebuilds the derived link lists of every bar, sub-item and popup menu of Manager.
void RebuildAllLinkLists(TuxBarManager& Manager);

// ---- Drop mark

// Where a point lies on the item control under it, as the bar window reports it.
struct DropFlags {
    bool OnGroupGap = false;  // in the separator area before the item, outside its inner rectangle
    bool FirstHalf = false;   // the left half (upper half on vertical bars and in menus)
    bool Vertical = false;    // the bar lays out vertically, or is a menu
    bool operator==(const DropFlags&) const = default;
};

// Whether a drop onto Target would change anything, so that the mark is shown: not without a
// target; always for a new command (Dragged nullptr) or a copy; otherwise not where the link
// would stay where it is.
bool DropMarkNeeded(const TuxBarItemLink* Target, DropFlags Flags, const TuxBarItemLink* Dragged, bool Copy);

// The mark stands at Link, on its near side (left or top edge) or its far side.
struct DropMarkPlace {
    const TuxBarItemLink* Link = nullptr;
    bool FarSide = false;
    bool operator==(const DropMarkPlace&) const = default;
};
// LastInRow: Target is the last control of its row (a wrapped toolbar row, or the whole bar).
DropMarkPlace DropMarkAt(const TuxBarItemLink& Target, DropFlags Flags, bool LastInRow);
// Target is the last control of its row by the rectangles its window gave the shown links.
bool IsLastInRow(const TuxBarItemLink& Target, bool Vertical);

// The I-beam the target bar window paints: six lines along the near edge of Rect or 6 pixels
// inside its far edge, turned by 90 degrees on vertical bars and in menus.
struct BarLine {
    BarPoint A, B;
    bool operator==(const BarLine&) const = default;
};
std::array<BarLine, 6> DropMarkLines(const TRect& Rect, bool FarSide, bool Vertical);

// ---- Drop position under no control

// A shown control of one row, as its window laid it out.
struct RowControl {
    const TuxBarItemLink* Link = nullptr;
    TRect Rect;
    bool AlignedCentreOrRight = false;
};
struct InsertionPoint {
    const TuxBarItemLink* Link = nullptr;  // nullptr: no row holds the point
    bool Before = false;                   // the drop goes before Link (else after it)
    bool operator==(const InsertionPoint&) const = default;
};
// A point inside the client area under no control: the row whose band holds it answers by its
// last control; before that control the drop goes before it when it is aligned centre or right,
// and after it otherwise, so a command dropped in the free end of a row lands at its end.
InsertionPoint InsertionUnderNoControl(const std::vector<RowControl>& Controls, BarPoint Point, bool Vertical);

// The width an edit link is sized to while customising: the cursor's distance from the opposite
// edge less the caption part, at least 20 pixels.
int SizedEditWidth(int CursorPos, int OppositeEdge, int CaptionPart);

// ---- The drag

enum class DragCursor { Move, Copy, NoDrop };  // the library's cursors 1041, 1042, 1043

// What lies under the cursor during a drag.
struct DragHit {
    enum class Where { Nothing, Bar, Category, CategoryListEmpty, Dialog };
    Where At = Where::Nothing;
    TuxBarItemLinks* Links = nullptr;  // the target bar's (or menu's) links
    bool AcceptsDrops = true;          // toolbars that allow customising, every menu
    bool MenuScrolling = false;        // a menu scrolling its items takes no mark
    TuxBarItemLink* Link = nullptr;    // the item control under the point; nullptr for none
    DropFlags Flags;
    BarPoint Point;                    // in the target bar's client coordinates
    bool InClientArea = true;
    int Category = -1;                 // the category under the cursor (Where::Category)
};

// What a drop did.
enum class DropResult { Nothing, Added, Moved, Copied, Deleted, GroupSet, GroupCleared, CategoryChanged, Refused };

// One drag of a command (Link nullptr: from the dialog's command list) or of a link. The drag
// owns the manager's drag state (IsDragging, DraggingLink) while it lives.
class CommandDrag {
public:
    // GrabPoint: the cursor in the dragged link's bar window at the start.
    CommandDrag(TuxBarManager& Manager, TuxBarItem& Item, TuxBarItemLink* Link, bool Ctrl, BarPoint GrabPoint = {});
    ~CommandDrag();
    CommandDrag(const CommandDrag&) = delete;
    CommandDrag& operator=(const CommandDrag&) = delete;

    void Move(const DragHit& Hit);
    // Ctrl went down or up: copy and move switch at once (the last hit is seen again).
    void SetCtrl(bool Down);
    // Esc or a lost grab: the drag ends without a change.
    void Cancel();
    // The left button went up: the drop. The drag is over afterwards.
    DropResult Release();

    bool Active() const { return active_; }
    bool CopyMode() const { return copy_; }
    DragCursor Cursor() const { return cursor_; }
    bool MarkShown() const { return markShown_; }
    // The mark's place while it is shown.
    DropMarkPlace Mark() const { return mark_; }
    // The category the dialog's category list shows as selected (the item's own, or the one under
    // the cursor while the drag is over the list).
    int SelectedCategory() const { return category_; }
    bool ToCategory() const { return toCategory_; }
    // The link a drop made (Added, Moved, Copied).
    TuxBarItemLink* DroppedLink() const { return dropped_; }

private:
    void UpdateMark();
    DropResult Drop();
    void Finish();

    TuxBarManager* manager_;
    TuxBarItem* item_;
    TuxBarItemLink* link_;
    BarPoint grabOffset_;
    bool active_ = true;
    bool copy_ = false;
    bool moved_ = false;
    bool toCategory_ = false;
    int category_ = -1;
    DragCursor cursor_ = DragCursor::NoDrop;
    DragHit hit_;
    bool hasTarget_ = false;  // hit_ names a bar that accepts drops
    bool markShown_ = false;
    DropMarkPlace mark_;
    TuxBarItemLink* dropped_ = nullptr;
};

// ---- Usage data

// Restores the recent-use marks of every link from the designed definition (Designed: a manager
// holding it; nullptr: nothing happens): sub-items by name, bars by position, links by position.
void ResetUsageData(TuxBarManager& Manager, const TuxBarManager* Designed);
// Asks "This will delete the record ..." (Yes and No, No the default) and resets only on Yes;
// true when it reset.
bool AskResetUsageData(TuxBarManager& Manager, const std::function<std::unique_ptr<TuxBarManager>()>& ReadOriginalBars);

// Every button of Manager takes its hint (the part before "|") as its description: the main
// window's commands when its customising dialog opens.
void TakeHintsAsDescriptions(TuxBarManager& Manager);

}  // namespace qv
