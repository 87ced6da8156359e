// The candidate and accepted-pattern grids of a document window after a search of CORUNDUM.RD
// on the example database: dragging rows between the grids, the double clicks and Enter, the
// pattern cards, the selected pattern's panel and the selected candidate in the graphics.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QTest>

#include <QPushButton>
#include <gtest/gtest.h>

#include "../common/EnginePeaks.h"
#include "WindowEnvironment.h"
#include "core/RefCode.h"
#include "formats/BinaryScanFile.h"
#include "numerics/ScanOperations.h"
#include "numerics/ScanStatistics.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "refdb/Subsets.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/SortGrid.h"
#include "ui/controls/SpinEdit.h"
#include "ui/document/DockSite.h"
#include "ui/document/DocumentGraphicsOutput.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "core/UserSettings.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/PreviewPage.h"
#include "ui/refdb/SearchMatchDialog.h"

namespace qv {
namespace {

class AddingSubsetUi : public SubsetUi {
public:
    std::optional<std::string> SaveFileName(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<TCombineOperator> CombineSubsets(TCombineSubsetsModel&) override { return TCombineOperator::Add; }
};

class PatternPanes : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(1400, 950);
        area.show();
        window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
        DocumentWindow::AddToArea(area, window)->showMaximized();
        DocumentController& controller = window->Controller();
        Document& doc = controller.Doc();
        TMeasurementParameter& scan = doc.Scans[0];
        InitMeasurementParameter(scan, GetUserSettings());
        scan.SCANNAME = std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD";
        std::int32_t status = -1;
        ImportBinaryScan(scan, doc.Options, UserReaderDefaults(GetUserSettings()), status);
        ASSERT_EQ(status, 0);
        doc.Options.RADIATION = 1.540598f;
        doc.Options.KALPHA2 = 1.544426f;
        doc.Options.KA2KA1RATIO = 0.5f;
        CalculateScanStatistics(scan);
        ResetVisibleRange(scan);
        test::AddEnginePeaks(scan, doc.Options, *doc.PeakTable);
        controller.Matching().SearchMatchDocumentChanged();
        window->DocumentChanged();
        // "Search-Match...", Search once, OK.
        window->OpenSearchMatchDialog();
        ASSERT_NE(window->SearchMatchDialog(), nullptr);
        window->SearchMatchDialog()->SearchButton()->click();
        window->SearchMatchDialog()->AcceptButton()->click();
        ASSERT_GT(doc.Candidates.GetNoOfVisibleCandidates(), 0);
        panes().Grid(ListKind::Candidate).setCurrentIndex(panes().Grid(ListKind::Candidate).model()->index(0, 1));
        panes().ShowPatternCard = [this](const TReferencePattern& p) { shownCards.push_back(p.GetReferenceCode()); };
    }
    ListPanesView& panes() { return window->Panes(); }
    Document& doc() { return window->Controller().Doc(); }
    // Drags a row of Source onto the grid Target with real drag events; true when it was taken.
    bool DragRow(ListKind Source, ListKind Target) {
        std::unique_ptr<QMimeData> data(panes().CreateDragData(Source));
        QWidget* viewport = panes().Grid(Target).viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(10, 10), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }
    void SelectPatternRow(int Row) {
        TSortGrid& grid = panes().Grid(ListKind::Pattern);
        grid.setCurrentIndex(grid.model()->index(Row - 1, 1));
    }

