#include "core/UserSettings.h"
#include "refdb/EditRestrictions.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/SearchMatchParameters.h"
#include "refdb/Subsets.h"

namespace qv {
namespace {

class EditRestrictions : public ::testing::Test {
protected:
    void SetUp() override {
        sets = TColPSRestrictions::Create(UserRegistry());
        form = std::make_unique<TfrmEditRestrictions>(TfrmEditRestrictions::Use::EditOnly, GetUserSettings(), UserRegistry());
        form->FobjParameterSets = sets.get();
        form->FormShow();
        notifier.Clear();
    }

    // Types Text into an edit and leaves it.
    void Enter(TElementEdit Edit, const std::string& Text) {
        form->ElementEditChange(Edit, Text);
        form->ElementEditExit(Edit);
    }
    const TPSRestrictions& Current() const { return sets->GetCurrentSet(); }

    test::TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install{notifier};
    std::unique_ptr<TColPSRestrictions> sets;
    std::unique_ptr<TfrmEditRestrictions> form;
};

// What an element edit reads after leaving it, and the message it gives.
TEST_F(EditRestrictions, ElementTextIsNormalisedExpandedAndChecked) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* message;
    };
    const Case cases[] = {
        {"fe, co - ni", "Fe,Co,Ni", ""},
        {" ,fe ,, FE,Fe- ", "Fe", ""},
        {"D-Fe", "H,He,Li,Be,B,C,N,O,F,Ne,Na,Mg,Al,Si,P,S,Cl,Ar,K,Ca,Sc,Ti,V,Cr,Mn,Fe,D,T", ""},
        {"T-Li", "H,He,Li,T", ""},
        {"h-li", "H,He,Li,D,T", ""},
        {"Cu-Cu", "Cu", ""},
        {"l", "La,Ce,Pr,Nd,Pm,Sm,Eu,Gd,Tb,Dy,Ho,Er,Tm,Yb,Lu", ""},
        {"a", "Ac,Th,Pa,U,Np,Pu,Am,Cm,Bk,Cf,Es,Fm,Md,No,Lr", ""},
        {"Fe-H", "", "The elements / element ranges: Fe-H are not recognized."},
        {"Fe--Co,O", "O", "The elements / element ranges: Fe--Co are not recognized."},
        {"Xq", "", "The element: Xq is not recognized."},
        {"Xq,Fe,Qq", "Fe", "The elements: Xq,Qq are not recognized."},
        {"Xqzz", "", "The elements: Xqzz are not recognized."},
        // A range across the symbol-less members names only elements.
        {"No-Ln", "No,Lr,D,T,Ln", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        notifier.Clear();
        form->cmdClearNoneOfClick();
        Enter(eeAllOf, c.typed);
        EXPECT_EQ(form->ElementTexts[eeAllOf], c.shown);
        EXPECT_EQ(ElementSetToStr(Current().AllOfElements), c.shown);
        EXPECT_FALSE(Current().AllOfElements.test(0));
        EXPECT_EQ(notifier.MessageTexts(), std::string(c.message).empty() ? std::vector<std::string>{}
                                                                           : std::vector<std::string>{c.message});
        EXPECT_EQ(Current().Name, "Untitled");
    }
}

TEST_F(EditRestrictions, SpecialItemsAllAndCommon) {
    Enter(eeAllOf, "ALL");
    EXPECT_EQ(Current().AllOfElements.count(), 105u);
    EXPECT_TRUE(Current().AllOfElements.test(108) && Current().AllOfElements.test(109));
    EXPECT_EQ(form->NumberMinimum, 105);
    EXPECT_EQ(form->NoOfElements, 105);

    form->cmdClearNoneOfClick();
    Enter(eeAtLeastOneOf, "common");
    EXPECT_EQ(Current().AtLeastOneOfElements.count(), 46u);
    EXPECT_EQ(form->ElementTexts[eeAtLeastOneOf].substr(0, 17), "H,Li,B,C,N,O,F,Na");
}

TEST_F(EditRestrictions, ElementsAlreadyInAnotherListOfTheSet) {
    Enter(eeAllOf, "Fe,Co");
    // None of cannot take what All of holds.
    Enter(eeNoneOf, "fe,O");
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"The element: Fe is already in use."});
    EXPECT_EQ(form->ElementTexts[eeNoneOf], "O");
    EXPECT_EQ(ElementSetToStr(Current().AllOfElements), "Fe,Co");
    // At least one of cannot take them either; the plural form.
    notifier.Clear();
    Enter(eeAtLeastOneOf, "Co,Fe,S");
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"The elements: Co,Fe are already in use."});
    EXPECT_EQ(form->ElementTexts[eeAtLeastOneOf], "S");
    // The other way round an element moves from None of to All of without a message.
    notifier.Clear();
    Enter(eeAllOf, "Fe,Co,O");
    EXPECT_TRUE(notifier.MessageTexts().empty());
    EXPECT_EQ(form->ElementTexts[eeAllOf], "O,Fe,Co");
    EXPECT_EQ(form->ElementTexts[eeNoneOf], "");
    EXPECT_FALSE(Current().NoneOfElements.test(8));
}

