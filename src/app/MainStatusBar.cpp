#include "app/MainStatusBar.h"

#include <QLabel>
#include <QLayout>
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
// while a file is imported. It asks for 250 pixels; a longer text (a notice that stays after an
// operation) asks for more, as far as the bar leaves room beside the hint panel. It never holds
// the bar (nor the window) at its width: where the window is narrower, the panel gets less, and
// a text that does not fit ends in "..." with the whole text as its tool tip.
class StatusPanel : public QWidget {
public:
    explicit StatusPanel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("StatusPanel"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void SetText(const QString& text) {
        text_ = text;
        repaint();
    }
    const QString& Text() const { return text_; }
    // The width that shows the whole text.
    int TextWidth() const { return Left() + fontMetrics().horizontalAdvance(text_) + 2 + 2; }
    // The width the panel asks of the bar's layout; true when it changed.
    bool SetWantedWidth(int width) {
        if (width == wanted_) return false;
        wanted_ = width;
        updateGeometry();
        return true;
    }
    QSize sizeHint() const override { return {wanted_, -1}; }
    QSize minimumSizeHint() const override { return {0, -1}; }
    // The whole text as the tool tip where the panel shows it cut.
    void UpdateToolTip() {
        const QString tip = Shown() == text_ ? QString() : text_;
        if (toolTip() != tip) setToolTip(tip);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const int left = Left();
        if (left > 2) CommandIcon("open").paint(&p, QRect(2, (height() - 16) / 2, 16, 16));
        p.drawText(TextArea(), Qt::AlignVCenter | Qt::AlignLeft, Shown());
    }
    void resizeEvent(QResizeEvent*) override { UpdateToolTip(); }

private:
    int Left() const { return text_.contains(QString::fromStdString(ResText(Res::MainImport))) ? 22 : 2; }
    QRect TextArea() const { return rect().adjusted(Left(), 0, -2, 0); }
    QString Shown() const { return fontMetrics().elidedText(text_, Qt::ElideRight, TextArea().width()); }

    QString text_;
    int wanted_ = kStatusPanelWidth;
};

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent) {
    panel0_ = new StatusPanel(this);
    panel1_ = new QLabel(this);
    panel1_->setMinimumWidth(kHintPanelWidth);
    // The hint panel takes what panel 0 leaves (at least its 50 pixels), however long its text.
    panel1_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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

// Panel 0 asks for its 250 pixels while the progress bar runs beside it; otherwise for the width
// its text needs, leaving the hint panel its own. The bar's layout gives it that width at once.
void MainStatusBar::FitStatusPanel() {
    int wanted = kStatusPanelWidth;
    if (!progress_.Visible()) {
        const int room = width() - kHintPanelWidth - 30;
        wanted = std::max(kStatusPanelWidth, std::min(panel0_->TextWidth(), room));
    }
    if (panel0_->SetWantedWidth(wanted)) {
        if (layout() != nullptr) layout()->activate();
        PlaceProgressBar();
    }
    panel0_->UpdateToolTip();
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
