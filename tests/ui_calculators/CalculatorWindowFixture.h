#pragma once
// The calculator windows offscreen: a recording notifier, fresh user settings, a periodic table
// that answers with a scripted element, and key and mouse helpers on the calculator grid.
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/UserSettings.h"
#include "ui/calculators/CalculatorControls.h"

namespace qv::test {

class ScriptedTable final : public IPeriodicTablePicker {
public:
    explicit ScriptedTable(std::optional<TPickedElement> answer) : answer_(answer) {}
    std::optional<TPickedElement> PickElement(const std::string&) override { return answer_; }

private:
    std::optional<TPickedElement> answer_;
};

class CalculatorWindowTest : public ::testing::Test {
protected:
    CalculatorWindowTest() : scoped_(notifier_) {
        FreeUserSettings();
        SetDisplayDecimalSeparator('.');
    }
    ~CalculatorWindowTest() override {
        SetDisplayDecimalSeparator('.');
        FreeUserSettings();
    }

    PeriodicTableFactory Table() {
        return [this](QWidget*) { return std::make_unique<ScriptedTable>(picked_); };
    }
    static void Keys(TCalculatorGrid* grid, const QString& text) { QTest::keyClicks(grid->Editor(), text); }
    // Types Text over the whole field and leaves it with Tab, the way the user does.
    static void TypeAndLeave(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    static void Key(TCalculatorGrid* grid, Qt::Key key) { QTest::keyClick(grid->Editor(), key); }
    static void ClickCell(TCalculatorGrid* grid, int col, int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row - 1, col)).center());
    }
    static void ClickHeader(TCalculatorGrid* grid, int col) {
        QHeaderView* header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_;
    std::optional<TPickedElement> picked_;
};

}  // namespace qv::test