TEST_F(EditRestrictions, EveryElementInNoneOfIsRefused) {
    Enter(eeNoneOf, "all");
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"Selection of all elements in \"None of:\" is not allowed"});
    EXPECT_EQ(form->ElementTexts[eeNoneOf], "");
    // The stored set follows what the edit shows.
    EXPECT_TRUE(Current().NoneOfElements.none());
    EXPECT_EQ(form->NumberMaximum, 105);
    EXPECT_EQ(form->NoOfElements, 105);
    EXPECT_EQ(Current().NoOfElements, 105);

    // "Add &Rest to None of" with nothing chosen is refused alike.
    notifier.Clear();
    form->cmdAddRestNoneClick();
    EXPECT_EQ(notifier.MessageTexts().size(), 1u);
    EXPECT_TRUE(Current().NoneOfElements.none());
}

TEST_F(EditRestrictions, AddRestToNoneOf) {
    Enter(eeAllOf, "Al");
    form->ElementEditChange(eeAtLeastOneOf, "o");
    form->ElementEditFocus(eeAtLeastOneOf);  // the focused edit is committed first
    EXPECT_TRUE(form->AddRestNoneEnabled);
    form->cmdAddRestNoneClick();
    const TPSRestrictions& set = Current();
    EXPECT_EQ(set.Name, "Untitled");
    EXPECT_EQ(ElementSetToStr(set.AtLeastOneOfElements), "O");
    EXPECT_EQ(set.NoneOfElements.count(), 103u);
    EXPECT_FALSE(set.NoneOfElements.test(8) || set.NoneOfElements.test(13));
    EXPECT_TRUE(set.NoneOfElements.test(108) && set.NoneOfElements.test(109));
    EXPECT_FALSE(set.NoneOfElements.test(0) || set.NoneOfElements.test(104) || set.NoneOfElements.test(110) ||
                 set.NoneOfElements.test(111));
    EXPECT_EQ(form->NumberMaximum, 2);
    EXPECT_EQ(form->NumberMinimum, 2);
    EXPECT_EQ(form->NoOfElements, 2);
}

TEST_F(EditRestrictions, NumberLimits) {
    Enter(eeAllOf, "Fe,Co");
    // Alternatives add one element to the smallest count, not one each: binary oxides of a
    // choice of metals need "Precise no." 2 with All of O and At least one of Fe, Co, Ni.
    Enter(eeAtLeastOneOf, "O,S");
    Enter(eeNoneOf, "l");
    EXPECT_EQ(form->NumberMinimum, 3);
    EXPECT_EQ(form->NumberMaximum, 90);
    EXPECT_EQ(form->NoOfElements, 90);
    EXPECT_EQ(Current().NoOfElements, 90);
    form->NumberChange(1, false);
    EXPECT_EQ(form->NoOfElements, 3);
    // The set holds the number the control shows, not the one typed beyond the limits.
    form->NumberChange(200, true);
    EXPECT_EQ(form->NoOfElements, 90);
    EXPECT_EQ(Current().NoOfElements, 90);
    form->NumberChange(4, true);
    EXPECT_EQ(Current().NoOfElements, 4);

    form->cmdClearNoneOfClick();
    Enter(eeAllOf, "O");
    Enter(eeAtLeastOneOf, "Fe,Co,Ni");
    form->ChoiceFocus(true);
    form->PreciseClick(true);
    form->NumberChange(2, true);
    EXPECT_EQ(form->NumberMinimum, 2);
    EXPECT_EQ(form->NoOfElements, 2);
    EXPECT_EQ(Current().NoOfElements, 2);
    EXPECT_TRUE(Current().PreciseNoOfElements);

    // A longer All of raises the number, and the stored set with it.
    Enter(eeAllOf, "O,H");
    EXPECT_EQ(form->NoOfElements, 3);
    EXPECT_EQ(Current().NoOfElements, 3);
}

