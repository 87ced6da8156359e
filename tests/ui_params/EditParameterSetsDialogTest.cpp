#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QListWidget>
#include <QPrinter>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "DialogFixture.h"
#include "core/UserSettings.h"
#include "params/GridSettingsContainer.h"
#include "ui/controls/TextPrinting.h"
#include "ui/params/DescriptionOutput.h"
#include "ui/params/EditParameterSetsDialog.h"

namespace qv::test {
namespace {

class EditParameterSetsDialogTest : public DialogTest {
protected:
    EditParameterSetsDialogTest() {
        actions = {Action("actConfigurePeakList", "Configure Peak List...", "TColPSPeakList", cuEdit),
                   Action("actConfigureScanList", "Configure Scan List", "TColPSScanList", cuInternal),
                   Action("actUserBatch", "Edit User Batches...", "TColPSUserBatch", cuIndirectEdit)};
        TColParameterSet::ConnectSubClassesToActions(actions);
        FormClassRegistry::RegisterFormClass("TColPSScanList", DialogClassOf<TfrmConfigureScanList>());
        FormClassRegistry::ConnectSubClassesToActions(actions);
    }
    std::vector<ActionDescriptor> actions;
};

TEST_F(EditParameterSetsDialogTest, ListsEditableFunctionsAndEditsTheLiveCollection) {
    TGridSettingsContainer container(UserRegistry());
    TfrmEditParameterSets browser(nullptr, UserRegistry(), GetUserSettings());
    browser.ActionList = actions;
    browser.SetCollectionCount(5);
    browser.SetCollection(0, &container.AnchorScanList());
    browser.SetCollection(1, &container.ScanList());
    browser.SetCollection(2, &container.PeakList());
    browser.SetCollection(3, &container.PatternList());
    browser.SetCollection(4, &container.CandidateList());
    browser.FillActionList();
    ASSERT_EQ(browser.Actions()->count(), 1);  // internal and indirect ones are not offered
    browser.cmdEditClick();
    EXPECT_EQ(notifier_.MessageTexts(), (std::vector<std::string>{"No parameter set selected."}));

    ASSERT_TRUE(browser.SelectAction("actConfigurePeakList"));
    TfrmParameterSet* seen = nullptr;
    browser.ExecDialog = [&](TfrmParameterSet& d) {
        EXPECT_EQ(d.FobjParameterSets, &container.PeakList());  // no second copy
        d.show();
        dynamic_cast<TfrmConfigurePeakList&>(d).HorzGridLines()->click();
        d.close();
        seen = &d;
    };
    browser.cmdEditClick();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(container.PeakList().GetCurrentName(), "Untitled");
    EXPECT_TRUE(UserRegistry().KeyExists("TColPSPeakList", "Untitled"));  // stored

    browser.OutputDescriptions(false);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("Parameter sets for: Configure Peak List\n")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("Parameter set name: Untitled")) << copied.toStdString();
}

TEST_F(EditParameterSetsDialogTest, PrintsTheDescriptionsOnThePrinterSource) {
    const auto pdf = std::filesystem::temp_directory_path() / "qv-browser.pdf";
    SetPrinterSource([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf.string()));
        return printer;
    });
    TfrmEditParameterSets browser(nullptr, UserRegistry(), GetUserSettings());
    browser.ActionList = actions;
    browser.FillActionList();
    ASSERT_TRUE(browser.SelectAction("actConfigurePeakList"));
    browser.OutputDescriptions(true);
    SetPrinterSource(nullptr);
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    std::filesystem::remove(pdf);
}

TEST_F(EditParameterSetsDialogTest, WithoutAPrinterThePrintAsksForAPdfFileAndSaysWhereItWent) {
    if (PrinterInstalled()) GTEST_SKIP() << "a printer is installed here";
    TfrmEditParameterSets browser(nullptr, UserRegistry(), GetUserSettings());
    browser.ActionList = actions;
    browser.FillActionList();
    ASSERT_TRUE(browser.SelectAction("actConfigurePeakList"));
    const auto pdf = std::filesystem::temp_directory_path() / "qv-browser-named.pdf";
    std::filesystem::remove(pdf);
    // Answers the save dialog as soon as its event loop shows it: with the file, or cancelled.
    const auto answer = [&](bool ok) {
        auto* timer = new QTimer(&browser);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [timer, ok, &pdf] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            timer->stop();
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            dialog->selectFile(QString::fromStdString(pdf.string()));
            ok ? static_cast<QDialog*>(dialog)->accept() : dialog->reject();  // accept() is protected in QFileDialog
        });
        timer->start();
    };
    answer(false);
    browser.OutputDescriptions(true);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(notifier_.MessageTexts().empty());
    answer(true);
    browser.OutputDescriptions(true);
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"The printout was written to " + pdf.string() + "."});
    std::filesystem::remove(pdf);
}

}  // namespace
}  // namespace qv::test
