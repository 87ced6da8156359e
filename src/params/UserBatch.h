#pragma once
// User batches: a named sequence of steps, each a main-window action with the parameter set it
// runs with. TPSUserBatch is the set class, TColPSUserBatch its collection (section
// "TColPSUserBatch").
//
// Value text: time; editor; Description; then ActionName; ParameterSetName; for each step.
#include <memory>
#include <string>

#include "core/DocumentRecords.h"
#include "core/StringUtil.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"

namespace qv {

class TPSUserBatch final : public TParameterSet {
public:
    // The default batch: Description "Default User batch" and the steps actCorrectBackground,
    // actSearchPeaks and actConvertADSToFDS, each with the set "Default".
    TPSUserBatch();

    // The guarded loader: an unreadable value text shows the kind's load error and gives the
    // default batch (named "Default").
    static std::unique_ptr<TPSUserBatch> CreateFromString(const std::string& Name, const std::string& ValueText);
    // The loader without the guard: a time that does not read raises. A last step field without
    // its closing ";" still counts.
    static std::unique_ptr<TPSUserBatch> ReadFromString(const std::string& Name, const std::string& ValueText);
    // "User Batches Parameter Set".
    static std::string KindText();

    // "Description = <description>;" then "<action>,<set>;" for each step.
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    // Step Index (0-based); an index outside the steps fails an assertion.
    TBatchItem GetBatchItem(int Index) const;
    void SetItem(int Index, const TBatchItem& Item);
    int GetItemCount() const { return static_cast<int>(steps_.size()); }
    // Grows (with empty steps) or shrinks the step list.
    void SetItemCount(int Count);

    std::string Description;

private:
    TBatchItems steps_;  // in execution order
};

class TColPSUserBatch final : public ParameterSetCollection<TColPSUserBatch, TPSUserBatch> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSUserBatch";

    // Of the current batch.
    TBatchItem GetItem(int Index) const { return Current().GetBatchItem(Index); }
    int GetItemCount() const { return Current().GetItemCount(); }
    std::string GetDescription() const { return Current().Description; }

    // The names of the batches (in name order) with a step that runs ActionName with the set
    // SetName, once per such step. The steps "actBatchRichTextReport" and "actBatchWordReport"
    // count as "actReportSettings". Action names compare exactly, set names without regard to
    // case.
    TDynamicStringarray GetBatchesUsingParameterSet(const std::string& ActionName, const std::string& SetName) const;
};

}  // namespace qv
