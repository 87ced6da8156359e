#pragma once
// What the window system itself says about the keyboard, for the checks that must not trust the
// key events the program happened to see: a release eaten by a modal loop or by a window that
// closed under the key would otherwise leave a key "held", and a popup that closed under its key
// may leave the toolkit without an active window while the window system gave the keyboard to
// one of ours. On X (the xcb platform) the server is asked; elsewhere nothing is known.
#include <optional>

class QWidget;

namespace qv {

// Whether any key of the keyboard is down now; nullopt when the window system cannot say.
std::optional<bool> AnyKeyDownOnDisplay();

// Whether the window system's keyboard focus lies in Window's top-level window (the window
// itself or one of its native children); nullopt when the window system cannot say.
std::optional<bool> KeyboardFocusIn(const QWidget& Window);

}  // namespace qv
