#include "ui/document/EditTextDialog.h"

#include <cmath>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/Cp1252.h"
#include "core/ResourceTexts.h"
#include "ui/controls/ColorButton.h"
#include "ui/graphics/AnnotationFonts.h"

namespace qv {
namespace {

QString ResQ(Res id) { return QString::fromStdString(Cp1252ToUtf8(ResText(id))); }

// Font heights are pixels (negative: the character height); the size box shows points.
int PointsOfHeight(int Height) { return static_cast<int>(std::lround(std::abs(Height) * 72.0 / 96.0)); }
int PixelsOfPoints(int Points) { return std::max(1, static_cast<int>(std::lround(Points * 96.0 / 72.0))); }

}  // namespace

TfrmEditText::TfrmEditText(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ResQ(Res::EditTextCaption));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Memo");
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memo_, 1);

    QAction* font = bar->addAction(QStringLiteral("A"), this, &TfrmEditText::SelectFont);
    font->setToolTip(ResQ(Res::EditTextSelectFont));
    bar->addAction(QStringLiteral("Cut"), memo_, &QPlainTextEdit::cut)->setToolTip(ResQ(Res::EditTextCut));
    bar->addAction(QStringLiteral("Copy"), memo_, &QPlainTextEdit::copy)->setToolTip(ResQ(Res::EditTextCopy));
    bar->addAction(QStringLiteral("Paste"), memo_, &QPlainTextEdit::paste)->setToolTip(ResQ(Res::EditTextPaste));
    bar->addSeparator();
    const auto toggle = [&](const QString& caption, Res hint, int which) {
        QAction* a = bar->addAction(caption);
        a->setCheckable(true);
        a->setToolTip(ResQ(hint));
        connect(a, &QAction::toggled, this, [this, which](bool on) { SetStyle(which, on); });
        return a;
    };
    btnBold_ = toggle(QStringLiteral("B"), Res::EditTextBold, 0);
    btnItalic_ = toggle(QStringLiteral("I"), Res::EditTextItalic, 1);
    btnUnderline_ = toggle(QStringLiteral("U"), Res::EditTextUnderline, 2);
    speFontSize_ = new QSpinBox(bar);
    speFontSize_->setRange(0, 100);
    speFontSize_->setToolTip(ResQ(Res::EditTextFontSize));
    // A typed size is taken when the box is left (or with Enter), so that the focus, which
    // then goes back to the text, does not carry the second digit of "16" into the text.
    speFontSize_->setKeyboardTracking(false);
    bar->addWidget(speFontSize_);
    connect(speFontSize_, &QSpinBox::valueChanged, this, [this](int points) {
        if (points <= 0) return;
        QFont f = memo_->font();
        f.setPixelSize(PixelsOfPoints(points));
        memo_->setFont(f);
        if (isVisible()) memo_->setFocus();
    });
    clbFontColor_ = new TColorButton(bar);
    clbFontColor_->setToolTip(ResQ(Res::EditTextFontColor));
    bar->addWidget(clbFontColor_);
    connect(clbFontColor_, &TColorButton::OnColorChange, this, [this] {
        QPalette p = memo_->palette();
        const TColor c = clbFontColor_->Color();
        p.setColor(QPalette::Text, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        memo_->setPalette(p);
    });
    cmbAlign_ = new QComboBox(bar);
    cmbAlign_->addItems({ResQ(Res::EditTextHorizontal), ResQ(Res::EditTextVertical)});
    cmbAlign_->setToolTip(ResQ(Res::EditTextAlignment));
    bar->addWidget(cmbAlign_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        FCancelled = false;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        FCancelled = true;
        reject();
    });
    resize(560, 240);
}

void TfrmEditText::Fill(const LabelEditorState& Editor) {
    TTextLine line;
    line.FontName = Editor.Font.Name, line.FontHeight = Editor.Font.Height;
    line.Weight = Editor.Font.Weight, line.Italic = Editor.Font.Italic;
    line.Underline = Editor.Font.Underline, line.StrikeOut = Editor.Font.StrikeOut;
    memo_->setFont(AnnotationFont(line));
    clbFontColor_->SetColor(static_cast<TColor>(Editor.Font.Color));
    memo_->setPlainText(QString::fromStdString(Cp1252ToUtf8(Editor.Text)));
    cmbAlign_->setCurrentIndex(Editor.Vertical ? 1 : 0);
    ShowFontState();
}

QString TfrmEditText::Text() const { return memo_->toPlainText(); }

LabelFont TfrmEditText::Font() const {
    const QFont f = memo_->font();
    LabelFont font;
    font.Name = Utf8ToCp1252(f.family().toStdString());
    font.Height = -(f.pixelSize() > 0 ? f.pixelSize() : PixelsOfPoints(static_cast<int>(f.pointSizeF())));
    font.Weight = f.bold() ? 700 : 400;
    font.Italic = f.italic() ? 1 : 0;
    font.Underline = f.underline() ? 1 : 0;
    font.StrikeOut = f.strikeOut() ? 1 : 0;
    font.Color = static_cast<std::int32_t>(clbFontColor_->Color());
    return font;
}

bool TfrmEditText::Vertical() const { return cmbAlign_->currentIndex() == 1; }

void TfrmEditText::SetMemoFont(const QFont& Font) {
    memo_->setFont(Font);
    ShowFontState();
}

void TfrmEditText::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowFontState();
    memo_->setFocus();
}

void TfrmEditText::ShowFontState() {
    const QFont f = memo_->font();
    // The face the text is drawn with: a face missing here (a document written elsewhere) is
    // drawn with the system's substitute, and an outline substitute turns as well.
    if (IsTrueTypeFont(QFontInfo(f).family())) {
        cmbAlign_->setEnabled(true);
    } else {
        cmbAlign_->setCurrentIndex(0);
        cmbAlign_->setEnabled(false);
    }
    const QSignalBlocker block(speFontSize_);
    speFontSize_->setValue(f.pixelSize() > 0 ? PointsOfHeight(f.pixelSize()) : static_cast<int>(f.pointSizeF()));
    const QSignalBlocker b1(btnBold_), b2(btnItalic_), b3(btnUnderline_);
    btnBold_->setChecked(f.bold());
    btnItalic_->setChecked(f.italic());
    btnUnderline_->setChecked(f.underline());
}

void TfrmEditText::SelectFont() {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, memo_->font(), this);
    if (ok) SetMemoFont(chosen);
}

void TfrmEditText::SetStyle(int Which, bool On) {
    QFont f = memo_->font();
    if (Which == 0) f.setBold(On);
    else if (Which == 1) f.setItalic(On);
    else f.setUnderline(On);
    memo_->setFont(f);
}

}  // namespace qv
