#include "app/QtNotifier.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QStatusBar>
#include <QThread>

#include "app/InfoPanel.h"
#include "ui/document/WarningsListDialog.h"

#include "core/Cp1252.h"
#include "core/Product.h"
#include "ui/common/QtText.h"

namespace qv {
namespace {

// A call from a worker thread (a conversion rebuilding its indexes) is handed to the windows'
// thread: status and progress are queued, a question waits for its answer there.
bool OffWindowThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread();
}

struct ButtonPair {
    MsgButton ours;
    QMessageBox::StandardButton qt;
};

const ButtonPair kButtons[] = {
    {mbOK, QMessageBox::Ok},         {mbCancel, QMessageBox::Cancel}, {mbYes, QMessageBox::Yes},
    {mbNo, QMessageBox::No},         {mbAbort, QMessageBox::Abort},   {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore}, {mbAll, QMessageBox::YesToAll},  {mbNoToAll, QMessageBox::NoToAll},
    {mbYesToAll, QMessageBox::YesToAll}, {mbHelp, QMessageBox::Help},
};

QMessageBox::StandardButton ToQt(MsgButton b) {
    for (const auto& p : kButtons)
        if (p.ours == b) return p.qt;
    return QMessageBox::NoButton;
}

MsgButton FromQt(int b) {
    for (const auto& p : kButtons)
        if (p.qt == b) return p.ours;
    return mbCancel;
}

// The window a box belongs to: the active window (a stay-on-top calculator or parameter dialog
// too), else the modal window the user works in, else the owner. A menu, a drop-down or a hint
// owns no box: its own window does.
QWidget* BoxParent(QWidget* owner) {
    QWidget* window = QApplication::activeWindow();
    if (!window || !window->isVisible()) window = QApplication::activeModalWidget();
    while (window && (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip))
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window ? window : owner;
}

// A window of the program that stays on top and takes the user's input (a calculator, a parameter
// dialog; not a menu, a drop-down or a hint).
bool StaysOnTop(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    return window.isVisible() && type != Qt::Popup && type != Qt::ToolTip &&
           window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
           !window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

// A box stays on top while the window it belongs to does, or any other window of the program:
// else that window would cover it.
void KeepAboveParent(QWidget& box, const QWidget* parent) {
    bool onTop = parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (!onTop && window != &box && StaysOnTop(*window)) onTop = true;
    if (onTop) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// Answered, the box gives the keys back to the window it belongs to (a window manager may hand
// them to another window of the program).
void ReturnFocus(const QPointer<QWidget>& parent) {
    if (parent && parent->isVisible()) parent->activateWindow();
}

// While an operation looks at the user's input: Escape stops it, other input is dropped (the
// program is busy; a click must not start a second command inside the first). Clicks on the
// progress display's Cancel button (Through) reach it: it stops the operation too.
class CancelWatch : public QObject {
public:
    CancelWatch(bool& Cancel, const QWidget* Through) : cancel_(Cancel), through_(Through) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CancelWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancel_ = true;
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick: return !OnTheButton(watched, static_cast<QMouseEvent*>(event));
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu: return true;
            default: return false;
        }
    }

private:
    // The click is meant for the Cancel button: sent to it, or to the window that holds it (as
    // the window system delivers it) at a point on the button.
    bool OnTheButton(QObject* watched, const QMouseEvent* event) const {
        if (!through_ || !through_->isVisible()) return false;
        if (watched == through_) return true;
        const QWidget* top = through_->window();
        if (watched != top->windowHandle()) return false;
        return through_->rect().contains(through_->mapFrom(top, event->position().toPoint()));
    }

    bool& cancel_;
    const QWidget* through_;
};

// The "Cancel" button of the owner window's progress display, if it has one.
// The status bar of the owner that shows the notifier's status and progress; nullptr when the
// owner has none of that kind.
NotifierStatusBar* StatusBarOf(QWidget* owner) {
    QStatusBar* bar = owner ? owner->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return dynamic_cast<NotifierStatusBar*>(bar);
}

QPushButton* CancelButtonOf(QWidget* owner) {
    return owner ? owner->findChild<QPushButton*>(QStringLiteral("StatusCancelButton")) : nullptr;
}

// That button while it is shown.
const QWidget* ShownCancelButton(QWidget* owner) {
    const QPushButton* button = CancelButtonOf(owner);
    return button && button->isVisible() ? button : nullptr;
}

}  // namespace

QtNotifier::QtNotifier(QWidget* owner) : owner_(owner) {}

