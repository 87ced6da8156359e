#include "formats/CifImport.h"
#include "core/UserSettings.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RefusedFiles.h"
#include "../common/TempConfig.h"
#include "../common/TestData.h"
#include "core/Notifier.h"
#include "formats/CifBlockSelection.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::SharedScan;

// A block of a generated CIF: its name and body lines.
std::string Block(const std::string& name, const std::string& body = "_dummy 1\n") { return "data_" + name + "\n" + body; }

// A peak loop of n rows: ids PK1.., positions 10, 20, ..., heights 1000, widths 0.1.
std::string PeakLoop(int n) {
    std::string text = "loop_\n_pd_peak_id\n_pd_peak_2theta_centroid\n_pd_peak_pk_height\n_pd_peak_width_2theta\n";
    for (int i = 1; i <= n; ++i) text += "PK" + std::to_string(i) + " " + std::to_string(10 * i) + ".0 1000 0.1\n";
    return text;
}

// A profile loop of n rows with counts 100, 101, ...
std::string ProfileLoop(int n) {
    std::string text = "_pd_meas_2theta_range_min 5.0\n_pd_meas_2theta_range_max " + std::to_string(5 + n - 1) +
                       ".0\n_pd_meas_2theta_range_inc 1.0\nloop_\n_pd_meas_intensity_total\n";
    for (int i = 0; i < n; ++i) text += std::to_string(100 + i) + "(10)\n";
    return text;
}

class CifImportTest : public ::testing::Test {
protected:
    struct Result {
        std::unique_ptr<TPeakTable> Peaks = std::make_unique<TPeakTable>();
        TMeasurementParameter Scan;
        std::int32_t Status = -1;
        bool PeaksFound = false;
        bool ProfileFound = false;
    };

    std::string Write(const std::string& text, const std::string& name = "test.cif") {
        const std::string path = config_.Path(name);
        test::WriteFileBytes(path, text);
        return path;
    }

    Result Import(const std::string& path, float tipWidthToFwhm = 2.0f, bool noDialog = true, std::uint8_t taken = 0,
                  const CifSelectDialog& dialog = {}) {
        Result r;
        InitPeakTable(*r.Peaks, GetUserSettings());
        InitMeasurementParameter(r.Scan, GetUserSettings());
        r.Scan.SCANNAME = path;
        ImportCIF(*r.Peaks, r.Scan, r.Status, tipWidthToFwhm, noDialog, false, r.PeaksFound, r.ProfileFound, taken,
                  dialog);
        return r;
    }

    std::vector<std::string> InfoTexts() const {
        std::vector<std::string> texts;
        for (const auto& e : notifier_.Events())
            if (e.kind == RecordingNotifier::Kind::Info) texts.push_back(e.text);
        return texts;
    }

    bool ShowedInfo(const std::string& text) const {
        for (const std::string& t : InfoTexts())
            if (t == text) return true;
        return false;
    }

    test::TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier scopedNotifier_{notifier_};
};

