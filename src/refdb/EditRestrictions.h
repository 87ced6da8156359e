#pragma once
// TfrmEditRestrictions: the logic of the restriction editor, the treatment dialog in which the user
// builds and keeps restriction sets. Three pages edit the current set: Subfiles (check list and
// combination), Chemistry (the element edits All of, At least one of and None of, the number of
// elements) and Quality (quality marks and the two skip flags). Every change is stored as the set
// "Untitled". Two uses: edit-only (the search-match dialog's "&Edit Restriction Sets...") and the
// loading mode of "Retrieve Pattern by > Restrictions..." with the buttons "Load" and
// "Save as S&ubset", whose events the document window answers.
//
// Element edits: on exit their text is normalised (blanks and commas become one ",", no comma
// beside "-"), expanded (symbols in the table's spelling; "L", "A", "ALL", "COMMON"; ranges "X-Y"
// in member order) and checked (unknown items and elements already in another list of the stored
// set are removed and reported); the set is then stored and the controls refilled, so the edits
// always show the stored sets in member order.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "refdb/Restrictions.h"
#include "treatments/TreatmentForm.h"

namespace qv {

class SubsetUi;
class TReferenceDatabase;

// The three element edits.
enum TElementEdit : int { eeAllOf = 0, eeAtLeastOneOf = 1, eeNoneOf = 2 };
// The three pages, in tab order.
enum TRestrictionPage : int { rpSubfiles = 0, rpChemistry = 1, rpQuality = 2 };

// The result of the exit of an element edit: the expanded text and the unrecognised items.
struct ExpandedElements {
    std::vector<std::string> Items;         // symbols in the table's spelling, in expansion order
    std::vector<std::string> Unrecognised;  // as typed (after normalising)
};

// Blanks and commas become one ",", no comma on either side of "-", and no leading or trailing
// characters that are not letters.
std::string NormaliseElementText(std::string_view Text);
// Expands the comma-separated items of a normalised text.
ExpandedElements ExpandElementText(std::string_view Normalised);
// The member of a symbol (any case, blanks around ignored); -1 for none.
int ElementMemberOfSymbol(std::string_view Symbol);
// The element set a text names: each comma-separated item that is a symbol sets its member; other
// items are dropped.
TElementSet ElementTextToSet(std::string_view Text);
// The keys an element edit takes: Backspace, blank, ",", "-" and the letters.
bool ElementKeyAllowed(char Key);
// The hint of a long element text: lines of about 100 characters, each broken after a comma among
// its 98th to 100th character, else after its 97th.
std::string WrapElementHint(std::string_view Text);
// The description without the characters a set name or value text cannot hold (* / : ; < = > ?
// \ | and the grave accent, and anything that is no printable character).
std::string FilterDescription(std::string_view Text);
// The number of comma-separated items of an element text (0 for an empty text).
int ElementItemCount(std::string_view Text);

// "Save as S&ubset": the codes the current set of Sets admits in Database are written as a subset
// file through the subset dialogs, proposing DefaultFileName (a document's working scan name, or
// the set name in the loading use) in LastDirectory, which then takes the chosen file's folder;
// "No pattern found matching these criteria!" when it admits none. True when a file was written.
bool SaveRestrictedCodesAsSubset(SubsetUi& Ui, TReferenceDatabase& Database, TColPSRestrictions& Sets,
                                 std::string& LastDirectory, const std::string& DefaultFileName);

class TfrmEditRestrictions final : public TfrmTreatment {
public:
    enum class Use { EditOnly, Load };
    // Settings and Store are those of whoever opens the editor; both must outlive it.
    TfrmEditRestrictions(Use Mode, TUserSettings& Settings, SettingsStore& Store);

    // The database whose subfiles are offered; not owned. Refills the subfile list.
    void SetReferenceDatabase(TReferenceDatabase* Database);
    TReferenceDatabase* ReferenceDatabase() const { return database_; }

    // --- Handlers ----------------------------------------------------------------------------
    void FormShow() override;
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    // Commits a focused element edit, then as the base (fires the action event: "Load").
    void cmdActionClick() override;
    // "Save as S&ubset": Action disabled while the save-to-list event runs.
    void cmdSaveToListClick() override;
    // Refuses (Yes/No warning) to delete a set that user batches or search-match sets use.
    void btnDeleteClick() override;
    // Closing keeps what was typed into an element edit, like every other change.
    void FormClose() override;

    // The edit that has the keyboard focus (nullopt when none); set by the view.
    void ElementEditFocus(std::optional<TElementEdit> Edit) { focusedEdit_ = Edit; }
    // The focus left the edit; the view commits it a moment later (RunPendingExit), after the
    // focus change. A button pressed meanwhile commits it first.
    void ElementEditLeft(TElementEdit Edit);
    void RunPendingExit();
    // The text of an edit changed (typing).
    void ElementEditChange(TElementEdit Edit, const std::string& Text);
    // The edit lost the focus: normalise, expand, check, store "Untitled", refill.
    void ElementEditExit(TElementEdit Edit);
    // The number changed; Commit (exit, up and down buttons) stores "Untitled" first.
    void NumberChange(int Value, bool Commit);
    void PreciseClick(bool Precise);
    void SkipDeletedByICDDClick(bool Checked);
    void SkipDeletedByUserClick(bool Checked);
    // The focus flags of the radio buttons and skip boxes: a click stores only while focused.
    void ChoiceFocus(bool Focused) { choiceFocused_ = Focused; }
    void CombinationChange(int Index);
    void QualityClick(int Mark, bool Checked);
    void SubfileClick(int Index, bool Checked);
    void cmdReverseSelectionClick();
    void DescriptionChange(const std::string& Text);
    void DescriptionExit();
    void cmdAddRestNoneClick();
    void cmdClearNoneOfClick();
    // After the periodic table's OK: refill and store "Untitled".
    void PeriodicTableAccepted();
    void PageChange(int NewPage) { Page = NewPage; }

    // --- What the view shows -----------------------------------------------------------------
    std::string Description;
    std::array<std::string, 3> ElementTexts;
    std::array<std::string, 3> ElementHints;  // the wrapped texts
    int NoOfElements = 105;
    int NumberMinimum = 1;
    int NumberMaximum = 105;
    bool Precise = false;
    bool SkipDeletedByICDD = false;
    bool SkipDeletedByUser = false;
    std::array<bool, 10> Quality{};
    int CombinationIndex = 0;
    bool CombinationEnabled = false;
    std::vector<std::string> SubfileLines;  // "code=name"
    std::vector<bool> SubfileChecked;
    bool AddRestNoneEnabled = false;
    std::array<bool, 3> TabMarked{};  // by TRestrictionPage
    int Page = rpSubfiles;
    bool AcceptVisible = false;
    // The name part of a subfile line.
    static std::string SubfileName(const std::string& Line);

    TColPSRestrictions& Sets() const;

private:
    void FillSubfileList();
    void ApplyNumberLimits();
    void UpdateTabMarkers();
    void UpdateCombinationEnabled();
    void CommitFocusedEdit(bool NoneOfToo);
    void StoreUntitled();
    int CheckedSubfileCount() const;

    TReferenceDatabase* database_ = nullptr;
    std::optional<TElementEdit> focusedEdit_;
    std::optional<TElementEdit> pendingExit_;
    bool choiceFocused_ = false;
    bool load_;
};

}  // namespace qv
