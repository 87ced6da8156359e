// The help: the help window on the compiled help beside the program, the Help commands, and
// context help (F1, Shift+F1, menus) on real widgets.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEvent>
#include <QHelpEngine>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ShellFixture.h"
#include "MenuCommands.h"
#include "app/ActionListMain.h"
#include "app/HelpSystem.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/WhatsThis.h"
#include "commands/CommandHelp.h"
#include "commands/Commands.h"
#include "core/ContextHelp.h"
#include "core/Paths.h"
#include "ui/common/HelpContext.h"
#include "ui/common/QtText.h"
#include "ui/reports/HeaderFooterDialog.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "document/ListPanes.h"

namespace qv::test {
namespace {

// The help window on the built help file, with a collection of its own.
class HelpWindowTest : public ::testing::Test {
protected:
    QTemporaryDir cache_;
    THelpWindow window_{cache_.filePath(QStringLiteral("Tessaly.qhc"))};
    const std::string qch_ = THelpSystem::HelpFileName();
};

// Every command (with the number its menu entries and buttons ask for), every window of the
// window table and every list and settings page resolves to a page of its own: the page that
// names that number, never the start page a number without a page falls back to. A command's page
// says where the command sits and when it is unavailable; no page shows a help number.
TEST_F(HelpWindowTest, EveryCommandWindowAndDialogResolvesToItsOwnPage) {
    std::set<int> commandContexts, windowContexts;
    for (const Command& c : MainCommands()) {
        const int context = CommandHelpContext(c);
        EXPECT_NE(context, 0) << c.Name;
        commandContexts.insert(context);
    }
    for (const WindowHelpContext& w : WindowHelpContexts()) windowContexts.insert(w.Context);
    // The list dialogs set theirs themselves; the pages of the program settings and the panes.
    for (const int c : {80070, 80080, 80090, 80100, 80110, 85010, 85020, 85030, 85040, 85050, 85210, 85220, 85230,
                        85240, 85250})
        windowContexts.insert(c);
    ASSERT_TRUE(window_.ShowContext(qch_, 30010));
    const auto pageOf = [this](int context) {
        const QList<QHelpLink> pages = window_.Engine().documentsForIdentifier(QString::number(context));
        EXPECT_EQ(pages.size(), 1) << context;
        return pages.isEmpty() ? QByteArray() : window_.Engine().fileData(pages.first().url);
    };
    const auto ownPage = [](const QByteArray& page, int context) {
        return page.contains("<meta name=\"help-context\" content=\"" + QByteArray::number(context) + "\">");
    };
    for (const int context : commandContexts) {
        const QByteArray page = pageOf(context);
        EXPECT_TRUE(ownPage(page, context)) << context;
        EXPECT_TRUE(page.contains("<h2>Where you find it</h2>")) << context;
        EXPECT_TRUE(page.contains("<h2>When it is not available</h2>")) << context;
    }
    for (const int context : windowContexts) EXPECT_TRUE(ownPage(pageOf(context), context)) << context;
    // The windows and lists used most have pages written for them, with their fields.
    for (const int context : {80003, 80055, 80250, 80280, 80490, 80500, 80570, 80600, 80650, 80680, 85010, 85020,
                              85030, 85040, 85050, 85210, 85220, 85230, 85240, 85250, 16010, 16030, 16060, 26010,
                              26090, 26100})
        EXPECT_TRUE(pageOf(context).contains("<meta name=\"help-text\" content=\"written\">")) << context;

    // The page shown is the context's; a number without a page shows the start page and says so.
    EXPECT_TRUE(window_.CurrentPage().toString().endsWith("/context_30010.htm"));
    EXPECT_TRUE(window_.Browser().toPlainText().contains("Show Help"));
    EXPECT_FALSE(window_.Browser().toPlainText().contains("Help context"));
    ASSERT_TRUE(window_.ShowContext(qch_, 20030));  // a command without a number in the table
    EXPECT_TRUE(window_.Browser().toPlainText().contains("Match Intensity"));
    EXPECT_FALSE(window_.ShowContext(qch_, 12345));
    EXPECT_TRUE(window_.CurrentPage().toString().endsWith("/index.htm"));
    EXPECT_TRUE(window_.isVisible());
}

// The search-match command's page names its menu, its toolbar and the states that make it grey,
// as the command table says; the procedure page shows the pictures the build drew.
TEST_F(HelpWindowTest, CommandPagesTellWhereAndWhenAndProceduresShowTheProgram) {
    ASSERT_TRUE(window_.ShowContext(qch_, 20010));
    const QString text = window_.Browser().toPlainText();
    EXPECT_TRUE(text.contains("Analysis > Search-Match")) << R(text);
    EXPECT_TRUE(text.contains("Toolbar: Pattern Toolbar")) << R(text);
    EXPECT_TRUE(text.contains("No complete reference database is chosen")) << R(text);
    EXPECT_TRUE(text.contains("Analyze view")) << R(text);
    EXPECT_FALSE(text.contains("No document window is open.") && text.contains("It is always available")) << R(text);
    ASSERT_TRUE(window_.ShowContext(qch_, 30060));  // About: no rule
    EXPECT_TRUE(window_.Browser().toPlainText().contains("It is always available."));

    ASSERT_TRUE(window_.ShowTopic(qch_, "p_identify.htm"));
    const QByteArray page = window_.Engine().fileData(window_.CurrentPage());
    EXPECT_TRUE(page.contains("pictures/main-candidates.png"));
    const QByteArray picture = window_.Engine().fileData(window_.CurrentPage().resolved(QUrl(QStringLiteral("pictures/main-candidates.png"))));
    QImage image;
    ASSERT_TRUE(image.loadFromData(picture, "PNG"));
    EXPECT_GT(image.width(), 600);
    // Every picture of the help loads, and each page shows pictures that are there.
    const QString ns = window_.CurrentPage().host();
    const QList<QUrl> pictures = window_.Engine().files(ns, QString(), QStringLiteral("png"));
    EXPECT_GE(pictures.size(), 20);
    for (const QUrl& url : pictures) {
        QImage each;
        EXPECT_TRUE(each.loadFromData(window_.Engine().fileData(url), "PNG")) << R(url.toString());
    }
    // The file types come from the program's format table.
    ASSERT_TRUE(window_.ShowTopic(qch_, "p_open.htm"));
    EXPECT_TRUE(window_.Browser().toPlainText().contains("BRUKER binary scan"));
}

TEST_F(HelpWindowTest, NamedTopicsPopupsContentsIndexAndSearch) {
    QHelpSearchEngine* search = window_.Engine().searchEngine();
    QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
    for (const std::string_view topic : {kShowHelpTopic, kUsingHelpTopic, kCustomToolbarTopic}) {
        EXPECT_TRUE(window_.ShowTopic(qch_, std::string(topic))) << topic;
        EXPECT_TRUE(window_.CurrentPage().toString().endsWith(Q(std::string(topic)))) << topic;
        EXPECT_FALSE(window_.Browser().toPlainText().isEmpty()) << topic;
    }
    EXPECT_FALSE(window_.ShowTopic(qch_, "no_such_page.htm"));
    // Asked from a modal dialog, the window belongs to the dialog, so that the dialog does not
    // block it.
    {
        QDialog modal;
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &modal);
        EXPECT_TRUE(window_.ShowTopic(qch_, std::string(kUsingHelpTopic)));
        EXPECT_EQ(window_.windowHandle()->transientParent(), modal.windowHandle());
    }
    EXPECT_FALSE(window_.ShowTopic("/nonexistent/Tessaly.qch", "index.htm"));

