// The mouse on the offscreen main graphics of a document window showing CORUNDUM.RD: events sent
// to the paint box, the status-bar texts, the overlay over an unchanged picture, the label
// editor and the pop-up menu.
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "WidgetHelpers.h"
#include "core/UserSettings.h"
#include "WindowEnvironment.h"
#include "core/GraphicsCoordinates.h"
#include "formats/OpenFile.h"
#include "numerics/ScanStatistics.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/EditTextDialog.h"
#include "ui/document/ListPanesView.h"
#include "ui/graphics/GraphicsView.h"

namespace qv {
namespace {

class StatusRecordingMain : public MainWindowServices {
public:
    void SetMouseStatusText(int Panel, const std::string& Text) override { status[Panel == 0 ? 0 : 1] = Text; }
    void SetMouseReadout(int Which, const std::string& Text) override { readout[std::clamp(Which, 0, 2)] = Text; }
    std::string status[2], readout[3];
};

using test::Send;

void Press(QWidget& w, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Send(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, keys);
}
void MoveHeld(QWidget& w, QPoint at) { Send(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
void Release(QWidget& w, QPoint at) { Send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

TEST(MainGraphicsMouseWindow, GesturesOnThePaintBox) {
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    StatusRecordingMain main;
    DocumentWindow window(env.workspace, main, env.chooser);
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Document& doc = window.Controller().Doc();
    {
        StagingDocument staging;
        ASSERT_EQ(OpenFile(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", staging, GetUserSettings()), 0);
        doc.Scans = staging.Scans;
        CalculateScanStatistics(doc.Scans[0]);
        doc.Options = staging.Options;
        doc.Options.CUTINTENSITY = false;
    }
    window.DocumentChanged();
    GraphicsView& view = *window.Graphics().Main();
    ASSERT_NE(view.Mouse(), nullptr);
    view.repaint();
    int renders = 0;
    const auto afterPaint = view.AfterPaint;
    view.AfterPaint = [&] {
        ++renders;
        if (afterPaint) afterPaint();
    };
    const int w = view.width(), h = view.height();
    const QPoint from(w / 3, h / 3), to(w / 2, h / 2);

    // Rubber band: the band and the read-outs follow the mouse over the picture as it is.
    Press(view, from);
    MoveHeld(view, to);
    MoveHeld(view, to + QPoint(5, 5));
    MoveHeld(view, to);
    QApplication::processEvents();
    EXPECT_EQ(renders, 0);
    ASSERT_TRUE(view.Overlay().RubberBand.has_value());
    EXPECT_EQ(view.Overlay().RubberBand->Right, to.x());
    EXPECT_FALSE(main.readout[0].empty());
    EXPECT_EQ(main.status[0], "X position: " + std::to_string(to.x()) + ";  Y position: " + std::to_string(to.y()));
    const float fullEnd = doc.Scans[0].ENDPOSITION;
    Release(view, to);
    EXPECT_LT(doc.Scans[0].ENDPOSITION, fullEnd);
    EXPECT_EQ(main.status[0], "");
    view.repaint();
    EXPECT_GT(renders, 0);
    EXPECT_TRUE(view.Overlay().Empty());

    // A redraw asked for before a move that draws feedback still draws the picture anew.
    doc.Options.CROSS = true;
    renders = 0;
    window.Graphics().Redraw();
    Send(view, QEvent::MouseMove, to, Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_GT(renders, 0);
    doc.Options.CROSS = false;

    // Outside the plot the read-outs are cleared.
    MoveHeld(view, QPoint(2, 2));
    EXPECT_EQ(main.readout[0], "");

    // Write-text mode: a click opens the label editor, whose OK places every line.
    doc.TextCursor = TextTool::Write;
    window.RunEditTextDialog = [](TfrmEditText& Dialog) {
        Dialog.Memo().setPlainText(QStringLiteral("Corundum\nAl2O3"));
        Dialog.FCancelled = false;
        return true;
    };
    Press(view, QPoint(w / 2, h / 4));
    Release(view, QPoint(w / 2, h / 4));
    ASSERT_EQ(doc.Lettering.Lines.size(), 2u);
    EXPECT_EQ(doc.Lettering.Lines[1].Text, "Al2O3");
    EXPECT_EQ(doc.UndoStack[0].Caption.str(), "Lettering Change");
    EXPECT_EQ(doc.UndoStack[1].Caption.str(), "Lettering Change");
    // A cancelled editor changes nothing.
    window.RunEditTextDialog = [](TfrmEditText&) { return false; };
    Press(view, QPoint(w / 2, h / 2));
    EXPECT_EQ(doc.Lettering.Lines.size(), 2u);
    doc.TextCursor = TextTool::None;

    // Select mode: a dragged data point shows its count live in the anchor-scan list and keeps
    // the count of the release height.
    doc.ZoomMode = false;
    view.repaint();
    {
        // The scroll bars shown since the zoom have made the area smaller.
        const int w = view.width(), h = view.height();
        const TMeasurementParameter& s = doc.Scans[0];
        const float left = static_cast<float>(w / 9.1), extent = static_cast<float>(w / 1.185);
        const int px = w / 2;
        const float p = PixelToValue(px, s.STARTPOSITION, s.ENDPOSITION, left, extent);
        const auto k = static_cast<std::size_t>(std::lround((p - s.STARTPOSITIONORG) / s.STEP));
        const int py = IntensityToPixelClipped(doc.Options.INTENSCALE, static_cast<float>(s.IOBS[k]),
                                               static_cast<float>(s.IMINVISIBLE), static_cast<float>(s.IMAXVISIBLE),
                                               static_cast<float>(h / 9.6), static_cast<float>(h / 1.17),
                                               static_cast<float>(h / 1.33));
        const std::int32_t moved = PixelToIntensity(py - 40, s.IMINVISIBLE, s.IMAXVISIBLE, static_cast<float>(h / 1.17),
                                                    static_cast<float>(h / 1.33), doc.Options.INTENSCALE);
        Press(view, QPoint(px, py));
        ASSERT_TRUE(view.Mouse()->MoveDataPointActive);
        MoveHeld(view, QPoint(px, py - 40));
        const TSortGrid& anchor = window.Panes().Grid(ListKind::Anchor);
        bool shown = false;
        for (int c = 1; c < anchor.ColCount(); ++c) shown = shown || anchor.Cells(c, static_cast<int>(k) + 1) == QString::number(moved);
        EXPECT_TRUE(shown);
        Release(view, QPoint(px, py - 40));
        EXPECT_EQ(s.IOBS[k], moved);
        EXPECT_EQ(doc.UndoStack[0].Caption.str(), "Move Data Point");
    }
    doc.ZoomMode = true;

    // The pop-up menu shows the main window's actions.
    QAction zoomOut(QStringLiteral("Zoom Out")), settings(QStringLiteral("Document Settings..."));
    DocumentWindow::CommandActionLookup = [&](std::string_view Name) -> QAction* {
        if (Name == "actZoomOut") return &zoomOut;
        if (Name == "actSetDocumentSettings") return &settings;
        return nullptr;
    };
    QMenu* menu = window.CreateMainGraphicsPopup();
    const QList<QAction*> entries = menu->actions();
    ASSERT_EQ(entries.size(), 3);  // with one separator
    EXPECT_EQ(entries[0], &zoomOut);
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(entries[2], &settings);
    delete menu;
    DocumentWindow::CommandActionLookup = nullptr;
}

TEST(MainGraphicsMouseWindow, ClosingTheWindowClearsItsReadOuts) {
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    StatusRecordingMain main;
    DocumentWindow window(env.workspace, main, env.chooser);
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Document& doc = window.Controller().Doc();
    {
        StagingDocument staging;
        ASSERT_EQ(OpenFile(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", staging, GetUserSettings()), 0);
        doc.Scans = staging.Scans;
        CalculateScanStatistics(doc.Scans[0]);
        doc.Options = staging.Options;
    }
    window.DocumentChanged();
    GraphicsView& view = *window.Graphics().Main();
    view.repaint();
    Send(view, QEvent::MouseMove, QPoint(view.width() / 2, view.height() / 2), Qt::NoButton, Qt::NoButton);
    ASSERT_FALSE(main.readout[0].empty());
    ASSERT_FALSE(main.readout[2].empty());
    doc.Modified = false;
    ASSERT_TRUE(window.close());
    // The status bar no longer shows the position and counts of a document that is gone.
    for (const std::string& text : main.readout) EXPECT_EQ(text, "");
}

TEST(MainGraphicsMouseWindow, EditTextOffersVerticalOnlyForOutlineFonts) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QString outline;
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isSmoothlyScalable(family)) outline = family;
    ASSERT_FALSE(outline.isEmpty());
    LabelEditorState editor;
    editor.Vertical = true;
    editor.Text = "up";
    editor.Font.Name = outline.toStdString();
    TfrmEditText dialog;
    dialog.Fill(editor);
    EXPECT_TRUE(dialog.Alignment().isEnabled());
    EXPECT_TRUE(dialog.Vertical());
    EXPECT_EQ(dialog.Text(), QStringLiteral("up"));
    // A face not installed here (a label written elsewhere in "Arial") is drawn with the
    // system's substitute: the label keeps its orientation when that one is an outline face.
    editor.Font.Name = "No Such Face Qv";
    dialog.Fill(editor);
    const bool substituteOutline = QFontDatabase::isSmoothlyScalable(QFontInfo(QFont(QStringLiteral("No Such Face Qv"))).family());
    EXPECT_EQ(dialog.Alignment().isEnabled(), substituteOutline);
    EXPECT_EQ(dialog.Vertical(), substituteOutline);
    // A bitmap face, where the system has one, offers horizontal text only.
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isSmoothlyScalable(family) || QFontInfo(QFont(family)).family() != family) continue;
        dialog.SetMemoFont(QFont(family));
        EXPECT_FALSE(dialog.Alignment().isEnabled()) << family.toStdString();
        EXPECT_FALSE(dialog.Vertical());
        break;
    }
}

TEST(MainGraphicsMouseWindow, EditTextSizeTypedDigitByDigitStaysInTheSizeBox) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    LabelEditorState editor;
    editor.Text = "Corundum";
    editor.Font.Height = -13;
    TfrmEditText dialog;
    dialog.Fill(editor);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QSpinBox& size = dialog.FontSize();
    size.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return size.hasFocus(); }));
    size.selectAll();
    // A two-digit size typed into the box: every key stays there, none reaches the text.
    for (const char key : {'1', '6'}) QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_TRUE(size.hasFocus());
    EXPECT_EQ(size.cleanText(), QStringLiteral("16"));
    EXPECT_EQ(dialog.Text(), QStringLiteral("Corundum"));
    // Leaving the box applies the size to the text.
    dialog.Memo().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Memo().hasFocus(); }));
    EXPECT_EQ(dialog.Font().Height, -21);  // 16 points at 96 pixels per inch
    // The arrows apply each step at once.
    size.stepUp();
    EXPECT_EQ(dialog.Font().Height, -23);
    EXPECT_EQ(dialog.Text(), QStringLiteral("Corundum"));
    // A size typed and confirmed with Enter, which also closes the dialog with OK, is the one taken.
    size.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return size.hasFocus(); }));
    size.selectAll();
    QTest::keyClicks(&size, QStringLiteral("20"));
    QTest::keyClick(&size, Qt::Key_Return);
    EXPECT_EQ(dialog.Font().Height, -27);
    EXPECT_EQ(dialog.Text(), QStringLiteral("Corundum"));
}

}  // namespace
}  // namespace qv
