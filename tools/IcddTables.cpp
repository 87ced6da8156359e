/*
 * Turns two tab-separated files into an ordered list of SQL statements, and runs that list on a
 * connection. Both files are read completely first; the diffraction lines are grouped by the phase
 * they belong to, and each phase then adds its rows to one list per table. The statements come out
 * as drops, creates, inserts and indexes, in that order. The inserts name no columns, so the
 * values of a row must keep the order of the matching create statement. The IDNUM option changes
 * the key column and the set of subfile columns, in the creates and the inserts alike.
 */
#include "IcddTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>

#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/StringUtil.h"
#include "engines/OdbcSource.h"

namespace qv::icddtables {

namespace {

using Row = std::vector<std::string>;

// Opened in binary so that line ends arrive unchanged on every platform; a trailing carriage
// return is removed by hand. The first line is dropped as the header whatever it holds. Cells are
// not trimmed, and empty ones are kept so that later columns do not shift: "a", tab, tab, "b"
// gives three cells.
std::vector<Row> ReadTsv(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + fileName);
    std::vector<Row> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            header = false;
            continue;
        }
        if (Trim(line).empty()) continue;
        Row cells;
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

// Makes an SQL text literal by doubling each single quote: O'Neil becomes 'O''Neil'. An empty text
// gives '', not NULL, so callers that want NULL have to test for it.
std::string Quote(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        q += c;
        if (c == '\'') q += '\'';
    }
    return q + "'";
}
std::string Null() { return "NULL"; }

// The names are matched in lower case only; anything else gives X. Trigonal is the one system that
// needs the space group: a symbol starting with R gives R, the others are filed under H.
char SystemLetter(const std::string& system, const std::string& spaceGroup) {
    if (system == "triclinic") return 'A';
    if (system == "monoclinic") return 'M';
    if (system == "orthorhombic") return 'O';
    if (system == "tetragonal") return 'T';
    if (system == "hexagonal") return 'H';
    if (system == "trigonal") return Trim(spaceGroup).starts_with("R") ? 'R' : 'H';
    if (system == "cubic") return 'C';
    return 'X';
}

// Cuts a note in brackets off the symbol: "R-3c (167)" gives "R-3c". Without " (" the find returns
// npos and the whole text is kept.
std::string SpaceGroupSymbol(const std::string& text) { return Trim(text.substr(0, text.find(" ("))); }

// The general triclinic formula, with angles in degrees. Three right angles give a root of 1 and
// so a * b * c; with gamma 120 the root is 1 - 0.25 = 0.75. Angles that cannot form a cell make it
// zero or negative, and the volume is then 0 instead of NaN.
double CellVolume(double a, double b, double c, double alpha, double beta, double gamma) {
    const double rad = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(alpha * rad), cb = std::cos(beta * rad), cg = std::cos(gamma * rad);
    const double root = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    return root > 0 ? a * b * c * std::sqrt(root) : 0.0;
}

std::string Fixed(double v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);  // the C locale of a tool
    return b;
}

struct Literature {
    std::string authors, journal, volume, page, year;
};

// Tries the most detailed form first. "Smith, J. (1990) Acta Cryst. B46, 123" gives authors, year
// 1990, journal "Acta Cryst.", volume B46 and page 123. The author part cannot cross a colon or
// semicolon, so a prefix ending in one is left out. Without volume and page the second pattern
// still finds authors, year and journal. Failing both, the first word stands as the journal and
// the other fields stay empty.
Literature ParseSource(const std::string& source) {
    static const std::regex full(R"(([^:;()]*?)\s*\((\d{4})\)\s+(.+?)\s+([A-Z]?\d+),\s*(\d+))");
    static const std::regex yearOnly(R"(([^:;()]*?)\s*\((\d{4})\)\s+([A-Za-z. ]+))");
    std::smatch m;
    Literature l;
    if (std::regex_search(source, m, full))
        l = {Trim(m[1].str()), Trim(m[3].str()), m[4].str(), m[5].str(), m[2].str()};
    else if (std::regex_search(source, m, yearOnly))
        l = {Trim(m[1].str()), Trim(m[3].str()), "", "", m[2].str()};
    else
        l.journal = source.substr(0, source.find(' '));
    return l;
}

