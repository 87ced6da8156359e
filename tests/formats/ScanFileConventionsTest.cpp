/*
 * Exercises the helpers that scan file readers and writers share: cutting text at delimiters and
 * keys, opening and saving files, checking a scan after reading, and the wrapper that turns a
 * failed parse into a status and a message. The fixture tests share a folder, a recording
 * notifier, a status and a scan, so a call is judged by its code and its messages together.
 * Messages pile up in the notifier, which is why tests with several rounds clear it before each
 * one. A file passes from opening to parsing to the scan checks, and the tests follow roughly that
 * order.
 */
#include "formats/ScanFileConventions.h"
#include "core/UserSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "BinaryFixture.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/SystemUtil.h"

namespace qv {
namespace {

using test::BinaryFileTest;

// ---- Text helpers --------------------------------------------------------------------------

TEST(ReadUntilDelimiter, StopsAtDelimiterOrLineEnd) {
    std::string text;
    std::istringstream twoNumbers("12.5,300\r\nnext");
    // The comma ends the field and is swallowed, so the next call starts at the '3' of "300"
    // without the caller skipping anything.
    ReadUntilDelimiter(twoNumbers, ',', text);
    EXPECT_EQ(text, "12.5");
    EXPECT_EQ(twoNumbers.peek(), '3');  // delimiter consumed, not kept
    // The second field has no comma after it. Reading stops before the CR and leaves it there, so
    // a caller can tell the end of a line from the end of a field.
    ReadUntilDelimiter(twoNumbers, ',', text);
    EXPECT_EQ(text, "300");
    EXPECT_EQ(twoNumbers.peek(), '\r');  // line end not consumed

    std::istringstream lfOnly("no delimiter\nx");
    // The small d in "delimiter" does not match 'D', so the read runs on to the LF.
    ReadUntilDelimiter(lfOnly, 'D', text);
    EXPECT_EQ(text, "no delimiter");  // only the exact character stops
    EXPECT_EQ(lfOnly.peek(), '\n');

    std::istringstream atEnd("tail");
    // Neither a delimiter nor a line end follows: the end of the stream closes the field, and the
    // characters read so far are kept.
    ReadUntilDelimiter(atEnd, ',', text);
    EXPECT_EQ(text, "tail");
}

TEST(FindKeyValue, SearchesFromTheTopEveryTime) {
    std::istringstream f("&TITLE= Quartz\r\n   &DATE= 12/05/2001   \r\n&DATEX=later\n");
    // A value from before the call shows that each search replaces it, whether the key is found or
    // not.
    std::string value = "stale";
    EXPECT_TRUE(FindKeyValue(f, "&DATE=", value));
    // Blanks before the key in the file, and those on both sides of the value, are dropped along
    // with the CR.
    EXPECT_EQ(value, "12/05/2001");
    // A key earlier in the file is still found after a later one.
    EXPECT_TRUE(FindKeyValue(f, " &TITLE= ", value));
    // The key was passed as " &TITLE= " with blanks around it and still matched "&TITLE=", so the
    // key is trimmed as well.
    EXPECT_EQ(value, "Quartz");
    // A key that begins a longer key matches the first line beginning with either.
    EXPECT_TRUE(FindKeyValue(f, "&DATE", value));
    // The value is whatever follows the key as given. With "&DATE" the equals sign is no longer
    // part of the key and stays in front of the date.
    EXPECT_EQ(value, "= 12/05/2001");
    EXPECT_FALSE(FindKeyValue(f, "&date=", value));  // case-sensitive
    // A search that finds nothing empties the value, so a caller cannot go on using the result of
    // the previous key.
    EXPECT_EQ(value, "");
    EXPECT_FALSE(FindKeyValue(f, "&MISSING=", value));
    EXPECT_EQ(value, "");
}

// The stream the text readers parse the opener's bytes through seeks as a file stream does:
// FindKeyValue goes back to the top for every key.
TEST(ByteInputStream, SeeksAndReadsLikeAFileStream) {
    const std::string text = "&TITLE= Quartz\r\n   &DATE= 12/05/2001   \r\n&DATEX=later\n";
    ByteInputStream f(text);
    std::string value;
    EXPECT_TRUE(FindKeyValue(f, "&DATE=", value));
    EXPECT_EQ(value, "12/05/2001");
    EXPECT_TRUE(FindKeyValue(f, " &TITLE= ", value));
    EXPECT_EQ(value, "Quartz");
    EXPECT_FALSE(FindKeyValue(f, "&MISSING=", value));

    // The search that found nothing ran through the whole text and may have left error flags set.
    // seekg does nothing while failbit is set, so the flags go first.
    f.clear();
    // The last seven characters are "=later" and the LF, so the word read from there is "=later".
    f.seekg(-7, std::ios::end);
    EXPECT_EQ(static_cast<std::streamoff>(f.tellg()), static_cast<std::streamoff>(text.size() - 7));
    std::string word;
    f >> word;
    EXPECT_EQ(word, "=later");
    f.clear();
    f.seekg(2, std::ios::beg);
    // 2 from the start and 3 more gives index 5, the E of "&TITLE=".
    f.seekg(3, std::ios::cur);
    EXPECT_EQ(f.get(), 'E');
    // Before the start or past the end fails and leaves the position.
    f.seekg(-10, std::ios::cur);
    EXPECT_TRUE(f.fail());
    f.clear();
    // get() moved from 5 to 6. The seek by -10 would have led to -4, so it failed and 6 is still
    // the position.
    EXPECT_EQ(static_cast<std::streamoff>(f.tellg()), 6);
    // One past the size is refused; the size itself would be the end of the text.
    f.seekg(static_cast<std::streamoff>(text.size() + 1));
    EXPECT_TRUE(f.fail());

    // A default string_view has a null pointer and length zero; the first read must report the end
    // and not touch the pointer.
    ByteInputStream empty{std::string_view()};
    EXPECT_EQ(empty.get(), std::char_traits<char>::eof());
}

// ---- Open and create failures --------------------------------------------------------------

TEST_F(BinaryFileTest, OpenFailuresReportTheSystemCode) {
    std::ifstream file;
    // A missing file gives 2 and a folder gives 5. OpenTextFile also tells the user, once per
    // failure and as an error.
    EXPECT_FALSE(OpenTextFile(config.Path("missing.udf"), file, status));
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(OpenTextFile(config.Folder(), file, status));
    EXPECT_EQ(status, 5);
    EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{FileErrorMessage(2, config.Path("missing.udf")),
                                                                 FileErrorMessage(5, config.Folder())}));
    ASSERT_EQ(notifier.Messages(MsgKind::Error).size(), 2u);