TEST_F(EditRestrictions, ControlsAreStoredAndRefilled) {
    form->DescriptionChange("Fe* oxides: /no\\ <water>?|`;=");
    EXPECT_EQ(form->Description, "Fe oxides no water");
    form->DescriptionExit();
    form->ChoiceFocus(true);
    form->PreciseClick(true);
    form->SkipDeletedByUserClick(true);
    form->ChoiceFocus(false);
    form->QualityClick(0, true);
    form->QualityClick(7, true);
    form->SubfileClick(static_cast<int>(form->SubfileLines.size()) - 1, true);  // user patterns
    form->SubfileClick(1, true);
    form->CombinationChange(1);
    const TPSRestrictions& set = Current();
    EXPECT_EQ(set.Description, "Fe oxides no water");
    EXPECT_TRUE(set.PreciseNoOfElements);
    EXPECT_TRUE(set.SkipDeletedByUser);
    EXPECT_FALSE(set.SkipDeletedByICDD);
    EXPECT_EQ(set.QualityMarks.to_ulong(), 0b10000001u);
    EXPECT_TRUE(set.SubfileIntersection);
    // The codes in list order.
    EXPECT_EQ(set.Subfiles, (std::vector<std::string>{EntryName(DefaultSubfiles()[1]), "UP"}));

    // Picking another set refills every control from it, picking "Untitled" again restores them.
    form->cmbParameterSetsClick("Default");
    EXPECT_EQ(form->Description, "Default - All ref. patterns possible");
    EXPECT_FALSE(form->Precise || form->SkipDeletedByUser || form->Quality[0] || form->SubfileChecked[1]);
    form->cmbParameterSetsClick("Untitled");
    EXPECT_TRUE(form->Precise && form->SkipDeletedByUser && form->Quality[7] && form->SubfileChecked[1]);
    EXPECT_TRUE(form->SubfileChecked.back());
    EXPECT_EQ(form->CombinationIndex, 1);
}

TEST_F(EditRestrictions, ClicksStoreOnlyWhileTheChoiceHasTheFocus) {
    form->PreciseClick(true);
    form->SkipDeletedByICDDClick(true);
    EXPECT_EQ(Current().Name, "Default");
    form->ChoiceFocus(true);
    form->SkipDeletedByICDDClick(true);
    EXPECT_EQ(Current().Name, "Untitled");
    EXPECT_TRUE(Current().SkipDeletedByICDD);
}

TEST_F(EditRestrictions, TabMarkersFollowTheStoredSet) {
    EXPECT_EQ(form->TabMarked, (std::array<bool, 3>{false, false, false}));
    form->NumberChange(104, true);
    EXPECT_EQ(form->TabMarked, (std::array<bool, 3>{false, true, false}));
    form->NumberChange(105, true);
    form->ChoiceFocus(true);
    form->PreciseClick(true);
    EXPECT_TRUE(form->TabMarked[rpChemistry]);
    form->cmdClearNoneOfClick();  // number 105, Maximum
    EXPECT_FALSE(form->TabMarked[rpChemistry]);
    Enter(eeNoneOf, "U");
    EXPECT_TRUE(form->TabMarked[rpChemistry]);
    form->QualityClick(3, true);
    EXPECT_TRUE(form->TabMarked[rpQuality]);
    form->QualityClick(3, false);
    EXPECT_FALSE(form->TabMarked[rpQuality]);
    form->SkipDeletedByUserClick(true);
    EXPECT_TRUE(form->TabMarked[rpQuality]);
    EXPECT_FALSE(form->TabMarked[rpSubfiles]);
    form->SubfileClick(0, true);
    EXPECT_TRUE(form->TabMarked[rpSubfiles]);
}

