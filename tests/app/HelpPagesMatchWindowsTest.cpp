// The help pages that describe a window name the window's own fields: each field a page's tables
// name (the bold names of a row's first cell, else the cell's text) is a label, button, box, tab,
// column or choice of the window the page belongs to, opened as the user opens it.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEngine>
#include <QHelpLink>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../common/EventLoopWait.h"
#include "MenuCommands.h"
#include "ShellFixture.h"
#include "app/HelpSystem.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "document/DocumentController.h"
#include "document/FileOpener.h"
#include "document/ScanListCommands.h"
#include "params/PrintGraphicsSettings.h"
#include "ui/common/QtText.h"
#include "ui/document/DocumentWindow.h"
#include "ui/params/PrintGraphicsSettingsDialog.h"

namespace qv::test {
namespace {

// A caption as the eye reads it: without its accelerator mark (a window's), its colon or its dots.
QString Plain(QString Text, bool Accelerators = true) {
    if (Accelerators) {
        Text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        Text.remove(QLatin1Char('&'));
        Text.replace(QChar(1), QLatin1Char('&'));
    }
    Text = Text.simplified();
    while (Text.endsWith(QLatin1Char(':')) || Text.endsWith(QLatin1Char('.')) || Text.endsWith(QLatin1Char(' ')))
        Text.chop(1);
    return Text;
}

// Every caption a window shows, on all its pages.
std::set<QString> CaptionsOf(const QWidget& Window) {
    std::set<QString> captions;
    const auto add = [&](const QString& text) {
        const QString plain = Plain(text);
        if (!plain.isEmpty()) captions.insert(plain);
    };
    QList<QWidget*> widgets = Window.findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(&Window));
    for (QWidget* w : widgets) {
        if (auto* label = qobject_cast<QLabel*>(w)) add(QTextDocumentFragment::fromHtml(label->text()).toPlainText());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
        if (auto* box = qobject_cast<QGroupBox*>(w)) add(box->title());
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i));
        if (auto* table = qobject_cast<QTableView*>(w); table != nullptr && table->model() != nullptr) {
            const QAbstractItemModel& m = *table->model();
            for (int c = 0; c < m.columnCount(); ++c) {
                add(m.headerData(c, Qt::Horizontal).toString());
                if (m.rowCount() > 0) add(m.data(m.index(0, c)).toString());
            }
        }
    }
    return captions;
}

// The fields a page's own tables name (not those of where a command sits, which the help build
// adds): of each row, the bold names of its first cell, else the cell's text, unless that
// describes something ("The table").
std::vector<QString> FieldsOf(QString Page) {
    std::vector<QString> fields;
    if (const qsizetype where = Page.indexOf(QStringLiteral("<h2>Where you find it</h2>")); where >= 0) Page.truncate(where);
    static const QRegularExpression row(QStringLiteral("<tr>\\s*<td>(.*?)</td>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"), QRegularExpression::DotMatchesEverythingOption);
    const auto text = [](const QString& html) { return Plain(QTextDocumentFragment::fromHtml(html).toPlainText(), false); };
    for (auto r = row.globalMatch(Page); r.hasNext();) {
        const QString cell = r.next().captured(1);
        if (!cell.contains(QStringLiteral("<b>"))) {
            if (const QString name = text(cell); !name.startsWith(QStringLiteral("The "))) fields.push_back(name);
            continue;
        }
        for (auto b = bold.globalMatch(cell); b.hasNext();)
            if (const QString name = text(b.next().captured(1)); !name.isEmpty()) fields.push_back(name);
    }
    return fields;
}

// The fields of the page that are no caption of the window: a caption that starts with the name
// counts ("B obs." for the column "B obs. [°2Th]").
QStringList MissingFields(const QString& Page, const std::set<QString>& Captions) {
    QStringList missing;
    for (const QString& field : FieldsOf(Page)) {
        bool found = false;
        for (const QString& caption : Captions)
            if (caption.startsWith(field)) found = true;
        if (!found) missing << field;
    }
    return missing;
}

class HelpPagesMatchWindows : public ShellFixture {
protected:
    HelpPagesMatchWindows() {
        QStandardPaths::setTestModeEnabled(true);
        pendingAnswers = pending_.get();
    }
    ~HelpPagesMatchWindows() override { pendingAnswers = nullptr; }

    // The compiled page of a help context.
    QString PageOf(int Context) {
        const QList<QHelpLink> pages = help_.Engine().documentsForIdentifier(QString::number(Context));
        EXPECT_EQ(pages.size(), 1) << Context;
        return pages.isEmpty() ? QString() : QString::fromUtf8(help_.Engine().fileData(pages.first().url));
    }