TEST_F(CifImportTest, RealPowderFilesReadTheirProfiles) {
    {
        SCOPED_TRACE("1517474.cif");
        Result r = Import(SharedScan("1517474.cif"));
        ASSERT_EQ(r.Status, 0) << ::testing::PrintToString(notifier_.MessageTexts());
        EXPECT_TRUE(r.ProfileFound);
        EXPECT_FALSE(r.PeaksFound);
        ASSERT_EQ(r.Scan.IOBS.size(), 3296u);
        EXPECT_EQ(r.Scan.IOBS[0], 5540);
        EXPECT_EQ(r.Scan.NOOFDATAPOINTS, 3296);
        EXPECT_FLOAT_EQ(r.Scan.STARTPOSITION, 1.5f);
        EXPECT_FLOAT_EQ(r.Scan.ENDPOSITIONORG, 166.25f);
        EXPECT_FLOAT_EQ(r.Scan.STEP, 0.05f);
        ASSERT_EQ(r.Scan.ICALC.size(), 3296u);  // the first rows have no calculated value
        EXPECT_EQ(r.Scan.ICALC[0], 0);
        ASSERT_EQ(r.Scan.IBACKGR.size(), 3296u);  // read under the dictionary name
        EXPECT_EQ(r.Scan.IBACKGR[0], 833);
        EXPECT_EQ(r.Scan.RAWDATAORG, kRawDataOrgCIF);
        EXPECT_TRUE(CheckReadScan(r.Scan, r.Status, GetUserSettings().InstrumentDefaults));
        EXPECT_EQ(r.Status, 0);
    }
    {
        SCOPED_TRACE("ALUMINA.cif");
        notifier_.Clear();
        Result r = Import(SharedScan("ALUMINA.cif"));
        ASSERT_EQ(r.Status, 0) << ::testing::PrintToString(notifier_.MessageTexts());
        EXPECT_TRUE(r.ProfileFound);
        ASSERT_EQ(r.Scan.IOBS.size(), 3300u);
        EXPECT_EQ(r.Scan.IOBS.front(), 119);
        EXPECT_EQ(r.Scan.IOBS.back(), 203);
        EXPECT_FLOAT_EQ(r.Scan.STARTPOSITION, 3.0f);
        EXPECT_FLOAT_EQ(r.Scan.STEP, 0.05f);
        // The first and the last rows have no calculated value: the list keeps the length of the
        // counts, with 0 there; 101.5 rounds to the even 102.
        ASSERT_EQ(r.Scan.ICALC.size(), 3300u);
        EXPECT_EQ(r.Scan.ICALC.front(), 0);
        EXPECT_EQ(r.Scan.ICALC[1], 102);
        EXPECT_EQ(r.Scan.ICALC.back(), 0);
        ASSERT_EQ(r.Scan.IBACKGR.size(), 3300u);
        EXPECT_EQ(r.Scan.IBACKGR.front(), 102);  // 101.9
        EXPECT_TRUE(CheckReadScan(r.Scan, r.Status, GetUserSettings().InstrumentDefaults));
        EXPECT_TRUE(notifier_.MessageTexts().empty()) << ::testing::PrintToString(notifier_.MessageTexts());
        EXPECT_TRUE(ShowedInfo("Parsing file: ALUMINA.cif !"));
        EXPECT_TRUE(ShowedInfo("Searching block name: ALUMINA_p~ !"));
        EXPECT_TRUE(ShowedInfo("Looking for profile data in ALUMINA_p~ !"));
    }
}

TEST_F(CifImportTest, BlocksAreListedWithFormulaAndSpaceGroup) {
    const std::string path = Write(Block("plain", "_chemical_formula_sum 'Al2 O3'\n_symmetry_space_group_name_H-M 'R -3 c'\n") +
                                   Block("older", "_symmetry_space_group_name 'P 1'\n") +
                                   Block("twolines", "_chemical_formula_sum\n;\nSi O2\nNa\n;\n"
                                                     "_symmetry_space_group_name_H-M ?\n_symmetry_space_group_name P21\n") +
                                   "global_\n_x 1\n");
    std::vector<std::vector<std::string>> rows;
    std::string caption;
    Import(path, 2.0f, false, 0, [&](CifBlockSelection& selection) {
        caption = selection.Caption();
        for (std::int32_t row = 0; row < selection.RowCount(); ++row) {
            std::vector<std::string> cells;
            for (std::int32_t col = 0; col < CifBlockSelection::kColumnCount; ++col) cells.push_back(selection.Cell(col, row));
            rows.push_back(cells);
        }
        return true;
    });
    EXPECT_EQ(caption, "CIF / CRYSTIN Import Structures - test.cif");
    const std::vector<std::vector<std::string>> expected = {
        {"No.", "Use", "Name", "Formula", "Space group"},
        {"1", "X", "plain", "Al2 O3", "R -3 c"},
        {"2", "X", "older", "No formula sum found", "P 1"},
        {"3", "X", "twolines", "Si O2 Na", "P21"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(CifImportTest, NineBlocksWithoutDialogTakeTheFirstSeven) {
    std::string text;
    for (int i = 1; i <= 6; ++i) text += Block("b" + std::to_string(i));
    text += Block("b7", PeakLoop(3));
    text += Block("b8", ProfileLoop(5));
    text += Block("b9", ProfileLoop(5));
    const std::string path = Write(text);

    Result r = Import(path);
    EXPECT_EQ(r.Status, 0);
    EXPECT_TRUE(r.PeaksFound);
    EXPECT_FALSE(r.ProfileFound);  // blocks 8 and 9 are not taken
    EXPECT_EQ(r.Peaks->NOOFPEAKS, 3);
    EXPECT_TRUE(ShowedInfo("Searching block name: b7 !"));
    EXPECT_FALSE(ShowedInfo("Searching block name: b8 !"));
    EXPECT_TRUE(notifier_.MessageTexts().empty());

    // The dialog gets the same marks: rows 1 to 7.
    std::vector<bool> marks;
    Import(path, 2.0f, false, 0, [&](CifBlockSelection& s) {
        for (std::int32_t row = 1; row < s.RowCount(); ++row) marks.push_back(s.IsMarked(row));
        return true;
    });
    EXPECT_EQ(marks, (std::vector<bool>{true, true, true, true, true, true, true, false, false}));
}

TEST_F(CifImportTest, TheSeventhTakenStructureIsTheLast) {
    const std::string path = Write(Block("a") + Block("b", ProfileLoop(4)) + Block("c"));
    // Six structures were taken before: only block a is marked; marking b in the dialog goes
    // beyond seven, so b is not read.
    Result r = Import(path, 2.0f, false, 6, [](CifBlockSelection& s) {
        EXPECT_TRUE(s.IsMarked(1));
        EXPECT_FALSE(s.IsMarked(2));
        s.Click(2);
        return true;
    });
    EXPECT_EQ(r.Status, 0);
    EXPECT_FALSE(r.ProfileFound);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Maximum number structures (7) reached !"});
}

TEST_F(CifImportTest, FilesThatCannotBeListedAreRefused) {
    const std::string empty = Write("# a CIF without data blocks\n", "empty.cif");
    Result r = Import(empty);
    EXPECT_EQ(r.Status, 99);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"No data blocks found in file: " + empty + " !"});

    notifier_.Clear();
    const std::string missing = config_.Path("missing.cif");
    r = Import(missing);
    EXPECT_EQ(r.Status, 99);
    const std::vector<std::string> messages = notifier_.MessageTexts();
    ASSERT_EQ(messages.size(), 2u);  // the CIF source's message, then the import's
    EXPECT_NE(messages[0].find(missing), std::string::npos);
    EXPECT_EQ(messages[1], "Could not open file: " + missing + " !");

    notifier_.Clear();
    const std::string broken = Write("data_x\nloop_\n_a\n_b\n1 2 3\n", "broken.cif");
    r = Import(broken);
    EXPECT_EQ(r.Status, 99);
    // It opened: the parser's line and reason are shown, not "Could not open file".
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0].rfind("Could not read the CIF file: " + broken + ", line 2: ", 0), 0u)
        << notifier_.MessageTexts()[0];

    // A cancelled dialog refuses the file without a message and reads nothing.
    notifier_.Clear();
    const std::string profile = Write(Block("p", ProfileLoop(5)), "profile.cif");
    r = Import(profile, 2.0f, false, 0, [](CifBlockSelection&) { return false; });
    EXPECT_EQ(r.Status, 99);
    EXPECT_FALSE(r.ProfileFound);
    EXPECT_TRUE(r.Scan.IOBS.empty());
    EXPECT_TRUE(notifier_.MessageTexts().empty());

    // So does a dialog closed with every mark removed.
    r = Import(profile, 2.0f, false, 0, [](CifBlockSelection& s) {
        s.Click(1);
        return true;
    });
    EXPECT_EQ(r.Status, 99);
    EXPECT_FALSE(r.ProfileFound);
}

