#include "ui/controls/ColorButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QColorDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

#include "core/Boundary.h"
#include "core/SettingsStore.h"

namespace qv {

namespace {

QColor ToQColor(TColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

// One 1-pixel frame inside r.
void Frame(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    r.adjust(1, 1, -1, -1);
}

void DrawCell(QPainter& p, QRect r, const QColor& colour, bool highlighted, const QPalette& pal) {
    if (highlighted) {
        Frame(p, r, pal.color(QPalette::Shadow), pal.color(QPalette::Shadow));
        Frame(p, r, pal.color(QPalette::Light), pal.color(QPalette::Light));
        Frame(p, r, pal.color(QPalette::Shadow), pal.color(QPalette::Shadow));
    } else {
        Frame(p, r, pal.color(QPalette::Window), pal.color(QPalette::Window));
        Frame(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
        Frame(p, r, pal.color(QPalette::Shadow), pal.color(QPalette::Midlight));
    }
    p.fillRect(r.adjusted(0, 0, 1, 1), colour);
}

}  // namespace

// ---- The palette window --------------------------------------------------------------------------

TColorButtonPalette::TColorButtonPalette(QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), btnOther_(new QPushButton(QStringLiteral("&Other"), this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMouseReplay);  // the click that closes the palette does not reach the button
    setMouseTracking(true);
    OtherColor = FromQColor(palette().color(QPalette::Button));
    btnOther_->setFocusPolicy(Qt::NoFocus);
    btnOther_->setGeometry(0, kPaletteOtherButtonTop, kPaletteClientWidth - 22, kPaletteOtherButtonHeight);
    setFixedSize(kPaletteClientWidth, kPaletteOtherButtonTop + kPaletteOtherButtonHeight + 2);
    connect(btnOther_, &QPushButton::clicked, this, &TColorButtonPalette::OtherClicked);
}

TColorButtonPalette::~TColorButtonPalette() = default;

void TColorButtonPalette::SetOtherCaption(const QString& caption) { btnOther_->setText(caption); }

void TColorButtonPalette::SetCurrentColor(TColor colour) {
    const int index = PaletteIndexOf(PaletteColors, colour);
    if (index > 0) {
        navigator_.SetHighlight({(index - 1) % PaletteColors.XSize() + 1, (index - 1) / PaletteColors.XSize() + 1});
    } else {
        OtherColor = colour;
        navigator_.SetHighlight({});
    }
    update();
}

TColor TColorButtonPalette::CellColor(PaletteCell cell) const {
    return cell.IsOther() ? OtherColor : PaletteColors.Get(cell.x, cell.y);
}

QString TColorButtonPalette::GetColorHintText(TColor colour, int x, int y) {
    QString hint = QString::fromLatin1(ColorHintText(colour));
    if (OnGetColorHintText) OnGetColorHintText(colour, x, y, hint);
    return hint;
}

void TColorButtonPalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 5; ++y) DrawCell(p, ToQRect(PaletteCellRect(x, y)), ToQColor(PaletteColors.Get(x, y)), false, pal);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(2, kPaletteSeparatorY, width() - 2, kPaletteSeparatorY);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(2, kPaletteSeparatorY + 1, width() - 2, kPaletteSeparatorY + 1);
    const QRect other = ToQRect(PaletteOtherRect(width(), kPaletteOtherButtonTop, kPaletteOtherButtonHeight));
    DrawCell(p, other, ToQColor(OtherColor), false, pal);
    const PaletteCell h = navigator_.Highlight();
    if (h.IsPalette()) DrawCell(p, ToQRect(PaletteCellRect(h.x, h.y)), ToQColor(CellColor(h)), true, pal);
    else if (h.IsOther()) DrawCell(p, other, ToQColor(OtherColor), true, pal);
}

void TColorButtonPalette::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const PaletteCell cell = PaletteHitTest(pos.x(), pos.y(), width());
    if (!(cell == navigator_.Highlight())) {
        navigator_.SetHighlight(cell);
        update();
    }
}

void TColorButtonPalette::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    SelectCell(PaletteHitTest(pos.x(), pos.y(), width()));
    close();
}

void TColorButtonPalette::SelectCell(PaletteCell cell) {
    if (cell.IsValid()) emit ColorSelected(cell.IsOther(), CellColor(cell));
}

