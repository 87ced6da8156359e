#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RecordBuilders.h"
#include "core/Errors.h"
#include "core/PeakTable.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

class PeakTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore empty;
        GetUserSettings().ReadFrom(empty);
    }
    void TearDown() override { FreeUserSettings(); }

    // The table is about half a megabyte: keep it off the stack.
    std::unique_ptr<TPeakTable> table_ = std::make_unique<TPeakTable>();
};

TEST_F(PeakTableTest, InitClearsEveryEntryAndKeepsTheFitSwitches) {
    TPeakTable& t = *table_;
    t.NOOFPEAKS = 12;
    t.ADDON = 2;
    t.NOOFPEAKSINRANGE = 5;
    t.RPROFILE = t.RWPROFILE = t.REXP = t.GOOF = 0.3f;
    t.PEAKHEIGHTMAX = t.AREAMAX = t.AREAMAXORG = 99;
    t.REFINEHWB = t.REFINEASYM = true;
    t.REFINEB1 = t.REFINEAREA = t.REFINEWIDTH = true;
    for (std::int32_t i : {1, 2048, 4096}) test::FillPeakEntry(t, i, i);
    InitPeakTable(t, GetUserSettings());

    TPeakTable expected;  // all zero ...
    expected.SHAPE.fill(0.6f);  // ... but the "ETA Parameter" default
    expected.H.fill(100);
    expected.K.fill(100);
    expected.L.fill(100);
    expected.ALPHA2.fill(3);  // no monochromator: K-alpha1 + K-alpha2
    expected.INCLUDED.fill(true);
    expected.REFINEB1 = expected.REFINEAREA = expected.REFINEWIDTH = true;
    EXPECT_TRUE(t == expected);
    EXPECT_EQ(t.NOOFPEAKS, 0);
    EXPECT_TRUE(std::all_of(t.INCLUDED.begin(), t.INCLUDED.end(), [](bool b) { return b; }));

    GetUserSettings().InstrumentDefaults.MonochromRadiation = true;
    GetUserSettings().EtaParameter = 0.45f;
    InitPeakTable(t, GetUserSettings());
    EXPECT_EQ(t.ALPHA2[1], 1);
    EXPECT_EQ(t.ALPHA2[4096], 1);
    EXPECT_EQ(t.SHAPE[4096], 0.45f);
}

TEST_F(PeakTableTest, SortCarriesEveryFieldWithItsPeak) {
    TPeakTable& t = *table_;
    // Peak ids 1..6 at these positions; ids 2 and 5 share a position.
    const float positions[] = {40.0f, 12.5f, 80.1f, 5.0f, 12.5f, 33.3f};
    t.NOOFPEAKS = 6;
    for (std::int32_t i = 1; i <= 6; ++i) {
        test::FillPeakEntry(t, i, i);
        t.TWOTHETA[i] = positions[i - 1];
    }
    SortPeakTable(t, 1, t.NOOFPEAKS);

    const std::int32_t orderWithoutTie[] = {4, 0, 0, 6, 1, 3};  // 0: one of the tied pair
    std::vector<std::int32_t> tied;
    for (std::int32_t i = 1; i <= 6; ++i) {
        if (i > 1) {
            EXPECT_LE(t.TWOTHETA[i - 1], t.TWOTHETA[i]);
        }
        const std::int32_t id = t.MULT[i];
        if (orderWithoutTie[i - 1] != 0) {
            EXPECT_EQ(id, orderWithoutTie[i - 1]);
        } else {
            tied.push_back(id);
        }
        test::ExpectPeakEntry(t, i, id);
        EXPECT_EQ(t.TWOTHETA[i], positions[id - 1]);
    }
    std::sort(tied.begin(), tied.end());
    EXPECT_EQ(tied, (std::vector<std::int32_t>{2, 5}));  // both peaks at 12.5 survive
}

TEST_F(PeakTableTest, SortOfAFullTableIsAPermutationInAscendingOrder) {
    TPeakTable& t = *table_;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> position(0, 999);  // many equal positions
    t.NOOFPEAKS = kMaxPeaks;
    for (std::int32_t i = 1; i <= kMaxPeaks; ++i) {
        test::FillPeakEntry(t, i, i);
        t.TWOTHETA[i] = static_cast<float>(position(random)) / 10.0f;
    }
    const TPeakTable before = t;
    SortPeakTable(t, 1, kMaxPeaks);

    std::vector<bool> seen(kMaxPeaks + 1, false);
    for (std::int32_t i = 1; i <= kMaxPeaks; ++i) {
        if (i > 1) {
            ASSERT_LE(t.TWOTHETA[i - 1], t.TWOTHETA[i]);
        }
        const std::int32_t id = t.MULT[i];
        ASSERT_FALSE(seen[id]);
        seen[id] = true;
        ASSERT_EQ(t.TWOTHETA[i], before.TWOTHETA[id]);
        ASSERT_EQ(t.H[i], before.H[id]);
        ASSERT_EQ(t.MATCHED[i], before.MATCHED[id]);
    }
}

TEST_F(PeakTableTest, SortStaysInsideTheValidPeaks) {
    TPeakTable& t = *table_;
    InitPeakTable(t, GetUserSettings());
    t.NOOFPEAKS = 4;
    const float positions[] = {30, 10, 40, 20};
    for (std::int32_t i = 1; i <= 4; ++i) {
        test::FillPeakEntry(t, i, i);
        t.TWOTHETA[i] = positions[i - 1];
    }

    // A range whose middle lies beyond NOOFPEAKS (or before entry 1) leaves the table as it is.
    const TPeakTable before = t;
    for (auto [first, last] : {std::pair{5, 9}, std::pair{3, 9}, std::pair{-4, 0}, std::pair{4097, 4200}}) {
        SortPeakTable(t, first, last);
        EXPECT_TRUE(t == before) << first << ".." << last;
    }

    // A range reaching past NOOFPEAKS (or below 1) sorts only the peaks: the cleared entries
    // beyond them, at position 0, are not pulled into the table.
    SortPeakTable(t, 0, 6);
    const std::int32_t sortedIds[] = {2, 4, 1, 3};
    for (std::int32_t i = 1; i <= 4; ++i) test::ExpectPeakEntry(t, i, sortedIds[i - 1]);
    EXPECT_EQ(t.TWOTHETA[5], 0.0f);
    EXPECT_EQ(t.H[5], 100);
}

TEST(PeakArray, IndexOutsideTheTableIsRefused) {
    auto t = std::make_unique<TPeakTable>();
    EXPECT_THROW(t->TWOTHETA[0] = 1, AssertionFailure);
    EXPECT_THROW(t->INCLUDED[4097] = true, AssertionFailure);
    EXPECT_THROW(ExchangePeaks(*t, 1, 5000), AssertionFailure);
    EXPECT_NO_THROW(t->TWOTHETA[4096] = 1);
}

}  // namespace
}  // namespace qv
