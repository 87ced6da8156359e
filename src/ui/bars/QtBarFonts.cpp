/*
 * Converts between the framework's BarFont and QFont, and keeps the two QFonts and the rotation
 * angle that one manager's windows draw with. The constructor registers Rebuild as a font listener
 * and runs it once; the destructor removes the listener, so the manager must outlive this object.
 */
#include "ui/bars/QtBarFonts.h"

#include <QApplication>
#include <QFontInfo>

#include "bars/BarManager.h"

namespace qv {

QFont ToQFont(const BarFont& Font) {
    QFont f;
    if (!Font.Name.empty()) f.setFamily(QString::fromStdString(Font.Name));
    const int pixels = Font.Height < 0 ? -Font.Height : Font.Height;
    if (pixels > 0) f.setPixelSize(pixels);
    // QFont takes weights from 1 to 1000, so a weight of 0 becomes 1.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(Font.Weight, 1, 1000)));
    f.setItalic(Font.Italic);
    f.setUnderline(Font.Underline);
    f.setStrikeOut(Font.StrikeOut);
    return f;
}

BarFont ToBarFont(const QFont& Font) {
    BarFont f;
    f.Name = Font.family().toStdString();
    // A font set in points reports a pixel size of -1; QFontInfo then gives the size resolved for
    // the screen.
    const int pixels = Font.pixelSize() > 0 ? Font.pixelSize() : QFontInfo(Font).pixelSize();
    f.Height = -pixels;
    f.Weight = Font.weight();
    f.Italic = Font.italic();
    f.Underline = Font.underline();
    f.StrikeOut = Font.strikeOut();
    return f;
}

// Escapement is in tenths of a degree and turns the other way from QPainter: 900 gives -90.
qreal TextRotation(const BarFont& Font) { return -Font.Escapement / 10.0; }

BarFont QtSystemFonts::MenuFont() const { return ToBarFont(QApplication::font("QMenu")); }
BarFont QtSystemFonts::IconTitleFont() const { return ToBarFont(QApplication::font()); }

QtBarFonts::QtBarFonts(TuxBarManager& Manager) : manager_(&Manager) {
    listener_ = Manager.AddFontListener([this] { Rebuild(); });
    Rebuild();
}

QtBarFonts::~QtBarFonts() { manager_->RemoveFontListener(listener_); }

void QtBarFonts::Rebuild() {
    font_ = ToQFont(manager_->Font());
    itemFont_ = ToQFont(manager_->BarFontHandle());
    rotation_ = TextRotation(RotatedBarFont(manager_->BarFontHandle()));
}

}  // namespace qv
