#pragma once
// The "Customize" dialog a bar manager shows while it customises: a non-modal window owned by the
// manager's window, with the pages " Toolbars " (show, hide, make, rename, delete and reset
// toolbars), " Commands " (the commands by category with their description; commands are
// dragged from here onto bars and categories) and " Options " (the manager's presentation
// options). Closing it ends customising mode. Every rule lives in bars/CustomizingDialogModel.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "bars/Customizing.h"
#include "bars/CustomizingDialogModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace qv {

class CommandDragLoop;
class CommandListWidget;
class ToolbarListWidget;

class CustomizeDialog : public QDialog {
    Q_OBJECT
public:
    CustomizeDialog(TuxBarManager& Manager, BarCustomizing& Customizing, CustomizingBars& Bars, QWidget* Owner);
    ~CustomizeDialog() override;

    TuxBarManager& Manager() const { return *manager_; }

    // ---- Hooks (defaults: the toolbar name dialog, no designed definition, the help router)
    std::function<bool(std::string& Text, ToolbarNameMode Mode, TuxBar* Bar)> AskToolbarName;
    std::function<std::unique_ptr<TuxBarManager>()> ReadOriginalBars;
    std::function<void()> OnHelp;
    // What bar window lies under a screen point during a command drag (the bar windows answer;
    // unset: none).
    std::function<DragHit(QPoint)> HitTestBars;

    // ---- Refresh notifications from the manager and its bars
    void BarChanged(const TuxBar& Bar);
    void OptionsChanged();
    void ItemsChanged();
    void SelectItem(TuxBarItem& Item, bool Force);
    void StyleChanged();
    // The manager's help-button picture changed.
    void HelpButtonGlyphChanged();

    // ---- The command drag out of the command list
    void StartCommandDrag(TuxBarItem& Item);
    CommandDragLoop* ActiveDrag() const;
    // What lies under a screen point: the category list, the dialog itself, or the bars.
    DragHit HitTest(QPoint Global) const;

    // ---- Parts (for the program's wiring and the tests)
    QTabWidget* Pages() const { return pages_; }
    ToolbarListWidget* ToolbarList() const { return toolbars_; }
    QPushButton* NewButton() const { return new_; }
    QPushButton* RenameButton() const { return rename_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* ResetButton() const { return reset_; }
    QPushButton* CloseButton() const { return close_; }
    QPushButton* HelpButton() const { return help_; }
    QListWidget* CategoryList() const { return categories_; }
    CommandListWidget* CommandList() const { return commands_; }
    QLabel* DescriptionLabel() const { return description_; }
    QWidget* StandardOptionsPanel() const { return standardPanel_; }
    QWidget* EnhancedOptionsPanel() const { return enhancedPanel_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    // The dialog follows its owner window: hidden with it, shown again with it.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* MakeToolbarsPage();
    QWidget* MakeCommandsPage();
    QWidget* MakeOptionsPage();
    QWidget* MakeOptionsPanel(bool Enhanced);
    void UpdateToolbarButtons();
    void NewToolbar();
    void RenameToolbar();
    void DeleteToolbar();
    void ResetToolbar();
    void CategorySelected();
    void CommandSelected();
    int CategoryOfRow(int Row) const;
    void SelectCategoryRow(int Category);

    TuxBarManager* manager_;
    BarCustomizing* customizing_;
    CustomizingBars* bars_;
    QTabWidget* pages_ = nullptr;
    ToolbarListWidget* toolbars_ = nullptr;
    QPushButton *new_ = nullptr, *rename_ = nullptr, *delete_ = nullptr, *reset_ = nullptr;
    QPushButton *close_ = nullptr, *help_ = nullptr;
    QListWidget* categories_ = nullptr;
    CommandListWidget* commands_ = nullptr;
    QLabel* description_ = nullptr;
    QWidget *standardPanel_ = nullptr, *enhancedPanel_ = nullptr;
    struct OptionControls {
        QCheckBox *recentFirst = nullptr, *fullAfterDelay = nullptr, *largeIcons = nullptr;
        QCheckBox *hint = nullptr, *shortCutInHint = nullptr;
        QComboBox* animations = nullptr;
        QPushButton* resetUsage = nullptr;
    } standard_, enhanced_;
    bool refreshing_ = false;
    QPointer<CommandDragLoop> drag_;
};

// The windows' side of customising mode in the program: the dialog is made non-modal over the
// manager's window and freed when the mode ends.
class QtCustomizingHost : public CustomizingHost {
public:
    QtCustomizingHost(QWidget& Owner, CustomizingBars& Bars) : owner_(&Owner), bars_(&Bars) {}
    ~QtCustomizingHost() override;
    // Set once the program's BarCustomizing exists (it is made with this host).
    BarCustomizing* Customizing = nullptr;
    // Runs on every new dialog (the program gives it its hooks).
    std::function<void(CustomizeDialog&)> OnDialogCreated;
    CustomizeDialog* Dialog() const { return dialog_; }

    void CreateDialog(TuxBarManager& Manager) override;
    void DestroyDialog() override;
    // Entering and leaving the mode: the toolbar windows close the menus they opened, then show
    // the links of the mode (every link, every command enabled while customising) laid out anew.
    void CloseBarWindows(TuxBarManager& Manager) override;
    void UpdateBarWindows(TuxBarManager& Manager) override;

private:
    QWidget* owner_;
    CustomizingBars* bars_;
    QPointer<CustomizeDialog> dialog_;
};

}  // namespace qv
