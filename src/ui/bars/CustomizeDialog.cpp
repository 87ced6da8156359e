/*
 * Runs the modeless customising dialog with its toolbars, commands and options pages, and the host
 * that creates and destroys it. The controls keep no settings of their own: user actions go to the
 * manager through helper functions, and the lists, buttons and boxes are then read again from it.
 * Dragging a command starts a CommandDragLoop, which asks HitTest what lies under the cursor and
 * reports back through OnMoved and OnFinished. Closing the dialog tells the customising object,
 * while the host's DestroyDialog deletes it directly.
 */
#include "ui/bars/CustomizeDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "core/HelpRouter.h"
#include "core/ResourceTexts.h"
#include "ui/bars/CommandDragLoop.h"
#include "ui/bars/CustomizeLists.h"
#include "ui/bars/ToolbarNameDialog.h"
#include "ui/bars/ToolbarWindow.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

QString T(Res Id) { return Q(ResText(Id)); }

// QRect's right() and bottom() name the last pixel inside, while TRect's edges lie one past it:
// left 10 and width 100 give right() 109 and Right 110.
TRect ToRect(const QRect& R) { return {R.left(), R.top(), R.right() + 1, R.bottom() + 1}; }

}  // namespace

// The pages are built before any list is filled, because filling and selecting call handlers that
// use the buttons, the description label and the option boxes.
CustomizeDialog::CustomizeDialog(TuxBarManager& Manager, BarCustomizing& Customizing, CustomizingBars& Bars,
                                 QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      manager_(&Manager), customizing_(&Customizing), bars_(&Bars) {
    setObjectName("TuxBarCustomizingForm");
    setModal(false);
    setWindowTitle(T(Res::BarCustomizeCaption));
    // The name dialog and the help call are replaceable members; these are their defaults.
    AskToolbarName = [this](std::string& Text, ToolbarNameMode Mode, TuxBar* Bar) {
        return ShowToolbarNameDialog(Text, Mode, Bar, *manager_, this);
    };
    OnHelp = [] {
        if (THelpRouter* router = THelpRouter::Instance())
            router->ShowHelpTopic(std::string(), std::string(kCustomToolbarTopic));
    };

    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl");
    pages_->addTab(MakeToolbarsPage(), T(Res::BarTabToolbars));
    pages_->addTab(MakeCommandsPage(), T(Res::BarTabCommands));
    pages_->addTab(MakeOptionsPage(), T(Res::BarTabOptions));

    help_ = new QPushButton(tr("?"), this);
    help_->setObjectName("BHelp");
    // Nearly square: a height hint of 24 gives a width of 28.
    help_->setFixedWidth(help_->sizeHint().height() + 4);
    help_->setVisible(Manager.ShowHelpButton);
    close_ = new QPushButton(T(Res::BarButtonClose), this);
    close_->setObjectName("BClose");
    close_->setMinimumWidth(fontMetrics().horizontalAdvance(Q(StripAccelerators(ResText(Res::BarButtonClose)))) + 49);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(help_, &QPushButton::clicked, this, [this] {
        if (OnHelp) OnHelp();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(help_);
    bottom->addStretch();
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(bottom);

    // The lists' first contents.
    const auto listed = ListedToolbars(Manager, Bars);
    toolbars_->SetBars(listed);
    toolbars_->setCurrentRow(FirstSelectedToolbar(listed));
    UpdateToolbarButtons();
    // A row's number need not be its category's index, so the index is stored with the row and
    // read back by CategoryOfRow.
    for (int c : ListedCategories(Manager)) {
        auto* row = new QListWidgetItem(Q(Manager.Categories()[c]), categories_);
        row->setData(Qt::UserRole, c);
    }
    if (categories_->count() > 0) categories_->setCurrentRow(0);
    // Called directly as well, because an empty category list never signals a current row.
    CategorySelected();
    StyleChanged();
    HelpButtonGlyphChanged();
    // The manager keeps a callback that captures this dialog, so the destructor has to take it
    // back.
    Manager.OnHelpButtonGlyphChanged = [this] { HelpButtonGlyphChanged(); };
    resize(460, 420);
    // The dialog hides and shows together with its owner, see eventFilter.
    if (Owner != nullptr) Owner->installEventFilter(this);
}

// The manager must still exist here. Deleting a running drag cancels it, restores the cursor and
// releases its grabs without calling OnFinished, so no callback reaches the half-destroyed dialog.
CustomizeDialog::~CustomizeDialog() {
    manager_->OnHelpButtonGlyphChanged = nullptr;
    delete drag_;
}

void CustomizeDialog::HelpButtonGlyphChanged() {
    // The manager's picture on the help button; without one, its text.
    const BarGlyph& g = manager_->HelpButtonGlyph();
    // The picture is used only if its pixel count matches its size, which keeps the index below in
    // range: 16 by 16 needs 256 pixels, and pixel (3, 2) is number 35.
    if (g.Empty() || g.Pixels.size() != static_cast<std::size_t>(g.Width) * static_cast<std::size_t>(g.Height)) {
        help_->setIcon(QIcon());
        help_->setText(tr("?"));
        return;
    }
    QImage image(g.Width, g.Height, QImage::Format_ARGB32);
    for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x)
            image.setPixel(x, y, g.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.Width) + static_cast<std::size_t>(x)]);
    help_->setText(QString());
    help_->setIcon(QIcon(QPixmap::fromImage(image)));
    // Without this the button would scale a larger picture down to the style's icon size.
    help_->setIconSize(image.size());
}

