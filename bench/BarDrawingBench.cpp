// Laying out and painting a toolbar of the program's bar model into an image, with the pictures
// already rendered (a repaint): the Standard Toolbar docked at the top and the Tool Palette docked
// left. Each link is painted as its button would be: the glyph cell with the command's picture,
// or its caption when the command has no picture.
//
// `quorvanta_bar_drawing_bench --sheet <file.png>` instead writes a sheet of every toolbar command
// in the standard and the flat look (plain, hot, pressed, checked, disabled) at ratio 1, and the
// same at ratio 2 into <file-2x.png>.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "WidgetBenchMain.h"
#include "bars/BarButtons.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLayout.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "commands/BarModel.h"
#include "commands/Commands.h"
#include "ui/bars/BarDrawing.h"

namespace {

using namespace qv;

// A copy of what painting needs from one link, taken before timing starts so that the measured
// loop touches neither the manager nor its items. An empty Key means no picture, and PaintBar then
// draws the caption.
struct ShownLink {
    QString Caption;
    std::string Key;
    bool BeginGroup = false;
    bool Down = false;
};

// The visible links of a bar of the program's model.
std::vector<ShownLink> LinksOf(const std::string& BarName) {
    // The model is built at the first call and shared by later ones. The manager is constructed
    // from the library and the address of form, so both stand before it; statics are destroyed in
    // reverse order, so the manager also goes first at exit.
    static BarLibrary library;
    static const char form = 0;
    static TuxBarManager manager(library, &form);
    // The comma expression runs BuildBarModel for its effect and yields true; as the initialiser
    // of a static it runs once, however often LinksOf is called.
    static const bool built = (BuildBarModel(manager), true);
    (void)built;
    std::vector<ShownLink> out;
    TuxBar* bar = manager.FindBar(BarName);
    // An unknown bar name gives an empty list and no error; in a benchmark it would show as a
    // "links" counter of 0.
    if (bar == nullptr) return out;
    TuxBarItemLinks& links = bar->ItemLinks();
    for (int i = 0; i < links.VisibleCount(); ++i) {
        TuxBarItemLink* link = links.VisibleItems(i);
        ShownLink s;
        s.Caption = QString::fromStdString(StripAccelerators(link->Caption()));
        // The item's name serves as the command name. An item that is no command keeps an empty
        // Key, just like a command without a picture.
        if (const Command* cmd = FindCommand(link->Item()->Name)) s.Key = std::string(ImageKeyOf(*cmd));
        s.BeginGroup = link->BeginGroup();
        if (auto* button = dynamic_cast<TuxBarButton*>(link->Item())) s.Down = button->Down();
        out.push_back(std::move(s));
    }
    return out;
}

constexpr int kButtonWidth = 23, kButtonHeight = 22;

// One layout and paint of the bar, as a bar window does before every paint.
void PaintBar(QPainter& p, const std::vector<ShownLink>& Links, BarDock Dock, const QFont& Font,
              const BarDrawColours& Colours, std::vector<BarLayoutLink>& Layout) {
    const bool horizontal = IsHorizontalDock(Dock);
    const QFontMetrics fm(Font);
    // The caller keeps Layout between paints, so with an unchanged number of links only the first
    // paint has to allocate it.
    Layout.resize(Links.size());
    for (std::size_t i = 0; i < Links.size(); ++i) {
        BarLayoutLink& l = Layout[i];
        l = {};
        // A caption link gets its text width plus one point size as padding: at 9 points a text of
        // 40 pixels gives 49. Half of that, 4 pixels, is put before the text when it is drawn
        // below.
        const int along = Links[i].Key.empty() ? fm.horizontalAdvance(Links[i].Caption) + Font.pointSize() : kButtonWidth;
        // On a vertical bar the length along the bar becomes the height. A picture link is thus 23
        // by 22 on a horizontal bar and 23 by 23 on a vertical one.
        l.Width = horizontal ? along : kButtonHeight + 1;
        l.Height = horizontal ? kButtonHeight : along;
        l.BeginGroup = Links[i].BeginGroup;
    }
    BarLayoutBar bar;
    bar.DockingStyle = Dock;
    bar.SeparatorSize = Colours.Flat ? 5 : 6;
    bar.NonClientWidth = bar.NonClientHeight = 4;
    // The client size has to be known before the links are positioned, so the whole bar is
    // measured first and its 4 non-client pixels are taken off: 604 by 26 leaves 600 by 22.
    const BarSize size = CalcSizeForDockingStyle(bar, Layout, Dock);
    bar.ClientWidth = size.Width - 4;
    bar.ClientHeight = size.Height - 4;
    CalcControlsPositions(bar, Layout);
    p.fillRect(0, 0, bar.ClientWidth, bar.ClientHeight, Colours.Bar);
    for (std::size_t i = 0; i < Links.size(); ++i) {
        const TRect& r = Layout[i].Rect;
        // A link that the layout gave no place still has the empty rectangle from the reset above
        // and is not painted.
        if (r == TRect{}) continue;
        const QRect rect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        BarGlyphCell cell;
        cell.Glyph.Key = Links[i].Key;
        cell.ShowGlyph = !Links[i].Key.empty();
        cell.Down = Links[i].Down;
        cell.Selected = i == 2;  // one hot button
        if (cell.ShowGlyph) {
            DrawGlyphCell(p, rect, cell, Colours);
        } else {
            // The cell is painted before the caption, so the text lies on top of whatever the cell
            // draws.
            DrawGlyphCell(p, rect, cell, Colours);
            BarCaptionLook look;
            look.Flat = Colours.Flat;
            look.Vertical = !horizontal;
            DrawBarCaption(p, Links[i].Caption, rect.adjusted(Font.pointSize() / 2, 0, 0, 0), Font, look, Colours);
        }
    }
}

// Links, font, colours and image are prepared once outside the timed loop. The benchmark's
// argument picks the look: 0 is standard, 1 is flat.
void BenchBar(benchmark::State& state, const std::string& Name, BarDock Dock) {
    const std::vector<ShownLink> links = LinksOf(Name);
    const QFont font = QGuiApplication::font();
    const BarDrawColours colours = BarDrawColours::FromPalette(QGuiApplication::palette(), state.range(0) != 0);
    QImage image(1600, 800, QImage::Format_ARGB32_Premultiplied);
    std::vector<BarLayoutLink> layout;
    {
        // The inner block ends this painter before the loop opens its own, since an image takes
        // only one active painter at a time.
        QPainter warm(&image);  // renders the pictures once
        PaintBar(warm, links, Dock, font, colours, layout);
    }
    for (auto _ : state) {
        // Opening and ending the painter is part of each measured round.
        QPainter p(&image);
        PaintBar(p, links, Dock, font, colours, layout);
    }
    state.counters["links"] = static_cast<double>(links.size());
}

void BM_StandardToolbar(benchmark::State& state) { BenchBar(state, "Standard Toolbar", BarDock::Top); }
BENCHMARK(BM_StandardToolbar)->Arg(0)->Arg(1)->ArgName("flat")->Unit(benchmark::kMicrosecond);

void BM_ToolPalette(benchmark::State& state) { BenchBar(state, "Tool Palette", BarDock::Left); }
BENCHMARK(BM_ToolPalette)->Arg(0)->Arg(1)->ArgName("flat")->Unit(benchmark::kMicrosecond);

// ---- The sheet

void WriteSheet(const char* Path) {
    std::vector<ShownLink> all;
    for (const char* name : {"Standard Toolbar", "Tool Palette"})
        for (ShownLink& l : LinksOf(name)) all.push_back(std::move(l));
    const QFont font = QGuiApplication::font();
    const int cell = 26, columns = 6, labelWidth = 170;
    const int rowsPerRatio = static_cast<int>(all.size());
    const int menuWidth = 230;
    // With these constants the width is 170 + 312 + 40 + 480 = 1002. The two looks start at x =
    // 170 and 346, the menu columns at 522 and 762. The height has one row more above the
    // commands, for the headings, and one below.
    const int width = labelWidth + 2 * columns * cell + 40 + 2 * (menuWidth + 10), height = (rowsPerRatio + 2) * cell;
    for (int r = 0; r < 2; ++r) {
        const qreal ratio = r + 1.0;
        QImage part(qRound(width * ratio), qRound(height * ratio), QImage::Format_ARGB32_Premultiplied);
        // Set before the painter is opened, so that all coordinates below stay logical: at ratio 2
        // the image is 2004 pixels wide, yet the drawing code still counts to 1002.
        part.setDevicePixelRatio(ratio);
        part.fill(Qt::white);
        QPainter p(&part);
        p.setFont(font);
        const char* looks[columns] = {"plain", "hot", "pressed", "checked", "chk+hot", "disabled"};
        for (int f = 0; f < 2; ++f) {
            const BarDrawColours colours = BarDrawColours::FromPalette(QGuiApplication::palette(), f == 1);
            const int x0 = labelWidth + f * (columns * cell + 20);
            p.setPen(Qt::black);
            p.drawText(x0, 12, f == 1 ? "flat" : "standard");
            // The headings are cut to four characters to suit the 26 pixel columns, so "pressed"
            // appears as "pres".
            for (int c = 0; c < columns; ++c) p.drawText(QRect(x0 + c * cell, 14, cell, 12), Qt::AlignCenter, QString(looks[c]).left(4));
            p.fillRect(x0, cell, columns * cell, rowsPerRatio * cell, colours.Bar);
            for (int i = 0; i < rowsPerRatio; ++i) {
                const int y = cell + i * cell;
                if (f == 0) p.drawText(QRect(2, y, labelWidth - 4, cell), Qt::AlignVCenter, all[i].Caption.left(26));
                for (int c = 0; c < columns; ++c) {
                    BarGlyphCell g;
                    g.Glyph.Key = all[i].Key;
                    g.ShowGlyph = !all[i].Key.empty();
                    // The pressed column is selected as well, and column 4 combines selected with
                    // checked.
                    g.Selected = c == 1 || c == 2 || c == 4;
                    g.Pressed = c == 2;
                    g.Down = c == 3 || c == 4;
                    g.Enabled = c != 5;
                    DrawGlyphCell(p, QRect(x0 + c * cell + 1, y + 2, kButtonWidth, kButtonHeight), g, colours);
                }
            }
        }
        // Menu rows (plain, selected, checked, checked and selected, disabled, disabled and
        // selected) and a rotated caption with an accelerator, in both looks.
        for (int f = 0; f < 2; ++f) {
            const BarDrawColours colours = BarDrawColours::FromPalette(QGuiApplication::palette(), f == 1);
            const int x0 = labelWidth + 2 * (columns * cell + 20) + f * (menuWidth + 10);
            p.fillRect(x0, cell, menuWidth, 8 * 22 + 4, colours.Bar);
            for (int i = 0; i < 8; ++i) {
                BarMenuRow row;
                // Rows come from the first eight commands, so the two toolbars together must
                // supply at least eight links.
                const ShownLink& l = all[static_cast<std::size_t>(i)];
                row.Caption = QStringLiteral("&") + l.Caption;
                // Rows 2 and 3 are checked without a picture, while row 6 is checked and keeps its
                // own, so the sheet shows both forms of the check.
                row.Glyph.Key = i == 2 || i == 3 ? std::string() : l.Key;
                row.ShortCut = i % 2 == 0 ? QStringLiteral("Ctrl+N") : QString();
                row.Selected = i == 1 || i == 3 || i == 5 || i == 7;
                row.Checked = i == 2 || i == 3 || i == 6;
                row.Enabled = i < 4 || i == 6;
                DrawMenuItem(p, QRect(x0 + 2, cell + 2 + i * 22, menuWidth - 4, 22), row, font, colours);
            }
            BarCaptionLook look;
            look.Vertical = true;
            look.Flat = colours.Flat;
            // Starts at 26 + 176 + 12 = 214, below the eight menu rows, and ends at 414; 14
            // commands make the sheet 416 high, enough to hold it.
            const QRect vertical(x0 + 2, cell + 8 * 22 + 12, 24, 200);
            p.fillRect(vertical, colours.Bar);
            DrawBarCaption(p, QStringLiteral("Fish && &Chips"), vertical, font, look, colours);
            look.Enabled = false;
            DrawBarCaption(p, QStringLiteral("Dis&abled"), vertical.translated(30, 0), font, look, colours);
            DrawArrow(p, QRect(x0 + 70, cell + 8 * 22 + 12, 12, 16), false, true, false, colours);
            DrawArrow(p, QRect(x0 + 90, cell + 8 * 22 + 12, 16, 12), true, false, false, colours);
            FillGradient(p, QRect(x0 + 120, cell + 8 * 22 + 12, 22, 200), 208, 104, 80, 232, 128, 255);
        }
        p.end();
        QString path = QString::fromLocal8Bit(Path);
        // The path is expected to contain ".png": "sheet.png" becomes "sheet-2x.png". Without it
        // both ratios would be saved under the same name.
        if (r == 1) path.replace(QStringLiteral(".png"), QStringLiteral("-2x.png"));
        part.save(path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The bound makes sure that a file name follows the switch; a "--sheet" at the very end is
    // passed on to the benchmarks with the other arguments.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--sheet") == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
            // Qt picks its platform while the application is constructed, so the variable is set
            // before this; a value already in the environment is kept.
            QApplication app(argc, argv);
            WriteSheet(argv[i + 1]);
            return 0;
        }
    return qv::bench::RunWidgetBenchmarks(argc, argv);
}
