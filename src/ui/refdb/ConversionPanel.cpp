#include "ui/refdb/ConversionPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/UserSettings.h"
#include "engines/ProductRegistry.h"
#include "refdb/DBConverter.h"
#include "refdb/ReferenceDatabase.h"

namespace qv {

namespace {
QString Native(const std::string& Text) { return QString::fromStdString(Text); }
std::string Plain(const QString& Text) { return Text.toStdString(); }
}  // namespace

ConversionPanel::ConversionPanel(QWidget* Parent, ConversionServices& Services)
    : QWidget(Parent), services_(Services), driver_(Services.Messages, Services.Registry, Services.Database) {
    setObjectName(QStringLiteral("ConversionPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* lblPath = new QLabel(QStringLiteral("&Folder for the converted reference database:"), this);
    lblPath->setObjectName(QStringLiteral("lblPathToNewDatabase"));
    cmbPathToNewDatabase = new QComboBox(this);
    cmbPathToNewDatabase->setObjectName(QStringLiteral("cmbPathToNewDatabase"));
    cmbPathToNewDatabase->setEditable(true);
    lblPath->setBuddy(cmbPathToNewDatabase);
    cmbPathToNewDatabase->setEditText(Native(GetUserSettings().DatabasePath));
    layout->addWidget(lblPath);
    layout->addWidget(cmbPathToNewDatabase);

    pgcPDF = new QTabWidget(this);
    pgcPDF->setObjectName(QStringLiteral("pgcPDF"));
    tshPDF2 = new QWidget(pgcPDF);
    tshPDF2->setObjectName(QStringLiteral("tshPDF2"));
    auto* pdf2Layout = new QGridLayout(tshPDF2);
    auto* lblPdf2 = new QLabel(QStringLiteral("Folder with original ICDD PDF2 fil&es:"), tshPDF2);
    lblPdf2->setObjectName(QStringLiteral("lblFolderWithICDDPDF2File"));
    edtFolderWithICDDPDF2File = new QLineEdit(tshPDF2);
    edtFolderWithICDDPDF2File->setObjectName(QStringLiteral("edtFolderWithICDDPDF2File"));
    lblPdf2->setBuddy(edtFolderWithICDDPDF2File);
    cmdBrowseForPDF2Folder = new QPushButton(QStringLiteral("Br&owse..."), tshPDF2);
    cmdBrowseForPDF2Folder->setObjectName(QStringLiteral("cmdBrowseForPDF2Folder"));
    pdf2Layout->addWidget(lblPdf2, 0, 0, 1, 2);
    pdf2Layout->addWidget(edtFolderWithICDDPDF2File, 1, 0);
    pdf2Layout->addWidget(cmdBrowseForPDF2Folder, 1, 1);
    pdf2Layout->setRowStretch(2, 1);
    pgcPDF->addTab(tshPDF2, QStringLiteral("PDF&2"));

    tshPDF4 = new QWidget(pgcPDF);
    tshPDF4->setObjectName(QStringLiteral("tshPDF4"));
    auto* pdf4Layout = new QVBoxLayout(tshPDF4);
    lblPDF4 = new QLabel(QStringLiteral("S&elect a PDF4 database:"), tshPDF4);
    lblPDF4->setObjectName(QStringLiteral("lblPDF4"));
    cmbPDF4 = new QComboBox(tshPDF4);
    cmbPDF4->setObjectName(QStringLiteral("cmbPDF4"));
    lblPDF4->setBuddy(cmbPDF4);
    pdf4Layout->addWidget(lblPDF4);
    pdf4Layout->addWidget(cmbPDF4);
    pdf4Layout->addStretch(1);
    pgcPDF->addTab(tshPDF4, QStringLiteral("PDF&4"));
    layout->addWidget(pgcPDF);

    chkExtractUserData = new QCheckBox(QStringLiteral("E&xtract user data from existing reference database"), this);
    chkExtractUserData->setObjectName(QStringLiteral("chkExtractUserData"));
    chkExtractUserData->setChecked(true);
    chkMakeBackup = new QCheckBox(QStringLiteral("&Make Backup of existing reference database"), this);
    chkMakeBackup->setObjectName(QStringLiteral("chkMakeBackup"));
    layout->addWidget(chkExtractUserData);
    layout->addWidget(chkMakeBackup);
    lblBackUpFolder = new QLabel(this);
    lblBackUpFolder->setObjectName(QStringLiteral("lblBackUpFolder"));
    layout->addWidget(lblBackUpFolder);

    auto* buttons = new QHBoxLayout;
    cmdConvertPDF2Database = new QPushButton(QStringLiteral("&Start Conversion of &ICDD Database"), this);
    cmdConvertPDF2Database->setObjectName(QStringLiteral("cmdConvertPDF2Database"));
    cmdAbort = new QPushButton(QStringLiteral("Stop &Conversion"), this);
    cmdAbort->setObjectName(QStringLiteral("cmdAbort"));
    cmdAbort->setEnabled(false);
    aniConversion = new QProgressBar(this);  // a busy indicator while a run goes on
    aniConversion->setObjectName(QStringLiteral("aniConversion"));
    aniConversion->setRange(0, 0);
    aniConversion->setTextVisible(false);
    aniConversion->setMaximumWidth(120);
    aniConversion->hide();
    buttons->addWidget(cmdConvertPDF2Database);
    buttons->addWidget(cmdAbort);
    buttons->addWidget(aniConversion);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    locked_ = {lblPath, cmbPathToNewDatabase, pgcPDF, tshPDF2, tshPDF4, lblPdf2, edtFolderWithICDDPDF2File,
               cmdBrowseForPDF2Folder, lblPDF4, cmbPDF4, chkExtractUserData, chkMakeBackup, cmdConvertPDF2Database};

    connect(cmdConvertPDF2Database, &QPushButton::clicked, this, [this] { cmdConvertPDF2DatabaseClick(); });
    connect(cmdAbort, &QPushButton::clicked, this, [this] { cmdAbortClick(); });
    connect(cmdBrowseForPDF2Folder, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Search Folder with PDF2 database (PDF2.DAT)"), edtFolderWithICDDPDF2File->text());
        if (!folder.isEmpty()) edtFolderWithICDDPDF2File->setText(folder);
    });
    connect(pgcPDF, &QTabWidget::currentChanged, this, [this] { pgcPDFChange(); });
    LoadProducts();
}

ConversionPanel::~ConversionPanel() {
    // A window closed during a run waits for its converter: it stops before its next pattern.
    if (converter_) converter_->SetAbort(true);
    if (worker_.joinable()) worker_.join();
}

void ConversionPanel::LoadProducts() {
    products_ = services_.Registry.GetInstalledDatabaseProducts();
    cmbPDF4->clear();
    for (const std::string& p : products_) cmbPDF4->addItem(Native(services_.Registry.GetDatabaseProductName(p)));
    const bool any = !products_.empty();
    if (any) cmbPDF4->setCurrentIndex(0);
    if (!any) pgcPDF->setCurrentWidget(tshPDF2);
    EnablePDF4();
    pgcPDFChange();
}

void ConversionPanel::pgcPDFChange() {
    if (Running()) return;
    cmdConvertPDF2Database->setEnabled(pgcPDF->currentWidget() == tshPDF2 || cmbPDF4->isEnabled());
}

void ConversionPanel::cmdConvertPDF2DatabaseClick() {
    if (Running()) return;
    ConversionRequest r;
    r.TargetFolderText = Plain(cmbPathToNewDatabase->currentText());
    r.MakeBackup = chkMakeBackup->isChecked();
    r.ExtractUserData = chkExtractUserData->isChecked();
    if (pgcPDF->currentWidget() == tshPDF2) {
        r.Source = ConversionSource::PDF2;
        r.IcddFolderText = Plain(edtFolderWithICDDPDF2File->text());
    } else {
        const int i = cmbPDF4->currentIndex();
        if (i < 0 || i >= static_cast<int>(products_.size())) return;
        r.Source = ConversionSource::Relational;
        r.Product = products_[static_cast<std::size_t>(i)];
    }
    if (!driver_.Check(r)) return;
    Start(r);
}

void ConversionPanel::cmdAbortClick() {
    if (converter_) converter_->SetAbort(true);
    cmdAbort->setEnabled(false);
}

void ConversionPanel::LockPage(bool Locked) {
    for (QWidget* w : locked_) w->setEnabled(!Locked);
    if (!Locked) {
        EnablePDF4();
        pgcPDFChange();
    }
}

void ConversionPanel::EnablePDF4() {
    // Without an installed product the PDF4 tab itself cannot be chosen.
    const bool any = !products_.empty();
    cmbPDF4->setEnabled(any);
    lblPDF4->setEnabled(any);
    pgcPDF->setTabEnabled(pgcPDF->indexOf(tshPDF4), any);
}

void ConversionPanel::ShowStatus(const ConversionStatus& Status) {
    if (Status.BackupFolder) lblBackUpFolder->setText(Native(*Status.BackupFolder));
    if (Status.ConvertingFinished) cmdAbort->setEnabled(false);
    if (services_.StatusBar) services_.StatusBar(Status);
}

void ConversionPanel::Start(const ConversionRequest& Request) {
    request_ = Request;
    LockPage(true);
    converter_ = driver_.Prepare(Request);
    // The events come from the worker thread; queued to this window they keep their order.
    WireConversionStatus(*converter_, Request.Source, [this](const ConversionStatus& Status) {
        QMetaObject::invokeMethod(this, [this, Status] { ShowStatus(Status); }, Qt::QueuedConnection);
    });
    if (OnConverterReady) OnConverterReady(*converter_);
    cmdAbort->setEnabled(true);
    aniConversion->show();
    emit runningChanged(true);
    TDBConverter* converter = converter_.get();
    worker_ = std::thread([this, converter, request = Request] {
        ConversionOutcome outcome = ConversionDriver::Run(*converter, request);
        QMetaObject::invokeMethod(this, [this, outcome] { Finished(outcome); }, Qt::QueuedConnection);
    });
}

void ConversionPanel::Finished(const ConversionOutcome& Outcome) {
    if (worker_.joinable()) worker_.join();
    converter_.reset();
    aniConversion->hide();
    cmdAbort->setEnabled(false);
    LockPage(false);
    const bool reopened = driver_.Finish(request_, Outcome.Error);
    DatabaseReopenedOn(services_, reopened, ConversionDriver::TargetFolder(request_));
    EndConversionStatus(services_);
    emit runningChanged(false);
    emit conversionFinished(reopened);
    // The worker's defect, raised here on the window's thread, reaches the error handler.
    if (Outcome.Defect) std::rethrow_exception(Outcome.Defect);
}

}  // namespace qv
