#pragma once
// Number edits with up/down spin buttons at their right edge: TRealSpinEdit and
// TIntegerSpinEdit. A spin button or the Up and Down arrow keys step Value by Increment; the
// limits, format, key filter and clamping are those of the base edits. Stepping at a limit (with
// Validate) or in a read-only edit only beeps.
#include <cstdint>
#include <type_traits>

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

    // The step: Single for the real spin edit (0.1), Integer for the integer one (1).
    using IncrementType = std::conditional_t<std::is_same_v<Base, TRealEdit>, float, std::int32_t>;
    IncrementType Increment() const { return increment_; }
    void SetIncrement(IncrementType value) { increment_ = value; }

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
    // One step up (+1) or down (-1): a beep and false when read-only or (with Validate) at the
    // limit; otherwise Value +/- Increment through the clamping setter, and true.
    bool Step(int direction);

    SpinButtons* spinner_;
    bool editorEnabled_ = true;
    IncrementType increment_ = std::is_same_v<Base, TRealEdit> ? IncrementType(0.1f) : IncrementType(1);
};

class TRealSpinEdit : public SpinEditBase<TRealEdit> {
    Q_OBJECT
public:
    explicit TRealSpinEdit(QWidget* parent = nullptr);

    virtual void UpClick();
    virtual void DownClick();

signals:
    void OnUpClick();
    void OnDownClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TIntegerSpinEdit : public SpinEditBase<TIntegerEdit> {
    Q_OBJECT
public:
    explicit TIntegerSpinEdit(QWidget* parent = nullptr);

    virtual void UpClick();
    virtual void DownClick();

signals:
    void OnUpClick();
    void OnDownClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qv