    test::WindowEnvironment env;
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    QMdiArea area;
    DocumentWindow* window = nullptr;
    std::vector<std::string> shownCards;
    // With QV_SCREENSHOT set (a folder), the window is written there as <name>.png.
    void Shot(const char* name) {
        if (const char* folder = std::getenv("QV_SCREENSHOT")) {
            QApplication::processEvents();
            area.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        }
    }
};

TEST_F(PatternPanes, CandidateDraggedToThePatternsAndBackIsAcceptedAndUnaccepted) {
    const std::int32_t candidate = panes().CurrentCandidateIndex();
    ASSERT_GE(candidate, 0);
    const std::string code = doc().Candidates.Items(candidate).Pattern->GetReferenceCode();
    // A row dropped on its own grid is refused.
    EXPECT_FALSE(DragRow(ListKind::Candidate, ListKind::Candidate));
    Shot("panes-candidate");
    ASSERT_TRUE(DragRow(ListKind::Candidate, ListKind::Pattern));
    ASSERT_EQ(doc().SearchParameter.Patterns.size(), 1u);
    EXPECT_EQ(doc().SearchParameter.Patterns[0].Pattern->GetReferenceCode(), code);
    EXPECT_EQ(doc().UndoStack[0].Caption, "Accept Candidate");
    SelectPatternRow(1);
    EXPECT_FALSE(DragRow(ListKind::Pattern, ListKind::Pattern));
    Shot("panes-accepted-by-drop");
    ASSERT_TRUE(DragRow(ListKind::Pattern, ListKind::Candidate));
    EXPECT_TRUE(doc().SearchParameter.Patterns.empty());
    Shot("panes-dragged-back");
    EXPECT_EQ(doc().UndoStack[0].Caption, "Unaccept Pattern");
    // Data from another window's grids is refused.
    QMimeData foreign;
    foreign.setData(QStringLiteral("application/x-quorvanta-list-row"), QByteArray("1:3"));
    EXPECT_FALSE(panes().CanDrop(ListKind::Pattern, &foreign));
}

// Accepting the last candidate, by the menu or by a drop, leaves the candidate grid with its
// one empty row, not selected.
TEST_F(PatternPanes, AcceptingTheLastCandidateLeavesNoSelectedRow) {
    for (bool byDrop : {false, true}) {
        SCOPED_TRACE(byDrop ? "drop" : "menu");
        DocumentController& controller = window->Controller();
        controller.Matching().UnhideAllCandidates();
        controller.Matching().RemoveAllPatterns();
        while (doc().Candidates.GetNoOfVisibleCandidates() > 1)
            controller.Matching().HideCandidate(doc().Candidates.VisibleToListIndex(1));
        TSortGrid& candidates = panes().Grid(ListKind::Candidate);
        candidates.setFocus();
        candidates.setCurrentIndex(candidates.model()->index(0, 1));
        ASSERT_TRUE(candidates.selectionModel()->hasSelection());
        if (byDrop) ASSERT_TRUE(DragRow(ListKind::Candidate, ListKind::Pattern));
        else controller.Matching().AcceptCandidate(panes().CurrentCandidateIndex());
        ASSERT_EQ(doc().SearchParameter.Patterns.size(), 1u);
        QApplication::processEvents();
        EXPECT_EQ(candidates.RowCount(), 2);  // header and the empty row
        EXPECT_EQ(candidates.Cells(1, 1), QStringLiteral(""));
        EXPECT_FALSE(candidates.selectionModel()->hasSelection());
        EXPECT_LT(panes().CurrentCandidateIndex(), 0);
        Shot(byDrop ? "panes-last-candidate-dropped" : "panes-last-candidate-accepted");
    }
}

TEST_F(PatternPanes, PatternLoadedByCodeCannotBeDraggedOntoTheCandidates) {
    TReferenceDatabase& db = env.workspace.Database();
    std::string code;
    for (std::int32_t n = 1; n <= db.GetNoOfPatterns() && code.empty(); ++n) {
        const std::string c = db.GetPatternByRecord(n).GetReferenceCode();
        if (doc().Candidates.IndexOf(RefCodeToPDFNo(c)) < 0) code = c;
    }
    ASSERT_FALSE(code.empty());
    AddingSubsetUi ui;
    ASSERT_TRUE(window->Controller().Matching().LoadPatternsByCodes(ui, db, {code}));
    SelectPatternRow(1);
    EXPECT_FALSE(DragRow(ListKind::Pattern, ListKind::Candidate));
    EXPECT_EQ(doc().SearchParameter.Patterns.size(), 1u);
}

TEST_F(PatternPanes, DoubleClickShowsTheCardOrAcceptsByTheSetting) {
    const std::string code = doc().Candidates.Items(panes().CurrentCandidateIndex()).Pattern->GetReferenceCode();
    env.workspace.Settings().SearchMatchShowPattern = true;
    panes().CandidateDoubleClick();
    EXPECT_EQ(shownCards, (std::vector<std::string>{code}));
    EXPECT_TRUE(doc().SearchParameter.Patterns.empty());

    env.workspace.Settings().SearchMatchShowPattern = false;
    const std::string before = doc().UndoStack[0].Caption;
    panes().CandidateDoubleClick();
    ASSERT_EQ(doc().SearchParameter.Patterns.size(), 1u);
    EXPECT_EQ(doc().UndoStack[0].Caption, "Accept Candidate");
    EXPECT_EQ(doc().UndoStack[1].Caption, before);  // one step
    EXPECT_EQ(shownCards.size(), 1u);

    // The pattern grid: Enter shows the selected pattern's card, not while the document is busy.
    SelectPatternRow(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&panes().Grid(ListKind::Pattern), &enter);
    EXPECT_EQ(shownCards, (std::vector<std::string>{code, code}));
    doc().Begin(DocumentActivity::Treatment);
    panes().ShowSelectedPattern();
    panes().ShowCandidatePattern();
    doc().End(DocumentActivity::Treatment);
    EXPECT_EQ(shownCards.size(), 2u);
}

TEST_F(PatternPanes, PanelShowsTheSelectedPatternAndItsScaleFactorMovesTheSticksAtOnce) {
    ListPanesView& p = panes();
    EXPECT_EQ(p.PatternLabel().text(), QStringLiteral("Ref. Pattern: None"));
    EXPECT_FALSE(p.PatternColorButton().isEnabled());
    EXPECT_FALSE(p.PatternScaleEdit().isEnabled());

    window->Controller().Matching().AcceptCandidate(p.CurrentCandidateIndex());
    window->Controller().Matching().SetShowMatches(true);
    SelectPatternRow(1);
    const TAcceptedPattern& accepted = doc().SearchParameter.Patterns[0];
    EXPECT_EQ(p.PatternLabel().text(), QStringLiteral("Ref. Pattern: ") + QString::fromStdString(accepted.Pattern->GetReferenceCode()));
    EXPECT_TRUE(p.PatternColorButton().isEnabled());
    EXPECT_EQ(p.PatternColorButton().Color(), accepted.LINECOLOR);
    ASSERT_TRUE(p.PatternScaleEdit().isEnabled());
    EXPECT_NEAR(static_cast<double>(p.PatternScaleEdit().Value()), accepted.ScaleFactor, 1e-3);

    p.PatternColorButton().SetColor(0x00FF00);
    EXPECT_EQ(doc().SearchParameter.Patterns[0].LINECOLOR, 0x00FF00);

    const std::vector<std::int32_t> residue = doc().Scans[0].IRESIDUAL;
    GraphicsView& view = *window->Graphics().Main();
    view.PaintMainGraphics();
    const QImage before = view.MainBitmap().copy();
    const double factor = doc().SearchParameter.Patterns[0].ScaleFactor;
    p.PatternScaleEdit().UpClick();
    EXPECT_NEAR(doc().SearchParameter.Patterns[0].ScaleFactor, factor + 0.1, 1e-4);
    EXPECT_EQ(doc().Scans[0].IRESIDUAL, residue);  // the residue waits for the next refresh
    view.PaintMainGraphics();
    EXPECT_NE(view.MainBitmap(), before);
    window->Controller().Matching().CalculateResidue();
    EXPECT_NE(doc().Scans[0].IRESIDUAL, residue);
    window->Graphics().Redraw();
    Shot("panes-colour-and-scale");
}

// A factor the user gives stays the user's; leaving the edit without typing keeps the engine's.
TEST_F(PatternPanes, OnlyATypedOrSpunScaleFactorIsTheUsers) {
    ListPanesView& p = panes();
    window->Controller().Matching().AcceptCandidate(p.CurrentCandidateIndex());
    SelectPatternRow(1);
    const TAcceptedPattern& accepted = doc().SearchParameter.Patterns[0];
    QMetaObject::invokeMethod(&p.PatternScaleEdit(), "editingFinished");
    EXPECT_FALSE(accepted.UserScaleFactor);
    p.PatternScaleEdit().setText(QStringLiteral("0.5"));
    p.PatternScaleEdit().setModified(true);
    QMetaObject::invokeMethod(&p.PatternScaleEdit(), "editingFinished");
    EXPECT_TRUE(accepted.UserScaleFactor);
    EXPECT_DOUBLE_EQ(accepted.ScaleFactor, 0.5);
    window->Controller().Matching().FillSearchMatchLists(false);
    EXPECT_DOUBLE_EQ(doc().SearchParameter.Patterns[0].ScaleFactor, 0.5);
}

// A negative factor typed into the panel is refused: the edit clamps it to 0 and the pattern takes
// 0, so the residue never gains the pattern's profile.
TEST_F(PatternPanes, ANegativeScaleFactorBecomesZero) {
    ListPanesView& p = panes();
    window->Controller().Matching().AcceptCandidate(p.CurrentCandidateIndex());
    SelectPatternRow(1);
    ASSERT_GT(doc().SearchParameter.Patterns[0].ScaleFactor, 0);
    TRealSpinEdit& edit = p.PatternScaleEdit();
    edit.selectAll();
    QTest::keyClicks(&edit, "-5");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);  // leaves the field
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(doc().SearchParameter.Patterns[0].ScaleFactor, 0.0);
    EXPECT_EQ(p.PatternScaleEdit().Value(), 0.0L);
    EXPECT_EQ(edit.FontColor(), QColor(Qt::red));  // the clamp stays in sight
}