    // The popup text of a context comes from the popup-text topic.
    EXPECT_TRUE(window_.ShowPopup({10, 10}, {}, qch_, std::string(kPopupTopics), 80490));
    EXPECT_TRUE(window_.LastPopupText().startsWith("The settings of the whole program")) << R(window_.LastPopupText());
    EXPECT_FALSE(window_.ShowPopup({10, 10}, {}, qch_, std::string(kPopupTopics), 12345));

    QHelpContentModel* contents = window_.Engine().contentModel();
    QTRY_VERIFY_WITH_TIMEOUT(contents->rowCount() > 0, 20000);
    // One click on a chapter of the contents shows its page.
    {
        EXPECT_TRUE(window_.ShowContents(qch_));
        QHelpContentWidget* tree = window_.Engine().contentWidget();
        QTRY_VERIFY(tree->isVisible());
        const QModelIndex root = contents->index(0, 0);
        QModelIndex howTo;
        for (int r = 0; r < contents->rowCount(root); ++r)
            if (contents->data(contents->index(r, 0, root), Qt::DisplayRole).toString() == "How To")
                howTo = contents->index(r, 0, root);
        ASSERT_TRUE(howTo.isValid());
        tree->scrollTo(howTo);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(howTo).center());
        EXPECT_TRUE(window_.CurrentPage().toString().endsWith("/p_procedures.htm")) << R(window_.CurrentPage().toString());
    }
    EXPECT_TRUE(window_.ShowIndex(qch_, "Smoothing"));
    EXPECT_EQ(window_.Tabs().currentIndex(), 1);

