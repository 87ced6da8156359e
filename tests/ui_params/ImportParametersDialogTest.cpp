#include <cstdlib>

#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "DialogFixture.h"
#include "core/UserSettings.h"
#include "params/GridSettingsContainer.h"
#include "params/SaveDocAsSet.h"
#include "params/UserBatch.h"
#include "ui/params/ImportParametersDialog.h"

namespace qv {
namespace {

using test::Action;
using test::DialogTest;

QTreeWidgetItem* Root(QTreeWidget* tree, const QString& caption) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == caption) return tree->topLevelItem(i);
    return nullptr;
}

QStringList Children(QTreeWidgetItem* root) {
    QStringList names;
    for (int i = 0; root && i < root->childCount(); ++i) names << root->child(i)->text(0);
    return names;
}

TEST_F(DialogTest, ImportDialogShowsBothSidesAndMovesSets) {
    const std::string file = config_.Path("other.ini");
    test::WriteFileBytes(file, "");
    auto saveDoc = TColPSSaveDocAs::CreateFromFile(file);
    for (const char* n : {"Zeta", "Alpha"}) saveDoc->AddParameterSet(saveDoc->CopyCurrentAs(n));
    saveDoc->SaveToFile(file);
    auto mine = TColPSSaveDocAs::Create(UserRegistry());
    mine->AddParameterSet(mine->CopyCurrentAs("Zeta"));
    mine->Save(UserRegistry());

    TGridSettingsContainer layouts(UserRegistry());
    TfrmImportParameters dialog(nullptr,
                                {Action("actSaveDoc", "Save Document", "TColPSSaveDocAs", cuEdit),
                                 Action("actSetUserBatches", "Edit User Batches...", "TColPSUserBatch", cuIndirectEdit)},
                                {}, UserRegistry(), GetUserSettings(), layouts);
    dialog.ReadCurrentParameterSets();
    EXPECT_EQ(Children(Root(dialog.CurrentTree(), "Save Document")), (QStringList{"Default", "Zeta"}));
    EXPECT_EQ(dialog.ImportTree()->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.AddAllButton()->isEnabled());

    dialog.ChooseFile = [&] { return file; };
    dialog.cmdSelectFileClick();
    EXPECT_TRUE(dialog.AddAllButton()->isEnabled());
    EXPECT_FALSE(dialog.AddButton()->isEnabled());
    QTreeWidgetItem* fileRoot = Root(dialog.ImportTree(), "Save Document");
    EXPECT_EQ(Children(fileRoot), (QStringList{"Alpha", "Zeta"}));  // sorted by text
    EXPECT_EQ(fileRoot->child(0)->data(0, Qt::AccessibleDescriptionRole).toInt(), kImageImportable);
    EXPECT_EQ(fileRoot->child(1)->data(0, Qt::AccessibleDescriptionRole).toInt(), kImageNotImportable);

    // Selecting a root leaves ">" off; a set node turns it on.
    dialog.ImportTree()->setCurrentItem(fileRoot);
    EXPECT_FALSE(dialog.AddButton()->isEnabled());
    ASSERT_TRUE(dialog.SelectImportSet("TColPSSaveDocAs", "Alpha"));
    EXPECT_TRUE(dialog.AddButton()->isEnabled());
    dialog.show();
    dialog.cmdAddClick();
    QTreeWidgetItem* currentRoot = Root(dialog.CurrentTree(), "Save Document");
    EXPECT_EQ(Children(currentRoot), (QStringList{"Alpha", "Default", "Zeta"}));
    EXPECT_TRUE(currentRoot->isExpanded());
    EXPECT_EQ(currentRoot->child(0)->data(0, Qt::AccessibleDescriptionRole).toInt(), kImageImportable);
    EXPECT_EQ(Root(dialog.ImportTree(), "Save Document")->child(0)->data(0, Qt::AccessibleDescriptionRole).toInt(),
              kImageNotImportable);
    dialog.ImportTree()->expandAll();
    if (const char* out = std::getenv("QV_SHOT_DIR"))
        dialog.grab().save(QString::fromStdString(std::string(out) + "/import.png"));

    // A second file asks first; No keeps the moves.
    notifier_.Answer(mbNo);
    dialog.cmdSelectFileClick();
    EXPECT_EQ(notifier_.MessageTexts().back(), "Selecting a new import file will discard all changes, continue?");
    EXPECT_EQ(Children(Root(dialog.CurrentTree(), "Save Document")).size(), 3);

    dialog.cmdOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(TColPSSaveDocAs::Create(UserRegistry())->GetNames(), (std::vector<std::string>{"Alpha", "Default", "Zeta"}));
}

}  // namespace
}  // namespace qv
