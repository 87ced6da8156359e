// A long session through the program's own windows, as a user runs it: CORUNDUM.RD with a peak
// search (a preview closed, then one accepted, then one from the graph's context menu closed),
// sample2.udf inserted, an anchor count edited to -5, Add / Subtract Scans declined, then accepted
// and undone, search-match with a candidate's card, a candidate hidden and all unhidden, one
// accepted, the Pattern view and back, two lines of lettering and the eraser, the XRD Toolbox
// switched, a scan simulated from the peaks, a zoom with the zoom overview dragged, Clip Range, a
// document from a template closed with Yes (Save As cancelled) and then No, the secondary-graph
// modes, then File > Exit with No to every question. The end runs as main() runs it: the settings
// are on disk before the windows go, the windows go without a fault (the sanitized build stops at
// the first), and the next start finds the layout the session left.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "../common/EventLoopWait.h"
#include "MenuCommands.h"
#include "ShellFixture.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "app/Startup.h"
#include "bars/Bars.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "formats/TemplateFile.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentClasses.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/EditTextDialog.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/PeakDialogs.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/refdb/SearchMatchDialog.h"
#include "ui/treatments/AnchorDialogs.h"
#include "ui/treatments/TreatmentDialog.h"
#include "ui/treatments/TreatmentDialogs.h"

namespace qv::test {
namespace {

// The entry of a menu (or of one of its sub-menus) whose caption without '&' is Caption.
QAction* MenuEntry(QMenu& Menu, const QString& Caption) {
    for (QAction* a : Menu.actions()) {
        if (QString(a->text()).remove(QLatin1Char('&')) == Caption) return a;
        if (a->menu() != nullptr)
            if (QAction* inner = MenuEntry(*a->menu(), Caption)) return inner;
    }
    return nullptr;
}

// The shown top-level window of class T (waits for it).
template <class T>
T* WaitForWindow() {
    T* found = nullptr;
    RunEventLoopUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<T*>(top); w && w->isVisible()) found = w;
        return found != nullptr;
    });
    return found;
}

QPushButton* ButtonOf(QWidget& Window, const QString& Text) {
    for (QPushButton* b : Window.findChildren<QPushButton*>())
        if (b->text() == Text || b->objectName() == Text) return b;
    return nullptr;
}

