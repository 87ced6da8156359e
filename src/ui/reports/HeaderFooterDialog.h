#pragma once
// "Header & Footer": the header and footer texts, fonts and switches of every printed page.
// The texts keep only their allowed characters (FilterHeaderFooterText); the settings are
// written on OK only.
#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qv {

class TfrmHeaderFooter : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHeaderFooter(QWidget* Parent = nullptr);

    // Page 0 header, 1 footer; Column 0 left, 1 centre, 2 right.
    QPlainTextEdit* Edit(int Page, int Column) const { return edits_[Page][Column]; }
    QCheckBox* PrintCheck(int Page) const { return checks_[Page]; }
    // A field button: inserts Field at the caret of the page's last entered edit.
    void InsertField(int Page, const QString& Field);
    // The font button's result applied to the three edits of the page.
    void SetPageFont(int Page, const QFont& Font);
    // Stores everything in the user settings and closes (OK).
    void Store();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Clean(QPlainTextEdit* Edit);

    QTabWidget* pages_;
    QCheckBox* checks_[2];
    QPlainTextEdit* edits_[2][3];
    int entered_[2] = {0, 0};
    bool cleaning_ = false;
};

}  // namespace qv
