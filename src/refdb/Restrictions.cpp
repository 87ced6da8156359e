/*
 * Holds a restriction on reference patterns as a parameter set that converts to and from a value
 * text, and runs it over the pattern index. Execute selects a set by name, condenses it into a
 * filter and hands ScanIndexFile two callbacks, one that tests and counts a record and one that
 * collects a reference code in result_. CheckPattern applies the same test to a single record. The
 * subfile codes read from the database at construction fix which mask bit each code stands for, so
 * their order must match the bits in the records.
 */
#include "refdb/Restrictions.h"

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "refdb/ReferenceDatabase.h"

namespace qv {

// ---- TPSRestrictions -------------------------------------------------------------------------

TPSRestrictions::TPSRestrictions() : Description(ResText(Res::RsDefaultDescription)) {}

// Reads two layouts, told apart by field 10. If it is "0" or "1", it is the SkipDeletedByUser
// flag, and the quality marks, the combination flag and the first code are fields 11, 12 and 13.
// With other content, field 10 already holds the quality marks, the rest moves up by one, and
// SkipDeletedByUser keeps its default.
std::unique_ptr<TPSRestrictions> TPSRestrictions::CreateFromString(const std::string& Name,
                                                                   const std::string& ValueText) {
    auto set = std::make_unique<TPSRestrictions>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    const ValueFields f(ValueText);
    set->Description = f.String(3);
    set->AllOfElements = NumberStrToElementSet(f.String(4));
    set->AtLeastOneOfElements = NumberStrToElementSet(f.String(5));
    set->NoneOfElements = NumberStrToElementSet(f.String(6));
    set->NoOfElements = f.Integer(7);
    set->PreciseNoOfElements = f.Boolean(8);
    set->SkipDeletedByICDD = f.Boolean(9);
    int k = 10;
    const std::string field10 = f.String(10);
    if (field10 == "0" || field10 == "1") {
        set->SkipDeletedByUser = field10 == "1";
        k = 11;
    }
    set->QualityMarks = StrToQualityMarkSet(f.String(k));
    set->SubfileIntersection = f.Boolean(k + 1);
    // Every code to the end of the line: an empty field (written by older versions for an
    // empty code) is passed over, not taken as the end of the list.
    for (int i = k + 2; i <= f.Count(); ++i) {
        std::string code = f.String(i);
        if (!code.empty()) set->Subfiles.push_back(std::move(code));
    }
    return set;
}

// The order of the appended fields must match the field numbers in CreateFromString. The subfile
// codes come last because their number varies and the reader takes everything up to the end as
// codes.
std::string TPSRestrictions::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendField(text, Description);
    AppendField(text, ElementSetToNumberStr(AllOfElements));
    AppendField(text, ElementSetToNumberStr(AtLeastOneOfElements));
    AppendField(text, ElementSetToNumberStr(NoneOfElements));
    AppendIntField(text, NoOfElements);
    AppendBoolField(text, PreciseNoOfElements);
    AppendBoolField(text, SkipDeletedByICDD);
    AppendBoolField(text, SkipDeletedByUser);
    AppendField(text, QualityMarkSetToStr(QualityMarks));
    AppendBoolField(text, SubfileIntersection);
    // An empty code selects nothing; it is not written, so that no reader takes its empty field
    // for the end of the list.
    for (const std::string& code : Subfiles)
        if (!code.empty()) AppendField(text, code);
    return text;
}

std::string TPSRestrictions::GetInfo() const {
    auto item = [](Res caption, const std::string& value) { return ResText(caption) + " = " + value + ";"; };
    std::string info = item(Res::ParameterSetDescription, Description);
    info += item(Res::RsAllOfElements, SpaceAfterCommas(ElementSetToStr(AllOfElements)));
    info += item(Res::RsAtLeastOneOfElements, SpaceAfterCommas(ElementSetToStr(AtLeastOneOfElements)));
    info += item(Res::RsNoneOfElements, SpaceAfterCommas(ElementSetToStr(NoneOfElements)));
    // The same number is either an exact count or an upper limit, so the caption has to say which.
    info += item(PreciseNoOfElements ? Res::RsPreciseNoOfElements : Res::RsMaximumNoOfElements,
                 std::to_string(NoOfElements));
    info += item(Res::RsSkipDeletedByICDD, BoolToYesNoStr(SkipDeletedByICDD));
    info += item(Res::RsSkipDeletedByUser, BoolToYesNoStr(SkipDeletedByUser));
    info += item(Res::RsQualityMarksSet, QualityMarkSetToStr(QualityMarks));
    // With fewer than two codes there is nothing to combine, so the line is left out.
    if (Subfiles.size() > 1)
        info += item(Res::RsSubfileCombination, ResText(SubfileIntersection ? Res::RsIntersection : Res::RsAdd));
    std::string codes;
    for (const std::string& code : Subfiles) codes += (codes.empty() ? "" : ", ") + code;
    info += item(Res::RsSubfiles, codes);
    info += ModificationInfo();
    return QuoteParameterValues(info);
}

