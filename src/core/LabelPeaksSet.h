#pragma once
// The label-peaks settings a document carries (what its peak labels show), as far as the
// document files need them: a named set whose value text is stored as one line of the document.
//
// This is a plain record standing in for the label-peaks parameter set of the treatments library,
// which parses the value text into its fields (and falls back to the default set on a text it
// cannot parse). Until that library exists the record keeps the value text as it was read, so a
// document keeps its label settings through a load and a save.
#include <memory>
#include <string>
#include <string_view>

#include "core/StringUtil.h"

namespace qv {

class TPSLabelPeaks {
public:
    TPSLabelPeaks(std::string Name, std::string ValueText) : name_(std::move(Name)), values_(std::move(ValueText)) {}

    // A new set named Name with the values of the stored ValueText (trimmed).
    static std::unique_ptr<TPSLabelPeaks> CreateFromString(std::string_view Name, std::string_view ValueText) {
        return std::make_unique<TPSLabelPeaks>(std::string(Name), Trim(ValueText));
    }

    const std::string& GetName() const { return name_; }
    // The value text as the document file stores it.
    const std::string& GetParameterValues() const { return values_; }

private:
    std::string name_;
    std::string values_;
};

}  // namespace qv
