#pragma once
// The info panel: a borderless window on top of the others, centred on the screen, that shows a
// short text for a few seconds and then hides itself. The notifier owns the one instance and
// shows it and hides it; it is never freed by the callers.
#include <QFrame>
#include <QTimer>

class QLabel;

namespace qv {

class TfrmInfoPanel : public QFrame {
    Q_OBJECT
public:
    explicit TfrmInfoPanel(QWidget* parent = nullptr);

    // Shows Text and starts the timer that hides the panel after Seconds; a call while the panel
    // is shown replaces the text and restarts the timer with the new interval. Pending paint
    // events are processed so that the panel shows at once.
    void ShowAWhile(const QString& Text, int Seconds);

    QString Text() const;
    const QTimer& Timer() const { return Timer1; }

    // The timer's end: hides the panel and stops the timer.
    void Timer1Timer();

private:
    QLabel* Panel1;
    QTimer Timer1;
};

}  // namespace qv
