// The Targets edits of the two slit-conversion dialogs in a run, typed in and passed through with
// real keys (Tab, Shift+Tab) on the offscreen platform: what the user did not type changes nothing.
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

#include "../common/FixedSession.h"
#include "../common/TempConfig.h"
#include "../common/WorkContexts.h"
#include "core/Clock.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/PeakTable.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "params/ColParameterSet.h"
#include "treatments/ConvertSlit.h"
#include "treatments/SlitConversion.h"
#include "ui/controls/Beep.h"
#include "ui/params/ParameterSetDialog.h"
#include "ui/treatments/TreatmentDialogs.h"

namespace qv::test {
namespace {

struct Geometry {
    float radius, length, distance, slit;
};
// BT86.raw (automatic slit) and CORUNDUM.RD (fixed slit of 1°) as the program reads them.
constexpr Geometry kBT86{200.5f, 10, 91, 0};
constexpr Geometry kCorundum{173, 0, 91, 1};

class SlitTargetsTest : public ::testing::Test, protected FixedSession {
protected:
    SlitTargetsTest() {
        RegisterTreatmentDialogs();
    }
    ~SlitTargetsTest() override { ClearTreatmentFormFactories(); }

    // Stores Value (slit size or irradiated length) as the set Name, the last used one.
    template <class Collection, class Set>
    static void StoreSet(const std::string& Name, float Value) {
        auto sets = Collection::Create(UserRegistry());
        auto set = std::make_unique<Set>();
        set->Name = Name;
        if constexpr (std::is_same_v<Set, TPSConvertADSToFDS>) set->FixedSlitSize = Value;
        else set->IrradiatedLength = Value;
        sets->StoreParameterSet(std::move(set), GetUserSettings());
        sets->LastUsed = Name;
        sets->Save(UserRegistry());
    }

    // The conversion T on a scan of the geometry G, with the stored sets; its dialog shown, active.
    template <class T>
    void Show(const Geometry& G) {
        treatment_ = std::make_unique<T>(ProgramContext());
        TMeasurementParameter scan;
        scan.STARTPOSITIONORG = 20;
        scan.STEP = 10;
        scan.ENDPOSITIONORG = 30;
        scan.IOBS = {1000, 1000};
        scan.DIVSLITTYPE = std::is_same_v<T, TConvertADSToFDS> ? 1 : 0;
        scan.DIVSLIT = G.slit;
        scan.SCANAXIS = 1;
        scan.GONIORADIUS = G.radius;
        scan.IRRADIATEDLENGTH = G.length;
        scan.DISTFOCDIVSLIT = G.distance;
        TOptional options;
        auto table = std::make_unique<TPeakTable>();
        FillTreatment(*treatment_, {scan, options, *table});
        treatment_->LoadParameterSets(UserRegistry());
        treatment_->ShowForm();
        dialog_ = dynamic_cast<QWidget*>(treatment_->FobjTreatmentForm->View.get());
        ASSERT_NE(dialog_, nullptr);
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_));
    }
    QLineEdit* Edit(const char* name) const { return dialog_->findChild<QLineEdit*>(name); }
    // Clicks into the edit, selects its text and types Text (nothing: the text is deleted).
    static void TypeInto(QLineEdit* edit, const char* text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (*text == 0) QTest::keyClick(edit, Qt::Key_Backspace);
        else QTest::keyClicks(edit, text);
    }
    // Tab (or Shift+Tab) Count times to whichever widget has the focus.
    static void Tabs(int Count, bool Back = false) {
        for (int i = 0; i < Count; ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Back ? Qt::Key_Backtab : Qt::Key_Tab, Back ? Qt::ShiftModifier : Qt::NoModifier);
        }
    }
    // The value of the set the dialog leaves current.
    float Stored() const {
        if (auto* ads = dynamic_cast<const TColPSConvertADSToFDS*>(treatment_->FobjColParameterSet.get()))
            return ads->GetFixedSlitSize();
        return dynamic_cast<const TColPSConvertFDSToADS&>(*treatment_->FobjColParameterSet).GetIrradiatedLength();
    }
    bool Warning(const char* name) const { return Edit(name)->palette().color(QPalette::Text) == QColor(Qt::red); }
    void Close() { dialog_->findChild<QPushButton*>("cmdClose")->click(); }

    std::unique_ptr<TTreatment> treatment_;
    QWidget* dialog_ = nullptr;
};

