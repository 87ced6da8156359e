/*
 * Carries property changes and clicks between bar items, the actions they follow and the controls
 * that show them. An action announces a new value before it stores it, so an action link can
 * compare the item with the old value and leave alone what was set by hand. Item setters store a
 * value and pass it through the item's links to their controls; visibility set while loading waits
 * for EndLoading. Clicks run the other way: DoClick calls the manager, then DirectClick runs the
 * item's own handler or the action. Item and action each undo the binding when destroyed.
 */
#include "bars/BarItem.h"

#include <algorithm>

#include "bars/BarImages.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"

namespace qv {

namespace {

// Never yields ivInCustomizing, so an item with that setting never counts as linked to its
// action's Visible.
TuxBarItemVisible VisibleOf(bool Value) { return Value ? ivAlways : ivNever; }

}  // namespace

// ---------------------------------------------------------------- actions

TuxBarAction::~TuxBarAction() { NotifyDestroying(); }

void TuxBarAction::RegisterChanges(TuxBarItemActionLink& Link) {
    if (std::find(clients_.begin(), clients_.end(), &Link) == clients_.end()) clients_.push_back(&Link);
}

void TuxBarAction::UnRegisterChanges(TuxBarItemActionLink& Link) { std::erase(clients_, &Link); }

// Must run while the action's getters still give the old value, because the Is...Linked tests
// compare the item with them. When the caption goes from "Open" to "Load", an item showing "Open"
// takes "Load" and one showing "Fetch" keeps its own.
void TuxBarAction::PropertyChanging(Property Which, const std::string& NewText, std::int64_t NewNumber,
                                    const BarHandler* NewHandler) {
    // A copy: an item may drop its action while it takes a value.
    const auto clients = clients_;
    for (TuxBarItemActionLink* link : clients) {
        // A link handled earlier in the walk may have led to this one being unregistered and
        // freed; its pointer is only compared here, not followed, until it is found in the live
        // list.
        if (std::find(clients_.begin(), clients_.end(), link) == clients_.end()) continue;
        TuxBarItem& item = link->Client();
        switch (Which) {
            case Property::Caption:
                if (link->IsCaptionLinked()) item.SetCaption(NewText);
                break;
            case Property::Checked:
                if (link->IsCheckedLinked()) item.SetDownForAction(NewNumber != 0);
                break;
            case Property::Enabled:
                if (link->IsEnabledLinked()) item.SetEnabled(NewNumber != 0);
                break;
            case Property::HelpContext:
                if (link->IsHelpContextLinked()) item.HelpContext = static_cast<std::int32_t>(NewNumber);
                break;
            case Property::Hint:
                if (link->IsHintLinked()) item.Hint = NewText;
                break;
            case Property::ImageIndex:
                if (link->IsImageIndexLinked()) item.SetImageIndex(static_cast<std::int32_t>(NewNumber));
                break;
            case Property::ShortCut:
                if (link->IsShortCutLinked()) item.SetShortCut(static_cast<int>(NewNumber));
                break;
            case Property::Visible:
                if (link->IsVisibleLinked()) item.SetVisible(VisibleOf(NewNumber != 0));
                break;
            case Property::OnExecute:
                // The item gets its own copy of the handler, with the same Code, so it still
                // counts as linked once the action has stored the new one.
                if (link->IsOnExecuteLinked() && NewHandler != nullptr) item.OnClick = *NewHandler;
                break;
        }
    }
}

void TuxBarAction::Changed() {
    const auto clients = clients_;
    for (TuxBarItemActionLink* link : clients)
        if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->Client().DoActionChange(*this);
}

// Ends because ActionGoing makes the item free its action link, whose destructor takes it out of
// clients_.
void TuxBarAction::NotifyDestroying() {
    while (!clients_.empty()) clients_.back()->ActionGoing();
}

// Clients let go while this class's stored values still exist; the base destructor's own call then
// finds the list empty.
TuxBarBasicAction::~TuxBarBasicAction() { NotifyDestroying(); }

// Counts the call and answers true even when there is no handler to run.
bool TuxBarBasicAction::Execute() {
    ++ExecuteCount;
    if (onExecute_) onExecute_.Run(this);
    return true;
}

// The setters of this class share one order: leave on an equal value, announce, then store.
// Storing first would make each linked item look as if it had been changed by hand, and it would
// stop following.
void TuxBarBasicAction::SetCaption(const std::string& Value) {
    if (Value == caption_) return;
    PropertyChanging(Property::Caption, Value, 0);
    caption_ = Value;
}

void TuxBarBasicAction::SetChecked(bool Value) {
    if (Value == checked_) return;
    PropertyChanging(Property::Checked, {}, Value);
    checked_ = Value;
}

void TuxBarBasicAction::SetEnabled(bool Value) {
    if (Value == enabled_) return;
    PropertyChanging(Property::Enabled, {}, Value);
    enabled_ = Value;
}

void TuxBarBasicAction::SetHelpContext(std::int32_t Value) {
    if (Value == helpContext_) return;
    PropertyChanging(Property::HelpContext, {}, Value);
    helpContext_ = Value;
}

void TuxBarBasicAction::SetHint(const std::string& Value) {
    if (Value == hint_) return;
    PropertyChanging(Property::Hint, Value, 0);
    hint_ = Value;
}

void TuxBarBasicAction::SetImageIndex(std::int32_t Value) {
    if (Value == imageIndex_) return;
    PropertyChanging(Property::ImageIndex, {}, Value);
    imageIndex_ = Value;
}

void TuxBarBasicAction::SetShortCut(int Value) {
    if (Value == shortCut_) return;
    PropertyChanging(Property::ShortCut, {}, Value);
    shortCut_ = Value;
}

void TuxBarBasicAction::SetVisible(bool Value) {
    if (Value == visible_) return;
    PropertyChanging(Property::Visible, {}, Value);
    visible_ = Value;
}

// Has no test for an equal value, as std::function objects cannot be compared. Value is moved from
// only after the clients have copied it.
void TuxBarBasicAction::SetOnExecute(BarHandler Value) {
    PropertyChanging(Property::OnExecute, {}, 0, &Value);
    onExecute_ = std::move(Value);
}

// ---------------------------------------------------------------- action link

TuxBarItemActionLink::~TuxBarItemActionLink() {
    // Without this the action would keep a pointer to a freed link and follow it at its next
    // change.
    if (action_ != nullptr) action_->UnRegisterChanges(*this);
}

void TuxBarItemActionLink::SetAction(TuxBarAction* Value) {
    if (action_ == Value) return;
    if (action_ != nullptr) action_->UnRegisterChanges(*this);
    action_ = Value;
    if (action_ != nullptr) action_->RegisterChanges(*this);
}

// Frees this very link, because SetAction(nullptr) resets the item's actionLink_. Nothing may
// touch the link's members after the call.
void TuxBarItemActionLink::ActionGoing() {
    // The action is destroyed: the item's notification clears its Action.
    client_->SetAction(nullptr);
}

bool TuxBarItemActionLink::IsCaptionLinked() const {
    return action_ != nullptr && action_->IsCustomAction() && client_->Caption() == action_->Caption();
}
// Only buttons have a checked state to follow; for other items this is false even when both values
// are false.
bool TuxBarItemActionLink::IsCheckedLinked() const {
    return action_ != nullptr && action_->IsCustomAction() && client_->IsButton() &&
           client_->DownForAction() == action_->Checked();
}
// Compares the effective Enabled(), which can read true during customising although the stored
// value is false.
bool TuxBarItemActionLink::IsEnabledLinked() const {
    return action_ != nullptr && action_->IsCustomAction() && client_->Enabled() == action_->Enabled();
}
bool TuxBarItemActionLink::IsHelpContextLinked() const {
    return action_ != nullptr && action_->IsCustomAction() && client_->HelpContext == action_->HelpContext();
}
bool TuxBarItemActionLink::IsHintLinked() const {
    return action_ != nullptr && action_->IsCustomAction() && client_->Hint == action_->Hint();
}
bool TuxBarItemActionLink::IsImageIndexLinked() const {
    return action_ != nullptr && action_->IsCustomAction() && client_->ImageIndex() == action_->ImageIndex();
}
bool TuxBarItemActionLink::IsShortCutLinked() const {
    return action_ != nullptr && action_->IsCustomAction() && client_->ShortCut() == action_->ShortCut();
}
bool TuxBarItemActionLink::IsVisibleLinked() const {
    return action_ != nullptr && action_->IsCustomAction() && client_->Visible() == VisibleOf(action_->Visible());
}
// Handlers match by Code, not by value, and two null Codes do not match. Unlike the other tests
// this one does not ask for a custom action.
bool TuxBarItemActionLink::IsOnExecuteLinked() const {
    return action_ != nullptr && client_->OnClick.SameCode(action_->OnExecute());
}

void TuxBarItemActionLink::Update() {
    if (action_ != nullptr) action_->Update();
}

// ---------------------------------------------------------------- item

TuxBarItem::TuxBarItem(TuxBarManager& Manager, std::string ClassName)
    : Category(-1), manager_(&Manager), className_(std::move(ClassName)) {}

TuxBarItem::~TuxBarItem() {
    // Set before anything else goes, so that code called from here can ask Destroying() and the
    // last SetShortCut sends no notification.
    destroying_ = true;
    // The handler still finds the item's links, action and shortcut in place.
    if (OnDestroy) OnDestroy(*this);
    // The loop relies on Delete taking the link out of links_; an entry that stayed would be
    // deleted again.
    while (!links_.empty()) {
        TuxBarItemLink* link = links_.back();
        link->Collection().Delete(link->Index());
    }
    actionLink_.reset();
    // Gives this item's shortcut back to the library's count, which would otherwise stay one too
    // high.
    SetShortCut(0);
}

bool TuxBarItem::Loading() const { return loading_ || manager_->IsLoading(); }

void TuxBarItem::SetCategory(int Value) {
    if (Value == Category) return;
    // While loading, the value is stored unchecked. Afterwards only existing categories are taken:
    // with three of them, 0 to 2 pass, while -1 and 3 are ignored.
    if (Loading()) {
        Category = Value;
        return;
    }
    if (Value < 0 || Value >= manager_->Categories().Count()) return;
    Category = Value;
    manager_->DesignerModified();
}

// Turns "&Save As..." into "Save As". Only the first of each mark goes, so "A && B" becomes "A &
// B".
std::string TuxBarItem::ShortCaptionOf(std::string_view Caption) {
    std::string s(Caption);
    if (auto amp = s.find('&'); amp != std::string::npos) s.erase(amp, 1);
    if (auto dots = s.find("..."); dots != std::string::npos) s.erase(dots, 3);
    return s;
}

void TuxBarItem::SetCaption(const std::string& Value) {
    if (Value == caption_) return;
    // Decided before caption_ changes, since the hint must be compared with the old short caption.
    // A hint that is empty or whose short part equals that caption follows the new one; a hint
    // written by hand stays.
    bool follow = false;
    if (!IsSubItem()) {
        const std::string shortHint = Hint.substr(0, Hint.find('|'));
        follow = Hint.empty() || shortHint == ShortCaption();
    }
    caption_ = Value;
    if (Loading()) return;
    if (follow) {
        // Only the part before the bar is replaced. With caption "&Open..." and hint "Open|Opens a
        // file", the new caption "&Load..." gives "Load|Opens a file".
        const auto bar = Hint.find('|');
        Hint = bar == std::string::npos ? ShortCaption() : ShortCaption() + Hint.substr(bar);
    }
    CaptionChanged();
}

void TuxBarItem::WriteCaption(const std::string& Value) {
    if (Value == caption_) return;
    caption_ = Value;
    if (!Loading()) CaptionChanged();
}

bool TuxBarItem::Enabled() const {
    if (Category >= 0 && manager_->IsCustomizing && !manager_->Designing) return true;
    return enabled_;
}

void TuxBarItem::SetEnabled(bool Value) {
    // Compared with the stored value, not with Enabled(), so a change made while customising
    // forces the effective value to true is still kept.
    if (Value == enabled_) return;
    enabled_ = Value;
    if (!Loading()) EnabledChanged();
}

void TuxBarItem::SetVisible(TuxBarItemVisible Value) {
    // visible_ keeps its old value for now, and the last value set while loading wins.
    if (Loading()) {
        deferredVisible_ = Value;
        hasDeferredVisible_ = true;
        return;
    }
    if (Value == visible_) return;
    visible_ = Value;
    VisibleChanged();
}

bool TuxBarItem::ActuallyVisible() const {
    return visible_ == ivAlways || (visible_ == ivInCustomizing && manager_->IsCustomizingOrDesigning());
}

void TuxBarItem::SetShortCut(int Value) {
    if (Value == shortCut_) return;
    // The old key is given back before the new one is counted, and 0 means no shortcut and is not
    // counted. The counting also happens during loading and destruction; only the notification is
    // left out then.
    BarLibrary& lib = manager_->Library();
    if (shortCut_ != 0) lib.CountShortCut(shortCut_, -1);
    shortCut_ = Value;
    if (shortCut_ != 0) lib.CountShortCut(shortCut_, +1);
    if (!Loading() && !destroying_) ShortCutChanged();
}

void TuxBarItem::SetImageIndex(std::int32_t Value) {
    if (Value == imageIndex_) return;
    imageIndex_ = Value;
    GlyphChanged();
}

void TuxBarItem::SetGlyph(const BarGlyph& Value) {
    if (Value == glyph_) return;
    glyph_ = Value;
    GlyphChanged();
}

void TuxBarItem::SetAlign(TuxBarItemAlign Value) {
    if (Value == align_) return;
    align_ = Value;
    if (!Loading()) AlignChanged();
}

TuxBarAction* TuxBarItem::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TuxBarItem::SetAction(TuxBarAction* Value) {
    // Freeing the link unregisters it from the action. The values the item has taken over stay as
    // they are.
    if (Value == nullptr) {
        actionLink_.reset();
        return;
    }
    if (!actionLink_) actionLink_ = std::make_unique<TuxBarItemActionLink>(*this);
    actionLink_->SetAction(Value);
    // An action that is still loading only fills values the item has at their defaults; a finished
    // one overwrites them all. Setting the same action again repeats this.
    ActionChange(*Value, Value->Loading());
}

void TuxBarItem::EndLoading() {
    // Must come first, or SetVisible below would put the value aside again.
    loading_ = false;
    if (hasDeferredVisible_) {
        // Cleared before the call because the manager may itself still be loading: SetVisible then
        // sets the flag again and the value waits on.
        hasDeferredVisible_ = false;
        SetVisible(deferredVisible_);
    }
    // Only defaults are filled, so values read for the item win over those of its action.
    if (TuxBarAction* a = Action()) ActionChange(*a, true);
}

void TuxBarItem::DoActionChange(TuxBarAction& Sender) {
    // Ignores a change event from an action that the item does not follow.
    if (&Sender == Action()) ActionChange(Sender, false);
}

// With CheckDefaults, a property at its default value is taken from the action and any other is
// left alone. An enabled item may thus become disabled, while a disabled one stays so. Without it,
// the item's values are replaced whatever they are.
void TuxBarItem::ActionChange(TuxBarAction& Sender, bool CheckDefaults) {
    if (!Sender.IsCustomAction()) return;
    if (!CheckDefaults || caption_.empty()) SetCaption(Sender.Caption());
    if (IsButton() && (!CheckDefaults || !DownForAction())) SetDownForAction(Sender.Checked());
    if (!CheckDefaults || Enabled()) SetEnabled(Sender.Enabled());
    if (!CheckDefaults || HelpContext == 0) HelpContext = Sender.HelpContext();
    // Comes after the caption because SetCaption may derive a hint from it. Without CheckDefaults
    // the action's hint, even an empty one, then has the last word.
    if (!CheckDefaults || Hint.empty()) Hint = Sender.Hint();
    if (!CheckDefaults || imageIndex_ == -1) SetImageIndex(Sender.ImageIndex());
    if (!CheckDefaults || shortCut_ == 0) SetShortCut(Sender.ShortCut());
    if (!CheckDefaults || visible_ == ivAlways) SetVisible(VisibleOf(Sender.Visible()));
    if (!CheckDefaults || !OnClick) OnClick = Sender.OnExecute();
}

// The reverse of ActionChange. It uses the action's setters, so items already following that
// action are told as well.
void TuxBarItem::AssignTo(TuxBarBasicAction& A) const {
    A.SetCaption(caption_);
    A.SetChecked(DownForAction());
    A.SetEnabled(Enabled());
    A.SetHelpContext(HelpContext);
    A.SetHint(Hint);
    A.SetImageIndex(imageIndex_);
    A.SetShortCut(shortCut_);
    // An action's Visible is a plain bool and cannot express ivInCustomizing, so the action keeps
    // its value in that case.
    if (visible_ != ivInCustomizing) A.SetVisible(visible_ == ivAlways);
    A.SetOnExecute(OnClick);
}

TuxBarItemLink* TuxBarItem::Links(int Index) const {
    if (Index < 0 || Index >= LinkCount()) return nullptr;
    return links_[static_cast<std::size_t>(Index)];
}

TuxBarItemLink* TuxBarItem::CurrentItemLink() const {
    for (TuxBarItemLink* l : links_)
        if (l->Control() != nullptr && l->Control()->Active()) return l;
    return nullptr;
}

bool TuxBarItem::HasControls() const {
    return std::any_of(links_.begin(), links_.end(), [](const TuxBarItemLink* l) { return l->Control() != nullptr; });
}

int TuxBarItem::Index() const {
    // A linear search by address; -1 means the manager does not list this item.
    for (int i = 0; i < manager_->ItemCount(); ++i)
        if (&manager_->Item(i) == this) return i;
    return -1;
}

bool TuxBarItem::IsFlat() const { return manager_->IsFlat(); }

bool TuxBarItem::CanSelectLink(const TuxBarItemLink&) const { return Enabled(); }

void TuxBarItem::Click() {
    // Window items answer false to CanClick, so a shortcut or program click does nothing for them.
    if (CanClick()) DoClick();
}

void TuxBarItem::DoClick() {
    if (!Enabled()) return;
    try {
        // The manager hears of the click first. If it throws, DirectClick does not run.
        manager_->DoClickItem(*this);
        DirectClick();
    } catch (...) {  // boundary: a bar window or shortcut hook calls; the error goes to OnClickError
        // The bar window or shortcut hook that called must stay usable: the error goes to the
        // application's error handler, never back to the caller.
        if (manager_->OnClickError) manager_->OnClickError(std::current_exception());
    }
}

void TuxBarItem::DirectClick() {
    TuxBarAction* a = Action();
    // A handler of the item's own replaces the action. When OnClick is merely the action's
    // OnExecute taken over, the click goes through Execute instead, so the action's own execution
    // path runs and the handler is not called twice.
    if (OnClick && (a == nullptr || !OnClick.SameCode(a->OnExecute()))) {
        OnClick.Run(this);
        return;
    }
    // While designing, the action is not executed; a handler of the item's own is not held back by
    // this test.
    if (a != nullptr && !manager_->Designing) a->Execute();
}

void TuxBarItem::ForEachControl(const std::function<void(TuxBarItemLink&, TuxBarItemControl&)>& Fn) const {
    // The copy lets Fn change links_ during the walk, but the link objects themselves must outlive
    // it. Each control is looked up only at its turn, since an earlier call may have created or
    // removed it.
    const auto links = links_;
    for (TuxBarItemLink* l : links)
        if (l->Control() != nullptr) Fn(*l, *l->Control());
}

void TuxBarItem::CaptionChanged() {
    ForEachControl([](TuxBarItemLink& l, TuxBarItemControl& c) {
        // A link with a caption of its own does not show the item's, so its control is not told.
        // GlyphChanged treats links with their own glyph the same way.
        if ((l.UserDefine() & udCaption) == 0) c.CaptionChanged();
    });
}

void TuxBarItem::EnabledChanged() {
    ForEachControl([](TuxBarItemLink& l, TuxBarItemControl& c) {
        // A control that can no longer be selected must not stay the window's selection, so that
        // is cleared before the control reacts.
        if (TuxBarLinksWindow* w = l.GetBarControl(); w != nullptr && w->SelectedControl() == &c && !c.CanSelect())
            w->ClearSelection();
        c.EnabledChanged();
    });
}

void TuxBarItem::GlyphChanged() {
    ForEachControl([](TuxBarItemLink& l, TuxBarItemControl& c) {
        if ((l.UserDefine() & udGlyph) == 0) c.GlyphChanged();
    });
}

void TuxBarItem::ShortCutChanged() {
    ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) { c.ShortCutChanged(); });
}