bool QtNotifier::CancelRequested() {
    if (OffWindowThread() || !QCoreApplication::instance()) return false;
    if (!sinceLook_.isValid() || sinceLook_.elapsed() >= 50) {
        sinceLook_.restart();
        const CancelWatch watch(cancel_, ShownCancelButton(owner_));
        QApplication::processEvents();
    }
    return std::exchange(cancel_, false);
}

QtNotifier::~QtNotifier() { QObject::disconnect(cancelClicked_); }

QString FromRecordText(const std::string& text) { return Q(text); }

std::string ToRecordText(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

QString FromRecordLines(const std::string& text) {
    QString lines = FromRecordText(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    return lines;
}

MsgButton QtNotifier::Ask(const Message& message) {
    if (OffWindowThread()) {
        MsgButton answer = message.defaultButton;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { answer = Ask(message); },
                                  Qt::BlockingQueuedConnection);
        return answer;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (message.kind) {
        case MsgKind::Information: icon = QMessageBox::Information; break;
        case MsgKind::Warning: icon = QMessageBox::Warning; break;
        case MsgKind::Error: icon = QMessageBox::Critical; break;
        case MsgKind::Confirmation: icon = QMessageBox::Question; break;
        case MsgKind::Custom: break;
    }
    const QString caption = message.caption.empty() ? QString::fromLatin1(kProductTitle) : FromRecordText(message.caption);
    QWidget* parent = BoxParent(owner_);
    QMessageBox box(icon, caption, FromRecordText(message.text), QMessageBox::NoButton, parent);
    KeepAboveParent(box, parent);
    for (const auto& p : kButtons)
        if ((message.buttons & p.ours) && !box.button(p.qt)) box.addButton(p.qt);
    if (message.buttons == mbNone) box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ToQt(message.defaultButton));
    const QPointer<QWidget> owner(parent);
    const MsgButton answer = FromQt(box.exec());
    ReturnFocus(owner);
    return answer;
}

void QtNotifier::ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) {
    if (OffWindowThread()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ShowWarnings(caption, lines); },
                                  Qt::BlockingQueuedConnection);
        return;
    }
    QWidget* parent = BoxParent(owner_);
    TfrmWarningsList dialog(parent);
    KeepAboveParent(dialog, parent);
    dialog.Explanation = caption;
    dialog.Items = lines;
    const QPointer<QWidget> owner(parent);
    dialog.exec();
    ReturnFocus(owner);
}

void QtNotifier::ShowInfo(const std::string& text, int seconds) {
    if (OffWindowThread()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, text, seconds] { ShowInfo(text, seconds); },
                                  Qt::QueuedConnection);
        return;
    }
    if (!infoPanel_) infoPanel_ = std::make_unique<TfrmInfoPanel>();
    infoPanel_->ShowAWhile(FromRecordText(text), seconds);
}

void QtNotifier::Status(const std::string& text) {
    if (OffWindowThread()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, text] { Status(text); }, Qt::QueuedConnection);
        return;
    }
    if (auto* main = StatusBarOf(owner_)) main->SetStatusText(text);
    else if (auto* other = qobject_cast<QMainWindow*>(owner_)) other->statusBar()->showMessage(FromRecordText(text));
}

// The status bar's progress protocol: position 0 starts the bar with its maximum, a later
// position moves it, maximum 0 ends it.
void QtNotifier::Progress(const std::string& caption, long position, long maximum) {
    if (OffWindowThread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this, caption, position, maximum] { Progress(caption, position, maximum); },
            Qt::QueuedConnection);
        return;
    }
    auto* main = StatusBarOf(owner_);
    if (!main) {
        if (maximum <= 0) Status({});
        else Status(caption + " " + std::to_string(position * 100 / maximum) + " %");
    } else if (maximum <= 0) {
        main->EndProgress();
        QObject::disconnect(cancelClicked_);
    } else if (position == 0 || !main->ProgressRunning()) {
        main->StartProgress(caption, static_cast<int>(std::min<long>(maximum, INT32_MAX)));
        // The Cancel button asks the operation to stop as Escape does.
        QObject::disconnect(cancelClicked_);
        if (QPushButton* button = CancelButtonOf(owner_))
            cancelClicked_ = QObject::connect(button, &QPushButton::clicked, [this] { cancel_ = true; });
    } else {
        while (main->ProgressPosition() < std::min<long>(position, maximum)) main->StepProgress();
    }
    // The input that comes meanwhile is looked at as CancelRequested does (Escape kept for the
    // operation's next look, the rest dropped): input left pending here was seen only after the
    // operation under xcb, where an Escape then reached a dialog instead of the operation.
    if (maximum <= 0) cancel_ = false;  // the operation has ended: a late Escape stops nothing else
    else {
        const CancelWatch watch(cancel_, ShownCancelButton(owner_));
        QApplication::processEvents();
    }
}

}  // namespace qv
