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

namespace {
constexpr int kStatusPanelWidth = 250;
constexpr int kHintPanelWidth = 50;
}  // namespace

// Panel 0 of the status bar: the text of the running operation, after the open-document image
// while a file is imported. It is 250 pixels wide; a longer text (a notice that stays after an
// operation) widens it as far as the bar leaves room beside the hint panel, and one that still
// does not fit ends in "..." with the whole text as its tool tip.
class StatusPanel : public QWidget {
public:
    explicit StatusPanel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("StatusPanel"));
        setFixedWidth(kStatusPanelWidth);
    }
    void SetText(const QString& text) {
        text_ = text;
        repaint();
    }
    const QString& Text() const { return text_; }
    // The width that shows the whole text.
    int TextWidth() const { return Left() + fontMetrics().horizontalAdvance(text_) + 2 + 2; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const int left = Left();
        if (left > 2) CommandIcon("open").paint(&p, QRect(2, (height() - 16) / 2, 16, 16));
        const QRect area = rect().adjusted(left, 0, -2, 0);
        const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, area.width());
        setToolTip(shown == text_ ? QString() : text_);
        p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    int Left() const { return text_.contains(QString::fromStdString(ResText(Res::MainImport))) ? 22 : 2; }

    QString text_;
};

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent) {
    panel0_ = new StatusPanel(this);
    panel1_ = new QLabel(this);
    panel1_->setMinimumWidth(kHintPanelWidth);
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

void MainStatusBar::SetStatusText(const std::string& Text) {
    panel0_->SetText(FromRecordText(Text));
    FitStatusPanel();
}

// Panel 0 keeps its 250 pixels while the progress bar runs beside it; otherwise it takes the
// width its text needs, leaving the hint panel its own.
void MainStatusBar::FitStatusPanel() {
    int wanted = kStatusPanelWidth;
    if (!progress_.Visible()) {
        const int room = width() - kHintPanelWidth - 30;
        wanted = std::max(kStatusPanelWidth, std::min(panel0_->TextWidth(), room));
    }
    if (panel0_->width() == wanted) return;
    panel0_->setFixedWidth(wanted);
    PlaceProgressBar();
}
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
    FitStatusPanel();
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
    FitStatusPanel();
    progressBar_->hide();
    progressBar_->setValue(0);
    cancelButton_->hide();
    panel1_->setText(programHint_);  // uncovered again
    repaint();
}

void MainStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    FitStatusPanel();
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