    BinaryInputFile binary;
    // The binary opener hands the same two codes back as its result instead of storing them in a
    // status argument.
    EXPECT_EQ(binary.Open(config.Path("missing.rd")), 2);
    EXPECT_EQ(binary.Open(config.Folder()), 5);
}

TEST_F(BinaryFileTest, SaveReplacesTheWholeFileOrNothing) {
    const std::string path = config.Path("out.rd");
    // The second content is shorter than the first. Were the file overwritten in place without
    // being cut, 90 bytes of value 1 would remain behind the ten new ones.
    const test::Bytes first(100, 1), second(10, 2);
    ASSERT_TRUE(SaveScanFile(path, first, status));
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(SaveScanFile(path, second, status));
    EXPECT_EQ(test::ReadFileBytes(path), std::string(10, '\2'));

    EXPECT_FALSE(SaveScanFile(config.Path("no/such/folder/out.rd"), first, status));
    EXPECT_EQ(status, 2);
    // back() picks the newest message, since the notifier keeps those of earlier calls.
    EXPECT_EQ(notifier.MessageTexts().back(), FileErrorMessage(2, config.Path("no/such/folder/out.rd")));
    EXPECT_FALSE(SaveScanFile(config.Folder(), first, status));
    EXPECT_EQ(status, 5);
    // No temporary file is left behind.
    int files = 0;
    // The entries are counted, not looked at. One is expected, out.rd, so neither the two good
    // saves nor the two failed ones may leave anything else in the folder.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(config.Folder())) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(BinaryFileTest, SharedMessages) {
    status = 0;
    ReportTooFewPoints(status);
    // The helper both tells the user and sets the status, so a reader that calls it need not set a
    // failure code itself.
    EXPECT_EQ(status, 999);
    ReportNoPeaks();
    ReportReadError("/data/a.udf", 999, status);
    EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{"No data points found in the file.",
                                                                 "No peaks found in file.",
                                                                 "Error, while reading file /data/a.udf."}));
    // Two of the three messages are warnings; the remaining one is of another kind.
    EXPECT_EQ(notifier.Messages(MsgKind::Warning).size(), 2u);
}

