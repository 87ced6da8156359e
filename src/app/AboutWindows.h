#pragma once
// The About window and the splash window: the program's picture, version and release date. With
// the user setting "Show closing animation" on, both fade out when they close.
#include <QDialog>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace qv {

// The program's pictures, drawn rather than loaded: "ABOUT" (a tall strip) and "SPLASH".
QPixmap ProgramPicture(const QString& Name, QSize Size);

// Lowers the window's opacity in steps of 5 while it is above 5, when the closing animation is
// on; the window is left opaque otherwise.
void FadeOutWindow(QWidget& Window);

// "About": the About window over Parent, modal.
void ShowAboutWindow(QWidget* Parent);

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    TfrmAbout(const QString& Version, const QString& Date, const QPixmap& Picture, QWidget* parent = nullptr);
    QString VersionText() const;
    QString DateText() const;

protected:
    void done(int result) override;

private:
    QLabel* version_ = nullptr;
    QLabel* date_ = nullptr;
};

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    TfrmSplash(const QString& Title, const QString& Version, const QString& Date, const QPixmap& Picture);
    const QTimer& ShowTimer() const { return timShowSplash; }
    QString VersionText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void timShowSplashTimer();

    QLabel* version_ = nullptr;
    QTimer timShowSplash;
};

}  // namespace qv
