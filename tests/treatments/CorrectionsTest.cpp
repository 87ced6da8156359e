// Outlier and beam-overflow corrections: the routines, the sets, the treatments in a batch and
// the dialog rules.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../common/TestData.h"
#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/Errors.h"
#include "formats/OpenFile.h"
#include "treatments/BatchManager.h"
#include "treatments/CorrectBeamOverflow.h"
#include "treatments/CorrectOutliers.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

// ---- Outliers --------------------------------------------------------------------------------

TEST(OutliersTest, SpikesAndDips) {
    struct Case {
        const char* what;
        bool groups;
        int range;
        TDynamicIntegerarray in, out;
    };
    const Case cases[] = {
        {"spike", false, 0, {100, 100, 1000, 100, 100}, {100, 100, 100, 100, 100}},
        {"dip", false, 0, {400, 400, 0, 400, 400}, {400, 400, 400, 400, 400}},
        {"within the limit", false, 0, {100, 100, 139, 100, 100}, {100, 100, 139, 100, 100}},
        {"prediction 0", false, 0, {0, 0, 50, 0, 0}, {0, 0, 50, 0, 0}},
        {"shorter than a window", false, 1, {100, 100, 1000, 100, 100}, {100, 100, 1000, 100, 100}},
        {"6 points", false, 1, {100, 100, 100, 900, 100, 100, 100}, {100, 100, 100, 100, 100, 100, 100}},
        // Groups: one window fits, its centre is judged without the points beside it.
        {"group of three", true, 0, {100, 100, 900, 900, 900, 100, 100}, {100, 100, 900, 100, 900, 100, 100}},
        {"group of two dips", true, 0, {400, 400, 400, 0, 0, 400, 400}, {400, 400, 400, 400, 0, 400, 400}},
    };
    for (const Case& c : cases) {
        TDynamicIntegerarray out;
        OutliersCorrection(c.groups, c.range, c.in, out);
        EXPECT_EQ(out, c.out) << c.what;
    }
    TDynamicIntegerarray out;
    try {
        OutliersCorrection(true, 4, {1, 2, 3}, out);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "UCorrectOutliers - OutliersCorrection: Convolution range invalid.");
    }
}

using OutlierTreatmentTest = TreatmentsTest;

// The documented procedure as written, the reference of the tests below: a spike pass, then a
// dip pass, each over every centre in increasing order and in place; the prediction is the integer
// sum divided in floating point, kept in single precision; a point beyond 4·√P (singles) or 5·√P
// (groups) above or below P > 0 becomes P rounded half to even.
TDynamicIntegerarray DocumentedOutlierPasses(bool groups, int range, const TDynamicIntegerarray& in) {
    static const std::vector<std::vector<int>> singles = {{-1, 4, 0, 4, -1, 6},
                                                          {-2, 3, 6, 0, 6, 3, -2, 14},
                                                          {-21, 14, 39, 54, 0, 54, 39, 14, -21, 172},
                                                          {-36, 9, 44, 69, 84, 0, 84, 69, 44, 9, -36, 340},
                                                          {-11, 0, 9, 16, 21, 24, 0, 24, 21, 16, 9, 0, -11, 118}};
    static const std::vector<std::vector<int>> grouped = {{-4, 9, 0, 0, 0, 9, -4, 10},
                                                          {-111, 92, 237, 0, 0, 0, 237, 92, -111, 436},
                                                          {-62, 19, 82, 127, 0, 0, 0, 127, 82, 19, -62, 332},
                                                          {-161, 4, 139, 244, 319, 0, 0, 0, 319, 244, 139, 4, -161, 1090}};
    const std::vector<int>& k = groups ? grouped[static_cast<std::size_t>(range)] : singles[static_cast<std::size_t>(range)];
    const std::size_t width = k.size() - 1;
    const double limit = groups ? 5 : 4;
    TDynamicIntegerarray y = in;
    if (y.size() < width) return y;
    for (bool spikes : {true, false}) {
        for (std::size_t c = width / 2; c + width / 2 < y.size(); ++c) {
            long long sum = 0;
            for (std::size_t j = 0; j < width; ++j) sum += static_cast<long long>(k[j]) * y[c - width / 2 + j];
            const float p = static_cast<float>(static_cast<double>(sum) / k[width]);
            if (!(p > 0)) continue;
            const double excess = spikes ? y[c] - static_cast<double>(p) : p - static_cast<double>(y[c]);
            if (excess > limit * std::sqrt(static_cast<double>(p))) y[c] = static_cast<std::int32_t>(std::nearbyint(p));
        }
    }
    return y;
}

struct OutlierModes {
    bool groups;
    int range;
};
const OutlierModes kOutlierModes[] = {{false, 0}, {false, 1}, {false, 2}, {false, 3}, {false, 4},
                                      {true, 0},  {true, 1},  {true, 2},  {true, 3}};

// Compares the correction of Counts with the documented passes, the outliers placed at Outliers:
// every outlier the passes replace is moved at least as far the same way (only singles: an outlier
// with another one beside it is no single one and is left out), and no more good counts change.
// Returns how many fewer good counts change.
int ExpectNoWorseThanThePasses(bool groups, int range, const TDynamicIntegerarray& counts,
                               const std::vector<std::size_t>& outliers) {
    const TDynamicIntegerarray passes = DocumentedOutlierPasses(groups, range, counts);
    TDynamicIntegerarray out;
    OutliersCorrection(groups, range, counts, out);
    const auto isOutlier = [&](std::size_t i) { return std::find(outliers.begin(), outliers.end(), i) != outliers.end(); };
    int goodByPasses = 0, goodByCorrection = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (!isOutlier(i)) {
            goodByPasses += passes[i] != counts[i];
            goodByCorrection += out[i] != counts[i];
        } else if (passes[i] != counts[i] && (groups || (!(i > 0 && isOutlier(i - 1)) && !isOutlier(i + 1)))) {
            if (passes[i] > counts[i]) {
                EXPECT_GE(out[i], passes[i]) << "outlier at " << i;
            } else {
                EXPECT_LE(out[i], passes[i]) << "outlier at " << i;
            }
        }
    }
    EXPECT_LE(goodByCorrection, goodByPasses);
    return goodByPasses - goodByCorrection;
}