TEST_F(CifImportTest, CancelledDialogLeavesScanAndPeaksAsTheyWere) {
    const std::string path = Write(Block("p", PeakLoop(3) + ProfileLoop(5)), "kept.cif");
    Result r;
    InitPeakTable(*r.Peaks, GetUserSettings());
    InitMeasurementParameter(r.Scan, GetUserSettings());
    r.Scan.SCANNAME = path;
    r.Scan.IOBS = {7, 8, 9};
    r.Scan.NOOFDATAPOINTS = 3;
    r.Scan.STARTPOSITION = 5.0f;
    r.Peaks->NOOFPEAKS = 1;
    r.Peaks->TWOTHETA[1] = 42.0f;
    const TMeasurementParameter scanBefore = r.Scan;
    ImportCIF(*r.Peaks, r.Scan, r.Status, 2.0f, false, false, r.PeaksFound, r.ProfileFound, 0,
              [](CifBlockSelection&) { return false; });
    EXPECT_EQ(r.Status, 99);
    EXPECT_FALSE(r.PeaksFound);
    EXPECT_FALSE(r.ProfileFound);
    EXPECT_EQ(r.Scan, scanBefore);
    EXPECT_EQ(r.Peaks->NOOFPEAKS, 1);
    EXPECT_FLOAT_EQ(r.Peaks->TWOTHETA[1], 42.0f);
}

