/*
 * Finds the help page for what the user points at or has in focus, through an event filter on the
 * whole application. F1, a click in Qt's What's This mode or a right click on a menu entry leads
 * to a search for a context number, from the widget or entry up through its parents, and
 * RequestHelp passes the result to HelpCommand. One object is hooked at a time: a newer one
 * displaces the older, and its destructor can hook the older one again. Windows receive their
 * numbers from a table of class names when they are shown or first asked about.
 */
#include "app/WhatsThis.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWhatsThis>
#include <QWidget>

#include <cstring>

#include "bars/BarItem.h"
#include "bars/BarLibrary.h"
#include "core/Errors.h"
#include "core/HelpContextMap.h"
#include "core/HelpRouter.h"
#include "ui/bars/BarControl.h"
#include "ui/bars/QtBarAction.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/common/HelpContext.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

// The object whose filter is installed, or null. Hook and Unhook maintain it, so that two objects
// do not both answer the same key.
TWhatsThis* gCurrent = nullptr;

bool IsHelpKey(const QKeyEvent& key) {
    // The keypad flag is masked out before the comparison; F1 with Ctrl, Alt or Meta is not a help
    // key and goes on to the windows.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    return key.key() == Qt::Key_F1 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier);
}

}  // namespace

// The names are compared with QMetaObject::className(), so they need the namespace, and a class is
// only found under its own name if it has Q_OBJECT. Several classes may share a page, as the three
// with 26090 do.
const std::vector<WindowHelpContext>& WindowHelpContexts() {
    static const std::vector<WindowHelpContext> table = {
        {"qv::TfrmCifSelect", 7380},
        {"qv::TfrmMACCalculator", 24060},
        {"qv::TfrmPeriodicTable", 24080},
        {"qv::TElementInformation", 24080},
        {"qv::AdjustToAnchorDialog", 80000},
        {"qv::TfrmAbout", 80005},
        {"qv::TfrmAlphaBetaCalculator", 80010},
        {"qv::TfrmBraggCalculator", 80020},
        {"qv::CombineSubsetsDialog", 80050},
        {"qv::CombineWithAnchorDialog", 80060},
        {"qv::CorrectBeamOverflowDialog", 80150},
        {"qv::CorrectDisplacementDialog", 80160},
        {"qv::CorrectOutliersDialog", 80170},
        {"qv::CorrectSystematicErrorDialog", 80180},
        {"qv::CorrectTempPressDialog", 80190},
        {"qv::CreateStandardSetDialog", 80200},
        {"qv::EditRestrictionsDialog", 80280},
        {"qv::TfrmExportAdditionalScans", 80310},
        {"qv::FindPatternWindow", 80340},
        {"qv::FreeTextSearchWindow", 80350},
        {"qv::TfrmHeaderFooter", 80360},
        {"qv::TfrmImportParameters", 80370},
        {"qv::TfrmInfoPanel", 80380},
        {"qv::InterpolatePSDStepSizeDialog", 80390},
        {"qv::LabelPeaksDialog", 80400},
        {"qv::TfrmPrintGraphicsSettings", 80470},
        {"qv::TfrmPrintPreview", 80480},
        {"qv::TfrmProgramSettings", 80490},
        {"qv::TfrmReportSettings", 80500},
        {"qv::RestrictionPeriodicTableDialog", 80510},
        {"qv::TfrmResultsReport", 80520},
        {"qv::TfrmSaveDocAs", 80530},
        {"qv::TfrmScherrerCalc", 80550},
        {"qv::SearchByNumberWindow", 80560},
        {"qv::TfrmSearchMatch", 80570},
        {"qv::SelectPolynomialDialog", 80580},
        {"qv::TfrmSetDefaults", 80600},
        {"qv::TfrmShowReferencePattern", 80650},
        {"qv::SmoothingDialog", 80680},
        {"qv::TfrmWarningsList", 80710},
        // Windows without a number of their own in the program's help map: the page of the window,
        // or of the command whose page describes the window's fields.
        {"qv::TfrmMain", 80003},
        {"qv::TfrmOldDbWarning", 80055},
        {"qv::TfrmStopConversion", 80055},
        {"qv::CustomizeDialog", 80250},
        {"qv::ToolbarNameDialog", 80250},
        {"qv::LegendItemsDialog", 80410},
        {"qv::PatternLinesWindow", 80660},
        {"qv::TemperatureProfileWindow", 80690},
        {"qv::CorrectBackgroundDialog", 16010},
        {"qv::PeakSearchDialog", 16030},
        {"qv::StripKAlpha2Dialog", 16060},
        {"qv::SlitConversionDialog", 16150},
        {"qv::TfrmEditScanParameters", 16110},
        {"qv::ManualRangesDialog", 14150},
        {"qv::TfrmEditText", 14300},
        {"qv::TfrmFileProperties", 10120},
        {"qv::EditReferencePatternDialog", 18020},
        {"qv::DeleteReferencePatternDialog", 18030},
        {"qv::SetPeakStatusDialog", 24030},
        {"qv::TfrmCalculatePenetrationDepth", 24060},
        {"qv::TfrmDocumentSettings", 26010},
        {"qv::TfrmEditParameterSets", 26090},
        {"qv::TfrmSaveParameterSet", 26090},
        {"qv::TfrmShowParameters", 26090},
        {"qv::TfrmUserBatch", 26100},
        {"qv::TfrmNewUserBatch", 26100},
        {"qv::THelpWindow", 30030},
        {"qv::SelectSubfilesDialog", 80280},
        {"qv::EditPeakParametersDialog", 85220},
        {"qv::EditAnchorScanDialog", 85230},
        {"qv::ModifyRIRDialog", 85240},
    };
    return table;
}