void Mouse(QWidget& W, QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
    QMouseEvent e(Type, QPointF(At), QPointF(W.mapToGlobal(At)), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(&W, &e);
}

void ClickAt(QWidget& W, QPoint At) {
    Mouse(W, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
    Mouse(W, QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton);
}

class LongSession : public ShellFixture {
protected:
    LongSession() {
        pendingAnswers = pending_.get();
        TTreatment::FreeTreatmentClassList();
        RegisterTreatmentClasses();
        TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
        RegisterTreatmentDialogs();
    }
    ~LongSession() override { pendingAnswers = nullptr; }

    // Search Peaks...: a preview, then Accept or Close. From the Treatment menu, or from the main
    // graph's context menu (the pointer tool's right click, the entry chosen with Return).
    static void SearchPeaks(TfrmMain& Main, DocumentWindow& W, bool Accept, bool FromGraphMenu) {
        Document& Doc = W.Controller().Doc();
        if (FromGraphMenu) {
            Main.Commands().UpdateAll();
            QAction* command = Main.Commands().Action("actSearchPeaks");
            ASSERT_TRUE(command != nullptr && command->isEnabled());
            ASSERT_TRUE(RunFromGraphMenu(W, *command));
        } else {
            Trigger(Main, "actSearchPeaks");
        }
        QPointer<TreatmentDialog> dialog = WaitForWindow<TreatmentDialog>();
        ASSERT_NE(dialog, nullptr);
        QPushButton* preview = ButtonOf(*dialog, "cmdAction");
        QPushButton* accept = ButtonOf(*dialog, "cmdAccept");
        QPushButton* close = ButtonOf(*dialog, "cmdClose");
        ASSERT_TRUE(preview && accept && close);
        QTest::mouseClick(preview, Qt::LeftButton);
        ASSERT_TRUE(RunEventLoopUntil([&] { return accept->isEnabled(); }));
        QTest::mouseClick(Accept ? accept : close, Qt::LeftButton);
        ASSERT_TRUE(RunEventLoopUntil([&] { return !Doc.Busy() && (dialog == nullptr || !dialog->isVisible()); }));
    }

    // Runs the entry Caption of the list pane's popup on the current row.
    static void RunPopup(DocumentWindow& W, ListKind Kind, const QString& Caption) {
        std::unique_ptr<QMenu> menu(W.Panes().CreatePopup(Kind));
        ASSERT_NE(menu, nullptr);
        QAction* entry = MenuEntry(*menu, Caption);
        ASSERT_NE(entry, nullptr) << Caption.toStdString();
        ASSERT_TRUE(entry->isEnabled()) << Caption.toStdString();
        entry->trigger();
    }

    std::unique_ptr<QObject> pending_ = std::make_unique<QObject>();
};

TEST_F(LongSession, EndsCleanlyAndTheNextStartFindsItsSettings) {
    // A template in the user's template folder, for a new document made from it.
    const std::string templateFile = config_.Path("templates/Session.CLT");
    {
        std::int32_t status = 0;
        ExportCLT(templateFile, TOptional{}, status);
        ASSERT_EQ(status, 0);
    }
    {
        std::unique_ptr<TfrmMain> main = ShownMainWindow();
        ASSERT_TRUE(RunEventLoopUntil([&] { return main->StartUpDone(); }));
        main->OpenFile(Scan("CORUNDUM.RD"));
        DocumentWindow* w = main->ActiveDocumentWindow();
        ASSERT_NE(w, nullptr);
        Document& doc = w->Controller().Doc();

        // Peak search: a preview closed, then one accepted.
        SearchPeaks(*main, *w, false, false);
        SearchPeaks(*main, *w, true, false);
        // Again from the graph's context menu: its command computes while the menu is still in
        // use, and the menu must outlive it (the session's end then finds the heap whole).
        SearchPeaks(*main, *w, false, true);
        ASSERT_GT(doc.PeakTable->NOOFPEAKS, 20);

        // Insert sample2.udf.
        OnNextModal([](QWidget* modal) {
            auto* dialog = Expect<QFileDialog>(modal);
            if (dialog == nullptr) return;
            dialog->selectFile(QString::fromStdString(Scan("sample2.udf")));
            static_cast<QDialog*>(dialog)->accept();
        });
        Trigger(*main, "actInsertMeasurement");
        RunEventLoopUntil([&] { return doc.Scans.size() == 2u && !doc.Busy(); });
        ASSERT_EQ(doc.Scans.size(), 2u);

        // An observed count of the anchor-scan list edited to -5.
        w->Panes().Grid(ListKind::Anchor).MoveToCell(1, 40);
        OnNextModal([](QWidget* modal) {
            auto* dialog = Expect<EditAnchorScanDialog>(modal);
            if (dialog == nullptr) return;
            TIntegerEdit* observed = nullptr;
            for (TIntegerEdit* e : dialog->findChildren<TIntegerEdit*>())
                if (observed == nullptr && e->isEnabled()) observed = e;
            if (observed != nullptr) {
                observed->selectAll();
                QTest::keyClicks(observed, "-5");
            }
            dialog->accept();
        });
        RunPopup(*w, ListKind::Anchor, "Edit Anchor Scan Data...");
        ASSERT_EQ(doc.Scans[0].IOBS[39], -5);

        // Add / Subtract Scans: declined, then combined and accepted, then undone.
        Trigger(*main, "actCombineWithAnchor");
        QPointer<CombineWithAnchorDialog> combine = WaitForWindow<CombineWithAnchorDialog>();
        ASSERT_NE(combine, nullptr);
        QTest::mouseClick(ButtonOf(*combine, "Close"), Qt::LeftButton);
        ASSERT_TRUE(RunEventLoopUntil([&] { return !doc.Busy(); }));
        Trigger(*main, "actCombineWithAnchor");
        combine = WaitForWindow<CombineWithAnchorDialog>();
        ASSERT_NE(combine, nullptr);
        QTest::mouseClick(ButtonOf(*combine, "&Use"), Qt::LeftButton);
        QPushButton* run = ButtonOf(*combine, "Combine");
        ASSERT_TRUE(run != nullptr && run->isEnabled());
        QTest::mouseClick(run, Qt::LeftButton);
        QPushButton* accept = ButtonOf(*combine, "&Accept");
        ASSERT_TRUE(RunEventLoopUntil([&] { return accept->isEnabled(); }));
        QTest::mouseClick(accept, Qt::LeftButton);
        ASSERT_TRUE(RunEventLoopUntil([&] { return !doc.Busy(); }));
        Trigger(*main, "actUndo");
        ASSERT_TRUE(RunEventLoopUntil([&] { return !doc.Busy(); }));

        // Search-match; a candidate's card opened and closed; a candidate hidden, all unhidden,
        // one accepted.
        Trigger(*main, "actSearchMatch");
        TfrmSearchMatch* search = w->SearchMatchDialog();
        ASSERT_NE(search, nullptr);
        search->SearchButton()->click();
        ASSERT_TRUE(RunEventLoopUntil([&] { return search->AcceptButton()->isEnabled(); }));
        search->AcceptButton()->click();
        ASSERT_TRUE(RunEventLoopUntil([&] { return !doc.Busy(); }));
        ASSERT_GE(doc.Candidates.GetNoOfVisibleCandidates(), 1);
        TSortGrid& candidates = w->Panes().Grid(ListKind::Candidate);
        candidates.MoveToCell(1, 1);
        bool cardShown = false;
        OnNextModal([&](QWidget* modal) {
            cardShown = true;
            modal->close();
        });
        RunPopup(*w, ListKind::Candidate, "Show Pattern...");
        EXPECT_TRUE(cardShown);
        RunPopup(*w, ListKind::Candidate, "Hide Candidate");
        RunPopup(*w, ListKind::Candidate, "Unhide All Candidates");
        candidates.MoveToCell(1, 1);
        RunPopup(*w, ListKind::Candidate, "Accept Candidate");
        ASSERT_TRUE(RunEventLoopUntil([&] { return !doc.Busy() && doc.HasAcceptedPatterns(); }));

        // The Pattern view and back.
        Trigger(*main, "actSetPatternView");
        QApplication::processEvents();
        Trigger(*main, "actSetAnalyzeView");
        QApplication::processEvents();

        // Lettering with two lines of text, then the eraser on it.
        GraphicsView& graph = *w->Graphics().Main();
        const QPoint textAt(graph.width() / 2, graph.height() / 4);
        Trigger(*main, "actSetTextMode");
        OnNextModal([](QWidget* modal) {
            auto* editor = Expect<TfrmEditText>(modal);
            if (editor == nullptr) return;
            editor->Memo().setPlainText(QStringLiteral("Corundum\nAl2O3"));
            auto* box = editor->findChild<QDialogButtonBox*>();
            if (box != nullptr) box->button(QDialogButtonBox::Ok)->click();
            else editor->accept();
        });
        ClickAt(graph, textAt);
        EXPECT_EQ(doc.Lettering.Lines.size(), 2u);
        Trigger(*main, "actSetEraserMode");
        ClickAt(graph, textAt);
        Trigger(*main, "actSetEraserMode");
        QApplication::processEvents();

        // The XRD Toolbox shown and hidden again; the Pattern Toolbar left hidden.
        TuxBar* toolbox = main->Bars().Bar("XRD Toolbox");
        ASSERT_NE(toolbox, nullptr);
        const bool toolboxShown = toolbox->Visible();
        toolbox->SetVisible(!toolboxShown);
        QApplication::processEvents();
        toolbox->SetVisible(toolboxShown);
        main->Bars().Bar("Pattern Toolbar")->SetVisible(false);
        QApplication::processEvents();

        // A scan simulated from the peaks.
        w->Panes().Grid(ListKind::Peak).MoveToCell(1, 1);
        RunPopup(*w, ListKind::Peak, "All Peaks");
        EXPECT_TRUE(RunEventLoopUntil([&] { return !doc.Busy(); }));
        main->MdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        EXPECT_EQ(main->ActiveDocumentWindow(), w);
        const std::size_t before = main->DocumentWindows().size();

        // A zoom into the scan; the zoom overview, with its frame dragged; Clip Range.
        main->Commands().UpdateAll();
        if (doc.Views.MainView != kViewAnalyze) Trigger(*main, "actSetAnalyzeView");
        EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
        EXPECT_FALSE(doc.Busy());
        {
            const QPoint a(graph.width() / 3, graph.height() / 3), b(graph.width() / 2, graph.height() / 2);
            Mouse(graph, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
            Mouse(graph, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
            Mouse(graph, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
            QApplication::processEvents();
        }
        Trigger(*main, "actSetSecondGraphOverview");
        SecondGraphicsView& second = *w->Graphics().Second();
        QApplication::processEvents();
        const QPoint from(second.width() / 2, second.height() / 2);
        Mouse(second, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(second, QEvent::MouseMove, from + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
        Mouse(second, QEvent::MouseMove, from + QPoint(25, 0), Qt::NoButton, Qt::LeftButton);
        Mouse(second, QEvent::MouseButtonRelease, from + QPoint(25, 0), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        main->Commands().UpdateAll();
        if (main->Commands().Action("actFixRange")->isEnabled()) Trigger(*main, "actFixRange");
        EXPECT_TRUE(RunEventLoopUntil([&] { return !doc.Busy(); }));

        // A new document from the template: closed with Yes, Save As cancelled, then with No.
        main->OpenFile(templateFile);
        DocumentWindow* fromTemplate = main->ActiveDocumentWindow();
        ASSERT_NE(fromTemplate, nullptr);
        ASSERT_NE(fromTemplate, w);
        fromTemplate->Controller().Doc().Modified = true;
        auto* frame = qobject_cast<QMdiSubWindow*>(fromTemplate->parentWidget());
        ASSERT_NE(frame, nullptr);
        notifier_.Answer(mbYes);
        bool saveAsShown = false;
        OnNextModal([&](QWidget* modal) {
            saveAsShown = qobject_cast<QFileDialog*>(modal) != nullptr;
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            else modal->close();
        });
        EXPECT_FALSE(frame->close());
        EXPECT_TRUE(saveAsShown);
        notifier_.Answer(mbNo);
        EXPECT_TRUE(frame->close());
        EXPECT_TRUE(RunEventLoopUntil([&] { return main->DocumentWindows().size() == before; }));
        main->MdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));

        // The secondary-graph modes.
        for (const char* mode : {"actSetSecondGraphDifferences", "actSetSecondGraphFWHM", "actSetSecondGraphSeparate",
                                 "actSetSecondGraphAllInOne"}) {
            main->Commands().UpdateAll();
            if (!main->Commands().Action(mode)->isEnabled()) continue;
            Trigger(*main, mode);
            second.repaint();
            QApplication::processEvents();
        }

        // File > Exit, No to every save question.
        for (std::size_t i = 0; i < main->DocumentWindows().size(); ++i) notifier_.Answer(mbNo);
        Trigger(*main, "actCloseAllExit");
        EXPECT_TRUE(RunEventLoopUntil([&] { return !main->isVisible(); }));
        EXPECT_TRUE(main->DocumentWindows().empty());

        // The program's end as main() runs it: what the session changed is written first ...
        main->EndLifeCycle();
        SaveProgramSettings();
        {
            std::ifstream written(UserSettingsFileName(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
            EXPECT_NE(text.find("Toolbars\\Bar0"), std::string::npos);
        }
        // ... then the windows go.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The next start finds the layout the session left.
    ReleaseUserRegistry();
    FreeUserSettings();
    InitialiseUserSettings(UserRegistry());
    std::unique_ptr<TfrmMain> next = ShownMainWindow();
    ASSERT_NE(next->Bars().Bar("Pattern Toolbar"), nullptr);
    EXPECT_FALSE(next->Bars().Bar("Pattern Toolbar")->Visible());
}

}  // namespace
}  // namespace qv::test
