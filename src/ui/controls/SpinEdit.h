#pragma once
// Number edits with up/down spin buttons at their right edge: TRealSpinEdit and
// TIntegerSpinEdit. A spin button or the Up and Down arrow keys step Value by Increment; the
// limits, format, key filter and clamping are those of the base edits. Stepping at a limit (with
// Validate) or in a read-only edit only beeps.
#include <cstdint>

#include <QWidget>

#include "ui/controls/NumEdit.h"

class QToolButton;

namespace qv {

// The pair of arrow buttons inside a spin edit (15 wide); they repeat while held.
class SpinButtons : public QWidget {
    Q_OBJECT
public:
    explicit SpinButtons(QWidget* parent);
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

signals:
    void Up();
    void Down();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

// What both spin edits share; Base is TRealEdit or TIntegerEdit.
template <class Base>
class SpinEditBase : public Base {
public:
    explicit SpinEditBase(QWidget* parent);

    bool EditorEnabled() const { return editorEnabled_; }
    // Off: Paste and Cut of the context menu do nothing (Ctrl+V and Ctrl+X still work).
    void SetEditorEnabled(bool value) { editorEnabled_ = value; }
    bool SpinnerVisible() const;
    void SetSpinnerVisible(bool value);
    SpinButtons* Spinner() const { return spinner_; }
    // The minimum height: font height + min(system font height, font height) / 4 + 4 border
    // heights + 2.
    int MinimumEditHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool ContextPasteAllowed() const override { return editorEnabled_ && !this->isReadOnly(); }
    void PlaceSpinner();

    SpinButtons* spinner_;
    bool editorEnabled_ = true;
};

class TRealSpinEdit : public SpinEditBase<TRealEdit> {
    Q_OBJECT
public:
    explicit TRealSpinEdit(QWidget* parent = nullptr);

    float Increment() const { return increment_; }
    void SetIncrement(float value) { increment_ = value; }
    virtual void UpClick();
    virtual void DownClick();

signals:
    void OnUpClick();
    void OnDownClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    float increment_ = 0.1f;
};

class TIntegerSpinEdit : public SpinEditBase<TIntegerEdit> {
    Q_OBJECT
public:
    explicit TIntegerSpinEdit(QWidget* parent = nullptr);

    std::int32_t Increment() const { return increment_; }
    void SetIncrement(std::int32_t value) { increment_ = value; }
    virtual void UpClick();
    virtual void DownClick();

signals:
    void OnUpClick();
    void OnDownClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::int32_t increment_ = 1;
};

}  // namespace qv