void TuxBarItem::TextChanged() {
    ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) {
        // The control selected in keyboard mode is left as it is; LayoutChanged makes the same
        // exception, AlignChanged does not.
        if (!c.SelectedInKeyboardMode()) c.Repaint();
    });
}

void TuxBarItem::LayoutChanged() {
    ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) {
        if (!c.SelectedInKeyboardMode()) c.Relayout();
    });
}

void TuxBarItem::AlignChanged() {
    ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) { c.Relayout(); });
}

void TuxBarItem::VisibleChanged() {
    if (manager_->Designing) return;
    // Held until the method returns, so it covers the changes to all links.
    BarUpdateLock lock(*manager_);
    const auto links = links_;
    for (TuxBarItemLink* l : links) {
        l->Collection().RebuildLists();
        if (ActuallyVisible()) {
            l->MarkUsed(false);
            // A control is made only where a window shows the collection and the link has none
            // yet. CreateControl may still leave the link without one, hence the second test.
            if (l->GetBarControl() != nullptr && l->Control() == nullptr) {
                l->CreateControl();
                if (l->Control() != nullptr) l->Control()->Relayout();
            }
        } else {
            l->MarkUnused();
            if (l->Control() != nullptr) {
                // The window is reached through the control, so the relayout has to be asked for
                // before the control is destroyed.
                l->Control()->Relayout();
                l->DestroyControl();
            }
        }
    }
}

