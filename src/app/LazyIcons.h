#pragma once
// Standard pictures of the style made when they are first drawn. Making a picture reads image
// files and loads the image plug-ins; most of those the start asks for (the commands' icons, the
// toolbars' extension buttons) are drawn long after the main window is up, or never.
#include <QIcon>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>

namespace qv {

// The picture Pixmap of Style (the application's style when none), made when first asked for.
// Widget is handed to the style then, if it still exists.
QIcon LazyStandardIcon(QStyle::StandardPixmap Pixmap, const QStyle* Style = nullptr, const QWidget* Widget = nullptr);

// The application's style with the toolbars' extension-button pictures made when first drawn;
// everything else is the base style's.
class LazyIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace qv
