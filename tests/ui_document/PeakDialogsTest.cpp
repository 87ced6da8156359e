// The peak-list and anchor-scan dialogs and the legend dialog offscreen, and the peak list's
// popup, keys and the main window's "Set Peak Status..." reaching them in a document window.
#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "WidgetHelpers.h"
#include "core/EnumTables.h"
#include "core/UserSettings.h"
#include "WindowEnvironment.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/LegendItemsDialog.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/PeakDialogs.h"
#include "ui/document/PeakListActions.h"

namespace qv {
namespace {

using test::Shot;

QPushButton* Button(QWidget& w, const QString& text) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Answers the next modal dialog with Answer once it is shown (polled on the event loop, so the
// test never waits a fixed time).
// The timer belongs to the application, so one whose deferred deletion never ran (it was asked
// for inside the dialog's own event loop) goes with the application.
void WhenModal(std::function<void(QDialog&)> Answer) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, Answer] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            Answer(*dialog);
        }
    });
    timer->start(0);
}

TEST(PeakDialogs, EachDialogTakesTheUsersEdits) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    // Set Peak Status: "Rel. Int. [%]" "<" 5 "Excluded" with complete evaluation.
    {
        SetPeakStatusDialog dialog;
        TSetPeakStatusRules& rules = dialog.Rules;
        InitPeakTable(rules.Peaks, GetUserSettings());
        rules.Peaks.NOOFPEAKS = 3;
        rules.Peaks.PEAKHEIGHT[1] = 100, rules.Peaks.PEAKHEIGHT[2] = 4, rules.Peaks.PEAKHEIGHT[3] = 6;
        rules.Peaks.INCLUDED[3] = false;
        dialog.ShowRules();
        dialog.show();
        EXPECT_EQ(dialog.PropertyList()->currentText(), QStringLiteral("Rel. Int. [%]"));
        EXPECT_EQ(dialog.StatusList()->currentText(), QStringLiteral("Excluded"));
        EXPECT_TRUE(dialog.CompleteEvaluation()->isChecked());
        // A choice property fixes the operator; a numeric one gives it back.
        dialog.PropertyList()->setCurrentIndex(TSetPeakStatusRules::kAssignment);
        emit dialog.PropertyList()->activated(TSetPeakStatusRules::kAssignment);
        EXPECT_FALSE(dialog.OperatorList()->isEnabled());
        EXPECT_EQ(dialog.OperatorList()->currentText(), QStringLiteral("="));
        EXPECT_FALSE(dialog.ChoiceList()->isHidden());
        dialog.PropertyList()->setCurrentIndex(4);
        emit dialog.PropertyList()->activated(4);
        EXPECT_TRUE(dialog.OperatorList()->isEnabled());
        EXPECT_EQ(dialog.OperatorList()->count(), 2);
        dialog.ValueEdit()->setFocus();
        dialog.ValueEdit()->selectAll();
        QTest::keyClicks(dialog.ValueEdit(), "5");
        Shot(dialog, "setpeakstatus");
        Button(dialog, "OK")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(rules.Peaks.INCLUDED[1]);
        EXPECT_FALSE(rules.Peaks.INCLUDED[2]);
        EXPECT_TRUE(rules.Peaks.INCLUDED[3]);
        EXPECT_EQ(rules.GetDescription(),
                  "Set Peak Status;Complete evaluation = \"Yes\";Action = \"Set peaks with: Rel. Int. [%] < 5 to Excluded\";");
    }

    // Edit Peak Parameters over one peak at 30° of the given widths.
    const auto onePeak = [](TEditPeakParametersRules& rules, float fwhm, float tipWidth) {
        InitPeakTable(rules.Peaks, GetUserSettings());
        rules.Peaks.NOOFPEAKS = 1;
        rules.Peaks.TWOTHETA[1] = 30, rules.Peaks.FWHM[1] = fwhm, rules.Peaks.TIPWIDTH[1] = tipWidth;
        rules.Peaks.PEAKHEIGHT[1] = 500, rules.Peaks.AREA[1] = 100, rules.Peaks.ALPHA2[1] = 1;
        rules.Peaks.PEAKHEIGHTMAX = 500;
        rules.KAlpha1 = 1.5406f;
        rules.TipWidthToFwhm = 2;
        rules.ScanStart = 5, rules.ScanEnd = 70;
    };

    // Edit Peak Parameters: a typed tip width drives the FWHM and the area.
    {
        TEditPeakParametersRules rules;
        onePeak(rules, 0.2f, 0.1f);
        EditPeakParametersDialog dialog(rules, 0x808080, 0x0000FF);
        dialog.show();
        EXPECT_EQ(dialog.RelativeIntensity()->text(), QStringLiteral("100.00"));
        EXPECT_FALSE(dialog.DSpacing()->text().isEmpty());
        EXPECT_TRUE(dialog.AssignmentList()->isEnabled());
        TRealEdit* tip = dialog.Edit(EditPeakParametersDialog::fTipWidth);
        tip->setFocus();
        tip->selectAll();
        QTest::keyClicks(tip, "0.15");
        EXPECT_EQ(dialog.Edit(EditPeakParametersDialog::fFwhm)->text(), QStringLiteral("0.3000"));
        EXPECT_EQ(dialog.Edit(EditPeakParametersDialog::fArea)->text(), QStringLiteral("150.00"));
        Shot(dialog, "editpeakparameters");
        Button(dialog, "OK")->click();
        EXPECT_EQ(rules.Description, "Peak number = 1;FWHM / Tip width changed;Net area / Peak height changed;");
        EXPECT_FLOAT_EQ(rules.Peaks.FWHM[1], 0.3f);
    }

    // Edit Peak Parameters keeps its limits: a peak outside them opens as it is, a shape typed
    // beyond 1 is clamped in sight when OK is pressed from the field (Enter), and the next OK
    // stores the clamped value.
    {
        TEditPeakParametersRules rules;
        onePeak(rules, 6, 3);
        rules.Peaks.SHAPE[1] = 0.5f;
        EditPeakParametersDialog dialog(rules, 0x808080, 0x0000FF);
        dialog.show();
        TRealEdit* fwhm = dialog.Edit(EditPeakParametersDialog::fFwhm);
        EXPECT_EQ(fwhm->text(), QStringLiteral("6.0000"));
        EXPECT_FALSE(fwhm->OutOfRange() && fwhm->palette().color(QPalette::Text) == fwhm->ColorWarning());
        TRealEdit* shape = dialog.Edit(EditPeakParametersDialog::fShape);
        shape->setFocus();
        shape->selectAll();
        QTest::keyClicks(shape, "1.6");
        Button(dialog, "OK")->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(shape->text(), QStringLiteral("1.0000"));
        Button(dialog, "OK")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FLOAT_EQ(rules.Peaks.SHAPE[1], 1.0f);
    }

    // Edit Anchor Scan Data on one point: the boxes are disabled, the value still goes in.
    {
        TMeasurementParameter scan;
        InitMeasurementParameter(scan, GetUserSettings());
        scan.STARTPOSITIONORG = 12, scan.STEP = 0.01f;
        scan.IOBS = {10, 20, 30, 40, 50};
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 5;
        TAnchorScanEditRules rules;
        rules.Fill(scan, 3, 3, 3);
        EditAnchorScanDialog dialog(rules);
        dialog.show();
        EXPECT_EQ(dialog.PositionText()->text(), QStringLiteral("12.0200"));
        EXPECT_FALSE(dialog.Apply(aiObserved)->isEnabled());
        EXPECT_TRUE(dialog.Apply(aiObserved)->isChecked());
        EXPECT_FALSE(dialog.Edit(aiBackground)->isEnabled());
        dialog.Edit(aiObserved)->setFocus();
        dialog.Edit(aiObserved)->selectAll();
        QTest::keyClicks(dialog.Edit(aiObserved), "77");
        Shot(dialog, "editanchorscan");
        Button(dialog, "OK")->click();
        const AnchorScanEditResult r = rules.Ok();
        EXPECT_TRUE(r.Write[aiObserved]);
        EXPECT_EQ(r.Value[aiObserved], 77);
        EXPECT_EQ(r.Description, "Position [\xB0" "2Theta] = 12.0200;Intensity observed changed;");
    }

    // A count left empty or unreadable shows, once the edit is left, the 0 that OK writes.
    for (const char* typed : {"-", ""}) {
        SCOPED_TRACE(typed);
        TMeasurementParameter scan;
        InitMeasurementParameter(scan, GetUserSettings());
        scan.STARTPOSITIONORG = 12, scan.STEP = 0.01f;
        scan.IOBS = {10, 20, 30};
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 3;
        TAnchorScanEditRules rules;
        rules.Fill(scan, 2, 2, 2);
        EditAnchorScanDialog dialog(rules);
        dialog.show();
        TIntegerEdit* observed = dialog.Edit(aiObserved);
        observed->selectAll();
        QTest::keyClick(observed, Qt::Key_Backspace);
        QTest::keyClicks(observed, typed);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(observed, &leave);
        EXPECT_EQ(observed->text(), QStringLiteral("0"));
        Button(dialog, "OK")->click();
        const AnchorScanEditResult r = rules.Ok();
        EXPECT_TRUE(r.Write[aiObserved]);
        EXPECT_EQ(r.Value[aiObserved], 0);
    }

    // Legend items: the chosen ones first, Hide, Move Down, OK.
    {
        TOptional options;
        options.SCANVIEWTEXTS = {seFileName, seTemperature};
        LegendItemsDialog dialog(options, false);
        dialog.show();
        QListWidget* list = dialog.List();
        ASSERT_EQ(list->count(), 17);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Scan Name"));
        EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
        for (int i = 0; i < list->count(); ++i) EXPECT_NE(list->item(i)->text(), QStringLiteral("Visible"));
        EXPECT_FALSE(dialog.MoveUpButton()->isEnabled());
        EXPECT_FALSE(dialog.ShowButton()->isEnabled());
        dialog.MoveDownButton()->click();
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Scan Name"));
        dialog.HideButton()->click();
        EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
        EXPECT_TRUE(dialog.ShowButton()->isEnabled());
        Shot(dialog, "legenditems");
        Button(dialog, "OK")->click();
        dialog.TakeResult(options);
        EXPECT_EQ(options.SCANVIEWTEXTS, (ScanListEntries{seTemperature}));
    }
}