TEST_F(PatternPanes, ShowSelectedCandidateDrawsTheGridsCandidate) {
    GraphicsView& view = *window->Graphics().Main();
    window->Controller().Matching().SetShowMatches(true);
    window->Controller().Matching().SetShowSelectedCandidate(false);
    view.PaintMainGraphics();
    const QImage without = view.MainBitmap().copy();
    window->Controller().Matching().SetShowSelectedCandidate(true);
    view.PaintMainGraphics();
    const QImage first = view.MainBitmap().copy();
    EXPECT_NE(first, without);
}

// The print preview, the printout, the copied picture and the report graphics show the candidate
// selected in the grid, in the main graphics and in the strip of the additional graphics, as the
// window does.
TEST_F(PatternPanes, GraphicsOutputShowsTheSelectedCandidate) {
    ASSERT_GE(panes().CurrentCandidateIndex(), 0);
    doc().Options.SHOWMATCHES = true;
    doc().Options.SHOWSELCANDIDATE = true;
    doc().Views = {kViewAnalyze, kSecondSeparate};
    TUserSettings& settings = GetUserSettings();
    const std::int32_t savedColour = settings.IPreviewColor;
    settings.IPreviewColor = 0x3355CC;  // red CC, green 55, blue 33: found nowhere else in the graphics
    const auto previewPixels = [](const QPicture& picture, QSize size) {
        if (size.isEmpty()) return -1;
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PlayPicture(painter, picture);
        painter.end();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(0xCC, 0x55, 0x33);
        return n;
    };
    GraphicsMetafiles output;
    window->Output().RenderGraphicsOutput(0.7f, true, false, output);
    EXPECT_GT(previewPixels(output.Main, output.MainSize), 20);
    EXPECT_GT(previewPixels(output.Additional, output.AdditionalSize), 20);
    GraphicsMetafiles preview;
    window->Output().PaintPreviewPage(0.7f, preview);
    EXPECT_GT(previewPixels(preview.Main, preview.MainSize), 20);
    EXPECT_GT(previewPixels(preview.Additional, preview.AdditionalSize), 20);
    // The colour is the selected candidate's alone.
    doc().Options.SHOWSELCANDIDATE = false;
    window->Output().RenderGraphicsOutput(0.7f, true, false, output);
    EXPECT_EQ(previewPixels(output.Main, output.MainSize), 0);
    EXPECT_EQ(previewPixels(output.Additional, output.AdditionalSize), 0);
    settings.IPreviewColor = savedColour;
}

