// A test window with the extended items the program itself does not use: a tree-view combo, an
// image combo, a spin edit, a progress item and two control containers (one hosting a slider, one
// without a widget showing its placeholder), on a toolbar in each of the three manager styles.
// With "open" the tree-view combo of the first bar drops down; with a file name the screen is
// written to it once the windows are shown.
//   quorvanta_ext_items_showcase [plain|open] [<out.png>]
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSpinProgressItems.h"
#include "bars/BarTreeImageCombos.h"
#include "bars/Bars.h"
#include "bars/ButtonControl.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/EditControl.h"
#include "ui/bars/ExtControls.h"
#include "ui/bars/PlainBarControl.h"

namespace {

using namespace qv;

// One toolbar of the window and what it keeps alive. The manager owns the items, while the slider
// and its wrapper belong to this struct. The bar window is a raw pointer because it is a child of
// the form, and main deletes it by hand.
struct StyleBar {
    std::unique_ptr<TuxBarManager> manager;
    std::unique_ptr<QSlider> slider;
    std::unique_ptr<QtHostedControl> hosted;
    PlainBarControl* window = nullptr;
    TuxBarTreeViewCombo* tree = nullptr;
};

// Needs S.manager set beforehand. The bar made here is the one main reaches as Bar(0), so it has
// to be the first bar added to the manager.
void Fill(StyleBar& S, TuxBarImageList& Images) {
    TuxBarManager& m = *S.manager;
    TuxBar& bar = m.AddBar("Extended Items");
    auto add = [&](TuxBarItem& item) { bar.ItemLinks().Add().SetItem(&item); };

    // This combo must stay the first item linked to the bar: the "open" callback in main looks for
    // it at ItemLinks()[0].
    auto& tree = m.Add<TuxBarTreeViewCombo>("uxBarTreeViewCombo1", 0);
    tree.SetCaption("Phase");
    tree.SetWidth(130);
    tree.SetImages(&Images);
    TuxBarTreeNode& samples = tree.Items().Add("Samples");
    // Image indexes follow the order in which main adds the three pictures: 0 for the group nodes,
    // 1 for the samples, 2 for the standards.
    samples.SetImageIndex(0);
    for (const char* n : {"Quartz", "Corundum", "Calcite"}) tree.Items().AddChild(&samples, n).SetImageIndex(1);
    TuxBarTreeNode& standards = tree.Items().Add("Standards");
    standards.SetImageIndex(0);
    for (const char* n : {"Silicon", "LaB6"}) tree.Items().AddChild(&standards, n).SetImageIndex(2);
    tree.FullExpand = true;
    tree.SetText("Quartz");
    add(tree);
    S.tree = &tree;

    auto& image = m.Add<TuxBarImageCombo>("uxBarImageCombo1", 0);
    image.SetWidth(110);
    image.SetImages(&Images);
    image.AddItem("Profile", 1);
    image.AddItem("Peaks", 2);
    image.AddItem("Plain");
    image.SetItemIndex(0);
    add(image);

    auto& spin = m.Add<TuxBarSpinEdit>("uxBarSpinEdit1", 0);
    spin.SetWidth(80);
    spin.SetMinValue(-10);
    spin.SetMaxValue(10);
    spin.SetValue(8);
    spin.SetPrefix(" mm");
    add(spin);

    auto& progress = m.Add<TuxBarProgressItem>("uxBarProgressItem1", 0);
    progress.SetCaption("Load");
    progress.SetPosition(60);
    add(progress);

    auto& host = m.Add<TuxBarControlContainerItem>("uxBarControlContainerItem1", 0);
    // The slider is created without a Qt parent, so S owns it alone. The wrapper refers to it and
    // therefore has to be released first.
    S.slider = std::make_unique<QSlider>(Qt::Horizontal);
    S.slider->setObjectName("TrackBar1");
    S.slider->setRange(0, 10);
    S.slider->setValue(4);
    S.slider->resize(100, 20);
    S.hosted = std::make_unique<QtHostedControl>(*S.slider);
    host.SetControl(S.hosted.get());
    add(host);

    // SetControl is left out on purpose here, which leaves this container without a widget.
    auto& empty = m.Add<TuxBarControlContainerItem>("uxBarControlContainerItem2", 0);
    add(empty);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The mode word has to come first even when only the picture is wanted, as in "plain
    // shot.png", because the file name is read from the second argument.
    const bool open = argc > 1 && std::strcmp(argv[1], "open") == 0;
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    BarLibrary library;
    RegisterItemControls(library);
    RegisterExtControls(library);
    BarExtItemsUnit unit(library);
    unit.Start();
    BarExtControlsUnit controls(library);
    BarTimers timers;
    QtBarSelectDialogs dialogs;
    controls.Dialogs = &dialogs;
    controls.Timers = &timers;
    controls.DoubleClickTime = QApplication::doubleClickInterval();
    controls.ResourceGlyph = QtResourceGlyph;
    TuxBarImageList images(16, 16);
    for (const char* key : {"background", "calcprofile", "candidate"}) images.Add(key);

    QWidget form;
    form.setWindowTitle("Extended items");
    auto* layout = new QVBoxLayout(&form);
    // Only the addresses matter: each manager gets a different element, though all three hold
    // zero.
    static const char tags[3] = {0, 0, 0};
    std::vector<StyleBar> bars(3);
    const TuxBarManagerStyle styles[3] = {bmsStandard, bmsEnhanced, bmsFlat};
    const char* names[3] = {"standard", "enhanced", "flat"};
    for (int i = 0; i < 3; ++i) {
        // The manager comes before Fill, which adds items to it, and Fill before the bar window,
        // which is built on the links of Bar(0).
        bars[i].manager = std::make_unique<TuxBarManager>(library, &tags[i]);
        bars[i].manager->SetStyle(styles[i]);
        Fill(bars[i], images);
        layout->addWidget(new QLabel(names[i], &form));
        auto* w = new PlainBarControl(*bars[i].manager, bars[i].manager->Bar(0).ItemLinks(), &form);
        w->DockingStyle = BarDock::Top;
        w->AdjustBarSize();
        // Pins the size AdjustBarSize has just worked out; otherwise the layout would stretch the
        // bar to the width of the form.
        w->setFixedSize(w->size());
        layout->addWidget(w);
        w->show();
        bars[i].window = w;
    }
    layout->addStretch();
    form.resize(760, 360);
    form.move(40, 40);
    form.show();

    if (open) {
        // Runs once the event loop is going, and half a second before the screen is grabbed at 700
        // ms, so the opened list has time to appear.
        QTimer::singleShot(200, &form, [&] {
            TuxBarItemLink* link = bars[0].manager->Bar(0).ItemLinks()[0];
            // The cast gives null if the first link has no control or one of another type, and
            // then nothing is opened.
            if (auto* c = dynamic_cast<TuxBarTreeViewComboControl*>(link->Control())) {
                bars[0].window->EnterMenuMode();
                bars[0].window->SelectControl(c);
                c->Press();
                c->SetDroppedDown(true);
            }
        });
    }
    if (!out.isEmpty()) {
        QTimer::singleShot(700, &form, [&] {
            QScreen* screen = QGuiApplication::primaryScreen();
            // Window 0 means the whole screen, so a drop-down that is a window of its own is in
            // the picture too.
            const QPixmap shot = screen->grabWindow(0);
            shot.save(out);
            app.quit();
        });
    }
    const int result = app.exec();
    for (StyleBar& b : bars) {
        // The widgets go before the items that borrow them, the bar windows before their managers.
        b.hosted.reset();
        b.slider.reset();
        // Left to the form, the window would go too late: bars is declared after form, so its
        // managers are destroyed first. Deleting a child also takes it off its parent's list, so
        // the form does not delete it again.
        delete b.window;
    }
    return result;
}