TEST_F(BinaryFileTest, PipesAreRefusedWithoutWaiting) {
    const std::string fifo = config.Path("pipe.rd");
    // Opening a pipe for reading normally waits until some process opens it for writing. Nothing
    // does so here, so an opener that did not check the file type first would hang the test. The
    // code is the same 5 that a folder gives.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    BinaryInputFile binary;
    EXPECT_EQ(binary.Open(fifo), 5);
    std::ifstream file;
    EXPECT_FALSE(OpenTextFile(fifo, file, status));
    EXPECT_EQ(status, 5);
}

// The opener reads a file whole, once; it reports nothing itself (the reader it falls back to
// does), and refuses what is no regular file without waiting on it.
TEST_F(BinaryFileTest, ReadWholeFileGivesEveryByteOrTheSystemCode) {
    // The length is passed because the text has a NUL after "RAW1", where a string made from the
    // bare literal would end.
    const std::string content("RAW1\0\r\nline\n\xff", 12);
    const std::string path = config.Path("scan.raw");
    test::WriteFileBytes(path, content);
    std::string bytes = "stale";
    EXPECT_EQ(ReadWholeFile(path, bytes), 0);
    EXPECT_EQ(bytes, content);

    // A file longer than the limit gives only its head.
    bool complete = true;
    // The limit is 11 and the file has 12 bytes, so the head length of 5 applies. The call still
    // returns 0; the flag alone tells that bytes are missing.
    EXPECT_EQ(qv::ReadFileBytes(path, bytes, content.size() - 1, 5, complete), 0);
    EXPECT_EQ(bytes, content.substr(0, 5));
    EXPECT_FALSE(complete);
    // A head of 100 covers the whole file, yet the flag stays false: it tells whether the size was
    // within the limit, not whether bytes were left out.
    EXPECT_EQ(qv::ReadFileBytes(path, bytes, content.size() - 1, 100, complete), 0);
    EXPECT_EQ(bytes, content);
    EXPECT_FALSE(complete);
    // A size equal to the limit counts as within it, so everything is read and the head length of
    // 5 has no effect.
    EXPECT_EQ(qv::ReadFileBytes(path, bytes, content.size(), 5, complete), 0);
    EXPECT_EQ(bytes, content);
    EXPECT_TRUE(complete);

    test::WriteFileBytes(config.Path("empty.raw"), "");
    // An empty file is no failure; it gives code 0 and no bytes.
    EXPECT_EQ(ReadWholeFile(config.Path("empty.raw"), bytes), 0);
    EXPECT_TRUE(bytes.empty());

    const std::string fifo = config.Path("pipe.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Failure {
        std::string path;
        std::int32_t code;
    };
    for (const Failure& f : {Failure{config.Path("missing.raw"), 2}, Failure{config.Folder(), 5}, Failure{fifo, 5}}) {
        SCOPED_TRACE(f.path);
        // Set anew in each round, so that an empty result proves this very failure cleared the old
        // content.
        bytes = "stale";
        EXPECT_EQ(ReadWholeFile(f.path, bytes), f.code);
        EXPECT_TRUE(bytes.empty());
    }
    EXPECT_TRUE(notifier.Empty());
}