// The compare graph shows below its mid line the pattern selected in the pattern list when that
// list had the focus last, or when no candidate is selected.
TEST_F(PatternPanes, CompareGraphShowsTheSelectedAcceptedPattern) {
    window->Controller().Matching().AcceptCandidate(panes().CurrentCandidateIndex());
    ASSERT_TRUE(doc().HasAcceptedPatterns());
    window->Controller().Matching().RemoveAllCandidates();
    SelectPatternRow(1);
    EXPECT_EQ(panes().CurrentPatternIndex(), 0);
    doc().Views = {kViewAnalyze, kSecondCompare};
    TUserSettings& settings = GetUserSettings();
    const std::int32_t savedColour = settings.IPreviewColor;
    settings.IPreviewColor = 0x3355CC;  // the reference sticks' colour, found nowhere else
    GraphicsMetafiles output;
    window->Output().RenderGraphicsOutput(0.7f, true, false, output);
    ASSERT_FALSE(output.AdditionalSize.isEmpty());
    QImage image(output.AdditionalSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PlayPicture(painter, output.Additional);
    painter.end();
    int sticks = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sticks += image.pixel(x, y) == qRgb(0xCC, 0x55, 0x33);
    EXPECT_GT(sticks, 20);
    settings.IPreviewColor = savedColour;

    // The focus decides between the two lists; at first the candidate list counts.
    EXPECT_FALSE(panes().PatternListFocusedLast());
    for (const auto& [kind, pattern] : {std::pair{ListKind::Pattern, true}, std::pair{ListKind::Candidate, false}}) {
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(&panes().Grid(kind), &focus);
        EXPECT_EQ(panes().PatternListFocusedLast(), pattern);
    }
}


// On a low window the accepted patterns never lie over the candidates' title: the title keeps
// its height and the grids give way.
TEST_F(PatternPanes, TheCandidatesTitleStaysClearOnALowWindow) {
    window->Controller().Matching().AcceptCandidate(panes().CurrentCandidateIndex());
    window->Docking().ShowListPage(PaneId::PatternList);
    QLabel* title = nullptr;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->text() == QStringLiteral(" Candidates:")) title = l;
    ASSERT_NE(title, nullptr);
    const auto global = [](QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    for (const int height : {950, 820, 700, 600}) {
        SCOPED_TRACE(height);
        area.resize(1200, height);
        QApplication::processEvents();
        ASSERT_TRUE(title->isVisible());
        EXPECT_GE(title->height(), title->sizeHint().height());
        const QRect accepted = global(&panes().Grid(ListKind::Pattern));
        const QRect candidates = global(&panes().Grid(ListKind::Candidate));
        EXPECT_FALSE(accepted.intersects(global(title)));
        EXPECT_FALSE(candidates.intersects(global(title)));
        EXPECT_LE(accepted.bottom(), global(title).top());
    }
    Shot("panes-low-window");
}

// The pattern view marks the strips of the rows selected in the pattern grid with a green stroke
// right of the plot area, at the bottom of each strip, on the screen only.
TEST_F(PatternPanes, PatternViewMarksTheSelectedPatternRows) {
    DocumentMatching& matching = window->Controller().Matching();
    matching.AcceptCandidate(panes().CurrentCandidateIndex());
    // A second pattern, loaded by its code.
    TReferenceDatabase& db = env.workspace.Database();
    std::string code;
    for (std::int32_t n = 1; n <= db.GetNoOfPatterns() && code.empty(); ++n) {
        const std::string c = db.GetPatternByRecord(n).GetReferenceCode();
        if (c != doc().SearchParameter.Patterns[0].Pattern->GetReferenceCode()) code = c;
    }
    AddingSubsetUi ui;
    ASSERT_TRUE(matching.LoadPatternsByCodes(ui, db, {code}));
    ASSERT_EQ(doc().SearchParameter.Patterns.size(), 2u);
    for (TAcceptedPattern& item : doc().SearchParameter.Patterns) item.VISIBLE = true;
    window->Graphics().SetView(kViewPattern);
    ASSERT_EQ(doc().Views.MainView, kViewPattern);
    const QRgb green = qRgb(0, 255, 0);
    // Whether the bottoms of the two pattern strips (below the peak strip) carry the mark.
    const auto marks = [&] {
        QApplication::processEvents();
        const QImage& image = window->Graphics().Main()->MainBitmap();
        const double W = image.width(), H = image.height(), h = H / 1.33 / 3;
        std::vector<bool> marked;
        for (int k = 1; k <= 2; ++k) {
            const double b = H / 9.6 + (k + 1) * h - (k == 2 ? 2 : 1);
            marked.push_back(image.pixel(static_cast<int>(std::nearbyint(W / 1.049)) + 8, static_cast<int>(std::nearbyint(b))) == green);
        }
        return marked;
    };
    window->Docking().ShowListPage(PaneId::PatternList);
    TSortGrid& grid = panes().Grid(ListKind::Pattern);
    ASSERT_TRUE(grid.isVisible());
    // A cell of a data column (a click on the visible column would hide the pattern).
    const auto rowPoint = [&](int Row) { return grid.visualRect(grid.model()->index(Row - 1, 3)).center(); };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowPoint(2));
    ASSERT_EQ(GetNoOfVisiblePatterns(doc().SearchParameter), 2);
    EXPECT_EQ(marks(), (std::vector<bool>{false, true}));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowPoint(1));
    EXPECT_EQ(marks(), (std::vector<bool>{true, false}));
    Shot("pattern-view-selected-row");
    // The marks follow the selection where the current row stays: all rows, then the current
    // row alone again; none stays behind.
    grid.selectAll();
    EXPECT_EQ(marks(), (std::vector<bool>{true, true}));
    grid.clearSelection();
    EXPECT_EQ(marks(), (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace qv
