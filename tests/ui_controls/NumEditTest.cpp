#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QTimer>
#include <QFocusEvent>
#include <QLocale>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/Notifier.h"
#include "ui/controls/Beep.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SpinEdit.h"

namespace qv {
namespace {

void Enter(QWidget& w) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&w, &in);
}
void Leave(QWidget& w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&w, &out);
}
void Type(QWidget& w, const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(&w, *c);
}

TEST(NumEditTest, RealEditClampsOnLeavingWithColourBeepAndEventOnce) {
    TRealEdit edit;
    edit.SetValidate(true);
    edit.SetMinValue(0);
    edit.SetMaxValue(100);
    edit.SetFormatString("%1.2f");
    int overflows = 0, underflows = 0;
    QObject::connect(&edit, &TCommonEdit::Overflow, [&] { ++overflows; });
    QObject::connect(&edit, &TCommonEdit::Underflow, [&] { ++underflows; });
    Enter(edit);
    edit.clear();
    Type(edit, "150");
    EXPECT_EQ(edit.text(), "150");  // the limits play no part while typing
    const int beeps = BeepCount();
    Leave(edit);
    EXPECT_EQ(edit.text(), "100.00");
    EXPECT_EQ(edit.FontColor(), QColor(Qt::red));
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_EQ(overflows, 1);
    EXPECT_EQ(underflows, 0);
    Enter(edit);
    EXPECT_EQ(edit.FontColor(), QColor(Qt::black));

    edit.setText("");
    EXPECT_EQ(edit.Value(), 0);
    edit.SetMinValue(5);
    edit.setText("-");
    EXPECT_EQ(edit.Value(), 5);  // the minimum, unclamped
    edit.SetMaxValue(7);  // stored only
    edit.setText("50.00");
    EXPECT_EQ(edit.text(), "50.00");
    Leave(edit);
    EXPECT_EQ(edit.text(), "7.00");
}

// How a field is finished: Tab away, Enter, focus lost to some other popup, or to the field's
// own context menu (the user is still at it).
enum class Finish { Tab, Enter, OtherPopup, OwnMenu };

TCommonEdit* NewEdit(QWidget* parent, char kind, double minValue, double maxValue, bool validate) {
    auto limits = [&](auto* e, auto lo, auto hi) {
        e->SetMinValue(lo);
        e->SetMaxValue(hi);
        e->SetValidate(validate);
        return e;
    };
    switch (kind) {
    case 'r': {
        auto* e = limits(new TRealEdit(parent), static_cast<long double>(minValue), static_cast<long double>(maxValue));
        e->SetFormatString("%1.2f");
        return e;
    }
    case 'i': return limits(new TIntegerEdit(parent), static_cast<std::int32_t>(minValue), static_cast<std::int32_t>(maxValue));
    case 'c': return limits(new TCardinalEdit(parent), static_cast<std::uint32_t>(minValue), static_cast<std::uint32_t>(maxValue));
    default: return limits(new TIntegerSpinEdit(parent), static_cast<std::int32_t>(minValue), static_cast<std::int32_t>(maxValue));
    }
}