// Copies every field through the copy constructor, so a field added to the class is carried along
// without a change here. The caller owns the copy.
std::unique_ptr<TParameterSet> TPSRestrictions::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSRestrictions>(*this);
    copy->Name = Name;
    return copy;
}

// Growing appends empty codes to be filled by SetSubfile; those left empty are not written by
// GetParameterValues. Shrinking drops codes from the end.
void TPSRestrictions::SetSubfileCount(int Count) {
    QV_ASSERT(Count >= 0, "SetSubfileCount: Count out of range");
    Subfiles.resize(static_cast<std::size_t>(Count));
}

std::string TPSRestrictions::GetSubfile(int Index) const {
    QV_ASSERT(Index >= 0 && Index < GetSubfileCount(), "GetSubfile: Index out of range");
    return Subfiles[static_cast<std::size_t>(Index)];
}

void TPSRestrictions::SetSubfile(int Index, const std::string& Code) {
    QV_ASSERT(Index >= 0 && Index < GetSubfileCount(), "SetSubfile: Index out of range");
    Subfiles[static_cast<std::size_t>(Index)] = Code;
}

// Can be called repeatedly: a class already in the list is recognised by its address and not
// registered again.
void RegisterRefDbParameterSetClasses() {
    const ColParameterSetClass& cls = CollectionClassOf<TColPSRestrictions>();
    for (int i = 0; i < TColParameterSet::CollectionClassCount(); ++i)
        if (TColParameterSet::GetCollectionClass(i) == &cls) return;
    TColParameterSet::RegisterCollectionClass(TColPSRestrictions::kClassName, cls);
}

// ---- TRestriction ----------------------------------------------------------------------------

TRestriction::TRestriction(TReferenceDatabase& Database, TColPSRestrictions& Collection)
    : collection_(&Collection), database_(Database) {
    patternCount_ = Database.GetNoOfPatterns();
    // Gives about twenty progress reports per scan: 1000 patterns make a step of 50. For 7
    // patterns 0.35 rounds to 0, and the lower limit of 1 keeps the modulo in Counted from
    // dividing by zero.
    progressStep_ = std::max(1, RoundToInt32(static_cast<double>(patternCount_) / 20.0));
    for (std::int32_t i = 0; i < Database.GetNoOfSubfiles(); ++i) databaseSubfiles_.push_back(Database.GetSubfileCode(i));
}

TRestriction::~TRestriction() = default;

