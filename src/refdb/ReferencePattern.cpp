#include "refdb/ReferencePattern.h"

#include <algorithm>

#include "core/StringUtil.h"

namespace qv {
namespace {

void DestroyPattern(TReferencePattern* pattern) { delete pattern; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void TReferencePattern::Assign(const TReferencePattern& source) {
    if (&source == this) return;
    referenceCode_ = source.referenceCode_;
    author_ = source.author_;
    chemicalFormula_ = source.chemicalFormula_;
    chemicalName_ = source.chemicalName_;
    color_ = source.color_;
    commonName_ = source.commonName_;
    compoundName_ = source.compoundName_;
    crystalDataName_ = source.crystalDataName_;
    empiricalFormula_ = source.empiricalFormula_;
    icsdName_ = source.icsdName_;
    journal_ = source.journal_;
    mineralName_ = source.mineralName_;
    pdfIndexName_ = source.pdfIndexName_;
    spaceGroup_ = source.spaceGroup_;
    qualityMark_ = source.qualityMark_;
    statusFlags_ = source.statusFlags_;
    rir_ = source.rir_;
}

std::string TReferencePattern::GetReferenceCode() const {
    std::string code = referenceCode_;
    TrimAtNul(code);
    code = Trim(code);
    if (code.size() == 9 && std::all_of(code.begin(), code.end(), IsDigit))
        return code.substr(0, 2) + "-" + code.substr(2, 3) + "-" + code.substr(5);
    return code;
}

void TReferencePattern::SetReferenceCode(std::string_view code) {
    if (code.size() == 11 && code[2] == '-' && code[6] == '-')
        referenceCode_ = std::string(code.substr(0, 2)) + std::string(code.substr(3, 3)) + std::string(code.substr(7));
    else
        referenceCode_ = code;
}

namespace {
std::string CodeOfPattern(const TReferencePattern* pattern) { return pattern->GetReferenceCode(); }
}  // namespace

ReferencePatternPtr NewReferencePattern() {
    return ReferencePatternPtr(new TReferencePattern, ReferencePatternDeleter{&DestroyPattern, &CodeOfPattern});
}

}  // namespace qv