// Walks from the window's own class to its bases, so the most derived class listed wins and an
// unlisted subclass takes the number of its base. A window without a match is left unchanged.
void ApplyWindowHelpContext(QWidget& Window) {
    // The test is for presence, not for a value: a number set earlier is kept, and repeated calls
    // for the same window change nothing.
    if (Window.property(kHelpContextProperty).isValid()) return;
    for (const QMetaObject* meta = Window.metaObject(); meta != nullptr; meta = meta->superClass())
        for (const WindowHelpContext& w : WindowHelpContexts())
            if (std::strcmp(meta->className(), w.ClassName) == 0) {
                SetHelpContext(&Window, w.Context);
                return;
            }
}

// Hooks at once, which displaces an object hooked before. The default HelpCommand looks up the
// router at each call, so the router may be created later or be gone; without one the request is
// dropped.
TWhatsThis::TWhatsThis(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("WhatsThis"));
    HelpCommand = [](int Command, std::int64_t Data) {
        if (THelpRouter* router = THelpRouter::Instance()) {
            bool callHelp = true;
            router->RouteHelpCommand(Command, Data, callHelp);
        }
    };
    Hook();
}

TWhatsThis::~TWhatsThis() {
    if (hooked_) Unhook();
    if (gCurrent == this) gCurrent = nullptr;
    // The displaced object returns only if it is still active and no other object has hooked
    // itself since. Unhook above must come first, because it clears gCurrent.
    if (previous_ && previous_->active_ && gCurrent == nullptr) previous_->Hook();
}

// active_ is what was asked for and hooked_ is the present state. They differ while a newer object
// has displaced this one, which is why the destructor of the newer one tests active_.
void TWhatsThis::SetActive(bool Active) {
    active_ = Active;
    if (Active && !hooked_) Hook();
    else if (!Active && hooked_) Unhook();
}

void TWhatsThis::Hook() {
    if (gCurrent != nullptr && gCurrent != this && gCurrent->hooked_) {
        // The older object is remembered for the destructor and unhooked before gCurrent changes,
        // because it is reached through that pointer and its Unhook sets the pointer to null.
        previous_ = gCurrent;
        gCurrent->Unhook();
    }
    gCurrent = this;
    qApp->installEventFilter(this);
    hooked_ = true;
}

void TWhatsThis::Unhook() {
    // The mode ends with the filter, since the filter is what answers the clicks made in it.
    if (InContextMode()) QWhatsThis::leaveWhatsThisMode();
    qApp->removeEventFilter(this);
    hooked_ = false;
    if (gCurrent == this) gCurrent = nullptr;
}

// Needs a hooked object, else it throws; calling it while the mode is already on does nothing.
void TWhatsThis::EnterContextMode() {
    if (!hooked_) throw Exception(R(objectName()) + " is currently not active.");
    if (!QWhatsThis::inWhatsThisMode()) QWhatsThis::enterWhatsThisMode();
}

void TWhatsThis::LeaveContextMode() {
    if (!hooked_) throw Exception(R(objectName()) + " is currently not active.");
    if (QWhatsThis::inWhatsThisMode()) QWhatsThis::leaveWhatsThisMode();
}

// The mode is Qt's state for the whole application, so this is also true when something else
// entered it.
bool TWhatsThis::InContextMode() const { return QWhatsThis::inWhatsThisMode(); }

namespace {

// The help context of an action: a command action knows its own, any other carries it as a
// property.
int ActionContext(const QAction* Action) {
    if (const auto* own = dynamic_cast<const BarActionValues*>(Action)) return own->BarHelpContext();
    return HelpContextOf(Action);
}

}  // namespace

