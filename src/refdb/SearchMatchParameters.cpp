/*
 * Converts the options of a search-match run between members, a positional value text and a
 * readable description. ReadFromString and GetParameterValues share one field order, so a change
 * on one side has to be made on the other too. The description of a set that uses a restriction
 * set draws on a second collection, which TColPSSearchMatch loads from the same store and lends to
 * GetInfo. GetInfo moves the selection of that collection for a moment and puts it back. The
 * registration function adds the collection class to a list held by TColParameterSet and may be
 * called repeatedly.
 */
#include "refdb/SearchMatchParameters.h"

#include <charconv>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/SetTexts.h"
#include "refdb/Restrictions.h"

namespace qv {
namespace {

// A real in the shortest general form, with the display decimal separator.
std::string GeneralFloatText(double x) {
    // to_chars writes no terminating zero, so the string is built from the returned end pointer.
    // With at most 15 significant digits the text fits easily: 0.1 gives "0.1".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    // to_chars ignores the locale and writes a point, which is why the display separator is put in
    // afterwards; with a comma, 0.1 reads "0,1".
    for (char& c : text)
        if (c == '.') c = DisplayDecimalSeparator();
    return text;
}

// GetInfo later finds its insertion point by searching for a caption followed by " = ", so this
// format and those searches have to change together.
std::string Item(Res Caption, const std::string& Value) { return ResText(Caption) + " = " + Value + ";"; }

}  // namespace

std::unique_ptr<TPSSearchMatch> TPSSearchMatch::CreateFromString(const std::string& Name,
                                                                 const std::string& ValueText) {
    return LoadGuarded<TPSSearchMatch>(Name, ValueText);
}

std::unique_ptr<TPSSearchMatch> TPSSearchMatch::ReadFromString(const std::string& Name,
                                                               const std::string& ValueText) {
    auto set = std::make_unique<TPSSearchMatch>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    // Positions 3 to 19 are this class's own fields, in the order in which GetParameterValues
    // appends them. ReadBaseFields has already taken what stands before them.
    const ValueFields f(ValueText);
    set->AllowPatternShift = f.Boolean(3);
    set->AutoResidue = f.Boolean(4);
    set->DataSource = IntToDataSource(f.Integer(5));
    set->DemoteUnmatchedStrong = f.Boolean(6);
    set->MultiPhase = f.Boolean(7);
    // Read whatever the restriction type is. A set saved with another type than 1 has an empty
    // field here, so after loading the name is empty and no longer "Default".
    set->RestrictionSetName = f.String(8);
    set->RestrictionType = IntToRestrictionType(f.Integer(9));
    set->SubsetName = f.String(10);
    set->MatchIntensity = f.Boolean(11);
    set->TwoThetaShift = static_cast<double>(f.Float(12));
    set->Identify = f.Boolean(13);
    set->MaxAccepted = f.Integer(14);
    set->MinimumScore = f.Integer(15);
    set->MinNewLinesPerTotal = f.Integer(16);
    set->SearchDepth = f.Integer(17);
    set->MinNewLines = f.Integer(18);
    set->MinimumScaleFactor = static_cast<double>(f.Float(19));
    return set;
}

std::string TPSSearchMatch::KindText() { return ResText(Res::SmParameterSetKind); }

std::string TPSSearchMatch::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendBoolField(text, AllowPatternShift);
    AppendBoolField(text, AutoResidue);
    AppendIntField(text, DataSourceToInt(DataSource));
    AppendBoolField(text, DemoteUnmatchedStrong);
    AppendBoolField(text, MultiPhase);
    // Checked before the two names are chosen, because a type beyond rtSubset would match neither
    // condition below and both names would be written empty.
    if (RestrictionType > rtSubset) Fail(ResText(Res::SmUnknownRestrictionType));
    AppendField(text, RestrictionType == rtRestrictionSet ? RestrictionSetName : std::string());
    AppendIntField(text, RestrictionTypeToInt(RestrictionType));
    AppendField(text, RestrictionType == rtSubset ? SubsetName : std::string());
    AppendBoolField(text, MatchIntensity);
    AppendField(text, FloatToStrPoint(TwoThetaShift));
    AppendBoolField(text, Identify);
    AppendIntField(text, MaxAccepted);
    AppendIntField(text, MinimumScore);
    AppendIntField(text, MinNewLinesPerTotal);
    AppendIntField(text, SearchDepth);
    AppendIntField(text, MinNewLines);
    AppendField(text, FloatToStrPoint(MinimumScaleFactor));
    return text;
}

// The temporary collection lives until the end of the full expression, so the reference passed on
// stays valid for the whole call.
std::string TPSSearchMatch::GetInfo() const { return GetInfo(*TColPSRestrictions::CreateBuiltIn()); }