// A slit of 4.5° on BT86.raw cannot reach its crossover (0.0); Tab through the width and the
// crossover and back leaves the slit at 4.5. On CORUNDUM.RD a length of 0.1 mm the same way.
TEST_F(SlitTargetsTest, PassingThroughTheCrossoverMarkOfNoCrossoverChangesNothing) {
    Show<TConvertADSToFDS>(kBT86);
    TypeInto(Edit("redFixedSlitSize"), "4.5");
    Tabs(3);
    EXPECT_EQ(Edit("redCrossoverPoint")->text(), "0.0");
    EXPECT_EQ(Edit("redFixedSlitSize")->text(), "4.50");
    EXPECT_FLOAT_EQ(Stored(), 4.5f);
    Tabs(4, true);
    EXPECT_EQ(Edit("redFixedSlitSize")->text(), "4.50");
    EXPECT_EQ(Edit("redFixedSlitSizemm")->text(), QString::fromStdString(FormatFixed(*SlitToMillimetres(4.5, 91), 2)));
    EXPECT_FLOAT_EQ(Stored(), 4.5f);
    EXPECT_EQ(treatment_->FobjColParameterSet->GetCurrentName(), "Untitled");
    Close();

    Show<TConvertFDSToADS>(kCorundum);
    TypeInto(Edit("redSampleLength"), "0.1");
    Tabs(2);
    EXPECT_EQ(Edit("redCrossoverPoint")->text(), "0.0");
    Tabs(3);
    Tabs(3, true);
    EXPECT_EQ(Edit("redSampleLength")->text(), "0.1");
    EXPECT_FLOAT_EQ(Stored(), 0.1f);
    EXPECT_FALSE(Warning("redSampleLength"));
    Close();
}

// Sets at the ends of the range and with more decimals than the edits show: Tab and Shift+Tab
// through every field, and the shown text typed again, keep the set opened.
TEST_F(SlitTargetsTest, EveryStoredSetStaysAsOpenedWhenTheFieldsArePassedOrRetyped) {
    struct Case {
        bool ads;
        float value;
        Geometry scan;
    };
    for (const Case& c : {Case{true, 0.02f, kBT86}, Case{true, 5, kBT86}, Case{true, 1.23456f, kBT86},
                          Case{true, 0.56789f, {240, 12, 100, 0}}, Case{false, 0.1f, kCorundum},
                          Case{false, 50, kCorundum}, Case{false, 12.345f, kCorundum},
                          Case{false, 4.987f, {240, 0, 100, 0.5f}}}) {
        SCOPED_TRACE(testing::Message() << (c.ads ? "ADS to FDS " : "FDS to ADS ") << c.value);
        if (c.ads) {
            StoreSet<TColPSConvertADSToFDS, TPSConvertADSToFDS>("Opened", c.value);
            Show<TConvertADSToFDS>(c.scan);
        } else {
            StoreSet<TColPSConvertFDSToADS, TPSConvertFDSToADS>("Opened", c.value);
            Show<TConvertFDSToADS>(c.scan);
        }
        const char* first = c.ads ? "redFixedSlitSize" : "redSampleLength";
        const int fields = c.ads ? 3 : 2;
        QTest::mouseClick(Edit(first), Qt::LeftButton);
        const QString crossover = Edit("redCrossoverPoint")->text();
        Tabs(fields + 2);
        Tabs(fields + 2, true);
        EXPECT_FLOAT_EQ(Stored(), c.value);
        EXPECT_EQ(Edit("redCrossoverPoint")->text(), crossover);
        // Every target typed again as it shows.
        for (const char* name : {first, "redFixedSlitSizemm", "redCrossoverPoint"}) {
            QLineEdit* edit = Edit(name);
            if (!edit || edit->isReadOnly()) continue;
            const std::string shown = edit->text().toStdString();
            TypeInto(edit, shown.c_str());
            Tabs(1);
            EXPECT_FLOAT_EQ(Stored(), c.value) << name;
        }
        // Typed and deleted back to the text shown.
        TypeInto(Edit(first), (Edit(first)->text() + "7").toStdString().c_str());
        QTest::keyClick(Edit(first), Qt::Key_Backspace);
        Tabs(1);
        EXPECT_FLOAT_EQ(Stored(), c.value);
        EXPECT_EQ(Edit("redCrossoverPoint")->text(), crossover);
        Close();
    }
}