    // The captions of the window a command opens, modal or not; the window is closed again.
    std::set<QString> CaptionsOfCommand(TfrmMain& Main, const char* Command) {
        std::set<QString> captions;
        bool modal = false;
        auto pending = std::make_unique<QObject>();
        pendingAnswers = pending.get();
        OnNextModal([&](QWidget* w) {
            modal = true;
            captions = CaptionsOf(*w);
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
        const QWidgetList before = QApplication::topLevelWidgets();
        Main.Commands().UpdateAll();
        Main.Commands().Execute(Command);
        if (!modal) {
            QWidget* opened = WindowShownSince(before);
            EXPECT_NE(opened, nullptr) << Command;
            if (opened != nullptr) {
                captions = CaptionsOf(*opened);
                opened->close();
            }
        }
        // A treatment's dialog ends its work after it closes.
        if (DocumentWindow* w = Main.ActiveDocumentWindow()) {
            EXPECT_TRUE(RunEventLoopUntil([w] { return !w->Controller().Doc().Busy(); })) << Command;
        }
        pendingAnswers = pending_.get();
        return captions;
    }

    QTemporaryDir cache_;
    THelpWindow help_{cache_.filePath(QStringLiteral("Tessaly.qhc"))};
    std::unique_ptr<QObject> pending_ = std::make_unique<QObject>();
};

TEST_F(HelpPagesMatchWindows, EveryFieldAPageNamesIsInItsWindow) {
    ASSERT_TRUE(help_.ShowContext(THelpSystem::HelpFileName(), 80550));
    TfrmMain main;
    main.show();
    main.OpenFile(Scan("CORUNDUM.RD"));
    ASSERT_NE(main.ActiveDocumentWindow(), nullptr);
    struct Case {
        const char* Command;
        int Context;
    };
    const Case cases[] = {
        {"actScherrerCalculator", 80550}, {"actBraggCalculator", 80020},    {"actMACCalculator", 24060},
        {"actSetHeaderFooter", 80360},    {"actPrintPreview", 80480},       {"actSetOptions", 80490},
        {"actSetOptions", 85010},         {"actSetOptions", 85020},         {"actSetOptions", 85030},
        {"actSetOptions", 85040},         {"actSetOptions", 85050},         {"actSetOptions", 80055},
        {"actSetDefaults", 80600},        {"actSetDocumentSettings", 26010}, {"actReportSettings", 80500},
        {"actSetProperties", 10120},      {"actCorrectBackground", 16010},  {"actSearchPeaks", 16030},
        {"actStripKAlpha2", 16060},       {"actSmoothing", 80680},          {"actEditScanParameters", 16110},
        {"actSetManualRanges", 14150},    {"actAlphaBetaCalculator", 80010}, {"actCorrectDisplacement", 80160},
        {"actCorrectOutliers", 80170},    {"actCorrectTempPress", 80190},   {"actCorrectBeamOverflow", 80150},
        {"actCorrectSystematicErrors", 80180}, {"actConfigurePeakList", 80100}, {"actConfigureScanList", 80110},
        {"actConfigurePatternList", 80090}, {"actConfigureCandidateList", 80080},
        {"actConfigureAnchorScanList", 80070}, {"actEditParameterSets", 26090}, {"actSetUserBatches", 26100},
        {"actInterpolatePSDStepSize", 80390},
        {"actSearchMatch", 80570},        {"actRestrictions", 80280},       {"actLoadRefPatByNumber", 80560},
        {"actLoadRefPatByString", 80350}, {"actImportParameters", 80370},   {"actLabelPeaks", 80400},
    };
    for (const Case& c : cases) {
        const std::set<QString> captions = CaptionsOfCommand(main, c.Command);
        ASSERT_FALSE(captions.empty()) << c.Command;
        const QStringList missing = MissingFields(PageOf(c.Context), captions);
        EXPECT_TRUE(missing.isEmpty()) << "page " << c.Context << " of " << c.Command << " names what its window lacks: \""
                                       << R(missing.join(QStringLiteral("\", \""))) << "\"";
    }

    // Adjust to Anchor needs a second scan to adjust.
    ASSERT_TRUE(main.ActiveDocumentWindow()->Controller().ScanList().InsertOrOpenFile(main.Opener(),
                                                                                       Scan("sample2.udf")));
    const QStringList anchorMissing = MissingFields(PageOf(80000), CaptionsOfCommand(main, "actAdjustToAnchor"));
    EXPECT_TRUE(anchorMissing.isEmpty()) << "page 80000 names what its window lacks: \""
                                         << R(anchorMissing.join(QStringLiteral("\", \""))) << "\"";

    // The print-graphics sets' dialog, as the set editors open it.
    auto sets = TColPSPrintGraphicsSettings::Create(UserRegistry());
    TfrmPrintGraphicsSettings graphics(nullptr, true, GetUserSettings(), UserRegistry());
    graphics.FobjParameterSets = sets.get();
    graphics.FillFormControls();
    const QStringList missing = MissingFields(PageOf(80470), CaptionsOf(graphics));
    EXPECT_TRUE(missing.isEmpty()) << R(missing.join(QStringLiteral("\", \"")));
}

}  // namespace
}  // namespace qv::test
