// Every parameter-set dialog of the registry, as the stored-set editors open it, and every
// treatment's dialog in a run: each stored set (the built-in one, sets at the ends of the number
// fields' ranges, one with every check box clicked, and each of them with more decimals than the
// fields show) is opened, its grids clicked, every field passed with Tab and then with Shift+Tab
// without typing, and the dialog closed: the stored sets, the current one and "Last Used" are as
// they were. A parameter-set dialog opened from another one (a report definition's print-graphics
// set, its save-as sets) and changed there leaves the other one's stored section as it was.
#include <QApplication>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../common/ModalAnswers.h"
#include "../common/WorkContexts.h"
#include "ShellFixture.h"
#include "app/ActionListMain.h"
#include "commands/Commands.h"
#include "core/PeakTable.h"
#include "core/NumberText.h"
#include "core/SettingsStore.h"
#include "params/ColParameterSet.h"
#include "params/FormClassRegistry.h"
#include "params/ReportSettingsSet.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentForm.h"
#include "ui/controls/NumEdit.h"
#include "ui/params/ParameterSetDialog.h"
#include "ui/params/PrintGraphicsSettingsDialog.h"
#include "ui/params/ReportSettingsDialogs.h"

namespace qv::test {
namespace {

// The fields of a value text after the modification time and editor.
std::string OwnFields(const std::string& ValueText) {
    const std::size_t time = ValueText.find(';');
    const std::size_t editor = time == std::string::npos ? time : ValueText.find(';', time + 1);
    return editor == std::string::npos ? ValueText : ValueText.substr(editor + 1);
}

std::string CurrentValues(const TColParameterSet& Sets) {
    return OwnFields(Sets.CopyCurrentAs("x")->GetParameterValues());
}

// The kind's section as the collection would store it: "Last Used" and every set with its own
// fields, and the current set's name.
std::string StoredSection(const TColParameterSet& Sets) {
    SettingsStore scratch;
    Sets.SaveTo(scratch);
    std::string text = "current=" + Sets.GetCurrentName() + "\n";
    for (const auto& [key, value] : scratch.ReadSectionValues(Sets.ClassName()))
        text += key + "=" + (key == "Last Used" ? value : OwnFields(value)) + "\n";
    return text;
}

// The value text with every own number field of at least MinDecimals decimals replaced by Move
// of its value and its number of decimals.
std::string WithDecimalFieldsMoved(const std::string& ValueText, std::size_t MinDecimals,
                                   const std::function<std::string(double, int)>& Move) {
    std::string text;
    std::size_t start = 0;
    for (std::size_t end, i = 0; (end = ValueText.find(';', start)) != std::string::npos; start = end + 1, ++i) {
        std::string field = ValueText.substr(start, end - start);
        double value = 0;
        const std::size_t point = field.find('.');
        if (i >= 2 && point != std::string::npos && field.size() - point > MinDecimals && TryStrToFloatPoint(field, value))
            field = Move(value, static_cast<int>(field.size() - point - 1));
        text += field + ";";
    }
    return text;
}

// The value text with every number field that has decimals moved by 3 in its last decimal, or its
// fifth (down for a set at the upper ends of the ranges, else up), so that it has more decimals than a field
// shows with fewer of them.
std::string WithMoreDecimals(const std::string& ValueText, bool Down) {
    return WithDecimalFieldsMoved(ValueText, 2, [Down](double value, int decimals) {
        // Within a Single's precision where the text holds more decimals than that.
        const double step = 3 * std::pow(10.0, -std::min(decimals, 5));
        return FormatFixed(value + (Down ? -step : step), decimals);
    });
}

// The value text with every number field that has decimals moved by Steps and a half of its last
// decimal (down for a set at the upper ends of the ranges, else up): one decimal more, a 5 exactly
// halfway between two values the text held, which a field showing those decimals rounds one way
// or the other.
std::string AtHalfway(const std::string& ValueText, bool Down, int Steps) {
    return WithDecimalFieldsMoved(ValueText, 1, [Down, Steps](double value, int decimals) {
        const double step = (Steps + 0.5) * std::pow(10.0, -decimals);
        return FormatFixed(value + (Down ? -step : step), decimals + 1);
    });
}

// The halfway points of AtHalfway tried for each set: enough of them that a field's stored single
// and the double of its shown text fall on both sides of a halfway point.
constexpr int kHalfwaySteps = 4;

// Tab (or Shift+Tab) to the widget with the focus, as often as the dialog has fields and once more:
// every field that takes typing is passed (none keeps the key).
void PassEveryField(QWidget* Dialog, bool Back) {
    int stops = 0;
    std::set<QWidget*> fields;
    for (QWidget* w : Dialog->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        ++stops;
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (edit && !edit->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
            !qobject_cast<QComboBox*>(w->parentWidget()))
            fields.insert(w);
    }
    for (int i = 0; i <= stops; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != Dialog) focus = Dialog;
        QTest::keyClick(focus, Back ? Qt::Key_Backtab : Qt::Key_Tab, Back ? Qt::ShiftModifier : Qt::NoModifier);
        fields.erase(QApplication::focusWidget());
    }
    for (QWidget* missed : fields)
        ADD_FAILURE() << "never reached: " << missed->metaObject()->className() << " \""
                      << missed->objectName().toStdString() << "\" showing \""
                      << qobject_cast<QLineEdit*>(missed)->text().toStdString() << "\" in "
                      << Dialog->windowTitle().toStdString();
}

// The text a number field shows for the lower or upper end of its range; empty without a range.
QString EndText(TCommonEdit* Edit, bool High) {
    if (!Edit->Validate()) return {};
    if (auto* real = dynamic_cast<TRealEdit*>(Edit)) {
        if (real->MinValue() >= real->MaxValue()) return {};
        TRealEdit scratch;
        scratch.SetFormatString(real->FormatString());
        scratch.SetValue(High ? real->MaxValue() : real->MinValue());
        return scratch.text();
    }
    if (auto* integer = dynamic_cast<TIntegerEdit*>(Edit)) {
        if (integer->MinValue() >= integer->MaxValue()) return {};
        return QString::number(High ? integer->MaxValue() : integer->MinValue());
    }
    if (auto* cardinal = dynamic_cast<TCardinalEdit*>(Edit)) {
        if (cardinal->MinValue() >= cardinal->MaxValue()) return {};
        return QString::number(High ? cardinal->MaxValue() : cardinal->MinValue());
    }
    return {};
}

// Types the end of its range into every number field of the dialog that has one, leaving each with
// Tab.
void TypeRangeEnds(QWidget* Dialog, bool High) {
    for (TCommonEdit* edit : Dialog->findChildren<TCommonEdit*>()) {
        if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly()) continue;
        const QString text = EndText(edit, High);
        if (text.isEmpty()) continue;
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
}

// Clicks every check box of the dialog that takes a click.
void ClickEveryCheckBox(QWidget* Dialog) {
    for (QCheckBox* box : Dialog->findChildren<QCheckBox*>()) {
        if (box->isVisible() && box->isEnabled())  // on its indicator: a wide box is not all button
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
}

// Clicks into the first cell of every grid of the dialog (on its text, not on a check box).
void ClickEveryGrid(QWidget* Dialog) {
    for (QTableView* grid : Dialog->findChildren<QTableView*>()) {
        if (!grid->isVisible() || !grid->isEnabled() || !grid->model()) continue;
        const QModelIndex first = grid->model()->index(0, grid->model()->columnCount() - 1);
        if (!first.isValid()) continue;
        const QRect cell = grid->visualRect(first);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 3, cell.center().y()));
    }
}