    // The search index is built on a thread of the engine when the file is first used.
    QTRY_VERIFY_WITH_TIMEOUT(indexed.count() > 0, 60000);
    QSignalSpy finished(search, &QHelpSearchEngine::searchingFinished);
    search->search("Scherrer");
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, 60000);
    ASSERT_GT(search->searchResultCount(), 0);
    const auto results = search->searchResults(0, search->searchResultCount());
    EXPECT_TRUE(std::any_of(results.begin(), results.end(),
                            [](const QHelpSearchResult& r) { return r.url().toString().endsWith("context_80550.htm"); }));
    EXPECT_TRUE(std::any_of(window_.SearchResultPages().begin(), window_.SearchResultPages().end(),
                            [](const QUrl& u) { return u.toString().endsWith("context_80550.htm"); }));

    // The search tab lists pages only: the popup texts, which the engine finds too (every topic
    // line of it holds the word), are no page of the help.
    finished.clear();
    search->search("topic");
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, 60000);
    const auto topicHits = search->searchResults(0, search->searchResultCount());
    const auto isPopups = [](const QUrl& u) { return u.path().endsWith(Q(std::string(kPopupTopics))); };
    ASSERT_TRUE(std::any_of(topicHits.begin(), topicHits.end(), [&](const QHelpSearchResult& r) { return isPopups(r.url()); }));
    EXPECT_FALSE(window_.SearchResultPages().isEmpty());
    EXPECT_TRUE(std::none_of(window_.SearchResultPages().begin(), window_.SearchResultPages().end(), isPopups));
    EXPECT_FALSE(window_.SearchResults().toHtml().contains(Q(std::string(kPopupTopics))));
    // A hit clicked shows its page.
    const QUrl first = window_.SearchResultPages().front();
    emit window_.SearchResults().anchorClicked(first);
    EXPECT_EQ(window_.CurrentPage(), first);
}

// Records the help commands of context help.
struct HelpRecorder {
    HelpCommandList sent;
    void Attach(TWhatsThis& w) {
        w.HelpCommand = [this](int command, std::int64_t data) { sent.emplace_back(command, data); };
    }
    // The context of the last context popup request; -1 when none.
    std::int64_t LastContext() const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == HELP_CONTEXTPOPUP) return it->second;
        return -1;
    }
};

