#include "core/UserSettings.h"
#include "refdb/RestrictionPeriodicTable.h"

#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "../common/ExpectRaises.h"
#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "refdb/Restrictions.h"

namespace qv {
namespace {

constexpr int kFe = 26, kRu = 44, kOs = 76, kLa = 57, kCe = 58, kAc = 89;

// The states of every panel member.
std::multiset<int> StatesOf(const TfrmRestrictionPeriodicTable& table, std::span<const int> members) {
    std::multiset<int> states;
    for (int m : members) states.insert(table.ElementState(m));
    return states;
}

class RestrictionPeriodicTable : public ::testing::Test {
protected:
    void SetUp() override { table.Load(*sets); }
    test::TempConfig config;
    std::unique_ptr<TColPSRestrictions> sets = TColPSRestrictions::Create(UserRegistry());
    TfrmRestrictionPeriodicTable table;
};

TEST(RestrictionPeriodicTableMembers, Tables) {
    EXPECT_EQ(CommonElementMembers().size(), 46u);
    EXPECT_EQ(PanelMembers().size(), 105u);
    // Every panel lies in exactly one period or in the lanthanoids or the actinoids.
    std::multiset<int> covered;
    for (int p = 1; p <= 7; ++p) covered.insert(PeriodMembers(p).begin(), PeriodMembers(p).end());
    covered.insert(LanthanoidMembers().begin(), LanthanoidMembers().end());
    covered.insert(ActinoidMembers().begin(), ActinoidMembers().end());
    EXPECT_EQ(covered, std::multiset<int>(PanelMembers().begin(), PanelMembers().end()));
    EXPECT_EQ(std::vector<int>(GroupMembers(8).begin(), GroupMembers(8).end()), (std::vector<int>{kFe, kRu, kOs}));
    EXPECT_EQ(std::vector<int>(GroupMembers(13).begin(), GroupMembers(13).end()), (std::vector<int>{5, 13, 31, 49, 81}));
    EXPECT_EQ(std::vector<int>(GroupMembers(17).begin(), GroupMembers(17).end()), (std::vector<int>{9, 17, 35, 53, 85}));
    EXPECT_TRUE(GroupMembers(19).empty() && PeriodMembers(0).empty());

    EXPECT_EQ(NextStatus(ersNoneOf), ersPossible);
    EXPECT_EQ(PreviousStatus(ersPossible), ersNoneOf);
    test::ExpectRaises([] { NextStatus(4); }, "FRestrictionPeriodicTable - NextStatus: Element restriction status unknown.");
    test::ExpectRaises([] { PreviousStatus(-1); },
                       "FRestrictionPeriodicTable - PreviousStatus: Element restriction status unknown.");
}

TEST_F(RestrictionPeriodicTable, ElementPanelsCycle) {
    table.ElementMouseDown(kFe, true);
    EXPECT_EQ(table.ElementState(kFe), ersAllOf);
    table.ElementMouseDown(kRu, false);
    EXPECT_EQ(table.ElementState(kRu), ersNoneOf);
    table.ElementMouseDown(kRu, false);
    EXPECT_EQ(table.ElementState(kRu), ersAtLeastOneOf);
    for (int i = 0; i < 3; ++i) table.ElementMouseDown(kFe, true);
    EXPECT_EQ(table.ElementState(kFe), ersPossible);
    table.ElementMouseDown(110, true);  // no panel
    EXPECT_EQ(table.ElementState(110), ersPossible);
}

TEST_F(RestrictionPeriodicTable, AnElementClickResetsItsGroupAndPeriod) {
    table.GroupMouseDown(8, true);
    EXPECT_EQ(StatesOf(table, GroupMembers(8)), (std::multiset<int>{1, 1, 1}));
    table.PeriodMouseDown(4, true);
    EXPECT_EQ(table.GroupState(8), ersPossible);  // the period touched group 8's members
    table.GroupMouseDown(8, true);
    EXPECT_EQ(table.GroupState(8), ersAllOf);
    table.ElementMouseDown(kFe, true);
    EXPECT_EQ(table.GroupState(8), ersPossible);
    EXPECT_EQ(table.PeriodState(4), ersPossible);
    table.GroupMouseDown(8, true);
    EXPECT_EQ(StatesOf(table, GroupMembers(8)), (std::multiset<int>{1, 1, 1}));
}

TEST_F(RestrictionPeriodicTable, LanthanoidsAndActinoidsFollowGroup3AndTheirPeriods) {
    table.GroupMouseDown(3, true);
    EXPECT_EQ(StatesOf(table, GroupMembers(3)), (std::multiset<int>{1, 1}));
    for (int m : LanthanoidMembers()) EXPECT_EQ(table.ElementState(m), ersAllOf) << m;
    for (int m : ActinoidMembers()) EXPECT_EQ(table.ElementState(m), ersAllOf) << m;
    EXPECT_EQ(table.LanthanoidState(), ersAllOf);
    table.GroupMouseDown(3, false);
    EXPECT_EQ(table.ElementState(kLa), ersPossible);
    EXPECT_EQ(table.ElementState(kAc), ersPossible);

    // Period 6 takes the lanthanoids with it; one lanthanoid clicked breaks their common state.
    table.PeriodMouseDown(6, true);
    EXPECT_EQ(table.ElementState(kLa), ersAllOf);
    EXPECT_EQ(table.ElementState(kAc), ersPossible);
    table.ElementMouseDown(kCe, true);
    EXPECT_EQ(table.LanthanoidState(), ersPossible);
    table.ElementMouseDown(kCe, true);
    table.ElementMouseDown(kCe, true);
    table.ElementMouseDown(kCe, true);
    EXPECT_EQ(table.LanthanoidState(), ersAllOf);
    // The panel "A" sets the actinoids.
    table.ActinoidPanelMouseDown(false);
    for (int m : ActinoidMembers()) EXPECT_EQ(table.ElementState(m), ersNoneOf) << m;
    table.LanthanoidPanelMouseDown(true);
    EXPECT_EQ(table.ElementState(kCe), ersAtLeastOneOf);
}

TEST_F(RestrictionPeriodicTable, CommonAndSelectAllCycle) {
    table.ElementMouseDown(kRu, true);
    for (int i = 0; i < 3; ++i) table.cmdCommonClick();
    for (int m : PanelMembers()) {
        const bool common = std::find(CommonElementMembers().begin(), CommonElementMembers().end(), m) !=
                            CommonElementMembers().end();
        EXPECT_EQ(table.ElementState(m), common ? ersNoneOf : ersPossible) << m;
    }
    EXPECT_TRUE(table.OkEnabled());

    for (int i = 0; i < 3; ++i) table.cmdSelectAllClick();
    for (int m : PanelMembers()) EXPECT_EQ(table.ElementState(m), ersNoneOf) << m;
    EXPECT_FALSE(table.OkEnabled());
    table.cmdSelectAllClick();
    EXPECT_TRUE(table.OkEnabled());
    EXPECT_EQ(table.ElementState(kFe), ersPossible);

    // A panel click starts the cycle of the buttons again.
    table.cmdSelectAllClick();
    table.ElementMouseDown(kFe, true);
    table.cmdSelectAllClick();
    EXPECT_EQ(table.ElementState(kFe), ersAllOf);
    table.cmdDeselectAllClick();
    for (int m : PanelMembers()) EXPECT_EQ(table.ElementState(m), ersPossible) << m;
}

TEST_F(RestrictionPeriodicTable, LoadAndOkKeepMembersWithoutPanel) {
    auto set = std::make_unique<TPSRestrictions>();
    set->Name = "Kept";
    set->Description = "kept description";
    set->AllOfElements.set(8).set(kFe);
    set->AtLeastOneOfElements.set(kFe);  // a later list wins
    set->NoneOfElements.set(110);
    for (int m : LanthanoidMembers()) set->NoneOfElements.set(static_cast<std::size_t>(m));
    set->NoOfElements = 4;
    sets->StoreParameterSet(std::move(set), GetUserSettings());
    table.Load(*sets);
    EXPECT_EQ(table.ElementState(8), ersAllOf);
    EXPECT_EQ(table.ElementState(kFe), ersAtLeastOneOf);
    EXPECT_EQ(table.ElementState(110), ersNoneOf);
    EXPECT_EQ(table.LanthanoidState(), ersNoneOf);
    EXPECT_EQ(table.ActinoidState(), ersPossible);

    // The buttons that set every panel leave the members without one alone.
    table.cmdSelectAllClick();
    table.cmdDeselectAllClick();
    EXPECT_EQ(table.ElementState(110), ersNoneOf);
    table.ElementMouseDown(8, true);
    table.ElementMouseDown(8, true);  // O: at least one of
    table.ElementMouseDown(kFe, true);
    table.ElementMouseDown(kFe, true);
    for (int m : LanthanoidMembers()) table.ElementMouseDown(m, false);
    table.AddNewParameterSet(*sets, GetUserSettings());
    const TPSRestrictions& stored = sets->GetCurrentSet();
    EXPECT_EQ(stored.Name, "Untitled");
    EXPECT_EQ(stored.Description, "kept description");
    EXPECT_EQ(stored.NoOfElements, 4);
    EXPECT_TRUE(stored.AllOfElements.none());
    EXPECT_EQ(ElementSetToStr(stored.AtLeastOneOfElements), "O,Fe");
    EXPECT_TRUE(stored.NoneOfElements.test(110));
    EXPECT_EQ(stored.NoneOfElements.count(), 16u);
    EXPECT_TRUE(sets->SelectParameterSet("Kept"));  // the loaded set stays as it was
    EXPECT_TRUE(sets->GetCurrentSet().AllOfElements.test(8));
}

}  // namespace
}  // namespace qv