// ---------------------------------------------------------------- pages

QWidget* CustomizeDialog::MakeToolbarsPage() {
    // The page has no parent yet; adding it to the tab widget gives it one. The same holds for the
    // other pages.
    auto* page = new QWidget;
    auto* label = new QLabel(T(Res::BarLabelToolbars), page);
    toolbars_ = new ToolbarListWidget(*bars_, page);
    toolbars_->setObjectName("BarsListBox");
    label->setBuddy(toolbars_);
    new_ = new QPushButton(T(Res::BarButtonNew), page);
    new_->setObjectName("BBarNew");
    rename_ = new QPushButton(T(Res::BarButtonRename), page);
    rename_->setObjectName("BBarRename");
    delete_ = new QPushButton(T(Res::BarButtonDelete), page);
    delete_->setObjectName("BBarDelete");
    reset_ = new QPushButton(T(Res::BarButtonReset), page);
    reset_->setObjectName("BBarReset");
    reset_->setVisible(manager_->AllowReset);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {new_, rename_, delete_, reset_}) buttons->addWidget(b);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(toolbars_);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // Both a new selection and a toggled row can change which buttons apply.
    connect(toolbars_, &QListWidget::currentRowChanged, this, [this] { UpdateToolbarButtons(); });
    connect(toolbars_, &ToolbarListWidget::toggled, this, [this] { UpdateToolbarButtons(); });
    connect(new_, &QPushButton::clicked, this, [this] { NewToolbar(); });
    connect(rename_, &QPushButton::clicked, this, [this] { RenameToolbar(); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteToolbar(); });
    connect(reset_, &QPushButton::clicked, this, [this] { ResetToolbar(); });
    return page;
}