void TColorButtonPalette::keyPressEvent(QKeyEvent* event) {
    using K = PaletteNavigator::Key;
    switch (event->key()) {
    case Qt::Key_Left: navigator_.Press(K::Left); break;
    case Qt::Key_Right: navigator_.Press(K::Right); break;
    case Qt::Key_Up: navigator_.Press(K::Up); break;
    case Qt::Key_Down: navigator_.Press(K::Down); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SelectCell(navigator_.Highlight());
        [[fallthrough]];
    case Qt::Key_Escape:
        closedByKeyboard_ = true;
        close();
        return;
    default: return;
    }
    update();
}

void TColorButtonPalette::closeEvent(QCloseEvent* event) {
    if (dialogOpen_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    emit Closed();
}

bool TColorButtonPalette::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const PaletteCell cell = PaletteHitTest(help->pos().x(), help->pos().y(), width());
        QString hint;
        QRect area;
        if (ShowColorHints && cell.IsValid()) {
            area = cell.IsOther() ? ToQRect(PaletteOtherRect(width(), kPaletteOtherButtonTop, kPaletteOtherButtonHeight))
                                  : ToQRect(PaletteCellRect(cell.x, cell.y));
            hint = GetColorHintText(CellColor(cell), help->pos().x(), help->pos().y());
        }
        if (hint.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(mapToGlobal(QPoint(area.left(), area.bottom() + 8)), hint, this, area);
        return true;
    }
    return QWidget::event(event);
}

void TColorButtonPalette::OtherClicked() {
    QColorDialog dialog(ToQColor(OtherColor), parentWidget() ? parentWidget()->window() : nullptr);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    for (int i = 1; i <= 16; ++i)  // custom colour (x, y) is slot (y - 1) * 8 + (x - 1)
        QColorDialog::setCustomColor(i - 1, ToQColor(CustomColors.Get(i)));
    dialogOpen_ = true;
    hide();
    const bool ok = dialog.exec() == QDialog::Accepted;
    dialogOpen_ = false;
    if (ok) {
        OtherColor = FromQColor(dialog.currentColor());
        for (int i = 1; i <= 16; ++i) CustomColors.Set(i, FromQColor(QColorDialog::customColor(i - 1)));
        emit ColorSelected(true, OtherColor);
    }
    close();
}

// ---- The button --------------------------------------------------------------------------------

TColorButton::TColorButton(QWidget* parent) : TColorButton(parent, std::nullopt) {}

TColorButton::TColorButton(QWidget* parent, CustomColorsPlace Place)
    : TColorButton(parent, std::optional<CustomColorsPlace>(std::move(Place))) {}

TColorButton::TColorButton(QWidget* parent, std::optional<CustomColorsPlace> Place)
    : QPushButton(parent), customPlace_(std::move(Place)) {
    resize(45, 22);
    SetDefaultColors();
    connect(this, &QPushButton::clicked, this, &TColorButton::HandleClick);
}

TColorButton::~TColorButton() {
    if (paletteWindow_) {
        disconnect(paletteWindow_, nullptr, this, nullptr);
        paletteWindow_->deleteLater();
    }
    // An ordinary failure to keep the custom colours is dropped: they are a convenience, and the
    // window that closes cannot ask what to do.
    InDestructor(GetNotifier(), [this] { SaveCustomColors(); });
}

void TColorButton::SetDefaultColors() {
    palette_ = DefaultPaletteColors();
    custom_ = DefaultCustomColors();
    otherColor_ = FromQColor(palette().color(QPalette::Button));
}

void TColorButton::SetColor(TColor colour) {
    if (colour == color_) return;
    color_ = colour;
    paletteIndex_ = PaletteIndexOf(palette_, colour);
    update();
    ColorChanged();
}

void TColorButton::SetPaletteIndex(int index) {
    if (index == paletteIndex_ || index < 0 || index > palette_.Count()) return;
    paletteIndex_ = index;
    color_ = index == 0 ? otherColor_ : palette_.Get(index);
    update();
    ColorChanged();
}

void TColorButton::SetFlat(bool value) {
    flat_ = value;
    update();
}

void TColorButton::mousePressEvent(QMouseEvent* event) {
    lastPressX_ = event->position().toPoint().x();
    // Only the press that closed the palette (when the platform hands it on to the button) is
    // swallowed; a later press is a click of its own.
    if (swallowNextClick_ && closedAt_.isValid() && closedAt_.elapsed() > QApplication::doubleClickInterval())
        swallowNextClick_ = false;
    QPushButton::mousePressEvent(event);
}

void TColorButton::HandleClick() {
    const int x = lastPressX_;
    lastPressX_ = -1;
    if (swallowNextClick_) {
        swallowNextClick_ = false;
        return;
    }
    if (paletteWindow_) {  // a click on the button while the palette is open only closes it
        paletteWindow_->close();
        return;
    }
    if (cycleColors_ && x >= 0 && x <= width() - 13) {
        SetPaletteIndex(NextCycleIndex(paletteIndex_, palette_.Count()));
        return;
    }
    OpenPalette();
}