// Whoever listens to the end of an edit reads the value the field shows, already normalised and
// clamped; an Enter that had to clamp keeps the dialog's default button back for a second press.
TEST(NumEditTest, FinishingAnEditClampsBeforeTheListenersHearOfIt) {
    struct Case {
        char kind;  // r real, i integer, c cardinal, s integer spin
        double minValue, maxValue;
        bool validate;
        const char* typed;
        Finish finish;
        const char* heard;  // what an editingFinished listener reads; nullptr: no such signal
        const char* shown;
        int defaultPresses;
    } cases[] = {
        {'r', 0, 100, true, "150", Finish::Tab, "100.00", "100.00", 0},
        {'r', 0, 100, true, "150", Finish::Enter, "100.00", "100.00", 0},
        {'r', 0, 100, true, "-5", Finish::Enter, "0.00", "0.00", 0},
        {'r', 0, 100, true, "42.5", Finish::Enter, "42.50", "42.50", 1},
        {'r', 0, 100, true, "1E3", Finish::OtherPopup, "100.00", "100.00", 0},
        {'r', 0, 100, true, "150", Finish::OwnMenu, nullptr, "150", 0},
        {'r', 0, 0, false, "1E3", Finish::Enter, "1000.00", "1000.00", 1},
        {'i', -3, 10, true, "-", Finish::Tab, "-3", "-3", 0},
        {'i', -3, 10, true, "-", Finish::Enter, "-3", "-3", 1},  // reads the minimum: nothing clamped
        {'i', 1, 10, true, "0", Finish::Enter, "1", "1", 0},
        {'c', 5, 9, true, "12", Finish::Enter, "9", "9", 0},
        {'c', 5, 9, true, "7", Finish::Tab, "7", "7", 0},
        {'s', 1, 10, true, "11", Finish::Enter, "10", "10", 0},
        {'s', 1, 10, true, "3", Finish::Enter, "3", "3", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " " + c.typed + " finish " + std::to_string(static_cast<int>(c.finish)));
        QDialog dialog;
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        int presses = 0;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++presses; });
        TCommonEdit* edit = NewEdit(&dialog, c.kind, c.minValue, c.maxValue, c.validate);
        std::vector<std::pair<QString, bool>> heard;  // text and modified flag at each finish
        QObject::connect(edit, &QLineEdit::editingFinished, [&] { heard.emplace_back(edit->text(), edit->isModified()); });
        dialog.show();
        Enter(*edit);
        edit->selectAll();
        Type(*edit, c.typed);
        QMenu other;
        switch (c.finish) {
        case Finish::Tab: Leave(*edit); break;
        case Finish::Enter: QTest::keyClick(edit, Qt::Key_Return); break;
        case Finish::OtherPopup:
        case Finish::OwnMenu: {
            QMenu* popup = &other;
            if (c.finish == Finish::OwnMenu) popup = edit->createStandardContextMenu();
            popup->addAction("x");
            popup->popup(QPoint(0, 0));
            ASSERT_EQ(QApplication::activePopupWidget(), popup);
            QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
            QApplication::sendEvent(edit, &out);
            popup->close();
            if (popup != &other) delete popup;
            break;
        }
        }
        if (c.heard) {
            ASSERT_FALSE(heard.empty());
            EXPECT_EQ(heard.front().first.toStdString(), c.heard);
            EXPECT_TRUE(heard.front().second);  // the user's edit, though the field rewrote it
        } else {
            EXPECT_TRUE(heard.empty());
        }
        EXPECT_EQ(edit->text().toStdString(), c.shown);
        EXPECT_EQ(presses, c.defaultPresses);
        if (c.finish == Finish::Enter && c.defaultPresses == 0) {
            QTest::keyClick(edit, Qt::Key_Return);  // seen now: the second press goes on
            EXPECT_EQ(presses, 1);
            EXPECT_EQ(edit->text().toStdString(), c.shown);
        }
    }
}

// A limit handed over in single precision (a width of 0.02 kept in a parameter set) is that limit:
// showing it raises no warning, while a value truly beyond the limit still does.
// A value written with more decimals than the format shows is the edit's value while it shows the
// text written for it: leaving it, typing and deleting back, or typing the same text again keep
// it; another text is read.
TEST(NumEditTest, TheValueWrittenStaysWhileItsTextIsShown) {
    TRealEdit edit;
    edit.SetMinValue(0.02L);
    edit.SetMaxValue(5);
    edit.SetFormatString("%1.2f");
    edit.SetValidate(true);
    edit.SetValue(1.23456L);
    EXPECT_EQ(edit.text(), "1.23");
    EXPECT_EQ(edit.Value(), 1.23456L);
    Enter(edit);
    Leave(edit);
    EXPECT_EQ(edit.text(), "1.23");
    EXPECT_EQ(edit.Value(), 1.23456L);
    Enter(edit);
    edit.end(false);
    Type(edit, "7");
    EXPECT_NEAR(static_cast<double>(edit.Value()), 1.237, 1e-12);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    Leave(edit);
    EXPECT_EQ(edit.Value(), 1.23456L);
    Enter(edit);
    edit.selectAll();
    Type(edit, "1.23");
    Leave(edit);
    EXPECT_EQ(edit.Value(), 1.23456L);
    Enter(edit);
    edit.selectAll();
    Type(edit, "1.2");
    Leave(edit);
    EXPECT_EQ(edit.text(), "1.20");
    EXPECT_NEAR(static_cast<double>(edit.Value()), 1.2, 1e-12);
    // At the end of the range: no clamp, the end itself.
    edit.SetValue(5);
    Enter(edit);
    Leave(edit);
    EXPECT_EQ(edit.Value(), 5);
    EXPECT_EQ(edit.FontColor(), QColor(Qt::black));
}

