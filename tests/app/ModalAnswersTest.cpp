// The shared answers to modal dialogs end with their owner: an answer given under a ScopedAnswers
// ends with that scope, one given without an owner with its test, so that an answer no dialog took
// never answers a dialog of a later scope or test, nor keeps its timer running.
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include "../common/ModalAnswers.h"

namespace qv::test {
namespace {

int Waiting(const QObject& Owner) {
    return static_cast<int>(Owner.findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size());
}

TEST(ModalAnswers, AScopedAnswerEndsWithItsScope) {
    bool early = false;
    {
        ScopedAnswers scope;
        OnNextModal([&early](QWidget* modal) {
            early = true;
            static_cast<QDialog*>(modal)->reject();
        });
    }
    int answered = 0;
    ScopedAnswers scope;
    OnNextModal([&answered](QWidget* modal) {
        ++answered;
        static_cast<QDialog*>(modal)->reject();
    });
    QDialog dialog;
    dialog.exec();
    EXPECT_FALSE(early) << "an answer outlived its scope and took a later dialog";
    EXPECT_EQ(answered, 1);
}

TEST(ModalAnswers, AnAnswerWithoutOwnerBelongsToItsTest) {
    ASSERT_EQ(pendingAnswers, nullptr);
    OnNextModal([](QWidget*) {});  // no dialog comes: the next test finds it ended
    EXPECT_EQ(Waiting(AnswersOfTheTest()), 1);
}

// Runs after the test above (a file's tests run in their order).
TEST(ModalAnswers, NoAnswerOfAnEndedTestWaits) { EXPECT_EQ(Waiting(AnswersOfTheTest()), 0); }

}  // namespace
}  // namespace qv::test