QWidget* CustomizeDialog::MakeCommandsPage() {
    auto* page = new QWidget;
    auto* catLabel = new QLabel(T(Res::BarLabelCategories), page);
    categories_ = new QListWidget(page);
    categories_->setObjectName("LCategories");
    catLabel->setBuddy(categories_);
    auto* cmdLabel = new QLabel(T(Res::BarLabelCommands), page);
    commands_ = new CommandListWidget(*manager_, page);
    commands_->setObjectName("LCommands");
    cmdLabel->setBuddy(commands_);
    // The list only detects that a drag begins; the drag itself is run by StartCommandDrag.
    commands_->OnStartDrag = [this](TuxBarItem& Item) { StartCommandDrag(Item); };
    auto* descLabel = new QLabel(T(Res::BarLabelDescription), page);
    description_ = new QLabel(page);
    description_->setObjectName("DescriptionLabel");
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for two lines of text: a line height of 15 gives 34 pixels.
    description_->setMinimumHeight(2 * fontMetrics().height() + 4);
    auto* grid = new QGridLayout;
    grid->addWidget(catLabel, 0, 0);
    grid->addWidget(cmdLabel, 0, 1);
    grid->addWidget(categories_, 1, 0);
    grid->addWidget(commands_, 1, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid, 1);
    layout->addWidget(descLabel);
    layout->addWidget(description_);
    connect(categories_, &QListWidget::currentRowChanged, this, [this] { CategorySelected(); });
    connect(commands_, &QListWidget::currentRowChanged, this, [this] { CommandSelected(); });
    return page;
}

// Builds one of two variants of the options and stores its controls in enhanced_ or standard_.
// Only the enhanced variant fills recentFirst, fullAfterDelay and resetUsage, so code that handles
// both must check the ones it uses for null.
QWidget* CustomizeDialog::MakeOptionsPanel(bool Enhanced) {
    auto* panel = new QWidget;
    OptionControls& c = Enhanced ? enhanced_ : standard_;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Every option control writes through here. OptionsChanged sets the controls in code, which
    // makes them signal again; refreshing_ stops those signals from being written back. After a
    // real change everything is read again, so both panels and the boxes that depend on others
    // agree. The connections below hold copies of this lambda, as it goes out of scope with the
    // method.
    auto write = [this](CustomizingOption Option, int Value) {
        if (refreshing_) return;
        WriteCustomizingOption(*manager_, Option, Value);
        OptionsChanged();
    };
    auto box = [&](Res Text, const char* Name, CustomizingOption Option) {
        auto* b = new QCheckBox(T(Text), panel);
        // The suffix keeps names apart where both panels have the same box: CBHint1 and CBHint1Ex.
        // The two boxes found only in the enhanced panel get their plain names back below.
        b->setObjectName(QString::fromLatin1(Name) + (Enhanced ? "Ex" : ""));
        connect(b, &QCheckBox::toggled, this, [write, Option](bool On) { write(Option, On ? 1 : 0); });
        return b;
    };
    if (Enhanced) {
        auto* heading = new QLabel(T(Res::BarPersonalizedMenus), panel);
        heading->setStyleSheet("font-weight: bold");
        layout->addWidget(heading);
        c.recentFirst = box(Res::BarRecentFirst, "CBMenusShowRecentItemsFirst", CustomizingOption::MenusShowRecentItemsFirst);
        c.recentFirst->setObjectName("CBMenusShowRecentItemsFirst");
        c.fullAfterDelay = box(Res::BarFullMenusAfterDelay, "CBShowFullMenusAfterDelay", CustomizingOption::ShowFullMenusAfterDelay);
        c.fullAfterDelay->setObjectName("CBShowFullMenusAfterDelay");
        c.resetUsage = new QPushButton(T(Res::BarResetUsageData), panel);
        c.resetUsage->setObjectName("BResetUsageData");
        c.resetUsage->setFixedWidth(fontMetrics().horizontalAdvance(Q(StripAccelerators(ResText(Res::BarResetUsageData)))) + 17);
        // ReadOriginalBars is read at the click, so it may be set after the dialog is built.
        connect(c.resetUsage, &QPushButton::clicked, this, [this] { AskResetUsageData(*manager_, ReadOriginalBars); });
        layout->addWidget(c.recentFirst);
        layout->addWidget(c.fullAfterDelay);
        layout->addWidget(c.resetUsage);
        auto* other = new QLabel(T(Res::BarOther), panel);
        other->setStyleSheet("font-weight: bold");
        layout->addWidget(other);
    }
    c.largeIcons = box(Res::BarLargeIcons, "CBLargeIcons", CustomizingOption::LargeIcons);
    c.hint = box(Res::BarShowToolTips, "CBHint1", CustomizingOption::ShowHint);
    c.shortCutInHint = box(Res::BarShowShortCutsInToolTips, "CBHint2", CustomizingOption::ShowShortCutInHint);
    layout->addWidget(c.largeIcons);
    layout->addWidget(c.hint);
    layout->addWidget(c.shortCutInHint);
    auto* animLabel = new QLabel(T(Res::BarMenuAnimations), panel);
    c.animations = new QComboBox(panel);
    c.animations->setObjectName(Enhanced ? "ComboBoxMenuAnimationsEx" : "ComboBoxMenuAnimations");
    // The box is sized by its longest text: widths of 60, 85 and 70 give 85 + 54 = 139 pixels.
    int widest = 0;
    for (const std::string& s : MenuAnimationTexts()) {
        c.animations->addItem(Q(s));
        widest = std::max(widest, fontMetrics().horizontalAdvance(Q(s)));
    }
    c.animations->setFixedWidth(widest + 54);
    animLabel->setBuddy(c.animations);
    // Connected after the texts are added, because the first one added moves the index from -1 to
    // 0 and would be written as the user's choice. The index itself is the option's value, so the
    // order of the texts matters.
    connect(c.animations, &QComboBox::currentIndexChanged, this,
            [write](int Index) { write(CustomizingOption::MenuAnimations, Index); });
    auto* row = new QHBoxLayout;
    row->addWidget(animLabel);
    row->addSpacing(10);
    row->addWidget(c.animations);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return panel;
}

