#include "app/ErrorHandler.h"

#include <stdexcept>
#include <utility>

#include "core/Notifier.h"

namespace qv {
namespace {

QuorvantaApplication::ExceptionHandler& Handler() {
    static QuorvantaApplication::ExceptionHandler handler;
    return handler;
}

}  // namespace

QuorvantaApplication::QuorvantaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void QuorvantaApplication::SetExceptionHandler(ExceptionHandler Handler_) { Handler() = std::move(Handler_); }

void QuorvantaApplication::HandleException(QObject* Sender, const std::exception& E) {
    // A failure of the report itself must not leave the event loop either.
    try {
        if (Handler()) Handler()(Sender, E);
        else ShowError(E.what());
    } catch (const std::exception& inner) {
        try {
            ShowError(inner.what());
        } catch (...) {
            // The error handler is the last boundary: a report that fails cannot be reported.
        }
    } catch (...) {
        // The error handler is the last boundary: nothing may leave it.
    }
}

bool QuorvantaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleException(receiver, e);
    } catch (...) {
        // The event loop's boundary: every error of an event reaches the handler, even one
        // that is no std::exception.
        HandleException(receiver, std::runtime_error("Unknown exception"));
    }
    return false;
}

}  // namespace qv
