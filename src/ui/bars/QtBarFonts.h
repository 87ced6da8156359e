#pragma once
// The bar managers' fonts as QFonts: the system's menu font (QApplication::font("QMenu")) and
// icon-title font (the application font) for the library, and per manager the font objects the
// bar windows draw with, rebuilt whenever the manager's fonts change.
#include <QFont>

#include "bars/BarFonts.h"

namespace qv {

class TuxBarManager;

// A negative height is the character height in pixels, a positive one the cell height; the
// QFont takes either as its pixel size.
QFont ToQFont(const BarFont& Font);
BarFont ToBarFont(const QFont& Font);
// The angle QPainter::rotate takes for the font's text line (clockwise degrees).
qreal TextRotation(const BarFont& Font);

class QtSystemFonts : public BarSystemFonts {
public:
    BarFont MenuFont() const override;
    BarFont IconTitleFont() const override;
};

class QtBarFonts {
public:
    explicit QtBarFonts(TuxBarManager& Manager);
    ~QtBarFonts();
    QtBarFonts(const QtBarFonts&) = delete;
    QtBarFonts& operator=(const QtBarFonts&) = delete;

    // The manager's font, the item font (the bar font) and the item font of vertical bars that
    // rotate (drawn turned by RotatedAngle()).
    const QFont& Font() const { return font_; }
    const QFont& ItemFont() const { return itemFont_; }
    const QFont& RotatedFont() const { return itemFont_; }
    qreal RotatedAngle() const { return rotation_; }

private:
    void Rebuild();

    TuxBarManager* manager_;
    int listener_ = 0;
    QFont font_, itemFont_;
    qreal rotation_ = 0;
};

}  // namespace qv
