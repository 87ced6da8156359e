/*
 * Takes parameter sets out of another settings file and into the user's own settings, first as a
 * plan in memory and then as stored data. Selecting a file reads the user's sets into current_ and
 * the file's sets into import_, where flags tell which sets can be taken without a clash of names.
 * Add and AddAll work on these two lists alone: a chosen set, with the sets it refers to, is
 * entered in current_ as imported. Commit then writes what is marked there, so it has to come
 * last. The collections read from the file are cached and shared, and many steps move their
 * selected set.
 */
#include "params/ParameterImport.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/StringUtil.h"
#include "params/ColParameterSet.h"
#include "params/GridSettingsContainer.h"
#include "params/ReportSettingsSet.h"
#include "params/UserBatch.h"

namespace qv {

namespace {

// The kinds whose sets live in the layout container and not in the store. ContainerCollection
// needs a branch for each name here, because a name without one falls through to its last return.
constexpr const char* kListActions[] = {"actConfigureScanList", "actConfigurePeakList", "actConfigurePatternList",
                                        "actConfigureAnchorScanList", "actConfigureCandidateList"};

bool IsListAction(const std::string& ActionName) {
    return std::any_of(std::begin(kListActions), std::end(kListActions),
                       [&](const char* a) { return ActionName == a; });
}

// The live list-layout collection of the container for a list action.
TColParameterSet& ContainerCollection(TGridSettingsContainer& c, const std::string& ActionName) {
    // The last return takes every name not tested above it, so callers ask IsListAction first.
    if (ActionName == "actConfigureScanList") return c.ScanList();
    if (ActionName == "actConfigurePeakList") return c.PeakList();
    if (ActionName == "actConfigurePatternList") return c.PatternList();
    if (ActionName == "actConfigureAnchorScanList") return c.AnchorScanList();
    return c.CandidateList();
}

// The class registered under the action's own name wins over the one under its collection name.
// Null means neither is registered, and callers then pass over the action.
const ColParameterSetClass* ClassOf(const ActionDescriptor& Action) {
    if (const ColParameterSetClass* cls = TColParameterSet::FindCollectionClass(Action.Name)) return cls;
    return TColParameterSet::FindCollectionClass(Action.ColPSName);
}

bool ContainsText(const std::vector<std::string>& Names, const std::string& Name) {
    return std::any_of(Names.begin(), Names.end(), [&](const std::string& n) { return SameText(n, Name); });
}

// The name is a fixed-size field, so it is cut at the first NUL before trimming; a name that fills
// the whole field has no NUL and is kept in full. Polynomials are matched by this cleaned name.
std::string CalibrationName(const TCalibrationSet& Set) {
    std::string name(Set.Name.data(), Set.Name.size());
    const auto end = name.find('\0');
    if (end != std::string::npos) name.resize(end);
    return Trim(name);
}

std::string JoinNames(const std::vector<std::string>& Names) {
    std::string out;
    for (const std::string& n : Names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace

// The store, the settings and the list layouts are kept as pointers and not owned, so they must
// outlive this object. The actions and the queries are its own.
TParameterImport::TParameterImport(std::vector<ActionDescriptor> Actions, TImportKindQueries Queries,
                                   SettingsStore& Store, const TUserSettings& Settings,
                                   TGridSettingsContainer& ListLayouts)
    : actions_(std::move(Actions)),
      queries_(std::move(Queries)),
      store_(&Store),
      settings_(&Settings),
      listLayouts_(&ListLayouts) {}
TParameterImport::~TParameterImport() = default;
TParameterImport::TParameterImport(TParameterImport&&) noexcept = default;
TParameterImport& TParameterImport::operator=(TParameterImport&&) noexcept = default;

// One collection per class is read from the file on first use and then handed out again, so
// importFileName_ must be set before the first call. Callers share the selected set of the result:
// select the set you need right before reading it. The reference lasts until
// ForgetFileCollections.
TColParameterSet& TParameterImport::FileCollection(const ColParameterSetClass& Class) {
    // The report definitions and the user batches are one collection, whichever way they are asked for.
    const std::string name = Class.ClassName();
    if (name == TColPSReportSettings::kClassName) return FileReports();
    if (name == TColPSUserBatch::kClassName) return FileBatches();
    std::unique_ptr<TColParameterSet>& collection = fileCollections_[&Class];
    if (!collection) collection = Class.CreateFromFile(importFileName_, *settings_);
    return *collection;
}

TColPSReportSettings& TParameterImport::FileReports() {
    if (!fileReports_) fileReports_ = TColPSReportSettings::CreateFromFile(importFileName_, *settings_);
    return *fileReports_;
}

TColPSUserBatch& TParameterImport::FileBatches() {
    if (!fileBatches_) fileBatches_ = TColPSUserBatch::CreateFromFile(importFileName_);
    return *fileBatches_;
}

// The cache is keyed by class and not by file name, so it must be emptied whenever importFileName_
// changes, or sets of the earlier file would be served for the new one. References handed out
// before this call dangle afterwards.
void TParameterImport::ForgetFileCollections() {
    fileCollections_.clear();
    fileReports_.reset();
    fileBatches_.reset();
}

// Rebuilds the current side from the store and the layout container. Every set starts with both
// flags false, so sets added but not committed are forgotten.
void TParameterImport::ReadCurrentParameterSets() {
    current_.clear();
    for (const ActionDescriptor& action : actions_) {
        if (!UsageTakesPartInImport(action.ColPSUsage)) continue;
        // The collection names of these five kinds are noted for the later steps, which recognise
        // batches, reports and the others by comparing with them. This is done before the class
        // lookup, so a name is known even when its class is not registered.
        if (action.Name == "actSetUserBatches") userBatchCol_ = action.ColPSName;
        if (action.Name == "actCorrectSystematicErrors") systematicErrorCol_ = action.ColPSName;
        if (action.Name == "actRestrictions") restrictionsCol_ = action.ColPSName;
        if (action.Name == "actReportSettings") reportCol_ = action.ColPSName;
        if (action.Name == "actSearchMatch") searchMatchCol_ = action.ColPSName;
        const ColParameterSetClass* cls = ClassOf(action);
        if (cls == nullptr) continue;  // a kind this build does not have
        // The list layouts in use are the container's: a layout imported earlier in this run is
        // there before the container stores it.
        const std::vector<std::string> names =
            IsListAction(action.Name) ? ContainerCollection(*listLayouts_, action.Name).GetNames()
                                      : cls->Create(*store_, *settings_)->GetNames();
        TColAndPS record{action.Caption, action.ColPSName, action.Name, action.ImageIndex, {}};
        for (const std::string& name : names)
            record.Statuses.push_back({action.ColPSName, name, false, false, {}});
        current_.push_back(std::move(record));
    }
    currentCalibrations_.clear();
    const std::int32_t n = GetCalibrationSetCount(*store_);
    // Calibration sets are numbered from 1 to n inclusive, in the store as well as in the file.
    for (std::int32_t i = 1; i <= n; ++i) {
        TCalibrationSet set;
        LoadCalibrationSet(*store_, set, i);
        currentCalibrations_.push_back(set);
    }
}

// An empty import side has nothing to lose, so the user is asked only when one is loaded.
bool TParameterImport::MayDiscardImportSide() const {
    if (import_.empty()) return true;
    return AskQuestion("Selecting a new import file will discard all changes, continue?", mbYes | mbNo, mbNo) ==
           mbYes;
}

// A file without a version entry counts as version 1.0.
std::string TParameterImport::FileVersion(const std::string& FileName) {
    const SettingsStore file = OpenSettingsFile(FileName, true);
    return Trim(file.ReadString("Quorvanta", "Version", "1.0"));
}

// The version is checked before anything is changed, so a refused file leaves the earlier
// selection and its marks as they were. Returns false after the message for a newer file; a read
// error is passed on to the caller once the state has been reset.
bool TParameterImport::SelectFile(const std::string& FileName, const std::string& OwnVersion) {
    if (CompareVersions(FileVersion(FileName), OwnVersion) > 0) {
        ShowError("The .INI file is from a newer version of Velkor Quorvanta. It is not possible to import the "
                  "parameter sets.");
        return false;
    }
    importFileName_ = FileName;
    polynomialsToImport_.clear();
    try {
        // The current side goes first: the import side is judged against current_,
        // currentCalibrations_ and the collection names noted while reading it.
        ReadCurrentParameterSets();
        ReadImportParameterSets(FileName);
    } catch (...) {
        // A file that fails half-way leaves no half-read side behind.
        import_.clear();
        // With an empty file name Commit returns at once, so calibration sets already read from
        // the failed file are not stored.
        importFileName_.clear();
        ForgetFileCollections();
        ReadCurrentParameterSets();
        throw;
    }
    return true;
}

// Sets added in this run count as existing too, since AddToCurrent enters them in current_. The
// search goes on after a record without a match because several actions can share one collection
// name.
bool TParameterImport::ExistsInCurrent(const std::string& ColPSName, const std::string& SetName) const {
    for (const TColAndPS& record : current_) {
        if (!SameText(record.ColPSName, ColPSName)) continue;
        for (const TPSStatus& s : record.Statuses)
            if (SameText(s.SetName, SetName)) return true;
    }
    return false;
}

// Looks in three places in turn: the layout container for list actions, the records of the current
// side, and at last the store itself for an action that has no record. Sets only marked as
// imported are left out of the records' names, so the answer is what the user already had.
std::vector<std::string> TParameterImport::CurrentNamesOf(const std::string& ActionName) const {
    if (IsListAction(ActionName)) return ContainerCollection(*listLayouts_, ActionName).GetNames();
    // The kinds of the current side were read already.
    for (const TColAndPS& record : current_) {
        if (record.ActionName != ActionName) continue;
        std::vector<std::string> names;
        for (const TPSStatus& s : record.Statuses)
            if (!s.Imported) names.push_back(s.SetName);
        return names;
    }
    // Reached when current_ has no record for the action, for instance because its usage takes no
    // part in the import. The class is sought under the action's name, then through its
    // descriptor, then in the table below. When all of them fail the result is empty, which
    // callers take as no clash.
    const ColParameterSetClass* cls = TColParameterSet::FindCollectionClass(ActionName);
    if (cls == nullptr) {
        // Not bound to the action yet: the kind's own class name.
        static const std::pair<const char*, const char*> kKinds[] = {{"actSaveDoc", "TColPSSaveDocAs"},
                                                                     {"actPrintGraphics", "TColPSPrintGraphicsSettings"},
                                                                     {"actRestrictions", "TColPSRestrictions"}};
        for (const ActionDescriptor& action : actions_)
            if (action.Name == ActionName) cls = ClassOf(action);
        for (const auto& [action, kind] : kKinds)
            if (cls == nullptr && ActionName == action) cls = TColParameterSet::FindCollectionClass(kind);
    }
    return cls == nullptr ? std::vector<std::string>{} : cls->Create(*store_, *settings_)->GetNames();
}

bool TParameterImport::HasCurrentCalibrationSet(const std::string& Name) const {
    return std::any_of(currentCalibrations_.begin(), currentCalibrations_.end(),
                       [&](const TCalibrationSet& c) { return SameText(CalibrationName(c), Name); });
}

// Builds the import side in two stages: each set is first judged by itself and by what it refers
// to, then the verdicts are spread between the batches and the sets they use.
// ReadCurrentParameterSets must have run before.
void TParameterImport::ReadImportParameterSets(const std::string& FileName) {
    importFileName_ = FileName;
    ForgetFileCollections();
    fileCalibrations_.clear();
    const std::int32_t count = ReadCalibrationSetCount(FileName);
    for (std::int32_t i = 1; i <= count; ++i) {
        TCalibrationSet set;
        ReadCalibrationSet(FileName, set, i);
        fileCalibrations_.push_back(set);
    }
    TColPSUserBatch& batches = FileBatches();

    import_.clear();
    for (const ActionDescriptor& action : actions_) {
        if (!UsageTakesPartInImport(action.ColPSUsage)) continue;
        const ColParameterSetClass* cls = ClassOf(action);
        if (cls == nullptr) continue;
        TColParameterSet* collection = &FileCollection(*cls);
        TColAndPS record{action.Caption, action.ColPSName, action.Name, action.ImageIndex, {}};
        for (const std::string& name : collection->GetNames()) {
            // These two names are left out of the import side altogether, so they can be neither
            // added nor reported as clashing.
            if (SameText(name, "Untitled") || SameText(name, "Default")) continue;
            TPSStatus status{action.ColPSName, name, true, false, {}};
            // Batches and restriction sets keep an empty UsedInBatches. The spreading below and
            // the choice of message in Add and AddAll both depend on that list.
            if (action.ColPSName != userBatchCol_ && action.ColPSName != restrictionsCol_)
                status.UsedInBatches = batches.GetBatchesUsingParameterSet(action.Name, name);
            // The first verdict looks at the set's own name; the checks that follow can only turn
            // it to false, never back to true.
            status.Importable = !ExistsInCurrent(action.ColPSName, name);
            if (action.ColPSName == systematicErrorCol_ && queries_.PolynomialName) {
                // The set is selected first so that the query gets the collection standing on the
                // set it is asked about. A set whose polynomial has the name of one the user
                // already has is held back, even when its own name is free.
                collection->SelectParameterSet(name);
                const std::string polynomial = queries_.PolynomialName(*collection, name);
                if (!polynomial.empty() && HasCurrentCalibrationSet(polynomial)) status.Importable = false;
            }
            // A report refers to other sets by name. If the file's report saves with "A" and the
            // user already has a save set "A", the imported report would meet the user's "A" and
            // not the one from the file, so it is held back. "Default" is no clash.
            if (action.ColPSName == reportCol_) {
                TColPSReportSettings* reports = &FileReports();
                reports->SelectParameterSet(name);
                const std::string saveAs = reports->GetSaveAsParameterSet();
                if (!SameText(saveAs, "Default") && ContainsText(CurrentNamesOf("actSaveDoc"), saveAs))
                    status.Importable = false;
                for (int i = 0; i < reports->GetReportItemCount(); ++i) {
                    const TReportItem item = reports->GetReportItem(i);
                    if (SameText(item.ParameterSetName, "Default")) continue;
                    // Of the report's items only list layouts and graphics printing are checked
                    // for a clash; items of other actions do not affect the verdict.
                    if ((IsListAction(item.ActionName) || item.ActionName == "actPrintGraphics") &&
                        ContainsText(CurrentNamesOf(item.ActionName), item.ParameterSetName))
                        status.Importable = false;
                }
            }
            if (action.ColPSName == searchMatchCol_ && queries_.RestrictionSetName) {
                collection->SelectParameterSet(name);
                const std::string restriction = queries_.RestrictionSetName(*collection, name);
                if (!restriction.empty() && !SameText(restriction, "Default") &&
                    ContainsText(CurrentNamesOf("actRestrictions"), restriction))
                    status.Importable = false;
            }
            record.Statuses.push_back(std::move(status));
        }
        import_.push_back(std::move(record));
    }

    // A batch that uses a set that cannot be imported cannot be imported either, and then no set
    // it uses can.
    TColAndPS* batchRecord = nullptr;
    for (TColAndPS& r : import_)
        if (r.ColPSName == userBatchCol_) batchRecord = &r;
    if (batchRecord == nullptr) return;
    // Suppose batch B uses S1 and S2, and the user already has S1. This pass finds S1 not
    // importable and blocks B; the next pass finds B blocked and blocks S2 as well. The order
    // matters, since the second pass reads the batch verdicts the first one sets.
    for (const TColAndPS& r : import_)
        for (const TPSStatus& s : r.Statuses) {
            if (s.Importable) continue;
            for (const std::string& b : s.UsedInBatches)
                for (TPSStatus& batch : batchRecord->Statuses)
                    if (SameText(batch.SetName, b)) batch.Importable = false;
        }
    for (const TPSStatus& batch : batchRecord->Statuses) {
        if (batch.Importable) continue;
        for (TColAndPS& r : import_)
            for (TPSStatus& s : r.Statuses)
                if (ContainsText(s.UsedInBatches, batch.SetName)) s.Importable = false;
    }
}

// Several actions can share a collection name; the first with a usage other than cuNone gives the
// caption. Without one the collection name itself is returned.
std::string TParameterImport::RootCaption(const std::string& ColPSName) const {
    for (const ActionDescriptor& a : actions_)
        if (a.ColPSName == ColPSName && a.ColPSUsage != cuNone) return a.Caption;
    return ColPSName;
}

// The pointer leads into import_ and is good only until that list is rebuilt. Null when the action
// has no record there.
TColAndPS* TParameterImport::ImportRecordOfAction(const std::string& ActionName) {
    for (TColAndPS& r : import_)
        if (SameText(r.ActionName, ActionName)) return &r;
    return nullptr;
}

// Marks a set for import without writing to the store. A copy flagged as imported goes into the
// first current record with the same collection name, which is where Commit finds it. For a set
// with a polynomial the polynomial's name is noted too, so that Commit brings the calibration set
// along.
void TParameterImport::AddToCurrent(TPSStatus& Status) {
    for (TColAndPS& record : current_) {
        if (!SameText(record.ColPSName, Status.ColPSName)) continue;
        record.Statuses.push_back({Status.ColPSName, Status.SetName, false, true, Status.UsedInBatches});
        break;
    }
    if (Status.ColPSName == systematicErrorCol_ && queries_.PolynomialName) {
        for (const ActionDescriptor& action : actions_) {
            if (action.ColPSName != systematicErrorCol_ || !UsageTakesPartInImport(action.ColPSUsage)) continue;
            const ColParameterSetClass* cls = ClassOf(action);
            if (cls == nullptr) break;
            TColParameterSet* collection = &FileCollection(*cls);
            collection->SelectParameterSet(Status.SetName);
            const std::string polynomial = queries_.PolynomialName(*collection, Status.SetName);
            // A polynomial shared by several sets is noted once; the list is kept sorted without
            // regard to case.
            if (!polynomial.empty() && !ContainsText(polynomialsToImport_, polynomial)) {
                polynomialsToImport_.push_back(polynomial);
                std::sort(polynomialsToImport_.begin(), polynomialsToImport_.end(),
                          [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); });
            }
            break;
        }
    }
    // Status is the entry of the import side. With these flags a set reached again, directly or
    // through a reference, is not entered a second time.
    Status.Importable = false;
    Status.Imported = true;
}

// Finds the batch's sets from the other side, through the batch names noted at each set.
// Importable is not asked: a set shared with a blocked batch has lost that flag, yet this batch
// still needs it.
void TParameterImport::AddBatchReferences(const std::string& BatchName) {
    for (TColAndPS& r : import_)
        for (TPSStatus& s : r.Statuses)
            if (!s.Imported && ContainsText(s.UsedInBatches, BatchName)) AddToCurrent(s);
}

// Brings along the save set, list layouts and graphics settings the report names. Selecting the
// report moves the shared file collection to it, and the getters below read from that selection; a
// report the file does not have adds nothing.
void TParameterImport::AddReportReferences(const std::string& ReportName) {
    TColPSReportSettings* reports = &FileReports();
    if (!reports->SelectParameterSet(ReportName)) return;
    for (TColAndPS& r : import_) {
        if (SameText(r.ActionName, "actSaveDoc")) {
            for (TPSStatus& s : r.Statuses)
                if (!s.Imported && SameText(s.SetName, reports->GetSaveAsParameterSet())) {
                    AddToCurrent(s);
                    break;
                }
            continue;
        }
        bool referenced = SameText(r.ActionName, "actPrintGraphics");
        for (const char* a : kListActions) referenced = referenced || SameText(r.ActionName, a);
        if (!referenced) continue;
        for (TPSStatus& s : r.Statuses) {
            if (s.Imported) continue;
            // The loop over the items stops at the first match, so a layout named by two items of
            // the report is added once.
            for (int i = 0; i < reports->GetReportItemCount(); ++i) {
                const TReportItem item = reports->GetReportItem(i);
                if (item.ActionName == r.ActionName && item.ParameterSetName == s.SetName) {
                    AddToCurrent(s);
                    break;
                }
            }
        }
    }
}

// Brings along the restriction set that a search-match set names. Does nothing without the query
// or when one of the two kinds has no record on the import side.
void TParameterImport::AddRestrictionSetOf(const std::string& SearchMatchName) {
    if (!queries_.RestrictionSetName) return;
    TColAndPS* searchMatch = nullptr;
    for (TColAndPS& r : import_)
        if (r.ColPSName == searchMatchCol_) searchMatch = &r;
    if (searchMatch == nullptr) return;
    const ActionDescriptor* action = nullptr;
    for (const ActionDescriptor& a : actions_)
        if (a.Name == searchMatch->ActionName) action = &a;
    const ColParameterSetClass* cls = action ? ClassOf(*action) : nullptr;
    if (cls == nullptr) return;
    TColParameterSet* collection = &FileCollection(*cls);
    if (!collection->SelectParameterSet(SearchMatchName)) return;
    const std::string restriction = queries_.RestrictionSetName(*collection, SearchMatchName);
    TColAndPS* restrictions = ImportRecordOfAction("actRestrictions");
    if (restrictions == nullptr) return;
    // A name that is not on the import side simply finds no match. "Default" is such a name, as it
    // was left out when the file was read.
    for (TPSStatus& s : restrictions->Statuses)
        if (!s.Imported && SameText(s.SetName, restriction)) {
            AddToCurrent(s);
            return;
        }
}

// Adds one set by its place on the import side, together with what it refers to. Returns true only
// when the set was added; indexes out of range give false without a message, while a set that
// cannot be added gives false after an error that tells why.
bool TParameterImport::Add(int RecordIndex, int StatusIndex) {
    if (RecordIndex < 0 || RecordIndex >= static_cast<int>(import_.size())) return false;
    TColAndPS& record = import_[static_cast<std::size_t>(RecordIndex)];
    if (StatusIndex < 0 || StatusIndex >= static_cast<int>(record.Statuses.size())) return false;
    const std::size_t at = static_cast<std::size_t>(StatusIndex);
    // A copy, so that the name and the flags used below stay as they were when the call began,
    // although AddToCurrent changes the entries of import_.
    const TPSStatus snapshot = record.Statuses[at];
    const std::string& col = snapshot.ColPSName;
    if (snapshot.Importable) {
        if (col == userBatchCol_) AddBatchReferences(snapshot.SetName);
        else if (col == reportCol_) AddReportReferences(snapshot.SetName);
        else if (col == searchMatchCol_) AddRestrictionSetOf(snapshot.SetName);
        AddToCurrent(import_[static_cast<std::size_t>(RecordIndex)].Statuses[at]);
        return true;
    }
    if (snapshot.Imported) {
        ShowError(snapshot.SetName + " already imported.");
        return false;
    }
    // No batch is involved here, so the reason is either the set's own name or something it refers
    // to. ExistsInCurrent tells these apart for the kinds where both can be the cause.
    if (snapshot.UsedInBatches.empty()) {
        const bool exists = ExistsInCurrent(col, snapshot.SetName);
        const std::string usedBy = "One of the parameter sets used by " + snapshot.SetName +
                                   " already exists in current user settings.";
        const std::string existsIn = snapshot.SetName + " already exists in " + record.Caption;
        if (col == systematicErrorCol_)
            ShowError(exists ? existsIn
                             : "Polynomial used by " + snapshot.SetName + " already exists in current user settings.");
        else if (col == userBatchCol_)
            ShowError(exists ? existsIn : usedBy);
        else if (col == reportCol_ || col == searchMatchCol_)
            ShowError(usedBy);
        else
            ShowError(existsIn);
        return false;
    }
    ShowError(snapshot.SetName + " in user batch(es): " + JoinNames(snapshot.UsedInBatches) +
              ", which is/are not importable.");
    return false;
}

// First lists every set that stays behind, each under one heading by its reason, then adds all
// importable ones. References need no search of their own here, because the loop comes to every
// importable set itself.
void TParameterImport::AddAll() {
    std::vector<std::string> exists, polynomial, batch, saveAs, restriction;
    for (const TColAndPS& r : import_)
        for (const TPSStatus& s : r.Statuses) {
            if (s.Importable || s.Imported) continue;
            const std::string line = r.Caption + ": " + s.SetName;
            if (!s.UsedInBatches.empty()) {
                batch.push_back(line + " in user batch(es): " + JoinNames(s.UsedInBatches));
                continue;
            }
            const bool exist = ExistsInCurrent(s.ColPSName, s.SetName);
            if (s.ColPSName == systematicErrorCol_ && !exist) polynomial.push_back(line);
            else if (s.ColPSName == reportCol_ && !exist) saveAs.push_back(line);
            else if (s.ColPSName == searchMatchCol_ && !exist) restriction.push_back(line);
            else exists.push_back(line);
        }
    std::string text;
    const auto add = [&](const char* heading, const std::vector<std::string>& lines) {
        if (lines.empty()) return;
        text += std::string(heading) + "\r";
        for (const std::string& l : lines) text += l + "\r\n";
    };
    add("The following parameter set(s) already exist: ", exists);
    add("The following parameter set(s) use polynomials which are already in the user settings: ", polynomial);
    add("The following parameter set(s) where used in user batch(es): ", batch);
    add("The following parameter set(s) use a Save As parameter set which is already in the user settings: ",
        saveAs);
    add("The following parameter set(s) use a Restriction set which is already in the user settings: ",
        restriction);
    // The message comes before the adding, while the flags still show the state the user chose
    // from; it is left out when no set stays behind.
    if (!text.empty()) ShowMessage(text + "\rThe(se) parameter set(s) will not be imported.");
    for (TColAndPS& r : import_)
        for (TPSStatus& s : r.Statuses)
            if (s.Importable && !s.Imported) AddToCurrent(s);
}

// Writes the sets marked as imported in current_, kind by kind, and then the calibration sets they
// need. Without a selected file it does nothing.
void TParameterImport::Commit() {
    if (importFileName_.empty()) return;
    for (const TColAndPS& record : current_) {
        const bool anyImported = std::any_of(record.Statuses.begin(), record.Statuses.end(),
                                             [](const TPSStatus& s) { return s.Imported; });
        if (!anyImported) continue;
        const ActionDescriptor* action = nullptr;
        for (const ActionDescriptor& a : actions_)
            if (a.Name == record.ActionName) action = &a;
        const ColParameterSetClass* cls = action ? ClassOf(*action) : nullptr;
        if (cls == nullptr) continue;
        TColParameterSet* fromFile = &FileCollection(*cls);
        std::unique_ptr<TColParameterSet> stored = cls->Create(*store_, *settings_);
        const bool list = IsListAction(record.ActionName);
        // List layouts go into the live container, so the lists in use have them at once. Other
        // kinds go into a collection loaded from the store, which is saved after its last set.
        TColParameterSet& target = list ? ContainerCollection(*listLayouts_, record.ActionName) : *stored;
        for (const TPSStatus& s : record.Statuses) {
            if (!s.Imported) continue;
            // CopyCurrentAs copies the selected set, so the selection has to come first.
            fromFile->SelectParameterSet(s.SetName);
            target.StoreParameterSet(fromFile->CopyCurrentAs(s.SetName), *settings_);
        }
        // The kind keeps the set its user last worked with: importing sets does not choose one.
        if (!list) stored->Save(*store_);
    }
    // New calibration sets are numbered on from the stored ones: with 3 stored, two imported ones
    // become 4 and 5, and the count written at the end is 5.
    std::int32_t n = GetCalibrationSetCount(*store_);
    for (const TCalibrationSet& set : fileCalibrations_) {
        const std::string name = CalibrationName(set);
        if (!ContainsText(polynomialsToImport_, name) || HasCurrentCalibrationSet(name)) continue;
        SaveCalibrationSet(*store_, set, ++n);
        // Entering the set here makes the test above skip a second calibration set of the same
        // name in the file.
        currentCalibrations_.push_back(set);
    }
    SetCalibrationSetCount(*store_, n);
}

// Returns -1, 0 or 1 for A older than, equal to or newer than B. Each text is cut into runs of
// digits and of other characters, so "1.10b" gives "1", ".", "10", "b", and the runs are compared
// in pairs.
int TParameterImport::CompareVersions(const std::string& A, const std::string& B) {
    const auto runs = [](const std::string& text) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < text.size();) {
            // The cast matters because isdigit is undefined for negative values, which a plain
            // char above 127 can have.
            const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
            std::size_t j = i;
            while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) != 0) == digit) ++j;
            out.push_back(text.substr(i, j - i));
            i = j;
        }
        return out;
    };
    const std::vector<std::string> a = runs(Trim(A));
    const std::vector<std::string> b = runs(Trim(B));
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // When all shared runs are equal, the version with fewer runs is the older one: "1.2"
        // comes before "1.2.0".
        if (i >= a.size()) return -1;
        if (i >= b.size()) return 1;
        const bool digits = std::isdigit(static_cast<unsigned char>(a[i][0])) != 0 &&
                            std::isdigit(static_cast<unsigned char>(b[i][0])) != 0;
        if (digits) {
            // Leading zeros are dropped, so "05" equals "5". A run of zeros alone has no other
            // digit to find; the min then cuts it to an empty text, which ranks below any other
            // number.
            const std::string x = a[i].substr(std::min(a[i].find_first_not_of('0'), a[i].size()));
            const std::string y = b[i].substr(std::min(b[i].find_first_not_of('0'), b[i].size()));
            // With the zeros gone the longer number is the larger one, and equal lengths compare
            // as text: 9 against 10 is one digit against two, so "1.9" is older than "1.10".
            // Nothing is converted to an integer, so long runs cannot overflow.
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (x != y) return x < y ? -1 : 1;
        } else {
            const std::string x = UpperCase(a[i]);
            const std::string y = UpperCase(b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace qv