TEST_F(BinaryFileTest, BinaryInputOverBytesReadsOnlyWhatIsThere) {
    const std::string bytes = "RAW2abcdef";
    BinaryInputFile file;
    file.OpenBytes(bytes);
    EXPECT_EQ(file.Size(), 10u);
    std::array<std::uint8_t, 4> out{};
    // Offset 6 plus 4 bytes ends exactly at the size of 10, the last position at which four bytes
    // can be read.
    ASSERT_TRUE(file.ReadAt(6, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "cdef");
    // 7 + 4 = 11 runs one byte over, and the read is refused as a whole instead of giving the
    // three bytes that exist.
    EXPECT_FALSE(file.ReadAt(7, out));
    // The offset is checked even when no bytes are asked for: 11 lies outside the data, while 10,
    // the end itself, is allowed.
    EXPECT_FALSE(file.ReadAt(11, std::span(out).first(0)));
    EXPECT_TRUE(file.ReadAt(10, std::span(out).first(0)));
}

// ---- The opener's checks -------------------------------------------------------------------

class CheckReadScanTest : public BinaryFileTest {
protected:
    // A consistent scan of n points from start with the given step.
    void MakeScan(float start, float step, int n) {
        scan.STARTPOSITION = start;
        scan.STEP = step;
        // n points span n - 1 steps: 11 points from 10 with step 0.02 end at 10.2. The checks work
        // the count out of these three values again, so they have to agree.
        scan.ENDPOSITION = start + step * static_cast<float>(n - 1);
        scan.IOBS.assign(static_cast<std::size_t>(n), 7);
        scan.NOOFDATAPOINTS = n;
    }
};

TEST_F(CheckReadScanTest, RefusesScansWithoutUsableData) {
    struct Case {
        const char* what;
        float start, step, end;
        int points;
    };
    // In the two-point row (10.02 - 10) / 0.02 + 1 gives 2, one short of the three points that
    // pass further down. In the last row 10 / 1e-7 asks for about 100 million positions, while
    // neighbouring floats near 10 lie almost 1e-6 apart.
    const Case cases[] = {
        {"step below 1e-7", 10, 5e-8f, 10.0000002f, 5},
        {"negative step", 10, -0.02f, 9.92f, 5},
        {"two points", 10, 0.02f, 10.02f, 2},
        {"start equals end", 10, 0.02f, 10, 5},
        {"start after end", 10, 0.02f, 9, 5},
        {"more points than positions can tell apart", 0, 1e-7f, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.Clear();
        scan.STARTPOSITION = c.start;
        scan.STEP = c.step;
        scan.ENDPOSITION = c.end;
        scan.IOBS.assign(static_cast<std::size_t>(c.points), 1);
        scan.NOOFDATAPOINTS = c.points;
        // Reset in each round, as the 99 left by the round before would satisfy the check by
        // itself.
        status = 0;
        EXPECT_FALSE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
        EXPECT_EQ(status, 99);
        ASSERT_EQ(notifier.Messages(MsgKind::Warning).size(), 1u);
        EXPECT_EQ(notifier.MessageTexts()[0], "There was no scan data found in the file.");
        // A refused scan keeps its counts; the check must not resize them before it has decided.
        EXPECT_EQ(scan.IOBS.size(), static_cast<std::size_t>(c.points));
    }
}

TEST_F(CheckReadScanTest, HeaderCountWinsOverTheCountsRead) {
    MakeScan(10, 0.02f, 11);
    // The header still describes (10.2 - 10) / 0.02 + 1 = 11 points, but only ten counts were
    // read.
    scan.IOBS.resize(10);
    scan.NOOFDATAPOINTS = 10;
    scan.SCANSTEPTIME = 0;
    // A leftover value that the check has to put back to zero.
    scan.ADDON = 4;
    status = 0;
    ASSERT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{
                                           "Read number of data points (10) and header information (11 ) is "
                                           "inconsistent.\nHeader information will be used."}));
    ASSERT_EQ(scan.IOBS.size(), 11u);
    EXPECT_EQ(scan.IOBS[9], 7);
    // The counts read keep their places, and the missing eleventh is filled in as zero.
    EXPECT_EQ(scan.IOBS[10], 0);
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 1.5f);  // the user's default time per step
    // The whole scan is visible.
    EXPECT_EQ(scan.ADDON, 0);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 11);
    EXPECT_EQ(scan.NOOFDATAPOINTSORG, 11);
    EXPECT_EQ(scan.STARTPOSITIONORG, scan.STARTPOSITION);
    EXPECT_EQ(scan.ENDPOSITIONORG, scan.ENDPOSITION);

    // Too many counts are dropped the same way; a consistent scan passes silently.
    notifier.Clear();
    MakeScan(5, 0.04f, 877);
    // Three counts too many, while NOOFDATAPOINTS already says 877: the list itself has to be cut
    // to what the header gives.
    scan.IOBS.resize(880, 1);
    ASSERT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
    EXPECT_EQ(scan.IOBS.size(), 877u);
    notifier.Clear();
    MakeScan(5, 0.04f, 3);
    scan.SCANSTEPTIME = 2;
    ASSERT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
    EXPECT_TRUE(notifier.Empty());
    // The default time per step replaces a missing time of zero, not one that the file supplied.
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 2);
}

