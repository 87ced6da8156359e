#pragma once
// The control of a date combo's links: the combo's edit and button, with the month calendar as
// its drop-down (in place of a list). While the calendar is open the editor's keys go to it;
// "+" and "-" typed into the editor move its date a day on or back.
#include <QPointer>
#include <memory>

#include "bars/BarCalendar.h"
#include "ui/bars/EditControl.h"

class QObject;

namespace qv {

class BarDateDropDown;

class TuxBarDateComboControl : public TCustomuxBarComboControl {
public:
    explicit TuxBarDateComboControl(TuxBarItemLink& ALink);
    ~TuxBarDateComboControl() override;
    TuxBarDateCombo* DateCombo() const;
    BarDateDropDown* DropDown() const { return dropDown_.get(); }

    void ListOpened() override;
    void ListClosed() override;
    bool EditorKeyPress(int Key, BarShiftState Shift, bool CtrlEnter) override;
    // A character typed into the editor: True when "+" or "-" was used.
    bool EditorChar(char C);

private:
    void Chosen();
    std::unique_ptr<BarDateDropDown> dropDown_;
    std::unique_ptr<QObject> charFilter_;
};

// Registers the calendar items' controls with the library.
void RegisterCalendarControls(BarLibrary& Library);

}  // namespace qv