void TColorButton::OpenPalette() {
    if (paletteWindow_) return;
    paletteWindow_ = new TColorButtonPalette(this);
    TColorButtonPalette& p = *paletteWindow_;
    p.ShowColorHints = showHints_;
    p.SetOtherCaption(otherCaption_);
    p.OtherColor = otherColor_;
    p.PaletteColors = palette_;
    p.CustomColors = custom_;
    p.SetCurrentColor(color_);
    p.OnGetColorHintText = OnGetColorHintText;
    connect(&p, &TColorButtonPalette::ColorSelected, this, [this](bool isOther, TColor colour) {
        if (isOther) otherColor_ = colour;
        SetColor(colour);
        if (isOther) paletteIndex_ = PaletteIndexOf(palette_, colour);
    });
    connect(&p, &TColorButtonPalette::Closed, this, &TColorButton::PaletteClosed);

    const QPoint below = mapToGlobal(QPoint(0, 0));
    const QRect work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
    int left = 0, top = 0;
    PalettePosition(TRect{below.x(), below.y(), below.x() + width(), below.y() + height()}, p.height(), p.width(),
                    TRect{work.left(), work.top(), work.right() + 1, work.bottom() + 1}, left, top);
    p.move(left, top);
    setDown(true);
    p.show();
    p.setFocus();
}

void TColorButton::PaletteClosed() {
    if (!paletteWindow_) return;
    custom_ = paletteWindow_->CustomColors;  // the colour dialog may have changed them
    if (!paletteWindow_->ClosedByKeyboard() && rect().contains(mapFromGlobal(QCursor::pos()))) {
        swallowNextClick_ = true;
        closedAt_.start();
    }
    paletteWindow_ = nullptr;
    setDown(false);
    update();
}

void TColorButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool pressed = isDown() || paletteWindow_ != nullptr;
    if (pressed) option.state |= QStyle::State_Sunken;
    if (flat_ && !mouseOver_ && !hasFocus() && !pressed) option.features |= QStyleOptionButton::Flat;
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect inner = rect().adjusted(3, 3, -3, -3);
    if (pressed) inner.translate(1, 1);
    if (hasFocus() && isDefault()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = inner;
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
    QRect bar = inner.adjusted(1, 1, -3, -2);
    bar.setRight(bar.right() - 10);
    p.setPen(palette().color(QPalette::WindowText));
    if (isEnabled()) p.setBrush(ToQColor(color_));
    else p.setBrush(QBrush(palette().color(QPalette::Dark), Qt::Dense4Pattern));
    p.drawRect(bar.adjusted(0, 0, -1, -1));

    const int sx = bar.right() + 3;
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(sx, bar.top(), sx, bar.bottom());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(sx + 1, bar.top(), sx + 1, bar.bottom());

    // the arrow: a small down-pointing triangle right of the separator
    const int cx = sx + 6, cy = inner.center().y() + (pressed ? 1 : 0);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Dark));
    const QPoint arrow[3] = {QPoint(cx - 3, cy - 1), QPoint(cx + 3, cy - 1), QPoint(cx, cy + 2)};
    p.drawPolygon(arrow, 3);
}

void TColorButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    mouseOver_ = true;
    if (flat_) update();
}

void TColorButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    mouseOver_ = false;
    if (flat_) update();
}

void TColorButton::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    if (!customLoaded_) LoadCustomColors();
}

QString TColorButton::GetCustomColorsValueName() const {
    return QString::fromStdString(CustomColorsValueName(
        parentWidget() ? parentWidget()->objectName().toStdString() : std::string(), objectName().toStdString()));
}

void TColorButton::LoadCustomColors() {
    if (CustomColorsKey().isEmpty()) return;
    customValueName_ = GetCustomColorsValueName();
    customLoaded_ = true;
    const std::string section = customPlace_->Key.toStdString() + "\\Colors";
    const std::string text = customPlace_->Store.ReadString(section, customValueName_.toStdString(), "");
    if (!text.empty()) custom_ = ParseCustomColorsText(text);
}

void TColorButton::SaveCustomColors() {
    if (CustomColorsKey().isEmpty()) return;
    if (customValueName_.isEmpty()) customValueName_ = GetCustomColorsValueName();
    const std::string section = customPlace_->Key.toStdString() + "\\Colors";
    customPlace_->Store.WriteString(section, customValueName_.toStdString(), CustomColorsText(custom_));
}

}  // namespace qv
