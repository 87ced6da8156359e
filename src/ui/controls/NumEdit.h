#pragma once
// Single-line edits for numbers: TRealEdit, TIntegerEdit and TCardinalEdit on the common base
// TCommonEdit. Every typed, pasted, cut or deleted key is judged on the text it would leave (the
// candidate text), so the text always stays a number or the beginning of one; leaving the field
// reads the value, clamps it to MinValue .. MaxValue when Validate is set, and writes it back with
// FormatString, before editingFinished is emitted; Enter does the same, and an Enter that had to
// clamp goes no further (the default button waits). A clamp shows the warning colour, beeps and
// emits Underflow or Overflow.
#include <cstdint>

#include <QColor>
#include <QLineEdit>
#include <QString>

#include "controls/NumericText.h"

namespace qv {

class TCommonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCommonEdit(QWidget* parent = nullptr);

    bool Validate() const { return validate_; }
    // Setting it reformats the text.
    void SetValidate(bool value);
    QString FormatString() const { return formatString_; }
    // Setting it reformats the text.
    void SetFormatString(const QString& value);
    QColor ColorNormal() const { return colorNormal_; }
    void SetColorNormal(const QColor& value);
    QColor ColorWarning() const { return colorWarning_; }
    void SetColorWarning(const QColor& value) { colorWarning_ = value; }
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool value) { autoSelect_ = value; }
    // The colour the text shows now (ColorNormal or ColorWarning).
    QColor FontColor() const;

    // The decimal separator of the locale the edit converts with.
    QChar DecimalSeparator() const;

    // Whether a typed character may be applied (the key filter).
    virtual bool CanAcceptKey(QChar key);
    // Insert, delete or reject; the base rejects every key.
    virtual KeyAction GetKeyAction(QChar key);
    // Rewrites the text from the current value; nothing in the base.
    virtual void Reformat() {}
    // Judges a candidate text; true in the base.
    virtual bool IsTextValid(const QString& candidate);
    // Validate is on and the value read lies outside the limits: leaving the field would clamp it.
    virtual bool OutOfRange() const { return false; }

signals:
    void Underflow();
    void Overflow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Sets the colour and reports a clamp (colour, beep, event, in that order).
    void ReportClamp(ClampSide side);
    // Paste and cut as the key handling does them; false when the text would not stay valid.
    bool PasteChecked();
    bool CutChecked();
    // The key action and validity of a kind of number, with the edit's decimal separator.
    KeyAction KindKeyAction(NumberKind kind, QChar key) const;
    bool KindTextValid(NumberKind kind, const QString& candidate) const;
    // Clamps, reports the clamp and writes the value with FormatString.
    template <class T>
    void WriteClamped(T value, T minValue, T maxValue);
    // Whether the context menu may paste and cut (the spin edits' EditorEnabled).
    virtual bool ContextPasteAllowed() const { return !isReadOnly(); }

private:
    void SetFontColor(const QColor& colour);
    // Reformat on finishing an edit (leaving the field, Enter), keeping the modified flag.
    void ReformatTyped();
    // Reformat on setting Validate or FormatString; quiet while the field is not on screen.
    void ReformatSetting();
    EditSelection Selection() const;
    // The text that a deletion by word or to the end of the line would leave.
    QString TextAfterDeletion(QKeyEvent* event) const;

    bool validate_ = false;
    QString formatString_;
    QColor colorNormal_ = Qt::black;
    QColor colorWarning_ = Qt::red;
    bool autoSelect_ = true;
    bool settingUp_ = false;  // a clamp now is no news to the user
};

class TRealEdit : public TCommonEdit {
    Q_OBJECT
public:
    explicit TRealEdit(QWidget* parent = nullptr);

    long double MinValue() const { return min_; }
    long double MaxValue() const { return max_; }
    // The limits are stored only: the text is neither validated nor reformatted.
    void SetMinValue(long double value) { min_ = value; }
    void SetMaxValue(long double value) { max_ = value; }
    // The text converted with the locale; empty text reads 0, a text that does not convert reads
    // MinValue. Never clamped. While the edit shows the text SetValue wrote, the value written
    // (with all its decimals, however few the format shows).
    long double Value() const;
    // Clamped, then written with FormatString.
    void SetValue(long double value);

    KeyAction GetKeyAction(QChar key) override;
    void Reformat() override { SetValue(Value()); }
    bool IsTextValid(const QString& candidate) override;
    // Compared in double precision: a limit given as a double (0.05) shown with enough decimals
    // reads back as that limit.
    bool OutOfRange() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    long double min_ = 0, max_ = 0;
    // The text SetValue wrote and the value it stands for.
    QString writtenText_;
    long double writtenValue_ = 0;
};

class TIntegerEdit : public TCommonEdit {
    Q_OBJECT
public:
    explicit TIntegerEdit(QWidget* parent = nullptr);

    std::int32_t MinValue() const { return min_; }
    std::int32_t MaxValue() const { return max_; }
    void SetMinValue(std::int32_t value) { min_ = value; }
    void SetMaxValue(std::int32_t value) { max_ = value; }
    std::int32_t Value() const;
    void SetValue(std::int32_t value);

    KeyAction GetKeyAction(QChar key) override;
    void Reformat() override { SetValue(Value()); }
    bool IsTextValid(const QString& candidate) override;
    bool OutOfRange() const override { return Validate() && (Value() < MinValue() || Value() > MaxValue()); }

private:
    std::int32_t min_ = 0, max_ = 0;
};

class TCardinalEdit : public TCommonEdit {
    Q_OBJECT
public:
    explicit TCardinalEdit(QWidget* parent = nullptr);

    std::uint32_t MinValue() const { return min_; }
    std::uint32_t MaxValue() const { return max_; }
    void SetMinValue(std::uint32_t value) { min_ = value; }
    void SetMaxValue(std::uint32_t value) { max_ = value; }
    std::uint32_t Value() const;
    void SetValue(std::uint32_t value);

    KeyAction GetKeyAction(QChar key) override;
    void Reformat() override { SetValue(Value()); }
    bool IsTextValid(const QString& candidate) override;
    bool OutOfRange() const override { return Validate() && (Value() < MinValue() || Value() > MaxValue()); }

private:
    std::uint32_t min_ = 0, max_ = 0;
};

// Clamps every enabled number field under Root whose value lies outside its limits, as leaving the
// field does (warning colour, beep). True when one was clamped: a dialog about to take its values
// then stays open, so that the user sees what the fields now hold before confirming them.
bool ClampOutOfRangeFields(QWidget& Root);

}  // namespace qv
