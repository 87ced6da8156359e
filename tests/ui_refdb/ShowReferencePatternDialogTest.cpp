// The pattern-card viewer on the example database's corundum: its caption, the card with the
// stick graph inserted without the clipboard, the scale buttons, the wavelength modes and the
// stored choices, the line table switch, a stored text with a bad special character, printing
// to a PDF file; and the Qt sink of the card's rich text.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/OleEdit.h"
#include "ui/refdb/RichTextCursorSink.h"
#include "ui/refdb/ShowReferencePatternDialog.h"
#include "ui/reports/PrintPreview.h"

namespace qv {
namespace {

// Each test opens its viewer as a local, so it is destroyed before these members. That matters
// because the viewer is built on the store and handed the address of the pattern, which the
// fixture goes on owning.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        db.SetDatabaseName(QV_EXAMPLE_DB_DIR);
        pattern = std::make_unique<TReferencePattern>();
        pattern->Assign(db.FindFirstMineralName("Corundum"));
        pattern->SetDatabase(nullptr);  // a copy of its own: changes stay out of the database
    }
    // A viewer on the pattern, shown (the card is built when it shows).
    std::unique_ptr<TfrmShowReferencePattern> Open(float DocumentWavelength = 1.540598f) {
        auto v = std::make_unique<TfrmShowReferencePattern>(store);
        // The three values go in before show(), which builds the card. A test that wants other
        // stored choices or a changed pattern therefore has to arrange them before it calls Open.
        v->Pattern = pattern.get();
        v->DocumentWavelength = DocumentWavelength;
        v->Title = QStringLiteral("CORUNDUM.RD");
        v->show();
        return v;
    }
    static QString Text(const TfrmShowReferencePattern& v) { return v.Card().document()->toPlainText(); }
    // With QV_SCREENSHOT set (a folder), the viewer is written there as <name>.png.
    static void Shot(TfrmShowReferencePattern& v, const char* name) {
        if (const char* folder = std::getenv("QV_SCREENSHOT")) {
            // The stick graph comes last on the card, so the viewer is scrolled down to have it in
            // the grabbed picture.
            v.ScrollToEnd();
            v.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        }
    }

    test::TempConfig config;
    SettingsStore store;  // the viewer's choices live here, not in the program's store
    RecordingNotifier notifier;
    // Declared after the notifier it refers to, so it is undone before that notifier goes.
    ScopedThreadNotifier scoped{notifier};
    TReferenceDatabase db;
    std::unique_ptr<TReferencePattern> pattern;
};

