#include "ui/document/FilePropertiesDialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "document/Document.h"
#include "document/FileProperties.h"
#include "ui/common/QtText.h"
#include "ui/controls/TextPrinting.h"

namespace qv {

namespace {

QLineEdit* Shown(QWidget* parent, const QString& text, const char* name) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

QString LocalTime(const QDateTime& time) {
    return time.isValid() ? QLocale().toString(time.toLocalTime(), QLocale::LongFormat) : Q(ResText(Res::FpUnknown));
}

}  // namespace

TfrmFileProperties::TfrmFileProperties(const Document& Doc, TFileInfo& Info, QWidget* parent)
    : QDialog(parent), doc_(Doc), info_(Info), fileName_(Doc.Scans[0].SCANNAME.str()) {
    setObjectName(QStringLiteral("TfrmFileProperties"));
    setWindowTitle(Q(ResText(Res::FpPropertiesOf) + " " + FileNameOnly(fileName_)));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->addTab(GeneralPage(), QStringLiteral("&General"));
    pages_->addTab(SummaryPage(), QStringLiteral("&Summary"));
    pages_->addTab(StatisticsPage(), QStringLiteral("St&atistics"));
    pages_->addTab(ContentsPage(), QStringLiteral("&Contents"));
    pages_->addTab(TextPage(false), QStringLiteral("&History"));
    pages_->addTab(TextPage(true), QStringLiteral("&Process log"));
    layout->addWidget(pages_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmFileProperties::cmdOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 480);
}

QWidget* TfrmFileProperties::GeneralPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    const QString name = Q(fileName_);
    const QFileInfo file(name);
    const bool exists = !fileName_.empty() && file.exists();
    auto* icon = new QLabel(page);
    icon->setObjectName(QStringLiteral("imgIcon"));
    QFileIconProvider icons;
    icon->setPixmap((exists ? icons.icon(file) : icons.icon(QFileIconProvider::File)).pixmap(32, 32));
    form->addRow(icon, Shown(page, Q(FileNameOnly(fileName_)), "edtFileName"));
    form->addRow(QStringLiteral("Type:"), Shown(page, Q(PropertiesFileType(fileName_)), "edtFileType"));
    form->addRow(QStringLiteral("Location:"), Shown(page, Q(FolderOf(fileName_)), "edtFileLocation"));
    const QString unknown = Q(ResText(Res::FpUnknown));
    form->addRow(QStringLiteral("Size:"),
                 Shown(page, exists ? Q(PropertiesFileSize(static_cast<std::uint64_t>(file.size()))) : QString(), "edtFileSize"));
    // There is no short (8.3) name on this system.
    form->addRow(QStringLiteral("MS-DOS name:"), Shown(page, QString(), "edtMSDOSName"));
    form->addRow(QStringLiteral("Created:"), Shown(page, exists ? LocalTime(file.birthTime()) : unknown, "edtFileCreated"));
    form->addRow(QStringLiteral("Modified:"), Shown(page, exists ? LocalTime(file.lastModified()) : unknown, "edtFileModified"));
    form->addRow(QStringLiteral("Accessed:"), Shown(page, exists ? LocalTime(file.lastRead()) : unknown, "edtFileAccessed"));
    auto* attributes = new QHBoxLayout;
    const auto box = [&](const char* objectName, const char* caption, bool checked, bool enabled) {
        auto* b = new QCheckBox(QString::fromLatin1(caption), page);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setChecked(checked);
        b->setEnabled(enabled);
        attributes->addWidget(b);
    };
    // Read-only and hidden (a leading ".") come from the file; archive and system have no meaning here.
    box("chkReadOnly", "&Read-only", exists && !file.isWritable(), false);
    box("chkArchive", "Ar&chive", false, false);
    box("chkHidden", "H&idden", exists && file.fileName().startsWith(QLatin1Char('.')), false);
    box("chkSystem", "S&ystem", false, false);
    form->addRow(QStringLiteral("Attributes:"), attributes);
    return page;
}

QWidget* TfrmFileProperties::SummaryPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    const PropertiesSummary s = SummaryOf(info_);
    const std::pair<const char*, const std::string*> fields[] = {
        {"edtTitle", &s.Title},     {"edtTopic", &s.Topic},       {"edtAuthor", &s.Author},
        {"edtManager", &s.Manager}, {"edtCompany", &s.Company},   {"edtCategory", &s.Category},
        {"edtKeywords", &s.Keywords}};
    const char* captions[] = {"&Title:", "T&opic:", "&Author:", "&Manager:", "Com&pany:", "Ca&tegory:", "&Keywords:"};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        auto* edit = new QLineEdit(Q(*fields[i].second), page);
        edit->setObjectName(QString::fromLatin1(fields[i].first));
        edit->setMaxLength(255);
        summary_.push_back(edit);
        form->addRow(QString::fromLatin1(captions[i]), edit);
    }
    comment_ = new QPlainTextEdit(Q(s.Comment), page);
    comment_->setObjectName(QStringLiteral("mmoComment"));
    form->addRow(QStringLiteral("C&omment:"), comment_);
    return page;
}

