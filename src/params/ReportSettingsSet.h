#pragma once
// Report definitions: what a report of one document contains (an ordered list of items, each a
// main-window action, the parameter set of its output and a bookmark of the word-processor
// template), the template, the save-as set of the finished report and the show, print and save
// switches. TPSReportSettings is the set class, TColPSReportSettings its collection (section
// "TColPSReportSettings").
//
// Value text: time; editor; description; template; save-as set name (empty while save is off);
// show; print; save; then action; parameter set; bookmark; for each item.
#include <functional>
#include <memory>
#include <string>

#include "core/DocumentRecords.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"

// (TUserSettings: core/UserSettings.h)

namespace qv {

// The caption of a main-window action by its name, as the main window installs it; empty when
// none is installed or the action is unknown.
using ActionCaptionLookup = std::function<std::string(const std::string& ActionName)>;
void SetActionCaptionLookup(ActionCaptionLookup Lookup);
std::string GetActionCaption(const std::string& ActionName);

class TPSReportSettings final : public TParameterSet {
public:
    // The default definition: measurement parameters, graphics, peak list, pattern list and
    // history; the template "Quorvanta.ott" in SystemFilesFolder (the user's folder for system
    // files); save-as set "Default"; show and save on, print off.
    explicit TPSReportSettings(const std::string& SystemFilesFolder);

    // Reads a value text. A template "Fancy.dot" that does not exist where the text names it is
    // the one in SystemFilesFolder.
    static std::unique_ptr<TPSReportSettings> ReadFromString(const std::string& Name, const std::string& ValueText,
                                                             const std::string& SystemFilesFolder);
    // The guarded loader: an unreadable value text shows the kind's load error and gives the
    // default definition (named "Default").
    static std::unique_ptr<TPSReportSettings> CreateFromString(const std::string& Name, const std::string& ValueText,
                                                               const std::string& SystemFilesFolder);
    // "Report Settings Parameter Set".
    static std::string KindText();

    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    TReportItem GetReportItem(int Index) const;
    void SetReportItem(int Index, const TReportItem& Item);
    int GetReportItemCount() const { return static_cast<int>(items_.size()); }
    void SetReportItemCount(int Count);

    std::string Description;
    std::string Template;
    std::string SaveAsSetName;
    bool Show = true;
    bool Print = false;
    bool Save = true;

private:
    TReportItems items_;
};

// The definitions follow the user settings of whoever makes the collection: the default
// definition's template and a moved "Fancy.dot" are in their folder for system files.
class TColPSReportSettings final : public ParameterSetCollection<TColPSReportSettings, TPSReportSettings> {
public:
    TColPSReportSettings(ConstructionKey Key, std::string SystemFilesFolder);
    static constexpr const char* kClassName = "TColPSReportSettings";

    static std::unique_ptr<TColPSReportSettings> Create(const SettingsStore& Store, const TUserSettings& Settings);
    static std::unique_ptr<TColPSReportSettings> CreateFromFile(const std::string& IniFileName, const TUserSettings& Settings);
    static std::unique_ptr<TColPSReportSettings> Create(const SettingsStore& Store) = delete;
    static std::unique_ptr<TColPSReportSettings> CreateFromFile(const std::string& IniFileName) = delete;
    static std::unique_ptr<TColPSReportSettings> CreateBuiltIn() = delete;

    // The names of the definitions stored in Store (the default one included) that use the set
    // SetName for ActionName, as GetReportsUsingParameterSet. Only the items are looked at, so no
    // user settings are needed.
    static TDynamicStringarray ReportsUsingParameterSet(const SettingsStore& Store, const std::string& ActionName,
                                                        const std::string& SetName);

    bool GetShowReport() const { return Current().Show; }
    bool GetPrintReport() const { return Current().Print; }
    bool GetSaveReport() const { return Current().Save; }
    std::string GetWordTemplate() const { return Current().Template; }
    std::string GetSaveAsParameterSet() const { return Current().SaveAsSetName; }
    std::string GetDescription() const { return Current().Description; }
    int GetReportItemCount() const { return Current().GetReportItemCount(); }
    TReportItem GetReportItem(int Index) const { return Current().GetReportItem(Index); }

    // The definitions (in collection order) that use the set SetName for ActionName: once per
    // such item; with "actSaveDoc", each definition whose save-as set is SetName.
    TDynamicStringarray GetReportsUsingParameterSet(const std::string& ActionName, const std::string& SetName) const;

    // The default definition of this collection's folder for system files.
    std::unique_ptr<TPSReportSettings> NewDefinition() const;

protected:
    void AddDefaultParameterSets() override;
    void AddParameterSetFromString(const std::string& Line) override;

private:
    std::string systemFilesFolder_;
};

}  // namespace qv
