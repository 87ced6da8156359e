// The page setups and printer setups of graphics and reports: their captions, the fields they
// show, and what they store on OK and on Cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRadioButton>

#include "../common/TempConfig.h"
#include "../ui_calculators/WindowHelpers.h"
#include "core/UserSettings.h"
#include "ui/reports/PrintPreview.h"
#include "ui/reports/ReportPrintSetup.h"

namespace qv::test {
namespace {

QDoubleSpinBox* LeftMarginInInches(QPageSetupDialog& d) {
    if (auto* units = d.findChild<QComboBox*>(QStringLiteral("unitCombo")))
        units->setCurrentIndex(units->findText(QStringLiteral("Inches"), Qt::MatchContains));
    return d.findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"));
}

// The graphics page setup shows the page margins ("Left margin" ...), not the printable-area
// ones, stores both on OK (the printable-area margins: the page margins less the printer's
// minimum margins, inside which a print job draws) and nothing on Cancel.
TEST(PageSetup, GraphicsPageSetupEditsThePageMargins) {
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    QPageLayout minimum = pdf.pageLayout();
    minimum.setMargins(minimum.minimumMargins());
    const QMarginsF own = minimum.margins(QPageLayout::Inch);
    const int printerLeft = qRound(own.left() * 1000), printerTop = qRound(own.top() * 1000);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TempConfig config;
        TUserSettings& s = GetUserSettings();
        s.GraphicsMargins = {500, 1000, 500, 500};
        s.RealGraphicsMargins = {300, 817, 274, 300};
        bool shown = false;
        WhenModal<QPageSetupDialog>([&](QPageSetupDialog& d) {
            shown = true;
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Page Setup"));
            QDoubleSpinBox* left = LeftMarginInInches(d);
            auto* top = d.findChild<QDoubleSpinBox*>(QStringLiteral("topMargin"));
            if (!left || !top) {
                ADD_FAILURE() << "page setup without margins";
                return d.reject();
            }
            EXPECT_TRUE(left->isVisible());
            EXPECT_NEAR(left->value(), 0.5, 1e-6);
            EXPECT_NEAR(top->value(), 1.0, 1e-6);
            left->setValue(0.8);
            ok ? d.accept() : d.reject();
        });
        EXPECT_EQ(RunGraphicsPageSetup(nullptr), ok);
        EXPECT_TRUE(shown);
        EXPECT_EQ(s.GraphicsMargins.Left, ok ? 800 : 500);
        EXPECT_EQ(s.GraphicsMargins.Top, 1000);
        EXPECT_EQ(s.RealGraphicsMargins.Left, ok ? 800 - printerLeft : 300);
        EXPECT_EQ(s.RealGraphicsMargins.Top, ok ? 1000 - printerTop : 817);
        ForgetGraphicsPaper();
    }
}

// The printer setups are captioned "Print Setup" and show no margins (they store none); the
// report page setup is a "Page Setup" with margins.
TEST(PageSetup, CaptionsAndMarginFields) {
    const struct {
        const char* Name;
        bool (*Run)(QWidget*);
        const char* Caption;
        bool Margins;
    } cases[] = {
        {"graphics print setup", RunGraphicsPrintSetup, "Print Setup", false},
        {"report print setup", RunReportPrintSetupDialog, "Print Setup", false},
        {"report page setup", RunReportPageSetupDialog, "Page Setup", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempConfig config;
        TUserSettings& s = GetUserSettings();
        s.ReportMargins = {1000, 300, 300, 300};
        s.RealGraphicsMargins = {300, 817, 274, 300};
        s.MainPrinterOrientation = true;
        s.ListPrintOrientation = true;
        bool shown = false;
        WhenModal<QPageSetupDialog>([&](QPageSetupDialog& d) {
            shown = true;
            EXPECT_EQ(d.windowTitle().toStdString(), c.Caption);
            for (const char* name : {"leftMargin", "topMargin", "rightMargin", "bottomMargin"}) {
                auto* box = d.findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
                EXPECT_TRUE(box && box->isVisible() == c.Margins) << name;
            }
            EXPECT_TRUE(d.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))->isVisible());
            if (auto* landscape = d.findChild<QRadioButton*>(QStringLiteral("landscape"))) landscape->click();
            d.accept();
        });
        EXPECT_TRUE(c.Run(nullptr));
        EXPECT_TRUE(shown);
        // The orientation is what a printer setup stores; the margins stay as they were.
        const bool graphics = std::string_view(c.Name) == "graphics print setup";
        EXPECT_EQ(s.MainPrinterOrientation, !graphics);
        EXPECT_EQ(s.ListPrintOrientation, graphics);
        EXPECT_EQ(s.RealGraphicsMargins.Left, 300);
        ForgetGraphicsPaper();
    }
}

}  // namespace
}  // namespace qv::test