// ---------------------------------------------------------------- window items

void TuxBarWindowItem::SetText(const std::string& Value) {
    // Also stops the recursion when an OnChange handler sets the same text again.
    if (Value == text_) return;
    text_ = Value;
    // Told twice: before Change so the controls know the new text when the handler runs, and after
    // it for anything the handler altered.
    TextChanged();
    Change();
    TextChanged();
}

void TuxBarWindowItem::Change() {
    if (!Loading() && OnChange) OnChange(*this);
}

void TuxBarWindowItem::DoCurChange() {
    if (OnCurChange) OnCurChange(*this);
}

std::string TuxBarWindowItem::CurrentText() const {
    // CurrentItemLink only answers links that have an active control, so Control() needs no null
    // test here.
    if (TuxBarItemLink* l = CurrentItemLink(); l != nullptr && l->Control()->IsEditControl())
        return l->Control()->EditorText();
    return text_;
}

void TuxBarWindowItem::SetCurrentText(const std::string& Value) {
    if (TuxBarItemLink* l = CurrentItemLink(); l != nullptr && l->Control()->IsEditControl()) {
        // Only the open editor gets the value; text_ is not written and Change is not called from
        // here.
        l->Control()->SetEditorText(Value);
        return;
    }
    SetText(Value);
}

