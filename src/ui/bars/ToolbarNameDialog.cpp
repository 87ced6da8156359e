/*
 * Builds a small fixed-size dialog around one line edit and hands back the caption typed there.
 * Each edit switches the OK button on or off, and accept() puts the text through
 * ConfirmToolbarName before the dialog may close. ShowToolbarNameDialog runs it modally and writes
 * to the caller's string after acceptance alone.
 */
#include "ui/bars/ToolbarNameDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ResourceTexts.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowPlacement.h"

namespace qv {

ToolbarNameDialog::ToolbarNameDialog(const std::string& Text, ToolbarNameMode Mode, const TuxBar* Bar,
                                     const TuxBarManager& Manager, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      manager_(&Manager), bar_(Bar) {
    if (Parent != nullptr) setFont(Parent->font());
    setWindowTitle(Q(ToolbarNameDialogCaption(Mode)));
    auto* label = new QLabel(Q(ResText(Res::BarLabelToolbarName)), this);
    edit_ = new QLineEdit(Q(Text), this);
    label->setBuddy(edit_);
    ok_ = new QPushButton(Q(ResText(Res::BarDialogOK)), this);
    cancel_ = new QPushButton(Q(ResText(Res::BarDialogCancel)), this);
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto enable = [this] { ok_->setEnabled(ToolbarNameAcceptable(R(edit_->text()))); };
    connect(edit_, &QLineEdit::textChanged, this, enable);
    // textChanged reports later edits and not the text the field was built with, so the starting
    // text is judged once here.
    enable();
    edit_->setFocus();
    // A dialog border: it keeps its size (the window manager offers no maximise button).
    setFixedSize(280, sizeHint().height());
    CentreWindow(*this);
}

void ToolbarNameDialog::changeEvent(QEvent* Event) {
    QDialog::changeEvent(Event);
    if (Event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
    // The timer belongs to the dialog, so nothing runs if the dialog is destroyed first; one
    // closed meanwhile is left hidden by the check inside.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) return;
        // The body sets owner to the window it has just restored, so the loop's step goes on from
        // that window's own parent.
        for (QWidget* owner = parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
            QWidget* window = owner->window();
            if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            owner = window;
        }
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    });
}

std::string ToolbarNameDialog::Text() const { return R(edit_->text()); }

// The OK button's click is connected to QDialog::accept, which is virtual, so it arrives here and
// cannot pass by the name check.
void ToolbarNameDialog::accept() {
    if (!ConfirmToolbarName(*manager_, Text(), bar_)) return;  // stays open
    QDialog::accept();
}

bool ShowToolbarNameDialog(std::string& Text, ToolbarNameMode Mode, const TuxBar* Bar, const TuxBarManager& Manager,
                           QWidget* Parent) {
    ToolbarNameDialog dialog(Text, Mode, Bar, Manager, Parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    Text = dialog.Text();
    return true;
}

}  // namespace qv