// Multi-row inserts of at most 400 rows each.
void Inserts(std::vector<std::string>& out, const std::string& table, const std::vector<std::string>& rows) {
    // 950 rows become three statements of 400, 400 and 150. An empty list produces no statement at
    // all, which avoids an insert without values.
    for (std::size_t i = 0; i < rows.size(); i += 400) {
        std::string sql = "insert into " + table + " values ";
        for (std::size_t j = i; j < rows.size() && j < i + 400; ++j) sql += (j > i ? ", (" : "(") + rows[j] + ")";
        out.push_back(std::move(sql));
    }
}

// The order is the column order of tbl_Subfile_Index. Cp_SUBF must stay at index 5 in both lists,
// because the row builder sets its mark by position.
const char* const kProductIdSubfiles[] = {"Bat_SUBF", "Cem_SUBF", "Cer_SUBF", "Chl_SUBF", "Cor_SUBF", "Cp_SUBF",
                                          "CSD_SUBF", "Det_SUBF", "Edu_SUBF", "Exp_SUBF", "For_SUBF", "ION_SUBF",
                                          "Nbs_SUBF", "Phr_SUBF", "Pig_SUBF", "Pol_SUBF", "Scm_SUBF", "Zeo_SUBF",
                                          "FIZ_SUBF", "NST_SUBF", "MRK_SUBF", "EXC_SUBF", "Rxa_SUBF"};
const char* const kIdnumSubfiles[] = {"Bat_SUBF", "Cem_SUBF", "Cer_SUBF", "Chl_SUBF", "Cor_SUBF", "Cp_SUBF", "CSD_SUBF",
                                      "Det_SUBF", "Edu_SUBF", "Exp_SUBF", "For_SUBF", "Map_SUBF", "Nbs_SUBF", "Phr_SUBF",
                                      "Pig_SUBF", "Pol_SUBF", "Scm_SUBF", "Zeo_SUBF", "Rxa_SUBF"};

// All four tables are created and indexed, but only the first receives rows.
const char* const kLitTables[] = {"tbl_LitRef_Primary_Reference", "tbl_LitRef_Optical_Data", "tbl_LitRef_Structure",
                                  "tbl_LitRef_Unit_Cell"};

}  // namespace

