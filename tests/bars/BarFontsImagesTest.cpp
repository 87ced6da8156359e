// The managers' fonts and image lists, without a display.
#include <gtest/gtest.h>

#include <memory>

#include "bars/BarButtons.h"
#include "bars/BarFonts.h"
#include "bars/BarImages.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"

namespace qv {
namespace {

// The two fonts are plain mutable fields, so a test can change the system's fonts after the
// manager exists and then check when the manager picks the change up.
struct SystemFonts : BarSystemFonts {
    BarFont menu{"Menu Sans", -12, 400};
    BarFont iconTitle{"Title Sans", -13, 400};
    BarFont MenuFont() const override { return menu; }
    BarFont IconTitleFont() const override { return iconTitle; }
};

struct BarFontsTest : ::testing::Test {
    // Only the address counts: it stands for the owner window the manager is built for.
    const char form = 0;
    SystemFonts system;
    BarLibrary lib;
    // Held by pointer because construction has to wait for SetUp. A direct member would be built
    // before the fixture's system fonts were in the library. Being declared after lib, it is also
    // destroyed before it.
    std::unique_ptr<TuxBarManager> m;
    int told = 0;
    void SetUp() override {
        lib.SystemFonts = &system;
        m = std::make_unique<TuxBarManager>(lib, &form);
        // Registered after construction, so told counts only the changes a test makes itself.
        m->AddFontListener([this] { ++told; });
    }
};

TEST_F(BarFontsTest, ANewManagerUsesTheMenuFontAndDrawsAtTheIconTitleHeight) {
    EXPECT_TRUE(m->UseSystemFont);
    EXPECT_EQ(m->Font(), system.menu);
    EXPECT_EQ(m->BarFontHandle().Name, "Menu Sans");
    // Name and height come from different system fonts: the name from the menu font, the height
    // from the icon title font.
    EXPECT_EQ(m->BarFontHandle().Height, -13);
    EXPECT_EQ(&m->GetFontHandle(), &m->BarFontHandle());
}

TEST_F(BarFontsTest, AFontGivenByTheProgramEndsTheSystemFontAndKeepsTheMenuHeightWhileScaled) {
    m->SetFont({"Mono", -20, 700});
    EXPECT_FALSE(m->UseSystemFont);
    // While scaled, the requested -20 is dropped: the font takes -12 from the menu font and the
    // bar font -13 from the icon title font. Name and weight stay as requested.
    EXPECT_EQ(m->Font(), (BarFont{"Mono", -12, 700}));
    EXPECT_EQ(m->BarFontHandle(), (BarFont{"Mono", -13, 700}));
    // One call gives one notification, although it ended the system font and changed two fonts.
    EXPECT_EQ(told, 1);

    // Not scaled: the font and the bar font are plain copies.
    m->SetScaled(false);
    m->SetFont({"Mono", -20, 700});
    EXPECT_EQ(m->Font().Height, -20);
    EXPECT_EQ(m->BarFontHandle(), m->Font());

    // Scaled again without the system font: only the menu font's height comes back.
    m->SetScaled(true);
    EXPECT_EQ(m->Font(), (BarFont{"Mono", -12, 700}));
    EXPECT_FALSE(m->UseSystemFont);
    m->SetUseSystemFont(true);
    EXPECT_EQ(m->Font(), system.menu);
}

TEST_F(BarFontsTest, SystemFontChangesReachTheManagerAndItsListeners) {
    struct Case {
        bool useSystemFont, scaled;
        BarFont font;  // after the system's fonts changed
    };
    const Case cases[] = {
        {true, true, {"New Menu", -16, 400}},
        {false, true, {"Mono", -16, 400}},    // only the height
        {false, false, {"Mono", -20, 400}},   // nothing
    };
    for (const Case& c : cases) {
        // Each case starts again from the old menu font, set before the manager is touched, so
        // that the later -16 is a real change.
        system.menu = {"Menu Sans", -12, 400};
        m->SetScaled(c.scaled);
        m->SetUseSystemFont(c.useSystemFont);
        // Skipped for the system font case, because SetFont would switch UseSystemFont off.
        if (!c.useSystemFont) m->SetFont({"Mono", -20, 400});
        system.menu = {"New Menu", -16, 400};
        system.iconTitle.Height = -8;  // the bar font never drops below 11 pixels
        // The calls that prepare the case may notify too, so counting starts just before
        // ApplySystemFont.
        told = 0;
        m->ApplySystemFont();
        EXPECT_EQ(m->Font(), c.font) << c.useSystemFont << c.scaled;
        // Scaled, the icon title height of -8 is held at -11. Unscaled, the bar font simply has
        // the font's own height, -20 in the last case.
        EXPECT_EQ(m->BarFontHandle().Height, c.scaled ? -11 : c.font.Height);
        EXPECT_EQ(m->UseSystemFont, c.useSystemFont);
        EXPECT_EQ(told, c.useSystemFont || c.scaled ? 1 : 0);
        // The preparation above resets only the menu font, so the icon title height is put back
        // here for the next case.
        system.iconTitle.Height = -13;
    }
}

TEST_F(BarFontsTest, AListenerMayLeaveWhileItIsTold) {
    int second = 0, id2 = 0;
    // id2 is captured by reference: it is still 0 here and gets its value on the next line, before
    // any notification runs.
    const int id1 = m->AddFontListener([&] { m->RemoveFontListener(id2); });
    id2 = m->AddFontListener([&] { ++second; });
    m->SetFont({"Mono", -20, 400});
    // The removal counts at once: the second listener is skipped even in the round that was
    // already running when it was removed.
    EXPECT_EQ(second, 0);
    m->RemoveFontListener(id1);
    m->SetFont({"Mono", -20, 400});
    // Still 0 with the first listener gone, so the removal was lasting and not just a skip in one
    // round.
    EXPECT_EQ(second, 0);
}

TEST(BarFonts, VerticalBarsTurnTheirFontByMinusNinetyDegrees) {
    const BarFont f{"Sans", -11, 400};
    // Escapement is in tenths of a degree, so -900 is the quarter turn.
    EXPECT_EQ(RotatedBarFont(f).Escapement, -900);
    EXPECT_EQ(RotatedBarFont(f).Name, "Sans");
}

// ---------------------------------------------------------------- image lists

struct GlyphControl : TuxBarItemControl {
    int* glyphs;
    const TuxBarManager* manager;
    int* lockedGlyphs;
    GlyphControl(int* g, int* l, const TuxBarManager* m) : glyphs(g), manager(m), lockedGlyphs(l) {}
    void GlyphChanged() override {
        ++*glyphs;
        // Counts the calls that arrive while the manager's update lock is held. When both counters
        // agree, each refresh ran under the lock.
        if (manager->LockUpdate()) ++*lockedGlyphs;
    }
};

struct TestWindow : TuxBarLinksWindow {
    void EnterKeyboardMode(TuxBarItemControl&) override {}
    bool IsToolbar() const override { return true; }
    bool IsDockedToolbar() const override { return true; }
    bool IsVisible() const override { return true; }
    void Relayout() override {}
    void PostRelayout() override {}
    TRect ClientRect() const override { return {0, 0, 500, 30}; }
};

struct BarImagesTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    TuxBar& bar = m.AddBar("Bar");
    TestWindow window;
    int glyphs = 0, locked = 0;
    TuxBarButton& open = m.Add<TuxBarButton>("Open", 0);
    TuxBarButton& save = m.Add<TuxBarButton>("Save", 0);
    TuxBarButton& text = m.Add<TuxBarButton>("Text", 0);  // no image

