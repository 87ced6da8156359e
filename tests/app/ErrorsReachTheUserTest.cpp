// Every error reaches the user and every message is seen: a box of the real notifier opens above
// the stay-on-top window that asked for it, a failed consistency check during the automatic
// processing on open reaches the error handler (not a refusal of the file), and a defect of the
// conversion's worker thread reaches the error handler on the window thread.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../common/EventLoopWait.h"
#include "../refdb/ConverterFixture.h"
#include "ShellFixture.h"
#include "app/ActionListMain.h"
#include "app/ErrorHandler.h"
#include "app/MainWindow.h"
#include "app/QtNotifier.h"
#include "commands/Commands.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/UserSettings.h"
#include "document/CommandLine.h"
#include "engines/ProductRegistry.h"
#include "refdb/ReferenceDatabase.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentClasses.h"
#include "ui/calculators/GridCalculatorWindows.h"
#include "ui/document/DocumentWindow.h"
#include "ui/refdb/ConversionPanel.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class ErrorsReachTheUser : public ShellFixture {
protected:
    // The defect copies go to the test's own folder.
    ErrorsReachTheUser() { GetUserSettings().TempFolder = config_.Folder(); }
};

// A box shown while Window is active, as the user meets it: its parent, whether it stays on top
// and its text. The box is answered as soon as it is seen.
struct SeenBox {
    QPointer<QWidget> parent;
    bool staysOnTop = false;
    bool window = false;
    std::string text;
};

TEST_F(ErrorsReachTheUser, AMessageOfAStayOnTopCalculatorOpensAboveTheCalculator) {
    TfrmMain main;
    QtNotifier notifier(&main);
    ScopedThreadNotifier use(notifier);
    main.show();
    main.Commands().Execute("actBraggCalculator");
    const auto found = main.findChildren<TfrmBraggCalculator*>();
    ASSERT_EQ(found.size(), 1);
    TfrmBraggCalculator* calculator = found.front();
    ASSERT_TRUE(calculator->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    calculator->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(calculator));

    SeenBox seen;
    QTimer watch;
    watch.setInterval(0);  // looks on each turn of the box's event loop
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        watch.stop();
        seen.parent = box->parentWidget();
        seen.staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.window = box->isWindow();
        seen.text = box->text().toStdString();
        box->accept();
    });
    watch.start();
    TCalculatorGrid* grid = calculator->Grid();
    QTest::keyClicks(grid->Editor(), "0.05");
    QTest::keyClick(grid->Editor(), Qt::Key_Return);  // the box runs its own loop until answered
    watch.stop();

    EXPECT_EQ(seen.text.rfind("D-spacing must be between", 0), 0u) << seen.text;
    EXPECT_TRUE(seen.window);
    EXPECT_EQ(seen.parent.data(), calculator);
    EXPECT_TRUE(seen.staysOnTop);
    // Answered, the calculator takes the keys again.
    EXPECT_TRUE(QTest::qWaitForWindowActive(calculator));

    // With the calculator open, a message of the main window stays above the calculator too.
    QApplication::setActiveWindow(&main);
    ASSERT_EQ(QApplication::activeWindow(), &main);
    seen = SeenBox();
    watch.start();
    ShowError("A message of the main window");
    watch.stop();
    EXPECT_EQ(seen.text, "A message of the main window");
    EXPECT_EQ(seen.parent.data(), &main);
    EXPECT_TRUE(seen.staysOnTop);
}

// A treatment of the automatic processing whose consistency check fails.
class TFailingStep final : public TTreatment {
public:
    using TTreatment::TTreatment;
    static constexpr const char* kClassName = "TFailingStep";
    std::string ClassName() const override { return kClassName; }
    void ExecuteBatch(const std::string&) override { QV_ASSERT(false, "Automatic step: broken invariant"); }
};

// The step-size interpolation of the automatic processing runs TFailingStep while it lives; the
// registry of treatment classes is left as the program's start binds it (see the fixture).
class ScopedFailingInterpolation {
public:
    ScopedFailingInterpolation() {
        TTreatment::FreeTreatmentClassList();
        TTreatment::RegisterTreatmentClass("actInterpolatePSDStepSize", TreatmentClassOf<TFailingStep>());
        RegisterTreatmentClasses();
    }
    ~ScopedFailingInterpolation() {
        TTreatment::FreeTreatmentClassList();
        RegisterTreatmentClasses();
        TTreatment::ConnectSubClassesToActions(MainActionDescriptors());
    }
    ScopedFailingInterpolation(const ScopedFailingInterpolation&) = delete;
    ScopedFailingInterpolation& operator=(const ScopedFailingInterpolation&) = delete;
};