TEST_F(CheckReadScanTest, AFurtherScanWithoutDataRefusesTheFile) {
    // Every scan read is checked: a two-point further scan (as an XML file may hold) or an empty
    // last range (as a .RAW file may end) refuses the file, as the working scan does.
    const auto fill = [](TMeasurementParameter& s, float start, int n) {
        s.STARTPOSITION = start;
        s.STEP = 0.5f;
        s.ENDPOSITION = start + 0.5f * static_cast<float>(n - 1);
        // With n = 0 the list is empty and the end lies half a step before the start: 19.5 for a
        // start of 20.
        s.IOBS.assign(static_cast<std::size_t>(std::max(n, 0)), 3);
        s.NOOFDATAPOINTS = n;
    };
    for (const int further : {2, 0}) {
        TMeasurementParameterarray scans(3);
        for (TMeasurementParameter& s : scans) InitMeasurementParameter(s, GetUserSettings());
        fill(scans[0], 10, 5);
        // The bad scan sits between two good ones, so a check of just the first or the last scan
        // would let the file pass.
        fill(scans[1], 20, further);
        fill(scans[2], 30, 4);
        notifier.Clear();
        status = 0;
        EXPECT_FALSE(CheckReadScans(scans, status, GetUserSettings().InstrumentDefaults));
        EXPECT_EQ(status, 99);
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"There was no scan data found in the file."});
    }
    // Scans that all have data pass, counted in the working scan.
    TMeasurementParameterarray scans(2);
    for (TMeasurementParameter& s : scans) InitMeasurementParameter(s, GetUserSettings());
    fill(scans[0], 10, 5);
    fill(scans[1], 20, 3);
    status = 0;
    notifier.Clear();
    ASSERT_TRUE(CheckReadScans(scans, status, GetUserSettings().InstrumentDefaults));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(notifier.Empty());
    // The first scan records how many follow it: two scans give 1.
    EXPECT_EQ(scans[0].NOOFADDITIONALSCANS, 1);
}

// ---- The shared reader road ----------------------------------------------------------------

TEST_F(BinaryFileTest, ReaderRoadReportsParseAndFloatFailuresOnly) {
    const std::string path = config.Path("any.txt");
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the reader opens it.
        std::ofstream(path) << "1 2 3\n";
    }
    scan.SCANNAME = path;
    struct Case {
        const char* what;
        std::function<void()> fail;
    };
    const Case reported[] = {
        {"damaged", [] { throw ParseError("damaged"); }},
        {"'x' is not a valid integer value", [] { throw ConvertError("'x' is not a valid integer value"); }},
        {"Invalid floating point operation", [] { throw FloatError(); }},
    };
    for (const Case& c : reported) {
        SCOPED_TRACE(c.what);
        notifier.Clear();
        // The file opens without trouble and the failure comes from the callback, which stands in
        // for a format's parser. The path in the message is the one stored in SCANNAME.
        ReadTextFile(scan, 12, 2, status, [&](std::istream&) { c.fail(); });
        EXPECT_EQ(status, kStatusReadFailed);
        // The failure's own words follow on the next line.
        EXPECT_EQ(notifier.MessageTexts(),
                  std::vector<std::string>{"Error, while reading file " + path + "." + kCR + c.what});
        // The origin passed in is stored in the scan even when the parse fails.
        EXPECT_EQ(scan.RAWDATAORG, 12);
    }
    // A failed consistency check or a bug is no damaged file: it passes through, unreported.
    notifier.Clear();
    EXPECT_THROW(ReadTextFile(scan, 12, 2, status, [](std::istream&) { QV_ASSERT(false, "inner check"); }),
                 AssertionFailure);
    EXPECT_THROW(ReadTextFile(scan, 12, 2, status, [](std::istream&) { throw std::logic_error("bug"); }),
                 std::logic_error);
    // The general Exception passes through as well, so the reader road has to name the failures it
    // reports; catching the general type would break this.
    EXPECT_THROW(ReadTextFile(scan, 12, 2, status, [](std::istream&) { throw Exception("general"); }), Exception);
    EXPECT_TRUE(notifier.Empty());

    // Too few points after a parse that went through; a parse that refused keeps its status.
    scan.NOOFDATAPOINTS = 1;
    ReadTextFile(scan, kNoRawDataOrg, 2, status, [](std::istream&) {});
    EXPECT_EQ(status, kStatusReadFailed);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"No data points found in the file."});
    notifier.Clear();
    // The callback leaves the single data point as it was, but its own status of 99 takes
    // precedence: the point count adds no second message and does not replace the code.
    ReadTextFile(scan, kNoRawDataOrg, 2, status, [&](std::istream&) { status = 99; });
    EXPECT_EQ(status, 99);
    EXPECT_TRUE(notifier.Empty());
}

}  // namespace
}  // namespace qv
