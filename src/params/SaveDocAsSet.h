#pragma once
// Save-as sets: where and under which name a finished report, or a document saved by the
// "Save Document" step of a user batch, is stored and what happens when the file exists.
// TPSSaveDocAs is the set class, TColPSSaveDocAs its collection (section "TColPSSaveDocAs").
//
// Value text: time; editor; file name; file-name type (0..2); overwrite behaviour (0..2); save
// folder; use file-open folder ("1" on, any other text off);
#include <memory>
#include <string>

#include "core/Enums.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"

namespace qv {

class TPSSaveDocAs final : public TParameterSet {
public:
    // The default set: the file-open folder, the name copied from the working scan, a serial
    // number added to an existing name, no file name or folder.
    TPSSaveDocAs() = default;

    // The guarded loader: a value text that cannot be read shows the kind's load error and gives
    // the default set (named "Default").
    static std::unique_ptr<TPSSaveDocAs> CreateFromString(const std::string& Name, const std::string& ValueText);
    static std::unique_ptr<TPSSaveDocAs> ReadFromString(const std::string& Name, const std::string& ValueText);
    // "Save Document As Parameter Set".
    static std::string KindText();

    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    std::string FileName;
    EnmFileNameType FileNameType = fnCopyFromAnchor;
    EnmOverwriteBehaviour OverwriteBehaviour = obAddSerialNumber;
    std::string SaveFolder;
    bool UseFileOpenFolder = true;
};

// A custom, batch or report-definition name as one file name of the system, for the naming rule
// of reports and of the batch's saved documents: the names are texts of the records
// (Windows-1252) while the file system names files in UTF-8; a folder separator would put the
// file into another folder (or above the chosen one), so "/" and "\\" become "_"; a blank name
// becomes "Untitled", and one starting with "." (a hidden file) gets "Untitled" in front.
std::string SaveAsNameToFileName(const std::string& Name);

class TColPSSaveDocAs final : public ParameterSetCollection<TColPSSaveDocAs, TPSSaveDocAs> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSSaveDocAs";

    // The fields of the current set.
    std::string GetFileName() const { return Current().FileName; }
    EnmFileNameType GetFileNameSelection() const { return Current().FileNameType; }
    EnmOverwriteBehaviour GetOverwriteBehavior() const { return Current().OverwriteBehaviour; }
    std::string GetSaveFolder() const { return Current().SaveFolder; }
    bool GetUseFileOpenFolder() const { return Current().UseFileOpenFolder; }
};

}  // namespace qv