// Asks the sources in turn: the widget's own number, the map of form and widget names, a label's
// buddy, a tool button's action. 0 means that none of them knows a page, and ContextOf then tries
// the parent.
int TWhatsThis::OwnContext(const QWidget* W) const {
    if (const int context = HelpContextOf(W); context != 0) return context;
    if (HelpContextMap != nullptr && !HelpContextMap->FileName().empty()) {
        const QWidget* form = W->window();
        const std::string name =
            MapContextName(HelpContextMap->FileName(), R(form->objectName()), R(W->objectName()), W == form);
        if (!name.empty())
            if (const int context = HelpContextMap->GetContext(name); context != 0) return context;
    }
    // A caption stands for the field it labels, so the buddy goes through the same search and its
    // answer is final, even 0.
    if (const auto* label = qobject_cast<const QLabel*>(W); label != nullptr && label->buddy() != nullptr)
        return OwnContext(label->buddy());
    // A toolbar button asks for its command.
    if (const auto* button = qobject_cast<const QToolButton*>(W); button != nullptr && button->defaultAction() != nullptr)
        return ActionContext(button->defaultAction());
    return 0;
}

// The search ends at the first window and does not pass from a dialog to its owner. An edit field
// without a number in a group box without one, on a window with 16030, gives 16030.
int TWhatsThis::ContextOf(const QWidget* Target) const {
    for (const QWidget* w = Target; w != nullptr; w = w->parentWidget()) {
        if (w->isWindow()) {
            // Without this option a control with no number of its own yields 0 instead of its
            // window's page.
            if (!HasOption(Options, wtInheritFormContext)) return 0;
            // The window may have been shown before this filter was installed, so the Show event
            // cannot be relied on to have set its number.
            ApplyWindowHelpContext(const_cast<QWidget&>(*w));
            return OwnContext(w);
        }
        if (const int context = OwnContext(w); context != 0) return context;
    }
    return 0;
}

// A submenu entry without a number takes that of the entry that opened its menu, and so on
// outwards. The walk ends at a parent that is no QMenu, such as a menu bar.
int TWhatsThis::ContextOf(const QAction* Action, const QMenu* Menu) const {
    if (Action != nullptr)
        if (const int context = ActionContext(Action); context != 0) return context;
    // Up through the entries that opened the menus.
    for (const QMenu* m = Menu; m != nullptr; m = qobject_cast<const QMenu*>(m->parentWidget()))
        if (const int context = ActionContext(m->menuAction()); context != 0) return context;
    return 0;
}

void TWhatsThis::RequestHelp(int Context, QPoint At) {
    if (!HelpCommand) return;
    // One request can become several commands, which are sent in the order of the list.
    for (const auto& [command, data] : DirectHelpCommands(Context, At.x(), At.y(), Options)) HelpCommand(command, data);
}

// Returns false, with nothing closed or sent, when there is no entry to ask about; the caller then
// decides what becomes of the event.
bool TWhatsThis::MenuHelp(QMenu& Menu, QAction* Action, QPoint At) {
    if (Action == nullptr || Action->isSeparator()) return false;
    // Looked up while the menus are still open, because the search needs the action and the chain
    // of menus.
    const int context = ContextOf(Action, &Menu);
    // The menus close before the help shows.
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (InContextMode()) QWhatsThis::leaveWhatsThisMode();
    RequestHelp(context, At);
    return true;
}