// A dialog with a panel that has a context and controls that have none, a button with its own,
// and a labelled edit outside the panel.
struct ContextDialog {
    QDialog dialog;
    QGroupBox* panel = new QGroupBox("Panel", &dialog);
    QLineEdit* inPanel = new QLineEdit(panel);
    QPushButton* button = new QPushButton("Run", &dialog);
    QLabel* label = new QLabel("&Name:", &dialog);
    QLineEdit* labelled = new QLineEdit(&dialog);
    QLineEdit* bare = new QLineEdit(&dialog);
    QAction* command = new QAction("Smooth...", &dialog);
    QToolButton* tool = new QToolButton(&dialog);
    ContextDialog() {
        tool->setDefaultAction(command);
        SetHelpContext(command, 16070);
        auto* inner = new QVBoxLayout(panel);
        inner->addWidget(inPanel);
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* w : std::vector<QWidget*>{panel, button, label, labelled, bare, tool}) layout->addWidget(w);
        label->setBuddy(labelled);
        SetHelpContext(panel, 85030);
        SetHelpContext(button, 80600);
        SetHelpContext(labelled, 80710);
    }
};

TEST(WhatsThis, ContextsComeFromTheControlItsParentsItsBuddyOrItsWindow) {
    TWhatsThis whatsThis;
    ContextDialog d;
    EXPECT_EQ(whatsThis.ContextOf(d.inPanel), 85030);
    EXPECT_EQ(whatsThis.ContextOf(d.button), 80600);
    EXPECT_EQ(whatsThis.ContextOf(d.label), 80710);
    EXPECT_EQ(whatsThis.ContextOf(d.bare), 0);
    EXPECT_EQ(whatsThis.ContextOf(d.tool), 16070);
    // A command's action knows its context itself, on a button as in a menu.
    const Command* open = FindCommand("actOpenDoc");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(open->HelpContext, 0);
    CommandAction openAction(*open, nullptr);
    EXPECT_EQ(whatsThis.ContextOf(&openAction, nullptr), static_cast<int>(open->HelpContext));
    d.tool->setDefaultAction(&openAction);
    EXPECT_EQ(whatsThis.ContextOf(d.tool), static_cast<int>(open->HelpContext));
    d.tool->setDefaultAction(d.command);
    SetHelpContext(&d.dialog, 80360);
    EXPECT_EQ(whatsThis.ContextOf(d.bare), 80360);
    whatsThis.Options &= static_cast<TWhatsThisOptions>(~WhatsThisBit(wtInheritFormContext));
    EXPECT_EQ(whatsThis.ContextOf(d.bare), 0);
    // A window of the table takes its context when shown.
    whatsThis.Options = kMainWhatsThisOptions;
    TfrmHeaderFooter headerFooter;
    headerFooter.show();
    EXPECT_EQ(HelpContextOf(&headerFooter), 80360);
    headerFooter.close();
}

TEST(WhatsThis, F1AsksForTheFocusedControlBeforeAnyShortcut) {
    TWhatsThis whatsThis;
    HelpRecorder recorder;
    recorder.Attach(whatsThis);
    ContextDialog d;
    QAction showHelp("Show Help", &d.dialog);
    showHelp.setShortcut(QKeySequence(Qt::Key_F1));
    d.dialog.addAction(&showHelp);
    QSignalSpy triggered(&showHelp, &QAction::triggered);
    d.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));
    d.inPanel->setFocus();
    QTRY_VERIFY(d.inPanel->hasFocus());

    QTest::keyClick(d.inPanel, Qt::Key_F1);
    EXPECT_EQ(triggered.count(), 0);
    const QPoint at = d.inPanel->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(recorder.sent, (HelpCommandList{{HELP_SETPOPUP_POS, PackHelpPoint(at.x(), at.y())}, {HELP_CONTEXTPOPUP, 85030}}));

    // Without any context the help still opens (at context 0).
    recorder.sent.clear();
    d.bare->setFocus();
    QTRY_VERIFY(d.bare->hasFocus());
    QTest::keyClick(d.bare, Qt::Key_F1);
    EXPECT_EQ(recorder.LastContext(), 0);
    EXPECT_EQ(triggered.count(), 0);

    // Inactive, F1 is the shortcut's again.
    whatsThis.SetActive(false);
    QTest::keyClick(d.bare, Qt::Key_F1);
    EXPECT_EQ(triggered.count(), 1);
}

