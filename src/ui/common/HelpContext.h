#pragma once
// The help context of a window, a page, a control or a menu entry: a property that context help
// (F1, Shift+F1 and a click) reads, walking up from the control to its window. 0 or no property:
// none of its own.
#include <QObject>
#include <QVariant>

namespace qv {

inline constexpr const char* kHelpContextProperty = "helpContext";

inline void SetHelpContext(QObject* Object, int Context) { Object->setProperty(kHelpContextProperty, Context); }
inline int HelpContextOf(const QObject* Object) { return Object->property(kHelpContextProperty).toInt(); }

}  // namespace qv
