#pragma once
// The "Properties of <file>" dialog (TfrmFileProperties): the document's file on disk, the summary
// texts the user edits, statistics, contents, and the modification history and process log, which
// can be copied and printed. It edits a copy of the document's file information.
#include <functional>
#include <memory>

#include <QDialog>

#include "core/DocumentRecords.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace qv {

class Document;

class TfrmFileProperties : public QDialog {
    Q_OBJECT
public:
    TfrmFileProperties(const Document& Doc, TFileInfo& Info, QWidget* parent = nullptr);
    QTabWidget* Pages() const { return pages_; }
    QTextEdit* History() const { return history_; }
    QTextEdit* ProcessLog() const { return log_; }
    // OK: the summary texts into the file information.
    void cmdOKClick();
    // "P&rint..." of the history (Log false) or the process log.
    void PrintText(bool Log);
    // The printer of the print buttons; unset: the program's print path (a PDF file the user names
    // when no printer is installed). Tests replace it.
    std::function<std::unique_ptr<QPrinter>()> PrinterSource;

private:
    QWidget* GeneralPage();
    QWidget* SummaryPage();
    QWidget* StatisticsPage();
    QWidget* ContentsPage();
    QWidget* TextPage(bool Log);

    const Document& doc_;
    TFileInfo& info_;
    std::string fileName_;
    QTabWidget* pages_ = nullptr;
    std::vector<QLineEdit*> summary_;
    QPlainTextEdit* comment_ = nullptr;
    QTextEdit* history_ = nullptr;
    QTextEdit* log_ = nullptr;
};

}  // namespace qv