// A set saved while the crossover edit shows the 0 of a crossover that cannot be reached, with the
// focus in it, holds the slit the edits show.
TEST_F(SlitTargetsTest, ASetSavedFromTheCrossoverEditHoldsTheSlitShown) {
    StoreSet<TColPSConvertADSToFDS, TPSConvertADSToFDS>("Wide", 5);
    Show<TConvertADSToFDS>(kBT86);
    EXPECT_EQ(Edit("redCrossoverPoint")->text(), "0.0");
    QTest::mouseClick(Edit("redCrossoverPoint"), Qt::LeftButton);
    ASSERT_TRUE(Edit("redCrossoverPoint")->hasFocus());
    dialog_->findChild<QPushButton*>("cmdLess")->click();  // unfold the strip
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<TfrmSaveParameterSet*>(w); box && box->isVisible()) {
                box->NameCombo()->setEditText("Saved");
                box->OkButton()->click();
                return;
            }
        ADD_FAILURE() << "no save dialog";
    });
    QTest::mouseClick(dialog_->findChild<QToolButton*>("btnSave"), Qt::LeftButton);
    EXPECT_EQ(treatment_->FobjColParameterSet->GetCurrentName(), "Saved");
    EXPECT_FLOAT_EQ(Stored(), 5);
    EXPECT_EQ(Edit("redFixedSlitSize")->text(), "5.00");
    Close();
    // Closed with the focus still in the edit: the saved set stays current and last used.
    const TColParameterSet& sets = *treatment_->FobjColParameterSet;
    EXPECT_EQ(sets.GetCurrentName(), "Saved");
    EXPECT_EQ(sets.LastUsed, "Saved");
    const TDynamicStringarray names = sets.GetNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Untitled"), 0);
}

// Typing recomputes the other edits from the number as typed, one beyond the edit's range too
// (the value computed from it shown as its edit's nearer limit); leaving the edit takes it as the limit.
TEST_F(SlitTargetsTest, ANumberTypedBeyondItsRangeRecomputesTheOthers) {
    Show<TConvertFDSToADS>(kCorundum);
    TypeInto(Edit("redCrossoverPoint"), "10");
    EXPECT_EQ(Edit("redSampleLength")->text(),
              QString::fromStdString(FormatFixed(*LengthFromCrossover(1, 173, 10), 1)));  // 17.4
    TypeInto(Edit("redCrossoverPoint"), "0.9");  // a length of 192 mm
    EXPECT_EQ(Edit("redSampleLength")->text(), "50.0");
    EXPECT_TRUE(Warning("redSampleLength"));
    TypeInto(Edit("redCrossoverPoint"), "5");
    EXPECT_EQ(Edit("redSampleLength")->text(),
              QString::fromStdString(FormatFixed(*LengthFromCrossover(1, 173, 5), 1)));
    TypeInto(Edit("redCrossoverPoint"), "0.9");
    Tabs(1);
    EXPECT_EQ(Edit("redCrossoverPoint")->text(),
              QString::fromStdString(FormatFixed(*CrossoverFromSlit(1, 173, 50), 1)));
    EXPECT_FLOAT_EQ(Stored(), 50);  // from a crossover of 1, the range's end
    Close();

    Show<TConvertADSToFDS>({240, 12, 100, 0});
    TypeInto(Edit("redFixedSlitSize"), "7");
    EXPECT_EQ(Edit("redFixedSlitSizemm")->text(), "10.00");  // 12.2 mm
    EXPECT_EQ(Edit("redCrossoverPoint")->text(),
              QString::fromStdString(FormatFixed(*CrossoverFromSlit(7, 240, 12), 1)));
    Tabs(1);
    EXPECT_EQ(Edit("redFixedSlitSize")->text(), "5.00");
    EXPECT_FLOAT_EQ(Stored(), 5);
    Close();
}