std::string TPSSearchMatch::GetInfo(TColPSRestrictions& Restrictions) const {
    std::string info = Item(Res::SmDataSource, DataSourceToStr(DataSource));
    info += Item(Res::SmRestriction, RestrictionTypeToStr(RestrictionType));
    if (RestrictionType == rtSubset) info += Item(Res::SmSubsetName, SubsetName);
    info += Item(Res::SmScoringSchema, ResText(MultiPhase ? Res::SmMultiPhase : Res::SmSinglePhase));
    info += Item(Res::SmAutoResidue, BoolToYesNoStr(AutoResidue));
    info += Item(Res::SmMatchIntensity, BoolToYesNoStr(MatchIntensity));
    info += Item(Res::SmDemoteUnmatchedStrong, BoolToYesNoStr(DemoteUnmatchedStrong));
    info += Item(Res::SmAllowPatternShift, BoolToYesNoStr(AllowPatternShift));
    info += Item(Res::SmTwoThetaShift, GeneralFloatText(TwoThetaShift));
    info += Item(Res::SmIdentify, BoolToYesNoStr(Identify));
    if (Identify) {
        info += Item(Res::SmMaxAccepted, std::to_string(MaxAccepted));
        info += Item(Res::SmMinimumScore, std::to_string(MinimumScore));
        info += Item(Res::SmSearchDepth, std::to_string(SearchDepth));
        info += Item(Res::SmMinNewLinesPerTotal, std::to_string(MinNewLinesPerTotal));
        info += Item(Res::SmMinNewLines, std::to_string(MinNewLines));
        info += Item(Res::SmMinimumScaleFactor, GeneralFloatText(MinimumScaleFactor));
    }
    info += ModificationInfo();
    // Runs before the restriction set's description is inserted, so that description does not pass
    // through this call.
    info = QuoteParameterValues(info);
    if (RestrictionType == rtRestrictionSet) {
        // The description of the restriction set, up to its modification stamp, stands before
        // the scoring schema.
        const std::string selected = Restrictions.GetCurrentName();
        // The collection belongs to the caller and has a single current set. The name noted above
        // is selected again once the description has been fetched.
        Restrictions.SelectParameterSet(RestrictionSetName);
        std::string described = Restrictions.GetCurrentInfo();
        Restrictions.SelectParameterSet(selected);
        // Everything from the modification entry to the end is cut off, so the result shows only
        // the modification data of the search-match set itself. Without such an entry the
        // description stays whole.
        const std::size_t stamp = described.find(ResText(Res::ModificationTime) + " = ");
        if (stamp != std::string::npos) described.erase(stamp);
        // The scoring schema entry is the anchor for the insertion; if it is not found, the
        // description goes to the end.
        const std::size_t schema = info.find(ResText(Res::SmScoringSchema) + " = ");
        info.insert(schema == std::string::npos ? info.size() : schema, described);
    }
    return info;
}

std::unique_ptr<TParameterSet> TPSSearchMatch::CopyAs(const std::string& Name) const {
    // The copy constructor takes over the base fields as well as the options; only the name
    // differs afterwards.
    auto copy = std::make_unique<TPSSearchMatch>(*this);
    copy->Name = Name;
    return copy;
}

std::unique_ptr<TColPSSearchMatch> TColPSSearchMatch::Create(const SettingsStore& Store) {
    auto collection = ParameterSetCollection::Create(Store);
    collection->ReloadRestrictionSets(Store);
    return collection;
}

void TColPSSearchMatch::ReloadRestrictionSets(const SettingsStore& Store) {
    restrictions_ = TColPSRestrictions::Create(Store);
}

std::string TColPSSearchMatch::GetCurrentInfo() const {
    // restrictions_ is null in a collection that was constructed without Create or
    // ReloadRestrictionSets; the built-in restriction sets are used then.
    return restrictions_ ? Current().GetInfo(*restrictions_) : Current().GetInfo();
}

TDynamicStringarray TColPSSearchMatch::GetSetsUsingRestriction(const std::string& RestrictionSetName) const {
    TDynamicStringarray names;
    for (int i = 0; i < Count(); ++i) {
        const TPSSearchMatch& set = At(i);
        // The type has to be tested too: a set without restriction may still hold a name, as a new
        // one holds "Default", but does not use it.
        if (set.RestrictionType == rtRestrictionSet && set.RestrictionSetName == RestrictionSetName)
            names.push_back(set.Name);
    }
    return names;
}

void RegisterSearchMatchParameterSetClass() {
    const ColParameterSetClass& cls = CollectionClassOf<TColPSSearchMatch>();
    // Classes are compared by address, which relies on CollectionClassOf returning the same object
    // on each call.
    for (int i = 0; i < TColParameterSet::CollectionClassCount(); ++i)
        if (TColParameterSet::GetCollectionClass(i) == &cls) return;
    TColParameterSet::RegisterCollectionClass(TColPSSearchMatch::kClassName, cls);
}

}  // namespace qv
