/*
 * Lets a test drive a DocumentController with no window and no dialog on screen. The fakes work in
 * two directions: the test fills some public fields with answers before a call, and the fakes
 * store what the controller passes in others, to be checked afterwards. MakeController joins a
 * controller to one view, and the documents DocumentTest makes through NewDocument share one
 * window, chooser and view. The user settings are global, so the fixture reloads them and points
 * their folders into its temporary folder before the test body runs.
 */
#pragma once
// Fakes of the document's outward interfaces and a fixture with fresh settings, a fixed clock and
// user, and a recording notifier.
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "../common/WorkContexts.h"
#include "core/SettingsStore.h"
#include "core/Clock.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "document/DocumentController.h"
#include "document/ListPanes.h"
#include "numerics/SingleMath.h"
#include "params/GridSettingsContainer.h"

namespace qv::test {

class FakeMainWindow : public MainWindowServices {
public:
    std::int32_t DocumentWindowCount() const override { return windowCount; }
    void AddRecentFile(const std::string& FileName) override { recentFiles.push_back(FileName); }
    // Only the latest caption and state are kept, while recent files and hints pile up in call
    // order.
    void SetUndoAction(const std::string& Caption, bool Enabled) override { undoCaption = Caption, undoEnabled = Enabled; }
    void SetRedoAction(const std::string& Caption, bool Enabled) override { redoCaption = Caption, redoEnabled = Enabled; }
    // Counts nesting: On, On, Off leaves 1, so anything but 0 after an action means unpaired
    // calls.
    void SetWaitCursor(bool On) override { waitDepth += On ? 1 : -1; }
    std::string StatusPanelText() const override { return statusText; }
    void SetHintText(const std::string& Text) override { hints.push_back(Text); }
    // Compares the exact text, so openElsewhere must be spelled just as the controller passes the
    // name.
    bool DocumentFileOpenElsewhere(const std::string& FileName, const DocumentController&) const override {
        return FileName == openElsewhere;
    }

    std::int32_t windowCount = 1;
    std::string openElsewhere;  // the document file another window shows
    std::vector<std::string> recentFiles;
    std::string undoCaption, redoCaption;
    bool undoEnabled = false, redoEnabled = false;
    int waitDepth = 0;
    std::string statusText;
    std::vector<std::string> hints;  // every text the hint panel was given
};

class FakeChooser : public DocumentFileChooser {
public:
    // As the dialog does: a refused name keeps it open for the next answer.
    std::optional<SaveAsChoice> ChooseSaveAsFile(const std::string& FileName, int FilterIndex,
                                                 const std::string& Folder, const SaveAsRefusal& Refused) override {
        // Logged before an answer is taken, so a cancelled dialog counts as a call too.
        saveAsCalls.push_back(FileName + "|" + std::to_string(FilterIndex) + "|" + Folder);
        // Answers are used up from the front. An empty optional is a cancel and returns at once; a
        // refused choice is counted and the next one tried. With A refused and B accepted the call
        // returns B and refusedInDialog grows by 1.
        while (!saveAs.empty()) {
            auto answer = saveAs.front();
            saveAs.pop_front();
            if (!answer || !Refused || !Refused(*answer)) return answer;
            ++refusedInDialog;
        }
        // A queue that is empty or runs out acts as a cancel, so a test that queues nothing sees
        // the dialog cancelled.
        return std::nullopt;
    }
    // Not used up by the call: the same answer is given until the test changes it.
    std::optional<std::string> ChooseTemplateFile(const std::string&) override { return templateFile; }
    std::optional<std::vector<bool>> ChooseAdditionalScans(const std::string& Folder, const std::string& Format,
                                                           const std::vector<std::string>& ScanNames) override {
        additionalCall = Folder + "|" + Format + "|" + std::to_string(ScanNames.size());
        return additionalScans;
    }
    std::optional<PeakExportChoice> ChooseExportPeaks() override {
        ++peakDialogs;
        return peaks;
    }

