#pragma once
// A docked toolbar of 800 x 30 pixels without a display, and a link of an item shown on a bar by
// the recording control the test registered for it.
#include <gtest/gtest.h>

#include "bars/BarItem.h"
#include "bars/BarItemLinks.h"

namespace qv::test {

struct DockedToolbarWindow : TuxBarLinksWindow {
    bool IsToolbar() const override { return true; }
    bool IsDockedToolbar() const override { return true; }
    bool IsVisible() const override { return true; }
    void Relayout() override {}
    void PostRelayout() override {}
    TRect ClientRect() const override { return {0, 0, 800, 30}; }
};

// Adds a link of Item to Links and makes its control, a Recorder with its events cleared.
template <class Recorder>
Recorder& ShowLink(TuxBarItemLinks& Links, TuxBarItem& Item) {
    TuxBarItemLink& l = Links.Add();
    l.SetItem(&Item);
    l.CreateControl();
    auto* c = dynamic_cast<Recorder*>(l.Control());
    EXPECT_NE(c, nullptr);
    c->events.clear();
    return *c;
}

}  // namespace qv::test
