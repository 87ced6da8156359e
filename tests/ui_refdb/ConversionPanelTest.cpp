// The conversion controls and windows: the product list, a run on the worker thread with its
// status texts in order and the page locked, the stop button, the older-database warning and the
// update with its progress window.
#include "ui/refdb/ConversionPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "../common/EventLoopWait.h"
#include "../common/OdbcDataSources.h"
#include "../refdb/ConverterFixture.h"
#include "IcddTables.h"
#include "core/Notifier.h"
#include "engines/OdbcSource.h"
#include "engines/ProductRegistry.h"
#include "refdb/ReferenceDatabase.h"
#include "ui/refdb/ConversionWindows.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder, database and product registry, and records what a
// conversion reports: status texts in status_, notifications in notifier_. Tests read these
// records after a run to check the order of events.
class ConversionWindow : public ::testing::Test {
protected:
    // The target folder is created here, while the cards folder is just named; the tests that
    // convert cards fill it themselves. Both paths end in a slash, so a file or folder name can be
    // appended directly, as in target_ + "Backup".
    void SetUp() override {
        cards_ = config_.Path("Cards/");
        target_ = config_.Path("Target/");
        fs::create_directories(target_);
    }
    // Builds a panel whose path fields already point at the test folders, so a test can click
    // Convert straight away. The panel has no parent, which leaves the unique_ptr as its sole
    // owner.
    std::unique_ptr<ConversionPanel> MakePanel() {
        auto panel = std::make_unique<ConversionPanel>(nullptr, services_);
        panel->cmbPathToNewDatabase->setEditText(QString::fromStdString(target_));
        panel->edtFolderWithICDDPDF2File->setText(QString::fromStdString(cards_));
        return panel;
    }

    // The order of these members matters, since they are built from top to bottom: registry_ needs
    // the folder of config_, and services_ refers to the database, the registry, the status list
    // and the notifier declared above it.
    test::TempConfig config_;
    RecordingNotifier notifier_;
    ProductRegistry registry_{config_.Folder()};
    TReferenceDatabase database_;
    std::vector<ConversionStatus> status_;
    // The callback captures this and appends each status, so the fixture has to outlive any run
    // started with these services.
    ConversionServices services_{database_, registry_, [this](const ConversionStatus& s) { status_.push_back(s); },
                                 &notifier_};
    std::string cards_, target_;
};

// Starts with no Products.ini, so the PDF4 page is off, then writes one and loads it into the same
// panel to see the page come on.
TEST_F(ConversionWindow, ProductsFillTheListOrThePDF4PageIsOff) {
    auto panel = MakePanel();
    EXPECT_FALSE(panel->cmbPDF4->isEnabled());
    EXPECT_FALSE(panel->tshPDF4->isEnabled());
    // The tab itself cannot be chosen: a click on it leaves the PDF2 tab in front.
    const int pdf4 = panel->pgcPDF->indexOf(panel->tshPDF4);
    // Disabling the page widget and disabling its tab are separate states in a QTabWidget, so both
    // are checked; the tab state is what stops the user from bringing the page to the front.
    EXPECT_FALSE(panel->pgcPDF->isTabEnabled(pdf4));
    panel->show();
    QTabBar* tabs = panel->pgcPDF->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(pdf4).center());
    EXPECT_EQ(panel->pgcPDF->currentWidget(), panel->tshPDF2);
    EXPECT_TRUE(panel->cmdConvertPDF2Database->isEnabled());
    EXPECT_TRUE(panel->chkExtractUserData->isChecked());
    EXPECT_FALSE(panel->chkMakeBackup->isChecked());
    EXPECT_FALSE(panel->cmdAbort->isEnabled());

    const std::string ini = config_.Path("Products.ini");
    // Section names become the keys returned by Products(), and ProductName becomes the text in
    // the list. The second section has no DSN and is listed all the same. The stream is a
    // temporary, so the file is flushed and closed at the end of this statement, before it is
    // loaded.
    std::ofstream(ini) << "[PDF4]\nProductName=PDF-4 lab server\nDSN=pdf4\n[Min]\nProductName=Minerals\n";
    ::chmod(ini.c_str(), 0600);
    // The panel was built before the file existed, so it has to be told to read the products
    // again.
    panel->LoadProducts();
    ASSERT_EQ(panel->cmbPDF4->count(), 2);
    EXPECT_EQ(panel->cmbPDF4->itemText(0), "PDF-4 lab server");
    EXPECT_EQ(panel->Products(), (std::vector<std::string>{"PDF4", "Min"}));
    EXPECT_TRUE(panel->cmbPDF4->isEnabled());
    EXPECT_TRUE(panel->pgcPDF->isTabEnabled(pdf4));
    panel->pgcPDF->setCurrentWidget(panel->tshPDF4);
    EXPECT_TRUE(panel->cmdConvertPDF2Database->isEnabled());
}

