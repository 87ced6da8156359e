/*
 * Exercises the dialog that picks how two subsets are combined, and the Qt front end that opens it
 * and a text box modally. The first test holds the dialog itself and reads the model behind it
 * after each click. The modal calls block until their window closes, so the tests that use them
 * queue a zero-delay timer beforehand; its callback runs inside the modal event loop, finds the
 * window through activeModalWidget and answers it.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/refdb/CombineSubsetsDialog.h"

namespace qv {
namespace {

TEST(CombineSubsetsDialog, ShowsTheModelAndTakesTheChoice) {
    TCombineSubsetsModel model(500, 600, 20, 480, 700);
    CombineSubsetsDialog dialog(model);
    EXPECT_EQ(dialog.windowTitle(), "Combine Subsets");
    EXPECT_TRUE(dialog.Choice(TCombineOperator::Replace)->isChecked());
    EXPECT_FALSE(dialog.Choice(TCombineOperator::Add)->isEnabled());
    EXPECT_FALSE(dialog.Count(TCombineOperator::Add)->isEnabled());
    EXPECT_TRUE(dialog.Choice(TCombineOperator::Subtract)->isEnabled());
    EXPECT_EQ(dialog.Count(TCombineOperator::Intersect)->text(), "20");
    EXPECT_TRUE(dialog.Buttons()->button(QDialogButtonBox::Ok)->isEnabled());

    // The choice is read back from the caller's own model, so a click has to write through to it
    // at once, without waiting for OK.
    dialog.Choice(TCombineOperator::Intersect)->click();
    EXPECT_EQ(model.GetOperator(), TCombineOperator::Intersect);
    EXPECT_TRUE(dialog.Choice(TCombineOperator::Intersect)->isChecked());

    // A double click chooses and closes with OK.
    dialog.show();
    QRadioButton* subtract = dialog.Choice(TCombineOperator::Subtract);
    const QPointF at(subtract->width() / 2.0, subtract->height() / 2.0);
    // sendEvent delivers the event synchronously, so the model and the dialog result can be
    // checked right after it, with no event loop running.
    QMouseEvent click(QEvent::MouseButtonDblClick, at, subtract->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(subtract, &click);
    EXPECT_EQ(model.GetOperator(), TCombineOperator::Subtract);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(CombineSubsetsDialog, QtFilterFromTheStoredForm) {
    // The stored form alternates description and pattern, split by a bar. Two such pairs become
    // two entries joined by a double semicolon; the separate patterns drop out because Qt reads
    // them from the parentheses in the description.
    EXPECT_EQ(QtSubsetUi::QtFilter("Pattern Subset (*.SUB)|*.SUB|All files (*.*)|*.*"),
              "Pattern Subset (*.SUB);;All files (*.*)");
}

TEST(CombineSubsetsDialog, QtUiReturnsTheOperatorOnOkOnly) {
    TCombineSubsetsModel model(10, 3, 1, 2, 3);
    QtSubsetUi ui(nullptr);
    // Must be queued before CombineSubsets, which returns after the dialog has closed. The ASSERT
    // inside needs a lambda that returns void.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CombineSubsetsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Choice(TCombineOperator::Add)->click();
        dialog->Buttons()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(ui.CombineSubsets(model), TCombineOperator::Add);
    // The model is the one used above and may still hold Add, but closing without OK has to give
    // nullopt: the result depends on how the dialog ended, not on the operator left in the model.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(ui.CombineSubsets(model), std::nullopt);
}

// The description box shows its whole title: it is as wide as the title in a title bar's bold
// face and the title bar's icon and buttons (some 100 pixels). It offers the proposal and gives
// what was typed on OK, nothing on Cancel.
TEST(CombineSubsetsDialog, TheDescriptionBoxShowsItsWholeTitle) {
    QtSubsetUi ui(nullptr);
    int width = 0;
    QString title, offered;
    // Title, width and offered text are copied out while the box is open and compared after
    // InputText has returned, so the locals captured by reference are still alive when the
    // callback runs.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        width = box->frameGeometry().width();
        offered = box->textValue();
        box->setTextValue(QStringLiteral("Minerals"));
        box->accept();
    });
    EXPECT_EQ(ui.InputText("Type Subset Description", "Description:", "Old"), std::optional<std::string>("Minerals"));
    EXPECT_EQ(title, QStringLiteral("Type Subset Description"));
    EXPECT_EQ(offered, QStringLiteral("Old"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 100);
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(ui.InputText("Type Subset Description", "Description:", ""), std::nullopt);
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    // Widgets need a QApplication, so it exists before the tests run and outlives them. It takes
    // its own arguments out of argc and argv before GoogleTest parses the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