// Both panels sit on the page one above the other; OptionsChanged shows the one that fits the
// manager's state and hides the other.
QWidget* CustomizeDialog::MakeOptionsPage() {
    auto* page = new QWidget;
    standardPanel_ = MakeOptionsPanel(false);
    standardPanel_->setObjectName("StandardOptionsPanel");
    enhancedPanel_ = MakeOptionsPanel(true);
    enhancedPanel_->setObjectName("EnhancedOptionsPanel");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(standardPanel_);
    layout->addWidget(enhancedPanel_);
    return page;
}

// ---------------------------------------------------------------- toolbars page

void CustomizeDialog::UpdateToolbarButtons() {
    // Must run after anything that changes the selected bar or its state, as the buttons do not
    // follow by themselves.
    const ToolbarButtons b = ToolbarButtonsFor(toolbars_->BarAt(toolbars_->currentRow()), *bars_);
    rename_->setEnabled(b.Rename);
    delete_->setEnabled(b.Delete);
    reset_->setEnabled(b.Reset);
}

void CustomizeDialog::NewToolbar() {
    // A free name is offered first, and the name dialog edits it in place. If that is cancelled,
    // or no name dialog is set, no bar is made.
    std::string text = MakeUniqueBarName(*manager_, ResText(Res::BarCustomPrefix));
    if (!AskToolbarName || !AskToolbarName(text, ToolbarNameMode::NewToolbar, nullptr)) return;
    // There is no screen under the corner when the dialog has been dragged partly off the desktop;
    // the primary screen then stands in, and an empty area if there is none.
    const QScreen* screen = QGuiApplication::screenAt(frameGeometry().topLeft());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const TRect area = screen != nullptr ? ToRect(screen->availableGeometry()) : TRect{};
    TuxBar& bar = AddNewToolbar(*manager_, *bars_, text, NewToolbarPlace(ToRect(frameGeometry()), area));
    toolbars_->SetBars(ListedToolbars(*manager_, *bars_));
    // The new bar is found by its address, since its row depends on the order in which the
    // toolbars are listed.
    for (int i = 0; i < toolbars_->count(); ++i)
        if (toolbars_->BarAt(i) == &bar) toolbars_->setCurrentRow(i);
    UpdateToolbarButtons();
}