TEST_F(ConversionWindow, ARunGoesOnAWorkerWithThePageLockedAndReopensTheDatabase) {
    // The generator returns how many patterns it wrote, which is the count the reopened database
    // must show at the end.
    const std::int64_t all = test::WriteGeneratedCards(cards_);
    auto panel = MakePanel();
    std::vector<bool> locks;
    // Connected before the click so that the first change is not missed. The controls are checked
    // inside the slot, at the moment the lock is announced; the list of values then proves one
    // lock followed by one release.
    QObject::connect(panel.get(), &ConversionPanel::runningChanged, [&](bool running) {
        locks.push_back(running);
        if (running) {
            EXPECT_FALSE(panel->cmbPathToNewDatabase->isEnabled());
            EXPECT_FALSE(panel->cmdConvertPDF2Database->isEnabled());
            EXPECT_TRUE(panel->cmdAbort->isEnabled());
            EXPECT_TRUE(panel->Running());
        }
    });
    bool finished = false, reopened = false;
    QObject::connect(panel.get(), &ConversionPanel::conversionFinished, [&](bool r) {
        finished = true;
        reopened = r;
    });
    panel->cmdConvertPDF2Database->click();
    // The conversion runs on another thread, so this thread has to keep processing events for its
    // signals to arrive. ASSERT ends the test if no finish is seen, as the checks below describe a
    // completed run.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return finished; }));
    EXPECT_EQ(locks, (std::vector<bool>{true, false}));
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(panel->cmbPathToNewDatabase->isEnabled());
    EXPECT_FALSE(panel->aniConversion->isVisible());
    EXPECT_EQ(database_.GetDatabaseName(), target_);
    EXPECT_EQ(database_.GetNoOfPatterns(), all);
    // The phases in the order the converter gave them.
    std::vector<std::string> phases;
    // A status may leave a panel text unset or send it empty. Both are skipped, so what remains is
    // the sequence of phase names.
    for (const auto& s : status_)
        if (s.Panel0 && !s.Panel0->empty()) phases.push_back(*s.Panel0);
    EXPECT_EQ(phases, (std::vector<std::string>{"Converting", "Indexing", "Finished"}));
}

