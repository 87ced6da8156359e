#include "app/LazyIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QWidget>

#include <optional>

namespace qv {
namespace {

class StandardIconEngine : public QIconEngine {
public:
    StandardIconEngine(QStyle::StandardPixmap Pixmap, const QStyle* Style, const QWidget* Widget)
        : pixmap_(Pixmap), style_(const_cast<QStyle*>(Style)), widget_(const_cast<QWidget*>(Widget)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new StandardIconEngine(*this); }

private:
    const QIcon& Icon() {
        if (!icon_) {
            const QStyle* style = style_ ? style_.data() : QApplication::style();
            icon_ = style->standardIcon(pixmap_, nullptr, widget_.data());
        }
        return *icon_;
    }
    QStyle::StandardPixmap pixmap_;
    QPointer<QStyle> style_;
    QPointer<QWidget> widget_;
    std::optional<QIcon> icon_;
};

}  // namespace

QIcon LazyStandardIcon(QStyle::StandardPixmap Pixmap, const QStyle* Style, const QWidget* Widget) {
    return QIcon(new StandardIconEngine(Pixmap, Style, Widget));
}

QIcon LazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const {
    const bool extension = standardIcon == SP_ToolBarHorizontalExtensionButton ||
                           standardIcon == SP_ToolBarVerticalExtensionButton;
    // Their picture follows the application's direction (an option's own direction is not kept).
    if (extension) return LazyStandardIcon(standardIcon, baseStyle(), widget);
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

}  // namespace qv
