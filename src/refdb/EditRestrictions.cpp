/*
 * Holds the logic of a dialog that edits restriction sets, together with the text functions that
 * parse and expand its element lists. The public fields are what the view shows: FillFormControls
 * copies the current stored set into them and SaveFormControls builds a new set from them, so the
 * order of filling and storing decides which side wins. Handlers that commit a change go through
 * StoreUntitled. Typed element text stays raw until ElementEditExit has normalised, expanded and
 * checked it, which is why the action, save and add-rest buttons and closing call
 * CommitFocusedEdit first.
 */
#include "refdb/EditRestrictions.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <memory>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "params/UserBatch.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/RestrictionPeriodicTable.h"
#include "refdb/SearchMatchParameters.h"
#include "refdb/Subsets.h"

namespace qv {

namespace {

constexpr int kPanelCount = 105;  // 1..103, D and T
constexpr int kDeuterium = 108;
constexpr int kTritium = 109;

// The separator is added only once the text is non-empty, so empty items at the front leave no
// stray separator and an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& Items, const char* Separator) {
    std::string text;
    for (const std::string& item : Items) {
        if (!text.empty()) text += Separator;
        text += item;
    }
    return text;
}

// Splits at each comma and keeps empty items: "Fe,,O" gives three items, and an empty text gives
// one empty item rather than none.
std::vector<std::string> Items(std::string_view Text) {
    std::vector<std::string> items;
    std::string item;
    for (char c : Text) {
        if (c == ',') {
            items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    items.push_back(item);
    return items;
}

std::string Symbol(int Member) { return std::string(ElementSymbol(Member)); }

// Entries First..Last of the symbol table in member order, without the placeholders.
void AppendRange(std::vector<std::string>& Out, int First, int Last) {
    for (int m = First; m <= Last; ++m)
        if (ElementSymbol(m) != "?") Out.push_back(Symbol(m));
}

// "The element: Fe is not recognized." for one item, else the plural form.
std::string ItemMessage(const std::vector<std::string>& Items, Res One, Res Many, bool Ranges = false) {
    const std::string items = Joined(Items, ",");
    if (Ranges) return ResText(Res::ReTheElementsRanges) + ": " + items + " " + ResText(Many);
    if (items.size() < 4) return ResText(Res::ReTheElement) + ": " + items + " " + ResText(One);
    return ResText(Res::ReTheElements) + ": " + items + " " + ResText(Many);
}

}  // namespace

// ---- Element texts -------------------------------------------------------------------------------

std::string NormaliseElementText(std::string_view Text) {
    // Everything before the first letter and after the last one is cut off, so the result is empty
    // or starts and ends with a letter. The input " fe , o - s," is cut to "fe , o - s", becomes
    // "fe,o,-,s" in the first pass and "fe,o-s" in the second.
    std::size_t first = 0, last = Text.size();
    while (first < last && !IsAsciiLetter(Text[first])) ++first;
    while (last > first && !IsAsciiLetter(Text[last - 1])) --last;
    std::string collapsed;
    for (char c : Text.substr(first, last - first)) {
        if (c == ' ' || c == ',') {
            if (!collapsed.empty() && collapsed.back() != ',') collapsed += ',';
        } else {
            collapsed += c;
        }
    }
    // A comma goes when a dash follows it or when the result so far ends in a dash. This takes a
    // second pass because the first one writes the comma for a blank before it has seen the dash
    // behind it.
    std::string result;
    for (std::size_t i = 0; i < collapsed.size(); ++i) {
        const char c = collapsed[i];
        if (c == ',' && ((i + 1 < collapsed.size() && collapsed[i + 1] == '-') || (!result.empty() && result.back() == '-')))
            continue;
        result += c;
    }
    return result;
}

// The position in kElementSymbols is the member number, which is also the bit index in a
// TElementSet. Placeholder entries are passed over, so typing "?" finds nothing.
int ElementMemberOfSymbol(std::string_view Symbol) {
    const std::string wanted = UpperCase(Trim(Symbol));
    if (wanted.empty()) return -1;
    for (int m = 0; m < static_cast<int>(kElementSymbols.size()); ++m) {
        const std::string_view s = kElementSymbols[static_cast<std::size_t>(m)];
        if (s != "?" && UpperCase(Trim(s)) == wanted) return m;
    }
    return -1;
}

// Works through the items from the front of a queue. Duplicates are not removed here: "Fe,Fe"
// yields Fe twice, and the repetition disappears only when the list is turned into a set.
ExpandedElements ExpandElementText(std::string_view Normalised) {
    ExpandedElements out;
    if (Normalised.empty()) return out;
    std::deque<std::string> queue;
    for (const std::string& item : Items(Normalised)) queue.push_back(item);
    while (!queue.empty()) {
        const std::string item = queue.front();
        queue.pop_front();
        const std::string upper = UpperCase(item);
        if (upper == "L") {
            AppendRange(out.Items, 57, 71);
        } else if (upper == "A") {
            AppendRange(out.Items, 89, 103);
        } else if (upper == "ALL") {
            AppendRange(out.Items, 1, 103);
            // D and T join the back of the queue, behind whatever the user typed after "ALL":
            // "ALL,Fe" gives members 1 to 103, then Fe, then D and T.
            queue.push_back("D");
            queue.push_back("T");
        } else if (upper == "COMMON") {
            for (int m : CommonElementMembers()) out.Items.push_back(Symbol(m));
        } else if (item.find('-') == std::string::npos) {
            const int m = ElementMemberOfSymbol(item);
            if (m >= 0) out.Items.push_back(Symbol(m));
            else out.Unrecognised.push_back(item);
        } else {
            const std::size_t dash = item.find('-');
            // Exactly one dash is accepted. For "Fe-Co-Ni" both ends become -1, and the whole item
            // is reported as unrecognised instead of being expanded in part.
            const bool twoEnds = item.find('-', dash + 1) == std::string::npos;
            const int x = twoEnds ? ElementMemberOfSymbol(item.substr(0, dash)) : -1;
            const int y = twoEnds ? ElementMemberOfSymbol(item.substr(dash + 1)) : -1;
            if (x < 0 || y < 0) {
                out.Unrecognised.push_back(item);
            } else if (y >= x) {
                AppendRange(out.Items, x, y);
                // D and T have the numbers 108 and 109, far from member 1, so a range that starts
                // at member 1 has them added explicitly.
                if (x == 1) {
                    out.Items.push_back("D");
                    out.Items.push_back("T");
                }
            } else if (x == kDeuterium) {
                // A range such as "D-O" looks reversed because D has a high number. It is read as
                // starting at member 1: members 1 to y come first, then D and T. A range from T to
                // a lower member is treated alike but adds only T.
                AppendRange(out.Items, 1, y);
                out.Items.push_back("D");
                out.Items.push_back("T");
            } else if (x == kTritium) {
                AppendRange(out.Items, 1, y);
                out.Items.push_back("T");
            } else {
                // Other ranges that run backwards, such as "Ni-Fe", are refused whole and not
                // turned round.
                out.Unrecognised.push_back(item);
            }
        }
    }
    return out;
}

// Expects text that is already expanded. A range, or a word such as "ALL", matches no symbol and
// would set no bit, so raw typed text has to pass through ElementEditExit before it is stored.
TElementSet ElementTextToSet(std::string_view Text) {
    TElementSet set;
    for (const std::string& item : Items(Text)) {
        const int m = ElementMemberOfSymbol(item);
        if (m >= 0) set.set(static_cast<std::size_t>(m));
    }
    return set;
}

bool ElementKeyAllowed(char Key) { return Key == '\b' || Key == ' ' || Key == ',' || Key == '-' || IsAsciiLetter(Key); }

std::string WrapElementHint(std::string_view Text) {
    std::string wrapped;
    // A line is cut only while more than 100 characters remain, so the indices 97 to 99 exist. A
    // comma at index 98 gives a cut of 99, which keeps the comma at the end of its line.
    while (Text.size() > 100) {
        std::size_t cut = 97;  // after the 97th character
        for (std::size_t i = 99; i >= 97; --i)
            if (Text[i] == ',') {
                cut = i + 1;
                break;
            }
        wrapped.append(Text.substr(0, cut));
        wrapped += '\n';
        Text.remove_prefix(cut);
    }
    wrapped.append(Text);
    return wrapped;
}

std::string FilterDescription(std::string_view Text) {
    static constexpr std::string_view kRefused = "*/:;<=>?\\|`";
    std::string out;
    // The range test also drops bytes outside ASCII whichever way char is defined: they are
    // negative when it is signed and above '~' when it is not.
    for (char c : Text)
        if (c >= ' ' && c <= '~' && kRefused.find(c) == std::string_view::npos) out += c;
    return out;
}

int ElementItemCount(std::string_view Text) {
    if (Text.empty()) return 0;
    return static_cast<int>(std::count(Text.begin(), Text.end(), ',')) + 1;
}

bool SaveRestrictedCodesAsSubset(SubsetUi& Ui, TReferenceDatabase& Database, TColPSRestrictions& Sets,
                                 std::string& LastDirectory, const std::string& DefaultFileName) {
    // The restriction runs on the set that is current in Sets, so edits in a dialog must be stored
    // before this is called.
    TRestriction restriction(Database, Sets);
    restriction.Execute(Sets.GetCurrentName());
    const TRefCodeList codes = restriction.GetResult();
    if (codes.empty()) {
        ShowMessage(ResText(Res::DsmNoPatternFound));
        return false;
    }
    return ExportSubset(Ui, LastDirectory, DefaultFileName, codes);
}

// ---- The dialog logic ------------------------------------------------------------------------------

TfrmEditRestrictions::TfrmEditRestrictions(Use Mode, TUserSettings& Settings, SettingsStore& Store)
    : TfrmTreatment(ResText(Mode == Use::Load ? Res::ReRetrieveCaption : Res::ReCaption),
                    Mode == Use::Load ? ResText(Res::ReLoad) : ResText(Res::TreatmentActionCaption),
                    Mode == Use::EditOnly, Settings, Store),
      load_(Mode == Use::Load) {
    ActionName = "actRestrictions";
    if (load_) {
        SaveToListCaption = ResText(Res::ReSaveAsSubset);
        SavePanelFolded = false;  // the sets are what the dialog is about
        Page = rpChemistry;
    } else {
        SaveToListVisible = false;
    }
    // No database is set yet at this point, so the list holds the default subfiles until
    // SetReferenceDatabase refills it.
    FillSubfileList();
}

// Usable only once a collection has been assigned. The cast is to a reference, so a collection of
// another kind throws std::bad_cast instead of giving null.
TColPSRestrictions& TfrmEditRestrictions::Sets() const {
    QV_ASSERT(FobjParameterSets != nullptr, "no object assigned to FobjParameterSets!!");
    return dynamic_cast<TColPSRestrictions&>(*FobjParameterSets);
}

std::string TfrmEditRestrictions::SubfileName(const std::string& Line) { return EntryValue(Line); }

void TfrmEditRestrictions::SetReferenceDatabase(TReferenceDatabase* Database) {
    database_ = Database;
    FillSubfileList();
    // Rebuilding the list has cleared the check marks. They are ticked again from the current set;
    // otherwise the next store would write a set without subfiles.
    if (FobjParameterSets) FillFormControls();
}

// Keeps SubfileChecked as long as SubfileLines, since the two are indexed together when a set is
// stored. The line for user patterns comes last whether the list is read from the database or
// taken from the defaults.
void TfrmEditRestrictions::FillSubfileList() {
    SubfileLines.clear();
    bool fromDatabase = false;
    if (database_ && ReferenceDatabaseExists(database_->GetDatabaseName())) {
        try {
            SubfileLines = database_->GetSubfileList();
            fromDatabase = true;
        } catch (const std::exception&) {
            SubfileLines.clear();  // a database that does not open offers the default subfiles
        }
    }
    if (!fromDatabase)
        for (int i = 0; i < kDefaultSubfilesWritten; ++i)
            SubfileLines.emplace_back(DefaultSubfiles()[static_cast<std::size_t>(i)]);
    SubfileLines.push_back(ResText(Res::ReUserPatternLine));
    SubfileChecked.assign(SubfileLines.size(), false);
}

void TfrmEditRestrictions::FormShow() {
    TfrmTreatment::FormShow();
    if (load_) SaveToListEnabled = true;
    RefreshView();
}

// Overwrites the fields with the current stored set. A handler that has changed a field must store
// it before calling this, or the change is lost.
void TfrmEditRestrictions::FillFormControls() {
    const TPSRestrictions& set = Sets().GetCurrentSet();
    Description = set.Description;
    ElementTexts = {ElementSetToStr(set.AllOfElements), ElementSetToStr(set.AtLeastOneOfElements),
                    ElementSetToStr(set.NoneOfElements)};
    for (std::size_t i = 0; i < 3; ++i) ElementHints[i] = WrapElementHint(ElementTexts[i]);
    AddRestNoneEnabled = !ElementTexts[eeAllOf].empty() || !ElementTexts[eeAtLeastOneOf].empty();
    NoOfElements = set.NoOfElements;
    Precise = set.PreciseNoOfElements;
    SkipDeletedByICDD = set.SkipDeletedByICDD;
    SkipDeletedByUser = set.SkipDeletedByUser;
    for (std::size_t m = 0; m < Quality.size(); ++m) Quality[m] = set.QualityMarks.test(m);
    CombinationIndex = set.SubfileIntersection ? 1 : 0;
    SubfileChecked.assign(SubfileLines.size(), false);
    for (const std::string& code : set.Subfiles)
        for (std::size_t i = 0; i < SubfileLines.size(); ++i)
            if (EntryName(SubfileLines[i]) == code) {
                SubfileChecked[i] = true;
                break;
            }
    CombinationEnabled = set.Subfiles.size() > 1;
    UpdateTabMarkers();
    RefreshView();
    // The limits are worked out from the texts and the number loaded above, so they can be applied
    // only after those.
    ApplyNumberLimits();
}

void TfrmEditRestrictions::ApplyNumberLimits() {
    // A pattern holds every element of All of and one or more of At least one of: the list of
    // alternatives adds one element to the smallest count, not one per alternative.
    NumberMinimum = std::max(1, ElementItemCount(ElementTexts[eeAllOf]) +
                                    (ElementTexts[eeAtLeastOneOf].empty() ? 0 : 1));
    // With "Fe,O" in All of, "C,N" in At least one of and "S" in None of, the minimum is 2 + 1 = 3
    // and the maximum 105 - 1 = 104. A None of list with 105 items leaves 0 and is refused below.
    NumberMaximum = kPanelCount - ElementItemCount(ElementTexts[eeNoneOf]);
    bool refused = false;
    if (NumberMaximum < 1) {
        // Every element in None of is refused: the list is emptied, and the number keeps the
        // limits of the emptied list rather than falling to 1.
        NumberMaximum = kPanelCount;
        ElementTexts[eeNoneOf].clear();
        ElementHints[eeNoneOf].clear();
        refused = true;
    }
    // The upper limit is applied second and so wins if the two limits cross.
    if (NoOfElements < NumberMinimum) NoOfElements = NumberMinimum;
    if (NoOfElements > NumberMaximum) NoOfElements = NumberMaximum;
    RefreshView();
    if (refused) {
        ShowError(ResText(Res::ReAllInNoneOf));
        // The stored set follows the emptied list: no set excludes every element.
        StoreUntitled();
    }
}

// Builds a complete new set instead of altering the current one. A property that is not copied
// here would fall back to the default of a new set at each store.
void TfrmEditRestrictions::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSRestrictions>();
    set->Name = Name;
    set->Description = Description;
    set->AllOfElements = ElementTextToSet(ElementTexts[eeAllOf]);
    set->AtLeastOneOfElements = ElementTextToSet(ElementTexts[eeAtLeastOneOf]);
    // An element that is also in one of the other lists leaves None of. ElementEditExit does not
    // check the first two edits against None of, so typing Fe into All of moves it out of None of
    // without a message.
    set->NoneOfElements = ElementTextToSet(ElementTexts[eeNoneOf]) & ~(set->AllOfElements | set->AtLeastOneOfElements);
    set->NoOfElements = NoOfElements;
    set->PreciseNoOfElements = Precise;
    set->SkipDeletedByICDD = SkipDeletedByICDD;
    set->SkipDeletedByUser = SkipDeletedByUser;
    set->QualityMarks.reset();
    for (std::size_t m = 0; m < Quality.size(); ++m) set->QualityMarks.set(m, Quality[m]);
    set->SubfileIntersection = CombinationIndex == 1;
    set->Subfiles.clear();
    for (std::size_t i = 0; i < SubfileLines.size(); ++i)
        if (SubfileChecked[i]) set->Subfiles.push_back(EntryName(SubfileLines[i]));
    // Ownership of the new set passes to the collection, so set must not be used after this call.
    Sets().StoreParameterSet(std::move(set), UserSettings());
}

// Reads the stored set and not the fields, so it has to run after a store or a fill. A set with
// empty lists, the number 105 and no precise flag leaves the Chemistry page unmarked.
void TfrmEditRestrictions::UpdateTabMarkers() {
    const TPSRestrictions& set = Sets().GetCurrentSet();
    TabMarked[rpChemistry] = set.AllOfElements.any() || set.AtLeastOneOfElements.any() || set.NoneOfElements.any() ||
                             set.NoOfElements != kPanelCount || set.PreciseNoOfElements;
    TabMarked[rpQuality] = set.SkipDeletedByICDD || set.SkipDeletedByUser || set.QualityMarks.any();
    TabMarked[rpSubfiles] = !set.Subfiles.empty();
}

void TfrmEditRestrictions::StoreUntitled() {
    SaveAsUntitled();
    UpdateTabMarkers();
    RefreshView();
}

int TfrmEditRestrictions::CheckedSubfileCount() const {
    return static_cast<int>(std::count(SubfileChecked.begin(), SubfileChecked.end(), true));
}

void TfrmEditRestrictions::UpdateCombinationEnabled() { CombinationEnabled = CheckedSubfileCount() > 1; }

// ---- Element edits ---------------------------------------------------------------------------------

void TfrmEditRestrictions::ElementEditChange(TElementEdit Edit, const std::string& Text) {
    // Typing changes only the text, its hint and the state of the add-rest button. Nothing is
    // checked or stored until the edit is left or committed.
    ElementTexts[Edit] = Text;
    ElementHints[Edit] = WrapElementHint(Text);
    AddRestNoneEnabled = !ElementTexts[eeAllOf].empty() || !ElementTexts[eeAtLeastOneOf].empty();
    RefreshView();
}

void TfrmEditRestrictions::ElementEditLeft(TElementEdit Edit) {
    focusedEdit_.reset();
    pendingExit_ = Edit;
}

void TfrmEditRestrictions::RunPendingExit() {
    if (!pendingExit_) return;
    const TElementEdit edit = *pendingExit_;
    // Cleared before the exit runs, so a nested call cannot commit the same edit a second time.
    pendingExit_.reset();
    ElementEditExit(edit);
}

void TfrmEditRestrictions::ElementEditExit(TElementEdit Edit) {
    // A direct exit also settles a pending one for the same edit, while one for another edit stays
    // pending.
    if (pendingExit_ == Edit) pendingExit_.reset();
    const ExpandedElements expanded = ExpandElementText(NormaliseElementText(ElementTexts[Edit]));
    if (!expanded.Unrecognised.empty()) {
        const bool ranges = std::any_of(expanded.Unrecognised.begin(), expanded.Unrecognised.end(),
                                        [](const std::string& item) { return item.find('-') != std::string::npos; });
        ShowError(ItemMessage(expanded.Unrecognised, Res::ReIsNotRecognized, Res::ReAreNotRecognized, ranges));
    }
    // Elements that another list of the stored set holds stay there.
    const TPSRestrictions& set = Sets().GetCurrentSet();
    // The comparison is with the stored set, not with the texts of the other edits. If All of is
    // stored with Fe and "Fe-Ni" is typed into At least one of, the expansion is Fe, Co, Ni; Fe is
    // reported as in use and "Co,Ni" is kept.
    TElementSet taken;
    if (Edit == eeAllOf) taken = set.AtLeastOneOfElements;
    else if (Edit == eeAtLeastOneOf) taken = set.AllOfElements;
    else taken = set.AllOfElements | set.AtLeastOneOfElements;
    std::vector<std::string> kept, inUse;
    for (const std::string& item : expanded.Items) {
        const int m = ElementMemberOfSymbol(item);
        if (m >= 0 && taken.test(static_cast<std::size_t>(m))) {
            if (std::find(inUse.begin(), inUse.end(), item) == inUse.end()) inUse.push_back(item);
        } else {
            kept.push_back(item);
        }
    }
    if (!inUse.empty()) ShowError(ItemMessage(inUse, Res::ReIsAlreadyInUse, Res::ReAreAlreadyInUse));
    ElementTexts[Edit] = Joined(kept, ",");
    // The number the new lists allow is the one stored: the set runs with what the dialog shows.
    ApplyNumberLimits();
    StoreUntitled();
    // Reading the stored set back also removes duplicates that the kept items may still hold:
    // "Fe,Fe" returns as "Fe".
    FillFormControls();
}

// A pending exit runs first, whichever edit it belongs to. NoneOfToo matters only for the edit
// that still has the focus.
void TfrmEditRestrictions::CommitFocusedEdit(bool NoneOfToo) {
    RunPendingExit();
    if (!focusedEdit_) return;
    if (*focusedEdit_ == eeNoneOf && !NoneOfToo) return;
    ElementEditExit(*focusedEdit_);
}

// ---- Numbers, choices, subfiles ---------------------------------------------------------------------

void TfrmEditRestrictions::NumberChange(int Value, bool Commit) {
    NoOfElements = Value;
    // A number outside the limits is shown at the nearest limit, and that is the number stored.
    ApplyNumberLimits();
    // Without Commit the new number is normally held only in the field, and the next store of any
    // kind writes it.
    if (Commit) StoreUntitled();
}

void TfrmEditRestrictions::PreciseClick(bool Value) {
    Precise = Value;
    // A click without the focus still changes the field, so its value enters the set with the next
    // store.
    if (choiceFocused_) StoreUntitled();
    else RefreshView();
}

void TfrmEditRestrictions::SkipDeletedByICDDClick(bool Checked) {
    SkipDeletedByICDD = Checked;
    if (choiceFocused_) StoreUntitled();
    else RefreshView();
}

void TfrmEditRestrictions::SkipDeletedByUserClick(bool Checked) {
    SkipDeletedByUser = Checked;
    if (choiceFocused_) StoreUntitled();
    else RefreshView();
}

void TfrmEditRestrictions::CombinationChange(int Index) {
    CombinationIndex = Index == 1 ? 1 : 0;
    StoreUntitled();
}

void TfrmEditRestrictions::QualityClick(int Mark, bool Checked) {
    if (Mark < 0 || Mark >= static_cast<int>(Quality.size())) return;
    Quality[static_cast<std::size_t>(Mark)] = Checked;
    StoreUntitled();
}

void TfrmEditRestrictions::SubfileClick(int Index, bool Checked) {
    if (Index < 0 || Index >= static_cast<int>(SubfileChecked.size())) return;
    SubfileChecked[static_cast<std::size_t>(Index)] = Checked;
    // Comes before the store because StoreUntitled refreshes the view, which should already show
    // the new state of the combination choice.
    UpdateCombinationEnabled();
    StoreUntitled();
}

void TfrmEditRestrictions::cmdReverseSelectionClick() {
    // The user pattern line at the end of the list is reversed along with the others.
    for (std::size_t i = 0; i < SubfileChecked.size(); ++i) SubfileChecked[i] = !SubfileChecked[i];
    UpdateCombinationEnabled();
    StoreUntitled();
}

void TfrmEditRestrictions::DescriptionChange(const std::string& Text) {
    // The text is filtered at each change, but the set is written only when DescriptionExit runs.
    Description = FilterDescription(Text);
    RefreshView();
}

void TfrmEditRestrictions::DescriptionExit() { StoreUntitled(); }

// ---- Buttons -------------------------------------------------------------------------------------

void TfrmEditRestrictions::cmdAddRestNoneClick() {
    // Text still being typed into None of is not committed, because the refill below replaces that
    // list anyway. The other two lists must be stored first, as they decide which elements are
    // left over.
    CommitFocusedEdit(false);
    std::unique_ptr<TPSRestrictions> copy = Sets().CopyCurrentAs(ResText(Res::SubUntitled));
    const TElementSet chosen = copy->AllOfElements | copy->AtLeastOneOfElements;
    for (int m : PanelMembers())
        if (!chosen.test(static_cast<std::size_t>(m))) copy->NoneOfElements.set(static_cast<std::size_t>(m));
    Sets().StoreParameterSet(std::move(copy), UserSettings());
    // The fields are refilled before the store because StoreUntitled writes from the fields: the
    // other order would put the old None of list back. The second store then keeps the number as
    // clamped to the new limits. With Fe and O chosen and the other 103 elements excluded, the
    // maximum is 2.
    FillFormControls();
    StoreUntitled();
}

void TfrmEditRestrictions::cmdClearNoneOfClick() {
    // All three lists are emptied, not just None of, and the number returns to 105.
    for (std::string& text : ElementTexts) text.clear();
    NoOfElements = kPanelCount;
    Precise = false;
    // Here the fields hold the new state, so they are stored before the refill. The refill then
    // renews the hints, the limits and the add-rest button.
    StoreUntitled();
    FillFormControls();
}

void TfrmEditRestrictions::PeriodicTableAccepted() {
    // Filling comes first because storing first would write the old texts over the current set.
    FillFormControls();
    StoreUntitled();
}

void TfrmEditRestrictions::cmdActionClick() {
    // The action works on the stored set, so text still in an edit has to be committed before the
    // event fires.
    CommitFocusedEdit(true);
    ActionEnabled = false;
    SaveToListEnabled = false;
    RefreshView();
    if (View) View->SetBusy(true);
    // The destructor undoes the busy state and enables the buttons again even when the action
    // handler throws. It uses the form after the handler returns, so the handler must not destroy
    // the form.
    struct Restore {
        TfrmEditRestrictions& form;
        ~Restore() {
            if (form.View) {
                form.View->SetBusy(false);
                form.View->FocusForm();
            }
            form.ActionEnabled = true;
            form.SaveToListEnabled = true;
            form.RefreshView();
        }
    } restore{*this};
    if (FOnAction) FOnAction(*this);
}

void TfrmEditRestrictions::cmdSaveToListClick() {
    // The codes saved are those of the set the dialog shows, a text just typed included.
    CommitFocusedEdit(true);
    ActionEnabled = false;
    struct Restore {
        TfrmEditRestrictions& form;
        ~Restore() {
            form.ActionEnabled = true;
            form.SaveToListEnabled = true;
            form.RefreshView();
        }
    } restore{*this};
    TfrmTreatment::cmdSaveToListClick();
}

void TfrmEditRestrictions::FormClose() {
    // A repeated close skips the commit, so nothing more is stored once the dialog is closed.
    if (!Closed()) {
        CommitFocusedEdit(true);
        focusedEdit_.reset();
    }
    TfrmTreatment::FormClose();
}

void TfrmEditRestrictions::btnDeleteClick() {
    const std::string name = SelectedSetName;
    const SettingsStore& store = SetsStore();
    // Batches are searched by action name and set name together, search-match sets by the
    // restriction name alone. A set found in neither is deleted without this question.
    const TDynamicStringarray batches = TColPSUserBatch::Create(store)->GetBatchesUsingParameterSet(ActionName, name);
    const TDynamicStringarray searchMatch = TColPSSearchMatch::Create(store)->GetSetsUsingRestriction(name);
    if (!batches.empty() || !searchMatch.empty()) {
        std::string text;
        if (!batches.empty())
            text += ResText(Res::SetUsedInBatches) + ": " + Joined(batches, ", ") + ".\n" +
                    ResText(Res::ReUsedInBatchesEffect) + "\n";
        if (!searchMatch.empty())
            text += ResText(Res::ReUsedInSearchMatch) + ": " + Joined(searchMatch, ", ") + ".\n" +
                    ResText(Res::ReUsedInSearchMatchEffect) + "\n";
        text += ResText(Res::ReContinue) + "?";
        Message question;
        question.kind = MsgKind::Warning;
        question.text = text;
        question.buttons = mbYes | mbNo;
        question.defaultButton = mbYes;
        // Any answer other than Yes leaves the set in place.
        if (GetNotifier().Ask(question) != mbYes) return;
    }
    DeleteSelectedSet();
}

}  // namespace qv