// A document window in an MDI area over a flat scan of 50 counts from 10 to 19.9 degrees; the
// caller fills the peak table.
struct PeakListWindow {
    PeakListWindow() {
        area.show();
        window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
        DocumentWindow::AddToArea(area, window)->show();
        TMeasurementParameter& scan = Doc().Scans[0];
        scan.STARTPOSITION = scan.STARTPOSITIONORG = 10;
        scan.STEP = 0.1f;
        scan.ENDPOSITION = scan.ENDPOSITIONORG = 19.9f;
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 100;
        scan.IOBS.assign(100, 50);
        scan.IMINORG = scan.IMAXORG = 50;
    }
    Document& Doc() { return window->Controller().Doc(); }
    test::WindowEnvironment env;
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    QMdiArea area;
    DocumentWindow* window = nullptr;
};

TEST(PeakDialogs, ThePeakListReachesTheCommandsByPopupKeysAndTheMainWindow) {
    PeakListWindow w;
    DocumentWindow* window = w.window;
    Document& doc = w.Doc();
    {
        TPeakTable& t = *doc.PeakTable;
        for (float p : {11.0f, 13.0f, 15.0f}) {
            const std::int32_t i = ++t.NOOFPEAKS;
            t.TWOTHETA[i] = p, t.PEAKHEIGHT[i] = 100 * p, t.FWHM[i] = 0.1f, t.AREA[i] = 10 * p, t.ALPHA2[i] = 1;
        }
    }
    window->DocumentChanged();
    ListPanesView& panes = window->Panes();
    TSortGrid& grid = panes.Grid(ListKind::Peak);

    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Peak));
        QStringList captions;
        for (QAction* a : menu->actions()) captions << a->text();
        for (const char* c : {"Set Peak(s)", "Add Peak...", "Edit Peak Parameters...", "Delete Peak",
                              "Delete all K-Alpha2 Peaks", "Delete"})
            EXPECT_TRUE(captions.contains(QString::fromLatin1(c))) << c;
        for (QAction* a : menu->actions()) {
            if (a->text() == QStringLiteral("Delete all K-Alpha2 Peaks")) {
                EXPECT_FALSE(a->isEnabled());  // no Ka2 peak
            }
        }
    }

    // Delete on the selected row removes that peak.
    grid.setFocus();
    grid.selectRow(1);
    QTest::keyClick(&grid, Qt::Key_Delete);
    ASSERT_EQ(doc.PeakTable->NOOFPEAKS, 2);
    EXPECT_FLOAT_EQ(doc.PeakTable->TWOTHETA[2], 15);
    EXPECT_EQ(doc.UndoStack[0].Caption, "Delete Peak(s)");

    // Enter opens "Edit Peak Parameters" on the current peak; Cancel leaves it.
    QString title;
    WhenModal([&title](QDialog& d) {
        title = d.windowTitle();
        d.reject();
    });
    grid.selectRow(0);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(title, QStringLiteral("Edit Peak Parameters"));
    EXPECT_EQ(doc.UndoStack[0].Caption, "Delete Peak(s)");

    // "Set Peak Status..." keeps its dialog, with its choices, for the window's life.
    WhenModal([](QDialog& d) {
        auto& dialog = static_cast<SetPeakStatusDialog&>(d);
        dialog.StatusList()->setCurrentIndex(1);
        dialog.ValueEdit()->setText(QStringLiteral("99"));  // below 99 %: the first peak
        Button(d, "OK")->click();
    });
    SetPeakStatusWithDialog(*window);
    EXPECT_FALSE(doc.PeakTable->INCLUDED[1]);
    EXPECT_TRUE(doc.PeakTable->INCLUDED[2]);
    EXPECT_EQ(doc.UndoStack[0].Caption, "Set Peak Status");
    EXPECT_EQ(window->findChildren<SetPeakStatusDialog*>().size(), 1);

    // While the document is busy the keys do nothing.
    doc.Begin(DocumentActivity::Treatment);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(doc.PeakTable->NOOFPEAKS, 2);
    doc.End(DocumentActivity::Treatment);
}