// OK where the dialog has one, otherwise Close.
void CloseDialog(QWidget* Dialog) {
    for (QPushButton* button : Dialog->findChildren<QPushButton*>())
        if (button->isVisible() && button->isEnabled() && button->text().remove('&') == "OK") {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    auto* parameterDialog = dynamic_cast<TfrmParameterSet*>(Dialog);
    QPushButton* close =
        parameterDialog ? parameterDialog->CloseButton() : Dialog->findChild<QPushButton*>("cmdClose");
    ASSERT_NE(close, nullptr) << Dialog->windowTitle().toStdString();
    QTest::mouseClick(close, Qt::LeftButton);
}

// Opens the dialog registered under Key on Sets, runs Drive on it while it is shown and active,
// and closes it.
void WithDialog(const std::string& Key, TColParameterSet& Sets, const std::function<void(QWidget*)>& Drive) {
    auto run = [&Drive](QWidget* dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog)) << dialog->windowTitle().toStdString();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog)) << dialog->windowTitle().toStdString();
        Drive(dialog);
        CloseDialog(dialog);
    };
    const ScopedAnswers answers;
    const bool ownKind = dynamic_cast<const StoredSetEditorClass*>(FormClassRegistry::FindFormClass(Key)) != nullptr;
    if (ownKind) OnNextModal(run);
    ASSERT_TRUE(EditStoredSets(Key, nullptr, Sets, GetUserSettings(), UserRegistry(), [&run](TfrmParameterSet& d) {
        d.show();
        run(&d);
    }));
    QApplication::processEvents();
}

