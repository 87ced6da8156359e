#pragma once
// The application object of the program. Every event the application delivers passes through
// notify(); an exception that leaves an event handler is caught there and handed to the
// installed handler of unhandled errors (the main window's), so the program goes on running
// after the report.
#include <QApplication>

#include <exception>
#include <functional>

namespace qv {

class AssertionFailure;

class QuorvantaApplication : public QApplication {
    Q_OBJECT
public:
    QuorvantaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The handler of unhandled errors; Sender is the object whose event handler raised E.
    // Without a handler the error is shown through the Notifier.
    using ExceptionHandler = std::function<void(QObject* Sender, const std::exception& E)>;
    static void SetExceptionHandler(ExceptionHandler Handler);
    // Reports E as notify() does (for errors caught outside the event delivery).
    static void HandleException(QObject* Sender, const std::exception& E);
    // A failed consistency check, reported the same way (message and defect copy).
    static void HandleException(QObject* Sender, const AssertionFailure& E);
    // Whatever Error holds (an error carried from another thread or out of a bar's click):
    // an assertion failure, a std::exception or anything else ("Unknown exception").
    static void HandleException(QObject* Sender, std::exception_ptr Error);
};

}  // namespace qv
