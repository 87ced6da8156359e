#include "app/HelpWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentItem>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResult>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWindow>

#include "core/ContextHelp.h"
#include "ui/common/HelpContext.h"
#include "ui/common/QtText.h"

namespace qv {

// Shows the pages of the help engine; relative links resolve against the page shown.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine& engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {}

    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() == QLatin1String("qthelp")) return engine_.fileData(name);
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngine& engine_;
};

THelpWindow::THelpWindow(const QString& CollectionFile, QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Velkor Quorvanta Help"));
    QDir().mkpath(QFileInfo(CollectionFile).absolutePath());
    engine_ = new QHelpEngine(CollectionFile, this);
    engine_->setReadOnly(false);  // the collection registers the help file beside the program
    engine_->setupData();

    auto* splitter = new QSplitter(this);
    tabs_ = new QTabWidget(splitter);

    QHelpContentWidget* contents = engine_->contentWidget();
    tabs_->addTab(contents, QStringLiteral("&Contents"));

    auto* indexPage = new QWidget(tabs_);
    auto* indexLayout = new QVBoxLayout(indexPage);
    auto* indexLabel = new QLabel(QStringLiteral("&Look for:"), indexPage);
    indexFilter_ = new QLineEdit(indexPage);
    indexLabel->setBuddy(indexFilter_);
    QHelpIndexWidget* index = engine_->indexWidget();
    indexLayout->addWidget(indexLabel);
    indexLayout->addWidget(indexFilter_);
    indexLayout->addWidget(index);
    tabs_->addTab(indexPage, QStringLiteral("&Index"));

    auto* searchPage = new QWidget(tabs_);
    auto* searchLayout = new QVBoxLayout(searchPage);
    QHelpSearchEngine* search = engine_->searchEngine();
    searchLayout->addWidget(search->queryWidget());
    searchResults_ = new QTextBrowser(searchPage);
    searchResults_->setOpenLinks(false);
    searchLayout->addWidget(searchResults_);
    tabs_->addTab(searchPage, QStringLiteral("&Search"));

    browser_ = new HelpBrowser(*engine_, splitter);
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    setCentralWidget(splitter);
    resize(900, 640);

    connect(contents, &QHelpContentWidget::linkActivated, this, &THelpWindow::ShowPage);
    // One click on a page of the contents shows it (the tree view itself only activates on a
    // double click under most styles).
    connect(contents, &QHelpContentWidget::clicked, this, [this](const QModelIndex& index) {
        if (QHelpContentItem* item = engine_->contentModel()->contentItemAt(index)) ShowPage(item->url());
    });
    // The chapters show at once.
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, contents, [contents] { contents->expandToDepth(0); });
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { ShowPage(link.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink>& links, const QString&) {
        if (!links.isEmpty()) ShowPage(links.first().url);
    });
    connect(indexFilter_, &QLineEdit::textChanged, index, [index](const QString& text) { index->filterIndices(text); });
    connect(indexFilter_, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, this,
            [search] { search->search(search->queryWidget()->searchInput()); });
    connect(search, &QHelpSearchEngine::searchingStarted, this, [this] {
        searchPages_.clear();
        searchResults_->clear();
    });
    connect(search, &QHelpSearchEngine::searchingFinished, this, &THelpWindow::ShowSearchResults);
    connect(searchResults_, &QTextBrowser::anchorClicked, this, &THelpWindow::ShowPage);
}

THelpWindow::~THelpWindow() = default;

QTextBrowser& THelpWindow::Browser() const { return *browser_; }

QUrl THelpWindow::CurrentPage() const { return browser_->source(); }

bool THelpWindow::UseFile(const std::string& File) {
    const QString file = QFileInfo(Q(File)).absoluteFilePath();
    const QString ns = QHelpEngineCore::namespaceName(file);
    if (ns.isEmpty()) return false;
    if (engine_->registeredDocumentations().contains(ns)) {
        if (QFileInfo(engine_->documentationFileName(ns)).absoluteFilePath() != file) {
            engine_->unregisterDocumentation(ns);  // the program moved: take the file beside it
            if (!engine_->registerDocumentation(file)) return false;
        }
    } else {
        if (!engine_->registerDocumentation(file)) return false;
    }
    if (namespace_ != ns) {
        namespace_ = ns;
        engine_->contentModel()->createContents(QString());
        engine_->indexModel()->createIndex(QString());
        engine_->searchEngine()->scheduleIndexDocumentation();
    }
    return true;
}

QUrl THelpWindow::PageUrl(const QString& Page) const {
    return QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(namespace_, Page));
}

void THelpWindow::ShowPage(const QUrl& Url) {
    // The pages' style sheet, for every page the browser shows.
    if (browser_->document()->defaultStyleSheet().isEmpty())
        browser_->document()->setDefaultStyleSheet(QString::fromUtf8(engine_->fileData(PageUrl(QStringLiteral("help.css")))));
    browser_->setSource(Url);
}