// Builds text only and touches no database. With Copies at 0 the tables are still created, but
// stay empty. Patterns may be null, and is set only when everything has succeeded.
std::vector<std::string> TableStatements(const std::string& RefdataFolder, const Options& options,
                                         std::int64_t* Patterns) {
    const std::string source = WithTrailingSeparator(RefdataFolder);
    const auto phases = ReadTsv(source + "phases.tsv");
    std::map<std::string, std::vector<Row>> lines;
    for (const auto& row : ReadTsv(source + "patterns.tsv")) {
        // The columns up to index 5 are read later without a further check, so a shorter line has
        // to stop the run here.
        if (row.size() < 6) throw std::runtime_error("short line in patterns.tsv");
        lines[row[0]].push_back(row);
    }
    const std::string id = options.IDNUM ? "IDNUM" : "ProductID";
    const std::string idType = options.IDNUM ? "varchar(6)" : "varchar(9)";

    std::vector<std::string> out;
    const std::vector<std::string> tables = {"tbl_Cellpar",       "Tbl_CFORM_Search",  "tbl_Subfile_Index",
                                             "tbl_Xtlpar",        "tbl_Spacings",      "tbl_Full_Comments",
                                             kLitTables[0],       kLitTables[1],       kLitTables[2],
                                             kLitTables[3],       "tbl_Codens"};
    // Dropping first lets a repeated run replace the tables; "if exists" lets the first run pass.
    for (const std::string& t : tables) out.push_back("drop table if exists " + t);
    out.push_back("create table tbl_Cellpar (" + id + " " + idType +
                  " not null, XTSLSYS varchar(1), DBCODE varchar(1), A real, B real, C real, ALPHA real, BETA real, "
                  "GAMMA real, SPGR varchar(12), SPGRED varchar(12), Z real, DM real, DX varchar(12))");
    out.push_back("create table Tbl_CFORM_Search (" + id + " " + idType +
                  " not null, QUALFINAL varchar(1), ChemicalFormula varchar(250), CompoundName varchar(250), "
                  "MineralName varchar(250), CommonName varchar(250), EmpericalFormula varchar(250), IIC real)");
    std::string subfileColumns;
    if (options.IDNUM)
        for (const char* c : kIdnumSubfiles) subfileColumns += std::string(", ") + c + " varchar(3)";
    else
        for (const char* c : kProductIdSubfiles) subfileColumns += std::string(", ") + c + " varchar(3)";
    out.push_back("create table tbl_Subfile_Index (" + id + " " + idType +
                  " not null, IFILE varchar(1), OFILE varchar(1), MFILE varchar(1), AFILE varchar(1)" + subfileColumns +
                  ")");
    out.push_back("create table tbl_Xtlpar (" + id + " " + idType +
                  " not null, XTLSG varchar(12), XTLSGED varchar(12), XTLASPECTN real, XTLVOL varchar(16))");
    out.push_back("create table tbl_Spacings (" + id + " " + idType +
                  " not null, D double precision, H integer, K integer, L integer, I integer)");
    out.push_back("create table tbl_Full_Comments (" + id + " " + idType + " not null, FullComment text)");
    for (const char* t : kLitTables)
        out.push_back(std::string("create table ") + t + " (" + id + " " + idType +
                      " not null, Coden varchar(6), Vol varchar(4), Page varchar(5), Year varchar(4), Author "
                      "varchar(250))");
    out.push_back("create table tbl_Codens (Coden varchar(6), Journal varchar(120))");

    std::vector<std::string> cellpar, cform, subfile, xtlpar, spacings, comments, literature, codens;
    // Lives outside the copy loop, so a journal keeps one code through all phases and copies.
    std::map<std::string, std::string> codenOfJournal;
    std::int64_t written = 0;
    for (std::int64_t copy = 0; copy < options.Copies; ++copy) {
        for (const auto& row : phases) {
            if (row.size() < 16) throw std::runtime_error("short line in phases.tsv");
            // The last four characters of the phase's identifier are its number, so the cell needs
            // at least four.
            const int n = StrToInt(row[0].substr(row[0].size() - 4));
            char idText[32];
            // For n = 12 in copy 2 this gives "012012", or "900002012" in the other schema. Keys
            // stay distinct while n is below 1000. Six digits last up to copy 989, where 10000 +
            // 989000 + 999 = 999999.
            if (options.IDNUM)
                std::snprintf(idText, sizeof idText, "%06lld", static_cast<long long>(10000 + copy * 1000 + n));
            else
                std::snprintf(idText, sizeof idText, "%09lld", static_cast<long long>(900000000 + copy * 1000 + n));
            const std::string key = Quote(idText);
            const char letter = SystemLetter(Trim(row[4]), row[5]);
            double cell[6];
            // Columns 7 to 12 hold a, b, c, alpha, beta and gamma. One that is no number ends the
            // whole run.
            for (int i = 0; i < 6; ++i) {
                if (!TryStrToFloatPoint(Trim(row[static_cast<std::size_t>(7 + i)]), cell[i]))
                    throw std::runtime_error("not a number: " + row[static_cast<std::size_t>(7 + i)]);
            }
            const std::string group = SpaceGroupSymbol(row[5]);
            // Column 13 goes into the SQL unquoted, as Z is a numeric column, so the file must
            // hold a plain number there. Column 14 is quoted because DX is a text column.
            cellpar.push_back(key + ", " + Quote(std::string(1, letter)) + ", NULL, " + Fixed(cell[0], 4) + ", " +
                              Fixed(cell[1], 4) + ", " + Fixed(cell[2], 4) + ", " + Fixed(cell[3], 3) + ", " +
                              Fixed(cell[4], 3) + ", " + Fixed(cell[5], 3) + ", " + Quote(group) + ", NULL, " +
                              Trim(row[13]) + ", NULL, " + Quote(Trim(row[14])));
            const std::string mineral = Trim(row[2]);
            cform.push_back(key + ", 'C', " + Quote(Trim(row[3])) + ", " + Quote(Trim(row[1])) + ", " +
                            (mineral.empty() ? Null() : Quote(mineral)) + ", NULL, " + Quote(Trim(row[3])) + ", NULL");
            // MFILE is marked only for phases with a mineral name, in step with MineralName, which
            // is NULL for the others.
            std::string sub = key + ", 'I', NULL, " + (mineral.empty() ? Null() : "'M'") + ", NULL";
            const std::size_t subfileCount = options.IDNUM ? std::size(kIdnumSubfiles) : std::size(kProductIdSubfiles);
            for (std::size_t s = 0; s < subfileCount; ++s) sub += s == 5 ? ", 'CP'" : ", NULL";
            subfile.push_back(sub);
            xtlpar.push_back(key + ", " + Quote(group) + ", NULL, " + Trim(row[6]) + ", " +
                             Quote(Fixed(CellVolume(cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]), 2)));
            // The strongest lines a pattern can hold, by decreasing d.
            struct Line {
                // The numbers serve for sorting, and the intensity also for output. The d value
                // and the indices are written from the row's own text, so they keep the digits of
                // the file. The pointer stays valid because the grouped rows are not changed after
                // reading.
                double d, intensity;
                const Row* row;
            };
            std::vector<Line> list;
            // A phase without lines finds an empty list here: it gets no spacings but still counts
            // as a pattern.
            for (const Row& l : lines[row[0]]) {
                Line line{0, 0, &l};
                TryStrToFloatPoint(Trim(l[1]), line.d);
                TryStrToFloatPoint(Trim(l[2]), line.intensity);
                list.push_back(line);
            }
            // Equal intensities are ordered by larger d, so which lines survive the cut does not
            // depend on the order in the file.
            std::sort(list.begin(), list.end(), [](const Line& x, const Line& y) {
                return x.intensity != y.intensity ? x.intensity > y.intensity : x.d > y.d;
            });
            // Must come between the two sorts: of 300 lines the 96 weakest go, and only then are
            // the rest put in order of d.
            if (list.size() > 204) list.resize(204);
            std::sort(list.begin(), list.end(), [](const Line& x, const Line& y) { return x.d > y.d; });
            for (const Line& l : list)
                spacings.push_back(key + ", " + Trim((*l.row)[1]) + ", " + Trim((*l.row)[3]) + ", " + Trim((*l.row)[4]) +
                                   ", " + Trim((*l.row)[5]) + ", " + std::to_string(std::max(1L, std::lround(l.intensity))));
            comments.push_back(key + ", " +
                               Quote("General Comments: Pattern calculated from the published structure, " +
                                     Trim(row[15]) + ". Analysis: " + Trim(row[3]) + "."));
            const Literature lit = ParseSource(row[15]);
            auto found = codenOfJournal.find(lit.journal);
            // A new journal gets a code from its first six letters: "Acta Cryst." gives ACTACR.
            // Shorter names are filled up with X, so "JCP" gives JCPXXX.
            if (found == codenOfJournal.end()) {
                std::string coden;
                for (char ch : UpperCase(lit.journal))
                    if (ch >= 'A' && ch <= 'Z' && coden.size() < 6) coden += ch;
                coden.resize(6, 'X');
                // If another journal already has the code, its last two characters become a
                // counter: ACTACR, then ACTA01, ACTA02 and so on until one is free. Two digits
                // allow 99 such variants within the six characters of the column.
                for (int k = 1;; ++k) {
                    bool used = false;
                    for (const auto& [j, c] : codenOfJournal) used = used || c == coden;
                    if (!used) break;
                    coden = coden.substr(0, 4) + (k < 10 ? "0" : "") + std::to_string(k);
                }
                found = codenOfJournal.emplace(lit.journal, coden).first;
            }
            literature.push_back(key + ", " + Quote(found->second) + ", " + Quote(lit.volume) + ", " +
                                 Quote(lit.page) + ", " + Quote(lit.year) + ", " + Quote(lit.authors));
            ++written;
        }
    }
    // Written after all copies, so each journal appears once however many patterns cite it.
    for (const auto& [journal, coden] : codenOfJournal) codens.push_back(Quote(coden) + ", " + Quote(journal));
    Inserts(out, "tbl_Cellpar", cellpar);
    Inserts(out, "Tbl_CFORM_Search", cform);
    Inserts(out, "tbl_Subfile_Index", subfile);
    Inserts(out, "tbl_Xtlpar", xtlpar);
    Inserts(out, "tbl_Spacings", spacings);
    Inserts(out, "tbl_Full_Comments", comments);
    Inserts(out, kLitTables[0], literature);
    Inserts(out, "tbl_Codens", codens);
    // The indexes are created after the inserts, so the database need not update them row by row.
    // tbl_Codens is left out because it has no identifier column.
    for (const std::string& t : tables)
        if (t != "tbl_Codens") out.push_back("create index ix_" + t + " on " + t + " (" + id + ")");
    if (Patterns) *Patterns = written;
    return out;
}

// The complete list is built before the first statement runs, so unreadable or malformed refdata
// throws while the existing tables are still in place.
std::int64_t WriteTables(OdbcConnection& Connection, const std::string& RefdataFolder, const Options& options) {
    std::int64_t patterns = 0;
    for (const std::string& sql : TableStatements(RefdataFolder, options, &patterns)) Connection.Execute(sql);
    return patterns;
}

}  // namespace qv::icddtables