QWidget* TfrmFileProperties::StatisticsPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Created:"), Shown(page, Q(info_.FILEOPENTIME.str()), "edtCreated"));
    form->addRow(QStringLiteral("Modified:"), Shown(page, Q(doc_.Scans[0].LASTMODDATETIME.str()), "edtModified"));
    form->addRow(QStringLiteral("Printed:"), Shown(page, Q(info_.PRINTTIME.str()), "edtPrinted"));
    form->addRow(QStringLiteral("Last saved by:"), Shown(page, Q(info_.LASTSAVEDNAME.str()), "edtLastSavedBy"));
    form->addRow(QStringLiteral("Revision number:"),
                 Shown(page, QString::number(static_cast<double>(info_.VERSION), 'f', 2), "edtRevisionNumber"));
    form->addRow(QStringLiteral("Total editing time:"), Shown(page, Q(PropertiesEditingTime(info_.EDITINGTIME)), "edtEditingTime"));
    layout->addLayout(form);
    const auto rows = PropertiesStatistics(doc_);
    auto* grid = new QTableWidget(static_cast<int>(rows.size()) - 1, 2, page);
    grid->setObjectName(QStringLiteral("sgdStatistics"));
    grid->setHorizontalHeaderLabels({Q(rows[0].first), Q(rows[0].second)});
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        grid->setItem(static_cast<int>(r - 1), 0, new QTableWidgetItem(Q(rows[r].first)));
        grid->setItem(static_cast<int>(r - 1), 1, new QTableWidgetItem(Q(rows[r].second)));
    }
    grid->setWordWrap(false);
    grid->resizeColumnToContents(0);
    grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid);
    return page;
}

QWidget* TfrmFileProperties::ContentsPage() {
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("lsbContents"));
    for (const std::string& item : PropertiesContents(doc_)) list->addItem(Q(item));
    return list;
}

QWidget* TfrmFileProperties::TextPage(bool Log) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* text = new QTextEdit(page);
    text->setObjectName(Log ? QStringLiteral("RichEditProcessLog") : QStringLiteral("RichEditHistory"));
    text->setReadOnly(true);
    const std::vector<std::string> lines =
        Log ? PropertiesLines(info_.PROCESSLOG, true)
            : PropertiesHistory(doc_.Scans[0].FILECREATOR.str(), info_.PROCESSHISTORY);
    QStringList all;
    for (const std::string& line : lines) all << Q(line);
    text->setPlainText(all.join(QLatin1Char('\n')));
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* copy = new QPushButton(QStringLiteral("Cop&y"), page);
    copy->setObjectName(Log ? QStringLiteral("cmdCopyProcessLog") : QStringLiteral("cmdCopy"));
    copy->setEnabled(false);
    auto* print = new QPushButton(QStringLiteral("P&rint..."), page);
    print->setObjectName(Log ? QStringLiteral("cmdPrintProcessLog") : QStringLiteral("cmdPrint"));
    buttons->addWidget(copy);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    // Copying needs a selection; printing goes through the print path, which offers a PDF file
    // when no printer is installed.
    connect(text, &QTextEdit::copyAvailable, copy, &QPushButton::setEnabled);
    connect(copy, &QPushButton::clicked, text, &QTextEdit::copy);
    connect(print, &QPushButton::clicked, this, [this, Log] { PrintText(Log); });
    text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(text, &QWidget::customContextMenuRequested, this, [this, text, Log](const QPoint& pos) {
        QMenu menu(this);
        QAction* copyItem = menu.addAction(Log ? QStringLiteral("Copy") : QStringLiteral("&Copy"), text, &QTextEdit::copy);
        copyItem->setEnabled(text->textCursor().hasSelection());
        menu.addAction(Log ? QStringLiteral("Select All") : QStringLiteral("Select &All"), text, &QTextEdit::selectAll);
        menu.addAction(Log ? QStringLiteral("Print...") : QStringLiteral("&Print..."), this, [this, Log] { PrintText(Log); });
        menu.exec(text->viewport()->mapToGlobal(pos));
    });
    (Log ? log_ : history_) = text;
    return page;
}

void TfrmFileProperties::PrintText(bool Log) {
    const std::string heading = ResText(Log ? Res::FpProcessLogOf : Res::FpHistoryOf) + " " + FileNameOnly(fileName_);
    try {
        std::unique_ptr<QPrinter> printer = PrinterSource ? PrinterSource() : ChooseSystemPrinter(this, Q(heading));
        if (!printer) return;
        SelectListPrinter(*printer);
        GetUserSettings().ListPrintOrientation = printer->pageLayout().orientation() == QPageLayout::Portrait;
        // The heading goes above a copy of the text: bold, underlined, two points larger, then an
        // empty line; the text in the dialog stays as it is.
        std::unique_ptr<QTextDocument> text((Log ? log_ : history_)->document()->clone());
        QTextCursor cursor(text.get());
        cursor.movePosition(QTextCursor::Start);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setFontUnderline(true);
        bold.setFontPointSize(text->defaultFont().pointSizeF() + 2);
        cursor.insertText(Q(heading), bold);
        cursor.insertBlock();
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        PrintRichEdit(*text, fileName_, *printer);
        SelectGraphicsPrinter(*printer);
        if (!PrinterSource) ReportPrintOutput(*printer);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmFileProperties::cmdOKClick() {
    PropertiesSummary s;
    std::string* fields[] = {&s.Title, &s.Topic, &s.Author, &s.Manager, &s.Company, &s.Category, &s.Keywords};
    for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = R(summary_[i]->text());
    s.Comment = R(comment_->toPlainText());
    ApplySummary(s, info_);
    accept();
}

}  // namespace qv
