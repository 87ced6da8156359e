#include "app/ActionListMain.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QPrinterInfo>
#include <QWheelEvent>

#include <exception>
#include <memory>
#include <optional>

#include "app/FontWarmUp.h"
#include "app/MainWindowHost.h"
#include "app/ActionBars.h"
#include "bars/Bars.h"
#include "commands/RunTimeMenus.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "params/ReportSettingsSet.h"
#include "params/UserBatch.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "ui/common/CommandIcons.h"
#include "ui/common/QtText.h"
#include "ui/document/DockSite.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/graphics/GraphicsView.h"

namespace qv {

namespace {

// A run-time action shows the picture of the command it stands for, on the bars too.
void TakePicture(QAction& Action, const QAction& Model) {
    Action.setIcon(Model.icon());
    Action.setProperty("imageIndex", ImageIndexOf(Model));
}

}  // namespace

CommandAction::CommandAction(const Command& Cmd, QObject* parent)
    : QAction(parent), cmd_(Cmd), descriptor_(DescriptorOf(Cmd)) {
    setObjectName(QString::fromLatin1(Cmd.Name.data(), static_cast<int>(Cmd.Name.size())));
    setText(QS(Cmd.Caption));
    setStatusTip(QS(Cmd.Hint));
    setToolTip(QS(Cmd.Hint));
    if (!Cmd.ShortCut.empty()) setShortcut(QKeySequence(QS(Cmd.ShortCut)));
    setIcon(CommandIcon(ImageKeyOf(Cmd)));
    setEnabled(Cmd.InitiallyEnabled);
    setCheckable(Cmd.Checked != nullptr);
}

ActionListMain::ActionListMain(MainWindowHost& Main) : QObject(&Main), main_(Main) {
    CreateActions();
    CreateRoutes();
    CreateGraphicsOutputRoutes();
    CreateSettingsRoutes();
    CreateViewCommandRoutes();
    CreateHelpRoutes();
    CreateReportEditorRoutes();
    CreatePaneRoutes();
    CreateMainGraphicsRoutes();
    // The actions take their states before the bars show them: the first idle update, before the
    // first paint, then finds (nearly) nothing to change in the bars.
    try {
        ApplyStates(CurrentState());
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    // The idle update: once each time the event loop has handled what was waiting and is about
    // to sleep. An update that changes nothing posts nothing, so the loop then sleeps.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ActionListMain::UpdateAll);
    // The documents' editing time counts minutes.
    editingTime_.setInterval(60000);
    connect(&editingTime_, &QTimer::timeout, this, &ActionListMain::EditingTimeTick);
    editingTime_.start();
    main_.installEventFilter(this);
    main_.MdiArea().viewport()->installEventFilter(this);
}

void ActionListMain::EditingTimeTick() {
    for (DocumentWindow* w : main_.DocumentWindows()) ++w->Controller().Doc().FileInfo.EDITINGTIME;
}

bool ActionListMain::eventFilter(QObject* Watched, QEvent* Event) {
    // Exit closes every document window first, each with its own save question; one that stays
    // open (Cancel) ends the exit there: the documents after it are not asked about.
    if (Watched == &main_ && Event->type() == QEvent::Close) {
        QList<QPointer<QMdiSubWindow>> windows;
        for (QMdiSubWindow* sub : main_.MdiArea().subWindowList()) windows.append(sub);
        main_.SetClosingDocuments(true);
        for (const QPointer<QMdiSubWindow>& sub : windows) {
            if (!sub || sub->close()) continue;
            main_.SetClosingDocuments(false);
            Event->ignore();
            return true;
        }
        main_.SetClosingDocuments(false);
        // A file handed over while the documents closed (a second start during a save question)
        // is not dropped with the program: the program stays and opens it, as the start asked.
        if (main_.HandedOverLinesWait()) {
            Event->ignore();
            QTimer::singleShot(0, &main_, [this] { main_.IdleCheck(); });
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }
    if (Event->type() == QEvent::Wheel && !main_.ActiveDocumentWindow()) {
        const auto* wheel = static_cast<QWheelEvent*>(Event);
        const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        if ((wheel->modifiers() & all) == all) {
            ShowMessage(ResText(Res::CmdNoHiddenFunctions));
            return true;
        }
    }
    return QObject::eventFilter(Watched, Event);
}

ActionListMain::~ActionListMain() = default;

void ActionListMain::CreateActions() {
    for (const Command& cmd : qv::MainCommands()) {
        auto* action = new CommandAction(cmd, this);
        actions_.push_back(action);
        byName_.emplace(std::string(cmd.Name), action);
        // A shortcut works while its action is in no menu.
        if (!action->shortcut().isEmpty()) main_.addAction(action);
        connect(action, &QAction::triggered, this, [this, name = std::string(cmd.Name)] { Execute(name); });
    }
}

CommandAction* ActionListMain::Action(std::string_view Name) const {
    const auto it = byName_.find(Name);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<ActionDescriptor> ActionListMain::Descriptors() const {
    std::vector<ActionDescriptor> list;
    for (const CommandAction* a : actions_) {
        list.push_back(a->Descriptor());
        list.back().ImageIndex = static_cast<std::int32_t>(list.size() - 1);
    }
    return list;
}

std::vector<QIcon> ActionListMain::ActionImages() const {
    std::vector<QIcon> images;
    for (const CommandAction* a : actions_) images.push_back(a->icon());
    return images;
}

void ActionListMain::ConnectBars(ActionBars& Bars) {
    bars_ = &Bars;
    // The bars may measure the first texts: the fonts that load beside the start must be ready.
    WaitForFontWarmUp();
}

TuxBar* ActionListMain::Toolbar(std::string_view Name) const { return bars_ != nullptr ? bars_->Bar(Name) : nullptr; }

// ---- Idle update -------------------------------------------------------------------------------

CommandState ActionListMain::CurrentState() const {
    CommandState s;
    if (DocumentWindow* w = main_.ActiveDocumentWindow()) {
        DocumentCommandState d = CommandStateOf(w->Doc(), w->Graphics().Main() ? &w->Graphics().Main()->State() : nullptr);
        FillPaneState(d, w->Docking().Model());
        d.TabsetVisible = w->Graphics().TabsVisible();
        s.Active = std::move(d);
    }
    s.DocumentWindows = static_cast<int>(main_.MdiArea().subWindowList().size());
    const TUserSettings& settings = GetUserSettings();
    // Listing the database folder on every pass of the event loop costs a directory scan each
    // time; another folder is looked at at once, the same one again after a second.
    const std::string folder = main_.ProgramWorkspace().Database().GetDatabaseName();
    if (folder != databaseFolder_ || !databaseAsked_.isValid() || databaseAsked_.elapsed() > 1000) {
        databaseFolder_ = folder;
        databaseExists_ = ReferenceDatabaseExists(folder);
        databaseAsked_.start();
    }
    s.Database = databaseExists_;
    s.ModifiableDatabase = settings.AllowDatabaseModification;
    // Asking the print system for its printers takes long enough to be felt when it runs on
    // every pass of the event loop; the answer is kept for a few seconds. The start does not
    // wait for it: the first answer is asked once the window is on the screen.
    if (main_.StartUpDone() && (!printersAsked_.isValid() || printersAsked_.elapsed() > 3000)) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        printerName_.reset();
        if (!printers.isEmpty())
            printerName_ = R(QPrinterInfo::defaultPrinter().isNull() ? printers.front().printerName()
                                                                     : QPrinterInfo::defaultPrinter().printerName());
        printersAsked_.start();
    }
    s.Printer = printerName_.has_value();
    if (s.Printer) s.PrinterName = *printerName_;
    return s;
}

void ActionListMain::UpdateApplicationTitle() {
    QString title = QString::fromLatin1(kProductTitle);
    if (DocumentWindow* w = main_.ActiveDocumentWindow())
        title += QStringLiteral(" - ") + QS(FileNameOnly(w->Doc().Caption));
    // Set only on a change: the window adds the caption of a maximized document to what it is
    // given, so its title never equals ours then.
    if (title == title_) return;
    title_ = title;
    main_.setWindowTitle(title);
}

void ActionListMain::UpdateAll() {
    if (updating_) return;
    updating_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{updating_};
    try {
        // 1. The title follows the active document.
        UpdateApplicationTitle();
        // 2. While the active document is busy the other document windows cannot be chosen.
        DocumentWindow* active = main_.ActiveDocumentWindow();
        const bool busy = active && active->Doc().Busy();
        for (QMdiSubWindow* sub : main_.MdiArea().subWindowList()) {
            const bool enable = !busy || sub->widget() == active;
            if (sub->isEnabled() != enable) sub->setEnabled(enable);
        }
        // 3. The per-batch and per-report actions follow the stored batches and definitions.
        RebuildBatchActions();
        RebuildReportActions();
        // The view tabs of the active document follow what can be shown now.
        if (active) active->Graphics().RefreshViewTabs();
        // 4. One forwarded command line while no document is busy.
        main_.IdleCheck();
        // Every action's update.
        const CommandState state = CurrentState();
        ApplyStates(state);
        const bool batches = BatchActionEnabled(state), reports = ReportActionEnabled(state);
        for (QAction* a : batchActions_)
            if (a->isEnabled() != batches) a->setEnabled(batches);
        for (QAction* a : reportActions_)
            if (a->isEnabled() != reports) a->setEnabled(reports);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void ActionListMain::ApplyStates(const CommandState& State) {
    for (CommandAction* a : actions_) ApplyUpdate(*a, EvaluateCommand(a->Cmd(), State));
}

void ActionListMain::ApplyUpdate(CommandAction& Action, const CommandUpdate& Update) {
    // A command that nothing runs yet stays disabled whatever its rule says.
    bool enabled = Update.Enabled.value_or(Action.isEnabled());
    if (!Action.Routed()) enabled = false;
    if (Action.isEnabled() != enabled) Action.setEnabled(enabled);
    if (Update.Checked && Action.isChecked() != *Update.Checked) Action.setChecked(*Update.Checked);
    if (Update.Caption) {
        const QString caption = QS(*Update.Caption);
        if (Action.text() != caption) Action.setText(caption);
    }
    if (Update.Hint) {
        const QString hint = QS(*Update.Hint);
        if (Action.statusTip() != hint) {
            Action.setStatusTip(hint);
            Action.setToolTip(hint);
        }
    }
    if (Update.ImageOf) ApplyImage(Action, *Update.ImageOf);
}

void ActionListMain::ApplyImage(CommandAction& Action, std::string_view Image) {
    if (Action.ImageOf() == Image) return;
    Action.SetImageOf(std::string(Image));
    if (const CommandAction* source = this->Action(Image)) Action.setIcon(source->icon());
}

// ---- Run-time actions --------------------------------------------------------------------------

void ActionListMain::RebuildBatchActions() {
    if (!batchActionsChanged_) return;
    batchActionsChanged_ = false;
    for (QAction* a : batchActions_) delete a;  // its menu entries and buttons go with it
    batchActions_.clear();
    const auto batches = TColPSUserBatch::Create(main_.ProgramWorkspace().Store());
    // The Tools menu's positions are the bars' own: only the actions are taken here.
    const RunTimeEntries entries = BatchEntries(batches->GetNames(), 0);
    const CommandAction* model = Action("actExecuteUserBatch");
    for (const RunTimeAction& entry : entries.Actions) {
        auto* a = new QAction(QS(entry.Caption), this);
        a->setObjectName(QString::fromStdString(entry.Name));
        a->setStatusTip(QS(entry.Hint));
        a->setToolTip(a->statusTip());
        if (model) TakePicture(*a, *model);
        connect(a, &QAction::triggered, this, [this, batch = entry.Runs] {
            // The batch runs under its stored name, "&" included.
            if (DocumentWindow* w = main_.ActiveDocumentWindow()) {
                try {
                    w->Controller().Processing().ExecuteUserBatch(batch, [](std::exception_ptr error) {
                        if (!error) return;
                        try {
                            std::rethrow_exception(error);
                        } catch (const std::exception& e) {
                            ShowError(e.what());
                        }
                    });
                } catch (const std::exception& e) {
                    ShowError(e.what());
                }
            }
            UpdateAll();
        });
        batchActions_.push_back(a);
    }
    // The bars show them: buttons on the Batches Toolbar and the Tools menu's last group.
    if (bars_ != nullptr) bars_->SetBatchButtons(batchActions_);
}

void ActionListMain::RebuildReportActions() {
    if (!reportActionsChanged_) return;
    reportActionsChanged_ = false;
    for (QAction* a : reportActions_) delete a;
    reportActions_.clear();
    const auto definitions = TColPSReportSettings::Create(main_.ProgramWorkspace().Store(), main_.ProgramWorkspace().Settings());
    for (const RunTimeAction& entry : ReportEntries(definitions->GetNames()).Actions) {
        const bool richText = entry.ImageOf == "actCreateRTFReport";
        auto* a = new QAction(QS(entry.Caption), this);
        a->setObjectName(QString::fromStdString(entry.Name));
        a->setStatusTip(QS(entry.Hint));
        if (const CommandAction* model = Action(entry.ImageOf)) TakePicture(*a, *model);
        connect(a, &QAction::triggered, this, [this, name = entry.Runs, richText] {
            // The definition runs under its stored name, "&" included.
            if (DocumentWindow* w = main_.ActiveDocumentWindow()) {
                try {
                    if (richText) w->Controller().Processing().ExecuteRichTextReport(name);
                    else w->Controller().Processing().ExecuteWordReport(name);
                } catch (const std::exception& e) {
                    ShowError(e.what());
                }
            }
            UpdateAll();
        });
        reportActions_.push_back(a);
    }
    if (bars_ != nullptr) bars_->SetReportButtons(reportActions_);
}

// ---- Window helpers ----------------------------------------------------------------------------

void ActionListMain::OpenRecentFileAt(int Index) {
    RunCommandWork([this, Index] { OpenRecentFile(Index); });
}

std::string ActionListMain::GetActionCaption(std::string_view Name) const {
    const CommandAction* a = Action(Name);
    return a ? R(a->text()) : std::string();
}

void ActionListMain::GetBarButtonScreenRect(const QAction& Action, QRect& Rect) const {
    if (bars_ != nullptr) bars_->ButtonScreenRect(Action, Rect);
}

bool ActionListMain::ClickedOnToolbar(std::string_view Name) const {
    const CommandAction* a = Action(Name);
    return bars_ != nullptr && a != nullptr && bars_->ClickedOnToolbar(*a);
}

TRect ActionListMain::MenuRect(std::string_view Name) const {
    const QRect r = GetActionMenuRect(Name);
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect ActionListMain::GetActionMenuRect(std::string_view Name) const {
    const QPoint corner = main_.frameGeometry().bottomRight() + QPoint(1, 1);
    QRect rect(corner, QSize(0, 0));
    if (ActionMenuItemName(Name).empty()) return rect;
    if (const CommandAction* a = Action(Name)) GetBarButtonScreenRect(*a, rect);
    return rect;
}

}  // namespace qv