void CustomizeDialog::RenameToolbar() {
    const int row = toolbars_->currentRow();
    TuxBar* bar = toolbars_->BarAt(row);
    if (bar == nullptr) return;
    std::string text = bar->Caption();
    // Bar is passed along with its own caption, unlike for a new toolbar, where there is none. The
    // caption changes only after the dialog is confirmed.
    if (!AskToolbarName || !AskToolbarName(text, ToolbarNameMode::Rename, bar)) return;
    bar->SetCaption(text);
    manager_->MarkModified();
    toolbars_->item(row)->setText(Q(text));
}

void CustomizeDialog::DeleteToolbar() {
    const int row = toolbars_->currentRow();
    TuxBar* bar = toolbars_->BarAt(row);
    // After a confirmed deletion the bar is not touched again; only its row number is still used.
    if (bar == nullptr || !AskDeleteToolbar(*manager_, *bar)) return;
    // takeItem hands the row over to the caller, who has to delete it.
    delete toolbars_->takeItem(row);
    // The count passed is the one after the removal: deleting row 4 of five passes 4 and 4.
    toolbars_->setCurrentRow(SelectionAfterRemoval(row, toolbars_->count()));
    UpdateToolbarButtons();
}

void CustomizeDialog::ResetToolbar() {
    if (TuxBar* bar = toolbars_->BarAt(toolbars_->currentRow())) AskResetToolbar(*bar, *bars_);
}

// Brings a bar's row up to date after a change made outside the list. The row is repainted even
// when the caption is the same, since other state of the bar may show in it. For a bar that is not
// listed only the buttons are refreshed.
void CustomizeDialog::BarChanged(const TuxBar& Bar) {
    for (int i = 0; i < toolbars_->count(); ++i) {
        if (toolbars_->BarAt(i) != &Bar) continue;
        if (toolbars_->item(i)->text() != Q(Bar.Caption())) toolbars_->item(i)->setText(Q(Bar.Caption()));
        toolbars_->viewport()->update(toolbars_->visualItemRect(toolbars_->item(i)));
    }
    UpdateToolbarButtons();
}

// ---------------------------------------------------------------- commands page

int CustomizeDialog::CategoryOfRow(int Row) const {
    // Row -1, meaning no selection, has no item and gives category -1, which callers treat as
    // none.
    const QListWidgetItem* row = categories_->item(Row);
    return row == nullptr ? -1 : row->data(Qt::UserRole).toInt();
}

// A category without a row leaves the selection as it is. Unless the list's signals are blocked, a
// changed row also refills the commands through CategorySelected.
void CustomizeDialog::SelectCategoryRow(int Category) {
    for (int i = 0; i < categories_->count(); ++i)
        if (CategoryOfRow(i) == Category) categories_->setCurrentRow(i);
}

void CustomizeDialog::CategorySelected() {
    const int c = CategoryOfRow(categories_->currentRow());
    commands_->SetCommands(c < 0 ? std::vector<TuxBarItem*>{} : ListedCommands(*manager_, c));
    // The text belonged to a command of the previous list.
    description_->clear();
}

void CustomizeDialog::CommandSelected() {
    const TuxBarItem* item = commands_->SelectedCommand();
    description_->setText(item == nullptr ? QString() : Q(item->Description));
}

// Refills the commands but stays near the same position, which is read before the refill loses it.
// With row 5 selected and three commands left, row 2 is selected; with none selected, row 0.
void CustomizeDialog::ItemsChanged() {
    const int at = commands_->currentRow();
    CategorySelected();
    if (commands_->count() > 0) commands_->setCurrentRow(std::min(std::max(at, 0), commands_->count() - 1));
}