TEST(NumEditTest, ALimitInSinglePrecisionIsNoClamp) {
    TRealEdit edit;
    edit.setLocale(QLocale::c());
    edit.SetFormatString("%1.2f");
    edit.SetMinValue(0.02);
    edit.SetMaxValue(9.99);
    edit.SetValidate(true);
    int clamps = 0;
    QObject::connect(&edit, &TCommonEdit::Underflow, [&] { ++clamps; });
    QObject::connect(&edit, &TCommonEdit::Overflow, [&] { ++clamps; });
    const int beeps = BeepCount();
    for (float limit : {0.02f, 9.99f}) {
        edit.SetValue(limit);
        EXPECT_EQ(edit.FontColor(), QColor(Qt::black)) << limit;
    }
    EXPECT_EQ(clamps, 0);
    EXPECT_EQ(BeepCount(), beeps);
    EXPECT_EQ(edit.text(), "9.99");
    edit.SetValue(0.0199L);
    EXPECT_EQ(edit.text(), "0.02");
    EXPECT_EQ(edit.FontColor(), QColor(Qt::red));
    EXPECT_EQ(clamps, 1);
}

// Setting up a field whose minimum lies above its first text brings the text to the minimum
// quietly; the same setting on a field in sight is a clamp the user hears and sees.
TEST(NumEditTest, SettingUpAFieldOffScreenClampsQuietly) {
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        TRealEdit edit;
        edit.setLocale(QLocale::c());
        if (shown) edit.show();
        int underflows = 0;
        QObject::connect(&edit, &TCommonEdit::Underflow, [&] { ++underflows; });
        const int beeps = BeepCount();
        edit.SetMinValue(0.02);
        edit.SetMaxValue(20);
        edit.SetFormatString("%1.2f");
        edit.SetValidate(true);
        EXPECT_EQ(edit.text().toStdString(), "0.02");
        EXPECT_EQ(underflows, shown ? 1 : 0);
        EXPECT_EQ(BeepCount(), beeps + (shown ? 1 : 0));
        EXPECT_EQ(edit.FontColor(), QColor(shown ? Qt::red : Qt::black));
    }
}

TEST(NumEditTest, KeyFilterPerKindAndLocale) {
    TRealEdit real;
    real.setLocale(QLocale(QLocale::German, QLocale::Germany));
    real.clear();
    const int beeps = BeepCount();
    Type(real, "1.5");
    EXPECT_EQ(real.text(), "15");  // "." is not the separator here: refused with a beep
    EXPECT_EQ(BeepCount(), beeps + 1);
    Type(real, ",2e3");
    EXPECT_EQ(real.text(), "15,2E3");  // upper case
    Type(real, ",");
    EXPECT_EQ(real.text(), "15,2E3");  // an invalid insert is dropped silently
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(real.Value()), 15200.0);

    // An unvalidated real edit keeps its text a finite double: the last "0" of 1E400 is refused,
    // and leaving the field keeps the value rather than showing "inf".
    TRealEdit unvalidated;
    unvalidated.clear();
    Type(unvalidated, "1E400");
    EXPECT_EQ(unvalidated.text(), "1E40");
    Leave(unvalidated);
    EXPECT_DOUBLE_EQ(static_cast<double>(unvalidated.Value()), 1E40);
    unvalidated.clear();
    Type(unvalidated, "-2E308");  // beyond -1.797E308: the "8" is refused
    EXPECT_EQ(unvalidated.text(), "-2E30");

    TIntegerEdit integer;
    integer.clear();
    Type(integer, "-");
    EXPECT_EQ(integer.text(), "-");
    integer.SetMinValue(-3);
    Leave(integer);
    EXPECT_EQ(integer.text(), "-3");

    TCardinalEdit cardinal;
    cardinal.clear();
    Type(cardinal, "-42949672950");
    EXPECT_EQ(cardinal.text(), "4294967295");  // "-" refused, the last digit too
    cardinal.setCursorPosition(10);
    QTest::keyClick(&cardinal, Qt::Key_Backspace);
    EXPECT_EQ(cardinal.text(), "429496729");
}

