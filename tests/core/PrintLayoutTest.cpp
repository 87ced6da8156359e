#include <gtest/gtest.h>

#include <stdexcept>

#include "../common/TempConfig.h"
#include "core/Clock.h"
#include "core/HeaderFooterText.h"
#include "core/PrintLayout.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

TEST(PrintLayoutTest, HeaderFooterPlaceholders) {
    FixedClock clock(EncodeDateTime({2008, 1, 2, 13, 4, 5, 0}));
    FixedIdentity identity("analyst", "lab-pc");
    ScopedClock useClock(clock);
    ScopedIdentity useIdentity(identity);
    EXPECT_EQ(ExpandHeaderFooterText("&[Pages]", "f", "analyst", 1, 1), "Page: 1 of 1");
    EXPECT_EQ(ExpandHeaderFooterText("&[page] / &[PAGES]", "", "analyst", 2, 7), "Page: 2 / Page: 2 of 7");
    EXPECT_EQ(ExpandHeaderFooterText("&[File] by &[User]", "/data/scans/quartz.caf", "Alice Liddell", 1, 1),
              "File: quartz.caf by User: Alice Liddell");  // the name given, not the log-on name
    EXPECT_EQ(ExpandHeaderFooterText("&[File]", R"(C:\scans\q.caf)", "analyst", 1, 1), "File: q.caf");
    EXPECT_EQ(ExpandHeaderFooterText("&[Date] &[Time]", "", "analyst", 1, 1), "Date: 02.01.2008 Time: 13:04:05");
    EXPECT_EQ(ExpandHeaderFooterText("no placeholder &[Other]", "", "analyst", 1, 1), "no placeholder &[Other]");
    // The date in the user's format once the program installs one.
    SetHeaderFooterDateFormatter([](DateTimeValue v) {
        const DateTimeParts d = DecodeDateTime(v);
        return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
    });
    EXPECT_EQ(ExpandHeaderFooterText("&[Date]", "", "analyst", 1, 1), "Date: 1/2/2008");
    SetHeaderFooterDateFormatter({});
    EXPECT_EQ(ExpandHeaderFooterText("&[Date]", "", "analyst", 1, 1), "Date: 02.01.2008");
}

TEST(PrintLayoutTest, HeaderFooterTextsKeepOnlyTheirCharacters) {
    EXPECT_EQ(FilterHeaderFooterText("Page &[Pages]\r\nTime: 12:00"), "Page &[Pages]Time 1200");
    EXPECT_EQ(FilterHeaderFooterText("Caf\xE9 (1), 50% - ok!"), "Caf\xE9 (1), 50% - ok!");
    for (char c : std::string("\t;=/\"'#*"))
        EXPECT_FALSE(HeaderFooterCharAllowed(static_cast<unsigned char>(c))) << c;
    EXPECT_TRUE(HeaderFooterCharAllowed('\b'));
}

TEST(PrintLayoutTest, PageRectangles) {
    // 600 dpi, A4-ish paper, half-inch margins
    const PrintPageLayout l = ComputePrintPageLayout(4960, 7015, 600, 600, {500, 500, 500, 500}, 10);
    EXPECT_EQ(l.Page, (TRect{300, 300, 4960 - 300, 7015 - 300}));
    const int d = 236;  // 10 mm at 600 dpi
    EXPECT_EQ(l.Text, (TRect{302, 300 + d, 4960 - 304, 7015 - 300 - d}));
    EXPECT_EQ(l.PenWidth, 7);  // 0.3 mm
    // the bottom margin is measured with the vertical resolution
    const PrintPageLayout m = ComputePrintPageLayout(1000, 2000, 100, 200, {1000, 1000, 1000, 1000}, 7);
    EXPECT_EQ(m.Page, (TRect{100, 200, 900, 1800}));
}

