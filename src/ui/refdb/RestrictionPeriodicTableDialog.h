#pragma once
// The periodic table of the restriction editor: one panel per element whose colour shows its
// state (possible, all of, at least one of, none of), the group and period headers, the panels
// "L" and "A", a legend and the buttons. The rules are those of TfrmRestrictionPeriodicTable; the
// window paints them and forwards the mouse presses. OK stores the set "Untitled" in the editor's
// collection; Cancel and Esc store nothing.
#include <map>
#include <vector>

#include <QColor>
#include <QDialog>

#include "refdb/RestrictionPeriodicTable.h"

class QLabel;
class QPushButton;

namespace qv {

class TColPSRestrictions;
class TUserSettings;

// The colour of a state; a state outside 0..3 raises the window's error.
QColor RestrictionStateColor(int State, const QPalette& Palette);

class RestrictionPeriodicTableDialog : public QDialog {
    Q_OBJECT
public:
    // OK stores the chosen set in Sets, stamped with the user of Settings (both outlive the dialog).
    RestrictionPeriodicTableDialog(QWidget* Owner, TColPSRestrictions& Sets, const TUserSettings& Settings);

    const TfrmRestrictionPeriodicTable& Table() const { return table_; }
    // The panel of an element member (1..103, 108, 109); nullptr for another member.
    QLabel* ElementPanel(int Member) const;
    QLabel* LanthanoidPanel() const { return lanthanoids_; }
    QLabel* ActinoidPanel() const { return actinoids_; }
    QLabel* GroupHeader(int Group) const { return groups_.at(static_cast<std::size_t>(Group)); }
    QLabel* PeriodHeader(int Period) const { return periods_.at(static_cast<std::size_t>(Period)); }
    QPushButton* OkButton() const { return ok_; }

    void cmdOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint();

    TColPSRestrictions& sets_;
    const TUserSettings& settings_;
    TfrmRestrictionPeriodicTable table_;
    std::map<int, QLabel*> panels_;  // by member
    std::vector<QLabel*> groups_;    // 1..18 (entry 0 unused)
    std::vector<QLabel*> periods_;   // 1..7
    QLabel* lanthanoids_ = nullptr;
    QLabel* actinoids_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace qv
