// Stored pane layouts: read from a docked and a floating pane, applied only when floating.
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <gtest/gtest.h>

#include "ui/common/PaneLayout.h"

namespace qv {
namespace {

TEST(PaneLayout, ReadsDockedAndFloatingPanesAndAppliesOnlyFloatingLayouts) {
    QMainWindow main;
    main.resize(800, 600);
    auto* dock = new QDockWidget("Peaks", &main);
    main.addDockWidget(Qt::LeftDockWidgetArea, dock);
    main.show();
    QApplication::processEvents();

    TPaneLayout docked;
    GetPaneLayout(*dock, docked);
    EXPECT_FALSE(docked.Floating);
    EXPECT_TRUE(docked.Visible);
    EXPECT_EQ(docked.Width, dock->width());

    // A docked layout leaves the pane where it is.
    TPaneLayout stay = docked;
    stay.Left += 50;
    ApplyPaneLayout(*dock, stay);
    EXPECT_FALSE(dock->isFloating());

    TPaneLayout floating{120, 140, 300, 200, true, true};
    ApplyPaneLayout(*dock, floating);
    QApplication::processEvents();
    EXPECT_TRUE(dock->isFloating());
    EXPECT_EQ(dock->size(), QSize(300, 200));
    TPaneLayout read;
    GetPaneLayout(*dock, read);
    EXPECT_TRUE(read.Floating);
    EXPECT_EQ(read.Width, 300);
    EXPECT_EQ(read.Height, 200);
    EXPECT_EQ(read.Left, 120);
    EXPECT_EQ(read.Top, 140);
    EXPECT_TRUE(read.Visible);

    // The stored visibility is taken with the floating place.
    floating.Visible = false;
    ApplyPaneLayout(*dock, floating);
    GetPaneLayout(*dock, read);
    EXPECT_FALSE(read.Visible);
}

}  // namespace
}  // namespace qv