    void SetUp() override {
        open.SetImageIndex(0);
        save.SetImageIndex(1);
        // Has to be registered before CreateControl runs below, so that the links get controls
        // that count their calls.
        lib.RegisterControlMaker("TuxBarButtonControl", [this](TuxBarItemLink&) {
            return std::make_unique<GlyphControl>(&glyphs, &locked, &m);
        });
        bar.ItemLinks().SetBarControl(&window);
        for (TuxBarItem* item : {static_cast<TuxBarItem*>(&open), static_cast<TuxBarItem*>(&save),
                                 static_cast<TuxBarItem*>(&text)}) {
            // One link and one control per item, so a single refresh adds exactly one to glyphs
            // for each item with an image. The totals in the tests rest on this.
            TuxBarItemLink& l = bar.ItemLinks().Add();
            l.SetItem(item);
            l.CreateControl();
        }
    }
};

TEST_F(BarImagesTest, HasImageNeedsTheImagesAndAnIndexInsideThem) {
    TuxBarImageList images;
    EXPECT_FALSE(open.HasImage());  // no list
    m.SetImages(&images);
    images.Add("open");
    EXPECT_TRUE(open.HasImage());
    EXPECT_FALSE(save.HasImage());  // index 1 of one picture
    EXPECT_FALSE(text.HasImage());  // -1
    EXPECT_EQ(images.IndexOf("open"), 0);
    EXPECT_EQ(images.IndexOf("save"), -1);
    EXPECT_EQ(images.Key(1), "");
}

TEST_F(BarImagesTest, ChangesOfAWatchedListRefreshTheGlyphsOfItemsWithImagesUnderTheLock) {
    TuxBarImageList images, hot, large(32, 32), other;
    m.SetImages(&images);
    EXPECT_EQ(glyphs, 2);  // Open and Save, not Text
    m.SetHotImages(&hot);
    m.SetLargeImages(&large);
    glyphs = locked = 0;
    for (TuxBarImageList* list : {&images, &hot, &large}) list->Add("open");
    // Three lists with one addition each, times the two items with an image index.
    EXPECT_EQ(glyphs, 6);
    EXPECT_EQ(locked, 6);
    EXPECT_FALSE(m.LockUpdate());  // restored
    glyphs = 0;
    other.Add("save");  // not the manager's
    EXPECT_EQ(glyphs, 0);

    // A list dropped from the manager no longer reaches it; one used twice until both let go.
    m.SetImages(&hot);
    glyphs = 0;
    images.Add("save");
    EXPECT_EQ(glyphs, 0);
    m.SetHotImages(nullptr);
    glyphs = 0;
    hot.Add("save");  // still the images
    EXPECT_EQ(glyphs, 2);
}

TEST_F(BarImagesTest, AListGoingAwayIsDroppedFromTheManager) {
    {
        TuxBarImageList images;
        m.SetImages(&images);
        // The same list in two roles: when it is destroyed at the end of the block, both pointers
        // have to be cleared.
        m.SetLargeImages(&images);
        images.Add("open");
    }
    EXPECT_EQ(m.Images(), nullptr);
    EXPECT_EQ(m.LargeImages(), nullptr);
    EXPECT_FALSE(open.HasImage());
    // A manager going first leaves the list unharmed.
    TuxBarImageList images;
    {
        const char form2 = 0;
        TuxBarManager second(lib, &form2);
        // The manager dies before the list here. It must stop watching on its way out, or the Add
        // below would call into a destroyed object.
        second.SetImages(&images);
    }
    images.Add("save");
    EXPECT_EQ(images.Count(), 1);
}

}  // namespace
}  // namespace qv
