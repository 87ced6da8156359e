#include "Pdf2Cards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Cp1252.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/StringUtil.h"
#include "refdb/DatabaseFiles.h"

namespace qv::pdf2cards {

namespace {

using Row = std::vector<std::string>;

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

double Number(const std::string& text) {
    double v = 0;
    if (!TryStrToFloatPoint(Trim(text), v)) throw std::runtime_error("not a number: " + text);
    return v;
}

// A card of 80 blanks with Text placed at column From (1-based), cut at To.
void Put(std::string& card, std::size_t from, std::size_t to, const std::string& text) {
    const std::size_t width = to - from + 1;
    card.replace(from - 1, std::min(width, text.size()), text.substr(0, width));
}
// Right-aligned in its columns.
void PutRight(std::string& card, std::size_t from, std::size_t to, const std::string& text) {
    const std::size_t width = to - from + 1;
    const std::string t = text.size() >= width ? text.substr(0, width) : std::string(width - text.size(), ' ') + text;
    card.replace(from - 1, width, t);
}

std::string Fixed(double v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);  // the C locale of a tool
    return b;
}

// A d-spacing in 7 columns with as many decimals as fit.
std::string DField(double d) { return Fixed(d, d < 10 ? 5 : d < 100 ? 4 : 3); }

struct Literature {
    std::string authors, journal, volume, page, year;
};

Literature ParseSource(const std::string& source) {
    static const std::regex full(R"(([^:;()]*?)\s*\((\d{4})\)\s+(.+?)\s+([A-Z]?\d+),\s*(\d+))");
    static const std::regex yearOnly(R"(([^:;()]*?)\s*\((\d{4})\)\s+([A-Za-z. ]+))");
    std::smatch m;
    Literature l;
    if (std::regex_search(source, m, full)) {
        l = {Trim(m[1].str()), Trim(m[3].str()), m[4].str(), m[5].str(), m[2].str()};
    } else if (std::regex_search(source, m, yearOnly)) {
        l = {Trim(m[1].str()), Trim(m[3].str()), "", "", m[2].str()};
    } else {
        l.journal = source.substr(0, source.find(' '));
    }
    return l;
}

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

std::string SpaceGroupSymbol(const std::string& text) {
    std::string symbol = Trim(text.substr(0, text.find(" (")));
    if (symbol.size() > 10) symbol = RemoveBlanks(symbol);
    return symbol.substr(0, 10);
}

double CellVolume(double a, double b, double c, double alpha, double beta, double gamma) {
    const double rad = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(alpha * rad), cb = std::cos(beta * rad), cg = std::cos(gamma * rad);
    const double root = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    return root > 0 ? a * b * c * std::sqrt(root) : 0.0;
}

struct Line {
    double d, intensity;
    int h, k, l;
};

// The cards of one phase, without the group fields (code, number, deleted mark), each 80 wide.
struct Phase {
    std::vector<std::string> cards;
};

// Texts over cards: one card, or (Continued) chunks of at most 20 characters broken before a
// blank, "C" in column 70 of every card but the last.
std::vector<std::string> TextCards(const std::string& text, char type, char kind, bool continued) {
    std::vector<std::string> chunks;
    if (!continued) {
        chunks.push_back(text.substr(0, 67));
    } else {
        std::string rest = text;
        while (rest.size() > 20) {
            std::size_t cut = rest.rfind(' ', 20);
            if (cut == std::string::npos || cut == 0) cut = 20;
            chunks.push_back(rest.substr(0, cut));
            rest = rest.substr(cut);  // a blank stays in front of the next part
        }
        chunks.push_back(rest);
    }
    std::vector<std::string> cards;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        std::string card(80, ' ');
        Put(card, 1, 67, chunks[i]);
        if (kind != ' ') card[68] = kind;
        if (i + 1 < chunks.size()) card[69] = 'C';
        card[79] = type;
        cards.push_back(card);
    }
    return cards;
}

}  // namespace