TEST_F(ErrorsReachTheUser, AFailedCheckInTheAutomaticProcessingOnOpenReachesTheErrorHandlerWithTheDefectCopy) {
    RecordingNotifier& notifier = notifier_;
    TUserSettings& settings = GetUserSettings();
    settings.StepSizeInterpolation = false;
    settings.DivSlitConversion = dcNone;
    TfrmMain main;
    main.show();
    main.OpenFile(Scan("CORUNDUM.RD"));
    ASSERT_EQ(main.DocumentWindows().size(), 1u);
    ASSERT_TRUE(notifier.MessageTexts().empty());

    // The next file is opened with the step-size interpolation on, whose check fails.
    ScopedFailingInterpolation failing;
    settings.StepSizeInterpolation = true;
    settings.StepSizeInterpolationOnlyPSD = false;
    QTimer::singleShot(0, &main, [&main] { main.OpenFile(Scan("CORUNDUM.RD")); });
    ASSERT_TRUE(RunEventLoopUntil([&] { return !notifier.MessageTexts().empty(); }));

    // Reported as the defect it is, with the active document's defect copy; no refusal of the file.
    const std::string copy = InstanceTempFolder(RunningCopyIdentity()) + "CORUNDUM_Defect.CAF";
    ASSERT_EQ(notifier.MessageTexts().size(), 1u);
    const std::string text = notifier.MessageTexts()[0];
    EXPECT_EQ(text.rfind("Velkor Quorvanta detected an error.\rAutomatic step: broken invariant (", 0), 0u) << text;
    EXPECT_NE(text.find("Your document was renamed and saved as: " + copy + "\r"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(copy));
    // No half-made document; the program goes on.
    ASSERT_EQ(main.DocumentWindows().size(), 1u);
    EXPECT_TRUE(main.ActiveDocumentWindow()->windowTitle().endsWith("CORUNDUM_Defect.CAF"));
}

// A script's quiet command line has nobody to go on with the program: a defect ends it with the
// code of a line that is not correct, written out, instead of leaving it running unattended.
TEST_F(ErrorsReachTheUser, AQuietCommandLineThatMeetsADefectEndsWithItsCode) {
    TUserSettings& settings = GetUserSettings();
    settings.DivSlitConversion = dcNone;
    settings.StepSizeInterpolation = true;
    settings.StepSizeInterpolationOnlyPSD = false;
    ScopedFailingInterpolation failing;
    std::ostringstream log;
    std::streambuf* const errorOutput = std::cerr.rdbuf(log.rdbuf());
    {
        TfrmMain quiet({Scan("CORUNDUM.RD"), "/Q"});
        quiet.FirstShow();  // as at the show; its command line waits for the event loop
        EXPECT_TRUE(RunEventLoopUntil([&] { return quiet.QuietMode() && !quiet.isVisible(); }));
        EXPECT_EQ(quiet.ExitCode(), kExitNotCorrect);
    }
    std::cerr.rdbuf(errorOutput);
    EXPECT_NE(log.str().find("Automatic step: broken invariant ("), std::string::npos) << log.str();
}

TEST_F(ErrorsReachTheUser, ADefectOfTheConversionWorkerReachesTheErrorHandlerOnTheWindowThread) {
    RecordingNotifier& notifier = notifier_;
    const std::string cards = config_.Path("Cards/"), target = config_.Path("Target/");
    fs::create_directories(target);
    test::WriteGeneratedCards(cards);
    ProductRegistry registry{config_.Folder()};
    TReferenceDatabase database;
    ConversionServices services{database, registry, nullptr, &notifier};

    struct Handled {
        bool done = false;
        bool onWindowThread = false;
        std::string text;
    } handled;
    QuorvantaApplication::SetExceptionHandler([&handled](QObject*, const std::exception& E) {
        handled.done = true;
        handled.onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        handled.text = E.what();
    });
    struct ResetHandler {
        ~ResetHandler() { QuorvantaApplication::SetExceptionHandler(nullptr); }
    } resetHandler;

    ConversionPanel panel(nullptr, services);
    panel.cmbPathToNewDatabase->setEditText(QString::fromStdString(target));
    panel.edtFolderWithICDDPDF2File->setText(QString::fromStdString(cards));
    // The converter's check of a pattern, on the worker, fails its consistency check.
    panel.OnConverterReady = [](TDBConverter& Converter) {
        Converter.OnCheckPattern = [](TReferencePattern&) -> bool {
            QV_ASSERT(false, "Conversion: broken invariant");
            return true;
        };
    };
    bool finished = false;
    QObject::connect(&panel, &ConversionPanel::conversionFinished, [&finished] { finished = true; });
    panel.cmdConvertPDF2Database->click();
    ASSERT_TRUE(RunEventLoopUntil([&] { return handled.done; }));

    EXPECT_TRUE(handled.onWindowThread);
    EXPECT_EQ(handled.text.rfind("Conversion: broken invariant (", 0), 0u) << handled.text;
    // Not shown as the run's error box; the run has ended and the page is usable again.
    EXPECT_TRUE(notifier.MessageTexts().empty());
    EXPECT_TRUE(finished);
    EXPECT_FALSE(panel.Running());
    EXPECT_TRUE(panel.cmdConvertPDF2Database->isEnabled());
}

}  // namespace
}  // namespace qv::test