class FieldsLeftUntouched : public ShellFixture {};

TEST_F(FieldsLeftUntouched, EveryStoredSetOfEveryDialogStaysAsOpened) {
    // The main window puts in place what the dialogs find among its actions (the report items).
    const std::unique_ptr<TfrmMain> main = ShownMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Every key of the registry: the actions' names, and the class names no action took.
    std::vector<std::string> keys;
    for (const ActionDescriptor& action : MainActionDescriptors())
        if (FormClassRegistry::FindFormClass(action.Name)) keys.push_back(action.Name);
    for (int i = 0; i < TColParameterSet::CollectionClassCount(); ++i) {
        const std::string name = TColParameterSet::GetCollectionClass(i)->ClassName();
        if (FormClassRegistry::FindFormClass(name)) keys.push_back(name);
    }
    std::set<std::string> seen;
    int dialogs = 0;
    for (const std::string& key : keys) {
        if (!seen.insert(key).second) continue;
        // A dialog left under its collection's class name edits the collection of the action
        // that names that class.
        const ColParameterSetClass* kind = TColParameterSet::FindCollectionClass(key);
        for (const ActionDescriptor& action : MainActionDescriptors())
            if (!kind && action.ColPSName == key) kind = TColParameterSet::FindCollectionClass(action.Name);
        ASSERT_NE(kind, nullptr) << key;
        SCOPED_TRACE(key);
        ++dialogs;
        std::unique_ptr<TColParameterSet> sets = kind->Create(UserRegistry(), GetUserSettings());
        // Sets made in the dialog itself: the ends of the ranges typed, every check box clicked
        // (fields that only then take input).
        const std::vector<std::pair<std::string, std::function<void(QWidget*)>>> made = {
            {"Lower ends", [](QWidget* d) { TypeRangeEnds(d, false); }},
            {"Upper ends", [](QWidget* d) { TypeRangeEnds(d, true); }},
            {"Checks clicked", ClickEveryCheckBox}};
        std::vector<std::string> names = {"Default"};
        for (const auto& [name, make] : made) {
            sets->SelectParameterSet("Default");
            WithDialog(key, *sets, make);
            sets->AddParameterSet(sets->CopyCurrentAs(name));
            names.push_back(name);
        }
        // Stored, each also with more decimals than shown and at halfway points of the decimals
        // shown, and read back as after a restart.
        std::vector<std::pair<std::string, std::string>> finer;
        for (const std::string& name : names) {
            sets->SelectParameterSet(name);
            const std::string values = sets->CopyCurrentAs(name)->GetParameterValues();
            finer.emplace_back(name + ", more decimals", WithMoreDecimals(values, name == "Upper ends"));
            for (int steps = 0; steps < kHalfwaySteps; ++steps)
                finer.emplace_back(name + ", halfway " + std::to_string(steps),
                                   AtHalfway(values, name == "Upper ends", steps));
        }
        sets->Save(UserRegistry());
        for (const auto& [name, values] : finer) {
            UserRegistry().WriteString(sets->ClassName(), name, values);
            names.push_back(name);
        }
        sets = kind->Create(UserRegistry(), GetUserSettings());

        for (const std::string& name : names) {
            // A kind may refuse a set whose fields are moved past a rule between them (a least
            // width above a greatest one): the moved defaults are always a set of the kind.
            const bool moved =
                name.find(", more decimals") != std::string::npos || name.find(", halfway") != std::string::npos;
            if (!sets->SelectParameterSet(name)) {
                EXPECT_TRUE(moved && name != "Default, more decimals" && name != "Default, halfway 0") << name;
                continue;
            }
            sets->LastUsed = sets->GetCurrentName();
            const std::string opened = StoredSection(*sets);
            WithDialog(key, *sets, [](QWidget* d) {
                ClickEveryGrid(d);
                PassEveryField(d, false);
                PassEveryField(d, true);
            });
            EXPECT_EQ(StoredSection(*sets), opened) << name;
        }
    }
    EXPECT_EQ(dialogs, FormClassRegistry::FormClassCount());
}