namespace {

// A restriction set made ready for many records: the subfile codes turned into a mask of the
// database's subfile bits once, instead of once per record.
struct RestrictionFilter {
    // Bit j stands for the code at position j of the database's subfile list.
    std::uint32_t mask = 0;
    bool userPatterns = false;
    bool chemistry = false;
    TElementSet all, some, none;
    bool preciseCount = false;
    std::int32_t noOfElements = 0;
    bool intersection = false;
    TQualityMarkSet quality;
    bool skipDeletedByICDD = false;
    bool skipDeletedByUser = false;
};

RestrictionFilter MakeFilter(const TPSRestrictions& set, const std::vector<std::string>& databaseSubfiles) {
    RestrictionFilter f;
    // 1. The selected subfiles as a mask of the database's subfile bits.
    for (const std::string& code : set.Subfiles) {
        // "UP" has no bit in the mask; Admits decides it from the status flags of the record.
        if (code == "UP") {
            f.userPatterns = true;
            continue;
        }
        for (std::size_t j = 0; j < databaseSubfiles.size(); ++j)
            if (databaseSubfiles[j] == code) {
                // Shifting a 32-bit value by 32 or more is undefined, so later positions set no
                // bit.
                if (j <= 31) f.mask |= 1u << j;
                break;
            }
    }
    f.all = set.AllOfElements;
    f.some = set.AtLeastOneOfElements;
    f.none = set.NoneOfElements;
    // With all three element lists empty, Admits skips the whole chemistry step, including the
    // limit on the number of elements.
    f.chemistry = f.all.any() || f.some.any() || f.none.any();
    f.preciseCount = set.PreciseNoOfElements;
    f.noOfElements = set.NoOfElements;
    f.intersection = set.SubfileIntersection;
    f.quality = set.QualityMarks;
    f.skipDeletedByICDD = set.SkipDeletedByICDD;
    f.skipDeletedByUser = set.SkipDeletedByUser;
    return f;
}

// Runs the tests in turn and rejects at the first that fails; a test with nothing selected is
// passed over. In the quality test, the comparison with 15 comes before the lookup, so a larger
// mark is rejected without being used as an index.
bool Admits(const RestrictionFilter& f, const TElementSet& Elements, std::int32_t Subfiles, std::uint16_t Status,
            std::uint8_t Quality) {
    // 2. Chemistry.
    if (f.chemistry) {
        // Every required element must be present: with Fe and O required, a pattern of Fe, O and
        // Si passes and one of Fe and Si fails.
        if ((Elements & f.all) != f.all) return false;
        if (f.some.any() && (Elements & f.some).none()) return false;
        if ((Elements & f.none).any()) return false;
        const std::int32_t count = ElementSetCount(Elements);
        // With a number of 3, a pattern of two elements passes as a maximum but fails as a precise
        // count.
        if (f.preciseCount ? count != f.noOfElements : count > f.noOfElements) return false;
    }
    // 3. Subfiles.
    if (f.mask != 0 || f.userPatterns) {
        // Status bits 2 and 3: the RIR was edited by a user, or the pattern is a user pattern.
        const bool userData = (Status & 12u) != 0;
        const auto bits = static_cast<std::uint32_t>(Subfiles);
        // For mask 101 (binary), the intersection admits bits 111 but not 001, and user data must
        // be present exactly when "UP" is selected. Otherwise one shared bit is enough, so 001
        // passes, and 010 passes only as user data with "UP" selected.
        if (f.intersection) {
            if ((bits & f.mask) != f.mask || userData != f.userPatterns) return false;
        } else if ((bits & f.mask) == 0 && !(f.userPatterns && userData)) {
            return false;
        }
    }
    // 4. Quality.
    if (f.quality.any() && (Quality > 15 || !f.quality[Quality])) return false;
    // 5. Delete marks.
    if (f.skipDeletedByICDD && (Status & 1u)) return false;
    if (f.skipDeletedByUser && (Status & 2u)) return false;
    return true;
}

}  // namespace

void TRestriction::Execute(const std::string& SetName) {
    collection_->SelectParameterSet(SetName);
    // Must follow the selection, because the filter is built from the current set. The callbacks
    // hold it by reference, so it has to live until the scan returns.
    const RestrictionFilter filter = MakeFilter(collection_->GetCurrentSet(), databaseSubfiles_);
    ScanIndexFile(
        database_,
        [this, &filter](const TElementSet& e, std::int32_t b, std::uint16_t s, std::uint8_t q, const std::string&) {
            return Counted(Admits(filter, e, b, s, q));
        },
        [this](std::int32_t n, const std::string& code) { ProcessPattern(n, code); });
    if (OnFinished) OnFinished(static_cast<std::int32_t>(result_.size()), *this);
}

// Builds the filter anew on each call, so it follows a change of the current set; Execute avoids
// that cost by building it once.
bool TRestriction::CheckPattern(const TElementSet& Elements, std::int32_t Subfiles, std::uint16_t Status,
                                std::uint8_t Quality, const std::string&) {
    return Counted(Admits(MakeFilter(collection_->GetCurrentSet(), databaseSubfiles_), Elements, Subfiles, Status, Quality));
}

// Counts rejected records as well, so progress measures the records tested: of 1000 patterns, the
// 50th reports 5 percent. The verdict is passed through unchanged.
bool TRestriction::Counted(bool Admitted) {
    ++counter_;
    if (OnProgress && counter_ % progressStep_ == 0)
        OnProgress(*this, counter_,
                   patternCount_ > 0 ? static_cast<float>(counter_) / static_cast<float>(patternCount_) * 100.0f : 0.0f);
    return Admitted;
}

void TRestriction::ProcessPattern(std::int32_t, const std::string& ReferenceCode) { result_.insert(ReferenceCode); }

}  // namespace qv
