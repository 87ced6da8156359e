// Shows the program's Standard Toolbar and Tool Palette as bar windows in the three manager
// styles (standard, enhanced, flat), with a hot, a pressed, a checked and a disabled button in
// each, for looking at them: written to a PNG at ratios 1 and 2, and shown in a window with --show.
//   quorvanta_bar_showcase <out.png> [--show]    (<out.png> at ratio 1, <out-2x.png> at ratio 2)
#include <QApplication>
#include <QLabel>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"
#include "commands/BarModel.h"
#include "commands/Commands.h"
#include "ui/bars/PlainBarControl.h"

namespace {

using namespace qv;

// Gives every command button of the model the image index of its picture in Images.
void AssignImages(TuxBarManager& Manager, std::vector<std::string>& Images) {
    for (int i = 0; i < Manager.ItemCount(); ++i) {
        TuxBarItem& item = Manager.Item(i);
        const Command* cmd = FindCommand(item.Name);
        if (cmd == nullptr || ImageKeyOf(*cmd).empty()) continue;
        Images.emplace_back(ImageKeyOf(*cmd));
        item.SetImageIndex(static_cast<std::int32_t>(Images.size() - 1));
    }
}

struct StyleRow {
    std::unique_ptr<TuxBarManager> Manager;
    std::vector<std::string> Images;
    PlainBarControl* Toolbar = nullptr;
    PlainBarControl* Palette = nullptr;
};

// Hot: the first control; pressed: the second; disabled: the third; checked: a checked button
// of the palette; the last one with its caption.
void ShowStates(PlainBarControl& Bar, bool Hot) {
    auto controlsOf = [&Bar] {
        std::vector<TuxBarItemControl*> controls;
        TuxBarItemLinks& links = Bar.ItemLinks();
        for (int i = 0; i < links.VisibleCount(); ++i)
            if (TuxBarItemControl* c = links.VisibleItems(i)->Control()) controls.push_back(c);
        return controls;
    };
    Bar.AdjustBarSize();
    std::vector<TuxBarItemControl*> controls = controlsOf();
    if (controls.size() < 4) return;
    // The items' states first (the size follows them) ...
    if (TuxBarItem* item = controls[2]->Item()) item->SetEnabled(false);
    for (TuxBarItemControl* c : controls)
        if (auto* b = dynamic_cast<TuxBarButton*>(c->Item()); b != nullptr && b->ButtonStyle() == bsChecked) {
            b->SetDown(true);
            break;
        }
    // The last button shows its caption: beside its glyph on the toolbar, turned on the palette.
    if (auto* last = dynamic_cast<TuxBarButton*>(controls.back()->Item()))
        last->SetPaintStyle(Hot ? psCaptionGlyph : psCaption);
    Bar.AdjustBarSize();
    // ... then the controls' looks.
    controls = controlsOf();
    if (Hot) {
        controls[0]->MouseSelected = true;
        Bar.SetSelectedControl(controls[0]);
    }
    controls[1]->SetPressed(true);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvanta_bar_showcase <out.png> [--show]\n");
        return 2;
    }
    const bool show = argc > 2 && std::strcmp(argv[2], "--show") == 0;
    BarLibrary library;
    RegisterItemControls(library);
    static const char forms[3] = {0, 0, 0};
    const TuxBarManagerStyle styles[3] = {bmsStandard, bmsEnhanced, bmsFlat};
    const char* names[3] = {"Standard", "Enhanced", "Flat"};

    std::vector<StyleRow> rows(3);  // the managers outlive the bar windows of the sheet
    QWidget sheet;
    sheet.setWindowTitle(QStringLiteral("Bar showcase"));
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    sheet.setPalette(pal);
    sheet.setAutoFillBackground(true);
    int y = 8, width = 0;
    for (int s = 0; s < 3; ++s) {
        StyleRow& row = rows[static_cast<std::size_t>(s)];
        row.Manager = std::make_unique<TuxBarManager>(library, &forms[s]);
        BuildBarModel(*row.Manager);
        row.Manager->SetStyle(styles[s]);
        AssignImages(*row.Manager, row.Images);
        auto* label = new QLabel(QString::fromLatin1(names[s]), &sheet);
        label->move(8, y);
        label->adjustSize();
        y += label->height() + 4;
        TuxBar* toolbar = row.Manager->FindBar("Standard Toolbar");
        TuxBar* palette = row.Manager->FindBar("Tool Palette");
        if (toolbar == nullptr || palette == nullptr) return 1;
        row.Toolbar = new PlainBarControl(*row.Manager, toolbar->ItemLinks(), &sheet);
        row.Toolbar->Images = row.Images;
        row.Toolbar->DockingStyle = BarDock::Top;
        ShowStates(*row.Toolbar, true);
        row.Toolbar->move(8, y);
        row.Palette = new PlainBarControl(*row.Manager, palette->ItemLinks(), &sheet);
        row.Palette->Images = row.Images;
        row.Palette->DockingStyle = BarDock::Left;
        ShowStates(*row.Palette, false);
        row.Toolbar->show();
        row.Palette->show();
        width = std::max(width, 8 + row.Toolbar->width() + 8);
        y += row.Toolbar->height() + 12;
    }
    // The palettes stand side by side below the toolbars.
    int x = 8, bottom = y;
    for (int s = 0; s < 3; ++s) {
        StyleRow& row = rows[static_cast<std::size_t>(s)];
        auto* label = new QLabel(QString::fromLatin1(names[s]), &sheet);
        label->move(x, y);
        label->adjustSize();
        row.Palette->move(x, y + label->height() + 4);
        bottom = std::max(bottom, row.Palette->y() + row.Palette->height() + 8);
        x += std::max(row.Palette->width(), label->width()) + 24;
    }
    width = std::max(width, x);
    sheet.resize(std::max(width, 400), bottom);

    const QString out = QString::fromLocal8Bit(argv[1]);
    QString out2 = out;
    out2.replace(QStringLiteral(".png"), QStringLiteral("-2x.png"));
    bool ok = true;
    for (const qreal ratio : {1.0, 2.0}) {
        QImage image((QSizeF(sheet.size()) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::gray);
        sheet.render(&image);
        ok = image.save(ratio == 1.0 ? out : out2) && ok;
    }
    if (!show) return ok ? 0 : 1;
    sheet.show();
    return app.exec();
}
