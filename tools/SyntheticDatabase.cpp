#include "SyntheticDatabase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "core/Paths.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv::synthetic {
namespace {

constexpr std::array<const char*, 24> kCommon = {"O",  "Si", "Al", "Fe", "Ca", "Mg", "Na", "K",
                                                  "Ti", "Mn", "C",  "S",  "P",  "Cl", "F",  "H",
                                                  "Zn", "Cu", "Ba", "Sr", "Pb", "Zr", "Cr", "Ni"};

std::string Code(std::int64_t n) {
    std::string digits = std::to_string(n % 10000000);
    digits.insert(0, 7 - digits.size(), '0');
    return "80" + digits;
}

}  // namespace

void MakePattern(std::int64_t n, std::uint32_t seed, TReferencePattern& Pattern) {
    std::mt19937 rng(seed ^ static_cast<std::uint32_t>(n * 2654435761u));
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    Pattern.Clear();
    Pattern.SetReferenceCode(Code(n));
    // One to five elements, oxygen most of the time.
    const int elements = integer(1, 5);
    std::string formula;
    std::vector<int> used;
    for (int e = 0; e < elements; ++e) {
        int pick = e == 0 && uniform(0, 1) < 0.7 ? 0 : integer(0, static_cast<int>(kCommon.size()) - 1);
        if (std::find(used.begin(), used.end(), pick) != used.end()) continue;
        used.push_back(pick);
        formula += kCommon[static_cast<std::size_t>(pick)];
        const int count = integer(1, 4);
        if (count > 1) formula += std::to_string(count);
    }
    Pattern.SetChemicalFormula(formula);
    Pattern.AddCompoundNameOfKind("Synthetic phase " + std::to_string(n), 4);
    if (uniform(0, 1) < 0.3) Pattern.SetMineralName("Synthite-" + std::to_string(n % 997));
    Pattern.SetQualityMark(static_cast<std::uint8_t>(integer(0, 9)));
    Pattern.SetSubfiles(1 << integer(0, 3));
    Pattern.SetCrystalSystem(static_cast<std::uint8_t>(integer(1, 7)));
    const float a = static_cast<float>(uniform(3, 15));
    Pattern.SetA(a);
    Pattern.SetB(a);
    Pattern.SetC(static_cast<float>(uniform(3, 20)));
    Pattern.SetAlpha(90);
    Pattern.SetBeta(90);
    Pattern.SetGamma(90);
    Pattern.SetCalculatedDensity(static_cast<float>(uniform(1.5, 8)));

    // Line positions: the number of reflections grows as 1/d^3, so 1/d^3 is spread evenly
    // between the largest d-spacing and 0.8 A.
    const int lines = integer(20, 80);
    const double dMax = uniform(4, 12);
    const double uMin = 1.0 / (dMax * dMax * dMax), uMax = 1.0 / (0.8 * 0.8 * 0.8);
    const int strongest = integer(0, std::min(lines - 1, 10));
    for (int i = 0; i < lines; ++i) {
        const double d = 1.0 / std::cbrt(uMin + (uMax - uMin) * uniform(0, 1));
        // Intensities fall off towards small d; a few strong lines, many weak ones.
        double intensity = 1000.0 * std::pow(uniform(0, 1), 3.0) * (0.4 + 0.6 * d / dMax);
        if (i == strongest) intensity = 1000;
        Pattern.AddLine(static_cast<float>(d), static_cast<std::int16_t>(std::max(5.0, std::round(intensity))),
                        static_cast<std::int16_t>(integer(0, 6)), static_cast<std::int16_t>(integer(0, 6)),
                        static_cast<std::int16_t>(integer(0, 6)));
    }
    Pattern.UpdateMaxIntensity();
}

void WriteDatabase(const std::string& Folder, std::int64_t Count, std::uint32_t seed) {
    auto db = TReferenceDatabase::CreateNew(Folder, "Synthetic");
    TReferencePattern p;
    for (std::int64_t n = 1; n <= Count; ++n) {
        MakePattern(n, seed, p);
        db->AddPattern(p);
    }
    db->Close();
}

void WriteIndexOnlyDatabase(const std::string& Folder, std::int64_t Count, std::uint32_t seed) {
    namespace fs = std::filesystem;
    const std::string folder = WithTrailingSeparator(Folder);
    CreateEmptyDatabase(folder, "Synthetic index-only");
    {
        std::array<std::uint8_t, kPatternRecordSize> header{};
        TDatabaseHeader h;
        h.Version = kCurrentDatabaseVersion;
        h.NoOfPatterns = static_cast<std::int32_t>(Count);
        h.Identifier = "Synthetic index-only";
        EncodeDatabaseHeader(h, header);
        std::ofstream out(folder + pdb::kReferenceDatabase, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
    }
    fs::resize_file(folder + pdb::kReferenceDatabase, static_cast<std::uintmax_t>(Count + 1) * kPatternRecordSize);

    std::ofstream index(folder + pdb::kIndex, std::ios::binary | std::ios::trunc);
    std::ofstream crystal(folder + pdb::kCrystalIndex, std::ios::binary | std::ios::trunc);
    std::ofstream strongest(folder + pdb::kStrongestLines, std::ios::binary | std::ios::trunc);
    std::ofstream codes(folder + pdb::kReferenceCode, std::ios::binary | std::ios::trunc);
    codes << TextIndexCountLine(Count) << "\r\n";
    TReferencePattern p;
    for (std::int64_t n = 1; n <= Count; ++n) {
        MakePattern(n, seed, p);
        p.AddElementsOfFormula(p.GetChemicalFormula());
        std::array<std::uint8_t, kIndexRecordSize> ib{};
        EncodeIndexRecord(MakeIndexRecord(p), ib);
        index.write(reinterpret_cast<const char*>(ib.data()), ib.size());
        std::array<std::uint8_t, kCrystalIndexRecordSize> cb{};
        EncodeCrystalIndexRecord(MakeCrystalIndexRecord(p), cb);
        crystal.write(reinterpret_cast<const char*>(cb.data()), cb.size());
        std::array<std::uint8_t, kStrongestLinesRecordSize> sb{};
        EncodeStrongestLinesRecord(MakeStrongestLinesRecord(p), sb);
        strongest.write(reinterpret_cast<const char*>(sb.data()), sb.size());
        codes << n << ' ' << Code(n) << "\r\n";  // in order of the codes: already sorted
    }
    if (!index || !crystal || !strongest || !codes) throw std::runtime_error("cannot write " + folder);
}

}  // namespace qv::synthetic