// Reported layouts, every mode: a spike of +700 on a ramp of 1000 a point, alternating spikes and
// dropouts, a spike on a peak flank, a dip on a flank, a dropout on a noisy background, and the
// documented single dip that makes the passes lower its neighbours (the correction keeps them).
TEST(OutliersTest, ReportedLayoutsAreCorrectedAsThePassesDoWithoutHarmingGoodCounts) {
    struct Case {
        const char* what;
        TDynamicIntegerarray counts;
        std::vector<std::size_t> outliers;
    };
    std::vector<Case> cases;
    {
        TDynamicIntegerarray ramp;
        for (int i = 0; i < 40; ++i) ramp.push_back(1000 + 1000 * i);
        ramp[20] += 700;
        cases.push_back({"spike of +700 on a ramp", ramp, {20}});
    }
    {
        TDynamicIntegerarray flat(40, 100);
        flat[19] = flat[21] = 1000;
        cases.push_back({"100, 1000, 100, 1000, 100", flat, {19, 21}});
        flat[19] = flat[21] = 0;
        cases.push_back({"100, 0, 100, 0, 100", flat, {19, 21}});
    }
    const TDynamicIntegerarray peak{100, 100, 102, 104, 108, 115, 130, 160, 220, 330, 520, 800, 1100, 1499, 2000, 2626,
                                    3300, 3900, 4300, 4400, 4300, 3900, 3300, 2626, 2000, 1419, 1000, 594, 350, 220,
                                    160, 130, 115, 108, 104, 102, 100, 100, 100, 100};
    {
        TDynamicIntegerarray counts = peak;
        counts[14] = 3531;
        cases.push_back({"spike 3531 between 1499 and 2626", counts, {14}});
        counts = peak;
        counts[26] = 50;
        cases.push_back({"dip 1419, 50, 594", counts, {26}});
    }
    {
        std::mt19937 generator(130);
        std::poisson_distribution<int> poisson(200);
        TDynamicIntegerarray noisy;
        for (int i = 0; i < 60; ++i) noisy.push_back(poisson(generator));
        noisy[30] = 0;
        cases.push_back({"dropout on counts of 200", noisy, {30}});
    }
    for (const Case& c : cases) {
        for (const OutlierModes& m : kOutlierModes) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << (m.groups ? "groups" : "singles") << " range " << m.range);
            ExpectNoWorseThanThePasses(m.groups, m.range, c.counts, c.outliers);
        }
    }
    // The passes put the spike on the ramp back on the ramp with 6 to 12 points.
    for (int range = 1; range <= 4; ++range) {
        TDynamicIntegerarray out;
        OutliersCorrection(false, range, cases[0].counts, out);
        EXPECT_EQ(out[20], 21000) << range;
    }
    // A dropout to 0 between counts of 400: the spike pass lowers the good counts beside it to
    // 309, 246, 232, 255, 303 (8 points) and puts the dropout at 238; they keep 400 and the dropout
    // comes back to 400.
    TDynamicIntegerarray counts(40, 400);
    counts[20] = 0;
    TDynamicIntegerarray out;
    OutliersCorrection(false, 2, counts, out);
    TDynamicIntegerarray expected(40, 400);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(DocumentedOutlierPasses(false, 2, counts)[19], 246);
}

