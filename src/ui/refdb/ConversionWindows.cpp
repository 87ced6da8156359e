/*
 * Builds the two conversion windows and carries out the update of an older database.
 * UpdateOldDatabase prepares the converter on the window's thread, runs it on a worker and waits
 * in a local event loop, so the progress window keeps responding. What the worker reports, its
 * status changes and its result, is posted as queued calls to an object on the window's thread.
 * After the join come the converter's release, the driver's Finish and the notices to Services, in
 * that order.
 */
#include "ui/refdb/ConversionWindows.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <thread>

#include "refdb/DBConverter.h"

namespace qv {

TfrmOldDbWarning::TfrmOldDbWarning(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("frmOldDbWarning"));
    setWindowTitle(QStringLiteral("Warning"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("The format of your converted \ndatabase(s) is outdated.\nYou could either update "
                                       "the existing \nconverted database(s)\nor convert them again starting with the "
                                       "\noriginal ICDD PDF2 CD-ROM.\nSee Help, Release Notes for more \ndetails."));
    Memo1->setMinimumSize(300, 150);
    layout->addWidget(Memo1);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Release Notes"), this);
    Button2 = new QPushButton(QStringLiteral("Convert"), this);
    Button3 = new QPushButton(QStringLiteral("Update"), this);
    Button4 = new QPushButton(QStringLiteral("Cancel"), this);
    int n = 1;
    // With auto-default off, Enter on a focused button does not press that button. It goes to the
    // default one, Button1, whose click leaves the window open.
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) {
        b->setObjectName(QStringLiteral("Button%1").arg(n++));
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    Button1->setDefault(true);
    layout->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (OnReleaseNotes) OnReleaseNotes();
    });
    connect(Button2, &QPushButton::clicked, this, [this] { done(Convert); });
    connect(Button3, &QPushButton::clicked, this, [this] { done(Update); });
    connect(Button4, &QPushButton::clicked, this, [this] { done(Cancel); });
}

TfrmStopConversion::TfrmStopConversion(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("frmStopConversion"));
    setWindowTitle(QStringLiteral("Converting Reference Database"));
    // A dialog frame without the system buttons, above the other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Converting the reference database:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("xxx"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setMinimumWidth(320);
    ButtonStopConversion = new QPushButton(QStringLiteral("Stop Conversion"), this);
    ButtonStopConversion->setObjectName(QStringLiteral("ButtonStopConversion"));
    ButtonStopConversion->setDefault(true);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(ButtonStopConversion, 0, Qt::AlignHCenter);
    // Without a handler the click is ignored and the button stays enabled. With one, the button is
    // disabled before the call, so a click cannot repeat the request; nothing here enables it
    // again.
    connect(ButtonStopConversion, &QPushButton::clicked, this, [this] {
        if (!OnStopConversion) return;
        ButtonStopConversion->setEnabled(false);
        OnStopConversion();
    });
}

void TfrmStopConversion::SetStatusText(const QString& Text) { Label2->setText(Text); }

bool UpdateOldDatabase(QWidget* Parent, ConversionServices& Services, const std::string& DatabaseFolder) {
    ConversionDriver driver(Services.Messages, Services.Registry, Services.Database);
    ConversionRequest request;
    request.Source = ConversionSource::Update;
    request.DatabaseFolder = DatabaseFolder;
    if (!driver.Check(request)) return false;

    // The progress window blocks every other window of the program while the run goes on; its
    // owner is not disabled, which would disable the progress window and its stop button too.
    TfrmStopConversion progress(Parent);
    progress.setWindowModality(Qt::ApplicationModal);
    std::unique_ptr<TDBConverter> converter = driver.Prepare(request);
    progress.SetStatusText(QString::fromStdString(ConversionDriver::TargetFolder(request)));
    // The stop button and the worker borrow this pointer. The converter variable keeps the
    // ownership and is not reset until the worker is joined.
    TDBConverter* running = converter.get();
    progress.OnStopConversion = [running] { running->SetAbort(true); };
    QObject context;
    // Status is copied into the queued call, because that call runs on the window's thread after
    // the worker's callback has returned.
    WireConversionStatus(*converter, ConversionSource::Update, [&context, &Services](const ConversionStatus& Status) {
        QMetaObject::invokeMethod(&context, [&Services, Status] {
            if (Services.StatusBar) Services.StatusBar(Status);
        }, Qt::QueuedConnection);
    });
    progress.show();
    QEventLoop loop;
    ConversionOutcome outcome;
    bool done = false;
    // outcome and done are written only by the queued call, on the window's thread, so they need
    // no lock. The worker posts its result after its status changes; calls queued to one object
    // keep their order, so the last status arrives before the loop ends.
    std::thread worker([&] {
        ConversionOutcome result = ConversionDriver::Run(*running, request);
        QMetaObject::invokeMethod(&context, [&, result] {
            outcome = result;
            done = true;
            loop.quit();
        }, Qt::QueuedConnection);
    });
    // exec() would not notice a quit() that came before it, hence the test of done.
    if (!done) loop.exec();
    // The join must come before this function is left: the worker refers to its locals, and
    // destroying a joinable std::thread terminates the program.
    worker.join();
    converter.reset();
    progress.hide();
    DatabaseReopenedOn(Services, driver.Finish(request, outcome.Error), ConversionDriver::TargetFolder(request));
    EndConversionStatus(Services);
    // The worker's defect, raised here on the window's thread, reaches the error handler.
    if (outcome.Defect) std::rethrow_exception(outcome.Defect);
    return !outcome.Error;
}

void EndConversionStatus(ConversionServices& Services) {
    ConversionStatus ended;
    ended.RunEnded = true;
    if (Services.StatusBar) Services.StatusBar(ended);
}

void DatabaseReopenedOn(ConversionServices& Services, bool Reopened, const std::string& Folder) {
    if (Reopened && Services.DatabaseFolderInUse) Services.DatabaseFolderInUse(Folder);
}

// Choice says which button was taken, not whether an update succeeded, because the result of
// UpdateOldDatabase is not passed on. Dismissed is set for Cancel and for Quiet alone.
OldDbWarningOutcome ShowOldDbWarning(QWidget* Parent, ConversionServices& Services, const std::string& DatabaseFolder,
                                     bool Quiet, const std::function<void()>& OpenConversionPage,
                                     const std::function<void()>& ReleaseNotes) {
    OldDbWarningOutcome outcome;
    if (Quiet) {  // nobody to answer: taken as Cancel, unseen
        outcome.Dismissed = true;
        return outcome;
    }
    TfrmOldDbWarning warning(Parent);
    warning.OnReleaseNotes = ReleaseNotes;
    // exec() returns the number given to done(): 1 is Convert, 2 is Update. Escape and the window
    // frame reject the dialog with 0, which is Cancel as well.
    outcome.Choice = static_cast<TfrmOldDbWarning::Choice>(warning.exec());
    switch (outcome.Choice) {
        case TfrmOldDbWarning::Cancel: outcome.Dismissed = true; break;
        case TfrmOldDbWarning::Convert:
            if (OpenConversionPage) OpenConversionPage();
            break;
        case TfrmOldDbWarning::Update: UpdateOldDatabase(Parent, Services, DatabaseFolder); break;
    }
    return outcome;
}

}  // namespace qv
