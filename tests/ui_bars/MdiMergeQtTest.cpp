#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <map>

#include <gtest/gtest.h>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "common/EventLoopWait.h"
#include "ui/bars/MdiMergeWatcher.h"

namespace qv {
namespace {

struct ListBar : MergeMenuBarPort {
    std::vector<TuxBarItem*> links;
    bool visible = true, lock = false;
    int LinkCount() const override { return static_cast<int>(links.size()); }
    TuxBarItem& LinkItem(int i) const override { return *links.at(static_cast<std::size_t>(i)); }
    void AddLinkFrom(const MergeMenuBarPort& S, int i) override { InsertLink(LinkCount(), S.LinkItem(i)); }
    void InsertLink(int i, TuxBarItem& Item) override {
        ++Item.ShownLinkCount;
        links.insert(links.begin() + i, &Item);
    }
    void DeleteLink(int i) override {
        --links.at(static_cast<std::size_t>(i))->ShownLinkCount;
        links.erase(links.begin() + i);
    }
    bool Visible() const override { return visible; }
    void SetVisible(bool v) override { visible = v; }
    bool LockUpdate() const override { return lock; }
    void SetLockUpdate(bool v) override { lock = v; }
    void Relayout() override {}
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto* i : links) out.push_back(i->ClassName() == "TSystemMenuSubItem" ? "[sys]" : i->Name);
        return out;
    }
};

using Names = std::vector<std::string>;

TEST(MdiMergeWatcher, FollowsTheChildWindowsOfAnMdiArea) {
    QMdiArea area;
    area.resize(600, 400);
    auto* formA = new QWidget;
    auto* formB = new QWidget;
    QMdiSubWindow* subA = area.addSubWindow(formA);
    QMdiSubWindow* subB = area.addSubWindow(formB);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    BarLibrary lib;
    TuxBarManager frame(lib, &area);
    TuxBarManager childA(lib, formA);  // B is a document window without a manager
    std::map<const TuxBarManager*, ListBar> bars;
    bars[&frame].InsertLink(0, frame.AddItem("File"));
    bars[&childA].InsertLink(0, childA.AddItem("Edit"));
    MdiMergeWatcher watcher(area, frame, [&](TuxBarManager& m) { return &bars[&m]; });

    subA->show();
    subB->show();
    area.setActiveSubWindow(subA);
    subA->showMaximized();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bars[&frame].Names().size() == 3; }));
    EXPECT_EQ(bars[&frame].Names(), (Names{"[sys]", "File", "Edit"}));
    EXPECT_FALSE(bars[&childA].visible);
    EXPECT_EQ(watcher.Merger().SystemMenuWindow(), formA);

    // Another child takes over maximised: only its system menu, A's bar comes back.
    area.setActiveSubWindow(subB);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return watcher.Merger().SystemMenuWindow() == formB; }));
    EXPECT_EQ(bars[&frame].Names(), (Names{"[sys]", "File"}));
    EXPECT_TRUE(bars[&childA].visible);

    subB->showNormal();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bars[&frame].Names() == Names{"File"}; }));
    EXPECT_TRUE(lib.TemporaryItems().empty());
}

TEST(MdiMergeWatcher, AMaximisedChildLosesItsTitleBarWithoutAQtMenuBarBeingMade) {
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(600, 400);
    auto* form = new QWidget;
    QMdiSubWindow* sub = area->addSubWindow(form);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    BarLibrary lib;
    TuxBarManager frame(lib, &main);
    ListBar bar;
    MdiMergeWatcher watcher(*area, frame, [&](TuxBarManager&) { return &bar; });
    sub->show();
    area->setActiveSubWindow(sub);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return form->isVisible(); }));
    const int titled = form->geometry().top();
    EXPECT_GT(titled, 0);

    sub->showMaximized();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return watcher.Merger().SystemMenuWindow() == form; }));
    EXPECT_EQ(form->mapTo(area->viewport(), QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(form->size(), area->viewport()->size());
    EXPECT_EQ(main.findChild<QMenuBar*>(), nullptr);

    sub->showNormal();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return watcher.Merger().SystemMenuWindow() == nullptr; }));
    EXPECT_EQ(form->geometry().top(), titled);
}

TEST(MdiMergeWatcher, SystemMenuEntriesAndTheDefaultCommand) {
    QMdiArea area;
    QMdiSubWindow* sub = area.addSubWindow(new QWidget);
    area.show();
    sub->show();
    ASSERT_NE(sub->systemMenu(), nullptr);
    const auto entries = SystemMenuEntriesOf(*sub->systemMenu());
    const auto def = SystemMenuDefaultCommand(entries);
    ASSERT_TRUE(def.has_value());
    const SystemMenuEntry& close = entries[static_cast<std::size_t>(*def)];
    EXPECT_EQ(StripAccelerators(SplitMenuText(close.Text).Caption), "Close");
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const SystemMenuEntry& e) { return e.Separator; }));

    // A double click on the system-menu entry runs it: the child closes.
    QPointer<QMdiSubWindow> alive(sub);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    RunSystemCommand(*sub, *def);
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return alive.isNull(); }));
}

}  // namespace
}  // namespace qv
