#include <filesystem>
#include <memory>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "ui/document/DocumentWindow.h"

namespace qv {
namespace {

TEST(DocumentWindow, ShowsItsDocumentAndClosesOnlyWhenTheControllerAgrees) {
    test::TempConfig config;
    TUserSettings::Load(true);
    GetUserSettings().TempFolder = config.Folder();
    GetUserSettings().TemplateDirectory = config.Path("templates/");
    RecordingNotifier notifier;
    ScopedNotifier scoped(notifier);
    MainWindowServices mainWindow;
    DocumentFileChooser chooser;  // every dialog cancelled

    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMdiArea area;
    area.show();

    auto* window = new DocumentWindow(mainWindow, chooser);
    QPointer<QMdiSubWindow> sub = DocumentWindow::AddToArea(area, window);
    sub->show();
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Untitled1.CAF"));
    EXPECT_EQ(window->SummaryText().left(9), QStringLiteral("1 scan(s)"));

    window->Controller().DoUndoBackUp("Edit");
    ASSERT_TRUE(window->Doc().Modified);
    notifier.Answer(mbCancel);
    EXPECT_FALSE(sub->close());
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(notifier.MessageTexts().back(), "Do you want to save the changes you made to Untitled1.CAF?");
    // Yes leads to Save As, which is cancelled: the window stays.
    notifier.Answer(mbYes);
    EXPECT_FALSE(sub->close());

    notifier.Answer(mbNo);
    EXPECT_TRUE(sub->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(UndoFileName(1, 1)));
}

}  // namespace
}  // namespace qv