TEST_F(CifImportTest, PeakListsAndTheirReflections) {
    const std::string reflections =
        "loop_\n_pd_refln_peak_id\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_pd_refln_phase_id\n"
        "nomatch 7 7 7 1\n"  // names no peak: its indices must not shift to the next row
        "pk2 1.9 -1.9 0 1\n"
        "PK3 2 2 2 1\n";
    const std::string path = Write(Block("two", PeakLoop(2)) +
                                   Block("three", PeakLoop(3) + reflections) +
                                   Block("later", PeakLoop(5)));
    Result r = Import(path);
    ASSERT_EQ(r.Status, 0);
    ASSERT_TRUE(r.PeaksFound);
    const TPeakTable& p = *r.Peaks;
    EXPECT_EQ(p.NOOFPEAKS, 3);  // the block of two rows gives none; the later block adds nothing
    EXPECT_FLOAT_EQ(p.TWOTHETA[3], 30.0f);
    EXPECT_FLOAT_EQ(p.PEAKHEIGHT[1], 1000);
    EXPECT_FLOAT_EQ(p.FWHM[1], 0.1f);
    EXPECT_FLOAT_EQ(p.TIPWIDTH[1], 0.05f);
    EXPECT_FLOAT_EQ(p.AREA[1], 100);
    EXPECT_FLOAT_EQ(p.AREAMAXORG, 100);
    EXPECT_FLOAT_EQ(p.PEAKHEIGHTMAX, 1000);
    EXPECT_EQ(p.H[1], 100);  // no reflection names PK1
    EXPECT_EQ(p.H[2], 1);
    EXPECT_EQ(p.K[2], -1);
    EXPECT_EQ(p.L[2], 0);
    EXPECT_EQ(p.H[3], 2);
    EXPECT_EQ(r.Scan.RAWDATAORG, kRawDataOrgCIF);
    EXPECT_TRUE(ShowedInfo("Looking for peak data in three !"));
}

TEST_F(CifImportTest, ProfilesOfMoreThanThreeRowsAreTaken) {
    // Block a has three rows (not taken, nothing changes); block b four, with calculated values
    // missing in two of them.
    const std::string path = Write(
        Block("a", ProfileLoop(3)) +
        Block("b",
              "_pd_meas_2theta_range_min 10\n_pd_meas_2theta_range_max 10.3\n_pd_meas_2theta_range_inc 0.1\n"
              "loop_\n_pd_meas_intensity_total\n_pd_calc_intensity_total\n_pd_proc_intensity_bgk_calc\n"
              "2.5 . 1\n3.5 4 1\n10 4.5 1\n11 . 1\n") +
        Block("c", ProfileLoop(6)));
    Result r = Import(path);
    ASSERT_EQ(r.Status, 0);
    ASSERT_TRUE(r.ProfileFound);
    EXPECT_EQ(r.Scan.IOBS, (TDynamicIntegerarray{2, 4, 10, 11}));  // halves to even
    EXPECT_EQ(r.Scan.ICALC, (TDynamicIntegerarray{0, 4, 4, 0}));
    EXPECT_EQ(r.Scan.IBACKGR, (TDynamicIntegerarray{1, 1, 1, 1}));
    EXPECT_EQ(r.Scan.NOOFDATAPOINTS, 4);
    EXPECT_FLOAT_EQ(r.Scan.STARTPOSITIONORG, 10.0f);
    EXPECT_FLOAT_EQ(r.Scan.ENDPOSITIONORG, 10.3f);
    EXPECT_FLOAT_EQ(r.Scan.STEP, 0.1f);
    EXPECT_TRUE(CheckReadScan(r.Scan, r.Status, GetUserSettings().InstrumentDefaults));
    EXPECT_EQ(r.Status, 0);
}