TEST(WhatsThis, ShiftF1ThenAClickAsksForTheButtonWithoutRunningIt) {
    TWhatsThis whatsThis;
    HelpRecorder recorder;
    recorder.Attach(whatsThis);
    ContextDialog d;
    QSignalSpy clicked(d.button, &QPushButton::clicked);
    d.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));
    d.bare->setFocus();

    QTest::keyClick(d.bare, Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(whatsThis.InContextMode());
    QTest::mouseClick(d.button, Qt::LeftButton, {}, d.button->rect().center());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(whatsThis.InContextMode());
    EXPECT_EQ(recorder.LastContext(), 80600);
    // The next click is an ordinary one again.
    QTest::mouseClick(d.button, Qt::LeftButton, {}, d.button->rect().center());
    EXPECT_EQ(clicked.count(), 1);

    // Any other key leaves context mode without help.
    recorder.sent.clear();
    QTest::keyClick(d.bare, Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(whatsThis.InContextMode());
    QTest::keyClick(d.bare, Qt::Key_Escape);
    EXPECT_FALSE(whatsThis.InContextMode());
    EXPECT_TRUE(recorder.sent.empty());
}

TEST(WhatsThis, F1OrARightClickOnAnOpenMenuEntryAsksForItsCommand) {
    TWhatsThis whatsThis;
    HelpRecorder recorder;
    recorder.Attach(whatsThis);
    QWidget owner;
    owner.show();
    QMenu menu(&owner);
    QAction* first = menu.addAction("Program Settings...");
    QAction* second = menu.addAction("Instrument Defaults...");
    SetHelpContext(first, 26030);
    SetHelpContext(second, 26040);
    QSignalSpy firstRan(first, &QAction::triggered);
    QSignalSpy secondRan(second, &QAction::triggered);

    menu.popup(owner.mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(menu.isVisible());
    menu.setActiveAction(first);
    QTest::keyClick(&menu, Qt::Key_F1);
    EXPECT_EQ(recorder.LastContext(), 26030);
    QTRY_VERIFY(!menu.isVisible());

    menu.popup(owner.mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(menu.isVisible());
    QTest::mouseClick(&menu, Qt::RightButton, {}, menu.actionGeometry(second).center());
    EXPECT_EQ(recorder.LastContext(), 26040);
    QTRY_VERIFY(!menu.isVisible());
    EXPECT_EQ(firstRan.count() + secondRan.count(), 0);
}

// A right press opens a context menu; its release over one of the menu's entries (the menu moved
// under the pointer at a screen edge, or the pointer moved) is no right click on that entry: no
// help, nothing runs, the menu stays open for a choice.
TEST(WhatsThis, TheReleaseOfTheRightPressThatOpenedAContextMenuAsksForNoHelp) {
    TWhatsThis whatsThis;
    HelpRecorder recorder;
    recorder.Attach(whatsThis);
    QWidget owner;
    owner.resize(200, 200);
    QMenu menu(&owner);
    QAction* first = menu.addAction("Program Settings...");
    QAction* second = menu.addAction("Instrument Defaults...");
    SetHelpContext(first, 26030);
    SetHelpContext(second, 26040);
    QSignalSpy firstRan(first, &QAction::triggered);
    QSignalSpy secondRan(second, &QAction::triggered);
    owner.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&owner, &QWidget::customContextMenuRequested, [&](const QPoint& at) {
        menu.popup(owner.mapToGlobal(at) - menu.actionGeometry(second).center());
    });
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    // The press, and the request for the context menu that X11 sends with it (this test
    // platform waits for the release instead).
    QTest::mousePress(&owner, Qt::RightButton, {}, QPoint(100, 100));
    if (!menu.isVisible()) {
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(100, 100), owner.mapToGlobal(QPoint(100, 100)));
        QApplication::sendEvent(&owner, &request);
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::mouseRelease(&menu, Qt::RightButton, {}, menu.actionGeometry(second).center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.sent.empty());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(firstRan.count() + secondRan.count(), 0);

    // A right click of its own on the entry still asks for its help.
    QTest::mouseClick(&menu, Qt::RightButton, {}, menu.actionGeometry(second).center());
    EXPECT_EQ(recorder.LastContext(), 26040);
    QTRY_VERIFY(!menu.isVisible());
    EXPECT_EQ(firstRan.count() + secondRan.count(), 0);
}

// The Help commands of the main window.
class HelpCommandsTest : public ShellFixture {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        THelpSystem::UrlOpener() = [this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        };
    }
    void TearDown() override {
        THelpSystem::UrlOpener() = [](const QUrl&) { return false; };
    }
    std::vector<QUrl> opened_;
};

TEST_F(HelpCommandsTest, HelpCommandsShowTheirPagesAndOpenTheirAddresses) {
    TfrmMain main({"/Q"});
    auto* help = main.findChild<THelpSystem*>();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->Router(), nullptr);
    ActionListMain& commands = main.Commands();
    commands.UpdateAll();
    for (const char* name : {"actShowHelp", "actUsingHelp", "actReleaseNotes", "actVudWeb", "actSendFeedback"})
        EXPECT_TRUE(commands.Action(name)->isEnabled()) << name;

    commands.Execute("actShowHelp");
    ASSERT_NE(help->HelpWindow(), nullptr);
    EXPECT_TRUE(help->HelpWindow()->isVisible());
    EXPECT_TRUE(HelpWindowOf(*help)->CurrentPage().toString().endsWith("/1_help_context.htm"));
    commands.Execute("actUsingHelp");
    EXPECT_TRUE(HelpWindowOf(*help)->CurrentPage().toString().endsWith("/1_help_use.htm"));

    commands.Execute("actReleaseNotes");
    commands.Execute("actVudWeb");
    commands.Execute("actSendFeedback");
    ASSERT_EQ(opened_.size(), 3u);
    EXPECT_TRUE(opened_[0].isLocalFile());
    EXPECT_EQ(R(opened_[0].toLocalFile()), ProgramFolder() + "ReleaseNotes.html");
    EXPECT_TRUE(QFileInfo(opened_[0].toLocalFile()).isFile());
    EXPECT_EQ(opened_[1], QUrl(kMakerHomePage));
    EXPECT_EQ(opened_[2], QUrl(kMakerContactPage));
    EXPECT_TRUE(notifier_.Events().empty());

    // F1 on a menu entry of the main window goes through the router to the command's page.
    bool callHelp = true;
    EXPECT_TRUE(help->Router()->RouteHelpCommand(HELP_CONTEXTPOPUP, 26030, callHelp));
    EXPECT_TRUE(HelpWindowOf(*help)->CurrentPage().toString().endsWith("/context_26030.htm"));

    // A missing help file: false, and one message naming it.
    help->Router()->Helpfile = "/nonexistent/Tessaly.qch";
    EXPECT_FALSE(help->Router()->ShowHelpTopic({}, std::string(kShowHelpTopic)));
    ASSERT_EQ(notifier_.Events().size(), 1u);
    EXPECT_EQ(notifier_.Events()[0].message.text, "File /nonexistent/Tessaly.qch not found");
}

