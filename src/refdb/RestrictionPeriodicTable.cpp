/*
 * Turns clicks into one of four states per member number and carries those states between a
 * restriction set and the window. Load fills them from the current set, the click handlers change
 * them, and AddNewParameterSet turns them back into element sets. Headers and the two block panels
 * keep states of their own: a click on one overwrites its members, while a click on a member puts
 * the headers above it back to possible. Each handler that changes a state ends by working out
 * again whether OK is enabled.
 */
#include "refdb/RestrictionPeriodicTable.h"

#include <algorithm>
#include <memory>

#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "refdb/Restrictions.h"

namespace qv {

namespace {

constexpr int kCommon[] = {1,  3,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17, 19, 20,
                           22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 38, 40,
                           41, 42, 47, 48, 49, 50, 51, 53, 56, 72, 73, 74, 82, 83};
static_assert(std::size(kCommon) == 46);

std::vector<int> Range(int First, int Last) {
    std::vector<int> members;
    for (int m = First; m <= Last; ++m) members.push_back(m);
    return members;
}

// Slot 0 of groups and periods stays empty, so a group or period number is its own index. The
// lanthanoids and actinoids are in no group or period list, which is why the handlers treat group
// 3 and periods 6 and 7 separately.
struct MemberTables {
    std::array<std::vector<int>, 19> groups;
    std::array<std::vector<int>, 8> periods;
    std::vector<int> lanthanoids = Range(57, 71);
    std::vector<int> actinoids = Range(89, 103);
    std::vector<int> panels;

