#include "app/ErrorHandler.h"

#include <stdexcept>
#include <utility>

#include "core/Errors.h"
#include "core/Notifier.h"

namespace qv {
namespace {

QuorvantaApplication::ExceptionHandler& Handler() {
    static QuorvantaApplication::ExceptionHandler handler;
    return handler;
}

// The last word of a report that failed itself.
void ShowReportFailure(const char* Text) {
    try {
        ShowError(Text);
    } catch (...) {  // boundary: the error handler's own report failed; nothing is left to report it
    }
}

}  // namespace

QuorvantaApplication::QuorvantaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void QuorvantaApplication::SetExceptionHandler(ExceptionHandler Handler_) { Handler() = std::move(Handler_); }

void QuorvantaApplication::HandleException(QObject* Sender, const std::exception& E) {
    // A failure of the report itself must not leave the event loop either.
    try {
        if (Handler()) Handler()(Sender, E);
        else ShowError(E.what());
    } catch (const AssertionFailure& inner) {
        ShowReportFailure(inner.what());
    } catch (const std::exception& inner) {
        ShowReportFailure(inner.what());
    } catch (...) {  // boundary: the error handler is the last one; nothing may leave it
    }
}

void QuorvantaApplication::HandleException(QObject* Sender, const AssertionFailure& E) {
    // The handler's report takes the text with its source position, like any other error's.
    HandleException(Sender, std::runtime_error(E.what()));
}

void QuorvantaApplication::HandleException(QObject* Sender, std::exception_ptr Error) {
    if (!Error) return;
    try {
        std::rethrow_exception(Error);
    } catch (const AssertionFailure& e) {
        HandleException(Sender, e);
    } catch (const std::exception& e) {
        HandleException(Sender, e);
    } catch (...) {  // boundary: an error that is no std::exception still reaches the handler
        HandleException(Sender, std::runtime_error("Unknown exception"));
    }
}

bool QuorvantaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {  // boundary: the event loop; every error of an event reaches the handler
        HandleException(receiver, std::current_exception());
    }
    return false;
}

}  // namespace qv
