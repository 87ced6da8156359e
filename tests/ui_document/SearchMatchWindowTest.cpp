// Search-match in a document window: the round-robin corundum scan after a peak search, searched
// against the example database; the candidate pane lists corundum, accepting it moves it to the
// accepted patterns with the residue computed. With QV_SCREENSHOT set, the window is written to
// that PNG file (and, before the candidate is accepted, to that name + ".candidates.png").
#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "../common/EnginePeaks.h"
#include "../refdb/SearchMatchDocument.h"
#include "core/UserSettings.h"
#include "WindowEnvironment.h"
#include "core/Cp1252.h"
#include "document/ListPanes.h"
#include "formats/BinaryScanFile.h"
#include "numerics/ScanOperations.h"
#include "numerics/ScanStatistics.h"
#include "refdb/ReferencePattern.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/refdb/SearchMatchDialog.h"

namespace qv {
namespace {

// The hourglass is up.
bool Hourglass() { return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; }

void LoadCorundumWithPeaks(Document& doc) {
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
}

TEST(SearchMatchWindow, CorundumIsFoundAcceptedAndDrawn) {
    // Fresh settings and the workspace the program makes from them: nothing sets a folder.
    test::WindowEnvironment env;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMdiArea area;
    area.resize(1400, 950);
    area.show();
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(area, window);
    sub->showMaximized();
    DocumentController& controller = window->Controller();
    ASSERT_NE(controller.SearchMatch(), nullptr);
    LoadCorundumWithPeaks(controller.Doc());
    ASSERT_GT(controller.Doc().PeakTable->NOOFPEAKS, 20);
    controller.Matching().SearchMatchDocumentChanged();
    window->DocumentChanged();

    // "Search-Match...", Search, OK, as the user clicks them; the search runs under the hourglass.
    window->OpenSearchMatchDialog();
    TfrmSearchMatch* dialog = window->SearchMatchDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    const Document& doc = controller.Doc();
    EXPECT_TRUE(doc.Busy());
    TSearchMatch& driver = *controller.SearchMatch();
    test::RecordingObserver hourglass;
    std::vector<bool> shown;
    hourglass.Progressed = [&](TSearchMatch&, float) { shown.push_back(Hourglass()); };
    hourglass.Next = driver.Observer;
    driver.Observer = &hourglass;
    QTest::mouseClick(dialog->SearchButton(), Qt::LeftButton);
    driver.Observer = hourglass.Next;
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](bool on) { return on; }));
    EXPECT_FALSE(Hourglass());
    ASSERT_TRUE(dialog->AcceptButton()->isEnabled());
    QTest::mouseClick(dialog->AcceptButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(doc.Busy());
    ASSERT_GT(doc.Candidates.GetNoOfVisibleCandidates(), 0);
    EXPECT_EQ(doc.UndoStack[0].Caption, "Search-Match");
    // The candidate pane shows the candidates; corundum is one of them.
    ListPanesView& panes = window->Panes();
    TSortGrid& candidates = panes.Grid(ListKind::Candidate);
    std::int32_t corundum = -1;
    for (std::int32_t i = 0; i < doc.Candidates.GetNoOfCandidates(); ++i)
        if (doc.Candidates.Items(i).Pattern && doc.Candidates.Items(i).Pattern->GetMineralName() == "Corundum") corundum = i;
    ASSERT_GE(corundum, 0);
    bool listed = false;
    for (int r = 1; r < candidates.RowCount(); ++r)
        for (int c = 1; c < candidates.ColCount(); ++c) listed |= candidates.Cells(c, r).contains(QStringLiteral("Corundum"));
    EXPECT_TRUE(listed);

    const char* shot = std::getenv("QV_SCREENSHOT");
    if (shot) {
        app.processEvents();
        ASSERT_TRUE(area.grab().save(QString::fromLocal8Bit(shot) + QStringLiteral(".candidates.png")));
    }
    controller.Matching().AcceptCandidate(corundum);
    ASSERT_EQ(doc.SearchParameter.Patterns.size(), 1u);
    EXPECT_EQ(doc.SearchParameter.Patterns[0].Pattern->GetMineralName(), "Corundum");
    EXPECT_EQ(doc.Scans[0].IRESIDUAL.size(), doc.Scans[0].IOBS.size());
    // The summary line over the graphics follows the refilled lists by itself.
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text().startsWith(QStringLiteral("1 scan(s)")) && label->text().endsWith(QStringLiteral("1 accepted pattern(s)"));
    }));
    TSortGrid& patterns = panes.Grid(ListKind::Pattern);
    EXPECT_EQ(patterns.RowCount(), 2);

    controller.Matching().SetShowMatches(true);
    app.processEvents();
    if (shot) {
        ASSERT_TRUE(area.grab().save(QString::fromLocal8Bit(shot)));
    }
}

}  // namespace
}  // namespace qv
