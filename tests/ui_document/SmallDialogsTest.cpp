#include <cstdlib>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QListWidget>
#include <QTableWidget>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include "WidgetHelpers.h"
#include "core/Notifier.h"
#include "ui/document/CifSelectDialog.h"
#include "ui/document/DocumentDialogs.h"
#include "ui/document/ExportAdditionalScansDialog.h"
#include "ui/document/WarningsListDialog.h"

namespace qv {
namespace {

using test::Shot;

TEST(SmallDialogs, WarningsListAndExportChoice) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    TfrmWarningsList warnings;
    warnings.Explanation = "The following accepted patterns are not found in database: \r\nC:\\db\\";
    warnings.Items = {"01-070-1234", "00-046-1045"};
    warnings.show();
    EXPECT_EQ(warnings.ExplanationText(), "The following accepted patterns are not found in database: \nC:\\db\\");
    EXPECT_EQ(warnings.ItemsText(), "01-070-1234\n00-046-1045");
    Shot(warnings, "warnings");

    TfrmExportAdditionalScans exportScans;
    exportScans.SetFolder("/data/");
    exportScans.SetFormat("UDF Files");
    exportScans.SetScanNames({"s1", "s2", "s3", "s4", "s5"});
    QListWidget* list = exportScans.ScanList();
    exportScans.show();
    // Three selected (0, 1, 2), two of them checked (0, 1); item 4 checked outside the selection.
    for (int i : {0, 1, 4}) list->item(i)->setCheckState(Qt::Checked);
    for (int i : {0, 1, 2}) list->item(i)->setSelected(true);
    exportScans.cmdToggleClick();
    EXPECT_EQ(exportScans.CheckedIndexes(), (std::vector<int>{2, 4}));

    // Space: every selected item once, and the focused one when it is outside the selection.
    list->setCurrentItem(list->item(3), QItemSelectionModel::NoUpdate);
    for (int i : {0, 1, 2}) list->item(i)->setSelected(true);
    list->item(3)->setSelected(false);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(exportScans.CheckedIndexes(), (std::vector<int>{0, 1, 3, 4}));
    list->clearSelection();
    list->setCurrentItem(list->item(4));
    ASSERT_TRUE(list->item(4)->isSelected());
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(exportScans.CheckedIndexes(), (std::vector<int>{0, 1, 3}));
    Shot(exportScans, "exportscans");

    // The structure choice: rows from the selection, clicks toggle through its rules.
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    CifBlockSelection selection(5);  // five structures taken before: two more may come
    selection.SetFileName("quartz.cif");
    for (const char* block : {"quartz", "cristobalite", "tridymite"})
        selection.AddBlock(block, "O2 Si", "P 32 2 1");
    TfrmCifSelect cif(nullptr, selection);
    cif.show();
    EXPECT_EQ(cif.windowTitle(), "CIF / CRYSTIN Import Structures - quartz.cif");
    QTableWidget* grid = cif.Grid();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), "Space group");
    EXPECT_EQ(grid->item(2, 2)->text(), "tridymite");
    EXPECT_EQ(grid->item(1, 1)->text(), "X");
    EXPECT_EQ(grid->item(2, 1)->text(), "");
    cif.StringGrid1Click(1);
    EXPECT_EQ(grid->item(0, 1)->text(), "");
    EXPECT_EQ(selection.MarkedCount(), 1);
    cif.StringGrid1Click(3);
    cif.StringGrid1Click(1);
    EXPECT_EQ(grid->item(0, 1)->text(), "X");
    Shot(cif, "cifselect");
}

}  // namespace
// Save As with another type than the document's and a name typed without extension: the file of
// that type is the one the dialog asks about replacing.
TEST(SmallDialogs, SaveAsAsksAboutReplacingTheFileOfTheChosenType) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::filesystem::path folder = temp.path().toStdString();
    std::ofstream(folder / "x.SVG") << "kept";

    // Type the name, save; answer the question No; then cancel the dialog.
    QString question;
    enum { Typing, Saving, Answered } step = Typing;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            question = box->text();
            step = Answered;
            box->button(QMessageBox::No)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (step == Answered) dialog->reject();
            if (step != Typing) return;
            step = Saving;
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(types, nullptr);
            ASSERT_NE(edit, nullptr);
            const int svg = types->findText(QStringLiteral("(*.SVG)"), Qt::MatchEndsWith);
            ASSERT_GE(svg, 0);
            types->setCurrentIndex(svg);
            emit types->activated(svg);  // what choosing the type in the list sends
            emit types->textActivated(types->itemText(svg));
            edit->setText(QStringLiteral("x"));
            // As the Save button does, once this poll has returned (a question it raises is
            // answered by the next poll).
            QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
        }
    });
    timer.start(0);
    QtDocumentFileChooser chooser;
    const auto choice = chooser.ChooseSaveAsFile("Untitled.CAF", 1, folder.string(), {});
    timer.stop();
    EXPECT_TRUE(question.contains(QStringLiteral("x.SVG"))) << question.toStdString();
    EXPECT_FALSE(choice.has_value()) << (choice ? choice->FileName + " " + std::to_string(choice->FilterIndex) : std::string());
}

// A name that can never be taken (another window's document file) is refused as soon as Save is
// pressed: no question whether to replace it comes first, and the dialog stays open for another
// name.
TEST(SmallDialogs, SaveAsRefusesBeforeAskingAboutReplacing) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::filesystem::path folder = temp.path().toStdString();
    std::ofstream(folder / "held.CAF") << "the other window's file";

    std::vector<SaveAsChoice> refusals;
    QStringList questions;
    bool stayedOpen = false;
    enum { Typing, Saving, Done } step = Typing;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->text();
            box->button(QMessageBox::No)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (step == Saving && (!refusals.empty() || !questions.isEmpty())) {
                stayedOpen = !refusals.empty();
                step = Done;
                dialog->reject();
            }
            if (step != Typing) return;
            step = Saving;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(QStringLiteral("held"));  // the dialog completes ".CAF"
            // Save by the keyboard, once this poll has returned (a question it raised would be
            // answered by the next poll).
            QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
        }
    });
    timer.start(0);
    QtDocumentFileChooser chooser;
    const auto choice = chooser.ChooseSaveAsFile("Untitled.CAF", 1, folder.string(), [&](const SaveAsChoice& c) {
        refusals.push_back(c);
        return true;
    });
    timer.stop();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].FileName, (folder / "held.CAF").string());
    EXPECT_EQ(refusals[0].FilterIndex, 1);
    EXPECT_TRUE(questions.isEmpty()) << questions.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(choice.has_value());
}

}  // namespace qv
