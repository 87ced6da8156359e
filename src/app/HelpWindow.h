#pragma once
// The help window: the compiled help (Tessaly.qch beside the program) on Qt Help, with its
// contents, index and full-text search on the left and the page on the right. It is the help
// viewer of the help router; its collection file lives in the user's cache folder. The program
// loads it from a module of its own when help is first asked for (HelpViewerModule.h).
#include <QMainWindow>
#include <QUrl>

#include "core/HelpRouter.h"

class QHelpEngine;
class QLineEdit;
class QTabWidget;
class QTextBrowser;

namespace qv {

class THelpWindow : public QMainWindow, public HelpViewer {
    Q_OBJECT
public:
    // CollectionFile: the Qt Help collection (made when missing).
    explicit THelpWindow(const QString& CollectionFile, QWidget* parent = nullptr);
    ~THelpWindow() override;

    bool ShowTopic(const std::string& File, const std::string& Topic) override;
    bool ShowContext(const std::string& File, std::int32_t Context) override;
    bool ShowContents(const std::string& File) override;
    bool ShowIndex(const std::string& File, const std::string& Keyword) override;
    bool ShowPopup(HelpPoint At, const std::string& Text, const std::string& File, const std::string& PopupTopic,
                   std::int32_t Context) override;
    bool CloseAll() override;

    // The page shown; empty before the first.
    QUrl CurrentPage() const;
    QHelpEngine& Engine() const { return *engine_; }
    QTabWidget& Tabs() const { return *tabs_; }
    QTextBrowser& Browser() const;
    // The window the help window belongs to now (it stays above it); nullptr for none.
    QWidget* Owner() const;
    // The pages the search tab lists for the last search, in their order.
    const QList<QUrl>& SearchResultPages() const { return searchPages_; }
    QTextBrowser& SearchResults() const { return *searchResults_; }
    // The text of the last popup shown.
    const QString& LastPopupText() const { return lastPopup_; }

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    // Registers File in the collection (again when it moved); false when it is no help file.
    bool UseFile(const std::string& File);
    QUrl PageUrl(const QString& Page) const;
    void ShowPage(const QUrl& Url);
    // The search's hits on pages of the help: the popup texts are the help's own source, no page.
    void ShowSearchResults();
    // Shows the window above the window that asked (ForAsker), or on its own.
    void Present(bool ForAsker);

    QHelpEngine* engine_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* indexFilter_ = nullptr;
    QTextBrowser* searchResults_ = nullptr;
    QList<QUrl> searchPages_;
    class HelpBrowser* browser_ = nullptr;
    QString namespace_;
    QString lastPopup_;
    // Closed while it had the keyboard: the window goes once its owner has the keyboard back, or
    // after kHandBackMs.
    bool closing_ = false;
    static constexpr int kHandBackMs = 1000;
};

}  // namespace qv