TEST(NumEditTest, BothLimitsZeroMakeEveryValueZero) {
    TIntegerEdit edit;
    edit.SetValidate(true);
    edit.SetValue(42);
    EXPECT_EQ(edit.text(), "0");
}

TEST(NumEditTest, PasteAndCutAreJudgedOnTheResultingText) {
    RecordingNotifier notifier;
    ScopedThreadNotifier use(notifier);
    TRealEdit edit;
    edit.clear();
    QApplication::clipboard()->setText("12a");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "");
    QApplication::clipboard()->setText("1E3");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "1E3");
    // the pasted text replaces the selection: "1E3" with "E3" selected and "5" pasted is "15"
    edit.setSelection(1, 2);
    QApplication::clipboard()->setText("5");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "15");
    // cutting "E" out of "1E3" would leave "13": allowed; cutting "1" out of "1E3" leaves "E3": refused
    edit.setText("1E3");
    edit.setSelection(0, 1);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "1E3");
    edit.setSelection(1, 1);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "13");
    EXPECT_EQ(QApplication::clipboard()->text(), "E");
    QApplication::clipboard()->clear();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(notifier.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier.MessageTexts()[0], "No text on the Clipboard");
    // Delete of the character after the caret is checked too
    edit.setText("1E3");
    edit.setCursorPosition(0);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "1E3");
}

// The word and line deletions of the keyboard are judged on the text they leave, as every other key:
// a text that is no longer a number, or its beginning, keeps the edit as it was.
TEST(NumEditTest, WordAndLineDeletionsKeepTheTextANumber) {
    const struct {
        const char* text;
        int caret;
        QKeySequence::StandardKey key;
        const char* after;
    } cases[] = {
        {"12E5", 2, QKeySequence::DeleteStartOfWord, "12E5"},  // would leave "E5"
        {"-12E5", 3, QKeySequence::DeleteStartOfWord, "-12E5"},  // would leave "-E5"
        {"1.5E3", 3, QKeySequence::DeleteStartOfWord, "1.E3"},
        {"12E5", 4, QKeySequence::DeleteStartOfWord, ""},
        {"12E5", 0, QKeySequence::DeleteEndOfWord, ""},
        {"12E5", 2, QKeySequence::DeleteEndOfLine, "12"},
    };
    for (const auto& c : cases) {
        TRealEdit edit;
        edit.setLocale(QLocale::c());
        edit.setText(c.text);
        edit.setCursorPosition(c.caret);
        const QList<QKeySequence> bindings = QKeySequence::keyBindings(c.key);
        if (bindings.isEmpty()) continue;  // the platform has no such key
        const QKeyCombination combination = bindings.front()[0];
        QTest::keyClick(&edit, combination.key(), combination.keyboardModifiers());
        const long double value = edit.Value();
        EXPECT_EQ(edit.text().toStdString(), c.after) << c.text << " " << c.caret;
        if (!edit.text().isEmpty()) {
            EXPECT_NE(value, 0) << c.text;
        }
    }
}

TEST(NumEditTest, IntegerSpinStepsAndBeepsAtTheLimit) {
    TIntegerSpinEdit spin;
    spin.SetValidate(true);
    spin.SetMinValue(1);
    spin.SetMaxValue(10);
    spin.SetValue(10);
    int downs = 0;
    QObject::connect(&spin, &TIntegerSpinEdit::OnDownClick, [&] { ++downs; });
    const int beeps = BeepCount();
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.text(), "10");
    EXPECT_EQ(BeepCount(), beeps + 1);
    QTest::keyClick(&spin, Qt::Key_Down);
    EXPECT_EQ(spin.text(), "9");
    EXPECT_EQ(downs, 1);
    spin.Spinner()->UpButton()->click();
    EXPECT_EQ(spin.text(), "10");
    spin.setReadOnly(true);
    spin.Spinner()->DownButton()->click();
    QTest::keyClick(&spin, Qt::Key_Down);
    EXPECT_EQ(spin.text(), "10");
    EXPECT_EQ(BeepCount(), beeps + 3);
}