// Returning true consumes the event, while leaving the switch lets it go on to its receiver.
// Watched can be any object of the application, so each case checks the type it needs.
bool TWhatsThis::eventFilter(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
        case QEvent::ShortcutOverride: {
            // F1 is ours, before any shortcut of the windows (Show Help among them).
            auto* key = static_cast<QKeyEvent*>(Event);
            if (IsHelpKey(*key)) {
                if (!(key->modifiers() & Qt::ShiftModifier) && BarsTakeF1 && BarsTakeF1()) break;
                // Accepting the override makes Qt send the key as an ordinary KeyPress instead of
                // running a shortcut; the KeyPress case below then does the work. Both cases ask
                // BarsTakeF1 for a plain F1, so that they agree on who handles it.
                key->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(Event);
            if (!IsHelpKey(*key)) {
                // Any other key ends the mode and still reaches its receiver. Shift is exempt
                // because it is the first half of Shift+F1.
                if (InContextMode() && !key->isAutoRepeat() && key->key() != Qt::Key_Shift) LeaveContextMode();
                break;
            }
            if (!(key->modifiers() & Qt::ShiftModifier) && BarsTakeF1 && BarsTakeF1()) break;  // the bars' help
            // A held F1 is consumed but asks for help only once.
            if (key->isAutoRepeat()) return true;
            if (InContextMode()) QWhatsThis::leaveWhatsThisMode();
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (key->modifiers() & Qt::ShiftModifier) {
                // Shift+F1 over an open menu is consumed without entering the mode.
                if (menu == nullptr) EnterContextMode();
                return true;
            }
            // An open menu has the help key to itself here: the key is consumed even when no entry
            // is active and MenuHelp does nothing.
            if (menu != nullptr && F1Action == goContext) {
                MenuHelp(*menu, menu->activeAction(), QCursor::pos());
                return true;
            }
            if (F1Action == goDefault) {
                if (HelpCommand) HelpCommand(HELP_CONTENTS, 0);
            } else if (F1Action == goTOC) {
                if (HelpCommand) HelpCommand(HELP_TAB, 0);
            } else {
                // Tries the focus widget, then the active window, then the receiver of the key. If
                // there is none, context 0 is requested at the mouse position.
                QWidget* target = QApplication::focusWidget();
                if (target == nullptr) target = QApplication::activeWindow();
                if (target == nullptr) target = qobject_cast<QWidget*>(Watched);
                if (target != nullptr) RequestHelp(ContextOf(target), target->mapToGlobal(QPoint(0, 0)));
                else RequestHelp(0, QCursor::pos());
            }
            return true;
        }
        // A widget without What's This text would refuse this query and Qt would show the
        // forbidden cursor over it.
        case QEvent::QueryWhatsThis:
            // In context mode everything can be asked about.
            Event->accept();
            return true;
        case QEvent::WhatsThis: {
            auto* help = static_cast<QHelpEvent*>(Event);
            QWidget* target = qobject_cast<QWidget*>(Watched);
            if (target == nullptr) break;
            if (auto* menu = qobject_cast<QMenu*>(target)) {
                // A click beside the entries or on a separator gives no help but still ends the
                // mode.
                if (!MenuHelp(*menu, menu->actionAt(help->pos()), help->globalPos())) LeaveContextMode();
                return true;
            }
            // A bar or menu of the bars: the help of the entry clicked (else of the entries that
            // opened its menu); the menus close first.
            if (auto* bar = dynamic_cast<TCustomuxBarControl*>(target)) {
                // Item and context are read before the menus close, since closing may free what
                // they belong to.
                const TuxBarItem* item = HelpItemAt(*bar, {help->pos().x(), help->pos().y()});
                const int context = item != nullptr ? item->HelpContext : ContextOf(target);
                BarLibrary& library = bar->Library();
                while (BarWindowPort* active = library.GetActiveBarWindow()) {
                    active->CloseChain();  // may free `active`
                    // The pointer is only compared here, not followed. If the same window is still
                    // the active one, closing had no effect and the loop would never end.
                    if (library.GetActiveBarWindow() == active) break;
                }
                LeaveContextMode();
                RequestHelp(context, help->globalPos());
                return true;
            }
            LeaveContextMode();
            RequestHelp(ContextOf(target), help->globalPos());
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            // A right click on an open menu's entry asks for its help instead of running it. The
            // click must begin on the menu: a context menu opens while the right button is
            // pressed, and the release of that same press, wherever it lands on the new menu,
            // is the menu's own (which leaves it open for a choice).
            auto* mouse = static_cast<QMouseEvent*>(Event);
            auto* menu = qobject_cast<QMenu*>(Watched);
            if (menu == nullptr || mouse->button() != Qt::RightButton || !HasOption(Options, wtMenuRightClick)) break;
            const bool press = Event->type() == QEvent::MouseButtonPress;
            // The mark is read and then cleared on each right press or release, so one press
            // serves one release at most. A press on one menu released over another does not match
            // and stays with the menu.
            const bool pressedHere = rightPressMenu_ == menu;
            rightPressMenu_ = nullptr;
            QAction* action = menu->actionAt(mouse->position().toPoint());
            if (action == nullptr || action->isSeparator()) break;
            if (press) {
                rightPressMenu_ = menu;
                // The press is consumed so that the menu does not act on it; the request follows
                // on release.
                return true;
            }
            if (!pressedHere) break;
            MenuHelp(*menu, action, mouse->globalPosition().toPoint());
            return true;
        }
        case QEvent::Show: {
            auto* window = qobject_cast<QWidget*>(Watched);
            if (window != nullptr && window->isWindow()) {
                ApplyWindowHelpContext(*window);
                const Qt::WindowType type = window->windowType();
                // Popups, tool tips and splash screens are left out, so a menu shown during a
                // command does not take the command's number.
                const bool dialogLike = type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
                // The table goes first: with CommandContext 18020, an unlisted dialog gets 18020
                // while DeleteReferencePatternDialog keeps 18030. The number stays with the
                // window, so a later command does not replace it.
                if (CommandContext != 0 && dialogLike && HelpContextOf(window) == 0) SetHelpContext(window, CommandContext);
            }
            break;
        }
        default: break;
    }
    return QObject::eventFilter(Watched, Event);
}

}  // namespace qv
