#include "refdb/PDF2Converter.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/Boundary.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/RefCode.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/TraceLog.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {

namespace {

constexpr const char* kPdf2File = "PDF2.DAT";
constexpr const char* kCodensFile = "CODENS.DAT";
constexpr std::size_t kMaxGroupCards = 10000;

// Columns From..To (1-based) of an 80-character card.
std::string_view Cols(const std::string& Card, std::size_t From, std::size_t To) {
    return std::string_view(Card).substr(From - 1, To - From + 1);
}

char Type(const std::string& Card) { return Card[79]; }

std::string_view TrimRightView(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return text;
}

// A numeric field: leading blanks skipped; a trimmed field loses its trailing blanks first, in
// an untrimmed one a trailing blank makes it not a number. All blank is not a number.
bool Number(std::string_view Field, bool Trimmed, double& Value) {
    if (Trimmed) Field = TrimRightView(Field);
    while (!Field.empty() && Field.front() == ' ') Field.remove_prefix(1);
    if (Field.empty()) return false;
    return TryStrToFloatPoint(Field, Value);
}

bool Integer(std::string_view Field, bool Trimmed, std::int32_t& Value) {
    if (Trimmed) Field = TrimRightView(Field);
    while (!Field.empty() && Field.front() == ' ') Field.remove_prefix(1);
    if (Field.empty()) return false;
    return TryStrToInt(Field, Value);
}

bool AllBlank(std::string_view text) { return TrimRightView(text).empty(); }

// A card that cannot come from an intact file: cut before its pattern number (a truncated file,
// a line broken by stray line ends), without a pattern number, or holding control characters.
// Such a card would otherwise split its group into patterns of garbage codes and fields.
bool Damaged(const std::string& Card, std::size_t Length) {
    if (Length < 78 || AllBlank(Cols(Card, 73, 78))) return true;
    return std::any_of(Card.begin(), Card.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// The index of the first card of the type; -1 when the group has none.
int FindCard(std::span<const std::string> Cards, char CardType) {
    for (std::size_t i = 0; i < Cards.size(); ++i)
        if (Type(Cards[i]) == CardType) return static_cast<int>(i);
    return -1;
}

// The continued texts of the run starting at First: columns 1-67, joined with the next card of
// the group while the card just used has "C" in column 70. Store gets each text and the index of
// its first card.
template <typename F>
void ContinuedTexts(std::span<const std::string> Cards, int First, F Store) {
    const char type = Type(Cards[static_cast<std::size_t>(First)]);
    std::size_t i = static_cast<std::size_t>(First);
    for (;;) {
        const std::size_t start = i;
        std::string text = Trim(Cols(Cards[i], 1, 67));
        while (Cards[i][69] == 'C') {
            ++i;
            if (i >= Cards.size()) throw Exception(ResText(Res::DbConvErrorConverting));
            text = TrimRight(text);
            text += Cols(Cards[i], 1, 67);
        }
        Store(TrimRight(text), start);
        ++i;
        if (i >= Cards.size() || Type(Cards[i]) != type) return;
    }
}

// The run of a type: its cards from First on while column 80 keeps the type.
template <typename F>
void ForRun(std::span<const std::string> Cards, int First, F Each) {
    const char type = Type(Cards[static_cast<std::size_t>(First)]);
    for (std::size_t i = static_cast<std::size_t>(First); i < Cards.size() && Type(Cards[i]) == type; ++i)
        Each(Cards[i], i == static_cast<std::size_t>(First));
}

std::int16_t IndexOrBlank(std::string_view Field) {
    std::int32_t v = 0;
    if (!Integer(Field, true, v) || v < INT16_MIN || v > INT16_MAX) return -128;
    return static_cast<std::int16_t>(v);
}

}  // namespace

void CompleteCrystalCell(TReferencePattern& p, char Letter) {
    const float a = p.GetA();
    switch (Letter) {
        case 'C':
            p.SetB(a), p.SetC(a), p.SetAlpha(90), p.SetBeta(90), p.SetGamma(90);
            break;
        case 'H':
            p.SetB(a), p.SetAlpha(90), p.SetBeta(90), p.SetGamma(120);
            break;
        case 'M': {
            // The monoclinic angle is the one given that is not 90: a source that gives all three
            // angles (alpha 90, beta 99.2, gamma 90) keeps its beta. A source that gives only one
            // angle has it taken as the monoclinic one, whatever its value.
            const auto unique = [](float angle) { return angle > 0 && angle != 90; };
            const float alpha = p.GetAlpha(), beta = p.GetBeta(), gamma = p.GetGamma();
            if (unique(alpha) || (!unique(beta) && !unique(gamma) && alpha > 0))
                p.SetBeta(90), p.SetGamma(90);
            else if (unique(beta) || (!unique(gamma) && beta > 0))
                p.SetAlpha(90), p.SetGamma(90);
            else if (gamma > 0)
                p.SetAlpha(90), p.SetBeta(90);
            break;
        }
        case 'O':
            p.SetAlpha(90), p.SetBeta(90), p.SetGamma(90);
            break;
        case 'R':
            if (p.GetC() != 0) {
                p.SetB(a), p.SetAlpha(90), p.SetBeta(90), p.SetGamma(120);
            } else {
                const float alpha = p.GetAlpha();
                p.SetB(a), p.SetC(a), p.SetBeta(alpha), p.SetGamma(alpha);
            }
            break;
        case 'T':
            p.SetB(a), p.SetAlpha(90), p.SetBeta(90), p.SetGamma(90);
            break;
        default:
            break;
    }
}

TPDF2Converter::TPDF2Converter() = default;
TPDF2Converter::~TPDF2Converter() = default;

void TPDF2Converter::SetICDDFolder(const std::string& Folder) {
    if (Folder != icddFolder_) icddFolder_ = Folder;
}

void TPDF2Converter::ReadCodens(const std::string& Path) {
    journals_.clear();
    CardFile codens;
    codens.Open(DatabaseFilePath(icddFolder_, kCodensFile));
    std::string record;
    while (codens.Next(record))
        journals_.push_back(record.substr(0, 6) + "=" + Trim(std::string_view(record).substr(6)));
    SaveSortedList(journals_, Path);
}

void TPDF2Converter::ReadCardGroup() {
    groupSize_ = 0;
    const std::string number(Cols(card_, 73, 78));
    while (haveCard_ && Cols(card_, 73, 78) == number) {
        // No pattern needs this many cards (68 of lines, a few of names, formulas, comments and
        // literature); a file whose cards all carry one number would otherwise be held whole.
        if (groupSize_ == kMaxGroupCards) {
            WriteLogLine({"TPDF2Converter", "card group too long", std::to_string(cardNumber_)});
            throw Exception(ResText(Res::DbConvErrorConverting));
        }
        if (groupSize_ == group_.size()) group_.emplace_back();
        group_[groupSize_++].swap(card_);
        haveCard_ = NextCard();
    }
}

bool TPDF2Converter::NextCard() {
    do {  // a blank line (left by an editor, say) is no card
        if (!pdf2_.Next(card_)) return false;
        ++cardNumber_;
    } while (AllBlank(card_));
    if (card_[0] == '\x1A' && pdf2_.LastLength() == 1) return false;  // end-of-file mark
    if (Damaged(card_, pdf2_.LastLength())) {
        WriteLogLine({"TPDF2Converter", "damaged card", std::to_string(cardNumber_)});
        throw Exception(ResText(Res::DbConvErrorConverting));
    }
    return true;
}

void TPDF2Converter::ParseCards(std::span<const std::string> Cards, bool OldNumbering, TReferencePattern& p,
                                std::vector<std::string>& Comments, std::vector<std::string>& Literature) {
    Comments.clear();
    Literature.clear();
    if (Cards.empty()) return;
    const std::string& first = Cards.front();

    // Header: deleted mark and reference code.
    if (first[71] == 'D') p.SetStatusFlags(static_cast<std::uint16_t>(p.GetStatusFlags() | 1u));
    p.SetReferenceCode(OldNumbering ? ConvertOldReferenceCode(Cols(first, 73, 78)) : std::string(Cols(first, 56, 64)));

    double v = 0;
    std::int32_t n = 0;
    int at = FindCard(Cards, '1');
    if (at >= 0) {
        const std::string& c = Cards[static_cast<std::size_t>(at)];
        p.SetCrystalSystemByLetter(c[78]);
        p.SetAlpha(0), p.SetBeta(0), p.SetGamma(0);
        if (Number(Cols(c, 1, 9), true, v)) p.SetA(static_cast<float>(v));
        if (Number(Cols(c, 10, 18), true, v)) p.SetB(static_cast<float>(v));
        if (Number(Cols(c, 19, 27), true, v)) p.SetC(static_cast<float>(v));
        if (Number(Cols(c, 28, 35), true, v)) p.SetAlpha(static_cast<float>(v));
        if (Number(Cols(c, 36, 43), true, v)) p.SetBeta(static_cast<float>(v));
        if (Number(Cols(c, 44, 51), true, v)) p.SetGamma(static_cast<float>(v));
        CompleteCrystalCell(p, c[78]);
    }
    at = FindCard(Cards, '3');
    if (at >= 0) {
        const std::string& c = Cards[static_cast<std::size_t>(at)];
        p.SetSpaceGroup(Trim(Cols(c, 1, 10)));
        p.SetSpaceGroupNumber(Integer(Cols(c, 12, 14), false, n) ? n : 0);
        p.SetZ(Number(Cols(c, 20, 25), false, v) ? static_cast<float>(v) : -1.0f);
        p.SetMeasuredDensity(Number(Cols(c, 30, 35), false, v) ? static_cast<float>(v) : -1.0f);
        p.SetCalculatedDensity(Number(Cols(c, 38, 43), false, v) ? static_cast<float>(v) : -1.0f);
    }
    at = FindCard(Cards, '4');
    if (at >= 0) {
        const std::string& c = Cards[static_cast<std::size_t>(at)];
        if (p.GetSpaceGroup().empty()) p.SetSpaceGroup(Trim(Cols(c, 1, 10)));
        const std::string_view volume = Cols(c, 61, 69);
        p.SetCellVolume(AllBlank(volume) ? 0.0f : Number(volume, true, v) ? static_cast<float>(v) : -1.0f);
    }
    at = FindCard(Cards, '5');
    if (at >= 0)
        ForRun(Cards, at, [&](const std::string& c, bool runFirst) {
            if (runFirst) {
                p.SetSubfileInorganic(c[0] == 'I');
                p.SetSubfileOrganic(c[1] == 'O');
                p.SetSubfileMineral(c[2] == 'M');
                p.SetSubfileAlloy(c[3] == 'A');
            }
            for (std::size_t from : {6u, 10u, 14u, 18u, 22u}) p.AddSubfile(Cols(c, from, from + 2), nullptr);
        });
    at = FindCard(Cards, '6');
    if (at >= 0)
        ContinuedTexts(Cards, at, [&](const std::string& text, std::size_t start) {
            p.AddCompoundName(text, Cards[start][68]);
        });
    at = FindCard(Cards, '7');
    if (at >= 0) {
        bool firstText = true;
        ContinuedTexts(Cards, at, [&](const std::string& text, std::size_t) {
            if (firstText) {
                if (p.GetNoOfFormulas() == 0) p.SetChemicalFormula(text);
            } else if (text != p.GetChemicalFormula()) {
                p.SetSecondChemicalFormula(text);
            }
            firstText = false;
        });
    }
    at = FindCard(Cards, '8');
    if (at >= 0)
        ContinuedTexts(Cards, at, [&](const std::string& text, std::size_t) { p.SetEmpiricalFormula(text); });
    at = FindCard(Cards, '9');
    if (at >= 0)
        ForRun(Cards, at, [&](const std::string& c, bool) { Literature.emplace_back(Cols(c, 1, 70)); });
    at = FindCard(Cards, 'B');
    if (at >= 0) ForRun(Cards, at, [&](const std::string& c, bool) { Comments.emplace_back(Cols(c, 1, 70)); });
    at = FindCard(Cards, 'G');
    if (at >= 0) {
        const std::string& c = Cards[static_cast<std::size_t>(at)];
        if (Number(Cols(c, 5, 10), false, v)) p.SetRIRValue(static_cast<float>(v));
        const std::size_t q = kSourceQualityLetters.find(c[24]);
        p.SetQualityMark(q == std::string_view::npos ? 0 : static_cast<std::uint8_t>(q));
    }
    at = FindCard(Cards, 'I');
    if (at >= 0)
        ForRun(Cards, at, [&](const std::string& c, bool) {
            for (std::size_t from : {1u, 24u, 47u}) {
                double d = 0;
                std::int32_t intensity = 0;
                if (!Number(Cols(c, from, from + 6), true, d) || !Integer(Cols(c, from + 7, from + 9), true, intensity))
                    continue;
                p.AddLine(static_cast<float>(d), static_cast<std::int16_t>(intensity),
                          IndexOrBlank(Cols(c, from + 11, from + 13)), IndexOrBlank(Cols(c, from + 14, from + 16)),
                          IndexOrBlank(Cols(c, from + 17, from + 19)));
            }
        });
}

void TPDF2Converter::Convert() {
    RunConversion("PDF2", [&](TReferenceDatabase& db) {
        pdf2_.Open(DatabaseFilePath(icddFolder_, kPdf2File));  // its I/O error unchanged
        ScopeGuard closePdf2([this] { pdf2_.Close(); });
        try {
            cardNumber_ = 0;
            haveCard_ = NextCard();
            oldNumbering_ = haveCard_ && AllBlank(Cols(card_, 56, 64));
            TReferencePattern work;
            while (haveCard_ && !GetAbort()) {
                ReadCardGroup();
                work.Clear();
                ParseCards(std::span<const std::string>(group_.data(), groupSize_), oldNumbering_, work, comments_, literature_);
                AppendConvertedPattern(db, work, comments_, literature_);
            }
        } catch (const std::exception&) {
            throw Exception(ResText(Res::DbConvErrorConverting));
        }
    });
}

}  // namespace qv
