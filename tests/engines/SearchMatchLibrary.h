#pragma once
// Reference patterns held in memory for the search-match engine tests: the example database
// (built beside the executables) and synthetic decoys, each with its coded strongest lines, and a
// run of the engine over all of them the way the search-match driver runs it (strongest lines of
// every pattern, full lines of each candidate, scores of every candidate, best first).
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SyntheticDatabase.h"
#include "engines/SearchMatchEngine.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv::test {

struct EngineLines {
    std::int32_t pdf = 0;
    std::vector<std::uint16_t> d, intensity;
};

inline EngineLines CodeLines(const TReferencePattern& p) {
    EngineLines lines;
    lines.pdf = p.GetPDFNumber();
    for (std::int32_t i = 0; i < p.GetNoOfLines(); ++i) {
        lines.d.push_back(static_cast<std::uint16_t>(CodeDSpacing(p.GetDValue(i))));
        lines.intensity.push_back(static_cast<std::uint16_t>(CodeIntensity(p.GetRelativeIntensity(i))));
    }
    return lines;
}

struct Library {
    std::vector<EngineLines> full;  // record n at index n - 1
    std::vector<std::array<std::uint16_t, 8>> strongestD, strongestI;
    std::vector<std::uint8_t> strongestCount;
    std::vector<std::string> names;  // mineral or chemical names of the example patterns

    void Add(const TReferencePattern& p) {
        full.push_back(CodeLines(p));
        const TStrongestLinesRecord r = MakeStrongestLinesRecord(p);
        std::array<std::uint16_t, 8> d{}, i{};
        for (int k = 0; k < r.NoOfLines; ++k) {
            d[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(r.D[static_cast<std::size_t>(k)]);
            i[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(r.Intensity[static_cast<std::size_t>(k)]);
        }
        strongestD.push_back(d);
        strongestI.push_back(i);
        strongestCount.push_back(r.NoOfLines);
        names.push_back(p.GetMineralName().empty() ? p.GetChemicalName() : p.GetMineralName());
    }
    std::int32_t Records() const { return static_cast<std::int32_t>(full.size()); }
};

// The 86 example patterns (records 1..86), then `decoys` synthetic patterns.
inline const Library& ExampleWithDecoys(std::int64_t decoys) {
    static std::unique_ptr<Library> library;
    static std::int64_t made = -1;
    if (!library || made != decoys) {
        library = std::make_unique<Library>();
        TReferenceDatabase db;
        db.SetDatabaseName(QV_EXAMPLE_DB_DIR);
        const std::int32_t n = db.GetNoOfPatterns();
        for (std::int32_t r = 1; r <= n; ++r) library->Add(db.GetPatternByRecord(r));
        TReferencePattern p;
        for (std::int64_t k = 1; k <= decoys; ++k) {
            synthetic::MakePattern(k, 2026, p);
            library->Add(p);
        }
        made = decoys;
    }
    return *library;
}

struct Ranked {
    std::int32_t pdf;
    std::int32_t record;
    TEngineScores scores;
};

// Search over every record, match every candidate, the candidates by score, highest first.
inline std::vector<Ranked> SearchAndMatch(ISM& engine, const Library& library) {
    engine.NewSearch();
    for (std::int32_t r = 1; r <= library.Records(); ++r) {
        const auto k = static_cast<std::size_t>(r - 1);
        engine.AddStrongestLines(library.full[k].pdf, r, library.strongestD[k], library.strongestI[k],
                                 library.strongestCount[k]);
    }
    engine.EndSearch();
    std::vector<Ranked> ranked;
    std::int32_t pdf = 0, record = 0;
    while (engine.GetNextCandidate(pdf, record)) {
        const EngineLines& lines = library.full[static_cast<std::size_t>(record - 1)];
        engine.MatchPattern(pdf, lines.d, lines.intensity, static_cast<std::int32_t>(lines.d.size()));
        ranked.push_back({pdf, record, {}});
    }
    engine.EndMatch();
    for (Ranked& r : ranked) r.scores = engine.GetCandidateScores(r.pdf);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.scores.Score > b.scores.Score; });
    return ranked;
}

}  // namespace qv::test
