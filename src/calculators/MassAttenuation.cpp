/*
 * Turns typed chemical formulas into rows of mass attenuation coefficients and combines weighted
 * rows into one mixture value. A formula is checked and parsed into entries, FormulaWeight then
 * fills the mass fractions, and FormulaMAC weights the values of one data record with them. That
 * record is current_, the emission line nearest the chosen wavelength, which UseWavelength has to
 * refresh before rows are computed. The table keeps its results as display texts in the user's
 * decimal separator, so the mixture and the penetration depth start from the rounded numbers on
 * screen. A change of anode recalculates the rows first and then the mixture built on them.
 */
#include "calculators/MassAttenuation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "calculators/AtomicWeights.h"
#include "calculators/ElementData.h"
#include "core/Anodes.h"
#include "core/Elements.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/StringUtil.h"

namespace qv {

namespace {

// Assembles the value from the highest byte down, so the result does not depend on the byte order
// of the machine: 00 00 80 3F gives 1.0. The cast to unsigned char keeps bytes above 7F from
// sign-extending into the others. The caller guarantees four bytes from offset.
float FloatAt(std::string_view bytes, std::size_t offset) {
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    float f;
    static_assert(sizeof f == sizeof u);
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Plain ASCII ranges instead of the <cctype> functions: independent of the locale and defined for
// negative char values, such as a pasted middle dot.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// Replaces every point, so it suits the text of a single number only.
std::string WithSeparator(std::string text, char separator) {
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

}  // namespace

TMuDataRecord DecodeMuRecord(std::string_view bytes) {
    TMuDataRecord r;
    // Input that is too short gives the default record with all values 0, which keeps the fixed
    // offsets below in bounds.
    if (bytes.size() < static_cast<std::size_t>(kMuRecordSize)) return r;
    // The length byte is capped at 2, the room reserved for the symbol; the shell letter stays at
    // offset 7 even after a one-letter symbol.
    const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(bytes[4]), 2);
    r.Symbol = bytes.substr(5, length);
    r.Shell = bytes[7];
    r.Wavelength = FloatAt(bytes, 8);
    // Element 1 is read at offset 12 and element 94 at 384, so the last float ends exactly at the
    // record size of 388.
    for (int z = 1; z <= kMuLastElement; ++z) r.Mu[static_cast<std::size_t>(z)] = FloatAt(bytes, 8 + 4 * static_cast<std::size_t>(z));
    return r;
}

std::optional<std::vector<TMuDataRecord>> ReadMuFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<TMuDataRecord> records;
    std::string bytes(kMuRecordSize, '\0');
    // The count is tested before the read, so nothing past the last expected record is consumed.
    // An incomplete record at the end fails the read and is dropped; an empty file gives an empty
    // list, not nullopt.
    while (records.size() < static_cast<std::size_t>(kMuRecordCount) && in.read(bytes.data(), kMuRecordSize))
        records.push_back(DecodeMuRecord(bytes));
    return records;
}

bool MuFileExists(const std::string& Folder) {
    std::error_code ec;
    // The overload with an error code does not throw; a path that cannot be examined counts as no
    // file.
    return std::filesystem::is_regular_file(WithTrailingSeparator(Folder) + kMuFileName, ec);
}

// Opens and reads the whole file on each call, so callers look the line up once and then compute
// all their rows with it.
void GetMuData(const std::string& Folder, float Wavelength, TMuDataRecord& Current) {
    const auto records = ReadMuFile(WithTrailingSeparator(Folder) + kMuFileName);
    if (!records) return;
    // Start value of the search: a record at this distance or farther is not taken, and Current
    // then stays unchanged. The strict comparison below lets the earlier of two equally near
    // records win.
    float best = 10000;
    for (const TMuDataRecord& r : *records) {
        const float distance = std::fabs(Wavelength - r.Wavelength);
        if (distance < best) {
            best = distance;
            Current = r;
        }
    }
}

// ---- Formulas ----------------------------------------------------------------------------------

namespace {

// The longest run of digits and separators from pos; 1 when it does not convert.
float ReadCount(std::string_view text, std::size_t& pos, char separator) {
    // pos moves past the whole run even when the number does not convert, so the caller goes on
    // behind it instead of reading its digits again.
    const std::size_t start = pos;
    while (pos < text.size() && (IsDigit(text[pos]) || text[pos] == separator)) ++pos;
    const auto value = ReadLocaleNumber(text.substr(start, pos - start), separator);
    return value ? static_cast<float>(*value) : 1.0f;
}

// Accepts pos at the end of the text, so callers may ask right after consuming the last character.
bool StartsNumber(std::string_view text, std::size_t pos, char separator) {
    return pos < text.size() && (IsDigit(text[pos]) || text[pos] == separator);
}

// Blanks must go before parsing: in "Ca 2" the blank would end the symbol without a count, and the
// parser would then skip the 2.
std::string WithoutBlanks(std::string_view text) {
    std::string work;
    std::copy_if(text.begin(), text.end(), std::back_inserter(work), [](char c) { return c != ' '; });
    return work;
}

}  // namespace

std::optional<double> ReadLocaleNumber(std::string_view Text, char DecimalSeparator) {
    std::string text = Trim(Text);
    if (text.empty()) return std::nullopt;
    // The separator becomes the stored "."; a "." typed under another separator is no number.
    if (DecimalSeparator != '.' && text.find('.') != std::string::npos) return std::nullopt;
    // With a decimal comma "1,5" becomes "1.5" and converts, while a typed "1.5" has already been
    // refused above.
    std::replace(text.begin(), text.end(), DecimalSeparator, '.');
    double value = 0;
    if (!TryStrToFloatPoint(text, value)) return std::nullopt;
    return value;
}

// Collects entries in the order read and applies multipliers to index ranges at the end of that
// list. "CuSO4*5H2O" gives Cu 1, S 1, O 4; the "*" opens a new part at index 3 with factor 5, so H
// 2 and O 1 become 10 and 5. Merging then yields Cu 1, S 1, O 9, H 10.
void ParseFormula(std::string_view Text, char DecimalSeparator, TParsedFormula& Parsed) {
    std::vector<TFormulaEntry> entries;
    // Index of the first entry inside the open bracket; npos when none is open.
    constexpr std::size_t noBracket = std::string_view::npos;
    std::size_t bracket = noBracket;
    // The part after the last "*" (water of crystallisation and the like, "CuSO4*5H2O"): its
    // first entry and the number in front of it, which multiplies the whole part.
    std::size_t partStart = 0;
    float partFactor = 1;
    const auto multiplyPart = [&](float factor) {
        for (std::size_t i = partStart; i < entries.size(); ++i) entries[i].Count *= factor;
    };
    std::size_t pos = 0;
    while (pos < Text.size()) {
        const char c = Text[pos];
        if (c == '*' || c == '\xB7') {  // "*" or a pasted middle dot
            ++pos;
            const float factor = StartsNumber(Text, pos, DecimalSeparator) ? ReadCount(Text, pos, DecimalSeparator) : 1.0f;
            if (pos == Text.size()) {
                // A number closing the formula ("H2O*5") multiplies the part before it.
                multiplyPart(partFactor * factor);
                // The factor has been applied; without this reset the multiplyPart after the loop
                // would multiply the same part a second time.
                partFactor = 1;
            } else {
                // Closes the part before the "*" with its own factor before partStart moves on to
                // the entries still to come.
                multiplyPart(partFactor);
                partStart = entries.size();
                partFactor = factor;
            }
        } else if (c == '(') {
            // Only one open bracket is remembered, so a second "(" would replace the first;
            // CheckFormula refuses nested brackets beforehand.
            bracket = entries.size();
            ++pos;
        } else if (c == ')') {
            ++pos;
            if (StartsNumber(Text, pos, DecimalSeparator)) {
                // In "Ca(OH)2" the bracket starts at index 1, so O and H are doubled and Ca keeps
                // its count.
                const float factor = ReadCount(Text, pos, DecimalSeparator);
                if (bracket != noBracket)
                    for (std::size_t i = bracket; i < entries.size(); ++i) entries[i].Count *= factor;
            }
            bracket = noBracket;
        } else if (IsUpper(c)) {
            TFormulaEntry entry;
            std::string symbol(1, c);
            ++pos;
            // A lower-case letter always joins the capital before it: "Co" is one entry, "CO" two.
            if (pos < Text.size() && IsLower(Text[pos])) symbol += Text[pos++];
            entry.Symbol = symbol;
            if (StartsNumber(Text, pos, DecimalSeparator)) entry.Count *= ReadCount(Text, pos, DecimalSeparator);
            entries.push_back(entry);
        } else {
            ++pos;
        }
    }
    // The last part has no "*" behind it to close it, so its factor is applied here.
    multiplyPart(partFactor);
    Parsed.Entries.clear();
    // Merging has to wait until all multipliers are applied, because bracket and partStart are
    // positions in the unmerged list. In "CH3(CH2)2CH3" only the middle C and H are doubled,
    // giving C 4 and H 10.
    for (const TFormulaEntry& e : entries) {
        auto same = std::find_if(Parsed.Entries.begin(), Parsed.Entries.end(),
                                 [&](const TFormulaEntry& m) { return m.Symbol == e.Symbol; });
        if (same == Parsed.Entries.end()) Parsed.Entries.push_back(e);
        else same->Count += e.Count;
    }
}

// Has three outcomes: a warning, nullopt with an empty Formula (nothing to add), or nullopt with
// Formula and Parsed filled. Callers must test Formula as well as the return value. Parsed may
// already hold entries when an element check at the end fails.
std::optional<std::string> CheckFormula(std::string_view Text, char DecimalSeparator, std::string& Formula,
                                        TParsedFormula& Parsed) {
    Parsed.Entries.clear();
    Formula = Trim(Text);
    if (Formula.empty()) return std::nullopt;
    std::string work;
    // The syntax checks run on a copy without blanks and "*", so a digit after a leading "*" is
    // still seen as a number in front of the formula.
    std::copy_if(Formula.begin(), Formula.end(), std::back_inserter(work), [](char c) { return c != ' ' && c != '*'; });
    if (work.empty()) {
        Formula.clear();
        return std::nullopt;
    }
    const char sep = DecimalSeparator;
    // A separator needs a digit on both sides, so ".5" and "2." are refused.
    for (std::size_t i = 0; i < work.size(); ++i)
        if (work[i] == sep && (i == 0 || i + 1 == work.size() || !IsDigit(work[i - 1]) || !IsDigit(work[i + 1])))
            return "Decimal separator only allowed between numbers.";
    bool open = false;
    for (char c : work) {
        if (c == '(') {
            if (open) return "No nested brackets allowed.";
            open = true;
        } else if (c == ')') {
            if (!open) return "Missing bracket \"(\".";
            open = false;
        }
    }
    if (open) return "Missing bracket \")\".";
    if (IsDigit(work[0])) return "No numbers in front of letters allowed.";
    if (IsLower(work[0])) return "First letter must be capital.";
    for (std::size_t i = 1; i < work.size(); ++i)
        if (IsLower(work[i - 1]) && IsLower(work[i])) return "Two following small letters are not allowed.";
    // Parses Formula, not the check copy, because the "*" signs are needed to split the parts.
    ParseFormula(WithoutBlanks(Formula), sep, Parsed);
    for (const TFormulaEntry& e : Parsed.Entries) {
        if (e.Symbol == "T") return "No data for element: T";
        if (!IsElementSymbol(e.Symbol)) return e.Symbol + " is not a valid element symbol.";
        // The attenuation data end at plutonium.
        if (ElementSymbolToAtomicNumber(e.Symbol) > kMuLastElement) return "No data for element: " + e.Symbol;
    }
    return std::nullopt;
}

namespace {

// Deuterium is hydrogen to the attenuation data, but twice as heavy: its atoms weigh their own
// mass (CIAAW 2.01410178 u) and attenuate as hydrogen atoms do, so D2O weighs 20.03 g/mol.
constexpr float kDeuteriumWeight = 2.01410178f;

bool IsDeuterium(const TFormulaEntry& e) { return e.Symbol == "D"; }

// Deuterium is tested first, since the table lookup would not give it its own mass. A symbol
// outside the weight table weighs 0 and so adds nothing to the total.
float AtomWeight(const TFormulaEntry& e) {
    if (IsDeuterium(e)) return kDeuteriumWeight;
    const int z = ElementSymbolToAtomicNumber(e.Symbol);
    return z >= 1 && z <= kElementRecordCount ? AtomicWeights[static_cast<std::size_t>(z)] : 0.0f;
}

}  // namespace

// Needs two passes, as a mass fraction can be formed only once the total is known. For H2O the
// total is about 18.02, with fractions of about 0.11 for H and 0.89 for O. A total of 0 sets the
// fractions to 0 instead of dividing by it.
float FormulaWeight(TParsedFormula& Parsed) {
    float total = 0;
    for (const TFormulaEntry& e : Parsed.Entries) total += AtomWeight(e) * e.Count;
    for (TFormulaEntry& e : Parsed.Entries) e.MassFraction = total > 0 ? AtomWeight(e) * e.Count / total : 0.0f;
    return total;
}

// FormulaWeight must have run on the same entries before; until then their mass fractions are 0
// and so is the result.
float FormulaMAC(const TParsedFormula& Parsed, const TMuDataRecord& Record) {
    float mac = 0;
    for (const TFormulaEntry& e : Parsed.Entries) {
        float mu = Record.MuOf(ElementSymbolToAtomicNumber(e.Symbol));
        // Per gram, a deuterium atom's share of the hydrogen cross section over its own mass.
        if (IsDeuterium(e)) mu *= AtomicWeights[1] / kDeuteriumWeight;
        mac += mu * e.MassFraction;
    }
    return mac;
}

std::string TableNumber(double Value, char DecimalSeparator) {
    // An infinite or undefined value shows as a dash instead of a number.
    if (!std::isfinite(Value)) return "-";
    return FormatFixedPrecision(static_cast<long double>(Value), 7, 2, DecimalSeparator);
}

std::string FormulaSum(const TParsedFormula& Parsed, char DecimalSeparator) {
    std::string sum;
    for (const TFormulaEntry& e : Parsed.Entries) sum += e.Symbol + TableNumber(e.Count, DecimalSeparator) + " ";
    return sum;
}

bool FormulaKeyAllowed(char32_t Key, char DecimalSeparator) {
    // No element symbol contains J or Q. The middle dot that ParseFormula understands does not
    // pass here either; "*" is the key for it.
    if (Key == 'J' || Key == 'Q' || Key == 'j' || Key == 'q') return false;
    if ((Key >= 'A' && Key <= 'Z') || (Key >= 'a' && Key <= 'z') || (Key >= '0' && Key <= '9')) return true;
    return Key == ' ' || Key == '(' || Key == ')' || Key == '*' || Key == static_cast<char32_t>(DecimalSeparator);
}

bool WeightKeyAllowed(char32_t Key, char DecimalSeparator) {
    return (Key >= '0' && Key <= '9') || Key == static_cast<char32_t>(DecimalSeparator);
}

// ---- Penetration depth ---------------------------------------------------------------------------

TPenetration PenetrationDepth(float MAC, float Density, float Packing, float IncidentAngle) {
    TPenetration p;
    const float mu = MAC * Density * Packing;
    // Written as a negated comparison so that NaN is caught too; the result then keeps its zeros.
    if (!(mu > 0) || !std::isfinite(mu)) return p;
    p.LinearAbsorption = mu;
    // Intensity falls as exp(-mu x), so 1 % is reached at ln(100) / mu = 4.6052 / mu cm, or 46052
    // / mu um. A MAC of 50, density 2 and packing 0.5 give mu = 50 and a path of 921.04 um; at 30
    // degrees the depth is 0.5 / 2 of that, 230.26 um.
    p.PathLength = 46052.0f / mu;
    p.PenetrationDepth = SinDeg(IncidentAngle) / 2 * p.PathLength;
    return p;
}

// ---- The calculator ------------------------------------------------------------------------------

TMACCalculatorRules::TMACCalculatorRules(std::string SystemFolder, char DecimalSeparator)
    : folder_(std::move(SystemFolder)), separator_(DecimalSeparator) {
    // No data are read here: current_ stays a default record until the first UseWavelength.
    anode_ = 0;
    wavelength_ = kAnodeTable[0].KAlpha1;
}

void TMACCalculatorRules::AnodeChanged(int Index) {
    anode_ = std::clamp(Index, 0, kMACAnodeOther);
    if (anode_ < kMACAnodeOther) {
        // The best-match texts belong to "Other" only, where WavelengthLeft fills them.
        bestSymbol_.clear();
        bestWavelength_.clear();
        wavelength_ = kAnodeTable[static_cast<std::size_t>(anode_)].KAlpha1;
        // The rows come before the mixture, which is summed from their MAC texts.
        RecalculateAll();
        RecalculateMixtureIfShown();
    } else {
        WavelengthLeft();
    }
}

void TMACCalculatorRules::WavelengthLeft() {
    if (anode_ != kMACAnodeOther) return;
    UseWavelength();
    // The match is only displayed; wavelength_ keeps the entered value. Without a data file
    // current_ is unchanged, and a default record has no shell letter, hence the test below.
    bestSymbol_ = Trim(current_.Symbol.str());
    if (current_.Shell != 0) bestSymbol_ += std::string(" ") + current_.Shell + "-Alpha1";
    // The record holds nm and the field shows angstrom, hence the factor 10.
    bestWavelength_ = WithSeparator(FormatFixed(static_cast<long double>(current_.Wavelength) * 10, 5), separator_);
    RecalculateAll();
    RecalculateMixtureIfShown();
}

void TMACCalculatorRules::ElementChosen(int AtomicNumber, float KAlpha1) {
    if (!(KAlpha1 > 0)) return;
    // Set before AnodeChanged, which uses it for the line search when the element maps to "Other";
    // for a listed anode the table value replaces it.
    wavelength_ = KAlpha1;
    AnodeChanged(AnodeIndexOfElement(AtomicNumber));
}

// Converts angstrom to the nm of the data file: 1.5406 becomes 0.15406. When the file cannot be
// opened, the previous record stays in use.
void TMACCalculatorRules::UseWavelength() { GetMuData(folder_, static_cast<float>(wavelength_ * 0.1), current_); }

bool TMACCalculatorRules::AddFormula(std::string_view Text) {
    std::string formula;
    TParsedFormula parsed;
    if (const auto warning = CheckFormula(Text, separator_, formula, parsed)) {
        ShowWarning(*warning);
        return false;
    }
    // An empty entry is refused without a message, so false does not always mean that a warning
    // was shown.
    if (formula.empty()) return false;
    TMACRow row;
    row.Formula = formula;
    row.FormulaSum = FormulaSum(parsed, separator_);
    // FormulaWeight also fills the mass fractions that FormulaMAC reads below, so this order
    // matters.
    row.MolWeight = TableNumber(FormulaWeight(parsed), separator_);
    UseWavelength();
    row.MAC = TableNumber(FormulaMAC(parsed, current_), separator_);
    rows_.push_back(std::move(row));
    return true;
}

// Parses each stored formula again, since a row keeps only texts. Only the MAC text is renewed;
// formula sum and weight do not depend on the wavelength.
void TMACCalculatorRules::RecalculateAll() {
    if (rows_.empty()) return;
    UseWavelength();
    for (TMACRow& row : rows_) {
        TParsedFormula parsed;
        ParseFormula(WithoutBlanks(row.Formula), separator_, parsed);
        // Called for the mass fractions it sets; the returned weight is not needed.
        FormulaWeight(parsed);
        row.MAC = TableNumber(FormulaMAC(parsed, current_), separator_);
    }
}

// Stores the text as typed; whether it is a number is checked only in CalculateMixture. A row
// index out of range is ignored.
void TMACCalculatorRules::SetWeight(std::size_t Row, std::string Text) {
    if (Row < rows_.size()) rows_[Row].Weight = std::move(Text);
}

double TMACCalculatorRules::MixtureMAC() const { return ReadLocaleNumber(mixture_, separator_).value_or(0); }

// A mixture text above 0 serves as the sign that a mixture is shown. The recalculation can bring
// up the same warnings and question as the user's own command.
void TMACCalculatorRules::RecalculateMixtureIfShown() {
    if (MixtureMAC() > 0) CalculateMixture();
}

// Adds up the weights, offers to scale them to 100 %, then sums MAC x weight / 100. Rows with a
// blank weight take no part. Each return of false leaves the weights and the previous mixture text
// as they were.
bool TMACCalculatorRules::CalculateMixture() {
    double sum = 0;
    bool any = false;
    for (const TMACRow& row : rows_) {
        if (Trim(row.Weight).empty()) continue;
        const auto weight = ReadLocaleNumber(row.Weight, separator_);
        if (!weight) {
            ShowWarning("Input for Weight % not valid.");
            return false;
        }
        sum += *weight;
        any = true;
    }
    // Also keeps the scaling below from dividing by a sum of zero or nearly zero.
    if (!any || sum < 0.01) {
        ShowWarning("No weight % given.");
        return false;
    }
    if (!SameWithin(static_cast<float>(sum), 100.0f, 0.1f)) {
        if (AskQuestion("Attention: Sum of weight % <> 100%.\nNormalize ?", mbYes | mbNo, mbYes) != mbYes) return false;
        // Weights of 30 and 30 sum to 60 and become 50.00 each. The rounded texts replace the
        // typed ones and are what the mixture uses, so three equal weights end as 33.33 each.
        for (TMACRow& row : rows_)
            if (!Trim(row.Weight).empty())
                row.Weight = WithSeparator(FormatFixed(ReadLocaleNumber(row.Weight, separator_).value_or(0) * 100 / sum, 2),
                                           separator_);
    }
    double mixture = 0;
    for (const TMACRow& row : rows_) {
        if (Trim(row.Weight).empty()) continue;
        // A MAC of 50 at 25 % and one of 10 at 75 % give 12.5 + 7.5 = 20.00. A MAC text that does
        // not convert counts as 0.
        mixture += ReadLocaleNumber(row.MAC, separator_).value_or(0) * ReadLocaleNumber(row.Weight, separator_).value_or(0) / 100;
    }
    mixture_ = WithSeparator(FormatFixed(mixture, 2), separator_);
    return true;
}

void TMACCalculatorRules::DeleteRow(std::size_t Row) {
    if (Row >= rows_.size()) return;
    // Removing the only row goes through ClearTable so that the mixture text disappears with it.
    if (rows_.size() == 1) {
        ClearTable();
        return;
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(Row));
}

void TMACCalculatorRules::ClearTable() {
    rows_.clear();
    // With this text empty MixtureMAC returns 0, so PenetrationMAC turns to the rows again.
    mixture_.clear();
}

std::string TMACCalculatorRules::CopyText() const {
    std::string text;
    for (int c = 0; c < 6; ++c) text += std::string(c ? "\t" : "") + kMACHeaders[c];
    text += "\r\n";
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const TMACRow& r = rows_[i];
        // The number is the row's present position, not a stored value, so it follows a new order
        // from SetRows. The cells must stay in the order of kMACHeaders.
        text += std::to_string(i + 1) + "\t" + r.Formula + "\t" + r.FormulaSum + "\t" + r.MolWeight + "\t" + r.MAC + "\t" +
                r.Weight + "\r\n";
    }
    return text;
}

float TMACCalculatorRules::PenetrationMAC(std::size_t Row) const {
    // A mixture takes precedence whatever Row is, even an index outside the table.
    if (MixtureMAC() > 0) return static_cast<float>(MixtureMAC());
    if (Row >= rows_.size()) return 0;
    return static_cast<float>(ReadLocaleNumber(rows_[Row].MAC, separator_).value_or(0));
}

}  // namespace qv
