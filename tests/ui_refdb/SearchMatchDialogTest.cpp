// The search-match dialog's own widgets offscreen: the restriction editor reached from it (or
// nothing when the program has none), and what the subset-name edit lets through.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "params/FormClassRegistry.h"
#include "refdb/Restrictions.h"
#include "ui/common/QtText.h"
#include "ui/controls/NumEdit.h"
#include "ui/refdb/SearchMatchDialog.h"

namespace qv {
namespace {

// A restriction editor that records the set it opened on, deletes it and leaves "Oxides" as the
// set last used.
class FakeRestrictionEditor final : public StoredSetEditorClass {
public:
    void EditStoredSets(TColParameterSet& Collection, TUserSettings&, SettingsStore& /*Store*/) const override {
        openedOn = Collection.GetCurrentName();
        Collection.DeleteParameterSet(openedOn);
        auto oxides = std::make_unique<TPSRestrictions>();
        oxides->Name = "Oxides";
        Collection.StoreParameterSet(std::move(oxides), GetUserSettings());
        Collection.LastUsed = "Oxides";
    }
    mutable std::string openedOn;
};

class SearchMatchDialogTest : public ::testing::Test {
protected:
    SearchMatchDialogTest() {
        TUserSettings::Load(UserRegistry());
        FormClassRegistry::ClearFormClasses();
        auto restrictionSets = TColPSRestrictions::Create(UserRegistry());
        auto metals = std::make_unique<TPSRestrictions>();
        metals->Name = "Metals";
        restrictionSets->StoreParameterSet(std::move(metals), GetUserSettings());
        restrictionSets->Save(UserRegistry());
        sets_ = TColPSSearchMatch::Create(UserRegistry());
        dialog_ = std::make_unique<TfrmSearchMatch>(nullptr, false, GetUserSettings(), UserRegistry());
        dialog_->Show(TRect{}, *sets_, true, [] {}, [](bool) {});
    }
    ~SearchMatchDialogTest() override {
        dialog_->close();
        FormClassRegistry::ClearFormClasses();
    }

    test::TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_{notifier_};
    std::unique_ptr<TColPSSearchMatch> sets_;
    std::unique_ptr<TfrmSearchMatch> dialog_;
};

TEST_F(SearchMatchDialogTest, RestrictionEditorOpensOnTheSelectedSetWhenTheProgramHasOne) {
    dialog_->RestrictionTypeButton(rtRestrictionSet)->click();
    QComboBox* combo = dialog_->RestrictionSetCombo();
    const int metals = combo->findText("Metals");
    ASSERT_GE(metals, 0);
    combo->setCurrentIndex(metals);
    emit combo->activated(metals);
    ASSERT_EQ(sets_->GetRestrictionSetName(), "Metals");

    // No restriction editor in the program: the button changes nothing.
    dialog_->EditRestrictionSetsButton()->click();
    EXPECT_TRUE(notifier_.Empty());
    EXPECT_EQ(combo->currentText(), "Metals");
    EXPECT_EQ(TColPSRestrictions::Create(UserRegistry())->GetNames(), (TDynamicStringarray{"Default", "Metals"}));

    // The editor as the program has it after start-up: registered under its action's name.
    FakeRestrictionEditor editor;
    FormClassRegistry::RegisterFormClass("actRestrictions", editor);
    dialog_->EditRestrictionSetsButton()->click();
    EXPECT_EQ(editor.openedOn, "Metals");
    // The editor's sets are stored, the list shows them, its last set is selected and stored as
    // the restriction set of "Untitled".
    EXPECT_EQ(TColPSRestrictions::Create(UserRegistry())->GetNames(), (TDynamicStringarray{"Default", "Oxides"}));
    EXPECT_EQ(combo->findText("Metals"), -1);
    EXPECT_EQ(combo->currentText(), "Oxides");
    EXPECT_EQ(sets_->GetCurrentName(), "Untitled");
    EXPECT_EQ(sets_->GetRestrictionSetName(), "Oxides");
    EXPECT_FALSE(dialog_->Pages()->tabIcon(0).isNull());
    EXPECT_TRUE(notifier_.Empty());
    // The search-match sets were stored before the editor opened.
    EXPECT_EQ(TColPSSearchMatch::Create(UserRegistry())->GetRestrictionSetName(), "Metals");
}

// Typed ";" and "*" vanish at once; "/" separates folders and stays.
TEST_F(SearchMatchDialogTest, SubsetNameKeepsOnlyWhatAFileNameHolds) {
    dialog_->RestrictionTypeButton(rtSubset)->click();
    EXPECT_FALSE(dialog_->Pages()->tabIcon(0).isNull());
    QLineEdit* edit = dialog_->SubsetNameEdit();
    ASSERT_TRUE(edit->isEnabled());
    QTest::keyClicks(edit, "/data/a;b*c.SUB");
    EXPECT_EQ(edit->text(), "/data/abc.SUB");
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
}

// A subset file chosen in the file dialog from a folder whose name has letters beyond ASCII keeps
// its name in the edit and the set, and Search takes it.
TEST_F(SearchMatchDialogTest, ASubsetFileInAFolderWithLettersBeyondAsciiKeepsItsChosenName) {
    const std::string folder = config_.Path("andr\xc3\xa9/");
    std::filesystem::create_directories(folder);
    const std::string file = folder + "x.SUB";
    std::ofstream(file) << "00-002-0318\r\n";
    dialog_->RestrictionTypeButton(rtSubset)->click();
    bool chosen = false;
    std::function<void()> choose = [&] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(0, choose);  // the next turn of the event loop: the dialog may not be up yet
            return;
        }
        box->selectFile(QFileName(file));
        static_cast<QDialog*>(box)->accept();
        chosen = true;
    };
    QTimer::singleShot(0, choose);
    dialog_->SelectSubsetFileButton()->click();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(FileNameOf(dialog_->SubsetNameEdit()->text()), file);
    EXPECT_EQ(sets_->GetSubsetName(), file);
    dialog_->SearchButton()->click();
    EXPECT_TRUE(notifier_.Empty());
}