// The lines of Section as the settings file holds them, byte for byte; empty without it.
std::string SectionInFile(const std::string& Section) {
    const std::string file = std::filesystem::exists(UserSettingsFileName()) ? ReadFileBytes(UserSettingsFileName()) : "";
    const std::string head = "[" + Section + "]";
    std::size_t start = file.find(head);
    if (start == std::string::npos) return {};
    const std::size_t end = file.find("\n[", start);
    std::string lines = file.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!lines.empty() && (lines.back() == '\r' || lines.back() == '\n')) lines.pop_back();
    return lines;
}

// Clicks a check box or a radio button on its indicator (a wide one is not all button).
void ClickIndicator(QWidget* Box) { QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2)); }

// "Edit Report Definition..." from the main window, and in it a dialog of other stored sets opened
// (the print-graphics set "Default" with Edit..., or the save-as sets with Edit ...), changed by
// clicks and closed; then the report definition closed. The report definitions' stored section is
// the same, byte for byte, whether it was missing, held "Default" or a definition of the user's
// as the last used one; the other kind stores what was changed.
TEST_F(FieldsLeftUntouched, ADialogOpenedFromTheReportDefinitionLeavesTheDefinitionsAsStored) {
    const std::unique_ptr<TfrmMain> main = ShownMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    const std::string outer = "TColPSReportSettings";
    struct Nested {
        const char* how;
        std::string section;
        std::function<void(TfrmReportSettings&)> open;
        std::function<void(QWidget*)> change;
    };
    const Nested nested[] = {
        {"print graphics", "TColPSPrintGraphicsSettings",
         [](TfrmReportSettings& d) {
             ASSERT_TRUE(d.SelectNode("Print Graphics...", "Default"));
             QTest::mouseClick(d.EditButton(), Qt::LeftButton);
         },
         [](QWidget* w) {
             auto* d = Expect<TfrmPrintGraphicsSettings>(w);
             if (d == nullptr) return;
             ClickIndicator(d->PositionCheck());  // "Full" off and on again
             ClickIndicator(d->PositionCheck());
         }},
        {"save-as sets", "TColPSSaveDocAs",
         [](TfrmReportSettings& d) {
             if (!d.SaveCheck()->isChecked()) ClickIndicator(d.SaveCheck());
             QTest::mouseClick(d.EditSaveAsButton(), Qt::LeftButton);
         },
         [](QWidget* w) {
             auto* d = Expect<TfrmSaveDocAs>(w);
             if (d == nullptr) return;
             ClickIndicator(d->Overwrite()->isChecked() ? d->DoNotSave() : d->Overwrite());
         }},
    };
    const struct {
        const char* how;
        std::function<void()> store;
    } stored[] = {
        {"no definitions stored", [&] { UserRegistry().EraseSection(outer); }},
        {"\"Default\" last used", [&] { UserRegistry().WriteString(outer, "Last Used", "Default"); }},
        {"a definition of the user's last used",
         [&] {
             auto sets = TColPSReportSettings::Create(UserRegistry(), GetUserSettings());
             sets->AddParameterSet(sets->CopyCurrentAs("Mine"));
             sets->LastUsed = "Mine";
             sets->SaveTo(UserRegistry());
         }},
    };
    for (const Nested& n : nested) {
        for (const auto& s : stored) {
            SCOPED_TRACE(std::string(n.how) + ", " + s.how);
            UserRegistry().EraseSection(outer);
            UserRegistry().EraseSection(n.section);
            s.store();
            SaveUserRegistry();
            const std::string before = SectionInFile(outer);
            bool opened = false;
            OnNextModal([&](QWidget* w) {
                auto* d = Expect<TfrmReportSettings>(w);
                if (d == nullptr) return;
                opened = true;
                OnNextModal([&](QWidget* inner) {
                    n.change(inner);
                    CloseDialog(inner);
                });
                n.open(*d);
                CloseDialog(d);
            });
            main->Commands().Execute("actReportSettings");
            QApplication::processEvents();
            ASSERT_TRUE(opened);
            SaveUserRegistry();
            EXPECT_EQ(SectionInFile(outer), before);
            EXPECT_NE(SectionInFile(n.section).find("Untitled="), std::string::npos) << SectionInFile(n.section);
        }
    }
}