TEST_F(HelpCommandsTest, TheListsOfADocumentLeadToTheirPages) {
    TfrmMain main({"/Q"});
    main.resize(1000, 800);
    main.show();
    auto* help = main.findChild<THelpSystem*>();
    ASSERT_NE(help, nullptr);
    HelpRecorder recorder;
    recorder.Attach(help->WhatsThis());
    main.OpenFile(Scan("CORUNDUM.RD"));
    DocumentWindow* window = main.ActiveDocumentWindow();
    ASSERT_NE(window, nullptr);
    const std::pair<ListKind, int> lists[] = {{ListKind::Peak, 85220},
                                              {ListKind::Scan, 85210},
                                              {ListKind::Pattern, 85240},
                                              {ListKind::Candidate, 85250},
                                              {ListKind::Anchor, 85230}};
    for (const auto& [kind, context] : lists) {
        TSortGrid& grid = window->Panes().Grid(kind);
        EXPECT_EQ(help->WhatsThis().ContextOf(grid.viewport()), context) << ListName(kind);
    }
    // Shift+F1 and a click on the scan list ask for its page.
    TSortGrid& scans = window->Panes().Grid(ListKind::Scan);
    const QPoint at = scans.viewport()->rect().center();
    QHelpEvent click(QEvent::WhatsThis, at, scans.viewport()->mapToGlobal(at));
    QApplication::sendEvent(scans.viewport(), &click);
    EXPECT_EQ(recorder.LastContext(), 85210);
}

