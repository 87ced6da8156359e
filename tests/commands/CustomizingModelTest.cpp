// Customising on the program's own bar model: descriptions for the dialog and the reset of the
// usage data from the designed definition.
#include <gtest/gtest.h>

#include <memory>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Customizing.h"
#include "commands/BarModel.h"
#include "commands/Commands.h"
#include "core/Notifier.h"

namespace qv {
namespace {

TEST(CustomizingModel, EveryButtonTakesItsHintAsItsDescription) {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m(lib, &form);
    BuildBarModel(m);
    int described = 0;
    for (int i = 0; i < m.ItemCount(); ++i) EXPECT_TRUE(m.Item(i).Description.empty());
    TakeHintsAsDescriptions(m);
    for (int i = 0; i < m.ItemCount(); ++i) {
        const TuxBarItem& item = m.Item(i);
        if (dynamic_cast<const TuxBarButton*>(&item) == nullptr) continue;
        EXPECT_EQ(item.Description, item.Hint) << item.Name;
        if (!item.Description.empty()) ++described;
    }
    EXPECT_GT(described, 50);
    const Command& first = MainCommands().front();
    EXPECT_EQ(m.FindItemByName(first.Name)->Description, std::string(first.Hint));
}

TEST(CustomizingModel, ResetUsageDataRestoresTheDesignedRecentMarks) {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m(lib, &form);
    BuildBarModel(m);
    auto* file = dynamic_cast<TuxBarSubItem*>(m.FindItemByName("mniFile"));
    ASSERT_NE(file, nullptr);
    ASSERT_GE(file->ItemLinks().Count(), 2);
    TuxBarItemLinks& toolbar = m.Bar(1).ItemLinks();
    ASSERT_GE(toolbar.Count(), 1);
    file->ItemLinks()[1]->SetMostRecentlyUsed(false);
    toolbar[0]->SetMostRecentlyUsed(false);
    // A user's own link beyond the designed ones keeps its mark.
    TuxBarItemLink& extra = file->ItemLinks().Add();
    extra.SetItem(&m.Item(0));
    extra.SetMostRecentlyUsed(false);

    ResetUsageData(m, nullptr);  // no designed definition: nothing happens
    EXPECT_FALSE(toolbar[0]->MostRecentlyUsed());

    RecordingNotifier notes;
    ScopedThreadNotifier scope(notes);
    int reads = 0;
    auto read = [&] {
        ++reads;
        return BuildDesignedCopy(lib);
    };
    notes.Answer(mbNo);
    EXPECT_FALSE(AskResetUsageData(m, read));
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(file->ItemLinks()[1]->MostRecentlyUsed());
    notes.Answer(mbYes);
    EXPECT_TRUE(AskResetUsageData(m, read));
    EXPECT_EQ(reads, 1);
    ASSERT_EQ(notes.Messages(MsgKind::Warning).size(), 2u);
    const Message q = notes.Messages(MsgKind::Warning)[0];
    EXPECT_EQ(q.text.substr(0, 57), "This will delete the record of the commands you've used i");
    EXPECT_EQ(q.buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(q.defaultButton, mbNo);
    EXPECT_TRUE(file->ItemLinks()[1]->MostRecentlyUsed());
    EXPECT_TRUE(toolbar[0]->MostRecentlyUsed());
    EXPECT_FALSE(extra.MostRecentlyUsed());
    EXPECT_FALSE(m.LockUpdate());
}

}  // namespace
}  // namespace qv