TEST_F(EditRestrictions, SubfileListAndCombination) {
    // Without a database: the default subfiles and the user patterns.
    ASSERT_EQ(form->SubfileLines.size(), static_cast<std::size_t>(kDefaultSubfilesWritten) + 1);
    EXPECT_EQ(form->SubfileLines.back(), "UP=User Pattern");
    EXPECT_EQ(TfrmEditRestrictions::SubfileName(form->SubfileLines.back()), "User Pattern");

    form->SubfileClick(2, true);
    EXPECT_FALSE(form->CombinationEnabled);
    form->SubfileClick(4, true);
    EXPECT_TRUE(form->CombinationEnabled);
    form->SubfileClick(2, false);
    EXPECT_FALSE(form->CombinationEnabled);
    form->cmdReverseSelectionClick();
    EXPECT_TRUE(form->CombinationEnabled);
    EXPECT_EQ(Current().Subfiles.size(), form->SubfileLines.size() - 1);
    EXPECT_FALSE(form->SubfileChecked[4]);

    // A stored code the list does not hold is dropped from view; the first line of a code is
    // checked.
    auto set = std::make_unique<TPSRestrictions>();
    set->Name = "Old";
    set->Subfiles = {"ZZ", EntryName(DefaultSubfiles()[0])};
    sets->StoreParameterSet(std::move(set), GetUserSettings());
    form->FillFormControls();
    EXPECT_EQ(std::count(form->SubfileChecked.begin(), form->SubfileChecked.end(), true), 1);
    EXPECT_TRUE(form->SubfileChecked[0]);
    EXPECT_TRUE(form->CombinationEnabled);  // the set holds two codes
}

#ifdef QV_EXAMPLE_DB_DIR
// The subset dialogs answered as a user would: this file, this description.
class AnsweringSubsetUi : public SubsetUi {
public:
    explicit AnsweringSubsetUi(std::string File) : file(std::move(File)) {}
    std::optional<std::string> SaveFileName(const std::string&, const std::string& FileName, const std::string&) override {
        proposed = FileName;
        return file;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
        return std::string("alumina");
    }
    std::optional<TCombineOperator> CombineSubsets(TCombineSubsetsModel&) override { return std::nullopt; }
    std::string file, proposed;
};

TEST_F(EditRestrictions, SaveAsSubsetWritesTheAdmittedCodes) {
    TReferenceDatabase db;
    db.SetDatabaseName(QV_EXAMPLE_DB_DIR);
    Enter(eeAllOf, "Al,O");
    AnsweringSubsetUi ui(config.Path("alumina.SUB"));
    std::string folder = "/start/";
    ASSERT_TRUE(SaveRestrictedCodesAsSubset(ui, db, *sets, folder, sets->GetCurrentName()));
    EXPECT_EQ(ui.proposed, "Untitled.SUB");
    TRefCodeList written;
    ASSERT_TRUE(ReadSubsetFile(ui.file, written));
    TRestriction restriction(db, *sets);
    restriction.Execute("Untitled");
    EXPECT_EQ(written, restriction.GetResult());
    ASSERT_FALSE(written.empty());
    for (const std::string& code : written) {
        const TElementSet elements = db.GetPatternByCode(code).GetElements();
        EXPECT_TRUE(elements.test(8) && elements.test(13)) << code;
    }

    // Nothing admitted: a message, no file.
    Enter(eeAllOf, "Pu,Fm");
    notifier.Clear();
    AnsweringSubsetUi none(config.Path("none.SUB"));
    EXPECT_FALSE(SaveRestrictedCodesAsSubset(none, db, *sets, folder, sets->GetCurrentName()));
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"No pattern found matching these criteria!"});
    EXPECT_FALSE(std::filesystem::exists(none.file));
}

// What the user sets up is what runs: binary oxides of Fe, Ni or Cu in the example database.
TEST_F(EditRestrictions, BinaryOxidesOfAChoiceOfMetals) {
    TReferenceDatabase db;
    db.SetDatabaseName(QV_EXAMPLE_DB_DIR);
    form->ChoiceFocus(true);
    form->PreciseClick(true);
    form->ChoiceFocus(false);
    form->NumberChange(2, true);
    Enter(eeAllOf, "o");
    Enter(eeAtLeastOneOf, "fe ni cu");
    EXPECT_EQ(form->NoOfElements, 2);
    // A further change stores the controls again.
    form->ChoiceFocus(true);
    form->SkipDeletedByICDDClick(true);
    TRestriction restriction(db, *sets);
    restriction.Execute(sets->GetCurrentName());
    std::vector<std::string> formulas;
    for (const std::string& code : restriction.GetResult()) formulas.push_back(db.GetPatternByCode(code).GetChemicalFormula());
    std::sort(formulas.begin(), formulas.end());
    EXPECT_EQ(formulas, (std::vector<std::string>{"Cu2O", "CuO", "Fe2O3", "Fe3O4", "FeO", "NiO"}));
}