// Qt's own what's-this would show an action's what's-this text: the command actions carry none
// (their page is asked by its number). A command without a number of its own in the command
// table asks for the page of its topic; the main window itself has a page.
TEST_F(HelpCommandsTest, CommandActionsAskForTheirPagesAndShowNoHelpNumber) {
    TfrmMain main({"/Q"});
    auto* help = main.findChild<THelpSystem*>();
    ASSERT_NE(help, nullptr);
    for (const Command& c : MainCommands()) {
        const CommandAction* action = main.Commands().Action(c.Name);
        ASSERT_NE(action, nullptr) << c.Name;
        EXPECT_TRUE(action->whatsThis().isEmpty()) << c.Name;
        EXPECT_EQ(help->WhatsThis().ContextOf(action, nullptr), CommandHelpContext(c)) << c.Name;
    }
    EXPECT_EQ(help->WhatsThis().ContextOf(main.Commands().Action("actMatchIntensity"), nullptr), 20030);
    EXPECT_EQ(help->WhatsThis().ContextOf(main.Commands().Action("actSinglePhase"), nullptr), 20040);
    EXPECT_EQ(help->WhatsThis().ContextOf(main.Commands().Action("actSearchMatch"), nullptr), 20010);
    main.show();
    EXPECT_EQ(help->WhatsThis().ContextOf(&main), 80003);
}

TEST_F(HelpCommandsTest, ADialogWithoutAContextOfItsOwnAsksForTheCommandThatOpenedIt) {
    TfrmMain main({"/Q"});
    main.show();
    auto* help = main.findChild<THelpSystem*>();
    ASSERT_NE(help, nullptr);
    HelpRecorder recorder;
    recorder.Attach(help->WhatsThis());
    main.OpenFile(Scan("CORUNDUM.RD"));
    ASSERT_NE(main.ActiveDocumentWindow(), nullptr);
    const Command* ranges = FindCommand("actSetManualRanges");
    ASSERT_NE(ranges, nullptr);
    ASSERT_NE(ranges->HelpContext, 0);

    // F1 in the dialog the command opened leads to the command's page, not to the start page.
    bool answered = false;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = Expect<QDialog>(modal);
        if (dialog == nullptr) return;
        answered = true;
        dialog->activateWindow();
        if (QTest::qWaitForWindowActive(dialog)) {
            QWidget* focus = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
            QCursor::setPos(focus->mapToGlobal(focus->rect().center()));
            QTest::keyClick(focus, Qt::Key_F1);
        }
        dialog->reject();
    });
    main.Commands().Execute("actSetManualRanges");
    ASSERT_TRUE(answered);
    EXPECT_EQ(recorder.LastContext(), static_cast<int>(ranges->HelpContext));

    // A window with a context of its own keeps it, and after the command a new window has none.
    QDialog later(&main);
    later.show();
    EXPECT_EQ(help->WhatsThis().ContextOf(&later), 0);
    help->WhatsThis().CommandContext = 16030;
    TfrmHeaderFooter headerFooter;
    headerFooter.show();
    EXPECT_EQ(HelpContextOf(&headerFooter), 80360);
    headerFooter.close();
    help->WhatsThis().CommandContext = 0;
}

}  // namespace
}  // namespace qv::test