// The relational product on the PostgreSQL server that scripts/test starts, chosen on the PDF4
// tab and converted through the panel: the connection, the product's status texts and the
// phases reach the status bar in order, and the database is reopened on the target.
TEST_F(ConversionWindow, ARelationalProductOnThePostgresServerConvertsThroughThePanel) {
    // Leaves the test as skipped or failed when there is no server, before any data source is
    // asked for.
    QV_REQUIRE_POSTGRES_OR_SKIP();
    const std::string user = test::OdbcDataSources::PostgresUser();
    const std::string dsn = test::OdbcDataSources::Get().Postgres();
    std::int64_t patterns = 0;
    {
        // The connection lives in this block alone, so the one that filled the tables is gone
        // before the conversion starts. WriteTables returns the number of patterns to expect in
        // the converted database.
        OdbcConnection c;
        c.Open({dsn, user, ""}, false);
        patterns = icddtables::WriteTables(c, QV_SHARED_REFDATA_DIR, {});
    }
    // Written before MakePanel, so the panel finds the product while it is being built and no
    // LoadProducts call is needed. The section name PDF4 comes back further down as the identifier
    // of the converted database.
    const std::string ini = config_.Path("Products.ini");
    std::ofstream(ini, std::ios::trunc) << "[PDF4]\nProductName=PDF-4 on the server\nDSN=" << dsn << "\nUserID=" << user
                                        << "\nPassword=\n";
    ::chmod(ini.c_str(), 0600);
    auto panel = MakePanel();
    panel->show();
    ASSERT_TRUE(panel->pgcPDF->isTabEnabled(panel->pgcPDF->indexOf(panel->tshPDF4)));
    QTabBar* tabs = panel->pgcPDF->tabBar();
    // A real mouse click on the tab, rather than setCurrentWidget, shows that a user can reach the
    // page once a product is listed.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(panel->pgcPDF->indexOf(panel->tshPDF4)).center());
    ASSERT_EQ(panel->pgcPDF->currentWidget(), panel->tshPDF4);
    ASSERT_EQ(panel->cmbPDF4->currentText(), "PDF-4 on the server");
    bool finished = false, reopened = false;
    QObject::connect(panel.get(), &ConversionPanel::conversionFinished, [&](bool r) {
        finished = true;
        reopened = r;
    });
    QTest::mouseClick(panel->cmdConvertPDF2Database, Qt::LeftButton);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return finished; }));
    // The text after the macro is evaluated on failure alone, when there is at least one message,
    // so front() is not called on an empty list.
    EXPECT_TRUE(notifier_.Empty()) << notifier_.MessageTexts().front();
    EXPECT_TRUE(reopened);
    EXPECT_EQ(database_.GetDatabaseName(), target_);
    EXPECT_EQ(database_.GetNoOfPatterns(), patterns);
    EXPECT_EQ(database_.GetDatabaseIdentifier(), "PDF4");
    std::vector<std::string> phases, items;
    for (const auto& st : status_) {
        if (st.Panel0 && !st.Panel0->empty()) phases.push_back(*st.Panel0);
        if (st.Panel1 && !st.Panel1->empty()) items.push_back(*st.Panel1);
    }
    // The relational run has one phase more than the card run: connecting comes before the
    // conversion. The leading blank is part of the status text and has to match.
    EXPECT_EQ(phases, (std::vector<std::string>{" Connecting", "Converting", "Indexing", "Finished"}));
    EXPECT_NE(std::find(items.begin(), items.end(), "Checking presence of cards in set 90-000"), items.end());
    // Guards the call of back() on the next line, which needs at least one entry.
    ASSERT_FALSE(status_.empty());
    EXPECT_TRUE(status_.back().RunEnded);
}

TEST_F(ConversionWindow, StopEndsTheRunWithAShorterDatabase) {
    pdf2cards::Options options;
    // Thirty copies of the cards make the run long enough for the stop to arrive while it is still
    // going on.
    options.Copies = 30;
    const std::int64_t all = test::WriteGeneratedCards(cards_, options);
    auto panel = MakePanel();
    bool finished = false;
    QObject::connect(panel.get(), &ConversionPanel::conversionFinished, [&] { finished = true; });
    panel->cmdConvertPDF2Database->click();
    // Waits for the first text that begins with "Reference Pattern", so that the stop comes once
    // patterns are being handled and the shortened database is not empty. It also gives up waiting
    // when the run finishes, which the next assertion then reports.
    ASSERT_TRUE(test::RunEventLoopUntil([&] {
        for (const auto& s : status_)
            if (s.Panel1 && s.Panel1->rfind("Reference Pattern", 0) == 0) return true;
        return finished;
    }));
    ASSERT_FALSE(finished);
    panel->cmdAbort->click();
    // The button goes off with the click, while the run itself ends later, when conversionFinished
    // arrives.
    EXPECT_FALSE(panel->cmdAbort->isEnabled());
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return finished; }));
    EXPECT_EQ(database_.GetDatabaseName(), target_);
    // A stopped run still leaves an open database: it holds at least one pattern, but fewer than
    // the cards supplied.
    EXPECT_GT(database_.GetNoOfPatterns(), 0);
    EXPECT_LT(database_.GetNoOfPatterns(), all);
}

// Answers the next modal window by clicking the button named Name.
void ClickInNextModal(const char* Name) {
    // A zero timer fires once the caller has entered the modal loop. If no modal window is up yet,
    // the function queues itself again and keeps trying. It must be called before the blocking
    // call, and Name has to stay valid until the timer fires, which string literals do.
    QTimer::singleShot(0, [Name] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return ClickInNextModal(Name);
        if (auto* b = modal->findChild<QPushButton*>(QString::fromLatin1(Name))) b->click();
    });
}