// A spike two to three points from a dip, on noisy counts (Poisson about 50, 100, 200, 400 and 1000,
// and a peak's foot), a group of three beside a dip, or a low good count between groups of spikes,
// in every mode: the passes replace the spike, and the correction must too. The dip's new value,
// taken from counts that still hold the spike, would otherwise let the spike pass for a good count.
TEST(OutliersTest, ASpikeAFewPointsFromADipStaysReplaced) {
    struct Case {
        const char* what;
        TDynamicIntegerarray counts;
        std::vector<std::size_t> outliers;
    };
    const Case cases[] = {
        {"dip 8, spike 82 on 50",
         {55, 53, 48, 54, 54, 60, 42, 41, 56, 43, 56, 58, 37, 55, 60, 41, 59, 8, 56, 48, 82, 58,
          47, 47, 39, 48, 47, 53, 47, 47, 46, 56, 54, 61, 41, 48, 57, 56, 57, 42, 59, 43, 55, 51},
         {17, 20}},
        {"spike 490, dip 0 on 400",
         {374, 414, 371, 413, 405, 377, 393, 386, 387, 378, 389, 390, 381, 409, 409, 448, 427, 412, 368, 392, 370, 379,
          363, 396, 427, 490, 396, 446, 0, 410, 434, 418, 398, 396, 379, 385, 399, 391, 415, 383, 394, 373, 410, 410},
         {25, 28}},
        {"spike 285, dip 30 on 200",
         {167, 227, 205, 196, 202, 215, 195, 204, 183, 205, 186, 199, 196, 183, 181, 208, 197, 193, 202, 285, 239, 226,
          30, 186, 183, 203, 216, 175, 185, 198, 197, 198, 205, 201, 193, 199, 206, 208, 226, 170, 180, 198, 195, 213},
         {19, 22}},
        {"dip 132, spike 340 on a peak's foot",
         {27, 33, 49, 47, 67, 87, 97, 145, 174, 272, 309, 340, 403, 434, 481, 366, 132, 298, 340, 183, 137, 107,
          73, 53, 49, 46, 29, 23, 37, 33, 23, 21, 30, 26, 29, 33, 43, 24, 26, 24, 25, 33, 37, 34},
         {16, 18}},
        {"spike 264, dip 20 on 200",
         {191, 202, 197, 212, 230, 208, 220, 182, 201, 187, 177, 171, 191, 205, 202, 215, 199, 197, 264, 221, 184, 20,
          207, 206, 191, 179, 198, 211, 202, 207, 187, 197, 170, 208, 202, 208, 211, 226, 202, 209, 240, 211, 184, 203},
         {18, 21}},
        // Spikes of only 4.5 standard deviations, which the passes catch through the dip's pull.
        {"dip 810, spike 1142 on 1000",
         {1005, 1037, 968, 941, 1039, 1034, 1041, 1000, 971, 1004, 1006, 1000, 958, 991, 988, 1016, 989, 993, 810, 1047,
          1142, 992, 1075, 953, 1002, 931, 962, 997, 1056, 964, 1030, 1050, 1026, 970, 1026, 1033, 971, 947, 960, 983},
         {18, 20}},
        {"dip 0, spike 145 on 100",
         {88, 84, 82, 99, 90, 96, 96, 103, 110, 116, 101, 116, 100, 89, 86, 93, 91, 81, 0, 121,
          145, 101, 104, 90, 85, 117, 86, 111, 90, 95, 107, 99, 109, 83, 81, 98, 80, 110, 108, 119},
         {18, 20}},
        {"spike 1190, dip 810 on 1000",
         {1018, 1053, 968, 1004, 1072, 960, 984, 1028, 1020, 992, 978, 995, 1003, 990, 993, 923, 976, 952, 1026, 990,
          1190, 1040, 810, 974, 973, 958, 957, 1009, 987, 977, 989, 1038, 1035, 1019, 1019, 955, 996, 942, 917, 995},
         {20, 22}},
        // A group of three a little above its level, beside a dip: the passes lower the last of them.
        {"group 72, 72, 72 beside a dip on 40",
         {40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 72, 72, 72, 40, 0, 40, 40, 40, 40, 40, 40, 40,
          40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
         {16, 17, 18, 20}},
        {"group 490, 490, 490 beside a dip on 400",
         {400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 490, 490, 490, 400, 240, 400,
          400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400},
         {16, 17, 18, 20}},
        // A group of spikes right beside a dip, on noisy counts: the group would vouch for the dip's
        // new value and that value for the group.
        {"group 490, 490, 490 beside a dip 240 on Poisson 400",
         {384, 383, 346, 357, 393, 373, 411, 420, 421, 400, 374, 414, 381, 409, 432, 441, 394, 440, 413, 490, 490,
          490, 240, 416, 397, 412, 377, 393, 405, 372, 378, 361, 390, 388, 385, 389, 393, 385, 368, 413, 394, 394},
         {19, 20, 21, 22}},
        {"pair 68, 68 beside a dip 0 on Poisson 40",
         {29, 29, 28, 38, 41, 44, 43, 43, 46, 37, 44, 39, 46, 55, 42, 53, 41, 31, 47, 41, 68,
          68, 0, 39, 34, 40, 40, 46, 56, 38, 39, 35, 40, 30, 43, 43, 40, 41, 34, 50, 31, 29},
         {20, 21, 22}},
        {"group 530, 516, 486, a good 478 and a dip 234 on Poisson 400",
         {401, 373, 442, 416, 378, 403, 403, 425, 390, 417, 381, 384, 376, 433, 415, 419, 430, 430, 530, 516, 486,
          478, 234, 378, 412, 439, 410, 382, 409, 384, 413, 403, 372, 442, 420, 369, 401, 407, 408, 405, 397, 384},
         {18, 19, 20, 22}},
        // Spikes that stand only a little above their neighbours (some 4 to 5 standard deviations above
        // a count drawn low), a few points from a dip: nothing around tells them from good counts.
        {"spikes 144 and 146 one point apart, two points from a dip 0 on 100",
         {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 144, 100, 146,
          100, 0, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
         {18, 20, 22}},
        {"spikes 161 and 141 one point apart, two points from a dip 0 on a falling flank",
         {241, 234, 253, 229, 210, 209, 197, 217, 202, 175, 156, 162, 154, 159, 128, 132, 117, 127, 161, 107, 141,
          117, 0, 81, 51, 39, 67, 61, 37, 36, 20, 24, 15, 5, 5, 7, 4, 1, 10, 1, 5},
         {18, 20, 22}},
        {"a spike 1116 two points from a dip 0, on Poisson 1000",
         {1018, 980, 991, 992, 1028, 1022, 964, 966, 1012, 1008, 934, 991, 965, 1068, 1037, 1000, 1008, 974, 1018,
          1054, 1116, 1050, 0, 1163, 1147, 1190, 1166, 1188, 1140, 1097, 1023, 1029, 995, 1022, 991, 1004, 1008, 991,
          1042, 952, 935},
         {20, 22}},
        {"a spike 69 two points from a dip 0 on a falling flank",
         {68, 81, 103, 112, 139, 163, 165, 168, 181, 169, 170, 151, 152, 113, 112, 92, 70, 84, 0, 47, 69, 45, 40, 36,
          25, 26, 23, 36, 27, 28, 32, 25, 37, 19, 28, 30, 21, 23, 30, 34, 24},
         {18, 20}},
        {"spikes 312 and 260 one point apart, two points from a dip 0 on a falling flank",
         {585, 539, 505, 494, 519, 475, 472, 422, 413, 371, 383, 351, 337, 350, 312, 293, 280, 261, 312, 232, 260,
          188, 0, 145, 111, 109, 75, 70, 62, 49, 17, 4, 1, 8, 3, 8, 9, 8, 5, 3, 9},
         {18, 20, 22}},
        // Spikes only 3 to 5 standard deviations above their level a point or two from a dip, caught
        // by the passes through the dip's pull: a little above what the counts around predict.
        {"a spike 1784 two points after a dropout on a falling peak flank",
         {276, 288, 313, 340, 333, 338, 364, 420, 456, 509, 630, 767, 901, 1048, 1271, 1547, 1753, 2086,
          2348, 2662, 2927, 3010, 3339, 3503, 3663, 3482, 3440, 3226, 3086, 2777, 2588, 0, 2008, 1784, 1460,
          1199, 977, 843, 705, 580, 494, 413, 388, 389, 330, 271, 311, 323, 304, 298, 265, 279, 300, 290,
          302, 329, 297, 288, 291, 292},
         {31, 33}},
        {"a spike 457 two points after a dip 0 on Poisson 400",
         {427, 387, 417, 449, 423, 405, 447, 390, 403, 394, 438, 420, 393, 406, 448, 425, 438, 432, 413,
          391, 391, 408, 436, 396, 421, 440, 399, 399, 381, 398, 390, 383, 0, 427, 457, 421, 456, 376, 403,
          368, 382, 396, 356, 383, 378, 365, 418, 398, 412, 368, 398, 414, 365, 343, 368, 395, 361, 397,
          349, 373},
         {32, 34}},
        {"a spike 1097 two points before a dip 0 on Poisson 1000",
         {990, 955, 1004, 1026, 936, 1022, 1000, 989, 986, 984, 1039, 994, 1008, 1051, 1001, 1029, 1071,
          1024, 1050, 966, 1041, 1007, 999, 1011, 1062, 1097, 1071, 0, 1028, 990, 996, 948, 1010, 1016, 956,
          974, 984, 1020, 1016, 1037, 1009, 972, 1004, 921, 1045, 986, 997, 955, 958, 1000, 1012, 1039, 965,
          1016, 988, 985, 1037, 1007, 986, 958},
         {25, 27}},
        {"a spike 5217 two points after a dip 0 on Poisson 5000",
         {4891, 5060, 5040, 4894, 4866, 4899, 5031, 4847, 5042, 4960, 4991, 5026, 4903, 5051, 4968, 5044,
          5160, 5100, 4975, 5091, 4978, 4956, 5115, 5064, 4841, 5074, 5102, 4999, 5038, 0, 5019, 5217, 5194,
          5035, 4892, 4876, 4920, 4955, 5019, 4982, 4911, 5085, 4932, 4932, 4927, 4991, 4949, 5058, 5023,
          5030, 4947, 4987, 5125, 4983, 4974, 5174, 5063, 4841, 4957, 4943},
         {29, 31}},
        {"a spike 47 two points after a dip 0 on Poisson 30",
         {31, 29, 31, 28, 21, 32, 30, 27, 29, 37, 33, 31, 27, 36, 33, 26, 42, 30, 37, 26, 32, 30, 30, 28,
          31, 28, 0, 38, 47, 35, 34, 35, 31, 21, 27, 34, 33, 33, 26, 35, 15, 31, 29, 29, 27, 41, 20, 36, 34,
          32, 14, 32, 28, 23, 36, 24, 31, 24, 38, 29},
         {26, 28}},
        {"spikes 137, 87 a point after a dip 0 on a noiseless falling flank",
         {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 16, 17, 19, 24, 33, 48, 69,
          98, 132, 168, 199, 220, 226, 216, 191, 0, 122, 137, 87, 43, 30, 23, 19, 17, 16, 15, 15, 15, 15,
          15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15},
         {32, 34, 35}},
        {"spikes 68, 77 a point after a dip 0 on a falling ramp about 50",
         {80, 106, 89, 84, 83, 83, 75, 90, 77, 63, 80, 74, 79, 70, 74, 65, 64, 76, 64, 61, 65, 71, 55, 79,
          57, 54, 46, 65, 47, 64, 59, 0, 54, 68, 77, 58, 40, 39, 42, 41, 34, 35, 43, 36, 35, 33, 20, 32, 25,
          26, 23, 25, 27, 24, 19, 22, 16, 19, 17, 9},
         {31, 33, 34}},
        {"a dip 45528 two points from a spike 50962 on 50000",
         {50029, 49803, 49936, 49712, 49801, 49975, 50035, 49964, 49669, 50367, 49875, 50093, 49902, 50223, 49797,
          50123, 50233, 50489, 45528, 50012, 50962, 50092, 50514, 49948, 49716, 49914, 50073, 49885, 49881, 49797,
          50144, 49366, 49461, 49790, 49701, 50411, 49861, 49809, 49875, 49933, 49934},
         {18, 20}},
        // A low good count between two groups of spikes is no dip: it stays, and so do the passes'
        // values of the spikes.
        {"good 7 between spikes 32, 52, 32 and 77, 60, 31 on 14",
         {14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 32, 52, 32, 7,
          77, 60, 31, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14},
         {20, 21, 22, 24, 25, 26}},
        {"good 81 between spike 181 and spikes 217, 222, 192 on 120",
         {133, 131, 139, 122, 130, 129, 131, 119, 118, 122, 124, 115, 137, 122, 111, 137, 114, 113, 124, 117, 119, 134,
          122, 131, 181, 81, 217, 222, 192, 140, 134, 111, 121, 122, 119, 117, 109, 128, 122, 135, 100, 106, 112, 111},
         {24, 26, 27, 28}},
        // A dip between two groups of spikes is no lone dip: its new value would lean on them.
        {"dip 0 between spikes 117, 103, 151 and 139, 113, 129 on 60",
         {47, 51, 56, 59, 62, 64, 66, 66, 59, 70, 68, 52, 60, 53, 54, 63, 52, 64, 66, 65, 59,
          117, 103, 151, 0, 139, 113, 129, 62, 63, 65, 68, 65, 65, 61, 43, 53, 46, 80, 59, 71},
         {21, 22, 23, 24, 25, 26, 27}},
        {"dip 55 between spikes 180, 180 and 180, 180, 180 on 100",
         {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 180, 180, 55,
          180, 180, 180, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
         {18, 19, 20, 21, 22, 23}},
    };
    for (const Case& c : cases) {
        for (const OutlierModes& m : kOutlierModes) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << (m.groups ? "groups" : "singles") << " range " << m.range);
            ExpectNoWorseThanThePasses(m.groups, m.range, c.counts, c.outliers);
            // Between groups of spikes there is no lone dip to mend: the passes' result stands.
            if (std::string(c.what).find(" between spikes ") != std::string::npos && c.what[0] == 'd') {
                TDynamicIntegerarray out;
                OutliersCorrection(m.groups, m.range, c.counts, out);
                EXPECT_EQ(out, DocumentedOutlierPasses(m.groups, m.range, c.counts));
            }
        }
    }
}

// A lone dip on a flat, a ramp or a smooth peak flank, in every mode: the passes lower good counts
// beside it, the correction keeps every good count and puts the dip near the level of its
// neighbours (at least as far up as the passes put it).
TEST(OutliersTest, ALoneDipComesBackToItsNeighboursLevelAndLeavesThemAlone) {
    TDynamicIntegerarray counts(9, 400);
    counts[4] = 0;
    EXPECT_EQ(DocumentedOutlierPasses(false, 0, counts), (TDynamicIntegerarray{400, 400, 400, 133, 88, 178, 319, 400, 400}));
    TDynamicIntegerarray out;
    OutliersCorrection(false, 0, counts, out);
    EXPECT_EQ(out, TDynamicIntegerarray(9, 400));
    counts.assign(9, 100);
    counts[4] = 0;
    EXPECT_EQ(DocumentedOutlierPasses(false, 0, counts), (TDynamicIntegerarray{100, 100, 100, 33, 18, 44, 100, 100, 100}));
    OutliersCorrection(false, 0, counts, out);
    EXPECT_EQ(out, TDynamicIntegerarray(9, 100));

    struct Case {
        const char* what;
        std::vector<double> truth;
        std::size_t at;
    };
    std::vector<Case> cases;
    for (double level : {100.0, 400.0, 3000.0}) cases.push_back({"flat", std::vector<double>(40, level), 20});
    std::vector<double> up, down, flank;
    for (int i = 0; i < 60; ++i) {
        up.push_back(500 + 100.0 * i);
        down.push_back(4000 - 60.0 * i);
        const double d = (i - 30) / 7.0;
        flank.push_back(200 + 5000 * std::exp(-0.5 * d * d));  // the passes leave it as it is
    }
    cases.push_back({"rising ramp", up, 30});
    cases.push_back({"falling ramp", down, 30});
    cases.push_back({"rising flank", flank, 22});
    cases.push_back({"falling flank", flank, 37});
    for (const Case& c : cases) {
        TDynamicIntegerarray exact;
        for (double t : c.truth) exact.push_back(static_cast<std::int32_t>(std::lround(t)));
        for (double depth : {0.0, 0.3}) {
            TDynamicIntegerarray dipped = exact;
            dipped[c.at] = static_cast<std::int32_t>(std::lround(depth * c.truth[c.at]));
            for (const OutlierModes& m : kOutlierModes) {
                SCOPED_TRACE(::testing::Message() << c.what << " " << c.truth[c.at] << ", dip to " << dipped[c.at] << ", "
                                                  << (m.groups ? "groups" : "singles") << " range " << m.range);
                const TDynamicIntegerarray passes = DocumentedOutlierPasses(m.groups, m.range, dipped);
                OutliersCorrection(m.groups, m.range, dipped, out);
                for (std::size_t i = 0; i < dipped.size(); ++i) {
                    if (i != c.at) {
                        EXPECT_EQ(out[i], dipped[i]) << i;
                    }
                }
                EXPECT_GE(out[c.at], passes[c.at]);
                EXPECT_NEAR(out[c.at], c.truth[c.at], 2 * std::sqrt(c.truth[c.at]));
            }
        }
    }
}

// Spikes near a dip that keep the passes' value must not lift the dip's new value above its level:
// a pair 520, 520 beside a dropout on 400 (singles, 8 points), and a spike 654 two points from a dip
// 276 on 496 (groups, 6 points).
TEST(OutliersTest, SpikesKeptBesideADipDoNotLiftIt) {
    struct Case {
        const char* what;
        bool groups;
        int range;
        int level;
        std::vector<std::pair<std::size_t, std::int32_t>> counts;
        std::size_t dip;
        std::vector<std::size_t> outliers;
    };
    const Case cases[] = {
        {"pair 520, 520 beside a dropout on 400", false, 2, 400, {{18, 520}, {19, 520}, {20, 0}}, 20, {18, 19, 20}},
        {"spike 654 two points from a dip 276 on 496", true, 1, 496,
         {{16, 489}, {18, 507}, {20, 276}, {21, 486}, {22, 654}, {23, 543}}, 20, {20, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDynamicIntegerarray counts(40, c.level);
        for (const auto& [at, count] : c.counts) counts[at] = count;
        ExpectNoWorseThanThePasses(c.groups, c.range, counts, c.outliers);
        TDynamicIntegerarray out;
        OutliersCorrection(c.groups, c.range, counts, out);
        EXPECT_LE(out[c.dip], c.level + 2 * std::sqrt(static_cast<double>(c.level)));
    }
}

// A dip's new value stays within reach of the level of the counts beside it where a count under a
// negative coefficient of its window lies low: another dip's damage that the correction keeps, or a
// dead first or last point, which the passes never test.
TEST(OutliersTest, ADipNeverEndsFarAboveTheCountsBesideIt) {
    struct Case {
        const char* what;
        bool groups;
        int range;
        std::size_t size;
        int level;
        std::vector<std::pair<std::size_t, std::int32_t>> counts;
        std::size_t dip;
    };
    const Case cases[] = {
        {"a dip 45500, a count 50670 and a dropout on 50000", false, 2, 40, 50000, {{20, 45500}, {24, 50670}, {26, 0}}, 20},
        {"a dip 187300 and a dropout 7 points on", false, 3, 44, 200000, {{18, 200630}, {20, 187300}, {27, 0}}, 20},
        {"a dip 44500 and a dropout 8 points on", true, 2, 40, 50000, {{10, 50350}, {12, 44500}, {17, 50320}, {20, 0}}, 12},
        {"a dip 8500 and a dropout 7 points on", true, 2, 40, 10000, {{13, 8500}, {17, 10100}, {20, 0}}, 13},
        {"a dropout 6 points from a dead first point, singles", false, 4, 30, 5000, {{0, 0}, {6, 0}}, 6},
        {"a dropout 6 points from a dead first point, groups", true, 3, 30, 5000, {{0, 0}, {6, 0}}, 6},
        {"a dropout 6 points from a dead last point", true, 3, 30, 1000, {{29, 0}, {23, 0}}, 23},
        // A low last point, and the passes' damage beside the dip, must not hold the dip down either.
        {"a dropout 4 points from a low last point, groups of 6", true, 1, 30, 5000, {{24, 0}, {28, 4434}}, 24},
        {"a dropout 5 points from a low last point, groups of 8", true, 2, 30, 5000, {{23, 0}, {28, 4434}}, 23},
        {"a dropout 6 points from a low last point, groups of 10", true, 3, 30, 5000, {{22, 0}, {28, 4434}}, 22},
        // A good count beside the dip drawn high, or a spike kept beside it, must not lift it either.
        {"a dropout beside a count drawn 3.5 sd high, a dead first point", false, 4, 16, 5000, {{0, 0}, {6, 0}, {7, 5247}}, 6},
        {"a dropout beside a count drawn 3.9 sd high, a dead first point", false, 4, 16, 20000, {{0, 0}, {5, 20552}, {6, 0}}, 6},
        {"a dropout beside a count drawn 2 sd high, another 6 points on", true, 3, 16, 5000, {{8, 5141}, {9, 0}, {15, 0}}, 9},
        {"a dip between a spike and a count drawn high, a dropout 3 points on", false, 0, 16, 2100,
         {{6, 2065}, {7, 2136}, {8, 1449}, {9, 2332}, {11, 0}}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDynamicIntegerarray counts(c.size, c.level);
        std::vector<std::size_t> outliers;
        const double sigma = std::sqrt(static_cast<double>(c.level));
        for (const auto& [at, count] : c.counts) {
            counts[at] = count;
            if (std::abs(count - c.level) > 4 * sigma) outliers.push_back(at);  // the others are good counts
        }
        ExpectNoWorseThanThePasses(c.groups, c.range, counts, outliers);
        TDynamicIntegerarray out;
        OutliersCorrection(c.groups, c.range, counts, out);
        EXPECT_LE(out[c.dip], c.level + 3 * sigma);
        EXPECT_GE(out[c.dip], c.level - 3 * sigma);
    }
}

// A dip whose prediction from the counts around it lies far above them (a dead first or last point
// under a negative coefficient) takes their level, no less than the passes' value: it ends no
// farther from it than the passes leave it (flat 1000, a dropout six points from a dead end point).
TEST(OutliersTest, ADipPredictedFarAboveTheCountsAroundItTakesTheirLevel) {
    struct Case {
        bool groups;
        int range;
        std::size_t dip, dead;
    };
    for (const Case& c : {Case{false, 4, 6, 0}, Case{true, 3, 6, 0}, Case{false, 4, 9, 15}}) {
        SCOPED_TRACE(testing::Message() << (c.groups ? "groups " : "singles ") << c.range << ", dip at " << c.dip);
        TDynamicIntegerarray counts(16, 1000);
        counts[c.dip] = counts[c.dead] = 0;
        ExpectNoWorseThanThePasses(c.groups, c.range, counts, {c.dip, c.dead});
        const TDynamicIntegerarray passes = DocumentedOutlierPasses(c.groups, c.range, counts);
        TDynamicIntegerarray out;
        OutliersCorrection(c.groups, c.range, counts, out);
        EXPECT_LE(std::abs(out[c.dip] - 1000), std::abs(passes[c.dip] - 1000)) << out[c.dip] << " " << passes[c.dip];
    }
}

// A dip among noisy counts where its new value, held near the level around it, leaves good counts
// beside it too far off to come back: held near the larger count beside it instead, the correction
// still keeps them (a dip near the top of a noisy peak with a spike on its flank; a dropout at the
// foot of a small bump on Poisson counts of 5000; only singles, 4 points).
TEST(OutliersTest, ADipAmongNoisyCountsStillKeepsItsGoodNeighbours) {
    struct Case {
        const char* what;
        TDynamicIntegerarray counts;
        std::vector<std::size_t> outliers;
        std::size_t dip;
        double truth;
    };
    const Case cases[] = {
        {"a dip near a peak's top",
         {2766, 2876, 2921, 3077, 3201, 3314, 3443, 3579, 3928, 4290, 4538, 4794, 5319, 5773, 6243, 6812, 7198,
          8081, 8643, 9435, 9920, 14796, 11209, 11440, 11722, 11965, 9273, 11710, 11338, 10996, 10365, 9755, 8984,
          8548, 7898, 7027, 6570, 6088, 5589, 5146, 4727, 4449, 4097, 3696, 3511, 3421, 3330, 3144, 3034, 2805},
         {21, 26}, 26, 11968},
        {"a dropout at the foot of a bump",
         {5042, 5041, 5123, 5090, 5003, 4999, 5003, 4953, 4895, 5032, 5040, 5090, 4948, 4987, 5314,
          5376, 0, 5081, 4898, 4885, 4890, 5019, 5134, 5033, 4924, 4972, 4934, 5118, 5045, 4915},
         {16}, 16, 5087},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The passes change four good counts or more; the correction at most one.
        EXPECT_GE(ExpectNoWorseThanThePasses(false, 0, c.counts, c.outliers), 3);
        TDynamicIntegerarray out;
        OutliersCorrection(false, 0, c.counts, out);
        EXPECT_NEAR(out[c.dip], c.truth, 3 * std::sqrt(c.truth));
    }
}

// Generated scans (flat, ramps, peaks, each as is and with Poisson counts) with single spikes and
// dips, two outliers one good count apart, a spike beside a dip, groups of two and three, of
// several sizes and at several places, in every mode: never worse than the documented passes, and
// good counts the passes lower beside a dip are kept in many of them.
TEST(OutliersTest, GeneratedScansAreCorrectedAsThePassesDoWithoutHarmingGoodCounts) {
    constexpr std::size_t n = 64;
    std::vector<std::pair<std::string, std::vector<double>>> shapes;
    for (double level : {30.0, 100.0, 200.0, 1000.0}) shapes.push_back({"flat", std::vector<double>(n, level)});
    for (auto [start, slope] : {std::pair{1000.0, 1000.0}, {100.0, 20.0}, {1200.0, -15.0}}) {
        std::vector<double> ramp;
        for (std::size_t i = 0; i < n; ++i) ramp.push_back(start + slope * static_cast<double>(i));
        shapes.push_back({"ramp", ramp});
    }
    for (auto [height, width, base] : {std::tuple{3000.0, 3.0, 100.0}, {12000.0, 5.0, 300.0}, {800.0, 2.0, 50.0}}) {
        std::vector<double> peak;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = (static_cast<double>(i) - 32) / width;
            peak.push_back(base + height * std::exp(-0.5 * d * d));
        }
        shapes.push_back({"peak", peak});
    }
    const std::vector<std::pair<const char*, std::vector<std::pair<int, char>>>> layouts = {
        {"spike", {{0, 's'}}},
        {"dip", {{0, 'd'}}},
        {"spike, good, spike", {{0, 's'}, {2, 's'}}},
        {"dip, good, dip", {{0, 'd'}, {2, 'd'}}},
        {"spike, good, dip", {{0, 's'}, {2, 'd'}}},
        {"dip, good, spike", {{0, 'd'}, {2, 's'}}},
        {"spike beside dip", {{0, 's'}, {1, 'd'}}},
        {"dip beside spike", {{0, 'd'}, {1, 's'}}},
        {"two spikes", {{0, 's'}, {1, 's'}}},
        {"two dips", {{0, 'd'}, {1, 'd'}}},
        {"three spikes", {{0, 's'}, {1, 's'}, {2, 's'}}},
        {"three dips", {{0, 'd'}, {1, 'd'}, {2, 'd'}}},
    };
    std::mt19937 generator(4124);
    int runs = 0, mended = 0;
    for (const auto& [shape, truth] : shapes) {
        for (bool noisy : {false, true}) {
            TDynamicIntegerarray base;
            for (double t : truth)
                base.push_back(noisy ? std::poisson_distribution<int>(t)(generator) : static_cast<std::int32_t>(std::lround(t)));
            for (const auto& [layout, points] : layouts) {
                for (std::size_t at : {20u, 29u, 32u, 35u, 40u}) {
                    for (int size = 0; size < 5; ++size) {
                        TDynamicIntegerarray counts = base;
                        std::vector<std::size_t> outliers;
                        for (auto [offset, kind] : points) {
                            const std::size_t i = at + static_cast<std::size_t>(offset);
                            const double t = truth[i], sigma = std::sqrt(t);
                            const double spike[] = {t + 12 * sigma, t + 20 * sigma, t + 40 * sigma, 3 * t + 50, 10 * t + 100};
                            const double dip[] = {t - 12 * sigma, t - 20 * sigma, t - 40 * sigma, t / 3, 0};
                            counts[i] = static_cast<std::int32_t>(std::max(0.0, kind == 's' ? spike[size] : dip[size]));
                            outliers.push_back(i);
                        }
                        for (const OutlierModes& m : kOutlierModes) {
                            SCOPED_TRACE(::testing::Message() << shape << " " << truth[0] << (noisy ? " noisy, " : ", ")
                                                              << layout << " at " << at << " size " << size << ", "
                                                              << (m.groups ? "groups" : "singles") << " range " << m.range);
                            ++runs;
                            mended += ExpectNoWorseThanThePasses(m.groups, m.range, counts, outliers) > 0;
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(runs, 10 * 2 * 12 * 5 * 5 * 9);
    std::printf("%d of %d runs change fewer good counts than the passes\n", mended, runs);
    EXPECT_GT(mended, runs / 60);
}

// sample2.uxd and CORUNDUM.RD come out at the default setting (only singles, 4 points) exactly as
// the documented passes give them; in the other modes they differ only where a count the passes
// lower beside a dip keeps its measured value.
TEST_F(OutlierTreatmentTest, RealScansComeOutAsThePassesGiveThem) {
    for (const char* file : {"sample2.uxd", "CORUNDUM.RD"}) {
        StagingDocument doc;
        ASSERT_EQ(OpenFile(SharedScan(file), doc, GetUserSettings()), 0);
        const TDynamicIntegerarray& measured = doc.Scans[0].IOBS;
        for (const OutlierModes& m : kOutlierModes) {
            SCOPED_TRACE(::testing::Message() << file << ", " << (m.groups ? "groups" : "singles") << " range " << m.range);
            const TDynamicIntegerarray passes = DocumentedOutlierPasses(m.groups, m.range, measured);
            TDynamicIntegerarray out;
            OutliersCorrection(m.groups, m.range, measured, out);
            if (!m.groups && m.range == 0) {
                EXPECT_EQ(out, passes);
            }
            int changed = 0, kept = 0;
            for (std::size_t i = 0; i < out.size(); ++i) {
                changed += passes[i] != measured[i];
                if (out[i] != passes[i]) {
                    EXPECT_EQ(out[i], measured[i]) << i;
                    ++kept;
                }
            }
            std::printf("%s, %s %d: the passes change %d counts, %d keep their measured counts\n", file,
                        m.groups ? "groups" : "singles", m.range, changed, kept);
        }
    }
}

TEST_F(OutlierTreatmentTest, SetTextsAndTreatment) {
    TPSCorrectOutliers set;
    set.CorrectGroups = true;
    set.ConvolutionRange = oc8Points;
    EXPECT_TRUE(set.GetParameterValues().ends_with(";1;8;"));
    EXPECT_TRUE(set.GetInfo().starts_with("Correction mode = \"Singles and groups\";Convolution range = \"8\";"));
    EXPECT_THROW(TPSCorrectOutliers::CreateFromString("x", "1;a;0;5;"), Exception);
    EXPECT_EQ(TPSCorrectOutliers::CreateFromString("x", "1;a;1;12;")->ConvolutionRange, oc12Points);

    TCorrectOutliers t{test::ProgramContext()};
    t.FudtIntensities = {100, 100, 1000, 100, 100};
    t.FudtBackIntensities = {10, 10, 10, 10, 10};
    t.FudtESD = {10, 10, 31.6f, 10, 10};
    t.ExecuteBatch("Default");
    EXPECT_TRUE(t.FExecuted);
    EXPECT_EQ(t.FudtIntensities[2], 100);
    EXPECT_EQ(t.FudtESD, (TDynamicSinglearray{10, 10, 10, 10, 10}));
}

TEST_F(OutlierTreatmentTest, DialogRangeListFollowsTheMode) {
    auto sets = TColPSCorrectOutliers::Create(UserRegistry());
    auto set = std::make_unique<TPSCorrectOutliers>();
    set->Name = "Wide";
    set->ConvolutionRange = oc12Points;
    sets->StoreParameterSet(std::move(set), GetUserSettings());
    TfrmCorrectOutliers form{GetUserSettings(), UserRegistry()};
    form.FobjParameterSets = sets.get();
    form.FormShow();
    EXPECT_EQ(form.ModeIndex, 1);
    EXPECT_EQ(form.RangeItems, (std::vector<int>{4, 6, 8, 10, 12}));
    EXPECT_EQ(form.RangeIndex, 4);
    form.ModeClick(0);  // not focused: nothing stored
    EXPECT_EQ(form.RangeItems, (std::vector<int>{4, 6, 8, 10}));
    EXPECT_EQ(form.RangeIndex, 3);
    EXPECT_EQ(sets->GetCurrentName(), "Wide");
    form.RadioFocus(true);
    form.ModeClick(0);
    EXPECT_EQ(sets->GetCurrentName(), "Untitled");
    EXPECT_TRUE(sets->GetCorrectGroups());
    EXPECT_EQ(sets->GetConvolutionRange(), oc10Points);
}

// ---- Beam overflow ---------------------------------------------------------------------------

TEST(BeamOverflowTest, ZonesOfTheCorrection) {
    EXPECT_NEAR(BeamOverflowTheta0(1, 240, 10), 24.7635, 1e-3);
    TDynamicIntegerarray counts{1000, 1000, 1000};
    // 20° full, 49.5° partial, 60° untouched.
    ASSERT_TRUE(CorrectBeamOverflowCounts(counts, 1, 240, 10, 20, 29.5f));
    EXPECT_NEAR(counts[0], 2412, 1);
    const double theta = 49.5 / 2, rad = 1 * M_PI / 180;
    const double partial = 10 * std::sin(theta * M_PI / 180) / (rad * (480 + 10 * std::cos(theta * M_PI / 180))) + 0.5;
    EXPECT_NEAR(counts[1], 1000 / partial, 1);
    EXPECT_NE(counts[1], 1000);
    EXPECT_EQ(counts[2], 1000);
    EXPECT_TRUE(BeamOverflowValid(1, 240, 10));
    EXPECT_FALSE(BeamOverflowValid(1, 240, 1));
}

using BeamOverflowTreatmentTest = TreatmentsTest;

TEST_F(BeamOverflowTreatmentTest, FailureStopsWithAWarningAndKeepsWhatWasDone) {
    TDynamicIntegerarray counts{1000, 1000, 1000};
    EXPECT_FALSE(CorrectBeamOverflowCounts(counts, 1, 240, 10, 20, -20));  // the second point is at 0°
    EXPECT_NEAR(counts[0], 2412, 1);
    EXPECT_EQ(counts[1], 1000);
    EXPECT_EQ(counts[2], 1000);
    ASSERT_EQ(notifier_.Events().size(), 1u);
    EXPECT_EQ(notifier_.Events()[0].message.text, "Combination of parameters is not valid");
}

TEST_F(BeamOverflowTreatmentTest, BatchStepCorrectsArraysAndPeaksAndRefusesAutomaticSlits) {
    RegisterTreatmentClasses();
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    TBatchManager runner{test::ProgramContext()};
    runner.SetScanCount(1);
    TMeasurementParameter& scan = runner.FudtScans[0];
    scan = Scan(2, 20, 40);
    scan.IOBS = {1000, 1000};
    scan.DIVSLIT = 1;
    TOptional options;
    auto table = std::make_unique<TPeakTable>();
    table->NOOFPEAKS = 1;
    table->TWOTHETA[1] = 20;
    table->PEAKHEIGHT[1] = 1000;
    table->PEAKBACKGR[1] = 100;
    runner.FOptions = &options;
    runner.FPeakTable = table.get();
    std::string log;
    runner.FOnAfterTreatment = [&log](TBatchManager& b) { log = b.FLogText; };

    scan.DIVSLITTYPE = 1;
    scan.SCANAXIS = 5;
    runner.RunBatchTreatment("actCorrectBeamOverflow", "Default");
    EXPECT_EQ(log, "Correct Beam Overflow;not allowed with scan axis PHI;");  // the axis text wins
    scan.SCANAXIS = 1;
    runner.RunBatchTreatment("actCorrectBeamOverflow", "Default");
    EXPECT_EQ(log, "Correct Beam Overflow;not executed, Automatic Divergence Slit was used;");
    scan.DIVSLITTYPE = 0;
    runner.RunBatchTreatment("actCorrectBeamOverflow", "Default");
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{2412, 1000}));
    ASSERT_EQ(scan.IOBSESD.size(), 2u);
    EXPECT_NEAR(scan.IOBSESD[0], std::sqrt(1000.0) * 2.4122, 0.01);
    EXPECT_EQ(table->PEAKHEIGHT[1], 2412);
    EXPECT_EQ(table->PEAKBACKGR[1], 241);
}

TEST_F(BeamOverflowTreatmentTest, DialogRefusesAnInvalidCombination) {
    auto sets = TColPSCorrectBeamOverflow::Create(UserRegistry());
    TfrmCorrectBeamOverflow form{GetUserSettings(), UserRegistry()};
    form.SetScanValues(100, 240, 1);
    form.FobjParameterSets = sets.get();
    int actions = 0;
    form.FOnAction = [&actions](TfrmTreatment&) { ++actions; };
    form.FormShow();
    EXPECT_EQ(form.SlitSize.Text, "1.00");
    EXPECT_EQ(form.SlitSizeMm.Text, "1.75");
    EXPECT_EQ(form.GonioRadius.Text, "240.0");
    EXPECT_EQ(form.SampleLength.Text, "10.0");
    form.LengthTyped("1");
    form.cmdActionClick();
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(form.AcceptEnabled);
    ASSERT_EQ(notifier_.Events().size(), 1u);
    EXPECT_EQ(notifier_.Events()[0].message.text, "Combination of parameters is not valid");
    form.LengthTyped("20");
    form.cmdActionClick();
    EXPECT_EQ(actions, 1);
    form.LengthLeft();
    EXPECT_FLOAT_EQ(sets->GetSampleLength(), 20);

    TfrmCorrectBeamOverflow edit(GetUserSettings(), UserRegistry(), true);
    edit.FobjParameterSets = sets.get();
    edit.FormShow();
    EXPECT_EQ(edit.SlitSize.Text, "ACTUAL");
}

// Leaving the sample length shows the length that the correction uses: a length beyond 1..100 mm
// is clamped, a text that is no number keeps the length before it.
TEST_F(BeamOverflowTreatmentTest, LeavingTheSampleLengthShowsTheLengthUsed) {
    auto sets = TColPSCorrectBeamOverflow::Create(UserRegistry());
    TfrmCorrectBeamOverflow form{GetUserSettings(), UserRegistry()};
    form.SetScanValues(100, 240, 0.25f);
    form.FobjParameterSets = sets.get();
    form.FormShow();
    struct Case {
        const char* typed;
        const char* shown;
        float stored;
    };
    for (const Case& c : {Case{"15", "15.0", 15}, Case{"12,5", "12.5", 12.5f}, Case{"abc", "12.5", 12.5f},
                          Case{"500", "100.0", 100}, Case{"0.2", "1.0", 1}}) {
        form.LengthTyped(c.typed);
        form.LengthLeft();
        EXPECT_EQ(form.SampleLength.Text, c.shown) << c.typed;
        EXPECT_FLOAT_EQ(sets->GetSampleLength(), c.stored) << c.typed;
    }
}

}  // namespace
}  // namespace qv::test
