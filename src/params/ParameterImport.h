#pragma once
// TParameterImport: the rules of importing parameter sets and user batches from another settings
// file (one written by the settings export) into the user settings. Two sides: the sets the file
// holds and the sets the user settings hold now. A file set may be moved to the current side only
// when it is importable (nothing of its name, and nothing it depends on, exists in the user
// settings); moves stay in this object until Commit stores them. The dialog's two trees are views
// of the two sides.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CalibrationSets.h"
#include "params/ActionDescriptor.h"

namespace qv {

class ColParameterSetClass;
class SettingsStore;
class TGridSettingsContainer;
class TUserSettings;
class TColParameterSet;
class TColPSReportSettings;
class TColPSUserBatch;

struct TPSStatus {
    std::string ColPSName;
    std::string SetName;
    bool Importable = false;
    bool Imported = false;                   // moved to the current side since the file was chosen
    std::vector<std::string> UsedInBatches;  // the file's user batches that hold a step with this set
};

struct TColAndPS {
    std::string Caption;
    std::string ColPSName;
    std::string ActionName;
    int ImageIndex = -1;
    std::vector<TPSStatus> Statuses;
};

// The questions the import asks of kinds that live above the parameter-set layer. Each gets the
// kind's collection (read from the file) and a set name; an empty answer means "none".
struct TImportKindQueries {
    std::function<std::string(TColParameterSet& SystematicErrors, const std::string& SetName)> PolynomialName;
    std::function<std::string(TColParameterSet& SearchMatch, const std::string& SetName)> RestrictionSetName;
};

// Image of a set node: importable or not.
inline constexpr int kImageImportable = 108;
inline constexpr int kImageNotImportable = 109;

class TParameterImport {
public:
    // Actions: the main window's actions in their order; those whose usage takes part in the
    // import (edit, indirect edit, treatment) and whose collection is registered form the sides.
    // Store: the user's settings store (the workspace's), which the current side reads and Commit
    // writes; it must outlive the import. Settings: the user settings of the same user (the sets
    // written are stamped with its user; the report definitions follow its folder for system
    // files); they must outlive the import too. ListLayouts: the live list layouts of Store (the
    // workspace's), which the list layouts' sides show and take the imported sets; they must
    // outlive the import as well.
    TParameterImport(std::vector<ActionDescriptor> Actions, TImportKindQueries Queries, SettingsStore& Store,
                     const TUserSettings& Settings, TGridSettingsContainer& ListLayouts);
    ~TParameterImport();
    TParameterImport(TParameterImport&&) noexcept;
    TParameterImport& operator=(TParameterImport&&) noexcept;

    // Fills the current side from the user settings (every set, "Default" included) and reads the
    // current calibration sets. Drops every move made so far.
    void ReadCurrentParameterSets();

    // Choosing a file. When the file side is not empty the user is asked first
    // ("... discard all changes, continue?"); No keeps everything and returns false. A file from a
    // newer program version is refused with an error box and changes nothing (false). Otherwise
    // both sides are read again and true is returned. A file that cannot be read raises, with the
    // file side empty and the current side as stored.
    bool SelectFile(const std::string& FileName, const std::string& OwnVersion);
    // Asks whether a new file may replace the file side (true without asking when it is empty).
    bool MayDiscardImportSide() const;

    // Fills the file side and decides importability (the version is not tested).
    void ReadImportParameterSets(const std::string& FileName);

    bool ExistsInCurrent(const std::string& ColPSName, const std::string& SetName) const;

    // ">" for status StatusIndex of file record RecordIndex: moves it with its dependencies, or
    // tells why not (error box). Returns true when something was moved.
    bool Add(int RecordIndex, int StatusIndex);
    // ">>": reports what cannot be moved (one information box), then moves all that can.
    void AddAll();
    // OK: stores every moved set (stamped with the current user and time) and the polynomials the
    // moved systematic-error sets need; each kind keeps its stored "Last Used".
    void Commit();

    const std::vector<TColAndPS>& CurrentSide() const { return current_; }
    const std::vector<TColAndPS>& ImportSide() const { return import_; }
    const std::string& ImportFileName() const { return importFileName_; }
    const std::vector<std::string>& PolynomialsToImport() const { return polynomialsToImport_; }

    // -1, 0 or 1 as version text A is older than, equal to or newer than B: runs of digits compare
    // as numbers, other runs without regard to case, a missing run counts as older ("1.0" < "1.0d").
    static int CompareVersions(const std::string& A, const std::string& B);
    // The version a settings file states (section "Quorvanta", key "Version", default "1.0").
    static std::string FileVersion(const std::string& FileName);

private:
    void AddToCurrent(TPSStatus& Status);
    void AddBatchReferences(const std::string& BatchName);
    void AddReportReferences(const std::string& ReportName);
    void AddRestrictionSetOf(const std::string& SearchMatchName);
    std::string RootCaption(const std::string& ColPSName) const;
    std::vector<std::string> CurrentNamesOf(const std::string& ActionName) const;
    bool HasCurrentCalibrationSet(const std::string& Name) const;
    TColAndPS* ImportRecordOfAction(const std::string& ActionName);
    // The file's collection of a kind, read once per chosen file: a damaged set in it is
    // reported when the file is read, not again at every later look.
    TColParameterSet& FileCollection(const ColParameterSetClass& Class);
    TColPSReportSettings& FileReports();
    TColPSUserBatch& FileBatches();
    void ForgetFileCollections();

    std::vector<ActionDescriptor> actions_;
    TImportKindQueries queries_;
    SettingsStore* store_;
    const TUserSettings* settings_;
    TGridSettingsContainer* listLayouts_;
    std::vector<TColAndPS> current_;
    std::vector<TColAndPS> import_;
    std::string importFileName_;
    std::vector<std::string> polynomialsToImport_;  // sorted without regard to case, no duplicates
    std::vector<TCalibrationSet> currentCalibrations_;
    std::vector<TCalibrationSet> fileCalibrations_;
    std::map<const ColParameterSetClass*, std::unique_ptr<TColParameterSet>> fileCollections_;
    std::unique_ptr<TColPSReportSettings> fileReports_;
    std::unique_ptr<TColPSUserBatch> fileBatches_;
    // The collection names of the five special actions.
    std::string userBatchCol_, systematicErrorCol_, restrictionsCol_, reportCol_, searchMatchCol_;
};

}  // namespace qv
