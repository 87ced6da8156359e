/*
 * Shows a written report in a rich-text editor window where the user can reformat, save and print
 * it. Toolbar, menu and ruler act on the editor's text cursor; in return, a move of the cursor
 * runs UpdateToolbar, which sets buttons, size field and ruler markers from the format at the
 * caret. Meanwhile updating_ is set and the formatting handlers do nothing, so that showing a
 * format does not apply it. The report has to be in the document before ShowModal, which drops the
 * first paragraph and makes the rest the starting point for Undo.
 */
#include "ui/reports/ResultsReport.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrinter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "reports/ReportNaming.h"
#include "ui/common/PrintJob.h"
#include "ui/common/QtText.h"
#include "ui/controls/PageSetupDialogs.h"
#include "ui/controls/TextPrinting.h"
#include "ui/reports/RtfWriter.h"

namespace qv {

namespace {

// Copies the stored margins field by field into the type PrintOleEdit takes; both are in
// thousandths of an inch. It is read anew for each print, so a confirmed Page Setup counts from
// the next one on.
PrintMargins ReportMargins() {
    const Margins& m = GetUserSettings().ReportMargins;
    PrintMargins p;
    p.Left = m.Left, p.Top = m.Top, p.Right = m.Right, p.Bottom = m.Bottom;
    return p;
}

// The fixed size matters to the ruler: markers in the lower row sit at y 8 and are 10 high, which
// just fills the ruler's height of 18. The width of 9 gives the half width of 4 used while
// dragging.
QLabel* NewMarker(const QString& text, QWidget* parent) {
    auto* marker = new QLabel(text, parent);
    marker->setFixedSize(9, 10);
    marker->setAlignment(Qt::AlignCenter);
    return marker;
}

}  // namespace

TfrmResultsReport::TfrmResultsReport(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(Q(ResText(Res::GoResultsReportCaption)));
    setObjectName(QStringLiteral("frmResultsReport"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    rieResults_ = new QTextEdit(this);
    rieResults_->setObjectName(QStringLiteral("rieResults"));
    rieResults_->setLineWrapMode(QTextEdit::NoWrap);
    rieResults_->setTabChangesFocus(false);
    rieResults_->document()->setDocumentMargin(6);

    auto* toolbar = new QToolBar(QStringLiteral("Results Report Toolbar"), this);
    QAction* exit = toolbar->addAction(QStringLiteral("Exit"), this, &QDialog::accept);
    exit->setToolTip(QStringLiteral("Exit Results Report Window"));
    toolbar->addSeparator();
    toolbar->addAction(QStringLiteral("Save"), this, [this] { SaveAs(); })->setToolTip(QStringLiteral("Save Results to File"));
    toolbar->addAction(QStringLiteral("Print"), this, [this] { PrintByUser(); })->setToolTip(QStringLiteral("Print Results Report"));
    toolbar->addSeparator();
    actUndo_ = toolbar->addAction(QStringLiteral("Undo"), rieResults_, &QTextEdit::undo);
    actUndo_->setToolTip(QStringLiteral("Undo last Change"));
    actUndo_->setEnabled(false);
    toolbar->addSeparator();
    fontName_ = new QFontComboBox(toolbar);
    toolbar->addWidget(fontName_);
    fontSize_ = new QLineEdit(QStringLiteral("12"), toolbar);
    fontSize_->setMaximumWidth(40);
    toolbar->addWidget(fontSize_);
    toolbar->addAction(QStringLiteral("Font"), this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, rieResults_->currentFont(), this);
        if (ok) {
            QTextCharFormat f;
            f.setFont(font);
            ApplyCharFormat(f);
        }
        rieResults_->setFocus();
    })->setToolTip(QStringLiteral("Show Font Dialog"));
    toolbar->addSeparator();
    QAction* cut = toolbar->addAction(QStringLiteral("Cut"), rieResults_, &QTextEdit::cut);
    QAction* copy = toolbar->addAction(QStringLiteral("Copy"), rieResults_, &QTextEdit::copy);
    toolbar->addAction(QStringLiteral("Paste"), rieResults_, &QTextEdit::paste)->setToolTip(QStringLiteral("Paste from Clipboard"));
    cut->setToolTip(QStringLiteral("Cut to Clipboard"));
    copy->setToolTip(QStringLiteral("Copy to Clipboard"));
    toolbar->addSeparator();
    // These buttons are made without a handler; their signals are connected further down, when the
    // editor and the ruler exist too.
    const auto check = [toolbar](const QString& text, const QString& hint) {
        QAction* a = toolbar->addAction(text);
        a->setCheckable(true);
        a->setToolTip(hint);
        return a;
    };
    actSuperscript_ = check(QStringLiteral("x\u00B2"), QStringLiteral("Superscript Format"));
    actSubscript_ = check(QStringLiteral("x\u2082"), QStringLiteral("Subscript Format"));
    actBold_ = check(QStringLiteral("B"), QStringLiteral("Bold"));
    actItalic_ = check(QStringLiteral("I"), QStringLiteral("Italic"));
    actUnderline_ = check(QStringLiteral("U"), QStringLiteral("Underline"));
    actLeft_ = check(QStringLiteral("Left"), QStringLiteral("Align Left"));
    actCenter_ = check(QStringLiteral("Center"), QStringLiteral("Align Center"));
    actRight_ = check(QStringLiteral("Right"), QStringLiteral("Align Right"));
    // An action group is exclusive by default: checking one alignment unchecks the other two.
    // UpdateToolbar relies on this and only checks the one that applies.
    auto* align = new QActionGroup(this);
    for (QAction* a : {actLeft_, actCenter_, actRight_}) align->addAction(a);
    actBullets_ = check(QStringLiteral("Bullets"), QStringLiteral("Enter Bullets Mode"));
    layout->addWidget(toolbar);

    ruler_ = new QWidget(this);
    ruler_->setFixedHeight(18);
    firstInd_ = NewMarker(QStringLiteral("\u25BC"), ruler_);
    leftInd_ = NewMarker(QStringLiteral("\u25B2"), ruler_);
    rightInd_ = NewMarker(QStringLiteral("\u25B2"), ruler_);
    // The dialog itself watches the markers' mouse events; eventFilter turns them into dragging.
    for (QLabel* m : {firstInd_, leftInd_, rightInd_}) m->installEventFilter(this);
    firstInd_->move(0, 0);
    leftInd_->move(0, 8);
    rightInd_->move(0, 8);
    layout->addWidget(ruler_);
    layout->addWidget(rieResults_, 1);
    status_ = new QStatusBar(this);
    caret_ = new QLabel(status_);
    caret_->setMinimumWidth(120);
    modified_ = new QLabel(status_);
    modified_->setMinimumWidth(60);
    status_->addWidget(caret_);
    status_->addWidget(modified_);
    layout->addWidget(status_);

    QMenu* file = menu->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Save &As..."), QKeySequence(QStringLiteral("Ctrl+S")), this, [this] { SaveAs(); });
    file->addAction(QStringLiteral("Page &Setup"), this, [this] { PageSetup(); });
    file->addAction(QStringLiteral("&Print"), QKeySequence(QStringLiteral("Ctrl+P")), this, [this] { PrintByUser(); });
    file->addAction(QStringLiteral("E&xit"), QKeySequence(QStringLiteral("Alt+X")), this, &QDialog::accept);
    QMenu* edit = menu->addMenu(QStringLiteral("&Edit"));
    QAction* menuUndo = edit->addAction(QStringLiteral("&Undo"), QKeySequence::Undo, rieResults_, &QTextEdit::undo);
    menuUndo->setEnabled(false);
    edit->addAction(QStringLiteral("Cu&t"), QKeySequence::Cut, rieResults_, &QTextEdit::cut);
    edit->addAction(QStringLiteral("&Copy"), QKeySequence::Copy, rieResults_, &QTextEdit::copy);
    edit->addAction(QStringLiteral("&Paste"), QKeySequence::Paste, rieResults_, &QTextEdit::paste);

    connect(actSuperscript_, &QAction::toggled, this, [this](bool on) { SetSuperscript(on); });
    connect(actSubscript_, &QAction::toggled, this, [this](bool on) { SetSubscript(on); });
    // Connects a checkable button to a change of the character format. The format handed to apply
    // is empty, so only the one property it sets is merged and the rest of the selected text's
    // formatting stays as it is.
    const auto style = [this](QAction* a, auto apply) {
        connect(a, &QAction::toggled, this, [this, apply](bool on) {
            if (updating_) return;
            QTextCharFormat f;
            apply(f, on);
            ApplyCharFormat(f);
        });
    };
    style(actBold_, [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    style(actItalic_, [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    style(actUnderline_, [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
    // Alignment listens to triggered, not toggled: the exclusive group also toggles the button
    // that goes up, and setChecked in UpdateToolbar toggles as well, while triggered comes only
    // from the user's choice.
    for (auto [a, alignment] : {std::pair{actLeft_, Qt::AlignLeft}, std::pair{actCenter_, Qt::AlignHCenter},
                                std::pair{actRight_, Qt::AlignRight}})
        connect(a, &QAction::triggered, this, [this, alignment] {
            if (!updating_) rieResults_->setAlignment(alignment);
        });
    connect(actBullets_, &QAction::toggled, this, [this](bool on) {
        if (updating_) return;
        QTextCursor c = rieResults_->textCursor();
        if (on) {
            c.createList(QTextListFormat::ListDisc);
        } else if (QTextList* list = c.currentList()) {
            // The block leaves the list first and its format is fetched afterwards, so that the
            // indent set to 0 is that of a plain paragraph; the bullet's indentation would
            // otherwise remain.
            list->remove(c.block());
            QTextBlockFormat bf = c.blockFormat();
            bf.setIndent(0);
            c.setBlockFormat(bf);
        }
    });
    // Only the family is merged, not the whole font, so a selection with mixed sizes and weights
    // keeps them.
    connect(fontName_, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        if (updating_) return;
        QTextCharFormat f;
        f.setFontFamilies({font.family()});
        ApplyCharFormat(f);
    });
    connect(fontSize_, &QLineEdit::editingFinished, this, [this] { FontSizeEntered(fontSize_->text()); });
    connect(rieResults_, &QTextEdit::cursorPositionChanged, this, [this] { UpdateToolbar(); });
    // The toolbar's Cut and Copy are found by their tooltips. The texts compared here must stay
    // the same as those set above, or the buttons no longer follow the selection.
    connect(rieResults_, &QTextEdit::selectionChanged, this, [this] {
        const bool selected = rieResults_->textCursor().hasSelection();
        for (QAction* a : findChildren<QAction*>())
            if (a->toolTip() == QStringLiteral("Cut to Clipboard") || a->toolTip() == QStringLiteral("Copy to Clipboard"))
                a->setEnabled(selected);
    });
    // Undo is offered exactly when the editor can undo, looked at after every change of the text
    // (the availability signal alone missed the first edits of a written report).
    const auto updateUndo = [this, menuUndo] {
        const bool can = rieResults_->document()->isUndoAvailable();
        actUndo_->setEnabled(can);
        menuUndo->setEnabled(can);
    };
    connect(rieResults_->document(), &QTextDocument::undoAvailable, this, updateUndo);
    connect(rieResults_->document(), &QTextDocument::contentsChanged, this, updateUndo);
    connect(rieResults_->document(), &QTextDocument::modificationChanged, this,
            [this](bool changed) { modified_->setText(changed ? Q(ResText(Res::GoModified)) : QString()); });
    // Nothing is selected yet and no selectionChanged has been sent, so the first state is set by
    // hand.
    cut->setEnabled(false);
    copy->setEnabled(false);
    resize(800, 600);
    UpdateToolbar();
}

// Call it once for each written report: it deletes the first paragraph, whatever it holds. A
// report that begins with a heading has an empty one there, which WriteReportSequence puts before
// the heading. With a single paragraph there is no next block to move to, and nothing is deleted.
int TfrmResultsReport::ShowModal() {
    QTextCursor c(rieResults_->document());
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // Script switching starts afresh, so that no state from earlier use reaches the first press of
    // a button.
    scripts_ = ScriptSwitches{};
    // The report as shown is where the user's editing starts: Undo takes back the user's changes,
    // never the writing of the report itself.
    rieResults_->document()->clearUndoRedoStacks();
    // This and the clearing of the undo stacks come after the deletion above, which is itself an
    // undoable edit and marks the document as modified.
    rieResults_->document()->setModified(false);
    rieResults_->setFocus();
    UpdateToolbar();
    return exec();
}

// Merges Format into the selection, leaving properties it does not set untouched. The cursor c is
// a copy, so without a selection the first call does not reach the editor; the second one gives
// the format to the editor's own cursor, and the text typed next takes it.
void TfrmResultsReport::ApplyCharFormat(const QTextCharFormat& Format) {
    QTextCursor c = rieResults_->textCursor();
    c.mergeCharFormat(Format);
    rieResults_->mergeCurrentCharFormat(Format);
}

// Applies the offset and size that the script switches worked out; without a value there is
// nothing to change and the text stays as it is. A positive offset raises the text, a negative one
// lowers it and 0 puts it back on the line.
void TfrmResultsReport::ApplyScript(const std::optional<ScriptFormat>& f) {
    if (!f) return;
    QTextCharFormat format;
    // The offset is kept as a property of its own beside the alignment because UpdateToolbar reads
    // this property, not the alignment, to decide which script button is down.
    format.setProperty(kVerticalOffsetProperty, f->OffsetTwips);
    format.setVerticalAlignment(f->OffsetTwips > 0   ? QTextCharFormat::AlignSuperScript
                                : f->OffsetTwips < 0 ? QTextCharFormat::AlignSubScript
                                                     : QTextCharFormat::AlignNormal);
    format.setFontPointSize(f->Size);
    ApplyCharFormat(format);
    const QSignalBlocker block(fontSize_);
    fontSize_->setText(QString::number(f->Size));
    UpdateToolbar();
}

// The guard is needed when the user changes from one script to the other: ApplyScript refreshes
// the toolbar, and if that lets the other button up, its toggled signal must not reach Release and
// undo the format just applied.
void TfrmResultsReport::SetSuperscript(bool Pressed) {
    if (!updating_) ApplyScript(Pressed ? scripts_.PressSuperscript() : scripts_.Release());
}

void TfrmResultsReport::SetSubscript(bool Pressed) {
    if (!updating_) ApplyScript(Pressed ? scripts_.PressSubscript() : scripts_.Release());
}

// Runs on Enter and also when the field merely loses the focus, so an unchanged size must not
// touch the text. The current size is rounded just as UpdateToolbar rounds it for display: text of
// 7.5 points shows 8, and leaving the field with 8 compares equal and keeps the 7.5.
void TfrmResultsReport::FontSizeEntered(const QString& Text) {
    if (updating_) return;
    const int current = static_cast<int>(std::lround(rieResults_->currentCharFormat().fontPointSize() > 0
                                                         ? rieResults_->currentCharFormat().fontPointSize()
                                                         : rieResults_->currentFont().pointSizeF()));
    const int size = FontSizeFromText(R(Text.trimmed()), current);
    if (size != current && size > 0) {
        QTextCharFormat f;
        f.setFontPointSize(size);
        ApplyCharFormat(f);
    }
    // The field is written back in every case, so that an entry which gave no usable size is
    // replaced by the current one.
    fontSize_->setText(QString::number(size > 0 ? size : current));
}

// Brings all controls in line with the format at the caret. Changes to the controls send their
// usual signals, which the handlers ignore while updating_ is set; the flag is cleared only at the
// end, so an early return added here would leave the toolbar dead.
void TfrmResultsReport::UpdateToolbar() {
    updating_ = true;
    const QTextCursor c = rieResults_->textCursor();
    // Qt stores the left margin of all lines and an indent of the first line relative to it. A
    // label line of the report has margin 200 and indent -200: its first line starts at 0 and the
    // further lines are 200 to the right of that.
    const QTextBlockFormat bf = c.blockFormat();
    // The ruler speaks of the first line's indent and the further lines' offset from it.
    const RulerMarkers m = RulerMarkerPositions(bf.leftMargin() + bf.textIndent(), -bf.textIndent(), bf.rightMargin(),
                                                ruler_->width());
    // Only x changes; each marker keeps the row it was given in the constructor.
    firstInd_->move(m.First, firstInd_->y());
    leftInd_->move(m.Left, leftInd_->y());
    rightInd_->move(m.Right, rightInd_->y());
    const QTextCharFormat cf = c.charFormat();
    actBold_->setChecked(cf.fontWeight() >= QFont::Bold);
    actItalic_->setChecked(cf.fontItalic());
    actUnderline_->setChecked(cf.fontUnderline());
    actBullets_->setChecked(c.currentList() != nullptr);
    // A format without a point size of its own gives 0 here; the size of the editor's current font
    // stands in for it.
    const double size = cf.fontPointSize() > 0 ? cf.fontPointSize() : rieResults_->currentFont().pointSizeF();
    fontSize_->setText(QString::number(static_cast<int>(std::lround(size))));
    fontName_->setCurrentFont(cf.font());
    // Text that is neither centered nor right-aligned shows as Left, justified text included.
    const Qt::Alignment a = bf.alignment();
    (a & Qt::AlignHCenter ? actCenter_ : a & Qt::AlignRight ? actRight_ : actLeft_)->setChecked(true);
    // Text that never had a script applied lacks the property, which reads as 0.
    const int offset = cf.property(kVerticalOffsetProperty).toInt();
    actSuperscript_->setChecked(ScriptSwitches::ShowsSuperscript(offset));
    actSubscript_->setChecked(ScriptSwitches::ShowsSubscript(offset));
    caret_->setText(CaretText());
    updating_ = false;
}

// Qt counts blocks and positions from 0, the status bar from 1: the start of the text is 1 and 1.
// Because the editor does not wrap, a paragraph is also one line on the screen.
QString TfrmResultsReport::CaretText() const {
    const QTextCursor c = rieResults_->textCursor();
    return Q(CaretPositionText(c.blockNumber() + 1, c.positionInBlock() + 1));
}

bool TfrmResultsReport::ModifiedShown() const { return !modified_->text().isEmpty(); }

// Writes plain text or RTF and returns whether the file was written. Only success clears the
// modified mark, and with it the text in the status bar.
bool TfrmResultsReport::SaveToFile(const QString& File, bool Plain) {
    QByteArray bytes;
    if (Plain) {
        // A picture has no text: it would be written as a "?".
        QString plain = rieResults_->toPlainText();
        plain.remove(QChar::ObjectReplacementCharacter);
        // Plain text is for other programs (editors), which read UTF-8 on this system.
        std::string text = plain.toStdString();
        // Each line feed gets a carriage return before it: "a\nb" becomes "a\r\nb". Going byte by
        // byte is correct for UTF-8, where the bytes of a longer character are never equal to a
        // line feed.
        std::string crlf;
        for (char ch : text) {
            if (ch == '\n') crlf += '\r';
            crlf += ch;
        }
        bytes = QByteArray::fromStdString(crlf);
    } else {
        // The RTF carries the page margins from the settings, so a Page Setup made before saving
        // shows in the file.
        bytes = WriteRtf(*rieResults_->document(), ReportRtfPage(GetUserSettings().ReportMargins));
    }
    // A file that cannot be written is an ordinary failure: the user is told which and why, the
    // text stays as it is (still marked modified) and an old file of that name is left untouched.
    const int err = ReplaceFileContents(QFile::encodeName(File).toStdString(),
                                        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (err != 0) {
        ShowError(ReportWriteFailedLine(R(File), std::strerror(err)));
        return false;
    }
    rieResults_->document()->setModified(false);
    return true;
}

void TfrmResultsReport::SaveAs() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString rtf = QStringLiteral("Rich text format (*.rtf)"), txt = QStringLiteral("Plain text (*.txt)");
    dialog.setNameFilters({rtf, txt});
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    const std::string& folder = GetUserSettings().LastDirectory;
    if (!folder.empty()) dialog.setDirectory(Q(folder));
    // The default suffix follows the chosen filter, so that a name typed without an extension gets
    // the right one.
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, txt](const QString& f) { dialog.setDefaultSuffix(f == txt ? QStringLiteral("txt") : QStringLiteral("rtf")); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const bool plain = dialog.selectedNameFilter() == txt;
    QString name = dialog.selectedFiles().first();
    const QString ext = plain ? QStringLiteral(".txt") : QStringLiteral(".rtf");
    // Makes the extension match the chosen format. A dot counts as the start of an extension only
    // after the last slash: for text, "/x/report.rtf" becomes "/x/report.txt", while "/a.b/report"
    // has its dot in the folder and becomes "/a.b/report.txt".
    if (!name.endsWith(ext, Qt::CaseInsensitive)) name = name.left(name.lastIndexOf(QLatin1Char('.')) > name.lastIndexOf(QLatin1Char('/')) ? name.lastIndexOf(QLatin1Char('.')) : name.size()) + ext;
    SaveToFile(name, plain);
}

// Without a printer it returns silently; any error of the print is shown as one general message in
// place of its own text.
void TfrmResultsReport::PrintReport() {
    if (!HavePrinter()) return;
    if (!PrintQuietly().empty()) ShowError(ResText(Res::GoErrorDuringPrinting));
}

// Prints without asking the user and returns the error text, empty when there was no error.
// Exceptions stop here, so callers have only the string to look at. An empty result also covers
// the case that BeginPrint gives no printer and nothing is printed.
std::string TfrmResultsReport::PrintQuietly() {
    try {
        PrintRequest request;
        request.JobTitle = Q(FileName);
        request.Interactive = false;
        // On the list printer's orientation, as when the user prints from the window.
        request.Orientation = GetUserSettings().ListPrintOrientation ? QPageLayout::Portrait : QPageLayout::Landscape;
        std::unique_ptr<QPrinter> printer = BeginPrint(this, request);
        if (printer) PrintOleEdit(*rieResults_->document(), FileName, ReportMargins(), *printer);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// The interactive counterpart of PrintQuietly: it shows the print dialog and reports an error with
// its own text. The job needs a title even when no file name is set, so the window's caption is
// used then, and the same text is suggested as the name.
void TfrmResultsReport::PrintByUser() {
    PrintRequest request;
    request.JobTitle = Q(FileName.empty() ? ResText(Res::GoResultsReportCaption) : FileName);
    request.SuggestedName = request.JobTitle;
    request.ShowPrintDialog = true;
    request.Orientation = GetUserSettings().ListPrintOrientation ? QPageLayout::Portrait : QPageLayout::Landscape;
    try {
        std::unique_ptr<QPrinter> printer = BeginPrint(this, request);
        if (printer) PrintOleEdit(*rieResults_->document(), FileName, ReportMargins(), *printer);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// m refers to the stored settings themselves. It is written only after the dialog is confirmed, so
// cancelling changes nothing.
void TfrmResultsReport::PageSetup() {
    Margins& m = GetUserSettings().ReportMargins;
    QPrinter printer;
    // With no printer installed the dialog still needs a printer to work on, and a PDF one serves.
    if (!HavePrinter()) printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageMargins(QMarginsF(m.Left / 1000.0, m.Top / 1000.0, m.Right / 1000.0, m.Bottom / 1000.0), QPageLayout::Inch);
    if (!ExecPageSetupDialog(printer, this)) return;
    m = PageMarginsInThousandths(printer);
}

// Turns the marker's position into paragraph indents. It uses markerHalfWidth_, which eventFilter
// sets when the mouse button goes down, so it belongs at the end of a drag.
void TfrmResultsReport::DropMarker(QLabel* Marker) {
    QTextCursor c = rieResults_->textCursor();
    QTextBlockFormat bf = c.blockFormat();
    // The editor keeps a left margin for all lines and an extra indent of the first one; the
    // ruler's first indent is where the first line starts, its left indent the further lines'
    // offset from there.
    int first = static_cast<int>(bf.leftMargin() + bf.textIndent());
    if (Marker == firstInd_) first = FirstIndentFromMarker(Marker->x(), markerHalfWidth_);
    if (Marker == firstInd_ || Marker == leftInd_) {
        // The left marker's position is read even when the first-line marker was dragged: the
        // further lines stay where they are and only their offset from the new first line changes.
        // With a first indent of 50 and an offset of 30, the margin becomes 80 and the text indent
        // -30, so the first line starts at 50 again.
        const int left = LeftIndentFromMarker(leftInd_->x(), markerHalfWidth_, first);
        bf.setLeftMargin(std::max(0, first + left));
        bf.setTextIndent(-left);
    } else {
        bf.setRightMargin(RightIndentFromMarker(Marker->x(), markerHalfWidth_, ruler_->width()));
    }
    c.setBlockFormat(bf);
    // Places the markers by the format now stored, which may differ from where the mouse let go,
    // since the left margin is not allowed below 0.
    UpdateToolbar();
}

// Drags a ruler marker: press picks it up, move shifts only the label, and release hands it to
// DropMarker. The text is thus changed once for each drag, not at every mouse move. Handled events
// return true and go no further; all others take the dialog's usual way.
bool TfrmResultsReport::eventFilter(QObject* watched, QEvent* event) {
    auto* marker = qobject_cast<QLabel*>(watched);
    if (marker && (marker == firstInd_ || marker == leftInd_ || marker == rightInd_)) {
        if (event->type() == QEvent::MouseButtonPress) {
            dragging_ = marker;
            markerHalfWidth_ = marker->width() / 2;
            return true;
        }
        if (event->type() == QEvent::MouseMove && dragging_ == marker) {
            // The position is taken relative to the ruler, because the marker moves under the
            // mouse and its own coordinates move with it. The marker is centered on the pointer:
            // at x 100 with half width 4 its left edge goes to 96.
            const int x = ruler_->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()).x();
            marker->move(x - markerHalfWidth_, marker->y());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && dragging_ == marker) {
            dragging_ = nullptr;
            DropMarker(marker);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qv