// Every treatment's dialog in a run on a scan (the slit conversions in both geometries): the
// built-in set, the range ends typed into the run dialog and the built-in set with more decimals
// than shown, each stored and opened as the last used set; Tab and Shift+Tab through every field
// and Close: the current set is the one opened.
// The scan a treatment's run dialog is opened on: 20 points from 20° in steps of 0.5°, a peak of
// 5000 on 400, a slit of 1° and an irradiated length of 10 mm on a goniometer of 200.5 mm (BT86.raw:
// a slit of 4.5 degrees reaches no crossover), Cu radiation, no peaks.
struct RunScan {
    TMeasurementParameter measured;
    TOptional options;
    std::unique_ptr<TPeakTable> table = std::make_unique<TPeakTable>();  // a large record
    RunScan() {
        measured.STARTPOSITIONORG = 20;
        measured.STEP = 0.5f;
        measured.ENDPOSITIONORG = 29.5f;
        for (int i = 0; i < 20; ++i) measured.IOBS.push_back(i == 10 ? 5000 : 400);
        measured.SCANAXIS = 1;
        measured.GONIORADIUS = 200.5f;
        measured.IRRADIATEDLENGTH = 10;
        measured.DIVSLIT = 1;
        measured.DISTFOCDIVSLIT = 91;
        options.RADIATION = 1.540598f;
        options.KALPHA2 = 1.544426f;
        options.RADIATIONTYPE = 1;
    }
};

// The treatment of Action made and filled with Scan (with the slit it converts), its stored sets
// loaded and its run dialog shown.
std::unique_ptr<TTreatment> ShowRunDialog(const TTreatmentClass& Class, const ActionDescriptor& Action, const RunScan& Scan) {
    std::unique_ptr<TTreatment> t = Class.Create(ProgramContext());
    TMeasurementParameter measured = Scan.measured;
    measured.DIVSLITTYPE = Action.Name == "actConvertADSToFDS" ? 1 : 0;  // the slit it converts
    FillTreatment(*t, {measured, Scan.options, *Scan.table});
    t->LoadParameterSets(UserRegistry());
    t->ShowForm();
    return t;
}

