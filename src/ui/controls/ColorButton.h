#pragma once
// TColorButton: a push button showing a colour, with a drop-down palette of twenty colours and an
// "other" colour chosen in the colour dialog ("&Other"); with CycleColors a click left of the arrow
// steps through the palette instead. TColorButtonPalette is the drop-down window.
#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>

#include "controls/ColorPalette.h"

class QPushButton;

namespace qv {

class SettingsStore;

// Where a colour button keeps its custom colours: section "<Key>\Colors" of Store (which must
// outlive the button), under the value name "<form>.<button>".
struct CustomColorsPlace {
    QString Key;
    SettingsStore& Store;
};

// Hint text hook: (colour, x, y, hint) may change the hint; an empty hint shows none.
using ColorHintHook = std::function<void(TColor colour, int x, int y, QString& hint)>;

class TColorButtonPalette : public QWidget {
    Q_OBJECT
public:
    explicit TColorButtonPalette(QWidget* owner);
    ~TColorButtonPalette() override;

    TColorArrayClass PaletteColors = DefaultPaletteColors();
    TColorArrayClass CustomColors = DefaultCustomColors();
    TColor OtherColor = 0;
    bool ShowColorHints = true;
    ColorHintHook OnGetColorHintText;

    // The colour handed in as current: its palette cell is highlighted, or it becomes the other
    // colour.
    void SetCurrentColor(TColor colour);
    void SetOtherCaption(const QString& caption);
    PaletteCell Highlight() const { return navigator_.Highlight(); }
    QPushButton* OtherButton() const { return btnOther_; }
    bool ClosedByKeyboard() const { return closedByKeyboard_; }
    bool ColorDialogOpen() const { return dialogOpen_; }

    // "RGB = rrr ggg bbb", then the hook.
    virtual QString GetColorHintText(TColor colour, int x, int y);

signals:
    // A colour was chosen: is-other tells the other swatch or the colour dialog.
    void ColorSelected(bool isOther, TColor colour);
    void Closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SelectCell(PaletteCell cell);
    TColor CellColor(PaletteCell cell) const;
    void OtherClicked();

    QPushButton* btnOther_;
    PaletteNavigator navigator_;
    bool dialogOpen_ = false;
    bool closedByKeyboard_ = false;
};

class TColorButton : public QPushButton {
    Q_OBJECT
public:
    // A button whose custom colours are neither loaded nor saved.
    explicit TColorButton(QWidget* parent = nullptr);
    // A button that loads its custom colours from Place when its palette first opens and saves
    // them there when it goes (an empty key keeps none).
    TColorButton(QWidget* parent, CustomColorsPlace Place);
    ~TColorButton() override;

    QString Version() const { return QStringLiteral("TColorButton v2.60"); }

    TColor Color() const { return color_; }
    // A different colour is stored, its palette index found (the first position holding it, 0
    // when none), the button repainted and OnColorChange emitted.
    void SetColor(TColor colour);
    // 1-based palette index of the colour; 0 when it is not in the palette.
    int PaletteIndex() const { return paletteIndex_; }

    TColorArrayClass PaletteColors() const { return palette_; }
    void SetPaletteColors(const TColorArrayClass& colours) { palette_ = colours; }
    TColorArrayClass CustomColors() const { return custom_; }
    void SetCustomColors(const TColorArrayClass& colours) { custom_ = colours; }
    TColor OtherColor() const { return otherColor_; }
    void SetOtherColor(TColor colour) { otherColor_ = colour; }
    bool CycleColors() const { return cycleColors_; }
    void SetCycleColors(bool value) { cycleColors_ = value; }
    bool ShowColorHints() const { return showHints_; }
    void SetShowColorHints(bool value) { showHints_ = value; }
    QString OtherBtnCaption() const { return otherCaption_; }
    void SetOtherBtnCaption(const QString& caption) { otherCaption_ = caption; }
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    // The settings key under which the custom colours are kept (given at construction); empty:
    // neither loaded nor saved.
    QString CustomColorsKey() const { return customPlace_ ? customPlace_->Key : QString(); }
    ColorHintHook OnGetColorHintText;

    // The open palette; nullptr while closed.
    TColorButtonPalette* Palette() const { return paletteWindow_; }

    virtual void SetDefaultColors();
    virtual QString GetCustomColorsValueName() const;
    virtual void SaveCustomColors();
    virtual void LoadCustomColors();
    virtual void ColorChanged() { emit OnColorChange(this); }

signals:
    void OnColorChange(TColorButton* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TColorButton(QWidget* parent, std::optional<CustomColorsPlace> Place);
    void HandleClick();
    void SetPaletteIndex(int index);
    void OpenPalette();
    void PaletteClosed();

    TColor color_ = 0;
    int paletteIndex_ = 0;
    TColorArrayClass palette_ = DefaultPaletteColors();
    TColorArrayClass custom_ = DefaultCustomColors();
    TColor otherColor_ = 0;
    bool cycleColors_ = false;
    bool showHints_ = true;
    bool flat_ = false;
    bool mouseOver_ = false;
    bool customLoaded_ = false;
    int lastPressX_ = -1;
    bool swallowNextClick_ = false;
    QElapsedTimer closedAt_;
    QString otherCaption_ = QStringLiteral("&Other");
    // Where the custom colours are kept; none: they are neither loaded nor saved.
    const std::optional<CustomColorsPlace> customPlace_;
    QString customValueName_;
    TColorButtonPalette* paletteWindow_ = nullptr;
};

}  // namespace qv
