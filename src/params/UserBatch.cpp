#include "params/UserBatch.h"

#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "core/ResourceTexts.h"

namespace qv {

TPSUserBatch::TPSUserBatch()
    : Description("Default User batch"),
      steps_{{"actCorrectBackground", "Default"}, {"actSearchPeaks", "Default"}, {"actConvertADSToFDS", "Default"}} {}

std::unique_ptr<TPSUserBatch> TPSUserBatch::CreateFromString(const std::string& Name, const std::string& ValueText) {
    return LoadGuarded<TPSUserBatch>(Name, ValueText);
}

std::unique_ptr<TPSUserBatch> TPSUserBatch::ReadFromString(const std::string& Name, const std::string& ValueText) {
    auto batch = std::make_unique<TPSUserBatch>();
    batch->Name = Name;
    batch->ReadBaseFields(ValueText);
    // The description and then the steps in pairs; an unclosed last field counts too.
    std::vector<std::string_view> fields;
    const std::string_view text(ValueText);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(';', start)) != std::string_view::npos; start = end + 1)
        fields.push_back(text.substr(start, end - start));
    if (start < text.size()) fields.push_back(text.substr(start));
    batch->Description = fields.size() > 2 ? std::string(fields[2]) : std::string();
    batch->steps_.clear();
    for (std::size_t i = 3; i < fields.size(); i += 2)
        batch->steps_.push_back({std::string(fields[i]), i + 1 < fields.size() ? std::string(fields[i + 1]) : ""});
    return batch;
}

std::string TPSUserBatch::KindText() { return ResText(Res::UserBatchesParameterSet); }

std::string TPSUserBatch::GetInfo() const {
    std::string info = ResText(Res::ParameterSetDescription) + " = " + Description + ";";
    for (const TBatchItem& step : steps_) info += step.ActionName + "," + step.ParameterSetName + ";";
    return info;
}

std::string TPSUserBatch::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendField(text, Description);
    for (const TBatchItem& step : steps_) {
        AppendField(text, step.ActionName);
        AppendField(text, step.ParameterSetName);
    }
    return text;
}

std::unique_ptr<TParameterSet> TPSUserBatch::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSUserBatch>(*this);
    copy->Name = Name;
    return copy;
}

TBatchItem TPSUserBatch::GetBatchItem(int Index) const {
    QV_ASSERT(Index >= 0 && Index < GetItemCount(), "GetBatchItem: Index out of range");
    return steps_[static_cast<std::size_t>(Index)];
}

void TPSUserBatch::SetItem(int Index, const TBatchItem& Item) {
    QV_ASSERT(Index >= 0 && Index < GetItemCount(), "SetItem: Index out of range");
    steps_[static_cast<std::size_t>(Index)] = Item;
}

void TPSUserBatch::SetItemCount(int Count) {
    QV_ASSERT(Count >= 0, "SetItemCount: Count out of range");
    steps_.resize(static_cast<std::size_t>(Count));
}

TDynamicStringarray TColPSUserBatch::GetBatchesUsingParameterSet(const std::string& ActionName,
                                                                 const std::string& SetName) const {
    TDynamicStringarray names;
    for (int i = 0; i < Count(); ++i) {
        const TPSUserBatch& batch = At(i);
        for (int s = 0; s < batch.GetItemCount(); ++s) {
            const TBatchItem step = batch.GetBatchItem(s);
            const bool runsReport = step.ActionName == "actBatchRichTextReport" || step.ActionName == "actBatchWordReport";
            const std::string action = runsReport ? "actReportSettings" : step.ActionName;
            if (action == ActionName && SameText(step.ParameterSetName, SetName)) names.push_back(batch.Name);
        }
    }
    return names;
}

}  // namespace qv
