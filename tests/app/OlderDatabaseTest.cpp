// The warning about a database of the older format at the program's start, as the user answers
// it: "Convert" opens the program settings on their "Reference Patterns" page, a conversion there
// into another folder makes that folder the program's database, also after Cancel and at the next
// start.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../common/EventLoopWait.h"
#include "MenuCommands.h"
#include "ShellFixture.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "document/Workspace.h"
#include "refdb/ConverterFixture.h"
#include "refdb/ConversionDriver.h"
#include "refdb/ReferenceDatabase.h"
#include "ui/refdb/ConversionPanel.h"
#include "ui/refdb/ConversionWindows.h"
#include "ui/settings/ProgramSettingsDialog.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class OlderDatabaseStart : public ShellFixture {
protected:
    OlderDatabaseStart() {
        pendingAnswers = pending_.get();
        WriteOlderDatabase(old_, {{"020318", "Quartz"}, {"010001", "Halite"}});
        fs::create_directories(target_);
        GetUserSettings().DatabasePath = old_;
    }
    ~OlderDatabaseStart() override { pendingAnswers = nullptr; }

    std::unique_ptr<QObject> pending_ = std::make_unique<QObject>();
    std::string old_ = config_.Path("OldDb/"), cards_ = config_.Path("Cards/"), target_ = config_.Path("NewDb/");
};

TEST_F(OlderDatabaseStart, ConvertIntoAnotherFolderKeepsThatFolderAfterCancelAndARestart) {
    const std::int64_t all = WriteGeneratedCards(cards_);
    bool warned = false, onPatternPage = false, converted = false, closeRefused = false;
    OnNextModal([&](QWidget* modal) {
        auto* warning = Expect<TfrmOldDbWarning>(modal);
        if (!warning) return;
        warned = true;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(warning));
        Shot(warning, "older-database-warning");
        OnNextModal([&](QWidget* modal) {
            auto* settings = Expect<TfrmProgramSettings>(modal);
            if (!settings) return;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(settings));
            Shot(settings, "older-database-convert");
            onPatternPage = settings->Pages()->currentIndex() == ProgramSettingsForm::pgReferencePatterns;
            // The user types the new folder, names the card files and starts.
            QLineEdit* folder = settings->DatabaseField()->lineEdit();
            folder->setFocus();
            folder->selectAll();
            QTest::keyClicks(folder, QString::fromStdString(target_));
            auto* panel = settings->findChild<ConversionPanel*>();
            ASSERT_NE(panel, nullptr);
            panel->edtFolderWithICDDPDF2File->setText(QString::fromStdString(cards_));
            // While it runs, the window cannot be closed.
            QObject::connect(panel, &ConversionPanel::runningChanged, settings, [&, settings](bool running) {
                if (!running) return;
                settings->reject();
                closeRefused = !settings->close() && settings->isVisible();
            });
            QObject::connect(panel, &ConversionPanel::conversionFinished, settings, [&, settings](bool reopened) {
                converted = reopened;
                Shot(settings, "older-database-converted");
                // Then Cancel.
                QTimer::singleShot(0, settings, [settings] {
                    for (QPushButton* b : settings->findChildren<QPushButton*>())
                        if (b->text() == "Cancel") b->click();
                });
            });
            QTest::mouseClick(panel->cmdConvertPDF2Database, Qt::LeftButton);
        });
        QTest::mouseClick(warning->Button2, Qt::LeftButton);
    });
    // A start with a screen shows the warning at the first show; offscreen it stays unseen, and
    // the first show's check is made as with a screen.
    auto main = ShownMainWindow();
    ASSERT_TRUE(RunEventLoopUntil([&] { return main->StartUpDone() && !main->FirstShowPending(); }));
    TReferenceDatabase& database = main->ProgramWorkspace().Database();
    if (!warned) {
        ASSERT_EQ(database.GetDatabaseName(), old_);
        main->CheckOlderDatabase(false);
    }
    ASSERT_TRUE(warned);
    EXPECT_TRUE(onPatternPage);
    ASSERT_TRUE(converted);
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(database.GetDatabaseName(), target_);
    EXPECT_EQ(database.GetNoOfPatterns(), all);
    EXPECT_EQ(GetUserSettings().DatabasePath, target_);

    // The program ends and starts again: the converted database, no warning.
    main.reset();
    TUserSettings::Save(UserRegistry());
    TUserSettings::Load(UserRegistry());
    main = ShownMainWindow();
    EXPECT_EQ(main->ProgramWorkspace().Database().GetDatabaseName(), target_);
    EXPECT_EQ(main->ProgramWorkspace().Database().GetNoOfPatterns(), all);
    bool warnedAgain = false;
    OnNextModal([&](QWidget* modal) {
        warnedAgain = true;
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    });
    main->CheckOlderDatabase(false);
    QApplication::processEvents();
    EXPECT_FALSE(warnedAgain);
}

// The update rebuilds the index files inside its "Converting" phase: the end of the database's
// own progress gives panel 0 back to the phase instead of clearing it; after the run a progress
// end clears the panel as before.
TEST_F(OlderDatabaseStart, TheDatabasesProgressEndInsideAPhaseLeavesThePhaseInPanel0) {
    auto main = ShownMainWindow();
    ConversionStatus phase;
    phase.Panel0 = "Converting";
    phase.Panel1 = std::string();
    main->Status().SetConversionStatus(phase);
    main->Status().StartProgress("Rebuilding the index files of the reference database", 10);
    EXPECT_EQ(main->Status().StatusText(), "Rebuilding the index files of the reference database");
    main->Status().EndProgress();
    EXPECT_EQ(main->Status().StatusText(), "Converting");
    ConversionStatus ended;
    ended.RunEnded = true;
    main->Status().SetConversionStatus(ended);
    main->Status().StartProgress("Searching", 10);
    main->Status().EndProgress();
    EXPECT_EQ(main->Status().StatusText(), "");
}

}  // namespace
}  // namespace qv::test