TEST_F(EditRestrictions, SubfileListOfTheDatabase) {
    TReferenceDatabase db;
    db.SetDatabaseName(QV_EXAMPLE_DB_DIR);
    form->SetReferenceDatabase(&db);
    std::vector<std::string> expected = db.GetSubfileList();
    expected.push_back("UP=User Pattern");
    EXPECT_EQ(form->SubfileLines, expected);
    // A folder without a database offers the defaults.
    TReferenceDatabase none;
    none.SetDatabaseName(config.Folder());
    form->SetReferenceDatabase(&none);
    EXPECT_EQ(form->SubfileLines.size(), static_cast<std::size_t>(kDefaultSubfilesWritten) + 1);
}
#endif

TEST_F(EditRestrictions, DeletingASetThatSearchMatchSetsUse) {
    Enter(eeAllOf, "Al,O");
    ASSERT_TRUE(form->ElementTexts[eeAllOf] == "O,Al");
    form->SelectedSetName = "Untitled";
    {
        auto searchSets = TColPSSearchMatch::Create(UserRegistry());
        for (const char* name : {"S1", "S2"}) {
            auto s = std::make_unique<TPSSearchMatch>();
            s->Name = name;
            s->RestrictionType = rtRestrictionSet;
            s->RestrictionSetName = "Untitled";
            searchSets->StoreParameterSet(std::move(s), GetUserSettings());
        }
        searchSets->Save(UserRegistry());
    }
    notifier.Answer(mbNo);
    form->btnDeleteClick();
    ASSERT_EQ(notifier.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier.MessageTexts()[0],
              "This Restriction set is used in Search-Match parameter set(s): S1, S2.\n"
              "Deleting this parameter set will effect the(se) Search-Match parameter set(s).\nContinue?");
    EXPECT_EQ(notifier.Messages(MsgKind::Warning).size(), 1u);
    EXPECT_EQ(sets->GetCurrentName(), "Untitled");

    notifier.Answer(mbYes);
    form->btnDeleteClick();
    EXPECT_EQ(sets->GetCurrentName(), "Default");
    EXPECT_EQ(sets->Count(), 1);
    EXPECT_EQ(form->ElementTexts[eeAllOf], "");
    EXPECT_FALSE(form->DeleteEnabled);

    // A set nobody uses goes without a question.
    notifier.Clear();
    auto free = std::make_unique<TPSRestrictions>();
    free->Name = "Free";
    sets->StoreParameterSet(std::move(free), GetUserSettings());
    form->SelectedSetName = "Free";
    form->btnDeleteClick();
    EXPECT_TRUE(notifier.MessageTexts().empty());
    EXPECT_EQ(sets->Count(), 1);
}

TEST_F(EditRestrictions, LoadingUse) {
    // Edit-only: no Action, no Save to List.
    EXPECT_FALSE(form->ActionEnabled);
    EXPECT_FALSE(form->SaveToListVisible);
    EXPECT_EQ(form->Caption(), "Edit - [Default] ... Restrictions");

    TfrmEditRestrictions load(TfrmEditRestrictions::Use::Load, GetUserSettings(), UserRegistry());
    load.FobjParameterSets = sets.get();
    int fired = 0;
    load.FOnAction = [&](TfrmTreatment& sender) {
        ++fired;
        // The focused edit is committed before the event, and the buttons wait for its end.
        EXPECT_EQ(sets->GetCurrentSet().AllOfElements.count(), 2u);
        EXPECT_FALSE(sender.ActionEnabled || sender.SaveToListEnabled);
    };
    load.FormShow();
    EXPECT_EQ(load.Caption(), "Retrieve Patterns by Restrictions - [Default]");
    EXPECT_EQ(load.ActionCaption, "Load");
    EXPECT_EQ(load.SaveToListCaption, "Save as S&ubset");
    EXPECT_TRUE(load.SaveToListVisible && load.SaveToListEnabled && load.ActionEnabled);
    EXPECT_EQ(load.Page, rpChemistry);
    load.ElementEditChange(eeAllOf, "al o");
    load.ElementEditFocus(eeAllOf);
    load.cmdActionClick();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(load.Caption(), "Retrieve Patterns by Restrictions - [Untitled]");
    EXPECT_TRUE(load.ActionEnabled && load.SaveToListEnabled);

    // A failing event still gives the buttons back.
    load.FOnAction = [](TfrmTreatment&) { throw std::runtime_error("no database"); };
    load.ElementEditFocus(std::nullopt);
    EXPECT_THROW(load.cmdActionClick(), std::runtime_error);
    EXPECT_TRUE(load.ActionEnabled && load.SaveToListEnabled);
    load.FOnSaveToList = [](TfrmTreatment& sender) { EXPECT_FALSE(sender.ActionEnabled || sender.SaveToListEnabled); };
    load.cmdSaveToListClick();
    EXPECT_TRUE(load.ActionEnabled && load.SaveToListEnabled);
}