TEST_F(CifImportTest, MissingBackgroundValuesComeFromTheirNeighbours) {
    // "." and "?" mark rows where the refinement gave no background: they take the background of
    // the nearest rows that have one (straight between them, flat beyond the first and the last),
    // never 0.
    const std::string path = Write(Block(
        "p", "_pd_meas_2theta_range_min 10\n_pd_meas_2theta_range_max 10.7\n_pd_meas_2theta_range_inc 0.1\n"
             "loop_\n_pd_meas_intensity_total\n_pd_calc_intensity_total\n_pd_proc_intensity_bgk_calc\n"
             "100 3 .\n101 4 10\n102 5 .\n103 6 ?\n104 7 16\n105 8 17\n106 9 .\n107 10 .\n"));
    Result r = Import(path);
    ASSERT_EQ(r.Status, 0);
    ASSERT_TRUE(r.ProfileFound);
    EXPECT_EQ(r.Scan.IOBS, (TDynamicIntegerarray{100, 101, 102, 103, 104, 105, 106, 107}));
    EXPECT_EQ(r.Scan.ICALC, (TDynamicIntegerarray{3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(r.Scan.IBACKGR, (TDynamicIntegerarray{10, 10, 12, 14, 16, 17, 17, 17}));

    // The real file leaves the background out above 155 degrees: it stays at the last value given
    // (369.8 at 154.95 degrees), where it had dropped to 0.
    Result real = Import(SharedScan("1517474.cif"));
    ASSERT_EQ(real.Scan.IBACKGR.size(), 3296u);
    EXPECT_EQ(real.Scan.IBACKGR[3069], 370);
    EXPECT_EQ(real.Scan.IBACKGR[3070], 370);
    EXPECT_EQ(real.Scan.IBACKGR.back(), 370);
    EXPECT_EQ(*std::min_element(real.Scan.IBACKGR.begin(), real.Scan.IBACKGR.end()), 287);
}

TEST_F(CifImportTest, ErrorsWhileReadingGiveTheReadErrorMessage) {
    // A tip-width factor of 0 cannot turn widths into tip widths.
    const std::string path = Write(Block("p", PeakLoop(3)));
    Result r = Import(path, 0.0f);
    EXPECT_EQ(r.Status, 99);
    // What was wrong follows on a line of its own.
    EXPECT_EQ(test::FirstLines(notifier_.MessageTexts()),
              std::vector<std::string>{"Error, while reading file " + path + "."});
}

TEST(CifBlockSelection, MarksAtMostSevenRows) {
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    CifBlockSelection empty;
    EXPECT_EQ(empty.RowCount(), 2);  // an empty row 1
    EXPECT_EQ(empty.CheckPhaseCount(), 0);
    EXPECT_EQ(empty.Caption(), "CIF / CRYSTIN Import Structures");

    CifBlockSelection s;
    for (int i = 1; i <= 9; ++i) s.AddBlock("b" + std::to_string(i), "f", "sg");
    EXPECT_EQ(s.RowCount(), 10);
    EXPECT_EQ(s.CheckPhaseCount(), 7);
    s.Click(8);  // an eighth mark is refused
    EXPECT_FALSE(s.IsMarked(8));
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"Maximum number structures (7) reached !"});
    s.Click(3);  // unmarks
    EXPECT_FALSE(s.IsMarked(3));
    EXPECT_EQ(s.MarkedCount(), 6);
    s.Click(8);
    EXPECT_TRUE(s.IsMarked(8));
    EXPECT_EQ(s.MarkedCount(), 7);
    s.Click(0);  // the header row
    EXPECT_EQ(s.Cell(1, 0), "Use");
    EXPECT_EQ(s.MarkedCount(), 7);
    EXPECT_EQ(notifier.MessageTexts().size(), 1u);

    CifBlockSelection afterFive(5);
    for (int i = 1; i <= 3; ++i) afterFive.AddBlock("b" + std::to_string(i), "f", "sg");
    EXPECT_EQ(afterFive.CheckPhaseCount(), 2);
    EXPECT_FALSE(afterFive.IsMarked(3));
}

TEST_F(CifImportTest, ProfileInOneLoopOrSeveralReadsTheSame) {
    // One loop is read column by column, separate loops row by row: the same counts to the end of
    // the loop. A row without any value keeps its place: its counts are 0, its background lies
    // between those of its neighbours.
    const std::string range = "_pd_meas_2theta_range_min 5.0\n_pd_meas_2theta_range_max 10.0\n"
                              "_pd_meas_2theta_range_inc 1.0\n";
    const std::string oneLoop = Block("p", range + "loop_\n_pd_meas_intensity_total\n_pd_calc_intensity_total\n"
                                               "_pd_proc_intensity_bkg_calc\n"
                                               "10 9 1\n20.5 19 2\n30 ? 3\n40 38 ?\n50 49 5\n? ? ?\n70 69 7\n");
    const std::string twoLoops = Block("p", range + "loop_\n_pd_meas_intensity_total\n_pd_proc_intensity_bkg_calc\n"
                                                "10 1\n20.5 2\n30 3\n40 ?\n50 5\n? ?\n70 7\n"
                                                "loop_\n_pd_calc_intensity_total\n9\n19\n?\n38\n49\n?\n69\n");
    for (const std::string& text : {oneLoop, twoLoops}) {
        SCOPED_TRACE(text);
        const Result r = Import(Write(text, "profile.cif"));
        ASSERT_TRUE(r.ProfileFound);
        EXPECT_EQ(r.Scan.IOBS, (TDynamicIntegerarray{10, 20, 30, 40, 50, 0, 70}));  // 20.5 to even
        EXPECT_EQ(r.Scan.ICALC, (TDynamicIntegerarray{9, 19, 0, 38, 49, 0, 69}));
        EXPECT_EQ(r.Scan.IBACKGR, (TDynamicIntegerarray{1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(r.Scan.NOOFDATAPOINTS, 7);
    }
}

}  // namespace
}  // namespace qv