TEST(NumEditTest, IntegerSpinSaturatesAtTheEndsOfItsRange) {
    TIntegerSpinEdit spin;  // no validation
    spin.SetIncrement(5);
    spin.SetValue(2147483645);
    spin.UpClick();
    EXPECT_EQ(spin.text(), "2147483647");
    spin.SetValue(-2147483647);
    spin.DownClick();
    EXPECT_EQ(spin.text(), "-2147483648");
}

TEST(NumEditTest, RealSpinClampsBeforeItsClickEvent) {
    TRealSpinEdit spin;
    spin.SetValidate(true);
    spin.SetMinValue(0);
    spin.SetMaxValue(1);
    spin.SetValue(0.95L);
    std::vector<std::string> events;
    QObject::connect(&spin, &TCommonEdit::Overflow, [&] { events.push_back("overflow"); });
    QObject::connect(&spin, &TRealSpinEdit::OnUpClick, [&] { events.push_back("up"); });
    const int beeps = BeepCount();
    spin.UpClick();
    EXPECT_EQ(spin.text(), "1");
    EXPECT_EQ(spin.FontColor(), QColor(Qt::red));
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_EQ(events, (std::vector<std::string>{"overflow", "up"}));
}

// A step that lands on a limit is that limit: the single-precision increment's last bits raise
// no warning.
TEST(NumEditTest, RealSpinSteppingOntoALimitIsNoClamp) {
    TRealSpinEdit spin;
    spin.setLocale(QLocale::c());
    spin.SetFormatString("%1.3f");
    spin.SetIncrement(0.001f);
    spin.SetValidate(true);
    spin.SetMinValue(0.001);
    spin.SetMaxValue(1);
    int clamps = 0;
    QObject::connect(&spin, &TCommonEdit::Overflow, [&] { ++clamps; });
    QObject::connect(&spin, &TCommonEdit::Underflow, [&] { ++clamps; });
    const int beeps = BeepCount();
    spin.SetValue(0.999L);
    spin.UpClick();
    EXPECT_EQ(spin.text(), "1.000");
    spin.SetValue(0.002L);
    spin.DownClick();
    EXPECT_EQ(spin.text(), "0.001");
    EXPECT_EQ(clamps, 0);
    EXPECT_EQ(BeepCount(), beeps);
    EXPECT_EQ(spin.FontColor(), QColor(Qt::black));
}

TEST(NumEditTest, SpinEditorDisabledIgnoresTheContextMenuButNotTheKeys) {
    TIntegerSpinEdit spin;
    spin.SetEditorEnabled(false);
    spin.setText("5");
    spin.selectAll();
    QApplication::clipboard()->setText("7");
    // The menu is open until it is closed: it is looked at from the event loop of its own run.
    bool shown = false;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) return;
        look.stop();
        shown = true;
        for (QAction* a : menu->actions())
            if (a->objectName() == "edit-paste" || a->objectName() == "edit-cut") {
                EXPECT_FALSE(a->isEnabled());
                a->trigger();
            }
        menu->close();
    });
    look.start();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), spin.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&spin, &menuEvent);
    EXPECT_TRUE(shown);
    EXPECT_EQ(spin.text(), "5");
    QTest::keyClick(&spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(spin.text(), "7");
}

TEST(NumEditTest, SpinSnapsBackToItsMinimumHeight) {
    TIntegerSpinEdit spin;
    spin.show();
    spin.resize(80, 3);
    EXPECT_GE(spin.height(), spin.MinimumEditHeight());
    EXPECT_GT(spin.MinimumEditHeight(), spin.fontMetrics().height());
    // the text never runs under the button
    EXPECT_GE(spin.textMargins().right(), spin.Spinner()->width());
}

}  // namespace
}  // namespace qv