// Text typed into an element edit is part of the set whatever button ends the typing: Close (by
// mouse, the edit already left but not yet committed, or by Esc with the edit still focused) and
// Save as Subset keep it; the commit that the view runs afterwards finds nothing left to do.
TEST_F(EditRestrictions, TypedElementsAreKeptByEveryButton) {
    form->ElementEditFocus(eeAllOf);
    form->ElementEditChange(eeAllOf, "zn");
    form->ElementEditLeft(eeAllOf);
    form->cmdCloseClick();
    EXPECT_EQ(ElementSetToStr(Current().AllOfElements), "Zn");
    EXPECT_EQ(Current().Name, "Untitled");
    form->RunPendingExit();
    EXPECT_TRUE(notifier.MessageTexts().empty());

    TfrmEditRestrictions esc(TfrmEditRestrictions::Use::Load, GetUserSettings(), UserRegistry());
    esc.FobjParameterSets = sets.get();
    esc.FormShow();
    esc.ElementEditFocus(eeNoneOf);
    esc.ElementEditChange(eeNoneOf, "cu");
    esc.FormClose();
    EXPECT_EQ(ElementSetToStr(Current().NoneOfElements), "Cu");

    TfrmEditRestrictions load(TfrmEditRestrictions::Use::Load, GetUserSettings(), UserRegistry());
    load.FobjParameterSets = sets.get();
    load.FormShow();
    std::string saved;
    load.FOnSaveToList = [&](TfrmTreatment&) { saved = ElementSetToStr(sets->GetCurrentSet().AtLeastOneOfElements); };
    load.ElementEditFocus(eeAtLeastOneOf);
    load.ElementEditChange(eeAtLeastOneOf, "fe,ni");
    load.cmdSaveToListClick();
    EXPECT_EQ(saved, "Fe,Ni");
}

TEST(ElementTexts, KeysHintsAndDescription) {
    for (char c : std::string("aZ ,-\b")) EXPECT_TRUE(ElementKeyAllowed(c)) << c;
    for (char c : std::string("1;.*\t")) EXPECT_FALSE(ElementKeyAllowed(c)) << c;

    // 105 symbols: the hint breaks after a comma near the hundredth character.
    std::string all;
    for (int m = 1; m <= 103; ++m) all += std::string(ElementSymbol(m)) + ",";
    all += "D,T";
    const std::string hint = WrapElementHint(all);
    std::string joined;
    std::size_t start = 0;
    int lines = 0;
    while (start <= hint.size()) {
        const std::size_t end = std::min(hint.find('\n', start), hint.size());
        const std::string line = hint.substr(start, end - start);
        ++lines;
        EXPECT_LE(line.size(), 100u);
        if (end < hint.size()) {
            EXPECT_TRUE(line.back() == ',' || line.size() == 97u) << line;
        }
        joined += line;
        start = end + 1;
    }
    EXPECT_EQ(joined, all);
    EXPECT_GE(lines, 3);
    EXPECT_EQ(WrapElementHint(std::string(150, 'X')), std::string(97, 'X') + "\n" + std::string(53, 'X'));
    EXPECT_EQ(WrapElementHint("Fe,Co"), "Fe,Co");

    EXPECT_EQ(FilterDescription("a*b/c:d;e<f=g>h?i\\j|k`l m\x7F\xE9"), "abcdefghijkl m");
}

}  // namespace
}  // namespace qv
