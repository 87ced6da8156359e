/*
 * Asks the X server itself about the keyboard, over the connection Qt already holds. Each query
 * waits for the server's reply, so a call costs at least one round trip. The answer is nullopt
 * when there is no such connection or the first reply fails, and on builds without XCB.
 */
#include "ui/bars/WindowSystemKeyboard.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>

#ifdef QV_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

namespace qv {

#ifdef QV_HAVE_XCB
namespace {

xcb_connection_t* XConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace
#endif

std::optional<bool> AnyKeyDownOnDisplay() {
#ifdef QV_HAVE_XCB
    xcb_connection_t* c = XConnection();
    if (c == nullptr) return std::nullopt;
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (reply == nullptr) return std::nullopt;
    bool any = false;
    // The keymap holds one bit per key, so a single non-zero byte is enough.
    for (const uint8_t bits : reply->keys) any = any || bits != 0;
    std::free(reply);
    return any;
#else
    return std::nullopt;
#endif
}

std::optional<bool> KeyboardFocusIn(const QWidget& Window) {
#ifdef QV_HAVE_XCB
    xcb_connection_t* c = XConnection();
    const QWidget* top = Window.window();
    // winId() would create a native window for a widget that has none yet, so such a widget is
    // turned away before that call.
    if (c == nullptr || top == nullptr || !top->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (focus == nullptr) return std::nullopt;
    xcb_window_t w = focus->focus;
    std::free(focus);
    const auto target = static_cast<xcb_window_t>(top->winId());
    // The focus may lie on a native child of the window: walk up to the root.
    for (int depth = 0; w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && depth < 32; ++depth) {
        if (w == target) return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        // A window destroyed during the walk gives no reply; the answer is then false, not
        // nullopt.
        if (tree == nullptr) break;
        const xcb_window_t parent = tree->parent;
        const bool atRoot = parent == tree->root || parent == XCB_NONE;
        std::free(tree);
        if (atRoot) break;
        w = parent;
    }
    return false;
#else
    (void)Window;
    return std::nullopt;
#endif
}

}  // namespace qv
