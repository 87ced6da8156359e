/*
 * Shows one reference pattern as a read-only rich-text card ending in its stick graph, and prints
 * either the graph or the whole card. The constructor loads the stored choices and builds the
 * controls; the first show event reads the fields the opener has set and fills the card. A choice
 * made with a button or menu goes into choices_, is mirrored in the menu marks by UpdateChecks and
 * takes effect through RefreshCard, which rebuilds text and picture from scratch. Screen and paper
 * share DrawGraph, so both follow the same scales and wavelength. Closing passes through done,
 * which stores the choices.
 */
#include "ui/refdb/ShowReferencePatternDialog.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "refdb/ReferencePattern.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowPlacement.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/OleEdit.h"
#include "ui/controls/TextPrinting.h"
#include "ui/reports/PrintPreview.h"
#include "ui/graphics/ScenePainter.h"
#include "ui/refdb/RichTextCursorSink.h"

namespace qv {
namespace {

constexpr int kCardFontSize = 10;
constexpr int kGraphWidth = 525, kGraphHeight = 385;  // the picture in the card
const char* const kCardFont = "Arial";

QToolButton* AddToolButton(QToolBar* bar, const QString& caption, QMenu* menu = nullptr) {
    auto* button = new QToolButton(bar);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (menu) {
        button->setMenu(menu);
        // Splits the button in two: its text still sends clicked, which steps to the next choice,
        // and its arrow opens the menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    bar->addWidget(button);
    return button;
}

// This size feeds StickGraphCanvas, so the graph's canvas depends on the screen the window is on;
// with no screen at all, 1024 by 768 is assumed.
QSize ScreenSize(const QWidget* w) {
    const QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

}  // namespace

namespace {

// Prints a page painted by Paint on the printer Source gives (tests and the print-to-file path).
void PrintGraphicPage(const QString& Title, const std::function<void(QPainter&, const QRectF&)>& Paint,
                      const std::function<std::unique_ptr<QPrinter>()>& Source) {
    // An empty Source or a null printer ends the job silently, with nothing printed.
    std::unique_ptr<QPrinter> printer = Source ? Source() : nullptr;
    if (!printer) return;
    printer->setDocName(Title);
    // Declared after the printer, so it is destroyed first and finishes the page while the printer
    // still exists.
    QPainter painter(printer.get());
    if (!painter.isActive()) throw Exception("Printing failed");
    // The painter's origin is already the corner of the printable area, so only the area's size is
    // kept: 2000 by 3000 pixels at (100, 100) becomes the same size at (0, 0).
    const QRect area = printer->pageLayout().paintRectPixels(printer->resolution());
    Paint(painter, QRectF(area.translated(-area.topLeft())));
}

}  // namespace

// Pattern, DocumentWavelength and Title are not set yet at this point, so the card cannot be
// filled here; showEvent does that.
TfrmShowReferencePattern::TfrmShowReferencePattern(SettingsStore& Store, QWidget* parent)
    : QDialog(parent), store_(Store) {
    setWindowTitle(QStringLiteral("Show Reference Pattern"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    resize(760, 720);
    // Nearly as tall as a small screen: placed with its frame, title bar included, on the screen.
    CentreWindow(*this, CentreOn::Owner);
    // Must come before the menus are built, because the List Peaks mark is read from it.
    choices_ = ShowPatternChoices::Load(store_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rieRefPattern_ = new TOLEEdit(this);
    rieRefPattern_->setReadOnly(true);
    rieRefPattern_->setUndoRedoEnabled(false);  // the card is rebuilt, never edited
    // Has to follow setReadOnly, which resets the interaction flags; in the other order selecting
    // with the keyboard would be lost.
    rieRefPattern_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rieRefPattern_->setLineWrapMode(QTextEdit::NoWrap);
    layout->addWidget(rieRefPattern_, 1);

    // The card's menu.
    pomRichEdit_ = new QMenu(this);
    pomRichEdit_->addAction(QStringLiteral("Select All"), rieRefPattern_, &QTextEdit::selectAll);
    pmiCopy_ = pomRichEdit_->addAction(QStringLiteral("Copy"), rieRefPattern_, &QTextEdit::copy);
    pmiListPeaks_ = pomRichEdit_->addAction(QStringLiteral("List Peaks"));
    pmiListPeaks_->setCheckable(true);
    pmiListPeaks_->setChecked(choices_.ShowPeaks);
    // setChecked does not send triggered, so UpdateChecks can set the marks without starting
    // another rebuild.
    connect(pmiListPeaks_, &QAction::triggered, this, [this](bool on) { SetListPeaks(on); });
    pomRichEdit_->addAction(QStringLiteral("Font..."), this, [this] {
        QTextCursor cursor = rieRefPattern_->textCursor();
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, cursor.charFormat().font(), this);
        if (!ok) return;
        if (!cursor.hasSelection()) {
            RefreshCard();
            return;
        }
        // Merging changes the font of the selection and leaves its other formatting alone. The
        // change lasts until the next RefreshCard, which writes the text anew.
        QTextCharFormat format;
        format.setFont(font);
        cursor.mergeCharFormat(format);
    });
    rieRefPattern_->PopupMenu = pomRichEdit_;

    auto* bar = new QToolBar(this);
    bar->setMovable(false);
    layout->addWidget(bar);
    btnCopyToClipboard_ = AddToolButton(bar, QStringLiteral("&Copy"));
    btnCopyToClipboard_->setEnabled(false);
    connect(btnCopyToClipboard_, &QToolButton::clicked, rieRefPattern_, &QTextEdit::copy);
    connect(rieRefPattern_, &QTextEdit::copyAvailable, this, [this](bool yes) {
        btnCopyToClipboard_->setEnabled(yes);
        pmiCopy_->setEnabled(yes);
    });
    // Nothing is selected yet and copyAvailable reports only changes, so both copy commands have
    // to start disabled.
    pmiCopy_->setEnabled(false);
    btnPrintGraphics_ = AddToolButton(bar, QStringLiteral("Print &Graphics..."));
    connect(btnPrintGraphics_, &QToolButton::clicked, this, &TfrmShowReferencePattern::PrintGraphics);
    btnPrintText_ = AddToolButton(bar, QStringLiteral("&Print All"));
    connect(btnPrintText_, &QToolButton::clicked, this, &TfrmShowReferencePattern::PrintText);

    auto* intensityMenu = new QMenu(this);
    // A caption's place in the list is its scale code, counted from 1: Linear is 1, Square Root 2,
    // Logarithmic 3. UpdateChecks relies on the same order. The lambda captures a copy of the
    // code, since k runs on.
    int k = 1;
    for (const char* caption : {"Linear", "Square Root ", "Logarithmic"}) {
        QAction* item = intensityMenu->addAction(QString::fromLatin1(caption));
        item->setCheckable(true);
        const auto scale = static_cast<std::uint8_t>(k++);
        connect(item, &QAction::triggered, this, [this, scale] { SetIntensityScale(scale); });
        intensityItems_.append(item);
    }
    btnIntensityScale_ = AddToolButton(bar, QStringLiteral("&Intensity Scale"), intensityMenu);
    connect(btnIntensityScale_, &QToolButton::clicked, this, &TfrmShowReferencePattern::StepIntensityScale);

    auto* angleMenu = new QMenu(this);
    // Numbered the same way, from Theta as 1 to d-spacing as 5. The code is what choices_ holds,
    // so a caption inserted in the middle would change the meaning of the codes after it.
    k = 1;
    for (const char* caption : {"Theta", "2Theta", "4Theta", "Sine**2(Theta)", "d-spacing"}) {
        QAction* item = angleMenu->addAction(QString::fromLatin1(caption));
        item->setCheckable(true);
        const auto scale = static_cast<std::uint8_t>(k++);
        connect(item, &QAction::triggered, this, [this, scale] { SetAngleScale(scale); });
        angleItems_.append(item);
    }
    btnAngleScale_ = AddToolButton(bar, QStringLiteral("&Angle Scale"), angleMenu);
    connect(btnAngleScale_, &QToolButton::clicked, this, &TfrmShowReferencePattern::StepAngleScale);

    auto* wavelengthMenu = new QMenu(this);
    pmiFromDocument_ = wavelengthMenu->addAction(QStringLiteral("From Document"));
    pmiOther_ = wavelengthMenu->addAction(QStringLiteral("Other"));
    pmiFromDocument_->setCheckable(true);
    pmiOther_->setCheckable(true);
    // UseDocumentWavelength and UseOtherWavelength change only the edit and the choices;
    // rebuilding the card is left to the caller, here as in ToggleWavelength.
    connect(pmiFromDocument_, &QAction::triggered, this, [this] {
        UseDocumentWavelength();
        RefreshCard();
        ScrollToEnd();
    });
    connect(pmiOther_, &QAction::triggered, this, [this] {
        UseOtherWavelength();
        RefreshCard();
        ScrollToEnd();
    });
    btnWaveLength_ = AddToolButton(bar, QStringLiteral("&Wavelength"), wavelengthMenu);
    connect(btnWaveLength_, &QToolButton::clicked, this, &TfrmShowReferencePattern::ToggleWavelength);

    redWaveLength_ = new TRealEdit(bar);
    redWaveLength_->SetMinValue(kMinViewerWavelength);
    redWaveLength_->SetMaxValue(kMaxViewerWavelength);
    redWaveLength_->SetFormatString(QStringLiteral("%1.5f"));
    redWaveLength_->setMaximumWidth(90);
    bar->addWidget(redWaveLength_);
    timRecalcGraphics_ = new QTimer(this);
    timRecalcGraphics_->setInterval(10);
    // Starting a running timer restarts it, so editingFinished signals less than 10 ms apart, as
    // from Return and a loss of focus right after it, lead to one rebuild. The rebuild also runs
    // after the edit's own event handling has returned.
    timRecalcGraphics_->setSingleShot(true);
    connect(redWaveLength_, &QLineEdit::editingFinished, timRecalcGraphics_, qOverload<>(&QTimer::start));
    connect(timRecalcGraphics_, &QTimer::timeout, this, [this] {
        // An exception must not escape from a slot into Qt's event loop.
        try {
            RefreshCard();
            ScrollToEnd();
        } catch (const std::exception&) {
            // a wavelength being typed is checked again when the edit is left
        }
    });

    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    auto* close = AddToolButton(bar, QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    // Touches the actions of all the menus, so it can run only after they have been created.
    UpdateChecks();
}

TfrmShowReferencePattern::~TfrmShowReferencePattern() = default;

// Brings the menu marks in line with choices_. Qt toggles a checkable action when it is clicked,
// so picking the item already in force would clear its mark; setting the marks afresh puts it back
// and clears the previous one. Index k stands for code k + 1: AngleScale 2 marks the item at index
// 1, 2Theta.
void TfrmShowReferencePattern::UpdateChecks() {
    for (int k = 0; k < angleItems_.size(); ++k) angleItems_[k]->setChecked(k + 1 == choices_.AngleScale);
    for (int k = 0; k < intensityItems_.size(); ++k) intensityItems_[k]->setChecked(k + 1 == choices_.IntensityScale);
    pmiFromDocument_->setChecked(choices_.WavelengthFromDocument);
    pmiOther_->setChecked(!choices_.WavelengthFromDocument);
    pmiListPeaks_->setChecked(choices_.ShowPeaks);
}

// Only the first show fills the card, when the opener's fields are in place. Later shows return
// early, so the selection, changed fonts and scroll position survive hiding the window.
void TfrmShowReferencePattern::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    if (Pattern) setWindowTitle(Q(ShowPatternCaption(*Pattern)));
    if (choices_.WavelengthFromDocument) UseDocumentWavelength();
    else UseOtherWavelength();
    RefreshCard();
}

float TfrmShowReferencePattern::Wavelength() const { return static_cast<float>(redWaveLength_->Value()); }

// Saves the other wavelength before the edit is overwritten: after 0.7093 is typed, switching here
// puts it in choices_.OtherWavelength, and UseOtherWavelength brings it back. showsOther_ guards
// the copy, because before the first fill, or while the document's value is shown, the edit does
// not hold the other wavelength and would overwrite the stored one.
void TfrmShowReferencePattern::UseDocumentWavelength() {
    if (showsOther_) choices_.OtherWavelength = Wavelength();
    showsOther_ = false;
    redWaveLength_->SetValue(DocumentWavelength);
    redWaveLength_->setReadOnly(true);
    QPalette palette = redWaveLength_->palette();
    // The button colour as background shows that the edit is locked.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    redWaveLength_->setPalette(palette);
    choices_.WavelengthFromDocument = true;
    UpdateChecks();
}

void TfrmShowReferencePattern::UseOtherWavelength() {
    redWaveLength_->setReadOnly(false);
    redWaveLength_->SetValue(choices_.OtherWavelength);
    // Set once the edit holds the other wavelength, because from then on StoreChoices and
    // UseDocumentWavelength copy the edit's value back into the choices.
    showsOther_ = true;
    // An empty palette sets no colours of its own, so the edit returns to its inherited ones and
    // loses the locked look.
    redWaveLength_->setPalette(QPalette());
    choices_.WavelengthFromDocument = false;
    UpdateChecks();
}

void TfrmShowReferencePattern::ToggleWavelength() {
    if (choices_.WavelengthFromDocument) UseOtherWavelength();
    else UseDocumentWavelength();
    RefreshCard();
    ScrollToEnd();
}

// RefreshCard leaves the view at the top of the card, so the scroll to the end has to follow it to
// show the redrawn graph.
void TfrmShowReferencePattern::SetAngleScale(std::uint8_t Scale) {
    choices_.AngleScale = Scale;
    UpdateChecks();
    RefreshCard();
    ScrollToEnd();
}

void TfrmShowReferencePattern::SetIntensityScale(std::uint8_t Scale) {
    choices_.IntensityScale = Scale;
    UpdateChecks();
    RefreshCard();
    ScrollToEnd();
}

// A click on the button goes through the same setter as a menu choice, so marks, card and scroll
// position follow alike.
void TfrmShowReferencePattern::StepAngleScale() { SetAngleScale(NextAngleScale(choices_.AngleScale)); }
void TfrmShowReferencePattern::StepIntensityScale() { SetIntensityScale(NextIntensityScale(choices_.IntensityScale)); }

// Unlike the scale setters, this leaves the view at the card's start, where RefreshCard puts it.
void TfrmShowReferencePattern::SetListPeaks(bool On) {
    choices_.ShowPeaks = On;
    UpdateChecks();
    RefreshCard();
}

// Width and Height are logical units, and the pixel count is multiplied by Ratio and rounded: 525
// by 385 at ratio 1.5 gives 788 by 578 pixels. The ratio is set on the image before the painter
// opens, so DrawGraph still works in 525 by 385.
QImage TfrmShowReferencePattern::RenderGraph(int Width, int Height, qreal Ratio, bool ForPrinting) const {
    QImage image(QSize(static_cast<int>(std::lround(Width * Ratio)), static_cast<int>(std::lround(Height * Ratio))),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(Ratio);
    // A new QImage holds uninitialised pixels. Without a Pattern DrawGraph paints nothing, and the
    // result is then this plain white picture.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawGraph(painter, QRectF(0, 0, Width, Height), ForPrinting);
    return image;
}

// Builds the scene from the current choices on each call, so a printout matches the scales and the
// wavelength shown at that moment.
void TfrmShowReferencePattern::DrawGraph(QPainter& Painter, const QRectF& Target, bool ForPrinting) const {
    if (!Pattern) return;
    const QSize screen = ScreenSize(this);
    StickGraphRequest request = StickGraphCanvas(screen.width(), screen.height(), ForPrinting);
    request.AngleScale = choices_.AngleScale;
    request.IntensityScale = choices_.IntensityScale;
    request.Wavelength = Wavelength();
    // Texts are measured on an image of the canvas's size: the graph is then stretched onto the
    // target as a whole.
    QImage measure(1, 1, QImage::Format_RGB32);
    Scene scene;
    BuildReferencePatternGraph(scene, QtTextMetrics(&measure), *Pattern, request);
    Painter.save();
    Painter.translate(Target.topLeft());
    // Width and height are scaled separately, so Target alone decides the proportions: a canvas of
    // 1000 by 800 on a target of 525 by 385 would be scaled by 0.525 and 0.48125. Callers that
    // need the true proportions must pass a matching rectangle.
    Painter.scale(Target.width() / request.W, Target.height() / request.H);
    PaintScene(Painter, scene);
    Painter.restore();
}

// Writes the whole document again, so fonts changed from the menu are lost, and puts the cursor at
// the start. Without a Pattern it does nothing, and changed choices simply wait in choices_.
void TfrmShowReferencePattern::RefreshCard() {
    if (!Pattern) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    rieRefPattern_->setUpdatesEnabled(false);
    // Undoes both settings on any way out, exceptions included. It is declared before the edit
    // block and so destroyed after it: painting resumes only once the block has ended and the text
    // is laid out.
    struct Restore {
        TOLEEdit* edit;
        ~Restore() {
            edit->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{rieRefPattern_};

    rieRefPattern_->CloseObjects();
    rieRefPattern_->clear();
    TRichCharFormat base{kCardFont, kCardFontSize, 0, 0};
    QTextCursor cursor(rieRefPattern_->document());
    cursor.setCharFormat(ToQCharFormat(base));
    QtRichTextSink sink(cursor);
    // One edit block: the text is laid out once, at its end.
    struct EditBlock {
        QTextCursor& cursor;
        explicit EditBlock(QTextCursor& c) : cursor(c) { cursor.beginEditBlock(); }
        ~EditBlock() { cursor.endEditBlock(); }
    } block(sink.Cursor());
    try {
        WritePatternCard(*Pattern, sink, choices_.ShowPeaks, Wavelength());
    } catch (const std::exception& e) {
        // A bad special character in a stored text: the card so far stays, the graph follows.
        ShowError(e.what());
    }
    QTextCursor& c = sink.Cursor();
    // Continues at the end whether the card was completed or cut short by an error. The empty
    // block format keeps an indent or alignment of the card's text from carrying over to the
    // heading and picture.
    c.movePosition(QTextCursor::End);
    c.setBlockFormat(QTextBlockFormat());
    sink.InsertText("\n   \n   \n", base);
    TRichCharFormat heading = base;
    heading.Style = kRichBold | kRichUnderline;
    heading.Size = kCardFontSize + 2;
    sink.InsertText("Stick Pattern", heading);
    sink.InsertText("\n", base);

    // The picture goes straight into the card: the clipboard is the user's.
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    graphImage_ = RenderGraph(kGraphWidth, kGraphHeight, ratio, false);
    sink.InsertText("   \n", base);
    rieRefPattern_->InsertImage(graphImage_, c);
    sink.InsertText("\n   \n   ", base);

    // The card's first line is the empty line before its first heading.
    QTextCursor first(rieRefPattern_->document());
    // Moving to the next block with the anchor kept selects the empty line together with its
    // paragraph break, so removing the selection removes the whole line. The block count check
    // keeps this from running when there is no following block.
    if (first.block().text().isEmpty() && rieRefPattern_->document()->blockCount() > 1) {
        first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        first.removeSelectedText();
    }
    // A new cursor stands at position 0, so the card is shown from its top; callers that want the
    // graph in view call ScrollToEnd afterwards.
    QTextCursor start(rieRefPattern_->document());
    rieRefPattern_->setTextCursor(start);
}

void TfrmShowReferencePattern::ScrollToEnd() {
    QTextCursor cursor(rieRefPattern_->document());
    cursor.movePosition(QTextCursor::End);
    rieRefPattern_->setTextCursor(cursor);
    rieRefPattern_->ensureCursorVisible();
    // Making the cursor visible need not scroll all the way, so the bar is also set to its
    // maximum.
    if (QScrollBar* bar = rieRefPattern_->verticalScrollBar()) bar->setValue(bar->maximum());
}

void TfrmShowReferencePattern::PrintGraphics() {
    try {
        const QSize screen = ScreenSize(this);
        // DrawGraph works out the same canvas for itself when ForPrinting is true, so the
        // preview's target of canvas.W by canvas.H is drawn at scale 1 as long as the window stays
        // on the same screen.
        const StickGraphRequest canvas = StickGraphCanvas(screen.width(), screen.height(), true);
        if (!PrinterSource) {
            // Through the program's one print preview, as every graphics print goes (without a
            // printer its Print asks for a PDF file).
            PreviewSinglePicture(
                [this, canvas](QPainter& painter) { DrawGraph(painter, QRectF(0, 0, canvas.W, canvas.H), true); },
                QSize(canvas.W, canvas.H), Title);
            return;
        }
        PrintGraphicPage(
            Title,
            [this, canvas](QPainter& painter, const QRectF& page) {
                // The graph keeps its proportions on the page, at the top.
                const qreal scale = std::min(page.width() / canvas.W, page.height() / canvas.H);
                // The smaller factor makes both sides fit: a canvas of 1000 by 800 on a page of
                // 2000 by 3000 gives min(2, 3.75) = 2, so the graph takes 2000 by 1600.
                DrawGraph(painter, QRectF(page.left(), page.top(), canvas.W * scale, canvas.H * scale), true);
            },
            PrinterSource);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// Prints the document as it stands in the card, without rebuilding it, so fonts changed from the
// menu appear on paper too.
void TfrmShowReferencePattern::PrintText() {
    try {
        std::unique_ptr<QPrinter> printer = PrinterSource ? PrinterSource() : ChooseSystemPrinter(this, Title);
        // Without a printer the command ends quietly, with no message.
        if (!printer) return;
        // The list and graphics printers of the settings are real printers; a PDF file has none.
        const bool realPrinter = printer->outputFormat() == QPrinter::NativeFormat;
        if (realPrinter) SelectListPrinter(*printer);
        const Margins& m = GetUserSettings().ReportMargins;
        PrintMargins margins;
        // One positive margin is enough for all four to be taken, zeros included: 20, 0, 0, 0 is
        // used as it is. With none positive, the defaults of PrintMargins stay.
        if (m.Left > 0 || m.Top > 0 || m.Right > 0 || m.Bottom > 0) margins = {m.Left, m.Top, m.Right, m.Bottom};
        PrintOleEdit(*rieRefPattern_->document(), R(Title), margins, *printer);
        if (realPrinter) SelectGraphicsPrinter(*printer);
        // Skipped for a printer that came from PrinterSource.
        if (!PrinterSource) ReportPrintOutput(*printer);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// A wavelength typed while the other one is shown lives only in the edit, so it is fetched before
// the choices are written.
void TfrmShowReferencePattern::StoreChoices() {
    if (showsOther_) choices_.OtherWavelength = Wavelength();
    choices_.Store(store_);
}

// accept and reject both end in done, so the choices are stored whichever way the dialog is
// closed, and before the base class hides it and signals the end.
void TfrmShowReferencePattern::done(int result) {
    StoreChoices();
    QDialog::done(result);
}

}  // namespace qv
