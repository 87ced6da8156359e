#pragma once
// The controls of edit and combo links: each keeps a QLineEdit child of its bar window, hidden
// until the control opens its editor; in between the control paints the caption, the frame and
// the text itself. The editor's keys go through the edit rules (bars/EditControlRules) before the
// line edit sees them, so Enter and Tab store the text (and OnChange fires) before the item's
// OnKeyDown hears the key. A combo adds its drop-down button and list, a list combo the arrow-key
// stepping, the colour combo its swatches and custom-colour button, the font-name combo the
// faces of its list.
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <memory>
#include <string>

#include "bars/BarExtItems.h"
#include "bars/BarItem.h"
#include "bars/EditControlRules.h"

#include <QLineEdit>
class QPainter;

namespace qv {

class BarLibrary;
class BarDropDownList;
class TCustomuxBarControl;
class TuxBarColorCombo;
class EditWindowHook;

class TuxBarEditControl : public TuxBarItemControl {
public:
    explicit TuxBarEditControl(TuxBarItemLink& ALink);
    ~TuxBarEditControl() override;

    TuxBarEdit* Edit() const;
    BarEditSession& Session() const { return *session_; }
    // The editor window (nullptr while the bar window has none).
    QLineEdit* EditWindow() const { return editor_; }
    // The rectangle of the editor in the bar window, recorded when an enabled control paints.
    TRect EditRect;
    bool Focused() const { return session_->Focused(); }
    // Opens (shows the editor over EditRect with the item's text and gives it the focus) or
    // closes the editor (the text goes into the item only with AlwaysSaveText).
    virtual void SetFocused(bool Value);
    // The whole text of the editor.
    std::string GetEditText() const;

    // ---- The item control
    bool IsEditControl() const override { return true; }
    std::string EditorText() const override;
    void SetEditorText(const std::string& Text) override;
    bool EditorFocused() const override { return Focused(); }
    bool CanExecute() const override { return false; }
    bool CloseMenusOnClick() const override { return false; }
    // An open editor counts as dropped down: the bar window closes it when the selection moves.
    bool IsDroppedDown() const override { return Focused(); }
    void ControlEnter(bool ByMouse) override;
    void ControlClick(bool ByMouse) override;
    void Deactivate(bool Immediately) override;
    void WidthChanged() override { Relayout(); }
    bool DrawSelected() const override;
    int GetWidth() const override;
    int GetHeight() const override;
    int GetMinWidth() const override;
    void Paint(BarCanvas& Canvas, TRect R, int PaintType) override;

    // The caption shows (in popup menus always, on toolbars with ShowCaption).
    bool CaptionShown() const;
    int CaptionPart() const;
    // The key and focus events of the editor window (the hook passes them): True swallows.
    virtual bool EditorKeyPress(int Key, BarShiftState Shift, bool CtrlEnter);
    // A system key (F10, or typed with Alt) other than a combo's Alt+Up and Alt+Down: the chain
    // closes and the key goes on to the form; Shift+F10 is swallowed.
    enum class SystemKey { NotSystem, Swallowed, Forward };
    SystemKey EditorSystemKey(int Key, BarShiftState Shift);
    void EditorKeyRelease(int Key);
    void EditorFocusLost(bool WindowDeactivated);
    void EditorTextEdited();
    // The editor window's limit follows the item's MaxLength as it is now.
    void ApplyMaxLength();

protected:
    // The rules that run the editor; made once by the control class.
    void SetSession(std::unique_ptr<BarEditSession> Session) { session_ = std::move(Session); }
    TCustomuxBarControl* Window() const;
    // The parts of the link rectangle R as this control paints them.
    EditControlRects Layout(TRect R) const;
    virtual int ButtonWidth() const { return 0; }
    // The part of the link the edit (or combo) takes.
    virtual TRect EditorArea() const { return ItemRect(); }
    // Paints what lies inside the frames when the editor does not show the text.
    virtual void PaintInterior(QPainter& Painter, const QRect& Inside, bool Enabled);
    virtual void PaintButton(QPainter& Painter, TRect Button, bool Selected, bool Enabled) {
        (void)Painter, (void)Button, (void)Selected, (void)Enabled;
    }
    // Applies what a key did to the windows: closes the editor, moves on, reselects.
    void ApplyOutcome(const BarEditKeyOutcome& Out, BarShiftState Shift);
    // Shows or hides the editor window to follow the rules' focus.
    void SyncEditor();
    bool escapeDown_ = false;

private:
    void CreateEditWindow();
    // Text the program put into the open editor window goes into the rules.
    void TakeEditorText();
    std::unique_ptr<BarEditSession> session_;
    QPointer<QLineEdit> editor_;
    std::unique_ptr<EditWindowHook> hook_;
    QPointer<QWidget> previousFocus_;
};

// A combo: the drop-down button and the drop-down list window.
class TCustomuxBarComboControl : public TuxBarEditControl {
public:
    explicit TCustomuxBarComboControl(TuxBarItemLink& ALink);
    ~TCustomuxBarComboControl() override;
    TCustomuxBarCombo* Combo() const;
    BarComboSession& ComboSession() const { return static_cast<BarComboSession&>(Session()); }
    bool DroppedDown() const { return ComboSession().DroppedDown(); }
    virtual void SetDroppedDown(bool Value);
    // The drop-down button's rectangle in the bar window, recorded at paint.
    TRect ButtonRect;
    // The open list (nullptr when closed).
    BarDropDownList* List() const;