// A number typed beyond its limits and confirmed with Enter is refused: the field shows the limit
// in the warning colour, the set holds the limit, and Search waits for a second press instead of
// running with a number the user did not see.
TEST_F(SearchMatchDialogTest, EnterOnANumberBeyondItsLimitsShowsTheLimitBeforeSearching) {
    int searches = 0;
    dialog_->Show(TRect{}, *sets_, true, [&] { ++searches; }, [](bool) {});
    dialog_->Pages()->setCurrentIndex(2);
    dialog_->IdentifyBox()->click();
    ASSERT_TRUE(sets_->GetIdentify());
    const struct {
        TCommonEdit* edit;
        const char* typed;
        QString shown;
        std::function<double()> stored;
    } cases[] = {
        {dialog_->MaxNoOfPatternsEdit(), "0", "1", [&] { return sets_->GetMaxAccepted(); }},
        {dialog_->SearchDepthEdit(), "999", "400", [&] { return sets_->GetSearchDepth(); }},
        {dialog_->MinimumScaleFactorEdit(), "0", "0.0001", [&] { return sets_->GetMinimumScaleFactor(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        searches = 0;
        c.edit->setFocus();
        c.edit->selectAll();
        QTest::keyClicks(c.edit, c.typed);
        QTest::keyClick(c.edit, Qt::Key_Return);
        EXPECT_EQ(searches, 0);
        EXPECT_EQ(c.edit->text(), c.shown);
        EXPECT_EQ(c.edit->FontColor(), QColor(Qt::red));
        EXPECT_EQ(c.stored(), c.shown.toDouble());
        // Seen, it runs: with Enter again, or with the button.
        QTest::keyClick(c.edit, Qt::Key_Return);
        EXPECT_EQ(searches, 1);
        dialog_->SearchButton()->click();
        EXPECT_EQ(searches, 2);
    }
    // A number within the limits runs at the first Enter.
    searches = 0;
    TCommonEdit* depth = dialog_->SearchDepthEdit();
    depth->setFocus();
    depth->selectAll();
    QTest::keyClicks(depth, "7");
    QTest::keyClick(depth, Qt::Key_Return);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(sets_->GetSearchDepth(), 7);

    // The warning colour is news of the moment: opened again, the dialog shows its numbers in the
    // normal colour.
    TCommonEdit* patterns = dialog_->MaxNoOfPatternsEdit();
    patterns->setFocus();
    patterns->selectAll();
    QTest::keyClicks(patterns, "0");
    QTest::keyClick(patterns, Qt::Key_Return);
    ASSERT_EQ(patterns->FontColor(), QColor(Qt::red));
    dialog_->close();
    dialog_->Show(TRect{}, *sets_, true, [&] { ++searches; }, [](bool) {});
    EXPECT_EQ(patterns->FontColor(), QColor(Qt::black));
    EXPECT_EQ(patterns->text(), "1");
}

}  // namespace
}  // namespace qv