void THelpWindow::ShowSearchResults() {
    QHelpSearchEngine* search = engine_->searchEngine();
    searchPages_.clear();
    QString html;
    for (const QHelpSearchResult& hit : search->searchResults(0, search->searchResultCount())) {
        // Only pages: the popup texts of context help (kPopupTopics) are a source file of the help.
        const QString path = hit.url().path();
        if (!path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) && !path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            continue;
        searchPages_.append(hit.url());
        html += QStringLiteral("<p><a href=\"%1\">%2</a><br/>%3</p>")
                    .arg(hit.url().toString(QUrl::FullyEncoded), hit.title().toHtmlEscaped(), hit.snippet());
    }
    searchResults_->setHtml(html);
}

QWidget* THelpWindow::Owner() const {
    QWindow* parent = windowHandle() != nullptr ? windowHandle()->transientParent() : nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (parent != nullptr && w->windowHandle() == parent) return w;
    return nullptr;
}

void THelpWindow::Present(bool ForAsker) {
    // The window that asked: the one with the keyboard (a stay-on-top calculator, a modal editor,
    // the main window). The help window belongs to it, so that it opens above it and a modal
    // dialog does not block it. A named topic is shown without an owner, unless a modal dialog
    // would block it. Help asked from the help window itself keeps the owner it has.
    QWidget* owner = nullptr;
    QWidget* asker = QApplication::activeWindow();
    if (asker == this) owner = Owner();
    else if (ForAsker && asker != nullptr) owner = asker->window();
    if (owner == nullptr || owner == this) {
        QWidget* modal = QApplication::activeModalWidget();
        owner = modal != this ? modal : nullptr;
    }
    if (owner != nullptr) owner->winId();
    QWindow* parent = owner != nullptr ? owner->windowHandle() : nullptr;
    // The window system keeps an owned window above its owner only for a dialog's kind of
    // window; it keeps the buttons of a main window.
    const Qt::WindowFlags flags = parent != nullptr ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                                                    : Qt::WindowFlags(Qt::Window);
    winId();
    if (windowHandle()->transientParent() != parent || windowFlags() != flags) {
        // The window manager reads the owner when the window is mapped.
        const QRect placed = geometry();
        const bool shown = isVisible();
        if (shown) hide();
        if (windowFlags() != flags) setWindowFlags(flags);
        winId();
        windowHandle()->setTransientParent(parent);
        if (shown) setGeometry(placed);
    }
    show();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void THelpWindow::closeEvent(QCloseEvent* Event) {
    QWidget* owner = isActiveWindow() && !closing_ ? Owner() : nullptr;
    if (owner == nullptr || !owner->isVisible()) {
        closing_ = false;
        QMainWindow::closeEvent(Event);
        return;
    }
    // The keyboard goes back to the window that asked. It goes there before the help window
    // does: a window manager hands the keyboard of a window that goes away to a window of its
    // own choice.
    Event->ignore();
    closing_ = true;
    const auto finish = [this] {
        if (closing_) close();
    };
    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            [this, finish](QWindow* Focus) {
                if (Focus != windowHandle()) finish();
            },
            Qt::SingleShotConnection);
    QTimer::singleShot(kHandBackMs, this, finish);  // a window manager that does not hand it over
    owner->activateWindow();
}

bool THelpWindow::ShowTopic(const std::string& File, const std::string& Topic) {
    if (!UseFile(File)) return false;
    const QUrl url = PageUrl(Topic.empty() ? QStringLiteral("index.htm") : Q(Topic));
    if (engine_->fileData(url).isEmpty()) return false;
    ShowPage(url);
    Present(false);
    return true;
}

bool THelpWindow::ShowContext(const std::string& File, std::int32_t Context) {
    if (!UseFile(File)) return false;
    const QList<QHelpLink> pages = engine_->documentsForIdentifier(QString::number(Context));
    // A number without a page shows the start page, and says so.
    ShowPage(pages.isEmpty() ? PageUrl(QStringLiteral("index.htm")) : pages.first().url);
    Present(true);
    return !pages.isEmpty();
}

bool THelpWindow::ShowContents(const std::string& File) {
    if (!UseFile(File)) return false;
    tabs_->setCurrentIndex(0);
    if (browser_->source().isEmpty()) ShowPage(PageUrl(QStringLiteral("index.htm")));
    Present(true);
    return true;
}

bool THelpWindow::ShowIndex(const std::string& File, const std::string& Keyword) {
    if (!UseFile(File)) return false;
    tabs_->setCurrentIndex(1);
    indexFilter_->setText(Q(Keyword));
    if (browser_->source().isEmpty()) ShowPage(PageUrl(QStringLiteral("index.htm")));
    Present(true);
    indexFilter_->setFocus();
    return true;
}

bool THelpWindow::ShowPopup(HelpPoint At, const std::string& Text, const std::string& File,
                            const std::string& PopupTopic, std::int32_t Context) {
    QString text = Q(Text);
    if (text.isEmpty()) {
        if (!UseFile(File)) return false;
        const QByteArray popups = engine_->fileData(PageUrl(Q(PopupTopic)));
        text = QString::fromUtf8(PopupTextOf(std::string_view(popups.constData(), static_cast<std::size_t>(popups.size())), Context));
    }
    if (text.isEmpty()) return false;
    lastPopup_ = text;
    QWhatsThis::showText(QPoint(At.X, At.Y), text);
    return true;
}

bool THelpWindow::CloseAll() {
    QWhatsThis::hideText();
    close();
    return true;
}

}  // namespace qv