    MemberTables() {
        groups[1] = {108, 109, 1, 3, 11, 19, 37, 55, 87};
        groups[2] = {4, 12, 20, 38, 56, 88};
        groups[3] = {21, 39};
        // Group 8, for example, becomes 26, 44 and 76; the last step is 32 instead of 18 because
        // the lanthanoids lie between.
        for (int g = 4; g <= 12; ++g) groups[static_cast<std::size_t>(g)] = {g + 18, g + 36, g + 68};
        for (int g = 13; g <= 17; ++g) groups[static_cast<std::size_t>(g)] = {g - 8, g, g + 18, g + 36, g + 68};
        groups[18] = {2, 10, 18, 36, 54, 86};
        periods[1] = {108, 109, 1, 2};
        periods[2] = Range(3, 10);
        periods[3] = Range(11, 18);
        periods[4] = Range(19, 36);
        periods[5] = Range(37, 54);
        periods[6] = {55, 56};
        for (int m = 72; m <= 86; ++m) periods[6].push_back(m);
        periods[7] = {87, 88};
        panels = Range(1, 103);
        panels.push_back(108);
        panels.push_back(109);
    }
};

// Built on the first call and kept until the program ends, so the spans handed out by the lookup
// functions stay valid.
const MemberTables& Tables() {
    static const MemberTables tables;
    return tables;
}

bool Holds(std::span<const int> Members, int Member) {
    return std::find(Members.begin(), Members.end(), Member) != Members.end();
}

bool IsLanthanoid(int Member) { return Member >= 57 && Member <= 71; }
bool IsActinoid(int Member) { return Member >= 89 && Member <= 103; }

}  // namespace

std::span<const int> CommonElementMembers() { return kCommon; }

std::span<const int> GroupMembers(int Group) {
    if (Group < 1 || Group > 18) return {};
    return Tables().groups[static_cast<std::size_t>(Group)];
}

std::span<const int> PeriodMembers(int Period) {
    if (Period < 1 || Period > 7) return {};
    return Tables().periods[static_cast<std::size_t>(Period)];
}

std::span<const int> LanthanoidMembers() { return Tables().lanthanoids; }
std::span<const int> ActinoidMembers() { return Tables().actinoids; }
std::span<const int> PanelMembers() { return Tables().panels; }

int NextStatus(int State) {
    if (State < ersPossible || State > ersNoneOf) throw Exception(ResText(Res::PtNextStatusUnknown));
    return (State + 1) % 4;
}

int PreviousStatus(int State) {
    if (State < ersPossible || State > ersNoneOf) throw Exception(ResText(Res::PtPreviousStatusUnknown));
    // Adding 3 steps back without a negative remainder: 0 gives 3, and 2 gives 5 % 4 = 1.
    return (State + 3) % 4;
}

TfrmRestrictionPeriodicTable::TfrmRestrictionPeriodicTable() = default;

void TfrmRestrictionPeriodicTable::Cycle(int& State, bool LeftButton) const {
    State = LeftButton ? NextStatus(State) : PreviousStatus(State);
}

// The index is not checked, so members must lie below 112; the highest in the tables is 109.
void TfrmRestrictionPeriodicTable::SetMembers(std::span<const int> Members, int State) {
    for (int m : Members) elements_[static_cast<std::size_t>(m)] = State;
}

// One shared member is enough to reset a header. Period 2, members 3 to 10, resets groups 1, 2 and
// 13 to 18.
void TfrmRestrictionPeriodicTable::ResetGroupsHolding(std::span<const int> Members) {
    for (int g = 1; g <= 18; ++g)
        for (int m : Members)
            if (Holds(GroupMembers(g), m)) {
                groups_[static_cast<std::size_t>(g)] = ersPossible;
                break;
            }
}

void TfrmRestrictionPeriodicTable::ResetPeriodsHolding(std::span<const int> Members) {
    for (int p = 1; p <= 7; ++p)
        for (int m : Members)
            if (Holds(PeriodMembers(p), m)) {
                periods_[static_cast<std::size_t>(p)] = ersPossible;
                break;
            }
}

// Fourteen members at none of and one at all of give possible. Members must not be empty, since
// front() needs an element.
int TfrmRestrictionPeriodicTable::CommonStateOf(std::span<const int> Members) const {
    const int first = elements_[static_cast<std::size_t>(Members.front())];
    for (int m : Members)
        if (elements_[static_cast<std::size_t>(m)] != first) return ersPossible;
    return first;
}

void TfrmRestrictionPeriodicTable::UpdateOk() {
    okEnabled_ = !std::all_of(PanelMembers().begin(), PanelMembers().end(),
                              [this](int m) { return elements_[static_cast<std::size_t>(m)] == ersNoneOf; });
}

// Restarts the cycles of the two buttons, so that their next press gives all of, whatever they
// gave before.
void TfrmRestrictionPeriodicTable::AfterPanelAction() {
    common_ = ersPossible;
    selectAll_ = ersPossible;
    UpdateOk();
}

void TfrmRestrictionPeriodicTable::Load(const TColPSRestrictions& Collection) {
    elements_.fill(ersPossible);
    const TPSRestrictions& set = Collection.GetCurrentSet();
    const std::pair<const TElementSet*, int> lists[] = {
        {&set.AllOfElements, ersAllOf}, {&set.AtLeastOneOfElements, ersAtLeastOneOf}, {&set.NoneOfElements, ersNoneOf}};
    // The lists are applied in turn, so a member in both the all-of and the none-of list ends as
    // none of. All 112 slots are read, including those without a panel, so that AddNewParameterSet
    // can store them again.
    for (const auto& [elements, state] : lists)
        for (std::size_t m = 0; m < elements_.size(); ++m)
            if (elements->test(m)) elements_[m] = state;
    lanthanoids_ = CommonStateOf(LanthanoidMembers());
    actinoids_ = CommonStateOf(ActinoidMembers());
    UpdateOk();
}

void TfrmRestrictionPeriodicTable::ElementMouseDown(int Member, bool LeftButton) {
    if (!Holds(PanelMembers(), Member)) return;
    const int member[] = {Member};
    Cycle(elements_[static_cast<std::size_t>(Member)], LeftButton);
    if (IsLanthanoid(Member)) {
        lanthanoids_ = CommonStateOf(LanthanoidMembers());
        // No group list holds a lanthanoid, so ResetGroupsHolding would miss this header.
        groups_[3] = ersPossible;
        periods_[6] = ersPossible;
    } else if (IsActinoid(Member)) {
        actinoids_ = CommonStateOf(ActinoidMembers());
        groups_[3] = ersPossible;
        periods_[7] = ersPossible;
    } else {
        ResetGroupsHolding(member);
        ResetPeriodsHolding(member);
    }
    AfterPanelAction();
}

void TfrmRestrictionPeriodicTable::LanthanoidPanelMouseDown(bool LeftButton) {
    // With mixed members the panel stands at possible, so a left click sets all fifteen to all of.
    Cycle(lanthanoids_, LeftButton);
    SetMembers(LanthanoidMembers(), lanthanoids_);
    groups_[3] = ersPossible;
    periods_[6] = ersPossible;
    AfterPanelAction();
}

void TfrmRestrictionPeriodicTable::ActinoidPanelMouseDown(bool LeftButton) {
    Cycle(actinoids_, LeftButton);
    SetMembers(ActinoidMembers(), actinoids_);
    groups_[3] = ersPossible;
    periods_[7] = ersPossible;
    AfterPanelAction();
}

void TfrmRestrictionPeriodicTable::GroupMouseDown(int Group, bool LeftButton) {
    if (Group < 1 || Group > 18) return;
    int& state = groups_[static_cast<std::size_t>(Group)];
    // Both blocks take the header's old state before it moves, so all three step together: with
    // the header at 0 and the lanthanoids at 3, a left click leaves each at 1.
    if (Group == 3) {
        // The lanthanoids and actinoids stand in group 3: they follow its state.
        lanthanoids_ = state;
        actinoids_ = state;
    }
    Cycle(state, LeftButton);
    SetMembers(GroupMembers(Group), state);
    ResetPeriodsHolding(GroupMembers(Group));
    if (Group == 3) {
        Cycle(lanthanoids_, LeftButton);
        Cycle(actinoids_, LeftButton);
        SetMembers(LanthanoidMembers(), lanthanoids_);
        SetMembers(ActinoidMembers(), actinoids_);
        periods_[6] = ersPossible;
        periods_[7] = ersPossible;
    }
    AfterPanelAction();
}

void TfrmRestrictionPeriodicTable::PeriodMouseDown(int Period, bool LeftButton) {
    if (Period < 1 || Period > 7) return;
    int& state = periods_[static_cast<std::size_t>(Period)];
    int* block = Period == 6 ? &lanthanoids_ : Period == 7 ? &actinoids_ : nullptr;
    // A header at possible restarts its block too; otherwise a left click would move period 6 from
    // 0 to 1 but lanthanoids at 3 to 0.
    if (block && state == ersPossible) *block = ersPossible;
    Cycle(state, LeftButton);
    SetMembers(PeriodMembers(Period), state);
    ResetGroupsHolding(PeriodMembers(Period));
    if (block) {
        Cycle(*block, LeftButton);
        SetMembers(Period == 6 ? LanthanoidMembers() : ActinoidMembers(), *block);
        groups_[3] = ersPossible;
    }
    AfterPanelAction();
}

void TfrmRestrictionPeriodicTable::DeselectAll() {
    // Only what the panels show: members without a panel ("Ln", "A") keep their loaded state.
    SetMembers(PanelMembers(), ersPossible);
    groups_.fill(ersPossible);
    periods_.fill(ersPossible);
    lanthanoids_ = ersPossible;
    actinoids_ = ersPossible;
}

void TfrmRestrictionPeriodicTable::cmdDeselectAllClick() {
    DeselectAll();
    UpdateOk();
}

// Each press clears the panels first, then gives the 46 members the next state. OK stays enabled
// even at none of, as the other 59 panels are possible.
void TfrmRestrictionPeriodicTable::cmdCommonClick() {
    const int remembered = common_;
    DeselectAll();
    common_ = NextStatus(remembered);
    SetMembers(CommonElementMembers(), common_);
    UpdateOk();
}

void TfrmRestrictionPeriodicTable::cmdSelectAllClick() {
    const int remembered = selectAll_;
    DeselectAll();
    selectAll_ = NextStatus(remembered);
    // The period lists hold 75 members and the two blocks below add 30, which makes up the 105
    // panels. At none of, this leaves OK disabled.
    for (int p = 1; p <= 7; ++p) SetMembers(PeriodMembers(p), selectAll_);
    lanthanoids_ = selectAll_;
    actinoids_ = selectAll_;
    SetMembers(LanthanoidMembers(), lanthanoids_);
    SetMembers(ActinoidMembers(), actinoids_);
    UpdateOk();
}

void TfrmRestrictionPeriodicTable::AddNewParameterSet(TColPSRestrictions& Collection, const TUserSettings& Settings) const {
    std::unique_ptr<TPSRestrictions> set = Collection.CopyCurrentAs(ResText(Res::SubUntitled));
    // The copy brings the current set's elements with it; without clearing, a member put back to
    // possible would stay in its old set.
    set->AllOfElements.reset();
    set->AtLeastOneOfElements.reset();
    set->NoneOfElements.reset();
    for (std::size_t m = 0; m < elements_.size(); ++m) {
        switch (elements_[m]) {
        case ersPossible: break;
        case ersAllOf: set->AllOfElements.set(m); break;
        case ersAtLeastOneOf: set->AtLeastOneOfElements.set(m); break;
        case ersNoneOf: set->NoneOfElements.set(m); break;
        default: throw Exception(ResText(Res::PtTypeUnknown));
        }
    }
    // Reached only when every state was converted: an unknown state throws first, and the unique
    // pointer frees the unstored copy.
    Collection.StoreParameterSet(std::move(set), Settings);
}

}  // namespace qv
