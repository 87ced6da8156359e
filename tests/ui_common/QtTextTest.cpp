// The conversions between the records' Windows-1252 text and the windows' QStrings: plain ASCII
// takes a shorter way, which must give what the full conversion gives.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Cp1252.h"
#include "ui/common/PrintJob.h"
#include "ui/common/QtText.h"

namespace qv {
namespace {

TEST(QtTextTest, RecordTextAndQStringsConvertAlikeWhateverTheirCharacters) {
    struct Case {
        std::string Record;
        QString Shown;
    };
    const Case cases[] = {
        {"", QString()},
        {"Peak List", QStringLiteral("Peak List")},
        {"2\xB0" "Th. [\xC5]", QString::fromUtf8("2°Th. [Å]")},  // degree sign, Angstrom
        {"\x80 1.5", QString::fromUtf8("€ 1.5")},                // euro: 0x80 in Windows-1252 only
        {"a\tb\r\nc", QStringLiteral("a\tb\r\nc")},
        {std::string("x\0y", 3), QString(QStringLiteral("x") + QChar(0) + QStringLiteral("y"))},
        {"\x7F~", QString::fromUtf8("\x7F~")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Q(c.Record), c.Shown) << c.Record;
        EXPECT_EQ(Q(c.Record), QString::fromStdString(Cp1252ToUtf8(c.Record))) << c.Record;
        EXPECT_EQ(R(c.Shown), c.Record) << c.Record;
    }
    // A character Windows-1252 has no place for becomes "?".
    EXPECT_EQ(R(QString::fromUtf8("\xE2\x88\x9A" "2")), "?2");
}

// File names come from the system in its own encoding: every character survives the way from a
// dialog into the records and back, the file opens under the name kept, and the name is shown as
// the system gives it, not as Windows-1252 bytes.
TEST(QtTextTest, FileNamesKeepEveryCharacterFromTheDialogToTheFileAndBack) {
    const QString folder = QString::fromUtf8("Ünïcødé 試料");
    const QString name = QString::fromUtf8("Probe Ä 2°.raw");
    const QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString full = base.path() + "/" + folder + "/" + name;

    const std::string kept = FileNameOf(full);
    std::filesystem::create_directories(std::filesystem::path(kept).parent_path());
    std::ofstream(kept) << "data";
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(QFileName(kept), full);
    EXPECT_EQ(Q(kept), full);  // the window caption and the graphics label

    // Windows-1252 texts that are no well-formed UTF-8 keep their meaning.
    for (const char* record : {"Probe \xC4 2\xB0", "\xC4 \x80", "\xE9t\xE9 \xC3"})
        EXPECT_EQ(Q(record), QString::fromStdString(Cp1252ToUtf8(record))) << record;
}

// A printed header names the file as the records hold it: a name of the system (UTF-8, any
// characters) or one read from an older document (Windows-1252), beside record text of its own.
TEST(QtTextTest, HeaderFooterTextsNameTheFileWithEveryCharacter) {
    const struct {
        std::string FileName;
        QString Shown;
    } cases[] = {
        {"/tmp/\xE8\xA9\xA6\xE6\x96\x99/Probe \xC3\x84.RD", QString::fromUtf8("Probe \xC3\x84.RD")},
        {"C:\\data\\Probe \xC4.RD", QString::fromUtf8("Probe \xC3\x84.RD")},
        {"/data/plain.RD", QStringLiteral("plain.RD")},
    };
    for (const auto& c : cases) {
        const QString text = HeaderFooterText("&[File] \xE4", c.FileName, "analyst", 1, 1);
        EXPECT_TRUE(text.contains(c.Shown)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(" \xC3\xA4"))) << text.toStdString();  // the record's own text
        EXPECT_FALSE(text.contains(QLatin1Char('?'))) << text.toStdString();
    }
}

}  // namespace
}  // namespace qv