    std::deque<std::optional<SaveAsChoice>> saveAs;
    std::vector<std::string> saveAsCalls;
    int refusedInDialog = 0;
    std::optional<std::string> templateFile;
    std::optional<std::vector<bool>> additionalScans;
    std::string additionalCall;
    // Holds a default choice from the start, so the dialog is confirmed unless a test resets this
    // to nullopt.
    std::optional<PeakExportChoice> peaks = PeakExportChoice{};
    int peakDialogs = 0;
};

// A fake of every view of a document window; AttachTo hands the parts besides the window to a
// controller made with it.
class FakeView : public DocumentView,
                 public DocumentGraphicsView,
                 public DocumentPictureView,
                 public DocumentListsView,
                 public DocumentToolViews {
public:
    void AttachTo(DocumentController& Controller) {
        // The casts name the interface that is attached; the view derives from all of them, so a
        // bare *this would not say which part is meant.
        Controller.Views().Attach(static_cast<DocumentGraphicsView&>(*this));
        Controller.Views().Attach(static_cast<DocumentPictureView&>(*this));
        Controller.Views().Attach(static_cast<DocumentListsView&>(*this));
        Controller.Views().Attach(static_cast<DocumentToolViews&>(*this));
    }

    void SetCaption(const std::string& Caption) override { caption = Caption; }
    void DocumentChanged() override { ++changes; }
    void SwitchMainView(std::uint8_t Mode) override { switches.push_back(Mode); }
    bool SecondaryGraphicsVisible() const override { return secondaryVisible; }
    void SavePicture(const std::string& FileName, bool Secondary, PictureType) override {
        pictures.push_back(FileName + (Secondary ? " (secondary)" : ""));
        // Leaves a real file behind, so that code or a test looking for the picture on disk finds
        // one.
        std::ofstream(FileName) << "picture";
    }

    std::string caption;
    int changes = 0;
    std::vector<std::uint8_t> switches;
    bool secondaryVisible = false;
    std::vector<std::string> pictures;
};

// The random source of the documents a test makes without one of its own.
inline RandomSource& TestRandom() {
    // Built on first use and shared by the whole process, so its state depends on what ran before;
    // the fixture passes its own source instead.
    static RandomSource source;
    return source;
}

// A document controller shown by View (all its parts attached), with the test contexts' notifier.
inline std::unique_ptr<DocumentController> MakeController(MainWindowServices& MainWindow, DocumentFileChooser& Chooser,
                                                          FakeView& View, TUserSettings& Settings, SettingsStore& Store,
                                                          TGridSettingsContainer& ListLayouts,
                                                          RandomSource& Random = TestRandom()) {
    auto controller = std::make_unique<DocumentController>(
        MainWindow, Chooser, View, WorkContext{Settings, Store, TestContextNotifier(), Random}, ListLayouts);
    // These parts can only be attached once the controller exists, so its constructor runs with
    // the window part alone.
    View.AttachTo(*controller);
    return controller;
}

// A scan of n points from start in steps of step, counts 100 + i.
inline TMeasurementParameter MakeScan(const std::string& name, float start, float step, int n) {
    TMeasurementParameter scan;
    InitMeasurementParameter(scan, GetUserSettings());
    scan.SCANNAME = name;
    scan.STARTPOSITION = scan.STARTPOSITIONORG = start;
    scan.STEP = step;
    // n points span n - 1 steps: 51 points from 10 in steps of 0.02 end at 11. n must be at least
    // 1, or the end falls before the start.
    scan.ENDPOSITION = scan.ENDPOSITIONORG = start + step * static_cast<float>(n - 1);
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = n;
    scan.SCANSTEPTIME = 1;
    scan.SCANTYPE = "CONTINUOUS";
    for (int i = 0; i < n; ++i) scan.IOBS.push_back(100 + i);
    scan.IMINORG = scan.IMIN = 100;
    // Kept in line with the counts above: 51 points run from 100 to 150.
    scan.IMAXORG = scan.IMAX = 100 + n - 1;
    return scan;
}

class DocumentTest : public ::testing::Test {
protected:
    DocumentTest() {
        // Loading comes first so that the folders set below are not replaced by stored ones.
        TUserSettings::Load(UserRegistry());
        TUserSettings& settings = GetUserSettings();
        settings.TempFolder = config_.Folder();
        settings.TemplateDirectory = config_.Path("templates/");
        settings.DatabasePath = config_.Path("nodb/");
        // Only this folder is created here; the template and database folders are just set as
        // paths.
        std::filesystem::create_directories(config_.Path("out"));
    }

    std::unique_ptr<DocumentController> NewDocument() {
        return MakeController(mainWindow_, chooser_, view_, GetUserSettings(), UserRegistry(), listLayouts_, random_);
    }
    std::string Path(const std::string& name) const { return config_.Path(name); }
    std::string Out(const std::string& name) const { return config_.Path("out/" + name); }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    TempConfig config_;
    // The live list layouts of the program's store (the workspace's).
    TGridSettingsContainer listLayouts_{UserRegistry()};
    // The random source of the documents NewDocument makes.
    RandomSource random_;
    FixedClock clock_{45000.5};
    // Each scoped object follows the fake it installs: members are destroyed in reverse order, so
    // the installation ends while the fake still exists.
    ScopedClock scopedClock_{clock_};
    FixedIdentity identity_{"tester", "bench"};
    ScopedIdentity scopedIdentity_{identity_};
    RecordingNotifier notifier_;
    ScopedThreadNotifier scopedNotifier_{notifier_};
    FakeMainWindow mainWindow_;
    FakeChooser chooser_;
    FakeView view_;
};

}  // namespace qv::test
