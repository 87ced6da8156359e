// Reference Patterns > Retrieve Pattern by > Restrictions...: the restriction editor in its loading
// use, opened from the main window's command, loads what the set admits into the document's
// pattern list and keeps the sets when it closes.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "commands/Commands.h"
#include "refdb/ReferencePattern.h"
#include "refdb/Restrictions.h"
#include "ui/document/DocumentWindow.h"
#include "ui/refdb/EditRestrictionsDialog.h"

namespace qv::test {
namespace {

// The visible restriction editors.
std::vector<EditRestrictionsDialog*> OpenEditors() {
    std::vector<EditRestrictionsDialog*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<EditRestrictionsDialog*>(w); d && d->isVisible()) open.push_back(d);
    return open;
}

class RestrictionsFromMenu : public ShellFixture {};

TEST_F(RestrictionsFromMenu, LoadFillsThePatternListAndTheSetsAreKept) {
    TfrmMain main;
    main.show();
    main.OpenFile(Scan("CORUNDUM.RD"));
    DocumentWindow* w = main.ActiveDocumentWindow();
    ASSERT_NE(w, nullptr);
    main.Commands().UpdateAll();
    QAction* action = main.Commands().Action("actRestrictions");
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    ASSERT_EQ(OpenEditors().size(), 1u);
    EditRestrictionsDialog* editor = OpenEditors()[0];
    EXPECT_EQ(editor->windowTitle(), "Retrieve Patterns by Restrictions - [Default]");
    EXPECT_TRUE(w->Doc().Busy());  // until the editor closes
    // A second command brings the same window forward.
    action->trigger();
    ASSERT_EQ(OpenEditors().size(), 1u);

    QLineEdit* all = editor->ElementEdit(eeAllOf);
    editor->Form().ElementEditChange(eeAllOf, "al, o");
    editor->Form().ElementEditExit(eeAllOf);
    EXPECT_EQ(all->text(), "O,Al");
    editor->findChild<QPushButton*>("cmdAction")->click();

    const auto& patterns = w->Controller().Doc().SearchParameter.Patterns;
    ASSERT_FALSE(patterns.empty());
    bool corundum = false;
    for (const auto& item : patterns) {
        ASSERT_TRUE(item.Pattern);
        const TElementSet elements = item.Pattern->GetElements();
        EXPECT_TRUE(elements.test(8) && elements.test(13)) << item.Pattern->GetReferenceCode();
        corundum = corundum || item.Pattern->GetChemicalName() == "Aluminum Oxide" ||
                   item.Pattern->GetReferenceCode() == "90-000-0001";
    }
    EXPECT_TRUE(corundum);
    EXPECT_TRUE(notifier_.MessageTexts().empty());

    editor->findChild<QPushButton*>("cmdClose")->click();
    EXPECT_TRUE(OpenEditors().empty());
    EXPECT_FALSE(w->Doc().Busy());
    auto stored = TColPSRestrictions::Create(UserRegistry());
    EXPECT_EQ(stored->GetCurrentName(), "Untitled");
    EXPECT_EQ(ElementSetToStr(stored->GetAllOfElements()), "O,Al");
    // The window goes once the close has run its course.
    QTRY_VERIFY(w->findChild<QObject*>("LoadRestrictions", Qt::FindDirectChildrenOnly) == nullptr);
}

}  // namespace
}  // namespace qv::test