TEST_F(FieldsLeftUntouched, EveryTreatmentRunKeepsTheSetItOpens) {
    const RunScan scan;
    int runs = 0;
    for (const ActionDescriptor& action : MainActionDescriptors()) {
        const TTreatmentClass* cls = action.IsTreatment ? TTreatment::FindTreatmentClass(action.Name) : nullptr;
        if (!cls || !FindTreatmentFormFactory(action.TreatmentName)) continue;
        SCOPED_TRACE(action.Name);
        // Opens the run dialog on the stored sets with Name the last used one, runs Drive on it
        // and closes it; the current set's values.
        auto run = [&](const std::string& Name, const std::function<void(QWidget*)>& Drive) {
            if (!Name.empty()) UserRegistry().WriteString(action.ColPSName, "Last Used", Name);
            const std::unique_ptr<TTreatment> t = ShowRunDialog(*cls, action, scan);
            auto* dialog = dynamic_cast<QWidget*>(t->FobjTreatmentForm->View.get());
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            Drive(dialog);
            const std::string values = CurrentValues(*t->FobjColParameterSet);
            const std::string name = t->FobjColParameterSet->GetCurrentName();
            CloseDialog(dialog);
            QApplication::processEvents();
            t->StoreParameterSets(UserRegistry());
            return std::make_pair(name, values);
        };
        ++runs;
        std::vector<std::string> names = {"Default"};
        for (const bool high : {false, true}) {
            run("Default", [high](QWidget* d) { TypeRangeEnds(d, high); });
            // The slit conversions' targets are edits of their own: their ends and a slit whose
            // crossover cannot be reached.
            const std::string name = high ? "Run upper ends" : "Run lower ends";
            auto sets = TColParameterSet::FindCollectionClass(action.Name)->Create(UserRegistry(), GetUserSettings());
            std::string values = sets->CopyCurrentAs(name)->GetParameterValues();
            const std::string stamp = "37711.00000000;Dravonetics;";
            if (action.Name == "actConvertADSToFDS") values = stamp + (high ? "4.50000;" : "0.02000;");
            if (action.Name == "actConvertFDSToADS") values = stamp + (high ? "50.000;" : "0.100;");
            UserRegistry().WriteString(action.ColPSName, name, values);
            UserRegistry().WriteString(action.ColPSName, name + ", more decimals", WithMoreDecimals(values, high));
            names.push_back(name);
            names.push_back(name + ", more decimals");
            for (int steps = 0; steps < kHalfwaySteps; ++steps) {
                const std::string halfway = name + ", halfway " + std::to_string(steps);
                UserRegistry().WriteString(action.ColPSName, halfway, AtHalfway(values, high, steps));
                names.push_back(halfway);
            }
        }
        auto sets = TColParameterSet::FindCollectionClass(action.Name)->Create(UserRegistry(), GetUserSettings());
        sets->SelectParameterSet("Default");
        const std::string defaults = sets->CopyCurrentAs("x")->GetParameterValues();
        UserRegistry().WriteString(action.ColPSName, "Default, more decimals", WithMoreDecimals(defaults, false));
        names.push_back("Default, more decimals");
        for (int steps = 0; steps < kHalfwaySteps; ++steps) {
            const std::string halfway = "Default, halfway " + std::to_string(steps);
            UserRegistry().WriteString(action.ColPSName, halfway, AtHalfway(defaults, false, steps));
            names.push_back(halfway);
        }
        for (const std::string& name : names) {
            sets = TColParameterSet::FindCollectionClass(action.Name)->Create(UserRegistry(), GetUserSettings());
            if (!sets->SelectParameterSet(name)) {  // refused as it is read (see the other test)
                EXPECT_NE(name, "Default, more decimals");
                EXPECT_NE(name, "Default, halfway 0");
                continue;
            }
            const std::string opened = CurrentValues(*sets);
            const auto [shown, before] = run(name, [](QWidget*) {});
            ASSERT_EQ(shown, name);
            const auto [left, after] = run(name, [](QWidget* d) {
                PassEveryField(d, false);
                PassEveryField(d, true);
            });
            EXPECT_EQ(after, opened) << name << " (left as " << left << ")";
        }
    }
    EXPECT_GT(runs, 10);
}

