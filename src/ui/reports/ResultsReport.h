#pragma once
// "Results Report": a small rich-text editor. Report generators fill its editor while it is
// hidden and print, copy or show it; shown, the user edits the text (fonts, sizes, styles,
// super- and subscript, alignment, bullets, indents on the ruler), saves it as RTF (our own
// writer) or plain text, sets up the page and prints it with header and footer.
#include <string>

#include <QDialog>

#include "core/ResultsReportRules.h"

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

namespace qv {

class TfrmResultsReport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmResultsReport(QWidget* Parent = nullptr);

    QTextEdit* Editor() const { return rieResults_; }
    // The name put in for "&[File]" when printing.
    std::string FileName;

    // Shows the window modally: the first line of the text goes, the editor is prepared.
    int ShowModal();
    // Prints the text with the "Results report" margins; with no printer nothing happens. A
    // failure shows "Error during printing.".
    void PrintReport();
    // Prints the text with the "Results report" margins without asking or showing anything: the
    // reason when it could not be printed (no printer among them), else empty.
    std::string PrintQuietly();
    // Writes the text as RTF, or as plain text (Plain); the editor keeps its formatting. False,
    // with an error box naming the file and the reason, when it cannot be written.
    bool SaveToFile(const QString& File, bool Plain);

    // The toolbar's formatting commands (the buttons call them).
    void SetSuperscript(bool Pressed);
    void SetSubscript(bool Pressed);
    void FontSizeEntered(const QString& Text);
    // Toolbar, ruler and status bar brought in line with the selection.
    void UpdateToolbar();

    QString CaretText() const;
    bool ModifiedShown() const;
    QLabel* FirstIndMarker() const { return firstInd_; }
    QLabel* LeftIndMarker() const { return leftInd_; }
    QLabel* RightIndMarker() const { return rightInd_; }
    QAction* SuperscriptAction() const { return actSuperscript_; }
    QAction* SubscriptAction() const { return actSubscript_; }
    QLineEdit* FontSizeEdit() const { return fontSize_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SaveAs();
    void PrintByUser();
    void PageSetup();
    void ApplyCharFormat(const QTextCharFormat& Format);
    // Puts the raised, lowered or normal run the script switches answered on the selection.
    void ApplyScript(const std::optional<ScriptFormat>& Format);
    void DropMarker(QLabel* Marker);

    ScriptSwitches scripts_;
    bool updating_ = false;
    int markerHalfWidth_ = 0;
    QLabel* dragging_ = nullptr;
    QTextEdit* rieResults_;
    QWidget* ruler_;
    QLabel* firstInd_;
    QLabel* leftInd_;
    QLabel* rightInd_;
    QFontComboBox* fontName_;
    QLineEdit* fontSize_;
    QAction* actUndo_;
    QAction* actBold_;
    QAction* actItalic_;
    QAction* actUnderline_;
    QAction* actSuperscript_;
    QAction* actSubscript_;
    QAction* actLeft_;
    QAction* actCenter_;
    QAction* actRight_;
    QAction* actBullets_;
    QStatusBar* status_;
    QLabel* caret_;
    QLabel* modified_;
};

}  // namespace qv