// Force refills the commands even if the category row already matches. That is needed after a
// drag, which moves the category row with signals blocked, so that the row is right while the
// commands still belong to the old category.
void CustomizeDialog::SelectItem(TuxBarItem& Item, bool Force) {
    if (Force || CategoryOfRow(categories_->currentRow()) != Item.Category) {
        SelectCategoryRow(Item.Category);
        // Called directly because selecting the row that is already current sends no signal.
        CategorySelected();
    }
    for (int i = 0; i < commands_->count(); ++i)
        if (commands_->CommandAt(i) == &Item) commands_->setCurrentRow(i);
    CommandSelected();
}

// Out of line: the drag's class is complete here, not in the header.
CommandDragLoop* CustomizeDialog::ActiveDrag() const { return drag_; }

void CustomizeDialog::StartCommandDrag(TuxBarItem& Item) {
    // One drag at a time: a second would fight the first for the mouse and keyboard grabs.
    if (drag_) return;
    const bool ctrl = (QApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
    // There is no link, as the command comes from the list and not from a bar. The command list is
    // the grabber and also the loop's parent.
    drag_ = new CommandDragLoop(*manager_, Item, nullptr, *commands_, [this](QPoint P) { return HitTest(P); }, ctrl);
    // Kept by value, because the drop may change the item's category before OnFinished runs.
    const int ownCategory = Item.Category;
    drag_->OnMoved = [this] {
        if (!drag_) return;
        // The category list shows where the command would go, without refilling the commands.
        const QSignalBlocker block(categories_);
        SelectCategoryRow(drag_->Drag().SelectedCategory());
    };
    TuxBarItem* item = &Item;
    drag_->OnFinished = [this, item, ownCategory](DropResult Result) {
        // This runs inside the loop's own event handling, so the loop may only be deleted later.
        // drag_ is cleared at once, which also turns a late OnMoved into a no-op.
        CommandDragLoop* loop = drag_;
        drag_ = nullptr;
        if (loop != nullptr) loop->deleteLater();
        if (Result == DropResult::CategoryChanged) {
            // The command now belongs to another category: show that one with the command
            // selected.
            SelectItem(*item, true);
        } else {
            const QSignalBlocker block(categories_);
            // The row followed the cursor during the drag and goes back to the category whose
            // commands are still listed.
            SelectCategoryRow(ownCategory);
        }
    };
}

// Tests from the innermost area outwards: the category list lies inside the dialog, and the dialog
// covers any bars below it. Asking in another order would hide the list behind the dialog.
DragHit CustomizeDialog::HitTest(QPoint Global) const {
    DragHit h;
    const QPoint inList = categories_->viewport()->mapFromGlobal(Global);
    // The visibility test matters when another page is in front, as the hidden list still has a
    // rectangle that could contain the point.
    if (categories_->isVisible() && categories_->viewport()->rect().contains(inList)) {
        const int row = categories_->indexAt(inList).row();
        // Below the last row indexAt gives row -1, so the hit is the empty part of the list with
        // category -1.
        h.At = row < 0 ? DragHit::Where::CategoryListEmpty : DragHit::Where::Category;
        h.Category = CategoryOfRow(row);
        return h;
    }
    if (frameGeometry().contains(Global)) {
        h.At = DragHit::Where::Dialog;
        return h;
    }
    // Without a bar hit test the default hit is returned.
    return HitTestBars ? HitTestBars(Global) : h;
}

// ---------------------------------------------------------------- options page

void CustomizeDialog::OptionsChanged() {
    const CustomizingOptionsState s = ReadCustomizingOptions(*manager_);
    // Set while the controls are changed in code; otherwise each setChecked or setCurrentIndex
    // that changes something would write an option and call this method again.
    refreshing_ = true;
    standardPanel_->setVisible(!s.Enhanced);
    enhancedPanel_->setVisible(s.Enhanced);
    for (OptionControls* c : {&standard_, &enhanced_}) {
        if (c->recentFirst != nullptr) c->recentFirst->setChecked(s.MenusShowRecentItemsFirst);
        if (c->fullAfterDelay != nullptr) {
            c->fullAfterDelay->setChecked(s.ShowFullMenusAfterDelay);
            c->fullAfterDelay->setEnabled(s.ShowFullMenusAfterDelayEnabled);
        }
        c->largeIcons->setChecked(s.LargeIcons);
        c->hint->setChecked(s.ShowHint);
        c->shortCutInHint->setChecked(s.ShowShortCutInHint);
        c->animations->setCurrentIndex(s.MenuAnimations);
    }
    // In the enhanced panel the shortcut box is usable only while tooltips are shown.
    enhanced_.shortCutInHint->setEnabled(s.ShowHint);
    refreshing_ = false;
}

void CustomizeDialog::StyleChanged() {
    // The command list's background: window colour in the flat style, button face otherwise.
    QPalette p = commands_->palette();
    // The colours come from the dialog's palette, because the list's own Base may already have
    // been replaced by an earlier call.
    p.setColor(QPalette::Base, manager_->IsFlat() ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    commands_->setPalette(p);
    commands_->viewport()->update();
    // The options are read again too, as the panel to show depends on the manager's state.
    OptionsChanged();
}

// ---------------------------------------------------------------- closing

void CustomizeDialog::reject() { close(); }

void CustomizeDialog::changeEvent(QEvent* Event) {
    // Coming back to the dialog: the toolbars may have been shown or hidden meanwhile.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Repainting is enough here, since the rows themselves stay the same.
        toolbars_->viewport()->update();
        UpdateToolbarButtons();
    }
    QDialog::changeEvent(Event);
}

// Being modeless, the dialog would otherwise stay on the screen after its owner is hidden. The
// owner still receives the events.
bool CustomizeDialog::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == parent() && Event->type() == QEvent::Hide) hide();
    if (Watched == parent() && Event->type() == QEvent::Show) show();
    return false;
}