// An emptied edit reads 0: the range's end, in the warning colour and with a beep. A computed
// value beyond an edit's range is its end; once the edit typed in is left, all three show what the
// stored set gives.
TEST_F(SlitTargetsTest, AnEmptiedOrClampedEditLeavesTheEditsShowingTheStoredSet) {
    Show<TConvertADSToFDS>({240, 12, 100, 0});
    int beeps = BeepCount();
    TypeInto(Edit("redFixedSlitSize"), "");
    Tabs(1);
    EXPECT_EQ(Edit("redFixedSlitSize")->text(), "0.02");
    EXPECT_TRUE(Warning("redFixedSlitSize"));
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_FLOAT_EQ(Stored(), 0.02f);

    beeps = BeepCount();
    TypeInto(Edit("redFixedSlitSizemm"), "10");  // a slit of 5.72°
    EXPECT_EQ(Edit("redFixedSlitSize")->text(), "5.00");
    Tabs(1);
    EXPECT_EQ(BeepCount(), beeps);  // the width typed lies in its range
    EXPECT_FLOAT_EQ(Stored(), 5);
    EXPECT_TRUE(Warning("redFixedSlitSize"));
    EXPECT_EQ(Edit("redFixedSlitSizemm")->text(), QString::fromStdString(FormatFixed(*SlitToMillimetres(5, 100), 2)));
    EXPECT_EQ(Edit("redCrossoverPoint")->text(),
              QString::fromStdString(FormatFixed(*CrossoverFromSlit(5, 240, 12), 1)));
    Close();

    Show<TConvertFDSToADS>(kCorundum);
    beeps = BeepCount();
    TypeInto(Edit("redSampleLength"), "");
    Tabs(1);
    EXPECT_EQ(Edit("redSampleLength")->text(), "0.1");
    EXPECT_TRUE(Warning("redSampleLength"));
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_FLOAT_EQ(Stored(), 0.1f);
    Close();
}

// A crossover typed beyond its range shows the range's end as the edit writes it, in the warning
// colour until the edit is entered again; one beyond 90° within the range shows as typed. The
// slit stored is the one the crossover shown gives. Where the stored set cannot follow the
// crossover, the crossover shows what the set gives, without the warning colour.
TEST_F(SlitTargetsTest, ACrossoverLeftShowsWhatWasTypedOrTheEndItWasTakenAs) {
    Show<TConvertADSToFDS>(kBT86);
    const struct {
        const char* typed;
        const char* shown;
        bool clamped;
    } cases[] = {{"200", "178.0", true}, {"120", "120.0", false}, {"0.5", "1.0", true}, {"60", "60.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int beeps = BeepCount();
        TypeInto(Edit("redCrossoverPoint"), c.typed);
        Tabs(1);
        EXPECT_EQ(Edit("redCrossoverPoint")->text(), c.shown);
        EXPECT_EQ(Warning("redCrossoverPoint"), c.clamped);
        EXPECT_EQ(BeepCount(), beeps + (c.clamped ? 1 : 0));
        EXPECT_FALSE(Warning("redFixedSlitSize"));
        EXPECT_FALSE(Warning("redFixedSlitSizemm"));
        const double slit = *SlitFromCrossover(std::stod(c.shown), 200.5, 10);
        EXPECT_NEAR(Stored(), slit, 5e-6);
        EXPECT_EQ(Edit("redFixedSlitSize")->text(), QString::fromStdString(FormatFixed(Stored(), 2)));
        QTest::mouseClick(Edit("redCrossoverPoint"), Qt::LeftButton);
        EXPECT_FALSE(Warning("redCrossoverPoint"));
        EXPECT_EQ(Edit("redCrossoverPoint")->text(), c.shown);
    }
    Close();

    // A length the crossover's end gives beyond its own range: the length shows its end in the
    // warning colour, the crossover what the stored length gives, a valid value.
    Show<TConvertFDSToADS>(kCorundum);
    const int beeps = BeepCount();
    TypeInto(Edit("redCrossoverPoint"), "200");
    Tabs(1);
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_FLOAT_EQ(Stored(), 50);
    EXPECT_EQ(Edit("redSampleLength")->text(), "50.0");
    EXPECT_TRUE(Warning("redSampleLength"));
    EXPECT_EQ(Edit("redCrossoverPoint")->text(), QString::fromStdString(FormatFixed(*CrossoverFromSlit(1, 173, 50), 1)));
    EXPECT_FALSE(Warning("redCrossoverPoint"));
    Close();
}

}  // namespace
}  // namespace qv::test
