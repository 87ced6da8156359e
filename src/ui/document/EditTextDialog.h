#pragma once
// "Edit Text": the editor of a label of the main graphics. The memo shows the label's text in
// the label's font; the tool bar changes the font (face, size, bold, italic, underline, colour)
// and the orientation. A face that cannot be drawn rotated keeps the text horizontal.
#include <QDialog>
#include <QFont>

#include "graphics/MainGraphicsMouse.h"

class QAction;
class QComboBox;
class QPlainTextEdit;
class QSpinBox;

namespace qv {

class TColorButton;

class TfrmEditText : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditText(QWidget* parent = nullptr);

    // The label (or the empty text of a new one) the dialog starts with.
    void Fill(const LabelEditorState& Editor);
    QString Text() const;
    LabelFont Font() const;
    bool Vertical() const;
    bool Cancelled() const { return FCancelled; }

    QPlainTextEdit& Memo() const { return *memo_; }
    QComboBox& Alignment() const { return *cmbAlign_; }
    QSpinBox& FontSize() const { return *speFontSize_; }
    // The memo's font set from outside the font dialog (the font state is shown again).
    void SetMemoFont(const QFont& Font);

    bool FCancelled = true;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The size, style and colour controls follow the memo's font; the orientation is offered
    // only for an outline face.
    void ShowFontState();
    void SelectFont();
    void SetStyle(int Which, bool On);

    QPlainTextEdit* memo_ = nullptr;
    QAction* btnBold_ = nullptr;
    QAction* btnItalic_ = nullptr;
    QAction* btnUnderline_ = nullptr;
    QSpinBox* speFontSize_ = nullptr;
    TColorButton* clbFontColor_ = nullptr;
    QComboBox* cmbAlign_ = nullptr;
    bool showing_ = false;
};

}  // namespace qv
