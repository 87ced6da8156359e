#pragma once
// The logic of the periodic-table window of the restriction editor: every element panel cycles
// through four states (possible, all of, at least one of, none of); the group and period headers,
// the panels "L" (lanthanoids) and "A" (actinoids) and the buttons "&Deselect all", "&Common" and
// "&Select all" set many elements at once. OK stores the states as the set "Untitled" of the
// editor's restriction collection. The Qt window paints the states and forwards the clicks.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/Elements.h"

namespace qv {

class TColPSRestrictions;
class TUserSettings;

// The states of an element panel (and of the headers that set many panels).
enum TElementRestrictionState : int { ersPossible = 0, ersAllOf = 1, ersAtLeastOneOf = 2, ersNoneOf = 3 };

// The 46 common elements by member number, in member order.
std::span<const int> CommonElementMembers();
// The members of group 1..18 and of period 1..7 (empty outside); the lanthanoids 57..71 and the
// actinoids 89..103.
std::span<const int> GroupMembers(int Group);
std::span<const int> PeriodMembers(int Period);
std::span<const int> LanthanoidMembers();
std::span<const int> ActinoidMembers();
// The members that have a panel: 1..103, D (108) and T (109).
std::span<const int> PanelMembers();

// 0→1→2→3→0 and back; a value outside 0..3 raises the error of the window.
int NextStatus(int State);
int PreviousStatus(int State);

class TfrmRestrictionPeriodicTable {
public:
    TfrmRestrictionPeriodicTable();

    // Every state possible, then the current set's all-of members 1, at-least-one-of 2, none-of 3
    // (a later list wins); the lanthanoid and actinoid states follow their members.
    void Load(const TColPSRestrictions& Collection);

    // Mouse presses: a left button moves a state forward, any other button backward.
    // An element panel (lanthanoids and actinoids included); ignored for a member without one.
    void ElementMouseDown(int Member, bool LeftButton);
    void LanthanoidPanelMouseDown(bool LeftButton);  // the panel "L"
    void ActinoidPanelMouseDown(bool LeftButton);    // the panel "A"
    void GroupMouseDown(int Group, bool LeftButton);
    void PeriodMouseDown(int Period, bool LeftButton);
    void cmdDeselectAllClick();
    void cmdCommonClick();
    void cmdSelectAllClick();
    // OK: a copy of the current set named "Untitled" with the element sets of the states is
    // stored in Collection (stamped with the user of Settings) and becomes current.
    void AddNewParameterSet(TColPSRestrictions& Collection, const TUserSettings& Settings) const;

    int ElementState(int Member) const { return elements_.at(static_cast<std::size_t>(Member)); }
    int GroupState(int Group) const { return groups_.at(static_cast<std::size_t>(Group)); }
    int PeriodState(int Period) const { return periods_.at(static_cast<std::size_t>(Period)); }
    int LanthanoidState() const { return lanthanoids_; }
    int ActinoidState() const { return actinoids_; }
    // False while every one of the 105 panels is none of.
    bool OkEnabled() const { return okEnabled_; }

private:
    void Cycle(int& State, bool LeftButton) const;
    void SetMembers(std::span<const int> Members, int State);
    void ResetGroupsHolding(std::span<const int> Members);
    void ResetPeriodsHolding(std::span<const int> Members);
    int CommonStateOf(std::span<const int> Members) const;
    void AfterPanelAction();
    void UpdateOk();
    void DeselectAll();

    std::array<int, 112> elements_{};
    std::array<int, 19> groups_{};
    std::array<int, 8> periods_{};
    int lanthanoids_ = ersPossible;
    int actinoids_ = ersPossible;
    int common_ = ersPossible;
    int selectAll_ = ersPossible;
    bool okEnabled_ = true;
};

}  // namespace qv
