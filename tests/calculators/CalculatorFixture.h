#pragma once
// A grid calculator on its own grid, with a recording notifier, fresh user settings and the
// display decimal separator of the test.
#include <gtest/gtest.h>

#include <string>

#include "calculators/BraggCalculator.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/UserSettings.h"

namespace qv::test {

class CalculatorTest : public ::testing::Test {
protected:
    CalculatorTest() : scoped_(notifier_) {
        FreeUserSettings();
        SetDisplayDecimalSeparator('.');
    }
    ~CalculatorTest() override {
        SetDisplayDecimalSeparator('.');
        FreeUserSettings();
    }

    // Creation with the Copper lines, as the main window makes a calculator.
    template <class Calc>
    static void Create(Calc& calc, int anode = 1) {
        calc.FormCreate();
        calc.SetAnodeMaterial(anode);
        calc.Ratio = 0.5f;
        calc.AnodeChanged();
    }
    // The user clicks the cell, types the text and releases `key` after the grid moved to
    // (toCol, toRow) (the typed cell itself when not given).
    static void Type(TGridCalculator& calc, int col, int row, const std::string& text, TGridKey key = TGridKey::Enter,
                     int toCol = -1, int toRow = -1) {
        calc.CurCol = col;
        calc.CurRow = row;
        calc.MousePressed(row);
        calc.CellEdited(text);
        calc.CurCol = toCol < 0 ? col : toCol;
        calc.CurRow = toRow < 0 ? row : toRow;
        calc.KeyReleased(key);
    }
    // The column of a kind.
    static int Col(const TGridCalculator& calc, int kind) {
        for (int c = 0; c < calc.Grid.ColCount(); ++c)
            if (calc.KindOfColumn(c) == kind) return c;
        return -1;
    }

    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_;
    GridData grid_;
};

}  // namespace qv::test
