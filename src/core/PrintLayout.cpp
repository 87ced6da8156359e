#include "core/PrintLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Clock.h"
#include "core/Conversion.h"
#include "core/HeaderFooterText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"

namespace qv {

namespace {

void ReplaceAll(std::string& text, std::string_view placeholder, const std::string& by) {
    const std::string lowerPlaceholder = LowerCase(placeholder);
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = LowerCase(text).find(lowerPlaceholder, from);
        if (at == std::string::npos) return;
        text.replace(at, placeholder.size(), by);
        from = at + by.size();
    }
}

std::string TwoDigits(int v) {
    char s[16];
    std::snprintf(s, sizeof s, "%02d", v);
    return s;
}

}  // namespace

std::string ExpandHeaderFooterText(std::string_view Text, std::string_view FileName, std::string_view User,
                                   std::int32_t Page, std::int32_t Pages) {
    const DateTimeParts now = DecodeDateTime(GetClock().Now());
    const std::string time = TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
    const std::string date = HeaderFooterDateText(GetClock().Now());
    const std::string file = FileNameOnly(FileName);
    const std::string page = ResText(Res::PrintPage) + ": " + std::to_string(Page);

    std::string text(Text);
    ReplaceAll(text, "&[Time]", ResText(Res::PrintTime) + ": " + time);
    ReplaceAll(text, "&[Date]", ResText(Res::PrintDate) + ": " + date);
    ReplaceAll(text, "&[User]", ResText(Res::PrintUser) + ": " + std::string(User));
    ReplaceAll(text, "&[File]", ResText(Res::PrintFile) + ": " + file);
    ReplaceAll(text, "&[Page]", page);
    ReplaceAll(text, "&[Pages]", page + " " + LowerCase(ResText(Res::PrintOf)) + " " + std::to_string(Pages));
    return text;
}

PrintPageLayout ComputePrintPageLayout(int PageWidth, int PageHeight, int DpiX, int DpiY, const PrintMargins& Margins,
                                       double TextDistanceMM) {
    const auto px = [](std::int32_t thousandths, int dpi) {
        return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(thousandths) / 1000.0 * dpi));
    };
    PrintPageLayout layout;
    layout.Page = TRect{px(Margins.Left, DpiX), px(Margins.Top, DpiY), PageWidth - px(Margins.Right, DpiX),
                        PageHeight - px(Margins.Bottom, DpiY)};
    const auto d = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(MMToInch(TextDistanceMM)) * DpiY));
    layout.Text = TRect{layout.Page.Left + 2, layout.Page.Top + d, layout.Page.Right - 4, layout.Page.Bottom - d};
    layout.PenWidth = std::max(1, static_cast<int>(std::nearbyint(static_cast<double>(MMToInch(0.3)) * DpiY)));
    return layout;
}

namespace {

bool IsInstalled(const PrinterState& printers, const std::string& name) {
    return std::find(printers.Installed.begin(), printers.Installed.end(), name) != printers.Installed.end();
}

// Stores the current printer as (storeName, storePortrait), then selects selectName with
// selectPortrait.
void Switch(PrinterState& printers, std::string& storeName, bool& storePortrait, const std::string& selectName,
            bool selectPortrait) {
    if (printers.Installed.empty() || !printers.CanChangeOrientation) return;
    storeName = printers.Current;
    storePortrait = printers.CurrentPortrait;
    if (IsInstalled(printers, selectName)) printers.Current = selectName;
    printers.CurrentPortrait = selectPortrait;
}

}  // namespace

void SelectListPrinter(PrinterState& printers, TUserSettings& s) {
    Switch(printers, s.GraphicsPrinter, s.MainPrinterOrientation, s.ListPrinter, s.ListPrintOrientation);
}

void SelectGraphicsPrinter(PrinterState& printers, TUserSettings& s) {
    Switch(printers, s.ListPrinter, s.ListPrintOrientation, s.GraphicsPrinter, s.MainPrinterOrientation);
}

Margins RealPrintMargins(const Margins& Page, const Margins& PrinterMinimum) {
    const auto real = [](std::int32_t margin, std::int32_t minimum) { return std::max<std::int32_t>(0, margin - minimum); };
    return {real(Page.Left, PrinterMinimum.Left), real(Page.Top, PrinterMinimum.Top),
            real(Page.Right, PrinterMinimum.Right), real(Page.Bottom, PrinterMinimum.Bottom)};
}

namespace {

// Runs Dialog between the switch to the list printer and the switch back, which happens on every
// way out. What a dialog that is cancelled or fails did to the printer is undone first, so that
// the switch back does not store it. Without an installed printer the switches do nothing: the
// PDF printer takes the list orientation, and a confirmed dialog's orientation is stored as the
// switch back stores an installed printer's.
template <class Run>
bool OnListPrinter(PrinterState& printers, TUserSettings& settings, const Run& dialog) {
    SelectListPrinter(printers, settings);
    if (printers.Installed.empty()) printers.CurrentPortrait = settings.ListPrintOrientation;
    struct SwitchBack {
        PrinterState& printers;
        TUserSettings& settings;
        const PrinterState before;
        bool confirmed = false;
        ~SwitchBack() {
            if (!confirmed) printers = before;
            else if (printers.Installed.empty()) settings.ListPrintOrientation = printers.CurrentPortrait;
            SelectGraphicsPrinter(printers, settings);
        }
    } switchBack{printers, settings, printers};
    switchBack.confirmed = dialog();
    return switchBack.confirmed;
}

}  // namespace

bool RunReportPageSetup(PrinterState& Printers, TUserSettings& Settings,
                        const std::function<bool(PrinterState& Printer, PrintMargins& Margins)>& Dialog) {
    return OnListPrinter(Printers, Settings, [&] {
        Margins& stored = Settings.ReportMargins;
        PrintMargins margins{stored.Left, stored.Top, stored.Right, stored.Bottom};
        if (!Dialog(Printers, margins)) return false;
        stored = Margins{margins.Left, margins.Top, margins.Right, margins.Bottom};
        return true;
    });
}

bool RunReportPrinterSetup(PrinterState& Printers, TUserSettings& Settings,
                           const std::function<bool(PrinterState& Printer)>& Dialog) {
    return OnListPrinter(Printers, Settings, [&] {
        if (!Dialog(Printers)) return false;
        Settings.ListPrintOrientation = Printers.CurrentPortrait;
        return true;
    });
}

}  // namespace qv
