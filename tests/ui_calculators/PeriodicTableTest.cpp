// The periodic-table window, the element information and the dialog component, offscreen.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "WindowHelpers.h"
#include "common/ExpectRaises.h"
#include "common/TempConfig.h"
#include "ui/calculators/PeriodicTableDialog.h"

namespace qv::test {
namespace {

const std::string kElementDataDir = QV_ELEMENT_DATA_DIR;
constexpr int kCopper = 28, kMolybdenum = 41, kHelium = 1, kDeuterium = 103;

// The instruction labels as the eye reads them: row by row, left to right.
std::string InstructionText(const QWidget& Table, const QLabel* Error) {
    std::vector<const QLabel*> labels;
    for (const QLabel* l : Table.findChildren<QLabel*>())
        if (l != Error && !l->text().isEmpty()) labels.push_back(l);
    std::sort(labels.begin(), labels.end(), [](const QLabel* a, const QLabel* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QStringList words;
    for (const QLabel* l : labels) words << l->text();
    return words.join(' ').toStdString();
}

TEST(PeriodicTable, ButtonsAndModes) {
    TfrmPeriodicTable select(nullptr, vmSingleSelect);
    select.SetFolder(kElementDataDir);
    select.show();
    EXPECT_EQ(select.windowTitle(), "Periodic Table of the Elements ");
    const QToolButton* h = select.ElementButton(0);
    EXPECT_EQ(h->text(), "H");
    EXPECT_EQ(h->toolTip(), "Hydrogen");
    EXPECT_EQ(h->size(), QSize(25, 25));
    EXPECT_TRUE(h->font().bold());
    EXPECT_EQ(h->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(select.ElementButton(34)->palette().color(QPalette::ButtonText), QColor(Qt::blue));  // Br
    EXPECT_EQ(select.ElementButton(42)->palette().color(QPalette::ButtonText), QColor(Qt::gray));  // Tc
    EXPECT_EQ(select.ElementButton(kDeuterium)->toolTip(), "Deuterium");
    // D and T stand right of hydrogen, helium at the end of the row.
    EXPECT_EQ(select.ElementButton(kDeuterium)->x(), h->x() + 25);
    EXPECT_EQ(select.ElementButton(kHelium)->x(), h->x() + 17 * 25);
    EXPECT_TRUE(select.OkButton()->isVisible());
    EXPECT_EQ(select.CancelButton()->text(), "Cancel");
    EXPECT_EQ(select.CancelButton()->y(), select.OkButton()->y() + 30);
    EXPECT_EQ(select.InstructionLine(0)->text(), "Left to select");
    // The two lines stand between the bold "Click" and "mouse button:".
    EXPECT_EQ(InstructionText(select, select.ErrorLabel()), "Click Left to select right for information mouse button:");
    EXPECT_TRUE(select.ElementButton(0)->isEnabled());
    EXPECT_TRUE(select.ErrorLabel()->text().isEmpty());

    TfrmPeriodicTable info(nullptr, vmInfoOnly);
    info.SetFolder(kElementDataDir);
    info.show();
    EXPECT_FALSE(info.OkButton()->isVisible());
    EXPECT_EQ(info.CancelButton()->text(), "Close");
    EXPECT_EQ(info.CancelButton()->pos(), info.OkButton()->pos());
    EXPECT_EQ(info.InstructionLine(0)->text(), "Left or");
    EXPECT_EQ(info.InstructionLine(1)->text(), "right for information");
    EXPECT_EQ(InstructionText(info, info.ErrorLabel()), "Click Left or right for information mouse button:");
    EXPECT_FALSE(info.ElementButton(0)->isCheckable());

    ExpectRaises([] { TfrmPeriodicTable table(nullptr, 5); }, "View mode not supported.");
}

// A left click selects and stays down; OK returns the element's lines in angstrom; a right click
// also shows the information; Cancel and Escape give -1; OK without a choice is a cancel.
TEST(PeriodicTable, DialogReturnsTheChosenElement) {
    TPeriodicTableDialog dialog(nullptr);
    dialog.PathToSystemFiles = kElementDataDir;
    EXPECT_EQ(dialog.AtomicNumber, -1);
    WhenModal<TfrmPeriodicTable>([](TfrmPeriodicTable& table) {
        QTest::mouseClick(table.ElementButton(kCopper), Qt::LeftButton);
        EXPECT_TRUE(table.ElementButton(kCopper)->isChecked());
        QTest::mouseClick(table.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.AtomicNumber, 29);
    EXPECT_NEAR(dialog.KAlpha1, 1.5406, 1e-4);
    EXPECT_NEAR(dialog.KAlpha2, 1.5444, 1e-4);
    EXPECT_NEAR(dialog.KBeta, 1.3923, 1e-4);

    bool informationShown = false;
    WhenModal<TfrmPeriodicTable>([&](TfrmPeriodicTable& table) {
        WhenModal<TElementInformation>([&](TElementInformation& info) {
            informationShown = true;
            EXPECT_EQ(info.Heading()->text(), " Molybdenum");
            QTest::keyClick(&info, Qt::Key_Escape);
        });
        QTest::mouseClick(table.ElementButton(kMolybdenum), Qt::RightButton);
        QTest::keyClick(&table, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(informationShown);
    EXPECT_EQ(dialog.AtomicNumber, -1);
    EXPECT_EQ(dialog.KAlpha1, -1.0f);
    EXPECT_EQ(dialog.KBeta, -1.0f);

    WhenModal<TfrmPeriodicTable>([](TfrmPeriodicTable& table) { QTest::mouseClick(table.OkButton(), Qt::LeftButton); });
    EXPECT_FALSE(dialog.Execute());

    // A double click chooses and closes; deuterium is hydrogen, without K lines.
    WhenModal<TfrmPeriodicTable>([](TfrmPeriodicTable& table) { QTest::mouseDClick(table.ElementButton(kDeuterium), Qt::LeftButton); });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.AtomicNumber, 1);
    EXPECT_EQ(dialog.KAlpha1, 0.0f);
    EXPECT_EQ(dialog.KAlpha2, -1.0f);

    // The picker of the anode panels gives the same.
    TPeriodicTablePicker picker(nullptr);
    WhenModal<TfrmPeriodicTable>([](TfrmPeriodicTable& table) { QTest::mouseDClick(table.ElementButton(46), Qt::LeftButton); });
    const auto silver = picker.PickElement(kElementDataDir + "/");
    ASSERT_TRUE(silver);
    EXPECT_EQ(silver->AtomicNumber, 47);
    EXPECT_NEAR(silver->KAlpha1, 0.5594, 1e-4);
}

TEST(PeriodicTable, InformationOnlyOpensTheInformationOnEveryClick) {
    TPeriodicTableDialog dialog(nullptr, vmInfoOnly);
    dialog.PathToSystemFiles = kElementDataDir;
    int shown = 0;
    WhenModal<TfrmPeriodicTable>([&](TfrmPeriodicTable& table) {
        WhenModal<TElementInformation>([&](TElementInformation& info) {
            ++shown;
            EXPECT_EQ(info.FieldText("Atomic number:"), "2");
            EXPECT_EQ(info.FieldText("K-Alpha1 wavelength [nm]:"), "");  // xraylib has no helium lines
            EXPECT_EQ(info.FieldText("K-Alpha2 wavelength [nm]:"), "");
            EXPECT_EQ(info.FieldText("K-Alpha1 energy [keV]:"), "");
            info.accept();
        });
        QTest::mouseClick(table.ElementButton(kHelium), Qt::LeftButton);
        EXPECT_FALSE(table.ElementButton(kHelium)->isChecked());
        QTest::mouseClick(table.CancelButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(shown, 1);
}

TEST(PeriodicTable, MissingFileDisablesTheButtons) {
    TempConfig config;
    TfrmPeriodicTable table(nullptr, vmSingleSelect);
    table.SetFolder(config.Folder());
    table.show();
    for (int i = 0; i < 105; ++i) ASSERT_FALSE(table.ElementButton(i)->isEnabled()) << i;
    // They look disabled too: not in the red, blue and grey of the enabled captions.
    const QColor disabled = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (int i : {0, 25, 34})  // H, Fe, Br
        EXPECT_EQ(table.ElementButton(i)->palette().color(QPalette::Disabled, QPalette::ButtonText), disabled) << i;
    const QString message = table.ErrorLabel()->text();
    EXPECT_TRUE(message.startsWith("Error: file: ")) << message.toStdString();
    EXPECT_TRUE(message.endsWith("Elements.dat not found!")) << message.toStdString();
    EXPECT_LE(table.ErrorLabel()->fontMetrics().horizontalAdvance(message), table.ErrorLabel()->width());
    EXPECT_EQ(table.ErrorLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// The lattice picture comes from the folder; without the file it is hidden.
TEST(ElementInformation, FieldsAndPicture) {
    TempConfig config;
    std::filesystem::copy_file(kElementDataDir + "/Elements.dat", config.Path("Elements.dat"));
    const auto copper = LoadElementRecord(config.Folder(), 29);
    ASSERT_TRUE(copper);
    {
        TElementInformation info(nullptr, config.Folder(), *copper);
        EXPECT_EQ(info.windowTitle(), "Element Info");
        EXPECT_EQ(info.Heading()->text(), " Copper");
        EXPECT_EQ(info.Heading()->font().pixelSize(), 29);
        EXPECT_EQ(info.FieldText("Symbol:"), "Cu");
        EXPECT_EQ(info.FieldText("K-Alpha1 energy [keV]:"), "8.04753");
        ASSERT_NE(info.Field("a [\xC5]:"), nullptr);
        EXPECT_EQ(info.FieldText("a [\xC5]:"), "3.6149");
        EXPECT_EQ(info.FieldText("Electron configuration:"), "[Ar] 3d10 4s1");
        EXPECT_TRUE(info.Picture()->isHidden());
    }
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(config.Path("CubicFaceCentered.BMP")), "BMP"));
    TElementInformation info(nullptr, config.Folder(), *copper);
    EXPECT_FALSE(info.Picture()->isHidden());
    const auto phosphorus = LoadElementRecord(config.Folder(), 15);  // no lattice picture
    TElementInformation none(nullptr, config.Folder(), *phosphorus);
    EXPECT_TRUE(none.Picture()->isHidden());

    // The build draws a picture for every lattice type into the system-files folder: each
    // element with a lattice code shows its own.
    std::vector<QImage> drawn;
    for (int z : {29, 26, 4, 33, 49, 16, 8}) {  // fcc, bcc, hexagonal, rhombohedral, tetragonal, ...
        const auto record = LoadElementRecord(kElementDataDir, z);
        ASSERT_TRUE(record);
        TElementInformation shown(nullptr, kElementDataDir, *record);
        EXPECT_FALSE(shown.Picture()->isHidden()) << z;
        drawn.push_back(shown.Picture()->pixmap().toImage());
        EXPECT_EQ(drawn.back().size(), QSize(140, 110)) << z;
    }
    for (std::size_t i = 0; i < drawn.size(); ++i)  // no two lattice types look alike
        for (std::size_t j = i + 1; j < drawn.size(); ++j) EXPECT_NE(drawn[i], drawn[j]) << i << " " << j;
}

}  // namespace
}  // namespace qv::test
