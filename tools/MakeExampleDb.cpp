// Builds the example reference database that ships beside the program from the calculated
// reference patterns in data/refdata (phases.tsv and patterns.tsv, see data/refdata/README.md).
//
//   quorvanta_make_example_db <refdata folder> <database folder>
//
// Every phase becomes one pattern appended with AddPattern: code 90-000-nnnn from the phase id
// Pnnnn, chemical and mineral name, formula (the element set follows from it), crystal system,
// space group, cell, Z, calculated density, cell volume, quality mark "Calculated", the subfiles
// Inorganic, Common Phase and (with a mineral name) Mineral, the source as a free literature
// line, and the lines with their hkl. Intensities are stored as the relative intensity in tenths
// of a percent (the strongest line 1000), so the 0.1 % steps of the data are kept. A phase with
// more than 204 lines keeps its 204 strongest. The RIR stays unset. Closing the database builds
// every index file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Cp1252.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "refdb/ReferenceDatabase.h"

namespace {

using namespace qv;

std::vector<std::vector<std::string>> ReadTsv(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + fileName);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            header = false;
            continue;
        }
        if (Trim(line).empty()) continue;
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

float Number(const std::string& text) {
    double v = 0;
    if (!TryStrToFloatPoint(Trim(text), v)) throw std::runtime_error("not a number: " + text);
    return static_cast<float>(v);
}

std::uint8_t CrystalSystemOf(const std::string& system, const std::string& spaceGroup) {
    if (system == "triclinic") return 1;
    if (system == "monoclinic") return 2;
    if (system == "orthorhombic") return 3;
    if (system == "tetragonal") return 4;
    if (system == "hexagonal") return 5;
    if (system == "trigonal") return spaceGroup.starts_with("R") ? 6 : 5;
    if (system == "cubic") return 7;
    return 0;
}

// "R -3 c (hexagonal axes)" gives "R -3 c"; a symbol still longer than the field loses its blanks.
std::string SpaceGroupSymbol(const std::string& text) {
    std::string symbol = Trim(text.substr(0, text.find(" (")));
    if (symbol.size() > 10) symbol = RemoveBlanks(symbol);
    return symbol.substr(0, 10);
}

float CellVolume(float a, float b, float c, float alpha, float beta, float gamma) {
    const double rad = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(alpha * rad), cb = std::cos(beta * rad), cg = std::cos(gamma * rad);
    const double root = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    return root > 0 ? static_cast<float>(a * b * c * std::sqrt(root)) : 0.0f;
}

// Plain text lines of at most 70 characters, broken at blanks.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string rest = Trim(text);
    while (rest.size() > 70) {
        std::size_t cut = rest.rfind(' ', 70);
        if (cut == std::string::npos || cut == 0) cut = 70;
        lines.push_back(Trim(rest.substr(0, cut)));
        rest = Trim(rest.substr(cut));
    }
    if (!rest.empty()) lines.push_back(rest);
    return lines;
}

struct Line {
    float d;
    float intensity;
    std::int16_t h, k, l;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <refdata folder> <database folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::string source = WithTrailingSeparator(argv[1]);
        const auto phases = ReadTsv(source + "phases.tsv");
        std::map<std::string, std::vector<Line>> lines;
        for (const auto& row : ReadTsv(source + "patterns.tsv")) {
            if (row.size() < 6) throw std::runtime_error("short line in patterns.tsv");
            lines[row[0]].push_back({Number(row[1]), Number(row[2]), static_cast<std::int16_t>(StrToInt(row[3])),
                                     static_cast<std::int16_t>(StrToInt(row[4])),
                                     static_cast<std::int16_t>(StrToInt(row[5]))});
        }

        auto db = TReferenceDatabase::CreateNew(argv[2], "Example database");
        TReferencePattern p;
        for (const auto& row : phases) {
            if (row.size() < 16) throw std::runtime_error("short line in phases.tsv");
            const std::string& id = row[0];
            p.Clear();
            p.SetReferenceCode("90000" + id.substr(id.size() - 4));
            p.AddCompoundNameOfKind(Utf8ToCp1252(Trim(row[1])), 4);
            if (!Trim(row[2]).empty()) p.SetMineralName(Utf8ToCp1252(row[2]));
            p.SetChemicalFormula(Trim(row[3]));
            p.SetCrystalSystem(CrystalSystemOf(Trim(row[4]), Trim(row[5])));
            p.SetSpaceGroup(SpaceGroupSymbol(row[5]));
            p.SetSpaceGroupNumber(StrToInt(Trim(row[6])));
            const float a = Number(row[7]), b = Number(row[8]), c = Number(row[9]);
            const float alpha = Number(row[10]), beta = Number(row[11]), gamma = Number(row[12]);
            p.SetA(a);
            p.SetB(b);
            p.SetC(c);
            p.SetAlpha(alpha);
            p.SetBeta(beta);
            p.SetGamma(gamma);
            p.SetCellVolume(CellVolume(a, b, c, alpha, beta, gamma));
            p.SetZ(Number(row[13]));
            p.SetCalculatedDensity(Number(row[14]));
            p.SetQualityMark(5);
            p.SetSubfileInorganic(true);
            p.AddSubfile("CP", nullptr);
            p.SetSubfileMineral(!Trim(row[2]).empty());
            p.SetUserLiterature(TextLines(Utf8ToCp1252(row[15])));

            std::vector<Line> list = lines[id];
            std::sort(list.begin(), list.end(), [](const Line& x, const Line& y) {
                return x.intensity != y.intensity ? x.intensity > y.intensity : x.d > y.d;
            });
            if (list.size() > static_cast<std::size_t>(kMaxPatternLines)) list.resize(kMaxPatternLines);
            for (const Line& line : list)
                p.AddLine(line.d, static_cast<std::int16_t>(RoundToInt32(line.intensity * 10.0f)), line.h, line.k,
                          line.l);
            db->AddPattern(p);
        }
        db->Close();
        std::printf("%zu patterns written to %s\n", phases.size(), argv[2]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvanta_make_example_db: %s\n", e.what());
        return 1;
    }
}