    bool IsDroppedDown() const override { return Focused() || DroppedDown(); }
    // The link's rectangle less what the control puts beside the combo.
    virtual TRect ComboRect() const;
    TRect EditorArea() const override { return ComboRect(); }
    void ControlEnter(bool ByMouse) override;
    void ControlClick(bool ByMouse) override;
    void Deactivate(bool Immediately) override;
    bool EditorKeyPress(int Key, BarShiftState Shift, bool CtrlEnter) override;

    // Called by the rules when the list opens (BeforeDropDown first) or closes.
    virtual void BeforeDropDown() {}
    virtual void ListOpened();
    virtual void ListClosed();

protected:
    int ButtonWidth() const override;
    void PaintButton(QPainter& Painter, TRect Button, bool Selected, bool Enabled) override;
    // The list window for the combo's rows (a list combo's strings).
    virtual BarDropDownList* MakeList();
    // Where a drop-down window of Size opens, on the screen: under the link after its caption (at
    // its right in a menu or on a vertical bar), kept inside the work area. Link: the link's
    // rectangle on the screen.
    QPoint PlaceDropDown(QSize Size, QRect* Link = nullptr) const;
    // A press or release at a bar-window point: on the button, or with the editor hidden anywhere
    // on the edit part.
    bool InToggleArea(BarPoint P) const;
    QPointer<BarDropDownList> list_;
};

// A list combo: Up and Down step through the strings, the list follows the typed text.
class TuxBarComboControl : public TCustomuxBarComboControl {
public:
    explicit TuxBarComboControl(TuxBarItemLink& ALink);
    TuxBarCustomCombo* ListCombo() const;
    BarListComboSession& ListSession() const { return static_cast<BarListComboSession&>(Session()); }
    int CurItemIndex() const { return ListSession().CurItemIndex(); }
    void SetCurItemIndex(int Index);
    void EditorTextEditedInList();

protected:
    BarDropDownList* MakeList() override;
    void PaintInterior(QPainter& Painter, const QRect& Inside, bool Enabled) override;
    // Paints one row of the list or the text of the link.
    virtual void DrawItem(QPainter& Painter, int Index, const QRect& R, bool Selected, bool InLink);
};

// The colour combo: swatches in its list and link, and the custom-colour button at its right end
// that opens the colour dialog (also Ctrl+Enter in the editor).
class TuxBarColorComboControl : public TuxBarComboControl {
public:
    explicit TuxBarColorComboControl(TuxBarItemLink& ALink);
    TuxBarColorCombo* ColorCombo() const;
    // The custom-colour button in the bar window; empty when none is drawn.
    TRect CustomButtonRect;
    bool CustomButtonPressed = false;

    bool DrawSelected() const override;
    TRect ComboRect() const override;
    void ControlEnter(bool ByMouse) override;
    void Paint(BarCanvas& Canvas, TRect R, int PaintType) override;
    bool EditorKeyPress(int Key, BarShiftState Shift, bool CtrlEnter) override;
    // Seeds the dialog with the highlighted colour and clicks the item.
    void CustomButtonClick();

protected:
    void DrawItem(QPainter& Painter, int Index, const QRect& R, bool Selected, bool InLink) override;
};

// The font-name combo: the list is filled at its first drop-down, each face drawn in itself.
class TuxBarFontNameComboControl : public TuxBarComboControl {
public:
    using TuxBarComboControl::TuxBarComboControl;
    void BeforeDropDown() override;

protected:
    void DrawItem(QPainter& Painter, int Index, const QRect& R, bool Selected, bool InLink) override;
};

// The colour and font dialogs of the extended combos (QColorDialog, QFontDialog).
class QtBarExtDialogs : public BarExtDialogs {
public:
    bool ExecuteColorDialog(BarColor& Colour) override;
    bool ExecuteFontDialog(std::string& FontName) override;
};

// The system's font families for a font-name combo (QFontDatabase::families(), scalable faces
// marked as TrueType).
std::vector<BarFontFamily> SystemFontFamilies();

// Registers the edit and combo controls with the library.
void RegisterEditControls(BarLibrary& Library);

}  // namespace qv
