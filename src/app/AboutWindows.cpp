/*
 * Draws the program picture in code and shows it in two windows, a modal dialog and a timed
 * splash. Both windows place their labels at fixed coordinates over or beside the picture and go
 * through FadeOutWindow before they close. The dialog does so in done(), whichever way it is
 * dismissed. The splash starts its timer when it is shown; the timeout fades and closes it, and
 * closing deletes it, so a splash has to be created with new.
 */
#include "app/AboutWindows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

#include "core/Product.h"
#include "core/UserSettings.h"
#include "document/ShellRules.h"
#include "ui/common/WindowPlacement.h"

namespace qv {
namespace {

QLabel* ValueLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

}  // namespace

QPixmap ProgramPicture(const QString& Name, QSize Size) {
    QPixmap picture(Size);
    QPainter p(&picture);
    QLinearGradient gradient(0, 0, Size.width(), Size.height());
    gradient.setColorAt(0, QColor(18, 38, 84));
    gradient.setColorAt(1, QColor(70, 130, 180));
    p.fillRect(picture.rect(), gradient);
    // A diffraction pattern: sharp lines over a falling background.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 210, 90), 1.5));
    const int w = Size.width(), h = Size.height();
    // The size, not the name, picks the direction: 64 by 249 is tall (249 > 128) and the trace
    // runs downwards, while 450 by 425 is not and it runs across.
    const bool tall = h > w * 2;
    QPolygonF trace;
    const int n = tall ? h : w;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / n;
        double y = 0.15 * (1 - x);
        for (double peak : {0.18, 0.27, 0.41, 0.47, 0.62, 0.78, 0.86}) {
            // Each line is a Lorentzian whose half-width is 0.006 of the picture's length: full
            // height at d = 0, half of it at d = 1. The sine only varies the heights, between 0.35
            // and 0.75, the same way on every call.
            const double d = (x - peak) / 0.006;
            y += (0.35 + 0.4 * std::abs(std::sin(peak * 31))) / (1 + d * d);
        }
        // Screen y grows downwards, so the wide form subtracts: y = 0 lies at 0.75 h and y = 1 at
        // 0.2 h.
        trace << (tall ? QPointF(w * (0.1 + 0.8 * y), i) : QPointF(i, h * (0.75 - 0.55 * y)));
    }
    p.drawPolyline(trace);
    if (Name == QLatin1String("SPLASH")) {
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPointSize(22);
        font.setBold(true);
        p.setFont(font);
        // The title sits below the trace's base line. With h = 425 it takes rows 318 to 370, just
        // above the splash's version row at 372.
        p.drawText(QRect(0, h * 3 / 4, w, h / 8), Qt::AlignCenter, QString::fromLatin1(kProductTitle));
    }
    return picture;
}

void FadeOutWindow(QWidget& Window) {
    if (!GetUserSettings().ShowClosingAnimation) return;
    // Opacity 0 to 1 becomes 0 to 255, rounded to nearest: 0.5 gives 128.
    int alpha = static_cast<int>(Window.windowOpacity() * 255 + 0.5);
    for (int step : FadeOutSteps(alpha)) {
        Window.setWindowOpacity(step / 255.0);
        // Lets each step reach the screen while this loop holds the event loop. User input is held
        // back so that a click or key cannot close the window again in mid-fade; timers and other
        // events still run.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

TfrmAbout::TfrmAbout(const QString& Version, const QString& Date, const QPixmap& Picture, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmAbout");
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kProductTitle));
    setFixedSize(364, 307);
    auto* picture = new QLabel(this);
    // The same 64 by 249 that ShowAboutWindow asks of ProgramPicture, so the picture is not
    // stretched there.
    picture->setGeometry(8, 8, 64, 249);
    picture->setScaledContents(true);
    picture->setPixmap(Picture);
    auto* title = new QLabel(QString::fromLatin1(kProductTitle), this);
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    title->setFont(font);
    title->setGeometry(88, 16, 264, 32);
    auto* versionCaption = new QLabel(QStringLiteral("Version:"), this);
    versionCaption->setGeometry(88, 72, 70, 20);
    version_ = new QLabel(Version, this);
    version_->setGeometry(160, 72, 190, 20);
    auto* dateCaption = new QLabel(QStringLiteral("Date:"), this);
    dateCaption->setGeometry(88, 96, 70, 20);
    date_ = new QLabel(Date, this);
    date_->setGeometry(160, 96, 190, 20);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(276, 270, 80, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    CentreWindow(*this);
}

QString TfrmAbout::VersionText() const { return version_->text(); }
QString TfrmAbout::DateText() const { return date_->text(); }

void TfrmAbout::done(int result) {
    // OK, Escape and the title bar's close button all end here. The fade must come first, because
    // QDialog::done hides the window.
    FadeOutWindow(*this);
    QDialog::done(result);
}

void ShowAboutWindow(QWidget* Parent) {
    TfrmAbout about(QString::fromLatin1(kProgramVersion), QString::fromLatin1(kProgramReleaseDate),
                    ProgramPicture(QStringLiteral("ABOUT"), QSize(64, 249)), Parent);
    about.exec();
}

TfrmSplash::TfrmSplash(const QString& Title, const QString& Version, const QString& Date, const QPixmap& Picture)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("frmSplash");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(450, 425);
    auto* picture = new QLabel(this);
    picture->setGeometry(0, 0, 450, 425);
    picture->setScaledContents(true);
    picture->setPixmap(Picture);
    // Title is kept in a hidden label only; the title seen on screen is the one drawn into the
    // "SPLASH" picture.
    auto* title = new QLabel(Title, this);
    title->hide();
    // The labels are made after the picture label, which keeps them stacked above it. The window
    // owns them, so the date's returned pointer can be dropped.
    auto place = [this](const QString& caption, const QString& value, int top) {
        auto* c = ValueLabel(this, caption);
        c->setStyleSheet("color: white");
        c->setGeometry(24, top, 70, 20);
        auto* v = ValueLabel(this, value);
        v->setStyleSheet("color: white");
        v->setGeometry(96, top, 200, 20);
        return v;
    };
    version_ = place(QStringLiteral("Version:"), Version, 372);
    place(QStringLiteral("Date:"), Date, 394);
    timShowSplash.setInterval(3000);
    timShowSplash.setSingleShot(true);
    connect(&timShowSplash, &QTimer::timeout, this, &TfrmSplash::timShowSplashTimer);
    CentreWindow(*this);
}

QString TfrmSplash::VersionText() const { return version_->text(); }

void TfrmSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Started here rather than in the constructor, so the three seconds count from the showing;
    // another show event starts them afresh.
    timShowSplash.start();
}

void TfrmSplash::timShowSplashTimer() {
    FadeOutWindow(*this);
    // Destroyed once the timer's event has returned.
    close();
}

}  // namespace qv
