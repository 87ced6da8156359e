#pragma once
// Answers to the modal dialogs a test's command opens: each runs as soon as the event loop of the
// dialog's exec shows it, so that the test never waits for a fixed time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace qv::test {

// The owner of the answers still waiting for their dialog; a test ends them all. Without one, the
// answers end with the test that gave them.
inline QObject* pendingAnswers = nullptr;

// The answers given without an owner, ended when their test ends.
inline QObject& AnswersOfTheTest() {
    struct EndWithTheTest : ::testing::EmptyTestEventListener {
        QObject answers;
        void OnTestEnd(const ::testing::TestInfo&) override {
            const QObjectList left = answers.children();
            qDeleteAll(left);
        }
    };
    // GoogleTest owns the listener from here on.
    static EndWithTheTest* const listener = [] {
        auto* made = new EndWithTheTest;
        ::testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    return listener->answers;
}

// Runs Answer on the next modal dialog, as soon as the event loop of its exec shows it.
inline void OnNextModal(std::function<void(QWidget*)> Answer) {
    auto* timer = new QTimer(pendingAnswers != nullptr ? pendingAnswers : &AnswersOfTheTest());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, Answer = std::move(Answer)] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !w->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        Answer(w);
    });
    timer->start();
}

// The owner of the answers given while it lives: the answers no dialog took end with it.
class ScopedAnswers {
public:
    ScopedAnswers() : outer_(std::exchange(pendingAnswers, &answers_)) {}
    ~ScopedAnswers() { pendingAnswers = outer_; }
    ScopedAnswers(const ScopedAnswers&) = delete;
    ScopedAnswers& operator=(const ScopedAnswers&) = delete;

private:
    QObject answers_;
    QObject* outer_;
};

// The modal as the dialog class T; any other dialog is a failure and is closed, so that the
// test goes on.
template <class T>
T* Expect(QWidget* w) {
    auto* dialog = dynamic_cast<T*>(w);  // also a dialog class without a meta-object of its own
    if (dialog == nullptr) {
        ADD_FAILURE() << "unexpected dialog " << w->metaObject()->className() << " \"" << w->windowTitle().toStdString()
                      << "\"";
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
    }
    return dialog;
}

}  // namespace qv::test