// The printable area begins the printer's minimum margin inside the paper: the stored defaults
// 500/1000/500/500 on a printer with 200/183/226/200 give the stored real margins; a margin
// inside the printer's minimum gives 0, not a negative offset.
TEST(PrintLayoutTest, RealMarginsAreMeasuredFromThePrintableArea) {
    const struct {
        Margins Page, Minimum, Real;
    } cases[] = {
        {{500, 1000, 500, 500}, {200, 183, 226, 200}, {300, 817, 274, 300}},
        {{500, 1000, 500, 500}, {0, 0, 0, 0}, {500, 1000, 500, 500}},
        {{100, 0, 250, 90}, {200, 183, 250, 100}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Margins r = RealPrintMargins(c.Page, c.Minimum);
        EXPECT_EQ(r.Left, c.Real.Left);
        EXPECT_EQ(r.Top, c.Real.Top);
        EXPECT_EQ(r.Right, c.Real.Right);
        EXPECT_EQ(r.Bottom, c.Real.Bottom);
    }
}

TEST(PrintLayoutTest, PrinterSwitching) {
    test::TempConfig config;
    TUserSettings& s = GetUserSettings();
    s.ListPrinter = "Lists";
    s.ListPrintOrientation = false;
    PrinterState printers{{"Graphics", "Lists"}, "Graphics", true, true};
    SelectListPrinter(printers, GetUserSettings());
    EXPECT_EQ(printers.Current, "Lists");
    EXPECT_FALSE(printers.CurrentPortrait);
    EXPECT_EQ(s.GraphicsPrinter, "Graphics");
    EXPECT_TRUE(s.MainPrinterOrientation);
    SelectGraphicsPrinter(printers, GetUserSettings());
    EXPECT_EQ(printers.Current, "Graphics");
    EXPECT_TRUE(printers.CurrentPortrait);

    s.ListPrinter = "Gone";  // not installed: the printer stays, the orientation is still set
    s.ListPrintOrientation = true;
    printers.CurrentPortrait = false;
    SelectListPrinter(printers, GetUserSettings());
    EXPECT_EQ(printers.Current, "Graphics");
    EXPECT_TRUE(printers.CurrentPortrait);

    PrinterState none;  // no printer: nothing happens
    s.GraphicsPrinter = "kept";
    SelectListPrinter(none, GetUserSettings());
    EXPECT_EQ(s.GraphicsPrinter, "kept");
}

// How a setup dialog on the list printer ends.
enum class DialogEnd { Ok, Cancel, Error };

bool Finish(DialogEnd end) {
    if (end == DialogEnd::Error) throw std::runtime_error("dialog failed");
    return end == DialogEnd::Ok;
}

// Runs Setup and lets an error of the dialog through, as the caller sees it.
template <class Setup>
void RunExpecting(DialogEnd end, const Setup& setup) {
    if (end == DialogEnd::Error) EXPECT_THROW(setup(), std::runtime_error);
    else EXPECT_EQ(setup(), end == DialogEnd::Ok);
}

TEST(PrintLayoutTest, ReportPageSetupStoresTheMarginsOnOkAndAlwaysSwitchesBack) {
    for (DialogEnd end : {DialogEnd::Ok, DialogEnd::Cancel, DialogEnd::Error}) {
        SCOPED_TRACE(static_cast<int>(end));
        test::TempConfig config;
        TUserSettings& s = GetUserSettings();
        s.ListPrinter = "Lists";
        s.ListPrintOrientation = false;
        s.ReportMargins = {1000, 300, 300, 300};
        PrinterState printers{{"Graphics", "Lists"}, "Graphics", true, true};
        RunExpecting(end, [&] {
            return RunReportPageSetup(printers, GetUserSettings(), [&](PrinterState& p, PrintMargins& m) {
                EXPECT_EQ(p.Current, "Lists");  // the dialog runs on the list printer
                EXPECT_FALSE(p.CurrentPortrait);
                EXPECT_EQ(m.Left, 1000);
                EXPECT_EQ(m.Top, 300);
                m = {500, 600, 700, 800};
                p.CurrentPortrait = true;
                return Finish(end);
            });
        });
        EXPECT_EQ(printers.Current, "Graphics");  // switched back on every way out
        EXPECT_TRUE(printers.CurrentPortrait);
        EXPECT_EQ(s.GraphicsPrinter, "Graphics");
        EXPECT_EQ(s.ListPrinter, "Lists");
        const bool ok = end == DialogEnd::Ok;
        EXPECT_EQ(s.ListPrintOrientation, ok);  // a cancelled dialog's orientation is not stored
        EXPECT_EQ(s.ReportMargins.Left, ok ? 500 : 1000);
        EXPECT_EQ(s.ReportMargins.Top, ok ? 600 : 300);
        EXPECT_EQ(s.ReportMargins.Right, ok ? 700 : 300);
        EXPECT_EQ(s.ReportMargins.Bottom, ok ? 800 : 300);
    }
}

TEST(PrintLayoutTest, ReportPrinterSetupStoresTheListPrinterOnOkAndAlwaysSwitchesBack) {
    for (DialogEnd end : {DialogEnd::Ok, DialogEnd::Cancel, DialogEnd::Error}) {
        SCOPED_TRACE(static_cast<int>(end));
        test::TempConfig config;
        TUserSettings& s = GetUserSettings();
        s.ListPrinter = "Lists";
        s.ListPrintOrientation = false;
        s.ReportMargins = {1000, 300, 300, 300};
        PrinterState printers{{"Graphics", "Lists", "Other"}, "Graphics", false, true};
        RunExpecting(end, [&] {
            return RunReportPrinterSetup(printers, GetUserSettings(), [&](PrinterState& p) {
                EXPECT_EQ(p.Current, "Lists");
                EXPECT_FALSE(p.CurrentPortrait);
                p.Current = "Other";  // the user picks another printer in portrait
                p.CurrentPortrait = true;
                return Finish(end);
            });
        });
        EXPECT_EQ(printers.Current, "Graphics");
        EXPECT_FALSE(printers.CurrentPortrait);  // the graphics printer's own orientation again
        EXPECT_FALSE(s.MainPrinterOrientation);
        const bool ok = end == DialogEnd::Ok;
        EXPECT_EQ(s.ListPrintOrientation, ok);
        EXPECT_EQ(s.ListPrinter, ok ? "Other" : "Lists");
        EXPECT_EQ(s.ReportMargins.Left, 1000);
    }
}

TEST(PrintLayoutTest, ReportSetupsWithoutAPrinterUseTheListOrientation) {
    test::TempConfig config;
    TUserSettings& s = GetUserSettings();
    s.GraphicsPrinter = "kept";
    s.MainPrinterOrientation = true;
    s.ListPrintOrientation = false;
    PrinterState pdf;  // no printer installed: the PDF printer, in the graphics orientation
    pdf.CurrentPortrait = true;
    EXPECT_TRUE(RunReportPrinterSetup(pdf, GetUserSettings(), [](PrinterState& p) {
        EXPECT_FALSE(p.CurrentPortrait);  // shown in the list orientation
        p.CurrentPortrait = true;
        return true;
    }));
    EXPECT_TRUE(s.ListPrintOrientation);
    EXPECT_FALSE(RunReportPrinterSetup(pdf, GetUserSettings(), [](PrinterState& p) {
        p.CurrentPortrait = false;
        return false;
    }));
    EXPECT_TRUE(s.ListPrintOrientation);
    EXPECT_TRUE(RunReportPageSetup(pdf, GetUserSettings(), [](PrinterState& p, PrintMargins& m) {
        EXPECT_TRUE(p.CurrentPortrait);
        m = {1, 2, 3, 4};
        p.CurrentPortrait = false;  // kept as an installed printer's would be
        return true;
    }));
    EXPECT_EQ(s.ReportMargins.Bottom, 4);
    EXPECT_FALSE(s.ListPrintOrientation);
    EXPECT_EQ(s.GraphicsPrinter, "kept");
    EXPECT_TRUE(s.MainPrinterOrientation);
}

}  // namespace
}  // namespace qv