// Lines of a set as a user writes them by hand: the time without decimals, the numbers without
// their trailing zeros, then the same without the last field and without the last two (older
// sets; a kind that reads them takes the defaults of what is missing).
std::vector<std::string> HandWrittenLines(const std::string& ValueText) {
    std::vector<std::string> fields;
    for (std::size_t start = 0, end; (end = ValueText.find(';', start)) != std::string::npos; start = end + 1) {
        std::string field = ValueText.substr(start, end - start);
        double value = 0;
        if (field.find('.') != std::string::npos && TryStrToFloatPoint(field, value)) {
            while (field.back() == '0') field.pop_back();
            if (field.back() == '.') field.pop_back();
        }
        fields.push_back(field);
    }
    std::vector<std::string> lines;
    for (std::size_t dropped = 0; dropped <= 2 && fields.size() > dropped + 2; ++dropped) {
        std::string line;
        for (std::size_t i = 0; i + dropped < fields.size(); ++i) line += fields[i] + ";";
        lines.push_back(line);
    }
    return lines;
}

// Every treatment's run dialog (the slit conversions in both geometries) and every dialog of the
// registry, opened on a set stored by hand, shorter than the program writes it, passed with Tab
// and Shift+Tab and closed: the sets are saved as the program saves them after the dialog, and
// the settings file stays byte for byte as it was.
TEST_F(FieldsLeftUntouched, SetsWrittenByHandStayByteForByte) {
    const std::unique_ptr<TfrmMain> main = ShownMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    auto pass = [](QWidget* d) {
        PassEveryField(d, false);
        PassEveryField(d, true);
    };
    // Stores each hand-written line of the kind alone in Section as the set "Hand", last used,
    // and calls Open for each line the kind reads; the file is then as it was before.
    auto eachHandWrittenSet = [](const ColParameterSetClass& kind, const std::string& Section,
                                 const std::function<void()>& Open) {
        const std::vector<std::string> lines =
            HandWrittenLines(kind.Create(UserRegistry(), GetUserSettings())->CopyCurrentAs("x")->GetParameterValues());
        int read = 0;
        for (const std::string& line : lines) {
            UserRegistry().EraseSection(Section);
            UserRegistry().WriteString(Section, "Last Used", "Hand");
            UserRegistry().WriteString(Section, "Hand", line);
            if (!kind.Create(UserRegistry(), GetUserSettings())->SelectParameterSet("Hand")) continue;  // refused
            ++read;
            SaveUserRegistry();
            const std::string before = ReadFileBytes(UserSettingsFileName());
            const std::string section = SectionInFile(Section);
            Open();
            EXPECT_EQ(SectionInFile(Section), section);
            EXPECT_TRUE(ReadFileBytes(UserSettingsFileName()) == before) << line;
        }
        EXPECT_GT(read, 0);
    };
    const RunScan scan;
    for (const ActionDescriptor& action : MainActionDescriptors()) {
        const TTreatmentClass* cls = action.IsTreatment ? TTreatment::FindTreatmentClass(action.Name) : nullptr;
        if (!cls || !FindTreatmentFormFactory(action.TreatmentName)) continue;
        SCOPED_TRACE(action.Name);
        const ColParameterSetClass* kind = TColParameterSet::FindCollectionClass(action.Name);
        ASSERT_NE(kind, nullptr);
        eachHandWrittenSet(*kind, action.ColPSName, [&] {
            const std::unique_ptr<TTreatment> t = ShowRunDialog(*cls, action, scan);
            auto* dialog = dynamic_cast<QWidget*>(t->FobjTreatmentForm->View.get());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            pass(dialog);
            EXPECT_EQ(t->FobjColParameterSet->GetCurrentName(), "Hand");
            CloseDialog(dialog);
            QApplication::processEvents();
            if (t->StoreParameterSets(UserRegistry())) SaveUserRegistry();
        });
    }
    std::set<std::string> seen;
    for (const ActionDescriptor& action : MainActionDescriptors()) {
        if (!FormClassRegistry::FindFormClass(action.Name) || !seen.insert(action.Name).second) continue;
        const ColParameterSetClass* kind = TColParameterSet::FindCollectionClass(action.Name);
        if (!kind) continue;
        SCOPED_TRACE(action.Name);
        eachHandWrittenSet(*kind, kind->ClassName(), [&] {
            std::unique_ptr<TColParameterSet> sets = kind->Create(UserRegistry(), GetUserSettings());
            WithDialog(action.Name, *sets, pass);
            sets->Save(UserRegistry());
        });
    }
}

}  // namespace
}  // namespace qv::test