void CustomizeDialog::closeEvent(QCloseEvent* Event) {
    Event->accept();
    // Qt looks at this attribute after the close event, so setting it here is in time for the
    // dialog to be deleted once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    customizing_->DialogClosed();
}

// ---------------------------------------------------------------- host

QtCustomizingHost::~QtCustomizingHost() { delete dialog_; }

void QtCustomizingHost::CreateDialog(TuxBarManager& Manager) {
    // A second call while the dialog exists does nothing, and Customizing has to be set
    // beforehand, because the dialog keeps a pointer to it.
    if (dialog_ || Customizing == nullptr) return;
    dialog_ = new CustomizeDialog(Manager, *Customizing, *bars_, owner_);
    // Runs before the dialog is shown, so that its callbacks can be set in time.
    if (OnDialogCreated) OnDialogCreated(*dialog_);
    dialog_->show();
}

// Closes what the bars have open. Bars that have no window, or a window without a control, are
// skipped.
void QtCustomizingHost::CloseBarWindows(TuxBarManager& Manager) {
    for (int i = 0; i < Manager.BarCount(); ++i) {
        TuxBarQtWindow* w = ToolbarWindowOf(Manager.Bar(i));
        TuxBarControl* c = w != nullptr ? w->Control() : nullptr;
        if (c == nullptr) continue;
        // HideAll may lead to the control's deletion, so it is watched and checked before it is
        // used again.
        const QPointer<TuxBarControl> control(c);
        c->HideAll();
        // A sub-menu opened by a selected control while customising closes with the selection.
        if (control) control->SelectControl(nullptr);
    }
}

void QtCustomizingHost::UpdateBarWindows(TuxBarManager& Manager) { Manager.UpdateBarWindows(); }

// The pointer is cleared before the deletion, so anything that runs during it finds no dialog.
// Without a dialog this does nothing.
void QtCustomizingHost::DestroyDialog() {
    CustomizeDialog* d = dialog_;
    dialog_ = nullptr;
    delete d;
}

}  // namespace qv