TEST_F(ConversionWindow, TheOlderDatabaseWarningCancelsUpdatesOrStaysUnseen) {
    test::WriteOlderDatabase(target_, {{"020318", "Quartz"}, {"010001", "Halite"}});
    // A copy of the folder's files before any choice; comparing with it after Cancel shows that
    // nothing was written.
    const auto before = test::FolderFiles(target_);
    // Counts how often the warning asks for the conversion page: not at all for the quiet case and
    // Cancel, once for Convert.
    int pages = 0;
    // Quiet: not shown, taken as Cancel.
    OldDbWarningOutcome quiet = ShowOldDbWarning(nullptr, services_, target_, true, [&] { ++pages; }, {});
    EXPECT_TRUE(quiet.Dismissed);
    // Cancel: only the dismissed flag.
    ClickInNextModal("Button4");
    OldDbWarningOutcome cancelled = ShowOldDbWarning(nullptr, services_, target_, false, [&] { ++pages; }, {});
    EXPECT_EQ(cancelled.Choice, TfrmOldDbWarning::Cancel);
    EXPECT_TRUE(cancelled.Dismissed);
    EXPECT_EQ(pages, 0);
    EXPECT_TRUE(test::FolderFiles(target_) == before);
    EXPECT_TRUE(IsOlderDatabase(target_));
    // Convert: the conversion page.
    ClickInNextModal("Button2");
    EXPECT_EQ(ShowOldDbWarning(nullptr, services_, target_, false, [&] { ++pages; }, {}).Choice,
              TfrmOldDbWarning::Convert);
    EXPECT_EQ(pages, 1);
    // Update: the database is brought into the current format and reopened.
    ClickInNextModal("Button3");
    // Update comes last because it turns the folder into the current format, while the choices
    // before it need a database that is still old.
    OldDbWarningOutcome updated = ShowOldDbWarning(nullptr, services_, target_, false, [&] { ++pages; }, {});
    EXPECT_EQ(updated.Choice, TfrmOldDbWarning::Update);
    EXPECT_FALSE(updated.Dismissed);
    EXPECT_FALSE(IsOlderDatabase(target_));
    EXPECT_EQ(database_.GetDatabaseName(), target_);
    // Both patterns written at the start, Quartz and Halite, have to survive the update.
    EXPECT_EQ(database_.GetNoOfPatterns(), 2);
    EXPECT_TRUE(fs::exists(target_ + "Backup"));
}

TEST_F(ConversionWindow, TheUpdateShowsAUsableStopButtonOverItsBlockedOwner) {
    test::WriteOlderDatabase(target_, {{"020318", "Quartz"}, {"010001", "Halite"}, {"050586", "Calcite"}});
    QWidget owner;
    owner.show();
    bool seen = false, stopUsable = false, ownerBlocked = false;
    // Replaces the fixture's recorder with a probe. UpdateOldDatabase does not return until the
    // update is over, so its status calls are the chance to look at the progress window while it
    // is open. After the first sighting the probe does nothing more.
    services_.StatusBar = [&](const ConversionStatus&) {
        if (seen) return;
        // The update creates the window itself and hands out no pointer to it, so it is searched
        // for among the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<TfrmStopConversion*>(w); progress && progress->isVisible()) {
                seen = true;
                stopUsable = progress->ButtonStopConversion->isEnabled();
                // Being the active modal window is what keeps input from the owner while the stop
                // button stays usable.
                ownerBlocked = QApplication::activeModalWidget() == progress;
                EXPECT_EQ(progress->Label2->text().toStdString(), target_);
            }
    };
    EXPECT_TRUE(UpdateOldDatabase(&owner, services_, target_));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(stopUsable);
    EXPECT_TRUE(ownerBlocked);
    // The owner must accept input again once the update has returned.
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(database_.GetNoOfPatterns(), 3);
}

// Uses no fixture, because the window works without folders or a database.
TEST(StopConversionWindow, TheStopButtonDisablesItselfAndFires) {
    TfrmStopConversion window;
    EXPECT_EQ(window.windowTitle(), "Converting Reference Database");
    window.ButtonStopConversion->click();  // nothing assigned: stays usable
    EXPECT_TRUE(window.ButtonStopConversion->isEnabled());
    int stops = 0;
    // With a handler assigned, a click calls it and then leaves the button disabled, so a second
    // click could not ask for another stop.
    window.OnStopConversion = [&] { ++stops; };
    window.SetStatusText("/db/");
    EXPECT_EQ(window.Label2->text(), "/db/");
    window.ButtonStopConversion->click();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(window.ButtonStopConversion->isEnabled());
}

}  // namespace
}  // namespace qv
