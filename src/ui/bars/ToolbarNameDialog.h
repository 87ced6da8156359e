#pragma once
// The small modal dialog in which the user types the caption of a new toolbar or a new caption
// for one: OK stays disabled while the text is empty, and a caption another toolbar of the same
// manager already has is refused with a message.
#include <QDialog>
#include <string>

#include "bars/CustomizingDialogModel.h"

class QLineEdit;
class QPushButton;

namespace qv {

class TuxBar;
class TuxBarManager;

class ToolbarNameDialog : public QDialog {
    Q_OBJECT
public:
    // Bar: the bar being given a new caption (nullptr for a new toolbar).
    ToolbarNameDialog(const std::string& Text, ToolbarNameMode Mode, const TuxBar* Bar, const TuxBarManager& Manager,
                      QWidget* Parent = nullptr);
    std::string Text() const;
    QLineEdit* NameEdit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    void accept() override;

protected:
    // A window manager that draws a minimise button on every dialog (openbox) takes the dialog,
    // its owners and the main window off the screen with it: the dialog comes back at once.
    void changeEvent(QEvent* Event) override;

private:
    const TuxBarManager* manager_;
    const TuxBar* bar_;
    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Runs the dialog; true with Text holding the confirmed caption, false (Text unchanged) on Cancel.
bool ShowToolbarNameDialog(std::string& Text, ToolbarNameMode Mode, const TuxBar* Bar, const TuxBarManager& Manager,
                           QWidget* Parent);

}  // namespace qv
