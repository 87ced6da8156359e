#include "app/MainStatusBar.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "core/ResourceTexts.h"
#include "refdb/ConversionDriver.h"
#include "ui/common/CommandIcons.h"

namespace qv {

// Panel 0 of the status bar: the text of the running operation, after the open-document image
// while a file is imported.
class StatusPanel : public QWidget {
public:
    explicit StatusPanel(QWidget* parent) : QWidget(parent) { setFixedWidth(250); }
    void SetText(const QString& text) {
        text_ = text;
        repaint();
    }
    const QString& Text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        int left = 2;
        if (text_.contains(QString::fromStdString(ResText(Res::MainImport)))) {
            CommandIcon("open").paint(&p, QRect(2, (height() - 16) / 2, 16, 16));
            left = 22;
        }
        p.drawText(rect().adjusted(left, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
    }

private:
    QString text_;
};

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent) {
    panel0_ = new StatusPanel(this);
    panel1_ = new QLabel(this);
    panel1_->setMinimumWidth(50);
    addWidget(panel0_);
    addWidget(panel1_, 1);
    progressBar_ = new QProgressBar(this);
    progressBar_->setTextVisible(false);
    progressBar_->hide();
    // The notifier finds the button by its name and stops the running operation on its click.
    cancelButton_ = new QPushButton(FromRecordText(ResText(Res::ProgressCancel)), this);
    cancelButton_->setObjectName(QStringLiteral("StatusCancelButton"));
    cancelButton_->setFocusPolicy(Qt::NoFocus);  // the keys stay with the window that runs the operation
    cancelButton_->hide();
    PlaceProgressBar();
}

void MainStatusBar::SetStatusText(const std::string& Text) { panel0_->SetText(FromRecordText(Text)); }
QString MainStatusBar::StatusText() const { return panel0_->Text(); }
void MainStatusBar::SetHintText(const std::string& Text) {
    programHint_ = FromRecordText(Text);
    panel1_->setText(programHint_);
}
void MainStatusBar::ShowHint(const QString& Text) {
    panel1_->setText(!Text.isEmpty() || progress_.Visible() ? Text : programHint_);
}
QString MainStatusBar::HintText() const { return panel1_->text(); }

void MainStatusBar::SetConversionStatus(const ConversionStatus& Status) {
    if (Status.RunEnded) {
        conversionPhase_.reset();
        return;
    }
    if (Status.Panel0) {
        conversionPhase_ = *Status.Panel0;
        SetStatusText(*Status.Panel0);
    }
    if (Status.Panel1) {
        programHint_ = QString::fromStdString(*Status.Panel1);
        panel1_->setText(programHint_);
    }
    if (Status.Repaint) repaint();
}

void MainStatusBar::StartProgress(const std::string& Text, int Maximum) {
    panel0_->SetText(FromRecordText(Text));
    panel1_->clear();
    progress_.Start(Maximum);
    PlaceProgressBar();
    progressBar_->setMaximum(progress_.Maximum());
    progressBar_->setValue(0);
    progressBar_->show();
    cancelButton_->show();
    repaint();
}

void MainStatusBar::StepProgress() {
    progress_.Step();
    progressBar_->setValue(progress_.Position());
}

void MainStatusBar::EndProgress() {
    panel0_->SetText(conversionPhase_ ? FromRecordText(*conversionPhase_) : QString());
    progress_.End();
    progressBar_->hide();
    progressBar_->setValue(0);
    cancelButton_->hide();
    panel1_->setText(programHint_);  // uncovered again
    repaint();
}

void MainStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    PlaceProgressBar();
}

// The progress bar follows the first panel; the Cancel button follows the bar, and on a status
// bar too narrow for both the bar gives up the button's room (the pair ends 22 pixels before the
// edge).
void MainStatusBar::PlaceProgressBar() {
    const int barHeight = std::max(height() - 3, 4);
    const int buttonWidth = cancelButton_->sizeHint().width();
    const int left = panel0_->width() + 2;
    const int width = ProgressBarWidth(this->width() - buttonWidth - 4, panel0_->width());
    progressBar_->setGeometry(left, 2, width, barHeight);
    cancelButton_->setGeometry(left + width + 4, 1, buttonWidth, std::max(height() - 1, 4));
}

}  // namespace qv