void TuxBarWindowItem::FocusEdit(bool VisibleOnly) {
    for (TuxBarItemLink* l : links_) {
        TuxBarItemControl* c = l->Control();
        TuxBarLinksWindow* w = l->GetBarControl();
        if (c == nullptr || w == nullptr || !c->IsEditControl()) continue;
        // Without VisibleOnly, a link in a hidden toolbar or in a menu window qualifies too. When
        // no link fits, nothing happens.
        if (VisibleOnly && !(w->IsToolbar() && w->IsVisible())) continue;
        // Only the first such link: its toolbar takes the keyboard with this control selected,
        // and the pressed control opens its editor.
        w->EnterKeyboardMode(*c);
        c->Press();
        return;
    }
}

TuxBarItemLink* TuxBarWindowItem::FocusedItemLink() const {
    TuxBarItemLink* l = CurrentItemLink();
    return l != nullptr && l->Control()->EditorFocused() ? l : nullptr;
}

bool TuxBarItem::HasImage() const {
    const TuxBarImageList* images = Manager().Images();
    // With four pictures the indexes 0 to 3 pass; the default of -1 means no picture.
    return images != nullptr && ImageIndex() >= 0 && ImageIndex() < images->Count();
}

// ---------------------------------------------------------------- a temporary item

void TuxBarItem::FreeTemporaryItem() { Manager().DeleteItem(*this); }

}  // namespace qv
