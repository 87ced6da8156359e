// The pane-layout stream of the document window's dock site: a stream read is written back into
// bytes that read into the same layout and write the same bytes again; taken by the panes of a
// window, it leaves every pane in exactly one place, and the layout the panes write loads again
// into the same layout. The same input as the text of an exported settings value reads without
// fault.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "document/PaneDocking.h"

namespace {

void Names(const qv::DockZone& zone, std::vector<std::string>& names) {
    if (!zone.Control.empty()) names.push_back(zone.Control);
    for (const qv::DockZone& child : zone.Children) Names(child, names);
}

// Every pane sits in one place: once in the zone tree when docked in the site, once on the tabs
// when on a tab, nowhere else when floating.
bool EachPaneOnce(const qv::PaneDocking& panes) {
    std::vector<std::string> names;
    Names(panes.SiteTree(), names);
    for (qv::PaneId pane : qv::kAllPanes) {
        const auto inTree = std::count(names.begin(), names.end(), qv::PaneComponentName(pane));
        const auto onTabs = std::count(panes.Tabs().begin(), panes.Tabs().end(), pane);
        if (inTree != (panes.Place(pane) == qv::PanePlace::Site ? 1 : 0)) return false;
        if (onTabs != (panes.Place(pane) == qv::PanePlace::Tab ? 1 : 0)) return false;
    }
    return names.size() + panes.Tabs().size() <= qv::kAllPanes.size() && panes.Visible(qv::PaneId::MainGraphics);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto layout = ReadPaneLayoutStream(bytes)) {
        const auto written = WritePaneLayoutStream(*layout);
        const auto again = ReadPaneLayoutStream(written);
        QV_FUZZ_CHECK(again && *again == *layout);
        QV_FUZZ_CHECK(WritePaneLayoutStream(*again) == written);
        QV_FUZZ_CHECK(DockStreamFromIniText(DockStreamToIniText(written)) == written);

        PaneDocking panes(1, 900, 600);
        panes.LoadLayout(*layout);
        QV_FUZZ_CHECK(EachPaneOnce(panes));
        for (PaneId pane : kAllPanes)
            if (const auto rect = panes.SiteRect(pane))
                QV_FUZZ_CHECK(rect->Left >= 0 && rect->Top >= 0 && rect->Left <= rect->Right &&
                              rect->Top <= rect->Bottom && rect->Right <= 900 && rect->Bottom <= 600);
        const auto saved = WritePaneLayoutStream(panes.SaveLayout());
        PaneDocking other(1, 900, 600);
        other.LoadLayout(*ReadPaneLayoutStream(saved));
        QV_FUZZ_CHECK(EachPaneOnce(other));
        QV_FUZZ_CHECK(WritePaneLayoutStream(other.SaveLayout()) == saved);
    }
    if (const auto fromText = DockStreamFromIniText(fuzz::Input(data, size))) (void)ReadPaneLayoutStream(*fromText);
    return 0;
}