TEST_F(Viewer, ShowsCardAndStickGraphWithoutTouchingTheClipboard) {
    // A known text is put on the clipboard first, so that a graph passed through it would show as
    // a changed text below.
    QApplication::clipboard()->setText(QStringLiteral("the user's text"));
    auto v = Open();
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Reference Pattern: 90-000-0001"));
    const QString text = Text(*v);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Name and formula"))) << text.left(40).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Peak list")));
    // indexOf gives -1 for a text that is not there: a missing "Stick Pattern" fails here, while a
    // missing "Peak list" is caught only by the check above.
    EXPECT_LT(text.indexOf(QStringLiteral("Peak list")), text.indexOf(QStringLiteral("Stick Pattern")));
    EXPECT_EQ(v->Card().ObjectCount(), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's text"));
    // A refresh replaces the picture, it does not add one.
    v->StepAngleScale();
    EXPECT_EQ(v->Card().ObjectCount(), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's text"));
    // After the card has been built and refreshed, it must repaint again and no wait cursor may be
    // left; overrideCursor() is null only when none is set.
    EXPECT_TRUE(v->Card().updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Viewer, ButtonsCycleScalesAndClosingStoresTheChoices) {
    auto v = Open();
    // The store starts empty here, so 2 and 1 are the scales a viewer has before the user chooses
    // any.
    EXPECT_EQ(v->AngleScale(), 2);
    EXPECT_EQ(v->IntensityScale(), 1);
    const QImage twoTheta = v->GraphImage();
    std::vector<int> angles, intensities;
    // Five steps go once round the angle scales, 2 to 3, 4, 5, 1 and back to 2; the three steps
    // below do the same for intensity, 1 to 2, 3 and back to 1.
    for (int k = 0; k < 5; ++k) {
        v->StepAngleScale();
        angles.push_back(v->AngleScale());
        Shot(*v, ("viewer-angle-" + std::to_string(v->AngleScale())).c_str());
    }
    for (int k = 0; k < 3; ++k) {
        v->StepIntensityScale();
        intensities.push_back(v->IntensityScale());
        Shot(*v, ("viewer-intensity-" + std::to_string(v->IntensityScale())).c_str());
    }
    EXPECT_EQ(angles, (std::vector<int>{3, 4, 5, 1, 2}));
    EXPECT_EQ(intensities, (std::vector<int>{2, 3, 1}));
    // Both scales are back where they were when twoTheta was taken, so a different picture now can
    // come only from the angle scale.
    v->SetAngleScale(5);
    EXPECT_NE(v->GraphImage(), twoTheta);  // the picture follows the scale
    v->SetIntensityScale(3);
    v->SetListPeaks(false);
    // Closing writes the choices, so they are read from the store only afterwards. Each value set
    // above differs from the one the viewer opened with, so an unsaved choice would show.
    v->close();
    const ShowPatternChoices stored = ShowPatternChoices::Load(store);
    EXPECT_EQ(stored.AngleScale, 5);
    EXPECT_EQ(stored.IntensityScale, 3);
    EXPECT_FALSE(stored.ShowPeaks);
    EXPECT_TRUE(stored.WavelengthFromDocument);
}

TEST_F(Viewer, OtherWavelengthComesFromTheSettingsAndIsKept) {
    // Stored before Open so that the viewer finds it: 0.70932 is the other wavelength, while the
    // document's 1.78897 is the one in use at first.
    ShowPatternChoices{2, 1, true, true, 0.70932f}.Store(store);
    auto v = Open(1.78897f);
    EXPECT_NEAR(v->Wavelength(), 1.78897, 1e-5);
    // The document's wavelength can only be read in the edit; the edit accepts typing once the
    // viewer is switched to the other wavelength.
    EXPECT_TRUE(v->WavelengthEdit().isReadOnly());
    EXPECT_EQ(v->WavelengthEdit().text(), QStringLiteral("1.78897"));
    const QImage cobalt = v->GraphImage();
    v->ToggleWavelength();
    EXPECT_FALSE(v->WavelengthFromDocument());
    EXPECT_FALSE(v->WavelengthEdit().isReadOnly());
    EXPECT_NEAR(v->Wavelength(), 0.70932, 1e-5);
    EXPECT_NE(v->GraphImage(), cobalt);
    v->WavelengthEdit().SetValue(1.5);
    v->ToggleWavelength();  // back to the document: the typed value is kept as the other one
    EXPECT_NEAR(v->Wavelength(), 1.78897, 1e-5);
    v->close();
    const ShowPatternChoices stored = ShowPatternChoices::Load(store);
    EXPECT_TRUE(stored.WavelengthFromDocument);
    // Had the typed value been lost at the switch back, the 0.70932 stored at the start would
    // still be here.
    EXPECT_FLOAT_EQ(stored.OtherWavelength, 1.5f);
}

TEST_F(Viewer, WithoutTheLineTableTheGraphStillShowsEveryLine) {
    auto v = Open();
    // Taken with the table on; the whole image is compared again after the table is gone, so a
    // graph that drew its lines from the table's text would differ.
    const QImage withTable = v->GraphImage();
    v->SetListPeaks(false);
    EXPECT_FALSE(Text(*v).contains(QStringLiteral("Peak list")));
    EXPECT_TRUE(Text(*v).contains(QStringLiteral("Stick Pattern")));
    EXPECT_EQ(v->GraphImage(), withTable);
}

TEST_F(Viewer, BadSpecialCharacterIsShownOnceAndTheCardStillEndsWithTheGraph) {
    // Changed before Open, because the card is built when the viewer shows. The pattern is the
    // fixture's own copy, so the database keeps its comment.
    pattern->SetComment("CL", "red $G");
    auto v = Open();
    // The whole list is compared, so a second report of the same bad code fails as well as a
    // missing one.
    EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{"Illegal character code"}));
    const QString text = Text(*v);
    EXPECT_TRUE(text.contains(QStringLiteral("Crystallographic parameters")));
    EXPECT_TRUE(text.contains(QStringLiteral("Stick Pattern")));
    EXPECT_EQ(v->Card().ObjectCount(), 1);
    EXPECT_TRUE(v->Card().updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The number of pixel columns that hold a pure blue pixel (a stick).
static int BlueColumns(const QImage& Image) {
    // The break counts a column once however tall its stick is. Two sticks in the same column
    // count as one, and a blue blended with the background does not count, as the colour must
    // match exactly.
    int columns = 0;
    for (int x = 0; x < Image.width(); ++x)
        for (int y = 0; y < Image.height(); ++y)
            if (Image.pixel(x, y) == qRgb(0, 0, 255)) {
                ++columns;
                break;
            }
    return columns;
}

TEST_F(Viewer, PrintGraphicsShowsTheProgramsPreviewWithTheGraphAlone) {
    auto v = Open();
    bool shown = false;
    // PrintGraphics does not return while the modal preview is open, so the checks run from a
    // timer started before the call. With an interval of 0 it fires on each turn of the event
    // loop, and the callback returns at once until the preview is visible.
    auto* timer = new QTimer(qApp);
    TfrmShowReferencePattern* viewer = v.get();
    QObject::connect(timer, &QTimer::timeout, [&shown, timer, viewer] {
        auto* preview = qobject_cast<TfrmPrintPreview*>(QApplication::activeModalWidget());
        if (preview == nullptr || !preview->isVisible()) return;
        // The timer repeats, so it is stopped before the checks. It is deleted later because this
        // code runs inside its own signal.
        timer->stop();
        timer->deleteLater();
        shown = true;
        EXPECT_EQ(preview->JobTitle, QStringLiteral("CORUNDUM.RD"));
        EXPECT_FALSE(preview->PrintAdditionalGraphics);
        EXPECT_FALSE(preview->Metafiles.MainSize.isEmpty());
        // Shown at the preview's reduced size the page keeps every stick: the picture holds
        // lines, as the graph drawn straight at that size does, not screen pixels shown smaller.
        const QSize full = preview->Metafiles.MainSize;
        // Two fifths is the 0.4 the painter is scaled by below: a picture 1000 wide is played into
        // an image 400 wide, the same size the graph is drawn at directly.
        const QSize reduced(full.width() * 2 / 5, full.height() * 2 / 5);
        QImage played(reduced, QImage::Format_RGB32), drawn(reduced, QImage::Format_RGB32);
        played.fill(Qt::white);
        drawn.fill(Qt::white);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter p(&played);
            p.scale(0.4, 0.4);
            PlayPicture(p, preview->Metafiles.Main);
        }
        {
            QPainter p(&drawn);
            viewer->DrawGraph(p, QRectF(QPointF(0, 0), QSizeF(reduced)), true);
        }
        const int sticks = BlueColumns(drawn);
        // Without this lower bound, two empty pictures would agree with 0 sticks each.
        EXPECT_GT(sticks, 30);
        EXPECT_EQ(BlueColumns(played), sticks);
        // Closes the preview, which lets PrintGraphics return to the test.
        preview->reject();
    });
    timer->start(0);
    v->PrintGraphics();
    // The checks above run only if the preview came up; this fails the test when it did not.
    EXPECT_TRUE(shown);
    for (const std::string& m : notifier.MessageTexts()) ADD_FAILURE() << m;
    TfrmPrintPreview::ReleaseInstance();
}

TEST_F(Viewer, PrintsGraphAndCardToPdf) {
    auto v = Open();
    const std::string graph = config.Path("graph.pdf"), card = config.Path("card.pdf");
    std::string next = graph;
    // Makes a new printer for each job and reads next at that moment, so changing next between the
    // two calls sends the card to a file of its own. Nothing in this test closes a preview, so
    // PrintGraphics has to print straight to this printer.
    v->PrinterSource = [&next] {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(next));
        return printer;
    };
    v->PrintGraphics();
    next = card;
    v->PrintText();
    for (const std::string& m : notifier.MessageTexts()) ADD_FAILURE() << m;
    // These must stop the test on failure, since file_size throws for a file that does not exist.
    ASSERT_TRUE(std::filesystem::exists(graph));
    ASSERT_TRUE(std::filesystem::exists(card));
    EXPECT_GT(std::filesystem::file_size(graph), 1000u);
    EXPECT_GT(std::filesystem::file_size(card), std::filesystem::file_size(graph));  // several pages of text
    if (const char* folder = std::getenv("QV_SCREENSHOT")) {
        for (const std::string& file : {graph, card})
            std::filesystem::copy_file(file, std::string(folder) + "/" + std::filesystem::path(file).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

TEST(QtRichTextSink, RunsKeepFontSizeStyleAndOffset) {
    QTextDocument doc;
    // The braces are needed: with round brackets the line would declare a function taking a
    // QTextCursor reference named doc.
    QtRichTextSink sink{QTextCursor(&doc)};
    TRichTextWriter w(sink);
    w.SetFontName("Courier new");
    w.SetSize(10);
    // The markup leaves no characters behind, so positions count in "H2O bold x": the raised 2 is
    // at 1, the bold word at 4 to 7 and the x at 9.
    w.WriteMarkup("H@2O \\BFbold\\RG x");
    w.Write("\nnext");
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("H2O bold x\nnext"));
    const auto formatAt = [&doc](int position) {
        QTextCursor c(&doc);
        // charFormat() describes the character before the cursor, hence the step of one to get the
        // format of the character at position.
        c.setPosition(position + 1);
        return c.charFormat();
    };
    EXPECT_GT(formatAt(1).baselineOffset(), 0);      // the raised 2
    EXPECT_EQ(formatAt(1).font().pointSize(), 8);    // round(10 / 2) + 3
    EXPECT_EQ(formatAt(0).baselineOffset(), 0);
    EXPECT_EQ(formatAt(0).font().styleHint(), QFont::TypeWriter);
    EXPECT_TRUE(formatAt(4).font().bold());
    EXPECT_FALSE(formatAt(9).font().bold());
    // The "\n" starts a new paragraph in the document, not just a new line within the first one.
    EXPECT_EQ(doc.blockCount(), 2);
    // The sink reads back what it wrote.
    QtRichTextSink again{QTextCursor(&doc)};
    // Position 2 is just behind the raised 2, so its format is the one read back, with the reduced
    // size 8 and not the 10 that was set.
    again.Cursor().setPosition(2);
    const TRichCharFormat raised = again.GetCharFormat();
    EXPECT_EQ(raised.Size, 8);
    EXPECT_EQ(raised.VerticalOffset, 60);
    EXPECT_EQ(raised.FontName, "Courier new");
}

}  // namespace
}  // namespace qv