// A fitted peak (area 1000, FWHM 0.1, shape 0.8; its height the top of the fitted line) edited
// from the peak list: the typed FWHM 0.1001 gives area 1001, and the peak keeps its height.
TEST(PeakDialogs, AWidthTypedForAFittedPeakKeepsItsAreaInProportion) {
    PeakListWindow w;
    Document& doc = w.Doc();
    TPeakTable& t = *doc.PeakTable;
    t.NOOFPEAKS = 1;
    t.TWOTHETA[1] = 15, t.AREA[1] = 1000, t.FWHM[1] = 0.1f, t.PEAKHEIGHT[1] = 7178.4f, t.SHAPE[1] = 0.8f;
    t.SOURCE[1] = kPeakOriginProfileFit, t.ALPHA2[1] = 1;
    w.window->DocumentChanged();
    TSortGrid& grid = w.window->Panes().Grid(ListKind::Peak);
    QString areaShown;
    bool accepted = false;
    WhenModal([&](QDialog& d) {
        auto& dialog = static_cast<EditPeakParametersDialog&>(d);
        TRealEdit* fwhm = dialog.Edit(EditPeakParametersDialog::fFwhm);
        fwhm->setFocus();
        fwhm->selectAll();
        QTest::keyClicks(fwhm, "0.1001");
        areaShown = dialog.Edit(EditPeakParametersDialog::fArea)->text();
        Shot(dialog, "editpeakparameters-fitted");
        QTest::keyClick(fwhm, Qt::Key_Return);  // the default button, OK
        accepted = d.result() == QDialog::Accepted;
    });
    grid.setFocus();
    grid.selectRow(0);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(areaShown, QStringLiteral("1001.00"));
    EXPECT_NEAR(doc.PeakTable->AREA[1], 1001, 0.01);
    EXPECT_FLOAT_EQ(doc.PeakTable->FWHM[1], 0.1001f);
    EXPECT_FLOAT_EQ(doc.PeakTable->PEAKHEIGHT[1], 7178.4f);
    EXPECT_EQ(doc.UndoStack[0].Caption, "Edit Peak Parameters");
}

}  // namespace
}  // namespace qv
