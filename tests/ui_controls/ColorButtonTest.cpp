#include <QApplication>
#include <QColorDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/SettingsStore.h"
#include "ui/controls/ColorButton.h"

namespace qv {
namespace {

TEST(ColorButtonTest, ColourIndexIsTheFirstPaletteHit) {
    TColorButton button;
    TColorArrayClass palette = DefaultPaletteColors();
    palette.Set(20, RGBColor(255, 0, 0));
    button.SetPaletteColors(palette);
    int changes = 0;
    QObject::connect(&button, &TColorButton::OnColorChange, [&](TColorButton* sender) {
        EXPECT_EQ(sender, &button);
        ++changes;
    });
    button.SetColor(RGBColor(255, 0, 0));
    EXPECT_EQ(button.PaletteIndex(), 5);
    EXPECT_EQ(changes, 1);
    button.SetColor(RGBColor(255, 0, 0));
    EXPECT_EQ(changes, 1);  // unchanged: no event
    button.SetColor(RGBColor(1, 2, 3));
    EXPECT_EQ(button.PaletteIndex(), 0);
    EXPECT_EQ(button.Color(), RGBColor(1, 2, 3));
    EXPECT_EQ(button.Version(), "TColorButton v2.60");
}

TEST(ColorButtonTest, CyclingLeftOfTheArrowAndOpeningOnIt) {
    TColorButton button;
    button.resize(45, 22);
    button.show();
    button.SetCycleColors(true);
    button.SetOtherColor(RGBColor(9, 9, 9));
    button.SetColor(DefaultPaletteColors().Get(19));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(button.PaletteIndex(), 20);
    EXPECT_EQ(button.Palette(), nullptr);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(button.PaletteIndex(), 0);
    EXPECT_EQ(button.Color(), RGBColor(9, 9, 9));  // after the last palette colour: the other colour
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 10));
    ASSERT_NE(button.Palette(), nullptr);
    EXPECT_TRUE(button.Palette()->isVisible());
    QTest::keyClick(button.Palette(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(button.Palette(), nullptr);
    EXPECT_EQ(button.Color(), RGBColor(9, 9, 9));  // Esc changes nothing
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_NE(button.Palette(), nullptr);  // and the next click opens it again
    button.Palette()->close();
}

TEST(ColorButtonTest, ClickOnTheButtonWhileOpenClosesThePalette) {
    TColorButton button;
    button.show();
    button.click();
    ASSERT_NE(button.Palette(), nullptr);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 10));
    QApplication::processEvents();
    EXPECT_EQ(button.Palette(), nullptr);  // closed, not reopened
    EXPECT_FALSE(button.isDown());
}

TEST(ColorButtonTest, PaletteKeyboardSelectsAndHintsName) {
    TColorButton button;
    button.show();
    button.SetColor(RGBColor(255, 0, 0));
    button.click();
    TColorButtonPalette* palette = button.Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->Highlight(), (PaletteCell{1, 2}));  // the current colour's cell
    EXPECT_EQ(palette->GetColorHintText(RGBColor(255, 0, 0), 0, 18), "RGB = 255 000 000");
    button.OnGetColorHintText = [](TColor, int, int, QString& hint) { hint = "custom"; };
    palette->OnGetColorHintText = button.OnGetColorHintText;
    EXPECT_EQ(palette->GetColorHintText(0, 0, 0), "custom");
    QTest::keyClick(palette, Qt::Key_Up);
    QTest::keyClick(palette, Qt::Key_Up);
    EXPECT_EQ(palette->Highlight(), (PaletteCell{0, 0}));  // the other swatch
    QTest::keyClick(palette, Qt::Key_Down);
    QTest::keyClick(palette, Qt::Key_Right);
    QTest::keyClick(palette, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(button.Palette(), nullptr);
    EXPECT_EQ(button.Color(), RGBColor(0, 0, 0));  // (2, 1) is black
}

TEST(ColorButtonTest, ClickOnACellSelectsAndCloses) {
    TColorButton button;
    button.show();
    button.click();
    ASSERT_NE(button.Palette(), nullptr);
    QTest::mouseClick(button.Palette(), Qt::LeftButton, {}, QPoint(18 * 2 + 5, 18 * 3 + 5));  // (3, 4)
    QApplication::processEvents();
    EXPECT_EQ(button.Palette(), nullptr);
    EXPECT_EQ(button.Color(), RGBColor(255, 0, 255));
}

TEST(ColorButtonTest, OtherOpensTheColourDialogWithTheCustomColours) {
    TColorButton button;
    button.show();
    TColorArrayClass custom = DefaultCustomColors();
    custom.Set(2, 2, RGBColor(10, 20, 30));
    button.SetCustomColors(custom);
    button.click();
    ASSERT_NE(button.Palette(), nullptr);
    QColor seenCustom;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seenCustom = QColorDialog::customColor(9);  // (2, 2)
        QColorDialog::setCustomColor(0, QColor(1, 1, 1));
        dialog->setCurrentColor(QColor(12, 34, 56));
        dialog->accept();
    });
    button.Palette()->OtherButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(seenCustom, QColor(10, 20, 30));
    EXPECT_EQ(button.Palette(), nullptr);
    EXPECT_EQ(button.Color(), RGBColor(12, 34, 56));
    EXPECT_EQ(button.OtherColor(), RGBColor(12, 34, 56));
    EXPECT_EQ(button.CustomColors().Get(1, 1), RGBColor(1, 1, 1));
}

TEST(ColorButtonTest, CustomColoursAreKeptUnderTheirKeyInTheGivenStore) {
    test::TempConfig config;
    SettingsStore store;
    QWidget form;
    form.setObjectName("frmOptions");
    {
        auto* button = new TColorButton(&form, CustomColorsPlace{"Quorvanta", store});
        button->setObjectName("clbBack");
        TColorArrayClass custom = DefaultCustomColors();
        custom.Set(8, 2, RGBColor(1, 2, 3));
        button->SetCustomColors(custom);
        delete button;
    }
    EXPECT_EQ(store.ReadString("Quorvanta\\Colors", "frmOptions.clbBack", "").substr(0, 10), "$00FFFFFF,");
    EXPECT_FALSE(UserRegistry().SectionExists("Quorvanta\\Colors"));
    TColorButton again(&form, CustomColorsPlace{"Quorvanta", store});
    again.setObjectName("clbBack");
    again.LoadCustomColors();
    EXPECT_EQ(again.CustomColors().Get(8, 2), RGBColor(1, 2, 3));
}

}  // namespace
}  // namespace qv
