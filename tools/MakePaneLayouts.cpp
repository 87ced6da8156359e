// Writes the default pane layouts of the document window, "HighRes.dat", "MidRes.dat" and
// "LowRes.dat", into a folder (the repository's data/ folder when run by hand):
//
//   quorvanta_make_pane_layouts <folder>
//
// Each is the stream of our own dock site: the main graphics at the top, the lists pane below it
// and the additional graphics at the bottom, sized for the client area a maximized document
// window has on a screen of that class. The list panes stay on the lists pane's tabs.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "document/PaneDocking.h"

namespace {

struct Size {
    const char* file;
    int width, height;      // the dock site
    double main, lists;     // shares of the height; the additional graphics takes the rest
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    using namespace qv;
    const Size sizes[] = {
        {"HighRes.dat", 1400, 900, 0.55, 0.30},
        {"MidRes.dat", 1100, 640, 0.55, 0.28},
        {"LowRes.dat", 860, 440, 0.60, 0.25},
    };
    for (const Size& s : sizes) {
        PaneDocking panes(0, s.width, s.height);
        PaneLayoutStream layout = panes.SaveLayout();
        auto& zones = layout.Top.Children;  // main graphics, additional graphics, lists pane
        layout.Top.Orientation = ZoneOrientation::Horizontal;
        const int mainEdge = static_cast<int>(s.height * s.main);
        const int listsEdge = static_cast<int>(s.height * (s.main + s.lists));
        zones = {DockZone{ZoneOrientation::None, mainEdge, PaneComponentName(PaneId::MainGraphics), {}},
                 DockZone{ZoneOrientation::None, listsEdge, PaneComponentName(PaneId::PageControl), {}},
                 DockZone{ZoneOrientation::None, s.height, PaneComponentName(PaneId::SecondaryGraphics), {}}};
        const auto bytes = WritePaneLayoutStream(layout);
        std::ofstream out(std::filesystem::path(argv[1]) / s.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", s.file);
            return 1;
        }
    }
    return 0;
}