std::int64_t WriteCardFiles(const std::string& RefdataFolder, const std::string& Folder, const Options& options) {
    const std::string source = WithTrailingSeparator(RefdataFolder);
    const auto phases = ReadTsv(source + "phases.tsv");
    std::map<std::string, std::vector<Line>> lines;
    for (const auto& row : ReadTsv(source + "patterns.tsv")) {
        if (row.size() < 6) throw std::runtime_error("short line in patterns.tsv");
        lines[row[0]].push_back({Number(row[1]), Number(row[2]), StrToInt(row[3]), StrToInt(row[4]), StrToInt(row[5])});
    }

    std::map<std::string, std::string> codenOfJournal;
    std::set<std::string> codens;
    std::vector<Phase> built;
    std::vector<int> ids;
    for (const auto& row : phases) {
        if (row.size() < 16) throw std::runtime_error("short line in phases.tsv");
        const std::string& id = row[0];
        ids.push_back(StrToInt(id.substr(id.size() - 4)));
        Phase ph;
        const std::string system = Trim(row[4]);
        const char letter = SystemLetter(system, row[5]);
        const double a = Number(row[7]), b = Number(row[8]), c = Number(row[9]);
        const double alpha = Number(row[10]), beta = Number(row[11]), gamma = Number(row[12]);

        std::string c1(80, ' ');
        PutRight(c1, 1, 9, Fixed(a, 4));
        if (letter == 'A' || letter == 'M' || letter == 'O') PutRight(c1, 10, 18, Fixed(b, 4));
        if (letter != 'C') PutRight(c1, 19, 27, Fixed(c, 4));
        if (letter == 'A') {
            PutRight(c1, 28, 35, Fixed(alpha, 3));
            PutRight(c1, 36, 43, Fixed(beta, 3));
            PutRight(c1, 44, 51, Fixed(gamma, 3));
        } else if (letter == 'M') {
            // The one angle that is not 90.
            if (std::fabs(alpha - 90) > 1e-6) PutRight(c1, 28, 35, Fixed(alpha, 3));
            else if (std::fabs(gamma - 90) > 1e-6) PutRight(c1, 44, 51, Fixed(gamma, 3));
            else PutRight(c1, 36, 43, Fixed(beta, 3));
        }
        c1[78] = letter;
        c1[79] = '1';
        ph.cards.push_back(c1);

        std::string c3(80, ' ');
        Put(c3, 1, 10, SpaceGroupSymbol(row[5]));
        PutRight(c3, 12, 14, Trim(row[6]));
        PutRight(c3, 20, 25, Trim(row[13]));
        PutRight(c3, 38, 43, Fixed(Number(row[14]), 3));
        c3[79] = '3';
        ph.cards.push_back(c3);

        std::string c4(80, ' ');
        Put(c4, 1, 10, SpaceGroupSymbol(row[5]));
        PutRight(c4, 61, 69, Fixed(CellVolume(a, b, c, alpha, beta, gamma), 2));
        c4[79] = '4';
        ph.cards.push_back(c4);

        const bool mineral = !Trim(row[2]).empty();
        std::string c5(80, ' ');
        c5[0] = 'I';
        if (mineral) c5[2] = 'M';
        Put(c5, 6, 8, "CP");
        c5[79] = '5';
        ph.cards.push_back(c5);

        for (const auto& card : TextCards(Utf8ToCp1252(Trim(row[1])), '6', 'N', options.ContinuedNames))
            ph.cards.push_back(card);
        if (mineral)
            for (const auto& card : TextCards(Utf8ToCp1252(Trim(row[2])), '6', 'M', options.ContinuedNames))
                ph.cards.push_back(card);
        for (const auto& card : TextCards(Trim(row[3]), '7', ' ', false)) ph.cards.push_back(card);

        const Literature lit = ParseSource(Utf8ToCp1252(row[15]));
        auto found = codenOfJournal.find(lit.journal);
        if (found == codenOfJournal.end()) {
            std::string coden;
            for (char ch : UpperCase(lit.journal))
                if (ch >= 'A' && ch <= 'Z' && coden.size() < 6) coden += ch;
            coden.resize(6, 'X');
            for (int n = 1; codens.count(coden); ++n) coden = coden.substr(0, 4) + (n < 10 ? "0" : "") + std::to_string(n);
            codens.insert(coden);
            found = codenOfJournal.emplace(lit.journal, coden).first;
        }
        std::string c9(80, ' ');
        Put(c9, 1, 6, found->second);
        PutRight(c9, 7, 10, lit.volume);
        PutRight(c9, 11, 15, lit.page);
        Put(c9, 17, 20, lit.year);
        Put(c9, 22, 67, lit.authors);
        c9[79] = '9';
        ph.cards.push_back(c9);

        std::string cg(80, ' ');
        cg[24] = 'C';
        cg[79] = 'G';
        ph.cards.push_back(cg);

        std::vector<Line> list = lines[id];
        std::sort(list.begin(), list.end(), [](const Line& x, const Line& y) {
            return x.intensity != y.intensity ? x.intensity > y.intensity : x.d > y.d;
        });
        if (list.size() > static_cast<std::size_t>(kMaxPatternLines)) list.resize(kMaxPatternLines);
        std::sort(list.begin(), list.end(), [](const Line& x, const Line& y) { return x.d > y.d; });
        for (std::size_t i = 0; i < list.size(); i += 3) {
            std::string ci(80, ' ');
            for (std::size_t j = 0; j < 3 && i + j < list.size(); ++j) {
                const Line& l = list[i + j];
                const std::size_t from = 1 + 23 * j;
                PutRight(ci, from, from + 6, DField(l.d));
                PutRight(ci, from + 7, from + 9, std::to_string(std::max(1L, std::lround(l.intensity))));
                PutRight(ci, from + 11, from + 13, std::to_string(l.h));
                PutRight(ci, from + 14, from + 16, std::to_string(l.k));
                PutRight(ci, from + 17, from + 19, std::to_string(l.l));
            }
            ci[79] = 'I';
            ph.cards.push_back(ci);
        }
        built.push_back(std::move(ph));
    }

    const std::string folder = WithTrailingSeparator(Folder);
    const std::string end = options.Ends == LineEnds::CRLF ? "\r\n" : options.Ends == LineEnds::LF ? "\n" : "";
    {
        std::ofstream out(folder + "CODENS.DAT", std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + folder + "CODENS.DAT");
        for (const auto& [journal, coden] : codenOfJournal) {
            std::string record(80, ' ');
            Put(record, 1, 6, coden);
            Put(record, 7, 80, journal);
            out << record << end;
        }
        if (!out) throw std::runtime_error("cannot write " + folder + "CODENS.DAT");
    }
    std::ofstream out(folder + "PDF2.DAT", std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + folder + "PDF2.DAT");
    std::int64_t written = 0;
    std::string card;
    for (std::int64_t copy = 0; copy < options.Copies; ++copy) {
        for (std::size_t p = 0; p < built.size(); ++p, ++written) {
            const std::int64_t code = 900000000 + copy * 1000 + ids[p];
            const std::int64_t number = options.OldNumbering ? 10000 + copy * 1000 + ids[p] : written + 1;
            char digits[32], numberText[32];
            std::snprintf(digits, sizeof digits, "%09lld", static_cast<long long>(code));
            std::snprintf(numberText, sizeof numberText, "%06lld", static_cast<long long>(number % 1000000));
            for (std::size_t i = 0; i < built[p].cards.size(); ++i) {
                card = built[p].cards[i];
                Put(card, 73, 78, numberText);
                if (i == 0) {
                    if (!options.OldNumbering) Put(card, 56, 64, digits);
                    if (written == options.DeletedPattern) card[71] = 'D';
                }
                out << card << end;
            }
        }
    }
    out.close();
    if (!out) throw std::runtime_error("cannot write " + folder + "PDF2.DAT");
    return written;
}

}  // namespace qv::pdf2cards
